// Runs one command with standard input and output on /dev/null and prints
// its wall time in seconds and its peak resident memory in kilobytes:
//   bench_runner program [argument ...]
// The exit code is the command's, so that a failing run stops the benchmark.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <ctime>

extern char **environ;

namespace {

double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_runner program [argument ...]\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    double start = Now();
    pid_t child;
    // posix_spawn does not copy this process's memory, so the child's peak
    // is the command's own.
    if (posix_spawnp(&child, argv[1], &actions, nullptr, argv + 1, environ) != 0) {
        std::perror(argv[1]);
        return 2;
    }
    int status;
    rusage usage;
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 2;
    }
    double seconds = Now() - start;
    std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 2;
}
