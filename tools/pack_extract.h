// vuex-pack extract: the document bound into a program file, written back out
// as a text.
#pragma once

#include <string>
#include <vector>

namespace vuex::pack {

// The lines of the document bound into the program file at path, as stored
// (code page 437, line ends removed). Throws PackError when nothing is bound
// or the document is damaged.
std::vector<std::string> boundLines(const std::string& path);

// Whether two paths name one file (same device and inode, so links count).
bool sameFile(const std::string& a, const std::string& b);

struct ExtractOptions {
  bool cp437 = false;  // the stored bytes with their CR LF, instead of UTF-8
  bool crlf = false;   // UTF-8 with CR LF line ends instead of LF
};

// The text of a document's lines: UTF-8 (each byte as its code page 437
// glyph) with LF or CR LF line ends, or the stored bytes exactly.
std::string extractedText(const std::vector<std::string>& lines, const ExtractOptions& options);

}  // namespace vuex::pack
