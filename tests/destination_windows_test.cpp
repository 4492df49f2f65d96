// Copy and print destinations on Windows: the printer ports through a stand-in for
// the print spooler (the bytes that RAW printing would get), replaced files
// that stay whole until the new one is, files with two names written in
// place, appends that roll back unless another program wrote meanwhile, and
// the reserved device names.
#include "output/destination.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "app/program.h"
#include "output/print_spooler_windows.h"
#include "tests/fixtures/program_files.h"
#include "viewer/memory_terminal.h"

namespace fs = std::filesystem;

namespace vuex {
namespace {

using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// What the print spooler was given.
struct SpoolerRecord {
  std::string defaultPrinter = "Office";
  std::map<std::string, std::string> printersByPort = {{"LPT2:", "Labels"}};
  bool refuseAtEnd = false;
  std::string printer;
  std::string bytes;
  bool finished = false;
  bool cancelled = false;
};
SpoolerRecord* g_record = nullptr;

// Stands in for the spooler below the printer calls.
struct SpoolerStandIn {
  SpoolerStandIn() {
    g_record = &record;
    saved = printSpoolerCalls();
    printSpoolerCalls() = {
        [] { return g_record->defaultPrinter; },
        [](const std::string& port) {
          auto found = g_record->printersByPort.find(port);
          return found == g_record->printersByPort.end() ? std::string() : found->second;
        },
        [](const std::string& printer, const std::string&, std::string&) -> void* {
          g_record->printer = printer;
          return g_record;
        },
        [](void* job, std::string_view bytes) {
          static_cast<SpoolerRecord*>(job)->bytes += bytes;
          return true;
        },
        [](void* job) {
          static_cast<SpoolerRecord*>(job)->finished = true;
          return !static_cast<SpoolerRecord*>(job)->refuseAtEnd;
        },
        [](void* job) { static_cast<SpoolerRecord*>(job)->cancelled = true; },
    };
  }
  ~SpoolerStandIn() {
    printSpoolerCalls() = saved;
    g_record = nullptr;
  }
  SpoolerRecord record;
  PrintSpoolerCalls saved{};
};

// Another program adding bytes at the end of a file, through a handle of its own.
bool appendAsAnotherProgram(const std::string& path, const std::string& bytes) {
  HANDLE handle = CreateFileW(fs::path(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  CloseHandle(handle);
  return ok;
}

struct DestinationTest : ::testing::Test {
  DestinationTest() {
    files.setDrive('C', dir.path().string());
    files.selectDrive("C");
    fs::create_directory(dir.path() / "SUB");
  }
  // Opens, writes and closes; the failure text, empty when all went well.
  std::string copy(const std::string& name, char mode, const std::string& bytes) {
    Destination destination = openDestination(program, name, mode);
    if (destination.failure.empty()) writeDestination(destination, bytes);
    if (destination.failure.empty()) closeDestination(destination);
    return destination.failure;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir;
  MemoryTerminal terminal;
  ConsoleServices console{terminal};
  FileServices files;
  Program program{console, files};
  SpoolerStandIn spooler;
};

TEST_F(DestinationTest, PrinterPortsGoToTheSpoolerAsRawBytes) {
  struct Case {
    const char* name;
    std::string defaultPrinter;
    std::string printer;  // empty: the failure below
    std::string failure;
  } cases[] = {
      {"PRN:", "Office", "Office", ""},
      {"LPT1:", "Office", "Office", ""},
      {"lpt1:", "Office", "Office", ""},
      {"LPT2:", "Office", "Labels", ""},
      {"LPT3:", "Office", "", "Cannot write LPT3: - no printer of the print spooler uses this port"},
      {"LPT1:", "", "", "Cannot write LPT1: - no default printer in the print spooler"},
      {"PRN:", "", "", "Cannot write PRN: - no default printer in the print spooler"},
      {"LPT2.TXT", "Office", "Labels", ""},  // a device name stays the device, extension and all
      {"SUB\\prn", "Office", "Office", ""},
  };
  for (const Case& c : cases) {
    spooler.record = SpoolerRecord{};
    spooler.record.defaultPrinter = c.defaultPrinter;
    std::string bytes = std::string("line\r\n\x1b" "E\x0c", 9) + std::string(1, '\0') + "\xff";
    EXPECT_EQ(copy(c.name, 'O', bytes), c.failure) << c.name;
    EXPECT_EQ(spooler.record.printer, c.printer) << c.name;
    EXPECT_EQ(spooler.record.bytes, c.printer.empty() ? "" : bytes) << c.name;
    EXPECT_EQ(spooler.record.finished, !c.printer.empty()) << c.name;
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"SUB"});
}

TEST_F(DestinationTest, APrintJobIsCancelledOrRefused) {
  Destination dropped = openDestination(program, "LPT1:", 'O');
  ASSERT_TRUE(dropped.failure.empty());
  writeDestination(dropped, "half");
  abandonDestination(dropped);
  EXPECT_TRUE(spooler.record.cancelled);
  EXPECT_FALSE(spooler.record.finished);

  spooler.record = SpoolerRecord{};
  spooler.record.refuseAtEnd = true;
  EXPECT_EQ(copy("LPT1:", 'O', "page"), "Cannot write LPT1: - the print spooler refused the job");
}

TEST_F(DestinationTest, AReplacedFileStaysWholeUntilTheNewOneIs) {
  writeBytes(dir.file("OUT.TXT"), "old contents");
  Destination destination = openDestination(program, "OUT.TXT", 'O');
  ASSERT_TRUE(destination.failure.empty()) << destination.failure;
  ASSERT_TRUE(writeDestination(destination, "new"));
  EXPECT_EQ(readBytes(dir.file("OUT.TXT")), "old contents");
  ASSERT_TRUE(closeDestination(destination)) << destination.failure;
  EXPECT_EQ(readBytes(dir.file("OUT.TXT")), "new");

  Destination dropped = openDestination(program, "OUT.TXT", 'O');
  writeDestination(dropped, "never");
  abandonDestination(dropped);
  EXPECT_EQ(readBytes(dir.file("OUT.TXT")), "new");
  EXPECT_EQ(entries(), (std::vector<std::string>{"OUT.TXT", "SUB"}));
}

TEST_F(DestinationTest, AnAppendRollsBackWhenItIsDropped) {
  writeBytes(dir.file("LOG.TXT"), "old ");
  EXPECT_EQ(copy("LOG.TXT", 'A', "more"), "");
  EXPECT_EQ(readBytes(dir.file("LOG.TXT")), "old more");

  Destination dropped = openDestination(program, "LOG.TXT", 'A');
  writeDestination(dropped, "lost bytes");
  abandonDestination(dropped);
  EXPECT_EQ(readBytes(dir.file("LOG.TXT")), "old more");

  Destination created = openDestination(program, "NEW.TXT", 'A');
  writeDestination(created, "lost");
  abandonDestination(created);
  EXPECT_FALSE(fs::exists(dir.path() / "NEW.TXT"));
}

TEST_F(DestinationTest, ADroppedAppendKeepsWhatAnotherProgramWrote) {
  struct Case {
    const char* old;  // nullptr: the copy creates the file
    std::string other;  // empty: no other program writes
    std::optional<std::string> after;  // nullopt: no file
  } cases[] = {
      {"old", "", "old"},
      {"old", "OTHER", "oldmineOTHER"},  // this copy's bytes so far stay too: they cannot be told apart
      {nullptr, "", std::nullopt},
      {nullptr, "OTHER", "mineOTHER"},
  };
  std::string log = dir.file("LOG.TXT");
  for (const Case& c : cases) {
    fs::remove(log);
    if (c.old != nullptr) writeBytes(log, c.old);
    std::string label = std::string(c.old != nullptr ? "existing" : "new") + " + '" + c.other + "'";
    Destination destination = openDestination(program, "LOG.TXT", 'A');
    ASSERT_TRUE(writeDestination(destination, "mine")) << destination.failure;
    if (!c.other.empty()) {
      ASSERT_TRUE(appendAsAnotherProgram(log, c.other)) << label;
    }
    abandonDestination(destination);
    EXPECT_EQ(fs::exists(log), c.after.has_value()) << label;
    if (c.after && fs::exists(log)) {
      EXPECT_EQ(readBytes(log), *c.after) << label;
    }
  }
}

TEST_F(DestinationTest, AFileWithTwoNamesIsOverwrittenInPlace) {
  std::string old = dir.file("OLD.TXT"), twin = dir.file("TWIN.TXT");
  writeBytes(old, "old contents");
  fs::create_hard_link(old, twin);
  EXPECT_EQ(copy("OLD.TXT", 'O', "new"), "");
  EXPECT_EQ(readBytes(old), "new");
  EXPECT_EQ(readBytes(twin), "new");
  EXPECT_EQ(entries(), (std::vector<std::string>{"OLD.TXT", "SUB", "TWIN.TXT"}));
}

TEST_F(DestinationTest, ADroppedOverwriteInPlaceGivesTheOldBytesBack) {
  std::string old = dir.file("OLD.TXT"), twin = dir.file("TWIN.TXT");
  writeBytes(old, "old contents");
  fs::create_hard_link(old, twin);
  struct Case {
    const char* label;
    bool noTemporaryFolder;
    std::string failure;
  } cases[] = {
      {"dropped", false, ""},
      {"no room for the old bytes", true, "Cannot write OLD.TXT - its old bytes cannot be kept aside, file unchanged"},
  };
  wchar_t savedTmp[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH);
  for (const Case& c : cases) {
    if (c.noTemporaryFolder) SetEnvironmentVariableW(L"TMP", fs::path(dir.file("GONE")).c_str());
    Destination destination = openDestination(program, "OLD.TXT", 'O');
    SetEnvironmentVariableW(L"TMP", savedTmp);
    EXPECT_EQ(destination.failure, c.failure) << c.label;
    if (destination.failure.empty()) {
      ASSERT_TRUE(writeDestination(destination, "new bytes, more of them than before")) << c.label;
      EXPECT_EQ(readBytes(twin), "new bytes, more of them than before") << c.label;  // the file itself
    }
    abandonDestination(destination);
    EXPECT_EQ(readBytes(old), "old contents") << c.label;
    EXPECT_EQ(readBytes(twin), "old contents") << c.label;
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"OLD.TXT", "SUB", "TWIN.TXT"}));
}

TEST_F(DestinationTest, DeviceNamesAndDestinationsThatCannotBeWritten) {
  writeBytes(dir.file("SELF.EXE"), "program");
  files.setProgramHostPath(dir.file("SELF.EXE"));
  struct Case {
    const char* name;
    std::string failure;
  } cases[] = {
      {"NUL", ""},
      {"nul.txt", ""},
      {"SUB\\NUL.DOC", ""},
      {"NUL:", ""},
      {"COM9:", "Cannot write COM9: - No such device"},
      {"SUB", "Cannot write SUB - Is a directory"},
      {"SELF.EXE", "Cannot write SELF.EXE - it is this program's own file"},
      {"NOWHERE\\X.TXT", "Cannot write NOWHERE\\X.TXT - No such drive or directory"},
      {"*.TXT", "Cannot write *.TXT - not a single file name"},
  };
  for (const Case& c : cases) EXPECT_EQ(copy(c.name, 'O', "bytes"), c.failure) << c.name;
  EXPECT_EQ(entries(), (std::vector<std::string>{"SELF.EXE", "SUB"}));
  EXPECT_TRUE(fs::is_empty(dir.path() / "SUB"));
}

TEST_F(DestinationTest, FoldersWithNamesBeyondTheAnsiCodePage) {
  fs::path folder = dir.path() / fs::path(u8"Gr\u00fc\u00dfe \u65e5\u672c");
  fs::create_directory(folder);
  std::u8string utf8 = folder.u8string();
  files.setDrive('D', std::string(utf8.begin(), utf8.end()));
  EXPECT_EQ(copy("D:\\OUT.TXT", 'O', "wide"), "");
  std::ifstream written(folder / "OUT.TXT", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "wide");
}

}  // namespace
}  // namespace vuex
