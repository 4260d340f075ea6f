// The machine's native picture kept up to date from the changes of the adapter, for the hosts that
// look at it every frame: the screen-text reader behind waitfor and the window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/monitor_scaler.h"
#include "pc/adapter.h"
#include "pc/renderer.h"

namespace host {

// Equals pc::render_native(m) after every update(m). An update renders again only what can have
// changed since the last one: the text cells or graphics bytes whose video memory changed, the
// cells that the cursor and blink phase show differently, the cells the cursor left and entered,
// and everything after a change of another register that the picture depends on (or of the
// display made active). A frame of play then costs what it drew, not a picture.
class NativePicture {
  public:
    void update(const pc::Machine& m);
    const pc::Picture& picture() const { return picture_; }
    // The last update rendered everything anew (the first one, or the picture's size changed) ...
    bool all_changed() const { return all_; }
    // ... or else changed the pixels in these areas only (each holds at least one changed pixel).
    const std::vector<Rect>& changed() const { return changed_; }

  private:
    enum class Kind { Blank, Text, Graphics };
    void render_all(const pc::Machine& m, bool phase_on);
    void note_differences(const pc::Picture& before);
    bool same_layout(const pc::Machine& m) const;
    void update_cursor(const pc::Adapter& a, bool phase_on);
    void render_cells_at(const pc::Adapter& a, std::uint32_t address, bool phase_on);
    void update_memory(const pc::Adapter& a, bool phase_on);
    void update_blinking_cells(const pc::Adapter& a, bool phase_on);
    void render_cell(const pc::Adapter& a, std::uint32_t index, bool phase_on);
    void render_byte(std::size_t offset);
    void note(Rect r);

    pc::Picture picture_;
    bool valid_ = false;
    bool all_ = false;
    std::vector<Rect> changed_;
    std::uint64_t seen_ = 0;  // the adapter's generation at the last update
    bool phase_on_ = true;    // the blink phase at the last update
    // Video memory as the picture shows it: a write that stored the same byte again changes
    // nothing.
    std::array<std::uint8_t, pc::kVideoMemorySize> shown_{};

    // What the registers said at the last full render; they have not changed since.
    Kind kind_ = Kind::Blank;
    bool active_ = false;
    std::uint8_t mode_ = 0, color_select_ = 0;
    // text
    std::uint32_t columns_ = 1, rows_ = 1, char_height_ = 1;
    bool blink_ = false;
    std::uint32_t start_ = 0, cursor_ = 0;
    std::uint32_t cursor_start_ = 0, cursor_end_ = 0;
    bool cursor_enabled_ = false;
    // graphics: the colour of each value of a pixel, two bits (320x200) or one (640x200)
    bool two_colour_ = false;
    std::array<std::uint32_t, 4> colours_{};
};

// Equals pc::render_display(m) (the monitor picture: border, and the native picture where the
// sync registers place it) after every update(m), from the changes of a NativePicture; a register
// change renders it whole.
class DisplayPicture {
  public:
    // Returns the area that changed (empty when none).
    Rect update(const pc::Machine& m);
    const pc::Picture& picture() const { return picture_; }

  private:
    NativePicture native_;
    pc::Picture picture_;
    bool valid_ = false;
    std::uint64_t registers_ = 0;  // the adapter's register generation at the last whole render
    int left_ = 0, top_ = 0, x_scale_ = 1;
};

}  // namespace host
