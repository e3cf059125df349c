/*
 * Empties the global Document from the inside out, tokens before the nodes that hold them, then
 * starts it afresh.
 */
#include "harness/document.h"

#include <cstdlib>

#include "config/document.h"

namespace harness {

namespace {

void FreeEntries(List *entries) {
    // The node with a null succ only marks the end, so it is never cast to an entry.
    for (Node *node = entries->head; node->succ != nullptr; node = node->succ)
        std::free(static_cast<ConfigType *>(node)->token);
    ListFreeNodes(entries);
}

}  // namespace

void ResetDocument() {
    if (Document.LineList.head != nullptr) ListFreeNodes(&Document.LineList);
    if (Document.MenuList != nullptr) {
        FreeEntries(Document.MenuList);
        ListFree(Document.MenuList);
    }
    if (Document.SectionList != nullptr) {
        for (Node *node = Document.SectionList->head; node->succ != nullptr; node = node->succ)
            FreeEntries(&static_cast<FileType *>(node)->entries);
        ListFree(Document.SectionList);
    }
    Document = ConfigDocument{};
    // The assignment above overwrites LineList too, so this must come after it.
    ListInit(&Document.LineList);
}

}  // namespace harness
