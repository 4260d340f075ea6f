// The adapter's picture as a colour monitor shows it, rendered whole or again only where it
// changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/adapter.h"

namespace pc {

class Machine;

// An area of a picture, in its pixels.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool empty() const { return w <= 0 || h <= 0; }
};

// The smallest rectangle holding both; an empty one adds nothing.
constexpr Rect united(Rect a, Rect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = a.x < b.x ? a.x : b.x, y0 = a.y < b.y ? a.y : b.y;
    const int x1 = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w;
    const int y1 = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
    return {x0, y0, x1 - x0, y1 - y0};
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, rows top down
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The 16 RGBI colours of the colour monitor; colour 6 is brown.
// index: the colour number; value: 0xRRGGBB
inline constexpr std::array<std::uint32_t, 16> kRgbiColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Colours 1-3 of 320x200 graphics (colour 0 is the background), before the intensity bit.
// row: palette 0, palette 1, the palette shown without colour burst; column: colours 1, 2, 3
inline constexpr std::array<std::array<std::uint8_t, 3>, 3> kGraphicsPalettes{{
    {2, 4, 6},
    {3, 5, 7},
    {3, 4, 7},
}};

// The cursor and blinking text are shown this many frames, then hidden as many.
inline constexpr std::uint64_t kBlinkFrames = 16;
// Whether the cursor and blinking text are shown at clock `now`.
constexpr bool blink_shown(std::uint64_t now) {
    return (now / kClocksPerFrame / kBlinkFrames) % 2 == 0;
}

// The whole monitor picture in dots of the 640-dot line: the border around the displayed area.
inline constexpr int kDisplayWidth = 720;
inline constexpr int kDisplayHeight = 240;

// The native picture without border: 320x200 in 320x200 graphics and 40-column text, 640x200 in
// 80-column text (the half-block mode included: each half block is 4 dots wide, 2 lines high) and
// 640x200 graphics.
Picture render_native(const Machine& m);

// The colour of each value of a graphics pixel in this mode and colour select: two bits a pixel in
// 320x200 (the background, then colours 1-3 of the palette), one in 640x200 (black, then the
// colour-select colour).
std::array<std::uint32_t, 4> graphics_colours(std::uint8_t mode, std::uint8_t color_select);

// The native picture is 320x200 graphics: each pixel two bits of video memory, in the colours of
// graphics_colours.
bool shows_320x200_graphics(const Machine& m);

// The monitor picture, kDisplayWidth x kDisplayHeight: the border and the native picture moved by
// the sync-position registers. Black when no colour display is active.
Picture render_display(const Machine& m);

// The bounding box of the pixels in which two pictures of one size differ (empty if none).
Rect changed_area(const Picture& before, const Picture& after);

// The native picture kept up to date for the hosts that look at it every frame: equals
// render_native(m) after every update(m). An update renders again only what can have changed since
// the last one: the text cells or graphics bytes in the blocks of video memory changed since (the
// adapter's block generations), the cells that the cursor and blink phase show differently, the
// cells the cursor left and entered, and everything after a change of another register that the
// picture depends on (or of the display made active). A frame of play then costs what it drew.
class NativePicture {
  public:
    void update(const Machine& m);
    const Picture& picture() const { return picture_; }
    // The last update rendered everything anew (the first one, or the picture's size changed) ...
    bool all_changed() const { return all_; }
    // ... or else changed the pixels in these areas only (each holds at least one changed pixel).
    const std::vector<Rect>& changed() const { return changed_; }

  private:
    friend Picture render_native(const Machine& m);
    friend bool shows_320x200_graphics(const Machine& m);

    enum class Kind { Blank, Text, Graphics };
    // What the registers say about the picture, but for the cursor: while it stays the same, only
    // memory, the cursor and the blink phase change the picture. Fields that do not matter to the
    // kind stay 0, so that changing them changes nothing.
    struct Layout {
        Kind kind = Kind::Blank;
        int width = 0, height = 0;  // of the picture
        std::uint8_t mode = 0;
        std::uint8_t color_select = 0;                                    // graphics
        std::uint32_t columns = 0, rows = 0, char_height = 0, start = 0;  // text
        bool operator==(const Layout&) const = default;
    };
    struct Cursor {
        std::uint32_t address = 0;
        std::uint32_t first_line = 0, last_line = 0;
        bool enabled = false;
    };
    static Layout layout_of(const Machine& m);
    static Cursor cursor_of(const Adapter& a);

    void render_all(const Machine& m, bool phase_on);
    void render_text(bool phase_on);
    void render_graphics();
    void render_black();  // a blank picture of the size shown: black where it was not
    bool render_cell(std::uint32_t index, bool phase_on);
    void render_cell_noted(std::uint32_t index, bool phase_on);
    void render_cells_at(std::uint32_t address, bool phase_on);
    bool put_byte(std::uint32_t* out, std::uint8_t v) const;
    void render_byte(std::size_t offset);
    void update_cursor(const Adapter& a, bool phase_on);
    void update_memory(const Adapter& a, bool phase_on);
    void update_blinking_cells(bool phase_on);
    void note(Rect r);

    Picture picture_;
    bool valid_ = false;
    bool all_ = false;
    std::vector<Rect> changed_;
    std::uint64_t seen_ = 0;  // the adapter's generation at the last update
    bool phase_on_ = true;    // the blink phase at the last update
    // Video memory as the picture shows it: a write that stored the same byte again changes
    // nothing.
    std::array<std::uint8_t, kVideoMemorySize> shown_{};
    Layout layout_;  // at the last whole render; the same since
    Cursor cursor_;
    // graphics: the pixels of each byte value, left to right, 4 (320x200) or 8 (640x200) of them
    std::array<std::array<std::uint32_t, 8>, 256> byte_pixels_{};
    std::size_t pixels_per_byte_ = 4;
};

// The monitor picture kept up to date from the changes of a NativePicture: equals
// render_display(m) after every update(m); a change of the border or of the native picture's
// place renders it whole (the cursor moving does not).
class DisplayPicture {
  public:
    // Returns the area that changed (empty when none).
    Rect update(const Machine& m);
    const Picture& picture() const { return picture_; }
    // The native picture it was made from: equals render_native(m) after every update(m).
    const Picture& native() const { return native_.picture(); }
    // 2 when every pixel of the picture is two dots wide from an even dot on (a 320-pixel picture
    // at an even place; the border is of one colour), else 1: a host may then show half the dots.
    int dots_per_pixel() const { return frame_.x_scale == 2 && frame_.left % 2 == 0 ? 2 : 1; }

  private:
    friend Picture render_display(const Machine& m);
    // What the registers say of the monitor around the native picture: the border and where the
    // native picture sits.
    struct Frame {
        bool shown = false;  // a colour display is active
        std::uint32_t border = 0;
        int left = 0, top = 0, x_scale = 1;  // the native picture's place and dots a pixel
        bool operator==(const Frame&) const = default;
    };
    static Frame frame_of(const Machine& m, int native_width);
    Rect copy_native(Rect area);

    NativePicture native_;
    Picture picture_;
    bool valid_ = false;
    std::uint64_t registers_ = 0;  // the adapter's register generation at the last update
    Frame frame_;                  // at the last whole render; the same since
};

}  // namespace pc
