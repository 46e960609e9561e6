// The music of the protagonist's home. The career tracks come with the
// game shell's music rules; until then every home plays the wanderer's track.
#pragma once

constexpr int BGM_WANDERER = 3;

inline int GetProtagonistBgmTrack() { return BGM_WANDERER; }
