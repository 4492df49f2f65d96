// Windows paths: the UTF-8 host path becomes UTF-16 for the wide API.
#include "document/host_file.h"

#include <windows.h>

#include <algorithm>

#include "document/wide_text_windows.h"

namespace vuex {

std::filesystem::path hostFilePath(const std::string& hostPath) { return std::filesystem::path(widen(hostPath)); }

std::string joinHostPath(const std::string& directory, const std::string& entry) {
  return !directory.empty() && directory.back() == '\\' ? directory + entry : directory + "\\" + entry;
}

std::vector<std::string> hostDirectoryEntries(const std::string& hostDirectory) {
  std::vector<std::string> entries;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(widen(joinHostPath(hostDirectory, "*")).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(narrow(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

// A drive's root keeps its backslash: "C:\\" is a folder, "C:" a drive's current one.
std::string hostFolderOf(const std::string& hostPath) {
  size_t separator = hostPath.find_last_of("\\/");
  if (separator == std::string::npos) return ".";
  bool driveRoot = separator == 2 && hostPath[1] == ':';
  return hostPath.substr(0, separator == 0 || driveRoot ? separator + 1 : separator);
}

bool isHostDirectory(const std::string& hostPath) {
  DWORD attributes = GetFileAttributesW(widen(hostPath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// "N": the handle is not inherited by the shell or other programs started.
std::FILE* openHostFileForReading(const std::string& hostPath) { return _wfopen(widen(hostPath).c_str(), L"rbN"); }

// Access on Windows is a matter of the file's access list, which the console
// program does not judge: every plain file counts as trusted. A file that
// another program holds open is read all the same, as fileExists counts it.
HostFileContents readPlainHostFile(const std::string& hostPath, size_t limit) {
  HostFileContents file;
  DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE handle = CreateFileW(widen(hostPath).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return file;
  file.opened = true;
  BY_HANDLE_FILE_INFORMATION info{};
  file.plainFile = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if (file.plainFile) {
    file.bytes.assign(limit + 1, '\0');
    size_t got = 0;
    while (got < file.bytes.size()) {
      DWORD n = 0;
      if (!ReadFile(handle, file.bytes.data() + got, static_cast<DWORD>(file.bytes.size() - got), &n, nullptr) || n == 0)
        break;
      got += n;
    }
    file.tooLarge = got > limit;
    file.bytes.resize(std::min(got, limit));
  }
  CloseHandle(handle);
  return file;
}

// The program's module handle is its image base.
uint64_t imageAddress(const volatile void* object) {
  return reinterpret_cast<uintptr_t>(object) - reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
}

}  // namespace vuex
