// A program file carried in a web page: the page is an HTML text with one
// payload element, whose text is the program file gzip-compressed and then
// base64-encoded:
//
//   <script type="application/octet-stream" id="vuex-program">BASE64</script>
//
// The payload is the text between the first opening tag and the next
// "</script>"; ASCII whitespace in it is ignored. A page is written with the
// payload on one line and every other byte of the page as it was. The page's
// own loader takes the same element apart in the browser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vuex {

inline constexpr std::string_view kPayloadOpening = R"(<script type="application/octet-stream" id="vuex-program">)";
inline constexpr std::string_view kPayloadClosing = "</script>";

// Whether a file is a page and no program file: its first byte, after a
// UTF-8 byte order mark and ASCII whitespace, is "<". ELF, MZ (PE) and wasm
// program files begin otherwise. fileStart may be the file's first bytes only.
bool isProgramPage(std::string_view fileStart);

// Where the payload's text lies in a page: [begin, end). Throws FatalError
// when the page holds no payload element, or the element is not closed.
struct PagePayload {
  size_t begin = 0;
  size_t end = 0;
};
PagePayload findPagePayload(std::string_view page);

// The program file that a page carries. Throws FatalError naming the damage:
// no payload element, a payload that is not base64, not gzip data, damaged
// gzip data, gzip data cut short or followed by other bytes.
std::string programFromPage(std::string_view page);
// The page with its payload replaced by program's, every other byte kept.
// Throws FatalError when the page holds no payload element.
std::string pageWithProgram(std::string_view page, std::string_view program);

// The two layers of the payload, each way.
// Standard base64 with "=" padding, on one line.
std::string base64Encoded(std::string_view bytes);
// Base64 as browsers read it: ASCII whitespace skipped, the padding optional.
// Throws FatalError for a character outside the alphabet or a lone last one.
std::string base64Decoded(std::string_view text);
// One gzip member: best compression, no file name, modification time 0 and
// operating system 255 (unknown), so that a build's bytes do not depend on
// the day or the machine.
std::string gzipped(std::string_view bytes);
// The bytes of one gzip member. Throws FatalError when bytes are not gzip
// data, are damaged, end early, or hold more behind the member.
std::string gunzipped(std::string_view bytes);

}  // namespace vuex
