// The BIOS video service: registers per mode, memory clearing, BIOS bytes, the active display.
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

// Sets video modes and makes the smaller BIOS video calls on a model machine, then checks that the
// CRTC registers, the adapter's own control values and the bytes in the BIOS data area agree. Each
// test gets a new machine, so nothing carries over between tests. Within a test the calls build on
// each other, and their order matters.
struct VideoBiosTest : ::testing::Test {
    pc::NullHost host;
    pc::Machine m{{}, host};
    std::uint8_t reg(int r) const { return m.adapter.crtc_register(r); }
};

TEST_F(VideoBiosTest, EveryModeMakesTheFrameOf912DotsAnd262Lines) {
    for (int mode = 0; mode <= 6; ++mode) {
        m.video.set_mode(mode);
        const bool eighty_column_text = mode == 2 || mode == 3;
        // The horizontal registers count characters, not dots: 114 characters of 8 dots and 57 of
        // 16 both make 912.
        const int dots_per_char = eighty_column_text ? 8 : 16;
        EXPECT_EQ((reg(pc::crtc::kHorizontalTotal) + 1) * dots_per_char, 912) << "mode " << mode;
        EXPECT_EQ(reg(pc::crtc::kHorizontalDisplayed) * dots_per_char, 640) << "mode " << mode;
        const int row_lines = reg(pc::crtc::kMaxScanLine) + 1;
        // The adjust register adds single scan lines after the last full row. It is needed because
        // 262 is not a multiple of 8: 32 rows of 8 lines make 256, and 6 more complete the frame.
        EXPECT_EQ((reg(pc::crtc::kVerticalTotal) + 1) * row_lines + reg(pc::crtc::kVerticalAdjust),
                  262)
            << "mode " << mode;
        EXPECT_EQ(reg(pc::crtc::kVerticalDisplayed) * row_lines, 200) << "mode " << mode;
        EXPECT_EQ(reg(pc::crtc::kVerticalSync) * row_lines, 224) << "mode " << mode;
    }
}

TEST_F(VideoBiosTest, ModeSetProgramsRegistersAndBiosBytes) {
    struct Case {
        int mode;
        std::uint8_t mode_control, color_select, h_total, h_sync;
        int columns;
        std::uint16_t page_size;
    };
    // Mode 6 reports 80 columns but has the horizontal timing of the 40-column modes, as its CRTC
    // characters are 16 dots wide. A text page is the screen's bytes rounded up to a power of two:
    // 40 x 25 x 2 = 2000 fits in 0x800.
    const Case cases[] = {
        {0, 0x2C, 0x30, 56, 45, 40, 0x800},   {1, 0x28, 0x30, 56, 45, 40, 0x800},
        {2, 0x2D, 0x30, 113, 90, 80, 0x1000}, {3, 0x29, 0x30, 113, 90, 80, 0x1000},
        {4, 0x2A, 0x30, 56, 45, 40, 0x4000},  {5, 0x2E, 0x30, 56, 45, 40, 0x4000},
        {6, 0x1E, 0x3F, 56, 45, 80, 0x4000},
    };
    for (const Case& c : cases) {
        // Register 2 is the horizontal sync position; 44 matches neither 45 nor 90, so a value
        // left over from here would show.
        m.out(pc::port::kCrtcIndex, 2);
        m.out(pc::port::kCrtcData, 44);  // a moved picture is put back by the mode set
        // A cursor away from the origin makes the later check for 0 prove a reset.
        m.video.set_cursor_position(3, 4);
        m.video.set_mode(c.mode);
        EXPECT_EQ(m.adapter.mode_control(), c.mode_control) << "mode " << c.mode;
        EXPECT_EQ(m.adapter.color_select(), c.color_select) << "mode " << c.mode;
        EXPECT_EQ(reg(pc::crtc::kHorizontalTotal), c.h_total) << "mode " << c.mode;
        EXPECT_EQ(reg(pc::crtc::kHorizontalSync), c.h_sync) << "mode " << c.mode;
        EXPECT_EQ(m.bios.read8(pc::bda::kVideoMode), c.mode);
        EXPECT_EQ(m.bios.read16(pc::bda::kColumns), c.columns) << "mode " << c.mode;
        EXPECT_EQ(m.bios.read16(pc::bda::kPageSize), c.page_size) << "mode " << c.mode;
        EXPECT_EQ(m.bios.read8(pc::bda::kModeControl), c.mode_control) << "mode " << c.mode;
        EXPECT_EQ(m.bios.read8(pc::bda::kColorSelect), c.color_select) << "mode " << c.mode;
        EXPECT_EQ(m.bios.read16(pc::bda::kCursorPos), 0) << "mode " << c.mode;
        EXPECT_EQ(m.bios.read16(pc::bda::kCrtPort), 0x3D4);
        EXPECT_EQ(m.video.current_mode().mode, c.mode);
        EXPECT_EQ(m.video.current_mode().columns, c.columns);
    }
}

TEST_F(VideoBiosTest, ModeSetClearsMemoryForTextAndGraphics) {
    m.poke16(0xB800, 100, 0x1234);
    m.video.set_mode(1);
    EXPECT_EQ(m.peek16(0xB800, 100), 0x0720);
    // The last word of the 16 KB, far beyond the 2000 bytes on show: the whole memory is cleared,
    // with 0x0720, a space in attribute 7.
    EXPECT_EQ(m.peek16(0xB800, 0x3FFE), 0x0720);
    m.video.set_mode(4);
    EXPECT_EQ(m.peek16(0xB800, 100), 0);
    EXPECT_EQ(m.peek16(0xB800, 0x3FFE), 0);
}

TEST_F(VideoBiosTest, CurrentModeReadsTheBiosBytes) {
    m.poke(0x40, pc::bda::kVideoMode, 9);  // a game's own record of its mode
    EXPECT_EQ(m.video.current_mode().mode, 9);
    // Only the mode byte was poked, so the column count stays as it was.
    EXPECT_EQ(m.video.current_mode().columns, 80);
}

TEST_F(VideoBiosTest, MonochromeEquipmentOrModeSevenSwitchesTheColourDisplayOff) {
    const std::uint64_t generation = m.adapter.generation();
    m.video.set_mode(7);
    EXPECT_FALSE(m.video.colour_display_active());
    EXPECT_NE(m.adapter.generation(), generation);  // a host shows the change
    EXPECT_EQ(m.peek16(0x40, pc::bda::kCrtPort), 0x3B4);
    m.video.set_mode(4);
    EXPECT_TRUE(m.video.colour_display_active());
    // The climbing game's hand-back: equipment bits to 11, then any mode request gives mode 7.
    m.poke(0, 0x410, m.peek(0, 0x410) | 0x30);
    // The equipment bits override the requested mode: 3 is asked for, 7 is set.
    m.video.set_mode(3);
    EXPECT_FALSE(m.video.colour_display_active());
    EXPECT_EQ(m.video.current_mode().mode, 7);
    // ... and its take-over: bits 01, then the colour adapter again.
    m.poke(0, 0x410, (m.peek(0, 0x410) & 0xCF) | 0x10);
    m.video.set_mode(4);
    EXPECT_TRUE(m.video.colour_display_active());
    // A byte read gives the low half of port 0x3D4.
    EXPECT_EQ(m.peek(0x40, pc::bda::kCrtPort), 0xD4);
}

TEST_F(VideoBiosTest, BackgroundPaletteCursorAndPage) {
    m.video.set_mode(4);
    m.video.set_background(0x17);
    // The palette is bit 5 and the background the bits below it, so neither call may disturb the
    // other's part: 0x17 becomes 0x37 with palette 1.
    m.video.set_palette(0);
    EXPECT_EQ(m.adapter.color_select(), 0x17);
    m.video.set_palette(1);
    EXPECT_EQ(m.adapter.color_select(), 0x37);
    EXPECT_EQ(m.bios.read8(pc::bda::kColorSelect), 0x37);

    m.video.set_mode(1);
    m.video.set_cursor_position(2, 5);
    EXPECT_EQ(reg(pc::crtc::kCursorHigh) << 8 | reg(pc::crtc::kCursorLow), 2 * 40 + 5);
    m.video.set_cursor_shape(0x20, 0);
    EXPECT_EQ(reg(pc::crtc::kCursorStart), 0x20);
    // The start line is stored in the high byte, the end line in the low one.
    EXPECT_EQ(m.bios.read16(pc::bda::kCursorShape), 0x2000);
    m.video.select_page(1);
    EXPECT_EQ(m.video.current_mode().page, 1);
    EXPECT_EQ(m.bios.read16(pc::bda::kPageStart), 0x800);
    // The CRTC counts two-byte cells where the BIOS counts bytes, hence half of 0x800.
    EXPECT_EQ(reg(pc::crtc::kStartHigh) << 8 | reg(pc::crtc::kStartLow), 0x400);
    m.video.select_page(0);
    // The cursor set on page 0 survives the visit to page 1.
    EXPECT_EQ(reg(pc::crtc::kCursorHigh) << 8 | reg(pc::crtc::kCursorLow), 2 * 40 + 5);
}

}  // namespace
