// The document on view: where each line ends in the source file, and the
// document's own fields. The text itself is never held whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vuex {

constexpr int kMaxLines = 16000;

// Entry k is the file offset of the line feed that ends line k; entry 0 is
// textBase - 1. At most 16000 lines.
struct LineIndex {
  std::vector<int32_t> entries = std::vector<int32_t>(kMaxLines + 1, 0);
  int32_t& operator[](int k) { return entries[k]; }
  int32_t operator[](int k) const { return entries[k]; }
};

// The open source file: the program's own file, read with a seek before every read.
class SourceFile {
 public:
  SourceFile() = default;
  ~SourceFile() { close(); }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  bool open(const std::string& hostPath);
  void close();
  bool isOpen() const { return file_ != nullptr; }
  int64_t size() const { return size_; }
  // Reads up to count bytes at offset; fewer at the end of the file.
  std::string readAt(int64_t offset, int64_t count) const;
  // Reads up to count bytes at offset into out; returns how many were read.
  size_t readAt(int64_t offset, char* out, size_t count) const;

 private:
  std::FILE* file_ = nullptr;
  int64_t size_ = 0;
};

struct DocumentState {
  std::string title;     // shown in a 29-wide field of the status line
  std::string dateText;  // shown in a 14-wide field
  int32_t textBase = 0;  // offset of the first text byte
  int lineCount = 0;     // 0 to 16000
  int32_t longestLine = 0;
  SourceFile source;
};

// Valid for 1 <= k <= lineCount.
inline int32_t lineStart(const LineIndex& index, int k) { return index[k - 1] + 1; }
inline int32_t lineLength(const LineIndex& index, int k) { return index[k] - index[k - 1] - 2; }
std::string lineText(const LineIndex& index, const DocumentState& document, int k);

}  // namespace vuex
