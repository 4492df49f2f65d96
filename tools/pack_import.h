// vuex-pack import: a document program made for MS-DOS, bound again into the
// viewer, with the same document, logo and defaults fields.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/pack_commands.h"

namespace vuex::pack {

// What an MS-DOS document build carries.
struct DosBuild {
  std::array<std::string, 4> fields;  // the four marked fields as stored
  std::string logoBlock;              // the first appended block, whole
  std::vector<std::string> lines;     // the document's lines, code page 437
};

// Reads an MS-DOS document build (MZ image, logo block and document block
// behind the image end, the marked fields in the image). Throws PackError
// naming the part that is missing or damaged.
DosBuild readDosBuild(const std::string& path);

// The command itself, run as the others in tools/pack_commands.h are.
int runImport(const ParsedOptions& parsed, CommandStreams& streams);

}  // namespace vuex::pack
