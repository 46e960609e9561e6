// The game's sounds, made by the kit: sound effects synthesised from tones,
// noise and envelopes (PCM WAV), and music composed as notes in a pentatonic
// scale, rendered through a General MIDI sound font and kept as Ogg Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The TimGM6mb sound font of Debian's timgm6mb-soundfont.
extern const char* const kDefaultSoundFont;

// Sound effect `id` (0..190) as a WAV file: 0 is a short silent loop, the
// interface's yes, no, click and refusal sounds are chimes and ticks, the
// others tones, sweeps, drums and noises chosen by the id.
std::vector<uint8_t> MakeEffectWav(int id);

// Music track `number` (0..32) as interleaved 16-bit stereo samples at
// `rate`: a loop of a few bars whose last note's ring folds back into its
// start, so that it repeats without a seam. Empty when the sound font cannot
// be read (the reason in `error`).
std::vector<int16_t> RenderMusic(int number, int rate, const std::string& soundFont, std::string* error);

// Ogg Vorbis of interleaved 16-bit samples; empty on failure.
std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& samples, int rate, int channels, float quality);

}  // namespace kit
