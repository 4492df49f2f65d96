// What a program file carries, as vuex-pack info prints it: the defaults
// fields, the bound document's size and place, and a PE file's signature.
#include "tools/pack_info.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "app/defaults_block.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "document/program_file.h"
#include "tools/pack_build.h"
#include "tools/pack_error.h"
#include "viewer/cp437.h"

namespace vuex::pack {
namespace {

std::string systemError() { return std::strerror(errno); }

// What info says of a PE file's signature: none, or its size and, for a
// bound program, that it was made after binding; an entry that points into
// the image or the document was made before binding and no longer holds.
std::string signatureText(const PeSignatureFields& pe, int64_t dataEnd, bool bound) {
  if (!pe.isSigned()) return "none";
  if (pe.certificateOffset < dataEnd) return "stale (made before binding; sign the program again)";
  std::string present = "present (" + std::to_string(pe.certificateSize) + " bytes)";
  return bound ? present + ", made after binding" : present;
}

// Where the appended data ends: where a signature's certificate table begins,
// less the zero bytes that align it, when the table lies behind the image and
// runs to the end of the file; else at the end of the file.
int64_t appendedDataEnd(const ViewerFile& viewer) {
  constexpr int64_t kCertificateAlignment = 8;
  int64_t fileSize = static_cast<int64_t>(viewer.bytes.size());
  if (!viewer.pe || !viewer.pe->isSigned()) return fileSize;
  int64_t table = viewer.pe->certificateOffset;
  if (table < viewer.imageEnd || table + viewer.pe->certificateSize != fileSize) return fileSize;
  int64_t end = table;
  while (end > viewer.imageEnd && table - end < kCertificateAlignment - 1 && viewer.bytes[end - 1] == '\0') --end;
  return end;
}

}  // namespace

std::string describeProgram(const std::string& path) {
  ViewerFile viewer = readViewer(path);
  DefaultsBlock defaults =
      parseDefaultsBlock(std::string_view(viewer.bytes).substr(viewer.defaultsOffset, kDefaultsBlockLength),
                         viewer.defaultsGap);
  auto trimmed = [](std::string text) {
    text.erase(std::min(text.size(), text.find_last_not_of(' ') + 1));
    return cp437ToUtf8(text);
  };
  std::ostringstream out;
  out << "name: " << cp437ToUtf8(defaults.buildName()) << "\n";
  out << "title: " << cp437ToUtf8(markedFieldText(defaults.fields[1])) << "\n";
  out << "date: " << cp437ToUtf8(markedFieldText(defaults.fields[2])) << "\n";
  out << "options: " << trimmed(defaults.defaultOptions()) << "\n";
  out << "image_end: " << viewer.imageEnd << "\n";
  if (viewer.imageEnd == appendedDataEnd(viewer)) {
    out << "document: none\n";
    if (viewer.pe) out << "signature: " << signatureText(*viewer.pe, viewer.imageEnd, false) << "\n";
    return out.str();
  }
  SourceFile file;
  if (!file.open(path)) throw PackError("cannot read " + path + ": " + systemError());
  AppendedDocument doc = aboutFile(path, [&] { return readAppendedDocument(file); });
  bool logoHead = doc.logoLength >= 6;
  auto logoByte = [&](int64_t at) { return static_cast<unsigned char>(viewer.bytes[doc.imageEnd + at]); };
  // The text runs to the last line feed, then one byte 26; what follows (a
  // signature) is not the document's.
  int64_t textBytes = int64_t{doc.lineEnds[doc.lineCount]} + 2;
  out << "logo_glyphs: " << (logoHead ? logoByte(5) : 0) << "\n";
  out << "logo_text_length: " << (logoHead ? logoByte(4) : 0) << "\n";
  out << "lines: " << doc.lineCount << "\n";
  out << "longest_line: " << doc.longestLine << "\n";
  out << "text_base: " << doc.textBase << "\n";
  out << "text_bytes: " << textBytes << "\n";
  if (viewer.pe) out << "signature: " << signatureText(*viewer.pe, doc.textBase + textBytes, true) << "\n";
  return out.str();
}

}  // namespace vuex::pack
