// The builder's output files: written beside their final path and put in
// place once whole, so that a failed write leaves nothing half-written. The
// buffering is shared (tools/atomic_file_common.cpp); opening, writing and
// committing are the host's (atomic_file.cpp, atomic_file_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vuex::pack {

// A file written beside its final path and put in its place once complete;
// dropped when it is destroyed uncommitted. On POSIX a FIFO or a character
// device is written into as it is (the temporary path stays empty), and a
// directory, a block device or a socket is refused. Throws PackError.
class AtomicFile {
 public:
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Buffers small pieces; large ones go out at once.
  void write(std::string_view bytes);
  void commit(unsigned mode);

 private:
  static constexpr size_t kBuffer = 1 << 20;
  [[noreturn]] void fail();
  void flush();
  void writeAll(std::string_view bytes);

  std::string path_;
  std::string directory_;
  std::string temporary_;
  std::string buffer_;
  intptr_t handle_ = -1;  // the host's descriptor or handle of the temporary file
  bool committed_ = false;
};

// Writes bytes to path whole: a temporary file beside path, synced and
// renamed over it, so that path is never left half-written (a FIFO or a
// character device is written into instead, as AtomicFile says).
void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode);

}  // namespace vuex::pack
