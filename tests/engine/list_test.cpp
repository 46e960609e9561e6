// Intrusive lists: order of the operations, and no corruption when an element
// is destroyed while linked or removed from a list it is not in.
#include "engine/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Carries a number by which the tests can tell the elements apart after they have been moved
// around.
struct Item : CListElement {
    explicit Item(int v) : value(v) {}
    int value;
};

// Collects the values once along next and once along prev, inserting the second set at the front
// so that both read first to last. Any break in either chain makes the two differ. The casts
// require that the list holds only Items.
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
    // The new element is the first argument and the place the second: c goes in front of d.
    EXPECT_EQ(list.InsertBefore(&c, &d), 1);
    EXPECT_EQ(list.InsertAfter(&e, &d), 1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4, 5}));
    // Takes out a middle element, then the first and the last, so each way of repairing the
    // neighbours and the list's ends is used.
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

// Remove has to check that the element belongs to this list. a is the first and b the last of the
// other list, so unlinking them blindly could upset the ends of both.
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
        // Goes out of scope as the middle element, between a and c, which must then be joined to
        // each other.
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

// An element is in one list at most, so pushing it elsewhere takes it out of its old list first.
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

TEST(List, TheChangeCountMovesOnEveryChangeAndOnlyThen) {
    CList one, two;
    Item a(1), b(2), c(3);
    struct Step {
        const char* what;
        int (*run)(CList&, CList&, Item&, Item&, Item&);
        uint32_t oneMoves, twoMoves;
    };
    // The steps build on each other and must run in this order. By the fourth, b is already
    // linked, so inserting it again counts as a removal and an insertion, 2 in all. Moving a to
    // the other list counts 1 in each.
    const Step steps[] = {
        {"push back", [](CList& o, CList&, Item& a, Item&, Item&) { return o.PushBack(&a); }, 1, 0},
        {"push front", [](CList& o, CList&, Item&, Item& b, Item&) { return o.PushFront(&b); }, 1, 0},
        {"insert before", [](CList& o, CList&, Item& a, Item&, Item& c) { return o.InsertBefore(&c, &a); }, 1, 0},
        {"insert after", [](CList& o, CList&, Item& a, Item& b, Item&) { return o.InsertAfter(&b, &a); }, 2, 0},
        {"remove a stranger", [](CList&, CList& t, Item& a, Item&, Item&) { return t.Remove(&a); }, 0, 0},
        {"move to the other", [](CList&, CList& t, Item& a, Item&, Item&) { return t.PushBack(&a); }, 1, 1},
        {"null", [](CList& o, CList&, Item&, Item&, Item&) { return o.PushBack(nullptr); }, 0, 0},
        {"remove", [](CList& o, CList&, Item&, Item& b, Item&) { return o.Remove(&b); }, 1, 0},
    };
    for (const Step& s : steps) {
        const uint32_t before1 = one.changeCount, before2 = two.changeCount;
        s.run(one, two, a, b, c);
        EXPECT_EQ(one.changeCount - before1, s.oneMoves) << s.what;
        EXPECT_EQ(two.changeCount - before2, s.twoMoves) << s.what;
    }
    // An element destroyed while linked leaves through Remove.
    const uint32_t before = one.changeCount;
    {
        Item d(4);
        one.PushBack(&d);
    }
    // One for the push and one for the removal when d is destroyed.
    EXPECT_EQ(one.changeCount - before, 2u);
}

// The elements outlive the list here. Their links and owner must be cleared, or their own
// destructors would later reach into a list that is gone.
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
