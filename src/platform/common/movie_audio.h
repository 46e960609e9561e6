// Where a movie's sound goes: each backend gives its own output (the real one
// through the mixer, the headless one none, so its movies play silent).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::movie_audio {

// Opens the output for a movie's sound: its rate and channel count for 16-bit
// samples. False when there is none; the movie then plays silent.
bool Open(int& rate, int& channels);
// Queues samples (interleaved, `frames` sample frames).
void Push(const int16_t* samples, size_t frames);
void Pause(bool pause);
void Close();

}  // namespace plat::movie_audio
