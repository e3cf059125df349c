// Section names as files of a DOS drive: the path below the directory, and
// the verdict on each name with the component it blames.
#include "config/dosname.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Judged {
    std::string name;
    DosNameFault fault;
    std::string component;  // the component blamed
};

TEST(JudgeDosName, GivesTheWorstFaultAndTheFirstComponentWithIt) {
    const Judged table[] = {
        // Fine: 8.3 names in any case, with or without a drive, an extension or folders.
        {"C:\\CONFIG.SYS", DosNameFine, ""},
        {"config.sys", DosNameFine, ""},
        {"D:/Win//./SYSTEM.INI", DosNameFine, ""},
        {"C:\\DOS\\HIMEM", DosNameFine, ""},
        {"C:\\WINDOWS\\SYSTEM.INI", DosNameFine, ""},
        {"!#$%&'()", DosNameFine, ""},
        {"-@^_`{}~.A~1", DosNameFine, ""},
        {"\xe9T\xe9.SYS", DosNameFine, ""},
        {"CONFIG", DosNameFine, ""},  // names that begin as a device does
        {"COM0", DosNameFine, ""},
        {"LPT10", DosNameFine, ""},
        {"CONSOLE.SYS", DosNameFine, ""},
        {"C:CON1", DosNameFine, ""},
        // Not 8.3: a long base or extension, two dots, no base, a blank or a character of long names.
        {"C:\\PROGRAMS1\\X.INI", DosNameNotShort, "PROGRAMS1"},
        {"C:\\DOS\\README.TEXT", DosNameNotShort, "README.TEXT"},
        {"A.B.C", DosNameNotShort, "A.B.C"},
        {".profile", DosNameNotShort, ".profile"},
        {"MY FILE.TXT", DosNameNotShort, "MY FILE.TXT"},
        {"A+B.SYS", DosNameNotShort, "A+B.SYS"},
        {"A,B;C=D", DosNameNotShort, "A,B;C=D"},
        {"[X].INI", DosNameNotShort, "[X].INI"},
        {"LONGFOLDER\\LONGNAME.TEXT", DosNameNotShort, "LONGFOLDER"},
        // Not a DOS file name: devices in any case, with an extension, as a folder.
        {"CON", DosNameNotDos, "CON"},
        {"c:\\prn", DosNameNotDos, "prn"},
        {"Aux.Sys", DosNameNotDos, "Aux.Sys"},
        {"NUL.TXT.BAK", DosNameNotDos, "NUL.TXT.BAK"},
        {"CON .TXT", DosNameNotDos, "CON .TXT"},
        {"COM1", DosNameNotDos, "COM1"},
        {"com9.log", DosNameNotDos, "com9.log"},
        {"LPT1", DosNameNotDos, "LPT1"},
        {"C:\\lpt9\\X", DosNameNotDos, "lpt9"},
        // ... a name ending in '.' or ' ', a control character, a character no name holds.
        {"CONFIG.", DosNameNotDos, "CONFIG."},
        {"...", DosNameNotDos, "..."},
        {"C:\\WIN \\X", DosNameNotDos, "WIN "},
        {"X.SYS ", DosNameNotDos, "X.SYS "},
        {"A\tB", DosNameNotDos, "A\tB"},
        {"A\x1b[2J", DosNameNotDos, "A\x1b[2J"},
        {"A\x7f", DosNameNotDos, "A\x7f"},
        {"\x01", DosNameNotDos, "\x01"},
        {"*.INI", DosNameNotDos, "*.INI"},
        {"WHAT?", DosNameNotDos, "WHAT?"},
        {"A\"B", DosNameNotDos, "A\"B"},
        {"A<B", DosNameNotDos, "A<B"},
        {"A>B", DosNameNotDos, "A>B"},
        {"A|B", DosNameNotDos, "A|B"},
        {"CC:\\X", DosNameNotDos, "CC:"},
        {"C:\\A:B", DosNameNotDos, "A:B"},
        // The worst fault wins, and the first component with it is blamed.
        {"LONGFOLDER\\CON\\NUL", DosNameNotDos, "CON"},
        {"CON\\..\\X", DosNameOutside, ".."},
        {"..\\X", DosNameOutside, ".."},
        {"C:\\WIN\\..\\..\\X", DosNameOutside, ".."},
        // Nothing left.
        {"", DosNameEmpty, ""},
        {"C:", DosNameEmpty, ""},
        {"C:\\", DosNameEmpty, ""},
        {"\\.\\/.", DosNameEmpty, ""},
    };
    for (const Judged &row : table) {
        SCOPED_TRACE(row.name);
        DosNameVerdict verdict = JudgeDosName(row.name.c_str());
        EXPECT_EQ(verdict.fault, row.fault);
        EXPECT_EQ(std::string(verdict.component), row.component);
        // The component blamed is the name's own text, for messages to quote.
        if (!verdict.component.empty()) {
            EXPECT_GE(verdict.component.data(), row.name.c_str());
            EXPECT_LE(verdict.component.data() + verdict.component.size(), row.name.c_str() + row.name.size());
        }
    }
}

TEST(JudgeDosName, WriteRefusesWhatGivesNoFileDosCanHold) {
    EXPECT_FALSE(DriveRefuses(DosNameFine));
    EXPECT_FALSE(DriveRefuses(DosNameNotShort));
    EXPECT_TRUE(DriveRefuses(DosNameNotDos));
    EXPECT_TRUE(DriveRefuses(DosNameOutside));
    EXPECT_TRUE(DriveRefuses(DosNameEmpty));
}

TEST(DrivePath, IsThePathBelowTheDirectoryOrNone) {
    const std::pair<std::string, std::string> table[] = {
        {"C:\\CONFIG.SYS", "CONFIG.SYS"},
        {"config.sys", "config.sys"},
        {"c:\\WIN\\.\\\\SYSTEM.INI", "WIN/SYSTEM.INI"},
        {"\\\\WIN/x/", "WIN/x"},
        {"C:X", "X"},
        {"CC:\\X", "CC:/X"},
        {"...", "..."},
        {"", ""},
        {"C:\\", ""},
        {"..", ""},
        {"A\\..\\B", ""},
    };
    for (const auto &[name, path] : table) {
        SCOPED_TRACE(name);
        char got[DrivePathSize];
        EXPECT_EQ(DrivePath(name.c_str(), got, sizeof got), !path.empty());
        if (!path.empty()) {
            EXPECT_EQ(std::string(got), path);
        }
    }
    // A path needs its room and the NUL after it.
    char small[6];
    EXPECT_TRUE(DrivePath("C:\\ABC", small, sizeof small));
    EXPECT_FALSE(DrivePath("C:\\ABCD\\E", small, sizeof small));
}

}  // namespace
