// The terminfo capabilities and private modes of the POSIX terminal layer.
#include "viewer/terminal_sequences.h"

#include <array>
#include <cstring>

// ncurses last: its macros would clash with the standard headers.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace vuex {
namespace {

struct CapabilityName {
  Capability cap;
  const char* name;
};
// In the order of the enum: capability() indexes it.
constexpr std::array<CapabilityName, 18> kCapabilities = {{
    {Capability::CursorAddress, "cup"},
    {Capability::DeleteLine, "dl1"},
    {Capability::InsertLine, "il1"},
    {Capability::SetForeground, "setaf"},
    {Capability::SetBackground, "setab"},
    {Capability::PlainAttributes, "sgr0"},
    {Capability::Bold, "bold"},
    {Capability::Blink, "blink"},
    {Capability::Reverse, "rev"},
    {Capability::LineDrawingPairs, "acsc"},
    {Capability::EnterLineDrawing, "smacs"},
    {Capability::ExitLineDrawing, "rmacs"},
    {Capability::EraseLineEnd, "el"},
    {Capability::NormalCursor, "cnorm"},
    {Capability::EnterAltScreen, "smcup"},
    {Capability::ExitAltScreen, "rmcup"},
    {Capability::MouseKey, "kmous"},
    {Capability::KeypadOff, "rmkx"},
}};
constexpr bool inEnumOrder() {
  for (size_t i = 0; i < kCapabilities.size(); ++i)
    if (static_cast<size_t>(kCapabilities[i].cap) != i) return false;
  return true;
}
static_assert(inEnumOrder(), "kCapabilities follows the order of Capability");

constexpr const char* kFlagNames[] = {"bce", "RGB"};

// The control sequence introducer, and the cursor save and restore of DEC terminals.
constexpr const char* kCsi = "\033[";
constexpr const char* kSaveCursor = "\0337";
constexpr const char* kRestoreCursor = "\0338";
constexpr char kScrollRegion = 'r';  // CSI r: the scroll region, the whole screen without numbers

bool validString(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0'; }

std::string* g_tputsOut = nullptr;
int appendToTputsOut(int c) {
  g_tputsOut->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

char* capabilityNamed(const char* terminfoName) {
  char* s = tigetstr(const_cast<char*>(terminfoName));
  return validString(s) ? s : nullptr;
}

char* capability(Capability cap) { return capabilityNamed(kCapabilities[static_cast<size_t>(cap)].name); }

bool hasFlag(CapabilityFlag flag) { return tigetflag(const_cast<char*>(kFlagNames[static_cast<size_t>(flag)])) > 0; }

std::string padded(const char* terminfoString) {
  std::string out;
  if (!terminfoString) return out;
  g_tputsOut = &out;
  tputs(terminfoString, 1, appendToTputsOut);
  g_tputsOut = nullptr;
  return out;
}

std::string capabilityOutput(Capability cap) { return padded(capability(cap)); }

std::string capabilityWith(Capability cap, int number) {
  const char* s = capability(cap);
  return s ? padded(tiparm(s, number)) : std::string();
}

std::string moveTo(int row0, int col0) {
  const char* cup = capability(Capability::CursorAddress);
  if (!cup) return {};
  return padded(tiparm(cup, row0, col0));
}

std::string privateModes(ModeAction action, std::initializer_list<PrivateMode> modes) {
  std::string out = std::string(kCsi) + "?";
  const char* separator = "";
  for (PrivateMode mode : modes) {
    out += separator + std::to_string(static_cast<int>(mode));
    separator = ";";
  }
  out.push_back(static_cast<char>(action));
  return out;
}

std::string mouseReportsOff() {
  std::string out;
  for (PrivateMode mode : {PrivateMode::MouseMotion, PrivateMode::MouseDrags, PrivateMode::MousePresses,
                           PrivateMode::MouseSgrReports})
    out += privateModes(ModeAction::Reset, {mode});
  return out;
}

std::string escapeBeforeAltOn() {
  return privateModes(ModeAction::Save, {PrivateMode::MetaSendsEscape, PrivateMode::AltSendsEscape}) +
         privateModes(ModeAction::Set, {PrivateMode::MetaSendsEscape, PrivateMode::AltSendsEscape});
}

std::string escapeBeforeAltOff() {
  return privateModes(ModeAction::Restore, {PrivateMode::MetaSendsEscape, PrivateMode::AltSendsEscape});
}

std::string wholeScrollRegion() { return std::string(kSaveCursor) + kCsi + kScrollRegion + kRestoreCursor; }

bool startsWithCsi(const char* terminfoString) {
  return terminfoString && std::strncmp(terminfoString, kCsi, std::strlen(kCsi)) == 0;
}

}  // namespace vuex
