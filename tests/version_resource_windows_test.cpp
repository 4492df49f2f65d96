// The version information and the icon of the Windows programs, read back
// through the system's own calls; a text bound into the viewer keeps them, and
// the builder still finds the document behind the resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/wide_text_windows.h"
#include "tests/fixtures/pack_run.h"
#include "tests/fixtures/program_files.h"
#include "tools/pack.h"

namespace vuex {
namespace {

using testing::TempDir;
using testing::contains;
using testing::pack;
using testing::readBytes;
using testing::writeBytes;

std::string binFile(const std::string& name) { return std::string(VUEX_BIN_DIR) + "/" + name; }

// A program's VERSIONINFO resource, as GetFileVersionInfoW gives it.
class VersionInfo {
 public:
  explicit VersionInfo(const std::string& path) {
    std::wstring wide = widen(path);
    DWORD size = GetFileVersionInfoSizeW(wide.c_str(), nullptr);
    if (size == 0) return;
    data_.resize(size);
    if (!GetFileVersionInfoW(wide.c_str(), 0, size, data_.data())) data_.clear();
  }
  bool present() const { return !data_.empty(); }
  // A value of the U.S. English, UTF-16 string table; "" when it is missing.
  std::string text(const char* name) const {
    std::wstring query = L"\\StringFileInfo\\040904B0\\" + widen(name);
    void* value = nullptr;
    UINT length = 0;
    if (!present() || !VerQueryValueW(data_.data(), query.c_str(), &value, &length) || length == 0) return "";
    return narrow(std::wstring(static_cast<const wchar_t*>(value), length - 1));  // less the NUL
  }
  const VS_FIXEDFILEINFO* fixed() const {
    void* value = nullptr;
    UINT length = 0;
    if (!present() || !VerQueryValueW(data_.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
      return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }

 private:
  std::vector<char> data_;
};

// The images of an .ico file, each as its bytes (the RT_ICON resources hold the same).
std::vector<std::string> icoImages(const std::string& ico) {
  std::vector<std::string> images;
  size_t count = ico.size() >= 6 ? readLittle(ico, 4, 2) : 0;
  for (size_t i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
    size_t entry = 6 + 16 * i;
    images.push_back(ico.substr(readLittle(ico, entry + 12, 4), readLittle(ico, entry + 8, 4)));
  }
  return images;
}

// The bytes of the icon image of size x size pixels that the program's icon 1
// offers, as the shell picks it; "" when there is none.
std::string iconImage(const std::string& path, int size) {
  HMODULE module = LoadLibraryExW(widen(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return "";
  std::string image;
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
  auto* directory = group ? static_cast<BYTE*>(LockResource(LoadResource(module, group))) : nullptr;
  int id = directory ? LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR) : 0;
  HRSRC icon = id ? FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_ICON)) : nullptr;
  if (icon) image.assign(static_cast<const char*>(LockResource(LoadResource(module, icon))), SizeofResource(module, icon));
  FreeLibrary(module);
  return image;
}

struct Program {
  std::string file, description;
};
const Program kPrograms[] = {
    {"vuex.exe", "VUEX document viewer"},
    {"vuex-pack.exe", "VUEX document builder"},
    {"vuexdoc.exe", "VUEX manual"},
};

// The checks that every program passes; name is the file name it was built as.
void expectVersionAndIcon(const std::string& path, const Program& program) {
  VersionInfo info(path);
  ASSERT_TRUE(info.present()) << path << ": no version information";
  EXPECT_EQ(info.text("ProductName"), "VUEX") << path;
  EXPECT_EQ(info.text("ProductVersion"), VUEX_VERSION) << path;
  EXPECT_EQ(info.text("FileVersion"), VUEX_VERSION) << path;
  EXPECT_EQ(info.text("FileDescription"), program.description) << path;
  EXPECT_EQ(info.text("OriginalFilename"), program.file) << path;
  EXPECT_TRUE(contains(info.text("LegalCopyright"), "the VUEX developers")) << path;
  const VS_FIXEDFILEINFO* fixed = info.fixed();
  ASSERT_NE(fixed, nullptr) << path;
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  unsigned major = 0, minor = 0, patch = 0;
  ASSERT_EQ(std::sscanf(VUEX_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor) << path;
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16) << path;
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP)) << path;

  std::vector<std::string> drawn = icoImages(readBytes(std::string(VUEX_SOURCE_DIR) + "/resources/windows/vuex.ico"));
  ASSERT_EQ(drawn.size(), 2u) << "the icon file holds its 16x16 and 32x32 images";
  EXPECT_EQ(iconImage(path, 16), drawn[0]) << path << ": the 16x16 icon";
  EXPECT_EQ(iconImage(path, 32), drawn[1]) << path << ": the 32x32 icon";
}

TEST(WindowsVersionResource, EachProgramCarriesItsVersionAndTheIcon) {
  for (const Program& program : kPrograms) expectVersionAndIcon(binFile(program.file), program);
}

// A text bound into vuex.exe behind its resources: the program keeps them,
// and info and extract find the document at the image's end.
TEST(WindowsVersionResource, ABoundProgramKeepsThemAndItsDocument) {
  TempDir dir;
  writeBytes(dir.file("notes.txt"), "first line\r\nsecond line\r\n");
  testing::PackRun build = pack({"build", dir.file("notes.txt"), "-o", dir.file("NOTES.EXE"), "--viewer",
                                 binFile("vuex.exe"), "--title", "Notes", "--date", "12/20/26"});
  ASSERT_EQ(build.status, 0) << build.err;
  expectVersionAndIcon(dir.file("NOTES.EXE"), kPrograms[0]);
  // vuexdoc.exe is bound into a viewer of its own, the same but for its version information.
  struct Bound {
    std::string program, viewer;
  } bound[] = {{dir.file("NOTES.EXE"), binFile("vuex.exe")},
               {binFile("vuexdoc.exe"), std::string(VUEX_BIN_DIR) + "/../viewers/vuexdoc-viewer.exe"}};
  for (const Bound& b : bound) {
    testing::PackRun info = pack({"info", b.program});
    ASSERT_EQ(info.status, 0) << info.err;
    std::string imageEnd = "image_end: " + std::to_string(readBytes(b.viewer).size()) + "\n";
    EXPECT_TRUE(contains(info.out, imageEnd)) << b.program << ": " << info.out;
  }
  testing::PackRun extract = pack({"extract", dir.file("NOTES.EXE"), "--line-ends", "lf"});
  ASSERT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(extract.out, "first line\nsecond line\n");
  testing::PackRun manual = pack({"extract", binFile("vuexdoc.exe"), "--line-ends", "lf"});
  ASSERT_EQ(manual.status, 0) << manual.err;
  EXPECT_EQ(manual.out, readBytes(std::string(VUEX_SOURCE_DIR) + "/docs/VUEX.DOC"));
}

}  // namespace
}  // namespace vuex
