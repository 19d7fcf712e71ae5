#!/usr/bin/env bash
# Writes the seed corpora (corpus/<target>/<name>) from the frames the boards and programs exchange.
# The files are committed; run this after changing a seed here. Layouts of the scripted inputs are
# described at the top of each fuzz_*.cpp.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# seed TARGET NAME HEX...: one file holding the given bytes.
seed() {
    local target=$1 name=$2 hex
    shift 2
    hex=$(echo "$*" | tr -d ' \n')
    mkdir -p "$here/corpus/$target"
    printf "$(echo "$hex" | sed 's/../\\x&/g')" >"$here/corpus/$target/$name"
}

# f16 B0 .. B6: a sixteen-relay frame with its additive checksum appended.
f16() {
    local sum=0 b
    for b in "$@"; do sum=$((sum + 16#$b)); done
    printf '%s %02X' "$*" $((sum & 0xFF))
}

rm -rf "$here/corpus"

# One read of the sixteen-relay board's connection.
t=fuzz_decode_reply
seed $t status-relays-1-and-16      28 01 00 00 00 80 01 00
seed $t status-all-on               28 01 00 00 00 FF FF 27
seed $t status-all-off              28 01 00 00 00 00 00 29
seed $t status-unused-bytes-set     28 00 AA BB CC 00 01 EE
seed $t status-two-back-to-back     28 01 00 00 00 00 01 2A  28 01 00 00 00 00 03 2C
seed $t status-three-back-to-back   28 01 00 00 00 00 01 2A  28 01 00 00 00 00 03 2C \
                                    28 01 00 00 00 80 03 AC
seed $t status-then-partial         28 01 00 00 00 00 01 2A  28 01 00 00 00
seed $t status-other-status         28 01 00 00 00 00 01 2A  EE EE EE EE EE EE EE EE \
                                    28 01 00 00 00 FF FF 27
seed $t report-then-status          01 05 01 00 00 00 00 00  28 01 00 00 00 00 01 2A
seed $t report-relay-5-on           01 05 01
seed $t report-relay-5-state-7      01 05 07
seed $t report-all-off              01 F8 80
seed $t report-all-on               01 F8 88
seed $t report-all-zero-state       01 F8 00
seed $t short-status-1-byte         28
seed $t short-status-3-bytes        28 01 00
seed $t short-status-6-bytes        28 01 00 00 00 80
seed $t short-report-1-byte         01
seed $t short-report-2-bytes        01 F8
seed $t garbage-frame               EE EE EE EE EE EE EE EE
seed $t command-frame-echoed        58 01 12 00 00 00 05 70

# Replies of the eight-relay board: start captions (on mask, odd-text mask), then length + bytes.
t=fuzz_parse_relay_reply
seed $t relay-5-on                  00 00  08 01 05 01 00 00 00 00 00
seed $t relay-5-on-then-off         00 00  08 01 05 FF 00 00 00 00 00  08 01 05 00 00 00 00 00 00
seed $t all-on                      00 00  08 01 F8 88 00 00 00 00 00
seed $t all-off-from-all-on         FF 00  08 01 F8 80 00 00 00 00 00
seed $t all-with-other-states       00 00  03 01 F8 01  03 01 F8 FF  03 01 F8 00
seed $t eighth-relay-turns-all-on   7F 00  08 01 08 01 00 00 00 00 00  08 01 03 00 00 00 00 00 00
seed $t relays-on-one-by-one        00 00  03 01 01 01  03 01 02 01  03 01 03 01  03 01 04 01 \
                                           03 01 05 01  03 01 06 01  03 01 07 01  03 01 08 01
seed $t codes-naming-no-relay       00 00  03 01 00 01  03 01 09 01  03 01 FF 00  03 01 EE EE
seed $t short-replies               00 00  00  01 01  02 01 05  03 01 05 01
seed $t odd-captions                00 FF  03 01 03 01  03 01 F8 88
seed $t garbage-reply               00 00  08 EE EE EE EE EE EE EE EE

# Exchanges over a scripted stream: code, value, send result; then receive steps (step byte k + 1
# means k bytes arrive; 0 closed; 1 failed).
t=fuzz_exchange
seed $t relay-5-on                  05 01 00  09 01 05 01 00 00 00 00 00
seed $t relay-3-split-1-then-2      03 01 00  02 01  03 03 01
seed $t reply-3-bytes-then-rest     05 01 00  04 01 05 01  06 00 00  06 00 00 00 00 00  07 01 00 \
                                    09 01 06 00 00 00 00 00 00
seed $t two-replies-in-one-arrival  05 01 00  11 01 05 01 00 00 00 00 00  01 06 01 00 00 00 00 00 \
                                    06 01 00
seed $t board-closed                05 01 00  00
seed $t connection-failed           05 01 00  01
seed $t two-bytes-then-closed       05 01 00  03 01 05  00
seed $t send-failed-all-on          F8 88 01  09 01 F8 88 00 00 00 00 00
seed $t send-partial-all-off        F8 80 03  09 01 F8 80 00 00 00 00 00
seed $t garbage-reply               01 01 00  09 EE EE EE EE EE EE EE EE
seed $t one-byte-at-a-time          08 00 00  02 01  02 08  02 00  02 00 00

# The simulated sixteen-relay board: start states (relays 9-16, 1-8), mode (1: the harness fixes
# checksums), then chunks, each a length byte and that many bytes.
t=fuzz_sim16
frames=()
frames+=("$(f16 58 01 10 00 00 00 00)" "$(f16 58 01 13 00 00 FF FF)" "$(f16 58 01 13 00 00 00 00)")
for n in 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10; do
    frames+=("$(f16 58 01 12 00 00 00 $n)" "$(f16 58 01 11 00 00 00 $n)")
done
all=""
for frame in "${frames[@]}"; do all="$all 08 $frame"; done
seed $t program-frames-one-per-read 00 00 00 $all
seed $t relay-5-on                  00 00 00  08 58 01 12 00 00 00 05 70
seed $t relay-16-on-split-1-7       00 00 00  01 58  07 01 12 00 00 00 10 7B
seed $t query-two-per-read          12 34 00  10 58 01 10 00 00 00 00 69 58 01 10 00 00 00 00 69
seed $t all-on-split-3-3-2          00 00 00  03 58 01 13  03 00 00 FF  02 FF 6A
seed $t all-off-from-all-on         FF FF 00  08 58 01 13 00 00 00 00 6C
seed $t empty-reads-between         00 00 00  00  04 58 01 12 00  00  04 00 00 01 6C
seed $t bad-checksum                00 00 00  08 58 01 12 00 00 00 05 71
seed $t bad-start-byte              00 00 00  08 $(f16 59 01 12 00 00 00 05)
seed $t unknown-code                00 00 00  08 $(f16 58 01 14 00 00 00 05)
seed $t relay-0-and-17              00 00 00  10 $(f16 58 01 12 00 00 00 00) $(f16 58 01 11 00 00 00 11)
seed $t all-mixed-value             00 00 00  08 $(f16 58 01 13 00 00 FF 00)
seed $t fixed-checksums-relay-0     00 00 01  08 58 01 12 00 00 00 00 00
seed $t status-frame-sent-back      00 00 00  08 28 01 00 00 00 00 01 2A
seed $t partial-frame-left          00 00 00  0D 58 01 12 00 00 00 05 70 58 01 12 00 00

# The simulated eight-relay board: start states, then chunks, each a length byte and that many bytes.
t=fuzz_sim8
all=""
for n in 01 02 03 04 05 06 07 08; do all="$all 06 FD 02 20 $n 01 5D  06 FD 02 20 $n 00 5D"; done
seed $t program-frames-one-per-read 00 $all 06 FD 02 20 F8 88 5D  06 FD 02 20 F8 80 5D
seed $t relay-3-on                  00  06 FD 02 20 03 01 5D
seed $t relay-3-off-split-2-4       FF  02 FD 02  04 20 03 00 5D
seed $t two-frames-per-read         00  0C FD 02 20 01 01 5D FD 02 20 F8 88 5D
seed $t all-other-values            FF  12 FD 02 20 F8 01 5D FD 02 20 F8 FF 5D FD 02 20 F8 00 5D
seed $t bad-header-and-end          00  0C FE 02 20 03 01 5D FD 02 20 03 01 5C
seed $t bad-value-and-codes         00  12 FD 02 20 03 02 5D FD 02 20 00 01 5D FD 02 20 09 01 5D
seed $t reply-sent-back             00  08 01 05 01 00 00 00 00 00
seed $t partial-frame-left          00  09 FD 02 20 05 01 5D FD 02 20
