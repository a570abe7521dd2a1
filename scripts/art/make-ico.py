#!/usr/bin/env python3
"""Builds a Windows icon file from rendered square PNG pictures.

    make-ico.py OUT.ico SIZE=PICTURE.png [SIZE=PICTURE.png ...]

Sizes up to 48 are stored as 32-bit DIBs with an AND mask (every Windows and Wine
version reads them); larger sizes are stored as PNG. Each picture must be SIZE x SIZE.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402

PNG_FROM = 64


def dib_image(size, rgba):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for y in range(size - 1, -1, -1):          # DIB rows run bottom to top
        row = rgba[y * size * 4:(y + 1) * size * 4]
        for x in range(size):
            r, g, b, a = row[x * 4:x * 4 + 4]
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        line = bytearray(mask_stride)
        for x in range(size):
            if rgba[(y * size + x) * 4 + 3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(colour) + bytes(mask)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    images = []
    for arg in argv[2:]:
        size_text, path = arg.split("=", 1)
        size = int(size_text)
        width, height, rgba = artlib.read_rgba(path)
        if (width, height) != (size, size):
            print(f"{path}: {width}x{height}, expected {size}x{size}", file=sys.stderr)
            return 1
        if size >= PNG_FROM:
            with open(path, "rb") as f:
                data = f.read()
        else:
            data = dib_image(size, rgba)
        images.append((size, data))
    images.sort(key=lambda item: item[0])

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(directory + body)
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
