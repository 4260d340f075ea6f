// The paddle game's program: runs the game on the PC model under the window or headless host.
#include "host/run.h"
#include "rampartsmash/game.h"

// The arrow keys move the paddle as the keys the game reads do.
constexpr host::KeyAlias kKeyAliases[] = {
    // key the player presses, key the game gets
    {pc::Scan::Right, pc::Scan::Ins},
    {pc::Scan::Left, pc::Scan::CapsLock},
};

// The wall, the ball and the paddle of the first game, just after the serve.
constexpr host::IconSource kIcon{
    .script =
        "waitfor \"Comments, etc.\"\n"
        "press 1\n"
        "waitfor \"3 - Master\"\n"
        "wait 200ms\n"
        "press 1\n"
        "waitfor \"Press a key\"\n"
        "wait 200ms\n"
        "press X\n"
        "wait 900ms\n",
    .x = 136,
    .y = 42,
    .lines = 152,
};

int main(int argc, char** argv) {
    const host::ProgramInfo info{
        .name = "rampartsmash",
        .summary = "Rampart Smash: knock four walls of bricks down with ball and paddle",
        .keys =
            "  1-6 choose from the main menu, 1-3 the challenge; any key but R serves the ball\n"
            "  Ins held moves the paddle right, Caps Lock held moves it left\n"
            "  Any other key during play quits; at GAME OVER N starts a new game, Esc quits",
        .key_aliases = kKeyAliases,
        .title = "Rampart Smash",
        .icon = kIcon,
    };
    return host::run(argc, argv, info, [](pc::Machine& machine) {
        rampartsmash::Game game(machine);
        game.run();
    });
}
