#include "support/lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the list's links and returns the names in order.
std::vector<std::string> Walk(List *list) {
    EXPECT_STREQ(ListCheck(list), nullptr);
    std::vector<std::string> names;
    for (Node *node : ListRecords(list)) names.emplace_back(node->name != nullptr ? node->name.get() : "(null)");
    return names;
}

// Lists, nodes and names live in the space, as every list's do.
struct ListFixture : ::testing::Test {
    List &list = *ListCreate(nullptr);
    void SetUp() override { ListInit(&list); }
    Node *Add(const char *name) {
        Node *node = NodeCreate(sizeof(Node), name);
        ListAddTail(&list, node);
        return node;
    }
};

TEST_F(ListFixture, EmptyListPointsAtItsOwnSentinels) {
    EXPECT_TRUE(ListIsEmpty(&list));
    EXPECT_EQ(list.head, ListTailNode(&list));
    EXPECT_EQ(list.tailPred, ListHeadNode(&list));
    EXPECT_EQ(ListRemoveTail(&list), nullptr);
    EXPECT_EQ(list.head, ListTailNode(&list));
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.tailPred, ListHeadNode(&list));
}

TEST_F(ListFixture, AddTailAndAddHeadLinkTheOnlyNodeAlike) {
    for (bool atHead : {false, true}) {
        ListInit(&list);
        Node &node = *NodeCreate(sizeof(Node), nullptr);
        if (atHead)
            ListAddHead(&list, &node);
        else
            ListAddTail(&list, &node);
        EXPECT_EQ(list.head, &node);
        EXPECT_EQ(list.tailPred, &node);
        EXPECT_EQ(node.succ, ListTailNode(&list));
        EXPECT_EQ(node.pred, ListHeadNode(&list));
        ListRemove(&node);
        EXPECT_TRUE(ListIsEmpty(&list));
        // The removed node still points at the two sentinels.
        EXPECT_EQ(node.succ, ListTailNode(&list));
        EXPECT_EQ(node.pred, ListHeadNode(&list));
    }
}

TEST_F(ListFixture, InsertionsKeepOrderAndLinks) {
    Node *a = Add("a");
    ListAddHead(&list, NodeCreate(sizeof(Node), "b"));
    Node *c = NodeCreate(sizeof(Node), "c");
    ListInsertAfter(a, c);
    EXPECT_EQ(Walk(&list), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(list.tailPred, c);
    ListInsertBefore(a, NodeCreate(sizeof(Node), "d"));
    ListInsertBefore(ListTailNode(&list), NodeCreate(sizeof(Node), "e"));
    EXPECT_EQ(Walk(&list), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
    ListRemove(a);
    EXPECT_EQ(Walk(&list), (std::vector<std::string>{"b", "d", "c", "e"}));
    Node *last = ListRemoveTail(&list);
    EXPECT_STREQ(last->name, "e");
    EXPECT_EQ(Walk(&list), (std::vector<std::string>{"b", "d", "c"}));
}

TEST_F(ListFixture, AppendAllMovesEveryNodeInOrderAndCountKeepsUp) {
    List &other = *ListCreate(nullptr);
    ListAppendAll(&list, &other);  // from an empty list to an empty one
    EXPECT_TRUE(ListIsEmpty(&list));
    EXPECT_EQ(ListCount(&list), 0);
    Add("a");
    for (const char *name : {"b", "c"}) ListAddTail(&other, NodeCreate(sizeof(Node), name));
    EXPECT_EQ(ListCount(&other), 2);
    ListAppendAll(&list, &other);
    EXPECT_EQ(Walk(&list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ListCount(&list), 3);

    EXPECT_TRUE(ListIsEmpty(&other));
    EXPECT_STREQ(ListCheck(&other), nullptr);
    ListAppendAll(&list, &other);  // nothing to move
    EXPECT_EQ(Walk(&list), (std::vector<std::string>{"a", "b", "c"}));
    // Into an empty list, the moved nodes are all it holds.
    ListAppendAll(&other, &list);
    EXPECT_EQ(Walk(&other), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(ListIsEmpty(&list));
    ListFreeNodes(&other);
}

TEST_F(ListFixture, FindNameHonoursTheCaseFlagAndTheStart) {
    EXPECT_EQ(ListFindName(ListHeadNode(&list), "windows", 1), nullptr);
    Add("DOS");
    Node *windows = Add("WINDOWS");
    Node *second = Add("windows");
    EXPECT_EQ(ListFindName(ListHeadNode(&list), "windows", 1), windows);
    EXPECT_EQ(ListFindName(ListHeadNode(&list), "windows", 0), second);
    EXPECT_EQ(ListFindName(ListHeadNode(&list), "Windows", 0), nullptr);
    // Started at a real node, the search tests that node first.
    EXPECT_EQ(ListFindName(windows, "WINDOWS", 0), windows);
    EXPECT_EQ(ListFindName(second, "WINDOWS", 0), nullptr);
}

// ListFreeNodes frees nothing: it leaves an empty header that keeps its
// name and takes new nodes, and the former nodes as they were.
TEST(Lists, FreeNodesLeavesAReusableHeader) {
    List *list = ListCreate("lines");
    ASSERT_NE(list, nullptr);
    Node *a = NodeCreate(sizeof(Node), "a");
    ListAddTail(list, a);
    ListAddTail(list, NodeCreate(sizeof(Node), "b"));
    ListFreeNodes(list);
    EXPECT_TRUE(ListIsEmpty(list));
    EXPECT_STREQ(ListCheck(list), nullptr);
    EXPECT_EQ(ListCount(list), 0);
    EXPECT_STREQ(list->name, "lines");
    EXPECT_STREQ(a->name, "a");
    ListAddTail(list, NodeCreate(sizeof(Node), "c"));
    EXPECT_EQ(Walk(list), (std::vector<std::string>{"c"}));
}

TEST(Lists, CreateAndFree) {
    List *named = ListCreate("lines");
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(ListIsEmpty(named));
    EXPECT_STREQ(named->name, "lines");
    EXPECT_STREQ(ListTailNode(named)->name, "lines");
    ListInit(named);  // keeps the name
    EXPECT_STREQ(named->name, "lines");
    ListAddTail(named, NodeCreate(sizeof(Node), "x"));
    // ListFree empties the list and gives the caller null to store or to
    // return, as SectionLines does when memory runs out; a null list is
    // left alone.
    EXPECT_EQ(ListFree(named), nullptr);
    EXPECT_TRUE(ListIsEmpty(named));
    EXPECT_EQ(ListFree(nullptr), nullptr);

    List *unnamed = ListCreate(nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->name, nullptr);
}

TEST(Lists, NodesAndNames) {
    struct Wide : Node {
        int extra;
    };
    auto *wide = NodeCreateAs<Wide>(nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->name, nullptr);
    EXPECT_EQ(wide->succ, nullptr);
    EXPECT_EQ(wide->extra, 0);
    char *first = NodeSetName(wide, "first");
    EXPECT_STREQ(first, "first");
    // The name is taken away, its text left as it was: a text may be shared.
    NodeFreeName(wide);
    EXPECT_EQ(wide->name, nullptr);
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(NodeSetName(wide, "second"), "second");
    // NodeFree leaves the node as it is and gives null to store; PutLines
    // (boot-tool/export.cpp) hands it the null of a copy it could not make.
    EXPECT_EQ(NodeFree(wide), nullptr);
    EXPECT_STREQ(wide->name, "second");
    EXPECT_EQ(NodeFree(nullptr), nullptr);
}

// ListCheck names the first broken rule of a list's links.
TEST_F(ListFixture, CheckFindsBrokenLinks) {
    EXPECT_STREQ(ListCheck(&list), nullptr);
    Node *a = Add("a");
    Node *b = Add("b");
    EXPECT_STREQ(ListCheck(&list), nullptr);
    b->pred = b;
    EXPECT_STREQ(ListCheck(&list), "a node's pred is not the node before it");
    b->pred = a;
    list.tailPred = a;
    EXPECT_STREQ(ListCheck(&list), "tailPred is not the last node");
    list.tailPred = b;
    list.tail = a;
    EXPECT_STREQ(ListCheck(&list), "the tail field is not null");
    list.tail = nullptr;
}

}  // namespace
