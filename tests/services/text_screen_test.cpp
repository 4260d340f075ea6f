// Screen services: modes, colours, printing with zones, wrap and scroll, locate, text pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/font.h"
#include "pc/picture.h"
#include "services/errors.h"
#include "services/screen.h"
#include "text_fixture.h"

namespace {

using services::End;
using services::PrintItem;
using services::ScreenMode;
using services::test::exit_status;

class TextScreen : public services::test::TextFixture {
  protected:
    // Each test starts from 40-column text with the cursor at row 1, column 1; the expected rows,
    // columns and wraps below count on that width unless a test sets another mode.
    void SetUp() override { screen.set_graphics_mode(ScreenMode::Text40); }
};

TEST_F(TextScreen, ItemsNumbersAndZones) {
    screen.locate(3, 1);
    // A number prints with a sign place before it and a space after it. SCORE and " 2100 " fill
    // columns 1-11, the zone item skips to column 15 for B, and -5 puts its minus in the sign
    // place.
    screen.print_text({"SCORE", 2100, PrintItem::zone(), "B", -5});
    EXPECT_EQ(row_trimmed(3), "SCORE 2100    B-5");
    EXPECT_EQ(screen.cursor_row(), 4);
    EXPECT_EQ(screen.cursor_column(), 1);

    // Zones are 14 columns wide, so they start at columns 1, 15 and 29; a fourth would start at
    // 43.
    screen.print_text({"A"}, End::Zone);
    EXPECT_EQ(screen.cursor_column(), 15);
    screen.print_text({"B"}, End::Zone);
    EXPECT_EQ(screen.cursor_column(), 29);
    screen.print_text({"C"}, End::Zone);  // no zone left on a 40-column row
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(row_trimmed(4), "A             B             C");

    // A fraction below one prints without a leading zero: sign place, ".25", space and x make six
    // characters, which leaves the cursor in column 7.
    screen.print_text({.25, "x"}, End::Stay);
    EXPECT_EQ(row_trimmed(5), " .25 x");
    EXPECT_EQ(screen.cursor_column(), 7);
}

TEST_F(TextScreen, LongTextWrapsAtTheLastColumn) {
    const std::string full(40, 'a');
    // The wrap is held back until another character needs the next row. Wrapping as soon as column
    // 40 is filled would add to the line end here and leave the cursor in row 3.
    screen.print_text({full});  // a full row and its new line move down once
    EXPECT_EQ(screen.cursor_row(), 2);
    screen.print_text({full, "bc"}, End::Stay);
    EXPECT_EQ(row_text(2), full);
    EXPECT_EQ(row_trimmed(3), "bc");
    EXPECT_EQ(screen.cursor_row(), 3);
    EXPECT_EQ(screen.cursor_column(), 3);
}

TEST_F(TextScreen, OutputPastTheBottomRowScrolls) {
    screen.print_text({"first"});
    screen.print_text({"second"});
    // The cursor goes straight to the bottom row, so "first" and "second" stay in rows 1 and 2
    // until something scrolls; their positions then show how far the screen has moved.
    screen.locate(25, 1);
    screen.print_text({std::string(40, 'z')}, End::Stay);  // fills row 25 without scrolling
    EXPECT_EQ(row_trimmed(1), "first");
    EXPECT_EQ(row_text(25), std::string(40, 'z'));

    // The wrap still pending from the full row 25 happens now, before the character is stored, so
    // the z row moves to 24 and "first" leaves the screen.
    screen.print_text({"!"}, End::Stay);  // wraps: everything moves up a row
    EXPECT_EQ(row_trimmed(1), "second");
    EXPECT_EQ(row_text(24), std::string(40, 'z'));
    EXPECT_EQ(row_trimmed(25), "!");
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(screen.cursor_column(), 2);
}

TEST_F(TextScreen, KeyLineTakesRow25AndScrollingStopsAbove) {
    screen.set_key_text(1, "LIST");
    screen.show_key_line(true);
    // Each key takes eight columns, its number first and then its text; key 2 has no text here, so
    // its cell is blank after the digit.
    EXPECT_EQ(row_text(25).substr(0, 16), "1LIST   2       ");
    // With the key line shown, row 24 is the last row that scrolls: the line end after "end" lifts
    // it to row 23 while row 25 stays in place.
    screen.locate(24, 1);
    screen.print_text({"end"});
    EXPECT_EQ(row_trimmed(23), "end");
    EXPECT_EQ(row_text(25).substr(0, 5), "1LIST");
    screen.show_key_line(false);
    EXPECT_EQ(row_trimmed(25), "");
    // Key numbers start at 1, so 0 is refused as well as 11.
    EXPECT_EQ(exit_status([&] { screen.set_key_text(11, ""); }), 1);
    EXPECT_EQ(exit_status([&] { screen.set_key_text(0, ""); }), 1);
}

TEST_F(TextScreen, LocateOutsideTheScreenEndsTheProgram) {
    struct Case {
        ScreenMode mode;
        int row, column;
        bool legal;
    };
    // Rows and columns count from 1. The cases take the last legal position and the first one
    // beyond it, and the column limit follows the width of the mode: 40 in graphics as in Text40.
    const Case cases[] = {
        {ScreenMode::Text40, 1, 1, true},     {ScreenMode::Text40, 25, 40, true},
        {ScreenMode::Text40, 0, 1, false},    {ScreenMode::Text40, 26, 1, false},
        {ScreenMode::Text40, 1, 0, false},    {ScreenMode::Text40, 1, 41, false},
        {ScreenMode::Text80, 1, 80, true},    {ScreenMode::Text80, 1, 81, false},
        {ScreenMode::Graphics, 25, 40, true}, {ScreenMode::Graphics, 1, 41, false},
    };
    for (const Case& c : cases) {
        // Setting the mode also homes the cursor, so a case does not start from where the previous
        // one, or its error message, left it.
        screen.set_graphics_mode(c.mode);
        const int status = exit_status([&] { screen.locate(c.row, c.column); });
        EXPECT_EQ(status, c.legal ? -1 : 1) << "row " << c.row << " column " << c.column;
    }
}

TEST_F(TextScreen, FailureShowsTheMessageOnANewLine) {
    screen.locate(5, 3);
    screen.print_text({"abc"}, End::Stay);
    // The cursor stands in column 6 of row 5 after "abc". The refused locate must not move it, and
    // the message must first go to a fresh line, or it would run on from the text.
    EXPECT_EQ(exit_status([&] { screen.locate(0, 0); }), 1);
    EXPECT_EQ(row_trimmed(5), "  abc");
    EXPECT_EQ(row_trimmed(6), std::string(services::kIllegalFunctionCall));
}

TEST_F(TextScreen, ModesAndTheirTextWidths) {
    struct Case {
        ScreenMode mode;
        // BIOS mode numbers: 1 is 40-column colour text, 3 is 80-column colour text and 4 is
        // 320x200 graphics.
        int bios_mode, columns;
        bool graphics;
    };
    // In sequence: Text keeps the last text width, and 40 after graphics.
    const Case steps[] = {
        {ScreenMode::Text80, 3, 80, false},  {ScreenMode::Text, 3, 80, false},
        {ScreenMode::Graphics, 4, 40, true}, {ScreenMode::Text, 1, 40, false},
        {ScreenMode::Text40, 1, 40, false},
    };
    // The steps share one screen and must stay in order, because the result of Text depends on the
    // mode before it: 80 columns after Text80, 40 after Graphics.
    for (const Case& c : steps) {
        screen.set_graphics_mode(c.mode);
        EXPECT_EQ(machine.video.current_mode().mode, c.bios_mode);
        EXPECT_EQ(screen.columns(), c.columns);
        EXPECT_EQ(screen.graphics(), c.graphics);
    }
}

TEST_F(TextScreen, TextColoursAndBorder) {
    // The arguments are foreground, background and border. The attribute byte holds the background
    // in its high half and the foreground in its low half, so 14 on 1 is 0x1E, and clearing fills
    // the cells with it.
    screen.set_colors(14, 1, 4);
    screen.clear_screen();
    EXPECT_EQ(attribute_at(10, 10), 0x1E);
    // Colour 20 is 16 + 4: the 16 becomes the blink bit 0x80, and -1 keeps background 1, giving
    // 0x80 + 0x10 + 4 = 0x94. Cells already on the screen keep their old attribute.
    screen.set_colors(20, -1);  // 16-31 blink
    screen.print_text({"A"}, End::Stay);
    EXPECT_EQ(attribute_at(1, 1), 0x94);
    EXPECT_EQ(attribute_at(1, 2), 0x1E);
    // The border sits in the low four bits of the colour-select register, and leaving out the
    // third argument in the call above keeps it at 4.
    EXPECT_EQ(machine.adapter.color_select() & 0x0F, 4);
    EXPECT_EQ(machine.bios.read8(pc::bda::kColorSelect) & 0x0F, 4);
    EXPECT_EQ(exit_status([&] { screen.set_colors(32); }), 1);
    EXPECT_EQ(exit_status([&] { screen.set_colors(1, 16); }), 1);
    EXPECT_EQ(exit_status([&] { screen.set_colors(1, 1, 16); }), 1);
}

// Graphics colours go through the BIOS background call: a background 0-15 also clears the
// intensity bit that the mode set leaves on, so only a screen never given colours stays bright.
TEST_F(TextScreen, GraphicsBackgroundPaletteAndIntensity) {
    struct Call {
        int background;  // -1 keeps
        int palette;     // -1 keeps
    };
    struct Case {
        std::vector<Call> calls;  // after the mode set
        std::uint8_t select;      // colour-select register and its BIOS copy
        int colours[4];           // RGBI colours shown for pixel colours 0-3
    };
    // In the select value the low four bits are the background, 0x10 the intensity and 0x20 the
    // palette. In the last case palette 1 leaves 0x30, then background 5 clears the intensity and
    // gives 0x25. Pixel colours 1-3 show as 2, 4, 6, plus 1 for palette 1 and plus 8 for
    // intensity: 0x30 gives 11, 13, 15.
    const Case cases[] = {
        {{}, 0x30, {0, 11, 13, 15}},               // as the mode set leaves it
        {{{0, 0}}, 0x00, {0, 2, 4, 6}},            // green, red, brown
        {{{7, 0}}, 0x07, {7, 2, 4, 6}},            //
        {{{8, 0}}, 0x08, {8, 2, 4, 6}},            //
        {{{6, 0}}, 0x06, {6, 2, 4, 6}},            // colour 3 on a brown background vanishes
        {{{0, 1}}, 0x20, {0, 3, 5, 7}},            // cyan, magenta, light grey
        {{{15, 1}}, 0x2F, {15, 3, 5, 7}},          //
        {{{-1, 0}}, 0x10, {0, 10, 12, 14}},        // palette alone keeps the intensity
        {{{-1, 1}, {5, -1}}, 0x25, {5, 3, 5, 7}},  // background alone keeps the palette
    };
    for (const Case& c : cases) {
        // The mode set brings back select 0x30, so the calls of one case do not carry over into
        // the next.
        screen.set_graphics_mode(ScreenMode::Graphics);
        // One pixel of each colour goes into the top row at x equal to its colour, before the
        // colour calls, which change how stored pixels are shown and not the pixels.
        for (int colour = 0; colour < 4; ++colour) ctx.set_pixel(colour, 0, colour);
        for (const Call& call : c.calls) screen.set_colors(call.background, call.palette);
        const std::string label = "case with select " + std::to_string(c.select);
        EXPECT_EQ(int{machine.adapter.color_select()}, int{c.select}) << label;
        EXPECT_EQ(int{machine.bios.read8(pc::bda::kColorSelect)}, int{c.select}) << label;
        const pc::Picture p = pc::render_native(machine);
        for (int colour = 0; colour < 4; ++colour) {
            EXPECT_EQ(p.at(colour, 0),
                      pc::kRgbiColours[static_cast<std::size_t>(c.colours[colour])])
                << label << ", colour " << colour;
        }
    }
    // In graphics the second argument is a palette, 0 or 1, and a third argument is refused even
    // when it is 0.
    EXPECT_EQ(exit_status([&] { screen.set_colors(16, 0); }), 1);
    EXPECT_EQ(exit_status([&] { screen.set_colors(0, 2); }), 1);
    EXPECT_EQ(exit_status([&] { screen.set_colors(0, 0, 0); }), 1);
}

TEST_F(TextScreen, GraphicsCharacterFillsItsCellInColour3On0) {
    screen.set_graphics_mode(ScreenMode::Graphics);
    // Colour 1 covers columns 1-4 of rows 1-3, which is the target cell and its neighbours, so
    // both the zero bits of the glyph and any spill outside the cell show up.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) ctx.set_pixel(x, y, 1);
    screen.locate(2, 3);
    screen.print_text({"A"}, End::Stay);
    const pc::Glyph& g = pc::glyph('A');
    std::string got, want;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Row 2, column 3 starts at pixel (16, 8). Pixels become digits with a line break per
            // row, so a mismatch prints as two readable pictures of the letter.
            got += static_cast<char>('0' + ctx.get_pixel(16 + x, 8 + y));
            // Bit 7 of a glyph byte is its leftmost pixel.
            want += (g[static_cast<std::size_t>(y)] >> (7 - x)) & 1 ? '3' : '0';
        }
        got += '\n';
        want += '\n';
    }
    EXPECT_EQ(got, want);
    // These pixels touch the cell on its left, right and lower sides and must still have the fill
    // colour.
    EXPECT_EQ(ctx.get_pixel(15, 8), 1);
    EXPECT_EQ(ctx.get_pixel(24, 15), 1);
    EXPECT_EQ(ctx.get_pixel(16, 16), 1);
}

TEST_F(TextScreen, GraphicsScrollMovesPixelsUpOneRow) {
    screen.set_graphics_mode(ScreenMode::Graphics);
    ctx.set_pixel(5, 8 + 3, 2);  // row 2
    ctx.set_pixel(300, 199, 1);  // row 25
    screen.locate(25, 1);
    // Printing no items still ends the line, which on row 25 scrolls the screen by one text row of
    // 8 pixel lines: y 11 moves to 3 and y 199 to 191, and the bottom row comes in as colour 0.
    screen.print_text({});
    EXPECT_EQ(ctx.get_pixel(5, 3), 2);
    EXPECT_EQ(ctx.get_pixel(5, 11), 0);
    EXPECT_EQ(ctx.get_pixel(300, 191), 1);
    EXPECT_EQ(ctx.get_pixel(300, 199), 0);
}

TEST_F(TextScreen, ClearAndModeChangeResetCursorAndPen) {
    screen.print_text({"xyz"});
    // The pen is moved away from the centre of the 320x200 screen so that its reset can be seen;
    // clearing does this in a text mode too.
    ctx.pen = {1, 2};
    screen.clear_screen();
    EXPECT_EQ(row_trimmed(1), "");
    EXPECT_EQ((services::Point{1, 1}),
              (services::Point{screen.cursor_row(), screen.cursor_column()}));
    EXPECT_EQ(ctx.pen, (services::Point{160, 100}));
    screen.locate(7, 9);
    screen.set_graphics_mode(ScreenMode::Graphics);
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_column(), 1);
}

TEST_F(TextScreen, CursorPositionAndShapeGoThroughTheBios) {
    screen.locate(3, 7);
    // The BIOS keeps the row in the high byte and the column in the low byte, both counted from 0,
    // so (3, 7) is stored as 0x0206.
    EXPECT_EQ(machine.bios.read16(pc::bda::kCursorPos), 0x0206);
    screen.set_cursor(true, 6, 7);
    EXPECT_EQ(machine.bios.read16(pc::bda::kCursorShape), 0x0607);
    screen.set_cursor(false);
    EXPECT_EQ(machine.bios.read16(pc::bda::kCursorShape), 0x2607);
    screen.set_cursor(true);
    EXPECT_EQ(machine.bios.read16(pc::bda::kCursorShape), 0x0607);
    // A start line of 32 is 0x20, the very bit that hides the cursor, so it is refused.
    EXPECT_EQ(exit_status([&] { screen.set_cursor(true, 32, 7); }), 1);
}

}  // namespace

// The monochrome display shows no graphics: asking it for graphics is an impossible argument,
// while a request that changes displays stands (the climbing game's take-over and hand-back).
TEST(MonochromeScreen, GraphicsOnTheMonochromeDisplayEndsTheProgram) {
    struct Case {
        const char* what;
        pc::StartMode start;
        int equipment_bits;  // bits 4-5 of the equipment byte poked before the requests; -1 keeps
        std::vector<ScreenMode> modes;
        int status;  // of the last request
        bool colour_after;
    };
    // In the take-over the machine starts on the monochrome display, but bits 0x10 name a colour
    // display, so the graphics request switches over and succeeds. In the hand-back bits 0x30 name
    // the monochrome display, and the requests that follow end there.
    const Case cases[] = {
        {"graphics", pc::StartMode::Monochrome, -1, {ScreenMode::Graphics}, 1, false},
        {"text after text",
         pc::StartMode::Monochrome,
         -1,
         {ScreenMode::Text40, ScreenMode::Text, ScreenMode::Text80},
         -1,
         false},
        {"graphics after text",
         pc::StartMode::Monochrome,
         -1,
         {ScreenMode::Text40, ScreenMode::Graphics},
         1,
         false},
        {"take-over", pc::StartMode::Monochrome, 0x10, {ScreenMode::Graphics}, -1, true},
        {"hand-back",
         pc::StartMode::Colour80,
         0x30,
         {ScreenMode::Graphics, ScreenMode::Text, ScreenMode::Text40, ScreenMode::Text80},
         -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pc::NullHost host;
        pc::Machine machine{pc::MachineConfig{.start_mode = c.start}, host};
        services::Context ctx{machine};
        services::Screen screen{ctx};
        // The mask 0xCF clears bits 4-5, which name the display, and keeps the rest of the
        // equipment byte. The poke must come before the mode requests that act on it.
        if (c.equipment_bits >= 0)
            machine.poke(
                0, 0x410,
                static_cast<std::uint8_t>((machine.peek(0, 0x410) & 0xCF) | c.equipment_bits));
        int status = -1;
        // The requests run in order on one screen, and each overwrites the status of the one
        // before; -1 means that the last one returned.
        for (ScreenMode mode : c.modes)
            status = exit_status([&] { screen.set_graphics_mode(mode); });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(machine.video.colour_display_active(), c.colour_after);
        // Mode 7 is the text mode of the monochrome display; the one case that ends in colour has
        // graphics, mode 4, as its last request.
        EXPECT_EQ(machine.video.current_mode().mode, c.colour_after ? 4 : 7);
    }
}
