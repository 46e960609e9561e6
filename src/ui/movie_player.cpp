#include "ui/movie_player.h"

#include "engine/file.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "ui/cursor_set.h"

#include <cstring>

uint32_t g_bMoviePlaying = 0;
uint32_t g_bMovieStarting = 0;
uint32_t g_bMovieAltPlayer = 0;

namespace {

struct PlayerState {
    uint32_t active = 0;
    uint32_t closing = 0;
    uint32_t paused = 0;
    uint32_t clicked = 0;
    uint32_t pausedAt = 0;
    uint32_t pausedTotal = 0;  // ms spent paused during this movie
    plat::Movie* movie = nullptr;
};

PlayerState g_player;

void CloseMovie() {
    g_player.closing = 1;
    plat::CloseMovie(g_player.movie);
    g_player.movie = nullptr;
    g_player.closing = 0;
    g_bMoviePlaying = 0;
}

void RepaintPage() {
    if (CUiManager* ui = g_App.g_pUiManager) ui->screenBuffer.BlitAllToWindow();
}

}  // namespace

uint32_t nReadIniNumber(const char* text, const char* key) {
    if (!text || !key) return 0;
    const size_t keyLength = std::strlen(key);
    for (const char* line = text; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        const char* eq = static_cast<const char*>(std::memchr(line, '=', static_cast<size_t>(end - line)));
        if (eq && static_cast<size_t>(eq - line + 1) == keyLength && eq - line + 1 <= 99 &&
            std::strncmp(line, key, keyLength) == 0) {
            // The digits right after the "=", at most 99 of them; anything else
            // ends the number.
            uint32_t value = 0;
            int count = 0;
            for (const char* p = eq + 1; p < end && *p >= '0' && *p <= '9' && count < 99; ++p, ++count)
                value = value * 10 + static_cast<uint32_t>(*p - '0');
            return value;
        }
        line = *end ? end + 1 : end;
    }
    return 0;
}

void ReadMovieModeIni() {
    CFile ini;
    if (!ini.bOpen("Kestral.ini", 0, FOLDER_AS_GIVEN)) return;
    char line[100] = {};
    uint32_t got = 0;
    ini.Read(line, 99, &got);
    line[got] = 0;
    if (char* nl = std::strchr(line, '\n')) *nl = 0;
    if (nReadIniNumber(line, "MOVIE_MODE=") != 0) g_bMovieAltPlayer = 1;
}

int ProbeMovieDevice() { return 1; }

int RunMoviePlayer(const std::string& path, uint32_t repeat, uint32_t skippable, uint32_t endWait,
                   const CRect* placement, uint32_t lateSkip) {
    (void)repeat;
    (void)endWait;
    if (g_player.active) return 0;
    g_player.active = 1;
    // The window procedure shows the playing movie again over a repainted page.
    RegisterMovieRepaint(RepaintMovie);
    if (g_player.movie) CloseMovie();
    plat::MovieInfo info;
    for (int attempt = 0; attempt < 5 && !g_player.movie; ++attempt) g_player.movie = plat::OpenMovie(path, &info);
    if (!g_player.movie) {
        g_player.active = 0;
        return 0;
    }
    RepaintPage();
    g_player.clicked = 0;
    g_player.paused = 0;
    g_player.pausedTotal = 0;
    const uint32_t start = plat::GetTicks();

    g_CursorSet.UseSystemCursor();
    CSize size{info.width, info.height};
    if (g_bMovieAltPlayer) size = CSize{640, 480};
    CPoint at{(800 - size.w) / 2, (600 - size.h) / 2};
    if (placement) {
        at = CPoint{placement->x, placement->y};
        size = CSize{placement->w, placement->h};
    }
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        g_bMovieStarting = 1;
        started = plat::StartMovie(g_player.movie, plat::Rect{at.x, at.y, at.x + size.w, at.y + size.h});
        g_bMovieStarting = 0;
    }
    if (!started) {
        // A clip that opens but will not start is given up at once, and the
        // call counts as played: nobody looks for it elsewhere. The second
        // mode gives up on it as on a file that cannot be opened.
        CloseMovie();
        g_player.active = 0;
        RepaintPage();
        return g_bMovieAltPlayer ? 0 : 1;
    }
    g_bMoviePlaying = 1;
    plat::DebugLog("movie: started " + path + " (t=" + std::to_string(plat::GetTicks()) + ")");

    // The wait ends with the clip, on a decode error, on input where allowed,
    // and in any case once the clip's length and a grace time have passed.
    const uint32_t limit = info.lengthMs + kMovieEndGraceMs;
    while (g_bMoviePlaying && g_player.movie) {
        const plat::MovieState state = plat::UpdateMovie(g_player.movie);
        if (state != plat::MovieState::Playing) break;
        const uint32_t now = plat::GetTicks();
        const uint32_t pausedNow = g_player.paused ? now - g_player.pausedAt : 0;
        if (info.lengthMs != 0 && now - start - g_player.pausedTotal - pausedNow >= limit) break;
        const bool input = bAnyInput() || g_player.clicked;
        g_player.clicked = 0;
        if (input && skippable) break;
        if (input && lateSkip && plat::GetTicks() - start >= kMovieLateSkipMs) break;
    }
    if (g_player.movie) CloseMovie();
    plat::DebugLog("movie: ended " + path + " (t=" + std::to_string(plat::GetTicks()) + ")");
    g_player.active = 0;
    g_player.paused = 0;
    RepaintPage();
    return 1;
}

int CloseMoviePlayer(WindowHandle) {
    if (g_player.movie) CloseMovie();
    return 1;
}

int HandleMovieMessage(const WinMsg& msg) {
    if (!g_player.active) return 1;
    if (g_player.closing) return 0;
    switch (msg.message) {
    case WM_ACTIVATEAPP:
        if (g_bMovieStarting || !g_bMoviePlaying || !g_player.movie) break;
        if ((msg.wParam & 0xFFFF) != 0) {
            if (g_player.paused) {
                g_player.paused = 0;
                g_player.pausedTotal += plat::GetTicks() - g_player.pausedAt;
                plat::PauseMovie(g_player.movie, false);
            }
        } else if (!g_player.paused) {
            g_player.paused = 1;
            g_player.pausedAt = plat::GetTicks();
            plat::PauseMovie(g_player.movie, true);
        }
        break;
    case WM_LBUTTONDOWN:
        // A click on the picture counts once, in the next pass of the wait:
        // one too early for a late skip is not kept for later.
        if (g_bMoviePlaying) g_player.clicked = 1;
        break;
    default: break;
    }
    return 1;
}

void RepaintMovie() {
    if (g_bMoviePlaying && g_player.movie) plat::RepaintMovie(g_player.movie);
}
