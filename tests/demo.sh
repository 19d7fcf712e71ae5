#!/usr/bin/env bash
# The demonstration behind `./velkor demo`: both programs switch the simulated boards' relays in
# the sandbox, driven by the UI driver, with screenshots and the simulator's frame log.
# On the caller's own display the programs stay open until the user closes them; on the
# sandbox's Xvfb the demo ends after the scripted clicks.
#   VELKOR_WIN32_BUILD  the win32 build tree to take the programs from (build/win32)
#   VELKOR_SIM          the simulator (build/native/sim/velkor-sim)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELKOR_WIN32_BUILD:-$top/build/win32}
driver=$build/tests/uidriver/uidriver.exe

if [ $# -gt 0 ]; then
    echo "usage: tests/demo.sh (no arguments; ./velkor demo builds first)" >&2
    exit 2
fi

# --- outside: enter the sandbox, with the simulator if it is built ----------------------------

if [ "${VELKOR_SANDBOX:-}" != 1 ]; then
    sim=${VELKOR_SIM:-$top/build/native/sim/velkor-sim}
    sandbox_options=(--display)
    if [ ! -x "$sim" ]; then
        echo "velkor demo: not built yet: the simulator ($sim)"
        sandbox_options+=(--no-sim)
    fi
    export VELKOR_WIN32_BUILD=$build
    exec "$top/tests/sandbox.sh" "${sandbox_options[@]}" -- "$0"
fi
"$top/tests/sandbox-guard.sh" || exit 97

# --- inside ---------------------------------------------------------------------------------------

say() { echo "velkor demo: $*"; }
drive() { wine "$driver" "$@"; }
shot() {
    if import -window root "$VELKOR_SHOTS/demo-$1.png" 2>/dev/null; then
        echo "    screenshot demo-$1.png"
    fi
}

# Clicks button ID of window TITLE and shows how the caption of WATCH changes (or that it did not).
click_and_show() {
    local title=$1 id=$2 watch=$3 label=$4 before after
    before=$(drive text "$title" "$watch")
    drive click "$title" "$id"
    after=$(drive --timeout 3000 wait-change "$title" "$watch" "$before" 2>/dev/null) ||
        after="$before (unchanged)"
    echo "    $label: \"$before\" -> \"$after\""
}

# Restores a program's window, connects and answers the box; false if the connection failed.
connect() {
    local title=$1 connect_id=$2 text
    if drive minimised "$title"; then
        echo "    started minimised; restoring"
        drive restore "$title"
    fi
    shot "${title,,}-start"
    drive click "$title" "$connect_id"
    text=$(drive dismiss) || return 1
    echo "    Connect: box \"$text\", Connect button reads \"$(drive text "$title" "$connect_id")\""
    [ "$text" = "Connet sucessful." ]
}

demo_velkor16() {
    echo "== Velkor16: sixteen relays at 192.168.1.4:3000"
    connect Velkor16 1005 || return 1
    click_and_show Velkor16 1006 1007 "Refresh, relay 1" # the captions follow the board's status
    click_and_show Velkor16 1007 1007 "Relay 1"
    click_and_show Velkor16 1009 1009 "Relay 3"
    click_and_show Velkor16 1014 1014 "Relay 8"
    click_and_show Velkor16 1023 1008 "All, relay 2"
    echo "    All button reads \"$(drive text Velkor16 1023)\""
    shot velkor16-switched
}

demo_velkor() {
    echo "== Velkor: eight relays at 192.168.1.4:30000"
    connect Velkor 1000 || return 1
    click_and_show Velkor 1005 1005 "Relay 1"
    click_and_show Velkor 1007 1007 "Relay 3"
    click_and_show Velkor 1012 1012 "Relay 8"
    click_and_show Velkor 1013 1006 "All, relay 2"
    echo "    All button reads \"$(drive text Velkor 1013)\""
    shot velkor-switched
}

declare -A program=([Velkor16]=$build/app16/Velkor16.exe [Velkor]=$build/app8/Velkor.exe)
runnable=()
for title in Velkor16 Velkor; do
    if [ -f "${program[$title]}" ]; then
        runnable+=("$title")
    else
        say "not built yet: $title (${program[$title]}); skipped"
    fi
done
if [ ! -f "$driver" ]; then
    say "not built yet: the UI driver ($driver); no program is started"
    runnable=()
elif [ -z "${VELKOR_SIM_LOG:-}" ]; then
    say "no simulator, so no board to connect to; no program is started"
    runnable=()
fi

pids=()
failed=0
for title in "${runnable[@]}"; do
    wine "${program[$title]}" >/dev/null 2>&1 &
    pids+=($!)
    if ! drive --timeout 30000 find "$title" >/dev/null; then
        say "$title did not show its window"
        failed=1
    elif ! "demo_${title,,}"; then
        say "$title: the scripted run did not complete"
        shot "${title,,}-failed"
        failed=1
    fi
done

if [ ${#pids[@]} -gt 0 ]; then
    if [ "${VELKOR_XVFB:-1}" = 0 ]; then
        say "the programs stay open on your display; close their windows to end the demo"
        wait "${pids[@]}" || true
    else
        for title in Velkor16 Velkor; do
            drive --timeout 2000 close "$title" 2>/dev/null || true
        done
    fi
fi

if [ -n "${VELKOR_SIM_LOG:-}" ]; then
    echo "== The simulator's log (every frame it received and sent)"
    cat "$VELKOR_SIM_LOG" 2>/dev/null || true
fi
echo "== Screenshots: $VELKOR_SHOTS"
exit "$failed"
