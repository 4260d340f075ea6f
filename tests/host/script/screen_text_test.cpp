// The screen-text reader on pictures made by the machine in each of its text-bearing screens.
#include "host/script/screen_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

#include "pc/font.h"
#include "pc/machine.h"

namespace {

// The tests put characters or pixels into display memory at segment 0xB800, render the machine's
// picture and check the rows of text read back from it. The drawing helpers don't look at the
// mode: their address sums each fit one memory layout, so a test sets the matching screen first.
// shows() renders afresh on each call and keeps nothing. The last test instead holds one reader
// with memory of its own and compares it with a full read after random changes.
class ScreenText : public ::testing::Test {
  protected:
    pc::NullHost null_host;
    // Stays below null_host, which its constructor takes: members are built in the order they
    // stand.
    pc::Machine m{pc::MachineConfig{}, null_host};

    // A cell is two bytes, character then attribute: row 3, column 5 of 80 columns starts at (240
    // + 5) * 2 = 490. Nothing stops at the edge, so a string too long for its row runs on into the
    // next.
    void text_cells(int columns, int row, int column, std::string_view s, std::uint8_t attribute) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            auto at =
                static_cast<std::uint16_t>((row * columns + column + static_cast<int>(i)) * 2);
            m.poke(0xB800, at, static_cast<std::uint8_t>(s[i]));
            m.poke(0xB800, static_cast<std::uint16_t>(at + 1), attribute);
        }
    }
    // 320x200 graphics: two bits a pixel, even lines in the first bank.
    void graphics_pixel(int x, int y, int colour) {
        // Pixel (5, 3) lies at 0x2000 + 80 + 1 = 0x2051, and its shift of 4 picks the second pair
        // of bits from the left.
        auto at = static_cast<std::uint16_t>((y & 1) * 0x2000 + (y / 2) * 80 + x / 4);
        const int shift = 6 - 2 * (x % 4);
        auto b = m.peek(0xB800, at);
        // A colour above 3 would spill into the pixel on the left.
        m.poke(0xB800, at, static_cast<std::uint8_t>((b & ~(3 << shift)) | (colour << shift)));
    }
    // The paddle game's screen: 80x100 cells of two lines, a half block in each, two pixels a cell.
    void half_block_mode(int background) {
        // The mode is set before the registers because setting it programs the same ones.
        m.video.set_mode(3);
        // Register 9 at 1 makes a row two lines high and register 6 shows 100 rows; 4 and 5 keep
        // the frame at (127 + 1) * 2 + 6 = 262 lines.
        const std::pair<int, int> regs[] = {{4, 127}, {5, 6}, {6, 100}, {7, 112}, {9, 1}};
        for (auto [r, v] : regs) {
            m.out(pc::port::kCrtcIndex, static_cast<std::uint8_t>(r));
            m.out(pc::port::kCrtcData, static_cast<std::uint8_t>(v));
        }
        for (std::uint16_t i = 0; i < 8000; ++i) {
            // Character 222 is the right half block: the attribute's low four bits colour the
            // right pixel, the high four the left. Background 1 gives 0x11, both halves alike.
            m.poke(0xB800, static_cast<std::uint16_t>(i * 2), 222);
            m.poke(0xB800, static_cast<std::uint16_t>(i * 2 + 1),
                   static_cast<std::uint8_t>(background * 0x11));
        }
        // With bit 0x20 clear, the attribute's top bit belongs to the background colour instead of
        // blinking, so the left pixel has 16 colours too.
        m.out(pc::port::kModeControl, 0x09);
    }
    void half_block_pixel(int x, int y, int colour) {
        // Both pixels of a cell live in its attribute byte: x 12 and x 13 both give 13.
        auto at = static_cast<std::uint16_t>(y * 160 + (x | 1));
        auto b = m.peek(0xB800, at);
        b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | colour)
                    : static_cast<std::uint8_t>((b & 0x0F) | colour << 4);
        m.poke(0xB800, at, b);
    }
    // Draws only the set bits of the glyphs, so what was under the text stays around the letters.
    // Clipping is left to the pixel callback.
    template <typename Pixel>
    void draw_text(int x, int y, std::string_view s, int colour, Pixel pixel) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto& g = pc::glyph(static_cast<std::uint8_t>(s[i]));
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col)
                    if (g[static_cast<std::size_t>(row)] & (0x80 >> col))
                        pixel(x + static_cast<int>(i) * 8 + col, y + row, colour);
        }
    }
    bool shows(std::string_view text) {
        return host::rows_contain(host::read_screen_text(pc::render_native(m)), text);
    }
};

TEST_F(ScreenText, Reads40And80ColumnText) {
    for (int mode : {1, 3}) {
        m.video.set_mode(mode);
        const int columns = mode == 1 ? 40 : 80;
        text_cells(columns, 3, 5, "SCORE 100", 0x1E);
        text_cells(columns, 24, columns - 4, "END!", 0x70);  // dark on light, in the last cell
        EXPECT_TRUE(shows("SCORE 100")) << "mode " << mode;
        EXPECT_TRUE(shows("E 1")) << "mode " << mode;
        EXPECT_TRUE(shows("END!")) << "mode " << mode;
        EXPECT_FALSE(shows("SCORE 1000")) << "mode " << mode;
        EXPECT_FALSE(shows("SCORE100")) << "mode " << mode;
    }
}

TEST_F(ScreenText, Reads320x200GraphicsOnItsGridOnly) {
    m.video.set_mode(4);
    auto pixel = [this](int x, int y, int c) { graphics_pixel(x, y, c); };
    draw_text(16, 24, "GO UP", 3, pixel);
    // 84 is 10 * 8 + 4 and 50 is 6 * 8 + 2, so the letters straddle cells both ways.
    draw_text(84, 50, "OFF", 2, pixel);  // not on the 8-pixel grid
    EXPECT_TRUE(shows("GO UP"));
    EXPECT_FALSE(shows("OFF"));
}

TEST_F(ScreenText, ReadsHalfBlockTextOnItsFourPixelGrid) {
    half_block_mode(1);
    auto pixel = [this](int x, int y, int c) { half_block_pixel(x, y, c); };
    // 12 and 4 are multiples of 4 but not of 8: a reader trying whole 8-pixel steps alone would
    // miss the word.
    draw_text(12, 4, "PLAYER", 15, pixel);
    draw_text(100, 40, "BALL 3", 14, pixel);
    ASSERT_EQ(pc::render_native(m).width, 640);
    EXPECT_TRUE(shows("PLAYER"));
    EXPECT_TRUE(shows("BALL 3"));
    EXPECT_FALSE(shows("PLAYERS"));
}

TEST_F(ScreenText, ACellWithAWrongColourPixelIsNotRead) {
    m.video.set_mode(4);
    auto pixel = [this](int x, int y, int c) { graphics_pixel(x, y, c); };
    draw_text(8, 8, "HI", 3, pixel);
    draw_text(8, 64, "HI", 3, pixel);
    auto find = [](char c, bool set) {
        const auto& g = pc::glyph(static_cast<std::uint8_t>(c));
        for (int i = 0; i < 64; ++i)
            if (((g[static_cast<std::size_t>(i / 8)] & (0x80 >> (i % 8))) != 0) == set)
                return std::pair{i % 8, i / 8};
        return std::pair{-1, -1};
    };
    const auto [hx, hy] = find('H', true);
    const auto [ix, iy] = find('I', false);
    graphics_pixel(8 + hx, 8 + hy, 2);    // a set pixel of the H in another colour
    graphics_pixel(16 + ix, 64 + iy, 3);  // a clear pixel of the second I in the text's colour
    const auto rows = host::read_screen_text(pc::render_native(m));
    EXPECT_FALSE(host::rows_contain(rows, "HI"));
    // y 8 is row 1 and y 64 is row 8; x 8 and 16 are columns 1 and 2. A bad pixel spoils its own
    // cell, and the neighbour still reads.
    EXPECT_EQ(rows[1].substr(0, 3), std::string(" ") + host::kUnreadable + "I");
    EXPECT_EQ(rows[8].substr(0, 3), std::string(" H") + host::kUnreadable);
}

// The incremental reader against reading the whole picture, after every one of many random
// changes: memory of cells and pixels, the cursor, blinking, registers, the half-block screen
// broken and whole again; one reader through every screen, from text to graphics and back.
TEST_F(ScreenText, TheIncrementalReaderFollowsEveryChange) {
    // The fixed seed brings a failing step back at the same place when the same build runs again.
    std::mt19937 random(7);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    host::ScreenReader reader;
    for (int mode : {1, 3, 4, 5, 6, -1, 4, 1}) {
        if (mode < 0)
            half_block_mode(1);
        else
            m.video.set_mode(mode);
        // The half-block screen counts as text too, but its branch comes first below, so
        // text_cells runs in modes 1 and 3 only.
        const bool text = mode == 1 || mode == 3 || mode < 0;
        const int columns = mode == 1 ? 40 : 80;
        for (int step = 0; step < 50; ++step) {
            for (int change = 0; change < 3; ++change) {
                const int op = below(10);
                const int x = below(160), y = below(100);
                const std::string word = std::string(1, static_cast<char>('A' + below(26))) + "Z9";
                if (op < 3 && mode < 0) {
                    draw_text(x, y, word, below(16), [this](int px, int py, int c) {
                        // A word from x 159 would reach x 182, and pixels past 159 would land in
                        // the next row of cells.
                        if (px < 160 && py < 100) half_block_pixel(px, py, c);
                    });
                } else if (op < 3 && text) {
                    text_cells(columns, below(25), below(columns - 3), word,
                               static_cast<std::uint8_t>(below(256)));
                } else if (op < 3) {
                    draw_text(below(40) * 8, below(24) * 8, word, 1 + below(3),
                              [this](int px, int py, int c) {
                                  // Only x needs the check: the lowest line drawn is 23 * 8 + 7 =
                                  // 191, still on the screen.
                                  if (px < 320) graphics_pixel(px, py, c);
                              });
                } else if (op < 6) {  // any byte, the half-block screen's characters too
                    // The range covers 16 KB, so a byte may also fall where nothing shows until
                    // the start address moves.
                    m.poke(0xB800, static_cast<std::uint16_t>(below(0x4000)),
                           static_cast<std::uint8_t>(below(256)));
                } else if (op == 6) {
                    m.advance(pc::kClocksPerFrame * static_cast<std::uint64_t>(1 + below(20)));
                } else if (op == 7 && below(4) == 0) {
                    // The cursor, the start address, and the sync positions that place the
                    // picture on the monitor (near their own values, or far off).
                    constexpr std::array<int, 8> kRegisters{2, 7, 10, 11, 12, 13, 14, 15};
                    const int r = kRegisters[static_cast<std::size_t>(below(8))];
                    const int v = r == 2 ? 80 + below(30) : r == 7 ? 20 + below(100) : below(256);
                    m.out(pc::port::kCrtcIndex, static_cast<std::uint8_t>(r));
                    m.out(pc::port::kCrtcData, static_cast<std::uint8_t>(v));
                } else if (op == 8 && below(4) == 0) {
                    m.out(pc::port::kColorSelect, static_cast<std::uint8_t>(below(64)));
                } else if (op == 9 && mode < 0 && below(8) == 0) {
                    m.out(pc::port::kModeControl, below(2) != 0 ? 0x09 : 0x29);  // blinking or not
                }
            }
            const auto now = pc::render_native(m);
            // Nothing runs between the two reads, so they see the same machine. ASSERT ends the
            // test at the first difference, as a reader once out of step could go on failing.
            ASSERT_EQ(reader.rows(m), host::read_screen_text(now))
                << "mode " << mode << " step " << step;
        }
    }
}

}  // namespace
