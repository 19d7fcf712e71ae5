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
