#!/usr/bin/env python3
"""tools/make_web_page.py: the page it makes from a template, a script and a
module, and the pages it refuses to make."""

import base64
import gzip
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import make_web_page as maker  # noqa: E402

TEMPLATE = (
    "<!DOCTYPE html><title>t</title>\n"
    '<script type="application/octet-stream" id="vuex-program">@VUEX_PROGRAM@</script>\n'
    "<script>@VUEX_SCRIPT@</script>\n"
)
MODULE = b"\0asm\1\0\0\0" + bytes([1, 4, 1, 0x60, 0, 0])  # a type section: one function type
MARKER = b"\0\x0f\x0evuex-image-end"


def payload_of(page):
    start = page.index(maker.PAYLOAD_TAG) + len(maker.PAYLOAD_TAG)
    return page[start : page.index("</script>", start)]


class MakePage(unittest.TestCase):
    def test_the_payload_is_the_module_with_its_marker_gzipped_on_one_line(self):
        page = maker.make_page(TEMPLATE, "var x = 1;", maker.program_file(MODULE))
        payload = payload_of(page)
        self.assertNotIn("\n", payload)
        packed = base64.b64decode(payload, validate=True)
        self.assertEqual(gzip.decompress(packed), MODULE + MARKER)
        # RFC 1952 header: deflate, no flags (no name), mtime 0, OS 255.
        self.assertEqual(packed[:4], b"\x1f\x8b\x08\x00")
        self.assertEqual(packed[4:8], b"\0\0\0\0")
        self.assertEqual(packed[9], 255)
        self.assertIn("<script>var x = 1;</script>", page)
        self.assertEqual(page.count(maker.PAYLOAD_TAG), 1)

    def test_the_same_program_makes_the_same_page(self):
        program = maker.program_file(MODULE + bytes(range(256)) * 50)
        self.assertEqual(maker.make_page(TEMPLATE, "s", program), maker.make_page(TEMPLATE, "s", program))

    def test_the_marker_is_appended_once(self):
        self.assertEqual(maker.program_file(MODULE), MODULE + MARKER)
        self.assertEqual(maker.program_file(MODULE + MARKER), MODULE + MARKER)
        with self.assertRaises(ValueError):
            maker.program_file(b"\x7fELF\2\1\1\0")

    def test_a_script_that_would_break_the_page_is_refused(self):
        for script in ["a = '</script>';", "a = '</SCRIPT ';", "<!-- x", maker.PAYLOAD_TAG]:
            with self.subTest(script=script), self.assertRaises(ValueError):
                maker.make_page(TEMPLATE, script, maker.program_file(MODULE))

    def test_a_template_needs_each_place_once(self):
        broken = [
            TEMPLATE.replace("@VUEX_PROGRAM@", ""),
            TEMPLATE.replace("@VUEX_SCRIPT@", ""),
            TEMPLATE + TEMPLATE,
            TEMPLATE + maker.PAYLOAD_TAG,
        ]
        for template in broken:
            with self.subTest(template=template), self.assertRaises(ValueError):
                maker.make_page(template, "s", maker.program_file(MODULE))

    def test_the_command_writes_the_page_and_the_program_file(self):
        with tempfile.TemporaryDirectory() as folder:
            paths = {name: os.path.join(folder, name) for name in ("t.html", "g.js", "m.wasm", "p.html", "vuex")}
            for name, data in (("t.html", TEMPLATE.encode()), ("g.js", b"var g;"), ("m.wasm", MODULE)):
                with open(paths[name], "wb") as f:
                    f.write(data)
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "make_web_page.py")
            command = [sys.executable, script, "--template", paths["t.html"], "--script", paths["g.js"],
                       "--module", paths["m.wasm"], "-o", paths["p.html"], "--program-file", paths["vuex"]]
            subprocess.run(command, check=True)
            with open(paths["vuex"], "rb") as f:
                self.assertEqual(f.read(), MODULE + MARKER)
            with open(paths["p.html"], encoding="utf-8") as f:
                self.assertEqual(gzip.decompress(base64.b64decode(payload_of(f.read()))), MODULE + MARKER)
            with open(paths["g.js"], "w") as f:
                f.write("x = '</script>'")
            failed = subprocess.run(command, capture_output=True, text=True)
            self.assertEqual(failed.returncode, 1)
            self.assertIn("make_web_page:", failed.stderr)
            self.assertEqual(sorted(os.listdir(folder)), ["g.js", "m.wasm", "p.html", "t.html", "vuex"])


if __name__ == "__main__":
    unittest.main()
