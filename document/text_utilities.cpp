// The program's text utilities.
#include "document/text_utilities.h"

#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace vuex {

void deleteCharAt(std::string& text, int position) {
  if (position < 1 || position > static_cast<int>(text.size())) return;
  text.erase(position - 1, 1);
  text.push_back(' ');
}

void insertBlankAt(std::string& text, int position) {
  if (position < 1 || position > static_cast<int>(text.size())) return;
  text.insert(text.begin() + (position - 1), ' ');
  text.pop_back();
}

std::string_view trimLeadingBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view trimTrailingBlanks(std::string_view text) {
  size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view trimBlanks(std::string_view text) { return trimTrailingBlanks(trimLeadingBlanks(text)); }

std::string reverseText(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

uint8_t upperCaseByte(uint8_t byte) {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(b);
    for (int b = 'a'; b <= 'z'; ++b) t[b] = static_cast<uint8_t>(b - 32);
    const uint8_t pairs[][2] = {
        {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F}, {0x87, 0x80},
        {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7}, {0x8D, 0xDE}, {0x91, 0x92},
        {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA}, {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D},
        {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F},
        {0xC6, 0xC7}, {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED}};
    for (auto& pair : pairs) t[pair[0]] = pair[1];
    return t;
  }();
  return table[byte];
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(upperCaseByte(static_cast<uint8_t>(ch)));
  return out;
}

double leadingNumber(std::string_view text, bool skipBlanks) {
  std::string s;
  for (char ch : text)
    if (!(skipBlanks && ch == ' ')) s.push_back(ch);
  size_t i = 0;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number.push_back(s[i++]);
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) number.push_back(s[i++]), digits = true;
  if (i < s.size() && s[i] == '.') {
    number.push_back(s[i++]);
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) number.push_back(s[i++]), digits = true;
  }
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
    bool expDigits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) exponent.push_back(s[j++]), expDigits = true;
    if (expDigits) number += exponent;
  }
  // A number too large for a double reads as the largest one, with its sign.
  double value = std::strtod(number.c_str(), nullptr);
  if (std::isinf(value)) return std::copysign(DBL_MAX, value);
  return value;
}

long long roundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  if (value > 9e18) return 9000000000000000000LL;
  if (value < -9e18) return -9000000000000000000LL;
  return static_cast<long long>(std::nearbyint(value));
}

}  // namespace vuex
