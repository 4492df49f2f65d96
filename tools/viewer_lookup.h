// Where vuex-pack finds the viewer it copies when no --viewer is given.
#pragma once

#include <string>

namespace vuex::pack {

// The viewer's path fixed when this vuex-pack was configured for installing
// (the installed vuex-pack sets it at start; the build tree's leaves it empty).
void setInstalledViewerPath(const std::string& path);

// installedPath when that file exists, else "vuex" beside selfPath. Throws
// PackError naming the places looked at when neither exists.
std::string findViewer(const std::string& installedPath, const std::string& selfPath);

// findViewer with the installed path and this program's own file.
std::string defaultViewerPath();
// The viewer of a platform: "linux" is the default viewer above; "windows"
// is vuex.exe beside vuex-pack, beside the installed viewer, or, in a build
// tree, in the Windows build beside it (build/bin/vuex-pack finds
// build-win/bin/vuex.exe). Throws UsageError for another target, PackError
// naming the places looked at when there is none.
std::string viewerForTarget(const std::string& target);

}  // namespace vuex::pack
