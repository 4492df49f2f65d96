// The built-in defaults block: four marked, fixed-width fields stored in the
// program file and read from the file's bytes at run time, so that a patched
// file takes effect at the next start.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vuex {

// Layout of the stored block: four fields back to back.
struct DefaultsField {
  std::string_view opening;  // marker before the value
  size_t width;              // value characters
  std::string_view closing;  // marker after the value
  size_t length() const { return opening.size() + width + closing.size(); }
};
inline constexpr DefaultsField kDefaultsFields[4] = {
    {"<0>=<<", 8, ">>"},    // build name
    {"<1>=<<", 30, ">>"},   // title
    {"<2>=<<", 14, ">>"},   // date text
    {">>>>", 25, "<<<<"},   // default options
};
inline constexpr size_t kDefaultsBlockLength = 16 + 38 + 22 + 33;

// The four fields exactly as stored, markers included.
struct DefaultsBlock {
  std::string fields[4];

  std::string buildName() const;       // field 0, blanks trimmed at both ends
  std::string defaultOptions() const;  // options value, untrimmed
};

// The value characters of a stored field (markers dropped, nothing trimmed).
std::string fieldValue(int field, std::string_view stored);

// The block compiled into this program.
DefaultsBlock compiledDefaults();

// Finds the block in a program file's bytes (before limit); returns its offset.
std::optional<size_t> findDefaultsBlock(std::string_view fileBytes);
DefaultsBlock parseDefaultsBlock(std::string_view blockBytes);

// Reads the block from the program file at hostPath; the compiled copy when
// the file cannot be read or holds no block.
DefaultsBlock readDefaultsBlock(const std::string& hostPath);

}  // namespace vuex
