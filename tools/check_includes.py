#!/usr/bin/env python3
"""Rejects includes that break the layer ladder: each folder under src/ may include only the
folders listed for it, only platform/ may include Qt, SDL, libav, curl or iconv, and no header
outside platform/ may include a POSIX system header."""
import re
import sys
from pathlib import Path

PLATFORM_BASE = ["platform/sys", "platform/text"]
PLATFORM_NO_UI = PLATFORM_BASE + ["platform/net", "platform/http", "platform/audio", "platform/video", "platform/gfx"]
PLATFORM_ALL = PLATFORM_NO_UI + ["platform/ui"]
ALLOWED = {
    "platform/sys": ["platform/sys"],
    "platform/text": PLATFORM_BASE,
    "platform/net": PLATFORM_BASE + ["platform/net"],
    "platform/http": PLATFORM_BASE + ["platform/http"],
    "platform/audio": PLATFORM_BASE + ["platform/audio"],
    "platform/video": PLATFORM_BASE + ["platform/video", "platform/gfx"],
    "platform/gfx": PLATFORM_BASE + ["platform/gfx"],
    "platform/ui": PLATFORM_BASE + ["platform/gfx", "platform/ui"],
    "model": PLATFORM_BASE + ["model"],
    "devices": PLATFORM_BASE + ["platform/net", "platform/http", "model", "devices"],
    # The streams of the echo and media subsystems: no UI, no run host.
    "echo/stream": PLATFORM_NO_UI + ["model", "echo/stream"],
    "media/stream": PLATFORM_NO_UI + ["model", "media/stream"],
    "host": PLATFORM_BASE + ["platform/net", "platform/http", "platform/audio", "model", "devices", "host",
                             "echo/stream", "media/stream"],
    # What a widget builder needs; value substitution of label texts comes from devices.
    "panel/kit": PLATFORM_ALL + ["model", "devices", "panel/kit"],
    # View code: builders and views on the kit, beside the shell, each over its own streams.
    "echo/view": PLATFORM_ALL + ["model", "panel/kit", "echo/stream", "echo/view"],
    "media/view": PLATFORM_ALL + ["model", "panel/kit", "media/stream", "media/view"],
    # The shell on top: it registers the views' builders and wires the host to the parts.
    "panel": PLATFORM_ALL + ["model", "devices", "host", "panel", "echo/view", "media/view"],
}
OURS = ["platform/", "model/", "devices/", "host/", "panel/", "echo/", "media/"]
THIRD_PARTY_UI = re.compile(r"^(Q[A-Za-z]+|qt[a-z]*/|SDL|libav|curl/|iconv|turbojpeg)")
POSIX = re.compile(r"^(sys/|netinet/|arpa/|unistd\.h|fcntl\.h|poll\.h|netdb\.h|pthread\.h|ifaddrs\.h|net/)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def area_of(rel: str) -> str:
    parts = rel.split("/")
    if parts[0] in ("platform", "echo", "media") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    if parts[0] == "panel" and len(parts) > 2 and parts[1] == "kit":
        return "panel/kit"
    return parts[0]


def main() -> int:
    src = Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    errors = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc"):
            continue
        rel = path.relative_to(src).as_posix()
        area = area_of(rel)
        for lineno, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(2)
            where = f"{rel}:{lineno}: {target}"
            if not area.startswith("platform") and THIRD_PARTY_UI.match(target):
                errors.append(f"{where}: only platform/ may include this library")
            if not area.startswith("platform") and path.suffix in (".h", ".hpp") and POSIX.match(target):
                errors.append(f"{where}: no POSIX header in a header outside platform/")
            if not any(target.startswith(p) for p in OURS):
                continue
            allowed = ALLOWED.get(area)
            if allowed is None:
                errors.append(f"{where}: folder {area} has no entry in tools/check_includes.py")
            elif not any(target.startswith(a + "/") for a in allowed):
                errors.append(f"{where}: {area} may not include {target}")
    for e in errors:
        print(e)
    print(f"include check: {len(errors)} forbidden include(s)")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
