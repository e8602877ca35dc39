#!/usr/bin/env python3
"""The fake Crendel media server on its own: media-list queries over TCP and UDP in both
encodings, taps, the query modes, scripted replies, the thumbnail server's pictures, rules,
counters and concurrency peak, and the process form with its control server."""
import http.client
import json
import os
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crendel import Crendel  # noqa: E402

HOST = "127.0.0.8"
NAMES = ["开场.mp4", "海报 1.png", "GetMedia"]


def tcp_exchange(port, payload, wait=0.2):
    """Sends payload, then reads what comes back within `wait` seconds: (bytes, closed)."""
    with socket.create_connection((HOST, port), timeout=2) as s:
        s.sendall(payload)
        s.settimeout(wait)
        got = b""
        try:
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    return got, True
                got += chunk
        except socket.timeout:
            return got, False


def udp_exchange(port, payload, wait=0.3):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(wait)
        s.sendto(payload, (HOST, port))
        try:
            return s.recvfrom(65535)[0]
        except socket.timeout:
            return None


def thumb_path(name):
    return "/zthumbnail/media/" + urllib.parse.quote(name, safe="") + ".jpg"


def get(port, path, timeout=5):
    c = http.client.HTTPConnection(HOST, port, timeout=timeout)
    try:
        c.request("GET", path)
        r = c.getresponse()
        return r.status, r.read(), r.getheader("Content-Type")
    finally:
        c.close()


def png_size_and_pixels(data):
    """(width, height, raw scanline bytes) of a PNG written by the fake."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, size = 8, b"", None
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        crc = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])[0]
        assert crc == zlib.crc32(kind + body) & 0xFFFFFFFF
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    return size[0], size[1], zlib.decompress(idat)


class DeviceEndpoint(unittest.TestCase):
    def setUp(self):
        self.srv = Crendel(host=HOST, thumb_port=0, names=NAMES).start()

    def tearDown(self):
        self.srv.stop()

    def test_query_answered_in_one_write_in_either_encoding(self):
        for encoding in ("utf-8", "gbk"):
            with self.subTest(encoding=encoding):
                self.srv.set_names(NAMES, encoding)
                got, closed = tcp_exchange(self.srv.port, b"GetMedia")
                self.assertEqual(got, "<".join(NAMES).encode(encoding))
                self.assertFalse(closed)  # the connection stays for the client to close
                self.assertEqual(udp_exchange(self.srv.port, b"GetMedia"), "<".join(NAMES).encode(encoding))
        self.assertEqual(self.srv.queries, ["tcp", "udp", "tcp", "udp"])
        self.assertNotEqual("<".join(NAMES).encode("gbk"), "<".join(NAMES).encode("utf-8"))

    def test_other_payloads_are_taps_without_answer(self):
        got, _ = tcp_exchange(self.srv.port, "开场.mp4".encode("utf-8"), wait=0.3)
        self.assertEqual(got, b"")
        self.assertIsNone(udp_exchange(self.srv.port, "海报 1.png".encode("utf-8"), wait=0.3))
        self.assertTrue(self.srv.wait_taps(2))
        self.assertEqual(self.srv.taps(), [("tcp", "开场.mp4".encode("utf-8")), ("udp", "海报 1.png".encode("utf-8"))])
        self.assertEqual(self.srv.tap_texts(), ["开场.mp4", "海报 1.png"])
        self.assertEqual(self.srv.queries, [])

    def test_modes_and_scripted_replies(self):
        self.srv.set_mode("silent")
        self.assertEqual(tcp_exchange(self.srv.port, b"GetMedia", wait=0.3), (b"", False))
        self.assertIsNone(udp_exchange(self.srv.port, b"GetMedia", wait=0.3))
        self.srv.set_mode("empty")
        self.assertEqual(tcp_exchange(self.srv.port, b"GetMedia"), (b"", True))
        self.srv.set_mode("refuse")
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection((HOST, self.srv.port), timeout=2)
        self.srv.set_mode("answer")
        self.assertEqual(tcp_exchange(self.srv.port, b"GetMedia")[0], "<".join(NAMES).encode("utf-8"))
        self.assertEqual(self.srv.queries, ["tcp", "udp", "tcp", "tcp"])
        # devices.py's scripts: raw bytes (a cut UTF-8 character here) and N bytes, split in two.
        self.srv.set_script(reply_hex="e5bc80e5")
        self.assertEqual(tcp_exchange(self.srv.port, b"GetMedia")[0], b"\xe5\xbc\x80\xe5")
        self.srv.set_script(reply_size=20000, split_ms=50)
        self.assertEqual(tcp_exchange(self.srv.port, b"GetMedia")[0], b"A" * 20000)


class ThumbnailServer(unittest.TestCase):
    def setUp(self):
        self.srv = Crendel(host=HOST, thumb_port=0, names=NAMES).start()

    def tearDown(self):
        self.srv.stop()

    def test_pictures_hits_and_escaping(self):
        path = thumb_path("海报 1.png")
        self.assertEqual(path, "/zthumbnail/media/%E6%B5%B7%E6%8A%A5%201.png.jpg")
        for _ in range(2):
            status, body, kind = get(self.srv.thumb_port, path)
            self.assertEqual((status, kind), (200, "image/png"))
            w, h, raw = png_size_and_pixels(body)
            self.assertEqual((w, h), (320, 240))
            self.assertEqual(len(raw), 240 * (1 + 320 * 3))
        self.assertEqual(get(self.srv.thumb_port, "/other/x.jpg")[0], 404)
        self.assertEqual(self.srv.hits(), {path: 2, "/other/x.jpg": 1})
        # Each name has its own colour.
        a = png_size_and_pixels(get(self.srv.thumb_port, thumb_path("开场.mp4"))[1])[2]
        b = png_size_and_pixels(get(self.srv.thumb_port, path)[1])[2]
        self.assertNotEqual(a[1:4], b[1:4])

    def test_rules_per_name(self):
        self.srv.thumb_rule("a", status=404)
        self.srv.thumb_rule("b", garbage=True)
        self.srv.thumb_rule("c", huge=True)
        self.srv.thumb_rule("d", size=(64, 32))
        self.assertEqual(get(self.srv.thumb_port, thumb_path("a"))[0], 404)
        status, body, _ = get(self.srv.thumb_port, thumb_path("b"))
        self.assertEqual(status, 200)
        self.assertFalse(body.startswith(b"\x89PNG"))
        status, body, _ = get(self.srv.thumb_port, thumb_path("c"))
        self.assertEqual(struct.unpack(">II", body[16:24]), (30000, 30000))
        self.assertLess(len(body), 200)
        self.assertEqual(png_size_and_pixels(get(self.srv.thumb_port, thumb_path("d"))[1])[:2], (64, 32))

    def test_delay_hang_and_peak_of_concurrent_requests(self):
        self.srv.thumb_rule("slow", delay_ms=300)
        self.srv.thumb_rule("stuck", hang=True)
        with self.assertRaises(socket.timeout):
            get(self.srv.thumb_port, thumb_path("stuck"), timeout=0.3)
        results = []
        threads = [threading.Thread(target=lambda: results.append(get(self.srv.thumb_port, thumb_path("slow"))[0]))
                   for _ in range(6)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(10)
        self.assertEqual(results, [200] * 6)
        self.assertEqual(self.srv.peak, 6)
        self.assertEqual(self.srv.hits(thumb_path("slow")), 6)
        self.assertEqual(self.srv.hits(thumb_path("stuck")), 1)


class ProcessForm(unittest.TestCase):
    def test_lines_and_control(self):
        fake = os.path.join(os.path.dirname(os.path.abspath(__file__)), "crendel.py")
        proc = subprocess.Popen([sys.executable, "-u", fake, "--host", HOST, "--thumb-port", "0",
                                 "--names", json.dumps(["展厅A"], ensure_ascii=False), "--encoding", "gbk",
                                 "--thumbs", json.dumps({"展厅A": {"status": 404}}, ensure_ascii=False)],
                                stdout=subprocess.PIPE, text=True, encoding="utf-8")
        try:
            ports = {}
            while "PORT" not in ports:
                line = proc.stdout.readline()
                self.assertTrue(line, "the fake ended before listening")
                key, value = line.split()
                ports[key] = int(value)
            self.assertEqual(tcp_exchange(ports["PORT"], b"GetMedia")[0], "展厅A".encode("gbk"))
            self.assertEqual(proc.stdout.readline().strip(), "QUERY tcp")
            self.assertEqual(get(ports["THUMB"], thumb_path("展厅A"))[0], 404)
            self.assertEqual(proc.stdout.readline().strip(), "HIT %s 404" % thumb_path("展厅A"))
            ctl = http.client.HTTPConnection("127.0.0.1", ports["CONTROL"], timeout=5)
            ctl.request("POST", "/names", json.dumps({"names": ["x", "y"], "encoding": "utf-8"}))
            self.assertEqual(ctl.getresponse().read(), b"ok")
            self.assertEqual(tcp_exchange(ports["PORT"], b"GetMedia")[0], b"x<y")
            ctl.request("GET", "/stats")
            stats = json.loads(ctl.getresponse().read())
            self.assertEqual(stats["queries"], ["tcp", "tcp"])
            self.assertEqual(stats["hits"], {thumb_path("展厅A"): 1})
            ctl.close()
        finally:
            proc.terminate()
            proc.wait(10)
            proc.stdout.close()


if __name__ == "__main__":
    unittest.main()
