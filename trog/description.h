// The climbing game as the hosts, the desktop, the pages, the tests and the benchmark know it.
#pragma once

#include <array>
#include <string_view>

#include "host/base/description.h"
#include "trog/title.h"

namespace trog {

inline constexpr std::array<std::string_view, 5> kKeys{
    "cursor keys walk and climb, F1 jumps",
    "F3 sound on/off; F5 black, F7 grey, F9 white background",
    "or joystick A and its button (on a page, a gamepad)",
    "the set-up questions are answered by typing",
    "answered yes without a joystick, the game waits for its button: plug one in, or end the "
    "game (close its window) and start again answering no",
};

inline constexpr auto kTouch = std::to_array<host::TouchButton>({
    // label, what it presses, pad, row in the pad
    {"\u2191", "Up", host::TouchPad::move, 0},
    {"Jump", "F1", host::TouchPad::act, 0},
    {"Sound", "F3", host::TouchPad::act, 0},
    {"\u2190", "Left", host::TouchPad::move, 1},
    {"\u2193", "Down", host::TouchPad::move, 1},
    {"\u2192", "Right", host::TouchPad::move, 1},
    {"1", "1", host::TouchPad::act, 1},
    {"2", "2", host::TouchPad::act, 1},
    {"3", "3", host::TouchPad::act, 1},
    {"4", "4", host::TouchPad::act, 2},
    {"5", "5", host::TouchPad::act, 2},
    {"yes", "type:yes", host::TouchPad::act, 3},
    {"no", "type:no", host::TouchPad::act, 3},
    {"Enter", "Enter", host::TouchPad::act, 4},
});

inline constexpr host::Description kDescription{
    .name = "trog",
    .title = host::trimmed(kTitleLine),  // as people write it too
    .screen_title = host::trimmed(kTitleLine),
    .summary = "Climb the girders past the ape's barrels, rescue the lady and carry her home.",
    .about =
        "A climbing game on four sloping girders joined by ladders. In stage 1 you climb to the "
        "lady at the top while an ape rolls barrels down at you; barrels that reach the oil drum "
        "become fire balls. In stage 2 you carry her back down to the cottage, jumping the holes "
        "the ape punched into the girders. One hit or fall ends the game.",
    .keys = kKeys,
    .title_prompt = host::trimmed(kTitlePromptLine),
    // The ape, among the figures of the title picture.
    .icon = {.script = "", .x = 126, .y = 90, .lines = 36},
    .touch = kTouch,
    .tap = {.prompt = "PRESS ANY KEY", .press = "Space"},
};

}  // namespace trog
