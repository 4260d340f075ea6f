// The shape-string interpreter: moves with scale and angle, colour, blind and return flags, "X".
#include "services/shape.h"

#include <algorithm>
#include <array>

#include "services/draw.h"
#include "services/errors.h"

namespace services {

namespace {

// Move letter, then the screen step (dx, dy) of one unit of that move.
struct Step {
    char letter;
    int dx;
    int dy;
};
constexpr std::array<Step, 8> kSteps{{
    {'U', 0, -1},
    {'D', 0, 1},
    {'L', -1, 0},
    {'R', 1, 0},
    {'E', 1, -1},
    {'F', 1, 1},
    {'G', -1, 1},
    {'H', -1, -1},
}};

// p / 256 rounded to the nearest whole number, halves away from zero.
int round_div256(int p) {
    return p >= 0 ? (p + 128) / 256 : -((-p + 128) / 256);
}

}  // namespace

Shapes::Shapes(Context& ctx, Draw& draw, Variables& vars) : ctx_(ctx), draw_(draw), vars_(vars) {}

int Shapes::required_number(CommandReader& in, int low, int high) {
    const std::optional<int> n = in.number();
    if (!n || *n < low || *n > high) fail(ctx_, kIllegalFunctionCall);
    return *n;
}

// A move to a point: drawn unless blind, the pen left there unless told to come back. The
// prefixes count for this one move.
void Shapes::move_to(Prefixes& prefixes, Point target) {
    const Point from = ctx_.pen;
    if (!prefixes.blind) draw_.plot_line(from, target, ctx_.colour);
    ctx_.pen = prefixes.back ? clamped(from) : target;
    prefixes = {};
}

// A relative move: scaled and turned, then taken from the pen.
void Shapes::move_by(Prefixes& prefixes, int dx, int dy) {
    if (scale_ != 0) {
        dx = wrap16(dx * scale_ / 4);
        dy = wrap16(dy * scale_ / 4);
    }
    if (angle_ == 1 || angle_ == 3) {
        const int turned_x = wrap16(dy + round_div256(dy * 51));
        const int turned_y = wrap16(-round_div256(dx * 213));
        dx = turned_x;
        dy = turned_y;
    }
    if (angle_ >= 2) {
        dx = wrap16(-dx);
        dy = wrap16(-dy);
    }
    move_to(prefixes, {wrap16(ctx_.pen.x + dx), wrap16(ctx_.pen.y + dy)});
}

// "M x,y" to a point, "M+x,y" or "M-x,y" by an offset.
void Shapes::move_command(CommandReader& in, Prefixes& prefixes) {
    const int first = in.peek();
    const bool relative = first == '+' || first == '-';
    const std::optional<int> x = in.number();
    if (!x || in.next() != ',') fail(ctx_, kIllegalFunctionCall);
    const std::optional<int> y = in.number();
    if (!y) fail(ctx_, kIllegalFunctionCall);
    if (relative) {
        move_by(prefixes, *x, *y);
    } else {
        move_to(prefixes, {*x, *y});
    }
}

void Shapes::draw_shape(std::string_view commands) {
    ctx_.enter();
    CommandReader in(ctx_, vars_, commands, kMaxShapeNesting);
    Prefixes prefixes;
    for (int c = in.next(); c != CommandReader::kEnd; c = in.next()) {
        ctx_.machine.charge(pc::kWorkCosts.shape_command);
        const auto* step = std::find_if(kSteps.begin(), kSteps.end(),
                                        [c](const Step& s) { return s.letter == c; });
        if (step != kSteps.end()) {
            const int n = in.number().value_or(1);
            move_by(prefixes, wrap16(step->dx * n), wrap16(step->dy * n));
            continue;
        }
        switch (c) {
            case 'M':
                move_command(in, prefixes);
                break;
            case 'B':
                prefixes.blind = true;
                break;
            case 'N':
                prefixes.back = true;
                break;
            case 'C':
                ctx_.colour = required_number(in, 0, 3);
                break;
            case 'S':
                scale_ = required_number(in, 1, 255);
                break;
            case 'A':
                angle_ = required_number(in, 0, 3);
                break;
            case 'X':
                in.enter_string();
                break;
            default:
                fail(ctx_, kIllegalFunctionCall);
        }
    }
}

}  // namespace services
