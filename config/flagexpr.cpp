#include "config/flagexpr.h"

#include <array>
#include <cstring>

#include "support/dosstr.h"

namespace {

constexpr int StackSize = 10;

// What a character of an expression is: the operators by their position in
// "()|&-", an operand (a letter or digit), or anything else. The end of the
// text closes the parentheses the whole expression stands in.
enum Kind : std::int8_t { OpenKind, CloseKind, OrKind, AndKind, NotKind, OperandKind, Stranger };

// The priorities of the operators, by kind: an operator on the stack is
// applied before an incoming one when its in-stack priority is greater than
// the incoming priority.
constexpr std::int8_t InStackPriority[] = {0, 0, 2, 4, 5};
constexpr std::int8_t IncomingPriority[] = {7, 0, 1, 3, 5};

// The kind of every character: a table, since every character of every
// expression is looked up.
constexpr auto Kinds = [] {
    std::array<Kind, 256> kinds{};
    kinds.fill(Stranger);
    for (int c = 0; c < 256; ++c)
        if (IsLetterOrDigit(static_cast<unsigned char>(c))) kinds[c] = OperandKind;
    kinds['('] = OpenKind;
    kinds[')'] = CloseKind;
    kinds['|'] = OrKind;
    kinds['&'] = AndKind;
    kinds['-'] = NotKind;
    kinds['\0'] = CloseKind;
    return kinds;
}();

// The three operators on one truth value, on a word of a truth table and
// on a whole table.
bool Not(bool value) { return !value; }
bool And(bool left, bool right) { return left && right; }
bool Or(bool left, bool right) { return left || right; }
std::uint64_t Not(std::uint64_t bits) { return ~bits; }
std::uint64_t And(std::uint64_t left, std::uint64_t right) { return left & right; }
std::uint64_t Or(std::uint64_t left, std::uint64_t right) { return left | right; }

// What an operand is worth when only the status is asked for: nothing.
struct NoValue {};
NoValue Not(NoValue) { return {}; }
NoValue And(NoValue, NoValue) { return {}; }
NoValue Or(NoValue, NoValue) { return {}; }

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

// A table's first word covers every assignment to six IDs; for up to six,
// the other words repeat it, so that word alone is worked out.
constexpr int WordIds = 6;
constexpr std::uint64_t IdWords[WordIds] = {IdTables[0].bits[0], IdTables[1].bits[0], IdTables[2].bits[0],
                                            IdTables[3].bits[0], IdTables[4].bits[0], IdTables[5].bits[0]};

template <typename Value>
struct Checker {
    Kind operators[StackSize];
    int operatorCount = 0;
    Value values[StackSize];
    int valueCount = 0;
};

// Applies the operator on top of the stack to the values; false when it
// lacks operands.
template <typename Value>
bool ApplyTopOperator(Checker<Value> *checker) {
    Kind op = checker->operators[--checker->operatorCount];
    if (checker->valueCount < (op == NotKind ? 1 : 2)) return false;
    Value *top = &checker->values[checker->valueCount - 1];
    if (op == NotKind) {
        *top = Not(*top);
    } else {
        *(top - 1) = op == AndKind ? And(*(top - 1), *top) : Or(*(top - 1), *top);
        --checker->valueCount;
    }
    return true;
}

// Handles an incoming operator; gives the status that ends the check, or
// FlagExpressionOk to go on.
template <typename Value>
FlagStatus TakeOperator(Checker<Value> *checker, Kind op) {
    int incoming = IncomingPriority[op];
    while (checker->operatorCount > 0 && InStackPriority[checker->operators[checker->operatorCount - 1]] > incoming)
        if (!ApplyTopOperator(checker)) return FlagExpressionBad;
    if (op == CloseKind) {
        if (checker->operatorCount == 0) return FlagExpressionBad;
        --checker->operatorCount;  // the matching '('
        return FlagExpressionOk;
    }
    if (checker->operatorCount == StackSize) return FlagExpressionTooLarge;
    checker->operators[checker->operatorCount++] = op;
    return FlagExpressionOk;
}

// Evaluates the expression on the two stacks with operand giving each ID's
// value. Returns the status; *result is the value when the status is
// FlagExpressionOk.
template <typename Value, typename Operand>
FlagStatus EvaluateOnStacks(const char *expression, Operand operand, Value *result) {
    Checker<Value> checker;
    checker.operators[checker.operatorCount++] = OpenKind;  // the whole expression stands in parentheses
    bool afterOperand = false;
    for (const char *position = expression;; ++position) {
        Kind kind = Kinds[static_cast<unsigned char>(*position)];
        // An operand or ')' followed by anything but '|', '&' or ')' has an OR inserted.
        if (afterOperand && kind != OrKind && kind != AndKind && kind != CloseKind)
            if (FlagStatus outcome = TakeOperator(&checker, OrKind); outcome != FlagExpressionOk) return outcome;
        if (kind == OperandKind) {
            if (checker.valueCount == StackSize) return FlagExpressionTooLarge;
            checker.values[checker.valueCount++] = operand(*position);
            afterOperand = true;
        } else if (kind == Stranger) {
            return FlagExpressionBad;
        } else {
            if (FlagStatus outcome = TakeOperator(&checker, kind); outcome != FlagExpressionOk) return outcome;
            afterOperand = kind == CloseKind;
        }
        if (*position == '\0') break;
    }
    if (checker.valueCount == 0) return FlagExpressionBad;
    *result = checker.values[--checker.valueCount];
    return checker.valueCount == 0 && checker.operatorCount == 0 ? FlagExpressionOk : FlagExpressionBad;
}

// With no more pushes of operators than this after the opening '(', and no
// more operands, no push finds a stack full, whatever stays on them.
constexpr int SafePushes = StackSize - 1;
constexpr int SafeOperands = StackSize;

// What a reading knows of the group it is in: the OR of its finished
// and-terms, the AND of the not-terms of the current one, and whether the
// next one is negated.
template <typename Value>
struct Group {
    Value either;
    Value all;
    bool negated;
};

template <typename Value>
Group<Value> NewGroup() {
    return {Value{}, Not(Value{}), false};
}

template <typename Value>
void TakeValue(Group<Value> *group, Value value) {
    if (group->negated) value = Not(value);
    group->negated = false;
    group->all = And(group->all, value);
}

// Reads the expression by its grammar in one pass, in groups and terms:
// '|' (written or implicit) ends an and-term, '&' joins not-terms, '-'
// negates the next one, parentheses open and close a group. Where the
// stacks do not fill, they find an expression well-formed exactly when the
// grammar does, with the same value; so the reading counts the operators
// the stacks would push, implicit ORs included, and the operands. True,
// with the value, when the expression is well-formed and the counts stay
// within the safe ones; otherwise the stacks must tell.
template <typename Value, typename Operand>
bool ReadExpression(const char *expression, Operand operand, Value *result) {
    Group<Value> groups[SafePushes];  // every '(' counts as a push
    int depth = 0;
    Group<Value> group = NewGroup<Value>();
    int pushes = 0;
    int operands = 0;
    bool afterOperand = false;
    for (const char *position = expression;; ++position) {
        Kind kind = Kinds[static_cast<unsigned char>(*position)];
        if (afterOperand) {
            if (kind == CloseKind) {  // a ')' or the end of the text
                Value value = Or(group.either, group.all);
                if (*position == '\0') {
                    if (depth != 0) return false;
                    *result = value;
                    return true;
                }
                if (depth == 0) return false;
                group = groups[--depth];
                TakeValue(&group, value);
                continue;
            }
            if (++pushes > SafePushes) return false;
            afterOperand = false;
            if (kind == AndKind) continue;
            group.either = Or(group.either, group.all);  // an OR, written or implicit
            group.all = Not(Value{});
            if (kind == OrKind) continue;
        }
        switch (kind) {
        case OperandKind:
            if (++operands > SafeOperands) return false;
            TakeValue(&group, operand(*position));
            afterOperand = true;
            break;
        case NotKind:
            if (++pushes > SafePushes) return false;
            group.negated = !group.negated;
            break;
        case OpenKind:
            if (++pushes > SafePushes) return false;
            groups[depth++] = group;
            group = NewGroup<Value>();
            break;
        default: return false;
        }
    }
}

// Evaluates the expression with operand giving each ID's value. Returns the
// status; *result is the value when the status is FlagExpressionOk. The
// reading settles an expression that is well-formed and cannot fill the
// stacks; every other one is checked on the stacks, which tell which fault
// comes first.
template <typename Value, typename Operand>
FlagStatus Evaluate(const char *expression, Operand operand, Value *result) {
    if (ReadExpression(expression, operand, result)) return FlagExpressionOk;
    return EvaluateOnStacks(expression, operand, result);
}

bool InText(const char *text, char id) { return text != nullptr && IndexOf(text, id) >= 0; }

// The truth value of the expression with the IDs of the two texts true
// (either may be null) and every other ID false; false unless *status is
// FlagExpressionOk.
bool HoldsWith(const char *expression, const char *ids, const char *moreIds, FlagStatus *status) {
    bool value = false;
    *status = Evaluate(
        expression, [ids, moreIds](char id) { return InText(ids, id) || InText(moreIds, id); }, &value);
    return *status == FlagExpressionOk && value;
}

}  // namespace

std::int16_t CheckFlagExpression(const char *expression, FlagStatus *status) {
    return HoldsWith(expression, nullptr, nullptr, status) ? 1 : 0;
}

FlagStatus FlagExpressionStatus(const char *expression) {
    NoValue value;
    return Evaluate(
        expression, [](char) { return NoValue{}; }, &value);
}

bool FlagExpressionHolds(const char *expression, const char *ids, const char *moreIds) {
    FlagStatus status;
    return HoldsWith(expression, ids, moreIds, &status);
}

namespace {

// Evaluates the expression with the k-th ID of ids valued idValues[k] and
// every other ID false.
template <typename Value, std::size_t Count>
FlagStatus EvaluateOver(const char *expression, const char *ids, const Value (&idValues)[Count], bool onStacks,
                        Value *result) {
    auto operand = [ids, &idValues](char id) {
        int place = IndexOf(ids, id);
        return place >= 0 && static_cast<std::size_t>(place) < Count ? idValues[place] : Value{};
    };
    return onStacks ? EvaluateOnStacks(expression, operand, result) : Evaluate(expression, operand, result);
}

TruthTable Tabulated(const char *expression, const char *ids, FlagStatus *status, bool onStacks) {
    TruthTable table = AlwaysFalse;
    if (!onStacks && std::strlen(ids) <= WordIds) {
        std::uint64_t word = 0;
        *status = EvaluateOver(expression, ids, IdWords, false, &word);
        table = {{word, word, word, word}};
    } else {
        *status = EvaluateOver(expression, ids, IdTables, onStacks, &table);
    }
    return *status == FlagExpressionOk ? table : AlwaysFalse;
}

}  // namespace

TruthTable TabulateFlagExpression(const char *expression, const char *ids, FlagStatus *status) {
    return Tabulated(expression, ids, status, false);
}

TruthTable TabulateFlagExpressionOnStacks(const char *expression, const char *ids, FlagStatus *status) {
    return Tabulated(expression, ids, status, true);
}
