"""Black-box harness: runs the real zelvane-pad binary headless inside a private network
namespace that has only loopback, so beacons and wake packets never leave the machine.

A test module calls enter_private_network() before anything else; it re-executes the process
under `unshare -rn` once and brings loopback up inside."""
import contextlib
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

_MARK = "ZV_E2E_NETNS"

# A sanitizer build runs the panel two to three times slower; its tests stretch every wait and
# every timed run by this factor (tests/e2e/CMakeLists.txt sets ZV_E2E_TIME_SCALE for such builds).
TIME_SCALE = max(1.0, float(os.environ.get("ZV_E2E_TIME_SCALE") or 1))


def scaled(seconds):
    """A wait or run length of the test, stretched for slow builds."""
    return seconds * TIME_SCALE


def enter_private_network(broadcast_on_lo=False, private_mounts=False):
    """Re-runs this process inside a new user+network namespace (once) and sets loopback up.
    private_mounts adds a mount namespace of its own, so that bind_file() can put test files over
    system ones (a resolv.conf that names a fake name server) for this process and its children."""
    if os.environ.get(_MARK) != "1":
        if shutil.which("unshare") is None:
            print("skipped: unshare is not available")
            sys.exit(0)
        env = dict(os.environ, **{_MARK: "1"})
        flags = "-rnm" if private_mounts else "-rn"
        rc = subprocess.call(["unshare", flags, sys.executable] + sys.argv, env=env)
        sys.exit(rc)
    subprocess.check_call(["ip", "link", "set", "lo", "up"])
    if broadcast_on_lo:
        subprocess.check_call(["ip", "route", "add", "255.255.255.255/32", "dev", "lo"])


def bind_file(source, target):
    """Shows source at target for this mount namespace (see enter_private_network)."""
    subprocess.check_call(["mount", "--bind", source, target])


def unbind_file(target):
    subprocess.call(["umount", target])


def process_status(pid):
    """The fields of /proc/<pid>/status as a dict of text values ({} once the process is gone)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            return dict(line.rstrip("\n").split(":\t", 1) for line in f if ":\t" in line)
    except OSError:
        return {}


def thread_names(pid):
    """The names of the threads of a process."""
    names = []
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                names.append(f.read().strip())
    except OSError:
        pass
    return names


def tree_nodes(tree):
    """Every node of a tree dump (--dump-tree), depth first."""
    stack = [tree["root"]]
    while stack:
        n = stack.pop()
        yield n
        stack.extend(reversed(n["children"]))


def panel_binary():
    path = os.environ.get("ZV_PANEL_BIN")
    if not path:
        raise RuntimeError("ZV_PANEL_BIN is not set")
    return path


def wait_until(predicate, timeout=10.0, step=0.05):
    """Polls predicate until it is true or the deadline passes; returns its last value."""
    deadline = time.monotonic() + scaled(timeout)
    value = predicate()
    while not value and time.monotonic() < deadline:
        time.sleep(step)
        value = predicate()
    return value


def store_project(data_dir, project, assets_from=None):
    """Puts a project (and the asset files of a folder) where the panel loads it at start, so its
    start page is up before the first frame."""
    zel = os.path.join(data_dir, "Zelvane")
    os.makedirs(os.path.join(zel, "assets"), exist_ok=True)
    with open(os.path.join(zel, "project.json"), "w", encoding="utf-8") as f:
        json.dump(project, f, ensure_ascii=False, separators=(",", ":"))
    if assets_from:
        for name in os.listdir(assets_from):
            shutil.copy(os.path.join(assets_from, name), os.path.join(zel, "assets", name))


def port_open(port, host="127.0.0.1"):
    with contextlib.closing(socket.socket(socket.AF_INET, socket.SOCK_STREAM)) as s:
        s.settimeout(0.2)
        return s.connect_ex((host, port)) == 0


_SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "WARNING: ThreadSanitizer")


def sanitizer_report(log):
    """The first sanitizer report in a panel log (from its first line, at most 60 lines), or ""."""
    lines = log.splitlines()
    for i, line in enumerate(lines):
        if any(m in line for m in _SANITIZER_MARKS):
            return "\n".join(lines[i:i + 60])
    return ""


class Panel:
    """One run of the panel with its own data folder; stop() ends it cleanly and returns its log."""

    def __init__(self, data_dir=None, args=(), exit_after=None, screenshot=None, dump_tree=None, input_events=None):
        self.data_dir = data_dir or tempfile.mkdtemp(prefix="zv-e2e-")
        cmd = [panel_binary(), "--headless", "--data-dir", self.data_dir, "--device-name", "测试"]
        if input_events is not None:  # played with --input, times in ms after the first frame
            script = os.path.join(self.data_dir, "input.json")
            with open(script, "w", encoding="utf-8") as f:
                json.dump(input_events, f, ensure_ascii=False)
            cmd += ["--input", script]
        if exit_after is not None:
            cmd += ["--exit-after", str(scaled(exit_after))]
        if screenshot:
            cmd += ["--screenshot", screenshot]
        if dump_tree:
            cmd += ["--dump-tree", dump_tree]
        cmd += list(args)
        self.log_path = os.path.join(self.data_dir, "panel.log")
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen(cmd, stdout=self._log, stderr=subprocess.STDOUT)

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_log(self, text, timeout=10.0):
        return wait_until(lambda: text in self.log(), timeout)

    def wait_exit(self, timeout=20.0):
        """The exit status; fails the test when a sanitizer reported anything (sanitizer builds)."""
        try:
            rc = self.proc.wait(timeout=scaled(timeout))
        finally:
            self._log.close()
        report = sanitizer_report(self.log())
        if report:
            raise AssertionError("the panel's sanitizer report:\n" + report)
        return rc

    def stop(self, timeout=20.0):
        if self.proc.poll() is None:
            self.proc.terminate()
        rc = self.wait_exit(timeout)
        return rc, self.log()


FAKES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes")


def shown_page():
    """The page the panel says it shows in its welcome, or None when it cannot be asked."""
    if FAKES not in sys.path:
        sys.path.insert(0, FAKES)
    import editor
    from zvframe import Link
    try:
        with Link("127.0.0.1", 24690, 5) as link:
            w = editor.hello(link, name="看页")
    except OSError:
        return None
    return w and w.get("page")


class Fake:
    """One fake peer from tests/fakes run as a child process: its port from the "PORT <n>" line,
    and every "RECV ..." line it prints collected for the test to wait on."""

    def __init__(self, script, *args, timeout=10.0):
        import threading
        self.proc = subprocess.Popen([sys.executable, os.path.join(FAKES, script)] + list(args),
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = None
        self._lines = []
        self._all = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        if not wait_until(lambda: self.port is not None, timeout):
            self.close()
            raise RuntimeError("fake %s never reported its port" % script)

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            with self._lock:
                self._all.append(line)
            if line.startswith("PORT "):
                self.port = int(line.split()[1])
            elif line.startswith("RECV "):
                with self._lock:
                    self._lines.append(line[5:])

    def received(self):
        """The RECV lines so far, without the "RECV " word."""
        with self._lock:
            return list(self._lines)

    def lines(self, prefix=""):
        """Every line printed so far that starts with prefix."""
        with self._lock:
            return [line for line in self._all if line.startswith(prefix)]

    def received_hex(self):
        """The payloads so far as bytes (the first word of each RECV line is its hex)."""
        out = []
        for line in self.received():
            word = line.split()[0] if line else "-"
            out.append(b"" if word == "-" else bytes.fromhex(word))
        return out

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self._reader.join(5)
        self.proc.stdout.close()
