// Everything a game built on the services library uses, over one PC model.
#pragma once

#include "services/context.h"
#include "services/draw.h"
#include "services/errors.h"
#include "services/joystick.h"
#include "services/keys.h"
#include "services/music.h"
#include "services/random.h"
#include "services/screen.h"
#include "services/shape.h"
#include "services/variables.h"

namespace services {

struct Services {
    explicit Services(pc::Machine& m)
        : ctx(m),
          screen(ctx),
          draw(ctx),
          shapes(ctx, draw, vars),
          music(ctx, vars),
          keys(ctx, screen),
          stick(ctx) {}

    Context ctx;
    Variables vars;
    Screen screen;
    Draw draw;
    Shapes shapes;
    Music music;
    Keys keys;
    Stick stick;
    Random random;
};

}  // namespace services
