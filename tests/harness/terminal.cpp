/*
 * Runs a program on the slave side of a new pseudo-terminal and lets a test drive it from the
 * master side. The constructor forks and starts the program; typed bytes go out through master,
 * and what comes back gathers in seen, from which ReadUntil and ReadRest take it. Wait drains
 * output into seen too, so what arrives while the program ends can still be read. The parent keeps
 * its own slave descriptor, through which Mode asks for the settings.
 */
#include "harness/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iterator>

#include "harness/harness.h"

namespace harness {

namespace {

// Appends what the master side has to give within the wait; false when
// nothing came.
bool ReadSome(int master, int waitMs, std::string *seen) {
    struct pollfd fd = {master, POLLIN, 0};
    char chunk[4096];
    // A timeout, a failed poll and a failed read all end as a count of 0 or less, so callers see
    // each of them as silence.
    ssize_t count = poll(&fd, 1, waitMs) > 0 ? read(master, chunk, sizeof chunk) : 0;
    if (count <= 0) return false;
    seen->append(chunk, static_cast<std::size_t>(count));
    return true;
}

}  // namespace

Terminal::Terminal(const std::vector<std::string> &argv, const std::string &workdir,
                   const std::vector<std::string> &environment) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return;
    }
    initialMode = Mode();
    std::fflush(stdout);
    child = fork();
    if (child == 0) {
        close(master);
        // login_tty closes the descriptor it is given once it has become standard input, output
        // and error; the duplicate keeps slave valid for the close that follows.
        login_tty(dup(slave));
        close(slave);
        if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(127);
        auto args = Pointers(argv);
        auto env = Pointers(environment);
        execve(args[0], args.data(), env.data());
        // Reached only when execve fails; _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
}

Terminal::~Terminal() {
    if (child > 0 && !waited) Wait();
    close(master);
    close(slave);
}

std::string Terminal::ReadUntil(const std::string &text) {
    for (;;) {
        // Earlier reads may already hold the text, so seen is searched before waiting. With "ab?
        // cd" and "? ", this gives "ab" and leaves "cd".
        if (auto at = seen.find(text); at != std::string::npos) {
            std::string before = seen.substr(0, at);
            seen.erase(0, at + text.size());
            return before;
        }
        if (!ReadSome(master, 5000, &seen)) {
            ADD_FAILURE() << "no '" << text << "' in '" << seen << "'";
            return "";
        }
    }
}

std::string Terminal::ReadRest() {
    Wait();
    // The slave stays open here, so the end shows only as silence.
    while (ReadSome(master, 100, &seen)) {
    }
    std::string rest;
    rest.swap(seen);
    return rest;
}

void Terminal::Type(const std::string &bytes) {
    EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void Terminal::WaitForKeyMode() {
    // 500 rounds of 10 ms: gives up after about five seconds.
    for (int i = 0; i < 500 && (LocalModes() & ECHO) != 0; ++i) usleep(10000);
    ASSERT_EQ(LocalModes() & ECHO, 0u);
}

tcflag_t Terminal::LocalModes() { return Mode().c_lflag; }

struct termios Terminal::Mode() {
    struct termios mode {};
    if (tcgetattr(slave, &mode) != 0) ADD_FAILURE() << "tcgetattr failed";
    return mode;
}

bool SameMode(const struct termios &a, const struct termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

int Terminal::Wait() {
    if (!waited) {
        // Keep draining the output meanwhile, so that the program never
        // blocks on a full terminal buffer.
        for (int i = 0; waitpid(child, &status, WNOHANG) == 0; ++i) {
            // Each round waits at most 10 ms, so a silent program is killed after about ten
            // seconds.
            if (i == 1000) {
                ADD_FAILURE() << "the program did not end; it printed '" << seen << "'";
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            ReadSome(master, 10, &seen);
        }
        // A reaped child cannot be waited for again; later calls give the kept status.
        waited = true;
    }
    return status;
}

}  // namespace harness
