#!/usr/bin/env bash
# Emulator for the win32 build's tests: Wine, and only inside the private network namespace.
here=$(cd "$(dirname "$0")" && pwd)
"$here/sandbox-guard.sh" || exit 97
exec wine "$@"
