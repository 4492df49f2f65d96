// Code page 437: the Unicode glyph of every byte, control codes included.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vuex {

// The glyph for a byte; byte 0 shows as a blank.
char32_t cp437ToUnicode(uint8_t byte);
// The byte whose glyph is this code point, if any (bytes 1-31 and 127 answer
// for their graphic glyphs; plain ASCII maps to itself).
std::optional<uint8_t> unicodeToCp437(char32_t codePoint);
// UTF-8 for a run of code page 437 bytes, each byte shown as its glyph.
std::string cp437ToUtf8(std::string_view bytes);
void appendUtf8(std::string& out, char32_t codePoint);

// A plain line (the lines before the first page) as the terminal gets it:
// host text in UTF-8 stays as its characters, every other byte shows as its
// glyph, so no control byte goes out raw. Bidirectional controls (U+202A-
// U+202E, U+2066-U+2069, U+200E, U+200F, U+061C) show as their bytes' glyphs
// too, so that they cannot reorder the line. A terminal that is not UTF-8
// gets printable ASCII only, "?" for anything else. Line feeds stay line feeds.
// glyphFor names the bytes whose glyph the program redefined and what shows for them.
std::string plainLineText(std::string_view bytes, bool utf8Terminal,
                          const std::map<uint8_t, char32_t>& glyphFor = {});
// Whether the user's locale (LANG, LC_ALL, LC_CTYPE) speaks UTF-8.
bool localeIsUtf8();

}  // namespace vuex
