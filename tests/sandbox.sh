#!/usr/bin/env bash
# Runs a command inside the project's private network namespace, where the board address
# 192.168.1.4 lives on loopback and no frame can reach a real network:
#
#   tests/sandbox.sh [--no-sim] [--sim-args "ARGS"] [--display] -- COMMAND [ARGS...]
#
# Inside, the command finds:
#   DISPLAY         an Xvfb of its own, or with --display the caller's display if it can be
#                   reached from the namespace (a local socket display)
#   VELKOR_XVFB     1 when the display is the sandbox's Xvfb, 0 when it is the caller's
#   WINEPREFIX      a fresh prefix, copied from a template made once (wineserver started here)
#   WINEDEBUG=-all, WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
#   VELKOR_SANDBOX  1
#   VELKOR_SIM      the simulator program (build/native/sim/velkor-sim unless set)
#   VELKOR_SIM_LOG  the running simulator's frame log (not with --no-sim)
#   VELKOR_SHOTS    the screenshot directory (build/win32/screenshots unless set)
# The simulator runs with its defaults plus ARGS (split at white space) unless --no-sim.
# VELKOR_WINE_TEMPLATE overrides where the template prefix is kept (build/wine-template).
# Screenshots: scripts run `import -window root "$VELKOR_SHOTS/NAME.png"`; the Windows side calls
# uidriver::TakeScreenshot, or scripts `wine uidriver.exe shot NAME`, which run the same import.
# The command's exit status is the sandbox's; everything started here is stopped at the end.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
readonly top
readonly board_address=192.168.1.4
readonly sim_ready_line='velkor-sim: ready'

say() { echo "velkor sandbox: $*" >&2; }
die() {
    say "$*"
    exit 1
}
usage() {
    echo "usage: $(sed -n '5s/^# *//p' "$0")" >&2
    exit 2
}

# Polls a command every 50 ms until it succeeds; false after $1 seconds.
wait_for() {
    local tries=$(($1 * 20))
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.05
    done
}

# --- outside: parse, then re-enter in a new network and mount namespace --------------------------

if [ "${VELKOR_SANDBOX_OUTER_NETNS:-}" = "" ] ||
    [ "$VELKOR_SANDBOX_OUTER_NETNS" = "$(readlink /proc/self/ns/net)" ]; then
    args=("$@")
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do shift; done
    [ $# -ge 2 ] || usage
    [ "$(id -u)" -eq 0 ] || die "needs root (it makes a private network namespace with unshare -n)"
    VELKOR_SANDBOX_OUTER_NETNS=$(readlink /proc/self/ns/net)
    export VELKOR_SANDBOX_OUTER_NETNS
    exec unshare --net --mount -- bash "$0" "${args[@]}"
fi
# A nested sandbox must make a namespace of its own again.
unset VELKOR_SANDBOX_OUTER_NETNS

no_sim=0
sim_args=""
use_caller_display=0
while [ $# -gt 0 ]; do
    case $1 in
    --no-sim) no_sim=1 ;;
    --sim-args)
        [ $# -ge 2 ] || usage
        sim_args=$2
        shift
        ;;
    --display) use_caller_display=1 ;;
    --)
        shift
        break
        ;;
    *) usage ;;
    esac
    shift
done
[ $# -gt 0 ] || usage

# --- the network: only lo, holding the board address ----------------------------------------------

[ "$(readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ] ||
    die "not in a namespace of its own; stopping"
links=$(ip -o link show | awk -F': ' '{print $2}' | sed 's/@.*//')
[ "$links" = "lo" ] || die "the new namespace is not empty (interfaces: $(echo $links)); stopping"
ip link set lo up
ip addr add "$board_address/32" dev lo
"$top/tests/sandbox-guard.sh" || exit 97

# --- clean-up of everything started below, by pid ----------------------------------------------

tmp=$(mktemp -d "${TMPDIR:-/tmp}/velkor-sandbox.XXXXXX")
command_pid=""
sim_pid=""
xvfb_pid=""
prefix_mounted=0
wine_started=0
template_in_making=""

stop_pid() {
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2>/dev/null || return 0
    wait_for 5 eval "! kill -0 $1 2>/dev/null" || kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    stop_pid "$command_pid"
    if [ -n "$template_in_making" ]; then
        WINEPREFIX=$template_in_making timeout 10 wineserver -k >/dev/null 2>&1 || true
        rm -rf "$template_in_making"
    fi
    if [ "$wine_started" -eq 1 ]; then
        timeout 10 wineserver -k >/dev/null 2>&1 || true
        timeout 10 wineserver -w >/dev/null 2>&1 || true
    fi
    stop_pid "$sim_pid"
    stop_pid "$xvfb_pid"
    [ "$prefix_mounted" -eq 0 ] || umount "$tmp/prefix" 2>/dev/null || umount -l "$tmp/prefix" || true
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts a helper that ends with the sandbox even if the sandbox is killed outright.
start_helper() {
    if command -v setpriv >/dev/null; then
        setpriv --pdeathsig TERM -- "$@" &
    else
        "$@" &
    fi
}

# --- the display --------------------------------------------------------------------------------

display_works() { timeout 5 xdpyinfo >/dev/null 2>&1; }
xvfb_ready() { [ -s "$tmp/xvfb.ready" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; }

start_xvfb() {
    local offset=$((RANDOM % 400)) i n
    for ((i = 0; i < 400; i++)); do
        n=$((100 + (offset + i) % 400))
        # Skip numbers in use; Xvfb's own lock settles a race with another sandbox.
        if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
            continue
        fi
        : >"$tmp/xvfb.ready"
        start_helper Xvfb ":$n" -nolisten tcp -screen 0 1280x1024x24 -displayfd 3 \
            3>"$tmp/xvfb.ready" >"$tmp/xvfb.log" 2>&1
        xvfb_pid=$!
        if wait_for 15 xvfb_ready && [ -s "$tmp/xvfb.ready" ]; then
            export DISPLAY=":$n"
            wait_for 10 display_works && return 0
            die "Xvfb on :$n does not accept connections"
        fi
        stop_pid "$xvfb_pid"
        xvfb_pid=""
    done
    die "no free display for Xvfb"
}

export VELKOR_XVFB=1
if [ "$use_caller_display" -eq 1 ] && [ -n "${DISPLAY:-}" ] && display_works; then
    VELKOR_XVFB=0
else
    if [ "$use_caller_display" -eq 1 ] && [ -n "${DISPLAY:-}" ]; then
        say "the display $DISPLAY cannot be reached from the sandbox; using Xvfb"
    fi
    start_xvfb
fi

# --- Wine: a template prefix made once, a fresh copy of it for this run ----------------------

# No Mono or Gecko prompts, and no menu entries written into the caller's home.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
template=${VELKOR_WINE_TEMPLATE:-$top/build/wine-template}
# Names what a template holds: a template made by another Wine, or another recipe, is remade.
template_id="$(wine --version); crash dialog off; Wine-drawn frames; unmanaged windows; Wine fonts with a CJK font link for the dialog fonts"
template_current() { [ "$(cat "$template/.velkor-template" 2>/dev/null)" = "$template_id" ]; }

make_template() {
    template_in_making="$template.new.$$"
    say "making the Wine template prefix in $template (once)"
    rm -rf "$template_in_making"
    (
        export WINEPREFIX=$template_in_making
        timeout 300 wineboot --init >/dev/null 2>&1
        # A crashing program must fail its test, not wait for a click on the crash dialog.
        timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD \
            /d 0 /f >/dev/null 2>&1
        # Wine draws the frames itself (there is no window manager on Xvfb), so screenshots
        # show the windows' captions.
        timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N \
            /f >/dev/null 2>&1
        # Unmanaged windows: otherwise Wine waits for a window manager that Xvfb does not have,
        # about two seconds each time a dialog closes.
        timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N \
            /f >/dev/null 2>&1
        # The shell's Chinese texts (About box, strings) fall back to the installed CJK font.
        local face
        for face in "MS Shell Dlg" "MS Shell Dlg 2" "DejaVu Sans"; do
            timeout 60 wine reg add \
                'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
                /v "$face" /t REG_MULTI_SZ /d 'wqy-zenhei.ttc,WenQuanYi Zen Hei' /f >/dev/null 2>&1
        done
        timeout 10 wineserver -k >/dev/null 2>&1 || true
        timeout 30 wineserver -w
    ) || die "could not make the Wine template prefix"
    echo "$template_id" >"$template_in_making/.velkor-template"
    rm -rf "$template"
    mv "$template_in_making" "$template"
    template_in_making=""
}

# Every run holds a shared lock on the template while it uses it; making it takes the lock alone.
mkdir -p "$(dirname "$template")"
exec 9>"$template.lock"
flock -s -w 600 9 || die "timed out waiting for the Wine template lock"
if ! template_current; then
    flock -x -w 600 9 || die "timed out waiting for the Wine template lock"
    template_current || make_template
    flock -s 9
fi

export WINEPREFIX=$tmp/prefix
mkdir -p "$tmp/upper" "$tmp/work" "$WINEPREFIX"
# Copy-on-write is instant and leaves the template untouched; a plain copy where overlays fail.
if mount -t overlay velkor-wine -o "lowerdir=$template,upperdir=$tmp/upper,workdir=$tmp/work" \
    "$WINEPREFIX" 2>/dev/null; then
    prefix_mounted=1
else
    cp -a "$template/." "$WINEPREFIX/"
fi
# Its wineserver starts in this namespace, so the programs' sockets are made here. It lingers a
# while between Wine starts, and goes by itself if this sandbox is killed outright.
wine_started=1
wineserver -p60 9>&-
# Start Wine's own services now, detached from the command's output: started by the first test
# instead, they would hold its output pipe (and ctest waiting on it) open until they end.
timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || die "Wine does not start"

# --- the simulator --------------------------------------------------------------------------------

export VELKOR_SIM=${VELKOR_SIM:-$top/build/native/sim/velkor-sim}
sim_state() {
    grep -qx "$sim_ready_line" "$tmp/sim.stderr" 2>/dev/null || ! kill -0 "$sim_pid" 2>/dev/null
}
unset VELKOR_SIM_LOG
if [ "$no_sim" -eq 0 ]; then
    [ -x "$VELKOR_SIM" ] || die "no simulator at $VELKOR_SIM (build the native preset, or use --no-sim)"
    export VELKOR_SIM_LOG=$tmp/sim.log
    read -ra extra <<<"$sim_args"
    start_helper "$VELKOR_SIM" --log "$VELKOR_SIM_LOG" "${extra[@]}" \
        >/dev/null 2>"$tmp/sim.stderr" 9>&-
    sim_pid=$!
    if ! wait_for 10 sim_state || ! grep -qx "$sim_ready_line" "$tmp/sim.stderr"; then
        cat "$tmp/sim.stderr" >&2
        die "the simulator did not get ready"
    fi
fi

# --- the command ---------------------------------------------------------------------------------

export VELKOR_SANDBOX=1
export VELKOR_SHOTS=${VELKOR_SHOTS:-$top/build/win32/screenshots}
mkdir -p "$VELKOR_SHOTS"

# In the background, so a signal to the sandbox is handled at once; stdin stays the caller's.
"$@" <&0 9>&- &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
