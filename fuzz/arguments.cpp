// Fuzz target: the argument parser. The input, split at each NUL, is an
// argument vector, parsed against the tables of Enmix and Unmix in strict
// and in stop mode. A failure leaves ErrorText and ErrorCode set and the
// caller's count and cursor as they were; a success takes the arguments it
// says it took, gives every required entry a value and fills each slot as
// its entry's kind says, with texts that point into the arguments.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "add-tool/arguments.h"
#include "cmdline/argparse.h"
#include "delete-tool/arguments.h"
#include "fuzz/support.h"
#include "support/errortext.h"

namespace {

struct Arguments {
    std::vector<char> bytes;     // the arguments, each ended by a NUL
    std::vector<char *> vector;  // a pointer to each, then a null pointer
};

Arguments Split(const std::uint8_t *data, std::size_t size) {
    Arguments arguments;
    arguments.bytes.assign(data, data + size);
    arguments.bytes.push_back('\0');
    for (std::size_t start = 0; size > 0 && start < arguments.bytes.size();
         start += std::strlen(&arguments.bytes[start]) + 1)
        arguments.vector.push_back(&arguments.bytes[start]);
    arguments.vector.push_back(nullptr);
    return arguments;
}

bool PointsInto(const char *text, const Arguments &arguments) {
    return text >= arguments.bytes.data() && text < arguments.bytes.data() + arguments.bytes.size();
}

bool IsWholeArgument(const char *text, const Arguments &arguments) {
    return PointsInto(text, arguments) && (text == arguments.bytes.data() || text[-1] == '\0');
}

// A value list: the first value, then whole arguments, then a null pointer.
void RequireValueList(char **list, const Arguments &arguments) {
    Require(PointsInto(list[0], arguments), "a list's first value points into the arguments");
    for (char **value = list + 1; *value != nullptr; ++value)
        Require(IsWholeArgument(*value, arguments), "a list's further values are whole arguments");
}

void RequireSlot(const ArgTemplate &entry, const ArgSlot &slot, const Arguments &arguments) {
    if (!ArgGiven(&slot, 0)) {
        Require((entry.flags & ARG_REQUIRED) == 0, "a required entry is given");
        return;
    }
    std::uint16_t kind = entry.flags & ARG_KIND_MASK;
    if ((entry.flags & ARG_MULTI) != 0) {
        Require(slot.list != nullptr && slot.text == nullptr && slot.number == 0, "a list entry holds a list");
        RequireValueList(slot.list, arguments);
    } else if (kind == ARG_STRING || kind == ARG_ATTACHED) {
        Require(slot.text != nullptr && slot.list == nullptr && slot.number == 0, "a text entry holds a text");
        Require(PointsInto(slot.text, arguments), "a text points into the arguments");
    } else {
        Require(kind == ARG_BOOL && slot.number == 1 && slot.text == nullptr && slot.list == nullptr,
                "a yes/no entry holds 1");
    }
}

void Parse(const ArgTemplate *table, Arguments &arguments, int stopMode) {
    int given = static_cast<int>(arguments.vector.size()) - 1;
    int count = given;
    char **cursor = arguments.vector.data();
    ErrorCode = ErrorNone;
    ErrorText = nullptr;
    ArgResults results = argparse(&count, &cursor, table, stopMode);
    if (results == nullptr) {
        Require(ErrorText != nullptr && std::strncmp(ErrorText, "ERROR: ", 7) == 0, "a failure sets ErrorText");
        Require(ErrorCode == ErrorNoMemory || ErrorCode == ErrorFailed, "a failure sets ErrorCode");
        Require(count == given && cursor == arguments.vector.data(), "a failure leaves count and cursor alone");
        return;
    }
    Require(count >= 0 && (stopMode != 0 || count == 0), "every argument is taken in strict mode");
    Require(cursor == arguments.vector.data() + (given - count), "the cursor stands after the arguments taken");
    for (int entry = 0; table[entry].flags != 0; ++entry) RequireSlot(table[entry], results[entry], arguments);
    FreeArgResults(results, table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Arguments arguments = Split(data, size);
    for (const ArgTemplate *table : {EnmixArgs, UnmixArgs})
        for (int stopMode : {0, 1}) Parse(table, arguments, stopMode);
    return 0;
}
