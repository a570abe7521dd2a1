#!/usr/bin/env python3
"""Fails when the code names a picture that the art does not have.

    check-art.py CONFIG.json [STAMP]

CONFIG (written by cmake/Art.cmake at configure time) names the picture-names list and
the areas of the code: each area is a set of source folders and the picture lists
(skins, pictures placed beside the programs) whose entries that code may name.

Every string literal of every .cpp/.h/.hpp/.inl file of an area is searched for names
ending in .png, .ico or .jpg (comments are skipped). A name is found when an entry of
the area equals it or ends with "/" + it, with "\\" read as "/" and a leading "/"
dropped (so "UI\\edit.png" finds "Images1/UI/edit.png" and "\\AD\\0.png" finds
"AD/0.png").

The names list (art/picture-names.txt) handles what the literals cannot show:
    need <name>   a picture composed at run time: must exist in some picture list
    skip <name>   a literal that is not art (a downloaded file, a printf pattern ...)
A literal with "%" in its name must be listed with "skip", and the names it produces
with "need". On success STAMP is touched.
"""
import json
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".inl", ".cc")
PICTURE = re.compile(r"[^\s'\"=,;:*?<>|()]*\.(?:png|ico|jpg)(?![A-Za-z0-9_])", re.IGNORECASE)


def string_literals(text):
    """(line, value) of every string literal outside comments, escapes resolved."""
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "'":
            i += 1
            while i < n and text[i] != "'" and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            i += 1
        elif c == "R" and _raw_start(text, i):
            match = re.match(r'R"([^(\s]{0,16})\(', text[i:])
            if not match:
                i += 1
                continue
            close = ")" + match.group(1) + '"'
            start = i + match.end()
            end = text.find(close, start)
            end = n if end < 0 else end
            yield line, text[start:end]
            line += text.count("\n", i, end)
            i = end + len(close)
        elif c == '"':
            start_line = line
            i += 1
            value = []
            while i < n and text[i] != '"':
                if text[i] == "\\" and i + 1 < n:
                    nxt = text[i + 1]
                    value.append({"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'"}.get(nxt, "\\" + nxt))
                    i += 2
                else:
                    if text[i] == "\n":
                        line += 1
                    value.append(text[i])
                    i += 1
            i += 1
            yield start_line, "".join(value)
        else:
            i += 1


def _raw_start(text, i):
    """R" begins a raw literal unless the R ends an identifier other than an encoding prefix."""
    if not text.startswith('R"', i):
        return False
    if i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_"):
        return True
    return re.search(r"(?:^|[^A-Za-z0-9_])(?:u8|u|U|L)$", text[max(0, i - 3):i]) is not None


def normalise(name):
    return name.replace("\\", "/").lstrip("/")


def found(name, entries):
    name = normalise(name)
    return any(e == name or e.endswith("/" + name) for e in entries)


def read_names(path):
    need, skip = [], set()
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            text = raw.split("#", 1)[0].strip()
            if not text:
                continue
            parts = text.split(None, 1)
            if len(parts) != 2 or parts[0] not in ("need", "skip"):
                raise SystemExit(f"{path}:{number}: expected 'need <name>' or 'skip <name>'")
            if parts[0] == "need":
                need.append((number, parts[1]))
            else:
                skip.add(parts[1])
    return need, skip


def read_entries(list_path):
    entries = []
    with open(list_path, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                entries.append(line.split("\t", 1)[0].strip())
    return entries


def check(config):
    need, skip = read_names(config["names"])
    problems = []
    everything = []
    for area in config["areas"]:
        entries = []
        for list_path in area["lists"]:
            entries += read_entries(list_path)
        everything += entries
        for folder in area["dirs"]:
            for root, dirs, files in os.walk(folder):
                dirs.sort()
                for file_name in sorted(files):
                    if not file_name.endswith(SOURCE_SUFFIXES):
                        continue
                    path = os.path.join(root, file_name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        text = f.read()
                    for line, literal in string_literals(text):
                        for name in PICTURE.findall(literal):
                            if name in skip or normalise(name) in skip:
                                continue
                            stem = normalise(name).rsplit("/", 1)[-1]
                            if stem.startswith("."):
                                continue       # an extension alone: a name built at run time
                            where = f"{os.path.relpath(path, config.get('root', '.'))}:{line}"
                            if "%" in name:
                                problems.append(f'{where}: "{name}" is composed at run time: add '
                                                f'"skip {name}" and a "need" line for each picture '
                                                f'it names to {config["names"]}')
                            elif not found(name, entries):
                                problems.append(f'{where}: "{name}" is not in the art of this '
                                                f'program ({", ".join(area["names"])})')
    for number, name in need:
        if not found(name, everything):
            problems.append(f'{config["names"]}:{number}: "{name}" is not in any picture list')
    return problems


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        config = json.load(f)
    problems = check(config)
    if problems:
        print("Pictures missing from the art:", file=sys.stderr)
        print("\n".join("  " + p for p in problems), file=sys.stderr)
        return 1
    if len(argv) == 3:
        with open(argv[2], "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
