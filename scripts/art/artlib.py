"""Small helpers shared by the art scripts: picture lists, SVG sizes and a reader for the
PNG files that rsvg-convert writes (8-bit RGB/RGBA, not interlaced)."""
import re
import struct
import xml.etree.ElementTree as ET
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(Exception):
    pass


def _chunks(data):
    if not data.startswith(SIGNATURE):
        raise PngError("not a PNG file")
    pos = len(SIGNATURE)
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise PngError("truncated chunk")
        yield kind, body
        pos += 12 + length
        if kind == b"IEND":
            return
    raise PngError("no IEND chunk")


def size(path):
    """(width, height) from the header."""
    with open(path, "rb") as f:
        head = f.read(33)
    if not head.startswith(SIGNATURE) or head[12:16] != b"IHDR":
        raise PngError(f"{path}: not a PNG file")
    return struct.unpack(">II", head[16:24])


def read_rgba(path):
    """(width, height, pixels) with pixels as bytes, 4 per pixel, rows top to bottom."""
    with open(path, "rb") as f:
        data = f.read()
    header = None
    idat = []
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
    if header is None:
        raise PngError(f"{path}: no header")
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise PngError(f"{path}: only 8-bit RGB/RGBA without interlacing is read")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows = []
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        _unfilter(kind, line, prev, channels)
        rows.append(line)
        prev = line
    if channels == 4:
        return width, height, b"".join(rows)
    out = bytearray()
    for line in rows:
        for i in range(0, stride, 3):
            out += line[i:i + 3] + b"\xff"
    return width, height, bytes(out)


def _unfilter(kind, line, prev, bpp):
    n = len(line)
    if kind == 0:
        return
    if kind == 1:
        for i in range(bpp, n):
            line[i] = (line[i] + line[i - bpp]) & 0xFF
    elif kind == 2:
        for i in range(n):
            line[i] = (line[i] + prev[i]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = line[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + ((left + prev[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            if pa <= pb and pa <= pc:
                pred = a
            elif pb <= pc:
                pred = b
            else:
                pred = c
            line[i] = (line[i] + pred) & 0xFF
    else:
        raise PngError(f"unknown filter {kind}")


def svg_size(path):
    """(width, height) in pixels from the root element's width and height."""
    root = ET.parse(path).getroot()
    dims = []
    for name in ("width", "height"):
        value = root.get(name)
        match = re.fullmatch(r"\s*(\d+)(?:px)?\s*", value or "")
        if not match:
            raise ValueError(f"{path}: the root needs a whole-pixel {name} (found {value!r})")
        dims.append(int(match.group(1)))
    return tuple(dims)


def read_list(path):
    """Lines "entry<TAB>png<TAB>svg" of a picture list written by cmake/Art.cmake."""
    items = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                entry, png, svg = line.split("\t")
                items.append((entry, png, svg))
    return items
