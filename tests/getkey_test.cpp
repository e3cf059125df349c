#include "support/getkey.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <csignal>
#include <string>

#include "harness/harness.h"
#include "harness/terminal.h"

namespace {

// Starts the probe on a pseudo-terminal to read the given number of keys.
struct Probe : harness::Terminal {
    explicit Probe(int keys) : Terminal({GETKEY_PROBE, std::to_string(keys)}) {}

    // Types the bytes of one key once the probe waits for it and gives its
    // code and what was echoed.
    int Press(const std::string &bytes, std::string *echo) {
        ReadUntil("ready\r\n");
        WaitForKeyMode();
        Type(bytes);
        *echo = ReadUntil("key ");
        return std::stoi(ReadUntil("\r\n"));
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
    Probe terminal(static_cast<int>(std::size(keys)));
    tcflag_t before = terminal.initialMode.c_lflag;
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
    Probe terminal(1);
    tcflag_t before = terminal.initialMode.c_lflag;
    terminal.ReadUntil("ready\r\n");
    terminal.WaitForKeyMode();
    terminal.Type("\x03");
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
