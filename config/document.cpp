/*
 * Keeps the one global document and the rules for its lines. NewDocument takes a space mark before
 * making the lists, and ReleaseDocument goes back to it. A node whose text lacks a final line feed
 * continues in the next node; NextPiece follows such pieces for LineEnd and DropLine.
 */
#include <cerrno>
#include <cstring>

#include "config/document.h"
#include "support/dosstr.h"

ConfigDocument Document;

bool NewDocument(Failure *failure) {
    Document.start = SpaceMark();
    Document.lineNumber = Document.warningCount = 0;
    Document.currentLine = nullptr;
    Document.endMark = false;
    Document.LineList = ListCreate(nullptr);
    Document.MenuList = ListCreate(nullptr);
    Document.SectionList = ListCreate(nullptr);
    if (Document.LineList != nullptr && Document.MenuList != nullptr && Document.SectionList != nullptr) return true;
    return SetFailure(failure, Failed::Memory, ENOMEM);
}

void ReleaseDocument() {
    if (Document.LineList != nullptr) SpaceRelease(Document.start);
    Document = ConfigDocument{};
    Document.start = SpaceMark();
    Document.LineList = ListCreate(nullptr);
}

FileType *NewSection(std::string_view name) {
    auto *section = NodeCreateAs<FileType>(nullptr);
    if (section == nullptr) return nullptr;
    section->name = SpaceText(name.data(), name.size());
    ListInit(&section->entries);
    return section->name != nullptr ? section : nullptr;
}

// The token must be exactly the upper-cased letter, so 'a' finds "A" but not "AB"; a second match
// gives null, like none.
ConfigType *OnlyConfigurationWithId(char id) {
    ConfigType *found = nullptr;
    for (ConfigType *entry : ListRecords<ConfigType>(Document.MenuList)) {
        if (entry->token[0] != ToUpperAscii(id) || entry->token[1] != '\0') continue;
        if (found != nullptr) return nullptr;
        found = entry;
    }
    return found;
}

std::string_view EntryContent(const ConfigType *entry) {
    std::string_view line = SignificantText(entry->line->name.get());
    return SignificantText(line.substr(WordLength(line)));
}

bool EndsLine(const char *text) {
    std::size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == '\n';
}

Node *NextPiece(const Node *piece) {
    // The list's closing node has no successor, so this stops at the last real line.
    if (piece->name[0] == '\0' || EndsLine(piece->name) || piece->succ->succ == nullptr) return nullptr;
    return piece->succ;
}

// A last line "x" without a line feed becomes "x\n", so that a line inserted after it starts
// fresh.
Node *LineEnd(Node *anchor) {
    while (Node *next = NextPiece(anchor)) anchor = next;
    // A dropped line writes nothing, and the line before it ends in its line feed.
    if (anchor->name[0] == '\0' || EndsLine(anchor->name) || NodeJoinName(anchor, "", anchor->name, "\n"))
        return anchor;
    return nullptr;
}

void DropLine(Node *line) {
    for (Node *piece = line; piece != nullptr;) {
        // Fetched before the blanking, because NextPiece gives null for an empty piece and the
        // later pieces would stay.
        Node *next = NextPiece(piece);
        piece->name[0] = '\0';
        piece = next;
    }
}
