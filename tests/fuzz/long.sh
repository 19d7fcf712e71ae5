#!/usr/bin/env bash
# Fuzzes each target for SECONDS on a corpus kept in the build tree between runs (grown from the
# committed seeds). Fails when any target finds a fault; the reproducer is saved beside the logs.
#   tests/fuzz/long.sh SECONDS
set -euo pipefail
source "$(dirname "$0")/common.sh"
seconds=${1:?usage: tests/fuzz/long.sh SECONDS}
work="$build/fuzz-long"

build_fuzzers
mkdir -p "$work/corpus"
started=$SECONDS
failed=0
for entry in "${targets[@]}"; do
    read -r target max_len <<<"$entry"
    mkdir -p "$work/corpus/$target"
    for seed in "$fuzz_dir/corpus/$target"/*; do
        [ -e "$work/corpus/$target/${seed##*/}" ] || cp "$seed" "$work/corpus/$target/"
    done
    run_target "$target" "$max_len" "$work/corpus/$target" -max_total_time="$seconds" || failed=1
done
echo "fuzz long: $((SECONDS - started)) s, $([ $failed = 0 ] && echo passed || echo FAILED)"
exit $failed
