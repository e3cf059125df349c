#include "config/flagexpr.h"

#include <gtest/gtest.h>

#include <string>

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
        std::int16_t status = 99;
        EXPECT_EQ(CheckFlagExpression(c.expression.c_str(), &status), c.value);
        EXPECT_EQ(status, c.status);
    }
}

}  // namespace
