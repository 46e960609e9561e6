// The movie player: shows a movie over the main window's picture, centred at
// its own size (640 x 480 when "Kestral.ini" selects the second mode), and
// waits, pumping messages, until it ends or the player skips it where the
// caller allows that. It pauses while the game is in the background.
#pragma once

#include "engine/app.h"
#include "engine/geometry.h"

#include <cstdint>
#include <string>

// Set while a movie is shown; the window procedure leaves the cursor alone.
extern uint32_t g_bMoviePlaying;
// Set while a movie is starting; the window procedure ignores activation.
extern uint32_t g_bMovieStarting;
// From "Kestral.ini": movies play in the second mode (640 x 480).
extern uint32_t g_bMovieAltPlayer;

// Reads the first line of "Kestral.ini" in the working folder: "MOVIE_MODE="
// with a non-zero number selects the second mode.
void ReadMovieModeIni();
// The number after `key` on the first line of `text` that starts with it
// (lines end at LF); its leading digits, 0 when none or no line matches.
uint32_t nReadIniNumber(const char* text, const char* key);
// Whether movies can be played at all; 1 in both modes.
int ProbeMovieDevice();
// Plays the movie at `path` (native path). skippable: a key, a mouse button
// or a click ends it at once; lateSkip without skippable: input ends it only
// once 5,500 ms have passed. 1 when it was started (it has been played, or
// skipped, when the call returns) and, in the first mode, when it opened but
// would not start (nothing is shown); 0 when it could not be opened, or in
// the second mode started.
int RunMoviePlayer(const std::string& path, uint32_t repeat, uint32_t skippable, uint32_t endWait,
                   const CRect* placement, uint32_t lateSkip);
// Closes the player; safe when none is open.
int CloseMoviePlayer(WindowHandle window);
// The player's filter in front of the window procedure: 0 when the message
// must not be processed (while the player closes), 1 otherwise.
int HandleMovieMessage(const WinMsg& msg);
// Shows the playing movie's frame again over the freshly painted page.
void RepaintMovie();

// The longest a movie is waited for beyond its stated length (pauses aside).
constexpr uint32_t kMovieEndGraceMs = 2000;
// Input before this time does not end a movie that is skippable only late.
constexpr uint32_t kMovieLateSkipMs = 5500;
