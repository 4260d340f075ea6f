// Drawing primitives of the half-block mode: 160 x 100 pixels, two to a character cell.
#include <cstdlib>
#include <utility>

#include "pc/font.h"
#include "rampartsmash/game.h"

namespace rampartsmash {

namespace {

// Draws pixels, lines, boxes and text straight into colour text memory, where the two halves of a
// cell holding character 222 act as two pixels, coloured by the nibbles of its attribute byte.
// enter_block_mode must run first: it programs the 6845 and stores that character in all 8000
// cells, after which put_pixel changes attributes only. Lines and glyph dots go through put_pixel,
// while fill_box writes whole cells itself. Callers steer the result through pen_color, fill_color
// and draw_mode; last_x and last_y hand the end of one line to line_to, and text_col and text_row
// carry the text position between characters.
constexpr std::uint16_t kBiosSegment = 0x0040;
constexpr std::uint16_t kVideoSegment = 0xB800;
constexpr std::uint8_t kHalfBlock = 222;  // right-half block: background left, foreground right
constexpr int kRowBytes = 160;
constexpr int kScreenWidth = 160;
constexpr int kScreenHeight = 100;
constexpr std::uint8_t kModeVideoOff = 0;
constexpr std::uint8_t kModeBlockText = 9;  // 80-column text, video on, blink off

// Retrace budget of one fill batch, and what a cell and a row cost in it.
constexpr int kRetraceBudget = 3700;
constexpr int kSetCellCost = 9;
constexpr int kSetRowCost = 50;
constexpr int kXorCellCost = 21;
constexpr int kXorRowCost = 60;

struct CrtcValue {
    int reg;    // 6845 register number
    int value;  // value loaded for the half-block mode
};

// Loaded in this order: 100 rows of 2 scan lines, 262 lines a frame.
constexpr std::array<CrtcValue, 10> kBlockModeCrtc{{
    // reg, value
    {pc::crtc::kHorizontalTotal, 113},
    {pc::crtc::kHorizontalDisplayed, 80},
    {pc::crtc::kHorizontalSync, 90},
    {pc::crtc::kSyncWidth, 10},
    {pc::crtc::kVerticalTotal, 127},
    {pc::crtc::kVerticalAdjust, 6},
    {pc::crtc::kVerticalDisplayed, 100},
    {pc::crtc::kVerticalSync, 112},
    {pc::crtc::kInterlace, 2},
    {pc::crtc::kMaxScanLine, 1},
}};

// Repeats the colour in both nibbles so that the cell's two pixels match: colour 1 gives attribute
// 11h and the word 11DEh.
std::uint16_t cell_word(int colour) {
    const auto attr = static_cast<std::uint16_t>((colour & 15) * 0x11);
    return static_cast<std::uint16_t>(attr << 8 | kHalfBlock);
}

}  // namespace

// The index port selects the register that the next data write reaches, so the two writes must
// stay together and in this order.
void Game::write_crtc(int reg, int value) {
    machine_.out(pc::port::kCrtcIndex, static_cast<std::uint8_t>(reg));
    machine_.out(pc::port::kCrtcData, static_cast<std::uint8_t>(value));
}

void Game::enter_block_mode(int border) {
    if (is_monochrome()) return;
    last_x = 0;
    last_y = 0;
    wait_retrace();
    // Video stays off until the registers and the cells are loaded, so the half-built mode is not
    // shown.
    machine_.out(pc::port::kModeControl, kModeVideoOff);
    // The sync values 90 and 112 must match the starting hsync_pos and vsync_pos, because
    // shift_picture steps from those fields and does not read the registers.
    for (const CrtcValue& r : kBlockModeCrtc) write_crtc(r.reg, r.value);
    const std::uint16_t w = cell_word(fill_color);
    for (int i = 0; i < 8000; ++i)
        machine_.poke16(kVideoSegment, static_cast<std::uint16_t>(2 * i), w);
    wait_retrace();
    machine_.out(pc::port::kModeControl, kModeBlockText);
    machine_.out(pc::port::kColorSelect, static_cast<std::uint8_t>(border));
}

bool Game::is_monochrome() {
    // Bits 4 and 5 of the equipment word hold the initial video mode; both set means monochrome.
    return (machine_.peek16(kBiosSegment, pc::bda::kEquipment) & 0x30) == 0x30;
}

// Lets a retrace already under way end and then waits for the next, so the caller gets a whole
// one; two calls in a row are a frame apart.
void Game::wait_retrace() {
    while (machine_.in(pc::port::kStatus)&pc::status_bit::kVerticalRetrace) {
    }
    while (!(machine_.in(pc::port::kStatus)&pc::status_bit::kVerticalRetrace)) {
    }
}

// Video memory is touched only while the display is blanked, which keeps the picture clean.
void Game::wait_blank() {
    std::uint8_t s = machine_.in(pc::port::kStatus);
    // A blank seen at once may be nearly over, so it is read again; if it has ended, the loop
    // waits for the next one.
    if (s & pc::status_bit::kDisplayDisabled) s = machine_.in(pc::port::kStatus);
    while (!(s & pc::status_bit::kDisplayDisabled)) s = machine_.in(pc::port::kStatus);
}

// Returns the pixel's previous colour, 0 to 15, or 255 off the screen, where nothing is drawn.
// kRead only looks; kXor with the same pen twice restores the pixel.
int Game::put_pixel(int x, int y) {
    // A negative coordinate becomes a large unsigned one, so one comparison rejects both sides.
    const auto ux = static_cast<std::uint16_t>(x);
    const auto uy = static_cast<std::uint16_t>(y);
    if (ux >= kScreenWidth || uy >= kScreenHeight) return 255;
    // Setting bit 0 of x picks the attribute byte for either pixel of the cell: (4, 2) and (5, 2)
    // both give 325, with x 4 in the high nibble and x 5 in the low.
    const auto addr = static_cast<std::uint16_t>(uy * kRowBytes + (ux | 1));
    const bool high = (ux & 1) == 0;
    const int shift = high ? 4 : 0;
    const int mask = 0x0F << shift;
    const int bits = ((pen_color & 15) << shift);
    wait_blank();
    const int old = machine_.peek(kVideoSegment, addr);
    if (draw_mode != kRead) {
        const int v = draw_mode == kSet ? ((old & ~mask) | bits) : (old ^ bits);
        wait_blank();
        machine_.poke(kVideoSegment, addr, static_cast<std::uint8_t>(v));
    }
    return (old & mask) >> shift;
}

// Steps along the longer axis and moves on the shorter one whenever error falls below zero. From
// (0, 0) to (4, 2) it plots (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2), both ends included.
void Game::line_between(int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2) {
        put_pixel(x1, y1);
    } else {
        const int dx = x2 - x1;
        const int dy = y2 - y1;
        const bool along_x = std::abs(dx) > std::abs(dy);
        const int major = along_x ? std::abs(dx) : std::abs(dy);
        const int minor = along_x ? std::abs(dy) : std::abs(dx);
        const int sx = dx > 0 ? 1 : -1;
        const int sy = dy > 0 ? 1 : -1;
        int error = major;
        int x = x1;
        int y = y1;
        for (int i = 0; i <= major; ++i) {
            error -= 2 * minor;
            put_pixel(x, y);
            if (along_x) {
                x += sx;
            } else {
                y += sy;
            }
            if (error < 0) {
                error += 2 * major;
                if (along_x) {
                    y += sy;
                } else {
                    x += sx;
                }
            }
        }
    }
    last_x = static_cast<int16>(x2);
    last_y = static_cast<int16>(y2);
}

void Game::line_to(int x, int y) {
    line_between(last_x, last_y, x, y);
}

// Neighbouring sides share a corner, which is plotted twice: harmless in kSet, but in kXor the
// second plot undoes the first.
void Game::frame_box(int x1, int y1, int x2, int y2) {
    line_between(x1, y1, x2, y1);
    line_to(x2, y2);
    line_to(x1, y2);
    line_to(x1, y1);
}

void Game::fill_box(int x1, int y1, int x2, int y2) {
    if (x1 > x2 || y1 > y2) return;
    const int16 saved_pen = pen_color;
    // An odd x1 or an even x2 covers half a cell, and that column is left to line_between. For 45
    // to 59, column 45 is drawn apart and 46 to 59 are seven whole cells. Whole cells are not
    // clipped, so the box must lie on the screen.
    const bool left_edge = (x1 & 1) != 0;
    const bool right_edge = (x2 & 1) == 0;
    if (left_edge) ++x1;
    if (right_edge) --x2;
    if (x2 > x1) {
        const int cells = (x2 - x1 + 1) / 2;
        const bool xor_mode = draw_mode == kXor;
        const int cost =
            xor_mode ? cells * kXorCellCost + kXorRowCost : cells * kSetCellCost + kSetRowCost;
        // A full row of 80 cells costs 770 when set, giving 4 rows a retrace, and 1740 in kXor,
        // giving 2.
        const int rows_per_retrace = kRetraceBudget / cost;
        const std::uint16_t w = cell_word(fill_color);
        const auto attr = static_cast<std::uint8_t>(w >> 8);
        for (int y = y1; y <= y2; ++y) {
            if ((y - y1) % rows_per_retrace == 0) wait_retrace();
            for (int c = 0; c < cells; ++c) {
                // x1 is even here: the cell of pixel x1 starts at byte y * 160 + x1.
                const auto at = static_cast<std::uint16_t>(y * kRowBytes + x1 + 2 * c);
                if (xor_mode) {
                    const auto a = static_cast<std::uint16_t>(at + 1);
                    machine_.poke(
                        kVideoSegment, a,
                        static_cast<std::uint8_t>(machine_.peek(kVideoSegment, a) ^ attr));
                } else {
                    machine_.poke16(kVideoSegment, at, w);
                }
            }
        }
    }
    // line_between draws with the pen, so the pen borrows the fill colour for the edge columns.
    pen_color = fill_color;
    if (left_edge) line_between(x1 - 1, y1, x1 - 1, y2);
    if (right_edge) line_between(x2 + 1, y1, x2 + 1, y2);
    pen_color = saved_pen;
}

// Text positions count from 1 in steps of 4 pixels, and a character is 8 by 8, so each one
// advances text_col by 2 and a line feed advances text_row by 2.
void Game::put_char(std::uint8_t c) {
    const int px = (text_col - 1) * 4;
    const int py = (text_row - 1) * 4;
    if (c == '\t') {
        // Tab stops fall on columns 15 and 31; a tab from 31 gives 47, which wraps to the next
        // line.
        text_col = static_cast<int16>((text_col + 2) | 15);
        wrap_cursor();
        return;
    }
    if (c == '\n') {
        text_row = static_cast<int16>(text_row + 2);
        wrap_cursor();
        c = '\r';
    }
    if (c == '\r') {
        text_col = 1;
        return;
    }
    // A negative fill_color leaves the background as it is, so only the glyph's dots are drawn.
    if (fill_color >= 0) fill_box(px, py, px + 7, py + 7);
    for (int i = 0; i < 8; ++i) {
        const auto offset = static_cast<std::uint16_t>(pc::kFontOffset + 8 * c + i);
        const std::uint8_t bits = machine_.peek(pc::kFontSegment, offset);
        for (int j = 0; j < 8; ++j) {
            if (bits & (0x80 >> j)) put_pixel(px + j, py + i);
        }
    }
    text_col = static_cast<int16>(text_col + 2);
    wrap_cursor();
}

void Game::put_string(std::string_view s, int line_feeds) {
    for (char c : s) put_char(static_cast<std::uint8_t>(c));
    for (int i = 0; i < line_feeds; ++i) put_char('\n');
}

void Game::type_string(std::string_view s, int line_feeds) {
    // Restarting the timer at 20 kHz on every other letter makes the text tick as it is typed.
    constexpr int kClick = 20000;
    int a = kClick;
    // The first letter is silent and the second clicks; a space or control character is silent too
    // and makes the next letter click.
    const auto type = [&](std::uint8_t c) {
        a = a == kClick ? 0 : kClick;
        if (c <= 32) a = 0;
        play_tone(a, -1);
        put_char(c);
    };
    for (char c : s) type(static_cast<std::uint8_t>(c));
    for (int i = 0; i < line_feeds; ++i) type('\n');
    tone_stop();
}

// Nothing scrolls: past row 24 the text starts again at row 1, over what is there.
void Game::wrap_cursor() {
    if (text_col > 40) {
        text_col = 1;
        text_row = static_cast<int16>(text_row + 2);
    }
    if (text_row > 24) text_row = 1;
}

void Game::swap_pen_fill() {
    std::swap(pen_color, fill_color);
}

void Game::set_cursor(int col, int row) {
    text_col = static_cast<int16>(col);
    text_row = static_cast<int16>(row);
}

bool Game::shift_picture(char key) {
    struct Shift {
        char key;         // key on the adjust display screen
        bool horizontal;  // register 2 (hsync_pos), else register 7 (vsync_pos)
        int step;         // change of the sync position
        int bound;        // the last position from which the step is allowed
    };
    // 1 left, 2 right, 3 up, 4 down: two steps either way from 90, three from 112.
    static constexpr std::array<Shift, 4> kShifts{{
        // key, horizontal, step, bound
        {'1', true, 1, 91},
        {'2', true, -1, 89},
        {'3', false, 1, 114},
        {'4', false, -1, 110},
    }};
    for (const Shift& s : kShifts) {
        if (s.key != key) continue;
        int16& pos = s.horizontal ? hsync_pos : vsync_pos;
        // From 90, key 1 moves to 91 and 92 and is then refused, since 92 is past the bound of 91.
        if (s.step > 0 ? pos > s.bound : pos < s.bound) return false;
        pos = static_cast<int16>(pos + s.step);
        write_crtc(s.horizontal ? pc::crtc::kHorizontalSync : pc::crtc::kVerticalSync, pos);
        return true;
    }
    return false;
}

}  // namespace rampartsmash
