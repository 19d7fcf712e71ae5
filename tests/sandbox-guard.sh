#!/usr/bin/env bash
# Succeeds only inside the project's private network namespace: nothing but lo, and the board
# address 192.168.1.4 held by lo, so no frame can leave this machine.
set -u
links=$(ip -o link show 2>/dev/null | awk -F': ' '{print $2}' | sed 's/@.*//')
if [ "$links" != "lo" ]; then
    echo "velkor: refusing to run outside the private network namespace (interfaces: $(echo $links))" >&2
    exit 97
fi
if ! ip -o addr show dev lo 2>/dev/null | grep -q 'inet 192\.168\.1\.4/32'; then
    echo "velkor: refusing to run: 192.168.1.4 is not on lo in this namespace" >&2
    exit 97
fi
exit 0
