// The web page: the terminal of web/terminal.js. The page draws the cells it
// is given into its canvas with the code page 437 font and the VGA palette
// handed to it here, and queues its keys and mouse as the Windows console's
// records, which the console's own decoders read here. Waiting for input
// awaits a promise (the program's stack is suspended meanwhile, so an idle
// page runs nothing); a long computation that polls for input lets the page
// run its tasks now and then, so that it stays responsive and sees keys.
#include <emscripten.h>

#include <array>
#include <cmath>
#include <ctime>
#include <deque>
#include <vector>

#include "viewer/cp437.h"
#include "viewer/cp437_font.h"
#include "viewer/host_terminal.h"
#include "viewer/page_input.h"
#include "viewer/plain_screen.h"
#include "viewer/terminal_palette.h"

// clang-format off
EM_JS(void, vuexTerminalStart, (const uint8_t* font, const uint32_t* unicode, const uint32_t* palette), {
  VuexTerminal.start(HEAPU8.slice(font, font + 256 * 16), HEAPU32.slice(unicode >> 2, (unicode >> 2) + 256),
                     HEAPU32.slice(palette >> 2, (palette >> 2) + 16));
});
EM_JS(void, vuexTerminalPresent, (int rows, const uint8_t* cells, const uint8_t* glyphs, int glyphCount), {
  const overrides = new Map();
  for (let i = 0; i < glyphCount; ++i) {
    const at = glyphs + i * 17;
    overrides.set(HEAPU8[at], HEAPU8.slice(at + 1, at + 17));
  }
  VuexTerminal.present(rows, HEAPU8.slice(cells, cells + rows * 160), overrides);
});
EM_JS(int, vuexTerminalTakeRecord, (int* fields), {
  const record = VuexTerminal.takeRecord();
  if (!record) return 0;
  for (let i = 1; i < record.length; ++i) HEAP32[(fields >> 2) + i - 1] = record[i];
  return record[0];
});
EM_ASYNC_JS(int, vuexTerminalWait, (int timeoutMs), { return await VuexTerminal.waitForInput(timeoutMs); });
EM_ASYNC_JS(void, vuexTerminalYield, (), { await VuexTerminal.yieldNow(); });
EM_JS(int, vuexTerminalDueToYield, (), { return VuexTerminal.dueToYield() ? 1 : 0; });
EM_JS(void, vuexTerminalSetMotion, (int on), { VuexTerminal.setMotion(on !== 0); });
EM_JS(int, vuexTerminalRows, (), { return VuexTerminal.availableRows(); });
EM_JS(void, vuexTerminalBeep, (), { VuexTerminal.beep(); });
EM_JS(void, vuexTerminalStopInput, (), { VuexTerminal.stopInput(); });
// clang-format on

namespace vuex {
namespace {

class WebTerminal : public Terminal {
 public:
  WebTerminal() { startPage(); }
  // The program is done: the page's keys are the browser's again, whatever was last shown.
  ~WebTerminal() override { vuexTerminalStopInput(); }
  WebTerminal(const WebTerminal&) = delete;
  WebTerminal& operator=(const WebTerminal&) = delete;

  void writePlain(std::string_view cp437Text) override {
    plain_.write(cp437Text);
    show(plain_.screen());
  }
  void redefinedGlyphs(const std::map<uint8_t, GlyphBitmap>& glyphOverrides) override {
    plain_.setGlyphs(glyphOverrides);
  }
  void enterFullScreen() override { fullScreen_ = true; }
  void present(const ScreenBuffer& screen) override {
    if (fullScreen_ && !left_) show(screen);
  }
  std::optional<InputEvent> nextEvent(int timeoutMs) override;
  bool inputPending(int timeoutMs) override;
  bool hasMouse() override { return true; }
  void setMotionReports(bool on) override {
    motion_ = on;
    vuexTerminalSetMotion(on ? 1 : 0);
  }
  void beep() override { vuexTerminalBeep(); }
  double monotonicSeconds() override { return emscripten_get_now() / 1000; }
  double secondsSinceMidnight() override;
  int availableRows() override { return vuexTerminalRows(); }
  // The web start refuses the shell before it gets here; this says why if it does.
  void runShell() override {}
  std::string shellFailure() override { return "Cannot start a shell in a web page"; }
  void leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) override;

 private:
  void startPage();
  void show(const ScreenBuffer& screen);
  void takeRecords();
  bool pollPage();

  PlainScreen plain_;
  bool fullScreen_ = false;
  bool left_ = false;
  bool motion_ = false;
  PageInput input_;
  std::deque<InputEvent> queue_;
  std::map<uint8_t, GlyphBitmap> shownGlyphs_;
  std::vector<uint8_t> glyphBytes_;  // shownGlyphs_ as the page takes them: code, then 16 rows
};

// The page gets the font, the Unicode glyph of every byte and the palette
// from the program's own tables, so that it shows what the other builds show.
void WebTerminal::startPage() {
  std::array<uint32_t, 256> unicode{};
  for (int b = 0; b < 256; ++b) unicode[b] = cp437ToUnicode(static_cast<uint8_t>(b));
  std::array<uint32_t, 16> palette{};
  for (int c = 0; c < 16; ++c) palette[c] = vgaColor(c);
  vuexTerminalStart(kCp437Font[0].data(), unicode.data(), palette.data());
}

void WebTerminal::show(const ScreenBuffer& screen) {
  if (screen.glyphOverrides != shownGlyphs_) {
    shownGlyphs_ = screen.glyphOverrides;
    glyphBytes_.clear();
    for (const auto& [code, bitmap] : shownGlyphs_) {
      glyphBytes_.push_back(code);
      glyphBytes_.insert(glyphBytes_.end(), bitmap.begin(), bitmap.end());
    }
  }
  static_assert(sizeof(Cell) == 2, "the page reads cells as character and attribute bytes");
  vuexTerminalPresent(screen.rows, reinterpret_cast<const uint8_t*>(screen.cells.data()), glyphBytes_.data(),
                      static_cast<int>(shownGlyphs_.size()));
}

// The page's records as events.
void WebTerminal::takeRecords() {
  PageRecordFields fields{};
  while (int kind = vuexTerminalTakeRecord(fields.data()))
    input_.take(static_cast<PageRecord>(kind), fields, motion_, queue_);
}

// A poll: the records come in, after a turn of the page's own when the
// program has computed for a while without waiting. True when an event waits.
bool WebTerminal::pollPage() {
  if (queue_.empty() && vuexTerminalDueToYield()) vuexTerminalYield();
  takeRecords();
  return !queue_.empty();
}

// Waits on the page until an event comes or timeoutMs pass; records that
// decode to no event (key releases, lone modifiers) wait on.
std::optional<InputEvent> WebTerminal::nextEvent(int timeoutMs) {
  double deadline = timeoutMs < 0 ? -1 : monotonicSeconds() * 1000 + timeoutMs;
  while (!pollPage()) {
    int wait = -1;
    if (deadline >= 0) {
      double remaining = deadline - monotonicSeconds() * 1000;
      if (remaining <= 0) return std::nullopt;
      wait = static_cast<int>(std::ceil(remaining));
    }
    vuexTerminalWait(wait);
  }
  InputEvent event = queue_.front();
  queue_.pop_front();
  return event;
}

bool WebTerminal::inputPending(int timeoutMs) {
  double deadline = monotonicSeconds() * 1000 + std::max(timeoutMs, 0);
  while (!pollPage()) {
    double remaining = deadline - monotonicSeconds() * 1000;
    if (remaining <= 0) return false;
    vuexTerminalWait(static_cast<int>(std::ceil(remaining)));
  }
  return true;
}

double WebTerminal::secondsSinceMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  int hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + hundredths / 100.0;
}

// The final page stays on show and the page's input goes back to the
// browser; plain lines written after it go on below the cursor.
void WebTerminal::leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) {
  if (left_) return;
  left_ = true;
  if (fullScreen_) {
    show(screen);
    plain_.continueFrom(screen, cursorRow, cursorCol);
  }
  vuexTerminalStopInput();
}

}  // namespace

std::unique_ptr<Terminal> makeHostTerminal() { return std::make_unique<WebTerminal>(); }

// A page has no signals for failed writes.
void takeWriteSignalsAsErrors() {}

}  // namespace vuex
