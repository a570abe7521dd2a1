#!/usr/bin/env python3
"""Renders the device pictures of data.rs from their SVG sources with rsvg-convert.

Sources (beside this script, folder DevImg/):
  <MODEL>/<MODEL>.svg   the picture of a model (or pen) named in TabletLayout.json,
                        rendered at the layout's "Size"
  state_key.svg         the pressed or selected state of an express key ("HKeys")
  state_wheel.svg       the same for a multi-function key ("MKeys")
  state_area.svg        the same for the active area ("WorkArea") and the soft-key strip
                        ("SKeyArea")
Every "StatuImg" of a layout is rendered from its state source, unless
<MODEL>/<StatuImg name>.svg exists. The key buttons draw the pictures of keys ("HKeys",
"MKeys", "SKeyArea") as vertical strips of three frames of the key's size: normal (empty:
the device picture shows the key), hot (the state drawn half transparent) and pressed or
selected (the state); a soft key is one sixteenth of the strip. The active area's
picture is one frame of the area's size. State sources are templates: {w} {h} are the
frame's size, {w3} {h3} the size less 3, {r} a corner radius fitting the size, {rmax}
half the shorter side less 1.5.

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
    shorter = min(width, height)
    return text.format(w=width, h=height, w3=width - 3, h3=height - 3,
                       r=max(2, min(10, shorter // 4)), rmax=max(2.0, shorter / 2.0 - 1.5))


def size_of(rect):
    return int(rect.get("right", 0)) - int(rect.get("left", 0)), int(rect.get("bottom", 0)) - int(rect.get("top", 0))


def soft_key_size(rect):
    """One of the 16 soft keys the strip is cut into, along its longer side."""
    width, height = size_of(rect)
    return (width // 16, height) if width >= height else (width, height // 16)


def state_pictures(layout):
    """(StatuImg name, state source, width, height, frames) of every picture a layout names."""
    area = layout.get("WorkArea")
    if isinstance(area, dict) and area.get("StatuImg"):
        yield (area["StatuImg"], STATE_SOURCES["WorkArea"]) + size_of(area.get("Pos", {})) + (1,)
    strip = layout.get("SKeyArea")
    if isinstance(strip, dict) and strip.get("StatuImg"):
        yield (strip["StatuImg"], STATE_SOURCES["SKeyArea"]) + soft_key_size(strip.get("Pos", {})) + (3,)
    for member in ("HKeys", "MKeys"):
        keys = layout.get(member)
        if not isinstance(keys, dict):
            continue
        for entry in keys.values():
            if isinstance(entry, dict) and entry.get("StatuImg"):
                yield (entry["StatuImg"], STATE_SOURCES[member]) + size_of(entry.get("Pos", {})) + (3,)


def key_strip(svg_text, width, height):
    """The three frames of a key picture (normal, hot, pressed) stacked top to bottom."""
    body = svg_text[svg_text.index(">", svg_text.index("<svg")) + 1:svg_text.rindex("</svg>")]

    def frame(top, attributes):
        return (f'<svg x="0" y="{top}" width="{width}" height="{height}" viewBox="0 0 {width} {height}">'
                f'<g{attributes}>{body}</g></svg>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{3 * height}" '
            f'viewBox="0 0 {width} {3 * height}">' + frame(height, ' opacity="0.5"') + frame(2 * height, "") +
            "</svg>")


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
        for name, source, width, height, frames in state_pictures(layout):
            if width <= 0 or height <= 0:
                continue
            own = os.path.join(sources, model, os.path.splitext(name)[0] + ".svg")
            with open(own if os.path.exists(own) else os.path.join(sources, source), encoding="utf-8") as f:
                text = fill_template(f.read(), width, height)
            if frames == 3:
                render(rsvg, key_strip(text, width, height), width, 3 * height, os.path.join(out, model, name))
            else:
                render(rsvg, text, width, height, os.path.join(out, model, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
