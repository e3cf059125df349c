// Test support: a program run on the slave side of a pseudo-terminal.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace harness {

// Starts a program with the given arguments (argv[0] is its path), working
// directory (empty: this one) and environment (exactly these NAME=VALUE
// entries) on a new pseudo-terminal, as its controlling terminal. The test
// types on the master side and keeps the slave open, so that it can look at
// the terminal's mode also after the program has ended.
struct Terminal {
    int master = -1, slave = -1;
    pid_t child = -1;
    std::string seen;               // what the program printed so far, not yet consumed
    struct termios initialMode {};  // the terminal's mode before the program started

    explicit Terminal(const std::vector<std::string> &argv, const std::string &workdir = "",
                      const std::vector<std::string> &environment = {});
    ~Terminal();
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    // Reads until the program's output holds text; gives what stood before
    // it and consumes both. Fails the test after five seconds of silence.
    std::string ReadUntil(const std::string &text);

    // Waits for the program to end and gives everything it printed that was
    // not consumed yet.
    std::string ReadRest();

    // Types bytes as the user would.
    void Type(const std::string &bytes);

    // Waits until the program has switched the terminal to reading single
    // keys without echo.
    void WaitForKeyMode();

    // The terminal's whole mode, and its local modes (ECHO, ICANON, ...).
    struct termios Mode();
    tcflag_t LocalModes();

    // Waits for the program to end and gives its wait status.
    int Wait();

private:
    bool waited = false;
    int status = 0;
};

// Whether two terminal modes agree in every flag and control character.
bool SameMode(const struct termios &a, const struct termios &b);

}  // namespace harness
