// The builder's atomic file: its buffering, the same on every platform
// (tools/pack_files*.cpp open, write and commit it on each host).
#include "tools/pack_files.h"

namespace vuex::pack {

void AtomicFile::write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBuffer) flush();
  if (bytes.size() >= kBuffer) writeAll(bytes);
  else buffer_ += bytes;
}

void AtomicFile::flush() {
  writeAll(buffer_);
  buffer_.clear();
}

}  // namespace vuex::pack
