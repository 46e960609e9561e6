// The application frame: the program's entry, its one frame window and the
// window procedure, the start-up checks, the game's initialisation and
// teardown in their fixed orders, the attract loop and the farewell picture.
//
// A close request confirmed by the player unwinds the stack back to the entry
// (FrameClosing is thrown from the close callback inside whatever loop pumped
// the request), so every object on the way closes its files; the entry then
// shows the farewell picture, tears every system down in order and ends with
// exit code 1. Code that pumps messages must therefore not do so from a
// destructor.
#pragma once

#include "engine/app.h"

#include <cstdint>

// The name of the single-instance lock (and of the window class).
constexpr const char* kFrameName = "VOLN_KESTRAL_FRAMEWINDOW";

extern uint32_t g_nStartColourDepth;  // bits per pixel of the screen at start-up
extern uint32_t g_bFullScreen;        // 1 while the frame runs full screen
extern uint32_t g_bStartupDone;       // the farewell picture shows only once this is set
extern uint32_t g_bClosing;           // a close request that finds it set does nothing

// A line of the developer's log for a step of the start-up or the end, with
// the tick count.
void FrameTrace(const char* step);

// Thrown by the close callback to unwind to the entry.
struct FrameClosing {};

// The single-instance test, the display checks, the frame window and its
// mode, and the application object; false ends the start-up.
bool bStartApplication();
bool bCheckColourDepth();
// 0 end, 1 the screen fits (the settings choose the mode), 2 full screen forced.
int nCheckScreenSize();
bool bCreateFrameWindow(bool fullScreen);
void SetDisplayMode(bool fullScreen);
void ApplyWindowStyle(bool fullScreen);
bool bEnterFullScreenMode();
void RestoreDisplayMode();

intptr_t FrameWindowProc(const WinMsg& msg);
void OnActivateApp(bool active);
bool bAskQuit();

bool bInitGame();
void ShutdownGame();
void ShowFarewellScreen(uint32_t force);
// The close callback stored in g_App.
void OnCloseWindow();
// The normal end after the shell loop (the entry then returns 1).
void ExitGame();
