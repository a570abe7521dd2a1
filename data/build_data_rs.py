#!/usr/bin/env python3
"""Builds a device data archive ("data.rs", a plain ZIP file) from a source folder.

Source folder:
  TabletCfg.json     -> member "TabletCfg.dt"     (compact UTF-8 JSON, sorted members, one NUL byte)
  TabletLayout.json  -> member "TabletLayout.dt"  (same form)
  EKeySetting.json   -> member "EKeySetting.dt"   (same form)
  Lang.json          -> member "Lang.json"        (indented UTF-8 JSON, no NUL)
  DevImg.json        -> members "DevImg/<path>"   (PNG pictures drawn from the description:
                        {"<model>/<file>.png": {"width", "height", "color": [r,g,b],
                         "rects": [[left, top, right, bottom, [r,g,b]], ...]}, ...})
  --png-dir DIR      -> members "DevImg/<path>"   for every DIR/<path>.png (the pictures
                        render_devimg.py rendered from their SVG sources)

Pictures are made at build time so that no binary file lives in the repository.
Members are deflated, except the names given with --store, which are stored.
Run: build_data_rs.py <source folder> <archive> [--store NAME ...] [--png-dir DIR]
The functions are also used by the test fixture builder.
"""
import json
import os
import struct
import sys
import zipfile
import zlib

FIXED_TIME = (2024, 1, 1, 0, 0, 0)
DT_MEMBERS = ("TabletCfg", "TabletLayout", "EKeySetting")


def load_json(path):
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def compact_dt(document):
    """The form the suite writes its .dt documents in: compact, sorted, UTF-8, then NUL."""
    text = json.dumps(document, separators=(",", ":"), sort_keys=True, ensure_ascii=False)
    return text.encode("utf-8") + b"\0"


def indented_json(document):
    return json.dumps(document, indent=4, ensure_ascii=False).encode("utf-8")


def png_bytes(width, height, color, rects=()):
    """An RGB PNG of the given size, filled with color, with filled rectangles on top."""
    width = int(width)
    height = int(height)
    rows = []
    base = bytes(color) * width
    for y in range(height):
        row = bytearray(base)
        for rect in rects:
            left, top, right, bottom, rcolor = rect
            if top <= y < bottom:
                l = max(0, min(width, left))
                r = max(0, min(width, right))
                if r > l:
                    row[l * 3:r * 3] = bytes(rcolor) * (r - l)
        rows.append(b"\0" + bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def collect_members(source):
    """Ordered list of (member name, bytes) from a source folder."""
    members = []
    for name in DT_MEMBERS:
        path = os.path.join(source, name + ".json")
        if os.path.exists(path):
            members.append((name + ".dt", compact_dt(load_json(path))))
    path = os.path.join(source, "Lang.json")
    if os.path.exists(path):
        members.append(("Lang.json", indented_json(load_json(path))))
    path = os.path.join(source, "DevImg.json")
    if os.path.exists(path):
        pictures = load_json(path)
        for rel in sorted(pictures):
            p = pictures[rel]
            data = png_bytes(p["width"], p["height"], p.get("color", [64, 64, 64]),
                             [tuple(r[:4]) + (r[4],) for r in p.get("rects", [])])
            members.append(("DevImg/" + rel, data))
    return members


def collect_pictures(folder):
    """(member name, bytes) of every PNG below the folder, in name order."""
    found = []
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".png"):
                path = os.path.join(root, name)
                rel = os.path.relpath(path, folder).replace(os.sep, "/")
                with open(path, "rb") as f:
                    found.append(("DevImg/" + rel, f.read()))
    return sorted(found)


def write_zip(path, members, stored=()):
    """Writes the members; names in `stored` are stored, the rest deflated."""
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_STORED if name in stored else zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    os.replace(tmp, path)


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    source, archive = argv[1], argv[2]
    stored = []
    pictures = []
    rest = argv[3:]
    while rest:
        if rest[0] == "--store" and len(rest) > 1:
            stored.append(rest[1])
            rest = rest[2:]
        elif rest[0] == "--png-dir" and len(rest) > 1:
            pictures = collect_pictures(rest[1])
            rest = rest[2:]
        else:
            print("unknown argument: " + rest[0])
            return 2
    os.makedirs(os.path.dirname(os.path.abspath(archive)), exist_ok=True)
    write_zip(archive, collect_members(source) + pictures, stored)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
