"""The media grid in the real binary against the fake Crendel server: each grid of a shown page
asks once, a GBK list is shown decoded and a scripted tap on a cell sends the name back as UTF-8,
a refresh button asks again, and the run log tells what happened."""
import json
import os
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
import editor  # noqa: E402
import harness  # noqa: E402
from crendel import Crendel  # noqa: E402
from zvframe import Link  # noqa: E402

LONG = 15.0
NAMES = ["开场.mp4", "海报 1.png", "GetMedia"]
nodes = harness.tree_nodes


def grid(gid, suite, x=100, y=100):
    return {"id": gid, "name": gid, "type": "group", "mediaGrid": True, "suite": suite,
            "x": x, "y": y, "w": 600, "h": 500, "z": 1, "style": {"fontSize": 18}}


def refresh_button(target):
    return {"id": "refresh", "name": "刷新列表", "type": "button", "x": 800, "y": 100, "w": 200, "h": 80, "z": 1,
            "actions": {"click": [{"kind": "send", "target": target, "data": "GetMedia", "format": "ascii"}]}}


def project(page_widgets, other_widgets, targets):
    # Designed for the headless window (1920 x 1200): design and window pixels are the same.
    return {"id": "grid", "name": "媒体网格", "screenW": 1920, "screenH": 1200, "startPage": "p",
            "pages": [{"id": "p", "name": "p", "isHome": True, "widgets": page_widgets},
                      {"id": "q", "name": "q", "widgets": other_widgets}],
            "targets": targets, "cmdSets": [], "assets": []}


def target(tid, port, ip="127.0.0.8"):
    return {"id": tid, "name": tid, "proto": "tcp", "ip": ip, "port": port}


def tap(t, x, y):
    return [{"at": t, "type": "down", "id": 0, "x": x, "y": y},
            {"at": t + 40, "type": "up", "id": 0, "x": x, "y": y}]


def texts_under(n):
    out = []
    for m in nodes({"root": n}):
        out += [c["text"] for c in m["components"] if "text" in c]
    return out


def node(tree, name, under=None):
    for n in nodes({"root": under} if under else tree):
        if n["name"] == name:
            return n
    raise AssertionError("no %s in the tree" % name)


def run_log(data_dir):
    try:
        with open(os.path.join(data_dir, "run.txt"), encoding="utf-8") as f:
            return f.read()
    except OSError:
        return ""


class MediaGridTest(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="zv-grid-")
        self.tree_path = os.path.join(self.data, "tree.json")

    def start_crendel(self, **kw):
        srv = Crendel(**kw).start()
        self.addCleanup(srv.stop)
        return srv

    def test_a_gbk_list_is_shown_and_a_tapped_name_goes_back_as_utf8(self):
        cr = self.start_crendel(names=NAMES, encoding="gbk")
        # Grid at (100, 100), 600 wide: inset 8, W 584, three columns of 176 centred (left 18),
        # cells 141.1 high; cell 1's centre.
        cell1 = (100 + 8 + 18 + 186 + 88, 100 + 8 + 70)
        script = tap(harness.scaled(2500), *cell1) + tap(harness.scaled(3200), 900, 140)
        harness.store_project(self.data, project([grid("g1", "cr"), refresh_button("cr")], [grid("g3", "cr")],
                                                 [target("cr", cr.port)]))
        panel = harness.Panel(data_dir=self.data, dump_tree=self.tree_path, input_events=script)
        self.addCleanup(lambda: panel.proc.poll() is None and panel.stop())

        self.assertTrue(cr.wait_taps(1, harness.scaled(LONG)), panel.log())
        self.assertTrue(cr.wait_queries(2, harness.scaled(LONG)), panel.log())
        self.assertTrue(panel.wait_log("媒体列表：cr 回了 3 个媒体（更新 2 组）", LONG), panel.log())
        time.sleep(harness.scaled(0.5))
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)

        self.assertEqual(cr.taps(), [("tcp", "海报 1.png".encode("utf-8"))])
        self.assertEqual(cr.queries, ["tcp", "tcp"])  # the page show and the refresh button
        self.assertEqual(log.count("媒体列表：cr 回了 3 个媒体（更新 2 组）"), 2, log)
        self.assertIn("媒体列表：点「海报 1.png」⇒ 发给 cr", run_log(self.data))
        with open(self.tree_path, encoding="utf-8") as f:
            tree = json.load(f)
        content = node(tree, "Content", node(tree, "MediaGrid", node(tree, "W_g1")))
        self.assertEqual([c["name"] for c in content["children"]], ["Cell0", "Cell1", "Cell2"])
        self.assertEqual([t for t in texts_under(content)], NAMES)

    def test_each_grid_of_a_shown_page_asks_once_and_failures_are_logged(self):
        cr = self.start_crendel(names=["a.mp4"])
        dead = self.start_crendel(host="127.0.0.9", mode="refuse", thumb_port=0)
        panel = harness.Panel(data_dir=self.data, dump_tree=self.tree_path)
        self.addCleanup(lambda: panel.proc.poll() is None and panel.stop())
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), panel.log())

        page = [grid("g1", "cr"), grid("g2", "cr", x=800), grid("d", "dead", y=700), grid("none", "", x=800, y=700),
                refresh_button("cr")]
        doc = project(page, [grid("g3", "cr")], [target("cr", cr.port), target("dead", dead.port, "127.0.0.9")])
        with Link("127.0.0.1", 24690, 5) as link:
            self.assertIsNotNone(editor.hello(link, name="编辑器"))
            link.send_json({"t": "proj.put", "project": doc})
            reply = link.wait_any(("proj.ok", "proj.err"), 10)
            self.assertEqual(reply and reply.get("t"), "proj.ok", reply)

            self.assertTrue(cr.wait_queries(2, harness.scaled(LONG)), panel.log())
            self.assertTrue(harness.wait_until(lambda: "媒体列表：查询 dead 失败" in run_log(self.data), LONG),
                            panel.log())
            time.sleep(harness.scaled(0.5))
            self.assertEqual(len(cr.queries), 2)  # g1 and g2; g3 is on another page

            # The refresh button, tapped by the editor's event: one more query.
            link.send_json({"t": "evt", "ctl": "refresh", "ev": "click", "val": ""})
            self.assertTrue(cr.wait_queries(3, harness.scaled(LONG)), panel.log())
        self.assertTrue(panel.wait_log("媒体列表：cr 回了 1 个媒体（更新 3 组）", LONG), panel.log())
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)
        self.assertEqual(log.count("媒体列表：cr 回了 1 个媒体（更新 3 组）"), 3, log)
        self.assertIn("指令已发送 cr data='GetMedia'", run_log(self.data))
        with open(self.tree_path, encoding="utf-8") as f:
            tree = json.load(f)
        for gid in ("g1", "g2"):
            content = node(tree, "Content", node(tree, "MediaGrid", node(tree, "W_" + gid)))
            self.assertEqual(texts_under(content), ["a.mp4"], gid)
        # The grid whose server refused shows the hint.
        content = node(tree, "Content", node(tree, "MediaGrid", node(tree, "W_d")))
        self.assertEqual(texts_under(content), ["点「刷新列表」获取媒体列表（运行时自动生成按钮）"])


if __name__ == "__main__":
    harness.enter_private_network()
    unittest.main()
