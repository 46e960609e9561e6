// The movie player's hooks into the frame. Movies do not play yet: every
// movie call answers that it could not start.
#pragma once

#include "engine/app.h"

#include <cstdint>

// Set while a movie is shown; the window procedure leaves the cursor alone.
extern uint32_t g_bMoviePlaying;
// Set while a movie is starting; the window procedure ignores activation.
extern uint32_t g_bMovieStarting;
// From "Kestral.ini": movies play through the second player.
extern uint32_t g_bMovieAltPlayer;

// Reads the first line of "Kestral.ini" in the working folder: "MOVIE_MODE="
// with a non-zero number selects the second player.
void ReadMovieModeIni();
// Closes the player; safe when none is open.
void CloseMoviePlayer(WindowHandle window);
// The player's filter in front of the window procedure: 0 when it consumed
// the message, 1 otherwise.
int HandleMovieMessage(const WinMsg& msg);
// Repaints the movie window when a movie plays.
void RepaintMovie();
