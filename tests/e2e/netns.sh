#!/bin/sh
# Runs a command in a new user and network namespace: only loopback, up, with the limited
# broadcast address routed to it. Exits 77 (skip) when such a namespace cannot be made.
set -u
if ! command -v unshare >/dev/null 2>&1 || ! command -v ip >/dev/null 2>&1; then
  echo "netns.sh: unshare or ip not available" >&2
  exit 77
fi
if ! unshare -rn true >/dev/null 2>&1; then
  echo "netns.sh: user and network namespaces are not allowed here" >&2
  exit 77
fi
exec unshare -rn sh -c 'ip link set lo up && ip route add 255.255.255.255/32 dev lo && exec "$@"' netns.sh "$@"
