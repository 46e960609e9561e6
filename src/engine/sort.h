// The stable merge sorter of every sorted list: it sorts an array of 32-bit
// keys in place and moves up to two companion arrays with it, so that ids can
// be sorted by values held in a second array, or values carry their ids along.
// The sorter is a short-lived object on the caller's stack.
#pragma once

#include "engine/base.h"

#include <cstdint>

// Non-zero when the right key must come before the left key.
using SortCompareFn = uint32_t (*)(uint32_t context, uint32_t left, uint32_t right);

// Context 0 sorts descending (the larger key first), any other value ascending.
uint32_t CompareUnsignedForSort(uint32_t context, uint32_t a, uint32_t b);
uint32_t CompareSignedForSort(uint32_t context, uint32_t a, uint32_t b);

// First and Second are the element types of the two companion arrays.
template <typename First, typename Second>
class CMergeSorterOf {
public:
    // Sorts keys[0..count) with compare; each companion (null when absent)
    // moves exactly as the keys. Returns 1 when the order changed, 0 when it did
    // not or count < 2. Equal keys keep their order.
    uint32_t Sort(uint32_t context, uint32_t count, SortCompareFn compare, uint32_t* keys, First* first,
                  Second* second) {
        if (count < 2 || !keys || !compare) return 0;
        m_keys = keys;
        m_first = first;
        m_second = second;
        m_context = context;
        m_compare = compare;
        // Each scratch array holds the left half of the largest merge.
        size_t half = (size_t{count} + 1) / 2 + 1;
        m_scratchKeys = static_cast<uint32_t*>(MemAlloc(half * sizeof(uint32_t)));
        m_scratchFirst = first ? static_cast<First*>(MemAlloc(half * sizeof(First))) : nullptr;
        m_scratchSecond = second ? static_cast<Second*>(MemAlloc(half * sizeof(Second))) : nullptr;
        uint32_t changed = 0;
        if (m_scratchKeys && (!first || m_scratchFirst) && (!second || m_scratchSecond))
            changed = MergeRange(0, count - 1);
        m_scratchKeys = static_cast<uint32_t*>(MemFree(m_scratchKeys));
        m_scratchFirst = static_cast<First*>(MemFree(m_scratchFirst));
        m_scratchSecond = static_cast<Second*>(MemFree(m_scratchSecond));
        return changed;
    }

    // The recursive step over keys[first..last], both inclusive; 1 when this
    // range's order changed.
    uint32_t MergeRange(uint32_t first, uint32_t last) {
        if (first >= last) return 0;
        uint32_t mid = static_cast<uint32_t>((uint64_t{first} + last) / 2);
        uint32_t changed = MergeRange(first, mid);
        changed |= MergeRange(mid + 1, last);
        uint32_t leftCount = mid - first + 1;
        for (uint32_t i = 0; i < leftCount; ++i) {
            m_scratchKeys[i] = m_keys[first + i];
            if (m_first) m_scratchFirst[i] = m_first[first + i];
            if (m_second) m_scratchSecond[i] = m_second[first + i];
        }
        uint32_t write = first, right = mid + 1, scratch = 0;
        while (right <= last && scratch < leftCount) {
            if (m_compare(m_context, m_scratchKeys[scratch], m_keys[right])) {
                Move(write++, m_keys[right], m_first ? m_first[right] : First{}, m_second ? m_second[right] : Second{});
                ++right;
                changed = 1;
            } else {
                Move(write++, m_scratchKeys[scratch], m_first ? m_scratchFirst[scratch] : First{},
                     m_second ? m_scratchSecond[scratch] : Second{});
                ++scratch;
            }
        }
        // What is left of the right run is in place already.
        for (; scratch < leftCount; ++scratch)
            Move(write++, m_scratchKeys[scratch], m_first ? m_scratchFirst[scratch] : First{},
                 m_second ? m_scratchSecond[scratch] : Second{});
        return changed;
    }

private:
    void Move(uint32_t to, uint32_t key, First a, Second b) {
        m_keys[to] = key;
        if (m_first) m_first[to] = a;
        if (m_second) m_second[to] = b;
    }

    uint32_t* m_scratchKeys = nullptr;
    First* m_scratchFirst = nullptr;
    Second* m_scratchSecond = nullptr;
    uint32_t* m_keys = nullptr;
    First* m_first = nullptr;
    Second* m_second = nullptr;
    uint32_t m_context = 0;
    SortCompareFn m_compare = nullptr;
};

using CMergeSorter = CMergeSorterOf<uint32_t, uint32_t>;
// The first companion holds u16 values.
using CMergeSorterU16 = CMergeSorterOf<uint16_t, uint32_t>;
// The first (U8) or the second (TailU8) companion holds bytes.
using CMergeSorterU8 = CMergeSorterOf<uint8_t, uint32_t>;
using CMergeSorterTailU8 = CMergeSorterOf<uint32_t, uint8_t>;
