#!/usr/bin/env bash
# Builds the fuzz targets and runs each one briefly from its seed corpus (a fresh copy in the build
# tree, so the committed seeds stay as written). Fails when any target finds a fault.
#   tests/fuzz/smoke.sh [RUNS [SECONDS]]   per target, whichever ends first (200000, 20)
set -euo pipefail
source "$(dirname "$0")/common.sh"
runs=${1:-200000}
seconds=${2:-20}
work="$build/fuzz-smoke"

build_fuzzers
rm -rf "$work"
mkdir -p "$work/corpus"
started=$SECONDS
failed=0
for entry in "${targets[@]}"; do
    read -r target max_len <<<"$entry"
    cp -r "$fuzz_dir/corpus/$target" "$work/corpus/$target"
    run_target "$target" "$max_len" "$work/corpus/$target" -runs="$runs" \
        -max_total_time="$seconds" || failed=1
done
echo "fuzz smoke: $((SECONDS - started)) s, $([ $failed = 0 ] && echo passed || echo FAILED)"
exit $failed
