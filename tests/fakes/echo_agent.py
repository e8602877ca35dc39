#!/usr/bin/env python3
"""Fake PC agent for the remote screen echo: an echo server on its own loopback address that
answers "sub" with "sub.ok" and streams JPEG pictures, and, with --link, a peer of the panel's
editor link that says hello as an agent and records "echo.cfg" and "echo.cmd".

The pictures come from --jpeg-dir (frame_*.jpg) or are made at start by the JPEG maker tool
(--jpeg-tool with --count and --size). Misbehaviour for the tests: raw bytes (--raw-hex), a close
or a reset after some pictures (--after with --then close|reset), a peer that stops reading
(--then stop-reading), only JSON (--json-only), frames written one byte at a time (--split).

Prints "PORT <echo port>" once listening, then one line per event:
    CONN <n>                                 echo connection n (from 1) accepted
    RECV echo <n> <ms> <kind> <payload>      a frame received on echo connection n; JSON as text,
                                             other kinds as hex
    GONE <n>                                 echo connection n ended
    RECV link <ms> <json>                    "echo.cfg" or "echo.cmd" on the link
    LINK ready                               the panel answered hello
ms counts from the agent's start."""
import argparse
import glob
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zvframe  # noqa: E402

KIND_JSON, KIND_JPEG = 1, 2
OUT_LOCK = threading.Lock()
T0 = time.monotonic()


def say(line):
    with OUT_LOCK:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def ms():
    return int((time.monotonic() - T0) * 1000)


def load_pictures(args):
    folder = args.jpeg_dir
    if not folder and args.jpeg_tool:
        folder = tempfile.mkdtemp(prefix="zv-agent-jpegs-")
        w, h = args.size.split("x")
        subprocess.check_call([args.jpeg_tool, folder, str(args.count), w, h, str(args.quality)])
    pictures = []
    for path in sorted(glob.glob(os.path.join(folder, "frame_*.jpg")) if folder else []):
        with open(path, "rb") as f:
            pictures.append(f.read())
    return pictures


def jpeg_size(data):
    """Width and height from a baseline or progressive JPEG's frame header; (0, 0) if none."""
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            return 0, 0
        marker = data[i + 1]
        seg = struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", data[i + 5:i + 9])
            return w, h
        i += 2 + seg
    return 0, 0


class EchoConnection:
    def __init__(self, conn, number, args, pictures):
        self.conn, self.n, self.args, self.pictures = conn, number, args, pictures
        self.lock = threading.Lock()  # one frame at a time on the socket
        self.subscribed = threading.Event()
        self.closed = threading.Event()
        self.reading = True
        self.sid = number

    def send(self, data):
        with self.lock:
            if self.args.split:
                for i in range(len(data)):
                    self.conn.sendall(data[i:i + 1])
            else:
                self.conn.sendall(data)

    def end(self, how):
        if how == "reset":
            self.conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.closed.set()
        try:
            self.conn.close()
        except OSError:
            pass

    def stream(self):
        """Sends pictures while subscribed, at --fps, until the connection ends."""
        sent = 0
        period = 1.0 / self.args.fps if self.args.fps > 0 else 0.0
        next_at = time.monotonic()
        while not self.closed.is_set():
            if not self.subscribed.wait(0.05):
                continue
            if self.args.after is not None and sent >= self.args.after:
                if self.args.then in ("close", "reset"):
                    self.end(self.args.then)
                    return
                if self.args.then == "stop-reading":
                    self.reading = False
                if self.args.then == "silent":
                    time.sleep(0.05)
                    continue
            try:
                if self.args.json_only or not self.pictures:
                    self.send(zvframe.encode_json({"t": "status", "n": sent}))
                else:
                    self.send(zvframe.encode(KIND_JPEG, self.pictures[sent % len(self.pictures)]))
            except OSError:
                return
            sent += 1
            if period:
                next_at += period
                time.sleep(max(0.0, next_at - time.monotonic()))

    def handle(self, kind, payload):
        if kind == KIND_JSON:
            text = payload.decode("utf-8", "replace")
            say("RECV echo %d %d 1 %s" % (self.n, ms(), text))
            try:
                msg = json.loads(text)
            except ValueError:
                return
            if not isinstance(msg, dict):
                return
            if msg.get("t") == "sub":
                w, h = jpeg_size(self.pictures[0]) if self.pictures else (0, 0)
                self.send(zvframe.encode_json({"t": "sub.ok", "sid": self.sid, "w": w, "h": h,
                                               "quality": msg.get("quality", 0)}))
                self.subscribed.set()
            elif msg.get("t") == "unsub":
                self.subscribed.clear()
        else:
            say("RECV echo %d %d %d %s" % (self.n, ms(), kind, payload.hex() or "-"))

    def run(self):
        say("CONN %d" % self.n)
        threading.Thread(target=self.stream, daemon=True).start()
        if self.args.raw_hex:
            try:
                self.send(bytes.fromhex(self.args.raw_hex))
            except OSError:
                pass
        dec = zvframe.Decoder(limit=1 << 32)
        try:
            while not self.closed.is_set():
                if not self.reading:
                    time.sleep(0.05)
                    continue
                self.conn.settimeout(0.1)
                try:
                    data = self.conn.recv(65536)
                except socket.timeout:
                    continue
                if not data:
                    break
                dec.feed(data)
                for kind, payload in dec.frames():
                    self.handle(kind, payload)
        except OSError:
            pass
        self.closed.set()
        say("GONE %d" % self.n)


def serve_echo(srv, args, pictures):
    number = 0
    while True:
        conn, _ = srv.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        number += 1
        threading.Thread(target=EchoConnection(conn, number, args, pictures).run, daemon=True).start()


def run_link(args, echo_port):
    host, _, port = args.link.rpartition(":")
    link = zvframe.Link(host, int(port), 5.0, source=args.host)
    link.send_json({"t": "hello", "id": args.id, "name": args.name, "kind": "agent", "echoPort": echo_port})
    try:
        while True:
            frame = link.recv_frame(3600.0)
            if frame is None or frame[0] != KIND_JSON:
                continue
            try:
                msg = json.loads(frame[1].decode("utf-8"))
            except ValueError:
                continue
            if not isinstance(msg, dict):
                continue
            if msg.get("t") == "welcome":
                say("LINK ready")
            elif msg.get("t") in ("echo.cfg", "echo.cmd"):
                say("RECV link %d %s" % (ms(), json.dumps(msg, ensure_ascii=False, separators=(",", ":"))))
    except (zvframe.Closed, OSError):
        say("LINK closed")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--host", default="127.0.0.2", help="the agent's own loopback address")
    ap.add_argument("--port", type=int, default=zvframe.PORT_ECHO, help="echo port (0: any free one)")
    ap.add_argument("--jpeg-dir")
    ap.add_argument("--jpeg-tool", help="the JPEG maker: makes --count pictures of --size at start")
    ap.add_argument("--count", type=int, default=10)
    ap.add_argument("--size", default="320x180")
    ap.add_argument("--quality", type=int, default=60)
    ap.add_argument("--fps", type=float, default=30.0)
    ap.add_argument("--raw-hex", help="bytes sent as they are when a connection comes up")
    ap.add_argument("--after", type=int, help="after this many frames, do --then")
    ap.add_argument("--then", choices=["close", "reset", "stop-reading", "silent"], default="close")
    ap.add_argument("--json-only", action="store_true", help="stream JSON messages instead of pictures")
    ap.add_argument("--split", action="store_true", help="write every frame one byte at a time")
    ap.add_argument("--link", help="HOST:PORT of the panel's editor link")
    ap.add_argument("--id", default="pc1")
    ap.add_argument("--name", default="展厅电脑")
    args = ap.parse_args()

    pictures = load_pictures(args)
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((args.host, args.port))
    srv.listen(8)
    port = srv.getsockname()[1]
    if args.link:
        threading.Thread(target=run_link, args=(args, port), daemon=True).start()
    say("PORT %d" % port)
    serve_echo(srv, args, pictures)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
