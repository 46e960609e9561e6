// The SDL2 backend's own control: start-up and shut-down for its main() and
// for the backend's test, and a read-back of the shown picture for that test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace plat::sdl {

// Initialises SDL's video and events, with text input off. False (with the
// reason in `error`) when no display can be opened.
bool Startup(std::string* error);
// Destroys the frame window and shuts SDL down.
void Shutdown();

// Test hook: renders the current picture again and reads back the area it
// covers in the window (the 800x600 page scaled to the window's size) as
// 0xAARRGGBB pixels. False when there is no frame window.
bool ReadBackPicture(std::vector<uint32_t>& argb, int& width, int& height);

// Test hook: the frame window, or null.
SDL_Window* FrameWindow();

// Test hook: the SDL pixel format of the texture that holds the picture (of
// the window surface's copy of the page when no renderer draws).
uint32_t TextureFormat();
// Test hook: a renderer draws the window (else the backend draws into the
// window's surface itself).
bool UsesRenderer();

// Shows the next frame of an animated cursor when its time has come; the
// event pump calls it (sdl_cursor.cpp).
void StepCursorAnimation();
// Frees every cursor made (at shut-down).
void DestroyAllCursors();

// Test hook: the size of the window's drawable area in pixels.
bool WindowPixelSize(int& width, int& height);

// The audio device's rest (sdl_audio.cpp). WakeAudio opens a resting device
// again before something plays; false when the game has no device or it
// cannot be opened. RestAudioWhenQuiet, called before the event wait blocks,
// closes the device once nothing has played for a while, and answers how
// many milliseconds of quiet are still missing (UINT32_MAX: nothing to wait
// for), so that a wait can end in time.
bool WakeAudio();
uint32_t RestAudioWhenQuiet(uint64_t nowMs);
// Test hook: the game's device is open but resting.
bool IsAudioResting();
// The format the device was opened with (kept while it rests).
bool AudioSpec(int& rate, uint16_t& format, int& channels);
// Sounds on the mixer's channels (sdl_effects.cpp): whether one that is not
// all silence plays; holding the silent loops over while the device rests and
// starting them again when it wakes.
bool AudibleSoundPlaying();
void HoldSilentLoops();
void ResumeSilentLoops();
// A movie's sound is hooked into the mixer (sdl_movie_audio.cpp).
bool IsMovieSoundOpen();

}  // namespace plat::sdl
