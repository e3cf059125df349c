/*
 * Feeds byte strings to the configuration reader and checks the records it builds, the text it
 * prints and its result. Read writes the bytes to the fixture's path and loads them into the
 * shared Document; the other helpers then turn its linked lists into vectors that one EXPECT_EQ
 * can compare. Menu and section records point at nodes of the line list, so each is checked by
 * token, content and line position. A test that reads more than once must call ReleaseDocument in
 * between, as Document outlives each read.
 */
#include <gtest/gtest.h>

#include <string>
using namespace std::string_literals;
#include <vector>

#include "config/document.h"
#include "harness/harness.h"

namespace {

using harness::ReadBytes;
using harness::WriteBytes;

// A flat copy of a ConfigType, so that whole lists can be compared and a mismatch printed.
struct Record {
    std::string token;
    std::string name;
    int line;  // 1-based number of the LineList node it points at
};

struct ReaderTest : harness::DocumentTest {
    // What reading the bytes printed, whether the reader accepts them or not.
    harness::Printed Read(const std::string &bytes) {
        WriteBytes(path, bytes);
        return harness::ReadDocument(path);
    }

    // The texts of the LineList in order.
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (Node *node : ListRecords(Document.LineList)) lines.emplace_back(node->name);
        return lines;
    }

    // Compares addresses and not texts, so two equal lines are told apart. Counting starts at 1,
    // which leaves 0 to mean that the line is not in the list.
    static int LineIndex(const Node *line) {
        int index = 0;
        for (Node *node : ListRecords(Document.LineList)) {
            ++index;
            if (node == line) return index;
        }
        return 0;
    }

    // The menu's records carry their names; a section's show their content
    // in their lines.
    static std::vector<Record> Records(List *list) {
        std::vector<Record> records;
        for (ConfigType *entry : ListRecords<ConfigType>(list)) {
            std::string name(list == Document.MenuList ? std::string_view(entry->name) : EntryContent(entry));
            records.push_back({entry->token.get(), name, LineIndex(entry->line)});
        }
        return records;
    }

    // Gives the nodes themselves in list order, so that a test can hand a section's entries on to
    // Records.
    static std::vector<FileType *> Sections() {
        std::vector<FileType *> sections;
        for (FileType *section : ListRecords<FileType>(Document.SectionList)) sections.push_back(section);
        return sections;
    }
};

// Comparing two vectors of records uses this operator, and GoogleTest prints their elements with
// the one below when they differ.
bool operator==(const Record &a, const Record &b) { return a.token == b.token && a.name == b.name && a.line == b.line; }
std::ostream &operator<<(std::ostream &out, const Record &r) {
    return out << "{" << r.token << ", " << r.name << ", " << r.line << "}";
}

TEST_F(ReaderTest, BuildsRecordsOnTopOfTheLines) {
    auto printed = Read(
        "; boot menu\r\n"
        "[menu]\r\n"
        "\tA\tWindows\r\n"
        "\tb\tPlain DOS\r\n"
        "\r\n"
        "[file=CONFIG.SYS]\r\n"
        "A|B\tFILES=30\r\n"
        "-a\tBUFFERS=20\r\n");
    EXPECT_EQ(printed.result, 0);
    EXPECT_EQ(printed.output, "");
    EXPECT_EQ(Document.warningCount, 0);
    EXPECT_EQ(Document.lineNumber, 8);
    // CR LF is stored as a single line feed. The line keeps its small 'b' although the record's
    // token, checked next, is 'B'.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"; boot menu\n", "[menu]\n", "\tA\tWindows\n", "\tb\tPlain DOS\n",
                                                 "\n", "[file=CONFIG.SYS]\n", "A|B\tFILES=30\n", "-a\tBUFFERS=20\n"}));
    EXPECT_EQ(Records(Document.MenuList), (std::vector<Record>{{"A", "Windows", 3}, {"B", "Plain DOS", 4}}));
    auto sections = Sections();
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_STREQ(sections[0]->name, "CONFIG.SYS");
    EXPECT_EQ(LineIndex(sections[0]->headerLine), 6);
    EXPECT_EQ(Records(&sections[0]->entries), (std::vector<Record>{{"A|B", "FILES=30", 7}, {"-A", "BUFFERS=20", 8}}));
}

// The token copy folds 'a'..'z' and leaves every other byte as it is.
TEST_F(ReaderTest, TokensAreUpperCasedInAsciiOnly) {
    // In Latin-1 the byte 0xE4 is a small letter whose capital is 0xC4, so folding by such a
    // locale would change it.
    auto printed = Read("[file=X]\na&(b|z)-y1\tx\n\xe4|a\ty\n");
    EXPECT_EQ(printed.result, 0);
    EXPECT_EQ(Records(&Sections()[0]->entries), (std::vector<Record>{{"A&(B|Z)-Y1", "x", 2}, {"\xe4|A", "y", 3}}));
}

TEST_F(ReaderTest, HeadersAndSections) {
    auto printed = Read(
        "[file=config.sys]\n"
        "  ab|c   FILES=30  \n"
        "[SCROLL=5]\n"
        "a x\n"
        "[FILE=X]\n"
        "[Menu]\n"
        "a1 One\n"
        "[file=]\n"
        "[file=C:\\AUTOEXEC.BAT\n"
        "[MENU] ; menu\n"
        "b Two  words \n"
        "[file=config.sys]\n"
        "c z\n");
    EXPECT_EQ(printed.result, 0);
    EXPECT_EQ(printed.output, "");
    EXPECT_EQ(Records(Document.MenuList), (std::vector<Record>{{"A1", "One", 7}, {"B", "Two  words", 11}}));
    auto sections = Sections();
    ASSERT_EQ(sections.size(), 5u);
    std::vector<std::string> names;
    for (FileType *section : sections) names.emplace_back(section->name);
    // A header without its ']' loses its last character; a name seen twice
    // makes a second section.
    EXPECT_EQ(names, (std::vector<std::string>{"config.sys", "X", "", "C:\\AUTOEXEC.BA", "config.sys"}));
    // [SCROLL=5] neither opens a section nor closes the current one: "a x" after it still lands in
    // config.sys.
    EXPECT_EQ(Records(&sections[0]->entries), (std::vector<Record>{{"AB|C", "FILES=30", 2}, {"A", "x", 4}}));
    EXPECT_EQ(Records(&sections[4]->entries), (std::vector<Record>{{"C", "z", 13}}));
    EXPECT_EQ(Lines()[1], "  ab|c   FILES=30  \n");  // the line keeps its case and blanks
}

// Warnings do not fail the read: the result stays 0 and reading goes on to the last line. The
// messages show the token already in upper case, so "a&(b" is reported as "A&(B".
TEST_F(ReaderTest, WarningsAreNumberedAndCounted) {
    auto printed = Read(
        "A orphan\n"
        "; comment\n"
        "[menu]\n"
        "A\n"
        "A,B Comma\n"
        "A\xc8 High\n"
        "ok Fine\n"
        "[file=X]\n"
        "\n"
        "A| bad\n"
        "a&(b bad\n"
        "((((((((((A)))))))))) deep\n"
        "A|B fine\n");
    EXPECT_EQ(printed.result, 0);
    const std::string file = path;
    EXPECT_EQ(printed.output, "Warning: line 1, file " + file +
                                  ": Unrecognized or out of context entry.\n"
                                  "Warning: line 4, file " +
                                  file +
                                  ": Malformed Config Line\n"
                                  "Warning: line 5, file " +
                                  file +
                                  ": Illegal flag character: ','\n"
                                  "Warning: line 6, file " +
                                  file +
                                  ": Illegal flag character: ' '\n"
                                  "Warning: line 10, file " +
                                  file +
                                  ": Bad expression: A|\n"
                                  "Warning: line 11, file " +
                                  file +
                                  ": Bad expression: A&(B\n"
                                  "Warning: line 12, file " +
                                  file + ": Expression too large: ((((((((((A))))))))))\n");
    // The lines warned about are 1, 4, 5, 6, 10, 11 and 12; the comment at 2 and the blank line at
    // 9 pass silently.
    EXPECT_EQ(Document.warningCount, 7);
    // Lines with a bad token keep their records; the others get none.
    EXPECT_EQ(Records(Document.MenuList),
              (std::vector<Record>{{"A,B", "Comma", 5}, {"A\xc8", "High", 6}, {"OK", "Fine", 7}}));
    EXPECT_EQ(Records(&Sections()[0]->entries),
              (std::vector<Record>{
                  {"A|", "bad", 10}, {"A&(B", "bad", 11}, {"((((((((((A))))))))))", "deep", 12}, {"A|B", "fine", 13}}));
}

TEST_F(ReaderTest, LongLinesArriveInPieces) {
    std::string longLine = "A " + std::string(298, 'x');  // 300 characters
    auto printed = Read("[file=X]\r\n" + longLine + "\r\n");
    EXPECT_EQ(printed.result, 0);
    // A piece holds at most 255 characters, so 300 split into 255 and 45, and the line feed ends
    // the last piece alone.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[file=X]\n", longLine.substr(0, 255), longLine.substr(255) + "\n"}));
    // The count is of pieces, not of lines in the file: the header and two pieces make 3.
    EXPECT_EQ(Document.lineNumber, 3);
    // The second piece is a line of its own: no white space, so malformed.
    EXPECT_EQ(printed.output, "Warning: line 3, file " + path + ": Malformed Config Line\n");

    // 254 characters: the CR is the 255th byte and its LF the 256th, yet
    // the pair becomes the line feed that ends one piece.
    ReleaseDocument();
    std::string line254 = "A " + std::string(252, 'y');
    // No header comes first, so these lines are out of context; what matters here is how they are
    // stored.
    Read(line254 + "\r\n" + line254 + "z\r\n");
    // With the added 'z' the line has 255 characters and fills its piece, so the line end becomes
    // a piece of its own.
    EXPECT_EQ(Lines(), (std::vector<std::string>{line254 + "\n", line254 + "z", "\n"}));
}

TEST_F(ReaderTest, RecordsOnLaterPiecesAreMarkedContinued) {
    // Pads the start with 'x' to exactly 255 characters, so that the next text begins a new piece.
    // The start must not be longer than that, or the unsigned subtraction wraps.
    auto piece = [](const std::string &start) { return start + std::string(255 - start.size(), 'x'); };
    // One line of 255 + 255 + 4 characters arrives as three pieces. Each has a token and content
    // of its own and so makes a record.
    Read("[file=X]\r\n" + piece("A a") + piece(" B b") + " C c\r\nD d\r\n");
    std::vector<bool> continued;
    for (ConfigType *entry : ListRecords<ConfigType>(&Sections()[0]->entries)) continued.push_back(entry->continued);
    // The piece that begins the line is not marked, the two after it are, and the line end clears
    // the mark before "D d".
    EXPECT_EQ(continued, (std::vector<bool>{false, true, true, false}));
}

TEST_F(ReaderTest, EmptyFiles) {
    // A lone CR LF is one empty line. The byte 0x1A, the end-of-file character of DOS text files,
    // gives no line at all.
    for (const std::string bytes : {"", "\r\n", "\x1a"}) {
        // The sizes 0, 2 and 1 tell the cases apart without printing control characters.
        SCOPED_TRACE(bytes.size());
        ReleaseDocument();
        auto printed = Read(bytes);
        EXPECT_EQ(printed.result, 0);
        EXPECT_TRUE(ListIsEmpty(Document.MenuList));
        EXPECT_TRUE(ListIsEmpty(Document.SectionList));
        EXPECT_EQ(Lines().size(), bytes == "\r\n" ? 1u : 0u);
    }
}

TEST_F(ReaderTest, LineNumbersAndCountsPass32767) {
    std::string bytes = "[menu]\n";
    for (int i = 0; i < 70000; ++i) bytes += "bad\n";
    auto printed = Read(bytes);
    EXPECT_EQ(printed.result, 0);
    EXPECT_EQ(Document.warningCount, 70000);
    EXPECT_EQ(Document.lineNumber, 70001);
    EXPECT_NE(printed.output.find("Warning: line 70001, file " + path + ": Malformed Config Line\n"),
              std::string::npos);
}

TEST_F(ReaderTest, FailuresAreReportedAndStopTheRead) {
    harness::ScratchDir other;
    struct Failure {
        std::string what;
        std::string bytes;  // written to the path unless empty
        std::string readPath;
        std::string output;
    };
    const std::string missing = other / "missing.cfg";
    // A directory can be opened for reading and fails at the first read, hence its different
    // message. The s suffix keeps the text after the NUL, where a plain literal would be cut off.
    const Failure failures[] = {
        {"missing file", "", missing, "Couldn't open configuration file '" + missing + "'\n"},
        {"directory", "", other.path, "Error: Couldn't read configuration file '" + other.path + "'\n"},
        {"NUL byte", "[menu]\r\nA Win\0dows\r\n"s, path, "Error: NUL character at line 2, file " + path + "\n"},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.what);
        ReleaseDocument();
        if (!f.bytes.empty()) WriteBytes(path, f.bytes);
        auto printed = harness::ReadDocument(f.readPath);
        // Unlike a warning, a failure gives 1, and its message is the whole output.
        EXPECT_EQ(printed.result, 1);
        EXPECT_EQ(printed.output, f.output);
    }
}

}  // namespace
