// Rendering again only the parts of the native picture whose video memory or blink phase changed.
// The per-cell and per-byte rendering below follows pc/renderer.cpp exactly; the tests compare the
// two after every change.
#include "host/native_picture.h"

#include <algorithm>

#include "pc/font.h"
#include "pc/machine.h"

namespace host {

namespace {

// As in the renderer: the cursor and blinking text are shown 16 frames, then hidden 16.
constexpr std::uint64_t kBlinkHalfPeriodFrames = 16;
// The colours 1-3 of 320x200 graphics: palette 0, palette 1, and the one without colour burst.
constexpr std::array<std::array<std::uint8_t, 3>, 3> kGraphicsPalettes{
    {{2, 4, 6}, {3, 5, 7}, {3, 4, 7}}};
// A cell is two bytes, the character and then its attribute.
constexpr std::uint32_t kCellsInMemory = pc::kVideoMemorySize / 2;
// Bytes from here on belong to the odd lines of graphics; render_byte turns the bank number into
// the low bit of the line.
constexpr std::size_t kOddLineBank = 0x2000;
constexpr std::size_t kBytesPerGraphicsLine = 80;
constexpr std::size_t kGraphicsLines = 200;

// The phase comes from the machine's clock, not from a count of updates, so a host may skip
// frames: frames 0 to 15 are on, 16 to 31 off, 32 on again.
bool blink_phase_on(const pc::Machine& m) {
    return (m.now() / pc::kClocksPerFrame / kBlinkHalfPeriodFrames) % 2 == 0;
}

std::uint32_t* row_of(pc::Picture& p, std::uint32_t y) {
    return p.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width);
}

}  // namespace

// Only the last area is tried, so runs merge when the callers go from left to right: cells at x 0
// and x 8, each 8 wide, become one area 16 wide. Areas on different lines stay apart.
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

// Takes the picture from the renderer and records the memory and registers it was made from. The
// later partial updates compare with these and draw from them, so each value must be derived as
// the renderer derives it.
void NativePicture::render_all(const pc::Machine& m, bool phase_on) {
    const pc::Adapter& a = m.adapter;
    picture_ = pc::render_native(m);
    valid_ = true;
    // The whole memory is copied, whatever the mode, so that update_memory starts from the bytes
    // the picture was made from.
    shown_ = a.memory();
    const std::uint8_t mode = a.mode_control();
    active_ = m.video.colour_display_active();
    mode_ = mode;
    color_select_ = a.color_select();
    if (!active_ || (mode & pc::mode_bit::kVideoOn) == 0) {
        kind_ = Kind::Blank;  // black whatever the memory holds
    } else if ((mode & pc::mode_bit::kGraphics) != 0) {
        kind_ = Kind::Graphics;
        const std::uint8_t cs = a.color_select();
        two_colour_ = (mode & pc::mode_bit::kHighResGraphics) != 0;
        if (two_colour_) {
            // A pixel is one bit here, so render_byte indexes the first two entries only.
            colours_ = {0, pc::kRgbiColours[cs & pc::color_bit::kBorderMask], 0, 0};
        } else {
            // The bit for no colour wins over the palette bit: with both set the third row is
            // used.
            const std::size_t palette = (mode & pc::mode_bit::kMonoColour) != 0 ? 2
                                        : (cs & pc::color_bit::kPalette1) != 0  ? 1
                                                                                : 0;
            // Intensity adds 8 to colours 1-3 only, so colour 2 of palette 0 becomes 10; the
            // background keeps its own number.
            const std::uint8_t bright = (cs & pc::color_bit::kIntensity) != 0 ? 8 : 0;
            colours_[0] = pc::kRgbiColours[cs & pc::color_bit::kBorderMask];
            for (std::size_t i = 0; i < 3; ++i)
                colours_[i + 1] = pc::kRgbiColours[kGraphicsPalettes[palette][i] | bright];
        }
    } else {
        kind_ = Kind::Text;
        // A register of 0 counts as 1, which keeps columns_ fit to divide by in render_cell.
        columns_ = std::max<std::uint32_t>(1, a.crtc_register(pc::crtc::kHorizontalDisplayed));
        rows_ = std::max<std::uint32_t>(1, a.crtc_register(pc::crtc::kVerticalDisplayed));
        // The register holds the number of the last line, so 7 means 8 lines; five bits give 1 to
        // 32.
        char_height_ = (a.crtc_register(pc::crtc::kMaxScanLine) & 0x1Fu) + 1;
        blink_ = (mode & pc::mode_bit::kBlink) != 0;
        // Counted in cells, not bytes: high 0x01 and low 0x40 give cell 0x140.
        start_ = std::uint32_t{a.crtc_register(pc::crtc::kStartHigh)} << 8 |
                 a.crtc_register(pc::crtc::kStartLow);
        cursor_ = std::uint32_t{a.crtc_register(pc::crtc::kCursorHigh)} << 8 |
                  a.crtc_register(pc::crtc::kCursorLow);
        cursor_start_ = a.crtc_register(pc::crtc::kCursorStart) & 0x1Fu;
        cursor_end_ = a.crtc_register(pc::crtc::kCursorEnd) & 0x1Fu;
        // Bits 5 and 6 equal to 01 switch the cursor off; with the other three values it is shown
        // and blinks with blink_phase_on.
        cursor_enabled_ = (a.crtc_register(pc::crtc::kCursorStart) & 0x60) != 0x20;
    }
    phase_on_ = phase_on;
}

// Needs `before` to be of the same size as the new picture. Gives one area a line, from the first
// differing pixel to the last, so equal pixels between them are included.
void NativePicture::note_differences(const pc::Picture& before) {
    const auto width = static_cast<std::size_t>(picture_.width);
    for (int y = 0; y < picture_.height; ++y) {
        const auto* now = row_of(picture_, static_cast<std::uint32_t>(y));
        const auto* was = before.pixels.data() + static_cast<std::size_t>(y) * width;
        std::size_t x0 = 0, x1 = width;
        while (x0 < width && now[x0] == was[x0]) ++x0;
        // After this test the pixel at x0 is known to differ, so the search from the right stops
        // there at the latest and needs no bounds check.
        if (x0 == width) continue;
        while (now[x1 - 1] == was[x1 - 1]) --x1;
        // Differences at x 5 and 9 leave x0 = 5 and x1 = 10, an area 5 wide.
        note({static_cast<int>(x0), y, static_cast<int>(x1 - x0), 1});
    }
}

// Whether the registers say what they said at the last full render, but for the cursor's place and
// shape: the registers that only place the picture on the monitor do not count, nor does anything
// but the mode in graphics.
bool NativePicture::same_layout(const pc::Machine& m) const {
    const pc::Adapter& a = m.adapter;
    if (m.video.colour_display_active() != active_ || a.mode_control() != mode_) return false;
    switch (kind_) {
        case Kind::Blank:
            return false;  // the picture's size follows the registers; rare
        case Kind::Graphics:
            // colours_ was built from this register, so a new value makes every pixel doubtful.
            return a.color_select() == color_select_;
        case Kind::Text:
            // The same clamps and masks as in render_all, so a change in bits that do not count,
            // or from 0 columns to 1, costs no full render.
            return std::max<std::uint32_t>(1, a.crtc_register(pc::crtc::kHorizontalDisplayed)) ==
                       columns_ &&
                   std::max<std::uint32_t>(1, a.crtc_register(pc::crtc::kVerticalDisplayed)) ==
                       rows_ &&
                   (a.crtc_register(pc::crtc::kMaxScanLine) & 0x1Fu) + 1 == char_height_ &&
                   (std::uint32_t{a.crtc_register(pc::crtc::kStartHigh)} << 8 |
                    a.crtc_register(pc::crtc::kStartLow)) == start_;
    }
    return false;
}

// Draws every screen cell that shows `address`. The unsigned difference may wrap; the mask brings
// it back to the first index: start 0x100 and address 0x150 give index 80, the second row's first
// cell with 80 columns. An address off the screen gives an index past `cells` and draws nothing.
void NativePicture::render_cells_at(const pc::Adapter& a, std::uint32_t address, bool phase_on) {
    const std::uint32_t cells = columns_ * rows_;
    // The renderer compares the low 14 bits of the cell's and the cursor's address.
    for (std::uint32_t i = (address - start_) & 0x3FFF; i < cells; i += 0x4000)
        render_cell(a, i, phase_on);
}

// Runs after any register change that left the layout alone, so the cursor may not have moved at
// all; render_cell then finds no changed pixel and notes nothing.
void NativePicture::update_cursor(const pc::Adapter& a, bool phase_on) {
    const std::uint32_t was = cursor_;
    cursor_ = std::uint32_t{a.crtc_register(pc::crtc::kCursorHigh)} << 8 |
              a.crtc_register(pc::crtc::kCursorLow);
    cursor_start_ = a.crtc_register(pc::crtc::kCursorStart) & 0x1Fu;
    cursor_end_ = a.crtc_register(pc::crtc::kCursorEnd) & 0x1Fu;
    cursor_enabled_ = (a.crtc_register(pc::crtc::kCursorStart) & 0x60) != 0x20;
    // cursor_ must hold the new address by now, or the old cell would be drawn with the cursor
    // still in it. Both cells are read from live memory, ahead of update_memory, which may draw
    // them again without noting them twice.
    render_cells_at(a, was, phase_on);
    render_cells_at(a, cursor_, phase_on);
}

// Draws the cell at `index`, counted along the rows of the screen, from the adapter's memory and
// the stored registers, and notes it only if a pixel came out different.
void NativePicture::render_cell(const pc::Adapter& a, std::uint32_t index, bool phase_on) {
    const std::uint32_t cell = start_ + index;
    const auto& mem = a.memory();
    // The remainder makes a screen that runs past the end of video memory go on at its beginning.
    const std::uint8_t ch = mem[(cell * 2) % pc::kVideoMemorySize];
    const std::uint8_t attr = mem[(cell * 2 + 1) % pc::kVideoMemorySize];
    std::uint32_t fg = attr & 0x0Fu;
    std::uint32_t bg = attr >> 4u;
    if (blink_) {
        // With blinking on, the top bit is the blink flag and no longer part of the background:
        // attribute 0x9F is colour 15 on 1 instead of 15 on 9, and in the hidden phase 1 on 1.
        bg &= 7;
        if ((attr & 0x80) != 0 && !phase_on) fg = bg;
    }
    const std::uint32_t fg_rgb = pc::kRgbiColours[fg];
    const std::uint32_t bg_rgb = pc::kRgbiColours[bg];
    const pc::Glyph& g = pc::glyph(ch);
    const bool cursor_here = cursor_enabled_ && phase_on && (cell & 0x3FFF) == (cursor_ & 0x3FFF);
    // Index 83 with 80 columns and 8 lines a row is column 3 of row 1: x0 = 24, y0 = 8.
    const std::uint32_t x0 = index % columns_ * 8, y0 = index / columns_ * char_height_;
    bool changed = false;
    for (std::uint32_t line = 0; line < char_height_; ++line) {
        // A glyph has 8 lines; the lines below it in a taller cell are background unless the
        // cursor covers them.
        const std::uint8_t bits = line < 8 ? g[line] : 0;
        const bool cursor_line =
            cursor_here &&
            (cursor_start_ <= cursor_end_ ? line >= cursor_start_ && line <= cursor_end_
                                          : line >= cursor_start_ || line <= cursor_end_);
        const std::uint8_t dots = cursor_line ? 0xFF : bits;
        std::uint32_t* out = row_of(picture_, y0 + line) + x0;
        for (std::uint32_t d = 0; d < 8; ++d) {
            const std::uint32_t rgb = (dots >> (7 - d) & 1) != 0 ? fg_rgb : bg_rgb;
            // Must come before the store, which overwrites the old pixel.
            changed = changed || out[d] != rgb;
            out[d] = rgb;
        }
    }
    if (changed)
        note({static_cast<int>(x0), static_cast<int>(y0), 8, static_cast<int>(char_height_)});
}

void NativePicture::render_byte(std::size_t offset) {
    const std::size_t in_bank = offset % kOddLineBank;
    const std::size_t y = in_bank / kBytesPerGraphicsLine * 2 + offset / kOddLineBank;
    if (y >= kGraphicsLines) return;  // past the 100 lines of its bank: not shown
    const std::size_t i = in_bank % kBytesPerGraphicsLine;
    const std::uint8_t v = shown_[offset];
    const std::size_t dots = two_colour_ ? 8 : 4;
    const std::size_t bits = 8 / dots;
    std::uint32_t* out = row_of(picture_, static_cast<std::uint32_t>(y)) + i * dots;
    bool changed = false;
    for (std::size_t d = 0; d < dots; ++d) {
        // The leftmost pixel is in the highest bits: 0x1B with two bits a pixel gives the values
        // 0, 1, 2, 3.
        const std::size_t value = (v >> (8 - bits * (d + 1))) & ((1u << bits) - 1);
        changed = changed || out[d] != colours_[value];
        out[d] = colours_[value];
    }
    if (changed) note({static_cast<int>(i * dots), static_cast<int>(y), static_cast<int>(dots), 1});
}

// Narrows the work in two steps: blocks not written since seen_ are skipped, then bytes equal to
// shown_. shown_ is brought up to date on the way, so a byte is drawn once for each change.
void NativePicture::update_memory(const pc::Adapter& a, bool phase_on) {
    const auto& mem = a.memory();
    const std::uint32_t cells = columns_ * rows_;
    for (std::size_t b = 0; b < pc::kVideoBlocks; ++b) {
        if (a.block_generation(b) <= seen_) continue;
        const std::size_t first = b * pc::kVideoBlockSize;
        if (kind_ == Kind::Text) {
            for (std::size_t o = first; o < first + pc::kVideoBlockSize; o += 2) {
                if (mem[o] == shown_[o] && mem[o + 1] == shown_[o + 1]) continue;
                shown_[o] = mem[o], shown_[o + 1] = mem[o + 1];
                // Every cell of the screen that shows this cell of memory; with more cells than
                // memory holds, the screen shows memory again.
                const auto in_memory = static_cast<std::uint32_t>(o / 2);
                // Solves start_ + i = in_memory for the first i, wrapping round memory: with
                // start_ 80, memory cell 85 is at index 5.
                for (std::uint32_t i = (in_memory - start_) % kCellsInMemory; i < cells;
                     i += kCellsInMemory)
                    render_cell(a, i, phase_on);
            }
        } else {
            for (std::size_t o = first; o < first + pc::kVideoBlockSize; ++o) {
                if (mem[o] == shown_[o]) continue;
                shown_[o] = mem[o];
                render_byte(o);
            }
        }
    }
}

// A change of phase writes no memory, so no block generation tells of it and the whole screen is
// searched for blinking cells and the cursor.
void NativePicture::update_blinking_cells(const pc::Adapter& a, bool phase_on) {
    const auto& mem = a.memory();
    const std::uint32_t cells = columns_ * rows_;
    for (std::uint32_t i = 0; i < cells; ++i) {
        const std::uint32_t cell = start_ + i;
        const bool cursor = cursor_enabled_ && (cell & 0x3FFF) == (cursor_ & 0x3FFF);
        const bool blinks = blink_ && (mem[(cell * 2 + 1) % pc::kVideoMemorySize] & 0x80) != 0;
        if (cursor || blinks) render_cell(a, i, phase_on);
    }
}

// Picks the cheapest way to a correct picture: everything anew, everything anew but compared with
// the old picture, or single cells and bytes. seen_ changes only at the end, because the steps
// before compare generations with it.
void NativePicture::update(const pc::Machine& m) {
    const pc::Adapter& a = m.adapter;
    const bool phase_on = blink_phase_on(m);
    changed_.clear();
    all_ = false;
    if (!valid_) {
        render_all(m, phase_on);
        all_ = true;
    } else if (a.register_generation() > seen_ && !same_layout(m)) {
        // Kept for the comparison, since render_all replaces picture_.
        const pc::Picture before = std::move(picture_);
        render_all(m, phase_on);
        // Pictures of different sizes cannot be compared pixel by pixel, so all_ is reported in
        // place of areas.
        all_ = before.width != picture_.width || before.height != picture_.height;
        if (!all_) note_differences(before);
    } else if (kind_ != Kind::Blank) {
        if (kind_ == Kind::Text && a.register_generation() > seen_) update_cursor(a, phase_on);
        if (a.generation() != seen_) update_memory(a, phase_on);
        // A full render already used the current phase, so only this branch has to catch up with a
        // flip.
        if (kind_ == Kind::Text && phase_on != phase_on_) update_blinking_cells(a, phase_on);
    }
    seen_ = a.generation();
    phase_on_ = phase_on;
}

Rect DisplayPicture::update(const pc::Machine& m) {
    const pc::Adapter& a = m.adapter;
    native_.update(m);
    // Any register change counts, even one that same_layout ignores, because sync registers move
    // the picture on the monitor without changing a native pixel.
    if (!valid_ || a.register_generation() != registers_ || native_.all_changed()) {
        auto whole = pc::render_display(m);
        const Rect changed =
            valid_ ? changed_area(picture_, whole) : Rect{0, 0, whole.width, whole.height};
        // Only after changed_area has read the old picture.
        picture_ = std::move(whole);
        valid_ = true;
        registers_ = a.register_generation();
        // Where render_display puts the native picture: one character time is 8 dots in 80-column
        // text, 16 otherwise; a row of characters is R9 + 1 lines; 320-pixel pictures, 2 dots a
        // pixel.
        const std::uint8_t mode = a.mode_control();
        const bool graphics = (mode & pc::mode_bit::kGraphics) != 0;
        const int char_dots = (mode & pc::mode_bit::kHighResText) != 0 && !graphics ? 8 : 16;
        const int row_lines = (a.crtc_register(pc::crtc::kMaxScanLine) & 0x1F) + 1;
        // A sync position of 90 at 8 dots or 45 at 16 makes 720 and puts the left edge at 40; a
        // later sync moves the picture left, even below 0, which the clipping below allows for.
        left_ = 40 - (a.crtc_register(pc::crtc::kHorizontalSync) * char_dots - 720);
        top_ = 20 - (a.crtc_register(pc::crtc::kVerticalSync) * row_lines - 224);
        x_scale_ = native_.picture().width <= 320 ? 2 : 1;
        return changed;
    }
    // Starts inside out, so that the first area drawn sets all four bounds.
    int x0 = picture_.width, y0 = picture_.height, x1 = 0, y1 = 0;
    const pc::Picture& native = native_.picture();
    for (const Rect& r : native_.changed()) {
        // The area on the monitor, clipped to it.
        const int dx0 = std::max(0, left_ + r.x * x_scale_);
        const int dx1 = std::min(picture_.width, left_ + (r.x + r.w) * x_scale_);
        const int dy0 = std::max(0, top_ + r.y), dy1 = std::min(picture_.height, top_ + r.y + r.h);
        if (dx0 >= dx1 || dy0 >= dy1) continue;
        for (int y = dy0; y < dy1; ++y) {
            std::uint32_t* out = row_of(picture_, static_cast<std::uint32_t>(y));
            // x is never left of left_, so the division rounds down: with left_ 40 and scale 2, x
            // 56 and 57 both show native pixel 8.
            for (int x = dx0; x < dx1; ++x) out[x] = native.at((x - left_) / x_scale_, y - top_);
        }
        x0 = std::min(x0, dx0), y0 = std::min(y0, dy0);
        x1 = std::max(x1, dx1), y1 = std::max(y1, dy1);
    }
    // The box around all areas drawn, so it can hold unchanged pixels; x0 is still the full width
    // when nothing was drawn.
    return x0 < x1 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}

}  // namespace host
