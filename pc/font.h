// The machine's 8x8 character font: our own glyphs for 32-126 and the right-half block 222.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

using Glyph = std::array<std::uint8_t, 8>;  // row 0 on top; bit 7 is the leftmost column

// Glyph of character c; characters without a drawn glyph are blank.
const Glyph& glyph(std::uint8_t c);

// Where the font sits in the ROM of the model: characters 0-127 from F000:FA6E, eight bytes each.
inline constexpr std::uint16_t kFontSegment = 0xF000;
inline constexpr std::uint16_t kFontOffset = 0xFA6E;

}  // namespace pc
