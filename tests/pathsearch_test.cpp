/*
 * Tests the search for a file along a DOS-style PATH, together with the joining of a directory to
 * a name and the walk over the elements of PATH. The fixture moves into a scratch directory and
 * later puts the working directory and PATH back, because both belong to the whole process. Files
 * with DOS names are plain entries of that directory, so the string a search returns shows which
 * element of PATH it came from.
 */
#include "support/pathsearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "support/errortext.h"
#include "support/lists.h"

namespace {

// Runs each test in a scratch directory with PATH under its control.
struct PathSearchTest : ::testing::Test {
    harness::ScratchDir dir;
    std::string oldDir;
    // Stays without a value when PATH was unset, so that TearDown unsets it again and does not
    // leave an empty string.
    std::optional<std::string> oldPath;

    void SetUp() override {
        // Given a null buffer, getcwd allocates the result itself, hence the free after the copy.
        char *cwd = getcwd(nullptr, 0);
        oldDir = cwd;
        std::free(cwd);
        if (const char *path = std::getenv("PATH")) oldPath = path;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        if (oldPath)
            setenv("PATH", oldPath->c_str(), 1);
        else
            unsetenv("PATH");
    }

    static void SetPath(const char *value) {
        if (value != nullptr)
            setenv("PATH", value, 1);
        else
            unsetenv("PATH");
    }

    // Files are made in the scratch directory under DOS names such as
    // 'C:\UTIL\bootmix.cfg': a backslash is an ordinary character here.
    void Make(const std::string &name) { harness::WriteBytes(dir / name, "x"); }

    // Gives the path found, or "(not found)" when the search returns 0. The check ties the two
    // results together: the pointer must stay null exactly when nothing was hit. The text is
    // copied before it is freed.
    static std::string Find(const char *name, const char *marker) {
        char *found = nullptr;
        int hit = FindFileOnPath(name, marker, &found);
        std::string result = hit ? found : "(not found)";
        EXPECT_EQ(hit == 0, found == nullptr);
        std::free(found);
        return result;
    }
};

TEST_F(PathSearchTest, JoinsTheDosWay) {
    struct Case {
        const char *dir, *name, *joined;
    };
    // A backslash is added unless the directory is empty or ends in a backslash, slash or colon:
    // "A:" gives "A:x.cfg". A null counts as empty on either side.
    const Case cases[] = {
        {"C:\\DOS", "x.cfg", "C:\\DOS\\x.cfg"},
        {"C:\\", "x.cfg", "C:\\x.cfg"},
        {"C:/TOOLS/", "x.cfg", "C:/TOOLS/x.cfg"},
        {"A:", "x.cfg", "A:x.cfg"},
        {"", "x.cfg", "x.cfg"},
        {nullptr, "x.cfg", "x.cfg"},
        {"C:\\DOS", nullptr, "C:\\DOS\\"},
        {nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        // JoinPath is told no size, so the buffer must hold the longest row, here 14 characters
        // and the terminator.
        char output[64];
        JoinPath(output, c.dir, c.name);
        EXPECT_STREQ(output, c.joined);
    }
}

TEST_F(PathSearchTest, WalksTheElementsOfPath) {
    struct Case {
        const char *path;
        std::vector<std::string> elements;
    };
    // Both ';' and '!' separate. An empty element counts at the start or in the middle, but a
    // trailing separator adds none: ";C:\A;" has two elements, not three. Blanks are kept.
    const Case cases[] = {
        {"C:\\DOS;C:\\UTIL", {"C:\\DOS", "C:\\UTIL"}},
        {"C:\\A!C:\\B", {"C:\\A", "C:\\B"}},
        {"C:\\A;;C:\\B", {"C:\\A", "", "C:\\B"}},
        {";C:\\A;", {"", "C:\\A"}},
        {" C:\\A b ", {" C:\\A b "}},
        {"", {}},
        {nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(unset)");
        SetPath(c.path);
        DirTracker *tracker = XIO_GetFirstPath();
        ASSERT_NE(tracker, nullptr);
        std::vector<std::string> elements;
        // The loop goes by hasDir and not by the text, since an empty dir is a valid element.
        for (; tracker->hasDir; XIO_GetNextPath(tracker)) elements.emplace_back(tracker->dir);
        EXPECT_EQ(elements, c.elements);
        EXPECT_EQ(XIO_GetNextPath(tracker), 1);
        EXPECT_EQ(tracker->hasDir, 0);
        FreeMem(tracker);
    }
}

TEST_F(PathSearchTest, TheCurrentDirectoryComesFirst) {
    Make("bootmix.cfg");
    Make("C:\\UTIL\\bootmix.cfg");
    SetPath("C:\\UTIL");
    EXPECT_EQ(Find("bootmix.cfg", "bootmix.cfg"), "bootmix.cfg");
}

TEST_F(PathSearchTest, FindsAlongPathInOrder) {
    Make("C:\\UTIL\\bootmix.cfg");
    Make("C:\\bootmix.cfg");
    SetPath("C:\\DOS;C:\\UTIL;C:\\");
    EXPECT_EQ(Find("bootmix.cfg", "bootmix.cfg"), "C:\\UTIL\\bootmix.cfg");
    SetPath("C:\\DOS!C:\\;C:\\UTIL");
    EXPECT_EQ(Find("bootmix.cfg", nullptr), "C:\\bootmix.cfg");
    // An empty element joins to the bare name: the current directory again.
    SetPath("C:\\DOS;;C:\\UTIL");
    EXPECT_EQ(Find("C:\\bootmix.cfg", nullptr), "C:\\bootmix.cfg");
}

TEST_F(PathSearchTest, ADirectoryCountsOnlyWithTheMarker) {
    Make("C:\\A\\name.cfg");
    Make("C:\\B\\name.cfg");
    Make("C:\\B\\marker");
    SetPath("C:\\A;C:\\B");
    // C:\A holds the name but not the marker, so it is passed over; with a null marker it wins as
    // the first.
    EXPECT_EQ(Find("name.cfg", "marker"), "C:\\B\\name.cfg");
    EXPECT_EQ(Find("name.cfg", nullptr), "C:\\A\\name.cfg");
}

// As DOS finds a name: where the exact name is not there, an entry that
// equals it ignoring case, the first in strcmp order; the marker likewise.
TEST_F(PathSearchTest, FindsTheNameWhateverItsCase) {
    Make("BOOTMIX.CFG");
    EXPECT_EQ(Find("bootmix.cfg", "bootmix.cfg"), "BOOTMIX.CFG");
    Make("Bootmix.cfg");
    // 'O' sorts before 'o' in strcmp order, so the capital entry still wins.
    EXPECT_EQ(Find("bootmix.cfg", "bootmix.cfg"), "BOOTMIX.CFG");
    Make("bootmix.cfg");
    EXPECT_EQ(Find("bootmix.cfg", "bootmix.cfg"), "bootmix.cfg");
    ASSERT_EQ(mkdir((dir / "sys").c_str(), 0777), 0);
    Make("sys/Marker");
    Make("sys/NAME.CFG");
    SetPath((dir / "nowhere/;" + dir / "sys/").c_str());
    EXPECT_EQ(Find("name.cfg", "marker"), dir / "sys/NAME.CFG");
    EXPECT_EQ(Find("name.cfgx", nullptr), "(not found)");
}

TEST_F(PathSearchTest, NotFound) {
    for (const char *path : {static_cast<const char *>(nullptr), "", "C:\\DOS;C:\\UTIL"}) {
        SetPath(path);
        ErrorCode = ErrorNone;
        EXPECT_EQ(Find("bootmix.cfg", "bootmix.cfg"), "(not found)");
        // Finding nothing is an ordinary result and must not set the error code.
        EXPECT_EQ(ErrorCode, ErrorNone);
    }
}

TEST_F(PathSearchTest, APathOfAnyLengthIsUsedWhole) {
    // The first element alone has 5000 characters, so the file in the second is found only if PATH
    // is read beyond that.
    std::string longDir(5000, 'd');
    Make(longDir.substr(0, 200) + "\\x.cfg");  // a name the file system can hold
    std::string path = longDir + ";" + longDir.substr(0, 200);
    SetPath(path.c_str());
    EXPECT_EQ(Find("x.cfg", std::string(300, 'm').c_str()), "(not found)");
    EXPECT_EQ(Find("x.cfg", nullptr), longDir.substr(0, 200) + "\\x.cfg");
}

}  // namespace
