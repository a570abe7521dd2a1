#!/usr/bin/env python3
"""Renders the device pictures of data.rs from their SVG sources with rsvg-convert.

Sources (beside this script, folder DevImg/):
  <MODEL>/<MODEL>.svg   the picture of a model (or pen) named in TabletLayout.json,
                        rendered at the layout's "Size"
  state_key.svg         the states of an express key ("HKeys")
  state_wheel.svg       the states of a multi-function key ("MKeys")
  state_area.svg        the states of the active area ("WorkArea") and of each soft key
                        ("SKeyArea": one picture serves all 16 keys of the strip)
Every "StatuImg" of a layout is a strip of three frames stacked top to bottom (normal,
hot, pressed or selected), each of the size of the key's "Pos" rectangle (for the
soft-key strip: of one of its 16 keys), rendered from its state source unless
<MODEL>/<StatuImg name>.svg exists. State sources are templates: {w} {h} are one frame's
size, {h3} the strip's height, {y1h} the second frame's top plus half a pixel, {y2} the
third frame's top, {wi} {hi} the frame's size less one pixel, {rround} the corner radius
that makes the frame round at its ends.

Output: <out>/<MODEL>/<name>.png, the archive members "DevImg/<MODEL>/<name>.png".
Run: render_devimg.py <data folder> <out folder> [rsvg-convert]
"""
import json
import os
import shutil
import subprocess
import sys

STATE_SOURCES = {"WorkArea": "state_area.svg", "SKeyArea": "state_area.svg",
                 "HKeys": "state_key.svg", "MKeys": "state_wheel.svg"}


def render(rsvg, svg_text, width, height, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    subprocess.run([rsvg, "-w", str(width), "-h", str(height), "-o", target],
                   input=svg_text.encode("utf-8"), check=True)


def fill_template(text, width, height):
    return text.format(w=width, h=height, h3=3 * height, y1h=height + 0.5, y2=2 * height,
                       wi=width - 1, hi=height - 1, rround=min(width, height) / 2.0)


def size_of(rect):
    return int(rect.get("right", 0)) - int(rect.get("left", 0)), int(rect.get("bottom", 0)) - int(rect.get("top", 0))


def soft_key_size(width, height):
    """One of the 16 keys of a soft-key strip (cut along its longer side)."""
    return (width, height // 16) if width < height else (width // 16, height)


def state_pictures(layout):
    """(StatuImg name, state source, frame width, frame height) of every picture a layout names."""
    for member in ("WorkArea", "SKeyArea"):
        entry = layout.get(member)
        if isinstance(entry, dict) and entry.get("StatuImg"):
            size = size_of(entry.get("Pos", {}))
            if member == "SKeyArea":
                size = soft_key_size(*size)
            yield (entry["StatuImg"], STATE_SOURCES[member]) + size
    for member in ("HKeys", "MKeys"):
        keys = layout.get(member)
        if not isinstance(keys, dict):
            continue
        for entry in keys.values():
            if isinstance(entry, dict) and entry.get("StatuImg"):
                yield (entry["StatuImg"], STATE_SOURCES[member]) + size_of(entry.get("Pos", {}))


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    data, out = argv[1], argv[2]
    rsvg = argv[3] if len(argv) > 3 else shutil.which("rsvg-convert")
    if not rsvg:
        print("rsvg-convert not found")
        return 2
    sources = os.path.join(data, "DevImg")
    with open(os.path.join(data, "TabletLayout.json"), encoding="utf-8") as f:
        layouts = json.load(f)
    if os.path.isdir(out):
        shutil.rmtree(out)
    for model, layout in sorted(layouts.items()):
        if model == "EKeyView" or not isinstance(layout, dict):
            continue
        picture = os.path.join(sources, model, model + ".svg")
        size = layout.get("Size", {})
        if os.path.exists(picture):
            with open(picture, encoding="utf-8") as f:
                render(rsvg, f.read(), size.get("width"), size.get("height"),
                       os.path.join(out, model, model + ".png"))
        for name, source, width, height in state_pictures(layout):
            if width <= 0 or height <= 0:
                continue
            own = os.path.join(sources, model, os.path.splitext(name)[0] + ".svg")
            with open(own if os.path.exists(own) else os.path.join(sources, source), encoding="utf-8") as f:
                render(rsvg, fill_template(f.read(), width, height), width, 3 * height,
                       os.path.join(out, model, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
