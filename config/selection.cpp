#include "config/selection.h"

#include <cstdlib>
#include <cstring>

#include "config/flagexpr.h"
#include "support/dosstr.h"

namespace {

// Appends the text to the output, without a line feed that ends it.
char *AppendPiece(char *output, const char *text) {
    std::size_t length = std::strlen(text);
    if (EndsLine(text)) --length;
    std::memcpy(output, text, length);
    return output + length;
}

// A new node whose name is the text of the physical line that begins at the
// entry's line, from EntryText on, without its line end. Null when memory
// runs out.
Node *LineOfFile(const Node *line) {
    std::size_t size = std::strlen(EntryText(line)) + 1;
    for (const Node *piece = NextPiece(line); piece != nullptr; piece = NextPiece(piece))
        size += std::strlen(piece->name);
    Node *node = NodeCreate(sizeof(Node), nullptr);
    char *text = static_cast<char *>(std::malloc(size));
    if (node == nullptr || text == nullptr) {
        std::free(text);
        return NodeFree(node);
    }
    char *end = AppendPiece(text, EntryText(line));
    for (const Node *piece = NextPiece(line); piece != nullptr; piece = NextPiece(piece)) end = AppendPiece(end, piece->name);
    *end = '\0';
    node->name = text;
    return node;
}

}  // namespace

const char *EntryText(const Node *line) {
    const char *text = SkipWord(SkipWhiteSpace(line->name));
    const char *tab = text;
    while (IsWhiteSpace(static_cast<unsigned char>(*tab)) && *tab != '\t') ++tab;
    return *tab == '\t' ? tab + 1 : SkipWhiteSpace(text);
}

List *SectionLines(const FileType *section, const char *ids, const char *moreIds) {
    List *lines = ListCreate(nullptr);
    if (lines == nullptr) return nullptr;
    for (ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
        // A later piece of a long line is the middle of that line, not an entry.
        if (entry->continued || !FlagExpressionHolds(entry->token, ids, moreIds)) continue;
        Node *line = LineOfFile(entry->line);
        if (line == nullptr) return ListFree(lines);
        ListAddTail(lines, line);
    }
    return lines;
}
