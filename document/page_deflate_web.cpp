// Raw deflate each way in the web build, whose builder runs only in the unit
// tests under node: node's own zlib, called synchronously. The page never
// packs; its loader unpacks with the browser's DecompressionStream.
#include <emscripten.h>

#include <string>

#include "document/fatal_error.h"
#include "document/page_deflate.h"

namespace {

// Runs node's zlib over size bytes at data: inflating (into at most limit
// bytes) or deflating. Keeps the result on the JS side and returns its length,
// or -1 for "cut short", -2 for "too large", -3 for damaged data (the message
// kept), -4 when node's zlib is not there.
EM_JS(double, vuexRunZlib, (int inflate, const char* data, double size, double limit), {
  var zlib;
  try {
    zlib = require("zlib");
  } catch (e) {
    return -4;
  }
  var input = Buffer.from(HEAPU8.slice(data, data + size));
  Module.vuexZlibMessage = "";
  Module.vuexZlibConsumed = 0;
  try {
    if (inflate) {
      var result = zlib.inflateRawSync(input, {info : true, maxOutputLength : limit});
      Module.vuexZlibOutput = result.buffer;
      Module.vuexZlibConsumed = result.engine.bytesWritten;
    } else {
      Module.vuexZlibOutput = zlib.deflateRawSync(input, {level : 9});
    }
    return Module.vuexZlibOutput.length;
  } catch (e) {
    if (e.code == "Z_BUF_ERROR") return -1;
    if (e.code == "ERR_BUFFER_TOO_LARGE") return -2;
    Module.vuexZlibMessage = String(e.message);
    return -3;
  }
});

// Copies the kept result to out, and tells how much input inflating took.
EM_JS(double, vuexTakeZlibOutput, (char* out), {
  HEAPU8.set(Module.vuexZlibOutput, out);
  Module.vuexZlibOutput = null;
  return Module.vuexZlibConsumed || 0;
});

EM_JS(int, vuexZlibMessageLength, (), { return lengthBytesUTF8(Module.vuexZlibMessage); });
EM_JS(void, vuexTakeZlibMessage, (char* out, int room), { stringToUTF8(Module.vuexZlibMessage, out, room); });

// The kept output of a run that gave length bytes, and the input it took.
std::string takeOutput(double length, size_t* consumed) {
  std::string out(static_cast<size_t>(length), '\0');
  double taken = vuexTakeZlibOutput(out.data());
  if (consumed) *consumed = static_cast<size_t>(taken);
  return out;
}

std::string takeMessage() {
  std::string message(static_cast<size_t>(vuexZlibMessageLength()) + 1, '\0');
  vuexTakeZlibMessage(message.data(), static_cast<int>(message.size()));
  message.pop_back();
  return message;
}

}  // namespace

namespace vuex {

std::string deflated(std::string_view bytes) {
  double length = vuexRunZlib(0, bytes.data(), static_cast<double>(bytes.size()), 0);
  if (length < 0) throw FatalError("the compression failed: this build has no zlib to call");
  return takeOutput(length, nullptr);
}

Inflated inflated(std::string_view data, size_t limit) {
  Inflated result;
  double length = vuexRunZlib(1, data.data(), static_cast<double>(data.size()), static_cast<double>(limit));
  if (length == -4) throw FatalError("the decompression failed: this build has no zlib to call");
  if (length == -1) result.status = Inflated::Status::cutShort;
  else if (length == -2) result.status = Inflated::Status::tooLarge;
  else if (length == -3) {
    result.status = Inflated::Status::damaged;
    result.message = takeMessage();
  } else {
    result.bytes = takeOutput(length, &result.consumed);
  }
  return result;
}

}  // namespace vuex
