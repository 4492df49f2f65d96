// Finding the viewer: the installed one first, then the one beside vuex-pack;
// the other platform's viewer beside vuex-pack or in the build tree.
#include "tools/viewer_lookup.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "document/program_file.h"
#include "tools/pack_error.h"
#include "tools/pack_files.h"

namespace vuex::pack {
namespace {

namespace fs = std::filesystem;

// What --target names: the platform, its viewer's file name, the build
// folder that the Makefile builds it in, and the command that does.
struct Platform {
  const char* target;
  const char* name;
  const char* viewer;
  const char* buildFolder;
  const char* builtBy;
};
constexpr Platform kPlatforms[] = {
    {"linux", "Linux", "vuex", "build", "make"},
    {"windows", "Windows", "vuex.exe", "build-win", "make windows"},
};

std::string& installedViewerPath() {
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
  throw UsageError("--target takes linux or windows, not \"" + target + "\"");
}

// The other platform's viewer, where a vuex-pack at selfPath looks for it.
std::string foreignViewer(const Platform& platform, const std::string& installedPath, const std::string& selfPath) {
  std::vector<fs::path> places;
  fs::path self = selfPath;
  if (!selfPath.empty()) places.push_back(self.parent_path() / platform.viewer);
  if (!installedPath.empty()) places.push_back(fs::path(installedPath).parent_path() / platform.viewer);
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

std::string findTargetViewer(const std::string& target, const std::string& hostTarget,
                             const std::string& installedPath, const std::string& selfPath) {
  const Platform& platform = platformOf(target);
  if (target == hostTarget) return findViewer(installedPath, selfPath);
  return foreignViewer(platform, installedPath, selfPath);
}

std::string viewerForTarget(const std::string& target) {
  return findTargetViewer(target, kHostTarget, installedViewerPath(), runningProgramPath());
}

bool isWindowsProgram(std::string_view bytes) {
  if (bytes.size() < 64 || !bytes.starts_with("MZ")) return false;
  uint64_t peHeader = readLittle(bytes, 0x3C, 4);
  return peHeader <= bytes.size() - 4 && bytes.substr(peHeader, 4) == std::string_view("PE\0\0", 4);
}

std::string programNameWarning(const std::string& output, std::string_view programBytes) {
  // The name's bytes as given (UTF-8 on Windows too): only its last four count.
  std::string end = output.substr(output.size() - std::min<size_t>(output.size(), 4));
  std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
  if (end == ".exe" || !isWindowsProgram(programBytes)) return "";
  return "vuex-pack: warning: " + output +
         " is a Windows program, and its name does not end in .exe: cmd.exe does not run it by that name\n";
}

}  // namespace vuex::pack
