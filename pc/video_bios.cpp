// The BIOS video service: programs the adapter for modes 0-6 and keeps the BIOS mode bytes.
#include "pc/video_bios.h"

#include <cstddef>

#include "pc/adapter.h"
#include "pc/bios_data.h"

namespace pc {

namespace {

// Register values follow from the frame: 912 dots and 262 lines. A 40-column character (and a
// graphics byte pair) is 16 dots, so 57 character times fill a line; an 80-column one is 8 dots,
// 114 a line. Text rows of 8 lines and graphics rows of 2 lines both leave 6 lines of adjust, and
// the vertical sync falls on line 224 in either.
struct ModeSetup {
    std::uint8_t crtc[10];      // registers 0-9 of the 6845
    std::uint8_t mode_control;  // port 3D8h
    std::uint8_t color_select;  // port 3D9h
    std::uint8_t columns;       // text columns the BIOS reports
    std::uint16_t page_size;    // bytes of one page
    bool graphics;              // memory cleared to zeros instead of blanks
};

constexpr ModeSetup kText40 = {{56, 40, 45, 10, 31, 6, 25, 28, 2, 7}, 0, 0x30, 40, 0x0800, false};
constexpr ModeSetup kText80 = {{113, 80, 90, 10, 31, 6, 25, 28, 2, 7}, 0, 0x30, 80, 0x1000, false};
constexpr ModeSetup kGraphics = {
    {56, 40, 45, 10, 127, 6, 100, 112, 2, 1}, 0, 0x30, 40, 0x4000, true};

// mode control per mode 0-6: 80 columns (bit 0), graphics (1), no colour burst (2), video on (3),
// 640 dots (4), blink (5); the BIOS leaves blinking on in text and in 320x200 graphics
constexpr std::uint8_t kModeControl[7] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E};

ModeSetup setup_for(int mode) {
    ModeSetup s = mode <= 1 ? kText40 : mode <= 3 ? kText80 : kGraphics;
    s.mode_control = kModeControl[mode];
    if (mode == 6) {
        s.columns = 80;
        s.color_select = 0x3F;  // white dots on black
    }
    return s;
}

constexpr std::uint8_t kCursorStartLine = 6;
constexpr std::uint8_t kCursorEndLine = 7;
constexpr std::uint16_t kColourCrtPort = 0x3D4;
constexpr std::uint16_t kMonoCrtPort = 0x3B4;
constexpr std::uint8_t kEquipmentVideoMask = 0x30;
constexpr std::uint8_t kMonoMode = 7;
constexpr std::uint8_t kMonoModeControl = 0x29;
// What the monochrome adapter's BIOS record holds: lines 11-12 of its 14-line cell.
constexpr std::uint16_t kMonoCursorShape = 0x0B0C;
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kPlainAttribute = 0x07;

// What the BIOS records of a mode in 0040:0049 to 0040:0065.
struct ModeRecord {
    std::uint8_t mode;
    std::uint16_t columns;
    std::uint16_t page_size;
    std::uint16_t cursor_shape;  // start line << 8 | end line
    std::uint16_t crt_port;
    std::uint8_t mode_control;
};

void record_mode(BiosData& bios, const ModeRecord& r) {
    bios.write8(bda::kVideoMode, r.mode);
    bios.write16(bda::kColumns, r.columns);
    bios.write16(bda::kPageSize, r.page_size);
    bios.write16(bda::kPageStart, 0);
    for (int page = 0; page < 8; ++page) {
        bios.write16(static_cast<std::uint16_t>(bda::kCursorPos + 2 * page), 0);
    }
    bios.write16(bda::kCursorShape, r.cursor_shape);
    bios.write8(bda::kActivePage, 0);
    bios.write16(bda::kCrtPort, r.crt_port);
    bios.write8(bda::kModeControl, r.mode_control);
}

}  // namespace

VideoBios::VideoBios(Adapter& adapter, BiosData& bios) : adapter_(adapter), bios_(bios) {}

void VideoBios::set_mode(int mode) {
    if (on_call_) on_call_();
    const bool mono_equipment =
        (bios_.read8(bda::kEquipment) & kEquipmentVideoMask) == kEquipmentVideoMask;
    if (mono_equipment || mode == kMonoMode) {
        if (colour_active_) adapter_.note_display_change();
        colour_active_ = false;
        record_mode(bios_,
                    {kMonoMode, 80, 0x1000, kMonoCursorShape, kMonoCrtPort, kMonoModeControl});
        return;
    }
    if (mode < 0 || mode > 6)
        return;  // not a mode of the colour adapter: ignored, as the BIOS does

    const ModeSetup s = setup_for(mode);
    // Video off while the registers change, as the BIOS does.
    adapter_.write_port(port::kModeControl,
                        static_cast<std::uint8_t>(s.mode_control & ~mode_bit::kVideoOn));
    for (int r = 0; r < 10; ++r) adapter_.set_crtc_register(r, s.crtc[r]);
    adapter_.set_crtc_register(crtc::kCursorStart, kCursorStartLine);
    adapter_.set_crtc_register(crtc::kCursorEnd, kCursorEndLine);
    for (int r = crtc::kStartHigh; r <= crtc::kCursorLow; ++r) adapter_.set_crtc_register(r, 0);

    const std::uint8_t fill_char = s.graphics ? 0 : kBlank;
    const std::uint8_t fill_attr = s.graphics ? 0 : kPlainAttribute;
    for (std::uint32_t i = 0; i < kVideoMemorySize; i += 2) {
        adapter_.write_memory(i, fill_char);
        adapter_.write_memory(i + 1, fill_attr);
    }
    adapter_.write_port(port::kColorSelect, s.color_select);
    adapter_.write_port(port::kModeControl, s.mode_control);

    record_mode(bios_, {static_cast<std::uint8_t>(mode), s.columns, s.page_size,
                        kCursorStartLine << 8 | kCursorEndLine, kColourCrtPort, s.mode_control});
    bios_.write8(bda::kColorSelect, s.color_select);
    if (!colour_active_) adapter_.note_display_change();
    colour_active_ = true;
}

VideoModeInfo VideoBios::current_mode() const {
    if (on_call_) on_call_();
    VideoModeInfo info;
    info.mode = bios_.read8(bda::kVideoMode);
    info.columns = bios_.read8(bda::kColumns);
    info.page = bios_.read8(bda::kActivePage);
    return info;
}

void VideoBios::select_page(int page) {
    if (on_call_) on_call_();
    const int mode = bios_.read8(bda::kVideoMode);
    const int pages = mode <= 1 ? 8 : mode <= 3 ? 4 : 1;
    if (!colour_active_ || page < 0 || page >= pages) return;
    const auto start = static_cast<std::uint16_t>(page * bios_.read16(bda::kPageSize));
    bios_.write8(bda::kActivePage, static_cast<std::uint8_t>(page));
    bios_.write16(bda::kPageStart, start);
    const auto word_start = static_cast<std::uint16_t>(start / 2);
    adapter_.set_crtc_register(crtc::kStartHigh, static_cast<std::uint8_t>(word_start >> 8));
    adapter_.set_crtc_register(crtc::kStartLow, static_cast<std::uint8_t>(word_start & 0xFF));
    const std::uint16_t pos = bios_.read16(static_cast<std::uint16_t>(bda::kCursorPos + 2 * page));
    set_cursor_position(pos >> 8, pos & 0xFF);
}

void VideoBios::set_cursor_position(int row, int column) {
    if (on_call_) on_call_();
    const int page = bios_.read8(bda::kActivePage);
    const auto pos = static_cast<std::uint16_t>((row & 0xFF) << 8 | (column & 0xFF));
    bios_.write16(static_cast<std::uint16_t>(bda::kCursorPos + 2 * page), pos);
    if (!colour_active_) return;
    const int columns = bios_.read16(bda::kColumns);
    const auto address = static_cast<std::uint16_t>(bios_.read16(bda::kPageStart) / 2 +
                                                    (row & 0xFF) * columns + (column & 0xFF));
    adapter_.set_crtc_register(crtc::kCursorHigh, static_cast<std::uint8_t>(address >> 8));
    adapter_.set_crtc_register(crtc::kCursorLow, static_cast<std::uint8_t>(address & 0xFF));
}

void VideoBios::set_cursor_shape(std::uint8_t start, std::uint8_t end) {
    if (on_call_) on_call_();
    bios_.write16(bda::kCursorShape, static_cast<std::uint16_t>(start << 8 | end));
    if (!colour_active_) return;
    adapter_.set_crtc_register(crtc::kCursorStart, start);
    adapter_.set_crtc_register(crtc::kCursorEnd, end);
}

void VideoBios::set_background(std::uint8_t colour) {
    if (on_call_) on_call_();
    const auto v =
        static_cast<std::uint8_t>((bios_.read8(bda::kColorSelect) & 0xE0) | (colour & 0x1F));
    bios_.write8(bda::kColorSelect, v);
    if (colour_active_) adapter_.write_port(port::kColorSelect, v);
}

void VideoBios::set_palette(int palette) {
    if (on_call_) on_call_();
    std::uint8_t v =
        bios_.read8(bda::kColorSelect) & static_cast<std::uint8_t>(~color_bit::kPalette1);
    if ((palette & 1) != 0) v |= color_bit::kPalette1;
    bios_.write8(bda::kColorSelect, v);
    if (colour_active_) adapter_.write_port(port::kColorSelect, v);
}

}  // namespace pc
