// Reads the text that is visible in a picture, by matching cells against the machine's font.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/picture.h"

namespace host {

// A cell that holds no character of the font reads as this.
inline constexpr char kUnreadable = '\x01';

// Every row of cells in which text can stand, each as a string: a blank cell is ' '. A cell holds
// character c when the pixels set in c's glyph share one colour and every other pixel has another
// colour. Cells lie on the 8-pixel grid of 320x200 and 640x200 pictures; a 640x200 picture made
// only of 4x2 blocks is the 160x100 half-block screen, whose 8x8 characters lie on a 4-pixel grid.
std::vector<std::string> read_screen_text(const pc::Picture& p);

// The rows of read_screen_text(pc::render_native(m)) at every call, read again only where the
// picture changed since the last call: a pending waitfor looks at every frame of play.
class ScreenReader {
  public:
    const std::vector<std::string>& rows(const pc::Machine& m);

  private:
    void read_all();
    void read_changes();
    void update_half_blocks(pc::Rect area);

    pc::NativePicture native_;
    std::vector<std::string> rows_;
    // The 160x100 half-block screen: one pixel of each 4x2 block of a 640x200 picture, whether
    // each block is of one colour, and how many are not; the screen is read as such only when
    // every block is.
    std::vector<std::uint32_t> half_;
    std::vector<bool> mixed_;
    std::size_t mixed_count_ = 0;
    bool half_view_ = false;
    // The cells to read again: a bit per column, `words_` words a row; and the rows that have any.
    void mark(std::size_t row, std::size_t first, std::size_t last);  // columns first..last
    std::vector<std::uint64_t> changed_cells_;
    std::size_t words_ = 0;
    std::vector<std::size_t> changed_rows_;
    // 320x200 graphics, read from video memory: the memory read so far, the adapter's generation
    // then, for each value of a pixel the first value of its colour, for each byte its pixels of
    // each colour (four bits in byte c for colour c), and a bit for each cell to read again.
    void read_graphics_all(const pc::Adapter& a);
    void read_graphics_changes(const pc::Adapter& a);
    bool graphics_ = false;
    std::array<std::uint8_t, pc::kVideoMemorySize> memory_{};
    std::uint64_t seen_ = 0;
    std::array<std::uint8_t, 4> colour_of_{};
    std::array<std::uint32_t, 256> colour_pixels_{};
    std::array<std::uint64_t, 16> changed_graphics_cells_{};
};

// True when `text` occurs within one of the rows.
bool rows_contain(const std::vector<std::string>& rows, std::string_view text);

}  // namespace host
