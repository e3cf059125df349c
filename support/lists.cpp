#include "support/lists.h"

#include <cstdlib>
#include <cstring>

#include "support/dosstr.h"

namespace {

// Where NodeCreateWithText keeps a node's text. No heap text of its own can
// start there, right behind a block: the allocator keeps its bookkeeping in
// front of every block.
const char *OwnBlockText(const Node *node) { return reinterpret_cast<const char *>(node + 1); }

}  // namespace

void ListInit(List *list) {
    list->head = ListTailNode(list);
    list->tail = nullptr;
    list->tailPred = ListHeadNode(list);
}

List *ListCreate(const char *name) {
    auto *list = static_cast<List *>(std::calloc(1, sizeof(List)));
    if (list == nullptr) return nullptr;
    ListInit(list);
    // The list's name is the name of its tail sentinel.
    if (name != nullptr && NodeSetName(ListTailNode(list), name) == nullptr)
        return ListFree(list);
    return list;
}

void ListAddHead(List *list, Node *node) { ListInsertAfter(ListHeadNode(list), node); }

void ListAddTail(List *list, Node *node) { ListInsertBefore(ListTailNode(list), node); }

void ListInsertAfter(Node *position, Node *node) {
    Node *next = position->succ;
    node->pred = position;
    node->succ = next;
    next->pred = node;
    position->succ = node;
}

void ListInsertBefore(Node *position, Node *node) {
    Node *previous = position->pred;
    node->pred = previous;
    node->succ = position;
    previous->succ = node;
    position->pred = node;
}

// Unlinks a node; its own links stay as they were.
void ListRemove(Node *node) {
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
    if (list == nullptr) return;
    while (Node *node = ListRemoveTail(list)) NodeFree(node);
}

List *ListFree(List *list) {
    if (list == nullptr) return nullptr;
    ListFreeNodes(list);
    NodeFreeName(ListTailNode(list));
    std::free(list);
    return nullptr;
}

Node *ListFindName(Node *start, const char *name, int ignoreCase) {
    auto compare = ignoreCase != 0 ? stricmp : std::strcmp;
    for (Node *node = start; node->succ != nullptr; node = node->succ)
        if (node->pred != nullptr && compare(node->name, name) == 0) return node;
    return nullptr;
}

Node *NodeCreate(std::size_t size, const char *name) {
    auto *node = static_cast<Node *>(std::calloc(1, size));
    if (node == nullptr) return nullptr;
    if (name != nullptr && NodeSetName(node, name) == nullptr) return NodeFree(node);
    return node;
}

Node *NodeCreateWithText(const char *text, std::size_t length) {
    auto *node = static_cast<Node *>(std::malloc(sizeof(Node) + length + 1));
    if (node == nullptr) return nullptr;
    node->succ = node->pred = nullptr;
    node->name = reinterpret_cast<char *>(node + 1);
    std::memcpy(node->name, text, length);
    node->name[length] = '\0';
    return node;
}

Node *NodeFree(Node *node) {
    if (node != nullptr) {
        NodeFreeName(node);
        std::free(node);
    }
    return nullptr;
}

// The previous name is not released: a caller that renames calls
// NodeFreeName first.
char *NodeSetName(Node *node, const char *text) {
    std::size_t size = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(std::malloc(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    node->name = copy;
    return copy;
}

// A text in the node's own block goes with the node.
void NodeFreeName(Node *node) {
    if (node->name != nullptr && node->name != OwnBlockText(node)) std::free(node->name);
}

void FreeMem(void *memory) { std::free(memory); }
