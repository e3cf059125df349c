// Doubly linked lists of records that begin with a Node. Every node, list
// header and name lives in the space (support/space.h) until
// ReleaseDocument (config/document.h) gives back the document and all that
// was carved after it: links and names are 32-bit Refs into the space, and
// nothing of a list is freed on its own. NodeFree, ListFree, ListFreeNodes
// and NodeFreeName are named for freeing but free nothing: they empty a
// list or take a name away, and the memory stays until then.
//
// A List header doubles as the two sentinel nodes at the ends of its list:
//   - the head sentinel is the header seen as a Node from its first field
//     (succ = head, pred = tail, which is always null);
//   - the tail sentinel is the header seen as a Node from its tail field
//     (succ = tail, always null; pred = tailPred; name = the list's name).
// An empty list has head pointing at its own tail field and tailPred at the
// header. A node is a real element exactly when both its succ and its pred
// are non-null, so a forward walk starts at head and stops at the node whose
// succ is null. No operation tests for a null neighbour of a real node.
//
// The layout is the interface; ListRecords below walks a list by these
// rules, typed.
#pragma once

#include <cstddef>
#include <iterator>

#include "support/space.h"

struct Node {
    Ref<Node> succ;
    Ref<Node> pred;
    Ref<char> name;  // the node's text in the space, or null
};

struct List {
    Ref<Node> head;
    Ref<Node> tail;  // always null
    Ref<Node> tailPred;
    Ref<char> name;  // the list's name in the space, or null
};

// The header seen as its head sentinel: the position for inserting at the
// front and the start of a search over the whole list.
inline Node *ListHeadNode(List *list) { return reinterpret_cast<Node *>(list); }

// The header seen as its tail sentinel: the position for inserting at the end.
inline Node *ListTailNode(List *list) { return reinterpret_cast<Node *>(&list->tail); }

inline bool ListIsEmpty(const List *list) { return list->tailPred == reinterpret_cast<const Node *>(list); }

// The list's last real record; the list must not be empty.
template <typename Record = Node>
Record *ListLast(const List *list) {
    return static_cast<Record *>(static_cast<Node *>(list->tailPred));
}

// A walk over the real nodes of a list, each seen as the record type the
// list holds:
//     for (ConfigType *entry : ListRecords<ConfigType>(Document.MenuList))
// The next node is taken after the body has run, so the body may unlink the
// current node (its own links stay as they were) but not free it.
template <typename Record>
struct ListWalk {
    struct Step {
        Node *node;
        Record *operator*() const { return static_cast<Record *>(node); }
        Step &operator++() {
            node = node->succ;
            return *this;
        }
        bool operator==(std::default_sentinel_t) const { return node->succ == nullptr; }
    };
    Node *first;
    Step begin() const { return {first}; }
    std::default_sentinel_t end() const { return {}; }
};

template <typename Record = Node>
ListWalk<Record> ListRecords(const List *list) {
    return {list->head};
}

// Checks a list's links: the tail field is null, every node's pred is the
// node before it, tailPred is the last node. Null when they hold, else the
// rule that is broken. For tests and fuzzers.
const char *ListCheck(const List *list);

void ListInit(List *list);
List *ListCreate(const char *name);
void ListAddHead(List *list, Node *node);
void ListAddTail(List *list, Node *node);
void ListInsertAfter(Node *position, Node *node);
void ListInsertBefore(Node *position, Node *node);
void ListRemove(Node *node);
Node *ListRemoveTail(List *list);

// The number of real nodes of the list.
int ListCount(const List *list);

// Moves every node of from to the end of to, in order; from is left empty.

void ListAppendAll(List *to, List *from);

// Empties the list, which keeps its name and can be filled again; its
// former nodes stay as they were. A null list is left alone.
void ListFreeNodes(List *list);
// ListFreeNodes; null, for the caller to store or return.
List *ListFree(List *list);
Node *ListFindName(Node *start, const char *name, int ignoreCase);

// A zero-filled record of the given size carved from the space, with a copy
// of name when one is given. Null when memory runs out.
Node *NodeCreate(std::size_t size, const char *name);

// Null, for the caller to store; the node, which may be null, stays as it
// is.
Node *NodeFree(Node *node);

// Gives the node a copy of the text as its name; null when memory runs out.
char *NodeSetName(Node *node, const char *text);
// Takes the node's name away; the text stays where it was.
void NodeFreeName(Node *node);

// Gives the node a new name made of the three texts, any of which may be
// the node's present name. False when memory runs out, with the node as it
// was.
bool NodeJoinName(Node *node, const char *prefix, const char *text, const char *suffix);

// Frees a block of the heap, such as XIO_GetFirstPath's DirTracker
// (support/pathsearch.h): unlike the routines above, it frees memory.
void FreeMem(void *memory);

// NodeCreate for a record type that extends Node.
template <typename Record>
Record *NodeCreateAs(const char *name) {
    return static_cast<Record *>(NodeCreate(sizeof(Record), name));
}
