// What a game says of itself, stated once beside its code: the hosts, --help, the desktop files,
// the pages, the tests and the benchmark all take it from here (--describe prints it as JSON).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/scan_codes.h"

namespace host {

// A key of the player's keyboard that also acts as another key of the game's, held or pressed.
struct KeyAlias {
    pc::Scan key;      // the key as the keyboard sends it
    pc::Scan acts_as;  // the key the game gets
};

// The program's icon: a square of its own picture once its figures are drawn.
struct IconSource {
    std::string_view script;  // input script from the title picture to the moment the figures stand
    int x = 0, y = 0;         // the square's top-left corner in the native picture
    int lines = 0;            // its height in scan lines; its width makes it square on the monitor
};

// Where a page's touch button goes: the directions left of the picture on a screen wider than high
// and the others right of it; both under it on a screen higher than wide.
enum class TouchPad { move, act };

// A button beside or under a page's picture, held as long as a finger is on it.
struct TouchButton {
    std::string_view label;  // on the button
    std::string_view press;  // a script key name, held; or "type:TEXT", which types TEXT
    TouchPad pad = TouchPad::act;
    int row = 0;  // the row of buttons it sits in within its pad, from the top
};

// A finger on a page's picture presses `press` (a script key name) while the screen shows `prompt`,
// the game asking for any key.
struct AnyKeyTap {
    std::string_view prompt;
    std::string_view press;
};

struct Description {
    std::string_view name = {};          // "boxhops": the program, its folder
    std::string_view title = {};         // "Box-Hops": as people write it (window, desktop, picker)
    std::string_view screen_title = {};  // "B O X  -  H O P S": as its title screen shows it
    std::string_view summary = {};       // one line: what the game is about
    std::string_view about = {};         // what the game is and how it is played, a paragraph
    std::span<const std::string_view> keys = {};  // one line per group of keys
    // Applied by every host to the player's keys (not to a script's, which name the game's keys).
    std::span<const KeyAlias> key_aliases = {};
    std::string_view title_prompt = {};  // the text the title picture shows once it is complete
    IconSource icon = {};
    std::span<const TouchButton> touch = {};
    AnyKeyTap tap = {};
};

// The input script from power-on to the complete title picture.
std::string title_script(const Description& d);
// The input script from power-on to the icon's picture.
std::string icon_script(const Description& d);
// The key lines with the aliases after them, each a sentence-like phrase.
std::vector<std::string> key_lines(const Description& d);
// The description as a JSON object (what --describe prints).
std::string description_json(const Description& d);

// `text` without the blanks at either end: the game's own padded screen lines as plain text.
constexpr std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace host
