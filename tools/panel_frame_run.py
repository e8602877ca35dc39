#!/usr/bin/env python3
"""Runs the real panel headless in a loopback-only network namespace with a generated two-page
project of many widgets (an offline Wi-Fi widget that pulses, a glowing button), optionally
switches pages over the editor link, and prints the frame self-check lines of perf.txt.

  tools/panel_frame_run.py --bin build/app/zelvane-pad --seconds 12
  tools/panel_frame_run.py --bin ... --switches 20 --wrap "perf record -g -o /tmp/p.data"

--wrap puts a command (a profiler) in front of the binary. Only loopback addresses are used."""
import argparse
import json
import os
import shlex
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "fakes"))
import harness  # noqa: E402
import editor  # noqa: E402
from zvframe import Link  # noqa: E402

TYPES = ["button", "lockbutton", "label", "toggle", "slider", "progress", "readout", "indicator",
         "dropdown", "group", "image"]


def page_widgets(prefix, count, goto, animated):
    """count widgets in a grid; the first is a button that goes to page goto; when animated, the
    second is an offline Wi-Fi widget and the third a glowing button."""
    out = []
    for i in range(count):
        w = {"id": "%s%d" % (prefix, i), "type": TYPES[i % len(TYPES)], "x": (i % 20) * 95 + 5,
             "y": (i // 20) * 118 + 5, "w": 88, "h": 56, "z": i % 3,
             "style": {"text": "开关 %d" % i, "fill": "#2A3A4A", "radius": 6 + i % 5,
                       "borderWidth": 2 if i % 4 == 0 else 0, "initValue": 30,
                       "options": [["低", "1"], ["高", "2"]]}}
        if i == 0:
            w["type"] = "button"
            w["actions"] = {"click": [{"kind": "goto", "page": goto}]}
        elif i == 1 and animated:
            w["type"] = "wifi"
            w["w"] = w["h"] = 48
        elif i == 2 and animated:
            w["type"] = "button"
            w["style"].update({"fx": "glow", "fxSpeed": 1, "fxAmount": 1})
        out.append(w)
    return out


def project(count, animated):
    pages = [{"id": "a", "name": "甲", "isHome": True, "bg": {"type": "color", "color": "#12161C"},
              "widgets": page_widgets("a", count, "b", animated)},
             {"id": "b", "name": "乙", "bg": {"type": "color", "color": "#16121C"},
              "widgets": page_widgets("b", count, "a", animated)}]
    return {"id": "frames", "name": "帧率工程", "screenW": 1920, "screenH": 1200, "startPage": "a",
            "pages": pages, "targets": [], "cmdSets": [], "assets": []}


def panel_pid(pid):
    """The panel's own process: pid itself, or the child a wrapper started."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        for line in subprocess.run(["ps", "-o", "pid=,comm=", "--ppid", str(pid)], capture_output=True,
                                   text=True).stdout.splitlines():
            cpid, comm = line.split(None, 1)
            if comm.strip() == "zelvane-pad":
                return int(cpid)
        with open("/proc/%d/comm" % pid) as f:
            if f.read().strip() == "zelvane-pad":
                return pid
        time.sleep(0.1)
    return pid


def cpu_seconds(pid, since=None):
    """(UI thread, whole process) CPU seconds, or the change since an earlier reading."""
    tick = os.sysconf("SC_CLK_TCK")

    def read(path):
        with open(path) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / tick

    now = (read("/proc/%d/task/%d/stat" % (pid, pid)), read("/proc/%d/stat" % pid))
    return now if since is None else (now[0] - since[0], now[1] - since[1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--widgets", type=int, default=200)
    ap.add_argument("--seconds", type=float, default=12)
    ap.add_argument("--switches", type=int, default=0, help="page switches over the link, 0.4 s apart")
    ap.add_argument("--wrap", default="", help="a command put in front of the binary")
    ap.add_argument("--still", action="store_true", help="no Wi-Fi widget and no glowing button")
    ap.add_argument("--keep", action="store_true", help="keep the data folder")
    args = ap.parse_args()
    harness.enter_private_network()

    data = tempfile.mkdtemp(prefix="zv-frames-")
    os.makedirs(os.path.join(data, "Zelvane"))
    with open(os.path.join(data, "Zelvane", "project.json"), "w", encoding="utf-8") as f:
        json.dump(project(args.widgets, not args.still), f, ensure_ascii=False)
    cmd = shlex.split(args.wrap) + [os.path.abspath(args.bin), "--headless", "--data-dir", data,
                                    "--device-name", "帧率"]
    log = open(os.path.join(data, "panel.log"), "wb")
    proc = subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT)
    try:
        if not harness.wait_until(lambda: harness.port_open(24690), 20):
            print("the control port never opened")
            return 1
        start = time.monotonic()
        if args.switches:
            panel = panel_pid(proc.pid)
            time.sleep(1.0)
            with Link("127.0.0.1", 24690, 5) as link:
                editor.hello(link, name="换页")
                idle = cpu_seconds(panel)
                time.sleep(0.4 * args.switches)
                idle = cpu_seconds(panel, idle)
                before = cpu_seconds(panel)
                for k in range(args.switches):
                    link.send_json({"t": "evt", "ctl": ("a0" if k % 2 == 0 else "b0"), "ev": "click", "val": ""})
                    time.sleep(0.4)
                busy = cpu_seconds(panel, before)
            print("page switches: %d; CPU per switch beyond idle: UI thread %.1f ms, whole panel %.1f ms"
                  % (args.switches, (busy[0] - idle[0]) * 1000 / args.switches,
                     (busy[1] - idle[1]) * 1000 / args.switches))
        time.sleep(max(0.0, args.seconds - (time.monotonic() - start)))
    finally:
        proc.send_signal(signal.SIGINT if args.wrap else signal.SIGTERM)
        try:
            proc.wait(30)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        log.close()
    perf = os.path.join(data, "perf.txt")
    if os.path.exists(perf):
        with open(perf, encoding="utf-8") as f:
            sys.stdout.write(f.read())
    else:
        print("no perf.txt")
    print("data folder:", data if args.keep else "(removed)")
    if not args.keep:
        subprocess.call(["rm", "-rf", data])
    return 0


if __name__ == "__main__":
    sys.exit(main())
