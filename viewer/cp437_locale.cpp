// POSIX: whether the user's locale (LC_CTYPE from the environment) is UTF-8.
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

#include "viewer/cp437.h"

namespace vuex {

// The user's character set is looked at and the program's own put back
// (newlocale does not see the user's locales in a static program).
bool localeIsUtf8() {
  const char* current = setlocale(LC_CTYPE, nullptr);
  std::string saved = current != nullptr ? current : "C";
  bool utf8 = setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

}  // namespace vuex
