# Shared by smoke.sh and long.sh: builds the fuzz preset and runs the targets one after another.
# VELKOR_FUZZ_BUILD names another build tree than the preset's (build/fuzz).

fuzz_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$fuzz_dir/../.." && pwd)
build=${VELKOR_FUZZ_BUILD:-$top/build/fuzz}

# target and the longest input worth trying: the 16-relay socket reads at most 1024 bytes, the
# scripted inputs need only a few frames, the simulator's some dozens of frames in chunks.
targets=(
    "fuzz_decode_reply 1024"
    "fuzz_parse_relay_reply 64"
    "fuzz_exchange 128"
    "fuzz_sim16 512"
    "fuzz_sim8 512"
)

build_fuzzers() {
    if [ -n "${VELKOR_FUZZ_BUILD:-}" ]; then
        (cd "$top" && cmake --preset fuzz -B "$build" >/dev/null)
    else
        (cd "$top" && cmake --preset fuzz >/dev/null)
    fi
    cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
}

# Runs each committed reproducer once; they must all pass now.
replay_regressions() {
    local target=$1 dir="$fuzz_dir/regressions/$1"
    [ -d "$dir" ] || return 0
    local files=("$dir"/*)
    [ -e "${files[0]}" ] || return 0
    "$build/tests/fuzz/$target" "${files[@]}" >"$work/$target.regressions.log" 2>&1 || {
        echo "$target: a regression input fails again (log: $work/$target.regressions.log)"
        tail -n 30 "$work/$target.regressions.log"
        return 1
    }
}

# run_target TARGET MAX_LEN CORPUS_DIR LIBFUZZER_OPTIONS...: prints one summary line, and the
# fault with its reproducer when the target fails.
run_target() {
    local target=$1 max_len=$2 corpus=$3
    shift 3
    local log="$work/$target.log" start=$SECONDS
    mkdir -p "$work/artifacts"
    replay_regressions "$target" || return 1
    if ! "$build/tests/fuzz/$target" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/$target-" "$@" "$corpus" \
        >"$log" 2>&1; then
        echo "$target: FAILED after $((SECONDS - start)) s (log: $log)"
        grep -E 'ERROR|invariant failed|SUMMARY|Test unit written' "$log" | head -n 20
        return 1
    fi
    local done_line execs cov ft
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
    execs=$(sed -nE 's/^stat::number_of_executed_units: ([0-9]+)/\1/p' "$log" | tail -n 1)
    cov=$(echo "$done_line" | sed -nE 's/.* cov: ([0-9]+).*/\1/p')
    ft=$(echo "$done_line" | sed -nE 's/.* ft: ([0-9]+).*/\1/p')
    printf '%-24s executions %9s  cov %5s  ft %6s  corpus %4s files  %3d s\n' "$target" \
        "${execs:-?}" "${cov:-?}" "${ft:-?}" "$(ls "$corpus" | wc -l)" $((SECONDS - start))
}
