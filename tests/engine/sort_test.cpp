/*
 * Checks that the merge sorters order a key list in place and carry up to two companion lists
 * through the same moves. The comparator decides how two keys compare and the context value picks
 * the direction. Small fixed lists pin the exact order and the returned changed flag, and larger
 * random lists are held against std::stable_sort.
 */
#include "engine/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Keys = std::vector<uint32_t>;

TEST(MergeSorter, StockComparators) {
    const struct {
        Keys in;
        SortCompareFn compare;
        // With these comparators context 1 sorts ascending and 0 descending: {3, 1, 2} becomes {1,
        // 2, 3} or {3, 2, 1}.
        uint32_t context;
        Keys want;
        // Expected return value: 1 when the order had to change, 0 when the list was already
        // sorted, empty or a single key. The signed comparator reads 0xFFFFFFFF as -1, so
        // {0xFFFFFFFF, 1} is already ascending and gives 0.
        uint32_t changed;
    } cases[] = {
        {{3, 1, 2}, CompareUnsignedForSort, 1, {1, 2, 3}, 1},
        {{3, 1, 2}, CompareUnsignedForSort, 0, {3, 2, 1}, 1},
        {{1, 2, 3}, CompareUnsignedForSort, 1, {1, 2, 3}, 0},
        {{0xFFFFFFFF, 1}, CompareSignedForSort, 1, {0xFFFFFFFF, 1}, 0},
        {{0xFFFFFFFF, 1}, CompareUnsignedForSort, 1, {1, 0xFFFFFFFF}, 1},
        {{1, 0xFFFFFFFF}, CompareSignedForSort, 0, {1, 0xFFFFFFFF}, 0},
        {{5}, CompareUnsignedForSort, 1, {5}, 0},
        {{}, CompareUnsignedForSort, 1, {}, 0},
    };
    for (const auto& c : cases) {
        Keys k = c.in;
        CMergeSorter s;
        EXPECT_EQ(s.Sort(c.context, static_cast<uint32_t>(k.size()), c.compare, k.data(), nullptr, nullptr), c.changed);
        EXPECT_EQ(k, c.want);
    }
}

TEST(MergeSorter, StableWithTwoCompanions) {
    Keys keys = {5, 3, 5, 1, 3, 5};
    Keys ids = {10, 11, 12, 13, 14, 15};
    Keys extra = {20, 21, 22, 23, 24, 25};
    CMergeSorter s;
    EXPECT_EQ(s.Sort(1, 6, CompareUnsignedForSort, keys.data(), ids.data(), extra.data()), 1u);
    EXPECT_EQ(keys, (Keys{1, 3, 3, 5, 5, 5}));
    EXPECT_EQ(ids, (Keys{13, 11, 14, 10, 12, 15}));  // equal keys keep their order
    EXPECT_EQ(extra, (Keys{23, 21, 24, 20, 22, 25}));
}

TEST(MergeSorter, NullSecondCompanionAndNarrowCompanions) {
    Keys keys = {2, 1, 2, 0};
    std::vector<uint16_t> ids = {100, 101, 102, 103};
    CMergeSorterU16 s;
    EXPECT_EQ(s.Sort(0, 4, CompareUnsignedForSort, keys.data(), ids.data(), nullptr), 1u);
    EXPECT_EQ(keys, (Keys{2, 2, 1, 0}));
    // Both keys of value 2 move to the front with their ids in the old order, 100 before 102, even
    // though the sort is descending.
    EXPECT_EQ(ids, (std::vector<uint16_t>{100, 102, 101, 103}));

    Keys k2 = {9, 8};
    Keys first = {1, 2};
    std::vector<uint8_t> tail = {7, 6};
    CMergeSorterTailU8 t;
    EXPECT_EQ(t.Sort(1, 2, CompareUnsignedForSort, k2.data(), first.data(), tail.data()), 1u);
    EXPECT_EQ(first, (Keys{2, 1}));
    EXPECT_EQ(tail, (std::vector<uint8_t>{6, 7}));
}

TEST(MergeSorter, AgreesWithAStableSortOnLargeLists) {
    std::mt19937 rng(3);
    for (uint32_t n : {2u, 3u, 17u, 1000u, 4097u}) {
        Keys keys(n), ids(n);
        for (uint32_t i = 0; i < n; ++i) {
            // Only 50 different values, so lists longer than 50 must hold ties, and the ids then
            // reveal a tie that was swapped.
            keys[i] = rng() % 50;
            ids[i] = i;
        }
        std::vector<std::pair<uint32_t, uint32_t>> want;
        for (uint32_t i = 0; i < n; ++i) want.push_back({keys[i], ids[i]});
        std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.first > b.first; });
        CMergeSorter s;
        s.Sort(0, n, CompareUnsignedForSort, keys.data(), ids.data(), nullptr);
        for (uint32_t i = 0; i < n; ++i) {
            ASSERT_EQ(keys[i], want[i].first) << n;
            ASSERT_EQ(ids[i], want[i].second) << n;
        }
    }
}

}  // namespace
