"""Echo views of the real panel against the fake PC agent: the view finds the agent by its id once
it has said hello, subscribes with the exact "sub" bytes, shows its pictures, turns a scripted
centre tap into a click, pauses and resumes on one socket when hidden and shown, stops for a
per-view "close" and for the global switch, reconnects after the agent drops it, and the
editor's "echo.req" gets its answers."""
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
import editor  # noqa: E402
import harness  # noqa: E402
from zvframe import Link  # noqa: E402

LONG = 20.0
AGENT_IP = "127.0.0.7"
SUB = '{"t":"sub","quality":60,"maxW":1920,"fps":30,"client":"ev"}'
CLICK = '{"t":"input","type":"click","u":0.50000,"v":0.50000,"btn":0}'


def button(wid, x, actions):
    return {"id": wid, "type": "button", "x": x, "y": 1000, "w": 160, "h": 80, "z": 1,
            "style": {"text": wid}, "actions": {"click": actions}}


def project(extra):
    view = {"id": "ev", "type": "echoview", "x": 100, "y": 100, "w": 800, "h": 500, "z": 1, "echoClient": "pc1"}
    return {"name": "echo", "screenW": 1920, "screenH": 1200, "startPage": "home",
            "pages": [{"id": "home", "name": "Home", "isHome": True, "widgets": [view] + extra}]}


def tap(at_ms, x, y, pointer=0):
    at = int(at_ms * harness.TIME_SCALE)
    return [{"at": at, "type": "down", "id": pointer, "x": x, "y": y},
            {"at": at + 50, "type": "up", "id": pointer, "x": x, "y": y}]


def echo_lines(agent, conn=None):
    """(connection, kind, text) of every frame the agent's echo server got."""
    out = []
    for r in agent.received():
        if not r.startswith("echo "):
            continue
        word = r.split(" ", 4)
        if conn is None or int(word[1]) == conn:
            out.append((int(word[1]), word[3], word[4]))
    return out


def link_lines(agent):
    return [json.loads(r.split(" ", 2)[2]) for r in agent.received() if r.startswith("link ")]


class EchoViewsTest(unittest.TestCase):
    def start(self, extra, script, *agent_args):
        data = tempfile.mkdtemp(prefix="zv-echo-views-")
        harness.store_project(data, project(extra))
        panel = harness.Panel(data_dir=data, input_events=script)
        self.addCleanup(panel.stop)
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), panel.log())
        agent = harness.Fake("echo_agent.py", "--host", AGENT_IP, "--port", "0", "--link", "127.0.0.1:24690",
                             "--id", "pc1", "--name", "展厅电脑", "--jpeg-tool", os.environ["ZV_MAKE_JPEGS"],
                             "--count", "4", "--size", "320x200", "--fps", "20", *agent_args)
        self.addCleanup(agent.close)
        return panel, agent

    def test_sub_tap_hide_show_and_close_for_one_view(self):
        extra = [button("hide", 1000, [{"kind": "setwidget", "swid": "ev", "swvis": -1}]),
                 button("show", 1200, [{"kind": "setwidget", "swid": "ev", "swvis": 1}]),
                 button("close", 1400, [{"kind": "echo", "echoWidget": "ev", "cmd": "close"}])]
        script = tap(8000, 500, 350) + tap(10000, 1080, 1040) + tap(12000, 1280, 1040) + tap(14000, 1480, 1040)
        panel, agent = self.start(extra, script)

        # Found by its id once it said hello; subscribed with exactly these bytes.
        self.assertTrue(harness.wait_until(lambda: echo_lines(agent), LONG), panel.log())
        self.assertEqual(echo_lines(agent)[0], (1, "1", SUB))
        self.assertIn({"t": "echo.cfg", "on": True, "quality": 60, "maxW": 1920, "fps": 30}, link_lines(agent))
        self.assertTrue(panel.wait_log("订阅成功 320x200 质量60", LONG), panel.log())

        # The centre tap, the pause and the resume, all on the first connection.
        self.assertTrue(harness.wait_until(lambda: any(t == CLICK for _, _, t in echo_lines(agent)), LONG),
                        panel.log())
        self.assertTrue(harness.wait_until(
            lambda: [t for _, _, t in echo_lines(agent)][-1:] == [SUB] and
            '{"t":"unsub"}' in [t for _, _, t in echo_lines(agent)], LONG), panel.log())
        texts = [t for _, _, t in echo_lines(agent)]
        self.assertEqual([t for t in texts if not t.startswith('{"t":"input"')], [SUB, '{"t":"unsub"}', SUB])
        self.assertEqual({c for c, _, _ in echo_lines(agent)}, {1})
        self.assertTrue(panel.wait_log("回显：控件不可见 ⇒ 暂停订阅（连接保留）（ev）", LONG))

        # "close" for the view: the stream ends, the peers hear of it, and no new connection comes.
        self.assertTrue(harness.wait_until(lambda: agent.lines("GONE 1"), LONG), panel.log())
        self.assertIn({"t": "echo.cmd", "on": False, "widget": "ev", "quality": 60, "fps": 30}, link_lines(agent))
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)
        self.assertEqual(agent.lines("CONN"), ["CONN 1"])

    def test_global_switch_and_reconnect(self):
        extra = [button("off", 1000, [{"kind": "echo", "cmd": "close"}]),
                 button("on", 1200, [{"kind": "echo", "cmd": "open"}])]
        script = tap(9000, 1080, 1040) + tap(11000, 1280, 1040)
        panel, agent = self.start(extra, script, "--after", "10", "--then", "close")
        # The agent drops each connection after 10 pictures: the stream comes back.
        self.assertTrue(harness.wait_until(lambda: agent.lines("CONN 2"), LONG), panel.log())
        # Switched off: the stream ends and stays down until switched on again.
        self.assertTrue(panel.wait_log("回显画面 -> 关", LONG), panel.log())
        n = len(agent.lines("CONN"))
        self.assertTrue(panel.wait_log("回显画面 -> 开", LONG), panel.log())
        self.assertTrue(harness.wait_until(lambda: len(agent.lines("CONN")) > n, LONG), panel.log())
        self.assertIn({"t": "echo.cmd", "on": False, "quality": 60, "fps": 30}, link_lines(agent))
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)

    def test_keyboard_types_deletes_and_returns(self):
        extra = [{"id": "kb", "type": "keyboard", "echoWidget": "ev", "x": 1000, "y": 700, "w": 100, "h": 100,
                  "z": 1}]

        def at(ms):
            return int(ms * harness.TIME_SCALE)

        script = tap(8000, 1050, 750) + [
            {"at": at(9000), "type": "keydown", "key": "h"}, {"at": at(9050), "type": "keyup", "key": "h"},
            {"at": at(9300), "type": "commit", "text": "你好"},
            {"at": at(9600), "type": "keydown", "key": "Backspace"},
            {"at": at(9650), "type": "keyup", "key": "Backspace"},
            {"at": at(9900), "type": "keydown", "key": "Return"}, {"at": at(9950), "type": "keyup", "key": "Return"}]
        panel, agent = self.start(extra, script)
        typed = ['{"t":"input","type":"text","s":"h"}', '{"t":"input","type":"text","s":"你好"}',
                 '{"t":"input","type":"key","vk":8,"down":true}', '{"t":"input","type":"key","vk":8,"down":false}',
                 '{"t":"input","type":"key","vk":13,"down":true}', '{"t":"input","type":"key","vk":13,"down":false}']

        def keys():
            return [t for _, _, t in echo_lines(agent) if '"type":"text"' in t or '"type":"key"' in t]
        self.assertTrue(harness.wait_until(lambda: len(keys()) >= len(typed), LONG), panel.log())
        self.assertEqual(keys(), typed)
        self.assertTrue(panel.wait_log("键盘弹出", LONG), panel.log())
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)

    def test_echo_req_answers(self):
        panel, agent = self.start([], [])
        self.assertTrue(harness.wait_until(lambda: agent.lines("LINK ready"), LONG), panel.log())
        missing = "未指定回显目标（请在编辑器为回显控件选择被控端或填写 IP）"
        cases = [("a b", False, "回显目标无效：a b"), (":5000", False, "回显目标无效：:5000"),
                 ("local", False, missing), ("", False, missing),
                 (AGENT_IP + ":70000", True, None), ("pc1", True, None)]
        with Link("127.0.0.1", 24690, 5) as ed:
            self.assertIsNotNone(editor.hello(ed, name="编辑器"))
            for target, on, note in cases:
                with self.subTest(target=target):
                    info = ed.request({"t": "echo.req", "target": target}, "echo.info", LONG)
                    self.assertEqual(info["on"], on, info)
                    self.assertEqual(info.get("note"), note, info)
                    if on:
                        # The agent at that address announced its own echo port.
                        self.assertEqual((info["host"], info["port"]), (AGENT_IP, agent.port), info)
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)


if __name__ == "__main__":
    harness.enter_private_network()
    unittest.main()
