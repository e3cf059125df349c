#include "support/getkey.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iterator>

namespace {

// How long the rest of an escape sequence may take to arrive; ESC alone is
// followed by nothing within it.
constexpr int SequenceDelayMs = 50;

constexpr int RestoringSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// The mode the terminal had before GetKey changed it, for the signal handler.
struct termios SavedMode;

void RestoreAndRaise(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &SavedMode);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Puts the terminal into single-key mode without echo for its lifetime.
struct RawTerminal {
    bool saved = false;
    bool active = false;
    struct sigaction previous[std::size(RestoringSignals)];

    RawTerminal() {
        saved = tcgetattr(STDIN_FILENO, &SavedMode) == 0;
        if (!saved) return;
        struct sigaction restore {};
        restore.sa_handler = RestoreAndRaise;
        for (std::size_t i = 0; i < std::size(RestoringSignals); ++i)
            sigaction(RestoringSignals[i], &restore, &previous[i]);
        struct termios raw = SavedMode;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);  // Enter reads as CR
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~RawTerminal() {
        if (!saved) return;
        tcsetattr(STDIN_FILENO, TCSANOW, &SavedMode);
        for (std::size_t i = 0; i < std::size(RestoringSignals); ++i)
            sigaction(RestoringSignals[i], &previous[i], nullptr);
    }
    RawTerminal(const RawTerminal &) = delete;
    RawTerminal &operator=(const RawTerminal &) = delete;
};

// Reads one byte from the terminal, waiting at most timeoutMs (-1: no
// limit). False when none came or the input has ended.
bool ReadTerminalByte(unsigned char *byte, int timeoutMs) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready;
    do ready = poll(&input, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && read(STDIN_FILENO, byte, 1) == 1;
}

// Reads the rest of an escape sequence after its ESC and gives the key.
int ReadEscapeSequence() {
    unsigned char byte;
    if (!ReadTerminalByte(&byte, SequenceDelayMs)) return KeyEscape;
    // CSI and SS3 sequences end in a byte from '@' to '~'; before it stand
    // parameter bytes. Any other byte after ESC is the key itself (Alt+key).
    if (byte == '[' || byte == 'O') {
        while (ReadTerminalByte(&byte, SequenceDelayMs) && (byte < '@' || byte > '~')) {
        }
    }
    return KeyExtended + byte;
}

int ReadTerminalKey() {
    unsigned char byte;
    if (!ReadTerminalByte(&byte, -1)) return KeyEscape;
    return byte == KeyEscape ? ReadEscapeSequence() : byte;
}

}  // namespace

int GetKey() {
    std::fflush(stdout);
    if (isatty(STDIN_FILENO)) {
        RawTerminal terminal;
        if (terminal.active) return ReadTerminalKey();
    }
    int c = std::getchar();
    return c == EOF ? KeyEscape : c;
}
