// The keys of moves in time and of watching a run, the same in every live host: keys with Alt
// (the game sees the Alt key, never the key pressed with it), and, while a run is watched and the
// game's keys do nothing, plain keys.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/scan_codes.h"

namespace host {

enum class Control : std::uint8_t {
    Rewind,     // held: time runs backwards
    Mark,       // marks the moment
    Back,       // back to the last mark
    TakeOver,   // the watched run is the player's from here
    Pause,      // the watched run stands still, or goes on
    Slower,     // the watched run at half the speed, down to x1/2
    Faster,     // at twice the speed, up to x8
    SeekBack,   // 10 s back in the watched run
    SeekAhead,  // 10 s ahead
};

struct ControlKey {
    Control control;
    pc::Scan key;           // the key, as the model's key at its place
    bool alt;               // with Alt held
    bool watching;          // only while a run is watched
    std::string_view name;  // as --help and the README write it
    std::string_view help;  // what it does
};

// clang-format off
inline constexpr std::array<ControlKey, 10> kControlKeys{{
    // control, key, with Alt, only watching, name, help
    {Control::Rewind, pc::Scan::Backspace, true, false, "Alt+Backspace",
     "held: time runs backwards (4x, up to a minute); let go to play on from there"},
    {Control::Mark, pc::Scan::M, true, false, "Alt+M", "marks the moment"},
    {Control::Back, pc::Scan::B, true, false, "Alt+B", "back to the mark (as often as liked)"},
    {Control::TakeOver, pc::Scan::T, true, false, "Alt+T", "takes over the watched run"},
    {Control::Pause, pc::Scan::Space, false, true, "Space", "watching: pause or go on"},
    {Control::Slower, pc::Scan::Minus, false, true, "-", "watching: slower (down to x1/2)"},
    {Control::Faster, pc::Scan::Equals, false, true, "=", "watching: faster (up to x8)"},
    {Control::SeekBack, pc::Scan::Left, false, true, "Left", "watching: 10 s back"},
    {Control::SeekAhead, pc::Scan::Right, false, true, "Right", "watching: 10 s ahead"},
    {Control::TakeOver, pc::Scan::Enter, false, true, "Enter", "watching: take over"},
}};
// clang-format on

// The control of the key at the place of the model's `key`, or nothing (then it is the game's).
std::optional<Control> control_of(pc::Scan key, bool alt, bool watching);

// The keys and what they do, a line each ("Alt+M          marks the moment"), for --help and the
// manual page.
std::vector<std::string> controls_help();

}  // namespace host
