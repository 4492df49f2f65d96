// Finding the viewer: the installed one first, then the one beside vuex-pack.
#include "tools/viewer_lookup.h"

#include <filesystem>
#include <vector>

#include "tools/pack.h"
#include "tools/pack_files.h"

namespace vuex::pack {
namespace {

namespace fs = std::filesystem;

std::string& installedViewerPath() {
  static std::string path;
  return path;
}

bool isFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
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

std::string viewerForTarget(const std::string& target) {
  if (target == "linux") return defaultViewerPath();
  if (target != "windows") throw UsageError("--target takes linux or windows, not \"" + target + "\"");
  std::vector<fs::path> places;
  fs::path self = runningProgramPath();
  if (!self.empty()) places.push_back(self.parent_path() / "vuex.exe");
  if (!installedViewerPath().empty()) places.push_back(fs::path(installedViewerPath()).parent_path() / "vuex.exe");
  if (!self.empty()) places.push_back(self.parent_path().parent_path().parent_path() / "build-win" / "bin" / "vuex.exe");
  std::string looked;
  for (const fs::path& place : places) {
    if (isFile(place.string())) return place.string();
    looked += (looked.empty() ? "" : ", ") + place.string();
  }
  throw PackError("cannot find the Windows viewer vuex.exe (no " + looked +
                  "; make windows builds it); name it with --viewer FILE");
}

}  // namespace vuex::pack
