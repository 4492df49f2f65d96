// Reading a text file into code page 437 lines: UTF-8 is transcoded, another
// character set is read into UTF-8 first, and the characters that code page
// 437 lacks are transliterated (or refused); and the document block that
// carries the lines.
#include "tools/pack_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "document/line_index.h"
#include "document/program_file.h"
#include "document/transliteration.h"
#include "tools/character_sets.h"
#include "tools/encoding_hint.h"
#include "tools/pack_error.h"
#include "viewer/cp437.h"

namespace vuex::pack {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kUnmappableListed = 10;
constexpr size_t kChangesListed = 5;

// Where the first byte at or after `at` that is not ASCII stands.
size_t skipAscii(std::string_view bytes, size_t at) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  while (at + 8 <= bytes.size()) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    if (word & kHighBits) break;
    at += 8;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

bool isValidUtf8(std::string_view bytes) {
  for (size_t at = skipAscii(bytes, 0); at < bytes.size(); at = skipAscii(bytes, at)) {
    if (!decodeUtf8(bytes, at)) return false;
  }
  return true;
}

std::string position(size_t line, size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The line (from 1) of the byte at offset, lines ended as splitLines ends them.
size_t lineOf(std::string_view text, size_t offset) {
  size_t line = 1;
  for (size_t at = 0; at < offset; ++at)
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) ++line;
  return line;
}

// The line and column of the byte at offset.
std::string positionOf(std::string_view text, size_t offset) {
  size_t lineEnd = offset == 0 ? std::string_view::npos : text.find_last_of("\r\n", offset - 1);
  size_t column = lineEnd == std::string_view::npos ? offset + 1 : offset - lineEnd;
  return position(lineOf(text, offset), column);
}

// The hint for a text that auto read as code page 437.
std::optional<EncodingHint> hintFor(std::string_view text) {
  std::optional<size_t> telltale = windows1252Telltale(text);
  if (!telltale) return std::nullopt;
  return EncodingHint{"cp1252", lineOf(text, *telltale), static_cast<unsigned char>(text[*telltale])};
}

// Turns lines into their stored form, noting what it changed.
class LineConverter {
 public:
  LineConverter(const TextOptions& options, bool utf8, PreparedText& text)
      : options_(options), utf8_(utf8), text_(text) {}

  // The stored form of a line; the line itself when nothing changes.
  std::string_view convert(std::string_view line, size_t lineNumber) {
    bool plain = utf8_ ? skipAscii(line, 0) == line.size() : true;
    bool tabs = line.find('\t') != std::string_view::npos;
    if (tabs && options_.tabs == 0) text_.keptTabs = true;
    if (plain && (!tabs || options_.tabs == 0)) return line;
    std::string out = transcode(line, lineNumber);
    return text_.changedLines.emplace_back(std::move(out));
  }

  void finish() {
    if (unmappable_.empty()) return;
    std::string message = std::to_string(unmappableCount_) + " character" + (unmappableCount_ == 1 ? "" : "s") +
                          " with no code page 437 form: " + unmappable_[0];
    for (size_t i = 1; i < unmappable_.size(); ++i) message += "; " + unmappable_[i];
    if (unmappableCount_ > unmappable_.size()) message += "; ...";
    throw PackError(message);
  }

 private:
  // The line transcoded (when it is UTF-8) with its tabs expanded.
  std::string transcode(std::string_view line, size_t lineNumber) {
    std::string out;
    out.reserve(line.size());
    for (size_t at = 0; at < line.size();) {
      unsigned char c = static_cast<unsigned char>(line[at]);
      if (c == '\t' && options_.tabs > 0) {
        out.append(options_.tabs - out.size() % options_.tabs, ' ');
        ++at;
        continue;
      }
      if (!utf8_ || c < 0x80) {
        out.push_back(static_cast<char>(c));
        ++at;
        continue;
      }
      size_t column = out.size() + 1;
      std::optional<char32_t> cp = decodeUtf8(line, at);
      if (!cp) throw PackError(position(lineNumber, column) + ": invalid UTF-8");
      if (std::optional<uint8_t> byte = unicodeToCp437(*cp)) {
        if (*byte == '\r' || *byte == '\n')
          throw PackError(position(lineNumber, column) + ": character " + hexCodePoint(*cp) +
                          " would be stored as a line end");
        out.push_back(static_cast<char>(*byte));
        continue;
      }
      out += replacement(*cp, lineNumber, column);
    }
    return out;
  }

  std::string replacement(char32_t cp, size_t lineNumber, size_t column) {
    if (options_.unmappable == Unmappable::error) {
      ++unmappableCount_;
      if (unmappable_.size() < kUnmappableListed)
        unmappable_.push_back(position(lineNumber, column) + ": " + hexCodePoint(cp));
      return "?";
    }
    std::string became(options_.unmappable == Unmappable::question ? "?" : transliteration(cp).value_or("?"));
    ++text_.changedCharacters;
    if (text_.changes.size() < kChangesListed) text_.changes.push_back({lineNumber, column, cp, became});
    return became;
  }

  const TextOptions& options_;
  bool utf8_;
  PreparedText& text_;
  size_t unmappableCount_ = 0;
  std::vector<std::string> unmappable_;
};

// The lines as stored in the file: CR LF, LF or a lone CR ends a line, and a
// last line without an ending is a line too.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  const char* data = text.data();
  size_t size = text.size();
  auto next = [&](char c, size_t from) {
    const void* found = std::memchr(data + from, c, size - from);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
  };
  size_t start = 0;
  size_t lf = next('\n', 0);
  size_t cr = next('\r', 0);
  while (start < size) {
    if (lf < start) lf = next('\n', start);
    if (cr < start) cr = next('\r', start);
    size_t end = std::min(lf, cr);
    lines.push_back(text.substr(start, end - start));
    if (end == size) break;
    start = end + (cr == end && lf == end + 1 ? 2 : 1);
  }
  return lines;
}

}  // namespace

std::string hexCodePoint(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

std::string textFromCharacterSet(std::string_view bytes, const std::string& characterSet) {
  if (!knowsCharacterSet(characterSet)) throw PackError("no character set \"" + characterSet + "\" is known here");
  DecodedText decoded = decodeCharacterSet(bytes, characterSet);
  if (!decoded.badOffset) return std::move(decoded.utf8);
  if (*decoded.badOffset >= bytes.size()) throw PackError("the text ends inside a character of " + characterSet);
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(bytes[*decoded.badOffset]));
  throw PackError(positionOf(bytes, *decoded.badOffset) + ": byte " + byte + " does not read as " + characterSet);
}

PreparedText prepareText(std::string bytes, const TextOptions& options, const Progress& progress) {
  PreparedText prepared;
  Encoding encoding = options.encoding;
  if (encoding == Encoding::characterSet) {
    bytes = textFromCharacterSet(bytes, options.characterSet);
    encoding = Encoding::utf8;
  }
  prepared.bytes = std::move(bytes);
  std::string_view text = prepared.bytes;
  bool utf8 = false;
  if (encoding != Encoding::cp437) {
    std::string_view body = text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
    utf8 = encoding == Encoding::utf8 || isValidUtf8(body);
    if (utf8) text = body;
  }
  if (!text.empty() && text.back() == kEndOfText) text.remove_suffix(1);
  if (encoding == Encoding::automatic && !utf8) prepared.hint = hintFor(text);
  std::vector<std::string_view> stored = splitLines(text);
  if (stored.empty()) throw PackError("the document is empty");
  if (stored.size() > static_cast<size_t>(kMaxLines))
    throw PackError("the document has " + std::to_string(stored.size()) + " lines; at most " +
                    std::to_string(kMaxLines) + " fit");
  LineConverter converter(options, utf8, prepared);
  prepared.lines.reserve(stored.size());
  for (size_t k = 0; k < stored.size(); ++k) {
    prepared.lines.push_back(converter.convert(stored[k], k + 1));
    if (progress && k % kProgressStep == 0) progress(k, stored.size());
  }
  converter.finish();
  return prepared;
}

std::vector<std::string> readTextLines(std::string_view bytes, const TextOptions& options) {
  PreparedText prepared = prepareText(std::string(bytes), options);
  return std::vector<std::string>(prepared.lines.begin(), prepared.lines.end());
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

std::string transliteratedName(std::string_view text) {
  if (!isValidUtf8(text)) return std::string(text);
  std::string out;
  for (size_t at = 0; at < text.size();) {
    char32_t cp = *decodeUtf8(text, at);
    std::optional<uint8_t> byte = unicodeToCp437(cp);
    if (byte && *byte != '\r' && *byte != '\n') out.push_back(static_cast<char>(*byte));
    else out += transliteration(cp).value_or("?");
  }
  return out;
}

std::string documentHead(const std::vector<std::string_view>& lines) {
  uint64_t textSize = 1;
  std::vector<uint32_t> lengths;
  lengths.reserve(lines.size());
  for (std::string_view line : lines) {
    textSize += line.size() + 2;
    lengths.push_back(static_cast<uint32_t>(std::min<size_t>(line.size(), UINT32_MAX)));
  }
  if (lines.size() > static_cast<size_t>(kMaxLines)) throw PackError("too many lines");
  if (textSize > INT32_MAX / 2) throw PackError("the document is too large");
  return encodeDocumentHead(lengths);
}

std::string documentBlock(const std::vector<std::string>& lines) {
  std::vector<std::string_view> views(lines.begin(), lines.end());
  std::string block = documentHead(views);
  for (std::string_view line : views) {
    block += line;
    block += "\r\n";
  }
  block.push_back(kEndOfText);
  return block;
}

}  // namespace vuex::pack
