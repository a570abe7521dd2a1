#!/usr/bin/env python3
"""Renders a contact sheet of a picture list for review.

    art-sheet.py TITLE LIST OUT.png

Every picture is shown at 100 % on a dark and on a light tile (the two kinds of surface
of the suite) and at 150 % (rendered again from its SVG) on a checkerboard, so both its
colours and its crispness can be judged; large pictures are shown once, scaled down.
"""
import base64
import html
import re
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402

SHEET_WIDTH = 1680
MARGIN = 24
GAP = 18
SMALL = 200          # pictures up to this size get the three tiles
LARGE_WIDTH = 480    # larger pictures are scaled to fit this width
PAD = 8
LABEL = 30
DARK, LIGHT = "#222425", "#F5F5F7"


def data_uri(path):
    with open(path, "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")


def render_zoomed(rsvg, svg, w, h, folder, index):
    out = os.path.join(folder, f"{index}.png")
    subprocess.run([rsvg, "-w", str(round(w * 1.5)), "-h", str(round(h * 1.5)),
                    "--format=png", "-o", out, svg], check=True)
    return out


def cell_for(index, entry, png, svg, rsvg, folder):
    w, h = artlib.size(png)
    label = f"{entry}  {w}\u00d7{h}"
    parts = []
    if max(w, h) <= SMALL:
        zw, zh = round(w * 1.5), round(h * 1.5)
        tile_h = max(h, zh) + 2 * PAD
        x = 0
        for colour in (DARK, LIGHT):
            tw = max(w + 2 * PAD, 44)
            parts.append(f'<rect x="{x}" y="{LABEL}" width="{tw}" height="{tile_h}" fill="{colour}" rx="6"/>')
            parts.append(f'<image x="{x + (tw - w) // 2}" y="{LABEL + (tile_h - h) // 2}" width="{w}" height="{h}" '
                         f'href="{data_uri(png)}"/>')
            x += tw + 6
        tw = max(zw + 2 * PAD, 44)
        zoomed = render_zoomed(rsvg, svg, w, h, folder, index)
        parts.append(f'<rect x="{x}" y="{LABEL}" width="{tw}" height="{tile_h}" fill="url(#checker)" rx="6"/>')
        parts.append(f'<image x="{x + (tw - zw) // 2}" y="{LABEL + (tile_h - zh) // 2}" width="{zw}" height="{zh}" '
                     f'href="{data_uri(zoomed)}"/>')
        width = x + tw
        height = LABEL + tile_h
    else:
        scale = min(1.0, LARGE_WIDTH / w)
        sw, sh = round(w * scale), round(h * scale)
        if scale < 1.0:
            label += f"  (shown at {round(scale * 100)} %)"
        parts.append(f'<rect x="0" y="{LABEL}" width="{sw + 2 * PAD}" height="{sh + 2 * PAD}" '
                     f'fill="url(#checker)" rx="6"/>')
        parts.append(f'<image x="{PAD}" y="{LABEL + PAD}" width="{sw}" height="{sh}" href="{data_uri(png)}"/>')
        width = sw + 2 * PAD
        height = LABEL + sh + 2 * PAD
    text = (f'<text x="0" y="{LABEL - 10}" font-family="DejaVu Sans, WenQuanYi Micro Hei" font-size="12" '
            f'fill="#333333">{html.escape(label)}</text>')
    width = max(width, 7 * len(label))
    return width, height, text + "".join(parts)


def natural(text):
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", text)]


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    title, list_path, out = argv[1:]
    rsvg = shutil.which("rsvg-convert")
    if not rsvg:
        print("rsvg-convert not found", file=sys.stderr)
        return 1
    items = sorted(artlib.read_list(list_path), key=lambda item: natural(item[0]))
    with tempfile.TemporaryDirectory() as folder:
        cells = [cell_for(i, entry, png, svg, rsvg, folder) for i, (entry, png, svg) in enumerate(items)]
        placed = []
        x, y, row_h = MARGIN, MARGIN + 56, 0
        for w, h, body in cells:
            if x > MARGIN and x + w > SHEET_WIDTH - MARGIN:
                x, y, row_h = MARGIN, y + row_h + GAP, 0
            placed.append((x, y, body))
            x += w + GAP + 12
            row_h = max(row_h, h)
        height = y + row_h + MARGIN
        svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{SHEET_WIDTH}" height="{height}" '
               f'viewBox="0 0 {SHEET_WIDTH} {height}">',
               '<defs><pattern id="checker" width="16" height="16" patternUnits="userSpaceOnUse">'
               '<rect width="16" height="16" fill="#7A86A3"/><rect width="8" height="8" fill="#6A7591"/>'
               '<rect x="8" y="8" width="8" height="8" fill="#6A7591"/></pattern></defs>',
               f'<rect width="{SHEET_WIDTH}" height="{height}" fill="#FFFFFF"/>',
               f'<text x="{MARGIN}" y="{MARGIN + 22}" font-family="DejaVu Sans" font-size="22" '
               f'font-weight="bold" fill="#090909">Norvex art \u2014 {html.escape(title)}</text>',
               f'<text x="{MARGIN}" y="{MARGIN + 44}" font-family="DejaVu Sans" font-size="12" fill="#5C5C5C">'
               f'{len(items)} pictures; small ones at 100 % on dark and light, then at 150 %</text>']
        for x, y, body in placed:
            svg.append(f'<g transform="translate({x},{y})">{body}</g>')
        svg.append("</svg>")
        sheet_svg = os.path.join(folder, "sheet.svg")
        with open(sheet_svg, "w", encoding="utf-8") as f:
            f.write("\n".join(svg))
        subprocess.run([rsvg, "--format=png", "-o", out, sheet_svg], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
