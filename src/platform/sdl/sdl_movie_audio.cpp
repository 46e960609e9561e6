// A movie's sound on the real backend: the mixer's music hook plays the samples
// queued by the decoder (the music stream is stopped while a movie plays).
#include "platform/common/movie_audio.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace plat::movie_audio {

namespace {

struct Queue {
    std::mutex lock;  // the mixer's thread takes the samples
    std::deque<int16_t> samples;
    bool paused = false;
    bool hooked = false;
};

Queue& Q() {
    static Queue q;
    return q;
}

// Runs on the mixer's thread.
void Feed(void*, Uint8* stream, int len) {
    Queue& q = Q();
    std::lock_guard<std::mutex> guard(q.lock);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const size_t want = static_cast<size_t>(len) / 2;
    size_t n = q.paused ? 0 : std::min(want, q.samples.size());
    std::copy_n(q.samples.begin(), n, out);
    q.samples.erase(q.samples.begin(), q.samples.begin() + static_cast<ptrdiff_t>(n));
    std::memset(out + n, 0, (want - n) * 2);
}

}  // namespace

bool Open(int& rate, int& channels) {
    Uint16 format = 0;
    if (!sdl::WakeAudio() || !sdl::AudioSpec(rate, format, channels)) return false;
    if (format != AUDIO_S16SYS || channels < 1 || channels > 2) return false;
    {
        std::lock_guard<std::mutex> guard(Q().lock);
        Q().samples.clear();
        Q().paused = false;
    }
    Mix_HookMusic(Feed, nullptr);
    Q().hooked = true;
    return true;
}

void Push(const int16_t* samples, size_t frames) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Q().hooked || !sdl::AudioSpec(rate, format, channels)) return;
    std::lock_guard<std::mutex> guard(Q().lock);
    Q().samples.insert(Q().samples.end(), samples, samples + frames * static_cast<size_t>(channels));
}

void Pause(bool pause) {
    std::lock_guard<std::mutex> guard(Q().lock);
    Q().paused = pause;
}

void Close() {
    if (!Q().hooked) return;
    Mix_HookMusic(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> guard(Q().lock);
        Q().samples.clear();
    }
    Q().hooked = false;
}

}  // namespace plat::movie_audio

namespace plat::sdl {

bool IsMovieSoundOpen() { return movie_audio::Q().hooked; }

}  // namespace plat::sdl
