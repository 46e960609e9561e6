// The headless backend plays movies silent: there is no output for their sound.
#include "platform/common/movie_audio.h"

namespace plat::movie_audio {

bool Open(int&, int&) { return false; }
void Push(const int16_t*, size_t) {}
void Pause(bool) {}
void Close() {}

}  // namespace plat::movie_audio
