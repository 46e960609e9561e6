// Intrusive lists: order of the operations, and no corruption when an element
// is destroyed while linked or removed from a list it is not in.
#include "engine/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item : CListElement {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Values(const CList& list) {
    std::vector<int> out;
    for (CListElement* e = list.first; e; e = e->next) out.push_back(static_cast<Item*>(e)->value);
    std::vector<int> back;
    for (CListElement* e = list.last; e; e = e->prev) back.insert(back.begin(), static_cast<Item*>(e)->value);
    EXPECT_EQ(out, back) << "the backward links disagree";
    return out;
}

TEST(List, InsertsAtEveryPosition) {
    CList list;
    Item a(1), b(2), c(3), d(4), e(5);
    EXPECT_EQ(list.PushBack(&b), 1);
    EXPECT_EQ(list.PushFront(&a), 1);
    EXPECT_EQ(list.PushBack(&d), 1);
    EXPECT_EQ(list.InsertBefore(&c, &d), 1);
    EXPECT_EQ(list.InsertAfter(&e, &d), 1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.Remove(&c), 1);
    EXPECT_EQ(list.Remove(&a), 1);
    EXPECT_EQ(list.Remove(&e), 1);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 4}));
    EXPECT_EQ(c.prev, nullptr);
    EXPECT_EQ(c.next, nullptr);
    EXPECT_TRUE(list.bContains(&b));
    EXPECT_FALSE(list.bContains(&c));
}

TEST(List, NullArgumentsChangeNothing) {
    CList list;
    Item a(1);
    list.PushBack(&a);
    EXPECT_EQ(list.PushBack(nullptr), 0);
    EXPECT_EQ(list.PushFront(nullptr), 0);
    EXPECT_EQ(list.InsertBefore(nullptr, &a), 0);
    EXPECT_EQ(list.InsertAfter(&a, nullptr), 0);
    EXPECT_EQ(list.Remove(nullptr), 0);
    EXPECT_EQ(list.bContains(nullptr), 0);
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
}

TEST(List, RemovingAnElementOfAnotherListChangesNeither) {
    CList one, two;
    Item a(1), b(2), c(3);
    one.PushBack(&a);
    one.PushBack(&b);
    two.PushBack(&c);
    EXPECT_EQ(two.Remove(&a), 0);
    EXPECT_EQ(two.Remove(&b), 0);
    Item loose(9);
    EXPECT_EQ(one.Remove(&loose), 0);
    EXPECT_EQ(Values(one), (std::vector<int>{1, 2}));
    EXPECT_EQ(Values(two), (std::vector<int>{3}));
}

TEST(List, DestroyedElementLeavesItsList) {
    CList list;
    Item a(1), c(3);
    list.PushBack(&a);
    {
        Item b(2);
        list.PushBack(&b);
        list.PushBack(&c);
    }
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
    auto* only = new Item(7);
    CList single;
    single.PushBack(only);
    delete only;
    EXPECT_EQ(single.first, nullptr);
    EXPECT_EQ(single.last, nullptr);
}

TEST(List, PushingALinkedElementMovesIt) {
    CList one, two;
    Item a(1), b(2);
    one.PushBack(&a);
    one.PushBack(&b);
    two.PushBack(&a);
    EXPECT_EQ(Values(one), (std::vector<int>{2}));
    EXPECT_EQ(Values(two), (std::vector<int>{1}));
    one.PushFront(&b);  // already first: stays alone and intact
    EXPECT_EQ(Values(one), (std::vector<int>{2}));
}

TEST(List, DestroyedListLeavesElementsUnlinked) {
    Item a(1), b(2);
    {
        CList list;
        list.PushBack(&a);
        list.PushBack(&b);
    }
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    EXPECT_EQ(a.owner, nullptr);
}

}  // namespace
