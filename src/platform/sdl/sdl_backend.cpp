// The SDL2 backend: the frame window and its picture, input, the clock, window
// timers and message boxes.
#include "platform/sdl/sdl_backend.h"

#include "platform/common/event_queue.h"
#include "platform/common/drawn_box.h"
#include "platform/common/single_instance.h"
#include "platform/common/window_timers.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/sdl_pixels.h"

#include <SDL.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <strings.h>

namespace plat {

namespace {

struct State {
    bool started = false;
    SDL_Window* window = nullptr;
    // With a renderer on the graphics card the page is a streaming texture
    // that the renderer scales; without one (renderer null) the backend
    // draws the page into the window's own surface and sends the window
    // system only the rectangles that changed.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool widen = false;       // the texture is 32-bit; Present widens the page itself
    sdl::Rgb32Layout layout;  // the texture's channels when `widen` is set
    // The window surface's path: the page widened to 32 bits (in the
    // surface's format when it has one byte a channel, else ARGB8888 and
    // converted per rectangle), where it lies in the window, and the window
    // rectangles drawn since the last present.
    std::vector<uint32_t> wide;
    uint32_t wideFormat = SDL_PIXELFORMAT_ARGB8888;
    int surfaceW = 0, surfaceH = 0;  // the size the surface was last drawn at whole
    sdl::PageView view{0, 0, kPageWidth, kPageHeight};
    std::vector<SDL_Rect> drawn;
    std::vector<uint32_t> scratch;  // a scaled rectangle before its conversion
    bool changed = false;           // the page changed since the last present
    bool fullScreen = false;
    std::string titleUtf8 = "Orvane Tessaly";
    std::deque<Event> ready;  // translated events not yet taken
    WindowTimers timers;
    std::vector<uint32_t> dueTimers;
    int32_t mouseX = -1, mouseY = -1;
    bool leftHeld = false, rightHeld = false;  // buttons down in our window
    bool pollIdle = true;                      // an empty poll idles up to 1 ms
    uint64_t lastPump = UINT64_MAX;            // when the window system was last read
    std::vector<uint16_t> shown;               // the page as the window shows it (for drawn boxes)
    bool textInput = false;                    // the input method is on
    bool composing = false;                    // it holds a composition: it takes the keys
};

// The SDL event that a second start's request to come forward becomes; 0
// while SDL is not started. Written by the start-up, read by the listener.
std::atomic<uint32_t> g_raiseEvent{0};

State& S() {
    static State s;
    return s;
}

bool OurWindow(uint32_t windowId) { return S().window && SDL_GetWindowID(S().window) == windowId; }

// ------------------------------------------------------ the window surface

// The window's surface (made anew by SDL after the window changed size), or null.
SDL_Surface* WindowSurface() { return S().window ? SDL_GetWindowSurface(S().window) : nullptr; }

// Draws the part `a` of the scaled page into the surface and notes it for the
// next present.
void DrawScaled(SDL_Surface* surface, const sdl::Area& a) {
    State& s = S();
    if (a.w <= 0 || a.h <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* at = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(s.view.y + a.y) * surface->pitch +
               static_cast<ptrdiff_t>(s.view.x + a.x) * surface->format->BytesPerPixel;
    if (surface->format->format == s.wideFormat) {
        sdl::ScaleLinear(s.wide.data(), kPageWidth, kPageHeight, reinterpret_cast<uint32_t*>(at), surface->pitch / 4,
                         s.view.w, s.view.h, a);
    } else {
        s.scratch.resize(static_cast<size_t>(a.w) * a.h);
        sdl::ScaleLinear(s.wide.data(), kPageWidth, kPageHeight, s.scratch.data(), a.w, s.view.w, s.view.h, a);
        SDL_ConvertPixels(a.w, a.h, s.wideFormat, s.scratch.data(), a.w * 4, surface->format->format, at,
                          surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect r{s.view.x + a.x, s.view.y + a.y, a.w, a.h};
    // Many presents before a pump (a dissolve shows 75 blocks at once) are
    // sent one by one; beyond that, as the rectangle around them all.
    if (s.drawn.size() >= 256) {
        SDL_Rect all = s.drawn[0];
        for (const SDL_Rect& d : s.drawn) SDL_UnionRect(&all, &d, &all);
        s.drawn.assign(1, all);
    }
    s.drawn.push_back(r);
}

// Draws the whole page into the surface, scaled to the window with the
// aspect kept, on black bars, and shows it.
void RedrawSurface() {
    State& s = S();
    SDL_Surface* surface = WindowSurface();
    if (!surface) return;
    s.view = sdl::FitPage(kPageWidth, kPageHeight, surface->w, surface->h);
    s.surfaceW = surface->w;
    s.surfaceH = surface->h;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    DrawScaled(surface, sdl::Area{0, 0, s.view.w, s.view.h});
    s.drawn.clear();
    SDL_UpdateWindowSurface(s.window);
    s.changed = false;
}

// Draws the rectangle of the page into the surface; a surface of another
// size than the last whole drawing is drawn whole at the next present.
void DrawPageRect(const SDL_Rect& r) {
    State& s = S();
    SDL_Surface* surface = WindowSurface();
    if (!surface) return;
    if (surface->w != s.surfaceW || surface->h != s.surfaceH) {
        s.surfaceW = s.surfaceH = -1;
        return;
    }
    DrawScaled(surface, sdl::ScaledArea(sdl::Area{r.x, r.y, r.w, r.h}, kPageWidth, kPageHeight, s.view.w, s.view.h));
}

// Shows the whole picture: the texture, scaled to the window with the aspect
// kept (the renderer's logical size), on black bars; or the page drawn into
// the window surface.
void Redraw() {
    State& s = S();
    s.changed = false;
    if (!s.renderer) {
        if (s.window && !s.wide.empty()) RedrawSurface();
        return;
    }
    if (!s.texture) return;
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

// Shows what changed since the last present, once for all the presents in
// between: the game's loops draw and present several times in one pass
// (each moved sprite ends an update of its own) and show it at the pass's
// pump or wait. On the surface only the rectangles drawn go to the window.
void PresentChanges() {
    State& s = S();
    if (!s.changed) return;
    s.changed = false;
    if (s.renderer) {
        Redraw();
        return;
    }
    if (s.surfaceW < 0) {
        RedrawSurface();
        return;
    }
    if (!s.drawn.empty() && s.window)
        SDL_UpdateWindowSurfaceRects(s.window, s.drawn.data(), static_cast<int>(s.drawn.size()));
    s.drawn.clear();
}

// The texture's pixel format. RGB555 when the renderer samples it as it is.
// Otherwise a 32-bit format the renderer takes natively, into which Present
// widens the dirty rectangle itself: SDL would convert a streaming RGB555
// texture on every update, several times slower. A renderer on the graphics
// card gets the bytes in R, G, B, A order when it takes them, the order
// OpenGL stores without reordering (Mesa's software rasteriser reorders any
// other on every upload). The software renderer lists RGB555 too, but then
// converts the whole texture to the window's format on every copy, so it
// gets the window's format when it takes that.
uint32_t ChooseTextureFormat(sdl::Rgb32Layout& layout, bool& widen) {
    State& s = S();
    widen = false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(s.renderer, &info) != 0) return SDL_PIXELFORMAT_RGB555;
    const uint32_t* formats = info.texture_formats;
    const uint32_t* end = formats + info.num_texture_formats;
    auto listed = [&](uint32_t f) { return std::find(formats, end, f) != end; };
    bool accelerated = info.flags & SDL_RENDERER_ACCELERATED;
    if (accelerated && listed(SDL_PIXELFORMAT_RGB555)) return SDL_PIXELFORMAT_RGB555;
    uint32_t preferred =
        accelerated ? static_cast<uint32_t>(SDL_PIXELFORMAT_RGBA32) : SDL_GetWindowPixelFormat(s.window);
    if (listed(preferred) && sdl::Rgb32LayoutOf(preferred, layout)) {
        widen = true;
        return preferred;
    }
    for (const uint32_t* f = formats; f != end; ++f)
        if (sdl::Rgb32LayoutOf(*f, layout)) {
            widen = true;
            return *f;
        }
    return SDL_PIXELFORMAT_RGB555;
}

// Puts the rectangle `r` (within the page) of a page into the texture, or
// draws it into the window surface.
void UploadRect(const uint16_t* page, int pitchPixels, const SDL_Rect& r) {
    State& s = S();
    const uint16_t* src = page + static_cast<size_t>(r.y) * pitchPixels + r.x;
    s.shown.resize(static_cast<size_t>(kPageWidth) * kPageHeight);
    for (int y = 0; y < r.h; ++y)
        std::copy_n(src + static_cast<size_t>(y) * pitchPixels, r.w,
                    s.shown.begin() + static_cast<ptrdiff_t>(r.y + y) * kPageWidth + r.x);
    s.changed = true;
    if (!s.renderer) {
        sdl::WidenRgb555(src, pitchPixels, s.wide.data() + static_cast<ptrdiff_t>(r.y) * kPageWidth + r.x,
                         kPageWidth * 4, r.w, r.h, s.layout);
        DrawPageRect(r);
        return;
    }
    if (!s.widen) {
        SDL_UpdateTexture(s.texture, &r, src, pitchPixels * 2);
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(s.texture, &r, &pixels, &pitch) != 0) return;
    sdl::WidenRgb555(src, pitchPixels, pixels, pitch, r.w, r.h, s.layout);
    SDL_UnlockTexture(s.texture);
}

uint32_t TextureFormatOf(SDL_Texture* texture) {
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    if (texture) SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    return format;
}

// The window surface's path: the page kept in the surface's format when it
// has one byte a channel (scaling and copying then convert nothing), black
// until the first present.
bool SetUpSurface() {
    State& s = S();
    SDL_Surface* surface = WindowSurface();
    if (!surface) return false;
    s.wideFormat = surface->format->format;
    if (!sdl::Rgb32LayoutOf(s.wideFormat, s.layout)) {
        s.wideFormat = SDL_PIXELFORMAT_ARGB8888;
        sdl::Rgb32LayoutOf(s.wideFormat, s.layout);
    }
    s.wide.assign(static_cast<size_t>(kPageWidth) * kPageHeight, s.layout.fill);
    s.shown.assign(static_cast<size_t>(kPageWidth) * kPageHeight, 0);
    s.drawn.clear();
    RedrawSurface();
    return true;
}

bool CreateTexture() {
    State& s = S();
    if (s.texture) SDL_DestroyTexture(s.texture);
    uint32_t format = ChooseTextureFormat(s.layout, s.widen);
    s.texture = SDL_CreateTexture(s.renderer, format, SDL_TEXTUREACCESS_STREAMING, kPageWidth, kPageHeight);
    if (!s.texture) return false;
    // The page is opaque; an alpha byte must not make the copy blend.
    SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
    std::vector<uint16_t> black(static_cast<size_t>(kPageWidth) * kPageHeight, 0);
    UploadRect(black.data(), kPageWidth, SDL_Rect{0, 0, kPageWidth, kPageHeight});
    return true;
}

// Mouse events arrive in page coordinates already when a renderer draws (its
// logical size maps them); on the window surface the backend maps them
// itself. Anything off the picture, on the bars or outside the window, is
// -1, -1. (SDL rounds toward zero, so when a renderer scales the picture up,
// a window pixel less than one page pixel left of or above the picture still
// counts as column or row 0.)
void SetMouse(int x, int y) {
    State& s = S();
    if (!s.renderer && s.window && s.view.w > 0 && s.view.h > 0) {
        const int64_t px = int64_t(x - s.view.x) * kPageWidth, py = int64_t(y - s.view.y) * kPageHeight;
        x = px < 0 ? -1 : static_cast<int>(px / s.view.w);
        y = py < 0 ? -1 : static_cast<int>(py / s.view.h);
    }
    bool inside = s.window && x >= 0 && y >= 0 && x < kPageWidth && y < kPageHeight;
    s.mouseX = inside ? x : -1;
    s.mouseY = inside ? y : -1;
}

void PostMouse(EventKind kind) {
    Event ev;
    ev.kind = kind;
    ev.x = S().mouseX;
    ev.y = S().mouseY;
    ev.mods = sdl::ModBits(static_cast<uint16_t>(SDL_GetModState()));
    S().ready.push_back(ev);
}

void PostSimple(EventKind kind, bool active = false) {
    Event ev;
    ev.kind = kind;
    ev.active = active;
    S().ready.push_back(ev);
}

void TranslateWindowEvent(const SDL_WindowEvent& w) {
    if (!OurWindow(w.windowID)) return;
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: PostSimple(EventKind::Close); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: PostSimple(EventKind::Activate, true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A button held when the focus goes is released for the game.
        if (S().leftHeld) PostMouse(EventKind::LButtonUp);
        if (S().rightHeld) PostMouse(EventKind::RButtonUp);
        S().leftHeld = S().rightHeld = false;
        SDL_CaptureMouse(SDL_FALSE);
        PostSimple(EventKind::Activate, false);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The texture still holds the whole page, so the window is right at
        // once; the game hears of it as Windows would tell it.
        Redraw();
        PostSimple(EventKind::Paint);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: Redraw(); break;
    case SDL_WINDOWEVENT_LEAVE:
        if (S().mouseX != -1 || S().mouseY != -1) {
            SetMouse(-1, -1);
            PostMouse(EventKind::MouseMove);
        }
        break;
    default: break;
    }
}

void TranslateKey(const SDL_KeyboardEvent& k) {
    // Keys typed into a composition belong to the input method.
    if (S().composing) return;
    uint32_t vk = sdl::VirtualKey(k.keysym.sym, k.keysym.scancode, k.keysym.mod);
    if (vk == 0) return;
    Event ev;
    ev.kind = k.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
    ev.vk = vk;
    ev.mods = sdl::ModBits(k.keysym.mod);
    S().ready.push_back(ev);
    if (k.type == SDL_KEYDOWN) {
        if (uint8_t ch = sdl::ControlChar(vk, k.keysym.mod)) {
            ev.kind = EventKind::Char;
            ev.ch = ch;
            S().ready.push_back(ev);
        }
    }
}

void TranslateText(const char* utf8) {
    S().composing = false;
    for (unsigned char c : Utf8ToBig5Typed(utf8)) {
        Event ev;
        ev.kind = EventKind::Char;
        ev.ch = c;
        ev.mods = sdl::ModBits(static_cast<uint16_t>(SDL_GetModState()));
        S().ready.push_back(ev);
    }
}

// The composition in Big5 with its cursor counted in Big5 bytes.
void TranslateEditing(const SDL_TextEditingEvent& e) {
    State& s = S();
    if (!s.textInput) return;
    Event ev;
    ev.kind = EventKind::Composition;
    const std::string big5 = Utf8ToBig5Typed(e.text);
    const size_t n = std::min(big5.size(), sizeof ev.text - 1);
    std::copy_n(big5.data(), n, ev.text);
    // The cursor stands after `start` characters of the UTF-8 text.
    std::string before;
    int chars = 0;
    for (const char* p = e.text; *p && chars < e.start; ++chars) {
        const auto lead = static_cast<unsigned char>(*p);
        const int len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        for (int i = 0; i < len && *p; ++i) before += *p++;
    }
    ev.cursor = static_cast<int32_t>(std::min(Utf8ToBig5Typed(before).size(), n));
    s.composing = n > 0;
    s.ready.push_back(ev);
}

void TranslateWheel(const SDL_MouseWheelEvent& w) {
    // Fine-grained wheels give fractions of a notch, as on Windows.
    float notches = w.preciseY;
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    auto delta = static_cast<int32_t>(std::lround(notches * 120.0f));
    if (delta == 0) return;
    Event ev;
    ev.kind = EventKind::Wheel;
    ev.x = S().mouseX;
    ev.y = S().mouseY;
    ev.wheel = delta;
    ev.mods = sdl::ModBits(static_cast<uint16_t>(SDL_GetModState()));
    S().ready.push_back(ev);
}

// A second start asked for the window: shown again if it was hidden,
// restored if minimised, and raised above the others.
void BringForward() {
    SDL_Window* w = S().window;
    if (!w) return;
    Uint32 flags = SDL_GetWindowFlags(w);
    if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_HIDDEN)) SDL_ShowWindow(w);
    if (flags & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w);
    SDL_RaiseWindow(w);
}

void Translate(const SDL_Event& e) {
    State& s = S();
    if (e.type != 0 && e.type == g_raiseEvent.load()) {
        BringForward();
        return;
    }
    switch (e.type) {
    case SDL_QUIT: PostSimple(EventKind::Close); break;  // the system asks the program to end
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (OurWindow(e.key.windowID)) TranslateKey(e.key);
        break;
    case SDL_TEXTINPUT:
        if (OurWindow(e.text.windowID)) TranslateText(e.text.text);
        break;
    case SDL_TEXTEDITING:
        if (OurWindow(e.edit.windowID)) TranslateEditing(e.edit);
        break;
    case SDL_MOUSEMOTION:
        if (!OurWindow(e.motion.windowID)) break;
        SetMouse(e.motion.x, e.motion.y);
        PostMouse(EventKind::MouseMove);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!OurWindow(e.button.windowID)) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        SetMouse(e.button.x, e.button.y);
        if (e.button.button == SDL_BUTTON_LEFT) {
            S().leftHeld = down;
            PostMouse(down ? EventKind::LButtonDown : EventKind::LButtonUp);
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            S().rightHeld = down;
            PostMouse(down ? EventKind::RButtonDown : EventKind::RButtonUp);
        }
        // While a button is held the mouse stays ours, so that a release
        // outside the window (the end of a drag) still reaches the game.
        SDL_CaptureMouse(S().leftHeld || S().rightHeld ? SDL_TRUE : SDL_FALSE);
        break;
    }
    case SDL_MOUSEWHEEL:
        if (OurWindow(e.wheel.windowID)) TranslateWheel(e.wheel);
        break;
    case SDL_RENDER_DEVICE_RESET:
        // The texture is gone with the device: start black and ask for the page.
        if (s.renderer && CreateTexture()) {
            Redraw();
            PostSimple(EventKind::Paint);
        }
        break;
    case SDL_RENDER_TARGETS_RESET: PostSimple(EventKind::Paint); break;
    default: break;
    }
}

void CollectTimers() {
    State& s = S();
    s.dueTimers.clear();
    s.timers.CollectDue(SDL_GetTicks64(), s.dueTimers);
    for (uint32_t id : s.dueTimers) {
        Event ev;
        ev.kind = EventKind::Timer;
        ev.timerId = id;
        s.ready.push_back(ev);
    }
}

void ApplyWindowedPlacement() {
    State& s = S();
    SDL_SetWindowSize(s.window, kPageWidth, kPageHeight);
    SDL_SetWindowPosition(s.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

}  // namespace

bool PollEvent(Event& out) {
    State& s = S();
    PresentChanges();
    sdl::StepCursorAnimation();
    if (s.ready.empty()) {
        CollectTimers();
        SDL_Event e;
        // While a wait blocks by itself (its blocking reads the window
        // system's connection), that connection is read at most once a
        // millisecond here: a wait's pass pumps several times in a row.
        const uint64_t now = SDL_GetTicks64();
        if (s.pollIdle || now != s.lastPump) {
            SDL_PumpEvents();
            s.lastPump = now;
        }
        while (s.ready.empty() && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Translate(e);
        if (s.ready.empty() && s.pollIdle) {
            // Nothing pending: idle for 1 ms, so loops that only pump do not
            // hold a core. (One pump and one plain sleep cost less than
            // SDL_WaitEventTimeout, which pumps twice; the next call pumps.)
            SDL_Delay(1);
            CollectTimers();
        }
    }
    while (!s.ready.empty()) {
        out = s.ready.front();
        s.ready.pop_front();
        if (out.kind == EventKind::Timer && !s.timers.TakeTick(out.timerId)) continue;  // killed meanwhile
        out.time = GetTicks();
        return true;
    }
    return false;
}

bool TakeCharEvent(Event& out) {
    State& s = S();
    PresentChanges();
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Translate(e);
    return TakeFirstChar(s.ready, out);
}

void StartTextInput() {
    State& s = S();
    s.textInput = true;
    s.composing = false;
    SDL_StartTextInput();
}

void StopTextInput() {
    State& s = S();
    s.textInput = false;
    s.composing = false;
    SDL_StopTextInput();
}

bool IsTextInputActive() { return S().textInput; }

void SetTextInputRect(const Rect& rect) {
    State& s = S();
    SDL_Rect r{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    if (s.renderer) {
        // Page coordinates through the picture's scaling to the window's.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        SDL_RenderLogicalToWindow(s.renderer, static_cast<float>(rect.left), static_cast<float>(rect.top), &x0, &y0);
        SDL_RenderLogicalToWindow(s.renderer, static_cast<float>(rect.right), static_cast<float>(rect.bottom), &x1,
                                  &y1);
        r = SDL_Rect{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    } else if (s.window && s.view.w > 0) {
        auto sx = [&](int x) { return s.view.x + static_cast<int>(int64_t(x) * s.view.w / kPageWidth); };
        auto sy = [&](int y) { return s.view.y + static_cast<int>(int64_t(y) * s.view.h / kPageHeight); };
        r = SDL_Rect{sx(rect.left), sy(rect.top), std::max(1, sx(rect.right) - sx(rect.left)),
                     std::max(1, sy(rect.bottom) - sy(rect.top))};
    }
    SDL_SetTextInputRect(&r);
}

bool SetPollIdle(bool idle) {
    bool was = S().pollIdle;
    S().pollIdle = idle;
    return was;
}

void WaitForEvent(uint32_t maxMs) {
    State& s = S();
    PresentChanges();
    if (!s.ready.empty()) return;
    CollectTimers();
    if (!s.ready.empty()) return;
    const uint64_t now = SDL_GetTicks64();
    uint64_t until = maxMs == kWaitForever ? UINT64_MAX : now + maxMs;
    uint64_t due = 0;
    if (s.timers.NextDue(due)) until = std::min(until, due);
    // Wake in time to let a quiet audio device rest.
    const uint32_t toRest = sdl::RestAudioWhenQuiet(now);
    if (toRest != UINT32_MAX) until = std::min(until, now + toRest);
    if (until <= now) return;
    // Blocks in the window system's connection until input comes or the time
    // is up; the event stays queued for the next poll.
    const uint64_t span = until - now;
    SDL_WaitEventTimeout(nullptr, span > INT_MAX ? INT_MAX : static_cast<int>(span));
}

uint32_t GetTicks() { return SDL_GetTicks(); }

void Sleep(uint32_t ms) {
    PresentChanges();
    SDL_Delay(ms);
}

void SetTimer(uint32_t id, uint32_t periodMs) { S().timers.Set(id, periodMs, SDL_GetTicks64()); }

void KillTimer(uint32_t id) { S().timers.Kill(id); }

ScreenMetrics GetScreenMetrics() {
    State& s = S();
    int display = s.window ? SDL_GetWindowDisplayIndex(s.window) : 0;
    if (display < 0) display = 0;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return {};
    return ScreenMetrics{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))};
}

namespace {

// OpenGL drawn by the processor: with one of these a renderer costs a core's
// worth of render threads for what the window surface does for next to nothing.
bool IsSoftwareRasteriser(const std::string& name) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "swr", "software"})
        if (strcasestr(name.c_str(), soft)) return true;
    return false;
}

// Whether a renderer draws on a graphics card. SDL counts any OpenGL as
// accelerated, a software rasteriser too.
bool DrawnByCard(const SDL_RendererInfo& info, const std::string& gl) {
    return (info.flags & SDL_RENDERER_ACCELERATED) && info.name && std::strcmp(info.name, "software") != 0 &&
           !IsSoftwareRasteriser(gl);
}

// Whether a graphics card might draw for the window: no variable asks OpenGL
// for software, and (for the window systems of Linux) some device of the
// kernel's graphics layer can be opened. Asking a renderer costs loading the
// whole OpenGL stack, which is not done where it cannot be a card.
bool MayHaveGraphicsCard() {
    if (const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE"); v && *v && std::strcmp(v, "0") != 0) return false;
    if (const char* v = std::getenv("GALLIUM_DRIVER"); v && IsSoftwareRasteriser(v)) return false;
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || (std::strcmp(video, "x11") != 0 && std::strcmp(video, "wayland") != 0)) return true;
    // NVIDIA's own driver may leave the kernel's graphics layer out.
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
    DIR* dir = opendir("/dev/dri");
    if (!dir) return false;
    bool any = false;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if ((name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) &&
            access(("/dev/dri/" + name).c_str(), R_OK | W_OK) == 0) {
            any = true;
            break;
        }
    }
    closedir(dir);
    return any;
}

// The name OpenGL gives its renderer (the card, or the software rasteriser),
// when the renderer just made draws through OpenGL.
std::string GlRendererName() {
    using GetString = const unsigned char* (*)(unsigned);
    if (!SDL_GL_GetCurrentContext()) return {};
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(0x1F01) : nullptr;  // GL_RENDERER
    return name ? reinterpret_cast<const char*>(name) : "";
}

SDL_Window* MakeWindow() {
    // Made windowed and switched once shown: a window made full screen before it
    // is shown stays at its size where no window manager takes the request.
    return SDL_CreateWindow(S().titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kPageWidth,
                            kPageHeight, SDL_WINDOW_SHOWN);
}

// Chooses how the window is drawn. A renderer named by SDL_RENDER_DRIVER is
// used as asked ("software" asks for the window surface). Otherwise a
// renderer is kept only when a graphics card draws it; OpenGL drawn by a
// software rasteriser gives way to the window surface. `gl` is what OpenGL
// called its renderer, when one was asked.
void ChoosePresenting(std::string& gl) {
    State& s = S();
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool asked = wanted && *wanted;
    if (asked ? strcasecmp(wanted, "software") == 0 : !MayHaveGraphicsCard()) return;
    s.renderer = SDL_CreateRenderer(s.window, -1, 0);
    SDL_RendererInfo info{};
    if (!s.renderer || SDL_GetRendererInfo(s.renderer, &info) != 0) {
        if (s.renderer) SDL_DestroyRenderer(s.renderer);
        s.renderer = nullptr;
        return;
    }
    if (info.name && std::strncmp(info.name, "opengl", 6) == 0) gl = GlRendererName();
    if (DrawnByCard(info, gl) || asked) return;
    // A window that had an OpenGL renderer is made again for the surface.
    SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
    SDL_DestroyWindow(s.window);
    s.window = MakeWindow();
}

// One line for the support log: how the window is drawn.
void ReportPresenting(const std::string& gl) {
    State& s = S();
    std::string line = "display: ";
    if (s.renderer) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(s.renderer, &info);
        line += std::string("renderer ") + (info.name ? info.name : "?") +
                (DrawnByCard(info, gl) ? ", accelerated" : ", not accelerated");
        if (!gl.empty()) line += ", OpenGL " + gl;
        line += std::string(", texture ") + SDL_GetPixelFormatName(TextureFormatOf(s.texture));
    } else {
        const char* video = SDL_GetCurrentVideoDriver();
        line += std::string("window surface of ") + (video ? video : "?") + ", not accelerated, pixels " +
                SDL_GetPixelFormatName(SDL_GetWindowPixelFormat(s.window));
        if (!gl.empty()) line += ", OpenGL " + gl + " passed over";
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    line += ", window " + std::to_string(w) + "x" + std::to_string(h) + ", page " + std::to_string(kPageWidth) + "x" +
            std::to_string(kPageHeight);
    DebugLog(line);
}

}  // namespace

bool CreateFrameWindow(bool fullScreen) {
    State& s = S();
    if (s.window) return SetFullScreen(fullScreen);
    s.window = MakeWindow();
    if (!s.window) {
        DebugLog(std::string("cannot create the frame window: ") + SDL_GetError());
        return false;
    }
    std::string gl;
    ChoosePresenting(gl);
    if (s.window && !s.renderer && !SetUpSurface()) {
        // A window system that gives no window surface: any renderer will do.
        DebugLog(std::string("no window surface: ") + SDL_GetError());
        s.wide.clear();
        s.renderer = SDL_CreateRenderer(s.window, -1, 0);
        if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
        if (!s.renderer) {
            DebugLog(std::string("cannot set up drawing in the frame window: ") + SDL_GetError());
            DestroyFrameWindow();
            return false;
        }
    }
    const bool ready =
        s.window &&
        (!s.renderer || (SDL_RenderSetLogicalSize(s.renderer, kPageWidth, kPageHeight) == 0 && CreateTexture()));
    if (!ready) {
        DebugLog(std::string("cannot set up drawing in the frame window: ") + SDL_GetError());
        DestroyFrameWindow();
        return false;
    }
    s.fullScreen = false;
    if (fullScreen && SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) s.fullScreen = true;
    Redraw();
    ReportPresenting(gl);
    return true;
}

void ShowFrameWindow() {
    State& s = S();
    if (!s.window) return;
    if (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(s.window);
    SDL_ShowWindow(s.window);
    SDL_RaiseWindow(s.window);
    Redraw();
}

void SetWindowTitle(const std::string& big5) {
    State& s = S();
    s.titleUtf8 = Big5ToUtf8(big5);
    if (s.window) SDL_SetWindowTitle(s.window, s.titleUtf8.c_str());
}

bool SetFullScreen(bool fullScreen) {
    State& s = S();
    if (!s.window) return false;
    if (SDL_SetWindowFullscreen(s.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        DebugLog(std::string("cannot change the full-screen state: ") + SDL_GetError());
        return false;
    }
    if (!fullScreen) ApplyWindowedPlacement();
    s.fullScreen = fullScreen;
    Redraw();
    return true;
}

bool IsFullScreen() { return S().window && S().fullScreen; }

bool HasFrameWindow() { return S().window != nullptr; }

void DestroyFrameWindow() {
    State& s = S();
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.renderer) SDL_DestroyRenderer(s.renderer);
    if (s.window) SDL_DestroyWindow(s.window);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    s.wide.clear();
    s.drawn.clear();
    s.changed = false;
    s.fullScreen = false;
    s.mouseX = s.mouseY = -1;
}

namespace {

// Uploads the rectangle of the page, clipped, into the texture; false when
// nothing of it is left.
bool Upload(const uint16_t* page, int pitchPixels, const Rect& dirty) {
    State& s = S();
    if (!page || (s.renderer ? !s.texture : s.wide.empty())) return false;
    SDL_Rect r;
    r.x = std::max(dirty.left, 0);
    r.y = std::max(dirty.top, 0);
    r.w = std::min(dirty.right, kPageWidth) - r.x;
    r.h = std::min(dirty.bottom, kPageHeight) - r.y;
    if (r.w <= 0 || r.h <= 0) return false;
    UploadRect(page, pitchPixels, r);
    return true;
}

}  // namespace

// The window shows the change at the next pump, wait or sleep (PresentChanges).
void Present(const uint16_t* page, int pitchPixels, const Rect& dirty) { Upload(page, pitchPixels, dirty); }

void PresentRects(const uint16_t* page, int pitchPixels, const Rect* rects, int count) {
    for (int i = 0; i < count; ++i) Upload(page, pitchPixels, rects[i]);
}

namespace {

// The system's box, for the display checks before the window exists; -1 when
// it cannot be shown either.
int SystemMessageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon) {
    // The labels a Traditional Chinese system gives these buttons.
    SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, AnswerOk, "確定"}};
    // A Yes/No box has no Cancel: Esc is its No.
    SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, AnswerYes, "是"},
                                               {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, AnswerNo, "否"}};
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (icon) {
    case MsgIcon::Information:
    case MsgIcon::Question: flags |= SDL_MESSAGEBOX_INFORMATION; break;
    case MsgIcon::Exclamation: flags |= SDL_MESSAGEBOX_WARNING; break;
    case MsgIcon::Error: flags |= SDL_MESSAGEBOX_ERROR; break;
    case MsgIcon::None: break;
    }
    bool yesNo = buttons == MsgButtons::YesNo;
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = S().window;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesNoButtons : okButton;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        DebugLog("message box (could not be shown: " + std::string(SDL_GetError()) + ")");
        return -1;
    }
    if (!yesNo) return AnswerOk;
    return pressed == AnswerYes ? AnswerYes : AnswerNo;  // closing the box counts as No
}

}  // namespace

int MessageBox(const std::string& textBig5, const std::string& captionBig5, MsgButtons buttons, MsgIcon icon) {
    State& s = S();
    if (MessageBoxPainter* painter = RegisteredPainter(); painter && s.window) {
        s.shown.resize(static_cast<size_t>(kPageWidth) * kPageHeight);
        DrawnBox box;
        if (box.Open(*painter, s.shown.data(), textBig5, captionBig5, buttons, icon)) return RunDrawnBox(box);
    }
    std::string text = Big5ToUtf8(textBig5);
    std::string caption = Big5ToUtf8(captionBig5);
    int answer = SystemMessageBox(text, caption, buttons, icon);
    if (answer > 0) return answer;
    // Nowhere to ask: the box's text goes to the log and its default button answers.
    answer = buttons == MsgButtons::YesNo ? AnswerYes : AnswerOk;
    std::fprintf(stderr, "message box: %s | %s -> %s\n", caption.c_str(), text.c_str(),
                 answer == AnswerYes ? "yes" : "ok");
    return answer;
}

// ------------------------------------------------------------- instance

bool AcquireSingleInstance(const std::string& name) {
    return instance::Acquire(name, [] {
        // From the listener's thread: SDL queues the request for the game's thread.
        if (uint32_t type = g_raiseEvent.load()) {
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
        }
    });
}

void ReleaseSingleInstance() { instance::Release(); }

const char* BackendName() { return "sdl"; }

void LogGameEvent(const std::string& line) { DebugLog(line); }

bool GetStartupSeed(uint32_t&) { return false; }

namespace sdl {

bool Startup(std::string* error) {
    State& s = S();
    if (s.started) return true;
    // Closing the window is a close request to the game, not the end of SDL.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A signal ends the process as usual; it is no close request (which the
    // game answers with a question box).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A window surface is the window system's own memory (shared with the X
    // server), never a texture of a renderer that SDL would make behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The click that activates the window also counts, as it does on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // Off until a text field asks for it: outside one, keys stay keys.
    SDL_StopTextInput();
    if (uint32_t type = SDL_RegisterEvents(1); type != static_cast<uint32_t>(-1)) g_raiseEvent.store(type);
    s.started = true;
    return true;
}

void Shutdown() {
    State& s = S();
    if (!s.started) return;
    CloseAudioDevice();
    DestroyAllCursors();
    DestroyFrameWindow();
    SDL_StopTextInput();
    g_raiseEvent.store(0);
    SDL_Quit();
    s = State{};
}

SDL_Window* FrameWindow() { return S().window; }

uint32_t TextureFormat() {
    State& s = S();
    if (!s.renderer) return s.window && !s.wide.empty() ? s.wideFormat : static_cast<uint32_t>(SDL_PIXELFORMAT_UNKNOWN);
    return TextureFormatOf(s.texture);
}

bool UsesRenderer() { return S().renderer != nullptr; }

bool WindowPixelSize(int& width, int& height) {
    State& s = S();
    if (!s.renderer) {
        if (!s.window) return false;
        SDL_GetWindowSizeInPixels(s.window, &width, &height);
        return true;
    }
    return SDL_GetRendererOutputSize(s.renderer, &width, &height) == 0;
}

bool ReadBackPicture(std::vector<uint32_t>& argb, int& width, int& height) {
    State& s = S();
    if (!s.renderer) {
        // What the surface holds, where the page lies in it.
        PresentChanges();
        SDL_Surface* surface = WindowSurface();
        if (surface && !s.wide.empty() && (s.surfaceW != surface->w || s.surfaceH != surface->h)) RedrawSurface();
        if (!surface || s.wide.empty()) return false;
        width = s.view.w;
        height = s.view.h;
        argb.assign(static_cast<size_t>(width) * height, 0);
        const auto* at = static_cast<const uint8_t*>(surface->pixels) +
                         static_cast<ptrdiff_t>(s.view.y) * surface->pitch +
                         static_cast<ptrdiff_t>(s.view.x) * surface->format->BytesPerPixel;
        return SDL_ConvertPixels(width, height, surface->format->format, at, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                                 argb.data(), width * 4) == 0;
    }
    int outW = 0, outH = 0;
    if (!s.texture || !WindowPixelSize(outW, outH)) return false;
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    // With no rectangle the read covers the viewport: the scaled page.
    SDL_Rect view;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(s.renderer, &view);
    SDL_RenderGetScale(s.renderer, &sx, &sy);
    width = std::min(outW, static_cast<int>(std::lround(static_cast<float>(view.w) * sx)));
    height = std::min(outH, static_cast<int>(std::lround(static_cast<float>(view.h) * sy)));
    argb.assign(static_cast<size_t>(outW) * outH, 0);
    bool ok = SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), outW * 4) == 0;
    SDL_RenderPresent(s.renderer);
    if (!ok) return false;
    // Rows were written `outW` apart; pack them to `width`.
    for (int y = 1; y < height; ++y)
        std::copy_n(argb.begin() + static_cast<ptrdiff_t>(y) * outW, width,
                    argb.begin() + static_cast<ptrdiff_t>(y) * width);
    argb.resize(static_cast<size_t>(width) * height);
    return true;
}

}  // namespace sdl
}  // namespace plat
