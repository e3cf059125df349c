/*
 * Checks string helpers that follow DOS rules: comparison that ignores ASCII case, byte classes,
 * trimming of a line, and the file name at the end of a path. Bytes above 127 stay outside the
 * folding, the letters and the white space. The path cases end with the test of two paths, which
 * brings the cut at the last separator and the caseless comparison together.
 */
#include "support/dosstr.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

TEST(DosStrings, CaseFoldingCoversAsciiLettersOnly) {
    // Library case functions may fold other bytes under another locale; "C" comes back at the end
    // because the setting is process-wide.
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(stricmp("Windows", "WINDOWS"), 0);
    EXPECT_EQ(stricmp("", ""), 0);
    EXPECT_LT(stricmp("abc", "ABD"), 0);
    EXPECT_GT(stricmp("abcd", "ABC"), 0);
    EXPECT_NE(stricmp("\xe4", "\xc4"), 0);  // bytes 128..255 are never folded
    EXPECT_GT(stricmp("\xe4", "a"), 0);     // and compare as unsigned
    EXPECT_EQ(strnicmp("[file=x]", "[FILE=", 6), 0);
    // The shorter text's ending NUL meets 'E' here, and exactly -1 is asked for.
    EXPECT_EQ(strnicmp("[fil", "[FILE=", 6), -1);
    EXPECT_EQ(strnicmp("abc", "xyz", 0), 0);
    std::setlocale(LC_ALL, "C");
}

// Every byte belongs to exactly the classes these lists give it.
TEST(DosStrings, CharacterClasses) {
    const std::string whiteSpace = "\t\n\v\f\r ";
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::string digits = "0123456789";
    for (int c = 0; c < 256; ++c) {
        auto u = static_cast<unsigned char>(c);
        // The find does not see a std::string's ending NUL, so byte 0 falls in no class.
        auto in = [u](const std::string &members) { return members.find(static_cast<char>(u)) != std::string::npos; };
        EXPECT_EQ(IsWhiteSpace(u), in(whiteSpace)) << c;
        EXPECT_EQ(IsLetter(u), in(letters)) << c;
        EXPECT_EQ(IsDigit(u), in(digits)) << c;
        EXPECT_EQ(IsLetterOrDigit(u), in(letters) || in(digits)) << c;
    }
}

TEST(TrimLine, CutsTrailingAndSkipsLeadingWhiteSpace) {
    struct Case {
        std::string text, significant, buffer;
    };
    const Case cases[] = {
        {"\tA\tx  \n", "A\tx", "\tA\tx"},
        {"   ", "", ""},
        {"", "", ""},
        {"\v\f\r x\xa0", "x\xa0", "\v\f\r x\xa0"},  // byte 160 is not white space
    };
    for (const Case &c : cases) {
        // TrimLine writes into its argument, hence the copy: the returned pointer skips the
        // leading blanks, the buffer keeps them.
        std::string buffer = c.text;
        EXPECT_EQ(std::string(TrimLine(buffer.data())), c.significant);
        EXPECT_EQ(std::string(buffer.c_str()), c.buffer);
    }
}

TEST(BaseName, IsTheFileNameOfADosPath) {
    struct Case {
        const char *path, *base;
    };
    const Case cases[] = {
        {"C:\\WIN\\SYSTEM.INI", "SYSTEM.INI"},
        {"C:CONFIG.SYS", "CONFIG.SYS"},
        {"CONFIG.SYS", "CONFIG.SYS"},
        {"C:\\", ""},
    };
    for (const Case &c : cases) EXPECT_STREQ(BaseName(c.path), c.base) << c.path;
    EXPECT_TRUE(SameBaseName("C:\\CONFIG.SYS", "config.sys"));
    EXPECT_TRUE(SameBaseName("D:autoexec.bat", "\\DOS\\AUTOEXEC.BAT"));
    EXPECT_FALSE(SameBaseName("C:\\CONFIG.SYS", "FDCONFIG.SYS"));
}

}  // namespace
