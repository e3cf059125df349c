#include "boot-tool/check.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <cstring>

#include "boot-tool/bootmix.h"
#include "boot-tool/drive.h"
#include "config/flagexpr.h"
#include "support/dosstr.h"

namespace {

// A finding: its message (the name) and the number of its line.
struct Finding : Node {
    std::int32_t line;
};

// The findings so far, sorted by line; those of one line in the order found.
List *Findings;
bool OutOfMemory;

// Adds a finding at the line, after the others of that line.
[[gnu::format(printf, 2, 3)]] void Find(std::int32_t line, const char *format, ...) {
    char message[1024];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    auto *finding = NodeCreateAs<Finding>(message);
    if (finding == nullptr) {
        OutOfMemory = true;
        return;
    }
    finding->line = line;
    // Most findings come in the order of their lines: look from the end.
    Node *position = ListTailNode(Findings);
    while (position->pred != ListHeadNode(Findings) && static_cast<Finding *>(position->pred.get())->line > line)
        position = position->pred;
    ListInsertBefore(position, finding);
}

// A reader warning is a finding: its text without the line feed.
void FindWarning(const char *, std::int32_t line, const char *text) {
    Find(line, "%.*s", static_cast<int>(std::strcspn(text, "\n")), text);
}

// The menu records that come before the record and share its ID or its name.
void CheckMenuRecord(const ConfigType *record) {
    for (const char *id = record->token; *id != '\0'; ++id) {
        if (std::strchr(record->token, *id) != id) continue;  // said for its first place
        for (const ConfigType *earlier : ListRecords<ConfigType>(Document.MenuList)) {
            if (earlier == record) break;
            if (std::strchr(earlier->token, *id) == nullptr) continue;
            Find(record->lineNumber, "configurations '%s' and '%s' share the ID '%c'", earlier->name.get(), record->name.get(), *id);
            break;
        }
    }
    for (const ConfigType *earlier : ListRecords<ConfigType>(Document.MenuList)) {
        if (earlier == record) break;
        if (stricmp(earlier->name, record->name) != 0) continue;
        Find(record->lineNumber, "configurations '%s' and '%s' have the same name", earlier->name.get(), record->name.get());
        break;
    }
}

// Whether the ID is a configuration's or one of the -I IDs.
bool IsKnownId(char id, const char *moreIds) {
    if (moreIds != nullptr && std::strchr(moreIds, id) != nullptr) return true;
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList))
        if (std::strchr(record->token, id) != nullptr) return true;
    return false;
}

// The IDs that a well-formed expression names under no '-', each once, in
// the order they first stand there. A '-' covers its operand: an ID, or a
// group in parentheses with all it holds.
void IdsNamedPlainly(const char *expression, char *ids) {
    bool negated[LineBufferSize] = {false};  // for each open group: whether a '-' covers it
    int depth = 0;
    bool pending = false;  // a '-' waits for its operand
    char *end = ids;
    for (const char *c = expression; *c != '\0'; ++c) {
        switch (*c) {
        case '-': pending = true; break;
        case '(':
            negated[depth + 1] = negated[depth] || pending;
            ++depth;
            pending = false;
            break;
        case ')': --depth; break;
        case '|':
        case '&': break;
        default:
            if (!negated[depth] && !pending && std::memchr(ids, *c, end - ids) == nullptr) *end++ = *c;
            pending = false;
        }
    }
    *end = '\0';
}

// The findings of one entry line of a file section; marks the
// configurations that take part in it.
void CheckSectionLine(const ConfigType *entry, const char *moreIds, bool *used) {
    FlagStatus status = FlagExpressionStatus(entry->token);
    // A later piece of a long line is no entry; a bad expression has its warning.
    if (entry->continued || status != FlagExpressionOk) return;
    char ids[LineBufferSize];
    IdsNamedPlainly(entry->token, ids);
    for (const char *id = ids; *id != '\0'; ++id)
        if (!IsKnownId(*id, moreIds)) Find(entry->lineNumber, "'%c' names no configuration", *id);
    bool anywhere = false;
    int index = 0;
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) {
        if (FlagExpressionHolds(entry->token, record->token, moreIds)) used[index] = anywhere = true;
        ++index;
    }
    if (!anywhere) Find(entry->lineNumber, "this line takes part in no configuration");
}

// The sections before the section whose names differ but whose files are
// the same, and a name that points outside the drive.
void CheckSectionPath(const FileType *section) {
    char path[DrivePathSize], earlierPath[DrivePathSize];
    if (!DrivePath(section->name, path)) {
        Find(section->lineNumber, "section name '%s' points outside the directory", section->name.get());
        return;
    }
    for (const FileType *earlier : ListRecords<FileType>(Document.SectionList)) {
        if (earlier == section) break;
        if (stricmp(earlier->name, section->name) == 0 || !DrivePath(earlier->name, earlierPath) ||
            stricmp(earlierPath, path) != 0)
            continue;
        Find(section->lineNumber, "sections '%s' and '%s' are written to the same file", earlier->name.get(), section->name.get());
        break;
    }
}

void CheckDocument(const char *moreIds) {
    int configurations = 0;
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) {
        CheckMenuRecord(record);
        ++configurations;
    }
    // Whether each configuration takes part in a line, in menu order.
    auto *used = static_cast<bool *>(std::calloc(configurations + 1, sizeof(bool)));
    if (used == nullptr) {
        OutOfMemory = true;
        return;
    }
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        CheckSectionPath(section);
        for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) CheckSectionLine(entry, moreIds, used);
    }
    int index = 0;
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList))
        if (!used[index++]) Find(record->lineNumber, "configuration '%s' takes part in no line", record->name.get());
    std::free(used);
}

}  // namespace

int CheckConfigFile(const BootmixRequest *request) {
    Findings = ListCreate(nullptr);
    if (Findings == nullptr) {
        Complain("out of memory");
        return ExitFailure;
    }
    if (!LoadConfigForReading(request->configFile, FindWarning)) return ExitFailure;
    CheckDocument(request->moreIds);
    if (OutOfMemory) {
        Complain("out of memory");
        return ExitFailure;
    }
    for (const Finding *finding : ListRecords<Finding>(Findings))
        std::printf("%s:%d: %s\n", ConfigPath, finding->line, finding->name.get());
    return ListIsEmpty(Findings) ? ExitSuccess : ExitFailure;
}
