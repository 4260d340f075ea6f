// The hosts' demo program as an executable.
#include "tests/host/demo_program.h"

int main(int argc, char** argv) {
    return host::run(argc, argv, hostdemo::kInfo, hostdemo::program);
}
