// Fuzz target: the input is a text for vuex-pack. When it reads, its document
// block bound behind a small image must load back into the same lines.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "tools/pack.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "pack_text_fuzz: %s\n", what);
  std::abort();
}

struct MemoryFile {
  int fd = memfd_create("vuex-fuzz-pack", MFD_CLOEXEC);
  std::string path = "/proc/self/fd/" + std::to_string(fd);

  void write(std::string_view bytes) {
    if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
  }
};

// An MZ image of 32 bytes (one page, 32 bytes used).
std::string smallImage() {
  std::string image = "MZ";
  image += std::string("\x20\x00\x01\x00", 4);
  image.resize(32, '\0');
  return image;
}

void checkRoundTrip(const std::vector<std::string>& lines) {
  static MemoryFile file;
  std::string block = vuex::pack::documentBlock(lines);
  file.write(smallImage() + vuex::pack::defaultLogoBlock() + block);
  vuex::SourceFile source;
  require(source.open(file.path), "the bound file does not open");
  vuex::AppendedDocument doc = vuex::readAppendedDocument(source);
  require(doc.lineCount == static_cast<int>(lines.size()), "line count changed");
  size_t longest = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    longest = std::max(longest, lines[k].size());
    int64_t start = doc.textBase + int64_t{doc.lineEnds[k]} + 1;
    int64_t length = int64_t{doc.lineEnds[k + 1]} - doc.lineEnds[k] - 2;
    require(length == static_cast<int64_t>(lines[k].size()), "line length changed");
    require(source.readAt(start, length) == lines[k], "line text changed");
  }
  require(doc.longestLine == static_cast<int32_t>(longest), "longest line changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  vuex::pack::TextOptions options;
  options.encoding = static_cast<vuex::pack::Encoding>(data[0] % 3);
  options.tabs = (data[0] >> 2) % 17;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    vuex::pack::textToCp437(text);
  } catch (const vuex::pack::PackError&) {
  }
  std::vector<std::string> lines;
  try {
    lines = vuex::pack::readTextLines(text, options);
  } catch (const vuex::pack::PackError&) {
    return 0;  // told to the user, nothing written
  }
  require(!lines.empty() && lines.size() <= static_cast<size_t>(vuex::kMaxLines), "line count out of range");
  for (const std::string& line : lines) {
    require(line.find_first_of("\r\n") == std::string::npos, "a line end inside a line");
    require(options.tabs == 0 || line.find('\t') == std::string::npos, "a tab left with tab stops set");
  }
  try {
    checkRoundTrip(lines);
  } catch (const vuex::FatalError& error) {
    std::fprintf(stderr, "pack_text_fuzz: %s\n", error.what());
    std::abort();
  }
  return 0;
}
