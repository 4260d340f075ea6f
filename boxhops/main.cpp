// The pyramid game's program: the game under the host its options choose.
#include "boxhops/description.h"
#include "boxhops/game.h"
#include "host/run.h"

int main(int argc, char** argv) {
    return host::run(argc, argv, boxhops::kDescription, boxhops::play);
}
