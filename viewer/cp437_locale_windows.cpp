// Windows: text written as bytes reaches the console in its output code page.
#include <windows.h>

#include "viewer/cp437.h"

namespace vuex {

bool localeIsUtf8() { return GetConsoleOutputCP() == CP_UTF8; }

}  // namespace vuex
