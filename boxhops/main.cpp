// The pyramid game's program: runs the game on a PC model under the host the options choose.
#include "boxhops/game.h"
#include "host/run.h"

// The hopper on the top cube as the first level starts.
constexpr host::IconSource kIcon{
    .script =
        "waitfor \"PRESS ANY KEY TO PLAY...\" 5s\n"
        "press K\n"
        "press L\n"
        "waitfor \"SCORE  0 \" 5s\n",
    .x = 113,
    .y = 20,
    .lines = 56,
};

int main(int argc, char** argv) {
    const host::ProgramInfo info{
        .name = "boxhops",
        .summary = "Hop over a pyramid of cubes and change the colour of every top.",
        .keys = "U up-left, I up-right, Z down-left, X down-right; Y or N at the end",
        .title = "B O X - H O P S",
        .icon = kIcon,
    };
    return host::run(argc, argv, info, [](pc::Machine& machine) {
        services::Services services(machine);
        boxhops::Game game(machine, services);
        game.run();
    });
}
