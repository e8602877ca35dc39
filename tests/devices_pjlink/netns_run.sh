#!/bin/sh
# Runs a test program inside a private network namespace that has only loopback, with the
# limited broadcast routed to it and unprivileged ICMP sockets allowed (left forbidden when the
# arguments name a test "...WithoutIcmpSockets", since a namespace cannot forbid them again).
# Sets ZV_NETNS=1 when that worked; otherwise runs the program as it is and such tests skip.
if [ "${ZV_NETNS:-}" != "1" ] && command -v unshare >/dev/null 2>&1 && unshare -rn true 2>/dev/null; then
  icmp=yes
  case "$*" in *WithoutIcmpSockets*) icmp=no ;; esac
  exec unshare -rn env ZV_ICMP="$icmp" sh -c '
    ip link set lo up 2>/dev/null && ip route add 255.255.255.255/32 dev lo 2>/dev/null &&
      { [ "$ZV_ICMP" = no ] || sysctl -qw net.ipv4.ping_group_range="0 2147483647" 2>/dev/null ||
        sysctl -qw net.ipv4.ping_group_range="0 0" 2>/dev/null; } && export ZV_NETNS=1
    unset ZV_ICMP
    exec "$@"' netns_run "$@"
fi
exec "$@"
