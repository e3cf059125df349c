#include "config/additions.h"

#include <cstdio>
#include <cstring>

#include "support/dosstr.h"

namespace {

// Whether no record of the MenuList has the letter among its IDs and no
// entry line of a file section names it. A line that names the letter
// without a configuration of it (written by hand, or left by a deletion)
// would take part in the new configuration. A later piece of a long line is
// the middle of that line, not an entry.
bool IdIsFree(char letter) {
    for (ConfigType *entry : ListRecords<ConfigType>(Document.MenuList))
        if (std::strchr(entry->token, letter) != nullptr) return false;
    for (FileType *section : ListRecords<FileType>(Document.SectionList))
        for (ConfigType *entry : ListRecords<ConfigType>(&section->entries))
            if (!entry->continued && std::strchr(entry->token, letter) != nullptr) return false;
    return true;
}

}  // namespace

char ChooseId(const char *name) {
    char first = ToUpperAscii(name[0]);
    if (first >= 'A' && first <= 'Z' && IdIsFree(first)) return first;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (IdIsFree(letter)) return letter;
    return 0;
}

bool AddMenuEntry(const char *name, char id) {
    Node *anchor;
    if (!ListIsEmpty(Document.MenuList)) {
        anchor = LineEnd(ListLast<ConfigType>(Document.MenuList)->line);
    } else {
        anchor = NodeCreate(sizeof(Node), "[menu]\n");
        if (anchor != nullptr) ListAddHead(Document.LineList, anchor);
    }
    if (anchor == nullptr) return false;
    char text[LineBufferSize];
    std::snprintf(text, sizeof text, "\t%c\t%s\n", id, name);
    Node *line = NodeCreate(sizeof(Node), text);
    auto *entry = NodeCreateAs<ConfigType>(name);
    const char token[] = {id, '\0'};
    if (line == nullptr || entry == nullptr || (entry->token = SpaceText(token, 1)) == nullptr) return false;
    ListInsertAfter(anchor, line);
    entry->line = line;
    ListAddTail(Document.MenuList, entry);
    return true;
}

FileType *AddSectionAtEnd(const char *name) {
    FileType *section = NewSection(name);
    Node *header = NodeCreate(sizeof(Node), nullptr);
    if (section == nullptr || header == nullptr || !NodeJoinName(header, "[file=", name, "]\n")) return nullptr;
    if (!ListIsEmpty(Document.LineList) && LineEnd(Document.LineList->tailPred) == nullptr) return nullptr;
    ListAddTail(Document.SectionList, section);
    ListAddTail(Document.LineList, header);
    section->headerLine = header;
    return section;
}
