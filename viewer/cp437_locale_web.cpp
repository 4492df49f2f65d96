// The web page: text reaches the page as UTF-8 (emscripten decodes the
// standard streams as UTF-8, and the page shows Unicode).
#include "viewer/cp437.h"

namespace vuex {

bool localeIsUtf8() { return true; }

}  // namespace vuex
