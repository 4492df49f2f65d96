// Where the appended data of a PE program file (a Windows .exe) begins: the
// PE headers decide, not the MZ stub's page counts; the builder binds a PE
// viewer, and bytes behind the document block (a signature added after
// binding) are ignored by the loader.
#include "document/program_file.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "tests/fixtures/program_files.h"
#include "tools/pack.h"
#include "viewer/memory_terminal.h"

namespace vuex {
namespace {

using testing::littleEndian;
using testing::PeLayout;
using testing::TempDir;

// A layout with some sections, in the default file and header sizes.
PeLayout withSections(std::vector<testing::PeSection> sections) {
  PeLayout layout;
  layout.sections = std::move(sections);
  return layout;
}

PeLayout withSymbols(uint32_t table, uint32_t count, uint32_t stringTableSize) {
  PeLayout layout = withSections({{1024, 512}});
  layout.symbolTable = table;
  layout.symbolCount = count;
  layout.stringTableSize = stringTableSize;
  return layout;
}

// A byte patch applied after the file is built, for headers that lie.
struct Patch {
  size_t offset = 0;
  std::string bytes;
};

TEST(PeImageEnd, FromTheHeadersSectionsAndSymbols) {
  const size_t coff = 128 + 4;  // the COFF header of the default layout
  struct Case {
    const char* what;
    PeLayout layout;
    std::optional<int64_t> imageEnd;
    Patch patch;
  } cases[] = {
      {"a section last", withSections({{1024, 2048}}), 3072, {}},
      {"sections out of order", withSections({{2048, 1024}, {1024, 512}}), 3072, {}},
      {"an empty section takes no bytes", withSections({{1024, 512}, {3800, 0}}), 1536, {}},
      {"the headers last", [] { PeLayout l = withSections({{512, 256}}); l.sizeOfHeaders = 3500; return l; }(), 3500, {}},
      {"no sections: the headers", withSections({}), 1024, {}},
      {"symbol and string tables", withSymbols(2000, 10, 100), 2000 + 180 + 100, {}},
      {"a string table counts at least its length field", withSymbols(2000, 10, 0), 2000 + 180 + 4, {}},
      {"a section table past the end", withSections({{1024, 512}}), std::nullopt, {coff + 2, littleEndian(1000, 2)}},
      {"a symbol table past the end", withSections({{1024, 512}}), std::nullopt, {coff + 8, littleEndian(4090, 4) + littleEndian(10, 4)}},
      {"a section beyond the file still counts", withSections({{1024, 8000}}), 9024, {}},
  };
  for (Case& c : cases) {
    std::string bytes = testing::peImage(c.layout);
    if (!c.patch.bytes.empty()) bytes.replace(c.patch.offset, c.patch.bytes.size(), c.patch.bytes);
    EXPECT_EQ(imageEnd(std::string_view(bytes)), c.imageEnd) << c.what;
  }
}

TEST(PeImageEnd, AnMzFileWithoutPeHeadersKeepsItsPageCounts) {
  struct Case {
    const char* what;
    uint32_t peOffset;
  } cases[] = {{"no signature there", 64}, {"offset beyond the file", 0xFFFFFFF0u}, {"offset zero", 0}};
  for (const Case& c : cases) {
    std::string bytes = testing::mzImage(144, 3);  // a 1168-byte stub
    bytes.resize(4096, '\0');
    bytes.replace(0x3C, 4, littleEndian(c.peOffset, 4));
    EXPECT_EQ(imageEnd(std::string_view(bytes)), 1168) << c.what;
  }
}

TEST(PeImageEnd, TheBuilderBindsAPeViewerAndBytesBehindTheDocumentAreIgnored) {
  TempDir dir;
  std::string viewerBytes = testing::peImage(withSections({{1024, 3072}}));
  testing::writeBytes(dir.file("vuex.exe"), viewerBytes);
  pack::ViewerFile viewer = pack::readViewer(dir.file("vuex.exe"));
  EXPECT_EQ(viewer.imageEnd, 4096);
  std::string program = pack::buildProgram(viewer, pack::defaultLogoBlock(), {"first", "second line"}, {});
  // A signature appended after binding.
  testing::writeBytes(dir.file("DOC.EXE"), program + std::string(600, '\x5A'));

  MemoryTerminal terminal;
  ConsoleServices console{terminal};
  FileServices files;
  files.setProgramHostPath(dir.file("DOC.EXE"));
  Program loaded{console, files};
  readBuiltInDocument(files, loaded.document, loaded.lineIndex, "<1>=<<T>>", "<2>=<<D>>");
  ASSERT_EQ(loaded.document.lineCount, 2);
  EXPECT_EQ(lineText(loaded.lineIndex, loaded.document, 1), "first");
  EXPECT_EQ(lineText(loaded.lineIndex, loaded.document, 2), "second line");
}

}  // namespace
}  // namespace vuex
