// The built-in document loader: image ends of MZ and ELF files, the header
// and line table read into the program's records, and damaged data.
#include "document/builtin_document.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "document/line_index.h"
#include "tests/fixtures/program_files.h"
#include "tools/pack.h"
#include "viewer/memory_terminal.h"

namespace vuex {
namespace {

using testing::TempDir;

// A fresh program whose own file is `path`.
struct LoadedProgram {
  explicit LoadedProgram(const std::string& path) { files.setProgramHostPath(path); }
  MemoryTerminal terminal;
  ConsoleServices console{terminal};
  FileServices files;
  Program program{console, files};
};

const std::string kTitleField = "<1>=<<VUEX manual                   >>";
const std::string kDateField = "<2>=<<12/20/26      >>";

// An MZ program file with this build's page counts, the emblem and a document.
std::string mzProgram(const std::vector<std::string>& lines, uint16_t lastPageBytes = 48, uint16_t pageCount = 165) {
  return testing::mzImage(lastPageBytes, pageCount) + pack::defaultLogoBlock() + pack::documentBlock(lines);
}

void load(LoadedProgram& loaded) { readBuiltInDocument(loaded.files, loaded.program.document, loaded.program.lineIndex, kTitleField, kDateField); }

TEST(BuiltInDocument, MzImageEnd) {
  struct Case {
    uint16_t lastPageBytes, pageCount;
    int64_t imageEnd;
  } cases[] = {{48, 165, 84016}, {0, 165, 84480}, {1, 1, 1}, {511, 2, 1023}, {0, 0, 0}, {0, 65535, 33553920}};
  for (const Case& c : cases) EXPECT_EQ(mzImageEnd(c.lastPageBytes, c.pageCount), c.imageEnd);
}

TEST(BuiltInDocument, ReadsAnMzProgramFile) {
  TempDir dir;
  std::vector<std::string> lines = {"First line", "", "\x01 third \xB3", std::string(79, 'x'), "last"};
  testing::writeBytes(dir.file("NEWSDOC1.EXE"), mzProgram(lines));
  LoadedProgram loaded(dir.file("NEWSDOC1.EXE"));
  load(loaded);
  const DocumentState& doc = loaded.program.document;
  const LineIndex& index = loaded.program.lineIndex;
  EXPECT_EQ(doc.title, "VUEX manual");
  EXPECT_EQ(doc.dateText, "12/20/26");
  EXPECT_EQ(doc.lineCount, 5);
  EXPECT_EQ(doc.longestLine, 79);
  // imageEnd 84016, logo block 62 bytes, header 10 + 4 * 6.
  EXPECT_EQ(doc.textBase, 84016 + 62 + 10 + 4 * 6);
  EXPECT_EQ(index[0], doc.textBase - 1);
  std::string file = testing::readBytes(dir.file("NEWSDOC1.EXE"));
  for (int k = 1; k <= doc.lineCount; ++k) {
    EXPECT_EQ(lineText(index, loaded.program.document, k), lines[k - 1]) << k;
    EXPECT_EQ(file[index[k] - 1], '\r');
    EXPECT_EQ(file[index[k]], '\n');
  }
  EXPECT_EQ(index[5] + 2, static_cast<int32_t>(file.size()));
  EXPECT_EQ(file.back(), '\x1a');
  EXPECT_TRUE(doc.source.isOpen());
}

TEST(BuiltInDocument, FieldsAsStoredInThisBuild) {
  TempDir dir;
  testing::writeBytes(dir.file("p"), mzProgram({"a"}, 0, 3));
  LoadedProgram loaded(dir.file("p"));
  DefaultsBlock defaults = compiledDefaults();
  readBuiltInDocument(loaded.files, loaded.program.document, loaded.program.lineIndex, defaults.fields[1], defaults.fields[2]);
  EXPECT_EQ(loaded.program.document.title, "Text file viewer             >");
  EXPECT_EQ(loaded.program.document.dateText, "10/31/19 19:39");
  EXPECT_EQ(loaded.program.document.textBase, 3 * 512 + 62 + 10 + 8);  // a full last page
}

TEST(BuiltInDocument, EmptyLinesAndTheLargestDocument) {
  TempDir dir;
  testing::writeBytes(dir.file("p"), mzProgram(std::vector<std::string>(kMaxLines)));
  LoadedProgram loaded(dir.file("p"));
  load(loaded);
  const LineIndex& index = loaded.program.lineIndex;
  EXPECT_EQ(loaded.program.document.lineCount, 16000);
  EXPECT_EQ(loaded.program.document.longestLine, 0);
  EXPECT_EQ(loaded.program.document.textBase, 84016 + 62 + 64014);
  for (int k : {1, 2, 3, 16000}) EXPECT_EQ(index[k] - index[0], 2 * k) << k;
}

TEST(BuiltInDocument, ADocumentWithoutLines) {
  TempDir dir;
  testing::writeBytes(dir.file("p"), mzProgram({}));
  LoadedProgram loaded(dir.file("p"));
  load(loaded);
  EXPECT_EQ(loaded.program.document.lineCount, 0);
  EXPECT_EQ(loaded.program.lineIndex[0], loaded.program.document.textBase - 1);
}

TEST(BuiltInDocument, ElfImageEnd) {
  using testing::ElfSection;
  struct Case {
    const char* what;
    std::string file;
    std::optional<int64_t> imageEnd;
  } cases[] = {
      {"section table last", testing::elf64(2000, 64, {{0, 500}}, 1000, {{1, 200, 300}}), 1064},
      {"a section last", testing::elf64(2000, 64, {{0, 500}}, 1000, {{1, 200, 300}, {1, 1500, 400}}), 1900},
      {"bss takes no bytes", testing::elf64(2000, 64, {{0, 500}}, 1000, {{1, 200, 300}, {8, 1500, 400}}), 1128},
      {"a segment last", testing::elf64(2000, 64, {{0, 1800}}, 1000, {{1, 200, 300}}), 1800},
      {"tables only", testing::elf64(2000, 1200, {{0, 0}}, 0, {}), 1256},
      {"section table past the end", testing::elf64(2000, 64, {}, 1990, {}), std::nullopt},
  };
  TempDir dir;
  for (Case& c : cases) {
    if (std::string(c.what) == "section table past the end") c.file.replace(60, 2, testing::littleEndian(1, 2));
    testing::writeBytes(dir.file("elf"), c.file);
    SourceFile file;
    ASSERT_TRUE(file.open(dir.file("elf")));
    EXPECT_EQ(imageEnd(file), c.imageEnd) << c.what;
  }
}

TEST(BuiltInDocument, ReadsASyntheticElfProgramFile) {
  TempDir dir;
  std::string elf = testing::elf64(3000, 64, {{0, 2000}}, 2936, {{1, 100, 50}});
  testing::writeBytes(dir.file("p"), elf + pack::defaultLogoBlock() + pack::documentBlock({"one", "two"}));
  LoadedProgram loaded(dir.file("p"));
  load(loaded);
  EXPECT_EQ(loaded.program.document.textBase, 3000 + 62 + 10 + 12);
  EXPECT_EQ(lineText(loaded.program.lineIndex, loaded.program.document, 2), "two");
}

TEST(BuiltInDocument, ReadsAProgramBuiltFromTheViewer) {
  std::string viewerPath = testing::builtViewer();
  if (viewerPath.empty()) GTEST_SKIP() << "the viewer is not built";
  TempDir dir;
  pack::ViewerFile viewer = pack::readViewer(viewerPath);
  EXPECT_EQ(viewer.imageEnd, static_cast<int64_t>(viewer.bytes.size())) << "the ELF headers account for every byte";
  std::vector<std::string> lines = {"Hello", "", "world"};
  testing::writeBytes(dir.file("p"), pack::buildProgram(viewer, pack::defaultLogoBlock(), lines, {}));
  LoadedProgram loaded(dir.file("p"));
  load(loaded);
  EXPECT_EQ(loaded.program.document.textBase, viewer.imageEnd + 62 + 10 + 16);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(lineText(loaded.program.lineIndex, loaded.program.document, k), lines[k - 1]);
}

TEST(BuiltInDocument, DamagedProgramFiles) {
  const std::vector<std::string> lines = {"alpha", "beta", "gamma"};
  const std::string good = mzProgram(lines);
  const size_t imageEnd = 84016, h0 = imageEnd + 62, table = h0 + 10, text = table + 16;
  auto truncated = [&](size_t size) { return good.substr(0, size); };
  auto with = [&](size_t at, std::string bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
  const std::string pastEnd = "Input past end of file";
  struct Case {
    const char* what;
    std::string file;
    std::string message;  // exact, or a part of it after "Damaged document in program file: "
  } cases[] = {
      {"ends inside the image", truncated(imageEnd - 100), pastEnd},
      {"ends inside the logo length", truncated(imageEnd + 2), pastEnd},
      {"ends inside the logo block", truncated(imageEnd + 30), pastEnd},
      {"ends inside the header", truncated(h0 + 5), pastEnd},
      {"ends inside the line table", truncated(table + 9), pastEnd},
      {"ends inside the text", truncated(text + 8), "line 3 ends past the end of the file"},
      {"ends before the last line feed", truncated(good.size() - 2), "line 3 ends past the end of the file"},
      {"line count 16001", with(h0 + 4, testing::littleEndian(16001, 2)), "line count 16001"},
      {"line count 32767", with(h0 + 4, testing::littleEndian(32767, 2)), "line count 32767"},
      {"negative line count", with(h0 + 4, testing::littleEndian(0xFFFF, 2)), "line count -1"},
      {"shrinking offsets", with(table + 8, testing::littleEndian(4, 4)), "end of line 2"},
      {"offsets growing by one", with(table + 8, testing::littleEndian(7, 4)), "end of line 2"},
      {"offset past the end", with(table + 12, testing::littleEndian(500000, 4)), "line 3 ends past the end"},
      {"negative last offset", with(table + 12, testing::littleEndian(0xFFFFFFF0, 4)), "end of line 3"},
      {"table not starting at -1", with(table, testing::littleEndian(3, 4)), "does not start at -1"},
      {"negative logo length", with(imageEnd, testing::littleEndian(0xFFFFFFFF, 4)), "logo block length -1"},
      {"huge logo length", with(imageEnd, testing::littleEndian(0x7FFFFFFF, 4)), pastEnd},
      {"negative longest line", with(h0 + 6, testing::littleEndian(0xFFFFFFFE, 4)), "longest line -2"},
      {"nothing appended", truncated(imageEnd), "No document is bound into this program file (use vuex-pack build)"},
      {"empty file", "", pastEnd},
  };
  TempDir dir;
  for (const Case& c : cases) {
    testing::writeBytes(dir.file("p"), c.file);
    LoadedProgram loaded(dir.file("p"));
    try {
      load(loaded);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const FatalError& error) {
      std::string message = error.what();
      if (c.message == pastEnd || c.message.starts_with("No document"))
        EXPECT_EQ(message, c.message) << c.what;
      else
        EXPECT_TRUE(message.starts_with("Damaged document in program file: ") &&
                    message.find(c.message) != std::string::npos)
            << c.what << ": " << message;
    }
  }
}

TEST(BuiltInDocument, AProgramFileThatCannotBeOpened) {
  TempDir dir;
  LoadedProgram loaded(dir.file("missing"));
  try {
    load(loaded);
    ADD_FAILURE() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open program file " + dir.file("missing") + ": No such file or directory");
  }
}

}  // namespace
}  // namespace vuex
