// The program's text utilities: the one upper-casing, trimming, editing a
// field's text in place, and reading a number the way the PC's BASIC did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vuex {

// Text utilities; the first two work in place and never change the length.
void deleteCharAt(std::string& text, int position);
void insertBlankAt(std::string& text, int position);
std::string reverseText(std::string_view text);
std::string upperCase(std::string_view text);
uint8_t upperCaseByte(uint8_t byte);
// The text without its blanks (" " only) at the start, at the end, or at both.
std::string_view trimLeadingBlanks(std::string_view text);
std::string_view trimTrailingBlanks(std::string_view text);
std::string_view trimBlanks(std::string_view text);

// The decimal number at the start of text: optional sign, digits with an
// optional point, optional exponent; no number reads as 0. With skipBlanks,
// blanks anywhere in the text are ignored first.
double leadingNumber(std::string_view text, bool skipBlanks = false);
// Nearest whole number, halves to the even neighbour.
long long roundHalfEven(double value);

}  // namespace vuex
