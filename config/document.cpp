#include <cerrno>

#include <cstdlib>
#include <cstring>

#include "config/document.h"
#include "support/dosstr.h"


ConfigDocument Document;

bool NewDocument() {
    ListInit(&Document.LineList);
    Document.lineNumber = Document.warningCount = 0;
    Document.currentLine = nullptr;
    Document.endMark = false;
    Document.MenuList = NewList();
    Document.SectionList = NewList();
    if (Document.MenuList != nullptr && Document.SectionList != nullptr) return true;
    ReaderReport.failure(ReadNoMemory, nullptr, 0, ENOMEM, nullptr);

    return false;
}

void ReleaseDocument() {
    BlocksRelease(&Document.blocks);
    std::free(Document.text);
    Document = ConfigDocument{};
    ListInit(&Document.LineList);
}

List *NewList() {
    auto *list = BlocksRecord<List>(&Document.blocks);
    if (list != nullptr) ListInit(list);
    return list;
}

Node *NewLine(const char *text) {
    auto *line = BlocksRecord<Node>(&Document.blocks);
    if (line == nullptr || text == nullptr) return line;
    line->name = BlocksText(&Document.blocks, text, std::strlen(text));
    return line->name != nullptr ? line : nullptr;
}

bool JoinLineText(Node *line, const char *prefix, const char *text, const char *suffix) {
    std::size_t lengths[] = {std::strlen(prefix), std::strlen(text), std::strlen(suffix)};
    auto *joined = static_cast<char *>(BlocksCarve(&Document.blocks, lengths[0] + lengths[1] + lengths[2] + 1, 1));
    if (joined == nullptr) return false;
    std::memcpy(joined, prefix, lengths[0]);
    std::memcpy(joined + lengths[0], text, lengths[1]);
    std::memcpy(joined + lengths[0] + lengths[1], suffix, lengths[2]);
    line->name = joined;
    return true;
}

FileType *NewSection(std::string_view name) {
    auto *section = BlocksRecord<FileType>(&Document.blocks);
    if (section == nullptr) return nullptr;
    section->name = BlocksText(&Document.blocks, name.data(), name.size());
    ListInit(&section->entries);
    return section->name != nullptr ? section : nullptr;
}

std::string_view EntryContent(const ConfigType *entry) {
    std::string_view line = SignificantText(entry->line->name);
    std::size_t blank = 0;
    while (blank < line.size() && !IsWhiteSpace(static_cast<unsigned char>(line[blank]))) ++blank;
    return SignificantText(line.substr(blank));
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
    if (EndsLine(anchor->name) || JoinLineText(anchor, "", anchor->name, "\n")) return anchor;
    return nullptr;
}

void DropLine(Node *line) {
    for (Node *piece = line; piece != nullptr;) {
        Node *next = NextPiece(piece);
        piece->name[0] = '\0';
        piece = next;
    }
}
