#include <gtest/gtest.h>

#include <random>
#include <string>

#include "harness/harness.h"
#include "harness/sharing_property.h"

namespace {

struct SharingProperty : testing::Test {
    harness::ScratchDir dir{true};

    // How many sharings of the random files were refused, and how many of
    // them and of all replaced a configuration's lines.
    struct Tally {
        int refused = 0, replaced = 0, refusedReplacing = 0;
    };

    // Checks the property on random files, each with a configuration added,
    // or one of its own replaced, whose lines are shared into some of its
    // sections (when twice, now and then into one section twice).
    Tally CheckRandomFiles(int files, bool twice, unsigned seed) {
        std::mt19937 random(seed);
        property::Chooser choose = [&](unsigned bound) { return static_cast<unsigned>(random() % bound); };
        Tally tally;
        for (int file = 0; file < files; ++file) {
            std::string bytes = property::RandomSharingFile(choose);
            property::SharingOutcome outcome;
            harness::CaptureOutput([&] { outcome = property::CheckSharing(dir.path, bytes, choose, twice); });
            EXPECT_EQ(outcome.broken, "") << "in the file\n" << bytes;
            if (!outcome.broken.empty()) break;
            tally.refused += outcome.refused ? 1 : 0;
            tally.replaced += outcome.replaced ? 1 : 0;
            tally.refusedReplacing += outcome.refused && outcome.replaced ? 1 : 0;
        }
        return tally;
    }
};

// The configuration has the line files' lines, the others keep theirs, the
// fewest lines are added, a changed line differs only in its expression,
// and deleting the configuration again keeps the others' lines; the same
// when the lines of a configuration of the file are replaced (about half
// the files). A line that cannot leave the configuration refuses the
// sharing now and then, never often, for either.
TEST_F(SharingProperty, HoldsOnRandomFiles) {
    const int files = 3000;
    Tally tally = CheckRandomFiles(files, false, 20261221);
    EXPECT_GT(tally.replaced, files / 4);
    EXPECT_LT(tally.replaced, files - files / 4);
    EXPECT_GT(tally.refusedReplacing, 0);
    EXPECT_GT(tally.refused, tally.refusedReplacing);
    EXPECT_LT(tally.refused, files / 10);
}

// A section named twice: the second line file's lines are the
// configuration's, and the lines the first one added for it alone go, for
// a new configuration and a replaced one alike.
TEST_F(SharingProperty, HoldsWhenASectionIsNamedTwice) { CheckRandomFiles(1000, true, 20261222); }

}  // namespace
