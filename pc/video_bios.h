// The BIOS video service: mode set-up as the BIOS does it, mode query, page, cursor, colours.
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

class Adapter;
class BiosData;

struct VideoModeInfo {
    int mode = 3;      // 0-6 on the colour adapter, 7 when the monochrome adapter is active
    int columns = 80;  // text columns (40 or 80; 40 in 320x200 graphics, 80 in 640x200)
    int page = 0;
};

class VideoBios {
  public:
    VideoBios(Adapter& adapter, BiosData& bios);

    // Sets mode 0-6 on the colour adapter: programs the 6845 and the mode and colour registers as
    // the BIOS would, clears video memory, updates the BIOS mode bytes (0040:0049 to 0040:0066) and
    // makes the colour adapter the active display. Mode 7 makes the monochrome adapter the active
    // display (0040:0063 = 3B4h); the colour adapter's picture is then not shown. When the
    // equipment word says monochrome, every mode request sets mode 7, as the BIOS does.
    void set_mode(int mode);
    VideoModeInfo current_mode() const;
    void select_page(int page);

    // Cursor of the active page, in text cells; shape in scan lines (start bit 5 set hides it).
    void set_cursor_position(int row, int column);
    void set_cursor_shape(std::uint8_t start, std::uint8_t end);
    // The BIOS colour-select service: in graphics the background (and border), in text the border.
    void set_background(std::uint8_t colour);
    void set_palette(int palette);

    bool colour_display_active() const { return colour_active_; }

    // Called at the start of every service call; the Machine charges its bios_call cost here.
    void set_call_hook(std::function<void()> hook) { on_call_ = std::move(hook); }

  private:
    Adapter& adapter_;
    BiosData& bios_;
    bool colour_active_ = true;
    std::function<void()> on_call_;
};

}  // namespace pc
