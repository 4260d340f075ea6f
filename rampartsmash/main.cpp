// The paddle game's program: runs the game on the PC model under the window or headless host.
#include "host/run.h"
#include "rampartsmash/game.h"

int main(int argc, char** argv) {
    const host::ProgramInfo info{
        .name = "rampartsmash",
        .summary = "Rampart Smash: knock four walls of bricks down with ball and paddle",
        .keys =
            "  1-6 choose from the main menu, 1-3 the challenge; any key but R serves the ball\n"
            "  Ins held moves the paddle right, Caps Lock held moves it left\n"
            "  Any other key during play quits; at GAME OVER N starts a new game, Esc quits",
        .arrows_as_ins_and_caps = true,
    };
    return host::run(argc, argv, info, [](pc::Machine& m) {
        rampartsmash::Game game(m);
        game.run();
    });
}
