"""The editor link of the real panel under load and bad input: a slow reader gets a large asset
whole, a peer that half-closes after its request gets the reply, many large asset requests read
slowly all arrive, and text with a NUL byte is not taken for JSON (stored project, link frames)."""
import hashlib
import os
import shutil
import socket
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
import harness  # noqa: E402
import zvframe  # noqa: E402
from zvframe import Link  # noqa: E402

MIB = 1 << 20


def write_asset(panel_dir, name, data):
    assets = os.path.join(panel_dir, "Zelvane", "assets")
    os.makedirs(assets, mode=0o700, exist_ok=True)
    path = os.path.join(assets, name)
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, 0o600)


def pattern(size, seed):
    block = hashlib.sha256(seed.encode()).digest() * 2048  # 64 KiB
    return (block * (size // len(block) + 1))[:size]


class ThrottledLink(Link):
    """A peer that reads at most `rate` bytes a second through a small receive buffer, as a slow
    Wi-Fi tablet or PC does; the panel's socket buffers hold only a few MiB ahead of it."""

    def __init__(self, rate, rcvbuf=64 << 10, timeout=5.0):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
        self.sock.settimeout(timeout)
        self.sock.connect(("127.0.0.1", zvframe.PORT_CONTROL))
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.dec = zvframe.Decoder()
        self.pending = []
        self.closed = False
        self.rate = rate
        self.t0 = time.monotonic()
        self.read = 0

    def _fill(self, deadline):
        # Never ahead of the rate: wait until the bytes read so far are due.
        due = self.t0 + self.read / self.rate
        now = time.monotonic()
        if due > now:
            time.sleep(min(due - now, max(0.0, deadline - now)))
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        self.sock.settimeout(left)
        try:
            data = self.sock.recv(16 << 10)
        except socket.timeout:
            return False
        except ConnectionResetError:
            data = b""
        if not data:
            self.closed = True
            raise zvframe.Closed()
        self.read += len(data)
        self.dec.feed(data)
        self.pending.extend(self.dec.frames())
        return True


class LoadTest(unittest.TestCase):
    def start(self, before=None):
        """Starts the panel; `before(data_dir)` may prepare its data folder first."""
        data_dir = tempfile.mkdtemp(prefix="zv-e2e-")
        if before:
            before(data_dir)
        self.panel = harness.Panel(data_dir=data_dir)
        self.addCleanup(shutil.rmtree, data_dir, True)  # the large assets do not stay behind
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), "control port never opened")
        self.zel = os.path.join(data_dir, "Zelvane")

    def tearDown(self):
        rc, log = self.panel.stop()
        self.assertEqual(rc, 0, log)
        self.assertNotIn("AddressSanitizer", log)

    def alive(self):
        with Link("127.0.0.1", 24690, 5) as link:
            ack = link.request({"t": "hb", "ts": 99}, "hb.ack", 5)
            return ack is not None and ack["ts"] == 99

    def test_slow_reader_gets_a_large_asset_whole(self):
        # 12 MiB at 1 MB/s takes about 13 s, twice what one deadline per frame allowed it.
        data = pattern(12 * MIB, "slow")
        self.start(lambda d: write_asset(d, "slow.png", data))
        link = ThrottledLink(rate=1000000)
        self.addCleanup(link.close)
        meta = link.request({"t": "assetreq", "hash": "slow"}, "asset", 10)
        self.assertIsNotNone(meta)
        self.assertEqual(meta["size"], len(data))
        got = link.wait_raw(60)
        self.assertIsNotNone(got, "the asset was cut off")
        self.assertEqual(hashlib.md5(got).hexdigest(), hashlib.md5(data).hexdigest())
        self.assertTrue(self.alive())

    def test_many_large_asset_requests_read_slowly_all_arrive(self):
        # Ten answers of 50 MiB are more than the send queue may hold: they are sent from the file.
        data = pattern(50 * MIB, "big")
        want = hashlib.md5(data).hexdigest()
        self.start(lambda d: write_asset(d, "big.png", data))
        link = ThrottledLink(rate=150 * MIB, rcvbuf=1 << 20)
        self.addCleanup(link.close)
        for _ in range(10):
            link.send_json({"t": "assetreq", "hash": "big"})
        for i in range(10):
            with self.subTest(i):
                meta = link.wait("asset", 30)
                self.assertIsNotNone(meta)
                self.assertEqual(meta["size"], len(data))
                got = link.wait_raw(30)
                self.assertIsNotNone(got)
                self.assertEqual(hashlib.md5(got).hexdigest(), want)

    def test_half_closing_peer_gets_its_reply(self):
        self.start()
        project = {"name": "半关", "pages": [{"id": "p1", "isHome": True}]}
        cases = [
            ({"t": "hb", "ts": 3}, "hb.ack"),
            ({"t": "proj.get"}, "proj.data"),
            ({"t": "proj.put", "project": project}, "proj.ok"),
        ]
        for request, reply in cases:
            with self.subTest(request["t"]):
                link = Link("127.0.0.1", 24690, 5)
                self.addCleanup(link.close)
                link.send_json(request)
                link.sock.shutdown(socket.SHUT_WR)
                self.assertIsNotNone(link.wait(reply, 5))
                self.assertTrue(link.is_closed_by_peer(5))
        self.assertTrue(self.panel.wait_log("工程已保存: 半关 (1 页面, 0 资源)"))
        with Link("127.0.0.1", 24690, 5) as link:
            self.assertEqual(link.request({"t": "proj.get"}, "proj.data", 5)["project"], project)

    def test_text_with_a_nul_byte_is_not_json(self):
        def stored(d):
            os.makedirs(os.path.join(d, "Zelvane"), mode=0o700)
            with open(os.path.join(d, "Zelvane", "project.json"), "wb") as f:
                f.write(b'{"name":"nul-tail"}\x00xyz')
            with open(os.path.join(d, "Zelvane", "settings.json"), "wb") as f:
                f.write(b'{"lastPage":"p3","echoView":false}\x00')
        self.start(stored)
        self.assertTrue(self.panel.wait_log("载入本机工程失败: "))
        self.assertTrue(self.panel.wait_log("设置读取失败（忽略）: "))
        self.assertNotIn("已载入本机工程", self.panel.log())
        with Link("127.0.0.1", 24690, 5) as link:
            link.send_bytes(zvframe.encode(1, b'{"t":"hb","ts":1}\x00junk'))
            put = b'{"t":"proj.put","project":{"name":"nul","pages":[]}}\x00junk'
            link.send_bytes(zvframe.encode(1, put))
            ack = link.request({"t": "hb", "ts": 2}, "hb.ack", 5)
            self.assertEqual(ack["ts"], 2)  # the first heartbeat was not answered
            self.assertIsNone(link.wait("hb.ack", 0.3))
            self.assertIsNone(link.wait_any(("proj.ok", "proj.err"), 0.3))
            # The stored (refused) text is still the one that was there.
            data = link.request({"t": "proj.get"}, "proj.data", 5)
            self.assertNotIn("project", data)
        with open(os.path.join(self.zel, "project.json"), "rb") as f:
            self.assertEqual(f.read(), b'{"name":"nul-tail"}\x00xyz')


if __name__ == "__main__":
    harness.enter_private_network()
    unittest.main()
