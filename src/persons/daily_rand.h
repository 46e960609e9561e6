// A draw that stays the same all day: the shared generator seeded with the
// date, then put back as it was.
#pragma once

// 0..n-1; 0 for n below 2.
int DailyRand(int n);
