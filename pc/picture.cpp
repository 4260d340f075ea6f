// The picture from video memory and registers: text cells with the cursor and blinking, graphics
// bytes, then the border and the picture's place on the monitor; whole, or only what changed.
#include "pc/picture.h"

#include <algorithm>
#include <cstring>

#include "pc/font.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Text: the scan-line bits of the character height and cursor registers, the cursor's mode bits.
constexpr std::uint32_t kScanLineMask = 0x1F;
constexpr std::uint8_t kCursorModeMask = 0x60;
constexpr std::uint8_t kCursorHidden = 0x20;
// The adapter compares the low 14 bits of a cell's address with the cursor's.
constexpr std::uint32_t kCellAddressMask = 0x3FFF;
constexpr std::uint32_t kCellAddresses = kCellAddressMask + 1;
constexpr std::uint32_t kCellsInMemory = kVideoMemorySize / 2;  // a character and its attribute
constexpr std::uint8_t kBlinkingAttribute = 0x80;
constexpr std::uint32_t kCellWidth = 8;

// Where the displayed area sits on the monitor with the mode's own sync positions; other sync
// positions move it by the difference.
constexpr int kDefaultLeft = 40;       // dots of border left of it
constexpr int kDefaultTop = 20;        // lines of border above it
constexpr int kDefaultSyncDot = 720;   // horizontal sync: 90 x 8 dots or 45 x 16 dots
constexpr int kDefaultSyncLine = 224;  // vertical sync: 28 x 8 lines or 112 x 2 lines

Picture blank(int width, int height, std::uint32_t rgb = 0) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), rgb);
    return p;
}

// The pixels of row y of p. Every renderer below writes only inside its picture, so the rows are
// filled directly, without a bounds check per pixel: the picture is re-read for every waitfor.
std::uint32_t* row_of(Picture& p, std::uint32_t y) {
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

// Pixels written over `out`; true when any of them changed. Of a fixed count, so that the compare
// and the copy are a few vector instructions rather than calls.
template <std::size_t N>
bool put_pixels(std::uint32_t* out, const std::array<std::uint32_t, N>& pixels) {
    std::uint32_t changed = 0;
    for (std::size_t i = 0; i < N; ++i) changed |= out[i] ^ pixels[i];
    std::copy(pixels.begin(), pixels.end(), out);
    return changed != 0;
}

// Eight pixels: fg where `dots` has a bit set, bg elsewhere. True when any of them changed.
bool put_dots(std::uint32_t* out, std::uint8_t dots, std::uint32_t fg, std::uint32_t bg) {
    const std::uint32_t change = fg ^ bg;
    const auto& mask = kDotMasks[dots];
    // Computed apart from `out`, which might alias the table as far as the compiler knows.
    std::array<std::uint32_t, 8> dots_rgb{};
    for (std::size_t d = 0; d < 8; ++d) dots_rgb[d] = bg ^ (change & mask[d]);
    return put_pixels(out, dots_rgb);
}

std::uint32_t register_pair(const Adapter& a, int high) {
    return std::uint32_t{a.crtc_register(high)} << 8 | a.crtc_register(high + 1);
}

// Scan lines a character row has (R9 + 1), in text and in graphics timing alike.
std::uint32_t row_lines(const Adapter& a) {
    return (a.crtc_register(crtc::kMaxScanLine) & kScanLineMask) + 1;
}

}  // namespace

NativePicture::Layout NativePicture::layout_of(const Machine& m) {
    const Adapter& a = m.adapter;
    Layout l;
    l.mode = a.mode_control();
    int width = 2 * kGraphicsWidth, height = kGraphicsLines;
    if (!m.video.colour_display_active()) {
        l.kind = Kind::Blank;
    } else if ((l.mode & mode_bit::kGraphics) != 0) {
        l.kind = Kind::Graphics;
        l.color_select = a.color_select();
        if ((l.mode & mode_bit::kHighResGraphics) == 0) width = kGraphicsWidth;
    } else {
        l.kind = Kind::Text;
        l.columns = std::max<std::uint32_t>(1, a.crtc_register(crtc::kHorizontalDisplayed));
        l.rows = std::max<std::uint32_t>(1, a.crtc_register(crtc::kVerticalDisplayed));
        l.char_height = row_lines(a);
        l.start = register_pair(a, crtc::kStartHigh);
        width = static_cast<int>(l.columns * kCellWidth);
        height = static_cast<int>(l.rows * l.char_height);
    }
    if ((l.mode & mode_bit::kVideoOn) == 0) l.kind = Kind::Blank;  // black whatever memory holds
    l.width = width, l.height = height;
    return l;
}

NativePicture::Cursor NativePicture::cursor_of(const Adapter& a) {
    const std::uint8_t start = a.crtc_register(crtc::kCursorStart);
    return {register_pair(a, crtc::kCursorHigh), start & kScanLineMask,
            a.crtc_register(crtc::kCursorEnd) & kScanLineMask,
            (start & kCursorModeMask) != kCursorHidden};
}

void NativePicture::note(Rect r) {
    // Neighbours on one line, as a run of changed cells or bytes is, become one area.
    if (!changed_.empty()) {
        Rect& last = changed_.back();
        if (last.y == r.y && last.h == r.h && last.x + last.w == r.x) {
            last.w += r.w;
            return;
        }
    }
    changed_.push_back(r);
}

void NativePicture::render_all(const Machine& m, bool phase_on) {
    layout_ = layout_of(m);
    cursor_ = cursor_of(m.adapter);
    shown_ = m.adapter.memory();
    // A picture of the size shown so far is rendered over it, noting what changes (a flashing
    // palette re-renders every frame: no new pixels, no copy of the old ones); another size is
    // all new.
    all_ = !valid_ || picture_.width != layout_.width || picture_.height != layout_.height;
    if (all_) {
        picture_.width = layout_.width;
        picture_.height = layout_.height;
        picture_.pixels.assign(
            static_cast<std::size_t>(layout_.width) * static_cast<std::size_t>(layout_.height), 0);
    }
    valid_ = true;
    if (layout_.kind == Kind::Text) render_text(phase_on);
    if (layout_.kind == Kind::Graphics) render_graphics();
    if (layout_.kind == Kind::Blank && !all_) render_black();
}

void NativePicture::render_text(bool phase_on) {
    for (std::uint32_t i = 0; i < layout_.columns * layout_.rows; ++i) {
        if (all_)
            render_cell(i, phase_on);
        else
            render_cell_noted(i, phase_on);
    }
}

void NativePicture::render_graphics() {
    const std::array<std::uint32_t, 4> colours =
        graphics_colours(layout_.mode, layout_.color_select);
    pixels_per_byte_ = (layout_.mode & mode_bit::kHighResGraphics) != 0 ? 8 : 4;
    const std::size_t bits = 8 / pixels_per_byte_;
    for (std::size_t v = 0; v < 256; ++v)
        for (std::size_t d = 0; d < pixels_per_byte_; ++d)
            byte_pixels_[v][d] = colours[(v >> (8 - bits * (d + 1))) & ((1u << bits) - 1)];

    const int step = static_cast<int>(pixels_per_byte_);
    for (int y = 0; y < kGraphicsLines; ++y) {
        const std::uint32_t line = graphics_line_offset(y);
        std::uint32_t* out = row_of(picture_, static_cast<std::uint32_t>(y));
        int first = kBytesPerGraphicsLine, last = -1;  // the line's bytes that changed
        for (int i = 0; i < kBytesPerGraphicsLine; ++i, out += step)
            if (put_byte(out, shown_[line + static_cast<std::uint32_t>(i)]))
                first = std::min(first, i), last = i;
        if (!all_ && last >= 0) note({first * step, y, (last - first + 1) * step, 1});
    }
}

void NativePicture::render_black() {
    const auto width = static_cast<std::size_t>(picture_.width);
    for (int y = 0; y < picture_.height; ++y) {
        std::uint32_t* row = row_of(picture_, static_cast<std::uint32_t>(y));
        std::size_t x0 = 0, x1 = width;
        while (x0 < width && row[x0] == 0) ++x0;
        if (x0 == width) continue;
        while (row[x1 - 1] == 0) --x1;
        std::fill(row + x0, row + x1, 0);
        note({static_cast<int>(x0), y, static_cast<int>(x1 - x0), 1});
    }
}

bool NativePicture::render_cell(std::uint32_t index, bool phase_on) {
    const std::uint32_t cell = layout_.start + index;
    const std::uint8_t ch = shown_[(cell * 2) % kVideoMemorySize];
    const std::uint8_t attr = shown_[(cell * 2 + 1) % kVideoMemorySize];
    std::uint32_t fg = attr & 0x0Fu;
    std::uint32_t bg = attr >> 4u;
    if ((layout_.mode & mode_bit::kBlink) != 0) {
        bg &= 7;
        if ((attr & kBlinkingAttribute) != 0 && !phase_on) fg = bg;
    }
    const std::uint32_t fg_rgb = kRgbiColours[fg];
    const std::uint32_t bg_rgb = kRgbiColours[bg];
    const Glyph& g = glyph(ch);
    const Cursor& c = cursor_;
    const bool cursor_here =
        c.enabled && phase_on && (cell & kCellAddressMask) == (c.address & kCellAddressMask);
    const std::uint32_t x0 = index % layout_.columns * kCellWidth;
    const std::uint32_t y0 = index / layout_.columns * layout_.char_height;
    bool changed = false;
    for (std::uint32_t line = 0; line < layout_.char_height; ++line) {
        const std::uint8_t bits = line < 8 ? g[line] : 0;
        const bool cursor_line = cursor_here && (c.first_line <= c.last_line
                                                     ? line >= c.first_line && line <= c.last_line
                                                     : line >= c.first_line || line <= c.last_line);
        const std::uint8_t dots = cursor_line ? 0xFF : bits;
        changed = put_dots(row_of(picture_, y0 + line) + x0, dots, fg_rgb, bg_rgb) || changed;
    }
    return changed;
}

void NativePicture::render_cell_noted(std::uint32_t index, bool phase_on) {
    if (!render_cell(index, phase_on)) return;
    note({static_cast<int>(index % layout_.columns * kCellWidth),
          static_cast<int>(index / layout_.columns * layout_.char_height),
          static_cast<int>(kCellWidth), static_cast<int>(layout_.char_height)});
}

void NativePicture::render_cells_at(std::uint32_t address, bool phase_on) {
    for (std::uint32_t i = (address - layout_.start) & kCellAddressMask;
         i < layout_.columns * layout_.rows; i += kCellAddresses)
        render_cell_noted(i, phase_on);
}

bool NativePicture::put_byte(std::uint32_t* out, std::uint8_t v) const {
    const auto& pixels = byte_pixels_[v];
    if (pixels_per_byte_ == 8) return put_pixels(out, pixels);
    std::array<std::uint32_t, 4> four{};
    std::copy(pixels.begin(), pixels.begin() + 4, four.begin());
    return put_pixels(out, four);
}

void NativePicture::render_byte(std::size_t offset) {
    const std::size_t in_bank = offset % kOddLineBank;
    const std::size_t y = in_bank / kBytesPerGraphicsLine * 2 + offset / kOddLineBank;
    if (y >= kGraphicsLines) return;  // past the 100 lines of its bank: not shown
    const std::size_t x = in_bank % kBytesPerGraphicsLine * pixels_per_byte_;
    if (put_byte(row_of(picture_, static_cast<std::uint32_t>(y)) + x, shown_[offset]))
        note({static_cast<int>(x), static_cast<int>(y), static_cast<int>(pixels_per_byte_), 1});
}

void NativePicture::update_cursor(const Adapter& a, bool phase_on) {
    const std::uint32_t was = cursor_.address;
    cursor_ = cursor_of(a);
    render_cells_at(was, phase_on);
    render_cells_at(cursor_.address, phase_on);
}

void NativePicture::update_memory(const Adapter& a, bool phase_on) {
    const auto& mem = a.memory();
    const std::uint32_t cells = layout_.columns * layout_.rows;
    // A changed block mostly holds bytes stored again as they were: whole words of them are
    // passed over at once.
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    auto word_same = [&](std::size_t o) {
        std::uint64_t now = 0, was = 0;
        std::memcpy(&now, &mem[o], kWord);
        std::memcpy(&was, &shown_[o], kWord);
        return now == was;
    };
    for (std::size_t b = 0; b < kVideoBlocks; ++b) {
        if (a.block_generation(b) <= seen_) continue;
        const std::size_t first = b * kVideoBlockSize;
        for (std::size_t word = first; word < first + kVideoBlockSize; word += kWord) {
            if (word_same(word)) continue;
            if (layout_.kind == Kind::Text) {
                for (std::size_t o = word; o < word + kWord; o += 2) {
                    if (mem[o] == shown_[o] && mem[o + 1] == shown_[o + 1]) continue;
                    shown_[o] = mem[o], shown_[o + 1] = mem[o + 1];
                    // Every cell of the screen that shows this cell of memory; with more cells
                    // than memory holds, the screen shows memory again.
                    const auto in_memory = static_cast<std::uint32_t>(o / 2);
                    for (std::uint32_t i = (in_memory - layout_.start) % kCellsInMemory; i < cells;
                         i += kCellsInMemory)
                        render_cell_noted(i, phase_on);
                }
            } else {
                for (std::size_t o = word; o < word + kWord; ++o) {
                    if (mem[o] == shown_[o]) continue;
                    shown_[o] = mem[o];
                    render_byte(o);
                }
            }
        }
    }
}

void NativePicture::update_blinking_cells(bool phase_on) {
    if ((layout_.mode & mode_bit::kBlink) == 0) {  // only the cursor's cells show the phase
        if (cursor_.enabled) render_cells_at(cursor_.address, phase_on);
        return;
    }
    for (std::uint32_t i = 0; i < layout_.columns * layout_.rows; ++i) {
        const std::uint32_t cell = layout_.start + i;
        const bool cursor =
            cursor_.enabled && (cell & kCellAddressMask) == (cursor_.address & kCellAddressMask);
        const bool blinks = (shown_[(cell * 2 + 1) % kVideoMemorySize] & kBlinkingAttribute) != 0;
        if (cursor || blinks) render_cell_noted(i, phase_on);
    }
}

void NativePicture::update(const Machine& m) {
    const Adapter& a = m.adapter;
    const bool phase_on = blink_shown(m.now());
    changed_.clear();
    all_ = false;
    if (!valid_ || (a.register_generation() > seen_ &&
                    (layout_.kind == Kind::Blank || layout_of(m) != layout_))) {
        // A blank picture's size follows the registers; it is rare enough to render again.
        render_all(m, phase_on);
    } else if (layout_.kind != Kind::Blank) {
        const bool text = layout_.kind == Kind::Text;
        if (text && a.register_generation() > seen_) update_cursor(a, phase_on);
        if (a.generation() != seen_) update_memory(a, phase_on);
        if (text && phase_on != phase_on_) update_blinking_cells(phase_on);
    }
    seen_ = a.generation();
    phase_on_ = phase_on;
}

std::array<std::uint32_t, 4> graphics_colours(std::uint8_t mode, std::uint8_t color_select) {
    std::array<std::uint32_t, 4> colours{};
    if ((mode & mode_bit::kHighResGraphics) != 0) {
        colours[1] = kRgbiColours[color_select & color_bit::kBorderMask];
        return colours;
    }
    const std::size_t palette = (mode & mode_bit::kMonoColour) != 0          ? 2
                                : (color_select & color_bit::kPalette1) != 0 ? 1
                                                                             : 0;
    const std::uint8_t bright = (color_select & color_bit::kIntensity) != 0 ? 8 : 0;
    colours[0] = kRgbiColours[color_select & color_bit::kBorderMask];
    for (std::size_t i = 0; i < 3; ++i)
        colours[i + 1] = kRgbiColours[kGraphicsPalettes[palette][i] | bright];
    return colours;
}

bool shows_320x200_graphics(const Machine& m) {
    const NativePicture::Layout l = NativePicture::layout_of(m);
    return l.kind == NativePicture::Kind::Graphics && l.width == kGraphicsWidth;
}

Picture render_native(const Machine& m) {
    NativePicture p;
    p.update(m);
    return std::move(p.picture_);
}

Rect changed_area(const Picture& before, const Picture& after) {
    int x0 = after.width, y0 = after.height, x1 = -1, y1 = -1;
    for (int y = 0; y < after.height; ++y) {
        const auto* a = &before.pixels[static_cast<std::size_t>(y * after.width)];
        const auto* b = &after.pixels[static_cast<std::size_t>(y * after.width)];
        if (std::equal(a, a + after.width, b)) continue;
        y0 = std::min(y0, y), y1 = y;
        for (int x = 0; x < after.width; ++x)
            if (a[x] != b[x]) x0 = std::min(x0, x), x1 = std::max(x1, x);
    }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

DisplayPicture::Frame DisplayPicture::frame_of(const Machine& m, int native_width) {
    const Adapter& a = m.adapter;
    const std::uint8_t mode = a.mode_control();
    const bool graphics = (mode & mode_bit::kGraphics) != 0;
    Frame f;
    f.shown = m.video.colour_display_active();
    // The border is the colour-select colour but in 640x200 graphics, whose colour it is.
    const bool black_border = !f.shown || (graphics && (mode & mode_bit::kHighResGraphics) != 0);
    f.border = black_border ? 0 : kRgbiColours[a.color_select() & color_bit::kBorderMask];
    // One character time is 8 dots in 80-column text, 16 otherwise; 320-pixel pictures have 2
    // dots a pixel.
    const int char_dots = (mode & mode_bit::kHighResText) != 0 && !graphics ? 8 : 16;
    f.left = kDefaultLeft - (a.crtc_register(crtc::kHorizontalSync) * char_dots - kDefaultSyncDot);
    f.top = kDefaultTop - (a.crtc_register(crtc::kVerticalSync) * static_cast<int>(row_lines(a)) -
                           kDefaultSyncLine);
    f.x_scale = native_width <= kGraphicsWidth ? 2 : 1;
    return f;
}

Rect DisplayPicture::copy_native(Rect area) {
    const Picture& native = native_.picture();
    const int left = frame_.left, top = frame_.top, x_scale = frame_.x_scale;
    // The area on the monitor, clipped to it.
    const int dx0 = std::max(0, left + area.x * x_scale);
    const int dx1 = std::min(picture_.width, left + (area.x + area.w) * x_scale);
    const int dy0 = std::max(0, top + area.y);
    const int dy1 = std::min(picture_.height, top + area.y + area.h);
    if (dx0 >= dx1 || dy0 >= dy1) return {};
    // A native pixel is 1 or 2 dots wide, and every dot here is right of the picture's left
    // edge: a shift finds its pixel (a division per dot costs the page's game dearly).
    const int shift = x_scale == 2 ? 1 : 0;
    for (int y = dy0; y < dy1; ++y) {
        std::uint32_t* out = row_of(picture_, static_cast<std::uint32_t>(y));
        const std::uint32_t* in = &native.pixels[static_cast<std::size_t>(y - top) *
                                                 static_cast<std::size_t>(native.width)];
        for (int x = dx0; x < dx1; ++x) out[x] = in[(x - left) >> shift];
    }
    return {dx0, dy0, dx1 - dx0, dy1 - dy0};
}

Rect DisplayPicture::update(const Machine& m) {
    const Adapter& a = m.adapter;
    native_.update(m);
    const Picture& native = native_.picture();
    // Most register changes (the cursor, the start address) show only in the native picture.
    const bool same_frame =
        a.register_generation() == registers_ || frame_of(m, native.width) == frame_;
    registers_ = a.register_generation();
    if (valid_ && same_frame && !native_.all_changed()) {
        Rect changed;
        for (const Rect& r : native_.changed()) changed = united(changed, copy_native(r));
        return changed;
    }
    const Picture before = std::move(picture_);
    frame_ = frame_of(m, native.width);  // also for a new native size, or the first picture
    picture_ = blank(kDisplayWidth, kDisplayHeight, frame_.border);
    if (frame_.shown) copy_native({0, 0, native.width, native.height});
    const Rect changed =
        valid_ ? changed_area(before, picture_) : Rect{0, 0, kDisplayWidth, kDisplayHeight};
    valid_ = true;
    return changed;
}

Picture render_display(const Machine& m) {
    DisplayPicture d;
    d.update(m);
    return std::move(d.picture_);
}

}  // namespace pc
