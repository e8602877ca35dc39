#!/usr/bin/env python3
"""Fake PJLink class 1 projector on one TCP address: greeting with or without a login random,
digest check, a power state, and scripted faults (bad replies, silence, a line without end).
Prints "PORT <n>" once listening, "RECV <hex>" for each command line (CR included) and
"AUTH ok|bad" when a login is checked."""
import argparse
import binascii
import hashlib
import socket
import sys
import time

EOL = {"cr": b"\r", "lf": b"\n", "crlf": b"\r\n"}


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def read_line(conn, timeout):
    """Bytes up to and including the first CR (or what came before the peer closed)."""
    conn.settimeout(timeout)
    data = b""
    while not data.endswith(b"\r"):
        try:
            chunk = conn.recv(1)
        except socket.timeout:
            break
        if not chunk:
            break
        data += chunk
    return data


def answer(cmd, state):
    if cmd == "%1POWR ?":
        return "%%1POWR=%d" % state[0], state
    if cmd in ("%1POWR 1", "%1POWR 0"):
        state[0] = 1 if cmd.endswith("1") else 0
        return "%1POWR=OK", state
    return cmd[:6] + "=ERR1", state


def serve(conn, args, state):
    eol = EOL[args.eol]
    if args.endless:
        # A line that never ends: send until the client gives up and closes.
        sent = 0
        try:
            while True:
                conn.sendall(b"A" * 4096)
                sent += 4096
        except OSError:
            pass
        say("ENDLESS %d" % sent)
        return
    if args.greeting is not None:
        if args.greeting:
            conn.sendall(args.greeting.encode("latin-1") + eol)
    elif args.password is not None:
        conn.sendall(("PJLINK 1 " + args.random).encode() + eol)
    else:
        conn.sendall(b"PJLINK 0" + eol)
    line = read_line(conn, 5.0)
    say("RECV " + (binascii.hexlify(line).decode() or "-"))
    if args.silent:
        time.sleep(3.0)
        return
    text = line.rstrip(b"\r").decode("latin-1")
    if args.password is not None:
        want = hashlib.md5((args.random + args.password).encode("utf-8")).hexdigest()
        if text[:32] != want:
            say("AUTH bad")
            conn.sendall(b"PJLINK ERRA" + eol)
            return
        say("AUTH ok")
        text = text[32:]
    if args.reply is not None:
        reply = args.reply
    else:
        reply, _ = answer(text, state)
    conn.sendall(reply.encode("latin-1") + eol)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=4352)
    ap.add_argument("--password", help="log-in required with this password")
    ap.add_argument("--random", default="498e4a67")
    ap.add_argument("--greeting", help="greeting line as sent (empty: none at all)")
    ap.add_argument("--reply", help="fixed reply line instead of the projector model")
    ap.add_argument("--eol", choices=sorted(EOL), default="cr")
    ap.add_argument("--state", type=int, default=0, help="power state 0..3")
    ap.add_argument("--silent", action="store_true", help="read the command, never answer")
    ap.add_argument("--endless", action="store_true", help="send bytes without a line end")
    args = ap.parse_args()

    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((args.host, args.port))
    srv.listen(4)
    say("PORT %d" % srv.getsockname()[1])
    state = [args.state]
    while True:
        conn, _ = srv.accept()
        try:
            serve(conn, args, state)
        except OSError:
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    main()
