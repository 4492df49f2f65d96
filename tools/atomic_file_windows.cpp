// The builder's atomic file on Windows: wide paths throughout; it is written
// and flushed under a temporary name beside its final path, then moved over
// it with write-through.
#include "tools/atomic_file.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "document/wide_text_windows.h"
#include "tools/pack_error.h"

namespace vuex::pack {

namespace fs = std::filesystem;

namespace {
std::string lastError() { return windowsErrorText(GetLastError()); }
}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  fs::path target(widen(path));
  fs::path directory = target.parent_path().empty() ? fs::path(L".") : target.parent_path();
  directory_ = narrow(directory.wstring());
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path temporary = directory / (L"." + target.filename().wstring() + L"." + std::to_wstring(random()));
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      temporary_ = narrow(temporary.wstring());
      handle_ = reinterpret_cast<intptr_t>(file);
      return;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  throw PackError("cannot write " + path + ": " + lastError());
}

AtomicFile::~AtomicFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  if (!committed_ && !temporary_.empty()) DeleteFileW(widen(temporary_).c_str());
}

// The permission bits of mode have no Windows form; the new file gets the
// directory's default access.
void AtomicFile::commit(unsigned /*mode*/) {
  flush();
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  if (!FlushFileBuffers(file)) fail();
  bool closed = CloseHandle(file);
  handle_ = -1;
  if (!closed) fail();
  if (!MoveFileExW(widen(temporary_).c_str(), widen(path_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    fail();
  committed_ = true;
}

void AtomicFile::fail() { throw PackError("cannot write " + path_ + ": " + lastError()); }

void AtomicFile::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 24));
    if (!WriteFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), chunk, &written, nullptr) || written == 0) fail();
    bytes.remove_prefix(written);
  }
}

}  // namespace vuex::pack
