#include "boot-tool/check.h"

#include <cstdlib>
#include <cstring>

#include "boot-tool/bootmix.h"
#include "boot-tool/drive.h"
#include "boot-tool/messages.h"
#include "config/flagexpr.h"
#include "support/dosstr.h"
#include "support/formatted.h"

namespace {

// A finding: its message (the name) and the number of its line.
struct Finding : Node {
    std::int32_t line;
};

// What one check has found so far.
struct Check {
    List *findings;       // Finding records, sorted by line; those of one line in the order found
    bool memoryOut;       // a finding could not be kept
    const char *moreIds;  // the IDs of -I
};

// Adds a finding at the line, after the others of that line.
void Find(Check *check, std::int32_t line, const FormattedText &message) {
    auto *finding = NodeCreateAs<Finding>(message.text);
    if (finding == nullptr) {
        check->memoryOut = true;
        return;
    }
    finding->line = line;
    // Most findings come in the order of their lines: look from the end.
    Node *position = ListTailNode(check->findings);
    while (position->pred != ListHeadNode(check->findings) && static_cast<Finding *>(position->pred.get())->line > line)
        position = position->pred;
    ListInsertBefore(position, finding);
}

// A reader warning is a finding: its text without the line feed.
void FindWarning(void *check, std::int32_t line, const char *text) {
    Find(static_cast<Check *>(check), line, Formatted("%.*s", static_cast<int>(std::strcspn(text, "\n")), text));
}

// The menu records that come before the record and share its ID or its name.
void CheckMenuRecord(Check *check, const ConfigType *record) {
    for (const char *id = record->token; *id != '\0'; ++id) {
        if (std::strchr(record->token, *id) != id) continue;  // said for its first place
        for (const ConfigType *earlier : ListRecords<ConfigType>(Document.MenuList)) {
            if (earlier == record) break;
            if (std::strchr(earlier->token, *id) == nullptr) continue;
            Find(check, record->lineNumber, Formatted(SharedId, earlier->name.get(), record->name.get(), *id));
            break;
        }
    }
    for (const ConfigType *earlier : ListRecords<ConfigType>(Document.MenuList)) {
        if (earlier == record) break;
        if (stricmp(earlier->name, record->name) != 0) continue;
        Find(check, record->lineNumber, Formatted(SameName, earlier->name.get(), record->name.get()));
        break;
    }
}

// Whether the ID is a configuration's or one of the -I IDs.
bool IsKnownId(char id, const char *moreIds) {
    if (std::strchr(moreIds, id) != nullptr) return true;
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList))
        if (std::strchr(record->token, id) != nullptr) return true;
    return false;
}

// The IDs that a well-formed expression names under no '-', each once, in
// the order they first stand there, in the text ids of the given size (it
// holds every ID of an expression of a shorter text). A '-' covers its
// operand: an ID, or a group in parentheses with all it holds.
void IdsNamedPlainly(const char *expression, char *ids, std::size_t size) {
    bool negated[LineBufferSize] = {false};  // for each open group: whether a '-' covers it
    if (std::strlen(expression) >= size || size > sizeof negated) {
        ids[0] = '\0';
        return;
    }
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
void CheckSectionLine(Check *check, const ConfigType *entry, bool *used) {
    FlagStatus status = FlagExpressionStatus(entry->token);
    // A later piece of a long line is no entry; a bad expression has its warning.
    if (entry->continued || status != FlagExpressionOk) return;
    char ids[LineBufferSize];
    IdsNamedPlainly(entry->token, ids, sizeof ids);
    for (const char *id = ids; *id != '\0'; ++id)
        if (!IsKnownId(*id, check->moreIds)) Find(check, entry->lineNumber, Formatted(UnknownId, *id));
    bool anywhere = false;
    int index = 0;
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) {
        if (FlagExpressionHolds(entry->token, record->token, check->moreIds)) used[index] = anywhere = true;
        ++index;
    }
    if (!anywhere) Find(check, entry->lineNumber, Formatted(LineForNone));
}

// The sections before the section whose names differ but whose files are
// the same, and a name that points outside the drive.
void CheckSectionPath(Check *check, const FileType *section) {
    char path[DrivePathSize], earlierPath[DrivePathSize];
    if (!DrivePath(section->name, path, sizeof path)) {
        Find(check, section->lineNumber, Formatted(PointsOutside, section->name.get()));
        return;
    }
    for (const FileType *earlier : ListRecords<FileType>(Document.SectionList)) {
        if (earlier == section) break;
        if (stricmp(earlier->name, section->name) == 0 || !DrivePath(earlier->name, earlierPath, sizeof earlierPath) ||
            stricmp(earlierPath, path) != 0)
            continue;
        Find(check, section->lineNumber, Formatted(SameFile, earlier->name.get(), section->name.get()));
        break;
    }
}

void CheckDocument(Check *check) {
    int configurations = 0;
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) {
        CheckMenuRecord(check, record);
        ++configurations;
    }
    // Whether each configuration takes part in a line, in menu order.
    auto *used = static_cast<bool *>(std::calloc(configurations + 1, sizeof(bool)));
    if (used == nullptr) {
        check->memoryOut = true;
        return;
    }
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        CheckSectionPath(check, section);
        for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) CheckSectionLine(check, entry, used);
    }
    int index = 0;
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList))
        if (!used[index++]) Find(check, record->lineNumber, Formatted(ConfigurationInNoLine, record->name.get()));
    std::free(used);
}

}  // namespace

int CheckConfigFile(const BootmixRequest *request) {
    Check check = {ListCreate(nullptr), false, request->moreIds};
    if (check.findings == nullptr) {
        Complain(NoMemory);
        return ExitFailure;
    }
    ReaderReport findings = {FindWarning, &check};
    if (!LoadConfigForReading(request->configFile, &findings)) return ExitFailure;
    CheckDocument(&check);
    if (check.memoryOut) {
        Complain(NoMemory);
        return ExitFailure;
    }
    for (const Finding *finding : ListRecords<Finding>(check.findings))
        PrintLine(stdout, FindingLine, ConfigPath, finding->line, finding->name.get());
    return ListIsEmpty(check.findings) ? ExitSuccess : ExitFailure;
}
