// Readable names for the cases of parameterised tests: ctest shows them, and
// the plain and sanitizer runs name the same cases alike.
#pragma once

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vuex::testing_names {

// One word of a case name: letters and digits as they are, a blank as "_",
// any other byte as "byteXX"; an empty text is "nothing".
inline std::string word(std::string_view text) {
  if (text.empty()) return "nothing";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('_');
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "byte%02X", c);
      if (!out.empty() && out.back() != '_') out.push_back('_');
      out += hex;
      out.push_back('_');
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "blank" : out;
}

inline std::string number(long value) { return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value); }

// Words joined by "_".
inline std::string join(std::initializer_list<std::string> words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out.push_back('_');
    out += w;
  }
  return out;
}

}  // namespace vuex::testing_names
