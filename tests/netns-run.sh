#!/usr/bin/env bash
# Runs a native command that opens sockets (loopback only) inside a private network namespace with
# nothing but lo, so no test traffic can reach a real network. Windows programs use sandbox.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${VELKOR_NETNS_INNER:-}" != 1 ]; then
    [ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
    export VELKOR_NETNS_INNER=1
    exec unshare --net -- bash "$0" "$@"
fi
ip link set lo up
ip addr add 192.168.1.4/32 dev lo
"$here/sandbox-guard.sh"
exec "$@"
