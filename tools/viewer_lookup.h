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

// installedPath when that file exists, else "vuex" beside selfPath. Throws
// PackError naming the places looked at when neither exists.
std::string findViewer(const std::string& installedPath, const std::string& selfPath);

// findViewer with the installed path and this program's own file.
std::string defaultViewerPath();

// The viewer of a platform ("linux" or "windows") for a vuex-pack at selfPath
// running on hostTarget: for the host's own platform findViewer's viewer; for
// the other one its viewer (vuex, vuex.exe) beside selfPath, beside
// installedPath, or, in a build tree, in the other platform's build beside
// this one (build/bin/vuex-pack finds build-win/bin/vuex.exe, and
// build-win/bin/vuex-pack.exe finds build/bin/vuex). Throws UsageError for
// another target, PackError naming the places looked at when there is none.
std::string findTargetViewer(const std::string& target, const std::string& hostTarget,
                             const std::string& installedPath, const std::string& selfPath);
// findTargetViewer for this program.
std::string viewerForTarget(const std::string& target);

// Whether a program file is a Windows program: an MZ header naming a PE header.
bool isWindowsProgram(std::string_view bytes);
// The warning line (with its line end) for a Windows program whose name does
// not end in .exe, which cmd.exe does not run by its name; else "".
std::string programNameWarning(const std::string& output, std::string_view programBytes);

}  // namespace vuex::pack
