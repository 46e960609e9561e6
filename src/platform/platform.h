// The platform layer: everything the game needs from the operating system.
//
// The game is one thread drawing 800x600 RGB555 pages in software. It sees the
// operating system only through this header; two backends implement it:
// src/platform/sdl (a real window) and src/platform/headless (virtual clock,
// scripted input, frame capture). Code outside src/platform never includes an
// SDL or POSIX header.
//
// Texts that cross this boundary from the game are Big5 (code page 950) bytes;
// the backend converts them for the system. Paths are native (UTF-8, '/').
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// ---------------------------------------------------------------- events

enum class EventKind : uint8_t {
    None,
    Close,      // the user asked to close the frame window
    Activate,   // the application gained (active = true) or lost focus
    KeyDown,    // vk = Windows virtual-key code, mods = Mod* bits
    KeyUp,      // vk, mods
    Char,       // ch = one byte of text (Big5 arrives as two events)
    MouseMove,  // x, y in 800x600 page coordinates, -1/-1 outside
    LButtonDown,
    LButtonUp,
    RButtonDown,
    RButtonUp,
    Wheel,        // wheel = signed distance, 120 per notch, positive away from the user
    Timer,        // timerId = id given to SetTimer
    Paint,        // the window needs its picture again
    Composition,  // text = what the input method is composing (Big5, NUL-ended; empty: it
                  // ended), cursor = the byte in it where its cursor stands
};

enum : uint32_t { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

struct Event {
    EventKind kind = EventKind::None;
    int32_t x = -1, y = -1;  // mouse position for mouse events
    uint32_t vk = 0;         // virtual-key code for key events
    uint32_t mods = 0;       // Mod* bits held during the event
    uint8_t ch = 0;          // for Char
    int32_t wheel = 0;       // for Wheel
    uint32_t timerId = 0;    // for Timer
    bool active = false;     // for Activate
    uint32_t time = 0;       // tick count when the event was taken
    char text[64] = {};      // for Composition
    int32_t cursor = 0;      // for Composition
};

// Takes at most one pending event without blocking. When nothing is pending the
// backend may idle up to 1 ms (the real clock sleeps; the virtual clock moves on
// to the next due event) and returns false.
bool PollEvent(Event& out);

// ------------------------------------------------------------ text input
//
// Text input (the system's input method) is off at start-up, so that keys
// stay keys; a text field turns it on while it takes text. While it is on,
// typed text arrives as Char events (Big5 bytes; a character with no Big5 code
// is left out) and the input method's composition as Composition events;
// keys the input method takes while it composes are not reported.

void StartTextInput();
void StopTextInput();
bool IsTextInputActive();
// Where the text goes, in page coordinates: the input method shows its
// candidates next to it.
void SetTextInputRect(const Rect& rect);
// Takes the first pending Char event, leaving the other events in their
// order; false when none is pending.
bool TakeCharEvent(Event& out);

// ------------------------------------------------------------- waiting
//
// A wait that knows what it waits for (a time, input, a window timer) blocks
// in WaitForEvent instead of letting every empty poll idle a millisecond, so
// a game waiting at its title costs next to nothing.

// Whether a poll of an empty queue idles (up to 1 ms; the default). A wait that
// blocks by itself turns idling off while it runs. Returns the previous setting.
bool SetPollIdle(bool idle);

constexpr uint32_t kWaitForever = 0xFFFFFFFFu;
// Blocks until an event is pending, a window timer falls due, or maxMs ms have
// passed (the real clock wakes within the millisecond; the virtual clock
// moves straight to the first of these). Returns at once when an event waits.
void WaitForEvent(uint32_t maxMs);

// --------------------------------------------------------------- clock

// Milliseconds since an arbitrary start; wraps at 2^32. Use unsigned differences.
uint32_t GetTicks();
void Sleep(uint32_t ms);

// A periodic window timer; each period posts one Timer event (not queued up).
void SetTimer(uint32_t id, uint32_t periodMs);
void KillTimer(uint32_t id);

// ------------------------------------------------------------- display

constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;

struct ScreenMetrics {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};
ScreenMetrics GetScreenMetrics();

// The frame window: an 800x600 client area, full screen (a desktop full-screen
// window scaled to the display, never a mode switch) or windowed.
bool CreateFrameWindow(bool fullScreen);
void ShowFrameWindow();
void SetWindowTitle(const std::string& big5);
bool SetFullScreen(bool fullScreen);
bool IsFullScreen();
bool HasFrameWindow();
void DestroyFrameWindow();


// Shows the rectangle `dirty` of an 800x600 RGB555 page (pitch in pixels).
// The window may show the presents of one pass of a loop together, at its
// next poll, wait or sleep.
void Present(const uint16_t* page, int pitchPixels, const Rect& dirty);
// Shows several rectangles of the page in one update of the window, for
// pictures that change in many small scattered places at once.
void PresentRects(const uint16_t* page, int pitchPixels, const Rect* rects, int count);

// ------------------------------------------------------------ message box

enum class MsgButtons : uint8_t { Ok, YesNo };
enum class MsgIcon : uint8_t { None, Information, Exclamation, Error, Question };
enum MsgAnswer : int { AnswerOk = 1, AnswerYes = 6, AnswerNo = 7 };  // IDOK, IDYES, IDNO

// Shows a modal box and returns the answer. Text and caption are Big5. While a
// painter is registered and the frame window exists, the box is drawn by the
// game inside its window; before that it is the system's box, and where even
// that cannot be shown, a line on stderr and the default button's answer.
int MessageBox(const std::string& textBig5, const std::string& captionBig5, MsgButtons buttons, MsgIcon icon);

// ------------------------------------------------- drawn message boxes
//
// The game draws its message boxes itself, with its own font, over the page in
// its window. The platform runs the box (centring, keyboard, mouse, the
// picture underneath) and asks the painter for the pictures.

struct MessageBoxLayout {
    int width = 0, height = 0;  // the box in page pixels
    int buttonCount = 0;        // 1 (OK) or 2 (Yes, No), left to right
    Rect buttons[2];            // the buttons within the box
};

class MessageBoxPainter {
public:
    virtual ~MessageBoxPainter() = default;
    // Lays a box out for its text, caption, buttons and icon (Big5). False when
    // it cannot be drawn; the system's box is shown then.
    virtual bool Layout(const std::string& textBig5, const std::string& captionBig5, MsgButtons buttons, MsgIcon icon,
                        MessageBoxLayout& layout) = 0;
    // Draws the box laid out last into `pixels` (RGB555, layout.width wide and
    // high, rows layout.width apart): `focus` is the button that Enter presses,
    // `pressed` the button held down under the mouse, -1 none.
    virtual void Paint(int focus, int pressed, uint16_t* pixels) = 0;
};

// Registers the game's painter (null: back to the system's box). The caller
// keeps it alive while it is registered.
void SetMessageBoxPainter(MessageBoxPainter* painter);

// ------------------------------------------------------------- instance

// Takes the lock of this name for the user; false when another running
// process holds it, which is then asked to bring its window forward (restored
// and raised). A lock or socket left by a process that died never blocks. The
// headless backend keeps locks of its own, apart from the real window's.
bool AcquireSingleInstance(const std::string& name);
void ReleaseSingleInstance();

// --------------------------------------------------------------- folders

std::string ExecutableDir();  // folder of the running program, no trailing '/'
std::string DocumentsDir();   // the user's documents folder; empty when there is none
std::string ConfigDir();      // where the settings store lives (XDG config)

// -------------------------------------------------------------- settings

// Named 32-bit values that survive the process (the registry's stand-in).
bool ReadSetting(const std::string& name, uint32_t& value);
// false, and nothing written, while the store is there but cannot be read.
bool WriteSetting(const std::string& name, uint32_t value);
// The store is there but cannot be read (a file the user may not read, a
// folder in its place): every value reads as missing and none is written.
bool IsSettingsStoreUnreadable();

// ---------------------------------------------------------------- paths

// Resolves a data path relative to `base`, written with '\' or '/', matching
// each component case-insensitively. Returns the native path of an existing
// entry, or `base` + the path with '/' separators when nothing matches.
std::string ResolvePath(const std::string& base, const std::string& relative);

struct DirEntry {
    std::string name;
    bool isDirectory = false;
    uint64_t size = 0;
};
// Lists the entries of `dir` whose names match `pattern` ('?' one character,
// '*' any run, case-insensitive), sorted by case-folded name.
std::vector<DirEntry> ListDirectory(const std::string& dir, const std::string& pattern);
bool MatchWildcard(const std::string& pattern, const std::string& name);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool MakeDirectory(const std::string& path);  // true when it exists afterwards
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);  // replaces `to`
// Makes a rename or a new entry in `dir` last through a power cut; false when
// the folder cannot be opened or synced.
bool SyncDirectory(const std::string& dir);

// ---------------------------------------------------------------- files

// Read and ReadWrite open an existing file only; Write creates or truncates.
enum class OpenMode : uint8_t { Read, Write, ReadWrite };
enum class SeekFrom : uint8_t { Begin, Current, End };

struct File;  // opaque

File* OpenFile(const std::string& path, OpenMode mode);
void CloseFile(File* f);
// Read and Write return the byte count done (short at end of file or on error).
size_t ReadFile(File* f, void* buffer, size_t bytes);
size_t WriteFile(File* f, const void* buffer, size_t bytes);
// Returns the new position, or -1 on failure.
int64_t SeekFile(File* f, int64_t offset, SeekFrom from);
int64_t FileSize(File* f);
bool FlushFile(File* f);
// Last write time in seconds since 1970, 0 when unknown.
int64_t FileWriteTime(const std::string& path);

// ------------------------------------------------------------ text codec

// UTF-8 <-> Big5 (code page 950). Bad sequences become a visible replacement
// ('?' in Big5, U+FFFD in UTF-8); never fails.
std::string Utf8ToBig5(const std::string& utf8);
// The same, but a character with no Big5 code is left out (typed text).
std::string Utf8ToBig5Typed(const std::string& utf8);
std::string Big5ToUtf8(const std::string& big5);

// ------------------------------------------------------------- diagnostics

// A line for the developer (stderr on both backends).
void DebugLog(const std::string& line);

// Which backend runs: "sdl" or "headless".
const char* BackendName();

// A line on what the game did, for whoever watches the run (a mini-game's
// result): the headless backend adds it to its run log, the SDL backend
// writes it to the debug log.
void LogGameEvent(const std::string& line);

// The seed of the random numbers that the run asks for once the game's
// start-up is done (tessaly-headless --seed N); false when it asks for none.
bool GetStartupSeed(uint32_t& seed);

// ---------------------------------------------------------------- audio

// The sound output device. While it is open it plays continuously (silence
// between sounds), so that a sound starts without the device spinning up.
enum class AudioResult : uint8_t { Ok, Failed, Lost };
// Opens the device in the format given (the game asks for 44,100 Hz, 2
// channels, 16 bits per sample). Failed when there is no usable device.
AudioResult OpenAudioDevice(int samplesPerSecond, int channels, int bitsPerSample);
// Starts the open device's output. Lost when the device went away since it was
// opened: the caller may wait and try again.
AudioResult StartAudioDevice();
void CloseAudioDevice();
bool IsAudioDeviceOpen();

// The music stream: one music file at a time, streamed while it plays. Its
// format is recognised by the file's content (Ogg Vorbis or WAV), whatever its
// name. Volumes run from 0 (silent) to 1 (full).
constexpr uint32_t MusicStatusPlaying = 1, MusicStatusPaused = 8;
// Starts the file at `path` (native path), repeating it when `loop` is set; a
// volume below 0 keeps the stream's volume. False when the device is closed or
// the file is missing or not music.
bool PlayMusic(const std::string& path, bool loop, float volume);
// Stops the music, fading out over fadeMs (0: at once); MusicStatusPlaying
// stays set until the fade is over.
void StopMusic(uint32_t fadeMs);
void PauseMusic(bool pause);
void SetMusicVolume(float volume);
float GetMusicVolume();
// MusicStatus* bits.
uint32_t MusicStatus();

// ------------------------------------------------------- effect channels

// A sound effect ready to play: the whole sound held in memory. Its format is
// recognised by the content (WAV). Each sound plays on a voice of its own, so
// up to the 17 effect channels and the loop sound sound together.
struct Sound;  // opaque
// From the file at `path` (native path); null when it is missing or not a sound.
Sound* OpenSound(const std::string& path);
// From a copy of the bytes of a whole sound file; null when they are not a sound.
Sound* OpenSoundMemory(const void* data, size_t bytes);
// Stops the sound and frees it; null does nothing.
void CloseSound(Sound* s);
// Starts the sound from its beginning, once or repeated; false when the device
// is closed or no voice is free.
bool PlaySound(Sound* s, bool loop);
// Stops it, fading out over fadeMs (0: at once); the sound stays loaded.
void StopSound(Sound* s, uint32_t fadeMs);
void PauseSound(Sound* s, bool pause);
// Volume in hundredths of a decibel, -10000 (silent) .. 0 (full), applied as
// the gain 10^(v/2000); pan likewise -10000 (left only) .. 10000 (right only).
// Values outside are limited; both are kept by the sound for later plays.
void SetSoundVolume(Sound* s, int32_t centiDb);
int32_t GetSoundVolume(const Sound* s);
void SetSoundPan(Sound* s, int32_t pan);
int32_t GetSoundPan(const Sound* s);
bool IsSoundPlaying(Sound* s);  // started and not yet ended or stopped (paused counts)
bool IsSoundPaused(Sound* s);
bool IsSoundLooping(const Sound* s);
// How long one pass of the sound plays.
uint32_t SoundLengthMs(const Sound* s);

// ------------------------------------------------------------------ movies

// A movie clip (MPEG program stream: MPEG-1 video, MP2 sound) played over the
// frame window's picture. The caller pumps events while it plays and calls
// UpdateMovie in every pass; the backend shows each frame when it falls due
// (the headless backend on its virtual clock, without sound).
struct Movie;  // opaque
struct MovieInfo {
    int width = 0, height = 0;  // the clip's own size
    uint32_t lengthMs = 0;      // 0 when the stream does not say
};
// Opens the clip at `path` (native path); null when it cannot be read.
Movie* OpenMovie(const std::string& path, MovieInfo* info);
// Starts playing it from the beginning into `where` (page coordinates; the
// frames are scaled to that size). False when it cannot start.
bool StartMovie(Movie* m, const Rect& where);
enum class MovieState : uint8_t { Playing, Ended, Failed };
// Decodes and shows what has fallen due; Ended after the last frame, Failed on
// a decode error.
MovieState UpdateMovie(Movie* m);
void PauseMovie(Movie* m, bool pause);
// Shows the last frame again (after the page was painted over it).
void RepaintMovie(Movie* m);
void CloseMovie(Movie* m);

// The folder that stands for the game disc: "DISC" in the program folder (a
// mounted disc may be linked there). Empty when it does not exist.
std::string DiscDir();

// ------------------------------------------------------ system information

// What the support log tells about the machine. The headless backend gives
// fixed values, so that its log is the same on every machine.
struct DisplayMode {
    int width = 0, height = 0, bitsPerPixel = 0;
};
struct LibraryVersion {
    std::string name;
    bool known = false;
    uint16_t part[4] = {0, 0, 0, 0};
};
struct CpuInfo {
    uint32_t processorType = 0;  // 386, 486, 586 for x86 of those families; 8664 x86-64; 0 other
    bool hasCpuid = false;       // the identification below is known
    std::string vendor;          // twelve characters
    uint32_t maxLeaf = 0;
    uint32_t signature = 0;  // family, model and stepping as CPUID leaf 1 gives them in EAX
    uint32_t brandId = 0;    // EBX bits 0..7 of leaf 1
    bool mmx = false, simd = false, tsc = false;
    uint32_t clockKHz = 0;  // the system's figure; 0 when unknown
};
struct SystemInfo {
    std::string os;            // one line naming the system and its version
    uint64_t memoryBytes = 0;  // total physical memory
    CpuInfo cpu;
    std::vector<std::string> devices;             // "driver : device" lines, sound then video
    std::vector<DisplayMode> modes;               // the display's modes
    DisplayMode current;                          // the mode in use
    std::vector<LibraryVersion> gameLibraries;    // the sound and movie libraries
    std::vector<LibraryVersion> systemLibraries;  // the system's own libraries
};
SystemInfo GetSystemInfo();

// --------------------------------------------------------------- cursors

// One picture of a mouse cursor: width x height pixels of 8-bit R, G, B, A
// (rows from the top), the hotspot, and how long it shows in an animation.
struct CursorFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    int hotX = 0, hotY = 0;
    uint32_t durationMs = 0;
};
// A cursor: one frame, or the frames of an animated cursor shown in turn.
struct CursorImage {
    std::vector<CursorFrame> frames;
};
using CursorHandle = uint32_t;  // 0 = none
// Makes a cursor from decoded frames; `name` is how logs name it. 0 when it
// cannot be made.
CursorHandle CreateCursor(const CursorImage& image, const std::string& name);
// The system's arrow.
CursorHandle SystemArrowCursor();
// Shows the cursor over the frame window (an animated one steps its frames
// while the game pumps); 0 shows nothing new.
void ShowCursor(CursorHandle cursor);
void DestroyCursor(CursorHandle cursor);

}  // namespace plat

// The game's entry, defined by the game (src/app); the backend's main() calls it
// after the platform is up and returns its result as the process exit code.
int GameEntry();
