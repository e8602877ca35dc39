#!/usr/bin/env python3
"""Prints a UI tree dump (the JSON written by the test hooks or --dump-tree) as an indented outline:
one line per object with its rectangle, flags and components, texts quoted."""
import argparse
import json
import sys


def fmt_num(v):
    return str(int(v)) if float(v).is_integer() else f"{v:g}"


def component_text(c):
    parts = [c.get("kind", "?")]
    if not c.get("enabled", True):
        parts.append("(off)")
    if "color" in c:
        parts.append("rgba(" + ",".join(fmt_num(v) for v in c["color"]) + ")")
    if "text" in c:
        parts.append(json.dumps(c["text"], ensure_ascii=False))
    if "type" in c and c.get("type") != "simple":
        parts.append(c["type"])
    if "alpha" in c:
        parts.append(f"alpha={fmt_num(c['alpha'])}")
    return " ".join(parts)


def print_node(node, depth, out, show_inactive, max_depth):
    if not show_inactive and not node.get("activeInHierarchy", True):
        return
    x, y, w, h = node.get("rect", [0, 0, 0, 0])
    flags = "" if node.get("active", True) else " [inactive]"
    comps = "; ".join(component_text(c) for c in node.get("components", []))
    line = f"{'  ' * depth}{node.get('name', '?')}{flags}  ({fmt_num(x)},{fmt_num(y)} {fmt_num(w)}x{fmt_num(h)})"
    if comps:
        line += "  " + comps
    out.write(line + "\n")
    if max_depth is not None and depth >= max_depth:
        return
    for child in node.get("children", []):
        print_node(child, depth + 1, out, show_inactive, max_depth)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("dump", nargs="?", help="tree JSON file (standard input when absent)")
    ap.add_argument("--hide-inactive", action="store_true", help="leave out inactive objects")
    ap.add_argument("--depth", type=int, default=None, help="stop at this depth")
    args = ap.parse_args()
    data = json.load(open(args.dump, encoding="utf-8") if args.dump else sys.stdin)
    root = data.get("root", data)
    if "screen" in data:
        sys.stdout.write(f"screen {data['screen'][0]}x{data['screen'][1]} scale {fmt_num(data.get('scale', 1))}\n")
    print_node(root, 0, sys.stdout, not args.hide_inactive, args.depth)
    return 0


if __name__ == "__main__":
    sys.exit(main())
