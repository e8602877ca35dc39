"""The roads through the whole panel: a button's click from a link event reaching TCP and UDP
devices, changing the page and other widgets, and its device's reply shown on bound labels; polled
toggles showing their device's state; pushed states shown and relayed; and a refused upload that
leaves the stored project in place across a restart."""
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
from zvframe import Link  # noqa: E402

LONG = 15.0  # generous deadline for anything that crosses the panel's frame loop and workers


def project(pages, targets=(), name="路测工程", start="home"):
    return {"id": "road", "name": name, "screenW": 1280, "screenH": 800, "startPage": start,
            "pages": list(pages), "targets": list(targets), "cmdSets": [], "assets": []}


def page(pid, widgets, home=False):
    return {"id": pid, "name": pid, "isHome": home, "bg": {"type": "color", "color": "#12161C"},
            "widgets": list(widgets)}


def label(wid, text, y=40):
    return {"id": wid, "type": "label", "x": 40, "y": y, "w": 400, "h": 50, "z": 1,
            "style": {"text": text, "fontSize": 24}}


def target(tid, proto, port):
    return {"id": tid, "name": tid, "proto": proto, "ip": "127.0.0.1", "port": port}


def probe_button(y=700):
    """A button whose click sends one datagram to the probe target: once the datagram arrives,
    every hand-off queued for the UI thread before the click's "evt" has run."""
    return {"id": "probe", "type": "button", "name": "probe", "x": 1000, "y": y, "w": 200, "h": 60,
            "actions": {"click": [{"kind": "send", "target": "probeDev", "data": "{value}"}]}}


nodes = harness.tree_nodes


def node(tree, name):
    found = [n for n in nodes(tree) if n["name"] == name]
    return found[0] if found else None


def texts_under(n):
    out = []
    for m in nodes({"root": n}):
        out += [c["text"] for c in m["components"] if "text" in c]
    return out


def image_colors(n):
    return [c["color"] for c in n["components"] if c["kind"] == "Image" and "color" in c]


class RoadTest(unittest.TestCase):
    """One panel per test with a tree dump written when it stops."""

    def setUp(self):
        out = tempfile.mkdtemp(prefix="zv-road-")
        self.tree_path = os.path.join(out, "tree.json")
        self.panel = harness.Panel(dump_tree=self.tree_path)
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), "control port never opened")
        self.zel = os.path.join(self.panel.data_dir, "Zelvane")
        self.stopped = False

    def tearDown(self):
        if not self.stopped:
            self.stop_panel()

    def stop_panel(self):
        rc, log = self.panel.stop()
        self.stopped = True
        self.assertEqual(rc, 0, log)
        self.assertNotIn("AddressSanitizer", log)
        return log

    def tree(self):
        """Stops the panel and returns the tree it wrote."""
        self.stop_panel()
        with open(self.tree_path, encoding="utf-8") as f:
            return json.load(f)

    def fake(self, *args):
        f = harness.Fake("devices.py", *args)
        self.addCleanup(f.close)
        return f

    def connect(self, name="路测", hello=True):
        link = Link("127.0.0.1", 24690, 5)
        self.addCleanup(link.close)
        if hello:
            self.assertIsNotNone(editor.hello(link, name=name), "no welcome")
        return link

    def upload(self, proj):
        link = self.connect("编辑器")
        link.send_json({"t": "proj.put", "project": proj})
        reply = link.wait_any(("proj.ok", "proj.err"), LONG)
        self.assertEqual(reply and reply["t"], "proj.ok", reply)
        return link

    def probe_target(self):
        self.probe = self.fake("udp", "--silent")
        return target("probeDev", "udp", self.probe.port)

    def drain_ui_queue(self, link, mark):
        """Sends a click on the probe button and waits until its datagram arrives."""
        link.send_json({"t": "evt", "ctl": "probe", "ev": "click", "val": mark})
        self.assertTrue(harness.wait_until(lambda: mark.encode() in self.probe.received_hex(), LONG),
                        self.panel.log())

    def shown_page(self):
        return harness.shown_page()


class ButtonRoadTest(RoadTest):
    def test_link_click_sends_to_devices_and_goes_to_page(self):
        tcp = self.fake("tcp", "--reply", "4f4b0d")
        udp = self.fake("udp", "--reply", "4f4b")
        fire = {"id": "fire", "type": "button", "name": "开机", "x": 40, "y": 200, "w": 240, "h": 72,
                "style": {"text": "开机"},
                "actions": {
                    "click": [
                        {"kind": "send", "target": "tcpDev", "data": "PWR {value}\r\n", "format": "ascii"},
                        {"kind": "send", "target": "udpDev", "data": "AA {v} 55", "format": "hex"},
                        {"kind": "goto", "page": "second"},
                    ],
                    # Events named "echo." belong to echo views: a link peer's one is ignored.
                    "echo.tap": [{"kind": "send", "target": "tcpDev", "data": "ECHO", "format": "ascii"}],
                }}
        proj = project([page("home", [label("homeTitle", "首页标题"), fire], home=True),
                        page("second", [label("secondTitle", "第二页标题")])],
                       [target("tcpDev", "tcp", tcp.port), target("udpDev", "udp", udp.port)])
        link = self.upload(proj)
        self.assertTrue(harness.wait_until(lambda: self.shown_page() == "home", LONG))

        link.send_json({"t": "evt", "ctl": "fire", "ev": "echo.tap", "val": ""})
        link.send_json({"t": "evt", "ctl": "fire", "ev": "click", "val": "0C"})
        self.assertTrue(harness.wait_until(lambda: tcp.received_hex() and udp.received_hex(), LONG),
                        (tcp.received(), udp.received(), self.panel.log()))
        self.assertEqual(tcp.received_hex(), [b"PWR 0C\r\n"])
        self.assertEqual(udp.received_hex(), [bytes([0xAA, 0x0C, 0x55])])
        self.assertTrue(harness.wait_until(lambda: self.shown_page() == "second", LONG), self.panel.log())

        tree = self.tree()
        second, home = node(tree, "Page_second"), node(tree, "Page_home")
        self.assertIsNotNone(second)
        self.assertTrue(second["activeInHierarchy"])
        self.assertTrue(home is None or not home["activeInHierarchy"])
        self.assertIn("第二页标题", texts_under(second))
        self.assertNotIn(b"ECHO", b"".join(tcp.received_hex()))


    def test_reply_to_a_click_reaches_bound_read_labels(self):
        tcp = self.fake("tcp", "--reply", b"VOL=35\r".hex())
        cases = [  # label id, its text, its read key, shown text
            ("volKey", "音量 {value}", "VOL=", "音量 35"),
            ("volRaw", "原始", "", "VOL=35"),
        ]
        widgets = [probe_button(), {
            "id": "ask", "type": "button", "x": 40, "y": 300, "w": 200, "h": 60,
            "actions": {"click": [{"kind": "send", "target": "vol", "data": "VOL?\r"}]}}]
        for i, (wid, text, key, _) in enumerate(cases):
            lb = label(wid, text, 40 + 60 * i)
            lb["name"] = wid
            lb["bind"] = {"enable": True, "source": "vol", "use": "read", "readKey": key}
            widgets.append(lb)
        link = self.upload(project([page("home", widgets, home=True)],
                                   [target("vol", "tcp", tcp.port), self.probe_target()]))
        link.send_json({"t": "evt", "ctl": "ask", "ev": "click", "val": ""})
        self.assertTrue(self.panel.wait_log("数据读取 " + cases[-1][0], LONG), self.panel.log())
        self.drain_ui_queue(link, "asked")
        self.assertEqual(tcp.received_hex(), [b"VOL?\r"])

        tree = self.tree()
        for wid, _, _, shown in cases:
            with self.subTest(wid):
                self.assertIn(shown, texts_under(node(tree, "W_" + wid)))


    def test_setwidget_overrides_survive_a_page_change(self):
        shown = label("shownLbl", "原本显示", 40)
        hidden = dict(label("hiddenLbl", "原本隐藏", 100), visible=False)
        locked = {"id": "lockedBtn", "type": "button", "x": 40, "y": 400, "w": 200, "h": 60,
                  "style": {"text": "被禁用"}}
        switcher = {"id": "switcher", "type": "button", "x": 40, "y": 200, "w": 200, "h": 60, "actions": {"click": [
            {"kind": "setwidget", "swid": "shownLbl", "swvis": -1},
            {"kind": "setwidget", "swid": "hiddenLbl", "swvis": 1},
            {"kind": "setwidget", "swid": "lockedBtn", "swen": -1},
            {"kind": "goto", "page": "second"}]}}
        back = {"id": "back", "type": "button", "x": 40, "y": 200, "w": 200, "h": 60,
                "actions": {"click": [{"kind": "goto", "page": "home"}]}}
        link = self.upload(project([page("home", [shown, hidden, locked, switcher, probe_button()], home=True),
                                    page("second", [back])], [self.probe_target()]))
        link.send_json({"t": "evt", "ctl": "switcher", "ev": "click", "val": ""})
        self.assertTrue(harness.wait_until(lambda: self.shown_page() == "second", LONG), self.panel.log())
        link.send_json({"t": "evt", "ctl": "back", "ev": "click", "val": ""})
        self.assertTrue(harness.wait_until(lambda: self.shown_page() == "home", LONG), self.panel.log())
        self.drain_ui_queue(link, "switched")

        tree = self.tree()
        for wid, active in (("shownLbl", False), ("hiddenLbl", True), ("lockedBtn", True)):
            with self.subTest(wid):
                self.assertEqual(node(tree, "W_" + wid)["active"], active)
        groups = [c for c in node(tree, "W_lockedBtn")["components"] if "interactable" in c]
        self.assertTrue(groups and not any(g["interactable"] for g in groups), groups)


class PollRoadTest(RoadTest):
    ON, OFF = [0.0, 1.0, 0.0, 1.0], [1.0, 0.0, 0.0, 1.0]

    def test_polled_toggles_follow_their_devices(self):
        cases = [  # toggle id, device arguments, shown on
            ("says_on", ("--reply", b"PWR=ON\r".hex()), True),
            ("says_off", ("--reply", b"PWR=OFF\r".hex()), False),
            ("silent", ("--silent",), False),
        ]
        devices, widgets, targets = {}, [probe_button()], [self.probe_target()]
        for i, (wid, args, _) in enumerate(cases):
            devices[wid] = self.fake("tcp", *args)
            targets.append(target("t_" + wid, "tcp", devices[wid].port))
            widgets.append({
                "id": wid, "name": wid, "type": "toggle", "x": 40, "y": 40 + 100 * i, "w": 120, "h": 60,
                "style": {"text": "未知", "onColor": "#00FF00", "offColor": "#FF0000"},
                "bind": {"enable": True, "source": "t_" + wid, "mode": "contains", "value": "=ON",
                         "pollCmd": "PWR?\r", "pollMs": 1000,
                         "onTrue": {"text": "开"}, "onFalse": {"text": "关"}}})
        link = self.upload(project([page("home", widgets, home=True)], targets))
        # Replies are matched (and their looks queued) when the match is logged; a silent device's
        # off look is queued just before the poll that follows the unanswered one.
        for line in ("状态回读 says_on  命中", "状态回读 says_off  未命中"):
            self.assertTrue(self.panel.wait_log(line, LONG), self.panel.log())
        self.assertTrue(harness.wait_until(lambda: len(devices["silent"].received_hex()) >= 2, LONG),
                        devices["silent"].received())
        self.drain_ui_queue(link, "polled")
        for d in devices.values():
            self.assertEqual(set(d.received_hex()), {b"PWR?\r"})

        tree = self.tree()
        for wid, _, on in cases:
            with self.subTest(wid):
                n = node(tree, "W_" + wid)
                self.assertIsNotNone(n, "toggle not built")
                self.assertIn("开" if on else "关", texts_under(n))
                self.assertIn(self.ON if on else self.OFF, image_colors(n))


class PushRoadTest(RoadTest):
    def test_pushed_states_are_shown_and_relayed(self):
        toggle = {"id": "pushTog", "type": "toggle", "x": 40, "y": 200, "w": 120, "h": 60,
                  "style": {"onColor": "#00FF00", "offColor": "#FF0000"}}
        widgets = [label("stateLbl", "旧状态", 40), label("readLbl", "旧读数", 120), toggle, probe_button()]
        self.upload(project([page("home", widgets, home=True)], [self.probe_target()]))
        self.assertTrue(harness.wait_until(lambda: self.shown_page() == "home", LONG))
        pusher = self.connect("推送端")
        watcher = self.connect("观察端")
        stranger = self.connect(hello=False)  # never said hello: gets no relays
        cases = [
            ({"t": "state.push", "ctl": "stateLbl", "on": True, "text": "已开启", "fill": "#00FF00"},
             {"t": "state", "ctl": "stateLbl", "on": True, "text": "已开启", "fill": "#00FF00"}),
            ({"t": "state.push", "ctl": "readLbl", "read": True, "text": "42.5", "hasVal": True, "value": 42.5},
             {"t": "state", "ctl": "readLbl", "on": False, "read": True, "hasVal": True, "value": 42.5,
              "text": "42.5"}),
            ({"t": "state.push", "ctl": "pushTog", "on": True}, {"t": "state", "ctl": "pushTog", "on": True}),
        ]
        for push, relayed in cases:
            with self.subTest(push["ctl"]):
                pusher.send_json(push)
                for peer in (watcher, pusher):
                    self.assertEqual(peer.wait("state", LONG, lambda m: m.get("ctl") == push["ctl"]), relayed)
        ack = stranger.request({"t": "hb", "ts": 7}, "hb.ack", LONG)
        self.assertIsNotNone(ack)
        self.assertIsNone(stranger.wait("state", 0.2))
        self.drain_ui_queue(pusher, "pushed")

        tree = self.tree()
        self.assertIn("已开启", texts_under(node(tree, "W_stateLbl")))
        self.assertIn("42.5", texts_under(node(tree, "W_readLbl")))
        self.assertIn(PollRoadTest.ON, image_colors(node(tree, "W_pushTog")))


    def test_pushed_span_is_the_range_of_a_percent_send(self):
        level = self.fake("udp", "--silent")
        slider = {"id": "lvl", "type": "slider", "x": 40, "y": 300, "w": 400, "h": 40,
                  "style": {"min": 0, "max": 100, "valueLabel": False},
                  "actions": {"change": [{"kind": "send", "target": "level", "data": "L{value}",
                                          "valuePercent": True}]}}
        link = self.upload(project([page("home", [slider], home=True)], [target("level", "udp", level.port)]))
        link.send_json({"t": "state.push", "ctl": "lvl", "read": True, "hasSpan": True, "span": 200})
        self.assertIsNotNone(link.wait("state", LONG, lambda m: m.get("ctl") == "lvl"))
        link.send_json({"t": "evt", "ctl": "lvl", "ev": "change", "val": "100"})
        self.assertTrue(harness.wait_until(lambda: level.received_hex(), LONG), self.panel.log())
        # 100 of the pushed range 0..200, not of the designed 0..100.
        self.assertEqual(level.received_hex(), [b"L50"])


class RefusedUploadTest(RoadTest):
    def test_malformed_widget_list_is_refused_and_old_project_stays(self):
        good = project([page("home", [label("oldTitle", "旧工程首页")], home=True)], name="旧工程")
        keeper = self.upload(good)
        stored = os.path.join(self.zel, "project.json")
        self.assertTrue(harness.wait_until(lambda: os.path.exists(stored), LONG))
        with open(stored, "rb") as f:
            before = f.read()
        bad_widget_lists = [
            ("null element", [None]),
            ("number element", [5]),
            ("null action", [{"id": "b", "actions": {"click": [None]}}]),
            ("int out of range", [{"id": "b", "z": 3000000000}]),
        ]
        for name, widgets in bad_widget_lists:
            with self.subTest(name):
                bad = self.connect("坏编辑器")
                bad.send_json({"t": "proj.put", "project": project(
                    [page("newHome", [label("newTitle", "新工程首页")] + widgets, home=True)],
                    name="坏工程", start="newHome")})
                self.assertTrue(bad.is_closed_by_peer(LONG), "link not dropped")
                self.assertIsNone(bad.wait_any(("proj.ok", "proj.err"), 0))
                with open(stored, "rb") as f:
                    self.assertEqual(f.read(), before)
                self.assertIsNotNone(keeper.request({"t": "hb", "ts": 1}, "hb.ack", LONG))
        self.assertEqual(self.shown_page(), "home")
        d = keeper.request({"t": "proj.get"}, "proj.data", LONG)
        self.assertEqual(d["project"], good)
        self.assertNotIn("工程已保存: 坏工程", self.panel.log())
        self.stop_panel()

        # A restart on the same data folder shows the old start page.
        out = tempfile.mkdtemp(prefix="zv-road-")
        self.tree_path = os.path.join(out, "tree.json")
        self.panel = harness.Panel(data_dir=self.panel.data_dir, dump_tree=self.tree_path)
        self.stopped = False
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), LONG), "control port never opened")
        self.assertTrue(self.panel.wait_log("已载入本机工程: 旧工程", LONG), self.panel.log())
        self.assertTrue(harness.wait_until(lambda: self.shown_page() == "home", LONG))
        tree = self.tree()
        home = node(tree, "Page_home")
        self.assertIsNotNone(home)
        self.assertIn("旧工程首页", texts_under(home))
        self.assertIsNone(node(tree, "Page_newHome"))


if __name__ == "__main__":
    harness.enter_private_network()
    unittest.main()
