// Drawing primitives of the half-block screen: pixels, lines, boxes, text and the picture shift.
#include <gtest/gtest.h>

#include "pc/font.h"
#include "tests/rampartsmash/rig.h"

namespace rampartsmash::test {
namespace {

// Drives the game's drawing calls on an emulated machine and checks what they leave in video
// memory, the adapter registers and the game's own cursor state. Each test starts from a screen
// already in block mode and filled with colour 1, so an untouched pixel reads 1. Tests set the
// draw mode, pen and fill colour as plain fields on the game, and these stay in force for later
// calls until changed. Results are read back through the rig rather than the game, and several
// tests compare whole memory snapshots to show that a call changed nothing or undid itself.
class Drawing : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fill colour must be set before the mode is entered, because entering it paints the
        // cells in that colour: 1 gives attribute 0x11.
        g.fill_color = 1;
        g.enter_block_mode(6);
    }
    Rig rig;
    // A reference into rig, so rig has to stay declared above it: members are initialised in
    // declaration order.
    Game& g = rig.game;
};

TEST_F(Drawing, BlockModeFillsEveryCellWithHalfBlocksOfTheFillColour) {
    EXPECT_EQ(rig.machine.adapter.mode_control(), 9);
    EXPECT_EQ(rig.machine.adapter.color_select() & 15, 6);
    EXPECT_EQ(rig.machine.adapter.crtc_register(pc::crtc::kVerticalDisplayed), 100);
    // The register holds the last line number of a row, so 1 means two lines; 100 such rows make
    // up the 200 lines.
    EXPECT_EQ(rig.machine.adapter.crtc_register(pc::crtc::kMaxScanLine), 1);
    for (std::uint32_t i = 0; i < 16000; i += 2) {
        ASSERT_EQ(rig.machine.adapter.read_memory(i), 222) << "byte " << i;
        ASSERT_EQ(rig.machine.adapter.read_memory(i + 1), 0x11) << "byte " << i + 1;
    }
}

TEST_F(Drawing, OffScreenPixelsReturn255AndChangeNothing) {
    const auto before = rig.memory();
    // 160 and 100 are the first coordinates past the right and bottom edges. The result 255 cannot
    // be mistaken for a pixel, whose colour fits in four bits.
    const int points[][2] = {{160, 0}, {0, 100}, {-1, 5}, {5, -1}, {-32768, 0}, {200, 200}};
    for (int16 mode : {kSet, kXor, kRead}) {
        g.draw_mode = mode;
        for (const auto& p : points) {
            EXPECT_EQ(g.put_pixel(p[0], p[1]), 255) << p[0] << "," << p[1] << " mode " << mode;
        }
    }
    EXPECT_EQ(rig.memory(), before);
}

TEST_F(Drawing, PixelsLiveInTheNibblesOfTheCellAttribute) {
    g.pen_color = 12;
    EXPECT_EQ(g.put_pixel(10, 3), 1);  // even x: the high nibble
    // A row takes 160 bytes and two pixels share a two-byte cell, so x = 10 is cell 5 and its
    // attribute is byte 11 of the row. Only the high nibble becomes 12; the neighbour keeps its 1,
    // giving 0xC1.
    EXPECT_EQ(rig.machine.adapter.read_memory(3 * 160 + 11), 0xC1);
    g.pen_color = 5;
    EXPECT_EQ(g.put_pixel(11, 3), 1);  // odd x: the low nibble of the same byte
    EXPECT_EQ(rig.machine.adapter.read_memory(3 * 160 + 11), 0xC5);
    EXPECT_EQ(rig.machine.adapter.read_memory(3 * 160 + 10), 222);

    const auto before = rig.memory();
    g.draw_mode = kRead;
    // A pen colour unlike either pixel would show up in the snapshot if reading also wrote.
    g.pen_color = 15;
    EXPECT_EQ(g.put_pixel(10, 3), 12);
    EXPECT_EQ(g.put_pixel(11, 3), 5);
    EXPECT_EQ(rig.memory(), before);

    g.draw_mode = kXor;
    g.pen_color = 9;
    // Setting and flipping both return the colour from before the write, so this gives 5 and the
    // next flip returns 5 ^ 9 = 12 while restoring the 5.
    EXPECT_EQ(g.put_pixel(11, 3), 5);
    EXPECT_EQ(rig.pixel(11, 3), 5 ^ 9);
    EXPECT_EQ(rig.pixel(10, 3), 12);
    EXPECT_EQ(g.put_pixel(11, 3), 5 ^ 9);
    EXPECT_EQ(rig.memory(), before);
}

TEST_F(Drawing, LineStepsAlongTheLongerAxis) {
    g.pen_color = 15;
    g.line_between(0, 0, 4, 2);
    // x is the longer axis and gets one pixel per step; y advances by half and is rounded down,
    // giving 0, 0, 1, 1, 2.
    const std::vector<std::pair<int, int>> drawn = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool on = std::find(drawn.begin(), drawn.end(), std::pair{x, y}) != drawn.end();
            EXPECT_EQ(rig.pixel(x, y), on ? 15 : 1) << x << "," << y;
        }
    }
    EXPECT_EQ(g.last_x, 4);
    EXPECT_EQ(g.last_y, 2);
    // Starts at the end point the previous line left in last_x and last_y, so this is the vertical
    // from (4, 2) to (4, 5).
    g.line_to(4, 5);
    EXPECT_EQ(rig.pixel(4, 5), 15);
    EXPECT_EQ(g.last_y, 5);
}

struct BoxCase {
    int x1, y1, x2, y2;
    int from_x, to_x;  // the columns that must be filled (none when from_x > to_x)
};

// A cell starts at an even x. A box from 57 to 61 therefore has an odd left column that shares its
// cell with 56, which must keep its colour, followed by the whole cells 58-59 and 60-61.
TEST_F(Drawing, FillBoxCoversItsColumnsWithCellsAndOddEdgesWithLines) {
    const BoxCase cases[] = {
        {5, 0, 6, 9, 5, 6},        // no whole cell: the two edge columns
        {57, 10, 61, 12, 57, 61},  // cells 58..61 and the column 57
        {58, 20, 61, 21, 58, 61},  // whole cells only
        {40, 30, 40, 31, 40, 40},  // one even column
        {9, 40, 8, 45, 1, 0},      // x1 > x2: nothing
        {9, 50, 12, 49, 1, 0},     // y1 > y2: nothing
    };
    for (const BoxCase& c : cases) {
        g.fill_color = 1;
        // Repaints the full screen so that no case sees the box of the one before.
        g.fill_box(0, 0, 159, 99);
        const auto blank = rig.memory();
        g.fill_color = 14;
        g.pen_color = 3;
        g.fill_box(c.x1, c.y1, c.x2, c.y2);
        // The edge columns are drawn in the fill colour, yet the caller's pen colour must survive
        // the call.
        EXPECT_EQ(g.pen_color, 3);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 160; ++x) {
                const bool inside = x >= c.from_x && x <= c.to_x && y >= c.y1 && y <= c.y2;
                ASSERT_EQ(rig.pixel(x, y), inside ? 14 : 1)
                    << "box " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at " << x
                    << "," << y;
            }
        }
        if (c.from_x > c.to_x) {
            EXPECT_EQ(rig.memory(), blank);
        }
    }
}

TEST_F(Drawing, FillBoxInXorModeFlipsOnlyAttributesAndUndoesItself) {
    g.pen_color = 15;
    g.put_pixel(20, 20);
    const auto before = rig.memory();
    g.draw_mode = kXor;
    g.fill_color = 8;
    // Columns 20 to 23 are whole cells, while 19 and 24 each share a cell with a pixel outside the
    // box. Pixel 25 is the other half of 24's cell and has to stay 1.
    g.fill_box(19, 18, 24, 22);
    EXPECT_EQ(rig.pixel(20, 20), 15 ^ 8);
    EXPECT_EQ(rig.pixel(19, 18), 1 ^ 8);  // the odd left edge through put_pixel
    EXPECT_EQ(rig.pixel(24, 22), 1 ^ 8);  // the even right edge
    EXPECT_EQ(rig.pixel(25, 22), 1);
    // The character bytes must stay 222 after a single flip; comparing memory only after the
    // second would miss a flip of them that cancels out.
    for (std::uint32_t i = 0; i < 16000; i += 2) ASSERT_EQ(rig.machine.adapter.read_memory(i), 222);
    g.fill_box(19, 18, 24, 22);
    EXPECT_EQ(rig.memory(), before);
}

// Counts the retraces a piece of drawing takes.
int retraces_during(Rig& rig, const std::function<void()>& draw) {
    const std::uint64_t before = rig.host.frames();
    draw();
    return static_cast<int>(rig.host.frames() - before);
}

TEST_F(Drawing, FillBoxWritesAsManyRowsPerRetraceAsTheBudgetAllows) {
    // 78 cells: 3700 / (78 x 9 + 50) = 4 rows a retrace in set mode, 3700 / (78 x 21 + 60) = 2
    // in XOR mode; the edge columns then take a little over one more frame.
    g.wait_retrace();
    // Columns 2 to 157 are the 78 whole cells. The 98 rows at 4 a retrace need 25 retraces, and
    // the edges account for the rest of the range.
    const int set = retraces_during(rig, [&] { g.fill_box(1, 1, 158, 98); });
    EXPECT_GE(set, 25);
    EXPECT_LE(set, 27);
    // Lines up with a retrace again, so that the time left over from the first box does not count
    // here. 98 rows at 2 a retrace take 49.
    g.wait_retrace();
    g.draw_mode = kXor;
    const int xored = retraces_during(rig, [&] { g.fill_box(1, 1, 158, 98); });
    EXPECT_GE(xored, 49);
    EXPECT_LE(xored, 51);
}

TEST_F(Drawing, FrameBoxInXorKeepsItsCornersAndUndoesItself) {
    const auto before = rig.memory();
    g.draw_mode = kXor;
    g.pen_color = 15;
    g.frame_box(10, 20, 17, 23);
    // A corner lies on two sides, and two flips cancel: 1 ^ 15 = 14, then 14 ^ 15 = 1. Other edge
    // pixels are flipped once and show 14.
    for (const auto& [x, y] : {std::pair{10, 20}, {17, 20}, {17, 23}, {10, 23}}) {
        EXPECT_EQ(rig.pixel(x, y), 1) << "corner " << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{11, 20}, {16, 23}, {10, 21}, {17, 22}}) {
        EXPECT_EQ(rig.pixel(x, y), 14) << "edge " << x << "," << y;
    }
    EXPECT_EQ(rig.pixel(12, 21), 1);
    g.frame_box(10, 20, 17, 23);
    EXPECT_EQ(rig.memory(), before);
}

TEST_F(Drawing, CharactersAreTheRomGlyphsOnACellOfTheFillColour) {
    g.pen_color = 15;
    g.fill_color = 4;
    g.set_cursor(3, 5);
    g.put_char('A');
    EXPECT_EQ(rig.text(3, 5, 1), "A");
    // Text positions count from 1 in steps of 4 pixels, so column 3, row 5 starts at pixel (8,
    // 16). A glyph is 8 pixels wide, which is why the column moves on by 2.
    const pc::Glyph& a = pc::glyph('A');
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const bool on = (a[static_cast<std::size_t>(i)] & (0x80 >> j)) != 0;
            ASSERT_EQ(rig.pixel(8 + j, 16 + i), on ? 15 : 4) << j << "," << i;
        }
    }
    EXPECT_EQ(g.text_col, 5);
}

TEST_F(Drawing, CharactersWithoutACellLeaveTheGroundBetweenTheirStrokes) {
    g.fill_color = 2;
    g.fill_box(0, 0, 31, 15);
    g.pen_color = 15;
    // With -1 no cell is painted behind the glyph, so the box of colour 2 must show through. It
    // has to be set after that box is drawn.
    g.fill_color = -1;
    g.set_cursor(1, 1);
    g.put_string("H");
    const pc::Glyph& h = pc::glyph('H');
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const bool on = (h[static_cast<std::size_t>(i)] & (0x80 >> j)) != 0;
            ASSERT_EQ(rig.pixel(j, i), on ? 15 : 2) << j << "," << i;
        }
    }
}

struct CursorCase {
    int col, row;
    std::uint8_t c;
    int next_col, next_row;
};

TEST_F(Drawing, TheCursorWrapsAtColumn40AndRow24) {
    // A character moves on 2 columns and a line is 2 rows: from 39 the next column would be 41, so
    // it wraps to column 1, and row 23 + 2 passes 24 and returns to row 1. A tab at 14 goes on to
    // 31, not to the adjacent 15, and at 30 it finds no stop left and starts a new line.
    const CursorCase cases[] = {
        {1, 2, 'x', 3, 2},   {38, 2, 'x', 40, 2},  {39, 2, 'x', 1, 4},   {40, 2, 'x', 1, 4},
        {39, 23, 'x', 1, 1}, {5, 23, '\n', 1, 1},  {5, 9, '\n', 1, 11},  {7, 9, '\r', 1, 9},
        {1, 9, '\t', 15, 9}, {14, 9, '\t', 31, 9}, {30, 9, '\t', 1, 11},
    };
    g.fill_color = -1;
    for (const CursorCase& c : cases) {
        g.set_cursor(c.col, c.row);
        g.put_char(c.c);
        EXPECT_EQ(std::pair(int{g.text_col}, int{g.text_row}), std::pair(c.next_col, c.next_row))
            << "char " << int{c.c} << " at " << c.col << "," << c.row;
    }
}

TEST_F(Drawing, PictureShiftStopsTwoStepsSidewaysAndThreeUpOrDown) {
    // key, expected register value after each press (the last press of each run is refused)
    const struct {
        char key;
        int reg;
        std::vector<int> values;
    } runs[] = {
        {'1', pc::crtc::kHorizontalSync, {91, 92, 92}},
        {'2', pc::crtc::kHorizontalSync, {91, 90, 89, 88, 88}},
        {'3', pc::crtc::kVerticalSync, {113, 114, 115, 115}},
        {'4', pc::crtc::kVerticalSync, {114, 113, 112, 111, 110, 109, 109}},
    };
    // The runs share one game and continue from each other's register value, so their order
    // matters: key 2 starts at the 92 where key 1 stopped and passes the middle, 90, on its way to
    // 88.
    for (const auto& run : runs) {
        for (std::size_t i = 0; i < run.values.size(); ++i) {
            const bool moved = g.shift_picture(run.key);
            // A refused press returns false and leaves the register at its limit, which is why
            // each list ends with a repeated value.
            EXPECT_EQ(moved, i + 1 < run.values.size()) << run.key << " press " << i + 1;
            EXPECT_EQ(rig.machine.adapter.crtc_register(run.reg), run.values[i])
                << run.key << " press " << i + 1;
        }
    }
}

TEST(ScreenAdapter, MonochromeAdapterIsDetectedAndLeftAlone) {
    Rig rig(pc::MachineConfig{.start_mode = pc::StartMode::Monochrome});
    const auto before = rig.memory();
    EXPECT_TRUE(rig.game.is_monochrome());
    rig.game.enter_block_mode(6);
    // On the monochrome adapter the mode change must be a no-op: no cells filled and no mode
    // written.
    EXPECT_EQ(rig.memory(), before);
    EXPECT_NE(rig.machine.adapter.mode_control(), 9);
    Rig colour;
    EXPECT_FALSE(colour.game.is_monochrome());
}

}  // namespace
}  // namespace rampartsmash::test
