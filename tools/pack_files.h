// The builder's host file operations, one file per platform beside this one:
// the running program's path, the permission mask, file identity and age,
// whole-file reading, the signals of a failed write, and whether standard
// error is a terminal.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vuex::pack {

// The running program's own file; empty when the host cannot say.
std::string runningProgramPath();
// The command line, the program name first, as UTF-8 where the host keeps
// it in another form (Windows: its wide command line, not the ANSI argv).
std::vector<std::string> commandArguments(int argc, char** argv);
// What tells two names of one file apart from two files ("-" is standard input).
using FileIdentity = std::pair<uint64_t, uint64_t>;
std::optional<FileIdentity> fileIdentity(const std::string& path);
std::optional<std::time_t> modificationTime(const std::string& path);
bool isDirectory(const std::string& path);
// A new, empty file of a name of its own in the temporary folder; its path.
std::string reserveTemporaryFile(const std::string& prefix);
void removeFile(const std::string& path);
// A write past the file-size limit or into a pipe that no one reads any more
// fails (EFBIG, EPIPE) and is reported, instead of ending the program with a
// signal that leaves the temporary file behind. Nothing to do on Windows.
void ignoreWriteSignals();
// Standard output and error as a console shows text: where one is a Windows
// console, its UTF-8 goes out as wide characters (a byte that is no UTF-8 as
// its code page 437 glyph); redirected, and on POSIX, the bytes as they are.
void writeConsolesAsText();
// Standard output takes the bytes as they are, for a text or a block written
// there (Windows would otherwise turn each LF into CR LF). Nothing to do on POSIX.
void binaryStandardOutput();
// The whole file at path; a path of "-" reads standard input. Throws PackError.
std::string readFile(const std::string& path);
// The permission bits mode less the umask: what a new file is given.
unsigned lessUmask(unsigned mode);
// Whether standard error is a terminal.
bool standardErrorIsTerminal();

}  // namespace vuex::pack
