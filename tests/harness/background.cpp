/*
 * Runs a program in a child process and collects what it prints through two pipes while the test
 * does other things. Start gives a Started that carries the process and the read ends from call to
 * call. ErrorsUntilItWaits may take part of standard error from it; Finish reads the rest, closes
 * both ends and reaps the process, so it comes last and once.
 */
#include "harness/background.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

namespace harness {

namespace {

// Appends what one read of the descriptor gives; false at its end.
bool ReadSome(int fd, std::string *into) {
    char chunk[65536];
    ssize_t count = read(fd, chunk, sizeof chunk);
    // An interrupted read is not the end; the caller polls again.
    if (count < 0 && errno == EINTR) return true;
    if (count <= 0) return false;
    into->append(chunk, static_cast<std::size_t>(count));
    return true;
}

// Whether the process waits for a lock: /proc/locks lists each waiter as
// "N: -> FLOCK  ADVISORY  WRITE pid ...".
bool WaitsForALock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, arrow, kind, mode, access;
        pid_t holder = 0;
        if (fields >> number >> arrow >> kind >> mode >> access >> holder && arrow == "->" && holder == pid)
            return true;
    }
    return false;
}

}  // namespace

Started Start(const std::vector<std::string> &argv, const std::string &workdir) {
    Started started;
    int out[2], err[2];
    // Close-on-exec keeps these ends out of other programs started meanwhile, whose copy of a
    // write end would hold off the end of this output. The dup2 copies lose the flag and stay
    // open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return started;
    }
    auto args = Pointers(argv);
    char *noEnvironment[] = {nullptr};
    std::fflush(stdout);
    started.pid = fork();
    if (started.pid == 0) {
        close(0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(workdir.c_str()) != 0) _exit(127);
        execve(args[0], args.data(), noEnvironment);
        _exit(127);
    }
    // With a write end still open here, the reads would never come to an end.
    close(out[1]);
    close(err[1]);
    started.output = out[0];
    started.errors = err[0];
    return started;
}

std::string ErrorsUntilItWaits(Started *started) {
    std::size_t from = started->errorsRead.size();
    for (bool waits = false, open = true; open && !waits;) {
        // Checked before the read, so that what came before the wait is read after it.
        waits = WaitsForALock(started->pid);
        // While nothing is printed, the lock is looked up again about every 10 ms; once it is
        // seen, only what is already in the pipe is read.
        struct pollfd fd = {started->errors, POLLIN, 0};
        while (open && poll(&fd, 1, waits ? 0 : 10) > 0) open = ReadSome(started->errors, &started->errorsRead);
    }
    return started->errorsRead.substr(from);
}

Outcome Finish(Started *started) {
    signal(SIGPIPE, SIG_IGN);
    Outcome outcome{-1, 0, "", started->errorsRead};
    int *ends[] = {&started->output, &started->errors};
    std::string *targets[] = {&outcome.output, &outcome.errors};
    while (*ends[0] >= 0 || *ends[1] >= 0) {
        // Both pipes are read side by side, or the program could block on a full one; poll skips
        // an end already set to -1.
        struct pollfd fds[2] = {{*ends[0], POLLIN, 0}, {*ends[1], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            ADD_FAILURE() << "poll failed";
            break;
        }
        for (int i = 0; i < 2; ++i)
            if (fds[i].revents != 0 && !ReadSome(*ends[i], targets[i])) close(*ends[i]), *ends[i] = -1;
    }
    int status = 0;
    waitpid(started->pid, &status, 0);
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

}  // namespace harness
