#!/usr/bin/env bash
# The long reliability runs, in the sandbox (this script enters it itself):
#
#   tests/reliability/longrun.sh [--cycles N] [--refused N] [--exchanges N] [--flood RATE SECONDS]
#
# Velkor16: N Connect/Close cycles (1000) and N refused connects (1000); Velkor: N exchanges
# (10000); Velkor16 under a status flood of RATE frames a second for SECONDS (1000 for 30). Each
# run reads the program's handles, GDI and USER objects, windows and memory at its start and end
# and fails if they grow beyond a small allowance. A table of the runs ends the output; the exit
# status is 0 only if every run passed. Uses the win32 build in build/win32 (VELKOR_WIN32_BUILD
# to choose another).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
usage() {
    sed -n '4s/^# *//p' "$0" >&2
    exit 2
}

cycles=1000
refused=1000
exchanges=10000
flood_rate=1000
flood_seconds=30
while [ $# -gt 0 ]; do
    case $1 in
    --cycles | --refused | --exchanges)
        [ $# -ge 2 ] || usage
        printf -v "${1#--}" '%s' "$2"
        shift
        ;;
    --flood)
        [ $# -ge 3 ] || usage
        flood_rate=$2
        flood_seconds=$3
        shift 2
        ;;
    *) usage ;;
    esac
    shift
done
for n in "$cycles" "$refused" "$exchanges" "$flood_rate" "$flood_seconds"; do
    [[ $n =~ ^[1-9][0-9]*$ ]] || usage
done

build=${VELKOR_WIN32_BUILD:-$top/build/win32}
driver=$build/tests/reliability/reliability_longrun.exe
velkor16=$build/app16/Velkor16.exe
velkor8=$build/app8/Velkor.exe
for file in "$driver" "$velkor16" "$velkor8"; do
    [ -f "$file" ] || {
        echo "longrun: $file is missing; build the win32 preset first (./velkor build)" >&2
        exit 1
    }
done

if [ "${VELKOR_SANDBOX:-}" != 1 ]; then
    exec "$top/tests/sandbox.sh" -- "$0" --cycles "$cycles" --refused "$refused" \
        --exchanges "$exchanges" --flood "$flood_rate" "$flood_seconds"
fi
"$top/tests/sandbox-guard.sh" || exit 97

rows=()
failed=0
run() {
    local output status=0
    echo "== $*"
    output=$(wine "$driver" "$@" --velkor16 "$velkor16" --velkor "$velkor8" 2>&1 | tr -d '\r') ||
        status=$?
    grep -v $'^row\t' <<<"$output" || true
    local row
    row=$(grep $'^row\t' <<<"$output" | tail -n 1 | cut -f 2-)
    [ -n "$row" ] || row="$1"$'\t-\t-\t-\t-\tFAIL: the driver gave no result (exit status '"$status"')'
    [ "$status" -eq 0 ] || failed=1
    rows+=("$row")
}

run cycles16 "$cycles"
run refused16 "$refused"
run exchanges8 "$exchanges"
run flood16 "$flood_rate" "$flood_seconds"

# The table: one line a run, columns separated by " | ".
echo
echo "Long runs. Figures: handles, GDI and USER objects, windows, working set, private bytes,"
echo "pagefile usage. Under Wine GetGuiResources gives 0, another process's private bytes are 0,"
echo "and handles are counted in the system handle table (GetProcessHandleCount gives 0)."
echo
echo "| run | checked | figures at start | figures at end | counts | result |"
echo "|---|---|---|---|---|---|"
for row in "${rows[@]}"; do
    echo "| ${row//$'\t'/ | } |"
done
exit "$failed"
