// The web's program file: a wasm module whose image ends after its
// vuex-image-end section, and the file offsets of its memory addresses
// through its data segments.
#include <gtest/gtest.h>

#include "document/program_file.h"
#include "document/program_image.h"
#include "tests/fixtures/program_pages.h"

namespace vuex {
namespace {

using testing::kImageEndMarker;
using testing::kWasmHeader;
using testing::unsignedLeb;
using testing::wasmCustomSection;
using testing::wasmModule;
using testing::wasmSection;

// The sections of a module before its marker: a memory and one data segment.
std::string sectionsBeforeMarker() {
  std::string module = wasmModule({{0, 64, "data"}}, false);
  return module.substr(kWasmHeader.size());
}

TEST(WasmImageEnd, EndsAfterTheMarker) {
  const std::string body = sectionsBeforeMarker();
  const std::string blocks = "LOGO BLOCK, DOCUMENT BLOCK";
  std::string longSizedMarker = std::string("\x00\x8F\x80\x00\x0E", 5) + "vuex-image-end";  // the size in 3 bytes
  std::string padded = wasmCustomSection("vuex-image-end", "more");
  std::string nearNames = wasmCustomSection("vuex-image") + wasmCustomSection("vuex-image-end-");
  struct Case {
    const char* what;
    std::string file;
    std::optional<int64_t> end;
  } cases[] = {
      {"the marker last", kWasmHeader + body + kImageEndMarker, kWasmHeader.size() + body.size() + 17},
      {"blocks behind the marker", kWasmHeader + body + kImageEndMarker + blocks,
       kWasmHeader.size() + body.size() + 17},
      {"the marker first", kWasmHeader + kImageEndMarker + body, kWasmHeader.size() + 17},
      {"the size spelt long", kWasmHeader + body + longSizedMarker + blocks,
       kWasmHeader.size() + body.size() + longSizedMarker.size()},
      {"a section of that name with more in it first", kWasmHeader + padded + kImageEndMarker,
       kWasmHeader.size() + padded.size() + 17},
      {"names that are not the marker's first", kWasmHeader + nearNames + kImageEndMarker,
       kWasmHeader.size() + nearNames.size() + 17},
  };
  for (const Case& c : cases) EXPECT_EQ(imageEnd(c.file), c.end) << c.what;
}

TEST(WasmImageEnd, MissingOrDamagedGivesNone) {
  const std::string body = sectionsBeforeMarker();
  std::string cutMarker = kImageEndMarker.substr(0, 10);
  std::string nameTooLong = std::string("\x00\x05\x0E", 3) + "vuex-";  // its name runs past the section
  std::string sizePastFile = std::string("\x0B\xFF\xFF\x03", 4) + "data";
  std::string endlessLeb = std::string("\x00\x80\x80\x80\x80\x80\x01", 7);
  std::string wrongVersion = kWasmHeader;
  wrongVersion[4] = 2;
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"no marker", kWasmHeader + body},
      {"no marker, blocks behind", kWasmHeader + body + "LOGO BLOCK"},
      {"the header only", kWasmHeader},
      {"the header cut", kWasmHeader.substr(0, 6)},
      {"the marker cut short", kWasmHeader + body + cutMarker},
      {"a name past its section", kWasmHeader + nameTooLong + kImageEndMarker},
      {"a section past the file", kWasmHeader + sizePastFile + kImageEndMarker},
      {"a size of more than 5 bytes", kWasmHeader + endlessLeb + kImageEndMarker},
      {"a size cut by the file's end", kWasmHeader + body + "\x00\x8F"},
      {"another version", wrongVersion + body + kImageEndMarker},
      {"the marker upper-cased", kWasmHeader + body + wasmCustomSection("VUEX-IMAGE-END")},
      {"the marker with bytes after its name", kWasmHeader + body + wasmCustomSection("vuex-image-end", "more")},
  };
  for (const Case& c : cases) EXPECT_EQ(imageEnd(c.file), std::nullopt) << c.what;
}

// The same walk when the file is read in pieces, as the viewer reads its own.
TEST(WasmImageEnd, ReadInPieces) {
  std::string file = testing::wasmViewer() + "BLOCKS";
  int reads = 0;
  ByteReader read = [&](int64_t offset, int64_t count) {
    ++reads;
    return file.substr(static_cast<size_t>(offset), static_cast<size_t>(count));
  };
  EXPECT_EQ(imageEnd(read, static_cast<int64_t>(file.size())), static_cast<int64_t>(file.size() - 6));
  EXPECT_LT(reads, 20) << "section heads only, not the whole module";
}

// The defaults block's memory address leads to its bytes in the file.
TEST(WasmFileOffset, ThroughTheDataSegments) {
  std::string block = testing::defaultsBlockBytes();
  std::string viewer = testing::wasmViewer();
  std::optional<int64_t> at = imageFileOffset(viewer, testing::kViewerBlockAddress + 2);
  ASSERT_TRUE(at);
  EXPECT_EQ(viewer.substr(static_cast<size_t>(*at), block.size()), block);
  EXPECT_EQ(findDefaultsBlock(viewer), static_cast<size_t>(*at));

  std::string module =
      wasmModule({{1, 0, "passive"}, {0, 100, "0123456789"}, {2, 300, "abc"}, {0, 0x80000000u, "high"}});
  auto byteAt = [&](uint64_t address) -> std::optional<char> {
    std::optional<int64_t> offset = imageFileOffset(module, address);
    if (!offset) return std::nullopt;
    return module[static_cast<size_t>(*offset)];
  };
  struct Case {
    uint64_t address;
    std::optional<char> byte;
  } cases[] = {
      {100, '0'}, {109, '9'},          {110, std::nullopt}, {99, std::nullopt}, {300, 'a'},
      {302, 'c'}, {303, std::nullopt}, {0, std::nullopt},   {0x80000001u, 'i'}, {0x80000004u, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(byteAt(c.address), c.byte) << c.address;
}

TEST(WasmFileOffset, NoneWithoutAConstantPlace) {
  std::string noData = wasmModule({});
  std::string noDataSection =
      kWasmHeader + kImageEndMarker + wasmSection(11, std::string("\x01\x00\x41\x00\x0B\x01x", 7));
  std::string globalPlace =
      kWasmHeader + wasmSection(11, std::string("\x01\x00\x23\x00\x0B\x01x", 7)) + kImageEndMarker;
  std::string cutSegment =
      kWasmHeader + wasmSection(11, std::string("\x01\x00\x41\x00\x0B\x09xy", 8)) + kImageEndMarker;
  for (const std::string& file : {noData, noDataSection, globalPlace, cutSegment})
    EXPECT_EQ(imageFileOffset(file, 0), std::nullopt);
}

}  // namespace
}  // namespace vuex
