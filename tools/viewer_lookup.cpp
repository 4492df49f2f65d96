// Finding the viewer: the installed one first, then the one beside vuex-pack.
#include "tools/viewer_lookup.h"

#include <filesystem>

#include "tools/pack.h"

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
  std::string beside = selfPath.empty() ? "" : (fs::path(selfPath).parent_path() / "vuex").string();
  if (isFile(beside)) return beside;
  std::string looked = installedPath.empty() ? beside : installedPath + (beside.empty() ? "" : " or " + beside);
  throw PackError("cannot find the viewer" + (looked.empty() ? "" : " (no " + looked + ")") +
                  "; name it with --viewer FILE");
}

std::string defaultViewerPath() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return findViewer(installedViewerPath(), error ? "" : self.string());
}

}  // namespace vuex::pack
