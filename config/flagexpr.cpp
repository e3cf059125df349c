#include "config/flagexpr.h"

#include "support/dosstr.h"

namespace {

constexpr int StackSize = 10;

// The operators and their priorities, by position: an operator on the stack
// is applied before an incoming one when its in-stack priority is greater
// than the incoming priority.
constexpr int InStackPriority[] = {0, 0, 2, 4, 5};
constexpr int IncomingPriority[] = {7, 0, 1, 3, 5};
constexpr int NoOperator = -1;

// The position of an operator in "()|&-", or NoOperator.
int OperatorIndex(char c) {
    switch (c) {
    case '(': return 0;
    case ')': return 1;
    case '|': return 2;
    case '&': return 3;
    case '-': return 4;
    default: return NoOperator;
    }
}

struct Checker {
    char operators[StackSize];
    int priorities[StackSize];
    int operatorCount = 0;
    bool values[StackSize];
    int valueCount = 0;
};

bool PushValue(Checker *checker, bool value) {
    if (checker->valueCount == StackSize) return false;
    checker->values[checker->valueCount++] = value;
    return true;
}

bool PushOperator(Checker *checker, char op, int priority) {
    if (checker->operatorCount == StackSize) return false;
    checker->operators[checker->operatorCount] = op;
    checker->priorities[checker->operatorCount++] = priority;
    return true;
}

// Applies the operator on top of the stack to the values; false when it
// lacks operands.
bool ApplyTopOperator(Checker *checker) {
    char op = checker->operators[--checker->operatorCount];
    int needed = op == '-' ? 1 : 2;
    if (checker->valueCount < needed) return false;
    bool *top = &checker->values[checker->valueCount - 1];
    if (op == '-') {
        *top = !*top;
    } else {
        bool right = *top;
        bool left = *(top - 1);
        *(top - 1) = op == '&' ? (left && right) : (left || right);
        --checker->valueCount;
    }
    return true;
}

// Handles an incoming operator; gives the status that ends the check, or
// FlagExpressionOk to go on.
std::int16_t TakeOperator(Checker *checker, char op, int index, bool *afterOperand) {
    while (checker->operatorCount > 0 && checker->priorities[checker->operatorCount - 1] > IncomingPriority[index])
        if (!ApplyTopOperator(checker)) return FlagExpressionBad;
    if (op == ')') {
        if (checker->operatorCount == 0) return FlagExpressionBad;
        --checker->operatorCount;  // the matching '('
        *afterOperand = true;
        return FlagExpressionOk;
    }
    return PushOperator(checker, op, InStackPriority[index]) ? FlagExpressionOk : FlagExpressionTooLarge;
}

}  // namespace

std::int16_t CheckFlagExpression(const char *expression, std::int16_t *status) {
    Checker checker;
    *status = FlagExpressionBad;
    PushOperator(&checker, '(', 0);  // the whole expression stands in parentheses
    bool afterOperand = false;
    bool closed = false;
    const char *position = expression;
    for (;;) {
        char token = *position;
        bool advance = true;
        if (token == '\0') {
            if (closed) break;
            closed = true;
            token = ')';
            advance = false;
        }
        if (afterOperand && token != '|' && token != '&' && token != ')') {
            token = '|';  // implicit OR; the character is taken again next
            advance = false;
        }
        afterOperand = false;
        int index = OperatorIndex(token);
        if (index == NoOperator) {
            if (!IsLetterOrDigit(static_cast<unsigned char>(token))) return 0;
            // The tools check only the form of an expression: no
            // configuration is selected, so every ID is false.
            if (!PushValue(&checker, false)) {
                *status = FlagExpressionTooLarge;
                return 0;
            }
            afterOperand = true;
        } else if (std::int16_t outcome = TakeOperator(&checker, token, index, &afterOperand); outcome != FlagExpressionOk) {
            *status = outcome;
            return 0;
        }
        if (advance) ++position;
    }
    if (checker.valueCount == 0) return 0;
    bool result = checker.values[--checker.valueCount];
    if (checker.valueCount != 0 || checker.operatorCount != 0) return 0;
    *status = FlagExpressionOk;
    return result ? 1 : 0;
}
