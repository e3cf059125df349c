#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/document.h"
#include "delete-tool/removal.h"
#include "harness/deletion_property.h"
#include "harness/harness.h"
#include "harness/text.h"

using namespace std::string_literals;

namespace {

using harness::Piece;

struct RemovalTest : harness::DocumentTest {
    // The bytes that saving the document gives.
    std::string Saved() {
        const std::string saved = dir / "saved.cfg";
        EXPECT_EQ(harness::WriteDocument(saved).result, 0);
        return harness::ReadBytes(saved);
    }

    template <typename Record = ConfigType>
    static Record *Nth(List *list, int index) {
        Node *node = list->head;
        while (index-- > 0) node = node->succ;
        return static_cast<Record *>(node);
    }
    static ConfigType *Menu(int index) { return Nth(Document.MenuList, index); }
    static List *Entries(int section) { return &Nth<FileType>(Document.SectionList, section)->entries; }

    // Deletes the menu records in the order given; what that printed.
    static std::string Delete(std::initializer_list<int> menuIndexes) {
        return harness::CaptureOutput([&] {
            for (int index : menuIndexes) DeleteConfiguration(Menu(index));
        });
    }
};

const std::string ThreeConfigurations = "[menu]\r\n\tA\tAlpha\r\n\tB\tBeta\r\n\tC\tGamma\r\n[file=X]\r\n";

// The textual rules, which a deletion applies where they keep every other
// configuration's lines as they were.
TEST_F(RemovalTest, StripsAnIdWithOneOperatorAndKeepsTheColumn) {
    struct Case {
        std::string line;   // as in the file, without its line end
        std::string token;  // the token copy afterwards
        std::string text;   // the line text afterwards, without its line end
        bool dropped;
    };
    const Case cases[] = {
        {"  A|B   echo x", "A", "  A     echo x", false},
        {"B|A x", "A", "A   x", false},
        {"A|B|C x", "A|C", "A|C   x", false},
        {"B&C x", "C", "C   x", false},
        {"A&B|C x", "A|C", "A|C   x", false},
        {"A|B&C x", "A|C", "A|C   x", false},  // an '&' after the id goes before a '|' in front of it
        {"A&-B x", "A", "A    x", false},
        {"A|-B x", "A", "A    x", false},
        {"(B) x", "", "", true},
        {"A&(B) x", "A", "A     x", false},
        {"(B)&A x", "A", "A     x", false},
        {"A&(B|C) x", "A&(C)", "A&(C)   x", false},
        {"(A|B) x", "(A)", "(A)   x", false},
        {"(B&C)|A x", "(C)|A", "(C)|A   x", false},
        {"B x", "", "", true},
        {"-B x", "", "", true},
        {"B|A&B x", "A", "A     x", false},
        {"  a|b   echo x", "A", "  a     echo x", false},
        {"A|B\tx", "A", "A  \tx", false},
        {"b&A|-B x", "A", "A      x", false},  // twice, in both cases
    };
    std::string bytes = ThreeConfigurations;
    for (const Case &c : cases) bytes += c.line + "\r\n";
    Read(bytes);

    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ConfigType *record = Nth(Entries(0), index++);
        StripIdFromLine('B', record);
        EXPECT_EQ(std::string(record->token), c.token);
        EXPECT_EQ(std::string(record->line->name), c.dropped ? "" : c.text + "\n");
    }
}

TEST_F(RemovalTest, FindUniqueIdsSkipsIdsOfOtherRecords) {
    Read("[menu]\r\nAB Alpha\r\nbc Beta\r\nDD Delta\r\nE-F Epsilon\r\nG Gamma\r\nG Gamma\r\n[file=X]\r\n");
    struct Case {
        int menu;
        std::string ids;
    };
    const Case cases[] = {
        {0, "A"},  {1, "C"}, {2, "DD"},  // twice in the token, twice in the result
        {3, "EF"},                       // a '-' in a menu token is no id
        {4, ""},                         // the other Gamma holds G: records are told apart by identity
    };
    UniqueIds ids;
    for (const Case &c : cases) EXPECT_EQ(std::string(FindUniqueIds(Menu(c.menu), &ids)), c.ids) << c.menu;

    // A deleted record holds no ids any more.
    Delete({0});
    EXPECT_EQ(std::string(FindUniqueIds(Menu(1), &ids)), "BC");
}

TEST_F(RemovalTest, IdsThatAnotherConfigurationHoldsStay) {
    Read(
        "[menu]\r\n\tA\tAlpha\r\n\tbcd\tBeta\r\n\tC\tGamma\r\n"
        "[file=CONFIG.SYS]\r\nA|B x\r\nB|C|D y\r\nC z\r\n"
        "[file=EMPTY]\r\n"
        "[file=AUTOEXEC.BAT]\r\nD&A w\r\n");
    EXPECT_EQ(Delete({1}), "Configuration \"Beta\" deleted.\n");
    EXPECT_EQ(Saved(),
              "[menu]\r\n\tA\tAlpha\r\n\tC\tGamma\r\n"
              "[file=CONFIG.SYS]\r\nA   x\r\nC     y\r\nC z\r\n"
              "[file=EMPTY]\r\n"
              "[file=AUTOEXEC.BAT]\r\n");
}

TEST_F(RemovalTest, ALineThatDoesNotBeginWithItsTokenIsReportedAndKept) {
    Read(ThreeConfigurations + "  A|B x\r\nB|A y\r\n");
    ConfigType *odd = Nth(Entries(0), 0);
    odd->line->name[2] = 'C';
    EXPECT_EQ(Delete({1}), "Error: IDs don't match!?! C|B x\n\nConfiguration \"Beta\" deleted.\n");
    EXPECT_EQ(std::string(odd->token), "A|B");
    EXPECT_EQ(std::string(odd->line->name), "  C|B x\n");
    EXPECT_EQ(std::string(Nth(Entries(0), 1)->line->name), "A   y\n");
}

TEST_F(RemovalTest, LaterDeletionsSeeTheEarlierOnes) {
    Read(ThreeConfigurations + "B x\r\nC|A y\r\n-b z\r\n");
    // Deleting Alpha meets the lines that deleting Beta dropped: they stay
    // dropped, and the line after them is untouched by that.
    EXPECT_EQ(Delete({1, 0}), "Configuration \"Beta\" deleted.\nConfiguration \"Alpha\" deleted.\n");
    EXPECT_EQ(Saved(), "[menu]\r\n\tC\tGamma\r\n[file=X]\r\nC   y\r\n-b z\r\n");
    for (int index : {0, 1}) {
        EXPECT_EQ(std::string(Menu(index)->name), "");
        EXPECT_EQ(std::string(Menu(index)->token), "");
    }
    EXPECT_EQ(std::string(Menu(2)->name), "Gamma");
}

TEST_F(RemovalTest, LongLinesInAFileSectionAreEditedOrDroppedWhole) {
    const std::string rest300 = " -B " + std::string(41, 'y');  // looks like an entry of its own
    const std::string line300 = Piece("A|B ", 'x') + rest300;
    const std::string line600 = Piece("B ", 'x') + Piece(" B|A ", 'x') + " -B " + std::string(86, 'z');
    const std::string line256 = Piece("  b ", 'x');  // its line feed is a piece of its own
    ASSERT_EQ(line300.size(), 300u);
    ASSERT_EQ(line600.size(), 600u);
    Read("[menu]\r\n\tA\tAlpha\r\n\tB\tBeta\r\n[file=X]\r\n" + line300 + "\r\n" + line600 + "\r\n" + line256 +
         "\r\nC|B last\r\n");
    // The later pieces hold B too, but are the middle of a line: no edit and
    // no mismatch, also where their line was dropped.
    EXPECT_EQ(Delete({1}), "Configuration \"Beta\" deleted.\n");
    EXPECT_EQ(Saved(), "[menu]\r\n\tA\tAlpha\r\n[file=X]\r\n" + Piece("A   ", 'x') + rest300 + "\r\nC   last\r\n");
}

TEST_F(RemovalTest, LongMenuLinesAreDroppedWholeFromTheirFirstPiece) {
    const std::string line300 = Piece("\tA\tAlpha", ' ') + std::string(45, ' ');
    // Delta and Epsilon are read as menu records of their own.
    const std::string line600 = Piece("\tC\tGamma", ' ') + Piece(" D Delta", ' ') + " E Epsilon" + std::string(80, ' ');
    ASSERT_EQ(line300.size(), 300u);
    ASSERT_EQ(line600.size(), 600u);
    const std::string menu = "[menu]\r\n" + line300 + "\r\n\tB\tBeta\r\n" + line600 + "\r\n";
    Read(menu + "[file=X]\r\nA|B|C|D|E x\r\n");

    // A record on a later piece has its id stripped; its line stays.
    EXPECT_EQ(Delete({3}), "Configuration \"Delta\" deleted.\n");
    EXPECT_EQ(Saved(), menu + "[file=X]\r\nA|B|C|E   x\r\n");

    EXPECT_EQ(Delete({2, 0}), "Configuration \"Gamma\" deleted.\nConfiguration \"Alpha\" deleted.\n");
    EXPECT_EQ(Saved(), "[menu]\r\n\tB\tBeta\r\n[file=X]\r\nB|E       x\r\n");
}

// Many random files: every deletion keeps the other configurations' lines,
// and a configuration added afterwards takes part in its own lines and in
// those that hold for an ID no line names.
TEST(SoundDeletion, KeepsEveryOtherConfigurationAsItWas) {
    harness::ScratchDir dir(true);
    std::mt19937 random(20261220);
    property::Chooser choose = [&](unsigned bound) { return static_cast<unsigned>(random() % bound); };
    for (int file = 0; file < 1500; ++file) {
        std::string bytes = property::RandomConfigFile(choose);
        std::string broken;
        harness::CaptureOutput([&] { broken = property::CheckDeletions(dir.path, bytes); });
        ASSERT_EQ(broken, "") << "in the file\n" << bytes;
    }
}

TEST(CloseGap, MovesTheRestOfTheWordAndFillsBehindIt) {
    struct Case {
        std::string text;
        int offset;
        std::uint16_t count;
        char fill;
        std::string result;
    };
    const Case cases[] = {
        {"A|B", 1, 2, '\0', "A\0\0"s},
        {"A|B   x", 1, 2, ' ', "A     x"},
        {"A&B x", 0, 2, ' ', "B   x"},
        {"(B)\tx", 2, 1, ' ', "(B \tx"},
        // Never more than the word holds.
        {"AB", 1, 5, '\0', "A\0"s},
        {"AB x", 1, 5, ' ', "A  x"},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        CloseGap(text.data() + c.offset, c.count, c.fill);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

}  // namespace
