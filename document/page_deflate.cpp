// Raw deflate each way with zlib.
#include "document/page_deflate.h"

#include <zlib.h>

#include <algorithm>

#include "document/fatal_error.h"

namespace vuex {
namespace {

// zlib counts its buffers in unsigned ints: larger ones go in pieces.
constexpr size_t kZlibPiece = size_t{1} << 30;
constexpr int kRawDeflate = -15;  // the largest window, no zlib or gzip wrapper

Bytef* input(std::string_view bytes, size_t at) {
  return reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + at));
}

}  // namespace

std::string deflated(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawDeflate, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw FatalError("cannot start the compression");
  std::string out(deflateBound(&stream, static_cast<uLong>(std::min(bytes.size(), kZlibPiece))) + 64, '\0');
  size_t done = 0, consumed = 0;
  int status = Z_OK;
  while (status == Z_OK || status == Z_BUF_ERROR) {
    if (done == out.size()) out.resize(out.size() + out.size() / 2 + 1024);
    size_t piece = std::min(bytes.size() - consumed, kZlibPiece);
    stream.next_in = input(bytes, consumed);
    stream.avail_in = static_cast<uInt>(piece);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
    stream.avail_out = static_cast<uInt>(std::min(out.size() - done, kZlibPiece));
    size_t room = stream.avail_out;
    status = deflate(&stream, consumed + piece == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
    done += room - stream.avail_out;
    consumed += piece - stream.avail_in;
  }
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw FatalError("the compression failed");
  out.resize(done);
  return out;
}

Inflated inflated(std::string_view data, size_t limit) {
  z_stream stream{};
  if (inflateInit2(&stream, kRawDeflate) != Z_OK) throw FatalError("cannot start the decompression");
  Inflated result;
  std::string& out = result.bytes;
  out.resize(std::min({data.size() * 4 + 1024, kZlibPiece, limit}));
  size_t done = 0, consumed = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    if (done == out.size()) {
      if (out.size() >= limit) break;
      out.resize(std::min(out.size() * 2, limit));
    }
    size_t piece = std::min(data.size() - consumed, kZlibPiece);
    stream.next_in = input(data, consumed);
    stream.avail_in = static_cast<uInt>(piece);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
    stream.avail_out = static_cast<uInt>(std::min(out.size() - done, kZlibPiece));
    size_t room = stream.avail_out;
    status = inflate(&stream, Z_NO_FLUSH);
    done += room - stream.avail_out;
    consumed += piece - stream.avail_in;
    // No progress with input still to give (a piece at a time): go on.
    if (status == Z_BUF_ERROR && consumed < data.size()) status = Z_OK;
  }
  if (status == Z_DATA_ERROR) result.message = stream.msg ? stream.msg : "invalid data";
  inflateEnd(&stream);
  out.resize(done);
  result.consumed = consumed;
  if (status == Z_STREAM_END) result.status = Inflated::Status::ended;
  else if (status == Z_OK) result.status = Inflated::Status::tooLarge;
  else if (status == Z_BUF_ERROR) result.status = Inflated::Status::cutShort;
  else if (status == Z_MEM_ERROR) throw FatalError("out of memory for the decompression");
  else result.status = Inflated::Status::damaged;
  return result;
}

}  // namespace vuex
