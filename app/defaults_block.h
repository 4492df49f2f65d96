// The built-in defaults block: four marked, fixed-width fields stored in the
// program file and read from the file's bytes at run time, so that a patched
// file takes effect at the next start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/program_file.h"

namespace vuex {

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

// The four fields of a block's bytes (findDefaultsBlock finds the block).
DefaultsBlock parseDefaultsBlock(std::string_view blockBytes, size_t gap = kDefaultsFieldGap);

// Where this program's own block stands, as its program file's headers count
// addresses (see imageFileOffset).
uint64_t compiledDefaultsAddress();

// Reads the block from the program file at hostPath: at the offset where the
// file's headers put the image address blockAddress, when the block's
// markers stand there; else the first block in the image. The compiled copy
// when the file cannot be read or holds no block.
DefaultsBlock readDefaultsBlock(const std::string& hostPath, uint64_t blockAddress = compiledDefaultsAddress());

}  // namespace vuex
