// Intrusive doubly linked lists: windows in their layer's list, surfaces in the
// dirty-surface list, layers in the layer stack.
//
// An element remembers the list it is in, so that it can leave it when it is
// destroyed and so that a list never unlinks an element of another list.
#pragma once

#include <cstdint>

class CList;

class CListElement {
public:
    CListElement() = default;
    CListElement(const CListElement&) = delete;
    CListElement& operator=(const CListElement&) = delete;
    // Leaves its list: deleting an element never leaves a dangling link.
    virtual ~CListElement();

    CListElement* prev = nullptr;
    CListElement* next = nullptr;
    CList* owner = nullptr;  // the list the element is in, null when in none
};

class CList {
public:
    CList() = default;
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    // Owns nothing: the elements still in it are only unlinked.
    virtual ~CList();

    // Each returns 1 on success, 0 when an argument is null or the position is
    // not in this list. An element that is in a list leaves it first.
    int PushFront(CListElement* e);
    int PushBack(CListElement* e);
    int InsertBefore(CListElement* e, CListElement* position);
    int InsertAfter(CListElement* e, CListElement* position);
    // 0 (and nothing changes) unless the element is in this list.
    int Remove(CListElement* e);
    int bContains(const CListElement* e) const;
    bool IsEmpty() const { return first == nullptr; }

    CListElement* first = nullptr;
    CListElement* last = nullptr;
    // Moves on every insertion and removal, so that a walk over a copy of the
    // elements can tell cheaply whether the copy may no longer match the list.
    uint32_t changeCount = 0;
};
