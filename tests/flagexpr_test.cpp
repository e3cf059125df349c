#include "config/flagexpr.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string &piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

struct ExpressionCase {
    std::string expression;
    std::int16_t status;
    std::int16_t value;  // with every ID false; 0 whenever the status is not 0
};

TEST(CheckFlagExpression, StatusAndValue) {
    const ExpressionCase cases[] = {
        {"A", 0, 0},
        {"A|B", 0, 0},
        {"AB", 0, 0},
        {"A-B", 0, 1},  // A or not B
        {"-A", 0, 1},
        {"--A", 0, 0},
        {"A&B|C", 0, 0},
        {"(A|B)&C", 0, 0},
        {"A(B)", 0, 0},
        {"(A)B", 0, 0},
        {"A&-B", 0, 0},
        {"-A&-B", 0, 1},
        {"-(A|B)", 0, 1},
        {"-A|B&C", 0, 1},  // '-' binds tighter than '&', '&' than '|'
        {"-(A)(B)", 0, 1},
        {"1|2", 0, 0},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 0},
        {"A&B&C&D&E&F&G&H&I&J&K", 0, 0},  // each '&' applies the one before it
        {Repeat("(", 9) + "A" + Repeat(")", 9), 0, 0},
        {"A|", -1, 0},
        {"|A", -1, 0},
        {"A&&B", -1, 0},
        {"A-", -1, 0},
        {"()", -1, 0},
        {")", -1, 0},
        {"A)B", -1, 0},
        {"A)(B", -1, 0},  // balanced in number, but the outer '(' is gone
        {"A&(B", -1, 0},
        {"", -1, 0},
        {"A!B", -1, 0},
        {"A+B", -1, 0},
        {"[A]", -1, 0},
        {"A B", -1, 0},
        {"A\xc4", -1, 0},
        {Repeat("(", 10) + "A" + Repeat(")", 10), 1, 0},
        {"A|(B|(C|(D|(E|(F|(G|(H|(I|(J|K))))))))))", 1, 0},
        {Repeat("-(", 9) + "A" + Repeat(")", 9), 1, 0},
    };
    for (const ExpressionCase &c : cases) {
        SCOPED_TRACE("expression '" + c.expression + "'");
        FlagStatus status = static_cast<FlagStatus>(99);
        EXPECT_EQ(CheckFlagExpression(c.expression.c_str(), &status), c.value);
        EXPECT_EQ(status, c.status);
    }
}

}  // namespace

namespace {

// Every text of up to six characters made of two IDs, the operators and a
// character that is none of them.
std::vector<std::string> ShortTexts() {
    const std::string alphabet = "A1()|&-!";
    std::vector<std::string> texts = {""};
    for (std::size_t begin = 0, end = 1, length = 1; length <= 6; ++length) {
        for (std::size_t i = begin; i < end; ++i)
            for (char c : alphabet) texts.push_back(texts[i] + c);
        begin = end;
        end = texts.size();
    }
    return texts;
}

// Well-formed expressions of every size and depth around what the stacks
// hold: the nesting and the number of operands and operators are drawn at
// random.
std::string RandomExpression(std::mt19937 *random, int depth) {
    std::string text;
    int terms = std::uniform_int_distribution<int>(1, 4)(*random);
    for (int term = 0; term < terms; ++term) {
        static const char *const joins[] = {"&", "|", ""};  // "" is an implicit OR
        if (term > 0) text += joins[(*random)() % 3];
        text.append((*random)() % 3 == 0 ? (*random)() % 3 : 0, '-');
        if (depth > 0 && (*random)() % 3 == 0)
            text += "(" + RandomExpression(random, depth - 1) + ")";
        else
            text += "AB1"[(*random)() % 3];
    }
    return text;
}

// The reading that settles most expressions gives the status and the value
// of the check on the stacks, for every assignment to the IDs, in a table
// of few IDs and in one of many; the bool check, the status alone and
// FlagExpressionHolds give the same.
void ExpectAgreement(const std::string &text) {
    SCOPED_TRACE("expression '" + text + "'");
    FlagStatus status = static_cast<FlagStatus>(99), expectedStatus = static_cast<FlagStatus>(99);
    for (const char *ids : {"1CDEFGHA", "A1"}) {
        TruthTable expected = TabulateFlagExpressionOnStacks(text.c_str(), ids, &expectedStatus);
        EXPECT_EQ(TabulateFlagExpression(text.c_str(), ids, &status), expected) << ids;
        EXPECT_EQ(status, expectedStatus) << ids;
    }
    TruthTable expected = TabulateFlagExpressionOnStacks(text.c_str(), "A1", &expectedStatus);
    EXPECT_EQ(FlagExpressionStatus(text.c_str()), expectedStatus);
    EXPECT_EQ(CheckFlagExpression(text.c_str(), &status), static_cast<std::int16_t>(expected.bits[0] & 1));
    EXPECT_EQ(status, expectedStatus);
    EXPECT_EQ(FlagExpressionHolds(text.c_str(), "A", nullptr), (expected.bits[0] >> 1 & 1) != 0);
    EXPECT_EQ(FlagExpressionHolds(text.c_str(), nullptr, "1"), (expected.bits[0] >> 2 & 1) != 0);
}

TEST(FlagExpression, EveryShortTextAgreesWithTheStacks) {
    for (const std::string &text : ShortTexts()) {
        ExpectAgreement(text);
        if (testing::Test::HasFailure()) return;
    }
}

TEST(FlagExpression, ExpressionsAroundTheStackSizesAgreeWithTheStacks) {
    std::mt19937 random(16);
    for (int i = 0; i < 20000; ++i) {
        ExpectAgreement(RandomExpression(&random, 5));
        if (testing::Test::HasFailure()) return;
    }
    // Nine pushes after the opening '(' and ten operands are the most the
    // reading settles; one more of either goes to the stacks.
    for (const char *text : {"(((((((((A)))))))))", "((((((((((A))))))))))", "A&-B&-1&-A&-B", "A&-B&-1&-A&-B&1",
                             "ABABABABAB", "ABABABABABA", "A&B&A&B&A&B&A&B&A&B", "A&B&A&B&A&B&A&B&A&B&A"})
        ExpectAgreement(text);
}

}  // namespace
