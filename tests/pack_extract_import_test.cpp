// vuex-pack extract and import: the bound document written back out, and
// MS-DOS document builds bound again into the viewer.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sstream>

#include "app/defaults_block.h"
#include "document/program_file.h"
#include "document/program_page.h"
#include "tests/fixtures/pack_run.h"
#include "tests/fixtures/program_files.h"
#include "tests/fixtures/program_pages.h"
#include "tools/pack.h"
#include "tools/pack_extract.h"
#include "tools/pack_import.h"

namespace vuex::pack {
namespace {

using testing::TempDir;
using testing::littleEndian;
using testing::readBytes;
using testing::writeBytes;

using testing::PackRun;
using testing::contains;
using testing::pack;

std::string makeViewer(const TempDir& dir) {
  writeBytes(dir.file("vuex"), testing::mzImage(0, 4));
  chmod(dir.file("vuex").c_str(), 0755);
  return dir.file("vuex");
}

// The document block of a program file: everything behind its logo block.
std::string documentBlockOf(const std::string& programBytes, int64_t imageEnd) {
  uint32_t logoLength = 0;
  for (int i = 3; i >= 0; --i) logoLength = (logoLength << 8) | static_cast<unsigned char>(programBytes[imageEnd + i]);
  return programBytes.substr(static_cast<size_t>(imageEnd + logoLength));
}

// Bytes 1-31 and 127 as their glyphs, box drawing, accents, a tab kept as a byte.
const std::string kCp437Line = "box \xB3\xC4\xDA caf\x82 \x01\x7F arrow \x1A tab\tkept";
const std::string kUtf8Line =
    "box \xE2\x94\x82\xE2\x94\x80\xE2\x94\x8C caf\xC3\xA9 \xE2\x98\xBA\xE2\x8C\x82 arrow \xE2\x86\x92 tab\xE2\x97\x8Bkept";

TEST(VuexPackExtract, TextOfTheLinesInEachForm) {
  std::vector<std::string> lines = {"first", "", kCp437Line};
  struct Case {
    const char* what;
    ExtractOptions options;
    std::string text;
  } cases[] = {
      {"UTF-8 with LF", {}, "first\n\n" + kUtf8Line + "\n"},
      {"UTF-8 with CR LF", {false, true}, "first\r\n\r\n" + kUtf8Line + "\r\n"},
      {"code page 437 as stored", {true, true}, "first\r\n\r\n" + kCp437Line + "\r\n"},
      {"code page 437 with LF", {true, false}, "first\n\n" + kCp437Line + "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(extractedText(lines, c.options), c.text) << c.what;
}

// build, extract, build the extract: the same document block, in each form.
TEST(VuexPackExtract, ExtractOfABuildBuildsTheSameDocumentBlock) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("doc.txt"), "Title\r\n\r\n" + kCp437Line + "\r\nlast line\r\n");
  struct Case {
    std::vector<std::string> extractOptions;
    std::vector<std::string> buildOptions;
  } cases[] = {
      {{}, {}},
      {{"--crlf"}, {}},
      {{"--line-ends", "lf"}, {}},
      {{"--line-ends", "crlf", "--encoding", "cp437"}, {"--encoding", "cp437"}},
      {{"--line-ends", "lf", "--encoding", "cp437"}, {"--encoding", "cp437"}},
      {{"--encoding", "cp437"}, {"--encoding", "cp437"}},
      {{"--encoding", "utf-8"}, {"--encoding", "utf-8"}},
  };
  ASSERT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("A"), "--viewer", viewer, "--encoding", "cp437",
                  "--tabs", "0"})
                .status,
            0);
  std::string original = documentBlockOf(readBytes(dir.file("A")), 2048);
  for (const Case& c : cases) {
    std::vector<std::string> extract = {"extract", dir.file("A"), "-o", dir.file("back.txt")};
    extract.insert(extract.end(), c.extractOptions.begin(), c.extractOptions.end());
    PackRun out = pack(extract);
    ASSERT_EQ(out.status, 0) << out.err;
    std::vector<std::string> build = {"build", dir.file("back.txt"), "-o", dir.file("B"), "--viewer", viewer,
                                      "--tabs", "0"};
    build.insert(build.end(), c.buildOptions.begin(), c.buildOptions.end());
    PackRun again = pack(build);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(documentBlockOf(readBytes(dir.file("B")), 2048), original) << ::testing::PrintToString(c.extractOptions);
  }
  // Byte-exact: the stored text, CR LF and all.
  ASSERT_EQ(pack({"extract", dir.file("A"), "-o", dir.file("exact.txt"), "--encoding", "cp437"}).status, 0);
  EXPECT_EQ(readBytes(dir.file("exact.txt")), "Title\r\n\r\n" + kCp437Line + "\r\nlast line\r\n");
}

// The line ends of an extract, to a file and to standard output alike: the
// host's own for UTF-8 unless asked for, CR LF as stored for code page 437.
TEST(VuexPackExtract, LineEndsByDefaultAndAsAskedFor) {
#ifdef _WIN32
  const std::string hostEnd = "\r\n";
#else
  const std::string hostEnd = "\n";
#endif
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("doc.txt"), "one\ntwo \xE2\x94\x82\n");
  ASSERT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("A"), "--viewer", viewer}).status, 0);
  auto text = [](const std::string& second, const std::string& end) { return "one" + end + second + end; };
  const std::string utf8 = "two \xE2\x94\x82", cp437 = "two \xB3";
  struct Case {
    std::vector<std::string> options;
    std::string text;
  } cases[] = {
      {{}, text(utf8, hostEnd)},
      {{"--encoding", "utf-8"}, text(utf8, hostEnd)},
      {{"--line-ends", "lf"}, text(utf8, "\n")},
      {{"--line-ends", "crlf"}, text(utf8, "\r\n")},
      {{"--crlf"}, text(utf8, "\r\n")},
      {{"--crlf", "--line-ends", "crlf"}, text(utf8, "\r\n")},
      {{"--encoding", "cp437"}, text(cp437, "\r\n")},
      {{"--encoding", "cp437", "--line-ends", "lf"}, text(cp437, "\n")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> toFile = {"extract", dir.file("A"), "-o", dir.file("back.txt")};
    toFile.insert(toFile.end(), c.options.begin(), c.options.end());
    PackRun run = pack(toFile);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readBytes(dir.file("back.txt")), c.text) << ::testing::PrintToString(c.options);
    std::vector<std::string> toStdout = {"extract", dir.file("A")};
    toStdout.insert(toStdout.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(pack(toStdout).out, c.text) << "to standard output: " << ::testing::PrintToString(c.options);
  }
}

TEST(VuexPackExtract, Refusals) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  writeBytes(dir.file("doc.txt"), "one\n");
  ASSERT_EQ(pack({"build", dir.file("doc.txt"), "-o", dir.file("A"), "--viewer", viewer}).status, 0);
  std::string cut = readBytes(dir.file("A"));
  writeBytes(dir.file("cut"), cut.substr(0, cut.size() - 4));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"extract", dir.file("none")}, 1, "cannot read " + dir.file("none")},
      {{"extract", dir.path().string()}, 1, "it is a directory"},
      {{"extract", viewer}, 1, "No document is bound into this program file"},
      {{"extract", dir.file("cut")}, 1, dir.file("cut") + ": "},
      {{"extract", dir.file("A"), "-o", dir.file("A")}, 1, "is the program file itself"},
      {{"extract", dir.file("A"), "--encoding", "latin1"}, 2, "--encoding takes utf-8 or cp437"},
      {{"extract", dir.file("A"), "--line-ends", "cr"}, 2, "--line-ends takes lf or crlf, not \"cr\""},
      {{"extract", dir.file("A"), "--crlf", "--line-ends", "lf"}, 2, "--crlf and --line-ends lf disagree"},
      {{"extract"}, 2, "extract takes one FILE"},
  };
  for (const Case& c : cases) {
    PackRun run = pack(c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_TRUE(contains(run.err, c.message)) << run.err;
  }
  EXPECT_EQ(readBytes(dir.file("A")), cut);  // the refused -o left the program alone
}

// An MS-DOS document build as the old builder made it: an MZ image whose page
// counts give its end, the four fields each on its own at odd offsets, then
// the logo block and the document block.
std::string marked(int f, const std::string& value) {
  return defaultsOpening(f) + value + std::string(kDefaultsFields[f].width - value.size(), ' ') + defaultsClosing(f);
}

struct DosBuildParts {
  uint16_t lastPageBytes = 300, pageCount = 3;  // image end (3 - 1) * 512 + 300 = 1324
  std::string fields[4] = {marked(0, "OLDDOC"), marked(1, "Release notes of 1994"), marked(2, "03/14/94 10:00"),
                           marked(3, "/MONO /PLPT2:")};
  size_t fieldOffsets[4] = {101, 333, 777, 1001};
  std::string logo;
  std::vector<std::string> lines = {"RELEASE NOTES", "", "caf\x82 \xB3 box"};
};

std::string logoWithGlyphs() {
  std::string glyph1 = "\xB0" + std::string(16, '\x81'), glyph2 = "\xB1" + std::string(16, '\x3C');
  std::string text = " \xB0\xB1 ";
  return littleEndian(6 + 34 + text.size(), 4) + "\x04\x02" + glyph1 + glyph2 + text;
}

std::string dosBuild(DosBuildParts parts) {
  int64_t end = parts.lastPageBytes == 0 ? parts.pageCount * 512 : (parts.pageCount - 1) * 512 + parts.lastPageBytes;
  std::string image = "MZ" + littleEndian(parts.lastPageBytes, 2) + littleEndian(parts.pageCount, 2);
  image.resize(static_cast<size_t>(end), '\x90');
  for (int f = 0; f < 4; ++f)
    if (!parts.fields[f].empty()) image.replace(parts.fieldOffsets[f], parts.fields[f].size(), parts.fields[f]);
  if (parts.logo.empty()) parts.logo = logoWithGlyphs();
  return image + parts.logo + documentBlock(parts.lines);
}

TEST(VuexPackImport, BindsTheSameDocumentLogoAndFieldsIntoTheViewer) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  for (uint16_t lastPage : {uint16_t{300}, uint16_t{0}}) {
    DosBuildParts parts;
    parts.lastPageBytes = lastPage;
    writeBytes(dir.file("OLD.EXE"), dosBuild(parts));
    PackRun run = pack({"import", dir.file("OLD.EXE"), "-o", dir.file("new"), "--viewer", viewer});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string program = readBytes(dir.file("new"));
    std::string image = testing::mzImage(0, 4);  // the viewer's block stands at 64
    for (int f = 0; f < 4; ++f) {
      EXPECT_EQ(program.substr(64 + defaultsFieldOffset(f), parts.fields[f].size()), parts.fields[f]);
      image.replace(64 + defaultsFieldOffset(f), parts.fields[f].size(), parts.fields[f]);
    }
    EXPECT_TRUE(program.substr(0, 2048) == image) << "the viewer's image changed beyond its fields";
    EXPECT_EQ(program.substr(2048, logoWithGlyphs().size()), logoWithGlyphs());
    EXPECT_EQ(documentBlockOf(program, 2048), documentBlock(parts.lines));
    EXPECT_EQ(boundLines(dir.file("new")), parts.lines);
    PackRun info = pack({"info", dir.file("new")});
    EXPECT_TRUE(contains(info.out, "name: OLDDOC\ntitle: Release notes of 1994\ndate: 03/14/94 10:00\n")) << info.out;
    EXPECT_TRUE(contains(info.out, "logo_glyphs: 2\nlogo_text_length: 4\nlines: 3\n")) << info.out;
#ifndef _WIN32  // Windows keeps no execute bits
    struct stat mode {};
    ASSERT_EQ(stat(dir.file("new").c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0111, 0111u);
#endif
  }
}

// Bound into a Windows viewer under a name without .exe, the program gets the
// same warning as from build.
TEST(VuexPackImport, WarnsOfAWindowsProgramWithoutExe) {
  TempDir dir;
  writeBytes(dir.file("vuex.exe"), testing::peImage({.size = 8192, .sections = {{1024, 4096}}}));
  writeBytes(dir.file("OLD.EXE"), dosBuild({}));
  for (const char* output : {"notes", "NOTES.EXE"}) {
    PackRun run = pack({"import", dir.file("OLD.EXE"), "-o", dir.file(output), "--viewer", dir.file("vuex.exe")});
    EXPECT_EQ(run.status, 0) << run.err;
    bool warned = contains(run.err, dir.file(output) + " is a Windows program, and its name does not end in .exe");
    EXPECT_EQ(warned, output == std::string("notes")) << run.err;
    EXPECT_EQ(boundLines(dir.file(output)), DosBuildParts{}.lines);
  }
}

// Bound into the web viewer, the program is a page; the rest of the page is the viewer's.
TEST(VuexPackImport, IntoTheWebViewerMakesAPage) {
  TempDir dir;
  std::string viewer = testing::pageCarrying(testing::wasmViewer());
  writeBytes(dir.file("vuex.html"), viewer);
  DosBuildParts parts;
  writeBytes(dir.file("OLD.EXE"), dosBuild(parts));
  PackRun run = pack({"import", dir.file("OLD.EXE"), "-o", dir.file("old.html"), "--viewer", dir.file("vuex.html")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::string page = readBytes(dir.file("old.html"));
  PagePayload payload = findPagePayload(page);
  EXPECT_EQ(page.substr(0, payload.begin), viewer.substr(0, payload.begin));
  std::string program = programFromPage(page);
  int64_t end = static_cast<int64_t>(testing::wasmViewer().size());
  size_t block = *findDefaultsBlock(program);
  for (int f = 0; f < 4; ++f)
    EXPECT_EQ(program.substr(block + defaultsFieldOffset(f), parts.fields[f].size()), parts.fields[f]);
  EXPECT_EQ(program.substr(static_cast<size_t>(end), logoWithGlyphs().size()), logoWithGlyphs());
  EXPECT_EQ(documentBlockOf(program, end), documentBlock(parts.lines));
  PackRun info = pack({"info", dir.file("old.html")});
  EXPECT_TRUE(contains(info.out, "name: OLDDOC\ntitle: Release notes of 1994\n")) << info.out;
  PackRun named = pack({"import", dir.file("OLD.EXE"), "-o", dir.file("old"), "--viewer", dir.file("vuex.html")});
  EXPECT_TRUE(contains(named.err, dir.file("old") + " is a web page, and its name does not end in .html")) << named.err;
}

TEST(VuexPackImport, FilesThatAreNotSuchBuilds) {
  TempDir dir;
  std::string viewer = makeViewer(dir);
  std::string good = dosBuild({});
  DosBuildParts noTitle;
  noTitle.fields[1].clear();
  DosBuildParts openOptions;
  openOptions.fields[3] = ">>>>/MONO /PLPT2:          <<<";  // its closing marker one short
  DosBuildParts sixGlyphs;
  sixGlyphs.logo = littleEndian(6 + 17 * 6, 4) + std::string("\x00\x06", 2) + std::string(17 * 6, 'x');
  std::string logoOnly = good.substr(0, 1324 + logoWithGlyphs().size());
  std::string elf = "\x7f" "ELF" + good.substr(4);
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"not MZ", elf, "is not an MS-DOS program: it does not start with \"MZ\""},
      {"nothing appended", good.substr(0, 1324), "nothing is appended behind its image"},
      {"image end past the file", good.substr(0, 1000), "puts the image end at 1324, and the file has 1000 bytes"},
      {"logo cut short", good.substr(0, 1328), "the logo block behind the image is cut short"},
      {"logo longer than the file", good.substr(0, 1324 + 20), "the logo block behind the image says it has 44 bytes, and 20 follow"},
      {"logo of six glyphs", dosBuild(sixGlyphs), "the logo block: the logo block has 6 glyphs; at most 5"},
      {"no document", logoOnly, "no document block follows the logo block"},
      {"document cut short", good.substr(0, good.size() - 10), "Damaged document"},
      {"no title field", dosBuild(noTitle), "its image holds no defaults field 1 (\"<1>=<<\""},
      {"options field not closed", dosBuild(openOptions), "its image holds no defaults field 3"},
  };
  for (const Case& c : cases) {
    writeBytes(dir.file("OLD.EXE"), c.bytes);
    PackRun run = pack({"import", dir.file("OLD.EXE"), "-o", dir.file("new"), "--viewer", viewer});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_TRUE(contains(run.err, c.message)) << c.what << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("new"))) << c.what;
  }
  writeBytes(dir.file("OLD.EXE"), good);
  PackRun same = pack({"import", dir.file("OLD.EXE"), "-o", dir.file("OLD.EXE"), "--viewer", viewer});
  EXPECT_EQ(same.status, 1);
  EXPECT_TRUE(contains(same.err, "is the MS-DOS program itself")) << same.err;
  EXPECT_EQ(readBytes(dir.file("OLD.EXE")), good);
}

}  // namespace
}  // namespace vuex::pack
