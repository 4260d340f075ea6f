// Screen services: mode and colour set-up, clearing, the soft-key line, the cursor and text output.
#include "services/screen.h"

#include <algorithm>
#include <string>

#include "pc/font.h"
#include "services/errors.h"

namespace services {

namespace {

// Keeps a text cursor and the current colours over a PC screen, and draws characters, blanks and
// scrolled rows for both text and graphics modes. Printed text goes from print_text or put_char
// through put to draw_cell, which alone knows how a character reaches video memory in either mode.
// The position lives in row_ and column_, counted from 1, and calls that move it finish with
// sync_cursor so the machine's cursor follows. While the soft-key line is on, bottom_row() is 24,
// which keeps wrapping, scrolling and text-mode clearing away from row 25.
constexpr std::uint16_t kVideoSegment = 0xB800;
constexpr int kRows = 25;
constexpr int kZoneWidth = 14;
constexpr std::uint8_t kHideCursor = 0x20;  // bit 5 of the cursor start line

// Mode numbers of the video BIOS for each screen mode.
constexpr int kGraphicsMode = 4;
constexpr int kText40Mode = 1;
constexpr int kText80Mode = 3;
constexpr std::uint8_t kMonochromeEquipment = 0x30;  // equipment bits 4-5: the monochrome adapter

// A glyph row as pixels of colour 3 (its set dots) and 0, two bits each, the leftmost highest.
std::uint16_t glyph_row_pixels(std::uint8_t dots) {
    // Each step spreads the bits until every dot has an empty bit above it, and the last line
    // copies the dot into that bit to give colour 3. Dots 81h become 0801h, 2001h, 4001h and
    // finally C003h: the first and last pixels set.
    unsigned v = dots;
    v = (v | (v << 4)) & 0x0F0Fu;  // each bit i moves to 2i, then doubles
    v = (v | (v << 2)) & 0x3333u;
    v = (v | (v << 1)) & 0x5555u;
    return static_cast<std::uint16_t>(v | (v << 1));
}

bool in_range(int v, int low, int high) {
    return v >= low && v <= high;
}

}  // namespace

Screen::Screen(Context& ctx) : ctx_(ctx) {
    const pc::VideoModeInfo info = ctx_.machine.video.current_mode();
    graphics_ = info.mode >= 4 && info.mode <= 6;
    columns_ = info.columns;
    // Each display page has its own cursor word, row in the high byte and column in the low byte,
    // both from 0. Clamping keeps row_ and column_ in range even if the stored word lies outside
    // the screen.
    const std::uint16_t pos =
        ctx_.machine.bios.read16(static_cast<std::uint16_t>(pc::bda::kCursorPos + 2 * info.page));
    row_ = std::clamp((pos >> 8) + 1, 1, kRows);
    column_ = std::clamp((pos & 0xFF) + 1, 1, columns_);
}

void Screen::set_graphics_mode(ScreenMode mode) {
    ctx_.enter();
    // Graphics asked of the monochrome display, which can show none and which the BIOS would keep:
    // an impossible argument. A request made while the equipment word names the colour adapter
    // (or that leaves it for the monochrome one) changes displays and stands.
    pc::Machine& m = ctx_.machine;
    const bool monochrome_stays =
        !m.video.colour_display_active() &&
        (m.bios.read8(pc::bda::kEquipment) & kMonochromeEquipment) == kMonochromeEquipment;
    if (mode == ScreenMode::Graphics && monochrome_stays) fail(ctx_, kIllegalFunctionCall);
    int bios_mode = kGraphicsMode;
    switch (mode) {
        case ScreenMode::Graphics:
            bios_mode = kGraphicsMode;
            break;
        case ScreenMode::Text:
            bios_mode = columns_ == 80 ? kText80Mode : kText40Mode;
            break;
        case ScreenMode::Text40:
            bios_mode = kText40Mode;
            break;
        case ScreenMode::Text80:
            bios_mode = kText80Mode;
            break;
    }
    ctx_.machine.video.set_mode(bios_mode);
    // The BIOS may have chosen another mode (the monochrome adapter); follow what is active.
    const pc::VideoModeInfo info = ctx_.machine.video.current_mode();
    graphics_ = info.mode >= 4 && info.mode <= 6;
    columns_ = info.columns;
    foreground_ = 7;
    background_ = 0;
    border_ = 0;
    ctx_.pen = {160, 100};
    row_ = 1;
    column_ = 1;
    // The BIOS has cleared the screen to blanks of white on black, the colours we start from.
    if (key_line_) draw_key_line();
    sync_cursor();
}

void Screen::set_colors(int first, int second, int third) {
    ctx_.enter();
    pc::Machine& m = ctx_.machine;
    if (graphics_) {
        if (!in_range(first, -1, 15) || !in_range(second, -1, 1) || third != -1)
            fail(ctx_, kIllegalFunctionCall);
        // The BIOS background call takes bits 0-4: a background of 0-15 also clears the
        // intensity bit the mode set left on, so colours 1-3 show their low-intensity forms.
        if (first >= 0) m.video.set_background(static_cast<std::uint8_t>(first));
        if (second >= 0) m.video.set_palette(second);
        return;
    }
    // All three values are checked before any is stored, so a bad border does not leave a new
    // foreground behind. This relies on fail() not returning.
    if (!in_range(first, -1, 31) || !in_range(second, -1, 15) || !in_range(third, -1, 15))
        fail(ctx_, kIllegalFunctionCall);
    if (first >= 0) foreground_ = first;
    if (second >= 0) background_ = second;
    if (third < 0) return;
    border_ = third;
    // Only the border bits are replaced; the rest of the register comes from the BIOS copy. Port
    // and copy are both written, so the next read-modify-write starts from the value in force.
    std::uint8_t select = m.bios.read8(pc::bda::kColorSelect);
    select = static_cast<std::uint8_t>((select & ~pc::color_bit::kBorderMask) | border_);
    m.out(pc::port::kColorSelect, select);
    m.bios.write8(pc::bda::kColorSelect, select);
}

void Screen::clear_screen() {
    ctx_.enter();
    if (graphics_) {
        pc::Machine& m = ctx_.machine;
        // What poking B800:0000 onwards does, without finding the address's place each time.
        for (std::uint32_t off = 0; off < pc::kVideoMemorySize; ++off)
            m.adapter.write_memory(off, 0);
        m.charge(pc::kWorkCosts.block_byte * static_cast<std::uint32_t>(pc::kVideoMemorySize));
    } else {
        blank_rows(1, bottom_row());
    }
    // Graphics clearing has wiped row 25 too, while text clearing stopped at row 24. Redrawing
    // here restores the key texts in one case and gives them the current colours in the other.
    if (key_line_) draw_key_line();
    ctx_.pen = {160, 100};
    row_ = 1;
    column_ = 1;
    sync_cursor();
}

void Screen::show_key_line(bool on) {
    ctx_.enter();
    if (on == key_line_) return;
    key_line_ = on;
    if (on) {
        draw_key_line();
        // Row 25 now belongs to the key texts, so a cursor standing there moves up to row 24,
        // keeping its column.
        if (row_ > bottom_row()) row_ = bottom_row();
        sync_cursor();
    } else {
        blank_rows(kRows, kRows);
    }
}

void Screen::set_key_text(int key, std::string_view text) {
    ctx_.enter();
    if (!in_range(key, 1, 10)) fail(ctx_, kIllegalFunctionCall);
    key_texts_[static_cast<std::size_t>(key - 1)] = std::string(text);
    if (key_line_) draw_key_line();
}

void Screen::locate(int row, int column) {
    ctx_.enter();
    // Row 25 is accepted even while the key line is shown. The column may not be columns_ + 1, so
    // a successful call also ends a pending wrap.
    if (!in_range(row, 1, kRows) || !in_range(column, 1, columns_))
        fail(ctx_, kIllegalFunctionCall);
    row_ = row;
    column_ = column;
    sync_cursor();
}

void Screen::set_cursor(bool visible) {
    ctx_.enter();
    const std::uint16_t shape = ctx_.machine.bios.read16(pc::bda::kCursorShape);
    // Only the hide bit changes and the scan lines are kept: a shape of 0607h is hidden as start
    // 26h, stop 07h, and shown again as start 06h.
    std::uint8_t start = static_cast<std::uint8_t>((shape >> 8) & ~kHideCursor);
    if (!visible) start = static_cast<std::uint8_t>(start | kHideCursor);
    ctx_.machine.video.set_cursor_shape(start, static_cast<std::uint8_t>(shape & 0xFF));
}

void Screen::set_cursor(bool visible, int start, int stop) {
    ctx_.enter();
    if (!in_range(start, 0, 31) || !in_range(stop, 0, 31)) fail(ctx_, kIllegalFunctionCall);
    const int first = visible ? start : (start | kHideCursor);
    ctx_.machine.video.set_cursor_shape(static_cast<std::uint8_t>(first),
                                        static_cast<std::uint8_t>(stop));
}

void Screen::print_text(std::initializer_list<PrintItem> items, End end) {
    ctx_.enter();
    for (const PrintItem& item : items) {
        const auto& v = item.value();
        if (const auto* text = std::get_if<std::string>(&v)) {
            for (char c : *text) put(static_cast<unsigned char>(c));
        } else if (const auto* number = std::get_if<double>(&v)) {
            for (char c : number_text(*number)) put(static_cast<unsigned char>(c));
        } else {
            move_to_zone();
        }
    }
    switch (end) {
        case End::Newline:
            new_line();
            break;
        case End::Zone:
            move_to_zone();
            break;
        case End::Stay:
            break;
    }
    sync_cursor();
}

void Screen::put_char(char c) {
    put(static_cast<unsigned char>(c));
    sync_cursor();
}

void Screen::new_line() {
    column_ = 1;
    if (row_ < bottom_row()) {
        ++row_;
    } else {
        // Besides the ordinary bottom row, this catches a cursor put on row 25 while the key line
        // is on: it goes to row 24 and the rows above the key line scroll.
        row_ = bottom_row();
        scroll_up();
    }
    sync_cursor();
}

void Screen::back_char() {
    // After a full line column_ is columns_ + 1, so one step back lands on the last cell, the one
    // just filled. At row 1, column 1 the cursor stays and that cell is blanked.
    if (column_ > 1) {
        --column_;
    } else if (row_ > 1) {
        --row_;
        column_ = columns_;
    }
    draw_cell(row_, column_, ' ');
    sync_cursor();
}

void Screen::put(unsigned char c) {
    // The wrap waits until a character really needs the next row. The cursor is not synchronised
    // after the character, which callers do once their output is finished.
    if (column_ > columns_) new_line();
    draw_cell(row_, column_, c);
    ++column_;
    ctx_.machine.charge(pc::kWorkCosts.text_char);
}

void Screen::move_to_zone() {
    // The target is the start of the next zone, even from a zone's first column: 1 goes to 15 and
    // 15 to 29. At 40 columns, 29 would give 43, so a new line starts instead.
    const int target = ((column_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
    if (target > columns_) {
        new_line();
        return;
    }
    while (column_ < target) put(' ');
}

void Screen::draw_cell(int row, int column, unsigned char c) {
    if (graphics_) {
        const pc::Glyph& g = pc::glyph(c);
        const int x0 = 8 * column - 8;
        const int y0 = 8 * row - 8;
        if (on_screen(x0, y0) && on_screen(x0 + 7, y0 + 7)) {
            // The 64 pixels row by row, each charged after it is set; a glyph row is two whole
            // bytes (x0 is a multiple of 8), stored a byte at a time.
            pc::Adapter& screen = ctx_.machine.adapter;
            ctx_.machine.charge_runs(
                64, pc::kWorkCosts.pixel, [&](std::uint32_t first, std::uint32_t n) {
                    for (std::uint32_t i = first; i < first + n;) {
                        const auto y = static_cast<int>(i / 8);
                        const auto x = static_cast<int>(i % 8);
                        // A run can begin or end inside a glyph row, so each pass handles only the
                        // part in row y. For first = 10 and n = 3, y is 1, x is 2 and last is 4:
                        // pixels 2-3 go to byte 0 and pixel 4 to byte 1, leaving the neighbouring
                        // pixels to the mask.
                        const int last = std::min(7, x + static_cast<int>(first + n - i) - 1);
                        const std::uint16_t pixels =
                            glyph_row_pixels(g[static_cast<std::size_t>(y)]);
                        // Every line's offset is looked up separately because graphics lines do
                        // not follow one another in memory. Four pixels share a byte, so column 40
                        // (x0 = 312) starts at byte 78 of its line.
                        const std::uint32_t at =
                            pc::graphics_line_offset(y0 + y) + static_cast<std::uint32_t>(x0 / 4);
                        for (int b = x / 4; b <= last / 4; ++b) {
                            const int from = std::max(x, 4 * b) - 4 * b;
                            const int to = std::min(last, 4 * b + 3) - 4 * b;
                            store_masked(screen, at + static_cast<std::uint32_t>(b),
                                         pixel_mask(from, to),
                                         static_cast<std::uint8_t>(pixels >> (8 - 8 * b)));
                        }
                        i += static_cast<std::uint32_t>(last - x + 1);
                    }
                });
            return;
        }
        // A cell that is not wholly on screen is drawn dot by dot through set_pixel. Bit 7 of a
        // glyph row is its leftmost pixel.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ctx_.set_pixel(x0 + x, y0 + y,
                               (g[static_cast<std::size_t>(y)] >> (7 - x)) & 1 ? 3 : 0);
        return;
    }
    pc::Machine& m = ctx_.machine;
    // A cell is two bytes, character then attribute, counted from the start of the active page. At
    // 40 columns, row 2, column 3 lies (40 + 2) * 2 = 84 bytes in, with its attribute at 85.
    const int offset = m.bios.read16(pc::bda::kPageStart) + ((row - 1) * columns_ + column - 1) * 2;
    m.poke(kVideoSegment, static_cast<std::uint16_t>(offset), c);
    m.poke(kVideoSegment, static_cast<std::uint16_t>(offset + 1), attribute());
}

// Rows first..last become blank: colour 0 in graphics, blanks of the current colours in text.
void Screen::blank_rows(int first, int last) {
    pc::Machine& m = ctx_.machine;
    std::uint32_t bytes = 0;
    if (graphics_) {
        for (int y = 8 * first - 8; y < 8 * last; ++y) {
            const std::uint32_t line = pc::graphics_line_offset(y);
            for (int b = 0; b < pc::kBytesPerGraphicsLine; ++b)
                m.poke(kVideoSegment, static_cast<std::uint16_t>(line + b), 0);
            bytes += pc::kBytesPerGraphicsLine;
        }
    } else {
        for (int r = first; r <= last; ++r)
            for (int c = 1; c <= columns_; ++c) draw_cell(r, c, ' ');
        bytes = static_cast<std::uint32_t>((last - first + 1) * columns_ * 2);
    }
    m.charge(pc::kWorkCosts.block_byte * bytes);
}

// Rows 2 to the bottom row move up one; the bottom row becomes blank.
void Screen::scroll_up() {
    pc::Machine& m = ctx_.machine;
    const int bottom = bottom_row();
    std::uint32_t bytes = 0;
    if (graphics_) {
        // Copying from the top down matters because the areas overlap: each line is read as a
        // source before it is overwritten as a target. The text branch copies upwards through
        // memory for the same reason.
        for (int y = 0; y < 8 * (bottom - 1); ++y) {
            const std::uint32_t to = pc::graphics_line_offset(y);
            const std::uint32_t from = pc::graphics_line_offset(y + 8);
            for (int b = 0; b < pc::kBytesPerGraphicsLine; ++b)
                m.poke(kVideoSegment, static_cast<std::uint16_t>(to + b),
                       m.peek(kVideoSegment, static_cast<std::uint16_t>(from + b)));
            bytes += pc::kBytesPerGraphicsLine;
        }
    } else {
        const int start = m.bios.read16(pc::bda::kPageStart);
        const int row_bytes = columns_ * 2;
        for (int off = 0; off < (bottom - 1) * row_bytes; ++off)
            m.poke(kVideoSegment, static_cast<std::uint16_t>(start + off),
                   m.peek(kVideoSegment, static_cast<std::uint16_t>(start + off + row_bytes)));
        bytes = static_cast<std::uint32_t>((bottom - 1) * row_bytes);
    }
    m.charge(pc::kWorkCosts.block_byte * bytes);
    blank_rows(bottom, bottom);
}

// Row 25 shows one 8-column field a key: its number and the start of its text.
void Screen::draw_key_line() {
    constexpr int kFieldWidth = 8;
    // Five keys fit in 40 columns and ten in 80, which is also the size of key_texts_.
    const int keys = columns_ / kFieldWidth;
    for (int k = 0; k < keys; ++k) {
        std::string field = std::to_string(k + 1);
        const std::string& text = key_texts_[static_cast<std::size_t>(k)];
        // Number and text together take at most 7 cells, so a blank always separates the fields;
        // key 10 has room for 5 characters of its text.
        field += text.substr(0, static_cast<std::size_t>(kFieldWidth - 1) - field.size());
        field.resize(kFieldWidth, ' ');
        for (int i = 0; i < kFieldWidth; ++i) {
            unsigned char c = static_cast<unsigned char>(field[static_cast<std::size_t>(i)]);
            if (c < 32) c = ' ';
            // Drawing cells directly leaves row_ and column_ alone and cannot wrap or scroll, as
            // put could at column 40 or 80.
            draw_cell(kRows, k * kFieldWidth + i + 1, c);
        }
    }
}

void Screen::sync_cursor() {
    // While a wrap is pending column_ is one past the line, so the visible cursor is held on the
    // last cell. The BIOS counts from 0.
    ctx_.machine.video.set_cursor_position(row_ - 1, std::min(column_, columns_) - 1);
}

// Text attribute of printed and cleared cells: foreground 16-31 blink, background 8-15 as 0-7.
std::uint8_t Screen::attribute() const {
    // Foreground 31 on background 1 gives 80h + 10h + 0Fh = 9Fh. Background 9 gives the same
    // result, since its bit 3 is dropped to keep it out of the blink bit.
    return static_cast<std::uint8_t>(((foreground_ & 16) << 3) | ((background_ & 7) << 4) |
                                     (foreground_ & 15));
}

}  // namespace services
