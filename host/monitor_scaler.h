// Shows the monitor picture in a window: its 4:3 shape, whole pixels a scan line when they fit,
// and only the part that changed drawn again.
#pragma once

#include "pc/renderer.h"

namespace host {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// Where the kDisplayWidth x kDisplayHeight picture goes in a window of `width` x `height`: a scan
// line is n whole pixels high for the largest n that fits (smaller only in a tiny window), a dot
// 5/12 of a line wide, centred.
Rect place_display(int width, int height);

// The bounding box of the pixels in which two pictures of one size differ (empty if none).
Rect changed_area(const pc::Picture& before, const pc::Picture& after);

// Draws the part `area` of `picture` (in its own pixels) into `frame` at `place`; lines are
// repeated, dots blended with their neighbour so that no column looks wider than another.
// Returns the part of the frame it drew.
Rect scale_into(const pc::Picture& picture, Rect area, Rect place, pc::Picture& frame);

}  // namespace host
