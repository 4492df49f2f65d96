// Reading a text file into code page 437 lines, and the document block that
// carries them: header, line table, text and the closing byte 26.
#include <algorithm>
#include <cstdio>

#include "document/line_index.h"
#include "tools/pack.h"
#include "viewer/cp437.h"

namespace vuex::pack {
namespace {

constexpr char kEndOfFile = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Decodes one UTF-8 character at bytes[at], moving at past it. Rejects
// overlong forms, surrogates and code points above U+10FFFF.
std::optional<char32_t> decodeUtf8(std::string_view bytes, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4 || at + extra >= bytes.size()) return std::nullopt;
  char32_t cp = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  at += extra + 1;
  return cp;
}

bool isValidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    if (!decodeUtf8(bytes, at)) return false;
  }
  return true;
}

std::string hexCodePoint(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

std::string position(size_t line, size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// One line of UTF-8 as code page 437 bytes.
std::string transcodeLine(std::string_view line, size_t lineNumber) {
  std::string out;
  size_t column = 1;
  for (size_t at = 0; at < line.size(); ++column) {
    std::optional<char32_t> cp = decodeUtf8(line, at);
    if (!cp) throw PackError(position(lineNumber, column) + ": invalid UTF-8");
    std::optional<uint8_t> byte = unicodeToCp437(*cp);
    if (!byte)
      throw PackError(position(lineNumber, column) + ": character " + hexCodePoint(*cp) +
                      " has no code page 437 form");
    if (*byte == '\r' || *byte == '\n')
      throw PackError(position(lineNumber, column) + ": character " + hexCodePoint(*cp) +
                      " would be stored as a line end");
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string expandTabs(const std::string& line, int tabs) {
  if (tabs <= 0 || line.find('\t') == std::string::npos) return line;
  std::string out;
  for (char c : line) {
    if (c != '\t') {
      out.push_back(c);
      continue;
    }
    out.append(tabs - out.size() % tabs, ' ');
  }
  return out;
}

// The lines as stored in the file: CR LF, LF or a lone CR ends a line, and a
// last line without an ending is a line too.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r' && text[at] != '\n') continue;
    lines.push_back(text.substr(start, at - start));
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    start = at + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void putNumber(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::vector<std::string> readTextLines(std::string_view bytes, const TextOptions& options) {
  std::string_view text = bytes;
  bool utf8 = false;
  if (options.encoding != Encoding::cp437) {
    std::string_view body = text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
    utf8 = options.encoding == Encoding::utf8 || isValidUtf8(body);
    if (utf8) text = body;
  }
  if (!text.empty() && text.back() == kEndOfFile) text.remove_suffix(1);
  std::vector<std::string_view> stored = splitLines(text);
  if (stored.empty()) throw PackError("the document is empty");
  if (stored.size() > static_cast<size_t>(kMaxLines))
    throw PackError("the document has " + std::to_string(stored.size()) + " lines; at most " +
                    std::to_string(kMaxLines) + " fit");
  std::vector<std::string> lines;
  lines.reserve(stored.size());
  for (size_t k = 0; k < stored.size(); ++k) {
    std::string line = utf8 ? transcodeLine(stored[k], k + 1) : std::string(stored[k]);
    lines.push_back(expandTabs(line, options.tabs));
  }
  return lines;
}

std::string textToCp437(std::string_view text) {
  if (!isValidUtf8(text)) return std::string(text);
  std::string out;
  for (size_t at = 0; at < text.size();) {
    char32_t cp = *decodeUtf8(text, at);
    std::optional<uint8_t> byte = unicodeToCp437(cp);
    if (!byte) throw PackError("character " + hexCodePoint(cp) + " has no code page 437 form");
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string documentBlock(const std::vector<std::string>& lines) {
  uint64_t textSize = 1;
  size_t longest = 0;
  for (const std::string& line : lines) {
    textSize += line.size() + 2;
    longest = std::max(longest, line.size());
  }
  if (lines.size() > static_cast<size_t>(kMaxLines)) throw PackError("too many lines");
  if (textSize > INT32_MAX / 2) throw PackError("the document is too large");
  std::string block;
  size_t count = lines.size();
  block.reserve(10 + 4 * (count + 1) + textSize);
  putNumber(block, static_cast<uint32_t>(10 + 4 * (count + 1)), 4);
  putNumber(block, static_cast<uint32_t>(count), 2);
  putNumber(block, static_cast<uint32_t>(longest), 4);
  int64_t end = -1;
  putNumber(block, static_cast<uint32_t>(end), 4);
  for (const std::string& line : lines) {
    end += static_cast<int64_t>(line.size()) + 2;
    putNumber(block, static_cast<uint32_t>(end), 4);
  }
  for (const std::string& line : lines) {
    block += line;
    block += "\r\n";
  }
  block.push_back(kEndOfFile);
  return block;
}

}  // namespace vuex::pack
