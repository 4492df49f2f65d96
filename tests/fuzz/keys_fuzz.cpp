// Fuzz target: the input is what a terminal sends, decoded with the real
// terminal's key tables: escape sequences, Esc + a key as Alt, UTF-8 or
// eight-bit characters, and mouse reports. Every result must be a PC key text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "viewer/pc_keys.h"
#include "viewer/terminal_keys.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "keys_fuzz: %s\n", what);
  std::abort();
}

// A command code must be one character (1-255) or one scan code (1-255), and
// its key text must read back as the same code.
void checkCommand(int code) {
  require(code != 0 && code >= -255 && code <= 255, "command code out of range");
  std::string text = vuex::pcKeyText(code);
  require(text.size() == (code > 0 ? 1u : 2u), "key text of the wrong length");
  require(vuex::commandCode(text) == code, "key text does not read back");
}

// One UTF-8 character at bytes[at]; none (and at unchanged) when it is not one.
bool decodeUtf8(std::string_view bytes, size_t& at, char32_t& cp) {
  unsigned char lead = static_cast<unsigned char>(bytes[at]);
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || at + extra >= bytes.size()) return false;
  cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3F);
  }
  at += extra + 1;
  return true;
}

// The longest known escape sequence at bytes[at], as the key decoder matches it.
bool matchSequence(std::string_view bytes, size_t& at) {
  for (size_t length = std::min<size_t>(8, bytes.size() - at); length >= 2; --length) {
    if (auto code = vuex::keyForSequence(bytes.substr(at, length))) {
      checkCommand(*code);
      at += length;
      return true;
    }
  }
  return false;
}

void decodeStream(std::string_view bytes, bool utf8) {
  for (size_t at = 0; at < bytes.size();) {
    if (bytes[at] == 27) {
      if (matchSequence(bytes, at)) continue;
      if (at + 1 < bytes.size()) {
        if (auto alt = vuex::altKeyFor(static_cast<unsigned char>(bytes[at + 1]))) {
          checkCommand(*alt);
          at += 2;
          continue;
        }
      }
      checkCommand(27);
      ++at;
      continue;
    }
    char32_t cp = static_cast<unsigned char>(bytes[at]);
    if (!utf8 || !decodeUtf8(bytes, at, cp)) ++at;
    if (auto code = vuex::keyForCharacter(cp, !utf8)) checkCommand(*code);
  }
}

// Mouse reports: five bytes each (action, row, column, motion mode, spare).
void decodeMouse(std::string_view bytes) {
  for (size_t at = 0; at + 4 < bytes.size(); at += 5) {
    auto action = static_cast<vuex::MouseAction>(static_cast<unsigned char>(bytes[at]) % 6);
    int row = static_cast<unsigned char>(bytes[at + 1]);
    int col = static_cast<unsigned char>(bytes[at + 2]);
    bool motion = bytes[at + 3] & 1;
    for (const vuex::InputEvent& event : vuex::eventsForMouse(action, row, col, motion)) {
      if (event.kind == vuex::InputEvent::Kind::Key) {
        checkCommand(vuex::commandCode(event.key));
      } else {
        require(event.row == row && event.col == col, "a mouse event moved");
        require(event.kind != vuex::InputEvent::Kind::Motion || motion, "motion without motion reports");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  decodeStream(bytes, true);
  decodeStream(bytes, false);
  decodeMouse(bytes);
  // Capability names too: a lookup of any text answers, and only with a key.
  if (auto code = vuex::keyForCapability(bytes)) checkCommand(*code);
  return 0;
}
