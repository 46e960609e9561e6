/*
 * Links and unlinks elements that carry their own prev, next and owner pointers, so nothing is
 * allocated here. Each insertion first takes the element out of the list that owns it, then
 * splices it in and sets owner, the field by which Remove and bContains judge membership.
 */
#include "engine/list.h"

// The derived parts are already destroyed here; Remove touches just the link fields, which still
// exist.
CListElement::~CListElement() {
    if (owner) owner->Remove(this);
}

CList::~CList() {
    CListElement* e = first;
    while (e) {
        // Read before the links are cleared, or the walk would stop after one element.
        CListElement* n = e->next;
        e->prev = e->next = nullptr;
        e->owner = nullptr;
        e = n;
    }
    first = last = nullptr;
}

int CList::PushFront(CListElement* e) {
    if (!e) return 0;
    // Also moves an element within this list; it must come before first is read, which Remove may
    // change.
    if (e->owner) e->owner->Remove(e);
    e->prev = nullptr;
    e->next = first;
    if (first) first->prev = e;
    else last = e;
    first = e;
    e->owner = this;
    ++changeCount;
    return 1;
}

int CList::PushBack(CListElement* e) {
    if (!e) return 0;
    if (e->owner) e->owner->Remove(e);
    e->next = nullptr;
    e->prev = last;
    if (last) last->next = e;
    else first = e;
    last = e;
    e->owner = this;
    ++changeCount;
    return 1;
}

int CList::InsertBefore(CListElement* e, CListElement* position) {
    if (!e || !position || position->owner != this || e == position) return 0;
    // Must precede the read of position->prev, which may be e itself.
    if (e->owner) e->owner->Remove(e);
    e->next = position;
    e->prev = position->prev;
    if (position->prev) position->prev->next = e;
    else first = e;
    position->prev = e;
    e->owner = this;
    ++changeCount;
    return 1;
}

int CList::InsertAfter(CListElement* e, CListElement* position) {
    if (!e || !position || position->owner != this || e == position) return 0;
    if (e->owner) e->owner->Remove(e);
    e->prev = position;
    e->next = position->next;
    if (position->next) position->next->prev = e;
    else last = e;
    position->next = e;
    e->owner = this;
    ++changeCount;
    return 1;
}

int CList::Remove(CListElement* e) {
    if (!e || e->owner != this) return 0;
    if (e->prev) e->prev->next = e->next;
    else first = e->next;
    if (e->next) e->next->prev = e->prev;
    else last = e->prev;
    e->prev = e->next = nullptr;
    e->owner = nullptr;
    ++changeCount;
    return 1;
}

int CList::bContains(const CListElement* e) const { return e && e->owner == this ? 1 : 0; }
