// The builder's host file operations on Windows: wide paths throughout.
#include "tools/pack_files.h"

#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <streambuf>

#include "document/transliteration.h"
#include "document/wide_text_windows.h"
#include "tools/pack_error.h"
#include "viewer/cp437.h"

namespace vuex::pack {

namespace fs = std::filesystem;

namespace {

HANDLE openForReading(const std::string& path) {
  if (path == "-") return GetStdHandle(STD_INPUT_HANDLE);
  return CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::string lastError() { return windowsErrorText(GetLastError()); }

// Where a character that the text's end cuts short begins: the rest waits
// for the next write. text.size() when the text ends whole.
size_t wholeUpTo(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

// UTF-16 of UTF-8 text; a byte that starts no UTF-8 character is its code page 437 glyph.
std::wstring consoleText(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t start = at;
    std::optional<char32_t> cp = decodeUtf8(text, at);
    if (!cp) {
      cp = cp437ToUnicode(static_cast<uint8_t>(text[start]));
      at = start + 1;
    }
    if (*cp >= 0x10000) {
      wide += static_cast<wchar_t>(0xD800 + ((*cp - 0x10000) >> 10));
      wide += static_cast<wchar_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<wchar_t>(*cp);
    }
  }
  return wide;
}

// A console's stream: bytes gather until a flush (or 64 KiB), then go out
// with WriteConsoleW.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : c;
    pending_.push_back(traits_type::to_char_type(c));
    return pending_.size() < kLimit || writeOut(false) ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    pending_.append(bytes, static_cast<size_t>(count));
    return pending_.size() < kLimit || writeOut(false) ? count : 0;
  }
  int sync() override { return writeOut(true) ? 0 : -1; }

 private:
  static constexpr size_t kLimit = 64 * 1024;

  // Writes what is whole, or everything: a flush keeps nothing back.
  bool writeOut(bool everything) {
    size_t whole = everything ? pending_.size() : wholeUpTo(pending_);
    std::wstring wide = consoleText(std::string_view(pending_).substr(0, whole));
    pending_.erase(0, whole);
    for (size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 16 * 1024));
      if (!WriteConsoleW(console_, wide.data() + done, chunk, &written, nullptr) || written == 0) return false;
      done += written;
    }
    return true;
  }

  HANDLE console_;
  std::string pending_;
};

// The stream's buffer becomes a console's when its handle is a console.
void writeAsTextTo(std::ostream& stream, DWORD handleName) {
  HANDLE handle = GetStdHandle(handleName);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) return;
  stream.flush();
  stream.rdbuf(new ConsoleBuffer(handle));  // never freed: the stream writes through it until the very end
}

}  // namespace

void writeConsolesAsText() {
  writeAsTextTo(std::cout, STD_OUTPUT_HANDLE);
  writeAsTextTo(std::cerr, STD_ERROR_HANDLE);
}

std::string runningProgramPath() { return moduleFilePath(); }

std::vector<std::string> commandArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

// Windows keeps access in the file's access list: there are no bits to mask.
unsigned lessUmask(unsigned mode) { return mode; }

// The volume serial number and the file index.
std::optional<FileIdentity> fileIdentity(const std::string& path) {
  HANDLE file = openForReading(path);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(file, &info);
  if (path != "-") CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity(info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

std::optional<std::time_t> modificationTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  // 100 ns steps since 1601 to seconds since 1970.
  uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  return static_cast<std::time_t>(ticks / 10000000ull - 11644473600ull);
}

bool isDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesW(widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string reserveTemporaryFile(const std::string& prefix) {
  std::random_device random;
  fs::path folder = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = folder / (widen(prefix) + std::to_wstring(random()));
    HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return narrow(candidate.wstring());
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  throw PackError("cannot make a temporary file in " + narrow(folder.wstring()) + ": " + lastError());
}

void removeFile(const std::string& path) { DeleteFileW(widen(path).c_str()); }

// A failed write comes back as an error on Windows already.
void ignoreWriteSignals() {}

void binaryStandardOutput() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

bool standardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::string readFile(const std::string& path) {
  bool fromStdin = path == "-";
  std::string name = fromStdin ? std::string("standard input") : path;
  HANDLE file = openForReading(path);
  if (file == INVALID_HANDLE_VALUE) throw PackError("cannot read " + name + ": " + lastError());
  BY_HANDLE_FILE_INFORMATION info{};
  bool disk = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info);
  if (disk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (!fromStdin) CloseHandle(file);
    throw PackError("cannot read " + name + ": it is a directory");
  }
  uint64_t size = disk ? (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow : 65536;
  std::string bytes(static_cast<size_t>(size) + 1, '\0');
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + std::max<size_t>(65536, bytes.size() / 2));
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 30));
    if (!ReadFile(file, bytes.data() + done, chunk, &n, nullptr)) {
      if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the end of a pipe
      std::string message = "cannot read " + name + ": " + lastError();
      if (!fromStdin) CloseHandle(file);
      throw PackError(message);
    }
    if (n == 0) break;
    done += n;
  }
  if (!fromStdin) CloseHandle(file);
  bytes.resize(done);
  return bytes;
}

}  // namespace vuex::pack
