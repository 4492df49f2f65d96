// Binding a text into a copy of the viewer (tools/pack_build.cpp): the
// viewer's program file read, its defaults fields written, and the bound
// program made whole or written straight to its file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/program_file.h"
#include "tools/pack_text.h"

namespace vuex::pack {

// The options that set the four defaults fields, as messages name them.
inline constexpr const char* kFieldOptions[4] = {"--name", "--title", "--date", "--options"};

// Defaults field values to write; an empty slot keeps what the file stores.
// Values are given as typed (UTF-8 or code page 437 bytes).
using FieldValues = std::array<std::optional<std::string>, 4>;
// The stored form of a value: code page 437, padded with blanks to the
// field's width. Throws PackError when it does not fit or cannot be stored.
std::string storedFieldValue(int field, const std::string& value);

// The last part of a path, or its stem, as UTF-8: every path here is UTF-8,
// whatever narrow code page the host's own path type would assume.
std::string utf8FileName(const std::string& path, bool stemOnly);

// The build name that a build takes without --name: the output file's name
// without its extension as a program name (letters A to Z without accents,
// digits, "-" and "_"; blanks and full stops dropped), cut to the field's 8
// characters. The viewer's default name (NEWSDOC1) stands instead of VUEX,
// which marks the plain viewer, and of a name without a letter or digit.
// warning is the line to give when the name is not the output's name as it
// stands, upper-cased; empty otherwise.
struct BuildName {
  std::string name;  // code page 437
  std::string warning;
};
BuildName defaultBuildName(const std::string& outputPath);

// A program file that carries the viewer: its bytes, where its image ends and
// where its defaults block stands; for the web viewer also the page that
// carries it (see document/program_page.h). Throws PackError when it is not a
// viewer.
struct ViewerFile {
  std::string bytes;                // the program file, taken out of the page for the web
  std::optional<std::string> page;  // the web viewer's page
  int64_t imageEnd = 0;
  size_t defaultsOffset = 0;
  size_t defaultsGap = kDefaultsFieldGap;  // 0 in files built before the fields stood apart
  unsigned mode = 0755;                    // permission bits
  std::optional<PeSignatureFields> pe;     // a PE file's checksum and signature entry
  // The file's own bytes: the page for the web, else the program file.
  std::string_view fileBytes() const { return page ? std::string_view(*page) : std::string_view(bytes); }
};
ViewerFile readViewer(const std::string& path);
// What messages call the program file in the page at path.
std::string programInPage(const std::string& path);
// The file that carries program as the viewer's file carries the viewer: the
// program itself, or for the web a copy of the viewer's page with program as
// its payload.
std::string asViewerFile(const ViewerFile& viewer, std::string program);
// The permission bits, less the umask, of a new file in the viewer's form: a
// program runs, a page is only read.
unsigned newFileMode(const ViewerFile& viewer);
// Writes the given values into the defaults block at defaultsOffset.
void writeFields(std::string& programBytes, size_t defaultsOffset, const FieldValues& values,
                 size_t gap = kDefaultsFieldGap);

// The bound program: the viewer's image with the fields written, the logo
// block and the document block. A PE viewer's signature entry is cleared (a
// signature does not survive binding; sign the bound program) and the
// checksum is made anew.
std::string buildProgram(const ViewerFile& viewer, std::string_view logoBlock,
                         const std::vector<std::string>& lines, const FieldValues& values);
// The same program written to path (atomically) in the viewer's form, the
// lines taken from the prepared text without another copy.
void writeProgram(const std::string& path, const ViewerFile& viewer, std::string_view logoBlock,
                  const PreparedText& text, const FieldValues& values, unsigned mode,
                  const Progress& progress = {});

// Writes a PE file's checksum field.
void putChecksum(std::string& bytes, size_t checksumOffset, uint32_t checksum);

}  // namespace vuex::pack
