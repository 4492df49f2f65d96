// The web page's payload: found in the page, base64 and gzip each way
// (zlib, which only the builder links: the browser unzips the page itself).
#include "document/program_page.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "document/fatal_error.h"

namespace vuex {
namespace {

const std::string kDamaged = "the page's program payload is damaged: ";
const std::string kCutShort = "the page's program payload is cut short: ";

// The largest program file a page may unpack to, as the builder writes them.
constexpr size_t kMaxProgramBytes = INT32_MAX;
// zlib counts its buffers in unsigned ints: larger inputs go in pieces.
constexpr size_t kZlibPiece = size_t{1} << 30;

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

std::string zlibMessage(const z_stream& stream, int status) {
  if (stream.msg) return stream.msg;
  return "zlib status " + std::to_string(status);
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
  z_stream stream{};
  constexpr int kGzipWindow = 15 + 16;  // the largest window, with a gzip wrapper
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw FatalError("cannot start the gzip compression");
  gz_header header{};
  header.os = 255;
  deflateSetHeader(&stream, &header);
  std::string out(deflateBound(&stream, static_cast<uLong>(std::min(bytes.size(), kZlibPiece))) + 64, '\0');
  size_t done = 0, consumed = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    size_t piece = std::min(bytes.size() - consumed, kZlibPiece);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + consumed));
    stream.avail_in = static_cast<uInt>(piece);
    if (done == out.size()) out.resize(out.size() + out.size() / 2 + 1024);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
    stream.avail_out = static_cast<uInt>(std::min(out.size() - done, kZlibPiece));
    size_t room = stream.avail_out;
    bool last = consumed + piece == bytes.size();
    status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
    done += room - stream.avail_out;
    consumed += piece - stream.avail_in;
    if (status == Z_STREAM_ERROR) break;
  }
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw FatalError("the gzip compression failed");
  out.resize(done);
  return out;
}

std::string gunzipped(std::string_view bytes) {
  if (!bytes.starts_with("\x1F\x8B")) throw FatalError(kDamaged + "it is not gzip data");
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) throw FatalError("cannot start the gzip decompression");
  std::string out(std::min(bytes.size() * 4 + 1024, kZlibPiece), '\0');
  size_t done = 0, consumed = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    if (done == out.size()) {
      if (out.size() >= kMaxProgramBytes) break;
      out.resize(std::min(out.size() * 2, kMaxProgramBytes));
    }
    size_t piece = std::min(bytes.size() - consumed, kZlibPiece);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + consumed));
    stream.avail_in = static_cast<uInt>(piece);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
    stream.avail_out = static_cast<uInt>(std::min(out.size() - done, kZlibPiece));
    size_t room = stream.avail_out;
    status = inflate(&stream, Z_NO_FLUSH);
    done += room - stream.avail_out;
    consumed += piece - stream.avail_in;
    // No progress with all input given: the data has ended before the member did.
    if (status == Z_BUF_ERROR && consumed < bytes.size()) status = Z_OK;
  }
  std::string message = zlibMessage(stream, status);
  inflateEnd(&stream);
  if (status == Z_STREAM_END) {
    if (consumed != bytes.size())
      throw FatalError(kDamaged + std::to_string(bytes.size() - consumed) + " bytes follow its gzip data");
    out.resize(done);
    return out;
  }
  if (status == Z_OK)
    throw FatalError(kDamaged + "it unpacks to more than " + std::to_string(kMaxProgramBytes) + " bytes");
  if (status == Z_BUF_ERROR) throw FatalError(kCutShort + "its gzip data ends early");
  if (status == Z_MEM_ERROR) throw FatalError("out of memory unpacking the page's program payload");
  throw FatalError(kDamaged + "its gzip data is damaged (" + message + ")");
}

}  // namespace vuex
