/*
 * Draws from the shared generator under a date seed and restores the old one, leaving other
 * sequences undisturbed.
 */
#include "persons/daily_rand.h"

#include "engine/base.h"
#include "world/calendar.h"

int DailyRand(int n) {
    if (n < 2) return 0;
    uint32_t saved = GetRandomSeed();
    SetRandomSeed(static_cast<uint32_t>((GetYearIndex() * 16 + GetMonth()) * 32 + GetDay()));
    int v = Rand(static_cast<uint16_t>(n));
    SetRandomSeed(saved);
    return v;
}
