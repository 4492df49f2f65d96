// The last occurrence of a text in a window, for the backward search.
#include "output/RINSTR.h"

#include "compat/last_byte.h"

namespace vuex {

// Candidates are the places of the text's first byte, from the last one that
// leaves room for the whole text backwards, each found with lastByte.
// An empty text has no occurrence worth reporting: 0, so that no caller
// ever places a hit on nothing.
long RINSTR(std::string_view window, std::string_view text) {
  if (text.empty() || text.size() > window.size()) return 0;
  size_t room = window.size() - text.size() + 1;  // the candidates are window[0 .. room - 1]
  while (room > 0) {
    const char* found = lastByte(window.data(), text.front(), room);
    if (found == nullptr) return 0;
    size_t index = static_cast<size_t>(found - window.data());
    if (window.compare(index, text.size(), text) == 0) return static_cast<long>(index) + 1;
    room = index;
  }
  return 0;
}

}  // namespace vuex
