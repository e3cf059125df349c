/*
 * Builds the list of lines a configuration has in a file section: entries that pass the ID test
 * are copied, pieces joined, into new records, so the section's own lines stay unchanged.
 */
#include "config/selection.h"

#include <algorithm>
#include <cstring>

#include "config/flagexpr.h"
#include "support/dosstr.h"

const char *EntryText(const Node *line) {
    const char *text = SkipWord(SkipWhiteSpace(line->name));
    // Stops at the first TAB, so later ones stay in the text: "N\t\tX" gives "\tX".
    const char *tab = text;
    while (IsWhiteSpace(static_cast<unsigned char>(*tab)) && *tab != '\t') ++tab;
    return *tab == '\t' ? tab + 1 : SkipWhiteSpace(text);
}

SelectedLine *SelectLine(const ConfigType *entry) {
    // Starts at 1 for the terminator; pieces "AB" and "CD\n" make 5. The copying pass below must
    // visit the same parts as this measuring one.
    std::size_t size = 1;
    ForEachLinePart(entry->line, [&size](std::string_view part) { size += part.size(); });
    auto *line = NodeCreateAs<SelectedLine>(nullptr);
    char *text = line != nullptr ? SpaceCarve(size, 1) : nullptr;
    if (text == nullptr) return nullptr;
    char *end = text;
    ForEachLinePart(entry->line, [&end](std::string_view part) { end = std::copy(part.begin(), part.end(), end); });
    *end = '\0';
    line->name = text;
    line->entry = entry;
    return line;
}

bool TakesPart(const ConfigType *entry, const char *ids, const char *moreIds) {
    return !entry->continued && FlagExpressionHolds(entry->token, ids, moreIds);
}

List *SectionLines(const FileType *section, const char *ids, const char *moreIds) {
    List *lines = ListCreate(nullptr);
    if (lines == nullptr) return nullptr;
    for (ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
        if (!TakesPart(entry, ids, moreIds)) continue;
        SelectedLine *line = SelectLine(entry);
        // One failed copy gives up the whole list, never returning a shortened one.
        if (line == nullptr) return ListFree(lines);
        ListAddTail(lines, line);
    }
    return lines;
}
