#!/usr/bin/env python3
"""Fake PC editor: finds panels, uploads a project folder with its assets, sends any link message.

A project folder holds project.json (the project document) and assets/<hash>.<ext> for every entry
of its "assets" table. Usage, for example:
    python3 tests/fakes/editor.py find
    python3 tests/fakes/editor.py push examples/sample
    python3 tests/fakes/editor.py --host 127.0.0.1 clients
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zvframe  # noqa: E402
from zvframe import Link  # noqa: E402

DEFAULT_CHUNK = 1 << 20


def load_folder(folder):
    """The project document and a list of (meta, path) for its assets."""
    with open(os.path.join(folder, "project.json"), encoding="utf-8") as f:
        project = json.load(f)
    assets = []
    for a in project.get("assets", []) if isinstance(project.get("assets"), list) else []:
        if not isinstance(a, dict) or not a.get("hash"):
            continue
        ext = a.get("ext") or "png"
        path = os.path.join(folder, "assets", "%s.%s" % (a["hash"], ext))
        assets.append((a, path))
    return project, assets


def hello(link, name="fake-editor", editor=True, pid=None, kind="editor", timeout=5.0):
    msg = {"t": "hello", "name": name, "kind": kind, "editor": editor, "w": 1920, "h": 1080}
    if pid:
        msg["id"] = pid
    return link.request(msg, "welcome", timeout)


def upload_asset(link, hsh, ext, data, w=0, h=0, chunk=DEFAULT_CHUNK, timeout=30.0):
    """Uploads one asset: one raw frame when it fits in a chunk, else a chunked upload."""
    if len(data) <= chunk:
        link.send_json({"t": "asset.meta", "hash": hsh, "ext": ext, "w": w, "h": h, "total": 0})
        link.send_raw(data)
    else:
        link.send_json({"t": "asset.meta", "hash": hsh, "ext": ext, "w": w, "h": h,
                        "total": len(data)})
        for off in range(0, len(data), chunk):
            link.send_raw(data[off:off + chunk])
    return link.wait("asset.ok", timeout, lambda m: m.get("hash") == hsh)


def push_folder(link, folder, chunk=DEFAULT_CHUNK, timeout=30.0, log=print):
    """Uploads every asset of the folder, then the project; returns the "proj.ok" or "proj.err"."""
    project, assets = load_folder(folder)
    for meta, path in assets:
        with open(path, "rb") as f:
            data = f.read()
        ok = upload_asset(link, meta["hash"], meta.get("ext") or "png", data,
                          meta.get("w", 0), meta.get("h", 0), chunk, timeout)
        if ok is None:
            raise RuntimeError("no asset.ok for %s" % meta["hash"])
        log("asset %s.%s: %d bytes%s" % (meta["hash"], meta.get("ext") or "png", ok.get("size", -1),
                                         "" if ok.get("ok", True) else " FAILED: %s" % ok.get("err")))
    link.send_json({"t": "proj.put", "project": project})
    return link.wait_any(("proj.ok", "proj.err"), timeout)


def parse_value(text):
    """A command-line value as JSON when it parses, else as text."""
    try:
        return json.loads(text)
    except ValueError:
        return text


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=zvframe.PORT_CONTROL)
    ap.add_argument("--timeout", type=float, default=10.0)
    ap.add_argument("--no-hello", action="store_true", help="do not say hello first")
    sub = ap.add_subparsers(dest="cmd", required=True)

    p = sub.add_parser("find", help="broadcast a discovery probe and print the answers")
    p.add_argument("--to", default="255.255.255.255", help="probe address (e.g. 127.0.0.1)")
    p.add_argument("--wait", type=float, default=1.5)
    p = sub.add_parser("beacons", help="listen for beacons")
    p.add_argument("--count", type=int, default=1)
    p.add_argument("--wait", type=float, default=4.0)
    p = sub.add_parser("push", help="upload a project folder with its assets")
    p.add_argument("folder")
    p.add_argument("--chunk", type=int, default=DEFAULT_CHUNK)
    sub.add_parser("hello", help="say hello and print the welcome")
    p = sub.add_parser("get", help="proj.get; print the stored project")
    p.add_argument("--out")
    p = sub.add_parser("asset", help="upload one file as an asset")
    p.add_argument("file")
    p.add_argument("--hash", required=True)
    p.add_argument("--ext", default="")
    p.add_argument("--chunk", type=int, default=DEFAULT_CHUNK)
    p = sub.add_parser("assetreq", help="fetch an asset")
    p.add_argument("hash")
    p.add_argument("--out")
    p = sub.add_parser("evt", help="send a widget event")
    p.add_argument("ctl")
    p.add_argument("ev", nargs="?", default="click")
    p.add_argument("val", nargs="?", default="")
    p = sub.add_parser("state", help="state.push (members as key=value)")
    p.add_argument("members", nargs="*")
    p = sub.add_parser("test", help="send data to a project target")
    p.add_argument("target")
    p.add_argument("data")
    p.add_argument("--format", default="ascii")
    sub.add_parser("clients", help="list the ready peers")
    p = sub.add_parser("echo", help="echo.req")
    p.add_argument("--target", default="")
    sub.add_parser("hb", help="heartbeat")
    sub.add_parser("pushall", help="ask the panel to push its project to the other peers")
    p = sub.add_parser("send", help="send one JSON message and print what comes back")
    p.add_argument("json")
    p.add_argument("--wait", type=float, default=1.0)
    p = sub.add_parser("listen", help="print every message for a while")
    p.add_argument("--wait", type=float, default=30.0)
    a = ap.parse_args(argv)

    if a.cmd == "find":
        found = zvframe.probe(a.to, a.port, a.wait)
        for addr, desc in found:
            print("%s:%d %s" % (addr[0], addr[1], json.dumps(desc, ensure_ascii=False)))
        return 0 if found else 1
    if a.cmd == "beacons":
        heard = zvframe.listen_beacons(zvframe.PORT_BEACON, a.wait, a.count)
        for addr, desc in heard:
            print("%s %s" % (addr[0], json.dumps(desc, ensure_ascii=False)))
        return 0 if heard else 1

    def show(msg):
        print(json.dumps(msg, ensure_ascii=False) if msg is not None else "(no reply)")
        return 0 if msg is not None else 1

    with Link(a.host, a.port, a.timeout) as link:
        if not a.no_hello or a.cmd == "hello":
            w = hello(link, timeout=a.timeout)
            if a.cmd == "hello":
                return show(w)
        if a.cmd == "push":
            reply = push_folder(link, a.folder, a.chunk, a.timeout)
            show(reply)
            return 0 if reply is not None and reply.get("t") == "proj.ok" else 1
        if a.cmd == "get":
            msg = link.request({"t": "proj.get"}, "proj.data", a.timeout)
            if msg is not None and a.out:
                with open(a.out, "w", encoding="utf-8") as f:
                    json.dump(msg.get("project"), f, ensure_ascii=False, indent=1)
            return show(msg)
        if a.cmd == "asset":
            with open(a.file, "rb") as f:
                data = f.read()
            return show(upload_asset(link, a.hash, a.ext, data, 0, 0, a.chunk, a.timeout))
        if a.cmd == "assetreq":
            msg = link.request({"t": "assetreq", "hash": a.hash}, "asset", a.timeout)
            if msg is None:
                return show(None)
            data = link.wait_raw(a.timeout)
            if a.out and data is not None:
                with open(a.out, "wb") as f:
                    f.write(data)
            print("%d bytes" % (len(data) if data is not None else -1))
            return show(msg)
        if a.cmd == "evt":
            link.send_json({"t": "evt", "ctl": a.ctl, "ev": a.ev, "val": a.val})
            return 0
        if a.cmd == "state":
            msg = {"t": "state.push"}
            for kv in a.members:
                k, _, v = kv.partition("=")
                msg[k] = parse_value(v)
            return show(link.request(msg, "state", a.timeout))
        if a.cmd == "test":
            return show(link.request({"t": "test", "target": a.target, "data": a.data,
                                      "format": a.format}, "test.result", a.timeout))
        if a.cmd == "clients":
            return show(link.request({"t": "clients.req"}, "clients", a.timeout))
        if a.cmd == "echo":
            return show(link.request({"t": "echo.req", "target": a.target}, "echo.info", a.timeout))
        if a.cmd == "hb":
            return show(link.request({"t": "hb", "ts": 1}, "hb.ack", a.timeout))
        if a.cmd == "pushall":
            return show(link.request({"t": "push"}, "push.ok", a.timeout))
        if a.cmd in ("send", "listen"):
            if a.cmd == "send":
                link.send_json(json.loads(a.json))
            try:
                while True:
                    fr = link.recv_frame(a.wait)
                    if fr is None:
                        return 0
                    kind, payload = fr
                    if kind == zvframe.KIND_JSON:
                        print(payload.decode("utf-8", "replace"))
                    else:
                        print("(kind %d, %d bytes)" % (kind, len(payload)))
            except zvframe.Closed:
                print("(closed)")
                return 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
