"""The media-player panels in the real binary against the fake Vexlo and Qzora servers: a stored
project's panel boots and lists its files, a scripted tap on a card plays it, the control bar's
buttons and track command the owner, a label follows it, link events run media actions and name
fallbacks, and the failures show their status texts."""
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
import harness  # noqa: E402
import editor  # noqa: E402
from media_servers import MediaServer  # noqa: E402
from zvframe import Link  # noqa: E402

LONG = 15.0
SCALE = 1.5  # the headless window is 1920 x 1200, the projects 1280 x 800

nodes = harness.tree_nodes


def project(widgets):
    return {"id": "media", "name": "播控", "screenW": 1280, "screenH": 800, "startPage": "home",
            "pages": [{"id": "home", "name": "home", "isHome": True, "widgets": widgets}],
            "targets": [], "cmdSets": [], "assets": []}


def node(tree, name, under=None):
    for n in nodes({"root": under} if under else tree):
        if n["name"] == name:
            return n
    return None


def texts_under(n):
    out = []
    for m in nodes({"root": n}):
        out += [c["text"] for c in m["components"] if "text" in c]
    return out


def at(x, y):
    """A design point as window pixels."""
    return x * SCALE, y * SCALE


def tap(t, x, y, pid=0):
    wx, wy = at(x, y)
    return [{"at": t, "type": "down", "id": pid, "x": wx, "y": wy},
            {"at": t + 40, "type": "up", "id": pid, "x": wx, "y": wy}]


class MediaPanelsTest(unittest.TestCase):
    def setUp(self):
        self.vexlo = MediaServer("vexlo").start()
        self.qzora = MediaServer("qzora").start()
        self.addCleanup(self.vexlo.stop)
        self.addCleanup(self.qzora.stop)
        self.data = tempfile.mkdtemp(prefix="zv-media-")
        self.tree_path = os.path.join(self.data, "tree.json")

    def run_panel(self, widgets, script=None):
        harness.store_project(self.data, project(widgets))
        panel = harness.Panel(data_dir=self.data, dump_tree=self.tree_path, input_events=script)
        self.addCleanup(lambda: panel.proc.poll() is None and panel.stop())
        return panel

    def stop(self, panel):
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)
        with open(self.tree_path, encoding="utf-8") as f:
            return json.load(f), log

    def test_a_vexlo_panel_lists_plays_and_follows(self):
        v = self.vexlo
        panel_w = {"id": "vx", "type": "vexlo", "x": 40, "y": 40, "w": 600, "h": 400, "z": 1,
                   "vxIp": v.host, "vxPort": v.port, "vxW": 2, "style": {"fontSize": 18}}
        bar = {"id": "bar", "type": "vxctl", "x": 40, "y": 480, "w": 800, "h": 200, "z": 1, "vxOw": "vx"}
        follow = {"id": "lbl", "type": "label", "x": 700, "y": 40, "w": 500, "h": 60, "z": 1, "vxOw": "vx",
                  "style": {"text": "{media} {dur}"}}
        nxt = {"id": "nxt", "type": "button", "x": 700, "y": 120, "w": 200, "h": 60, "z": 1,
               "actions": {"click": [{"kind": "vxctl", "vxOw2": "vx", "vxAct": "next"}]}}
        # Card 0: grid inset 8 at the left and 8 + 70.572 at the top, then a margin of 40.
        card = (40 + 8 + 40 + 88, 40 + 8 + 70.572 + 70)
        pause = (40 + 800 * 0.06, 480 + 200 * (1 - 0.565))
        track_y = 480 + 200 * (1 - 0.8515)
        ty = track_y * SCALE
        script = tap(2500, *card) + tap(2700, *pause) + [
            {"at": 2900, "type": "down", "id": 0, "x": 200 * SCALE, "y": ty},
            {"at": 2950, "type": "move", "id": 0, "x": 300 * SCALE, "y": ty},
            {"at": 3000, "type": "move", "id": 0, "x": 400 * SCALE, "y": ty},
            {"at": 3050, "type": "up", "id": 0, "x": 400 * SCALE, "y": ty},
        ]
        panel = self.run_panel([panel_w, bar, follow, nxt], script)
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), panel.log())
        self.assertTrue(v.wait_request("/api/media", LONG), panel.log())
        self.assertTrue(v.wait_request("/api/play", LONG), panel.log())
        play = v.requests("/api/play")[0]
        self.assertEqual(play["body"], json.dumps({"win": 2, "rel": "video/开场.mp4"}, ensure_ascii=False,
                                                  separators=(",", ":")))
        self.assertTrue(harness.wait_until(lambda: len(v.requests("/api/playctl")) >= 3, LONG), panel.log())
        acts = [json.loads(r["body"])["act"] for r in v.requests("/api/playctl")]
        self.assertIn("pause", acts)
        self.assertTrue(any(a.startswith("seek:") for a in acts), acts)
        # The release sends the last position again; a drag of 100 ms sends at most two during it.
        self.assertLessEqual(len([a for a in acts if a.startswith("seek:")]), 3, acts)

        with Link("127.0.0.1", 24690, 5) as link:
            self.assertIsNotNone(editor.hello(link, name="编辑器"))
            link.send_json({"t": "evt", "ctl": "nxt", "ev": "click", "val": ""})
            self.assertTrue(harness.wait_until(
                lambda: any(json.loads(r["body"])["act"] == "next" for r in v.requests("/api/playctl")), LONG))
        # The panel's window is the one every request addresses.
        self.assertTrue(all(json.loads(r["body"])["win"] == 2 for r in v.requests("/api/playctl")))
        # Polls of the owner every second, by the all-panels poll and the bar.
        self.assertTrue(harness.wait_until(lambda: len(v.requests("/api/pad/state")) >= 4, LONG))

        tree, log = self.stop(panel)
        self.assertNotIn("AddressSanitizer", log)
        vxn = node(tree, "W_vx")
        content = node(tree, "Content", node(tree, "vxgrid", vxn))
        self.assertEqual([c["name"] for c in content["children"]], ["Cell0", "Cell1", "Cell2"])
        self.assertIn("开场.mp4", texts_under(content))
        barn = node(tree, "W_bar")
        bar_texts = texts_under(barn)
        self.assertIn("当前播放：开场.mp4", bar_texts)
        self.assertIn("音量 + 60%", bar_texts)
        self.assertTrue(any(t.endswith(" / 4:00") for t in bar_texts), bar_texts)
        self.assertIn("开场.mp4 4:00", texts_under(node(tree, "W_lbl")))

    def test_failures_show_their_status_and_qzora_gets_qzora_requests(self):
        q = self.qzora
        q.route("/api/libraries", {"status": 500, "body": "x" * 200000})
        loop = {"id": "lo", "type": "vexlo", "x": 0, "y": 0, "w": 600, "h": 300, "z": 1, "vxIp": "127.0.0.1"}
        qzp = {"id": "qz", "type": "qzora", "x": 0, "y": 320, "w": 600, "h": 300, "z": 1,
               "qzIp": q.host, "qzPort": q.port}
        seek = {"id": "sl", "type": "slider", "x": 700, "y": 40, "w": 400, "h": 40, "z": 1, "vxOw": "qz"}
        named = {"id": "mute", "type": "button", "name": "静音", "x": 700, "y": 120, "w": 200, "h": 60, "z": 1,
                 "vxOw": "qz"}
        panel = self.run_panel([loop, qzp, seek, named])
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), panel.log())
        self.assertTrue(q.wait_request("/api/libraries", LONG), panel.log())
        with Link("127.0.0.1", 24690, 5) as link:
            self.assertIsNotNone(editor.hello(link, name="编辑器"))
            link.send_json({"t": "evt", "ctl": "sl", "ev": "change", "val": "50"})
            link.send_json({"t": "evt", "ctl": "mute", "ev": "click", "val": ""})
            self.assertTrue(q.wait_request("/api/cmd", LONG, count=2), panel.log())
        cmds = sorted(r["query"] for r in q.requests("/api/cmd"))
        self.assertEqual(cmds, ["cmd=mute", "cmd=seek+40.0"])
        # A second boot after 2 s; its failure is shown before the panel stops.
        self.assertTrue(q.wait_request("/api/libraries", LONG, count=2), panel.log())
        self.assertTrue(harness.wait_until(lambda: panel.log().count("连接失败：") >= 2, LONG), panel.log())
        tree, log = self.stop(panel)
        status = [t for t in texts_under(node(tree, "W_qz")) if t.startswith("连接失败：")]
        self.assertEqual(len(status), 1, texts_under(node(tree, "W_qz")))
        self.assertIn("地址是 http://127.0.0.1:8080\n127.0.0.1 在平板上指向平板自己，请填电脑的局域网 IP",
                      texts_under(node(tree, "W_lo")))
        self.assertEqual(self.vexlo.records(), [])


if __name__ == "__main__":
    harness.enter_private_network()
    unittest.main()
