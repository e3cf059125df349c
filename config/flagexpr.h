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
    FlagExpressionBad = -1,      // malformed
    FlagExpressionOk = 0,        // well-formed
    FlagExpressionTooLarge = 1,  // nested deeper than the checker's stacks
};

// Checks an expression as an operator-precedence evaluator over two stacks
// of ten entries does: a push onto a full stack makes it too large, and the
// first fault tells the status. Stores the status and returns the truth
// value of a well-formed expression (0 or 1), 0 otherwise. Every operand
// is false here: FlagExpressionHolds evaluates with IDs that are true. An
// expression that is well-formed and too short to fill the stacks, as
// nearly all are, is settled in one reading of the grammar; the others go
// on the stacks.
std::int16_t CheckFlagExpression(const char *expression, FlagStatus *status);

// The status CheckFlagExpression gives the expression, without working
// out its value: the reader's check of every line.
FlagStatus FlagExpressionStatus(const char *expression);

// True when the expression is well-formed and holds with the IDs of the two
// texts true (either may be null) and every other ID false.
bool FlagExpressionHolds(const char *expression, const char *ids, const char *moreIds);

// The most IDs a truth table covers.
constexpr int TruthTableIds = 8;

// An expression's value for every assignment of true and false to up to
// eight IDs at once: bit n is its value when the k-th ID is true exactly
// when bit k of n is set.
struct TruthTable {
    std::uint64_t bits[4];
    bool operator==(const TruthTable &) const = default;
};

constexpr TruthTable AlwaysFalse = {};

// Evaluates an expression for every assignment to the IDs of the text ids
// (at most TruthTableIds of them), every other ID false, in one pass, as
// CheckFlagExpression checks it. Stores the status as CheckFlagExpression
// does; the table of an expression that is not well-formed is AlwaysFalse.
TruthTable TabulateFlagExpression(const char *expression, const char *ids, FlagStatus *status);

// TabulateFlagExpression worked out on the stacks alone, whatever the
// expression: what the reading that settles most expressions must agree
// with, for the tests and the fuzzer.
TruthTable TabulateFlagExpressionOnStacks(const char *expression, const char *ids, FlagStatus *status);
