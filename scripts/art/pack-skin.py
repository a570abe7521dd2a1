#!/usr/bin/env python3
"""Packs a skin ZIP from the rendered pictures of a picture list.

    pack-skin.py LIST OUT.zip OUT.sizes

LIST holds one "entry<TAB>png<TAB>svg" line per picture (written by cmake/Art.cmake).
Entries are stored under their entry names ("/" separated, UTF-8, the UTF-8 flag set on
every entry), deflated, in name order and with a fixed time stamp, so the same pictures
always give the same bytes. OUT.sizes lists "entry<TAB>width<TAB>height" as the SVG
sources declare them; a rendered picture of another size fails the pack.
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import artlib  # noqa: E402

UTF8_NAME_FLAG = 0x800
DEFLATED = 8
DOS_TIME, DOS_DATE = 0, (0 << 9) | (1 << 5) | 1     # 1980-01-01 00:00:00


def write_zip(path, members):
    """Writes members [(name, bytes)] as a plain ZIP: deflated, UTF-8 names flagged."""
    local, central = bytearray(), bytearray()
    for name, data in members:
        raw_name = name.encode("utf-8")
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = packer.compress(data) + packer.flush()
        crc = zlib.crc32(data)
        common = struct.pack("<HHHHIII", UTF8_NAME_FLAG, DEFLATED, DOS_TIME, DOS_DATE,
                             crc, len(packed), len(data))
        offset = len(local)
        local += struct.pack("<IH", 0x04034B50, 20) + common + struct.pack("<HH", len(raw_name), 0)
        local += raw_name + packed
        central += struct.pack("<IHH", 0x02014B50, 20, 20) + common
        central += struct.pack("<HHHHHII", len(raw_name), 0, 0, 0, 0, 0o100644 << 16, offset)
        central += raw_name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members),
                      len(central), len(local), 0)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(local + central + end)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    list_path, zip_path, sizes_path = argv[1:]
    items = sorted(artlib.read_list(list_path))
    names = [entry for entry, _, _ in items]
    duplicates = {n for n in names if names.count(n) > 1}
    if duplicates:
        print(f"{list_path}: entries listed twice: {sorted(duplicates)}", file=sys.stderr)
        return 1

    sizes = []
    errors = []
    for entry, png, svg in items:
        declared = artlib.svg_size(svg)
        rendered = artlib.size(png)
        if declared != rendered:
            errors.append(f"{entry}: {svg} declares {declared[0]}x{declared[1]} "
                          f"but renders as {rendered[0]}x{rendered[1]}")
        sizes.append((entry, declared))
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return 1

    members = []
    for entry, png, _ in items:
        with open(png, "rb") as f:
            members.append((entry, f.read()))
    write_zip(zip_path, members)

    with open(sizes_path, "w", encoding="utf-8", newline="\n") as f:
        for entry, (w, h) in sizes:
            f.write(f"{entry}\t{w}\t{h}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
