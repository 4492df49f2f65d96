// vuex-pack import: takes the document, logo and defaults fields out of an
// MS-DOS document build and binds them into the viewer.
#include "tools/pack_import.h"

#include <ostream>

#include "app/defaults_block.h"
#include "document/program_file.h"
#include "tools/atomic_file.h"
#include "tools/input_file.h"
#include "tools/pack_build.h"
#include "tools/pack_emblem.h"
#include "tools/pack_error.h"
#include "tools/pack_extract.h"
#include "tools/pack_files.h"
#include "tools/viewer_lookup.h"

namespace vuex::pack {
namespace {

// The first place in image where field f stands whole: its opening marker,
// its value and its closing marker right behind.
std::optional<size_t> findField(std::string_view image, int f) {
  std::string opening = defaultsOpening(f), closing = defaultsClosing(f);
  for (size_t at = image.find(opening); at != std::string_view::npos; at = image.find(opening, at + 1)) {
    if (image.substr(at + opening.size() + kDefaultsFields[f].width, closing.size()) == closing) return at;
  }
  return std::nullopt;
}

// Where the MZ header says the load image ends, checked against the file.
int64_t dosImageEnd(const std::string& path, std::string_view bytes) {
  if (bytes.size() < 6 || !bytes.starts_with("MZ"))
    throw PackError(path + " is not an MS-DOS program: it does not start with \"MZ\"");
  int64_t end = mzImageEnd(static_cast<uint16_t>(readLittle(bytes, 2, 2)),
                           static_cast<uint16_t>(readLittle(bytes, 4, 2)));
  if (end <= 0 || end > static_cast<int64_t>(bytes.size()))
    throw PackError(path + ": its MZ header puts the image end at " + std::to_string(end) + ", and the file has " +
                    std::to_string(bytes.size()) + " bytes");
  if (end == static_cast<int64_t>(bytes.size()))
    throw PackError(path + " carries no document: nothing is appended behind its image (no logo block, no document block)");
  return end;
}

std::string logoBlockAt(const std::string& path, std::string_view bytes, int64_t imageEnd) {
  std::string_view rest = bytes.substr(static_cast<size_t>(imageEnd));
  if (rest.size() < static_cast<size_t>(kLogoHeadLength))
    throw PackError(path + ": the logo block behind the image is cut short");
  int64_t length = readInt32(rest, 0);
  if (length < kLogoHeadLength || length > static_cast<int64_t>(rest.size()))
    throw PackError(path + ": the logo block behind the image says it has " + std::to_string(length) +
                    " bytes, and " + std::to_string(rest.size()) + " follow the image");
  std::string block(rest.substr(0, static_cast<size_t>(length)));
  try {
    checkLogoBlock(block);
  } catch (const PackError& error) {
    throw PackError(path + ": the logo block: " + error.what());
  }
  if (length == static_cast<int64_t>(rest.size())) throw PackError(path + ": no document block follows the logo block");
  return block;
}

}  // namespace

DosBuild readDosBuild(const std::string& path) {
  std::string bytes = readFile(path);
  int64_t imageEnd = dosImageEnd(path, bytes);
  DosBuild build;
  build.logoBlock = logoBlockAt(path, bytes, imageEnd);
  std::string_view image = std::string_view(bytes).substr(0, static_cast<size_t>(imageEnd));
  for (int f = 0; f < 4; ++f) {
    std::optional<size_t> at = findField(image, f);
    if (!at)
      throw PackError(path + ": its image holds no defaults field " + std::to_string(f) + " (\"" +
                      defaultsOpening(f) + "\" with its value and \"" + defaultsClosing(f) + "\")");
    build.fields[f] = std::string(image.substr(*at, kDefaultsFields[f].length()));
  }
  build.lines = boundLines(path);
  return build;
}

int runImport(const ParsedOptions& parsed, CommandStreams& streams) {
  std::optional<std::string> output = parsed.value("output");
  if (!output || output->empty()) throw UsageError("-o OUTPUT is missing");
  if (*output == "-") throw UsageError("-o - (standard output) cannot take a program; name a file");
  const std::string& old = parsed.files[0];
  if (old != "-" && sameFile(*output, old))
    throw PackError("the output " + *output + " is the MS-DOS program itself; name another file");
  std::string viewerPath = parsed.value("viewer").value_or("");
  if (old == "-" && viewerPath == "-") throw UsageError("standard input (-) can be read only once");
  InputFile input(old);
  DosBuild build = input.read([](const std::string& path) { return readDosBuild(path); });
  ViewerFile viewer = readViewer(viewerPath.empty() ? defaultViewerPath() : viewerPath);
  std::string program = buildProgram(viewer, build.logoBlock, build.lines, FieldValues{});
  for (int f = 0; f < 4; ++f)
    program.replace(viewer.defaultsOffset + defaultsFieldOffset(f, viewer.defaultsGap), build.fields[f].size(),
                    build.fields[f]);
  writeFileAtomically(*output, asViewerFile(viewer, std::move(program)), newFileMode(viewer));
  streams.err << programNameWarning(*output, viewer.fileBytes());
  return 0;
}

}  // namespace vuex::pack
