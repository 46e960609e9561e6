// Movie playback over the frame window's picture, for both backends: frames
// decoded a little ahead and shown when they fall due on the backend's clock,
// the sound (where the backend has an output) queued as it is read.
#include "platform/common/movie_audio.h"
#include "platform/common/movie_decoder.h"
#include "platform/platform.h"

#include <algorithm>
#include <deque>

namespace plat {

struct Movie {
    MovieDecoder decoder;
    std::string path;
    Rect full;   // where the frames go, at their converted size
    Rect where;  // the part of it on the page
    bool started = false;
    bool audio = false;
    bool paused = false;
    bool ended = false;  // the decoder has given its last frame
    bool failed = false;
    uint32_t startTick = 0;  // the clock at the clip's time 0, moved on by pauses
    uint32_t pausedTick = 0;
    uint32_t lastTime = 0;  // time of the frame shown last
    struct Frame {
        uint32_t timeMs;
        std::vector<uint16_t> pixels;
    };
    std::deque<Frame> ahead;
    std::vector<uint16_t> page;  // a page that holds the shown frame in its place
    bool shown = false;
};

namespace {

// Frames decoded ahead of their time: enough that the sound read with them
// runs ahead of the mixer.
constexpr size_t kFramesAhead = 4;

void Fill(Movie* m) {
    while (!m->ended && !m->failed && m->ahead.size() < kFramesAhead) {
        Movie::Frame f;
        switch (m->decoder.NextFrame(f.pixels, f.timeMs)) {
        case MovieDecoder::Result::Frame: m->ahead.push_back(std::move(f)); break;
        case MovieDecoder::Result::End: m->ended = true; break;
        case MovieDecoder::Result::Error: m->failed = true; break;
        }
    }
}

void Show(Movie* m) {
    if (!m->shown) return;
    Present(m->page.data(), kPageWidth, m->where);
}

uint32_t Elapsed(const Movie* m) { return (m->paused ? m->pausedTick : GetTicks()) - m->startTick; }

}  // namespace

Movie* OpenMovie(const std::string& path, MovieInfo* info) {
    auto* m = new Movie;
    if (!m->decoder.Open(path)) {
        delete m;
        return nullptr;
    }
    m->path = path;
    if (info) *info = MovieInfo{m->decoder.Width(), m->decoder.Height(), m->decoder.LengthMs()};
    return m;
}

bool StartMovie(Movie* m, const Rect& where) {
    if (!m || m->started) return false;
    // Only the part on the page is drawn; the frames keep the size asked for.
    Rect r{std::max(where.left, 0), std::max(where.top, 0), std::min(where.right, kPageWidth),
           std::min(where.bottom, kPageHeight)};
    if (r.right <= r.left || r.bottom <= r.top) return false;
    m->full = where;
    m->decoder.SetOutputSize(where.right - where.left, where.bottom - where.top);
    int rate = 0, channels = 0;
    if (movie_audio::Open(rate, channels)) {
        m->audio = m->decoder.EnableAudio(rate, channels, [](const int16_t* s, size_t n) { movie_audio::Push(s, n); });
        if (!m->audio) movie_audio::Close();
    }
    m->page.assign(static_cast<size_t>(kPageWidth) * kPageHeight, 0);
    m->where = r;
    m->started = true;
    m->startTick = GetTicks();
    m->ahead.clear();
    // Decoding may take a moment: the clock starts with the first frame at hand.
    Fill(m);
    m->startTick = GetTicks();
    return true;
}

MovieState UpdateMovie(Movie* m) {
    if (!m || !m->started) return MovieState::Failed;
    if (m->paused) return MovieState::Playing;
    const uint32_t now = Elapsed(m);
    bool due = false;
    Movie::Frame frame;
    while (!m->ahead.empty() && m->ahead.front().timeMs <= now) {
        frame = std::move(m->ahead.front());
        m->ahead.pop_front();
        due = true;
        Fill(m);
    }
    if (due) {
        m->lastTime = frame.timeMs;
        m->shown = true;
        const int fw = m->full.right - m->full.left;
        const int dx = m->where.left - m->full.left;
        for (int y = m->where.top; y < m->where.bottom; ++y)
            std::copy_n(frame.pixels.begin() + static_cast<ptrdiff_t>(y - m->full.top) * fw + dx,
                        m->where.right - m->where.left,
                        m->page.begin() + static_cast<ptrdiff_t>(y) * kPageWidth + m->where.left);
        Show(m);
    }
    Fill(m);
    if (m->failed && m->ahead.empty()) return MovieState::Failed;
    // The last frame stays on for its own time.
    if (m->ended && m->ahead.empty() && now >= m->lastTime + m->decoder.FrameMs()) return MovieState::Ended;
    return MovieState::Playing;
}

void PauseMovie(Movie* m, bool pause) {
    if (!m || !m->started || m->paused == pause) return;
    if (pause) m->pausedTick = GetTicks();
    else m->startTick += GetTicks() - m->pausedTick;
    m->paused = pause;
    if (m->audio) movie_audio::Pause(pause);
}

void RepaintMovie(Movie* m) {
    if (m && m->started) Show(m);
}

void CloseMovie(Movie* m) {
    if (!m) return;
    if (m->audio) movie_audio::Close();
    delete m;
}

std::string DiscDir() {
    const std::string dir = ResolvePath(ExecutableDir(), "DISC");
    return IsDirectory(dir) ? dir : std::string();
}

}  // namespace plat
