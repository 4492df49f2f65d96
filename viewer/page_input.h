// The web page's input records (web/terminal.js queues them as numbers) as
// the viewer's input events: key and mouse records are the Windows console's,
// decoded by its decoders, and a resize is a Resize event. Pure, built on
// every platform, so that tests feed it the page's records directly.
#pragma once

#include <array>
#include <deque>

#include "viewer/terminal.h"
#include "viewer/windows_console_keys.h"

namespace vuex {

// A record as the page gives it: its kind, then five numbers.
//   key:    key down (0/1), virtual key, character (UTF-16 unit), control keys, repeat count
//   mouse:  cell column and row (from 0), buttons, control keys, flags
//   resize: nothing
enum class PageRecord { None = 0, Key = 1, Mouse = 2, Resize = 3 };
using PageRecordFields = std::array<int, 5>;

class PageInput {
 public:
  // The events of one record, appended to events.
  void take(PageRecord kind, const PageRecordFields& fields, bool motionReports, std::deque<InputEvent>& events);

 private:
  ConsoleMouseDecoder mouse_;
};

}  // namespace vuex
