"""The art build steps run as real processes on small fixture trees: the picture-name
check and the skin packer."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import textwrap
import unittest
import zipfile
import zlib

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(REPO, "scripts", "check-art.py")
PACK = os.path.join(REPO, "scripts", "art", "pack-skin.py")


def write(path, text, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        f.write(text)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def tiny_png(width, height):
    raw = b"".join(b"\x00" + b"\x00\x00\x00\x00" * width for _ in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def tiny_svg(width, height):
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}"/>'


class CheckArtTest(unittest.TestCase):
    """A settings-like area (skin under Images1/ plus pictures beside the program) and a
    setup-like area (skin at the root)."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = self.tmp.name
        self.root = root
        write(f"{root}/lists/settings.list",
              "Images1/UI/edit.png\tx\tx\nImages1/App/ScrollBar/滚动条_bk.png\tx\tx\n")
        write(f"{root}/lists/ad.list", "AD/0.png\tx\tx\n")
        write(f"{root}/lists/install.list", "bk_frame.png\tx\tx\n")
        self.names = f"{root}/picture-names.txt"
        write(self.names, "skip ad.jpg\n")
        self.config = f"{root}/check.json"
        with open(self.config, "w", encoding="utf-8") as f:
            json.dump({"root": root, "names": self.names, "areas": [
                {"dirs": [f"{root}/settings"], "names": ["settings", "ad"],
                 "lists": [f"{root}/lists/settings.list", f"{root}/lists/ad.list"]},
                {"dirs": [f"{root}/setup"], "names": ["install"], "lists": [f"{root}/lists/install.list"]},
            ]}, f)

    def tearDown(self):
        self.tmp.cleanup()

    def run_check(self, settings_code, setup_code="", names=None):
        write(f"{self.root}/settings/Page.cpp", textwrap.dedent(settings_code))
        write(f"{self.root}/setup/Frame.cpp", textwrap.dedent(setup_code))
        if names is not None:
            write(self.names, names)
        stamp = f"{self.root}/stamp"
        if os.path.exists(stamp):
            os.remove(stamp)
        result = subprocess.run([sys.executable, CHECK, self.config, stamp], capture_output=True, text=True)
        return result.returncode, result.stderr, os.path.exists(stamp)

    def test_names_the_art_has_pass(self):
        code, err, stamped = self.run_check(r'''
            auto a = L"UI\\edit.png";                        // found under Images1/
            auto b = std::wstring(L"App\\ScrollBar\\滚动条_bk.png");
            auto c = L"\\AD\\0.png";                         // beside the program
            auto d = L"file='%s' corner='10,10,10,10'";      // a description without a name
            auto e = modelKey + L".png";                     // built at run time
            auto f = L"ad.jpg";                              // listed as not art
            // "UI\\commented_out.png" and /* "UI\\old.png" */ are not code
            ''', r'''auto g = L"file='bk_frame.png' corner='1,1,1,1'";''')
        self.assertEqual((0, True), (code, stamped), err)

    def test_missing_or_misplaced_names_fail_with_their_place(self):
        cases = [
            ('auto a = L"UI\\\\nothere.png";', "", 'settings/Page.cpp:1: "UI\\nothere.png"'),
            ('auto a = L"ui\\\\edit.png";', "", '"ui\\edit.png"'),                       # case matters
            ("", 'auto b = L"UI\\\\edit.png";', 'setup/Frame.cpp:1: "UI\\edit.png"'),   # other program's skin
            ('auto a = L"\\\\AD\\\\%d.png";', "", "composed at run time"),
        ]
        for settings_code, setup_code, expected in cases:
            with self.subTest(expected=expected):
                code, err, stamped = self.run_check(settings_code, setup_code)
                self.assertEqual((1, False), (code, stamped))
                self.assertIn(expected, err)

    def test_composed_names_are_listed_and_their_pictures_required(self):
        code, err, _ = self.run_check('auto a = L"\\\\AD\\\\%d.png";',
                                      names="skip \\AD\\%d.png\nneed AD\\0.png\n")
        self.assertEqual(0, code, err)
        code, err, _ = self.run_check('auto a = L"\\\\AD\\\\%d.png";',
                                      names="skip \\AD\\%d.png\nneed AD\\1.png\n")
        self.assertEqual(1, code)
        self.assertIn('"AD\\1.png" is not in any picture list', err)


class PackSkinTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def pack(self, pictures):
        lines = []
        for entry, (declared, rendered) in pictures.items():
            svg = f"{self.root}/src/{len(lines)}.svg"
            png = f"{self.root}/png/{len(lines)}.png"
            write(svg, tiny_svg(*declared))
            write(png, tiny_png(*rendered), "wb")
            lines.append(f"{entry}\t{png}\t{svg}\n")
        write(f"{self.root}/skin.list", "".join(lines))
        out, sizes = f"{self.root}/skin.zip", f"{self.root}/skin.sizes"
        result = subprocess.run([sys.executable, PACK, f"{self.root}/skin.list", out, sizes],
                                capture_output=True, text=True)
        return result, out, sizes

    def test_archive_keeps_utf8_names_in_order_and_the_declared_sizes(self):
        result, out, sizes = self.pack({
            "Images1/UI/b.png": ((4, 3), (4, 3)),
            "Images1/App/ScrollBar/滚动条-上.png": ((7, 7), (7, 7)),
        })
        self.assertEqual(0, result.returncode, result.stderr)
        with zipfile.ZipFile(out) as archive:
            infos = archive.infolist()
            self.assertEqual(["Images1/App/ScrollBar/滚动条-上.png", "Images1/UI/b.png"],
                             [i.filename for i in infos])
            self.assertTrue(all(i.flag_bits & 0x800 for i in infos))
            self.assertIsNone(archive.testzip())
            self.assertEqual(tiny_png(4, 3), archive.read("Images1/UI/b.png"))
        with open(sizes, encoding="utf-8") as f:
            self.assertEqual("Images1/App/ScrollBar/滚动条-上.png\t7\t7\nImages1/UI/b.png\t4\t3\n", f.read())
        first = read_bytes(out)
        self.pack({"Images1/UI/b.png": ((4, 3), (4, 3)),
                   "Images1/App/ScrollBar/滚动条-上.png": ((7, 7), (7, 7))})
        self.assertEqual(first, read_bytes(out), "the same pictures give the same bytes")

    def test_picture_rendered_at_another_size_fails_the_pack(self):
        result, out, _ = self.pack({"a.png": ((16, 16), (16, 16)), "b.png": ((10, 10), (12, 10))})
        self.assertEqual(1, result.returncode)
        self.assertIn("b.png", result.stderr)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
