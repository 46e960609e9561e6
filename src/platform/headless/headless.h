// Control of the headless backend, for tests and tessaly-headless.
//
// The headless backend has a virtual clock that moves only when the game sleeps
// or polls an empty queue (then by at most 1 ms, up to the next due timer or
// scripted event), a queue of scripted input events, scripted answers for
// message boxes, screen metrics that a script sets, and a copy of every
// presented picture that can be written as PNG.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::headless {

// Back to the state of a fresh process: clock at 0 (ticks at `startTicks`),
// no events, no timers, black page, default metrics 1024x768x32, no answers.
void Reset(uint32_t startTicks);
// The same at the process's own start tick (StartTicks()): a test that needs
// no particular start runs wherever the environment puts the clock.
void Reset();

// The tick count a fresh process starts at: TESSALY_START_TICKS (decimal or
// 0x hex, at most 0xFFFFFFFF) or 0 when it is unset. A player's clock runs
// from the program's start and wraps after 49.7 days, so the suites run at
// starts other than 0. A value that is no such number ends the program.
uint32_t StartTicks();

// Script: one command per line, "TIME KIND ARGS..." with TIME in ms from the
// start; '#' starts a comment. Kinds:
//   move X Y | ldown X Y | lup X Y | rdown X Y | rup X Y
//   click X Y | rclick X Y     (move, down, up at the same time)
//   key VK [shift] [ctrl] [alt]   (down and up; VK decimal or 0x hex)
//   keydown VK [mods...] | keyup VK [mods...]
//   char BYTE | text "UTF-8 text" (Big5 bytes as character events)
//   compose "UTF-8 text"   (the input method's composition, "" ends it; only
//                      while text input is on; keys and characters that come
//                      while it composes are the input method's)
//   wheel NOTCHES [X Y]  | close | activate 0|1 | paint
//   capture NAME      (write the current picture as NAME.png)
//   screen W H BPP    (screen metrics, in effect from the start)
//   answer ok|yes|no  (queued answer for the next message box)
//   answer input      (the next message box takes its answer from the scripted
//                      keys and clicks, as a player would give it)
//   audio ok|fail     (whether the audio device opens)
//   log TEXT          (a line in the run's log)
// Returns false with the line number and reason of the first bad line; on
// failure nothing of the script is applied.
struct ScriptError {
    int line = 0;
    std::string reason;
};
bool LoadScript(const std::string& text, ScriptError* error);

// The seed the game takes once its start-up is done (GetStartupSeed); until
// the next Reset.
void SetStartupSeed(uint32_t seed);

// Queue one event at a virtual time (ms from start).
void PushEvent(const Event& ev, uint64_t atMs);
// A queued answer that leaves the next box to the scripted input.
constexpr int kAnswerFromInput = -1;
void QueueAnswer(int answer);
void SetScreenMetrics(const ScreenMetrics& m);
// The next `count` switches between full screen and windowed fail.
void SetFullScreenFailures(int count);
void SetAudioFails(bool fails);
bool AudioFails();
// The next `count` starts of the audio device report the device as lost.
void SetAudioLostStarts(int count);
// A music stream that keeps reporting that it plays, whatever stops it (a
// stream that hangs).
void SetMusicIgnoresStop(bool ignores);

// The file name of every sound effect started, in order ("" for one played
// from memory; a long run keeps the latest 32768 to 65535); cleared by Reset.
const std::vector<std::string>& PlayedSounds();
void ClearPlayedSounds();

// The virtual time in ms since Reset (not wrapped).
uint64_t Now();
// Advance the clock without polling (as a sleep would).
void Advance(uint32_t ms);
// Time budget: when the clock passes it, `onBudget` runs (default: exit(3)).
void SetBudget(uint64_t maxMs, std::function<void()> onBudget = {});

// Where `capture` writes its PNG files ("" = current folder). A non-empty
// folder also gets messagebox.log: the message box log, one line per box,
// started empty here and appended as each box is shown; and, once the game
// draws its boxes, messagebox-N.png: the picture with the Nth box on it, for
// each box answered by a queued (or no) answer.
void SetCaptureDir(const std::string& dir);

// The picture as presented so far (800x600 RGB555, row-major).
const std::vector<uint16_t>& Frame();
uint32_t PresentCount();
Rect LastPresentedRect();
// The text input rectangle set last. The run log notes "text input on",
// "text input off" and each new "text input rect L T R B".
Rect TextInputRect();
// Writes an 800x600 RGB555 picture as a PNG file.
bool WritePng(const std::string& path, const uint16_t* pixels, int width, int height, int pitch);

// Every message box shown, one UTF-8 line each: "CAPTION | TEXT -> ANSWER".
const std::vector<std::string>& MessageBoxLog();
// A log of notable things (captures, budget, unanswered boxes, the game's
// LogGameEvent lines), UTF-8 lines.
const std::vector<std::string>& RunLog();

// Whether the frame window currently exists and whether it is full screen.
bool WindowCreated();
std::string WindowTitleUtf8();

// The cursor shown last: its name ("system arrow" for the system's) and the
// frame an animated one shows now; "" before any. Each change of the cursor
// is one line of CursorLog ("NAME") and of the run log ("cursor NAME").
std::string ShownCursor();
uint32_t ShownCursorFrame();
const std::vector<std::string>& CursorLog();

// True when no scripted event is left.
bool ScriptDone();

}  // namespace plat::headless
