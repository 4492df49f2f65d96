// Characters that code page 437 lacks, in the nearest code page 437 form:
// curly quotes as straight ones, the em dash as "--", the euro sign as "EUR",
// an accented letter without the accent that code page 437 does not hold.
// One table (document/transliterations.cpp, made by
// tools/make_transliterations.py from Unicode's character data) serves the
// builder's text and the host names that the viewer puts on the PC screen,
// the same on every platform.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vuex {

struct TransliterationEntry {
  char32_t codePoint;
  const char* form;  // code page 437 bytes; empty for a character that shows as nothing
};

// The table, sorted by code point; no entry for a character that code page
// 437 holds, and no form with a line end, byte 26 or byte 0.
std::span<const TransliterationEntry> transliterationTable();
// The Unicode version the table was made from.
std::string_view transliterationUnicodeVersion();

// The form of a character that code page 437 lacks; none when nothing fits.
std::optional<std::string_view> transliteration(char32_t codePoint);

// One UTF-8 character at bytes[at], moving at past it. Refuses overlong
// forms, surrogates, code points above U+10FFFF and a character cut short.
std::optional<char32_t> decodeUtf8(std::string_view bytes, size_t& at);

// Host text (UTF-8) in code page 437: each character as its code page 437
// byte, else its transliteration, else "?". A byte that starts no UTF-8
// character stays as it is: such a name was typed in code page 437 already.
std::string hostTextToCp437(std::string_view text);
// A name in MS-DOS form (a to z upper-cased already, the host's own
// characters still UTF-8) as the PC screen shows it: in code page 437 as
// above, the host's characters then upper-cased as MS-DOS upper-cases names
// (é to É). What is not UTF-8 stays as it is, a port name as it was given.
std::string hostNameForScreen(std::string_view path);

}  // namespace vuex
