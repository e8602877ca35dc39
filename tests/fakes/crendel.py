#!/usr/bin/env python3
"""Fake Crendel media server: a device endpoint (TCP and UDP on one port) and a thumbnail HTTP
server on the same address.

Device endpoint: the exact payload "GetMedia" is answered in one write with the names joined by
"<", encoded as UTF-8 or GBK; every other payload is recorded as a tap (a cell tap sends the
media name) and gets no answer. Modes for the query: "answer", "silent" (keep the connection,
never answer), "empty" (close / answer nothing) and "refuse" (no listener: connections are
refused). The scripted replies of devices.py replace the list when given: raw reply bytes in hex,
a reply of N bytes, a delay before it and a split into two writes.

Thumbnail server (port 1368 unless told otherwise): GET /zthumbnail/media/<escaped name>.jpg
answers a PNG made with zlib (320 x 240, its colour taken from the name). Hits are counted per
request path as it arrived, and the peak of concurrent requests is kept. Per media name a rule can
delay the answer (delay_ms), hang (never answer until the client leaves), answer a status (404),
send bytes that are no picture (garbage) or a PNG whose header declares a huge size (huge).

From Python: srv = Crendel(names=["开场.mp4"], encoding="gbk").start(); srv.wait_taps(1);
srv.thumb_rule("开场.mp4", status=404); srv.hits(); srv.peak; srv.stop().

As a process: crendel.py [--host H] [--port P] [--thumb-port P] [--names JSON] [--encoding E]
[--mode M] [--thumbs JSON] [--reply HEX | --size N] [--delay-ms N] [--split-ms N]. It prints
"CONTROL <port>" (POST /names {"names", "encoding"}, /mode {"mode"}, /thumb {"name", "rule"},
/reset; GET /stats), "THUMB <port>", "PORT <port>", then one line per event: "QUERY tcp|udp",
"TAP tcp|udp <hex>", "HIT <path> <status>".
"""
import argparse
import binascii
import http.server
import json
import os
import socket
import struct
import sys
import threading
import time
import types
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devices import exit_with_parent, reply_bytes, say  # noqa: E402

DEFAULT_HOST = "127.0.0.8"
DEFAULT_THUMB_PORT = 1368
QUERY = b"GetMedia"
THUMB_PREFIX = "/zthumbnail/media/"
MODES = ("answer", "silent", "empty", "refuse")


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def make_png(width, height, rgb):
    """An RGB PNG of one colour with a darker band across the middle."""
    r, g, b = rgb
    plain = bytes((r, g, b)) * width
    band = bytes((r // 3, g // 3, b // 3)) * width
    rows = b"".join(b"\x00" + (band if height // 3 <= y < 2 * height // 3 else plain) for y in range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr) + _chunk(b"IDAT", zlib.compress(rows, 6)) +
            _chunk(b"IEND", b""))


def make_huge_png_header(width=30000, height=30000):
    """A PNG that declares a huge picture but carries almost no data."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr) + _chunk(b"IDAT", zlib.compress(b"\x00" * 64))


def colour_of(name):
    h = zlib.crc32(name.encode("utf-8"))
    return (64 + (h & 0x7F), 64 + ((h >> 8) & 0x7F), 64 + ((h >> 16) & 0x7F))


class Crendel:
    def __init__(self, host=DEFAULT_HOST, port=0, thumb_port=DEFAULT_THUMB_PORT, names=(), encoding="utf-8",
                 mode="answer", reply_hex="", reply_size=0, delay_ms=0, split_ms=0, on_event=None):
        self.host = host
        self._want_port = port
        self._want_thumb_port = thumb_port
        self._on_event = on_event
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        self._stopping = False
        self._tcp = None
        self._udp = None
        self._http = None
        self.port = 0
        self.thumb_port = 0
        self._conns = set()
        self.reset()
        self.set_names(names, encoding)
        self.set_mode(mode)
        self.set_script(reply_hex, reply_size, delay_ms, split_ms)

    # -- control ---------------------------------------------------------------------------------
    def start(self):
        self._open_device()
        self._http = http.server.ThreadingHTTPServer((self.host, self._want_thumb_port), self._handler_class())
        self._http.daemon_threads = True
        self.thumb_port = self._http.server_address[1]
        threading.Thread(target=self._http.serve_forever, daemon=True).start()
        return self

    def stop(self):
        self._stopping = True
        self._close_device()
        if self._http:
            self._http.shutdown()
            self._http.server_close()
        with self._lock:
            conns = list(self._conns)
        for c in conns:
            _shut(c)

    def reset(self):
        """Forgets what was seen and every thumbnail rule."""
        with self._lock:
            self._queries = []
            self._taps = []
            self._hits = {}
            self._rules = {}
            self._active = 0
            self.peak = 0

    def set_names(self, names, encoding=None):
        with self._lock:
            self._names = list(names)
            if encoding:
                self._encoding = encoding

    def set_mode(self, mode):
        if mode not in MODES:
            raise ValueError("mode must be one of %s" % (MODES,))
        with self._lock:
            was = getattr(self, "_mode", None)
            self._mode = mode
        if self.port and (mode == "refuse") != (was == "refuse"):
            if mode == "refuse":
                self._close_device()
            else:
                self._open_device()

    def set_script(self, reply_hex="", reply_size=0, delay_ms=0, split_ms=0):
        """The scripted replies of devices.py: raw bytes or N bytes in place of the list."""
        with self._lock:
            self._script = types.SimpleNamespace(reply=reply_hex, size=reply_size)
            self._delay_ms = delay_ms
            self._split_ms = split_ms

    def thumb_rule(self, name, **rule):
        """delay_ms, hang, status, garbage, huge, size=(w, h) for one media name; no keys: default."""
        with self._lock:
            self._rules[name] = rule

    # -- what was seen ---------------------------------------------------------------------------
    def reply(self):
        """The bytes a query is answered with now."""
        with self._lock:
            if self._script.reply or self._script.size:
                return reply_bytes(self._script)
            return "<".join(self._names).encode(self._encoding)

    @property
    def queries(self):
        with self._lock:
            return list(self._queries)

    def taps(self):
        """Tap payloads as (protocol, raw bytes)."""
        with self._lock:
            return list(self._taps)

    def tap_texts(self):
        return [raw.decode("utf-8", "replace") for _, raw in self.taps()]

    def hits(self, path=None):
        with self._lock:
            return dict(self._hits) if path is None else self._hits.get(path, 0)

    def stats(self):
        with self._lock:
            return {"queries": list(self._queries), "taps": [[p, binascii.hexlify(r).decode()] for p, r in self._taps],
                    "hits": dict(self._hits), "peak": self.peak, "active": self._active}

    def wait_queries(self, count=1, timeout=10.0):
        return self._wait(lambda: len(self._queries) >= count, timeout)

    def wait_taps(self, count=1, timeout=10.0):
        return self._wait(lambda: len(self._taps) >= count, timeout)

    def wait_hits(self, count=1, path=None, timeout=10.0):
        total = (lambda: self._hits.get(path, 0)) if path else (lambda: sum(self._hits.values()))
        return self._wait(lambda: total() >= count, timeout)

    def _wait(self, done, timeout):
        deadline = time.monotonic() + timeout
        with self._changed:
            while not done():
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._changed.wait(left)
            return True

    def _event(self, text, record=None):
        with self._changed:
            if record:
                record()
            self._changed.notify_all()
        if self._on_event:
            self._on_event(text)

    # -- device endpoint -------------------------------------------------------------------------
    def _open_device(self):
        for _ in range(20):
            tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            tcp.bind((self.host, self.port or self._want_port))
            port = tcp.getsockname()[1]
            udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            udp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                udp.bind((self.host, port))
            except OSError:
                tcp.close()
                udp.close()
                if self.port or self._want_port:
                    raise
                continue
            break
        else:
            raise OSError("no port free for both TCP and UDP")
        if self._mode != "refuse":
            tcp.listen(64)
            self._tcp, self._udp = tcp, udp
            threading.Thread(target=self._accept_loop, args=(tcp,), daemon=True).start()
            threading.Thread(target=self._udp_loop, args=(udp,), daemon=True).start()
        else:
            tcp.close()
            udp.close()
        self.port = port

    def _close_device(self):
        tcp, udp = self._tcp, self._udp
        self._tcp = self._udp = None
        for s in (tcp, udp):
            if s:
                _shut(s)
                s.close()

    def _accept_loop(self, tcp):
        while not self._stopping:
            try:
                conn, _ = tcp.accept()
            except OSError:
                return
            threading.Thread(target=self._serve_tcp, args=(conn,), daemon=True).start()

    def _serve_tcp(self, conn):
        with self._lock:
            self._conns.add(conn)
        try:
            conn.settimeout(1.0)
            while not self._stopping:
                try:
                    data = conn.recv(65536)
                except socket.timeout:
                    continue
                if not data:
                    return
                if data != QUERY:
                    self._tap("tcp", data)
                    continue
                self._query("tcp")
                with self._lock:
                    mode, delay_ms, split_ms = self._mode, self._delay_ms, self._split_ms
                if mode == "empty":
                    return
                if mode == "silent":
                    continue
                time.sleep(delay_ms / 1000.0)
                body = self.reply()
                if split_ms and len(body) > 1:
                    half = len(body) // 2
                    conn.sendall(body[:half])
                    time.sleep(split_ms / 1000.0)
                    conn.sendall(body[half:])
                else:
                    conn.sendall(body)  # one write
        except OSError:
            return
        finally:
            with self._lock:
                self._conns.discard(conn)
            conn.close()

    def _udp_loop(self, udp):
        while not self._stopping:
            try:
                data, peer = udp.recvfrom(65535)
            except OSError:
                return
            if self._stopping or self._udp is not udp:  # woken by the close
                return
            if data != QUERY:
                self._tap("udp", data)
                continue
            self._query("udp")
            with self._lock:
                mode, delay_ms = self._mode, self._delay_ms
            if mode in ("silent", "empty"):
                continue

            def answer(peer=peer):
                time.sleep(delay_ms / 1000.0)
                try:
                    udp.sendto(self.reply(), peer)
                except OSError:
                    pass

            threading.Thread(target=answer, daemon=True).start()

    def _query(self, proto):
        self._event("QUERY " + proto, lambda: self._queries.append(proto))

    def _tap(self, proto, data):
        self._event("TAP %s %s" % (proto, binascii.hexlify(data).decode()), lambda: self._taps.append((proto, data)))

    # -- thumbnails ------------------------------------------------------------------------------
    def _handler_class(self):
        server = self

        class Thumbs(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *a):
                pass

            def do_GET(self):
                server._serve_thumb(self)

        return Thumbs

    def _serve_thumb(self, h):
        path = h.path.split("?", 1)[0]
        with self._changed:
            self._active += 1
            self.peak = max(self.peak, self._active)
            self._hits[path] = self._hits.get(path, 0) + 1
            self._changed.notify_all()
        status = 0
        try:
            name = None
            if path.startswith(THUMB_PREFIX) and path.endswith(".jpg"):
                try:
                    name = urllib.parse.unquote(path[len(THUMB_PREFIX):-len(".jpg")], errors="strict")
                except UnicodeDecodeError:
                    name = None
            with self._lock:
                rule = dict(self._rules.get(name, {})) if name is not None else {}
            if rule.get("delay_ms"):
                time.sleep(rule["delay_ms"] / 1000.0)
            if rule.get("hang"):
                h.close_connection = True
                self._hold(h.connection)
                return
            if name is None:
                status = 404
            else:
                status = int(rule.get("status", 200))
            if status != 200:
                body = b"not found"
            elif rule.get("garbage"):
                body = b"this is not a picture\n" * 8
            elif rule.get("huge"):
                body = make_huge_png_header()
            else:
                w, h_ = rule.get("size", (320, 240))
                body = make_png(int(w), int(h_), colour_of(name))
            h.send_response(status)
            h.send_header("Content-Type", "image/png" if status == 200 and not rule.get("garbage") else "text/plain")
            h.send_header("Content-Length", str(len(body)))
            h.end_headers()
            h.wfile.write(body)
        except OSError:
            pass
        finally:
            with self._changed:
                self._active -= 1
                self._changed.notify_all()
            self._event("HIT %s %d" % (path, status))

    def _hold(self, conn):
        """Sends nothing until the client leaves or the server stops."""
        conn.settimeout(0.5)
        with self._lock:
            self._conns.add(conn)
        try:
            while not self._stopping:
                try:
                    if not conn.recv(65536):
                        return
                except socket.timeout:
                    continue
                except OSError:
                    return
        finally:
            with self._lock:
                self._conns.discard(conn)


def _shut(sock):
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass


def serve_control(server):
    class Control(http.server.BaseHTTPRequestHandler):
        def log_message(self, *a):
            pass

        def _send(self, status, body):
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            if self.path == "/stats":
                self._send(200, json.dumps(server.stats(), ensure_ascii=False).encode("utf-8"))
            else:
                self._send(404, b"")

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            data = json.loads(self.rfile.read(length) or b"{}") if length else {}
            try:
                if self.path == "/names":
                    server.set_names(data.get("names", []), data.get("encoding"))
                elif self.path == "/mode":
                    server.set_mode(data["mode"])
                elif self.path == "/thumb":
                    server.thumb_rule(data["name"], **data.get("rule", {}))
                elif self.path == "/reset":
                    server.reset()
                else:
                    self._send(404, b"")
                    return
            except (KeyError, ValueError, TypeError) as e:
                self._send(400, str(e).encode("utf-8"))
                return
            self._send(200, b"ok")

    ctl = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Control)
    ctl.daemon_threads = True
    threading.Thread(target=ctl.serve_forever, daemon=True).start()
    return ctl.server_address[1]


def main():
    exit_with_parent()
    p = argparse.ArgumentParser()
    p.add_argument("--host", default=DEFAULT_HOST)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--thumb-port", type=int, default=DEFAULT_THUMB_PORT)
    p.add_argument("--names", default="[]", help="JSON list of media names")
    p.add_argument("--encoding", default="utf-8", choices=["utf-8", "gbk"])
    p.add_argument("--mode", default="answer", choices=MODES)
    p.add_argument("--thumbs", default="{}", help="JSON object: media name -> thumbnail rule")
    p.add_argument("--reply", default="", help="reply bytes in hex in place of the list")
    p.add_argument("--size", type=int, default=0, help="reply with this many bytes of 'A'")
    p.add_argument("--delay-ms", type=int, default=0)
    p.add_argument("--split-ms", type=int, default=0, help="send the reply in two halves")
    args = p.parse_args()
    srv = Crendel(host=args.host, port=args.port, thumb_port=args.thumb_port, names=json.loads(args.names),
                  encoding=args.encoding, mode=args.mode, reply_hex=args.reply, reply_size=args.size,
                  delay_ms=args.delay_ms, split_ms=args.split_ms, on_event=say)
    for name, rule in json.loads(args.thumbs).items():
        srv.thumb_rule(name, **rule)
    say("CONTROL %d" % serve_control(srv))
    srv.start()
    say("THUMB %d" % srv.thumb_port)
    say("PORT %d" % srv.port)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
