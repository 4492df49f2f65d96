// Fuzz target: the input is a VUEX.INI file on a temporary drive C:, read as
// at start; the same bytes also go through the printer-string notation.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/program.h"
#include "app/settings.h"
#include "viewer/memory_terminal.h"

namespace {

namespace fs = std::filesystem;

// Drive C: for the whole run: a fresh directory with the program in \PROG.
struct TempDrive {
  fs::path root;
  TempDrive() {
    std::string pattern = (fs::temp_directory_path() / "vuex-fuzz-ini-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    fs::create_directories(root / "PROG");
  }
  ~TempDrive() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "settings_fuzz: %s\n", what);
  std::abort();
}

void checkPair(const vuex::ColorPair& pair) {
  require(pair.foreground >= 0 && pair.foreground <= 31, "foreground out of range");
  require(pair.background >= 0 && pair.background <= 15, "background out of range");
  require(pair.attribute >= 0 && pair.attribute <= 255, "attribute out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TempDrive drive;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(drive.root / "VUEX.INI", std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());

  vuex::MemoryTerminal terminal;
  vuex::ConsoleServices console(terminal);
  vuex::FileServices files;
  files.setDrive('C', drive.root.string());
  files.setProgramHostPath((drive.root / "PROG" / "VIEWER").string());
  vuex::Program program(console, files);
  vuex::readSettingsFile(files, console, program.settings, program.colors);
  vuex::computeAttributes(program.colors);
  for (const vuex::ColorPair* pair : {&program.colors.normal, &program.colors.status, &program.colors.marked,
                                      &program.colors.found})
    checkPair(*pair);
  // A message names at most what a record can hold.
  const std::string& out = terminal.plainOutput;
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    require(end - start <= 33 + 32767, "a message longer than a record");

  // One byte per character at most: "/nnn" shrinks, anything else stays.
  std::string notation = vuex::printerStringNotation(bytes);
  require(notation.size() <= bytes.size(), "the notation grew the value");
  return 0;
}
