// Reads the text that is visible in a picture, by matching cells against the machine's font.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/renderer.h"

namespace host {

// A cell that holds no character of the font reads as this.
inline constexpr char kUnreadable = '\x01';

// Every row of cells in which text can stand, each as a string: a blank cell is ' '. A cell holds
// character c when the pixels set in c's glyph share one colour and every other pixel has another
// colour. Cells lie on the 8-pixel grid of 320x200 and 640x200 pictures; a 640x200 picture made
// only of 4x2 blocks is the 160x100 half-block screen, whose 8x8 characters lie on a 4-pixel grid.
std::vector<std::string> read_screen_text(const pc::Picture& p);

// True when `text` occurs within one of the rows.
bool rows_contain(const std::vector<std::string>& rows, std::string_view text);

}  // namespace host
