#include "support/getkey.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <csignal>
#include <string>

#include "harness/harness.h"

namespace {

// The probe runs on the slave side of a pseudo-terminal; the test types on
// the master side and keeps the slave open to look at its mode.
struct Terminal {
    int master = -1, slave = -1;
    pid_t child = -1;
    std::string seen;  // what the probe printed so far, not yet consumed

    explicit Terminal(int keys) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty failed";
        std::string count = std::to_string(keys);
        child = fork();
        if (child == 0) {
            close(master);
            login_tty(dup(slave));
            execl(GETKEY_PROBE, GETKEY_PROBE, count.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }
    ~Terminal() {
        close(master);
        close(slave);
    }

    // Reads until the probe's output holds text; gives what stood before it
    // and consumes both. Empty after five seconds of silence.
    std::string ReadUntil(const std::string &text) {
        for (;;) {
            if (auto at = seen.find(text); at != std::string::npos) {
                std::string before = seen.substr(0, at);
                seen.erase(0, at + text.size());
                return before;
            }
            struct pollfd fd = {master, POLLIN, 0};
            char chunk[256];
            ssize_t count = poll(&fd, 1, 5000) > 0 ? read(master, chunk, sizeof chunk) : 0;
            if (count <= 0) {
                ADD_FAILURE() << "no '" << text << "' in '" << seen << "'";
                return "";
            }
            seen.append(chunk, static_cast<std::size_t>(count));
        }
    }

    // Types the bytes of one key once the probe waits for it and gives its
    // code and what was echoed.
    int Press(const std::string &bytes, std::string *echo) {
        ReadUntil("ready\r\n");
        WaitForKeyMode();
        EXPECT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        *echo = ReadUntil("key ");
        return std::stoi(ReadUntil("\r\n"));
    }

    // Waits until the probe has switched the terminal to reading one key.
    void WaitForKeyMode() {
        for (int i = 0; i < 500 && (LocalModes() & ECHO) != 0; ++i) usleep(10000);
        ASSERT_EQ(LocalModes() & ECHO, 0u);
    }

    tcflag_t LocalModes() {
        struct termios mode;
        tcgetattr(slave, &mode);
        return mode.c_lflag;
    }

    int Wait() {
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }
};

TEST(GetKey, ReadsOneKeyWithoutEchoOnATerminal) {
    struct Key {
        std::string what, bytes;
        int code;
    };
    const Key keys[] = {
        {"plain key", "x", 'x'},
        {"ESC alone", "\x1b", KeyEscape},
        {"F1", "\x1bOP", KeyExtended + 'P'},
        {"cursor up", "\x1b[A", KeyExtended + 'A'},
        {"F5", "\x1b[15~", KeyExtended + '~'},
        {"Alt+x", "\x1bx", KeyExtended + 'x'},
        {"enter", "\r", '\r'},
    };
    Terminal terminal(static_cast<int>(std::size(keys)));
    tcflag_t before = terminal.LocalModes();
    ASSERT_NE(before & ECHO, 0u);
    ASSERT_NE(before & ICANON, 0u);
    for (const Key &key : keys) {
        SCOPED_TRACE(key.what);
        std::string echo;
        EXPECT_EQ(terminal.Press(key.bytes, &echo), key.code);
        EXPECT_EQ(echo, "");
    }
    int status = terminal.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(terminal.LocalModes(), before);
}

TEST(GetKey, CtrlCRestoresTheTerminal) {
    Terminal terminal(1);
    tcflag_t before = terminal.LocalModes();
    terminal.ReadUntil("ready\r\n");
    terminal.WaitForKeyMode();
    ASSERT_EQ(write(terminal.master, "\x03", 1), 1);
    int status = terminal.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(terminal.LocalModes(), before);
}

TEST(GetKey, ReadsBytesFromInputThatIsNoTerminal) {
    // The keys come from the buffered standard input; its end reads as ESC.
    auto outcome = harness::Run({GETKEY_PROBE, "4"}, "x\x1b[A");
    EXPECT_EQ(outcome.output, "ready\nkey 120\nready\nkey 27\nready\nkey 91\nready\nkey 65\n");
    outcome = harness::Run({GETKEY_PROBE, "2"}, "y");
    EXPECT_EQ(outcome.output, "ready\nkey 121\nready\nkey 27\n");
}

}  // namespace
