#include <gtest/gtest.h>

#include <random>
#include <string>

#include "harness/harness.h"
#include "harness/sharing_property.h"

namespace {

struct SharingProperty : testing::Test {
    harness::ScratchDir dir{true};

    // Checks the property on random files, each with a configuration added
    // whose lines are shared into some of its sections (when twice, now and
    // then into one section twice); the number of sharings refused.
    int CheckRandomFiles(int files, bool twice, unsigned seed) {
        std::mt19937 random(seed);
        property::Chooser choose = [&](unsigned bound) { return static_cast<unsigned>(random() % bound); };
        int refused = 0;
        for (int file = 0; file < files; ++file) {
            std::string bytes = property::RandomSharingFile(choose);
            property::SharingOutcome outcome;
            harness::CaptureOutput([&] { outcome = property::CheckSharing(dir.path, bytes, choose, twice); });
            EXPECT_EQ(outcome.broken, "") << "in the file\n" << bytes;
            if (!outcome.broken.empty()) break;
            refused += outcome.refused ? 1 : 0;
        }
        return refused;
    }
};

// The configuration has the line files' lines, the others keep theirs, the
// fewest lines are added, a changed line differs only in its expression,
// and deleting the configuration again keeps the others' lines. A line
// that cannot leave the configuration refuses the sharing now and then,
// never often.
TEST_F(SharingProperty, HoldsOnRandomFiles) {
    const int files = 3000;
    int refused = CheckRandomFiles(files, false, 20261221);
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, files / 10);
}

// A section named twice: the second line file's lines are the
// configuration's, and the lines the first one added for it alone go.
TEST_F(SharingProperty, HoldsWhenASectionIsNamedTwice) { CheckRandomFiles(1000, true, 20261222); }

}  // namespace
