// UTF-8 text (host paths, messages) and the UTF-16 text of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace vuex {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
// The system's message for a Windows error code, without its line end.
std::string windowsErrorText(unsigned long code);
// The running program's own file (GetModuleFileNameW); empty when unknown.
std::string moduleFilePath();

}  // namespace vuex
