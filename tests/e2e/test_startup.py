"""Start-up of the real panel: the empty state, the data folder, the control port, clean stops."""
import json
import os
import socket
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402


def png_size_and_pixel_count(path):
    """Width and height from a PNG's header (enough to know a real frame was written)."""
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", head[16:24])


class StartupTest(unittest.TestCase):
    def test_empty_state_folder_and_port(self):
        out = tempfile.mkdtemp(prefix="zv-shot-")
        shot = os.path.join(out, "s.png")
        tree = os.path.join(out, "t.json")
        panel = harness.Panel(exit_after=3, screenshot=shot, dump_tree=tree)
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), "control port never opened")
        rc = panel.wait_exit()
        log = panel.log()
        self.assertEqual(rc, 0, log)
        zel = os.path.join(panel.data_dir, "Zelvane")
        self.assertTrue(os.path.isdir(os.path.join(zel, "assets")))
        with open(os.path.join(zel, "settings.json"), encoding="utf-8") as f:
            settings = json.load(f)
        self.assertEqual(settings, {"lastPage": "", "echoView": True})
        self.assertEqual(os.stat(os.path.join(zel, "settings.json")).st_mode & 0o777, 0o600)
        self.assertIn("本机暂无工程，等待编辑器上传…", log)
        self.assertEqual(png_size_and_pixel_count(shot), (1920, 1200))
        with open(tree, encoding="utf-8") as f:
            dump = f.read()
        for text in ("Zelvane中控系统", "等待上传项目....", "运行宿主就绪，等待编辑器上传工程"):
            self.assertIn(text, dump)

    def test_malformed_stored_project_keeps_the_empty_state(self):
        data = tempfile.mkdtemp(prefix="zv-e2e-")
        os.makedirs(os.path.join(data, "Zelvane"))
        with open(os.path.join(data, "Zelvane", "project.json"), "w", encoding="utf-8") as f:
            f.write('{"name": "坏的", "pages": [null]}')
        tree = os.path.join(data, "t.json")
        panel = harness.Panel(data_dir=data, exit_after=2, dump_tree=tree)
        rc = panel.wait_exit()
        log = panel.log()
        self.assertEqual(rc, 0, log)
        self.assertIn("载入本机工程失败: ", log)
        with open(tree, encoding="utf-8") as f:
            dump = f.read()
        self.assertIn("等待上传项目....", dump)
        self.assertNotIn('"Page_', dump)

    def test_taken_port_shows_failure_status(self):
        blocker = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        # Earlier runs may leave the port in TIME_WAIT; a listening blocker still excludes the panel.
        blocker.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        blocker.bind(("0.0.0.0", 24690))
        blocker.listen(1)
        try:
            out = tempfile.mkdtemp(prefix="zv-shot-")
            tree = os.path.join(out, "t.json")
            panel = harness.Panel(exit_after=2, dump_tree=tree)
            rc = panel.wait_exit()
            self.assertEqual(rc, 0, panel.log())
            with open(tree, encoding="utf-8") as f:
                self.assertIn("运行宿主启动失败：控制端口被占用", f.read())
        finally:
            blocker.close()

    def test_sigterm_stops_cleanly_and_saves_settings(self):
        panel = harness.Panel()
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10))
        self.assertFalse(os.path.exists(os.path.join(panel.data_dir, "Zelvane", "settings.json")))
        rc, log = panel.stop()
        self.assertEqual(rc, 0, log)
        self.assertIn("运行宿主已停止", log)
        self.assertTrue(os.path.exists(os.path.join(panel.data_dir, "Zelvane", "settings.json")))


if __name__ == "__main__":
    harness.enter_private_network()
    unittest.main()
