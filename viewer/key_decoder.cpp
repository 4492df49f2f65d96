// The key decoder: a small state machine over the bytes a terminal sends.
// Every escape sequence is consumed whole, known or not, so that no part of
// it is ever read as Esc plus keys.
#include "viewer/key_decoder.h"

#include <charconv>

#include "viewer/terminal_keys.h"

namespace vuex {
namespace {

// Bytes inside a sequence may trail a little (split reads, slow links);
// after this long the sequence ends where it is.
constexpr double kSequenceWait = 0.5;
const std::string kPasteStart = "\033[200~";
const std::string kPasteEnd = "\033[201~";
constexpr size_t kLongestKept = 64;  // longer sequences are consumed, not kept

DecodedInput keyInput(const KeyValue& key) {
  DecodedInput in;
  in.key = key;
  return in;
}
const KeyValue kUnknown = namedKey(NamedKey::Unknown);
const KeyValue kEsc = characterKey(27);

bool isFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool isParameterOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3F; }

}  // namespace

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {}

void KeyDecoder::learn(std::string_view sequence, const KeyValue& key) {
  if (sequence.size() >= 2 && sequence[0] == '\033') learned_.emplace(std::string(sequence), key);
}

double KeyDecoder::pendingWait() const {
  // ESC O and ESC P alone may be Alt + a letter, which must not wait long;
  // ESC [ alone would only be Alt-[, which has no command.
  if (state_ == State::Escape || (sequence_.size() == 2 && state_ != State::Csi)) return kEscWait;
  return kSequenceWait;
}

void KeyDecoder::reset() {
  state_ = State::Ground;
  altPrefix_ = false;
  sequence_.clear();
}

std::vector<DecodedInput> KeyDecoder::feed(uint8_t byte, double secondsSinceLast) {
  std::vector<DecodedInput> out;
  if (pending() && secondsSinceLast > pendingWait()) out = flush();
  switch (state_) {
    case State::Ground: ground(byte, out); break;
    case State::Escape: escape(byte, out); break;
    case State::Csi:
    case State::Ss3:
      if (sequence_ == "\033[" && byte == 'M') {
        state_ = State::X10Mouse;
        sequence_ += static_cast<char>(byte);
      } else if (sequence_ == "\033[" && byte == '[') {
        state_ = State::LinuxFunction;  // the Linux console's F1-F5: ESC [ [ letter
        sequence_ += static_cast<char>(byte);
      } else if (isParameterOrIntermediate(byte)) {
        if (sequence_.size() < kLongestKept) sequence_ += static_cast<char>(byte);
      } else if (isFinal(byte)) {
        if (sequence_.size() < kLongestKept) sequence_ += static_cast<char>(byte);
        finishSequence(out);
      } else {
        // A control byte cuts the sequence short: it ends here, the byte starts anew.
        auto ended = flush();
        out.insert(out.end(), ended.begin(), ended.end());
        ground(byte, out);
      }
      break;
    case State::LinuxFunction:
      sequence_ += static_cast<char>(byte);
      finishSequence(out);
      break;
    case State::X10Mouse:
      sequence_ += static_cast<char>(byte);
      if (sequence_.size() == 6) {
        DecodedInput in;
        in.kind = DecodedInput::Kind::Mouse;
        int b = static_cast<uint8_t>(sequence_[3]) - 32;
        in.button = b & 0x43;
        in.release = (b & 3) == 3 && (b & 64) == 0;
        in.motion = (b & 32) != 0;
        in.col = static_cast<uint8_t>(sequence_[4]) - 32;
        in.row = static_cast<uint8_t>(sequence_[5]) - 32;
        out.push_back(in);
        reset();
      }
      break;
    case State::String:
      if (byte == 0x1B) {
        state_ = State::StringEscape;
      } else if ((byte == 0x07 && stringBel_) || (!utf8_ && byte == 0x9C)) {
        out.push_back(keyInput(kUnknown));
        reset();
      } else if (sequence_.size() == 2 && byte < 0x20) {
        // The introducer alone was Alt + that letter, and a key follows.
        auto ended = flush();
        out.insert(out.end(), ended.begin(), ended.end());
        ground(byte, out);
      } else if (sequence_.size() < kLongestKept) {
        sequence_ += static_cast<char>(byte);
      }
      break;
    case State::StringEscape:
      if (byte == '\\') {
        out.push_back(keyInput(kUnknown));
        reset();
      } else {
        state_ = State::String;
      }
      break;
    case State::Paste: pasteByte(byte); break;
  }
  return out;
}

void KeyDecoder::ground(uint8_t byte, std::vector<DecodedInput>& out) {
  if (!utf8Bytes_.empty() || (utf8_ && byte >= 0x80)) {
    if (utf8Bytes_.empty()) {
      utf8Need_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
      if (utf8Need_ == 0) return;  // a stray continuation byte
    } else if ((byte & 0xC0) != 0x80) {
      utf8Bytes_.clear();  // an incomplete character is dropped
      altPrefix_ = false;
      return ground(byte, out);
    }
    utf8Bytes_ += static_cast<char>(byte);
    if (utf8Bytes_.size() < utf8Need_) return;
    char32_t c = static_cast<uint8_t>(utf8Bytes_[0]) & (0x7F >> utf8Need_);
    for (size_t i = 1; i < utf8Bytes_.size(); ++i) c = (c << 6) | (static_cast<uint8_t>(utf8Bytes_[i]) & 0x3F);
    utf8Bytes_.clear();
    bool alt = altPrefix_;
    altPrefix_ = false;
    return character(c, alt, out);
  }
  if (byte == 0x1B) {
    state_ = State::Escape;
    sequence_.assign(1, '\033');
    return;
  }
  character(byte, false, out);
}

void KeyDecoder::escape(uint8_t byte, std::vector<DecodedInput>& out) {
  switch (byte) {
    case '[': state_ = State::Csi; break;
    case 'O': state_ = State::Ss3; break;
    case ']': state_ = State::String, stringBel_ = true; break;
    case 'P': case 'X': case '^': case '_': state_ = State::String, stringBel_ = false; break;
    case 0x1B:
      if (altPrefix_) out.push_back(keyInput(kEsc));  // three in a row: the first was Esc
      altPrefix_ = true;
      return;
    default: {
      bool alt = true;
      reset();
      if (utf8_ && byte >= 0x80) {
        altPrefix_ = alt;
        return ground(byte, out);
      }
      return character(byte, alt, out);
    }
  }
  sequence_ += static_cast<char>(byte);
}

void KeyDecoder::character(char32_t c, bool alt, std::vector<DecodedInput>& out) {
  // Outside UTF-8, 0x80 + a letter or digit is Alt + that key (8-bit Meta).
  if (!alt && !utf8_ && c >= 0x80 && c <= 0xFF && altKeyFor(c & 0x7F)) {
    c &= 0x7F;
    alt = true;
  }
  out.push_back(keyInput(characterKey(c, alt ? modifier::Alt : 0)));
}

bool KeyDecoder::sgrMouse(std::vector<DecodedInput>& out) {
  // ESC [ < button ; col ; row M (press) or m (release)
  if (sequence_.size() < 4 || sequence_.compare(0, 3, "\033[<") != 0) return false;
  char final = sequence_.back();
  if (final != 'M' && final != 'm') return false;
  int values[3] = {0, 0, 0};
  const char* p = sequence_.data() + 3;
  const char* end = sequence_.data() + sequence_.size() - 1;
  for (int i = 0; i < 3; ++i) {
    auto [next, error] = std::from_chars(p, end, values[i]);
    if (error != std::errc()) return false;
    p = next;
    if (i < 2) {
      if (p == end || *p != ';') return false;
      ++p;
    }
  }
  if (p != end) return false;
  DecodedInput in;
  in.kind = DecodedInput::Kind::Mouse;
  in.button = values[0] & 0x43;
  in.motion = (values[0] & 32) != 0;
  in.release = final == 'm';
  in.col = values[1];
  in.row = values[2];
  out.push_back(in);
  return true;
}

void KeyDecoder::finishSequence(std::vector<DecodedInput>& out) {
  if (sequence_ == kPasteStart) {
    // A paste is not typed keys: it is read to its end and dropped.
    reset();
    state_ = State::Paste;
    pasteTail_.clear();
    return;
  }
  if (sequence_ == "\033[I" || sequence_ == "\033[O") return reset();  // focus in and out
  if (sgrMouse(out)) return reset();
  auto learned = learned_.find(sequence_);
  if (learned != learned_.end()) {
    out.push_back(keyInput(learned->second));
  } else {
    // Known keys are the same with an Esc before them (Alt held); others beep.
    out.push_back(keyInput(keyValueForSequence(sequence_).value_or(kUnknown)));
  }
  reset();
}

void KeyDecoder::pasteByte(uint8_t byte) {
  pasteTail_ += static_cast<char>(byte);
  if (pasteTail_.size() > kPasteEnd.size()) pasteTail_.erase(0, 1);
  if (pasteTail_ == kPasteEnd) reset();
}

std::vector<DecodedInput> KeyDecoder::flush() {
  std::vector<DecodedInput> out;
  utf8Bytes_.clear();
  switch (state_) {
    case State::Ground: break;
    case State::Escape:
      out.push_back(keyInput(kEsc));
      if (altPrefix_) out.push_back(keyInput(kEsc));
      break;
    case State::Csi:
    case State::Ss3:
    case State::String:
    case State::StringEscape:
      if (sequence_.size() == 2) {
        // Only the introducer came: Alt + that key (Alt-Shift-O, Alt-Shift-P, ...).
        if (altPrefix_) out.push_back(keyInput(kEsc));
        out.push_back(keyInput(characterKey(static_cast<uint8_t>(sequence_[1]), modifier::Alt)));
      } else if (state_ == State::Csi || state_ == State::Ss3) {
        // Cut short: a key only when what came is one (rxvt's ESC [ 2 $).
        out.push_back(keyInput(keyValueForSequence(sequence_).value_or(kUnknown)));
      } else {
        out.push_back(keyInput(kUnknown));
      }
      break;
    case State::LinuxFunction:
    case State::X10Mouse: out.push_back(keyInput(kUnknown)); break;
    case State::Paste: break;  // a paste whose end never came ends quietly
  }
  reset();
  return out;
}

}  // namespace vuex
