// Writes a large, realistic configuration file, a line file to merge into
// it, or a file of many configurations for check, for the benchmark:
//   bench_gencfg config LINES FILE    a file of exactly LINES lines
//   bench_gencfg lines LINES FILE     a line file of LINES lines
//   bench_gencfg menu COUNT FILE      COUNT configurations, COUNT malformed lines
// The configuration file has a menu of 20 configurations and 30 file
// sections; its entry lines are 20 to 60 characters long, with flag
// expressions that mix single IDs, '|', '&', '-' and parentheses, and
// comment and blank lines stand between them. The ID D of "Plain DOS"
// stands in every third line of the file; the letters X, Y and Z are free. The
// file is the same for the same LINES, and lines end in CR LF.
//
// The file of many configurations gives check something of every kind to
// find. Most tokens are one ID, so that most configurations share an ID
// with an earlier one; every eighth is two; every thousandth is an ID that
// no line names; every hundredth name is an earlier one in lower case.
// Its COUNT / 10 file sections hold ten malformed lines (one word) and two
// entry lines each; every fiftieth section is written to the file of an
// earlier one under another name, and every seventh entry names an ID
// that no configuration has.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct MenuEntry {
    const char *ids;
    const char *name;
};

constexpr MenuEntry Menu[] = {
    {"A", "Accounting"},     {"B", "Backup"},         {"C", "CD-ROM"},       {"D", "Plain DOS"},
    {"E", "EMS games"},      {"F", "Fax server"},     {"G", "Games"},        {"H", "HIMEM only"},
    {"I", "Internet"},       {"J", "Joystick"},       {"K", "Kermit"},       {"L", "LAN client"},
    {"M", "Multimedia"},     {"N", "Novell"},         {"OP", "Office"},      {"QR", "QEMM"},
    {"ST", "Sound Blaster"}, {"UV", "Video capture"}, {"W1", "Windows 3.1"}, {"23", "Windows for Workgroups"},
};
constexpr int SectionCount = 30;

// Every ID of the menu except D.
constexpr char OtherIds[] = "ABCEFGHIJKLMNOPQRSTUVW123";
constexpr char DeletedId = 'D';

// '%' stands for an operand.
constexpr const char *Expressions[] = {
    "%", "-%", "%|%", "%&-%", "%|%|%", "(%|%)&%", "%&(%|-%)", "-(%&%)", "(%|%)&-(%|%)", "%&%",
};

constexpr const char *Commands[] = {
    "DEVICE=C:\\DOS\\HIMEM.SYS",
    "DEVICEHIGH=C:\\DOS\\EMM386.EXE NOEMS",
    "FILES=40",
    "BUFFERS=20,0",
    "LH C:\\MOUSE\\MOUSE.COM",
    "SET PATH=C:\\DOS;C:\\WINDOWS;C:\\UTIL",
    "SET BLASTER=A220 I5 D1 H5 P330 T6",
    "C:\\NET\\NET START",
    "LOADHIGH C:\\DOS\\SMARTDRV.EXE 2048",
    "DEVICE=C:\\CDROM\\OAKCDROM.SYS /D:MSCD001",
    "PROMPT $P$G",
    "C:\\WINDOWS\\WIN",
    "SHELL=C:\\DOS\\COMMAND.COM C:\\DOS\\ /E:1024 /P",
    "DOS=HIGH,UMB",
};

constexpr const char *Remarks[] = {
    "; drivers for this machine",        "; memory managers first",
    "; network start-up, keep in order", "; sound card settings from the installer",
    "; do not load both mouse drivers",
};

std::uint64_t State = 0x9E3779B97F4A7C15u;

// xorshift64: the same file on every run and machine.
unsigned Random(unsigned below) {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return static_cast<unsigned>(State % below);
}

void PutLine(std::FILE *out, const char *text) {
    std::fputs(text, out);
    std::fputs("\r\n", out);
}

// A flag expression; with the deleted ID in one of its operands when asked.
// The form with its operands filled in: IDs of the text at random, the
// one at the place given (-1: none) the special ID.
void FillForm(char *expression, const char *form, const char *ids, int specialAt, char special) {
    int operand = 0;
    for (const char *c = form; *c != '\0'; ++c) {
        if (*c != '%')
            *expression++ = *c;
        else
            *expression++ = operand++ == specialAt ? special : ids[Random(static_cast<unsigned>(std::strlen(ids)))];
    }
    *expression = '\0';
}

void MakeExpression(char *expression, bool withDeleted) {
    const char *form = Expressions[Random(sizeof Expressions / sizeof *Expressions)];
    int operands = 0;
    for (const char *c = form; *c != '\0'; ++c) operands += *c == '%';
    int deletedAt = withDeleted ? static_cast<int>(Random(static_cast<unsigned>(operands))) : -1;
    FillForm(expression, form, OtherIds, deletedAt, DeletedId);
}

// TAB expression TAB command, the command cut or padded with switches so
// that the line has 20 to 60 characters.
void MakeEntry(char *line, bool withDeleted) {
    char expression[32];
    MakeExpression(expression, withDeleted);
    std::size_t length = 20 + Random(41);
    int used = std::snprintf(line, 128, "\t%s\t%s", expression, Commands[Random(sizeof Commands / sizeof *Commands)]);
    while (static_cast<std::size_t>(used) < length)
        used += std::snprintf(line + used, 128 - static_cast<std::size_t>(used), " /%c", 'A' + Random(26));
    line[length] = '\0';
    if (line[length - 1] == ' ' || line[length - 1] == '/') line[length - 1] = 'X';
}

// The lines of a file section after its header: mostly entries, with
// comments and blank lines between. Every third line of the file is an
// entry that holds the deleted ID.
void WriteSectionBody(std::FILE *out, long lines, long *lineNumber) {
    char line[128];
    for (long i = 0; i < lines; ++i) {
        unsigned kind = ++*lineNumber % 3 == 0 ? 100 : Random(100);
        if (kind < 8) {
            PutLine(out, Remarks[Random(sizeof Remarks / sizeof *Remarks)]);
        } else if (kind < 12) {
            PutLine(out, "");
        } else {
            MakeEntry(line, kind == 100);
            PutLine(out, line);
        }
    }
}

void WriteConfig(std::FILE *out, long lines) {
    PutLine(out, "; Boot configurations of the office machines");
    PutLine(out, "[menu]");
    char line[128];
    for (const MenuEntry &entry : Menu) {
        std::snprintf(line, sizeof line, "\t%s\t%s", entry.ids, entry.name);
        PutLine(out, line);
    }
    PutLine(out, "");
    long body = lines - 23 - SectionCount;  // the lines above and the headers
    long lineNumber = 23;
    for (int section = 0; section < SectionCount; ++section) {
        if (section == 0)
            PutLine(out, "[file=C:\\CONFIG.SYS]");
        else if (section == 1)
            PutLine(out, "[file=C:\\AUTOEXEC.BAT]");
        else {
            std::snprintf(line, sizeof line, "[file=C:\\BOOT\\PART%02d.BAT]", section);
            PutLine(out, line);
        }
        ++lineNumber;
        WriteSectionBody(out, body / SectionCount + (section < body % SectionCount ? 1 : 0), &lineNumber);
    }
}

// The IDs of the file of many configurations, one that no line names and
// one that no configuration has.
constexpr char MenuIds[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
constexpr unsigned MenuIdCount = sizeof MenuIds - 1;
constexpr char IdOfNoLine = '9';
constexpr char IdOfNone = '8';

// Expressions that hold only where an ID they name is true, so that a
// configuration whose IDs no line names takes part in no line.
constexpr const char *PlainExpressions[] = {"%", "%|%", "%&%", "(%|%)&%", "%|%|%"};

constexpr const char *Words[] = {"PAUSE", "REM", "CLS", "VER"};

void WriteMenu(std::FILE *out, long count) {
    char line[128];
    for (long i = 0; i < count; ++i) {
        char token[3] = {MenuIds[i % MenuIdCount], '\0', '\0'};
        if (i % 1000 == 999)
            token[0] = IdOfNoLine;
        else if (i % 8 == 7)
            token[1] = MenuIds[(i / MenuIdCount) % MenuIdCount];
        if (i % 100 == 99)
            std::snprintf(line, sizeof line, "\t%s\tconfiguration %05ld", token, i - 50);
        else
            std::snprintf(line, sizeof line, "\t%s\tConfiguration %05ld", token, i);
        PutLine(out, line);
    }
}

// An entry line of a plain expression; its first operand the ID that no
// configuration has when asked.
void MakePlainEntry(char *line, long number, bool withNone) {
    char expression[32];
    const char *form = PlainExpressions[Random(sizeof PlainExpressions / sizeof *PlainExpressions)];
    FillForm(expression, form, MenuIds, withNone ? 0 : -1, IdOfNone);
    std::snprintf(line, 128, "\t%s\tSET ENTRY=%ld", expression, number);
}

void WriteManyConfigurations(std::FILE *out, long count) {
    PutLine(out, "; Many configurations, for check");
    PutLine(out, "[menu]");
    WriteMenu(out, count);
    char line[128];
    long sections = count / 10 > 0 ? count / 10 : 1;
    long entries = 0;
    for (long section = 0; section < sections; ++section) {
        if (section % 50 == 49)
            std::snprintf(line, sizeof line, "[file=C:/Boot/Part%05ld.bat]", section - 25);
        else
            std::snprintf(line, sizeof line, "[file=C:\\BOOT\\PART%05ld.BAT]", section);
        PutLine(out, line);
        for (int i = 0; i < 10; ++i) {
            std::snprintf(line, sizeof line, "\t%s", Words[Random(sizeof Words / sizeof *Words)]);
            PutLine(out, line);
        }
        for (int i = 0; i < 2; ++i) {
            ++entries;
            MakePlainEntry(line, entries, entries % 7 == 0);
            PutLine(out, line);
        }
    }
}

void WriteLineFile(std::FILE *out, long lines) {
    char line[64];
    for (long i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "DEVICEHIGH=C:\\XENIX\\DRV%04ld.SYS /S:%ld", i, i % 7);
        PutLine(out, line);
    }
}

}  // namespace

int main(int argc, char **argv) {
    long lines = argc == 4 ? std::strtol(argv[2], nullptr, 10) : 0;
    bool config = argc == 4 && std::strcmp(argv[1], "config") == 0;
    bool lineFile = argc == 4 && std::strcmp(argv[1], "lines") == 0;
    bool menu = argc == 4 && std::strcmp(argv[1], "menu") == 0;
    if (!(config || lineFile || menu) || lines < (config ? 23 + SectionCount : 1)) {
        std::fprintf(stderr,
                     "usage: bench_gencfg config|lines LINES FILE (a config file has at least %d lines)\n"
                     "       bench_gencfg menu COUNT FILE\n",
                     23 + SectionCount);
        return 2;
    }
    std::FILE *out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    if (config)
        WriteConfig(out, lines);
    else if (menu)
        WriteManyConfigurations(out, lines);
    else
        WriteLineFile(out, lines);
    if (std::fclose(out) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
