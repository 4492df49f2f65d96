// vuex-pack: reading texts, the document and logo blocks, and the build,
// info, patch and emblem commands against real files.
#include "tools/pack.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/defaults_block.h"
#include "tests/fixtures/fifo_reader.h"
#include "tests/fixtures/pack_run.h"
#include "tests/fixtures/program_files.h"

namespace vuex::pack {
namespace {

using testing::TempDir;
using testing::littleEndian;
using testing::readBytes;
using testing::writeBytes;

using testing::FifoReader;
using testing::PackRun;
using testing::contains;
using testing::fileKind;
using testing::pack;

unsigned modeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// A synthetic MZ viewer: 2048 bytes of image with the defaults block at 64.
std::string makeViewer(const TempDir& dir, const std::string& name = "vuex") {
  writeBytes(dir.file(name), testing::mzImage(0, 4));
  chmod(dir.file(name).c_str(), 0755);
  return dir.file(name);
}

TEST(VuexPackText, LinesAndTheirEndings) {
  TextOptions deflt, cp437, utf8, tabs4, keepTabs;
  cp437.encoding = Encoding::cp437;
  utf8.encoding = Encoding::utf8;
  tabs4.tabs = 4;
  keepTabs.tabs = 0;
  struct Case {
    const char* what;
    std::string text;
    TextOptions options;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", deflt, {"one", "two"}},
      {"LF", "one\ntwo\n", deflt, {"one", "two"}},
      {"lone CR", "one\rtwo\r", deflt, {"one", "two"}},
      {"mixed, empty lines", "a\r\n\n\rb\n\r\n", deflt, {"a", "", "", "b", ""}},
      {"no final ending", "one\ntwo", deflt, {"one", "two"}},
      {"trailing byte 26", "one\r\ntwo\r\n\x1a", deflt, {"one", "two"}},
      {"byte 26 after a last line", "one\x1a", deflt, {"one"}},
      {"byte 26 inside", "a\x1a" "b\n", deflt, {"a\x1a" "b"}},
      {"one empty line", "\n", deflt, {""}},
      {"tabs", "\tx\n1234567\ty\n12345678\tz", deflt, {"        x", "1234567 y", "12345678        z"}},
      {"tabs of 4", "a\tb\tc", tabs4, {"a   b   c"}},
      {"tabs kept", "a\tb", keepTabs, {"a\tb"}},
      {"UTF-8 to CP437", "caf\xC3\xA9 \xE2\x94\x82 \xE2\x98\xBA \xC2\xA0", deflt, {"caf\x82 \xB3 \x01 \xFF"}},
      {"tabs count cells after transcoding", "\xC3\xA9\tx", deflt, {"\x82       x"}},
      {"byte order mark", "\xEF\xBB\xBFhi\n", deflt, {"hi"}},
      {"byte order mark under utf-8", "\xEF\xBB\xBFhi", utf8, {"hi"}},
      {"not UTF-8: CP437 bytes", "caf\x82 \xB3\n", deflt, {"caf\x82 \xB3"}},
      {"cp437 keeps UTF-8 bytes", "\xC3\xA9", cp437, {"\xC3\xA9"}},
      {"cp437 keeps a byte order mark", "\xEF\xBB\xBFx", cp437, {"\xEF\xBB\xBFx"}},
  };
  for (const Case& c : cases) EXPECT_EQ(readTextLines(c.text, c.options), c.lines) << c.what;
}

TEST(VuexPackText, TextsThatCannotBeStored) {
  TextOptions deflt, utf8, strict;
  utf8.encoding = Encoding::utf8;
  strict.unmappable = Unmappable::error;
  struct Case {
    std::string text;
    TextOptions options;
    std::string message;
  } cases[] = {
      {"ok\nab\xE2\x82\xAC", strict, "1 character with no code page 437 form: line 2, column 3: U+20AC"},
      {"\xF0\x9F\x98\x80\n\t\xE4\xB8\xAD", strict,
       "2 characters with no code page 437 form: line 1, column 1: U+1F600; line 2, column 9: U+4E2D"},
      {std::string(11, '\n') + [] {
         std::string many;
         for (int i = 0; i < 11; ++i) many += "\xE2\x82\xAC";
         return many;
       }(),
       strict,
       "11 characters with no code page 437 form: line 12, column 1: U+20AC; line 12, column 2: U+20AC; "
       "line 12, column 3: U+20AC; line 12, column 4: U+20AC; line 12, column 5: U+20AC; line 12, column 6: "
       "U+20AC; line 12, column 7: U+20AC; line 12, column 8: U+20AC; line 12, column 9: U+20AC; line 12, "
       "column 10: U+20AC; ..."},
      {"x\n\ty\xC3", utf8, "line 2, column 10: invalid UTF-8"},  // columns count the expanded tab
      {"\xC0\xAF", utf8, "line 1, column 1: invalid UTF-8"},  // overlong
      {"a \xE2\x99\xAA", deflt, "line 1, column 3: character U+266A would be stored as a line end"},
      {"", deflt, "the document is empty"},
      {"\xEF\xBB\xBF", deflt, "the document is empty"},
      {"\x1a", deflt, "the document is empty"},
      {std::string(16001, '\n'), deflt, "the document has 16001 lines; at most 16000 fit"},
  };
  for (const Case& c : cases) {
    try {
      readTextLines(c.text, c.options);
      ADD_FAILURE() << c.message << ": no error";
    } catch (const PackError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  EXPECT_EQ(readTextLines(std::string(16000, '\n'), deflt).size(), 16000u);
}

// Characters that code page 437 lacks, in each mode: what the line becomes
// and what the builder reports.
TEST(VuexPackText, CharactersThatCodePage437Lacks) {
  TextOptions translit, question;
  question.unmappable = Unmappable::question;
  struct Case {
    std::string text;
    TextOptions options;
    std::string line;
    size_t changed;
    std::string firstBecame;
    size_t firstColumn;
  } cases[] = {
      {"It\xE2\x80\x99s \xE2\x80\x9Cso\xE2\x80\x9D", translit, "It's \"so\"", 3, "'", 3},  // curly quotes
      {"a\xE2\x80\x94" "b\xE2\x80\x93" "c\xE2\x80\x90" "d", translit, "a--b-c-d", 3, "--", 2},     // dashes
      {"wait\xE2\x80\xA6", translit, "wait...", 1, "...", 5},                                // ellipsis
      {"\xC2\xA9 \xE2\x82\xAC""5", translit, "(C) EUR5", 2, "(C)", 1},                         // symbols
      {"\tNa\xC5\xA1" "e", translit, "        Nase", 1, "s", 11},                              // accent dropped
      {"\xE2\x84\xA2 \xE2\x89\xA0 \xC5\x93", translit, "(TM) != oe", 3, "(TM)", 1},             // signs, ligature
      {"\xE2\x80\x9E" "a\xE2\x80\x9C", translit, ",,a\"", 2, ",,", 1},                        // low quote
      {"e\xCC\x81!", translit, "e!", 1, "", 2},                                             // an accent apart: nothing
      {"caf\xC3\xA9 \xC2\xBD", translit, "caf\x82 \xAB", 0, "", 0},                          // in code page 437
      {"x\xE4\xB8\xAD", translit, "x?", 1, "?", 2},                                         // no form at all
      {"\xE2\x80\x94\xE4\xB8\xAD", question, "??", 2, "?", 1},
      {"\xEF\xBB\xBF\xE2\x80\x99", translit, "'", 1, "'", 1},                                // after a BOM
  };
  for (const Case& c : cases) {
    PreparedText text = prepareText(c.text, c.options);
    ASSERT_EQ(text.lines.size(), 1u) << c.line;
    EXPECT_EQ(text.lines[0], c.line);
    EXPECT_EQ(text.changedCharacters, c.changed) << c.line;
    if (c.changed == 0) continue;
    EXPECT_EQ(text.changes[0].became, c.firstBecame) << c.line;
    EXPECT_EQ(text.changes[0].column, c.firstColumn) << c.line;
    EXPECT_EQ(text.changes[0].line, 1u) << c.line;
  }
}

TEST(VuexPackBlocks, DocumentBlockBytes) {
  std::string expected = littleEndian(26, 4) + littleEndian(3, 2) + littleEndian(2, 4) +
                         littleEndian(0xFFFFFFFF, 4) + littleEndian(3, 4) + littleEndian(5, 4) + littleEndian(8, 4) +
                         "ab\r\n\r\nc\r\n\x1a";
  EXPECT_EQ(documentBlock({"ab", "", "c"}), expected);
}

TEST(VuexPackBlocks, TheProjectEmblem) {
  std::string block = defaultLogoBlock();
  ASSERT_EQ(block.size(), 62u);
  EXPECT_EQ(block.substr(0, 6), littleEndian(62, 4) + "\x05\x03");
  const int codes[] = {221, 222, 224};
  for (int g = 0; g < 3; ++g) EXPECT_EQ(static_cast<unsigned char>(block[6 + 17 * g]), codes[g]);
  EXPECT_EQ(block.substr(57), "\x20\xDD\xDE\xE0\x20");
  EXPECT_EQ(block[6 + 1 + 3], '\xF0');        // 221, row 3: "####...."
  EXPECT_EQ(block[6 + 1 + 12], '\x0F');       // 221, row 12: "....####"
  EXPECT_EQ(block[6 + 17 + 1 + 2], '\x0F');   // 222, row 2: "....####"
  EXPECT_EQ(block[6 + 34 + 1 + 15], '\xFF');  // 224, row 15: "########"
  EXPECT_NO_THROW(checkLogoBlock(block));
}

std::string glyphRows(const std::string& firstRow) {
  std::string rows = firstRow + "\n";
  for (int r = 1; r < 16; ++r) rows += "........\n";
  return rows;
}

TEST(VuexPackBlocks, EmblemFromADrawing) {
  std::string drawing = "; a test\r\ncode 65\r\n" + glyphRows("#..# . #") + "\ntext 65 32 65\n";
  std::string block = logoBlockFromDrawing(drawing);
  EXPECT_EQ(block, littleEndian(26, 4) + "\x03\x01" + "A" + "\x91" + std::string(15, '\0') + "A A");
  EXPECT_EQ(logoBlockFromDrawing("text 1\n"), littleEndian(7, 4) + std::string("\x01\x00\x01", 3));
}

TEST(VuexPackBlocks, DrawingsThatAreRefused) {
  std::string five;
  for (int c = 1; c <= 5; ++c) five += "code " + std::to_string(c) + "\n" + glyphRows("........");
  std::string fifteen = "code 1\n" + glyphRows("........");
  fifteen.erase(fifteen.rfind("........\n"));
  struct Case {
    std::string drawing;
    std::string message;
  } cases[] = {
      {five + "code 6\n" + glyphRows("#") + "text 1\n", "line 86: more than 5 glyphs"},
      {fifteen + "text 1\n", "line 1: the glyph for code 1 has 15 rows; 16 expected"},
      {fifteen, "line 1: the glyph for code 1 has 15 rows; 16 expected"},
      {"code 1\n#######\n", "line 2: a glyph row has 7 characters; 8 expected"},
      {"code 1\n#######x\n", "line 2: \"x\" in a glyph row; use \"#\" for a set pixel, \".\" for an unset one"},
      {"code 256\n", "line 1: \"256\" is not a character code from 0 to 255"},
      {"code 1\n" + glyphRows("........") + "code 1\n", "line 18: code 1 is drawn twice"},
      {"code 1\n" + glyphRows("........"), "the drawing has no \"text\" line"},
      {"text 1\ntext 2\n", "line 2: a second \"text\" line"},
      {"text\n", "line 1: \"text\" takes 1 to 255 character codes"},
      {"glyph 1\n", "line 1: expected \"code N\" or \"text N ...\""},
  };
  for (const Case& c : cases) {
    try {
      logoBlockFromDrawing(c.drawing);
      ADD_FAILURE() << c.message << ": no error";
    } catch (const PackError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(VuexPackBlocks, LogoBlockFilesThatAreRefused) {
  std::string good = defaultLogoBlock();
  std::string sixGlyphs = littleEndian(6 + 17 * 6, 4) + std::string("\x00\x06", 2) + std::string(17 * 6, 'x');
  for (const std::string& bad : {good.substr(0, 5), good.substr(0, 61), good + "x", sixGlyphs,
                                  littleEndian(61, 4) + good.substr(4)})
    EXPECT_THROW(checkLogoBlock(bad), PackError) << bad.size();
}

// The text of the round-trip tests and the lines it becomes.
const std::string kText = "Title line\r\nsecond\nthird\rtab\there\r\n\r\ncaf\xC3\xA9 last";
const std::vector<std::string> kLines = {"Title line", "second", "third", "tab     here", "", "caf\x82 last"};

TEST(VuexPackBuild, RoundTrip) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("doc.txt"), kText + "\x1a");
  PackRun run = pack({"build", dir.file("doc.txt"), "-o", dir.file("DOC"), "--viewer", viewer, "--name", "VUEXDOC",
                  "--title", "VUEX manual", "--date=12/20/26", "--options", "/MONO"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  std::string built = readBytes(dir.file("DOC"));
  std::string image = readBytes(viewer);
  auto padded = [](std::string value, size_t width) { return value + std::string(width - value.size(), ' '); };
  image.replace(64 + defaultsValueOffset(0), 8, padded("VUEXDOC", 8));
  image.replace(64 + defaultsValueOffset(1), 30, padded("VUEX manual", 30));
  image.replace(64 + defaultsValueOffset(2), 14, padded("12/20/26", 14));
  image.replace(64 + defaultsValueOffset(3), 25, padded(". /MONO", 25));  // the document build's mark kept
  EXPECT_EQ(built, image + defaultLogoBlock() + documentBlock(kLines));
  EXPECT_EQ(modeOf(dir.file("DOC")), 0755u);

  PackRun info = pack({"info", dir.file("DOC")});
  EXPECT_EQ(info.status, 0);
  int textBase = 2048 + 62 + 10 + 4 * 7;
  EXPECT_EQ(info.out, "name: VUEXDOC\ntitle: VUEX manual\ndate: 12/20/26\noptions: . /MONO\nimage_end: 2048\n"
                      "logo_glyphs: 3\nlogo_text_length: 5\nlines: 6\nlongest_line: 12\ntext_base: " +
                          std::to_string(textBase) + "\ntext_bytes: " + std::to_string(built.size() - textBase) +
                          "\n");
}

TEST(VuexPackBuild, FieldsNotGivenKeepTheViewersAndAProgramCanBeRebound) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("a.txt"), "first document\n");
  writeBytes(dir.file("b.txt"), "second\ndocument\n");
  ASSERT_EQ(pack({"build", dir.file("a.txt"), "-o", dir.file("A"), "--viewer", viewer, "--title", "Only a title",
                  "--date", ""}).status, 0);
  PackRun info = pack({"info", dir.file("A")});
  EXPECT_TRUE(contains(info.out, "name: A\ntitle: Only a title\ndate: 10/31/19 19:39\noptions: /-MONO /PLPT1: /DOS . ***\n"))
      << info.out;
  // Binding another text into a built program replaces its document and keeps its fields.
  ASSERT_EQ(pack({"build", dir.file("b.txt"), "-o", dir.file("B"), "--viewer", dir.file("A"), "--name", "",
                  "--title", "", "--date", ""}).status, 0);
  std::string a = readBytes(dir.file("A")), b = readBytes(dir.file("B"));
  EXPECT_EQ(b.substr(0, 2048), a.substr(0, 2048));
  EXPECT_EQ(b.substr(2048), defaultLogoBlock() + documentBlock({"second", "document"}));
}

TEST(VuexPackBuild, BadInputWritesNothing) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("doc.txt"), "fine\n");
  writeBytes(dir.file("euro.txt"), "fine\nab \xE2\x82\xAC\n");
  writeBytes(dir.file("empty.txt"), "");
  writeBytes(dir.file("long.txt"), std::string(16001, '\n'));
  writeBytes(dir.file("plain.bin"), std::string(4096, 'x'));
  writeBytes(dir.file("noblock.exe"), "MZ" + littleEndian(0, 2) + littleEndian(2, 2) + std::string(1018, '\0'));
  writeBytes(dir.file("bad.add"), "nonsense");
  const std::pair<std::string, std::string> binaries[] = {
      {"x.gz", "\x1f\x8b\x08text"}, {"x.zip", "PK\x03\x04text"}, {"x.elf", "\x7f" "ELFtext"},
      {"x.exe", "MZtext"},           {"x.nul", std::string("text\0text", 9)}};
  for (const auto& [name, bytes] : binaries) writeBytes(dir.file(name), bytes);
  std::string text = dir.file("doc.txt"), out = dir.file("OUT");
  std::filesystem::create_hard_link(text, dir.file("link"));
  const std::string viewerBytes = readBytes(viewer);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"build", dir.file("missing.txt"), "-o", out, "--viewer", viewer}, 1, "cannot read " + dir.file("missing.txt")},
      {{"build", dir.path().string(), "-o", out, "--viewer", viewer}, 1, "it is a directory"},
      {{"build", dir.file("euro.txt"), "-o", out, "--viewer", viewer, "--unmappable", "error"},
       1,
       dir.file("euro.txt") + ": 1 character with no code page 437 form: line 2, column 4: U+20AC"},
      {{"build", dir.file("euro.txt"), "-o", out, "--viewer", viewer, "--unmappable", "maybe"}, 2,
       "--unmappable takes translit, error or question"},
      {{"build", text, "-o", text, "--viewer", viewer}, 1, "is the input text itself"},
      {{"build", text, "-o", dir.file("link"), "--viewer", viewer}, 1, "is the input text itself"},
      {{"build", text, "-o", viewer, "--viewer", viewer}, 1, "is the viewer itself"},
      {{"build", dir.file("x.gz"), "-o", out, "--viewer", viewer}, 1, "looks like gzip data"},
      {{"build", dir.file("x.zip"), "-o", out, "--viewer", viewer}, 1, "looks like a zip archive"},
      {{"build", dir.file("x.elf"), "-o", out, "--viewer", viewer}, 1, "looks like an ELF program"},
      {{"build", dir.file("x.exe"), "-o", out, "--viewer", viewer}, 1, "looks like an MZ or PE program"},
      {{"build", dir.file("x.nul"), "-o", out, "--viewer", viewer}, 1, "it holds NUL bytes"},
      {{"build", dir.file("empty.txt"), "-o", out, "--viewer", viewer}, 1, "the document is empty"},
      {{"build", dir.file("long.txt"), "-o", out, "--viewer", viewer}, 1, "16001 lines"},
      {{"build", text, "-o", out, "--viewer", viewer, "--name", "TOOLONG12"}, 1, "--name \"TOOLONG12\" has 9 characters; the field holds at most 8"},
      {{"build", text, "-o", out, "--viewer", viewer, "--title", std::string(31, 't')}, 1, "at most 30"},
      {{"build", text, "-o", out, "--viewer", viewer, "--date", "12/20/2026 10:00"}, 1, "at most 14"},
      {{"build", text, "-o", out, "--viewer", viewer, "--options", std::string(24, 'o')}, 1,
       "--options \"" + std::string(24, 'o') + "\" has 24 characters; at most 23 fit beside the \".\" that marks a "
       "document build"},
      {{"build", text, "-o", out, "--viewer", viewer, "--options", ". " + std::string(24, 'o')}, 1,
       "has 26 characters; the field holds at most 25"},
      {{"build", text, "-o", out, "--viewer", viewer, "--options", "/1 /2 /3 /4 /5 /6 /7"}, 1,
       "--options \"/1 /2 /3 /4 /5 /6 /7\" holds 7 options; the program reads 7, and at most 6 fit beside the \".\""},
      {{"build", text, "-o", out, "--viewer", viewer, "--options", "/1 /2 . /4 /5 /6 /7 /8"}, 1,
       "holds 8 options; the program reads 7\n"},
      {{"build", text, "-o", out, "--viewer", viewer, "--title", "\xE2\x82\xAC"}, 1, "--title: character U+20AC"},
      {{"build", text, "-o", out, "--viewer", dir.file("plain.bin")}, 1, "neither ELF, MZ nor wasm"},
      {{"build", text, "-o", out, "--viewer", dir.file("noblock.exe")}, 1, "no defaults block found"},
      {{"build", text, "-o", out, "--viewer", dir.file("none")}, 1, "cannot read " + dir.file("none")},
      {{"build", text, "-o", out, "--viewer", viewer, "--logo", dir.file("bad.add")}, 1, "bad.add: not a logo block"},
      {{"build", text, "--viewer", viewer}, 2, "-o OUTPUT is missing"},
      {{"build", text, text, "-o", out, "--viewer", viewer}, 2, "build takes one TEXTFILE"},
      {{"build", text, "-o", out, "--colour", "red"}, 2, "unknown option '--colour'"},
      {{"build", text, "-o"}, 2, "option '--output' needs a value"},
      {{"build", text, "-o", out, "--encoding", "klingon"}, 2,
       "--encoding takes auto, utf-8, cp437 or a character set that this system converts, such as cp1252, latin1, "
       "iso-8859-15, cp850 or koi8-r; \"klingon\" is none"},
      {{"build", text, "-o", out, "--encoding", "cp1252//IGNORE"}, 2, "\"cp1252//IGNORE\" is none"},
      {{"build", text, "-o", out, "--tabs", "-1"}, 2, "--tabs takes"},
      {{"build", text, "-o", out, "--tabs", "8x"}, 2, "--tabs takes"},
      {{}, 2, "no command given"},
      {{"bind", text}, 2, "unknown command \"bind\""},
  };
  for (const Case& c : cases) {
    writeBytes(out, "old contents");
    PackRun run = pack(c.args);
    std::string where = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(run.status, c.status) << where << ": " << run.err;
    EXPECT_TRUE(run.err.starts_with("vuex-pack: ")) << run.err;
    EXPECT_TRUE(contains(run.err, c.message)) << run.err;
    // Wrong usage: one line, then where to read more; never the whole help.
    bool usage = c.status == 2;
    std::string help = c.args.empty() || c.args[0] != "build" ? "vuex-pack --help" : "vuex-pack build --help";
    EXPECT_EQ(run.err.ends_with("\nTry '" + help + "'.\n"), usage) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), usage ? 2 : 1) << run.err;
    EXPECT_FALSE(contains(run.err, "Usage:")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readBytes(out), "old contents") << where;
  }
  EXPECT_EQ(readBytes(text), "fine\n");
  EXPECT_EQ(readBytes(viewer), viewerBytes);
  // --binary binds such a file anyway.
  EXPECT_EQ(pack({"build", dir.file("x.gz"), "-o", out, "--viewer", viewer, "--binary"}).status, 0);
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

TEST(VuexPackCommand, HelpGoesToStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string begins;
  } cases[] = {
      {{"--help"}, "Usage: vuex-pack COMMAND"},
      {{"help", "extract"}, "Usage: vuex-pack extract FILE"},
      {{"build", "--help"}, "Usage: vuex-pack build TEXTFILE -o OUTPUT"},
  };
  for (const Case& c : cases) {
    PackRun run = pack(c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with(c.begins)) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(VuexPackInfo, ABareViewerAndDamagedFiles) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  PackRun bare = pack({"info", viewer});
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.out, "name: NEWSDOC1\ntitle: Text file viewer             >\ndate: 10/31/19 19:39\n"
                      "options: /-MONO /PLPT1: /DOS . ***\nimage_end: 2048\ndocument: none\n");
  writeBytes(dir.file("doc.txt"), "a\nb\n");
  ASSERT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("P"), "--viewer", viewer}).status, 0);
  std::string built = readBytes(dir.file("P"));
  writeBytes(dir.file("short"), built.substr(0, built.size() - 3));
  writeBytes(dir.file("count"), std::string(built).replace(2048 + 62 + 4, 2, littleEndian(16001, 2)));
  struct Case {
    std::string file, message;
  } cases[] = {
      {"short", "short: Damaged document in program file: line 2 ends past the end of the file"},
      {"count", "count: Damaged document in program file: line count 16001"},
      {"missing", "cannot read"},
  };
  for (const Case& c : cases) {
    PackRun run = pack({"info", dir.file(c.file)});
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_TRUE(contains(run.err, c.message)) << run.err;
  }
  EXPECT_EQ(pack({"info"}).status, 2);
}

TEST(VuexPackPatch, RewritesFieldsInPlace) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("doc.txt"), "a\nb\n");
  ASSERT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("P"), "--viewer", viewer}).status, 0);
  chmod(dir.file("P").c_str(), 0750);
  std::string before = readBytes(dir.file("P"));

  PackRun run = pack({"patch", dir.file("P"), "--title", "Patched", "--options", "/DOS"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected = before;
  expected.replace(64 + defaultsValueOffset(1), 30, "Patched" + std::string(23, ' '));
  expected.replace(64 + defaultsValueOffset(3), 25, ". /DOS" + std::string(19, ' '));
  EXPECT_EQ(readBytes(dir.file("P")), expected);
  EXPECT_EQ(modeOf(dir.file("P")), 0750u);
  EXPECT_EQ(readDefaultsBlock(dir.file("P")).defaultOptions(), ". /DOS" + std::string(19, ' '));

  // Invoked as patchkit, the tool patches without a command word.
  ASSERT_EQ(pack({dir.file("P"), "--name", "VUEX"}, "/usr/local/bin/patchkit").status, 0);
  EXPECT_EQ(readDefaultsBlock(dir.file("P")).buildName(), "VUEX");

  std::string patched = readBytes(dir.file("P"));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"patch", dir.file("P"), "--date", "far too long a date"}, 1, "at most 14"},
      {{"patch", dir.file("P")}, 2, "patch needs at least one of"},
      {{"patch", dir.file("P"), "--logo", "x"}, 2, "unknown option '--logo'"},
      {{"patch", dir.file("doc.txt"), "--name", "X"}, 1, "neither ELF, MZ nor wasm"},
  };
  for (const Case& c : cases) {
    PackRun bad = pack(c.args);
    EXPECT_EQ(bad.status, c.status) << bad.err;
    EXPECT_TRUE(contains(bad.err, c.message)) << bad.err;
    EXPECT_EQ(readBytes(dir.file("P")), patched);
  }
}

TEST(VuexPackEmblem, MakesALogoBlockTheBuilderTakes) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("eye.txt"), defaultEmblemDrawing());
  writeBytes(dir.file("one.txt"), "code 1\n" + glyphRows("########") + "text 1 1\n");
  ASSERT_EQ(pack({"emblem", dir.file("eye.txt"), "-o", dir.file("EMBLEM.ADD")}).status, 0);
  EXPECT_EQ(readBytes(dir.file("EMBLEM.ADD")), defaultLogoBlock());
  ASSERT_EQ(pack({"emblem", dir.file("one.txt"), "-o", dir.file("ONE.ADD")}).status, 0);
  writeBytes(dir.file("doc.txt"), "x\n");
  ASSERT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("P"), "--viewer", viewer, "--logo", dir.file("ONE.ADD")}).status, 0);
  std::string built = readBytes(dir.file("P"));
  EXPECT_EQ(built.substr(2048, 25), readBytes(dir.file("ONE.ADD")));
  EXPECT_TRUE(contains(pack({"info", dir.file("P")}).out, "logo_glyphs: 1\nlogo_text_length: 2\n"));

  writeBytes(dir.file("bad.txt"), "code 1\n#\n");
  PackRun bad = pack({"emblem", dir.file("bad.txt"), "-o", dir.file("BAD.ADD")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "vuex-pack: " + dir.file("bad.txt") + ": line 2: a glyph row has 1 characters; 8 expected\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("BAD.ADD")));
  EXPECT_EQ(pack({"emblem", dir.file("one.txt")}).status, 2);
}

// The commands that write a file at -o, each ready for "-o OUTPUT", and the
// bytes each writes into a regular file.
struct OutputWriter {
  std::string command;
  std::vector<std::string> args;
  std::string bytes;
};

std::vector<OutputWriter> outputWriters(const TempDir& dir) {
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("doc.txt"), "one\ntwo\n");
  writeBytes(dir.file("eye.txt"), defaultEmblemDrawing());
  std::vector<OutputWriter> writers = {
      {"build", {"build", dir.file("doc.txt"), "--viewer", viewer, "--name", "DOC"}, ""},  // not the output's name
      {"emblem", {"emblem", dir.file("eye.txt")}, ""},
      {"extract", {"extract", dir.file("P")}, ""},
  };
  EXPECT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("P"), "--viewer", viewer}).status, 0);
  for (OutputWriter& writer : writers) {
    std::vector<std::string> args = writer.args;
    args.insert(args.end(), {"-o", dir.file("regular")});
    EXPECT_EQ(pack(args).status, 0) << writer.command;
    writer.bytes = readBytes(dir.file("regular"));
  }
  return writers;
}

PackRun packTo(const OutputWriter& writer, const std::string& output) {
  std::vector<std::string> args = writer.args;
  args.insert(args.end(), {"-o", output});
  return pack(args);
}

// Names that start with a full stop: the temporary files of a write.
std::vector<std::string> hiddenFiles(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().string());
  return names;
}

TEST(VuexPackOutput, AFifoIsWrittenIntoAndStaysAFifo) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("fifo", dir.file("to-fifo"));
  for (const OutputWriter& writer : outputWriters(dir)) {
    for (const char* name : {"fifo", "to-fifo"}) {
      FifoReader reader(dir.file("fifo"));
      PackRun run = packTo(writer, dir.file(name));
      EXPECT_EQ(run.status, 0) << writer.command << " -o " << name << ": " << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(reader.bytes(), writer.bytes) << writer.command << " -o " << name;
    }
    EXPECT_EQ(fileKind(dir.file("fifo")), 'p') << writer.command;
    EXPECT_EQ(fileKind(dir.file("to-fifo")), 'l') << writer.command;
    EXPECT_EQ(modeOf(dir.file("fifo")), 0600u) << writer.command;
  }
  EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>());
}

// A character device of the test's own where it may make one (as root):
// copies of the machine's null and full devices; else the machine's /dev/null,
// which a user who is not root cannot replace.
TEST(VuexPackOutput, ACharacterDeviceIsWrittenIntoAndStaysADevice) {
  TempDir dir;
  std::vector<OutputWriter> writers = outputWriters(dir);
  bool own = mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
             mknod(dir.file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  if (!own && geteuid() == 0) GTEST_SKIP() << "root cannot make a device here: " << std::strerror(errno);
  if (own) chmod(dir.file("full").c_str(), 0606);  // a mode no write of a file would give
  std::string null = own ? dir.file("null") : std::string("/dev/null");
  for (const OutputWriter& writer : writers) {
    PackRun run = packTo(writer, null);
    EXPECT_EQ(run.status, 0) << writer.command << ": " << run.err;
    EXPECT_EQ(fileKind(null), 'c') << writer.command;
    if (!own) continue;
    PackRun full = packTo(writer, dir.file("full"));
    EXPECT_EQ(full.status, 1) << writer.command;
    EXPECT_EQ(full.err, "vuex-pack: cannot write " + dir.file("full") + ": No space left on device\n");
    EXPECT_EQ(fileKind(dir.file("full")), 'c') << writer.command;
    EXPECT_EQ(modeOf(dir.file("full")), 0606u) << writer.command;
  }
  EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>());
}

TEST(VuexPackOutput, ADirectoryASocketOrABlockDeviceIsRefusedAndLeftAlone) {
  TempDir dir;
  std::vector<OutputWriter> writers = outputWriters(dir);
  std::filesystem::create_directory(dir.file("folder"));
  std::filesystem::create_symlink("folder", dir.file("to-folder"));
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = dir.file("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  struct Case {
    std::string name;
    char kind;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"folder", 'd', "it is a directory"},
      {"to-folder", 'l', "it is a directory"},
      {"socket", 's', "it is a socket"},
  };
  // A block device node is made only to be refused; it is never opened.
  if (mknod(dir.file("block").c_str(), S_IFBLK | 0600, makedev(7, 0)) == 0)
    cases.push_back({"block", 'b', "it is a block device"});
  else
    std::cout << "[ SKIPPED  ] the block device row: " << std::strerror(errno) << "\n";
  for (const OutputWriter& writer : writers) {
    for (const Case& c : cases) {
      PackRun run = packTo(writer, dir.file(c.name));
      EXPECT_EQ(run.status, 1) << writer.command << " -o " << c.name;
      EXPECT_EQ(run.err, "vuex-pack: cannot write " + dir.file(c.name) + ": " + c.reason + "\n");
      EXPECT_EQ(fileKind(dir.file(c.name)), c.kind) << writer.command << " -o " << c.name;
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
  EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>());
  close(listener);
}

// A link at -o to a regular file, or to nothing, is replaced by the new file;
// the file it led to is left as it was.
TEST(VuexPackOutput, ALinkToAFileIsReplacedNotWrittenThrough) {
  TempDir dir;
  std::vector<OutputWriter> writers = outputWriters(dir);
  for (const OutputWriter& writer : writers) {
    writeBytes(dir.file("kept"), "kept contents");
    std::filesystem::remove(dir.file("link"));
    std::filesystem::remove(dir.file("dangling"));
    std::filesystem::create_symlink("kept", dir.file("link"));
    std::filesystem::create_symlink("nowhere", dir.file("dangling"));
    for (const char* name : {"link", "dangling"}) {
      PackRun run = packTo(writer, dir.file(name));
      EXPECT_EQ(run.status, 0) << writer.command << " -o " << name << ": " << run.err;
      EXPECT_EQ(fileKind(dir.file(name)), 'f') << writer.command << " -o " << name;
      EXPECT_EQ(readBytes(dir.file(name)), writer.bytes) << writer.command << " -o " << name;
    }
    EXPECT_EQ(readBytes(dir.file("kept")), "kept contents") << writer.command;
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere"))) << writer.command;
  }
}

// Runs a shell command; returns its exit status and standard output.
std::pair<int, std::string> shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(VuexPackBinary, BuildsFromTheViewerBesideIt) {
  std::string tool = std::string(VUEX_BIN_DIR) + "/vuex-pack";
  if (testing::builtViewer().empty() || !std::filesystem::exists(tool)) GTEST_SKIP() << "the binaries are not built";
  TempDir dir;
  writeBytes(dir.file("doc.txt"), kText);
  auto [status, out] = shell(tool + " build " + dir.file("doc.txt") + " -o " + dir.file("DOC") +
                             " --name VUEXDOC --title 'VUEX manual' --date 12/20/26");
  ASSERT_EQ(status, 0);
  ViewerFile viewer = readViewer(testing::builtViewer());
  auto [infoStatus, info] = shell(tool + " info " + dir.file("DOC"));
  EXPECT_EQ(infoStatus, 0);
  EXPECT_TRUE(contains(info, "name: VUEXDOC\ntitle: VUEX manual\ndate: 12/20/26\n")) << info;
  EXPECT_TRUE(contains(info, "image_end: " + std::to_string(viewer.imageEnd) + "\n")) << info;
  EXPECT_TRUE(contains(info, "lines: 6\nlongest_line: 12\n")) << info;
  EXPECT_NE(modeOf(dir.file("DOC")) & 0100, 0u);
  EXPECT_EQ(shell(tool + " build 2>/dev/null").first, 2);
  EXPECT_EQ(shell(tool + " build " + dir.file("missing") + " -o " + dir.file("X") + " 2>/dev/null").first, 1);
  EXPECT_EQ(shell(tool + " --help").first, 0);
  // The tool under the name patchkit patches.
  std::filesystem::create_symlink(tool, dir.file("patchkit"));
  EXPECT_EQ(shell(dir.file("patchkit") + " " + dir.file("DOC") + " --title Renamed").first, 0);
  EXPECT_TRUE(contains(shell(tool + " info " + dir.file("DOC")).second, "title: Renamed\n"));
}

// How often marker occurs in bytes, overlapping matches counted.
size_t occurrences(std::string_view bytes, std::string_view marker) {
  size_t count = 0;
  for (size_t at = bytes.find(marker); at != std::string_view::npos; at = bytes.find(marker, at + 1)) ++count;
  return count;
}

TEST(VuexPackBinary, EachDefaultsMarkerStandsOnceInEveryProgram) {
  std::string tool = std::string(VUEX_BIN_DIR) + "/vuex-pack";
  if (testing::builtViewer().empty() || !std::filesystem::exists(tool)) GTEST_SKIP() << "the binaries are not built";
  TempDir dir;
  writeBytes(dir.file("doc.txt"), kText);
  ASSERT_EQ(shell(tool + " build " + dir.file("doc.txt") + " -o " + dir.file("DOC") + " 2>/dev/null").first, 0);
  std::string patched = dir.file("PATCHED");
  std::filesystem::copy_file(dir.file("DOC"), patched);
  // Values that end in marker characters must not join the next field's markers.
  ASSERT_EQ(shell(tool + " patch " + patched + " --name 'AB<<' --title 'ends in >>' --date '12/31/26 >' --options '/MONO >>'")
                .first,
            0);
  // The build tree's vuex-pack keeps its debug sections, whose bytes may spell a
  // marker by chance; the markers must stand once in what the program loads.
  std::string loadedTool = dir.file("vuex-pack");
  ASSERT_EQ(shell("objcopy --strip-debug " + tool + " " + loadedTool).first, 0);
  const std::string programs[] = {testing::builtViewer(), loadedTool, std::string(VUEX_BIN_DIR) + "/vuexdoc",
                                  dir.file("DOC"), patched};
  for (const std::string& program : programs) {
    if (!std::filesystem::exists(program)) continue;
    std::string bytes = readBytes(program);
    for (std::string_view marker : {"<0>=<<", "<1>=<<", "<2>=<<", ">>>>", "<<<<"})
      EXPECT_EQ(occurrences(bytes, marker), 1u) << program << ": " << marker;
  }
}

TEST(VuexPackBuild, TitleAndDateDefaultToTheText) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  std::filesystem::create_directory(dir.file("docs"));
  std::string longName = dir.file("docs/" + std::string(28, 'n') + "\xC3\xA9\xE2\x80\x94" + "x.txt");
  std::string otherName = dir.file("docs/N\xC3\xB6tes \xE6\x96\x87.txt");
  writeBytes(dir.file("docs/notes.txt"), "a\n");
  writeBytes(longName, "a\n");
  writeBytes(otherName, "a\n");
  // Noon on 31 October 2019 (UTC): the same day in every time zone from -11 to +11.
  struct timespec times[2] = {{1572523200, 0}, {1572523200, 0}};
  for (const std::string& path : {dir.file("docs/notes.txt"), longName, otherName})
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct Case {
    std::vector<std::string> args;
    std::string title, date;
  } cases[] = {
      {{dir.file("docs/notes.txt")}, "notes.txt", "10/31/19"},
      {{longName}, std::string(28, 'n') + "\xC3\xA9-", "10/31/19"},  // cut to 30, the dash transliterated
      {{otherName}, "N\xC3\xB6tes ?.txt", "10/31/19"},  // what code page 437 lacks and nothing stands for: "?"
      {{dir.file("docs/notes.txt"), "--title", "Given", "--date", "01/02/03"}, "Given", "01/02/03"},
      {{dir.file("docs/notes.txt"), "--title", "", "--date", ""}, "Text file viewer             >", "10/31/19 19:39"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"build"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-o", dir.file("OUT"), "--viewer", viewer});
    PackRun run = pack(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(pack({"info", dir.file("OUT")}).out, "title: " + c.title + "\ndate: " + c.date + "\n"))
        << pack({"info", dir.file("OUT")}).out;
  }
}

// Lines of this machine's coreutils and Pango change logs, in Windows-1252.
const std::string kWindows1252Excerpt =
    "2022-04-15  Paul Eggert\n"
    "\tRename is_a_dir to try_to_open since that\x92s closer to what it means.\n"
    "\tTreat EOVERFLOW as an \x93I don\x92t know whether it\x92s a directory and\n"
    "\tthere\x92s no easy way to find out\x94 rather than as an error.\n"
    "    Bug 591511 \x96 hb-blob.c does not compile using mingw on windows\n";
// A code page 437 text with box drawing and umlauts.
const std::string kCodePage437Box =
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\n"
    "\xBA Gr\x81\xE1" "e, J\x94rg \xBA\n"
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\n"
    "Sch\x94ne Gr\x94\xE1" "e, \x84rger \x9A" "ber \x8E" "pfel\n";

TEST(VuexPackBuild, WarningsSayWhatChangedAndWhatWillNotShowWell) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  struct Case {
    std::string text;
    std::vector<std::string> options;
    std::vector<std::string> warnings;  // each a part of one warning line
  } cases[] = {
      {"plain\n", {}, {}},
      {"a\xE2\x80\x94" "b\n\xE4\xB8\xAD\n",
       {},
       {"2 characters that code page 437 lacks changed: line 1, column 2: U+2014 became \"--\"; line 2, column 1: "
        "U+4E2D became \"?\"\n"}},
      {std::string(81, 'w') + "\n" + std::string(100, 'w') + "\nshort\n",
       {},
       {"2 lines wider than 80 columns; the widest is line 2 (100 columns)\n"}},
      {"x\n" + std::string(24001, 'w') + "\n",
       {},
       {"1 line wider than 80 columns; the widest is line 2 (24001 columns)\n",
        "1 line wider than the viewer shows whole (about 24000 columns): line 2 (24001 columns)\n"}},
      {"a\tb\n", {"--tabs", "0"}, {"tabs are kept (--tabs 0)"}},
      {"a\tb\n", {}, {}},
      {kWindows1252Excerpt, {},
       {"read as code page 437, but its bytes 0x80-0x9F stand where Windows-1252 quotes and dashes stand (the "
        "first, 0x92, on line 2); --encoding cp1252 reads them so\n"}},
      {kWindows1252Excerpt, {"--encoding", "cp437"}, {}},  // the user chose code page 437
      {kWindows1252Excerpt, {"--encoding", "cp1252"},
       {"7 characters that code page 437 lacks changed: line 2, column 50: U+2019 became \"'\"; line 3, column 31: "
        "U+201C became \"\"\"; line 3, column 37: U+2019 became \"'\"; line 3, column 55: U+2019 became \"'\"; line "
        "4, column 14: U+2019 became \"'\"; ...\n"}},
      {kCodePage437Box, {}, {}},
  };
  for (const Case& c : cases) {
    writeBytes(dir.file("t.txt"), c.text);
    std::vector<std::string> args = {"build", dir.file("t.txt"), "-o", dir.file("OUT"), "--viewer", viewer};
    args.insert(args.end(), c.options.begin(), c.options.end());
    PackRun run = pack(args);
    EXPECT_EQ(run.status, 0) << run.err;
    size_t lines = std::count(run.err.begin(), run.err.end(), '\n');
    EXPECT_EQ(lines, c.warnings.size()) << run.err;
    for (const std::string& warning : c.warnings)
      EXPECT_TRUE(contains(run.err, "vuex-pack: warning: " + dir.file("t.txt") + ": " + warning)) << run.err;
  }
}

TEST(VuexPackBinary, StandardInputAndTheUmask) {
  std::string tool = std::string(VUEX_BIN_DIR) + "/vuex-pack";
  if (testing::builtViewer().empty() || !std::filesystem::exists(tool)) GTEST_SKIP() << "the binaries are not built";
  TempDir dir;
  writeBytes(dir.file("doc.txt"), "\xEF\xBB\xBFone\r\ntwo\n");
  writeBytes(dir.file("eye.txt"), defaultEmblemDrawing());
  auto [status, out] = shell("cd " + dir.path().string() + " && umask 077 && " + tool +
                             " build - -o DOC --name STDIN < doc.txt && " + tool + " emblem eye.txt -o EYE.ADD && " +
                             "umask 022 && " + tool + " build doc.txt -o OPEN 2>/dev/null && " + tool + " info DOC");
  ASSERT_EQ(status, 0) << out;
  EXPECT_TRUE(contains(out, "name: STDIN\ntitle: DOC\n")) << out;  // the output's name, as a file's is its own
  EXPECT_TRUE(contains(out, "lines: 2\nlongest_line: 3\n")) << out;
  struct Case {
    std::string file;
    unsigned mode;
  } cases[] = {{"DOC", 0700}, {"EYE.ADD", 0600}, {"OPEN", 0755}};
  for (const Case& c : cases) EXPECT_EQ(modeOf(dir.file(c.file)), c.mode) << c.file;
  // Standard input that is the output itself is refused.
  EXPECT_EQ(shell(tool + " build - -o " + dir.file("doc.txt") + " < " + dir.file("doc.txt") + " 2>/dev/null").first, 1);
  EXPECT_EQ(readBytes(dir.file("doc.txt")), "\xEF\xBB\xBFone\r\ntwo\n");
}

// Characters of other sets that code page 437 lacks go through the same
// transliteration as UTF-8.
TEST(VuexPackText, CharacterSetsThroughTheTransliteration) {
  struct Case {
    const char* set;
    std::string text;
    std::string line;
    size_t changed;
  } cases[] = {
      {"cp1252", "\x93so\x94 \x96 it\x92s \x80", "\"so\" - it's EUR", 5},
      {"iso-8859-15", "\xA4 \xBD", "EUR oe", 2},
      {"koi8-r", "\xF0\xD2\xC9", "???", 3},  // Cyrillic has no form
      {"utf-16", std::string("\xFF\xFEh\0i\0", 6), "hi", 0},
  };
  for (const Case& c : cases) {
    PreparedText text = prepareText(c.text, {.encoding = Encoding::characterSet, .characterSet = c.set});
    ASSERT_EQ(text.lines.size(), 1u) << c.set;
    EXPECT_EQ(text.lines[0], c.line) << c.set;
    EXPECT_EQ(text.changedCharacters, c.changed) << c.set;
  }
  struct Refused {
    const char* set;
    std::string text, message;
  } refused[] = {
      {"cp1252", "ok\r\n\tab\x81", "line 2, column 4: byte 0x81 does not read as cp1252"},
      {"utf-16", "\xFF\xFEh", "line 1, column 3: byte 0x68 does not read as utf-16"},
      {"klingon", "x", "no character set \"klingon\" is known here"},
  };
  for (const Refused& r : refused) {
    try {
      prepareText(r.text, {.encoding = Encoding::characterSet, .characterSet = r.set});
      ADD_FAILURE() << r.message << ": no error";
    } catch (const PackError& error) {
      EXPECT_EQ(std::string(error.what()), r.message);
    }
  }
}

TEST(VuexPackBuild, ATextInAnotherSetIsLookedAtAsWhatItBecomes) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("wide.txt"), std::string("\xFF\xFEo\0k\0\n\0", 8));  // UTF-16: NUL bytes, yet a text
  PackRun run = pack({"build", dir.file("wide.txt"), "-o", dir.file("OUT"), "--viewer", viewer, "--encoding", "utf-16"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(pack({"info", dir.file("OUT")}).out, "lines: 1\nlongest_line: 2\n"));
  writeBytes(dir.file("bad.txt"), "fine\n\x81\n");
  run = pack({"build", dir.file("bad.txt"), "-o", dir.file("OUT2"), "--viewer", viewer, "--encoding", "cp1252"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vuex-pack: " + dir.file("bad.txt") + ": line 2, column 1: byte 0x81 does not read as cp1252\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("OUT2")));
}

// The name a build takes without --name, from its output's name, and the
// warning when that is not the output's name as it stands.
TEST(VuexPackBuild, TheDefaultBuildName) {
  TempDir dir;
  std::string viewer = makeViewer(dir, "viewer");
  writeBytes(dir.file("doc.txt"), "a\n");
  const std::string another = "; --name sets another\n";
  struct Case {
    std::string output, name, warning;
  } cases[] = {
      {"notes", "NOTES", ""},
      {"Notes.EXE", "NOTES", ""},
      {"manual.tar.gz", "MANUALTA", "made from the output's name \"manual.tar\""},
      {"12345678", "12345678", ""},
      {"release-notes.txt", "RELEASE-", "the build name is RELEASE-, the output's name \"release-notes\" cut to 8 characters" + another},
      {"my notes", "MYNOTES", "the build name is MYNOTES, made from the output's name \"my notes\": a build name holds A-Z, "
                              "0-9, - and _ (at most 8)" + another},
      {"caf\xC3\xA9+1", "CAFE_1", "made from the output's name"},
      {"Gr\xC3\xBC\xC3\x9F" "e", "GRUSSE", "made from the output's name"},
      {"\xE2\x80\x94x\xE2\x80\x94", "--X--", "made from the output's name"},  // the dashes transliterated
      {"vuex", "NEWSDOC1", "the build name stays NEWSDOC1: the output's name \"vuex\" gives VUEX, the name that marks the "
                           "plain viewer" + another},
      {"Vuex.exe", "NEWSDOC1", "gives VUEX"},
      {"v uex", "NEWSDOC1", "gives VUEX"},
      {"\xE4\xB8\xAD.exe", "NEWSDOC1", "the build name stays NEWSDOC1: the output's name \"\xE4\xB8\xAD\" holds no letter "
                                       "or digit" + another},
  };
  for (const Case& c : cases) {
    PackRun run = pack({"build", dir.file("doc.txt"), "-o", dir.file(c.output), "--viewer", viewer});
    ASSERT_EQ(run.status, 0) << c.output << ": " << run.err;
    EXPECT_TRUE(contains(pack({"info", dir.file(c.output)}).out, "name: " + c.name + "\n")) << c.output;
    if (c.warning.empty()) EXPECT_EQ(run.err, "") << c.output;
    else EXPECT_TRUE(run.err.starts_with("vuex-pack: warning: ") && contains(run.err, c.warning)) << c.output;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.warning.empty() ? 0 : 1) << run.err;
    std::filesystem::remove(dir.file(c.output));
  }
  // A name given is taken as it is; an empty one keeps the viewer's.
  ASSERT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("vuex"), "--viewer", viewer, "--name", "VUEX"}).status, 0);
  EXPECT_TRUE(contains(pack({"info", dir.file("vuex")}).out, "name: VUEX\n"));
  ASSERT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("kept"), "--viewer", viewer, "--name", ""}).status, 0);
  EXPECT_TRUE(contains(pack({"info", dir.file("kept")}).out, "name: NEWSDOC1\n"));
}

// --options as build and patch store it: with the "." that marks a document
// build, and in upper case, as the program reads its command line.
TEST(VuexPackBuild, OptionsKeepTheDocumentBuildsMark) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("doc.txt"), "a\n");
  struct Case {
    std::string given, stored;
  } cases[] = {
      {"/MONO", ". /MONO"},
      {"", "."},
      {"/mono /plpt2:", ". /MONO /PLPT2:"},
      {"  /MONO   /-I ", ". /MONO /-I"},
      {"/MONO .", "/MONO ."},  // a mark given stays where it is
      {". /1 /2 /3 /4 /5 /6", ". /1 /2 /3 /4 /5 /6"},
      {"/1 /2 /3 /4 /5 /6", ". /1 /2 /3 /4 /5 /6"},
      {std::string(23, 'O'), ". " + std::string(23, 'O')},
  };
  for (const Case& c : cases) {
    std::string padded = c.stored + std::string(25 - c.stored.size(), ' ');
    ASSERT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("P"), "--viewer", viewer, "--options", c.given}).status, 0)
        << c.given;
    EXPECT_EQ(readDefaultsBlock(dir.file("P")).defaultOptions(), padded) << c.given;
    ASSERT_EQ(pack({"patch", dir.file("P"), "--options", "/COLOR"}).status, 0);
    ASSERT_EQ(pack({"patch", dir.file("P"), "--options", c.given}).status, 0) << c.given;
    EXPECT_EQ(readDefaultsBlock(dir.file("P")).defaultOptions(), padded) << c.given;
    EXPECT_TRUE(contains(pack({"info", dir.file("P")}).out, "options: " + c.stored + "\n")) << c.given;
  }
  std::string before = readBytes(dir.file("P"));
  PackRun refused = pack({"patch", dir.file("P"), "--options", "/MONO /PLPT2: /DOS /5000"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "vuex-pack: --options \"/MONO /PLPT2: /DOS /5000\" has 24 characters; at most 23 fit beside "
                         "the \".\" that marks a document build\n");
  EXPECT_EQ(readBytes(dir.file("P")), before);
}

}  // namespace
}  // namespace vuex::pack
