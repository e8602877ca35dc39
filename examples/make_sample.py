#!/usr/bin/env python3
"""Writes the sample project folder examples/sample: project.json and a few tiny PNG assets."""

import hashlib
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "sample")


def png(w, h, pixel):
    """An RGBA PNG of w x h whose pixel (x, y) is pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def images():
    logo = png(32, 32, lambda x, y: (40 + x * 6, 120, 200 - y * 4, 255))
    check = png(16, 16, lambda x, y: (230, 230, 230, 255) if (x // 4 + y // 4) % 2 else (30, 60, 90, 255))
    dot = png(8, 8, lambda x, y: (49, 196, 141, 255 if (x - 3.5) ** 2 + (y - 3.5) ** 2 < 12 else 0))
    return [("logo.png", 32, 32, logo), ("check.png", 16, 16, check), ("dot.png", 8, 8, dot)]


def main():
    os.makedirs(os.path.join(OUT, "assets"), exist_ok=True)
    table = []
    for name, w, h, data in images():
        hsh = hashlib.md5(data).hexdigest()
        with open(os.path.join(OUT, "assets", hsh + ".png"), "wb") as f:
            f.write(data)
        table.append({"hash": hsh, "name": name, "ext": "png", "w": w, "h": h})
    logo, check, dot = (a["hash"] for a in table)

    def button(wid, text, x, y, actions, fill="#2B6CB0"):
        return {"id": wid, "type": "button", "name": text, "x": x, "y": y, "w": 240, "h": 72, "z": 1,
                "style": {"text": text, "fill": fill, "radius": 12, "fontSize": 24},
                "actions": {"click": actions}}

    def label(wid, text, x, y, w=600, size=36):
        return {"id": wid, "type": "label", "x": x, "y": y, "w": w, "h": 60, "z": 1,
                "style": {"text": text, "fontSize": size, "textColor": "#E8EEF6"}}

    def image(wid, hsh, x, y, w, h):
        return {"id": wid, "type": "image", "x": x, "y": y, "w": w, "h": h, "z": 0,
                "style": {"image": hsh, "imageFit": "contain", "fill": "#FFFFFFFF"}}

    project = {
        "id": "sample", "name": "示例工程", "screenW": 1280, "screenH": 800, "startPage": "home",
        "pages": [
            {"id": "home", "name": "首页", "isHome": True, "bg": {"type": "color", "color": "#12161C"},
             "widgets": [
                 label("title", "示例工程 Sample", 80, 60),
                 image("logo", logo, 80, 160, 256, 256),
                 button("toSecond", "第二页", 420, 200, [{"kind": "goto", "page": "second"}]),
                 button("toPopup", "弹窗", 420, 320, [{"kind": "goto", "page": "popup"}], "#6B46C1"),
             ]},
            {"id": "second", "name": "第二页", "bg": {"type": "image", "image": check, "fit": "fill",
                                                    "opacity": 40},
             "widgets": [
                 label("secondTitle", "第二页 Second", 80, 60),
                 image("dot", dot, 80, 160, 96, 96),
                 button("backHome", "返回", 80, 600, [{"kind": "back"}]),
             ]},
            {"id": "popup", "name": "弹窗", "overlay": True, "overlayW": 640, "overlayH": 360,
             "overlayDim": 55, "closeOnDim": True, "radius": 16, "borderWidth": 2,
             "parentPageId": "home", "bg": {"type": "color", "color": "#1F2A37"},
             "widgets": [
                 label("popupText", "这是一个弹窗", 40, 40, 560, 28),
                 button("closePopup", "关闭", 200, 240, [{"kind": "back"}], "#C53030"),
             ]},
        ],
        "targets": [],
        "cmdSets": [],
        "assets": table,
    }
    with open(os.path.join(OUT, "project.json"), "w", encoding="utf-8") as f:
        json.dump(project, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
