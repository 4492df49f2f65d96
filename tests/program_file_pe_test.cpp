// Where the appended data of a PE program file (a Windows .exe) begins: the
// PE headers decide, not the MZ stub's page counts; the builder binds a PE
// viewer, and bytes behind the document block (a signature added after
// binding) are ignored by the loader. The PE checksum and the certificate
// table's entry: binding clears a viewer's signature entry and makes the
// checksum anew, patch says that a signature no longer matches, info tells
// the text from the signature behind it.
#include "document/program_file.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "tests/fixtures/pack_run.h"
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

// In the default layout (PE header at 128, a PE32+ optional header behind it):
// the checksum field and the certificate table's directory entry.
constexpr size_t kChecksumField = 128 + 24 + 64;
constexpr size_t kCertificateEntry = 128 + 24 + 112 + 4 * 8;

// The checksum as the format describes it, word by word with the carry folded
// back at once, written apart from the one under test.
uint32_t referenceChecksum(std::string bytes, size_t checksumField) {
  size_t length = bytes.size();
  bytes.replace(checksumField, 4, std::string(4, '\0'));
  if (bytes.size() % 2 != 0) bytes.push_back('\0');
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    sum += static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum + static_cast<uint32_t>(length);
}

uint32_t storedChecksum(const std::string& bytes) { return static_cast<uint32_t>(readLittle(bytes, kChecksumField, 4)); }
std::string certificateEntry(const std::string& bytes) { return bytes.substr(kCertificateEntry, 8); }

// A signature appended as a signing tool does: zeros up to a multiple of 8,
// the certificate table, its entry, and the checksum made anew.
std::string signedAfter(std::string program, size_t tableSize, char fill = 'S') {
  program.resize((program.size() + 7) / 8 * 8, '\0');
  size_t table = program.size();
  program += std::string(tableSize, fill);
  program.replace(kCertificateEntry, 8, littleEndian(table, 4) + littleEndian(tableSize, 4));
  program.replace(kChecksumField, 4, littleEndian(referenceChecksum(program, kChecksumField), 4));
  return program;
}

// A PE viewer of 4096 bytes of image, signed: 512 certificate bytes behind it.
std::string signedViewer() {
  PeLayout layout = withSections({{1024, 3072}});
  layout.checksum = 0x12345678;
  return signedAfter(testing::peImage(layout), 512, 'C');
}

TEST(PeSignatureFields, WhereTheChecksumAndTheCertificateEntryStand) {
  auto layoutWith = [](auto change) {
    PeLayout layout = withSections({{1024, 512}});
    layout.certificateOffset = 3000;
    layout.certificateSize = 500;
    change(layout);
    return testing::peImage(layout);
  };
  struct Case {
    const char* what;
    std::string file;
    std::optional<size_t> checksumOffset;  // empty: no fields at all
    std::optional<size_t> entryOffset;
    bool isSigned;
  } cases[] = {
      {"PE32+, signed", layoutWith([](PeLayout&) {}), kChecksumField, kCertificateEntry, true},
      {"PE32, signed", layoutWith([](PeLayout& l) { l.pe32 = true; l.optionalSize = 224; }), kChecksumField,
       128 + 24 + 96 + 32, true},
      {"unsigned", layoutWith([](PeLayout& l) { l.certificateOffset = l.certificateSize = 0; }), kChecksumField,
       kCertificateEntry, false},
      {"four directories: no certificate entry", layoutWith([](PeLayout& l) { l.directoryCount = 4; }),
       kChecksumField, std::nullopt, false},
      {"an optional header that ends before the entry", layoutWith([](PeLayout& l) { l.optionalSize = 150; }),
       kChecksumField, std::nullopt, false},
      {"an optional header without a checksum", layoutWith([](PeLayout& l) { l.optionalSize = 64; }),
       std::nullopt, std::nullopt, false},
      {"an optional header of another magic",
       [&] { std::string f = layoutWith([](PeLayout&) {}); f.replace(152, 2, littleEndian(0x107, 2)); return f; }(),
       std::nullopt, std::nullopt, false},
      {"an MZ file without a PE header", testing::mzImage(0, 4), std::nullopt, std::nullopt, false},
      {"an ELF file", testing::elf64(4096, 64, {{0, 4096}}, 0, {}), std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    std::optional<PeSignatureFields> fields = peSignatureFields(c.file);
    ASSERT_EQ(fields.has_value(), c.checksumOffset.has_value()) << c.what;
    if (!fields) continue;
    EXPECT_EQ(fields->checksumOffset, *c.checksumOffset) << c.what;
    EXPECT_EQ(fields->certificateEntryOffset, c.entryOffset) << c.what;
    EXPECT_EQ(fields->isSigned(), c.isSigned) << c.what;
    if (c.isSigned) {
      EXPECT_EQ(fields->certificateOffset, 3000) << c.what;
      EXPECT_EQ(fields->certificateSize, 500) << c.what;
    }
  }
}

TEST(PeChecksum, SumsWordsWithTheirCarryLeavesOutItsFieldAndAddsTheLength) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t field;
    uint32_t checksum;
  } cases[] = {
      {"an odd last byte is the low half of a word", "\x01\x02\x03", 8, 0x0201 + 0x0003 + 3},
      {"a carry goes round", std::string("\xFF\xFF\x02\x00", 4), 8, 0x0002 + 4},
      {"the field counts as zero", std::string("\x01\x00\xAA\xBB\xCC\xDD\x02\x00", 8), 2, 0x0003 + 8},
      {"an empty file", "", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(peChecksum(c.bytes, c.field), c.checksum) << c.what;

  // A larger file, given whole and in pieces split at odd places, in and
  // around the field among them.
  std::string file;
  for (int i = 0; i < 5001; ++i) file.push_back(static_cast<char>((i * 7919) >> 3));
  uint32_t expected = referenceChecksum(file, 216);
  EXPECT_EQ(peChecksum(file, 216), expected);
  for (size_t first : {1u, 215u, 217u, 218u, 219u}) {
    for (size_t second : {first, first + 1, first + 3, size_t{4999}}) {
      PeChecksum checksum(216);
      checksum.add(std::string_view(file).substr(0, first));
      checksum.add(std::string_view(file).substr(first, second - first));
      checksum.add(std::string_view(file).substr(second));
      EXPECT_EQ(checksum.value(), expected) << "split at " << first << " and " << second;
    }
  }
}

// The Windows viewer's linker writes the checksum; ours agrees with it.
TEST(PeChecksum, AgreesWithTheLinkersChecksumOfTheWindowsViewer) {
  std::string path = std::string(VUEX_BIN_DIR) + "/vuex.exe";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no Windows viewer in " << VUEX_BIN_DIR << " (make windows)";
  std::string bytes = testing::readBytes(path);
  std::optional<PeSignatureFields> fields = peSignatureFields(bytes);
  ASSERT_TRUE(fields);
  uint32_t stored = static_cast<uint32_t>(readLittle(bytes, fields->checksumOffset, 4));
  if (stored == 0) GTEST_SKIP() << "the linker left the checksum 0";
  EXPECT_EQ(peChecksum(bytes, fields->checksumOffset), stored);
}

TEST(PeBinding, ASignedViewerGivesAnUnsignedProgramWithItsChecksum) {
  TempDir dir;
  std::string viewerBytes = signedViewer();
  testing::writeBytes(dir.file("vuex.exe"), viewerBytes);
  pack::ViewerFile viewer = pack::readViewer(dir.file("vuex.exe"));
  ASSERT_EQ(viewer.imageEnd, 4096);
  pack::FieldValues values{"SIGNED", "Signed", "12/20/26", std::nullopt};
  std::vector<std::string> lines = {"first", "second line"};
  std::string program = pack::buildProgram(viewer, pack::defaultLogoBlock(), lines, values);
  EXPECT_EQ(certificateEntry(program), std::string(8, '\0'));
  EXPECT_EQ(program.find(std::string(16, 'C')), std::string::npos) << "the viewer's certificate is copied";
  EXPECT_EQ(program.size(), 4096 + pack::defaultLogoBlock().size() + pack::documentBlock(lines).size());
  EXPECT_EQ(storedChecksum(program), referenceChecksum(program, kChecksumField));

  // The build command writes the same bytes.
  testing::writeBytes(dir.file("doc.txt"), "first\nsecond line\n");
  testing::PackRun run = testing::pack({"build", dir.file("doc.txt"), "-o", dir.file("DOC.EXE"), "--viewer",
                                        dir.file("vuex.exe"), "--name", "SIGNED", "--title", "Signed", "--date",
                                        "12/20/26"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(testing::readBytes(dir.file("DOC.EXE")) == program) << "build and buildProgram differ";
}

TEST(PePatch, SaysThatASignatureNoLongerMatchesAndMakesTheChecksumAnew) {
  TempDir dir;
  testing::writeBytes(dir.file("vuex.exe"), testing::peImage(withSections({{1024, 3072}})));
  std::string unsignedProgram =
      pack::buildProgram(pack::readViewer(dir.file("vuex.exe")), pack::defaultLogoBlock(), {"one line"}, {});
  std::string signedProgram = signedAfter(unsignedProgram, 600);
  const std::string kWarning = "the code signature no longer matches the patched program; sign it again";
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> patchTwice;  // the second patch's arguments; the first sets the title
    bool warned;
  } cases[] = {
      {"a signed program", signedProgram, {}, true},
      {"an unsigned program", unsignedProgram, {}, false},
      {"a signed program given the values it holds", signedProgram, {"--date", "10/31/19 19:39"}, false},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("DOC.EXE");
    testing::writeBytes(path, c.program);
    std::vector<std::string> args = {"patch", path, "--title", "Patched"};
    if (!c.patchTwice.empty()) args = {"patch", path, c.patchTwice[0], c.patchTwice[1]};
    testing::PackRun run = testing::pack(args);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(testing::contains(run.err, kWarning), c.warned) << c.what << ": " << run.err;
    std::string patched = testing::readBytes(path);
    EXPECT_EQ(patched.size(), c.program.size()) << c.what;
    EXPECT_EQ(certificateEntry(patched), certificateEntry(c.program)) << c.what << ": the signature stays for re-signing";
    EXPECT_EQ(storedChecksum(patched), referenceChecksum(patched, kChecksumField)) << c.what;
    if (c.patchTwice.empty()) {
      EXPECT_TRUE(testing::contains(pack::describeProgram(path), "title: Patched\n")) << c.what;
    }
  }
}

TEST(PeInfo, CountsTheTextAloneAndTellsOfTheSignature) {
  TempDir dir;
  testing::writeBytes(dir.file("vuex.exe"), testing::peImage(withSections({{1024, 3072}})));
  std::string lines = "first\r\nsecond line\r\n\x1a";
  std::string unsignedProgram = pack::buildProgram(pack::readViewer(dir.file("vuex.exe")), pack::defaultLogoBlock(),
                                                   {"first", "second line"}, {});
  std::string staleEntry = unsignedProgram;  // a viewer's entry kept by binding
  staleEntry.replace(kCertificateEntry, 8, littleEndian(4096, 4) + littleEndian(512, 4));
  struct Case {
    const char* what;
    std::string file;
    std::string tail;  // the last lines of info
  } cases[] = {
      {"an unsigned viewer", testing::peImage(withSections({{1024, 3072}})), "document: none\nsignature: none\n"},
      {"a signed viewer", signedViewer(), "image_end: 4096\ndocument: none\nsignature: present (512 bytes)\n"},
      {"an unsigned program", unsignedProgram,
       "text_bytes: " + std::to_string(lines.size()) + "\nsignature: none\n"},
      {"a program signed after binding", signedAfter(unsignedProgram, 600),
       "text_bytes: " + std::to_string(lines.size()) + "\nsignature: present (600 bytes), made after binding\n"},
      {"a program whose viewer's entry was kept", staleEntry,
       "text_bytes: " + std::to_string(lines.size()) +
           "\nsignature: stale (made before binding; sign the program again)\n"},
      {"an MS-DOS program has no signature line", testing::mzImage(0, 4), "image_end: 2048\ndocument: none\n"},
  };
  for (const Case& c : cases) {
    testing::writeBytes(dir.file("DOC.EXE"), c.file);
    std::string info = pack::describeProgram(dir.file("DOC.EXE"));
    EXPECT_TRUE(info.ends_with(c.tail)) << c.what << ":\n" << info;
  }
}

}  // namespace
}  // namespace vuex
