#!/usr/bin/env bash
# Builds the native tree with the address and undefined-behaviour sanitizers and runs its tests;
# fails on any build or test failure, any sanitizer report included.
#   tests/run-asan.sh   (VELKOR_ASAN_BUILD=dir to build elsewhere than the preset's tree)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc 2>/dev/null || echo 2)
started=$SECONDS

# Any report ends the test that made it, with a stack; leaks count as faults too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ -n "${VELKOR_ASAN_BUILD:-}" ]; then
    cmake --preset asan -B "$VELKOR_ASAN_BUILD" >/dev/null
    cmake --build "$VELKOR_ASAN_BUILD" -j "$jobs"
    status=0
    ctest --test-dir "$VELKOR_ASAN_BUILD" --output-on-failure -j "$jobs" || status=$?
else
    cmake --preset asan >/dev/null
    cmake --build --preset asan -j "$jobs"
    status=0
    ctest --preset asan -j "$jobs" || status=$?
fi
echo "asan: $((SECONDS - started)) s, $([ $status = 0 ] && echo passed || echo FAILED)"
exit $status
