// The SDL cursors: each frame of a decoded cursor file becomes a colour
// cursor (SDL_CreateColorCursor); an animated one steps its frames from the
// event pump. The system arrow is SDL's own.
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <map>

namespace plat {
namespace {

// The two vectors run in parallel: `durations[i]` is how many milliseconds `frames[i]` stays up.
// There is no destructor, so a copy shares the SDL pointers and `Free` must release them once.
struct SdlCursor {
    std::vector<SDL_Cursor*> frames;
    std::vector<uint32_t> durations;
    bool system = false;
};

// Handles count up from 1, so 0 in `arrow` or `shown` means none. `frame` indexes the frames of
// the cursor in `shown`.
struct CursorState {
    std::map<CursorHandle, SdlCursor> cursors;
    CursorHandle next = 1;
    CursorHandle arrow = 0;
    CursorHandle shown = 0;
    size_t frame = 0;
    uint32_t frameShownAt = 0;
};

CursorState& C() {
    static CursorState c;
    return c;
}

SDL_Cursor* MakeFrame(const CursorFrame& f) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, f.width, f.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    // Copies row by row because the surface's pitch may be larger than width * 4.
    for (int y = 0; y < f.height; ++y)
        SDL_memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                   f.rgba.data() + static_cast<size_t>(y) * f.width * 4, static_cast<size_t>(f.width) * 4);
    SDL_UnlockSurface(s);
    SDL_Cursor* cursor = SDL_CreateColorCursor(s, f.hotX, f.hotY);
    SDL_FreeSurface(s);
    return cursor;
}

void Free(SdlCursor& c) {
    for (SDL_Cursor* f : c.frames) SDL_FreeCursor(f);
    c.frames.clear();
}

}  // namespace

CursorHandle CreateCursor(const CursorImage& image, const std::string&) {
    if (image.frames.empty()) return 0;
    SdlCursor c;
    for (const CursorFrame& f : image.frames) {
        // A 32x32 frame must hold exactly 4096 bytes, or the row copy could read past its end. One
        // bad frame fails the whole cursor, and the frames already made are freed.
        SDL_Cursor* frame = f.rgba.size() == static_cast<size_t>(f.width) * f.height * 4 ? MakeFrame(f) : nullptr;
        if (!frame) {
            Free(c);
            return 0;
        }
        c.frames.push_back(frame);
        c.durations.push_back(f.durationMs ? f.durationMs : 1);
    }
    CursorState& s = C();
    s.cursors[s.next] = c;
    return s.next++;
}

CursorHandle SystemArrowCursor() {
    CursorState& s = C();
    if (s.arrow) return s.arrow;
    SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (!arrow) return 0;
    SdlCursor c;
    c.frames.push_back(arrow);
    c.durations.push_back(1);
    c.system = true;
    s.cursors[s.next] = c;
    s.arrow = s.next++;
    return s.arrow;
}

void ShowCursor(CursorHandle cursor) {
    CursorState& s = C();
    auto it = s.cursors.find(cursor);
    if (it == s.cursors.end()) return;
    // Showing the same cursor again keeps its current frame, so repeated calls don't restart an
    // animation.
    if (cursor != s.shown) {
        s.shown = cursor;
        s.frame = 0;
        s.frameShownAt = SDL_GetTicks();
    }
    SDL_SetCursor(it->second.frames[s.frame]);
}

void DestroyCursor(CursorHandle cursor) {
    CursorState& s = C();
    auto it = s.cursors.find(cursor);
    if (it == s.cursors.end()) return;
    // Clearing `shown` before the frames go leaves `StepCursorAnimation` nothing to step.
    if (cursor == s.shown) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        s.shown = 0;
    }
    if (cursor == s.arrow) s.arrow = 0;
    Free(it->second);
    s.cursors.erase(it);
}

namespace sdl {

void StepCursorAnimation() {
    CursorState& s = C();
    auto it = s.cursors.find(s.shown);
    if (it == s.cursors.end() || it->second.frames.size() < 2) return;
    const uint32_t now = SDL_GetTicks();
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    if (now - s.frameShownAt < it->second.durations[s.frame]) return;
    // Moves one frame per call however late it comes; three frames run 0, 1, 2, 0.
    s.frame = (s.frame + 1) % it->second.frames.size();
    s.frameShownAt = now;
    SDL_SetCursor(it->second.frames[s.frame]);
}

void DestroyAllCursors() {
    CursorState& s = C();
    SDL_SetCursor(SDL_GetDefaultCursor());
    for (auto& [handle, c] : s.cursors) Free(c);
    // Numbering restarts at 1, so handles from before must not be used afterwards.
    s = CursorState{};
}

}  // namespace sdl
}  // namespace plat
