// A packed list of one-cell steps on a land map, as the map routes and the
// movers keep it: byte 0 the count of direction codes (0..251), then the 2-bit
// codes, four to a byte, lowest bits first. It is a stack: the next step to
// walk is the last code.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int STEP_LIST_CAPACITY = 251;
constexpr int STEP_LIST_EMPTY = 5;  // what pop and peek give on an empty list

struct StepList {
    uint8_t bytes[64] = {};

    int Count() const { return bytes[0] <= STEP_LIST_CAPACITY ? bytes[0] : STEP_LIST_CAPACITY; }
    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    int GetAt(int i) const { return (bytes[1 + i / 4] >> (2 * (i % 4))) & 3; }
    void SetAt(int i, int code) {
        uint8_t& b = bytes[1 + i / 4];
        const int shift = 2 * (i % 4);
        b = static_cast<uint8_t>((b & ~(3 << shift)) | ((code & 3) << shift));
    }
    // 0 for a code outside 0..3 or a full list.
    int Push(int code) {
        if (code < 0 || code > 3 || Count() >= STEP_LIST_CAPACITY) return 0;
        const int n = Count();
        SetAt(n, code);
        bytes[0] = static_cast<uint8_t>(n + 1);
        return 1;
    }
    int PopLast() {
        if (Count() == 0) return STEP_LIST_EMPTY;
        const int n = Count() - 1;
        const int code = GetAt(n);
        SetAt(n, 0);
        bytes[0] = static_cast<uint8_t>(n);
        return code;
    }
    int PeekLast() const { return Count() == 0 ? STEP_LIST_EMPTY : GetAt(Count() - 1); }

    static void CopyForward(StepList& dst, const StepList& src) {
        dst.Clear();
        for (int i = 0; i < src.Count(); ++i) dst.Push(src.GetAt(i));
    }
    // Reversed, each code turned to its opposite: the same way walked back.
    static void CopyReversed(StepList& dst, const StepList& src) {
        dst.Clear();
        for (int i = src.Count() - 1; i >= 0; --i) dst.Push(3 - src.GetAt(i));
    }
};
static_assert(sizeof(StepList) == 64);
