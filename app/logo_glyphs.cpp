// The logo: glyph records and the text that shows them, read from a block
// appended to the program file (or from a file of its own under a
// development host) and loaded into the character generator.
#include "app/logo_glyphs.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "app/program.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "document/program_file.h"

namespace vuex {
namespace {

bool runsUnderDevelopmentHost(const std::string& programPath) {
  return programPath.find("\\QB.EXE") != std::string::npos || programPath.find("\\VBDOS.EXE") != std::string::npos;
}

// Where block k of the appended chain begins; empty when the chain leaves the file.
std::optional<int64_t> blockStart(SourceFile& file, int blockNumber) {
  std::optional<int64_t> at = imageEnd(file);
  if (!at || *at < 0 || *at > file.size()) return std::nullopt;
  for (int k = 1; k < blockNumber; ++k) {
    std::string length = file.readAt(*at, 4);
    if (length.size() != 4) return std::nullopt;
    int32_t blockLength = readInt32(length, 0);
    if (blockLength < 4 || blockLength > file.size() - *at) return std::nullopt;
    *at += blockLength;
  }
  return at;
}

// Reads the block from `at`: every glyph record is read past, the first five
// are kept. Empty when the file ends before the block does.
std::optional<LogoBlock> readLogoBlock(SourceFile& file, int64_t at) {
  std::string head = file.readAt(at, kLogoHeadLength);
  if (head.size() != kLogoHeadLength) return std::nullopt;
  int64_t bodyLength = logoBodyLength(head);
  std::string body = file.readAt(at + kLogoHeadLength, bodyLength);
  if (static_cast<int64_t>(body.size()) != bodyLength) return std::nullopt;
  LogoBlock block = decodeLogoBlock(head, body);
  if (block.glyphs.size() > kMaxLogoGlyphs) block.glyphs.resize(kMaxLogoGlyphs);
  return block;
}

// Finds and reads the logo block: from the first byte of the host file under
// a development host, else block k behind the program file's image.
std::optional<LogoBlock> findLogoBlock(Program& program, const std::string& hostFileName, int blockNumber) {
  SourceFile file;
  if (runsUnderDevelopmentHost(program.files.programPath())) {
    std::string hostPath = program.files.hostPath(hostFileName);
    if (hostPath.empty() || !file.open(hostPath)) return std::nullopt;
    return readLogoBlock(file, 0);
  }
  if (!file.open(program.files.programHostPath())) return std::nullopt;
  std::optional<int64_t> at = blockStart(file, blockNumber);
  if (!at) return std::nullopt;
  return readLogoBlock(file, *at);
}

}  // namespace

void loadLogo(Program& program, const std::string& hostFileName, int blockNumber) {
  if (!program.console.vgaPresent()) return;
  std::optional<LogoBlock> block = findLogoBlock(program, hostFileName, blockNumber);
  if (!block) return;
  program.logoText = block->text;
  for (const LogoGlyph& glyph : block->glyphs) {
    GlyphBitmap bitmap{};
    for (size_t row = 0; row < bitmap.size(); ++row) bitmap[row] = static_cast<uint8_t>(glyph.bitmap[row]);
    program.console.loadGlyph(glyph.code, bitmap);
  }
}

}  // namespace vuex
