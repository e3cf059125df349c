#include "add-tool/menu.h"

#include <cstdio>
#include <cstring>

#include "add-tool/enmix.h"
#include "cmdline/toolvoice.h"
#include "config/document.h"
#include "support/dosstr.h"

namespace {

// 1 if no record of the MenuList has the letter among its IDs and no entry
// line of a file section names it, else 0. A line that names the letter
// without a configuration of it (written by hand, or left by a deletion)
// would take part in the new configuration. A later piece of a long line is
// the middle of that line, not an entry.
int IdIsFree(char letter) {
    for (ConfigType *entry : ListRecords<ConfigType>(Document.MenuList))
        if (std::strchr(entry->token, letter) != nullptr) return 0;
    for (FileType *section : ListRecords<FileType>(Document.SectionList))
        for (ConfigType *entry : ListRecords<ConfigType>(&section->entries))
            if (!entry->continued && std::strchr(entry->token, letter) != nullptr) return 0;
    return 1;
}

}  // namespace

char ChooseId(const char *name) {
    char first = ToUpperAscii(name[0]);
    if (first >= 'A' && first <= 'Z' && IdIsFree(first)) return first;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (IdIsFree(letter)) return letter;
    return 0;
}

void AddMenuLine(List *menu, const char *name, char id) {
    Node *anchor;
    if (!ListIsEmpty(menu)) {
        anchor = LineEnd(ListLast<ConfigType>(menu)->line);
        if (anchor == nullptr) OutOfMemory("menu");
    } else {
        if (Verbose) std::printf(NewMenuLine);
        anchor = NodeCreate(sizeof(Node), "[menu]\n");
        if (anchor == nullptr) OutOfMemory("menu");
        ListAddHead(Document.LineList, anchor);
    }
    if (Verbose) std::printf(AddingLine, name);
    char text[LineBufferSize];
    std::snprintf(text, sizeof text, "\t%c\t%s\n", id, name);
    Node *line = NodeCreate(sizeof(Node), text);

    if (line == nullptr) OutOfMemory("menu");
    ListInsertAfter(anchor, line);
}
