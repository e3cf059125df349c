#include "delete-tool/removal.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "cmdline/toolvoice.h"
#include "support/dosstr.h"

namespace {

// Settles one file-section line for the deletion. A line that does not
// begin with its token copy is reported for every id it holds.
void SettleForDeletion(const IdsToStrip &ids, ConfigType *record) {
    if (SettleLine(ids, record) != LineMismatched) return;
    for (const char *id = ids.text; *id != '\0'; ++id) StripIdFromLine(*id, record);  // each reports it
}

}  // namespace

char *FindUniqueIds(const ConfigType *entry, UniqueIds *ids) {
    OwnIds(entry, ids->text, sizeof ids->text);
    return ids->text;
}

void StripIdFromLine(char id, ConfigType *record) {
    if (StripIdByText(id, record) == LineMismatched) std::printf(IdsDontMatchLine, SkipWhiteSpace(record->line->name));
}

void DeleteConfiguration(ConfigType *entry) {
    UniqueIds unique;
    const IdsToStrip ids = IdsOf(FindUniqueIds(entry, &unique));
    for (FileType *section : ListRecords<FileType>(Document.SectionList))
        for (ConfigType *record : ListRecords<ConfigType>(&section->entries)) SettleForDeletion(ids, record);
    std::printf(DeletedLine, entry->name.get());
    entry->token[0] = '\0';
    entry->name[0] = '\0';
    // A later piece is the middle of another line, which stays.
    if (!entry->continued) DropLine(entry->line);
}
