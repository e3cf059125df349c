#include <cerrno>

#include <cstdlib>
#include <cstring>

#include "config/document.h"

ConfigDocument Document;

namespace {

void FreeEntries(List *entries) {
    for (ConfigType *entry : ListRecords<ConfigType>(entries)) std::free(entry->token);
    ListFreeNodes(entries);
}

}  // namespace

bool NewDocument() {
    ListInit(&Document.LineList);
    Document.lineNumber = Document.warningCount = 0;
    Document.currentLine = nullptr;
    Document.endMark = false;
    Document.MenuList = ListCreate(nullptr);
    Document.SectionList = ListCreate(nullptr);
    if (Document.MenuList != nullptr && Document.SectionList != nullptr) return true;
    ReaderReport.failure(ReadNoMemory, nullptr, 0, ENOMEM, nullptr);

    return false;
}

void ReleaseDocument() {
    if (Document.LineList.head != nullptr) ListFreeNodes(&Document.LineList);
    if (Document.MenuList != nullptr) {
        FreeEntries(Document.MenuList);
        ListFree(Document.MenuList);
    }
    if (Document.SectionList != nullptr) {
        for (FileType *section : ListRecords<FileType>(Document.SectionList)) FreeEntries(&section->entries);
        ListFree(Document.SectionList);
    }
    Document = ConfigDocument{};
    ListInit(&Document.LineList);
}

bool EndsLine(const char *text) {
    std::size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == '\n';
}

Node *NextPiece(const Node *piece) {
    if (piece->name[0] == '\0' || EndsLine(piece->name) || piece->succ->succ == nullptr) return nullptr;
    return piece->succ;
}

Node *LineEnd(Node *anchor) {
    while (Node *next = NextPiece(anchor)) anchor = next;
    if (EndsLine(anchor->name) || NodeJoinName(anchor, "", anchor->name, "\n")) return anchor;
    return nullptr;
}

void DropLine(Node *line) {
    for (Node *piece = line; piece != nullptr;) {
        Node *next = NextPiece(piece);
        piece->name[0] = '\0';
        piece = next;
    }
}
