// Where vuex-pack finds the viewer it copies when no --viewer is given, and
// what the viewer's platform asks of the program's name.
#pragma once

#include <string>
#include <string_view>

namespace vuex::pack {

// The platform this vuex-pack runs on, as --target names it.
#ifdef _WIN32
inline constexpr const char* kHostTarget = "windows";
#else
inline constexpr const char* kHostTarget = "linux";
#endif

// The viewer's path fixed when this vuex-pack was configured for installing
// (the installed vuex-pack sets it at start; the build tree's leaves it empty).
void setInstalledViewerPath(const std::string& path);
// The same for the web viewer, a page installed among the data files
// (share/vuex/vuex.html under the prefix).
void setInstalledWebViewerPath(const std::string& path);

// installedPath when that file exists, else "vuex" beside selfPath. Throws
// PackError naming the places looked at when neither exists.
std::string findViewer(const std::string& installedPath, const std::string& selfPath);

// findViewer with the installed path and this program's own file.
std::string defaultViewerPath();

// The viewer of a platform ("linux", "windows" or "web") for a vuex-pack at
// selfPath running on hostTarget: for the host's own platform findViewer's
// viewer; for another one its viewer (vuex, vuex.exe, vuex.html) beside
// selfPath, beside installedPath (the web's page: at installedWebPath), or,
// in a build tree, in that platform's build beside this one
// (build/bin/vuex-pack finds build-win/bin/vuex.exe and
// build-web/bin/vuex.html, and build-win/bin/vuex-pack.exe finds
// build/bin/vuex). Throws UsageError for another target, PackError naming the
// places looked at when there is none.
std::string findTargetViewer(const std::string& target, const std::string& hostTarget, const std::string& installedPath,
                             const std::string& selfPath, const std::string& installedWebPath = "");
// findTargetViewer for this program.
std::string viewerForTarget(const std::string& target);

// Whether a program file is a Windows program: an MZ header naming a PE header.
bool isWindowsProgram(std::string_view bytes);
// The warning line (with its line end) for a file whose name its kind does
// not take: a Windows program whose name does not end in .exe, which cmd.exe
// does not run by its name, and a web page whose name does not end in .html
// or .htm, which a browser may not open as a page, and a Linux program named
// as a page or a Windows program (.html, .htm, .exe: the target was not
// named); else "". fileBytes are the file's own (for a page, the page).
std::string programNameWarning(const std::string& output, std::string_view fileBytes);

}  // namespace vuex::pack
