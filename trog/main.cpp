// The climbing game's program: the game under the host its options choose.
#include "host/run.h"
#include "trog/description.h"
#include "trog/game.h"

int main(int argc, char** argv) {
    return host::run(argc, argv, trog::kDescription, trog::play);
}
