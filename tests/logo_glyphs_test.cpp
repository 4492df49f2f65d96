// Tests of the logo: the block behind the program file's image, the block
// number, the development host's EMBLEM.ADD, and damaged or odd blocks.
#include "app/logo_glyphs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/program.h"
#include "tests/fixtures/drive_c.h"
#include "tools/pack.h"
#include "viewer/memory_terminal.h"

namespace vuex {
namespace {

namespace fs = std::filesystem;

std::string int32Bytes(int32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
  return bytes;
}

// A bitmap whose rows all hold the code, so that each glyph is told apart.
GlyphBitmap bitmapOf(uint8_t code) {
  GlyphBitmap bitmap;
  bitmap.fill(code);
  return bitmap;
}

// A logo block: length, T, G, the glyph records, the text.
std::string logoBlock(const std::vector<uint8_t>& codes, const std::string& text) {
  std::string body;
  body.push_back(static_cast<char>(text.size()));
  body.push_back(static_cast<char>(codes.size()));
  for (uint8_t code : codes) {
    body.push_back(static_cast<char>(code));
    GlyphBitmap bitmap = bitmapOf(code);
    body.append(bitmap.begin(), bitmap.end());
  }
  body += text;
  return int32Bytes(static_cast<int32_t>(body.size() + 4)) + body;
}

// An MZ program file whose image ends at byte 40 (one page, 40 bytes used).
std::string programFile(const std::string& appended) {
  std::string header = "MZ";
  header += std::string("\x28\x00\x01\x00", 4);
  header.resize(40, '\0');
  return header + appended;
}

const std::string kLogoText = " \xDD\xDE\xE0 ";

// A program on a 50-row terminal whose drive C: is a fresh temporary
// directory; the program file is C:\PROG\VIEWER, the current directory \WORK.
struct LogoFixture {
  fs::path root = fs::temp_directory_path() / ("vuex-logo-" + std::to_string(std::random_device{}()));
  MemoryTerminal terminal{50};
  ConsoleServices console{terminal};
  FileServices files;
  Program program{console, files};

  LogoFixture() {
    testing::setUpDriveC(files, root);
    fs::create_directories(root / "TOOLS");
  }
  ~LogoFixture() { fs::remove_all(root); }

  void write(const fs::path& relative, const std::string& bytes) {
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }
  // Loads the logo as start-up does, keeping its text.
  void loadLogo(int blockNumber) { program.logoText = vuex::loadLogo(console, files, "EMBLEM.ADD", blockNumber); }
  void runUnderDevelopmentHost() { files.setProgramHostPath((root / "TOOLS" / "QB.EXE").string()); }
  const std::map<uint8_t, GlyphBitmap>& glyphs() const { return console.screen().glyphOverrides; }
};

std::map<uint8_t, GlyphBitmap> glyphsOf(const std::vector<uint8_t>& codes) {
  std::map<uint8_t, GlyphBitmap> glyphs;
  for (uint8_t code : codes) glyphs[code] = bitmapOf(code);
  return glyphs;
}

TEST(LoadLogo, BlocksBehindTheProgramImage) {
  const std::string first = logoBlock({221, 222, 224}, kLogoText);
  ASSERT_EQ(first.size(), 62u);
  struct Case {
    std::string label, appended;
    int blockNumber;
    std::vector<uint8_t> loaded;
    std::string text;
  } cases[] = {
      {"three glyphs and five bytes", first + "document", 1, {221, 222, 224}, kLogoText},
      {"no glyph, some text", logoBlock({}, "ab"), 1, {}, "ab"},
      {"block number 2", first + logoBlock({1, 2}, "xy"), 2, {1, 2}, "xy"},
      {"block number 3", first + logoBlock({9}, "") + logoBlock({7}, "z"), 3, {7}, "z"},
      {"seven glyph records: room for five", logoBlock({1, 2, 3, 4, 5, 6, 7}, "text"), 1, {1, 2, 3, 4, 5}, "text"},
  };
  for (const Case& c : cases) {
    LogoFixture run;
    run.write("PROG/VIEWER", programFile(c.appended));
    run.loadLogo(c.blockNumber);
    EXPECT_EQ(run.program.logoText, c.text) << c.label;
    EXPECT_EQ(run.glyphs(), glyphsOf(c.loaded)) << c.label;
    EXPECT_EQ(run.terminal.plainOutput, "") << c.label;
  }
}

TEST(LoadLogo, DefaultEmblemOfTheBuilder) {
  LogoFixture run;
  run.write("PROG/VIEWER", programFile(pack::defaultLogoBlock()));
  run.loadLogo(1);
  EXPECT_EQ(run.program.logoText, kLogoText);
  std::vector<int> codes;
  for (const auto& glyph : run.glyphs()) codes.push_back(glyph.first);
  EXPECT_EQ(codes, (std::vector<int>{221, 222, 224}));
}

TEST(LoadLogo, DamagedBlocksLoadNothing) {
  const std::string good = logoBlock({221, 222, 224}, kLogoText);
  struct Case {
    std::string label, appended;
    int blockNumber;
  } cases[] = {
      {"nothing appended", "", 1},
      {"head cut short", good.substr(0, 5), 1},
      {"glyph record cut short", good.substr(0, 30), 1},
      {"text cut short", good.substr(0, 60), 1},
      {"first length beyond the file", int32Bytes(1000) + good.substr(4), 2},
      {"first length negative", int32Bytes(-62) + good.substr(4), 2},
      {"first length below its own size", int32Bytes(0) + good.substr(4), 2},
      {"chain ends at the file's end", good, 2},
  };
  for (const Case& c : cases) {
    LogoFixture run;
    run.write("PROG/VIEWER", programFile(c.appended));
    run.loadLogo(c.blockNumber);
    EXPECT_EQ(run.program.logoText, "") << c.label;
    EXPECT_TRUE(run.glyphs().empty()) << c.label;
  }
}

TEST(LoadLogo, DevelopmentHostReadsEmblemFile) {
  struct Case {
    std::string label;
    std::optional<std::string> emblem;  // EMBLEM.ADD in the current directory
    std::vector<uint8_t> loaded;
    std::string text;
  } cases[] = {
      {"whole block", logoBlock({221, 222, 224}, kLogoText), {221, 222, 224}, kLogoText},
      {"block number is not used", logoBlock({5}, "q"), {5}, "q"},
      {"missing file", std::nullopt, {}, ""},
      {"short file", logoBlock({221, 222, 224}, kLogoText).substr(0, 40), {}, ""},
  };
  for (const Case& c : cases) {
    LogoFixture run;
    run.write("PROG/VIEWER", programFile(logoBlock({1}, "program file")));
    run.write("TOOLS/QB.EXE", programFile(logoBlock({2}, "host")));
    if (c.emblem) run.write("WORK/EMBLEM.ADD", *c.emblem);
    run.runUnderDevelopmentHost();
    ASSERT_NE(run.files.programPath().find("\\TOOLS\\QB.EXE"), std::string::npos);
    run.loadLogo(3);
    EXPECT_EQ(run.program.logoText, c.text) << c.label;
    EXPECT_EQ(run.glyphs(), glyphsOf(c.loaded)) << c.label;
  }
}

TEST(LoadLogo, NothingWithoutVga) {
  LogoFixture run;
  run.terminal.setAvailableRows(49);
  run.write("PROG/VIEWER", programFile(logoBlock({221}, kLogoText)));
  run.loadLogo(1);
  EXPECT_EQ(run.program.logoText, "");
  EXPECT_TRUE(run.glyphs().empty());
}

}  // namespace
}  // namespace vuex
