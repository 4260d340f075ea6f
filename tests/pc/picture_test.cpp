// The monitor picture: text, cursor, the half-block mode, graphics, border and sync shift, and the
// incremental pictures that follow every change (and tell when their pixels are two dots wide).
#include "pc/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <iomanip>
#include <random>
#include <sstream>
#include <vector>

#include "pc/machine.h"

namespace {

std::string hex(std::uint32_t rgb) {
    std::ostringstream os;
    os << std::hex << std::setw(6) << std::setfill('0') << rgb;
    return os.str();
}

// The colour of native pixel (x, y) as "rrggbb", so a failure shows the colours.
std::string colour_at(const pc::Picture& p, int x, int y) {
    return hex(p.at(x, y));
}
std::string rgbi(int c) {
    return hex(pc::kRgbiColours[static_cast<std::size_t>(c)]);
}

// The pixels in which `now` differs from `before` (of one size) outside all of `areas`.
std::size_t changes_outside(const pc::Picture& before, const pc::Picture& now,
                            const std::vector<pc::Rect>& areas) {
    std::vector<std::uint8_t> covered(now.pixels.size());
    for (const pc::Rect& r : areas)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                covered[static_cast<std::size_t>(y * now.width + x)] = 1;
    std::size_t outside = 0;
    for (std::size_t i = 0; i < now.pixels.size(); ++i)
        outside += covered[i] == 0 && now.pixels[i] != before.pixels[i] ? 1 : 0;
    return outside;
}

std::string areas_text(const std::vector<pc::Rect>& areas) {
    std::string s;
    for (const pc::Rect& r : areas)
        s += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
             std::to_string(r.h) + ";";
    return s;
}

struct PictureTest : ::testing::Test {
    pc::NullHost host;
    pc::Machine m{{}, host};

    void crtc(int r, std::uint8_t v) {
        m.out(pc::port::kCrtcIndex, static_cast<std::uint8_t>(r));
        m.out(pc::port::kCrtcData, v);
    }
    // The paddle game's 160x100 mode: 80-column text with 100 rows of 2 lines, blink off.
    void enter_half_block_mode() {
        const std::uint8_t regs[10] = {113, 80, 90, 10, 127, 6, 100, 112, 2, 1};
        for (int r = 0; r < 10; ++r) crtc(r, regs[r]);
        for (std::uint16_t i = 0; i < 16000; i += 2) m.poke16(0xB800, i, 0x11DE);
        m.out(pc::port::kModeControl, 0x09);
        m.out(pc::port::kColorSelect, 6);
    }
};

TEST_F(PictureTest, StandardColoursWithBrown) {
    EXPECT_EQ(rgbi(6), "aa5500");
    EXPECT_EQ(rgbi(7), "aaaaaa");
    EXPECT_EQ(rgbi(8), "555555");
    EXPECT_EQ(rgbi(15), "ffffff");
}

TEST_F(PictureTest, TextCellWithBrightBackgroundWhenBlinkIsOff) {
    m.poke16(0xB800, 0, 0x9E00 | 'I');  // yellow on light blue
    m.out(pc::port::kModeControl, 0x09);
    const pc::Picture p = pc::render_native(m);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 200);
    EXPECT_EQ(colour_at(p, 3, 0), rgbi(14));  // a stroke of the I
    EXPECT_EQ(colour_at(p, 0, 0), rgbi(9));
    EXPECT_EQ(colour_at(p, 8, 0), rgbi(0));  // next cell: blank, black
}

TEST_F(PictureTest, BlinkBitOnBlinksTheForegroundOverAPlainBackground) {
    m.poke16(0xB800, 0, 0x9E00 | 'I');
    m.out(pc::port::kModeControl, 0x29);
    const pc::Picture on = pc::render_native(m);
    EXPECT_EQ(colour_at(on, 3, 0), rgbi(14));
    EXPECT_EQ(colour_at(on, 0, 0), rgbi(1));
    m.advance(16 * pc::kClocksPerFrame);
    const pc::Picture off = pc::render_native(m);
    EXPECT_EQ(colour_at(off, 3, 0), rgbi(1));
}

TEST_F(PictureTest, FortyColumnTextIsThreeHundredTwentyWide) {
    m.video.set_mode(1);
    m.poke16(0xB800, 2 * 39, 0x0F00 | 'I');
    const pc::Picture p = pc::render_native(m);
    ASSERT_EQ(p.width, 320);
    EXPECT_EQ(colour_at(p, 39 * 8 + 3, 0), rgbi(15));
}

TEST_F(PictureTest, CursorBlinksOnItsScanLines) {
    m.video.set_cursor_position(1, 2);  // shape 6-7 from the mode set
    const pc::Picture on = pc::render_native(m);
    EXPECT_EQ(colour_at(on, 16, 8 + 5), rgbi(0));
    EXPECT_EQ(colour_at(on, 16, 8 + 6), rgbi(7));
    EXPECT_EQ(colour_at(on, 23, 8 + 7), rgbi(7));
    m.advance(16 * pc::kClocksPerFrame);
    EXPECT_EQ(colour_at(pc::render_native(m), 16, 8 + 6), rgbi(0));
    m.advance(16 * pc::kClocksPerFrame);
    m.video.set_cursor_shape(0x20, 7);  // hidden
    EXPECT_EQ(colour_at(pc::render_native(m), 16, 8 + 6), rgbi(0));
}

TEST_F(PictureTest, HalfBlockModeShowsFourByTwoBlocks) {
    enter_half_block_mode();
    m.poke(0xB800, 1, 0x4E);               // pixels (0,0) red and (1,0) yellow
    m.poke(0xB800, 99 * 160 + 159, 0xF2);  // pixels (158,99) white and (159,99) green
    const pc::Picture p = pc::render_native(m);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 200);
    struct Case {
        int x, y, colour;
    };
    const Case cases[] = {
        {0, 0, 4},      {3, 1, 4},      {4, 0, 14},    {7, 1, 14},    {8, 0, 1},     {0, 2, 1},
        {632, 198, 15}, {635, 199, 15}, {636, 198, 2}, {639, 199, 2}, {631, 199, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colour_at(p, c.x, c.y), rgbi(c.colour)) << "dot " << c.x << "," << c.y;
    }
}

TEST_F(PictureTest, GraphicsPalettesBackgroundAndIntensity) {
    m.video.set_mode(4);
    m.poke(0xB800, 0, 0x1B);       // line 0: pixels 0, 1, 2, 3
    m.poke(0xB800, 0x2000, 0xC0);  // line 1 lives in the odd bank: pixel 0 is colour 3
    struct Case {
        std::uint8_t color_select;
        int colours[4];
    };
    const Case cases[] = {
        {0x00, {0, 2, 4, 6}}, {0x07, {7, 2, 4, 6}},    {0x10, {0, 10, 12, 14}},
        {0x20, {0, 3, 5, 7}}, {0x38, {8, 11, 13, 15}},
    };
    for (const Case& c : cases) {
        m.out(pc::port::kColorSelect, c.color_select);
        const pc::Picture p = pc::render_native(m);
        ASSERT_EQ(p.width, 320);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(colour_at(p, x, 0), rgbi(c.colours[x]))
                << "colour select " << int{c.color_select} << " pixel " << x;
        }
        EXPECT_EQ(colour_at(p, 0, 1), rgbi(c.colours[3]));
    }
}

TEST_F(PictureTest, DisplayHasBorderAndMovesWithTheSyncRegisters) {
    m.video.set_mode(4);
    m.video.set_background(5);  // background and border
    m.poke(0xB800, 0, 0xC0);    // pixel (0,0) colour 3
    struct Case {
        int reg2, reg7;
        int left, top;
    };
    // Graphics timing: 16 dots per character time, rows of 2 lines.
    const Case cases[] = {{45, 112, 40, 20}, {44, 112, 56, 20}, {46, 111, 24, 22}};
    for (const Case& c : cases) {
        crtc(2, static_cast<std::uint8_t>(c.reg2));
        crtc(7, static_cast<std::uint8_t>(c.reg7));
        const pc::Picture d = pc::render_display(m);
        ASSERT_EQ(d.width, pc::kDisplayWidth);
        ASSERT_EQ(d.height, pc::kDisplayHeight);
        const std::string where = "R2 " + std::to_string(c.reg2) + " R7 " + std::to_string(c.reg7);
        EXPECT_EQ(hex(d.at(0, 0)), rgbi(5)) << where;
        EXPECT_EQ(hex(d.at(c.left - 1, c.top)), rgbi(5)) << where;
        EXPECT_EQ(hex(d.at(c.left, c.top)), rgbi(7)) << where;  // palette 1: 2 dots per pixel
        EXPECT_EQ(hex(d.at(c.left + 1, c.top)), rgbi(7)) << where;
        EXPECT_EQ(hex(d.at(c.left + 2, c.top)), rgbi(5)) << where;  // background colour 0
        EXPECT_EQ(hex(d.at(c.left, c.top - 1)), rgbi(5)) << where;
        EXPECT_EQ(hex(d.at(c.left + 639, c.top + 199)), rgbi(5)) << where;
        EXPECT_EQ(hex(d.at(c.left + 640, c.top + 199)), rgbi(5)) << where;
    }
}

TEST_F(PictureTest, HalfBlockShiftIsEightDotsAndTwoLinesPerStep) {
    enter_half_block_mode();
    m.poke(0xB800, 1, 0xEE);  // pixels (0,0) and (1,0) yellow
    crtc(2, 91);              // shift left
    crtc(7, 113);             // shift up
    const pc::Picture d = pc::render_display(m);
    EXPECT_EQ(hex(d.at(32, 18)), rgbi(14));
    EXPECT_EQ(hex(d.at(31, 18)), rgbi(6));  // the brown border
    EXPECT_EQ(hex(d.at(32, 17)), rgbi(6));
}

TEST_F(PictureTest, NothingShownWithoutTheColourDisplay) {
    m.poke16(0xB800, 0, 0x7FDB);
    m.poke(0x40, pc::bda::kEquipment, 0x31);
    m.video.set_mode(3);  // monochrome equipment: mode 7 on the other adapter
    const pc::Picture d = pc::render_display(m);
    EXPECT_TRUE(
        std::all_of(d.pixels.begin(), d.pixels.end(), [](std::uint32_t c) { return c == 0; }));
}

}  // namespace

// 640x200 two-colour graphics: each bit is a dot, bit 7 leftmost, in the colour-select colour.
TEST_F(PictureTest, HighResolutionGraphicsDotsFollowTheBits) {
    m.video.set_mode(6);
    m.out(pc::port::kColorSelect, 14);
    m.poke(0xB800, 0, 0xA5);       // line 0, dots 0-7
    m.poke(0xB800, 79, 0x01);      // line 0, the last dot of the line
    m.poke(0xB800, 0x2000, 0x80);  // line 1 lives in the odd bank
    const pc::Picture p = pc::render_native(m);
    ASSERT_EQ(p.width, 640);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(colour_at(p, x, 0), rgbi(((0xA5 >> (7 - x)) & 1) != 0 ? 14 : 0)) << "dot " << x;
    }
    EXPECT_EQ(colour_at(p, 638, 0), rgbi(0));
    EXPECT_EQ(colour_at(p, 639, 0), rgbi(14));
    EXPECT_EQ(colour_at(p, 0, 1), rgbi(14));
    EXPECT_EQ(colour_at(p, 1, 1), rgbi(0));
}

// What an update renders again after one small change: only the pixels that change.
TEST_F(PictureTest, AnUpdateNotesOnlyTheAreasThatChanged) {
    struct Case {
        const char* what;
        int mode;
        void (*change)(pc::Machine&);
        const char* areas;
    };
    const Case cases[] = {
        {"a graphics byte", 4,
         [](pc::Machine& machine) { machine.poke(0xB800, 0x2000 + 80 + 2, 0xFF); }, "8,3 4x1;"},
        {"a run of bytes", 4,
         [](pc::Machine& machine) {
             for (std::uint16_t i = 10; i < 13; ++i) machine.poke(0xB800, i, 0x55);
         },
         "40,0 12x1;"},
        {"a 640x200 byte", 6, [](pc::Machine& machine) { machine.poke(0xB800, 79, 0x01); },
         "632,0 8x1;"},
        {"a text cell", 3,
         [](pc::Machine& machine) { machine.poke16(0xB800, 2 * 81, 0x0700 | 'A'); }, "8,8 8x8;"},
        {"the same byte stored again", 4, [](pc::Machine& machine) { machine.poke(0xB800, 5, 0); },
         ""},
        {"the cursor moved", 3,
         [](pc::Machine& machine) { machine.video.set_cursor_position(0, 1); }, "0,0 16x8;"},
        {"the cursor's blink", 1,
         [](pc::Machine& machine) { machine.advance(16 * pc::kClocksPerFrame); }, "0,0 8x8;"},
        {"the palette's intensity, rendered whole", 4,
         [](pc::Machine& machine) {
             machine.poke(0xB800, 1, 0x40);  // a pixel of colour 1; colour 0 stays as it is
             machine.out(pc::port::kColorSelect,
                         machine.adapter.color_select() ^ pc::color_bit::kIntensity);
         },
         "4,0 4x1;"},
    };
    for (const Case& c : cases) {
        m.video.set_mode(c.mode);
        m.video.set_cursor_position(0, 0);
        pc::NativePicture picture;
        picture.update(m);
        c.change(m);
        picture.update(m);
        EXPECT_FALSE(picture.all_changed()) << c.what;
        EXPECT_EQ(areas_text(picture.changed()), c.areas) << c.what;
    }
}

// The pictures kept up to date equal the whole render after many random changes: video memory,
// the passing of blink phases, the cursor, the start address, the sync positions, the size of the
// text screen, colour select and mode control, modes set, the colour display given up and taken
// again, the half-block screen; and each update says where it changed.
TEST_F(PictureTest, IncrementalPicturesEqualTheWholeRenderAfterEveryChange) {
    std::mt19937 random(11);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto byte = [&](int n) { return static_cast<std::uint8_t>(below(n)); };
    pc::NativePicture native;
    pc::DisplayPicture display;
    pc::Picture native_before, display_before;
    int halves = 0;  // pictures that said their pixels are two dots wide
    for (int step = 0; step < 300; ++step) {
        for (int change = 1 + below(4); change > 0; --change) {
            const int op = below(20);
            if (op < 6) {  // a byte, or a run of them as drawing and clearing store
                const int at = below(0x4000), n = op < 3 ? 1 : 1 + below(300);
                const std::uint8_t v = byte(256);
                for (int i = 0; i < n; ++i)
                    m.poke(0xB800, static_cast<std::uint16_t>((at + i) % 0x4000),
                           op == 5 ? byte(256) : v);
            } else if (op < 8) {  // a text cell, blinking or not
                m.poke16(0xB800, static_cast<std::uint16_t>(2 * below(0x2000)),
                         static_cast<std::uint16_t>(below(0x10000)));
            } else if (op < 10) {
                m.advance(pc::kClocksPerFrame * static_cast<std::uint64_t>(1 + below(20)));
            } else if (op < 13) {  // the cursor, the start address, the sync positions
                constexpr std::array<int, 8> kRegisters{2, 7, 10, 11, 12, 13, 14, 15};
                const int r = kRegisters[static_cast<std::size_t>(below(8))];
                crtc(r, r == 2 ? byte(110) : r == 7 ? byte(130) : byte(256));
            } else if (op == 13) {  // columns, rows and lines a row
                const int r = std::array{1, 6, 9}[static_cast<std::size_t>(below(3))];
                crtc(r, r == 1 ? byte(100) : r == 6 ? byte(40) : byte(16));
            } else if (op == 14) {
                m.out(pc::port::kColorSelect, byte(64));
            } else if (op == 15) {
                m.out(pc::port::kModeControl, byte(64));
            } else if (op == 16) {  // mode 7 gives up the colour display
                m.video.set_mode(std::array{1, 3, 4, 5, 6, 7}[static_cast<std::size_t>(below(6))]);
            } else if (op == 17 && below(4) == 0) {
                enter_half_block_mode();
            }
        }
        const std::string where = "step " + std::to_string(step);
        native.update(m);
        const pc::Picture whole = pc::render_native(m);
        ASSERT_EQ(native.picture().width, whole.width) << where;
        ASSERT_EQ(native.picture().height, whole.height) << where;
        ASSERT_TRUE(native.picture().pixels == whole.pixels) << where;
        if (!native.all_changed()) {
            ASSERT_EQ(whole.pixels.size(), native_before.pixels.size()) << where;
            ASSERT_EQ(changes_outside(native_before, whole, native.changed()), 0u) << where;
        }
        native_before = whole;

        const pc::Rect area = display.update(m);
        const pc::Picture monitor = pc::render_display(m);
        ASSERT_TRUE(display.picture().pixels == monitor.pixels) << where;
        if (step > 0) {
            ASSERT_EQ(changes_outside(display_before, monitor, {area}), 0u) << where;
        }
        display_before = monitor;
        // Two dots a pixel: each dot pair from an even dot on is of one colour.
        if (display.dots_per_pixel() == 2) {
            ++halves;
            for (std::size_t i = 0; i < monitor.pixels.size(); i += 2)
                ASSERT_EQ(monitor.pixels[i], monitor.pixels[i + 1]) << where << " dot " << i;
        }
    }
    EXPECT_GT(halves, 0);
    EXPECT_LT(halves, 300);
}
