#include "config/selection.h"

#include <algorithm>
#include <cstring>

#include "config/flagexpr.h"
#include "support/dosstr.h"
#include "support/textmemo.h"

const char *EntryText(const Node *line) {
    const char *text = SkipWord(SkipWhiteSpace(line->name));
    const char *tab = text;
    while (IsWhiteSpace(static_cast<unsigned char>(*tab)) && *tab != '\t') ++tab;
    return *tab == '\t' ? tab + 1 : SkipWhiteSpace(text);
}

SelectedLine *SelectLine(const ConfigType *entry) {
    std::size_t size = 1;
    ForEachLinePart(entry->line, [&size](std::string_view part) { size += part.size(); });
    auto *line = NodeCreateAs<SelectedLine>(nullptr);
    char *text = line != nullptr ? SpaceBlock(size) : nullptr;
    if (text == nullptr) return nullptr;

    char *end = text;
    ForEachLinePart(entry->line, [&end](std::string_view part) { end = std::copy(part.begin(), part.end(), end); });
    *end = '\0';
    line->name = text;
    line->entry = entry;
    return line;
}

namespace {

// Whether each expression holds for the IDs asked for last: a
// configuration's lines are picked from every line of a section, and the
// expressions of a large file repeat.
TextMemo Holding;
bool HoldingKept = false;  // the memo holds for the IDs below
constexpr std::size_t HoldingIdsSize = 256;
char HoldingIds[2][HoldingIdsSize];  // the ids and moreIds it holds for; null as empty

// Makes the memo the one for these IDs; false when they are too long for it.
bool HoldFor(const char *ids, const char *moreIds) {
    const char *texts[2] = {ids != nullptr ? ids : "", moreIds != nullptr ? moreIds : ""};
    if (HoldingKept && std::strcmp(HoldingIds[0], texts[0]) == 0 && std::strcmp(HoldingIds[1], texts[1]) == 0)
        return true;
    HoldingKept = false;
    for (int i = 0; i < 2; ++i) {
        std::size_t length = strnlen(texts[i], HoldingIdsSize);
        if (length == HoldingIdsSize) return false;
        std::memcpy(HoldingIds[i], texts[i], length + 1);
    }
    TextMemoClear(&Holding);
    HoldingKept = true;
    return true;
}

}  // namespace

bool TakesPart(const ConfigType *entry, const char *ids, const char *moreIds) {
    if (entry->continued) return false;
    if (!HoldFor(ids, moreIds)) return FlagExpressionHolds(entry->token, ids, moreIds);
    std::int16_t holds;
    if (!TextMemoFind(&Holding, entry->token, &holds)) {
        holds = FlagExpressionHolds(entry->token, ids, moreIds);
        TextMemoKeep(&Holding, entry->token, holds);
    }
    return holds != 0;
}

List *SectionLines(const FileType *section, const char *ids, const char *moreIds) {
    List *lines = ListCreate(nullptr);
    if (lines == nullptr) return nullptr;
    for (ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
        if (!TakesPart(entry, ids, moreIds)) continue;
        SelectedLine *line = SelectLine(entry);
        if (line == nullptr) return ListFree(lines);
        ListAddTail(lines, line);
    }
    return lines;
}
