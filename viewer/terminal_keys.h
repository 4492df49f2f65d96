// Terminal keys: the tables from terminfo key capabilities and escape
// sequences to keys, and the wheel; pcCommand (viewer/pc_keys.h) gives their PC codes.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "viewer/pc_keys.h"
#include "viewer/terminal.h"

namespace vuex {

// The key an escape sequence stands for: xterm's CSI and SS3 keys with any
// modifier parameter, rxvt's and the Linux console's forms, the keypad in
// application mode. None for sequences that are no key known here.
std::optional<KeyValue> keyValueForSequence(std::string_view sequence);

// A terminfo key capability ("kf1", "khome", "kLFT5", ...) and its key.
struct CapabilityKey {
  std::string_view capability;
  KeyValue key;
};
// Every capability the terminal looks up, function keys with their Shift,
// Ctrl and Alt variants included.
std::span<const CapabilityKey> capabilityKeys();
std::optional<int> keyForCapability(std::string_view capability);

// Escape sequences that follow no general rule (the keypad in application
// mode, the Linux console's F1-F5), and their keys.
struct SequenceKey {
  std::string_view sequence;
  KeyValue key;
};
std::span<const SequenceKey> sequenceKeys();
// The PC command code of an escape sequence (keyValueForSequence, then
// pcCommand); none when it is no key or one the PC has no code for.
std::optional<int> keyForSequence(std::string_view sequence);

// What one mouse report becomes.
enum class MouseAction { LeftPress, RightPress, WheelUp, WheelDown, Motion, Other };
constexpr int kWheelLines = 3;
// Events for one report at (row, col), both from 1. Motion gives an event
// only while motion reports are on; a wheel step gives kWheelLines keys, all
// but the first marked as of the same notch.
std::vector<InputEvent> eventsForMouse(MouseAction action, int row, int col, bool motionReports);

}  // namespace vuex
