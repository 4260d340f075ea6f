// The smallest game's run on the services: its title screen, then a star that a key stops.
#include "tiny/game.h"

#include "services/services.h"

namespace tiny {

namespace {

void wait_key(pc::Machine& machine, services::Services& services) {
    while (services.keys.read_key().empty()) machine.idle();
}

}  // namespace

void play(pc::Machine& machine) {
    services::Services services(machine);
    services.screen.clear_screen();
    services.screen.locate(3, 36);
    services.screen.print_text({kTitleLine});
    services.screen.locate(13, 30);
    services.screen.print_text({kTitlePrompt});
    wait_key(machine, services);
    services.screen.locate(17, 40);
    services.screen.print_text({"*"});
    wait_key(machine, services);
}

}  // namespace tiny
