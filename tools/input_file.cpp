// Standard input and web pages spooled to a temporary file for the readers
// that need a path.
#include "tools/input_file.h"

#include "document/line_index.h"
#include "document/program_page.h"
#include "tools/atomic_file.h"
#include "tools/pack_build.h"
#include "tools/pack_files.h"

namespace vuex::pack {
namespace {

// Enough of a file's start to tell a page (see isProgramPage): a byte order
// mark and some blank lines before the first "<".
constexpr int64_t kPageSniffLength = 4096;

bool startsAsPage(const std::string& path) {
  SourceFile file;
  return file.open(path) && isProgramPage(file.readAt(0, kPageSniffLength));
}

}  // namespace

InputFile::InputFile(const std::string& argument)
    : name_(argument == "-" ? "standard input" : argument), path_(argument) {
  if (argument != "-" && !startsAsPage(argument)) return;
  std::string bytes = readFile(argument);
  if (isProgramPage(bytes)) {
    std::string program = aboutFile(name_, [&] { return programFromPage(bytes); });
    PagePayload payload = findPagePayload(bytes);
    size_t compressed =
        base64Decoded(std::string_view(bytes).substr(payload.begin, payload.end - payload.begin)).size();
    page_ = PageSizes{program.size(), compressed};
    name_ = programInPage(argument);
    bytes = std::move(program);
  }
  spool(bytes, page_ ? "vuex-pack-page-" : "vuex-pack-stdin-");
}

void InputFile::spool(const std::string& bytes, const std::string& prefix) {
  path_ = reserveTemporaryFile(prefix);
  temporary_ = true;
  try {
    writeFileAtomically(path_, bytes, 0600);
  } catch (const PackError&) {
    removeFile(path_);  // the destructor does not run for a constructor that throws
    throw;
  }
}

InputFile::~InputFile() {
  if (temporary_) removeFile(path_);
}

std::string InputFile::renamed(std::string message) const {
  if (!temporary_) return message;
  for (size_t at = message.find(path_); at != std::string::npos; at = message.find(path_, at + name_.size()))
    message.replace(at, path_.size(), name_);
  return message;
}

}  // namespace vuex::pack
