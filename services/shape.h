// The shape-string interpreter: drawing commands with pen, colour, scale, angle and references.
#pragma once

#include <string_view>

#include "services/context.h"
#include "services/variables.h"

namespace services {

class Draw;

// "X" may nest this deep; one level more ends the program with a message saying so.
inline constexpr int kMaxShapeNesting = 32;

class Shapes {
  public:
    Shapes(Context& ctx, Draw& draw, Variables& vars);
    void draw_shape(std::string_view commands);

    int scale() const { return scale_; }  // 0 = unscaled
    int angle() const { return angle_; }

  private:
    Context& ctx_;
    Draw& draw_;
    Variables& vars_;
    int scale_ = 0;
    int angle_ = 0;
};

}  // namespace services
