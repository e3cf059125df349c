#include "config/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/text.h"

namespace {

using harness::Piece;

struct SelectionTest : harness::DocumentTest {
    // The texts of the lines of the section at index that take part.
    static std::vector<std::string> Lines(int index, const char *ids, const char *moreIds = nullptr) {
        Node *node = Document.SectionList->head;
        while (index-- > 0) node = node->succ;
        List *lines = SectionLines(static_cast<FileType *>(node), ids, moreIds);
        EXPECT_NE(lines, nullptr);
        std::vector<std::string> texts;
        for (Node *line : ListRecords(lines)) texts.emplace_back(line->name);
        ListFree(lines);
        return texts;
    }
};

TEST_F(SelectionTest, TheTextAfterTheExpressionAndItsSeparator) {
    struct Case {
        std::string line, text;
    };
    const Case cases[] = {
        {"\tN\t   BUFFERS=20", "   BUFFERS=20"},  // as Enmix writes an indented line
        {"N  \tx", "x"},                          // as Unmix leaves an edited line
        {"N FILES=30", "FILES=30"},
        {"  n   \t\tx", "\tx"},  // up to the first TAB only
        {"N|M x  \t", "x  \t"},  // trailing white space stays
        {"N x\ry", "x\ry"},      // a lone CR is text
    };
    std::string bytes = "[file=X]\r\n";
    for (const Case &c : cases) bytes += c.line + "\r\n";
    Read(bytes);
    std::vector<std::string> expected;
    for (const Case &c : cases) expected.push_back(c.text);
    EXPECT_EQ(Lines(0, "N"), expected);
}

TEST_F(SelectionTest, WellFormedExpressionsThatHoldInFileOrder) {
    Read(
        "[menu]\r\n\tD\tDOS\r\n\tW\tWindows\r\n[file=CONFIG.SYS]\r\n"
        "D|W one\r\nW two\r\n-W three\r\nd&-g four\r\nD| five\r\n((((((((((D)))))))))) six\r\n"
        "; D seven\r\nD\r\nDW eight\r\n[file=AUTOEXEC.BAT]\r\nG nine\r\n");
    EXPECT_EQ(Lines(0, "D"), (std::vector<std::string>{"one", "three", "four", "eight"}));
    EXPECT_EQ(Lines(0, "W"), (std::vector<std::string>{"one", "two", "eight"}));
    EXPECT_EQ(Lines(0, "WG"), (std::vector<std::string>{"one", "two", "eight"}));
    EXPECT_EQ(Lines(0, "", nullptr), (std::vector<std::string>{"three"}));
    // The IDs of both texts are true.
    EXPECT_EQ(Lines(1, "D", "G"), (std::vector<std::string>{"nine"}));
    EXPECT_EQ(Lines(1, nullptr, "G"), (std::vector<std::string>{"nine"}));
    EXPECT_EQ(Lines(1, "D"), (std::vector<std::string>{}));
}

TEST_F(SelectionTest, ALongLineIsOneLineOfItsFirstPieceExpression) {
    const std::string first = Piece("A x", 'x');
    const std::string second = Piece(" B inside", 'y');  // reads as an entry, but is the middle of the line
    Read("[file=X]\r\n" + first + second + " B end  \r\nB last\r\n" + Piece("B ", 'z') + "\r\n");
    EXPECT_EQ(Lines(0, "A"), (std::vector<std::string>{first.substr(2) + second + " B end  "}));
    // The line of exactly 255 characters has its line feed in a piece of its own.
    EXPECT_EQ(Lines(0, "B"), (std::vector<std::string>{"last", Piece("B ", 'z').substr(2)}));
}

}  // namespace
