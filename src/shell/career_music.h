// The music of the protagonist's career: his side's kind and rank choose the
// track that plays at home, in the place views and the facility scenes.
#pragma once

// The wanderer's track, for a protagonist without a side.
constexpr int BGM_WANDERER = 3;
// The track of a wanderer who holds one of the four first titles.
constexpr int BGM_RENOWNED_WANDERER = 32;

// The track for the protagonist's career; the place he stands in may choose
// its own (the imperial capital, the far islands).
int GetProtagonistBgmTrack();
