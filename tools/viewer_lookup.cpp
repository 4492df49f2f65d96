// Finding the viewer: the installed one first, then the one beside vuex-pack;
// another platform's viewer (Linux, Windows or the web's page) beside
// vuex-pack, where it is installed, or in the build tree.
#include "tools/viewer_lookup.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "document/program_file.h"
#include "document/program_page.h"
#include "tools/pack_error.h"
#include "tools/pack_files.h"

namespace vuex::pack {
namespace {

namespace fs = std::filesystem;

// What --target names: the platform, its viewer's file name, the build
// folder that the Makefile builds it in, and the command that does. The
// web's viewer is a page, installed among the data files, not the programs.
struct Platform {
  const char* target;
  const char* name;
  const char* viewer;
  const char* buildFolder;
  const char* builtBy;
  bool installedAsData = false;
};
constexpr Platform kPlatforms[] = {
    {"linux", "Linux", "vuex", "build", "make"},
    {"windows", "Windows", "vuex.exe", "build-win", "make windows"},
    {"web", "web", "vuex.html", "build-web", "make web", true},
};

std::string& installedViewerPath() {
  static std::string path;
  return path;
}

std::string& installedWebViewerPath() {
  static std::string path;
  return path;
}

bool isFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

const Platform& platformOf(const std::string& target) {
  for (const Platform& platform : kPlatforms)
    if (target == platform.target) return platform;
  throw UsageError("--target takes linux, windows or web, not \"" + target + "\"");
}

// The other platform's viewer, where a vuex-pack at selfPath looks for it:
// beside itself, where it is installed, and in the build tree.
std::string foreignViewer(const Platform& platform, const std::string& installedPath, const std::string& selfPath,
                          const std::string& installedWebPath) {
  std::vector<fs::path> places;
  fs::path self = selfPath;
  if (!selfPath.empty()) places.push_back(self.parent_path() / platform.viewer);
  if (platform.installedAsData && !installedWebPath.empty()) places.push_back(installedWebPath);
  if (!platform.installedAsData && !installedPath.empty())
    places.push_back(fs::path(installedPath).parent_path() / platform.viewer);
  if (!selfPath.empty())
    places.push_back(self.parent_path().parent_path().parent_path() / platform.buildFolder / "bin" / platform.viewer);
  std::string looked;
  for (const fs::path& place : places) {
    if (isFile(place.string())) return place.string();
    looked += (looked.empty() ? "" : ", ") + place.string();
  }
  throw PackError(std::string("cannot find the ") + platform.name + " viewer " + platform.viewer + " (no " + looked +
                  "; " + platform.builtBy + " builds it); name it with --viewer FILE");
}

}  // namespace

void setInstalledViewerPath(const std::string& path) { installedViewerPath() = path; }

void setInstalledWebViewerPath(const std::string& path) { installedWebViewerPath() = path; }

std::string findViewer(const std::string& installedPath, const std::string& selfPath) {
  if (isFile(installedPath)) return installedPath;
  // vuex.exe beside vuex-pack.exe.
  std::string beside =
      selfPath.empty() ? "" : (fs::path(selfPath).parent_path() / ("vuex" + fs::path(selfPath).extension().string())).string();
  if (isFile(beside)) return beside;
  std::string looked = installedPath.empty() ? beside : installedPath + (beside.empty() ? "" : " or " + beside);
  throw PackError("cannot find the viewer" + (looked.empty() ? "" : " (no " + looked + ")") +
                  "; name it with --viewer FILE");
}

std::string defaultViewerPath() { return findViewer(installedViewerPath(), runningProgramPath()); }

std::string findTargetViewer(const std::string& target, const std::string& hostTarget, const std::string& installedPath,
                             const std::string& selfPath, const std::string& installedWebPath) {
  const Platform& platform = platformOf(target);
  if (target == hostTarget) return findViewer(installedPath, selfPath);
  return foreignViewer(platform, installedPath, selfPath, installedWebPath);
}

std::string viewerForTarget(const std::string& target) {
  return findTargetViewer(target, kHostTarget, installedViewerPath(), runningProgramPath(), installedWebViewerPath());
}

bool isWindowsProgram(std::string_view bytes) {
  if (bytes.size() < 64 || !bytes.starts_with("MZ")) return false;
  uint64_t peHeader = readLittle(bytes, 0x3C, 4);
  return peHeader <= bytes.size() - 4 && bytes.substr(peHeader, 4) == std::string_view("PE\0\0", 4);
}

namespace {

// Whether a name ends in the extension, in any case. The name's bytes as
// given (UTF-8 on Windows too): only its last few count.
bool endsIn(const std::string& name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  std::string end = name.substr(name.size() - extension.size());
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
  return end == extension;
}

}  // namespace

std::string programNameWarning(const std::string& output, std::string_view fileBytes) {
  if (isProgramPage(fileBytes)) {
    if (endsIn(output, ".html") || endsIn(output, ".htm")) return "";
    return "vuex-pack: warning: " + output +
           " is a web page, and its name does not end in .html or .htm: a browser may show it as text instead of "
           "opening it as a page\n";
  }
  if (isWindowsProgram(fileBytes)) {
    if (endsIn(output, ".exe")) return "";
    return "vuex-pack: warning: " + output +
           " is a Windows program, and its name does not end in .exe: cmd.exe does not run it by that name\n";
  }
  // A Linux program named as a page or a Windows program is what a user gets
  // who named the output but not the target.
  if (!fileBytes.starts_with("\x7f" "ELF")) return "";
  if (endsIn(output, ".html") || endsIn(output, ".htm"))
    return "vuex-pack: warning: " + output + " is a Linux program, not a web page: --target web makes a page\n";
  if (endsIn(output, ".exe"))
    return "vuex-pack: warning: " + output +
           " is a Linux program, not a Windows one: --target windows makes a Windows program\n";
  return "";
}

}  // namespace vuex::pack
