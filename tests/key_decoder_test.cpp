// The key decoder byte by byte: known and unknown sequences, Alt, pastes,
// mouse reports, split reads and the short wait after a lone Esc.
#include "viewer/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vuex {
namespace {

// Bytes that arrive together, gap seconds after the byte before them.
struct Chunk {
  std::string bytes;
  double gap = 0;
};

std::string describe(const DecodedInput& in) {
  if (in.kind == DecodedInput::Kind::Mouse) {
    std::string s = in.motion ? "move" : in.release ? "release" : "press";
    return s + " b" + std::to_string(in.button) + " " + std::to_string(in.row) + "," + std::to_string(in.col);
  }
  std::optional<int> command = pcCommand(in.key);
  if (!command) return "none";
  if (*command == 0) return "beep";
  if (*command < 0) return std::string("ext").append(std::to_string(-*command));
  if (*command < 32) return std::string("^").append(std::to_string(*command));
  return std::string(1, static_cast<char>(*command));
}

// Feeds the chunks; with idleAfter the decoder is then left idle past its wait.
std::string decode(const std::vector<Chunk>& chunks, bool utf8 = true, bool idleAfter = true) {
  KeyDecoder decoder(utf8);
  std::vector<std::string> seen;
  auto take = [&](const std::vector<DecodedInput>& inputs) {
    for (const DecodedInput& in : inputs) seen.push_back(describe(in));
  };
  for (const Chunk& chunk : chunks)
    for (size_t i = 0; i < chunk.bytes.size(); ++i)
      take(decoder.feed(static_cast<uint8_t>(chunk.bytes[i]), i == 0 ? chunk.gap : 0.0));
  if (idleAfter && decoder.pending()) take(decoder.flush());
  std::string joined;
  for (const std::string& s : seen) joined += (joined.empty() ? "" : " ") + s;
  return joined;
}

struct Case {
  const char* name;
  std::vector<Chunk> chunks;
  std::string expected;
};

void runCases(const std::vector<Case>& cases, bool utf8 = true) {
  for (const Case& c : cases) EXPECT_EQ(decode(c.chunks, utf8), c.expected) << c.name;
}

TEST(KeyDecoder, KnownSequencesAreTheirKeys) {
  runCases({
      {"up", {{"\033[A"}}, "ext72"},
      {"up, application mode", {{"\033OA"}}, "ext72"},
      {"home, tmux", {{"\033[1~"}}, "ext71"},
      {"page down", {{"\033[6~"}}, "ext81"},
      {"F1", {{"\033OP"}}, "ext59"},
      {"F12", {{"\033[24~"}}, "ext134"},
      {"F1, Linux console", {{"\033[[A"}}, "ext59"},
      {"ctrl-left", {{"\033[1;5D"}}, "ext115"},
      {"ctrl-page-up, rxvt", {{"\033[5^"}}, "ext132"},
      {"shift-tab", {{"\033[Z"}}, "ext15"},
      {"two keys in one read", {{"\033[B\033[A"}}, "ext80 ext72"},
      {"Esc before a known sequence: the key itself", {{"\033\033[B"}}, "ext80"},
  });
}

// What comes out is the key and its modifiers, whatever the combination;
// the PC code follows from them in one place.
TEST(KeyDecoder, ModifiersAreDecodedForEveryKey) {
  using enum NamedKey;
  using namespace modifier;
  struct ModifiedCase {
    const char* name;
    std::string bytes;
    KeyValue key;
    std::string pc;
  } cases[] = {
      {"Ctrl-Left", "\033[1;5D", namedKey(Left, Ctrl), "ext115"},
      {"Alt-Up", "\033[1;3A", namedKey(Up, Alt), "ext152"},
      {"Ctrl-PgUp", "\033[5;5~", namedKey(PgUp, Ctrl), "ext132"},
      {"Alt-PgDn", "\033[6;3~", namedKey(PgDn, Alt), "ext161"},
      {"Ctrl-Del", "\033[3;5~", namedKey(Del, Ctrl), "ext147"},
      {"Alt-End, SS3 has no parameters so CSI", "\033[1;3F", namedKey(End, Alt), "ext159"},
      {"Shift-Right is Right", "\033[1;2C", namedKey(Right, Shift), "ext77"},
      {"Ctrl-Shift-Home is Ctrl-Home", "\033[1;6H", namedKey(Home, Shift | Ctrl), "ext119"},
      {"Meta-Down counts as Alt", "\033[1;9B", namedKey(Down, Meta), "ext160"},
      {"Ctrl-Alt-Left has no PC code", "\033[1;7D", namedKey(Left, Ctrl | Alt), "beep"},
      {"old xterm Ctrl-Right", "\033[5C", namedKey(Right, Ctrl), "ext116"},
      {"Shift-F1", "\033[1;2P", namedKey(F1, Shift), "ext84"},
      {"Ctrl-F5", "\033[15;5~", namedKey(F5, Ctrl), "ext98"},
      {"Alt-F10", "\033[21;3~", namedKey(F10, Alt), "ext113"},
      {"Shift-F12", "\033[24;2~", namedKey(F12, Shift), "ext136"},
      {"Ctrl-Shift-F3 has no PC code", "\033[13;6~", namedKey(F3, Ctrl | Shift), "beep"},
      {"rxvt Ctrl-PgDn", "\033[6^", namedKey(PgDn, Ctrl), "ext118"},
      {"rxvt Shift-Up", "\033[a", namedKey(Up, Shift), "ext72"},
      {"rxvt Ctrl-Left", "\033Od", namedKey(Left, Ctrl), "ext115"},
      {"Ctrl keypad 5", "\033[1;5E", namedKey(KeypadMiddle, Ctrl), "ext143"},
      {"Shift-Tab", "\033[Z", characterKey('\t', Shift), "ext15"},
      {"Alt-m", "\033m", characterKey('m', Alt), "ext50"},
      {"a modifier out of range", "\033[1;17A", namedKey(Unknown), "beep"},
      {"CSI 1 ; m with another first number", "\033[2;5A", namedKey(Unknown), "beep"},
  };
  for (const ModifiedCase& c : cases) {
    KeyDecoder decoder;
    std::vector<DecodedInput> inputs;
    for (char byte : c.bytes) {
      auto more = decoder.feed(static_cast<uint8_t>(byte), 0);
      inputs.insert(inputs.end(), more.begin(), more.end());
    }
    auto rest = decoder.flush();
    inputs.insert(inputs.end(), rest.begin(), rest.end());
    ASSERT_EQ(inputs.size(), 1u) << c.name;
    EXPECT_EQ(inputs[0].key, c.key) << c.name;
    EXPECT_EQ(describe(inputs[0]), c.pc) << c.name;
  }
}

TEST(KeyDecoder, KeypadKeysAsOnThePc) {
  runCases({
      {"grey +", {{"\033Ok"}}, "+"},
      {"grey -", {{"\033Om"}}, "-"},
      {"grey /", {{"\033Oo"}}, "/"},
      {"grey *", {{"\033Oj"}}, "*"},
      {"keypad .", {{"\033On"}}, "."},
      {"keypad Enter", {{"\033OM"}}, "^13"},
      {"keypad 7", {{"\033Ow"}}, "7"},
      {"keypad middle", {{"\033OE"}}, "ext76"},
      {"keypad arrows", {{"\033OB\033OD"}}, "ext80 ext75"},
  });
}

TEST(KeyDecoder, UnknownSequencesAreConsumedWholeAndBeep) {
  runCases({
      {"F13", {{"\033[25~"}}, "beep"},
      {"ESC [29~", {{"\033[29~"}}, "beep"},
      {"modifiers nobody assigned", {{"\033[1;7Q"}}, "beep"},
      {"private CSI", {{"\033[?1;2c"}}, "beep"},
      {"unknown SS3", {{"\033Oz"}}, "beep"},
      {"SS3 with a parameter", {{"\033O5P"}}, "beep"},
      {"OSC ending in BEL", {{"\033]11;rgb:0000/0000/0000\a"}}, "beep"},
      {"OSC ending in ST", {{"\033]11;rgb:0000/0000/0000\033\\"}}, "beep"},
      {"DCS", {{"\033P1$r0m\033\\"}}, "beep"},
      {"APC", {{"\033_Gi=1;OK\033\\"}}, "beep"},
      {"PM", {{"\033^anything\033\\"}}, "beep"},
      {"a key after an unknown one", {{"\033[25~x"}}, "beep x"},
      {"very long CSI", {{"\033[" + std::string(200, '1') + "~"}}, "beep"},
  });
}

TEST(KeyDecoder, FocusReportsAndPastesAreDropped) {
  runCases({
      {"focus in and out", {{"\033[I\033[O"}}, ""},
      {"a paste", {{"\033[200~rm -rf /\r\033\033[A\033[201~"}}, ""},
      {"a key after a paste", {{"\033[200~text\033[201~"}, {"x", 0.2}}, "x"},
      {"a paste in pieces", {{"\033[20"}, {"0~ab", 0.01}, {"c\033[2", 0.01}, {"01~q", 0.01}}, "q"},
  });
}

TEST(KeyDecoder, AltKeys) {
  runCases({
      {"Alt-M, Esc first", {{"\033m"}}, "ext50"},
      {"Alt-B upper case", {{"\033B"}}, "ext48"},
      {"Alt-1", {{"\0331"}}, "ext120"},
      {"Alt-0", {{"\0330"}}, "ext129"},
      {"Alt-minus", {{"\033-"}}, "beep"},
      {"Alt-=", {{"\033="}}, "beep"},
      {"Alt-comma", {{"\033,"}}, "beep"},
      {"Alt-/", {{"\033/"}}, "beep"},
      {"Alt-Space", {{"\033 "}}, "beep"},
      {"Alt-Enter", {{"\033\r"}}, "beep"},
      {"Alt-Tab has the PC's code, which no command takes", {{"\033\t"}}, "ext165"},
      {"Alt-[ alone", {{"\033["}}, "beep"},
      {"Alt-O alone (the SS3 introducer)", {{"\033O"}}, "ext24"},
      {"Alt-P alone (the DCS introducer)", {{"\033P"}}, "ext25"},
      {"Alt-P then a key later", {{"\033P"}, {"q", 0.2}}, "ext25 q"},
      {"Alt with a non-ASCII letter", {{"\033\xc3\xa9"}}, "beep"},
  });
}

TEST(KeyDecoder, EightBitMetaOutsideUtf8) {
  runCases({{"0x80 + m is Alt-M", {{"\xed"}}, "ext50"},
            {"0x80 + 1 is Alt-1", {{"\xb1"}}, "ext120"},
            {"Esc after a non-ASCII key is still Esc", {{"\xa3"}, {"\033", 0.3}}, "\x9c ^27"}},
           false);
  // In UTF-8 the same bytes are characters: é is code page 437 byte 130.
  EXPECT_EQ(decode({{"\xc3\xa9"}}), "\x82");
}

TEST(KeyDecoder, LoneEscWaitsAndThenIsEsc) {
  // Held back while a sequence may follow, Esc once the wait is over.
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.feed(0x1B, 1.0).empty());
  EXPECT_TRUE(decoder.pending());
  EXPECT_LE(decoder.pendingWait(), 0.1);
  auto flushed = decoder.flush();
  ASSERT_EQ(flushed.size(), 1u);
  EXPECT_EQ(describe(flushed[0]), "^27");
  EXPECT_FALSE(decoder.pending());

  runCases({
      {"Esc then a letter later than the wait", {{"\033"}, {"m", 0.2}}, "^27 m"},
      {"Esc then a letter within the wait", {{"\033"}, {"m", 0.005}}, "ext50"},
      {"Esc at the end of a read, the rest in the next", {{"\033"}, {"[B", 0.002}}, "ext80"},
      {"a sequence split in three reads", {{"\033["}, {"1;", 0.01}, {"5D", 0.01}}, "ext115"},
      {"a slow split after ESC [", {{"\033["}, {"<0;5;1M", 0.1}}, "press b0 1,5"},
      {"Esc Esc", {{"\033\033"}}, "^27 ^27"},
      {"Esc Esc Esc", {{"\033\033\033"}}, "^27 ^27 ^27"},
      {"Esc cuts an unfinished sequence", {{"\033[1;\033[A"}}, "beep ext72"},
  });
}

TEST(KeyDecoder, MouseReports) {
  runCases({
      {"SGR left press", {{"\033[<0;40;10M"}}, "press b0 10,40"},
      {"SGR left release", {{"\033[<0;40;10m"}}, "release b0 10,40"},
      {"SGR right press", {{"\033[<2;1;1M"}}, "press b2 1,1"},
      {"SGR wheel down", {{"\033[<65;3;4M"}}, "press b65 4,3"},
      {"SGR motion", {{"\033[<35;80;25M"}}, "move b3 25,80"},
      {"SGR with two numbers only", {{"\033[<0;40M"}}, "beep"},
      {"X10 left press", {{"\033[M ((" }}, "press b0 8,8"},
      {"X10 release", {{"\033[M#!!"}}, "release b3 1,1"},
  });
}

TEST(KeyDecoder, TerminalDescriptionSequencesComeFirst) {
  KeyDecoder decoder;
  decoder.learn("\033[25~", namedKey(NamedKey::F1, modifier::Shift));  // kf13
  decoder.learn("\177", characterKey(13));  // not an escape sequence: ignored
  std::vector<std::string> seen;
  for (char c : std::string("\033[25~\177"))
    for (const DecodedInput& in : decoder.feed(static_cast<uint8_t>(c), 0)) seen.push_back(describe(in));
  EXPECT_EQ(seen, (std::vector<std::string>{"ext84", "^8"}));
}

}  // namespace
}  // namespace vuex
