// The smallest game's program: the game under the host its options choose.
#include "host/run.h"
#include "tiny/description.h"

int main(int argc, char** argv) {
    return host::run(argc, argv, tiny::kDescription, tiny::play);
}
