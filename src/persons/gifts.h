// Gifts to persons: the grade a person expects of a gift and the list of
// the items fit for it.
#pragma once

#include <cstdint>

// The least grade (1..5) of a gift the person takes seriously.
int GetGiftMinimumGrade(int person);
// Keeps the items of at least the grade, in order; their new count.
int FilterItemsByMinGrade(uint32_t* items, int count, int grade);
