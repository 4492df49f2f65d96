// Raw deflate data (RFC 1951) each way: the compressed layer of a web page's
// payload, inside the gzip member that document/program_page.cpp frames. It
// is zlib's on Linux and Windows (page_deflate.cpp), which only the builder
// links; node's zlib in the web build's unit tests, which run under node
// (page_deflate_web.cpp). The page itself never packs: the browser unpacks it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vuex {

// The bytes deflated at the best compression, with no header or trailer.
std::string deflated(std::string_view bytes);

// What inflating deflate data gave: the bytes and how much of the input the
// data took when it ended; else how it failed.
struct Inflated {
  enum class Status { ended, cutShort, damaged, tooLarge };
  Status status = Status::ended;
  std::string bytes;
  size_t consumed = 0;
  std::string message;  // for damaged data: what is wrong, as zlib words it
};
// Inflates the deflate data at the start of data, into at most limit bytes.
Inflated inflated(std::string_view data, size_t limit);

}  // namespace vuex
