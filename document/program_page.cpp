// The web page's payload: found in the page, and base64 and the gzip member
// each way (the deflate data inside it is page_deflate.h's).
#include "document/program_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "document/fatal_error.h"
#include "document/page_deflate.h"

namespace vuex {
namespace {

const std::string kDamaged = "the page's program payload is damaged: ";
const std::string kCutShort = "the page's program payload is cut short: ";

// The largest program file a page may unpack to, as the builder writes them.
constexpr size_t kMaxProgramBytes = INT32_MAX;

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isAsciiWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

constexpr std::array<int8_t, 256> decodingTable() {
  std::array<int8_t, 256> table{};
  for (int8_t& value : table) value = -1;
  for (size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kDecoding = decodingTable();

// A character as a message shows it: itself in quotes when printable, else its code.
std::string shown(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7F) return "\"" + std::string(1, c) + "\"";
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", byte);
  return std::string("byte ") + code;
}

std::string withoutWhitespace(std::string_view text) {
  std::string stripped;
  stripped.reserve(text.size());
  for (char c : text)
    if (!isAsciiWhitespace(c)) stripped.push_back(c);
  return stripped;
}

// Where the character that stands n-th once whitespace is left out stood in
// text, counted from 1.
size_t placeInText(std::string_view text, size_t n) {
  size_t at = 0;
  for (size_t seen = 0;; ++at)
    if (!isAsciiWhitespace(text[at]) && seen++ == n) return at + 1;
}

// A gzip member's header as this writer writes it: deflate, no flags, no
// modification time, the best compression (XFL 2), operating system 255.
const std::string kGzipHeader("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\xFF", 10);
constexpr size_t kGzipTrailerLength = 8;  // CRC-32 and length of the data
constexpr uint8_t kDeflateMethod = 8;
constexpr uint8_t kHeaderChecksum = 0x02, kExtraField = 0x04, kFileName = 0x08, kComment = 0x10;
constexpr uint8_t kReservedFlags = 0xE0;

constexpr std::array<uint32_t, 256> crcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = crcTable();

// The CRC-32 of RFC 1952.
uint32_t crc32Of(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (char byte : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putLittle32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t readLittle32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Where the deflate data of a gzip member begins, past its header and the
// optional fields its flags announce. Empty when the header is cut short;
// throws FatalError for a header that no gzip reader takes.
std::optional<size_t> deflateStart(std::string_view bytes) {
  constexpr size_t kFixedHeader = 10;
  if (bytes.size() < kFixedHeader) return std::nullopt;
  if (static_cast<uint8_t>(bytes[2]) != kDeflateMethod)
    throw FatalError(kDamaged + "its gzip data is damaged (unknown compression method)");
  uint8_t flags = static_cast<uint8_t>(bytes[3]);
  if (flags & kReservedFlags) throw FatalError(kDamaged + "its gzip data is damaged (unknown header flags set)");
  size_t at = kFixedHeader;
  if (flags & kExtraField) {
    if (bytes.size() < at + 2) return std::nullopt;
    at += 2 + (static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
  }
  for (uint8_t text : {kFileName, kComment}) {
    if (!(flags & text)) continue;
    size_t end = at < bytes.size() ? bytes.find('\0', at) : std::string_view::npos;
    if (end == std::string_view::npos) return std::nullopt;
    at = end + 1;
  }
  if (flags & kHeaderChecksum) {
    if (bytes.size() < at + 2) return std::nullopt;
    uint32_t check = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (check != (crc32Of(bytes.substr(0, at)) & 0xFFFF))
      throw FatalError(kDamaged + "its gzip data is damaged (header crc mismatch)");
    at += 2;
  }
  if (at > bytes.size()) return std::nullopt;
  return at;
}

}  // namespace

bool isProgramPage(std::string_view fileStart) {
  if (fileStart.starts_with(kByteOrderMark)) fileStart.remove_prefix(kByteOrderMark.size());
  auto first = std::find_if_not(fileStart.begin(), fileStart.end(), isAsciiWhitespace);
  return first != fileStart.end() && *first == '<';
}

PagePayload findPagePayload(std::string_view page) {
  size_t opening = page.find(kPayloadOpening);
  if (opening == std::string_view::npos)
    throw FatalError("the page carries no program: it holds no " + std::string(kPayloadOpening) + " element");
  size_t begin = opening + kPayloadOpening.size();
  size_t end = page.find(kPayloadClosing, begin);
  if (end == std::string_view::npos) throw FatalError(kCutShort + "no " + std::string(kPayloadClosing) + " closes it");
  return {begin, end};
}

std::string programFromPage(std::string_view page) {
  PagePayload payload = findPagePayload(page);
  std::string_view text = page.substr(payload.begin, payload.end - payload.begin);
  if (std::all_of(text.begin(), text.end(), isAsciiWhitespace)) throw FatalError(kDamaged + "it is empty");
  return gunzipped(base64Decoded(text));
}

std::string pageWithProgram(std::string_view page, std::string_view program) {
  PagePayload payload = findPagePayload(page);
  std::string encoded = base64Encoded(gzipped(program));
  std::string out;
  out.reserve(page.size() - (payload.end - payload.begin) + encoded.size());
  out.append(page.substr(0, payload.begin));
  out.append(encoded);
  out.append(page.substr(payload.end));
  return out;
}

std::string base64Encoded(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    uint32_t group = static_cast<unsigned char>(bytes[at]) << 16 | static_cast<unsigned char>(bytes[at + 1]) << 8 |
                     static_cast<unsigned char>(bytes[at + 2]);
    for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(group >> shift) & 63]);
  }
  size_t left = bytes.size() - at;
  if (left == 0) return out;
  uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
  if (left == 2) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
  out.push_back(kAlphabet[(group >> 18) & 63]);
  out.push_back(kAlphabet[(group >> 12) & 63]);
  out.push_back(left == 2 ? kAlphabet[(group >> 6) & 63] : '=');
  out.push_back('=');
  return out;
}

std::string base64Decoded(std::string_view text) {
  std::string stripped = withoutWhitespace(text);
  std::string_view digits = stripped;
  if (digits.size() % 4 == 0) {
    if (digits.ends_with("==")) digits.remove_suffix(2);
    else if (digits.ends_with("=")) digits.remove_suffix(1);
  }
  for (size_t i = 0; i < digits.size(); ++i)
    if (kDecoding[static_cast<unsigned char>(digits[i])] < 0)
      throw FatalError(kDamaged + "character " + std::to_string(placeInText(text, i)) + ", " + shown(digits[i]) +
                       ", is not base64");
  if (digits.size() % 4 == 1)
    throw FatalError(kDamaged + "its base64 ends in a lone character (" + std::to_string(digits.size()) +
                     " characters, one more than whole bytes take)");
  std::string out;
  out.reserve(digits.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int held = 0;
  for (char digit : digits) {
    bits = (bits << 6) | static_cast<uint32_t>(kDecoding[static_cast<unsigned char>(digit)]);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  return out;
}

std::string gzipped(std::string_view bytes) {
  std::string out(kGzipHeader);
  out += deflated(bytes);
  putLittle32(out, crc32Of(bytes));
  putLittle32(out, static_cast<uint32_t>(bytes.size()));  // the length modulo 2^32, as RFC 1952 has it
  return out;
}

std::string gunzipped(std::string_view bytes) {
  if (!bytes.starts_with("\x1F\x8B")) throw FatalError(kDamaged + "it is not gzip data");
  const std::string endsEarly = kCutShort + "its gzip data ends early";
  std::optional<size_t> start = deflateStart(bytes);
  if (!start) throw FatalError(endsEarly);
  Inflated data = inflated(bytes.substr(*start), kMaxProgramBytes);
  if (data.status == Inflated::Status::cutShort) throw FatalError(endsEarly);
  if (data.status == Inflated::Status::damaged)
    throw FatalError(kDamaged + "its gzip data is damaged (" + data.message + ")");
  if (data.status == Inflated::Status::tooLarge)
    throw FatalError(kDamaged + "it unpacks to more than " + std::to_string(kMaxProgramBytes) + " bytes");
  size_t trailer = *start + data.consumed;
  if (bytes.size() - trailer < kGzipTrailerLength) throw FatalError(endsEarly);
  if (readLittle32(bytes, trailer) != crc32Of(data.bytes))
    throw FatalError(kDamaged + "its gzip data is damaged (incorrect data check)");
  if (readLittle32(bytes, trailer + 4) != static_cast<uint32_t>(data.bytes.size()))
    throw FatalError(kDamaged + "its gzip data is damaged (incorrect length check)");
  size_t end = trailer + kGzipTrailerLength;
  if (end != bytes.size())
    throw FatalError(kDamaged + std::to_string(bytes.size() - end) + " bytes follow its gzip data");
  return std::move(data.bytes);
}

}  // namespace vuex
