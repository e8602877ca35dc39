#!/usr/bin/env python3
"""Fake device peers (UDP, TCP, HTTP) on loopback with scripted, late, split, silent and
oversized replies. Prints "PORT <n>" once listening, then "RECV ..." for what arrives."""
import argparse
import binascii
import http.server
import os
import socket
import sys
import threading
import time
import urllib.parse

OUT_LOCK = threading.Lock()


def say(line):
    with OUT_LOCK:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def reply_bytes(args):
    if args.size:
        return b"A" * args.size
    return binascii.unhexlify(args.reply) if args.reply else b""


def run_udp(args):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    sock.bind((args.host, args.port))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)  # answers "from another sender"
    other.bind(("127.0.0.1", 0))
    say("PORT %d" % sock.getsockname()[1])
    while True:
        data, peer = sock.recvfrom(65535)
        say("RECV %s %s" % (binascii.hexlify(data).decode() or "-", peer[0]))
        if args.silent:
            continue
        if not args.delay_ms:  # answer at once: the sender waits only 600 ms
            (other if args.from_other else sock).sendto(reply_bytes(args), peer)
            continue

        def answer(peer=peer):
            time.sleep(args.delay_ms / 1000.0)
            (other if args.from_other else sock).sendto(reply_bytes(args), peer)

        threading.Thread(target=answer, daemon=True).start()


def serve_tcp(conn, args):
    with conn:
        conn.settimeout(5)
        try:
            data = conn.recv(65536)
        except OSError:
            return
        say("RECV %s" % (binascii.hexlify(data).decode() or "-"))
        try:
            if args.close:
                return
            if not args.silent:
                time.sleep(args.delay_ms / 1000.0)
                body = reply_bytes(args)
                if args.split_ms and len(body) > 1:
                    half = len(body) // 2
                    conn.sendall(body[:half])
                    time.sleep(args.split_ms / 1000.0)
                    conn.sendall(body[half:])
                else:
                    conn.sendall(body)
            while True:
                more = conn.recv(65536)
                if not more:
                    return
                say("RECV %s" % binascii.hexlify(more).decode())
        except OSError:
            return


def run_tcp(args):
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind((args.host, args.port))
    srv.listen(64)
    say("PORT %d" % srv.getsockname()[1])
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=serve_tcp, args=(conn, args), daemon=True).start()


class HttpHandler(http.server.BaseHTTPRequestHandler):
    """Query parameters script the reply: status, body, hexbody, size, delay_ms, bom, location."""
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        say("RECV POST %s %s" % (self.path, body.decode("utf-8", "replace") or "-"))
        self.reply()

    def do_GET(self):
        own = sorted(k.lower() for k in self.headers.keys()
                     if k.lower() not in ("host", "accept", "user-agent"))
        say("RECV GET %s %s" % (self.path, ",".join(own) or "-"))
        self.reply()

    def reply(self):
        q = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query, keep_blank_values=True))
        time.sleep(int(q.get("delay_ms", "0")) / 1000.0)
        status = int(q.get("status", "200"))
        size = int(q.get("size", "0"))
        if "hexbody" in q:
            body = binascii.unhexlify(q["hexbody"])
        else:
            body = q.get("body", "OK").encode("utf-8")
        bom = q.get("bom", "")
        if bom == "utf8":
            body = b"\xef\xbb\xbf" + body
        elif bom == "utf16le":
            body = b"\xff\xfe" + q.get("body", "OK").encode("utf-16-le")
        elif bom == "utf16be":
            body = b"\xfe\xff" + q.get("body", "OK").encode("utf-16-be")
        try:
            self.send_response(status)
            if "location" in q:
                self.send_header("Location", q["location"])
            self.send_header("Set-Cookie", "a=1")
            self.send_header("Set-Cookie", "b=2")
            self.send_header("Content-Length", str(size if size else len(body)))
            self.end_headers()
            if size:
                chunk = b"7" * 65536
                left = size
                while left > 0:
                    self.wfile.write(chunk[:min(left, len(chunk))])
                    left -= len(chunk)
            else:
                self.wfile.write(body)
        except OSError:
            pass


def run_http(args):
    srv = http.server.ThreadingHTTPServer((args.host, args.port), HttpHandler)
    srv.daemon_threads = True
    say("PORT %d" % srv.server_address[1])
    srv.serve_forever()


def exit_with_parent():
    """Ends the fake when the test that started it is gone, even after a crash."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def main():
    exit_with_parent()
    p = argparse.ArgumentParser()
    p.add_argument("kind", choices=["udp", "tcp", "http"])
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--reply", default="", help="reply bytes in hex")
    p.add_argument("--size", type=int, default=0, help="reply with this many bytes of 'A'")
    p.add_argument("--delay-ms", type=int, default=0)
    p.add_argument("--split-ms", type=int, default=0, help="send the reply in two halves")
    p.add_argument("--silent", action="store_true")
    p.add_argument("--close", action="store_true", help="TCP: close without answering")
    p.add_argument("--from-other", action="store_true", help="UDP: answer from another port")
    args = p.parse_args()
    {"udp": run_udp, "tcp": run_tcp, "http": run_http}[args.kind](args)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
