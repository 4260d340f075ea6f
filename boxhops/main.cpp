// The pyramid game's program: runs the game on a PC model under the host the options choose.
#include "boxhops/game.h"
#include "host/run.h"

int main(int argc, char** argv) {
    const host::ProgramInfo info{
        .name = "boxhops",
        .summary = "Hop over a pyramid of cubes and change the colour of every top.",
        .keys = "U up-left, I up-right, Z down-left, X down-right; Y or N at the end",
    };
    return host::run(argc, argv, info, [](pc::Machine& m) {
        services::Services s(m);
        boxhops::Game g(m, s);
        g.run();
    });
}
