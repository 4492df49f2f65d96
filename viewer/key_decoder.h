// Terminal input bytes as PC keys and mouse reports. Pure: bytes and the time
// since the byte before go in, whole inputs come out; no terminal is touched,
// so any platform that reads a byte stream can use it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/terminal_keys.h"

namespace vuex {

// One decoded input.
struct DecodedInput {
  enum class Kind { Key, Mouse };
  Kind kind = Kind::Key;
  // Key: the key and its modifiers; pcCommand gives its PC code.
  KeyValue key;
  // Mouse: button 0 left, 1 middle, 2 right, 64 wheel up, 65 wheel down;
  // release and motion as the report says; row and col from 1.
  int button = 0;
  bool release = false;
  bool motion = false;
  int row = 0;
  int col = 0;
};

class KeyDecoder {
 public:
  // A lone Esc is Esc when nothing follows within this many seconds.
  static constexpr double kEscWait = 0.025;

  // utf8: the input is UTF-8; otherwise bytes 0x80-0xFF are Latin-1
  // characters, and 0x80 + letter or digit is Alt + that key (8-bit Meta).
  explicit KeyDecoder(bool utf8 = true);

  // A sequence the terminal description names, with its key.
  void learn(std::string_view sequence, const KeyValue& key);

  // One byte that arrived secondsSinceLast after the byte before it.
  std::vector<DecodedInput> feed(uint8_t byte, double secondsSinceLast);
  // No byte came for the wait: what is pending ends here (a lone Esc is Esc).
  std::vector<DecodedInput> flush();
  // True when bytes are held that a later byte or flush() completes.
  bool pending() const { return state_ != State::Ground || !utf8Bytes_.empty(); }
  // The wait after which flush() should be called while pending.
  double pendingWait() const;

 private:
  enum class State { Ground, Escape, Csi, Ss3, String, StringEscape, X10Mouse, Paste, LinuxFunction };
  void ground(uint8_t byte, std::vector<DecodedInput>& out);
  void escape(uint8_t byte, std::vector<DecodedInput>& out);
  void finishSequence(std::vector<DecodedInput>& out);
  void character(char32_t c, bool alt, std::vector<DecodedInput>& out);
  void pasteByte(uint8_t byte);
  bool sgrMouse(std::vector<DecodedInput>& out);
  void reset();

  bool utf8_;
  State state_ = State::Ground;
  bool altPrefix_ = false;  // Esc came before this sequence
  bool stringBel_ = false;  // the string may also end with BEL (OSC)
  std::string sequence_;    // bytes of the sequence so far, Esc included
  std::string utf8Bytes_;   // a UTF-8 character still incomplete
  size_t utf8Need_ = 0;
  std::string pasteTail_;   // the last bytes of a paste, to find its end
  std::map<std::string, KeyValue, std::less<>> learned_;
};

}  // namespace vuex
