#!/usr/bin/env bash
# The benchmarks behind `./velkor bench`: builds what they need, runs every measurement in the
# sandbox and prints one table (figure, programs, baseline, ratio, goal, verdict).
#   tests/bench/run.sh [--quick]      --quick: few clicks, starts and flood steps, to try it out
#   VELKOR_NATIVE_BUILD  the native build tree (build/native)
#   VELKOR_WIN32_BUILD   the win32 build tree (build/win32)
# Figures are measured, never asserted: the run fails only when a measurement cannot be made.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
native=${VELKOR_NATIVE_BUILD:-$top/build/native}
win32=${VELKOR_WIN32_BUILD:-$top/build/win32}
quick=0
case "${1:-}" in
--quick) quick=1 ;;
"") ;;
*)
    sed -n '4p' "$0" | sed 's/^# *//' >&2
    exit 2
    ;;
esac

say() { echo "velkor bench: $*" >&2; }

# --- outside: build, then enter the sandbox ---------------------------------------------------

configure() {
    local preset=$1 dir=$2
    [ -f "$dir/CMakeCache.txt" ] && return 0
    if [ "$dir" = "$top/build/$preset" ]; then
        cmake --preset "$preset" >/dev/null
    else
        cmake --preset "$preset" -B "$dir" >/dev/null
    fi
}

if [ "${VELKOR_SANDBOX:-}" != 1 ]; then
    cd "$top"
    configure native "$native"
    configure win32 "$win32"
    cmake --build "$native" -j2 --target velkor-core-bench velkor-bench-flood velkor-sim
    cmake --build "$win32" -j2 --target velkor-bench velkor-bench-client velkor-bench-dialog \
        Velkor16 Velkor
    export VELKOR_NATIVE_BUILD=$native VELKOR_WIN32_BUILD=$win32 VELKOR_SIM=$native/sim/velkor-sim
    # The simulator stamps its log in local time; in UTC that is the Windows side's system time.
    export TZ=UTC
    exec "$top/tests/sandbox.sh" -- "$0" "$@"
fi
"$top/tests/sandbox-guard.sh" || exit 97

# --- inside -----------------------------------------------------------------------------------

[ "${TZ:-}" = UTC ] || {
    say "the simulator must log in UTC (run tests/bench/run.sh, not its inside)"
    exit 1
}
bench_native=$native/tests/bench
bench_win32=$win32/tests/bench
velkor16=$win32/app16/Velkor16.exe
velkor=$win32/app8/Velkor.exe
dialog=$bench_win32/velkor-bench-dialog.exe
work=$(mktemp -d "${TMPDIR:-/tmp}/velkor-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rows=$work/rows
: >"$rows"

if [ "$quick" -eq 1 ]; then
    clicks=(--clicks 100)
    starts=(--runs 3)
    flood=(--rates 1000,10000 --seconds 1)
else
    clicks=(--clicks 1000)
    starts=(--runs 15)
    flood=()
fi
# Every figure here depends on what else the machine runs meanwhile.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

driver() { timeout 600 wine "$bench_win32/velkor-bench.exe" "$@"; }

say "cores (Google Benchmark, native)"
timeout 120 "$bench_native/velkor-core-bench" --benchmark_min_time=0.2 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/cores.csv" \
    --benchmark_out_format=csv >&2
awk -F, '
    function row(figure, name) {
        if (name in median) printf "row|%s|%.0f|||||\n", figure, median[name]
    }
    $1 ~ /_median"$/ { name = $1; gsub(/"|_median/, "", name); median[name] = $4 }
    END {
        row("DecodeReply + CaptionsForStatus, per call (ns)", "BM_DecodeReplyAndCaptions")
        row("ApplyReply with the tally, per call (ns)", "BM_ApplyReplyWithTally")
    }' "$work/cores.csv" >>"$rows"

say "start-up: each program against a minimal dialog, in turns"
driver startup --velkor16 "$velkor16" --velkor "$velkor" --dialog "$dialog" "${starts[@]}" \
    >>"$rows"

say "clicks: each program against a minimal Winsock client, in turns"
driver clicks --velkor16 "$velkor16" --velkor "$velkor" \
    --client "$bench_win32/velkor-bench-client.exe" --sim-log "$VELKOR_SIM_LOG" "${clicks[@]}" \
    >>"$rows"

say "status flood: Velkor16 watched while status frames arrive at rising rates"
driver status --velkor16 "$velkor16" --sim-log "$VELKOR_SIM_LOG" --ready "$work/ready" \
    --stop "$work/stop" --samples "$work/samples" >"$work/status.rows" &
sampler=$!
failed=0
timeout 300 "$bench_native/velkor-bench-flood" --log "$VELKOR_SIM_LOG" --ready "$work/ready" \
    --stop "$work/stop" --samples "$work/samples" "${flood[@]}" >"$work/flood.rows" || failed=1
: >"$work/stop" # ends the sampler even when the flood failed
wait "$sampler" || failed=1
cat "$work/flood.rows" "$work/status.rows" >>"$rows"
[ "$failed" -eq 0 ] || {
    say "the status flood could not be measured"
    exit 1
}

# As built, and without the symbol and debugging sections that the static libraries bring.
kib() { echo $((($(stat -c %s "$1") + 1023) / 1024)); }
size_row() {
    awk -v figure="$1" -v ours="$(kib "$2")" -v floor="$(kib "$3")" \
        'BEGIN { printf "row|%s (KiB)|%d|%d|%.2fx|< 1024|%s\n", figure, ours, floor,
                 ours / floor, ours < 1024 ? "met" : "MISSED" }' >>"$rows"
}
i686-w64-mingw32-strip -o "$work/dialog.exe" "$dialog"
for program in "$velkor16" "$velkor"; do
    name=$(basename "$program")
    size_row "$name size" "$program" "$dialog"
    i686-w64-mingw32-strip -o "$work/$name" "$program"
    size_row "$name size, stripped" "$work/$name" "$work/dialog.exe"
done

echo
awk -F'|' '
    BEGIN { printf "%-58s %12s %12s %8s %9s %s\n", "figure", "programs", "baseline", "ratio",
                   "goal", "verdict" }
    $1 == "row" {
        for (i = 3; i <= 7; i++) if ($i == "") $i = "-"
        printf "%-58s %12s %12s %8s %9s %s\n", $2, $3, $4, $5, $6, $7
    }' "$rows"
echo "baseline: for clicks and memory the minimal Winsock client on the same board, for start-up and"
echo "size the minimal dialog; ratio = programs / baseline"
echo "$(nproc) processors; load average $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
