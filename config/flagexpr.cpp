#include "config/flagexpr.h"

#include <array>
#include <cstring>

#include "support/dosstr.h"

namespace {

constexpr int StackSize = 10;

// The operators and their priorities, by position: an operator on the stack
// is applied before an incoming one when its in-stack priority is greater
// than the incoming priority.
constexpr int InStackPriority[] = {0, 0, 2, 4, 5};
constexpr int IncomingPriority[] = {7, 0, 1, 3, 5};
constexpr int NoOperator = -1;

// The two ID texts whose characters are true operands, set only for a call
// of FlagExpressionHolds.
const char *IdTexts[2];

// The position of each character in "()|&-", or NoOperator: a table, since
// every character of every expression is looked up.
constexpr auto OperatorIndexes = [] {
    std::array<std::int8_t, 256> indexes{};
    indexes.fill(NoOperator);
    const char operators[] = "()|&-";
    for (int i = 0; i < 5; ++i) indexes[static_cast<unsigned char>(operators[i])] = static_cast<std::int8_t>(i);
    return indexes;
}();

int OperatorIndex(char c) { return OperatorIndexes[static_cast<unsigned char>(c)]; }

// The three operators on one truth value and on a truth table.
bool Not(bool value) { return !value; }
bool And(bool left, bool right) { return left && right; }
bool Or(bool left, bool right) { return left || right; }

template <typename Combine>
TruthTable Combined(const TruthTable &left, const TruthTable &right, Combine combine) {
    TruthTable table;
    for (int word = 0; word < 4; ++word) table.bits[word] = combine(left.bits[word], right.bits[word]);
    return table;
}
TruthTable Not(const TruthTable &value) {
    return Combined(value, value, [](std::uint64_t bits, std::uint64_t) { return ~bits; });
}
TruthTable And(const TruthTable &left, const TruthTable &right) {
    return Combined(left, right, [](std::uint64_t l, std::uint64_t r) { return l & r; });
}
TruthTable Or(const TruthTable &left, const TruthTable &right) {
    return Combined(left, right, [](std::uint64_t l, std::uint64_t r) { return l | r; });
}

// The table of the k-th ID alone: bit n is set when bit k of n is.
constexpr TruthTable IdTable(int k) {
    TruthTable table{};
    for (int n = 0; n < 256; ++n)
        if ((n >> k) & 1) table.bits[n / 64] |= std::uint64_t{1} << (n % 64);
    return table;
}
constexpr TruthTable IdTables[TruthTableIds] = {IdTable(0), IdTable(1), IdTable(2), IdTable(3),
                                                IdTable(4), IdTable(5), IdTable(6), IdTable(7)};

template <typename Value>
struct Checker {
    char operators[StackSize];
    int priorities[StackSize];
    int operatorCount = 0;
    Value values[StackSize];
    int valueCount = 0;
};

template <typename Value>
bool PushValue(Checker<Value> *checker, const Value &value) {
    if (checker->valueCount == StackSize) return false;
    checker->values[checker->valueCount++] = value;
    return true;
}

template <typename Value>
bool PushOperator(Checker<Value> *checker, char op, int priority) {
    if (checker->operatorCount == StackSize) return false;
    checker->operators[checker->operatorCount] = op;
    checker->priorities[checker->operatorCount++] = priority;
    return true;
}

// Applies the operator on top of the stack to the values; false when it
// lacks operands.
template <typename Value>
bool ApplyTopOperator(Checker<Value> *checker) {
    char op = checker->operators[--checker->operatorCount];
    int needed = op == '-' ? 1 : 2;
    if (checker->valueCount < needed) return false;
    Value *top = &checker->values[checker->valueCount - 1];
    if (op == '-') {
        *top = Not(*top);
    } else {
        *(top - 1) = op == '&' ? And(*(top - 1), *top) : Or(*(top - 1), *top);
        --checker->valueCount;
    }
    return true;
}

// Handles an incoming operator; gives the status that ends the check, or
// FlagExpressionOk to go on.
template <typename Value>
std::int16_t TakeOperator(Checker<Value> *checker, char op, int index, bool *afterOperand) {
    int incoming = IncomingPriority[index];
    while (checker->operatorCount > 0 && checker->priorities[checker->operatorCount - 1] > incoming)
        if (!ApplyTopOperator(checker)) return FlagExpressionBad;
    if (op == ')') {
        if (checker->operatorCount == 0) return FlagExpressionBad;
        --checker->operatorCount;  // the matching '('
        *afterOperand = true;
        return FlagExpressionOk;
    }
    return PushOperator(checker, op, InStackPriority[index]) ? FlagExpressionOk : FlagExpressionTooLarge;
}

// Evaluates the expression with operand giving each ID's value. Returns the
// status; *result is the value when the status is FlagExpressionOk.
template <typename Value, typename Operand>
std::int16_t Evaluate(const char *expression, Operand operand, Value *result) {
    Checker<Value> checker;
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
            if (!IsLetterOrDigit(static_cast<unsigned char>(token))) return FlagExpressionBad;
            if (!PushValue(&checker, operand(token))) return FlagExpressionTooLarge;
            afterOperand = true;
        } else if (std::int16_t outcome = TakeOperator(&checker, token, index, &afterOperand); outcome != FlagExpressionOk) {
            return outcome;
        }
        if (advance) ++position;
    }
    if (checker.valueCount == 0) return FlagExpressionBad;
    *result = checker.values[--checker.valueCount];
    return checker.valueCount == 0 && checker.operatorCount == 0 ? FlagExpressionOk : FlagExpressionBad;
}

bool InText(const char *text, char id) { return text != nullptr && std::strchr(text, id) != nullptr; }

}  // namespace

std::int16_t CheckFlagExpression(const char *expression, std::int16_t *status) {
    bool value = false;
    *status = Evaluate(expression, [](char id) { return InText(IdTexts[0], id) || InText(IdTexts[1], id); }, &value);
    return *status == FlagExpressionOk && value ? 1 : 0;
}

bool FlagExpressionHolds(const char *expression, const char *ids, const char *moreIds) {
    IdTexts[0] = ids;
    IdTexts[1] = moreIds;
    std::int16_t status;
    bool holds = CheckFlagExpression(expression, &status) != 0;
    IdTexts[0] = IdTexts[1] = nullptr;
    return holds;
}

TruthTable TabulateFlagExpression(const char *expression, const char *ids, std::int16_t *status) {
    TruthTable table = AlwaysFalse;
    auto operand = [ids](char id) {
        const char *found = std::strchr(ids, id);
        return found != nullptr && found - ids < TruthTableIds ? IdTables[found - ids] : AlwaysFalse;
    };
    *status = Evaluate(expression, operand, &table);
    return *status == FlagExpressionOk ? table : AlwaysFalse;
}
