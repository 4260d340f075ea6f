// Shows the monitor picture in a window: its 4:3 shape as large as the window allows, sharp at
// whole pixels a scan line, and only the part that changed drawn again.
#pragma once

#include "pc/picture.h"

namespace host {

using pc::Rect;

// A scan line is 2.4 dots of the 640-dot line high on a 4:3 monitor (pixels of 320x200 are 5:6),
// so with n pixels a line, the monitor picture with its border is n times this wide.
inline constexpr int kDisplayWidthPerLinePixel = pc::kDisplayWidth * 5 / 12;

// Where the kDisplayWidth x kDisplayHeight picture goes in a window of `width` x `height`: the
// largest of the monitor's 4:3 shape that fits (a dot 5/12 of a scan line wide), centred.
Rect place_display(int width, int height);

// Draws the part `area` of `picture` (in its own pixels) into `frame` at `place`; at whole pixels
// a scan line its lines are repeated, between they are blended with their neighbour, and dots are
// blended with theirs so that no column looks wider than another.
// Returns the part of the frame it drew.
Rect scale_into(const pc::Picture& picture, Rect area, Rect place, pc::Picture& frame);

// The monitor picture scaled into a frame of a window's size and kept up to date from the parts of
// the picture that changed.
class ScaledFrame {
  public:
    // The frame becomes `width` x `height` and shows `picture`: drawn whole when `whole` or its
    // size changed, else only where `changed` says. Returns the part of the frame drawn.
    Rect update(const pc::Picture& picture, Rect changed, bool whole, int width, int height);
    const pc::Picture& frame() const { return frame_; }

  private:
    pc::Picture frame_;
};

}  // namespace host
