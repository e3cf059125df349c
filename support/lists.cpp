/*
 * Keeps doubly linked lists whose header serves as both end sentinels, so linking and unlinking
 * need no case for an empty list or an end node. A header must pass through ListInit before nodes
 * are linked to it. The insertion routines differ only in how they pick the two neighbours for
 * Link, while ListAppendAll splices a whole chain.
 */
#include "support/lists.h"

#include <cstdlib>
#include <cstring>

#include "support/dosstr.h"

namespace {

// Links a node in between two neighbours, either of which may be a sentinel.
void Link(Node *previous, Node *node, Node *next) {
    Ref<Node> linked = node;  // one offset for both neighbours
    node->pred = previous;
    node->succ = next;
    next->pred = linked;
    previous->succ = linked;
}

}  // namespace

const char *ListCheck(const List *list) {
    // Checked first, since this field is the succ of the tail sentinel, the null that ends the
    // walk below.
    if (list->tail != nullptr) return "the tail field is not null";
    const Node *previous = reinterpret_cast<const Node *>(list);
    for (const Node *node = list->head; node->succ != nullptr; node = node->succ) {
        if (node->pred != previous) return "a node's pred is not the node before it";
        previous = node;
    }
    if (list->tailPred != previous) return "tailPred is not the last node";
    return nullptr;
}

void ListInit(List *list) {
    list->head = ListTailNode(list);
    list->tail = nullptr;
    list->tailPred = ListHeadNode(list);
}

List *ListCreate(const char *name) {
    auto *list = SpaceRecord<List>();
    if (list == nullptr) return nullptr;
    ListInit(list);
    // The list's name is the name of its tail sentinel.
    if (name != nullptr && NodeSetName(ListTailNode(list), name) == nullptr) return nullptr;
    return list;
}

void ListAddHead(List *list, Node *node) { ListInsertAfter(ListHeadNode(list), node); }

void ListAddTail(List *list, Node *node) { ListInsertBefore(ListTailNode(list), node); }

// The position may be the head sentinel but not the tail one, whose null succ Link would write
// through.
void ListInsertAfter(Node *position, Node *node) { Link(position, node, position->succ); }

void ListInsertBefore(Node *position, Node *node) { Link(position->pred, node, position); }

int ListCount(const List *list) {
    int count = 0;
    for (const Node *node = list->head; node->succ != nullptr; node = node->succ) ++count;
    return count;
}

void ListAppendAll(List *to, List *from) {
    // An empty list's head and tailPred point into its own header, which the splice would
    // otherwise link into the other list.
    if (ListIsEmpty(from)) return;
    Node *first = from->head, *last = from->tailPred;
    first->pred = to->tailPred;
    to->tailPred->succ = first;
    last->succ = ListTailNode(to);
    to->tailPred = last;
    ListInit(from);
}

// Unlinks a node; its own links stay as they were.

void ListRemove(Node *node) {
    // With an end node, one of these writes lands in the header's head or tailPred, so the list
    // itself is not needed.
    node->pred->succ = node->succ;
    node->succ->pred = node->pred;
}

Node *ListRemoveTail(List *list) {
    Node *last = list->tailPred;
    if (last->pred == nullptr) return nullptr;  // the header: the list is empty
    ListRemove(last);
    return last;
}

void ListFreeNodes(List *list) {
    if (list != nullptr) ListInit(list);
}

List *ListFree(List *list) {
    ListFreeNodes(list);
    return nullptr;
}

Node *ListFindName(Node *start, const char *name, int ignoreCase) {
    auto compare = ignoreCase != 0 ? stricmp : std::strcmp;
    // The start may be the head sentinel; the test on pred skips it, because its name field is
    // really the header's tailPred and no text.
    for (Node *node = start; node->succ != nullptr; node = node->succ)
        if (node->pred != nullptr && compare(node->name, name) == 0) return node;
    return nullptr;
}

Node *NodeCreate(std::size_t size, const char *name) {
    auto *node = reinterpret_cast<Node *>(SpaceCarve(size, alignof(std::max_align_t)));
    if (node == nullptr) return nullptr;
    if (name != nullptr && NodeSetName(node, name) == nullptr) return nullptr;
    return node;
}

Node *NodeFree(Node *) { return nullptr; }

char *NodeSetName(Node *node, const char *text) {
    // Copied before the old name is replaced, so text may be that name; on failure the node is
    // left without one.
    char *copy = SpaceText(text, std::strlen(text));
    node->name = copy;
    return copy;
}

void NodeFreeName(Node *node) { node->name = nullptr; }

bool NodeJoinName(Node *node, const char *prefix, const char *text, const char *suffix) {
    std::size_t lengths[] = {std::strlen(prefix), std::strlen(text), std::strlen(suffix)};
    // For "[file=", "a" and "]" this carves 6 + 1 + 1 + 1 = 9 bytes, and the last copy brings the
    // NUL.
    char *joined = SpaceCarve(lengths[0] + lengths[1] + lengths[2] + 1, 1);
    if (joined == nullptr) return false;
    std::memcpy(joined, prefix, lengths[0]);
    std::memcpy(joined + lengths[0], text, lengths[1]);
    std::memcpy(joined + lengths[0] + lengths[1], suffix, lengths[2] + 1);
    node->name = joined;
    return true;
}

void FreeMem(void *memory) { std::free(memory); }
