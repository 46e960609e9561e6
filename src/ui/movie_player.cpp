#include "ui/movie_player.h"

#include "engine/file.h"

#include <cstdlib>
#include <cstring>

uint32_t g_bMoviePlaying = 0;
uint32_t g_bMovieStarting = 0;
uint32_t g_bMovieAltPlayer = 0;

void ReadMovieModeIni() {
    g_bMovieAltPlayer = 0;
    CFile ini;
    if (!ini.bOpen("Kestral.ini", 0, FOLDER_AS_GIVEN)) return;
    char line[64] = {};
    uint32_t got = 0;
    ini.Read(line, sizeof line - 1, &got);
    line[got] = 0;
    static const char kKey[] = "MOVIE_MODE=";
    if (std::strncmp(line, kKey, sizeof kKey - 1) == 0 && std::atoi(line + sizeof kKey - 1) != 0)
        g_bMovieAltPlayer = 1;
}

void CloseMoviePlayer(WindowHandle) { g_bMoviePlaying = 0; }

int HandleMovieMessage(const WinMsg&) { return 1; }

void RepaintMovie() {}
