#!/usr/bin/env python3
"""Fake Vexlo and Qzora media-player servers: HTTP/1.1, one request per connection.

Every connection, request line, header (in arrival order), body and time is recorded. Replies are
scripted per path; a path with neither a script nor a built-in answer gets 404. A script entry is
a reply object or a list of them (taken in turn, the last one repeating):

    status, reason          the status line (200)
    set_cookie              one Set-Cookie value or a list of them
    headers                 further [name, value] pairs
    body                    text, or any other JSON value sent as compact JSON text
    body_hex / size         raw bytes / that many bytes of a fixed pattern (byte i is i % 251)
    content_length          the Content-Length to announce (default: the body's); null: none
    delay_ms                wait before answering
    silence                 never answer; keep the connection until the client drops it
    stall_after             send the head and that many body bytes, then go silent
    trickle_ms, trickle_bytes   send the body that many bytes (1) at a time, pausing between
    close                   close the connection without a reply
    close_after             send the head and that many body bytes, then close

Keys of a script: "METHOD /path?query", "METHOD /path", "/path?query" or "/path", tried in that
order. The Vexlo fake listens on 127.0.0.2 by default: the panel refuses 127.0.0.1 for Vexlo.

From Python: srv = MediaServer("vexlo").start(); srv.route("GET /api/media", {...});
srv.wait_request("/api/media"); srv.stop().

As a process (unit tests): media_servers.py vexlo|qzora [--host H] [--port P] [--routes JSON]
[--user U --password P]. It prints "CONTROL <port>" (a control server on 127.0.0.1 that takes
POST /route {"key": ..., "reply": ...}, POST /reset and POST /count, which answers
{"requests": n}, the number of requests recorded so far), then "PORT <port>", then one line per
event: "CONN {json}", "REQ {json}", "CLOSE {json}". A request's line is printed before its reply
is sent, but a reader of the pipe may see it only later: /count tells how many lines to expect.
"""
import argparse
import binascii
import http.server
import json
import os
import socket
import sys
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devices import exit_with_parent, say  # noqa: E402

DEFAULT_HOST = {"vexlo": "127.0.0.2", "qzora": "127.0.0.3"}

VEXLO_FILES = [
    {"name": "开场.mp4", "rel": "video/开场.mp4", "ext": "mp4", "kindText": "视频", "thumb": "/thumb/open.jpg"},
    {"name": "海报.png", "rel": "pic/海报.png", "ext": "png", "kindText": "图片", "thumb": "/thumb/poster.jpg"},
    {"name": "讲解.pptx", "rel": "ppt/讲解.pptx", "ext": "pptx", "kindText": "PPT", "thumb": ""},
]
VEXLO_STATE = {
    "windows": [{"id": 1, "name": "主屏"}, {"id": 2, "name": "副屏"}],
    "media": "开场.mp4", "playing": True, "durSec": 240.0, "posSec": 75.9, "volume": 60, "mute": False,
}
QZORA_LIBRARIES = [
    {"id": "main", "name": "主列表", "kind": "main"},
    {"id": "g1", "name": "展厅A", "kind": "group"},
    {"id": "g2", "name": "展厅B", "kind": "group"},
    {"id": "sb", "name": "待机", "kind": "standby"},
]
QZORA_ITEMS = [
    {"name": "开场.mp4", "type": "video", "thumb": "/thumb/open.jpg"},
    {"name": "海报.png", "type": "image", "thumb": "/thumb/poster.jpg"},
]
QZORA_STATE = {"playback": {"state": "playing", "file": "开场.mp4", "video": True, "duration": 80.0,
                            "position": 20.0, "volume": 50, "muted": False}}

_PATTERN = bytes(range(251))


def pattern_bytes(n):
    return (_PATTERN * (n // len(_PATTERN) + 1))[:n]


class MediaServer:
    """One fake server on its own listening socket and threads."""

    def __init__(self, kind, host=None, port=0, routes=None, user=None, password=None, on_event=None):
        if kind not in DEFAULT_HOST:
            raise ValueError("kind must be vexlo or qzora")
        self.kind = kind
        self.host = host or DEFAULT_HOST[kind]
        self.user = user
        self.password = password
        self.logged_in = False
        self._want_port = port
        self._on_event = on_event
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        self._routes = {}
        self._turns = {}
        self._records = []
        self._conns = 0
        self._sessions = 0
        self._sock = None
        self._stopping = False
        for key, reply in (routes or {}).items():
            self.route(key, reply)

    # -- control ---------------------------------------------------------------------------------
    def start(self):
        self._sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._sock.bind((self.host, self._want_port))
        self._sock.listen(64)
        self.port = self._sock.getsockname()[1]
        threading.Thread(target=self._accept_loop, daemon=True).start()
        return self

    def stop(self):
        self._stopping = True
        if self._sock:
            try:
                self._sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self._sock.close()

    @property
    def base_url(self):
        return "http://%s:%d" % (self.host, self.port)

    def route(self, key, reply):
        """Scripts the reply of a key; a list is answered in turn, its last element repeating."""
        with self._lock:
            self._routes[key] = reply if isinstance(reply, list) else [reply]
            self._turns[key] = 0

    def reset(self):
        with self._lock:
            self._routes.clear()
            self._turns.clear()
            self.logged_in = False

    # -- what was seen ---------------------------------------------------------------------------
    def records(self, what="REQ"):
        with self._lock:
            return [r for k, r in self._records if k == what]

    def requests(self, path=None, method=None):
        return [r for r in self.records() if (path is None or r["path"] == path)
                and (method is None or r["method"] == method)]

    def wait_request(self, path=None, timeout=10.0, method=None, count=1):
        """The count-th request of that path (and method), waiting up to timeout; else None."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                seen = [r for k, r in self._records if k == "REQ" and (path is None or r["path"] == path)
                        and (method is None or r["method"] == method)]
                if len(seen) >= count:
                    return seen[count - 1]
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._changed.wait(left)

    def _record(self, what, rec):
        with self._changed:
            self._records.append((what, rec))
            self._changed.notify_all()
        if self._on_event:
            self._on_event(what, rec)

    # -- serving ---------------------------------------------------------------------------------
    def _accept_loop(self):
        while not self._stopping:
            try:
                conn, peer = self._sock.accept()
            except OSError:
                return
            with self._lock:
                self._conns += 1
                number = self._conns
            self._record("CONN", {"conn": number, "t": time.monotonic(), "peer": "%s:%d" % peer})
            threading.Thread(target=self._serve, args=(conn, number), daemon=True).start()

    def _serve(self, conn, number):
        try:
            conn.settimeout(30)
            req = self._read_request(conn, number)
            if req is not None:
                self._record("REQ", req)
                self._answer(conn, self._reply_for(req))
        except OSError:
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass
            self._record("CLOSE", {"conn": number, "t": time.monotonic()})

    @staticmethod
    def _read_request(conn, number):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                return None
            data += chunk
            if len(data) > 1 << 20:
                return None
        head, _, rest = data.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        line = lines[0]
        parts = line.split(" ")
        method, target, version = (parts + ["", "", ""])[:3]
        headers = []
        for h in lines[1:]:
            name, _, value = h.partition(":")
            headers.append([name, value.strip()])
        length = 0
        for name, value in headers:
            if name.lower() == "content-length":
                length = int(value or "0")
        if any(n.lower() == "expect" for n, _ in headers):
            conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
        body = rest
        while len(body) < length:
            chunk = conn.recv(65536)
            if not chunk:
                break
            body += chunk
        split = urllib.parse.urlsplit(target)
        return {
            "conn": number, "t": time.monotonic(), "line": line, "method": method, "target": target,
            "path": split.path, "query": split.query, "version": version, "headers": headers,
            "body": body.decode("utf-8", "replace"), "body_hex": binascii.hexlify(body).decode(),
        }

    def _reply_for(self, req):
        keys = [req["method"] + " " + req["target"], req["method"] + " " + req["path"], req["target"], req["path"]]
        with self._lock:
            for key in keys:
                if key in self._routes:
                    turns = self._routes[key]
                    i = self._turns[key]
                    self._turns[key] = min(i + 1, len(turns) - 1)
                    return turns[i]
        built_in = self._built_in(req)
        return built_in if built_in is not None else {"status": 404, "body": "not found"}

    def _built_in(self, req):
        key = req["method"] + " " + req["path"]
        if self.kind == "vexlo":
            if key == "GET /api/media":
                if self.user and not self.logged_in:
                    return {"body": {"ok": False, "error": "请先登录"}}
                return {"body": {"ok": True, "files": VEXLO_FILES, "groups": ["展厅A", "展厅B"]}}
            if key == "POST /api/login":
                try:
                    creds = json.loads(req["body"] or "{}")
                except ValueError:
                    creds = {}
                if not self.user or (creds.get("u") == self.user and creds.get("p") == self.password):
                    with self._lock:
                        self.logged_in = True
                        self._sessions += 1
                        sid = self._sessions
                    return {"body": {"ok": True}, "set_cookie": "vxsid=s%d; Path=/; HttpOnly" % sid}
                return {"body": {"ok": False, "error": "账号或密码错误"}}
            if key == "GET /api/pad/state":
                return {"body": VEXLO_STATE}
            if key in ("POST /api/play", "POST /api/playgroup", "POST /api/playctl"):
                return {"body": {"ok": True}}
        else:
            if key == "GET /api/libraries":
                return {"body": {"ok": True, "libraries": QZORA_LIBRARIES}}
            if key == "GET /api/items":
                return {"body": {"items": QZORA_ITEMS}}
            if key == "GET /api/state":
                return {"body": QZORA_STATE}
            if key in ("GET /api/item/play", "GET /api/cmd"):
                return {"body": {"ok": True}}
        return None

    def _answer(self, conn, reply):
        if reply.get("delay_ms"):
            time.sleep(reply["delay_ms"] / 1000.0)
        if reply.get("close"):
            return
        if reply.get("silence"):
            self._hold(conn)
            return
        body = self._body_of(reply)
        status = int(reply.get("status", 200))
        reason = reply.get("reason")
        if reason is None:
            try:
                reason = http.HTTPStatus(status).phrase
            except ValueError:
                reason = "Unknown"
        head = ["HTTP/1.1 %d %s" % (status, reason)]
        cookies = reply.get("set_cookie", [])
        for c in cookies if isinstance(cookies, list) else [cookies]:
            head.append("Set-Cookie: " + c)
        head.append("Content-Type: application/json; charset=utf-8")
        length = reply.get("content_length", len(body))
        if length is not None:
            head.append("Content-Length: %d" % length)
        head.append("Connection: close")
        for name, value in reply.get("headers", []):
            head.append("%s: %s" % (name, value))
        conn.sendall(("\r\n".join(head) + "\r\n\r\n").encode("utf-8"))
        if "stall_after" in reply:
            conn.sendall(body[:reply["stall_after"]])
            self._hold(conn)
        elif "close_after" in reply:
            conn.sendall(body[:reply["close_after"]])
        elif reply.get("trickle_ms"):
            step = int(reply.get("trickle_bytes", 1))
            for i in range(0, len(body), step):
                conn.sendall(body[i:i + step])
                time.sleep(reply["trickle_ms"] / 1000.0)
        else:
            conn.sendall(body)

    @staticmethod
    def _body_of(reply):
        if "body_hex" in reply:
            return binascii.unhexlify(reply["body_hex"])
        if "size" in reply:
            return pattern_bytes(int(reply["size"]))
        body = reply.get("body", "")
        if isinstance(body, str):
            return body.encode("utf-8")
        # Compact, as the servers write it: readers look for "\"ok\":true".
        return json.dumps(body, ensure_ascii=False, separators=(",", ":")).encode("utf-8")

    def _hold(self, conn):
        """Keeps the connection open, sending nothing, until the client or stop() ends it."""
        conn.settimeout(1.0)
        while not self._stopping:
            try:
                if not conn.recv(65536):
                    return
            except socket.timeout:
                continue
            except OSError:
                return


def serve_control(server):
    class Control(http.server.BaseHTTPRequestHandler):
        def log_message(self, *a):
            pass

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            data = json.loads(self.rfile.read(length) or b"{}") if length else {}
            body = b"ok"
            if self.path == "/route":
                server.route(data["key"], data["reply"])
            elif self.path == "/reset":
                server.reset()
            elif self.path == "/count":
                body = json.dumps({"requests": len(server.records())}).encode("utf-8")
            else:
                self.send_response(404)
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    ctl = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Control)
    ctl.daemon_threads = True
    threading.Thread(target=ctl.serve_forever, daemon=True).start()
    return ctl.server_address[1]


def main():
    exit_with_parent()
    p = argparse.ArgumentParser()
    p.add_argument("kind", choices=sorted(DEFAULT_HOST))
    p.add_argument("--host")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--routes", default="{}", help="JSON object: key -> reply or list of replies")
    p.add_argument("--user")
    p.add_argument("--password")
    args = p.parse_args()
    srv = MediaServer(args.kind, host=args.host, port=args.port, routes=json.loads(args.routes),
                      user=args.user, password=args.password,
                      on_event=lambda what, rec: say(what + " " + json.dumps(rec)))
    say("CONTROL %d" % serve_control(srv))
    srv.start()
    say("PORT %d" % srv.port)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
