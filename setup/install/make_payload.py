#!/usr/bin/env python3
"""Builds the installer's payload: a plain ZIP archive whose entries the installer unpacks
into the installation folder, and a listing of what it holds.

    make_payload.py --output payload.zip --listing payload.txt
                    [--tree FOLDER]...        every file and folder below FOLDER, at its relative path
                    [--file NAME=PATH]...     one file as the entry NAME ("/" separators)
                    [--folder NAME]...        one (possibly empty) folder entry

Later sources replace earlier entries of the same name (case ignored, as on Windows).
Every folder gets its own entry ("name/", directory attribute) before the entries inside
it; entries are sorted by name, times are fixed, so the same inputs give the same bytes.
"""
import argparse
import os
import sys
import zipfile

FIXED_TIME = (2020, 1, 1, 0, 0, 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    parser.add_argument("--listing", required=True)
    parser.add_argument("--tree", action="append", default=[])
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--folder", action="append", default=[])
    args = parser.parse_args()

    files = {}    # lower-case name -> (name, source path)
    folders = {}  # lower-case name -> name

    def add_folder(name):
        name = name.strip("/")
        while name:
            folders.setdefault(name.lower(), name)
            name = name.rpartition("/")[0]

    def add_file(name, path):
        name = name.strip("/")
        if not name or ".." in name.split("/") or ":" in name:
            sys.exit("make_payload: bad entry name %r" % name)
        if not os.path.isfile(path):
            sys.exit("make_payload: missing %s" % path)
        files[name.lower()] = (name, path)
        add_folder(name.rpartition("/")[0])

    for item in args.tree:
        if not item or not os.path.isdir(item):
            continue
        for root, dirs, names in os.walk(item):
            rel = os.path.relpath(root, item).replace(os.sep, "/")
            rel = "" if rel == "." else rel
            for d in dirs:
                add_folder(rel + "/" + d if rel else d)
            for n in names:
                add_file(rel + "/" + n if rel else n, os.path.join(root, n))
    for item in args.file:
        name, _, path = item.partition("=")
        add_file(name, path)
    for name in args.folder:
        add_folder(name)

    entries = [(n + "/", None) for n in folders.values()] + list(files.values())
    entries.sort(key=lambda e: e[0].lower())

    tmp = args.output + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, path in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            if path is None:
                info.external_attr = (0o40755 << 16) | 0x10
                z.writestr(info, b"")
            else:
                info.external_attr = 0o100644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    z.writestr(info, f.read())
    os.replace(tmp, args.output)

    with zipfile.ZipFile(args.output) as z, open(args.listing, "w", encoding="utf-8") as out:
        infos = z.infolist()
        out.write("# payload: %d entries, %d bytes unpacked\n" % (len(infos), sum(i.file_size for i in infos)))
        for i in infos:
            out.write("%10d  %s\n" % (i.file_size, i.filename))


if __name__ == "__main__":
    main()
