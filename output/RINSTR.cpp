// The last occurrence of a text in a window, for the backward search.
#include "output/RINSTR.h"

namespace vuex {

// An empty text has no occurrence worth reporting: 0, so that no caller
// ever places a hit on nothing.
long RINSTR(std::string_view window, std::string_view text) {
  if (text.empty() || text.size() > window.size()) return 0;
  size_t index = window.rfind(text);
  return index == std::string_view::npos ? 0 : static_cast<long>(index) + 1;
}

}  // namespace vuex
