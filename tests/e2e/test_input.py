"""Scripted input (--input): a tap on the sample project's button, played through the window's
input path, runs the button's actions: its datagram reaches a fake device and the page changes."""
import copy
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

SAMPLE = os.path.join(HERE, "..", "..", "examples", "sample")
LONG = 15.0
WINDOW = (1920, 1200)  # headless window, the sample is designed for 1280 x 800


def nodes(tree):
    stack = [tree["root"]]
    while stack:
        n = stack.pop()
        yield n
        stack.extend(reversed(n["children"]))


class InputScriptTest(unittest.TestCase):
    def test_a_scripted_tap_on_the_sample_button_reaches_a_fake_device(self):
        device = harness.Fake("devices.py", "udp", "--silent")
        self.addCleanup(device.close)
        project, _ = editor.load_folder(SAMPLE)
        project = copy.deepcopy(project)
        project.setdefault("targets", []).append(
            {"id": "tapDev", "name": "tapDev", "proto": "udp", "ip": "127.0.0.1", "port": device.port})
        button = next(w for p in project["pages"] for w in p["widgets"] if w["id"] == "toSecond")
        button["actions"]["click"].insert(0, {"kind": "send", "target": "tapDev", "data": "TAP", "format": "ascii"})

        # The button's centre in window pixels (the design is stretched to the window per axis).
        sx, sy = WINDOW[0] / project["screenW"], WINDOW[1] / project["screenH"]
        x, y = (button["x"] + button["w"] / 2) * sx, (button["y"] + button["h"] / 2) * sy
        script = [
            {"at": 800, "type": "down", "id": 0, "x": x, "y": y},
            {"at": 850, "type": "move", "id": 0, "x": x + 2, "y": y},
            {"at": 900, "type": "up", "id": 0, "x": x + 2, "y": y},
            # A tap far from any button changes nothing.
            {"at": 1000, "type": "down", "id": 1, "x": 5, "y": WINDOW[1] - 5},
            {"at": 1050, "type": "up", "id": 1, "x": 5, "y": WINDOW[1] - 5},
        ]
        data = tempfile.mkdtemp(prefix="zv-input-")
        harness.store_project(data, project, os.path.join(SAMPLE, "assets"))
        tree_path = os.path.join(data, "tree.json")
        panel = harness.Panel(data_dir=data, dump_tree=tree_path, input_events=script)
        try:
            self.assertTrue(harness.wait_until(lambda: device.received_hex(), LONG), panel.log())
            self.assertTrue(harness.wait_until(lambda: harness.shown_page() == "second", LONG), panel.log())
        finally:
            rc, log = panel.stop()
        self.assertEqual(rc, 0, log)
        self.assertEqual(device.received_hex(), [b"TAP"])
        with open(tree_path, encoding="utf-8") as f:
            tree = json.load(f)
        second = [n for n in nodes(tree) if n["name"] == "Page_second"]
        self.assertTrue(second and second[0]["activeInHierarchy"])

    def test_a_broken_script_stops_the_panel_before_it_starts(self):
        data = tempfile.mkdtemp(prefix="zv-input-")
        panel = harness.Panel(data_dir=data, input_events=[{"at": 0, "type": "tap"}])
        rc = panel.wait_exit()
        self.assertEqual(rc, 2)
        self.assertIn("unknown type", panel.log())


if __name__ == "__main__":
    harness.enter_private_network()
    unittest.main()
