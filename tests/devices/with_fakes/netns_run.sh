#!/bin/sh
# Runs a test program inside a private network namespace made by tests/e2e/netns.sh (only
# loopback, the limited broadcast routed to it), with unprivileged ICMP sockets allowed (left
# forbidden when the arguments name a test "...WithoutIcmpSockets", since a namespace cannot
# forbid them again). Sets ZV_NETNS=1 when that worked; otherwise runs the program as it is and
# the tests that need the namespace skip.
here=$(cd "$(dirname "$0")" && pwd)
if [ "${ZV_NETNS:-}" != "1" ] && command -v unshare >/dev/null 2>&1 && command -v ip >/dev/null 2>&1 &&
  unshare -rn true 2>/dev/null; then
  icmp=yes
  case "$*" in *WithoutIcmpSockets*) icmp=no ;; esac
  exec env ZV_ICMP="$icmp" "$here/../../e2e/netns.sh" sh -c '
    if [ "$ZV_ICMP" = no ] || sysctl -qw net.ipv4.ping_group_range="0 2147483647" 2>/dev/null ||
      sysctl -qw net.ipv4.ping_group_range="0 0" 2>/dev/null; then export ZV_NETNS=1; fi
    unset ZV_ICMP
    exec "$@"' netns_run "$@"
fi
exec "$@"
