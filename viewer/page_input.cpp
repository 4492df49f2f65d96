// The page's records as input events.
#include "viewer/page_input.h"

namespace vuex {

void PageInput::take(PageRecord kind, const PageRecordFields& f, bool motionReports, std::deque<InputEvent>& events) {
  switch (kind) {
    case PageRecord::Key: {
      ConsoleKeyRecord key{f[0] != 0, f[4], f[1], static_cast<char16_t>(f[2]), static_cast<uint32_t>(f[3])};
      for (InputEvent& event : eventsForKey(key)) events.push_back(std::move(event));
      break;
    }
    case PageRecord::Mouse: {
      ConsoleMouseRecord mouse{f[0], f[1], static_cast<uint32_t>(f[2]), static_cast<uint32_t>(f[3]),
                               static_cast<uint32_t>(f[4])};
      for (InputEvent& event : mouse_.decode(mouse, motionReports)) events.push_back(std::move(event));
      break;
    }
    case PageRecord::Resize: {
      InputEvent resize;
      resize.kind = InputEvent::Kind::Resize;
      events.push_back(resize);
      break;
    }
    case PageRecord::None: break;
  }
}

}  // namespace vuex
