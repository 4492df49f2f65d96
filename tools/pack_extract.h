// vuex-pack extract: the document bound into a program file, written back out
// as a text.
#pragma once

#include <string>
#include <vector>

#include "tools/pack_commands.h"

namespace vuex::pack {

// The lines of the document bound into the program file at path, as stored
// (code page 437, line ends removed). Throws PackError when nothing is bound
// or the document is damaged.
std::vector<std::string> boundLines(const std::string& path);

// Whether two paths name one file (same device and inode, so links count).
bool sameFile(const std::string& a, const std::string& b);

struct ExtractOptions {
  bool cp437 = false;  // the stored bytes instead of UTF-8
  bool crlf = false;   // CR LF line ends instead of LF
};

// The line ends of a UTF-8 extract when none are asked for: the host's own
// (CR LF on Windows, LF elsewhere). A code page 437 extract keeps the stored CR LF.
#ifdef _WIN32
inline constexpr bool kHostLineEndsCrLf = true;
#else
inline constexpr bool kHostLineEndsCrLf = false;
#endif

// The text of a document's lines: UTF-8 (each byte as its code page 437
// glyph) or the stored bytes exactly, with LF or CR LF line ends.
std::string extractedText(const std::vector<std::string>& lines, const ExtractOptions& options);

// The command itself, run as the others in tools/pack_commands.h are.
int runExtract(const ParsedOptions& parsed, CommandStreams& streams);

}  // namespace vuex::pack
