// The open source file, read with a seek before every read, and the text of
// one line through the line index.
#include "document/line_index.h"

#include "document/host_file.h"

namespace vuex {

bool SourceFile::open(const std::string& hostPath) {
  close();
  file_ = openHostFileForReading(hostPath);  // not inherited by a shell or the spooler
  if (file_ == nullptr) return false;
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    close();
    return false;
  }
  long end = std::ftell(file_);
  size_ = end < 0 ? 0 : end;
  return true;
}

void SourceFile::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  size_ = 0;
}

std::string SourceFile::readAt(int64_t offset, int64_t count) const {
  if (file_ == nullptr || offset < 0 || count <= 0 || offset >= size_) return {};
  if (count > size_ - offset) count = size_ - offset;
  std::string bytes(static_cast<size_t>(count), '\0');
  bytes.resize(readAt(offset, bytes.data(), bytes.size()));
  return bytes;
}

size_t SourceFile::readAt(int64_t offset, char* out, size_t count) const {
  if (file_ == nullptr || offset < 0 || count == 0 || offset >= size_) return 0;
  if (count > static_cast<uint64_t>(size_ - offset)) count = static_cast<size_t>(size_ - offset);
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return 0;
  return std::fread(out, 1, count, file_);
}

std::string lineText(const LineIndex& index, const DocumentState& document, int k) {
  int32_t length = lineLength(index, k);
  if (length <= 0) return {};
  return document.source.readAt(lineStart(index, k), length);
}

}  // namespace vuex
