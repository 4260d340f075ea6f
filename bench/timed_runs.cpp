// Runs a command several times as a user's test run would, each a whole process from exec to
// exit, and prints the wall time of each run in milliseconds, one a line; the last run's error
// output goes to standard error. In the arguments, {n} becomes the run's number, so that each run
// can write a file of its own, as a first run would.
//
//   timed_runs COUNT COMMAND [ARGUMENTS...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: timed_runs COUNT COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    int status = 0;
    for (int i = 0; i < count; ++i) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        if (i + 1 < count) posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args(argv + 2, argv + argc);
        std::vector<char*> pointers;
        for (std::string& a : args) {
            if (const auto at = a.find("{n}"); at != std::string::npos)
                a.replace(at, 3, std::to_string(i));
            pointers.push_back(a.data());
        }
        pointers.push_back(nullptr);
        pid_t pid = 0;
        const double start = now_ms();
        if (posix_spawnp(&pid, argv[2], &files, nullptr, pointers.data(), environ) != 0) {
            std::perror(argv[2]);
            return 2;
        }
        waitpid(pid, &status, 0);
        const double wall = now_ms() - start;
        posix_spawn_file_actions_destroy(&files);
        std::printf("%.3f\n", wall);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
