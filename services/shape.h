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
    // The prefixes of the next move: B draws nothing, N brings the pen back after it.
    struct Prefixes {
        bool blind = false;
        bool back = false;
    };
    int required_number(CommandReader& in, int low, int high);  // fails outside low..high
    void move_to(Prefixes& prefixes, Point target);
    void move_by(Prefixes& prefixes, int dx, int dy);
    void move_command(CommandReader& in, Prefixes& prefixes);

    Context& ctx_;
    Draw& draw_;
    Variables& vars_;
    int scale_ = 0;
    int angle_ = 0;
};

}  // namespace services
