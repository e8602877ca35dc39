"""Thumbnails and the video widget in the real binary: the library panel's cards download their
thumbnails from the fake Vexlo server (escaped, never more than six at once, each once, a failed
one retried after the next boot that gets through); a media grid's cells download theirs from the
fake Crendel server (escaped, at most six at once, all again after a manual refresh, only the
failed ones after a plain query); and video widgets uploaded by the fake editor play a test video
written by zv_make_video, looping or once."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
import harness  # noqa: E402
import editor  # noqa: E402
from crendel import Crendel, make_png  # noqa: E402
from media_servers import MediaServer  # noqa: E402
from zvframe import Link  # noqa: E402

LONG = 15.0
SCALE = 1.5  # the headless window is 1920 x 1200, the projects 1280 x 800

nodes = harness.tree_nodes


def project(widgets, assets=()):
    return {"id": "tv", "name": "缩略图", "screenW": 1280, "screenH": 800, "startPage": "home",
            "pages": [{"id": "home", "name": "home", "isHome": True, "widgets": widgets}],
            "targets": [], "cmdSets": [], "assets": list(assets)}


def node(tree, name, under=None):
    for n in nodes({"root": under} if under else tree):
        if n["name"] == name:
            return n
    return None


def tap(t, x, y):
    return [{"at": t, "type": "down", "id": 0, "x": x * SCALE, "y": y * SCALE},
            {"at": t + 40, "type": "up", "id": 0, "x": x * SCALE, "y": y * SCALE}]


def escaped(path):
    """The address path as the panel sends it: bytes up to the space and from DEL on as %XX."""
    return "".join(c if 0x20 < ord(c) < 0x7F else urllib.parse.quote(c, safe="") for c in path)


class ThumbnailsTest(unittest.TestCase):
    def setUp(self):
        self.vexlo = MediaServer("vexlo").start()
        self.addCleanup(self.vexlo.stop)
        self.data = tempfile.mkdtemp(prefix="zv-thumbs-")
        self.addCleanup(shutil.rmtree, self.data, True)
        self.tree_path = os.path.join(self.data, "tree.json")

    def run_panel(self, files, script=None):
        self.vexlo.route("GET /api/media", {"body": {"ok": True, "files": files}})
        w = {"id": "vx", "type": "vexlo", "x": 40, "y": 40, "w": 1000, "h": 700, "z": 1,
             "vxIp": self.vexlo.host, "vxPort": self.vexlo.port, "style": {"fontSize": 18}}
        harness.store_project(self.data, project([w]))
        panel = harness.Panel(data_dir=self.data, dump_tree=self.tree_path, input_events=script)
        self.addCleanup(lambda: panel.proc.poll() is None and panel.stop())
        return panel

    def thumb_targets(self):
        return [r["target"] for r in self.vexlo.requests() if r["path"].startswith("/thumb/")]

    def test_at_most_six_downloads_run_and_the_rest_wait_their_turn(self):
        # Every thumbnail hangs until the panel's 6 s limit: exactly six are asked for, then the
        # next four once those have failed.
        files = [{"name": "f%d.mp4" % i, "rel": "f%d.mp4" % i, "thumb": "/thumb/f%d.jpg" % i} for i in range(10)]
        for f in files:
            self.vexlo.route("GET " + f["thumb"], {"silence": True})
        panel = self.run_panel(files)
        self.assertTrue(harness.wait_until(lambda: len(self.thumb_targets()) >= 6, LONG), panel.log())
        # Well within the 6 s limit of the first six, even in a slow build: nothing more starts.
        time.sleep(1.5)
        # The first six asked for (they start together, so they arrive in any order).
        self.assertEqual(sorted(self.thumb_targets()), ["/thumb/f%d.jpg" % i for i in range(6)])
        self.assertTrue(harness.wait_until(lambda: len(self.thumb_targets()) >= 10, LONG), panel.log())
        self.assertTrue(harness.wait_until(lambda: panel.log().count("缩略图下载失败（只报一次）：") >= 6, LONG))
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)
        self.assertEqual(sorted(self.thumb_targets()), sorted(f["thumb"] for f in files))
        self.assertIn("缩略图下载失败（只报一次）：" + self.vexlo.base_url + "/thumb/f0.jpg  ", log)

    def test_cards_show_their_pictures_and_a_failed_one_is_retried_after_the_next_boot(self):
        png = make_png(320, 240, (200, 80, 40)).hex()
        files = [{"name": "开场 1.mp4", "rel": "a", "thumb": "/thumb/开场 1.jpg"},
                 {"name": "b.mp4", "rel": "b", "thumb": "/thumb/b.jpg"},
                 {"name": "c.mp4", "rel": "c", "thumb": "/thumb/b.jpg"},  # the same picture
                 {"name": "d.mp4", "rel": "d", "thumb": "/thumb/d.jpg"},
                 {"name": "e.mp4", "rel": "e", "thumb": "/thumb/e.jpg"}]
        for path in ("/thumb/开场 1.jpg", "/thumb/b.jpg", "/thumb/d.jpg"):
            self.vexlo.route("GET " + escaped(path), {"body_hex": png})
        # Not found at first, then there; a picture that is no picture.
        self.vexlo.route("GET /thumb/e.jpg", [{"status": 404, "body": "no"}, {"body_hex": png}])
        self.vexlo.route("GET /thumb/d.jpg", [{"body": "not a picture"}, {"body_hex": png}])
        # At 4 s the "主媒体" kind tab boots the panel again.
        panel = self.run_panel(files, tap(4000, 40 + 102 + 44, 40 + 4 + 20))
        self.assertTrue(harness.wait_until(lambda: "缩略图：清掉 2 个「下载失败」记号" in panel.log(), LONG),
                        panel.log())
        self.assertTrue(harness.wait_until(lambda: self.thumb_targets().count("/thumb/e.jpg") == 2, LONG),
                        panel.log())
        time.sleep(harness.scaled(1))
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)
        targets = self.thumb_targets()
        self.assertEqual(targets.count("/thumb/%E5%BC%80%E5%9C%BA%201.jpg"), 1, targets)
        self.assertEqual(targets.count("/thumb/b.jpg"), 1, targets)  # two cards, one download
        self.assertEqual(targets.count("/thumb/d.jpg"), 2, targets)
        self.assertEqual(targets.count("/thumb/e.jpg"), 2, targets)
        self.assertIn("缩略图下载失败（只报一次）：" + self.vexlo.base_url + "/thumb/e.jpg  ", log)
        self.assertIn("缩略图解码失败（只报一次）：" + self.vexlo.base_url + "/thumb/d.jpg（13 字节）", log)
        with open(self.tree_path, encoding="utf-8") as f:
            tree = json.load(f)
        content = node(tree, "Content", node(tree, "vxgrid", node(tree, "W_vx")))
        self.assertEqual(len(content["children"]), 5)
        for cell in content["children"]:
            raw = [c for c in node(tree, "Thumb", cell)["components"] if c["kind"] == "RawImage"][0]
            self.assertEqual(raw["color"], [1, 1, 1, 1], cell["name"])


class GridThumbnailsTest(unittest.TestCase):
    NAMES = ["开场 1.mp4", "a+b&c~_-.png"] + ["m%d" % i for i in range(2, 9)] + ["坏.jpg"]

    def test_cells_download_escaped_six_at_once_again_after_a_refresh_and_retry_failures(self):
        cr = Crendel(names=self.NAMES).start()
        self.addCleanup(cr.stop)
        for name in self.NAMES:
            cr.thumb_rule(name, delay_ms=300)
        cr.thumb_rule("坏.jpg", status=404)
        data = tempfile.mkdtemp(prefix="zv-grid-thumbs-")
        self.addCleanup(shutil.rmtree, data, True)
        tree_path = os.path.join(data, "tree.json")
        panel = harness.Panel(data_dir=data, dump_tree=tree_path)
        self.addCleanup(lambda: panel.proc.poll() is None and panel.stop())
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), panel.log())

        grid = {"id": "g", "name": "g", "type": "group", "mediaGrid": True, "suite": "cr", "x": 100, "y": 100,
                "w": 600, "h": 500, "z": 1, "style": {"fontSize": 18}}
        refresh = {"id": "refresh", "name": "刷新列表", "type": "button", "x": 800, "y": 100, "w": 200, "h": 80,
                   "z": 1, "actions": {"click": [{"kind": "send", "target": "cr", "data": "GetMedia",
                                                  "format": "ascii"}]}}
        doc = {"id": "gt", "name": "网格缩略图", "screenW": 1920, "screenH": 1200, "startPage": "p",
               "pages": [{"id": "p", "name": "p", "isHome": True, "widgets": [grid, refresh]}],
               "targets": [{"id": "cr", "name": "cr", "proto": "tcp", "ip": cr.host, "port": cr.port}],
               "cmdSets": [], "assets": []}
        paths = {n: "/zthumbnail/media/" + urllib.parse.quote(n, safe="") + ".jpg" for n in self.NAMES}
        self.assertEqual(paths["开场 1.mp4"], "/zthumbnail/media/%E5%BC%80%E5%9C%BA%201.mp4.jpg")
        self.assertEqual(paths["a+b&c~_-.png"], "/zthumbnail/media/a%2Bb%26c~_-.png.jpg")
        base = "http://%s:1368" % cr.host

        def hits():
            return [cr.hits(paths[n]) for n in self.NAMES]

        with Link("127.0.0.1", 24690, 10) as link:
            self.assertIsNotNone(editor.hello(link, name="编辑器"))
            link.send_json({"t": "proj.put", "project": doc})
            reply = link.wait_any(("proj.ok", "proj.err"), 10)
            self.assertEqual(reply and reply.get("t"), "proj.ok", reply)
            # The page show asks for the list; the refill asks for every picture, six at a time.
            self.assertTrue(cr.wait_hits(10, timeout=harness.scaled(LONG)), panel.log())
            self.assertTrue(panel.wait_log("缩略图下载失败（只报一次）：" + base + paths["坏.jpg"] + "  ", LONG))
            self.assertEqual(hits(), [1] * 10)
            self.assertEqual(cr.peak, 6)
            time.sleep(harness.scaled(0.5))
            self.assertEqual(hits(), [1] * 10)

            # A manual refresh: the pictures go stale, the failure mark goes, all download again.
            link.send_json({"t": "evt", "ctl": "refresh", "ev": "click", "val": ""})
            self.assertTrue(cr.wait_hits(20, timeout=harness.scaled(LONG)), panel.log())
            self.assertTrue(panel.wait_log("缩略图：作废 9 张已下好的（手动刷新 ⇒ 列表和缩略图都重取）", LONG))
            self.assertEqual(hits(), [2] * 10)

            # The same page shown again (the project uploaded again) queries without refresh: only
            # the failed picture is tried again, the others come from the cache.
            self.assertTrue(harness.wait_until(lambda: panel.log().count("缩略图下载失败（只报一次）：") >= 2, LONG))
            link.send_json({"t": "proj.put", "project": doc})
            reply = link.wait_any(("proj.ok", "proj.err"), 10)
            self.assertEqual(reply and reply.get("t"), "proj.ok", reply)
            self.assertTrue(cr.wait_hits(21, timeout=harness.scaled(LONG)), panel.log())
            self.assertTrue(panel.wait_log("缩略图：清掉 1 个「下载失败」记号（切页重查，让没下来的重试）", LONG))
            time.sleep(harness.scaled(1))
            self.assertEqual(hits(), [2] * 9 + [3])
        self.assertLessEqual(cr.peak, 6)
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)
        with open(tree_path, encoding="utf-8") as f:
            tree = json.load(f)
        content = node(tree, "Content", node(tree, "MediaGrid", node(tree, "W_g")))
        alphas = []
        for cell in content["children"]:
            raw = [c for c in node(tree, "Thumb", cell)["components"] if c["kind"] == "RawImage"][0]
            alphas.append(raw["color"][3])
        self.assertEqual(alphas, [1] * 9 + [0])


def make_video(path, seconds):
    tool = os.environ.get("ZV_MAKE_VIDEO")
    if not tool:
        raise RuntimeError("ZV_MAKE_VIDEO is not set")
    subprocess.check_call([tool, path, "--size", "320x240", "--seconds", str(seconds)])


class VideoWidgetTest(unittest.TestCase):
    def test_uploaded_videos_play_looping_or_once(self):
        data = tempfile.mkdtemp(prefix="zv-video-")
        folder = tempfile.mkdtemp(prefix="zv-video-project-")
        self.addCleanup(shutil.rmtree, data, True)
        self.addCleanup(shutil.rmtree, folder, True)
        os.makedirs(os.path.join(folder, "assets"))
        make_video(os.path.join(folder, "assets", "clip.mp4"), 1)
        widgets = [{"id": "loop", "type": "video", "x": 0, "y": 0, "w": 640, "h": 360, "z": 1, "vid": "clip"},
                   {"id": "once", "type": "video", "x": 640, "y": 0, "w": 640, "h": 360, "z": 1, "vid": "clip",
                    "vidloop": False},
                   {"id": "bad", "type": "video", "x": 0, "y": 400, "w": 640, "h": 360, "z": 1,
                    "vid": "../clip"}]
        doc = project(widgets, [{"hash": "clip", "name": "片头", "ext": "mp4"}])
        with open(os.path.join(folder, "project.json"), "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False)
        tree_path = os.path.join(data, "tree.json")
        panel = harness.Panel(data_dir=data, dump_tree=tree_path)
        self.addCleanup(lambda: panel.proc.poll() is None and panel.stop())
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), panel.log())
        with Link("127.0.0.1", 24690, 10) as link:
            self.assertIsNotNone(editor.hello(link, name="编辑器"))
            editor.push_folder(link, folder, log=lambda *a: None)
        self.assertTrue(harness.wait_until(lambda: panel.log().count("背景视频开始播放") >= 2, LONG), panel.log())
        # Past the end of the one-second video, and long enough for the status lines to follow.
        time.sleep(harness.scaled(3))
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)
        self.assertEqual(log.count("背景视频 prepare 完成: 320x240 len="), 2, log)
        self.assertEqual(log.count("背景视频 Play() 已调用"), 2, log)
        self.assertIn("背景视频：素材未选择或文件不存在", log)
        with open(tree_path, encoding="utf-8") as f:
            tree = json.load(f)

        def probe(wid):
            n = node(tree, "vidProbe", node(tree, "W_" + wid))
            return [c["text"] for c in n["components"] if c["kind"] == "Text"][0]

        self.assertIn("isPrepared=True  playing=True  len=1.0", probe("loop"))
        self.assertIn("isPrepared=True  playing=False  len=1.0", probe("once"))
        bad = node(tree, "vidDiag", node(tree, "W_bad"))
        self.assertTrue(bad["active"])
        self.assertEqual([c["text"] for c in bad["components"] if c["kind"] == "Text"],
                         ["背景视频：素材为空或文件不存在\nvidAsset=../clip"])
        for wid in ("loop", "once"):
            self.assertFalse(node(tree, "vidDiag", node(tree, "W_" + wid))["active"], wid)
            raw = [c for c in node(tree, "video", node(tree, "W_" + wid))["components"] if c["kind"] == "RawImage"]
            self.assertEqual(raw[0]["color"], [1, 1, 1, 1], wid)


if __name__ == "__main__":
    harness.enter_private_network()
    unittest.main()
