#!/usr/bin/env python3
"""Wake-on-LAN receiver for a private network namespace: every UDP datagram to the port, with the
address it was sent to. Prints "PORT <n>" once bound, then "RECV <destination> <hex>"."""
import argparse
import binascii
import socket
import struct
import sys

IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=9090)
    args = ap.parse_args()
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    sock.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
    sock.bind(("0.0.0.0", args.port))
    sys.stdout.write("PORT %d\n" % sock.getsockname()[1])
    sys.stdout.flush()
    while True:
        data, anc, _, _ = sock.recvmsg(65535, 256)
        dest = "?"
        for level, kind, cdata in anc:
            if level == socket.IPPROTO_IP and kind == IP_PKTINFO and len(cdata) >= 12:
                _, _, addr = struct.unpack("I4s4s", cdata[:12])
                dest = socket.inet_ntoa(addr)
        sys.stdout.write("RECV %s %s\n" % (dest, binascii.hexlify(data).decode()))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
