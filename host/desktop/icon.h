// A program's icon: a square of its own picture, drawn by running the program headless.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/base/program.h"
#include "pc/picture.h"

namespace host {

// The sizes in pixels of the icons installed for the desktop.
inline constexpr std::array<int, 8> kIconSizes{16, 22, 24, 32, 48, 64, 128, 256};

// The square of the native picture that info.icon names, in native pixels, once the program has
// run headless (from 00:00:00, at the normal speed) through the icon's script. Throws RunEnd with
// the reason when the program ends first or the script fails.
pc::Picture icon_area(const Description& info, const Program& program);

// `area` (a square on the monitor, as icon_area gives it) as size x size pixels, each the average
// colour of `samples` x `samples` points of the part of the area it covers.
pc::Picture icon_picture(const pc::Picture& area, int size, int samples = 8);

// The icon on the program's window in every size of kIconSizes, or (none) why there is none.
struct WindowIcon {
    std::vector<pc::Picture> pictures;  // empty for a program without an icon
    std::string failure;                // why it could not be drawn
};
WindowIcon window_icon(const Description& info, const Program* program);

}  // namespace host
