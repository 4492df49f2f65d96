// The builder's atomic file: its buffering and the whole-file write, the same
// on every platform (tools/atomic_file.cpp and atomic_file_windows.cpp open,
// write and commit it on each host).
#include "tools/atomic_file.h"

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

void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  AtomicFile file(path);
  file.write(bytes);
  file.commit(mode);
}

}  // namespace vuex::pack
