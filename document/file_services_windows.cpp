// File services on Windows: the real drive letters with a current directory
// each, wide paths throughout, and the MS-DOS name matching of our own on top
// of the host's names (a volume may have its short names turned off).
#include "document/file_services.h"

#include <windows.h>

#include <vector>

#include "document/dos_names.h"
#include "document/host_file.h"
#include "document/text_utilities.h"
#include "document/wide_text_windows.h"

namespace vuex {

namespace {

using dos::driveLetterOf;

// The host's full path of a drive's current directory ("D:" alone names it).
std::string hostCurrentDirectory(char letter) {
  wchar_t drive[3] = {static_cast<wchar_t>(letter), L':', L'\0'};
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFullPathNameW(drive, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return {};
    if (length < buffer.size()) return narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(length + 1);
  }
}

// "\\DIR\\SUB" of "D:\\Dir\\Sub": a to z upper-cased, the rest kept as the
// host's UTF-8, which the screen shows in code page 437 (hostNameForScreen).
std::string dosDirectoryOf(const std::string& hostDirectory) {
  if (hostDirectory.size() < 3 || hostDirectory[1] != ':') return "\\";
  std::string directory = dos::asciiDosForm(hostDirectory.substr(2));
  while (directory.size() > 1 && directory.back() == '\\') directory.pop_back();
  return directory.empty() ? "\\" : directory;
}

char hostCurrentDrive() {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length >= 2 && length < buffer.size() && buffer[1] == L':' && buffer[0] < 128)
    return driveLetterOf(static_cast<char>(buffer[0]));
  return 'C';
}

}  // namespace

FileServices::FileServices() {
  DWORD drives = GetLogicalDrives();
  for (int n = 0; n < 26; ++n) {
    if ((drives & (1u << n)) == 0) continue;
    char letter = static_cast<char>('A' + n);
    drives_[letter] = std::string(1, letter) + ":\\";
    currentDirectories_[letter] = dosDirectoryOf(hostCurrentDirectory(letter));
  }
  currentDrive_ = hostCurrentDrive();
  programHostPath_ = moduleFilePath();
  for (int n = 1; n <= 3; ++n) devices_["LPT" + std::to_string(n) + ":"] = "\\\\.\\LPT" + std::to_string(n);
  devices_["PRN:"] = "\\\\.\\LPT1";
  devices_["NUL:"] = "\\\\.\\NUL";
  for (int n = 1; n <= 4; ++n) devices_["COM" + std::to_string(n) + ":"] = "\\\\.\\COM" + std::to_string(n);
}

// The Windows print spooler, fed RAW data.
std::string FileServices::hostPrintSpooler() { return "winspool"; }

void FileServices::setDrive(char letter, const std::string& hostDirectory) {
  char drive = driveLetterOf(letter);
  if (drive == 0) return;
  std::string directory = hostDirectory;
  for (char& c : directory)
    if (c == '/') c = '\\';
  while (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  drives_[drive] = directory;
  currentDirectories_[drive].assign(1, '\\');
}

int FileServices::fileExists(const std::string& name) {
  std::string limited = dos::limitName(name);
  if (limited.empty() || dos::hasWildcard(limited)) return 0;
  std::string host = hostPath(limited);
  if (host.empty()) return 0;
  // A device (NUL, CON, COM1, ...) is no file: reading one could block.
  HANDLE file = CreateFileW(widen(host).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  bool plainFile = GetFileType(file) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info{};
  if (plainFile && GetFileInformationByHandle(file, &info))
    plainFile = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  return plainFile ? -1 : 0;
}

std::string FileServices::programPath() {
  if (programHostPath_.empty()) return {};
  return dos::asciiDosForm(programHostPath_);
}

// Windows drives are the host's own: none follows a working directory kept apart.
bool FileServices::tracksHostDirectory() const { return false; }

}  // namespace vuex
