// The memo of values by text.
#include "support/textmemo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct TextMemoTest : ::testing::Test {
    std::unique_ptr<TextMemo> memo = std::make_unique<TextMemo>();

    std::int16_t Found(const std::string &text) {
        std::int16_t value = -99;
        return TextMemoFind(memo.get(), text.c_str(), &value) ? value : -99;
    }
};

// Texts of up to 15 characters are kept, each with its own value, and a
// clear forgets them all; before the first clear nothing is kept.
TEST_F(TextMemoTest, KeepsShortTextsUntilCleared) {
    TextMemoKeep(memo.get(), "A|B", 1);
    EXPECT_EQ(Found("A|B"), -99);
    TextMemoClear(memo.get());
    const std::string longest(15, 'X');
    for (const std::string &text : {std::string("A|B"), std::string("A|BC"), std::string(""), longest})
        TextMemoKeep(memo.get(), text.c_str(), static_cast<std::int16_t>(text.size()));
    TextMemoKeep(memo.get(), (longest + "Y").c_str(), 7);
    EXPECT_EQ(Found("A|B"), 3);
    EXPECT_EQ(Found("A|BC"), 4);
    EXPECT_EQ(Found(""), 0);
    EXPECT_EQ(Found(longest), 15);
    EXPECT_EQ(Found(longest + "Y"), -99);
    EXPECT_EQ(Found("A|"), -99);
    TextMemoKeep(memo.get(), "A|B", -1);  // a text kept again takes the new value
    EXPECT_EQ(Found("A|B"), -1);
    TextMemoClear(memo.get());
    EXPECT_EQ(Found("A|B"), -99);
}

// Half full, the memo keeps no more texts but still finds the ones it has;
// after the rounds have come full circle it starts empty again.
TEST_F(TextMemoTest, StopsKeepingWhenHalfFullAndSurvivesEveryRound) {
    TextMemoClear(memo.get());
    for (std::size_t n = 0; n < TextMemoSize; ++n) TextMemoKeep(memo.get(), std::to_string(n).c_str(), 1);
    EXPECT_EQ(memo->kept, TextMemoSize / 2);
    EXPECT_EQ(Found("0"), 1);
    EXPECT_EQ(Found(std::to_string(TextMemoSize / 2 - 1)), 1);
    EXPECT_EQ(Found(std::to_string(TextMemoSize / 2)), -99);
    for (int round = 0; round < 70000; ++round) TextMemoClear(memo.get());
    EXPECT_EQ(Found("0"), -99);
    TextMemoKeep(memo.get(), "0", 2);
    EXPECT_EQ(Found("0"), 2);
}

}  // namespace
