#!/usr/bin/env bash
# Builds the native tree with the address and undefined-behaviour sanitizers and runs its tests;
# fails on any build or test failure and on any sanitizer report, also one from a process a test
# started and stopped without looking at its exit (the simulator).
#   tests/run-asan.sh   (VELKOR_ASAN_BUILD=dir to build elsewhere than the preset's tree)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc 2>/dev/null || echo 2)
started=$SECONDS
build=${VELKOR_ASAN_BUILD:-$top/build/asan}

if [ -n "${VELKOR_ASAN_BUILD:-}" ]; then
    cmake --preset asan -B "$build" >/dev/null
    cmake --build "$build" -j "$jobs"
else
    cmake --preset asan >/dev/null
    cmake --build --preset asan -j "$jobs"
fi

# Every report goes to a file of its own (<name>.<pid>), so none is lost with a child's stderr.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"

status=0
if [ -n "${VELKOR_ASAN_BUILD:-}" ]; then
    ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
else
    ctest --preset asan -j "$jobs" || status=$?
fi
for report in "$reports"/*; do
    [ -e "$report" ] || continue
    echo "sanitizer report ${report##*/}:"
    cat "$report"
    status=1
done
echo "asan: $((SECONDS - started)) s, $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
