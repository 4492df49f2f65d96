// The program file layout: numbers, the defaults block, the image end and the
// logo and document blocks, each written and read back, and damaged.
#include "document/program_file.h"

#include <gtest/gtest.h>

#include "tests/fixtures/program_files.h"

namespace vuex {
namespace {

using testing::littleEndian;

TEST(ProgramFile, LittleEndianNumbersRoundTrip) {
  struct Case {
    uint64_t value;
    int bytes;
  } cases[] = {{0, 1}, {0xFF, 1}, {0x1234, 2}, {0xFFFF, 2}, {0x12345678, 4}, {0xFFFFFFFF, 4}, {0x0102030405060708, 8}};
  for (const Case& c : cases) {
    std::string out = "x";
    putLittle(out, c.value, c.bytes);
    ASSERT_EQ(out.size(), 1u + c.bytes);
    EXPECT_EQ(out.substr(1), littleEndian(c.value, c.bytes));
    EXPECT_EQ(readLittle(out, 1, c.bytes), c.value);
  }
  EXPECT_EQ(readInt32(littleEndian(0xFFFFFFFF, 4), 0), -1);
  EXPECT_EQ(readInt32(littleEndian(0x80000000, 4), 0), INT32_MIN);
}

// A run of 32-bit numbers, as the line table is read: each one as readInt32
// reads it, and none read past the bytes.
TEST(ProgramFile, RunsOfInt32) {
  std::vector<int32_t> values = {-1, 0, 1, 0x01020304, INT32_MAX, INT32_MIN, 1000};
  std::string bytes;
  for (int32_t v : values) putLittle(bytes, static_cast<uint32_t>(v), 4);
  std::vector<int32_t> out(values.size(), 7);
  readInt32s(bytes, out);
  EXPECT_EQ(out, values);
  std::vector<int32_t> longer(values.size() + 2, 7);
  readInt32s(std::string_view(bytes).substr(0, 4 * 3 + 2), longer);  // three whole numbers and a half
  EXPECT_EQ(std::vector<int32_t>(longer.begin(), longer.begin() + 4), (std::vector<int32_t>{-1, 0, 1, 7}));
}

// How often marker occurs in bytes, overlapping matches counted.
size_t occurrences(std::string_view bytes, std::string_view marker) {
  size_t count = 0;
  for (size_t at = bytes.find(marker); at != std::string_view::npos; at = bytes.find(marker, at + 1)) ++count;
  return count;
}

TEST(ProgramFile, DefaultsMarkersStandOnceAndApart) {
  std::string block = compiledDefaultsBytes();
  ASSERT_EQ(block.size(), kDefaultsBlockLength);
  const char* expected[4][2] = {{"<0>=<<", ">>"}, {"<1>=<<", ">>"}, {"<2>=<<", ">>"}, {">>>>", "<<<<"}};
  for (int f = 0; f < 4; ++f) {
    EXPECT_EQ(defaultsOpening(f), expected[f][0]);
    EXPECT_EQ(defaultsClosing(f), expected[f][1]);
    EXPECT_EQ(block.substr(defaultsFieldOffset(f), defaultsOpening(f).size()), defaultsOpening(f));
    if (f > 0) {
      EXPECT_EQ(block[defaultsFieldOffset(f) - 1], '\0') << "the byte before field " << f;
    }
  }
  for (std::string_view marker : {"<0>=<<", "<1>=<<", "<2>=<<", ">>>>", "<<<<"})
    EXPECT_EQ(occurrences(block, marker), 1u) << marker;
}

TEST(ProgramFile, FindsTheDefaultsBlockWithOrWithoutGaps) {
  std::string spaced = compiledDefaultsBytes();
  std::string touching;
  for (int f = 0; f < 4; ++f) touching += spaced.substr(defaultsFieldOffset(f), kDefaultsFields[f].length());
  ASSERT_EQ(touching.size(), defaultsBlockLength(0));
  struct Case {
    std::string block;
    size_t gap;
  } cases[] = {{spaced, kDefaultsFieldGap}, {touching, 0}};
  for (const Case& c : cases) {
    std::string bytes = std::string(7, 'x') + c.block + "tail";
    EXPECT_EQ(findDefaultsBlock(bytes, c.gap), size_t{7}) << c.gap;
    EXPECT_EQ(findDefaultsBlock(bytes, 1 - c.gap), std::nullopt) << c.gap;
    EXPECT_EQ(findDefaultsBlock(c.block.substr(0, c.block.size() - 1), c.gap), std::nullopt) << c.gap;
    // Each marker damaged in turn: the block is no longer found.
    for (int f = 0; f < 4; ++f) {
      size_t opening = defaultsFieldOffset(f, c.gap);
      size_t closing = defaultsValueOffset(f, c.gap) + kDefaultsFields[f].width;
      for (size_t at : {opening, closing}) {
        std::string damaged = bytes;
        damaged[7 + at] = 'X';
        EXPECT_EQ(findDefaultsBlock(damaged, c.gap), std::nullopt) << "field " << f << " at " << at;
      }
    }
  }
}

TEST(ProgramFile, ImageEndFromTheBytes) {
  using testing::ElfSection;
  using testing::ElfSegment;
  std::string elf = testing::elf64(4096, 64, {{0, 1000}, {1000, 500}}, 2048, {{1, 1500, 100}, {8, 3000, 900}});
  std::string elfTablePastEnd = testing::elf64(4096, 64, {{0, 100}}, 4000, {{1, 0, 10}, {1, 0, 10}}).substr(0, 4096);
  struct Case {
    std::string what;
    std::string bytes;
    std::optional<int64_t> end;
  } cases[] = {
      {"ELF: the section table ends last", elf + "appended", 2048 + 2 * 64},
      {"ELF: a section table past the file", elfTablePastEnd, std::nullopt},
      {"ELF: a header cut short", elf.substr(0, 40), std::nullopt},
      {"MZ: a partly used last page", testing::mzImage(48, 165) + "appended", 84016},
      {"MZ: a full last page", testing::mzImage(0, 3), 1536},
      {"any other signature is read as MZ", "XY" + littleEndian(100, 2) + littleEndian(1, 2), 100},
      {"too short for the page counts", "MZ\x01", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(imageEnd(c.bytes), c.end) << c.what;
}

TEST(ProgramFile, LogoBlockRoundTrip) {
  LogoBlock logo;
  logo.glyphs = {{221, std::string(16, '\xF0')}, {224, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 16)}};
  logo.text = " \xDD\xE0 ";
  struct Case {
    LogoBlock block;
  } cases[] = {{logo}, {LogoBlock{{}, "text only"}}, {LogoBlock{}}};
  for (const Case& c : cases) {
    std::string bytes = encodeLogoBlock(c.block);
    int64_t length = kLogoHeadLength + kGlyphRecordLength * static_cast<int64_t>(c.block.glyphs.size()) +
                     static_cast<int64_t>(c.block.text.size());
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), length);
    EXPECT_EQ(readInt32(bytes, 0), length);
    std::string_view head = std::string_view(bytes).substr(0, kLogoHeadLength);
    ASSERT_EQ(logoBodyLength(head), length - kLogoHeadLength);
    LogoBlock back = decodeLogoBlock(head, std::string_view(bytes).substr(kLogoHeadLength));
    ASSERT_EQ(back.glyphs.size(), c.block.glyphs.size());
    for (size_t g = 0; g < back.glyphs.size(); ++g) {
      EXPECT_EQ(back.glyphs[g].code, c.block.glyphs[g].code);
      EXPECT_EQ(back.glyphs[g].bitmap, c.block.glyphs[g].bitmap);
    }
    EXPECT_EQ(back.text, c.block.text);
  }
}

TEST(ProgramFile, DocumentHeadRoundTrip) {
  struct Case {
    std::vector<uint32_t> lengths;
    std::vector<int32_t> ends;
  } cases[] = {
      {{2, 0, 1}, {-1, 3, 5, 8}},
      {{}, {-1}},
      {{0, 0, 0}, {-1, 1, 3, 5}},
      {{10000, 79}, {-1, 10001, 10082}},
  };
  for (const Case& c : cases) {
    std::string head = encodeDocumentHead(c.lengths);
    ASSERT_EQ(head.size(), kDocumentHeadLength + 4 * (c.lengths.size() + 1));
    DocumentHead back = decodeDocumentHead(head);
    EXPECT_EQ(back.headerLength, static_cast<int32_t>(head.size()));
    EXPECT_EQ(back.lineCount, static_cast<int>(c.lengths.size()));
    uint32_t longest = 0;
    for (uint32_t length : c.lengths) longest = std::max(longest, length);
    EXPECT_EQ(back.longestLine, static_cast<int32_t>(longest));
    for (size_t k = 0; k < c.ends.size(); ++k)
      EXPECT_EQ(readInt32(head, kDocumentHeadLength + 4 * k), c.ends[k]) << k;
  }
  // A line count above 32767 reads back negative, as the loader's check expects.
  DocumentHead negative = decodeDocumentHead(littleEndian(10, 4) + littleEndian(0x8000, 2) + littleEndian(0, 4));
  EXPECT_LT(negative.lineCount, 0);
}

}  // namespace
}  // namespace vuex
