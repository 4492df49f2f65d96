#!/usr/bin/env python3
"""Makes the viewer's web page (build-web/bin/vuex.html) from the linked
program: the wasm module gets the image end marker (a custom section named
vuex-image-end, after which the appended blocks begin), is gzipped and put as
one line of base64 into the page's payload element; the runtime's script goes
into the page as it is."""

import argparse
import base64
import os
import struct
import sys
import tempfile
import zlib

PAYLOAD_TAG = '<script type="application/octet-stream" id="vuex-program">'
PROGRAM_PLACE = "@VUEX_PROGRAM@"
SCRIPT_PLACE = "@VUEX_SCRIPT@"
WASM_MAGIC = b"\0asm\1\0\0\0"
IMAGE_END_NAME = b"vuex-image-end"
# A custom section (id 0) of 15 bytes: the name's length, then the name.
IMAGE_END_MARKER = bytes([0, 1 + len(IMAGE_END_NAME), len(IMAGE_END_NAME)]) + IMAGE_END_NAME


def gzip_bytes(data: bytes) -> bytes:
    """A gzip stream (RFC 1952) with no name, mtime 0 and the OS byte 255
    (unknown), so that the same program makes the same page."""
    deflate = zlib.compressobj(9, zlib.DEFLATED, -zlib.MAX_WBITS)
    body = deflate.compress(data) + deflate.flush()
    header = b"\x1f\x8b\x08\x00" + struct.pack("<I", 0) + b"\x02\xff"
    trailer = struct.pack("<II", zlib.crc32(data) & 0xFFFFFFFF, len(data) & 0xFFFFFFFF)
    return header + body + trailer


def program_file(module: bytes) -> bytes:
    if not module.startswith(WASM_MAGIC):
        raise ValueError("the module is no wasm module")
    if module.endswith(IMAGE_END_MARKER):
        return module
    return module + IMAGE_END_MARKER


def check_script(script: str) -> None:
    """The script goes inside a script element: it must not end it, open an
    HTML comment there, or hold the payload's opening tag."""
    lowered = script.lower()
    for text in ("</script", "<!--", PAYLOAD_TAG.lower()):
        if text in lowered:
            raise ValueError(f"the script holds {text!r}, which would break the page")


def make_page(template: str, script: str, program: bytes) -> str:
    if template.count(PAYLOAD_TAG + PROGRAM_PLACE + "</script>") != 1 or template.count(PAYLOAD_TAG) != 1:
        raise ValueError("the template needs its payload element exactly once")
    if template.count(SCRIPT_PLACE) != 1:
        raise ValueError("the template needs its script place exactly once")
    check_script(script)
    payload = base64.b64encode(gzip_bytes(program)).decode("ascii")
    # The script may hold the place names in its own text: it goes in last.
    page = template.replace(PROGRAM_PLACE, payload)
    return page.replace(SCRIPT_PLACE, script)


def write_atomically(path: str, data: bytes, mode: int = 0o644) -> None:
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(prefix=".page-", dir=folder)
    try:
        with os.fdopen(fd, "wb") as out:
            out.write(data)
        os.chmod(temp, mode)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--template", required=True, help="the page template (web/page.html)")
    parser.add_argument("--script", required=True, help="the runtime's script that emcc wrote")
    parser.add_argument("--module", required=True, help="the linked wasm module")
    parser.add_argument("-o", "--output", required=True, help="the page to write")
    parser.add_argument("--program-file", help="where to write the program file (the module with its marker) too")
    args = parser.parse_args()
    try:
        with open(args.template, encoding="utf-8") as f:
            template = f.read()
        with open(args.script, encoding="utf-8") as f:
            script = f.read()
        with open(args.module, "rb") as f:
            module = f.read()
        program = program_file(module)
        write_atomically(args.output, make_page(template, script, program).encode("utf-8"))
        if args.program_file:
            write_atomically(args.program_file, program)
    except (OSError, ValueError) as error:
        print(f"make_web_page: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
