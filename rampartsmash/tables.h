// Fixed data of the paddle game: tones, brick rows, challenge levels and the screens' texts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rampartsmash {

// Frequency in Hz: G, B, D, F and the G an octave above (a dominant-seventh arpeggio).
inline constexpr std::array<int, 5> note_table{784, 988, 1175, 1397, 1568};

struct BrickRow {
    int top;     // y of the row's top pixel line
    int colour;  // colour of the bricks' centres
};

// Indexed by row: 0 is the bottom row (the cheapest), 3 the top row.
inline constexpr std::array<BrickRow, 4> brick_rows{{
    // top, colour
    {39, 14},
    {34, 13},
    {29, 12},
    {24, 11},
}};

inline constexpr int kBricksPerRow = 17;
inline constexpr int kBrickCount = 4 * kBricksPerRow;

struct Level {
    char key;               // key pressed at "Challenge ?"
    std::string_view name;  // shown after "READY "
    int phase_mod;          // frames per extra-row cycle
    int bar_colour;         // colour of the level bar in the status line
};

// Indexed by level_number - 1.
inline constexpr std::array<Level, 3> levels{{
    // key, name, phase_mod, bar_colour
    {'1', "Player", 1, 6},
    {'2', "Expert", 3, 7},
    {'3', "Master", 2, 14},
}};

struct MenuItem {
    char key;               // the digit on the key cap
    std::string_view text;  // typed right after the digit
};

// The main menu's title line, also the game's title in its description.
inline constexpr std::string_view kTitleLine = "   Rampart Smash";

// The main menu; item 5 shows one of two sound labels.
inline constexpr std::array<MenuItem, 6> menu_items{{
    // key, text
    {'1', " - Start game"},
    {'2', " - Instructions"},
    {'3', " - Color test"},
    {'4', " - Adjust display"},
    {'5', " - Turn off sound"},
    {'6', " - Comments, etc."},
}};
inline constexpr std::string_view kSoundOnLabel = " - Turn on sound";

// The adjust display screen's items.
inline constexpr std::array<MenuItem, 5> adjust_items{{
    // key, text
    {'1', " - shift left"},
    {'2', " - shift right"},
    {'3', " - shift up"},
    {'4', " - shift down"},
    {'5', " - main menu"},
}};

// Colour chart lines: colour i on the left, colour i + 8 on the right.
inline constexpr std::array<std::string_view, 8> color_chart_lines{
    // names of colour i and i + 8
    "Black    Grey....", "Blue.    Lt Blue.", "Green    Lt Green", "Cyan.    Lt Cyan.",
    "Red..    Pink....", "Magen    Lt Magen", "Brown    Yellow..", "White    Hi White",
};

struct TextLine {
    int row;                // text row
    int column;             // text column of the line's first character
    std::string_view text;  // typed from there
};

// Where comments and submissions go: a name of 11 characters, a street of 13, a city and
// state of 15 and a postal code of 5.
inline constexpr std::array<TextLine, 4> publisher_lines{{
    // row, column, text
    {13, 8, "Paddle Team"},
    {15, 8, "7 Paddle Road"},
    {17, 8, "Bounce Town, ZZ"},
    {19, 28, "00000"},
}};

inline constexpr std::string_view kMonochromeMessage =
    "** Sorry, this game requires the color/graphics adapter. **\r\n";

}  // namespace rampartsmash
