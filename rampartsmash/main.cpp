// The paddle game's program: runs the game on the PC model under the window or headless host.
#include "host/run.h"
#include "rampartsmash/game.h"

int main(int argc, char** argv) {
    const host::ProgramInfo info{
        .name = "rampartsmash",
        .summary = "Rampart Smash: knock four walls of bricks down with ball and paddle",
        .keys =
            "menu: 1-6; challenge: 1-3; paddle: hold Ins (or Right arrow) to move right, "
            "Caps Lock (or Left arrow) to move left; any other key during play quits; "
            "at GAME OVER: N new game, Esc quit",
        .arrows_as_ins_and_caps = true,
    };
    return host::run(argc, argv, info, [](pc::Machine& m) {
        rampart::Game game(m);
        game.run();
    });
}
