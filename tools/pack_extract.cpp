// vuex-pack extract: reads the bound document through the viewer's own
// loader and writes its lines back out.
#include "tools/pack_extract.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "document/builtin_document.h"
#include "document/line_index.h"
#include "tools/atomic_file.h"
#include "tools/input_file.h"
#include "tools/pack_error.h"
#include "tools/pack_files.h"
#include "viewer/cp437.h"

namespace vuex::pack {
namespace {

constexpr unsigned kTextMode = 0666;  // less the umask

// --line-ends lf|crlf, or --crlf; else the encoding's default.
bool crlfLineEnds(const ParsedOptions& parsed, bool cp437) {
  std::optional<std::string> lineEnds = parsed.value("line-ends");
  if (parsed.flag("crlf")) {
    if (lineEnds && *lineEnds != "crlf") throw UsageError("--crlf and --line-ends " + *lineEnds + " disagree");
    return true;
  }
  if (!lineEnds) return cp437 || kHostLineEndsCrLf;
  if (*lineEnds == "crlf") return true;
  if (*lineEnds == "lf") return false;
  throw UsageError("--line-ends takes lf or crlf, not \"" + *lineEnds + "\"");
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  std::optional<FileIdentity> first = fileIdentity(a);
  return first && first == fileIdentity(b);
}

std::vector<std::string> boundLines(const std::string& path) {
  if (isDirectory(path)) throw PackError("cannot read " + path + ": it is a directory");
  SourceFile file;
  if (!file.open(path)) throw PackError("cannot read " + path + ": " + std::strerror(errno));
  AppendedDocument doc = aboutFile(path, [&] { return readAppendedDocument(file); });
  int64_t textEnd = doc.textBase + int64_t{doc.lineEnds[doc.lineCount]} + 1;
  std::string text = file.readAt(doc.textBase, textEnd - doc.textBase);
  std::vector<std::string> lines;
  lines.reserve(doc.lineCount);
  for (int k = 1; k <= doc.lineCount; ++k) {
    size_t begin = static_cast<size_t>(doc.lineEnds[k - 1] + 1);
    size_t lineFeed = static_cast<size_t>(doc.lineEnds[k]);
    if (text[lineFeed] != '\n' || text[lineFeed - 1] != '\r')
      throw PackError(path + ": line " + std::to_string(k) + " does not end with CR LF");
    lines.emplace_back(text, begin, lineFeed - 1 - begin);
  }
  return lines;
}

std::string extractedText(const std::vector<std::string>& lines, const ExtractOptions& options) {
  std::string lineEnd = options.crlf ? "\r\n" : "\n";
  std::string text;
  for (const std::string& line : lines) {
    text += options.cp437 ? line : cp437ToUtf8(line);
    text += lineEnd;
  }
  return text;
}

int runExtract(const ParsedOptions& parsed, CommandStreams& streams) {
  ExtractOptions options;
  std::string encoding = parsed.value("encoding").value_or("utf-8");
  if (encoding == "cp437") options.cp437 = true;
  else if (encoding != "utf-8" && encoding != "utf8")
    throw UsageError("--encoding takes utf-8 or cp437, not \"" + encoding + "\"");
  options.crlf = crlfLineEnds(parsed, options.cp437);
  std::string output = parsed.value("output").value_or("-");
  if (output.empty()) throw UsageError("-o needs a file name (- for standard output)");
  InputFile input(parsed.files[0]);
  std::string text = extractedText(input.read([](const std::string& path) { return boundLines(path); }), options);
  if (output == "-") {
    binaryStandardOutput();
    streams.out << text;
    return 0;
  }
  if (parsed.files[0] != "-" && sameFile(output, parsed.files[0]))
    throw PackError("the output " + output + " is the program file itself; name another file");
  writeFileAtomically(output, text, lessUmask(kTextMode));
  return 0;
}

}  // namespace vuex::pack
