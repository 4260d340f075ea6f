// The paddle game's program: the game under the host its options choose.
#include "host/run.h"
#include "rampartsmash/description.h"
#include "rampartsmash/game.h"

int main(int argc, char** argv) {
    return host::run(argc, argv, rampartsmash::kDescription, rampartsmash::play);
}
