// Flag expressions: which configurations an entry line of a file section
// takes part in.
//
// An operand is one letter or digit, an ID. The operators, from the loosest
// to the tightest: '|' (OR), '&' (AND), '-' (NOT, before its operand);
// parentheses group. '&' and '|' group from the left. An operand or ')'
// followed directly by anything but '|', '&' or ')' has an OR inserted:
// 'AB' is 'A|B', 'A-B' is 'A|-B'.
#pragma once

#include <cstdint>

enum FlagStatus : std::int16_t {
    FlagExpressionBad = -1,       // malformed
    FlagExpressionOk = 0,         // well-formed
    FlagExpressionTooLarge = 1,   // nested deeper than the checker's stacks
};

// Checks an expression with an operator-precedence evaluator over two
// stacks of ten entries. Stores the status and returns the truth value of a
// well-formed expression (0 or 1), 0 otherwise.
std::int16_t CheckFlagExpression(const char *expression, std::int16_t *status);
