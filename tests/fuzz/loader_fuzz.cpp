// Fuzz target: the input is a program file. It goes through the start-up
// readers (defaults block, logo, appended document) and, when it loads, a few keys of viewing.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/defaults_block.h"
#include "app/logo_glyphs.h"
#include "app/program.h"
#include "app/program_start.h"
#include "document/builtin_document.h"
#include "document/open_for_viewing.h"
#include "viewer/command_loop.h"
#include "viewer/memory_terminal.h"
#include "viewer/page_drawing.h"

namespace {

// An in-memory file that the readers open by its /proc path.
struct MemoryFile {
  int fd = memfd_create("vuex-fuzz-program", MFD_CLOEXEC);
  std::string path = "/proc/self/fd/" + std::to_string(fd);

  void write(const uint8_t* data, size_t size) {
    if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
    for (size_t done = 0; done < size;) {
      ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
  }
};

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "loader_fuzz: %s\n", what);
  std::abort();
}

// What a loaded document must satisfy: every line end inside the file, in order.
void checkLoaded(const vuex::Program& program, size_t fileSize) {
  const vuex::DocumentState& document = program.document;
  require(document.lineCount >= 0 && document.lineCount <= vuex::kMaxLines, "line count out of range");
  require(document.longestLine >= 0, "negative longest line");
  require(program.lineIndex[0] == document.textBase - 1, "entry 0 is not textBase - 1");
  for (int k = 1; k <= document.lineCount; ++k)
    require(program.lineIndex[k] >= program.lineIndex[k - 1] + 2, "line ends out of order");
  require(static_cast<size_t>(program.lineIndex[document.lineCount]) < fileSize, "last line end past the file");
}

// Keys that move through the whole document, wide and tall, with the ruler,
// a search and the help screen; the Escs at the end close whatever is open.
void scriptViewing(vuex::MemoryTerminal& terminal) {
  using namespace vuex;
  for (int code : {key::End, key::CtrlRight, key::Tab, key::Right, key::AltR, key::PgUp, key::ShiftTab,
                   key::Left, key::AltE, key::Down, key::PgDn, key::AltM, key::Home, key::AltB, key::CtrlLeft,
                   key::AltR, key::F1, int{'x'}, int{'f'}, int{'E'}, key::Enter, key::AltE})
    terminal.key(code);
  for (int i = 0; i < 6; ++i) terminal.key(key::Esc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  file.write(data, size);

  vuex::MemoryTerminal terminal(50);
  vuex::ConsoleServices console(terminal);
  vuex::FileServices files;
  files.setProgramHostPath(file.path);
  vuex::Program program(console, files);
  vuex::prepareProgram(program);
  vuex::resetRuler(program.view);

  program.defaults = vuex::readDefaultsBlock(file.path);
  program.logoText = vuex::loadLogo(console, files, "EMBLEM.ADD", 1);
  try {
    vuex::readBuiltInDocument(files, program.document, program.lineIndex, program.defaults.fields[1],
                              program.defaults.fields[2]);
  } catch (const vuex::FatalError&) {
    return 0;  // a damaged file ends the program with its message
  }
  checkLoaded(program, size);
  scriptViewing(terminal);
  try {
    vuex::openForViewing(program, 1);
  } catch (const vuex::FatalError&) {
    // "Input past end of file" from a read is an orderly end too.
  }
  require(program.view.leftColumn >= 1, "left column below 1");
  require(program.document.lineCount == 0 ||
              (program.view.topLine >= 1 && program.view.topLine <= program.document.lineCount),
          "top line outside the document");
  return 0;
}
