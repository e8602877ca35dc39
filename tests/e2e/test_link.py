"""The editor link of the real panel, driven by the fake editor: discovery and beacons, hello,
uploading the sample project with its assets, a restart that shows it again, every message, and
bad input sent while a second peer keeps working."""
import hashlib
import json
import os
import socket
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
import harness  # noqa: E402
import editor  # noqa: E402
import zvframe  # noqa: E402
from zvframe import Link  # noqa: E402

SAMPLE = os.path.join(HERE, "..", "..", "examples", "sample")


def sample_assets():
    _, assets = editor.load_folder(SAMPLE)
    out = {}
    for meta, path in assets:
        with open(path, "rb") as f:
            out[meta["hash"]] = (meta, f.read())
    return out


class LinkTest(unittest.TestCase):
    def setUp(self):
        self.panel = harness.Panel()
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), "control port never opened")
        self.zel = os.path.join(self.panel.data_dir, "Zelvane")

    def tearDown(self):
        rc, log = self.panel.stop()
        self.assertEqual(rc, 0, log)
        self.assertNotIn("AddressSanitizer", log)

    def connect(self, name="e2e", editor_flag=True, pid=None):
        link = Link("127.0.0.1", 24690, 5)
        self.addCleanup(link.close)
        w = editor.hello(link, name=name, editor=editor_flag, pid=pid)
        self.assertIsNotNone(w, "no welcome")
        return link, w

    def alive(self, link):
        ack = link.request({"t": "hb", "ts": 99}, "hb.ack", 5)
        return ack is not None and ack["ts"] == 99

    def test_discovery_probe_and_beacon(self):
        found = zvframe.probe("127.0.0.1", 24690, 2.0)
        self.assertEqual(len(found), 1)
        addr, desc = found[0]
        self.assertEqual(list(desc), ["name", "ip", "port", "echoPort", "protoVer", "kind", "project"])
        self.assertEqual(desc["name"], "测试 Pad端")
        self.assertEqual((desc["port"], desc["echoPort"], desc["protoVer"]), (24690, 24692, 1))
        self.assertEqual(desc["kind"], "android")
        self.assertEqual(desc["project"], "")
        self.assertEqual(zvframe.probe("127.0.0.1", 24690, 0.5, text="ZV-FIND?V2"), [])
        # Beacons go to the limited broadcast address, routed to loopback in this namespace.
        heard = zvframe.listen_beacons(zvframe.PORT_BEACON, 8.0, 1)
        self.assertEqual(len(heard), 1)
        self.assertEqual(heard[0][1]["name"], "测试 Pad端")

    def test_hello_welcome_and_clients(self):
        a, w = self.connect("编辑器")
        self.assertEqual(w["kind"], "android")
        self.assertEqual(w["hubName"], "测试 Pad端")
        self.assertEqual((w["controlPort"], w["echoPort"], w["protoVer"]), (24690, 24692, 1))
        self.assertTrue(w["sid"].startswith("cli_") and len(w["sid"]) == 12)
        self.assertNotIn("project", w)
        b, w2 = self.connect("agent", editor_flag=False, pid="pc-7")
        self.assertEqual(w2["sid"], "pc-7")
        lst = a.request({"t": "clients.req"}, "clients", 5)
        while lst is not None and lst["list"] and "online" in lst["list"][0]:
            lst = a.wait("clients", 5)
        self.assertEqual([c["name"] for c in lst["list"]], ["编辑器", "agent"])
        conns = [c["conn"] for c in lst["list"]]
        self.assertEqual(conns[1], conns[0] + 1)  # numbered in accept order (the port probe took one)
        self.assertGreaterEqual(conns[0], 2)
        self.assertTrue(self.panel.wait_log("客户端上线: agent  (editor)"))

    def test_echo_request_names_the_agent_and_tells_it_the_settings(self):
        ed, _ = self.connect("编辑器")
        agent = Link("127.0.0.1", 24690, 5)
        self.addCleanup(agent.close)
        w = agent.request({"t": "hello", "id": "pc-9", "name": "展台电脑", "kind": "agent", "echoPort": 25010},
                          "welcome", 5)
        self.assertEqual(w["sid"], "pc-9")
        want_cfg = {"t": "echo.cfg", "on": True, "quality": 60, "maxW": 1600, "fps": 12}
        for target in ("pc-9", "127.0.0.1:7000"):
            with self.subTest(target):
                e = ed.request({"t": "echo.req", "target": target, "fps": 12}, "echo.info", 5)
                self.assertEqual(e, {"t": "echo.info", "ok": True, "on": True, "host": "127.0.0.1", "port": 25010,
                                     "quality": 60, "maxW": 1600, "fps": 12, "remote": True, "name": "展台电脑"})
                self.assertEqual(agent.wait("echo.cfg", 5), want_cfg)
        self.assertTrue(self.panel.wait_log("回显请求 -> 展台电脑 (127.0.0.1:25010) [远端被控端]"))
        self.assertIsNone(ed.wait("echo.cfg", 0.3), "the editor is no echo source")

    def test_upload_sample_then_restart_shows_it(self):
        link, _ = self.connect()
        reply = editor.push_folder(link, SAMPLE, log=lambda *_: None)
        self.assertEqual(reply, {"t": "proj.ok", "pages": 3, "assets": 3})
        self.assertTrue(self.panel.wait_log("工程已保存: 示例工程 (3 页面, 3 资源)"))
        assets = sample_assets()
        for hsh, (meta, data) in assets.items():
            path = os.path.join(self.zel, "assets", "%s.%s" % (hsh, meta["ext"]))
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data)
            self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)
        stored = os.path.join(self.zel, "project.json")
        self.assertEqual(os.stat(stored).st_mode & 0o777, 0o600)
        with open(os.path.join(SAMPLE, "project.json"), encoding="utf-8") as f:
            project = json.load(f)
        with open(stored, encoding="utf-8") as f:
            self.assertEqual(json.load(f), project)
        self.assertEqual([n for n in os.listdir(os.path.join(self.zel, "assets")) if n.endswith(".part")], [])
        # Discovery now names the project.
        self.assertTrue(harness.wait_until(
            lambda: zvframe.probe("127.0.0.1", 24690, 0.5)[0][1]["project"] == "示例工程", 5))
        link.close()
        rc, log = self.panel.stop()
        self.assertEqual(rc, 0, log)

        # A restart on the same data folder loads it again and serves it back.
        out = tempfile.mkdtemp(prefix="zv-shot-")
        tree = os.path.join(out, "t.json")
        self.panel = harness.Panel(data_dir=self.panel.data_dir, dump_tree=tree, exit_after=4)
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10))
        self.assertTrue(self.panel.wait_log("已载入本机工程: 示例工程"))
        link2, w = self.connect()
        self.assertEqual(w["project"], project)
        self.assertEqual(w["page"], "home")
        d = link2.request({"t": "proj.get"}, "proj.data", 5)
        self.assertEqual(d["project"], project)
        self.assertEqual(d["dataDir"], self.zel)
        hsh = next(iter(assets))
        a = link2.request({"t": "assetreq", "hash": hsh}, "asset", 5)
        self.assertEqual(a["size"], len(assets[hsh][1]))
        self.assertEqual(link2.wait_raw(5), assets[hsh][1])
        link2.close()
        self.panel.wait_exit()
        with open(tree, encoding="utf-8") as f:
            dump = f.read()
        # The stored project was applied at start: its start page is built.
        self.assertIn("示例工程 Sample", dump)

    def test_chunked_upload_and_messages(self):
        a, _ = self.connect()
        b, _ = self.connect("viewer", editor_flag=False)
        data = os.urandom(3 * (1 << 20) + 17)
        hsh = hashlib.md5(data).hexdigest()
        ok = editor.upload_asset(a, hsh, "bin", data, chunk=1 << 20)
        self.assertEqual((ok["size"], ok["ok"]), (len(data), True))
        with open(os.path.join(self.zel, "assets", hsh + ".bin"), "rb") as f:
            self.assertEqual(f.read(), data)

        self.assertIsNone(a.request({"t": "assetreq", "hash": "missing"}, "asset", 0.3))
        ack = a.request({"t": "hb", "ts": 5}, "hb.ack", 5)
        self.assertEqual(ack["ts"], 5)
        self.assertGreater(ack["now"], 1500000000000)

        a.send_json({"t": "state.push", "ctl": "w1", "on": True, "fill": "#FF0000"})
        for peer in (a, b):
            self.assertEqual(peer.wait("state", 5), {"t": "state", "ctl": "w1", "on": True, "fill": "#FF0000"})

        r = a.request({"t": "test", "target": "nope", "data": "x"}, "test.result", 10)
        self.assertEqual((r["target"], r["ok"], r["replyHex"]), ("nope", False, ""))

        p = a.request({"t": "push"}, "push.ok", 5)
        self.assertEqual(p["count"], 1)
        self.assertEqual(b.wait("push", 5)["force"], True)

        e = a.request({"t": "echo.req"}, "echo.info", 5)
        self.assertEqual((e["ok"], e["on"], e["quality"], e["maxW"], e["fps"]), (True, False, 60, 1600, 25))
        self.assertTrue(e["note"])

        a.send_json({"t": "evt", "ctl": "nobody", "ev": "click", "val": ""})
        a.send_json({"t": "proj.put"})
        self.assertEqual(a.wait("proj.err", 5)["err"], "缺少 project")
        self.assertTrue(self.alive(a))

    def test_bad_input_drops_only_that_connection(self):
        good, _ = self.connect("good")
        cases = [
            ("too long", zvframe.HEADER.pack(zvframe.MAX_FRAME + 1, 2) + b"xx", True),
            ("unknown kind", zvframe.encode(9, b"junk"), False),
            ("not json", zvframe.encode(1, b"{oops"), False),
            ("no t", zvframe.encode(1, b'{"ts":1}'), False),
            ("wrong type", zvframe.encode_json({"t": "hello", "w": "wide"}), True),
            ("refused project", zvframe.encode_json({"t": "proj.put", "project": {"pages": [None]}}), True),
        ]
        for name, data, drops in cases:
            with self.subTest(name):
                bad = Link("127.0.0.1", 24690, 5)
                self.addCleanup(bad.close)
                bad.send_bytes(data)
                if drops:
                    self.assertTrue(bad.is_closed_by_peer(5))
                else:
                    self.assertTrue(self.alive(bad))
                self.assertTrue(self.alive(good))
        # A peer that vanishes mid-upload leaves no ".part" behind.
        gone = Link("127.0.0.1", 24690, 5)
        gone.send_json({"t": "asset.meta", "hash": "cut", "total": 1000})
        gone.send_raw(b"half")
        self.assertTrue(harness.wait_until(
            lambda: any(n.endswith(".part") for n in os.listdir(os.path.join(self.zel, "assets"))), 5))
        gone.sock.shutdown(socket.SHUT_RDWR)
        gone.close()
        self.assertTrue(harness.wait_until(
            lambda: not os.listdir(os.path.join(self.zel, "assets")), 5))
        self.assertTrue(self.alive(good))
        # The stored project is untouched by all of it.
        self.assertFalse(os.path.exists(os.path.join(self.zel, "project.json")))


class UploadShowsStartPageTest(unittest.TestCase):
    def test_next_frame_shows_the_uploaded_start_page(self):
        out = tempfile.mkdtemp(prefix="zv-shot-")
        tree = os.path.join(out, "t.json")
        panel = harness.Panel(dump_tree=tree, exit_after=4)
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10))
        with Link("127.0.0.1", 24690, 5) as link:
            # No hello first: it is not needed for an upload.
            reply = editor.push_folder(link, SAMPLE, log=lambda *_: None)
        self.assertEqual(reply["t"], "proj.ok")
        self.assertEqual(panel.wait_exit(), 0, panel.log())
        with open(tree, encoding="utf-8") as f:
            dump = f.read()
        for text in ("示例工程 Sample", "第二页", "弹窗"):
            self.assertIn(text, dump)


if __name__ == "__main__":
    harness.enter_private_network(broadcast_on_lo=True)
    unittest.main()
