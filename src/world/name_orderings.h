// Name orderings for the sorted lists: compare functions of the merge
// sorter's form (context, left id, right id) -> non-zero when the right id
// goes first; context 0 sorts descending, any other ascending. Names are Big5
// bytes compared as unsigned values, a shorter name before a longer one that
// begins with it. Ids outside their range always end behind the valid ones.
#pragma once

#include <cstdint>
#include <string>

// <0, 0, >0 as a is before, equal to, after b.
int CompareNameTexts(const std::string& a, const std::string& b);

uint32_t ComparePersonNames(uint32_t context, uint32_t left, uint32_t right);
uint32_t ComparePersonNameReadings(uint32_t context, uint32_t left, uint32_t right);
uint32_t CompareFactionNames(uint32_t context, uint32_t left, uint32_t right);
uint32_t CompareSectNames(uint32_t context, uint32_t left, uint32_t right);
uint32_t ComparePlaceNames(uint32_t context, uint32_t left, uint32_t right);
uint32_t CompareCountryNames(uint32_t context, uint32_t left, uint32_t right);
uint32_t CompareItemNames(uint32_t context, uint32_t left, uint32_t right);
// Goods, catalogue entries, techniques and tactics are named by their own
// tables' rows; until those rows are kept every name reads empty, so these
// orderings keep the list as it is apart from the ids out of range.
uint32_t CompareGoodsNames(uint32_t context, uint32_t left, uint32_t right);
uint32_t CompareCatalogueNames(uint32_t context, uint32_t left, uint32_t right);
uint32_t CompareTechniqueNames(uint32_t context, uint32_t left, uint32_t right);
uint32_t CompareTacticNames(uint32_t context, uint32_t left, uint32_t right);

// Sorts person ids (and the companion with them) by name, or by reading when
// the flag is set; 1 when the order changed.
uint32_t SortPersonIdsByName(uint32_t context, uint32_t* ids, uint32_t count, uint32_t* companion, int byReading);
// The sort keys of the faction kinds 0..4 for person lists: the protagonist's
// own kind first (0), the other three 100, 200, 300 in kind order, no faction
// 400.
void FillFactionKindSortKeys(uint32_t keys[5]);
