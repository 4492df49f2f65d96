// The defaults block: the compiled fields, the reading rules, and finding the
// block in a program file's bytes.
#include "app/defaults_block.h"

#include <gtest/gtest.h>

#include "tests/fixtures/program_files.h"

namespace vuex {
namespace {

using testing::TempDir;

TEST(DefaultsBlock, CompiledFieldsAreTheStoredBytes) {
  DefaultsBlock block = compiledDefaults();
  EXPECT_EQ(block.fields[0], "<0>=<<NEWSDOC1>>");
  EXPECT_EQ(block.fields[1], "<1>=<<Text file viewer             >>>");
  EXPECT_EQ(block.fields[2], "<2>=<<10/31/19 19:39>>");
  EXPECT_EQ(block.fields[3], ">>>>/-MONO /PLPT1: /DOS . ***<<<<");
  EXPECT_EQ(block.buildName(), "NEWSDOC1");
  EXPECT_EQ(block.defaultOptions(), "/-MONO /PLPT1: /DOS . ***");
  EXPECT_EQ(fieldValue(1, block.fields[1]), "Text file viewer             >");
  EXPECT_EQ(fieldValue(2, block.fields[2]), "10/31/19 19:39");
}

TEST(DefaultsBlock, ReadingRules) {
  auto padded = [](std::string value, size_t width) { return value + std::string(width - value.size(), ' '); };
  struct Case {
    std::string name;     // field 0 value, 8 characters
    std::string options;  // options value, 25 characters
    std::string buildName;
  } cases[] = {
      {"VUEX    ", padded("/MONO", 25), "VUEX"},
      {"  ab c  ", padded("  /DOS", 10) + std::string(15, '*'), "ab c"},
      {"        ", std::string(25, ' '), ""},
  };
  for (const Case& c : cases) {
    DefaultsBlock block;
    block.fields[0] = "<0>=<<" + c.name + ">>";
    block.fields[3] = ">>>>" + c.options + "<<<<";
    EXPECT_EQ(block.buildName(), c.buildName) << c.name;
    EXPECT_EQ(block.defaultOptions(), c.options) << "options are not trimmed";
    EXPECT_EQ(fieldValue(0, block.fields[0]), c.name);
  }
}

TEST(DefaultsBlock, FindsTheWholeStructureOnly) {
  std::string block = testing::defaultsBlockBytes();
  std::string decoy = block;
  decoy[defaultsValueOffset(1) + 30] = 'X';  // the closing marker of the title
  std::string bytes = std::string(10, '\0') + decoy + "<0>=<<" + std::string(5, 'z') + block + "tail";
  size_t expected = 10 + block.size() + 6 + 5;
  EXPECT_EQ(findDefaultsBlock(bytes), expected);
  EXPECT_EQ(findDefaultsBlock(decoy), std::nullopt);
  EXPECT_EQ(findDefaultsBlock(block.substr(0, block.size() - 1)), std::nullopt);
  EXPECT_EQ(findDefaultsBlock(block), size_t{0});
  // Values are free: only the markers are looked for.
  std::string patched = block;
  patched.replace(6, 8, "MINE    ");
  EXPECT_EQ(parseDefaultsBlock(patched).buildName(), "MINE");
}

TEST(DefaultsBlock, ReadsPatchedFieldsFromTheProgramFile) {
  TempDir dir;
  DefaultsBlock patched = compiledDefaults();
  patched.fields[0] = "<0>=<<PATCHED >>";
  // The file is read in pieces of 64 KB: the block may stand across a seam.
  for (size_t offset : {size_t{64}, size_t{65536 - 109}, size_t{65536 - 50}, size_t{65536}, size_t{200000}}) {
    std::string image = testing::mzImage(0, 400);  // 204800 bytes
    image.replace(64, kDefaultsBlockLength, std::string(kDefaultsBlockLength, '\0'));
    image.replace(offset, kDefaultsBlockLength, testing::defaultsBlockBytes(patched));
    testing::writeBytes(dir.file("program"), image);
    EXPECT_EQ(readDefaultsBlock(dir.file("program")).buildName(), "PATCHED") << offset;
  }
}

TEST(DefaultsBlock, FallsBackToTheCompiledCopy) {
  TempDir dir;
  // A block behind the image (in the appended document) is not the program's.
  std::string image = "MZ" + testing::littleEndian(100, 2) + testing::littleEndian(1, 2);
  image.resize(100, '\0');
  DefaultsBlock other = compiledDefaults();
  other.fields[0] = "<0>=<<QUOTED  >>";
  testing::writeBytes(dir.file("quoted"), image + testing::defaultsBlockBytes(other));
  testing::writeBytes(dir.file("none"), std::string(500, 'x'));
  for (const char* name : {"quoted", "none", "missing"})
    EXPECT_EQ(readDefaultsBlock(dir.file(name)).buildName(), "NEWSDOC1") << name;
}

TEST(DefaultsBlock, TheViewerHoldsTheBlockExactlyOnce) {
  std::string viewer = testing::builtViewer();
  if (viewer.empty()) GTEST_SKIP() << "the viewer is not built";
  std::string bytes = testing::readBytes(viewer);
  std::string block = testing::defaultsBlockBytes();
  size_t first = bytes.find(block);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(bytes.find(block, first + 1), std::string::npos);
  EXPECT_EQ(findDefaultsBlock(bytes), first);
  EXPECT_EQ(readDefaultsBlock(viewer).fields[1], compiledDefaults().fields[1]);
}

}  // namespace
}  // namespace vuex
