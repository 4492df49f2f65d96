#!/usr/bin/env python3
"""Writes document/transliterations.cpp: the code page 437 form of every
character that code page 437 lacks and that has one, for the builder's text
and for host names on the PC screen.

A character's form comes, in this order, from:
  1. our own list below (what Unicode's decompositions leave out: the euro
     sign, the ligatures oe and ae, dashes, quotes, arrows, comparison signs);
  2. its compatibility decomposition (NFKC: "fi" for the ligature, "1" for a
     circled one, "..." for the ellipsis), each part in its own form;
  3. the character without its accents, dropping the last one first, so that
     a character with two accents keeps the one that code page 437 holds.
A combining accent alone and the invisible formatting characters become
nothing; a Latin letter that Unicode does not decompose (one with a hook, a
stroke, a curl) is its plain letter by its name. Which characters code page 437 holds is read from the viewer's own
table in viewer/cp437.cpp. A form never holds a line end, byte 26 or byte 0.

Run it from the repository's top folder; the Unicode version is that of
Python's unicodedata module, named in the file it writes.
"""

import re
import sys
import unicodedata
from pathlib import Path

OUTPUT = Path("document/transliterations.cpp")
GLYPHS = Path("viewer/cp437.cpp")

# What the decompositions leave out, as ASCII.
OWN = {
    0x00A6: "|",     # broken bar
    0x00A9: "(C)",
    0x00AD: "-",     # soft hyphen
    0x00AE: "(R)",
    0x00B4: "'",     # acute accent
    0x00B8: ",",     # cedilla
    0x00D0: "D",     # eth
    0x00D7: "x",
    0x00D8: "O",
    0x00DE: "TH",    # thorn
    0x00F0: "d",
    0x00F8: "o",
    0x00FE: "th",
    0x0110: "D",     # D with stroke
    0x0111: "d",
    0x0126: "H",
    0x0127: "h",
    0x0131: "i",     # dotless i
    0x0138: "q",     # kra
    0x0141: "L",     # L with stroke
    0x0142: "l",
    0x014A: "NG",    # eng
    0x014B: "ng",
    0x0152: "OE",
    0x0153: "oe",
    0x0166: "T",
    0x0167: "t",
    0x0180: "b",
    0x0189: "D",
    0x0196: "I",
    0x0197: "I",
    0x01B5: "Z",
    0x01B6: "z",
    0x01E4: "G",
    0x01E5: "g",
    0x0237: "j",     # dotless j
    0x0244: "U",
    0x0250: "a",
    0x0251: "a",
    0x0254: "o",
    0x0259: "e",     # schwa
    0x025F: "j",
    0x0261: "g",
    0x0267: "h",
    0x0268: "i",
    0x026A: "I",
    0x0274: "N",
    0x0280: "R",
    0x0289: "u",
    0x028F: "Y",
    0x02B9: "'",     # modifier letter prime
    0x02BA: '"',
    0x02BB: "'",
    0x02BC: "'",     # modifier letter apostrophe
    0x02BD: "'",
    0x02C6: "^",
    0x02C8: "'",
    0x02CB: "`",
    0x02CD: "_",
    0x02D0: ":",
    0x02DC: "~",
    0x02DD: "''",
    0x03BC: "\u00B5",
    0x058F: "AMD",
    0x1D03: "B",
    0x1D06: "D",
    0x1E9C: "s",
    0x1E9D: "s",
    0x1E9E: "SS",    # capital sharp s
    0x1EFA: "LL",
    0x1EFB: "ll",
    0x1EFC: "V",
    0x1EFD: "v",
    0x2010: "-",     # hyphen
    0x2011: "-",
    0x2012: "-",     # figure dash
    0x2013: "-",     # en dash
    0x2014: "--",    # em dash
    0x2015: "-",    # horizontal bar
    0x2016: "||",
    0x2018: "'",
    0x2019: "'",
    0x201A: ",",
    0x201B: "'",
    0x201C: '"',
    0x201D: '"',
    0x201E: ",,",
    0x201F: '"',
    0x2020: "+",     # dagger
    0x2021: "#",     # double dagger
    0x2023: "o",     # triangular bullet
    0x2030: "o/oo",  # per mille
    0x2032: "'",     # prime
    0x2033: '"',
    0x2034: "'''",
    0x2035: "`",
    0x2036: "``",
    0x2037: "```",
    0x2039: "<",
    0x203A: ">",
    0x2043: "-",     # hyphen bullet
    0x2044: "/",     # fraction slash
    0x204A: "&",
    0x204E: "*",
    0x2052: "%",
    0x2053: "~",
    0x20A0: "CE",
    0x20A1: "C=",
    0x20A2: "Cr",
    0x20A3: "Fr.",
    0x20A4: "L.",
    0x20A6: "N",
    0x20A9: "KRW",
    0x20AA: "ILS",
    0x20AB: "Dong",
    0x20AC: "EUR",
    0x20AD: "K",
    0x20AE: "T",
    0x20AF: "GRD",
    0x20B1: "PHP",
    0x20B4: "UAH",
    0x20B8: "KZT",
    0x20B9: "INR",
    0x20BA: "TL",
    0x20BD: "RUB",
    0x20BE: "GEL",
    0x2103: "\u00B0C",  # degree Celsius, with the degree sign code page 437 holds
    0x2109: "\u00B0F",
    0x2117: "(P)",
    0x211E: "Rx",
    0x2122: "(TM)",
    0x212E: "e",
    0x2190: "<-",
    0x2191: "^",
    0x2192: "->",
    0x2193: "v",
    0x2194: "<->",
    0x21D0: "<=",
    0x21D2: "=>",
    0x21D4: "<=>",
    0x2212: "-",     # minus sign
    0x2213: "-+",
    0x2215: "/",     # division slash
    0x2216: "\\",
    0x2217: "*",
    0x2223: "|",
    0x2225: "||",
    0x2236: ":",
    0x223C: "~",
    0x2243: "~-",
    0x2245: "~=",
    0x2260: "!=",
    0x226A: "<<",
    0x226B: ">>",
    0x2272: "<~",
    0x2273: ">~",
    0x2276: "<>",
    0x2277: "><",
    0x22C5: "\u00B7",  # dot operator as the middle dot
    0x22D8: "<<<",
    0x22D9: ">>>",
    0x22EF: "\u00B7\u00B7\u00B7",
    0x2329: "<",
    0x232A: ">",
    0x2423: "_",
    0x2571: "/",
    0x2572: "\\",
    0x25E6: "o",     # white bullet
    0x2713: "v",     # check mark
    0x2717: "x",     # ballot x
    0x27CB: "/",
    0x27CD: "\\",
    0x27E6: "[|",
    0x27E7: "|]",
    0x27E8: "<",
    0x27E9: ">",
    0x27EA: "<<",
    0x27EB: ">>",
    0x27EC: "((",
    0x27ED: "))",
    0x27EE: "(",
    0x27EF: ")",
    0x2980: "|||",
    0x2983: "{|",
    0x2984: "|}",
    0x2985: "((",
    0x2986: "))",
    0x2987: "(|",
    0x2988: "|)",
    0x2989: "<|",
    0x298A: "|>",
    0x29E3: "#",
    0x29E5: "#",
    0x29F5: "\\",
    0x29F8: "/",
    0x29F9: "\\",
    0x29FC: "<",
    0x29FD: ">",
    0x29FE: "+",
    0x29FF: "-",
    0x2E3A: "--",    # two-em dash
    0x2E3B: "---",
    0x3001: ",",
    0x3002: ".",
    0x3008: "<",
    0x3009: ">",
    0x300A: "<<",
    0x300B: ">>",
    0x30A0: "=",
    0xFFFD: "?",
}
# The control pictures, as the controls' short names.
OWN.update({0x2400 + i: name for i, name in enumerate(
    "NUL SOH STX ETX EOT ENQ ACK BEL BS HT LF VT FF CR SO SI DLE DC1 DC2 DC3 DC4 NAK SYN ETB CAN EM SUB ESC FS GS "
    "RS US SP DEL".split())})
OWN[0x2424] = "NL"

# Format characters that show as nothing: zero-width spaces and joiners,
# direction marks, the byte-order mark, the variation selectors.
NOTHING_RANGES = [(0x200B, 0x200F), (0x202A, 0x202E), (0x2060, 0x2064), (0x2066, 0x206F),
                  (0xFE00, 0xFE0F), (0xFEFF, 0xFEFF), (0xE0100, 0xE01EF)]
# The blocks of combining accents, which a letter before them carries, and
# the vowel points of Hebrew and Arabic and the kana voicing marks: alone they
# are nothing (a letter with its accent as two characters keeps the letter).
ACCENT_RANGES = [(0x0300, 0x036F), (0x0591, 0x05C7), (0x0610, 0x061A), (0x064B, 0x065F), (0x0670, 0x0670),
                 (0x06D6, 0x06ED), (0x0898, 0x089F), (0x08CA, 0x08FF), (0x1AB0, 0x1AFF), (0x1DC0, 0x1DFF),
                 (0x20D0, 0x20FF), (0x3099, 0x309A), (0xFB1E, 0xFB1E), (0xFE20, 0xFE2F)]
NOT_ALLOWED = {0x00, 0x0A, 0x0D, 0x1A}
# The overlay that negates a sign ("=" with it is the not-equal sign): "!".
NEGATION = "\u0338"
LATIN_LETTER = re.compile(r"LATIN (?:(?P<case>CAPITAL|SMALL) LETTER (?:OPEN )?|LETTER SMALL CAPITAL |SMALL CAPITAL LETTER )"
                          r"(?P<letters>[A-Z]{1,2})(?: WITH .*| DIGRAPH.*)?$")


def code_page_437():
    """The viewer's table: Unicode code point -> byte, as unicodeToCp437 answers."""
    text = GLYPHS.read_text()
    body = text[text.index("kGlyphs = {"):]
    body = body[:body.index("};")]
    glyphs = [int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]{4})", body)]
    assert len(glyphs) == 256, len(glyphs)
    table = {}
    for byte in range(255, 0, -1):  # the lowest byte of a glyph answers for it
        table[glyphs[byte]] = byte
    table.update({cp: cp for cp in range(128)})
    return table


class Forms:
    def __init__(self, cp437):
        self.cp437 = cp437
        self.memo = {}

    def own(self, cp):
        value = OWN.get(cp)
        if value is None:
            return None
        return bytes(self.cp437[ord(c)] for c in value)

    def of_text(self, text):
        parts = [self.of(ord(c)) for c in text]
        return None if any(p is None for p in parts) else b"".join(parts)

    def of(self, cp):
        if cp in self.cp437:
            byte = self.cp437[cp]
            return None if byte in NOT_ALLOWED else bytes([byte])
        if cp not in self.memo:
            self.memo[cp] = None  # a decomposition that comes back to itself finds nothing
            self.memo[cp] = self.find(cp)
        return self.memo[cp]

    def find(self, cp):
        if cp in OWN:
            return self.own(cp)
        char = chr(cp)
        if any(low <= cp <= high for low, high in NOTHING_RANGES):
            return b""
        if unicodedata.category(char) in ("Mn", "Me") and any(low <= cp <= high for low, high in ACCENT_RANGES):
            return b""
        return self.decomposed(char) or self.named(char)

    def decomposed(self, char):
        """The form of the character's own decomposition, one step deep, its
        parts in their forms: an accented letter loses its last accent."""
        fields = unicodedata.decomposition(char).split()
        if not fields:
            return None
        tag = fields[0] if fields[0].startswith("<") else ""
        parts = "".join(chr(int(f, 16)) for f in fields[1 if tag else 0:])
        if tag == "<noBreak>" and parts == " ":
            return self.of(0x00A0)
        if NEGATION in parts:
            form = self.of_text(parts.replace(NEGATION, ""))
            return None if form is None else b"!" + form
        form = self.of_text(parts)
        if form is None or (form.strip(b" ") == b"" and any(unicodedata.combining(c) for c in parts)):
            return None  # a spacing accent, blank without its mark
        if tag == "<circle>":
            return b"(" + form + b")"
        if tag == "<fraction>":
            return b" " + form + b" "
        return form

    def named(self, char):
        """A Latin letter with a hook, a stroke or a curl, a small capital or a
        digraph letter, by its name: the plain letters."""
        match = LATIN_LETTER.match(unicodedata.name(char, ""))
        if not match:
            return None
        letters = match.group("letters")
        return (letters.lower() if match.group("case") == "SMALL" else letters).encode()


def entries():
    cp437 = code_page_437()
    forms = Forms(cp437)
    for cp in range(0x80, 0x110000):
        if 0xD800 <= cp <= 0xDFFF or cp in cp437:
            continue
        if unicodedata.category(chr(cp)) == "Cn" and cp not in OWN:
            continue
        form = forms.of(cp)
        if form is None:
            continue
        assert not NOT_ALLOWED & set(form), hex(cp)
        yield cp, form


def c_string(form):
    out = []
    for byte in form:
        if byte in (0x22, 0x5C):
            out.append("\\" + chr(byte))
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def main():
    rows = list(entries())
    lines = [
        "// Generated by tools/make_transliterations.py from the Unicode Character",
        "// Database %s (Python's unicodedata) and the script's own list; do not" % unicodedata.unidata_version,
        "// edit. The code page 437 form of each character that code page 437 lacks,",
        "// by code point.",
        '#include "document/transliteration.h"',
        "",
        "namespace vuex {",
        "",
        "extern const TransliterationEntry kTransliterations[] = {",
    ]
    lines += ["    {0x%04X, %s}," % (cp, c_string(form)) for cp, form in rows]
    lines += [
        "};",
        "",
        "extern const size_t kTransliterationCount = sizeof kTransliterations / sizeof kTransliterations[0];",
        "extern const char kUnicodeVersion[] = \"%s\";" % unicodedata.unidata_version,
        "",
        "}  // namespace vuex",
        "",
    ]
    OUTPUT.write_text("\n".join(lines))
    print("%s: %d characters" % (OUTPUT, len(rows)), file=sys.stderr)


if __name__ == "__main__":
    main()
