// Fuzz target: the input is a typed file name, checked and qualified against
// two temporary drives; its host path must stay inside the drive it names.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/file_name_check.h"
#include "document/file_services.h"

namespace {

namespace fs = std::filesystem;

std::string makeTempDirectory(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// C: holds a few directories and files; D: is empty.
struct Drives {
  std::string c = makeTempDirectory("vuex-fuzz-c");
  std::string d = makeTempDirectory("vuex-fuzz-d");
  Drives() {
    fs::create_directories(fs::path(c) / "WORK" / "SUB");
    fs::create_directories(fs::path(c) / "Long Directory Name");
    fs::create_directories(fs::path(c) / "lower.dir");
    std::ofstream(fs::path(c) / "WORK" / "README.TXT") << "x";
    std::ofstream(fs::path(c) / "WORK" / "notes.longext") << "x";
  }
  ~Drives() {
    std::error_code ignored;
    fs::remove_all(c, ignored);
    fs::remove_all(d, ignored);
  }
};

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "qualify_fuzz: %s\n", what);
  std::abort();
}

bool inside(const std::string& host, const std::string& root) {
  return host == root || host.compare(0, root.size() + 1, root + "/") == 0;
}

const char* const kExtensions[] = {"", "DOC", ".TXT", "a.b.c", "*", "LONGER"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Drives drives;
  if (size == 0) return 0;
  std::string extension = kExtensions[data[0] % 6];
  std::string name(reinterpret_cast<const char*>(data + 1), size - 1);

  vuex::FileServices files;
  files.setDrive('C', drives.c);
  files.setDrive('D', drives.d);
  files.setCurrentDirectory('C', "\\WORK");
  vuex::QualifiedName qualified = vuex::qualifyFileName(files, name, extension);
  require(qualified.status >= -1 && qualified.status <= 2, "status out of range");
  if (qualified.status == 0) {
    const std::string& q = qualified.name;
    require(q.size() >= 3 && (q[0] == 'C' || q[0] == 'D') && q[1] == ':' && q[2] == '\\',
            "a qualified name that does not start with a known drive");
    require(q.find(':', 2) == std::string::npos, "a second colon");
    require(q.find("\\\\") == std::string::npos, "an empty directory name");
    for (unsigned char c : q) require(c >= 32 && c != 127 && !(c >= 'a' && c <= 'z'), "a lower-case or control byte");
  }
  for (const std::string& candidate : {name, qualified.name}) {
    std::string host = files.hostPath(candidate);
    require(host.empty() || inside(host, drives.c) || inside(host, drives.d), "a host path outside its drive");
    files.fileExists(candidate);
    files.directoryExists(candidate);
  }
  require(files.currentDrive() == "C", "checking a name changed the current drive");
  return 0;
}
