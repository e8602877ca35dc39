"""The panel under load and faults: a device slower than its poll period stays on, clicks are
never queued behind polls of dead devices, a name server that never answers costs no threads,
16 MiB replies cost bounded memory, and SIGTERM ends the panel at once whatever is in flight."""
import json
import os
import socket
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fakes"))
import harness  # noqa: E402
import editor  # noqa: E402
from zvframe import Link  # noqa: E402

LONG = 15.0  # generous deadline for anything that crosses the panel's frame loop and workers


def project(widgets, targets, name="负载工程"):
    return {"id": "load", "name": name, "screenW": 1280, "screenH": 800, "startPage": "home",
            "pages": [{"id": "home", "name": "home", "isHome": True, "widgets": list(widgets)}],
            "targets": list(targets), "cmdSets": [], "assets": []}


def target(tid, proto, ip, port):
    return {"id": tid, "name": tid, "proto": proto, "ip": ip, "port": port}


def toggle(wid, source, y=40, **bind):
    b = {"enable": True, "source": source, "mode": "contains", "value": "ON", "pollCmd": "Q?\r", "pollMs": 200,
         "onTrue": {"text": "开"}, "onFalse": {"text": "关"}}
    b.update(bind)
    return {"id": wid, "name": wid, "type": "toggle", "x": 40, "y": y % 760, "w": 120, "h": 40,
            "style": {"text": "未知", "onColor": "#00FF00", "offColor": "#FF0000"}, "bind": b}


def button(wid, actions, y=700):
    return {"id": wid, "type": "button", "name": wid, "x": 1000, "y": y, "w": 200, "h": 60,
            "actions": {"click": actions}}


def texts_under(tree, name):
    for n in harness.tree_nodes(tree):
        if n["name"] == name:
            return [c["text"] for m in harness.tree_nodes({"root": n}) for c in m["components"] if "text" in c]
    return None


class Recorder:
    """In-test peers whose events share one clock: a TCP device that accepts and never answers,
    and a UDP device that notes each datagram."""

    def __init__(self):
        self.events = []  # (monotonic time, kind, payload)
        self.lock = threading.Lock()
        self.tcp = socket.socket()
        self.tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.tcp.bind(("127.0.0.1", 0))
        self.tcp.listen(512)
        self.udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.udp.bind(("127.0.0.1", 0))
        self.held = []
        for fn in (self._accept, self._receive):
            threading.Thread(target=fn, daemon=True).start()

    def note(self, kind, payload=b""):
        with self.lock:
            self.events.append((time.monotonic(), kind, payload))

    def _accept(self):
        while True:
            try:
                conn, _ = self.tcp.accept()
            except OSError:
                return
            self.note("poll")
            self.held.append(conn)  # never answered; the panel gives up after 400 ms
            if len(self.held) > 256:
                self.held.pop(0).close()

    def _receive(self):
        while True:
            try:
                data, _ = self.udp.recvfrom(65535)
            except OSError:
                return
            self.note("click", data)

    def snapshot(self):
        with self.lock:
            return list(self.events)

    def close(self):
        self.tcp.close()
        self.udp.close()
        for c in self.held:
            c.close()


class SilentDns:
    """A name server on 127.0.0.1:53 that notes every query and never answers."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 53))
        self.names = []
        self.lock = threading.Lock()
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        while True:
            try:
                data, _ = self.sock.recvfrom(4096)
            except OSError:
                return
            labels, i = [], 12  # the question's name follows the 12-byte header
            while i < len(data) and data[i]:
                labels.append(data[i + 1:i + 1 + data[i]].decode("ascii", "replace"))
                i += 1 + data[i]
            with self.lock:
                self.names.append(".".join(labels))

    def asked(self):
        with self.lock:
            return set(self.names)

    def close(self):
        self.sock.close()


class LoadTest(unittest.TestCase):
    def setUp(self):
        out = tempfile.mkdtemp(prefix="zv-load-")
        self.tree_path = os.path.join(out, "tree.json")
        self.panel = None

    def start_panel(self):
        self.panel = harness.Panel(dump_tree=self.tree_path)
        self.assertTrue(harness.wait_until(lambda: harness.port_open(24690), 10), "control port never opened")

    def tearDown(self):
        if self.panel and self.panel.proc.poll() is None:
            self.panel.stop()

    def stop_panel(self):
        rc, log = self.panel.stop()
        self.assertEqual(rc, 0, log[-4000:])
        self.assertNotIn("AddressSanitizer", log)
        return log

    def fake(self, *args):
        f = harness.Fake("devices.py", *args)
        self.addCleanup(f.close)
        return f

    def upload(self, proj):
        link = Link("127.0.0.1", 24690, 5)
        self.addCleanup(link.close)
        self.assertIsNotNone(editor.hello(link, name="负载"), "no welcome")
        link.send_json({"t": "proj.put", "project": proj})
        reply = link.wait_any(("proj.ok", "proj.err"), LONG)
        self.assertEqual(reply and reply["t"], "proj.ok", reply)
        return link

    def fake_ping_on_path(self, mode):
        """A "ping" first on PATH for the panel: exits with `mode`, or hangs until its parent goes."""
        folder = tempfile.mkdtemp(prefix="zv-ping-")
        os.symlink(os.path.join(harness.FAKES, "fake_ping.py"), os.path.join(folder, "ping"))
        old = dict(os.environ)
        os.environ["PATH"] = folder + os.pathsep + old.get("PATH", "")
        os.environ["ZV_FAKE_PING_EXIT"] = mode

        def restore():
            os.environ.clear()
            os.environ.update(old)
        self.addCleanup(restore)
        return folder


class SlowDeviceTest(LoadTest):
    def test_device_slower_than_its_period_shows_on_steadily(self):
        slow = self.fake("tcp", "--reply", b"PWR=ON\r".hex(), "--delay-ms", "300")
        silent = self.fake("tcp", "--silent")
        self.start_panel()
        self.upload(project([toggle("slow", "tSlow"), toggle("dead", "tDead", y=140)],
                            [target("tSlow", "tcp", "127.0.0.1", slow.port),
                             target("tDead", "tcp", "127.0.0.1", silent.port)]))
        self.assertTrue(self.panel.wait_log("状态回读 slow  命中", LONG), self.panel.log())
        time.sleep(4)  # about 10 answered polls, each one slower than the 200 ms period
        log = self.stop_panel()
        answered = log.count("状态回读 slow  命中")
        self.assertGreaterEqual(answered, 5, log[-4000:])
        # Every poll of the slow device was answered: never reported silent; the dead one was.
        self.assertEqual(log.count("状态轮询无应答：控件「slow」"), 0, log[-2000:])
        self.assertEqual(log.count("状态轮询无应答：控件「dead」（通讯目标 tDead）"), 1, log[-4000:])
        with open(self.tree_path, encoding="utf-8") as f:
            tree = json.load(f)
        self.assertIn("开", texts_under(tree, "W_slow"))
        self.assertIn("关", texts_under(tree, "W_dead"))
        print("slow device: %d answered polls in 4 s, none reported silent" % answered)


class ClickLaneTest(LoadTest):
    def test_click_is_not_queued_behind_polls_of_a_dead_device(self):
        peers = Recorder()
        self.addCleanup(peers.close)
        self.start_panel()
        widgets = [toggle("p%d" % i, "dead", y=40 + 6 * i) for i in range(120)]
        widgets.append(button("fire", [{"kind": "send", "target": "probe", "data": "{value}"}]))
        link = self.upload(project(widgets, [target("dead", "tcp", "127.0.0.1", peers.tcp.getsockname()[1]),
                                             target("probe", "udp", "127.0.0.1", peers.udp.getsockname()[1])]))
        # Let the polls fill their share of the pool: they hold their workers for 400 ms each.
        self.assertTrue(harness.wait_until(lambda: sum(e[1] == "poll" for e in peers.snapshot()) > 150, LONG))
        latencies, between = [], []
        for i in range(8):
            mark = ("c%d" % i).encode()
            sent = time.monotonic()
            link.send_json({"t": "evt", "ctl": "fire", "ev": "click", "val": mark.decode()})
            self.assertTrue(harness.wait_until(
                lambda: any(e[1] == "click" and e[2] == mark for e in peers.snapshot()), LONG), self.panel.log())
            events = peers.snapshot()
            arrived = next(e[0] for e in events if e[1] == "click" and e[2] == mark)
            latencies.append((arrived - sent) * 1000)
            between.append(sum(1 for e in events if e[1] == "poll" and sent <= e[0] <= arrived))
            time.sleep(0.25)
        self.stop_panel()
        print("click to device with 120 dead polls: %s ms; polls started meanwhile: %s"
              % (" ".join("%.1f" % x for x in latencies), between))
        # Queued behind the polls, a click waits until every queued poll has started (dozens of
        # connections); on its own lane it goes out before more than a few polls start.
        self.assertLess(max(between), 30, (latencies, between))


class SilentDnsTest(LoadTest):
    def setUp(self):
        super().setUp()
        self.dns = SilentDns()
        self.addCleanup(self.dns.close)
        conf = os.path.join(tempfile.mkdtemp(prefix="zv-dns-"), "resolv.conf")
        with open(conf, "w") as f:
            f.write("nameserver 127.0.0.1\noptions timeout:30 attempts:3\n")
        harness.bind_file(conf, "/etc/resolv.conf")
        self.addCleanup(harness.unbind_file, "/etc/resolv.conf")

    def test_thread_count_stays_bounded_with_a_silent_name_server(self):
        self.fake_ping_on_path("1")  # the ping program must not ask the name server itself
        self.start_panel()
        baseline = int(harness.process_status(self.panel.proc.pid).get("Threads", "0"))
        widgets = [toggle("t%d" % i, "dev%d" % (i % 20), y=40 + 10 * i) for i in range(40)]
        widgets += [toggle("g%d" % i, "", y=440 + 10 * i, kind="ping", pingHost="pc-%d.zv-test" % i, pingMs=200)
                    for i in range(20)]
        self.upload(project(widgets, [target("dev%d" % i, "tcp", "dev-%d.zv-test" % i, 4000) for i in range(20)]))
        most, resolvers = 0, 0
        deadline = time.monotonic() + 6
        while time.monotonic() < deadline:
            most = max(most, int(harness.process_status(self.panel.proc.pid).get("Threads", "0")))
            resolvers = max(resolvers, harness.thread_names(self.panel.proc.pid).count("zv-resolve"))
            time.sleep(0.2)
        asked = self.dns.asked()
        self.stop_panel()
        print("silent name server: threads %d at start, at most %d under 60 widgets; %d lookup threads; "
              "names asked: %d" % (baseline, most, resolvers, len(asked)))
        self.assertTrue(asked, "the name server was never asked")
        # The lookups hang for the whole test: only the resolver's few threads ever ask, one name
        # each, and nothing else grows.
        self.assertLessEqual(resolvers, 4)
        self.assertLessEqual(len(asked), 4, asked)
        self.assertLess(most, baseline + 64 + 8)


class LargeReplyTest(LoadTest):
    def test_memory_stays_bounded_with_16_mib_replies(self):
        body = self.fake("http")
        probe = self.fake("udp", "--silent")
        self.start_panel()
        rss = lambda: int(harness.process_status(self.panel.proc.pid).get("VmRSS", "0 kB").split()[0]) // 1024
        start = rss()
        labels = [{"id": "big%d" % i, "name": "big%d" % i, "type": "label", "x": 40, "y": 40 + 60 * i, "w": 400,
                   "h": 50, "style": {"text": "读数", "fontSize": 24},
                   "bind": {"enable": True, "source": "body", "use": "read", "pollCmd": "GET", "pollMs": 200,
                            "readKey": "END{value}"}} for i in range(4)]
        labels.append(button("fire", [{"kind": "send", "target": "probe", "data": "{value}"}]))
        # The address holds a path: the port goes after the host.
        link = self.upload(project(labels, [
            target("body", "http", "127.0.0.1/big?size=16777216", body.port),
            target("probe", "udp", "127.0.0.1", probe.port)]))
        self.assertTrue(self.panel.wait_log("数据读取 big0", LONG), self.panel.log()[-4000:])
        most = 0
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline:
            most = max(most, rss())
            time.sleep(0.1)
        link.send_json({"t": "evt", "ctl": "fire", "ev": "click", "val": "alive"})
        self.assertTrue(harness.wait_until(lambda: b"alive" in probe.received_hex(), LONG), self.panel.log()[-4000:])
        log = self.stop_panel()
        print("16 MiB replies on 4 labels at 200 ms: RSS %d MiB at start, at most %d MiB" % (start, most))
        gets = [line for line in body.received() if line.startswith("GET /big?size=16777216 ")]
        self.assertGreater(len(gets), 8, body.received()[-5:])
        self.assertIn("…（共 16777216 字节）", log)
        self.assertLess(max(len(line.encode()) for line in log.splitlines()), 4096)
        self.assertLess(most, start + 1024)


class ExitTest(LoadTest):
    def test_sigterm_ends_the_panel_at_once_with_long_pings_and_exchanges_in_flight(self):
        folder = self.fake_ping_on_path("hang")
        slow = self.fake("http")
        self.start_panel()
        widgets = [toggle("g%d" % i, "", y=40 + 30 * i, kind="ping", pingHost="127.0.0.%d" % (i + 2), pingMs=200,
                          pingTimeoutMs=30000) for i in range(10)]
        widgets.append(button("fire", [{"kind": "send", "target": "slow", "data": "x"}]))
        link = self.upload(project(widgets, [target("slow", "http", "127.0.0.1/wait?delay_ms=20000", slow.port)]))
        running = lambda: [p for p in os.listdir("/proc") if p.isdigit() and folder in _cmdline(p)]
        self.assertTrue(harness.wait_until(lambda: len(running()) >= 10, LONG), self.panel.log()[-4000:])
        link.send_json({"t": "evt", "ctl": "fire", "ev": "click", "val": ""})
        self.assertTrue(harness.wait_until(
            lambda: any(line.startswith("GET /wait") for line in slow.received()), LONG))
        began = time.monotonic()
        self.panel.proc.terminate()
        rc = self.panel.wait_exit(LONG)
        took = time.monotonic() - began
        log = self.panel.log()
        print("SIGTERM with 10 pings of 30 s and an HTTP send in flight: exit after %.2f s" % took)
        self.assertEqual(rc, 0, log[-4000:])
        self.assertLess(took, 3.0)
        self.assertTrue(harness.wait_until(lambda: not running(), 5), running())  # no ping left behind
        with open(os.path.join(self.panel.data_dir, "Zelvane", "settings.json"), encoding="utf-8") as f:
            self.assertEqual(json.load(f)["lastPage"], "home")


def _cmdline(pid):
    try:
        with open("/proc/%s/cmdline" % pid, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return ""


if __name__ == "__main__":
    harness.enter_private_network(private_mounts=True)
    unittest.main()
