// The colour monitor: the native picture from memory and registers, then border and sync placement.
#include "pc/renderer.h"

#include <algorithm>

#include "pc/font.h"
#include "pc/machine.h"

namespace pc {

// index = RGBI colour number, value = 0xRRGGBB
const std::array<std::uint32_t, 16> kRgbiColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// colours 1-3 of 320x200 graphics: palette 0, palette 1, and the one shown without colour burst
constexpr std::uint8_t kGraphicsPalettes[3][3] = {{2, 4, 6}, {3, 5, 7}, {3, 4, 7}};

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsLines = 200;
constexpr std::uint32_t kOddLineBank = 0x2000;
constexpr int kBytesPerGraphicsLine = 80;
constexpr std::uint64_t kBlinkHalfPeriodFrames = 16;  // cursor and blinking text: 16 on, 16 off
constexpr int kCursorShapeMask = 0x1F;
constexpr int kCursorModeMask = 0x60;
constexpr int kCursorHidden = 0x20;

// Where the displayed area sits on the monitor with the mode's own sync positions.
constexpr int kDefaultLeft = 40;
constexpr int kDefaultTop = 20;
constexpr int kDefaultSyncDot = 720;   // horizontal sync: 90 x 8 dots or 45 x 16 dots
constexpr int kDefaultSyncLine = 224;  // vertical sync: 28 x 8 lines or 112 x 2 lines

Picture blank(int width, int height, std::uint32_t rgb = 0) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), rgb);
    return p;
}

void set(Picture& p, int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
             static_cast<std::size_t>(x)] = rgb;
}

bool blink_phase_on(const Machine& m) {
    return (m.now() / kClocksPerFrame / kBlinkHalfPeriodFrames) % 2 == 0;
}

// The pixels of row y of p. Every renderer below writes only inside its picture, so the rows are
// filled directly, without a bounds check per pixel: the picture is re-read for every waitfor.
std::uint32_t* row_of(Picture& p, int y) {
    return p.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width);
}

// For each byte, its eight bits as pixel masks (bit 7 leftmost): with these the pixels of a byte
// are a few whole-word operations, which the compiler turns into vector instructions.
using DotMasks = std::array<std::array<std::uint32_t, 8>, 256>;
constexpr DotMasks make_dot_masks() {
    DotMasks t{};
    for (std::size_t v = 0; v < 256; ++v)
        for (std::size_t d = 0; d < 8; ++d) t[v][d] = ((v >> (7 - d)) & 1) != 0 ? 0xFFFFFFFFu : 0u;
    return t;
}
constexpr DotMasks kDotMasks = make_dot_masks();

// Eight pixels: fg where `dots` has a bit set, bg elsewhere.
void put_dots(std::uint32_t* out, std::uint8_t dots, std::uint32_t fg, std::uint32_t bg) {
    const std::uint32_t change = fg ^ bg;
    const auto& mask = kDotMasks[dots];
    // Computed apart from `out`, which might alias the table as far as the compiler knows.
    std::array<std::uint32_t, 8> dots_rgb{};
    for (std::size_t d = 0; d < 8; ++d) dots_rgb[d] = bg ^ (change & mask[d]);
    std::copy(dots_rgb.begin(), dots_rgb.end(), out);
}

Picture render_graphics(const Adapter& a) {
    const std::uint8_t mode = a.mode_control();
    const std::uint8_t cs = a.color_select();
    const auto& mem = a.memory();
    if ((mode & mode_bit::kHighResGraphics) != 0) {
        Picture p = blank(kGraphicsWidth * 2, kGraphicsLines);
        const std::uint32_t fg = kRgbiColours[cs & color_bit::kBorderMask];
        for (int y = 0; y < kGraphicsLines; ++y) {
            const std::uint32_t row =
                (y & 1) * kOddLineBank + static_cast<std::uint32_t>(y / 2) * 80;
            std::uint32_t* out = row_of(p, y);
            for (std::uint32_t i = 0; i < kBytesPerGraphicsLine; ++i, out += 8) {
                put_dots(out, mem[(row + i) % kVideoMemorySize], fg, 0);
            }
        }
        return p;
    }
    const int palette = (mode & mode_bit::kMonoColour) != 0 ? 2
                        : (cs & color_bit::kPalette1) != 0  ? 1
                                                            : 0;
    const std::uint8_t bright = (cs & color_bit::kIntensity) != 0 ? 8 : 0;
    std::array<std::uint32_t, 4> colours = {kRgbiColours[cs & color_bit::kBorderMask], 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        colours[static_cast<std::size_t>(i) + 1] =
            kRgbiColours[kGraphicsPalettes[palette][i] | bright];
    // The four pixels of every byte value, left to right, so that each byte is one copy.
    std::array<std::array<std::uint32_t, 4>, 256> pixels_of{};
    for (std::size_t v = 0; v < 256; ++v)
        for (std::size_t k = 0; k < 4; ++k) pixels_of[v][k] = colours[(v >> (6 - 2 * k)) & 3];

    Picture p = blank(kGraphicsWidth, kGraphicsLines);
    for (int y = 0; y < kGraphicsLines; ++y) {
        const std::uint32_t row =
            (y & 1) * kOddLineBank + static_cast<std::uint32_t>(y / 2) * kBytesPerGraphicsLine;
        std::uint32_t* out = row_of(p, y);
        for (std::uint32_t i = 0; i < kBytesPerGraphicsLine; ++i, out += 4) {
            const auto& four = pixels_of[mem[(row + i) % kVideoMemorySize]];
            std::copy(four.begin(), four.end(), out);
        }
    }
    return p;
}

Picture render_text(const Machine& m) {
    const Adapter& a = m.adapter;
    const int columns = std::max<int>(1, a.crtc_register(crtc::kHorizontalDisplayed));
    const int rows = std::max<int>(1, a.crtc_register(crtc::kVerticalDisplayed));
    const int char_height = (a.crtc_register(crtc::kMaxScanLine) & kCursorShapeMask) + 1;
    const bool blink = (a.mode_control() & mode_bit::kBlink) != 0;
    const bool phase_on = blink_phase_on(m);
    const auto& mem = a.memory();
    const std::uint32_t start =
        std::uint32_t{a.crtc_register(crtc::kStartHigh)} << 8 | a.crtc_register(crtc::kStartLow);
    const std::uint32_t cursor =
        std::uint32_t{a.crtc_register(crtc::kCursorHigh)} << 8 | a.crtc_register(crtc::kCursorLow);
    const int cursor_start = a.crtc_register(crtc::kCursorStart) & kCursorShapeMask;
    const int cursor_end = a.crtc_register(crtc::kCursorEnd) & kCursorShapeMask;
    const bool cursor_shown =
        (a.crtc_register(crtc::kCursorStart) & kCursorModeMask) != kCursorHidden && phase_on;

    Picture p = blank(columns * 8, rows * char_height);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            const std::uint32_t cell = start + static_cast<std::uint32_t>(row * columns + col);
            const std::uint8_t ch = mem[(cell * 2) % kVideoMemorySize];
            const std::uint8_t attr = mem[(cell * 2 + 1) % kVideoMemorySize];
            int fg = attr & 0x0F;
            int bg = attr >> 4;
            if (blink) {
                bg &= 7;
                if ((attr & 0x80) != 0 && !phase_on) fg = bg;
            }
            const std::uint32_t fg_rgb = kRgbiColours[static_cast<std::size_t>(fg)];
            const std::uint32_t bg_rgb = kRgbiColours[static_cast<std::size_t>(bg)];
            const Glyph& g = glyph(ch);
            const bool cursor_here = cursor_shown && (cell & 0x3FFF) == (cursor & 0x3FFF);
            for (int line = 0; line < char_height; ++line) {
                const std::uint8_t bits = line < 8 ? g[static_cast<std::size_t>(line)] : 0;
                const bool cursor_line =
                    cursor_here &&
                    (cursor_start <= cursor_end ? line >= cursor_start && line <= cursor_end
                                                : line >= cursor_start || line <= cursor_end);
                const std::uint8_t dots = cursor_line ? 0xFF : bits;
                put_dots(row_of(p, row * char_height + line) + col * 8, dots, fg_rgb, bg_rgb);
            }
        }
    }
    return p;
}

}  // namespace

Picture render_native(const Machine& m) {
    if (!m.video.colour_display_active()) return blank(kGraphicsWidth * 2, kGraphicsLines);
    const Adapter& a = m.adapter;
    const bool graphics = (a.mode_control() & mode_bit::kGraphics) != 0;
    Picture p = graphics ? render_graphics(a) : render_text(m);
    if ((a.mode_control() & mode_bit::kVideoOn) == 0)
        std::fill(p.pixels.begin(), p.pixels.end(), 0);
    return p;
}

Picture render_display(const Machine& m) {
    Picture out = blank(kDisplayWidth, kDisplayHeight);
    if (!m.video.colour_display_active()) return out;
    const Adapter& a = m.adapter;
    const std::uint8_t mode = a.mode_control();
    const bool graphics = (mode & mode_bit::kGraphics) != 0;
    const bool hires_graphics = graphics && (mode & mode_bit::kHighResGraphics) != 0;
    const std::uint32_t border =
        hires_graphics ? 0 : kRgbiColours[a.color_select() & color_bit::kBorderMask];
    std::fill(out.pixels.begin(), out.pixels.end(), border);

    const Picture native = render_native(m);
    // One character time is 8 dots in 80-column timing, 16 dots otherwise; a row is R9 + 1 lines.
    const int char_dots = (mode & mode_bit::kHighResText) != 0 && !graphics ? 8 : 16;
    const int row_lines = (a.crtc_register(crtc::kMaxScanLine) & kCursorShapeMask) + 1;
    const int left =
        kDefaultLeft - (a.crtc_register(crtc::kHorizontalSync) * char_dots - kDefaultSyncDot);
    const int top =
        kDefaultTop - (a.crtc_register(crtc::kVerticalSync) * row_lines - kDefaultSyncLine);
    const int x_scale =
        native.width <= kGraphicsWidth ? 2 : 1;  // 320-pixel pictures: 2 dots a pixel

    for (int y = 0; y < native.height; ++y) {
        for (int x = 0; x < native.width * x_scale; ++x) {
            set(out, left + x, top + y, native.at(x / x_scale, y));
        }
    }
    return out;
}

}  // namespace pc
