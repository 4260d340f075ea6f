// The paddle game as the hosts, the desktop, the pages, the tests and the benchmark know it.
#pragma once

#include <array>
#include <string_view>

#include "host/base/description.h"
#include "rampartsmash/tables.h"

namespace rampartsmash {

inline constexpr std::array<std::string_view, 4> kKeys{
    "1-6 choose from the main menu, 1-3 the challenge; any key but R serves the ball",
    "Ins held moves the paddle right, Caps Lock held moves it left",
    "during play the paddle's routine empties the keyboard every frame: another key quits "
    "only when it comes in the frame in which the ball meets something",
    "at GAME OVER N starts a new game, Esc quits",
};

// The arrow keys move the paddle as the keys the game reads do.
inline constexpr std::array<host::KeyAlias, 2> kKeyAliases{{
    // key the player presses, key the game gets
    {pc::Scan::Right, pc::Scan::Ins},
    {pc::Scan::Left, pc::Scan::CapsLock},
}};

inline constexpr auto kTouch = std::to_array<host::TouchButton>({
    // label, what it presses, pad, row in the pad
    {"\u25c0 hold", "CapsLock", host::TouchPad::move, 0},
    {"hold \u25b6", "Ins", host::TouchPad::move, 0},
    {"1", "1", host::TouchPad::act, 0},
    {"2", "2", host::TouchPad::act, 0},
    {"3", "3", host::TouchPad::act, 0},
    {"4", "4", host::TouchPad::act, 1},
    {"5", "5", host::TouchPad::act, 1},
    {"6", "6", host::TouchPad::act, 1},
    {"Esc", "Esc", host::TouchPad::act, 2},
    {"N", "N", host::TouchPad::act, 2},
    {"Serve", "Space", host::TouchPad::act, 3},
});

inline constexpr host::Description kDescription{
    .name = "rampartsmash",
    .title = host::trimmed(kTitleLine),  // as people write it too
    .screen_title = host::trimmed(kTitleLine),
    .summary = "Knock four walls of bricks down with ball and paddle.",
    .about =
        "A paddle game. Keep the ball in play and knock the bricks out of four walls with five "
        "balls, at the challenge level Player, Expert or Master.",
    .keys = kKeys,
    .key_aliases = kKeyAliases,
    // The main menu's last line: the menu is complete.
    .title_prompt = menu_items.back().text.substr(3),
    // The wall, the ball and the paddle of the first game, just after the serve.
    .icon = {.script = "press 1\nwaitfor \"3 - Master\"\nwait 200ms\npress 1\nwaitfor \"Press a "
                       "key\"\nwait 200ms\npress X\nwait 900ms\n",
             .x = 210,
             .y = 42,
             .lines = 90},
    .touch = kTouch,
    // Its menu's pages and the serve say "Press a key"; any key but R serves.
    .tap = {.prompt = "Press a key", .press = "Space"},
};

}  // namespace rampartsmash
