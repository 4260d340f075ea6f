// The climbing game's program: runs the game on the PC model under the chosen host.
#include "host/run.h"
#include "services/services.h"
#include "trog/game.h"

// The ape, among the figures of the title picture.
constexpr host::IconSource kIcon{
    .script = "waitfor \"PRESS ANY KEY TO CONTINUE\" 30s\n",
    .x = 126,
    .y = 90,
    .lines = 36,
};

int main(int argc, char** argv) {
    const host::ProgramInfo info{
        .name = "trog",
        .summary = "Climb the girders past the ape's barrels, rescue the lady and carry her home.",
        .keys =
            "cursor keys walk and climb, F1 jumps; F3 sound on/off; F5 black, F7 grey, F9 white "
            "background; or joystick A with its button",
        .title = "Mr. TROG",
        .icon = kIcon,
    };
    return host::run(argc, argv, info, [](pc::Machine& machine) {
        services::Services services(machine);
        trog::Game game(machine, services);
        game.run();
    });
}
