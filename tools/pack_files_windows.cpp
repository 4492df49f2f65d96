// The builder's host file operations on Windows: the running program's path,
// and a file replaced whole: written and flushed under a temporary name
// beside it, then moved over it with write-through.
#include <windows.h>

#include <filesystem>
#include <random>

#include "document/wide_text_windows.h"
#include "tools/pack.h"

namespace vuex::pack {

std::string runningProgramPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

// The permission bits of mode have no Windows form; the new file gets the
// directory's default access.
void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned /*mode*/) {
  namespace fs = std::filesystem;
  fs::path target(widen(path));
  fs::path directory = target.parent_path().empty() ? fs::path(L".") : target.parent_path();
  auto fail = [&](DWORD error) { throw PackError("cannot write " + path + ": " + windowsErrorText(error)); };
  std::random_device random;
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = (directory / (L"." + target.filename().wstring() + L"." + std::to_wstring(random()))).wstring();
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) fail(GetLastError());
  }
  if (file == INVALID_HANDLE_VALUE) fail(ERROR_FILE_EXISTS);
  auto discard = [&](DWORD error) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFileW(temporary.c_str());
    fail(error);
  };
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 24));
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) discard(GetLastError());
    bytes.remove_prefix(written);
  }
  if (!FlushFileBuffers(file)) discard(GetLastError());
  CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  if (!MoveFileExW(temporary.c_str(), target.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    discard(GetLastError());
}

}  // namespace vuex::pack
