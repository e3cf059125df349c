// Fuzz target: CheckFlagExpression on any text. The status is -1, 0 or 1;
// TabulateFlagExpression gives the status and the table that the check on
// the stacks alone gives; whenever the status is not 1 (a stack of the
// checker ran full) it agrees with a recursive-descent reading of the same
// grammar, with every ID false:
//
//   expression := or-term, up to the end of the text
//   or-term    := and-term { ['|'] and-term }
//   and-term   := not-term { '&' not-term }
//   not-term   := { '-' } group
//   group      := letter | digit | '(' or-term ')'
//
// The '|' may be left out (implicit OR) where the next and-term begins: at
// an operand, '(' or '-' straight after an operand or ')'.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/flagexpr.h"
#include "fuzz/support.h"
#include "support/dosstr.h"

namespace {

// Deeper groups than this give no verdict; the checker's stacks are full
// long before.
constexpr int DeepestGroup = 1000;

struct Reading {
    const char *next;
    int depth = 0;
    bool wellFormed = true;
    bool tooDeep = false;
};

bool OrTerm(Reading *reading);

bool Fail(Reading *reading) {
    reading->wellFormed = false;
    return false;
}

bool Group(Reading *reading) {
    char c = *reading->next;
    if (IsLetterOrDigit(static_cast<unsigned char>(c))) {
        ++reading->next;
        return false;  // every ID is false
    }
    if (c != '(') return Fail(reading);
    if (++reading->depth > DeepestGroup) {
        reading->tooDeep = true;
        return Fail(reading);
    }
    ++reading->next;
    bool value = OrTerm(reading);
    if (!reading->wellFormed || *reading->next != ')') return Fail(reading);
    ++reading->next;
    --reading->depth;
    return value;
}

bool NotTerm(Reading *reading) {
    bool negated = false;
    for (; *reading->next == '-'; ++reading->next) negated = !negated;
    return Group(reading) != negated;
}

bool AndTerm(Reading *reading) {
    bool value = NotTerm(reading);
    while (reading->wellFormed && *reading->next == '&') {
        ++reading->next;
        bool right = NotTerm(reading);
        value = value && right;
    }
    return value;
}

bool BeginsTerm(char c) { return IsLetterOrDigit(static_cast<unsigned char>(c)) || c == '(' || c == '-'; }

bool OrTerm(Reading *reading) {
    bool value = AndTerm(reading);
    while (reading->wellFormed && (*reading->next == '|' || BeginsTerm(*reading->next))) {
        if (*reading->next == '|') ++reading->next;
        bool right = AndTerm(reading);
        value = value || right;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);  // up to a NUL, if any
    FlagStatus status = static_cast<FlagStatus>(7);
    std::int16_t value = CheckFlagExpression(text.c_str(), &status);
    Require(status == FlagExpressionBad || status == FlagExpressionOk || status == FlagExpressionTooLarge,
            "the status is -1, 0 or 1");
    Require(value == 0 || (value == 1 && status == FlagExpressionOk), "the value is 0 or, when well-formed, 1");
    FlagStatus tableStatus = static_cast<FlagStatus>(7), stacksStatus = static_cast<FlagStatus>(7);
    TruthTable table = TabulateFlagExpression(text.c_str(), "ABCD1234", &tableStatus);
    Require(table == TabulateFlagExpressionOnStacks(text.c_str(), "ABCD1234", &stacksStatus) &&
                tableStatus == stacksStatus && tableStatus == status && FlagExpressionStatus(text.c_str()) == status,
            "the table and its status are those of the stacks alone, and so is the status alone");
    if (status == FlagExpressionTooLarge) return 0;
    Reading reading{text.c_str()};
    bool expected = OrTerm(&reading);
    if (reading.tooDeep) return 0;
    bool wellFormed = reading.wellFormed && *reading.next == '\0';
    Require(wellFormed == (status == FlagExpressionOk), "the checker and the grammar agree on well-formedness");
    Require(!wellFormed || expected == (value == 1), "the value is that of the expression with every ID false");
    return 0;
}
