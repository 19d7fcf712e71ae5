#!/bin/sh
# Fails unless every DLL the executable imports is one that Windows itself ships, so that the one
# file runs on a bare Windows PC. Usage: check-imports.sh <objdump> <exe>
set -eu
objdump=$1
exe=$2

allowed="kernel32.dll user32.dll gdi32.dll comctl32.dll ws2_32.dll msvcrt.dll advapi32.dll"

dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' | tr 'A-Z' 'a-z')
if [ -z "$dlls" ]; then
    echo "no import table found in $exe" >&2
    exit 1
fi

status=0
for dll in $dlls; do
    case " $allowed " in
        *" $dll "*) echo "ok: $dll" ;;
        *) echo "not a Windows DLL: $dll" >&2; status=1 ;;
    esac
done
exit $status
