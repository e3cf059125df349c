/*
 * Checks how SetErrorText builds the global ErrorText from a printf-like format, first with a
 * table of small cases, then at the limits of its buffers. A first argument of 0 starts a new
 * message with "ERROR: ", and 1 adds to the text already there. That text outlives a test, so the
 * check of the state before any call runs in a process of its own. The table also watches standard
 * output, where the notice about floats goes instead of into the message.
 */
#include "support/errortext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness/harness.h"

namespace {

// Expected once for each float conversion. The case with four of them spells the text out, because
// only literals join by standing side by side, not a pointer like this one.
constexpr const char *FloatNotice = "\n\n No Float support yet\n\n";

struct FormatCase {
    const char *what;
    void (*set)();
    const char *text;     // ErrorText afterwards
    const char *printed;  // standard output meanwhile
};

const FormatCase formatCases[] = {
    {"plain message", [] { SetErrorText(0, "Required Argument Missing"); }, "ERROR: Required Argument Missing", ""},
    {"text argument and line feed", [] { SetErrorText(0, "Can't open file '%s'.\n", "a.txt"); },
     "ERROR: Can't open file 'a.txt'.\n", ""},
    {"a second message replaces the first",
     [] {
         SetErrorText(0, "Out of mem parsing multiargs");
         // Shorter than the first message, so any leftover of that would show behind it.
         SetErrorText(0, "Bad");
     },
     "ERROR: Bad", ""},
    {"append adds without prefix",
     [] {
         SetErrorText(0, "x");
         SetErrorText(1, " y");
     },
     "ERROR: x y", ""},
    {"left-justified width", [] { SetErrorText(0, "%-6s|", "ab"); }, "ERROR: ab    |", ""},
    {"precision of a text", [] { SetErrorText(0, "%.2s|", "abc"); }, "ERROR: ab|", ""},
    {"width of a number", [] { SetErrorText(0, "%5d", 42); }, "ERROR:    42", ""},
    {"flags", [] { SetErrorText(0, "%+d %#x %05i %o %u %X", 5, 255, -42, 8, 7u, 171); }, "ERROR: +5 0xff -0042 10 7 AB",
     ""},
    {"long", [] { SetErrorText(0, "%ld %lx", 2147483647L, 0x12345678L); }, "ERROR: 2147483647 12345678", ""},
    {"16-bit value in hex", [] { SetErrorText(0, "%x", 65535); }, "ERROR: ffff", ""},
    {"character", [] { SetErrorText(0, "%c%lc", 65, 66L); }, "ERROR: AB", ""},
    {"h changes nothing", [] { SetErrorText(0, "%hd", 70000); }, "ERROR: 70000", ""},
    {"F and N only size the pointer", [] { SetErrorText(0, "%Fs %Ns", "far", "near"); }, "ERROR: far near", ""},
    {"percent", [] { SetErrorText(0, "100%%"); }, "ERROR: 100%", ""},
    {"percent with width", [] { SetErrorText(0, "%5%"); }, "ERROR: 5%", ""},
    {"unknown letter", [] { SetErrorText(0, "%k %n %p"); }, "ERROR: k n p", ""},
    // '*' and '$' are not supported; they never make snprintf read more.
    {"star and dollar are left out", [] { SetErrorText(0, "%*d %2$s", 42, "a"); }, "ERROR: 42  a", ""},
    {"float", [] { SetErrorText(0, "a%5.2fb", 3.14); }, "ERROR: ab", FloatNotice},
    {"float argument is passed over", [] { SetErrorText(0, "%e%d%g%s%E%LG%c", 1.0, 7, 2.0, "s", 3.0, 4.0L, 'c'); },
     "ERROR: 7sc",
     "\n\n No Float support yet\n\n\n\n No Float support yet\n\n"
     "\n\n No Float support yet\n\n\n\n No Float support yet\n\n"},
    {"format ending in a lone percent", [] { SetErrorText(0, "abc%"); }, "ERROR: abc%", ""},
    {"format ending inside a conversion", [] { SetErrorText(0, "abc%-5"); }, "ERROR: abc%-5", ""},
    {"format ending after a modifier", [] { SetErrorText(0, "%l"); }, "ERROR: %l", ""},
};

TEST(ErrorText, FormatsTheSubsetOfPrintf) {
    for (const FormatCase &c : formatCases) {
        SCOPED_TRACE(c.what);
        ErrorCode = ErrorNone;
        EXPECT_EQ(harness::CaptureOutput(c.set), c.printed);
        // Ends the test on null, since making a std::string from a null pointer is undefined.
        ASSERT_NE(ErrorText, nullptr);
        EXPECT_EQ(std::string(ErrorText), c.text);
        EXPECT_EQ(ErrorCode, ErrorNone);
    }
}

TEST(ErrorTextDeathTest, NullAndZeroBeforeAnyCall) {
    // A fresh process, so that no earlier test has set the text.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit status, 0 only when both hold; the empty pattern accepts
    // whatever it writes to standard error.
    EXPECT_EXIT(std::exit(ErrorText == nullptr && ErrorCode == ErrorNone ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(ErrorText, LongTextArgumentIsCutAt1023Characters) {
    std::string path(5000, 'p');
    SetErrorText(0, "Can't open file '%s'.\n", path.c_str());
    std::string whole = "ERROR: Can't open file '" + path + "'.\n";
    // The prefix counts towards the limit: its 7 characters and the 17 up to the opening quote
    // leave room for 999 of the 5000 p's, so the closing quote and the line feed are lost.
    EXPECT_EQ(std::string(ErrorText), whole.substr(0, 1023));

    std::string literal(3000, 'a');
    SetErrorText(0, literal.c_str());
    EXPECT_EQ(std::string(ErrorText), ("ERROR: " + literal).substr(0, 1023));

    SetErrorText(0, "%2000d", 7);
    // The 7 stands at the end of 2000 columns and falls away; 1023 less the 7 characters of the
    // prefix leaves 1016 spaces.
    EXPECT_EQ(std::string(ErrorText), "ERROR: " + std::string(1016, ' '));
}

TEST(ErrorText, AppendStopsAtTheEndOfTheBuffer) {
    std::string first(1000, 'a');
    std::string second(100, 'b');
    SetErrorText(0, "%s", first.c_str());
    SetErrorText(1, "%s and more", second.c_str());
    // After the first call 1007 characters are there, so 16 b's still fit and " and more" is
    // dropped.
    std::string full = ("ERROR: " + first + second).substr(0, 1023);
    EXPECT_EQ(std::string(ErrorText), full);
    SetErrorText(1, "x%dy%s", 5, "z");
    EXPECT_EQ(std::string(ErrorText), full);
    SetErrorText(0, "short");
    EXPECT_EQ(std::string(ErrorText), "ERROR: short");
}

TEST(ErrorText, ConversionLongerThan19CharactersIsCopiedLiterally) {
    std::string exact = "%" + std::string(16, '0') + "5d";    // 19 characters
    std::string tooLong = "%" + std::string(17, '0') + "5d";  // 20 characters
    // The sixteen zeros only repeat the flag '0' and the width is 5, hence 00042.
    SetErrorText(0, exact.c_str(), 42);
    EXPECT_EQ(std::string(ErrorText), "ERROR: 00042");
    SetErrorText(0, tooLong.c_str(), 42);
    EXPECT_EQ(std::string(ErrorText), "ERROR: " + tooLong);
    // The walk goes on after the cut, so a later conversion still gets its argument.
    SetErrorText(0, "%--------------------5s|%s", "a");
    // Only one argument is passed: the conversion copied literally takes none, so "a" goes to the
    // %s.
    EXPECT_EQ(std::string(ErrorText), "ERROR: %--------------------5s|a");
}

}  // namespace
