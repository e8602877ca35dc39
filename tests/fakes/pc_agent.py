#!/usr/bin/env python3
"""Fake PC agent: one framed command per connection, then a scripted acknowledgement.
Prints "PORT <n>" once listening and "RECV <kind> <payload>" for each command frame."""
import argparse
import json
import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zvframe  # noqa: E402


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def serve(conn, args):
    conn.settimeout(5.0)
    n, kind = zvframe.HEADER.unpack(read_exact(conn, zvframe.HEADER.size))
    payload = read_exact(conn, n)
    say("RECV %d %s" % (kind, payload.decode("utf-8")))
    if args.mode == "silent":
        time.sleep(3.0)
        return
    if args.mode == "close":
        return
    if args.mode == "length":  # a header announcing args.length bytes, then nothing
        conn.sendall(struct.pack(">IB", args.length, args.kind))
        time.sleep(3.0)
        return
    if args.ack_hex is not None:
        body = bytes.fromhex(args.ack_hex)
    elif args.ack is not None:
        body = args.ack
    else:
        op = json.loads(payload)["op"]
        body = json.dumps({"t": "sys.ack", "ok": True, "msg": "done " + op}, separators=(",", ":"))
    frame = zvframe.encode(args.kind, body)
    if args.mode == "split":  # header and body in separate writes, a pause between
        conn.sendall(frame[:3])
        time.sleep(0.2)
        conn.sendall(frame[3:])
    else:
        conn.sendall(frame)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=24693)
    ap.add_argument("--ack", help="acknowledgement payload as sent")
    ap.add_argument("--ack-hex", help="acknowledgement payload as hex (bytes a command line cannot hold)")
    ap.add_argument("--kind", type=int, default=1)
    ap.add_argument("--mode", choices=["normal", "split", "silent", "close", "length"], default="normal")
    ap.add_argument("--length", type=int, default=0)
    args = ap.parse_args()
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((args.host, args.port))
    srv.listen(4)
    say("PORT %d" % srv.getsockname()[1])
    while True:
        conn, _ = srv.accept()
        try:
            serve(conn, args)
        except (OSError, EOFError):
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    main()
