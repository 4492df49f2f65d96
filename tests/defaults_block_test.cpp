// The defaults block: the compiled fields, the reading rules, and finding the
// block in a program file's bytes.
#include "app/defaults_block.h"

#include <gtest/gtest.h>

#include "document/file_services.h"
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

// The file offset of an image address: ELF through its loadable segments,
// PE through its sections, nothing for an MS-DOS image or an address that no
// segment or section holds in the file.
TEST(DefaultsBlock, ImageAddressesMapToFileOffsets) {
  using testing::ElfSegment;
  std::string elf = testing::elf64(8192, 64, {{0, 1000, 0x400000}, {4096, 2000, 0x401000}}, 0, {});
  testing::PeLayout layout;
  layout.size = 8192;
  layout.sections = {{1024, 512, 0x1000}, {2048, 4096, 0x2000}};
  std::string pe = testing::peImage(layout);
  std::string mz = testing::mzImage(0, 16);
  struct Case {
    const char* label;
    const std::string& file;
    uint64_t address;
    std::optional<int64_t> offset;
  } cases[] = {
      {"ELF, first byte of a segment", elf, 0x400000, 0},
      {"ELF, inside the second segment", elf, 0x401000 + 200, 4096 + 200},
      {"ELF, last byte of a segment's file bytes", elf, 0x401000 + 1999, 4096 + 1999},
      {"ELF, behind a segment's file bytes", elf, 0x401000 + 2000, std::nullopt},
      {"ELF, below every segment", elf, 0x1000, std::nullopt},
      {"PE, inside a section", pe, 0x2000 + 300, 2048 + 300},
      {"PE, behind a section's raw data", pe, 0x1000 + 512, std::nullopt},
      {"PE, the headers", pe, 0x10, std::nullopt},
      {"MS-DOS", mz, 64, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(imageFileOffset(c.file, c.address), c.offset) << c.label;
}

// The block is read where the headers put its address when its markers stand
// there, and otherwise found by the search (which takes the first block).
TEST(DefaultsBlock, ReadsTheBlockAtItsAddressOrSearches) {
  TempDir dir;
  auto named = [](const char* name) {
    DefaultsBlock block = compiledDefaults();
    block.fields[0] = std::string("<0>=<<") + name + ">>";
    return testing::defaultsBlockBytes(block);
  };
  std::string image = testing::elf64(8192, 64, {{4096, 4096, 0x401000}}, 0, {});
  image.replace(1000, kDefaultsBlockLength, named("FIRST   "));
  image.replace(4096 + 200, kDefaultsBlockLength, named("MAPPED  "));
  testing::writeBytes(dir.file("program"), image);
  struct Case {
    const char* label;
    uint64_t address;
    const char* name;
  } cases[] = {
      {"the block at its address", 0x401000 + 200, "MAPPED"},
      {"no markers at the address", 0x401000 + 300, "FIRST"},
      {"the address a block's length early", 0x401000 + 200 - kDefaultsBlockLength, "FIRST"},
      {"an address outside the segments", 0x900000, "FIRST"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readDefaultsBlock(dir.file("program"), c.address).buildName(), c.name) << c.label;
}

// This very program finds its own block where its headers put the block's address.
TEST(DefaultsBlock, ThisProgramsBlockStandsAtItsAddress) {
  FileServices files;
  std::string bytes = testing::readBytes(files.programHostPath());
  ASSERT_FALSE(bytes.empty()) << files.programHostPath();
  std::optional<int64_t> offset = imageFileOffset(bytes, compiledDefaultsAddress());
  ASSERT_TRUE(offset.has_value());
  EXPECT_EQ(bytes.substr(static_cast<size_t>(*offset), kDefaultsBlockLength), compiledDefaultsBytes());
  EXPECT_EQ(readDefaultsBlock(files.programHostPath()).fields[1], compiledDefaults().fields[1]);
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
