// The last occurrence of a text in a window.
#pragma once

#include <string_view>

namespace vuex {

// 1-based index in window of the last occurrence of text; 0 when none.
long RINSTR(std::string_view window, std::string_view text);

}  // namespace vuex
