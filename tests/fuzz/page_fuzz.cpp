// Fuzz target: the input is a web page (or any file the builder may be
// given as one). A page is told from a program file, its program file taken
// out or its damage named; a page that gives a program file writes it back
// into the same page and reads the same again, and the program file's wasm
// image end and data offsets stay inside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/defaults_block.h"
#include "document/fatal_error.h"
#include "document/program_image.h"
#include "document/program_page.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "page_fuzz: %s\n", what);
  std::abort();
}

// The image end and the block's offset of a program file lie inside it.
void checkImage(std::string_view program) {
  if (std::optional<int64_t> end = vuex::imageEnd(program); end && program.starts_with(std::string_view("\0asm", 4)))
    require(*end > 8 && *end <= static_cast<int64_t>(program.size()), "wasm image end outside the file");
  if (std::optional<int64_t> at = vuex::imageFileOffset(program, vuex::compiledDefaultsAddress()))
    require(*at >= 0 && *at < static_cast<int64_t>(program.size()), "file offset outside the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  checkImage(input);
  if (!vuex::isProgramPage(input)) return 0;
  std::string program;
  try {
    program = vuex::programFromPage(input);
  } catch (const vuex::FatalError&) {
    return 0;  // a damaged page is refused with its message
  }
  checkImage(program);
  std::string rewritten = vuex::pageWithProgram(input, program);
  require(vuex::programFromPage(rewritten) == program, "a rewritten page reads otherwise");
  vuex::PagePayload before = vuex::findPagePayload(input), after = vuex::findPagePayload(rewritten);
  require(input.substr(0, before.begin) == std::string_view(rewritten).substr(0, after.begin),
          "the page before the payload changed");
  require(input.substr(before.end) == std::string_view(rewritten).substr(after.end),
          "the page after the payload changed");
  return 0;
}
