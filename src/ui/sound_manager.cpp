/*
 * Plays sound effects on numbered channels, one extra looping sound and one music stream.
 * bInitializeSystem opens the output device; InitDirectSound and InitBGMStream then depend on it,
 * and music also needs the effect side open. PlaySE takes an effect from memory if
 * LoadSoundEffects has preloaded it and from its file otherwise, with names and preload marks
 * coming from the callbacks. The open flag, the loop and the callbacks are module state, so two
 * managers would share them. StopBGM waits for the music to end and pumps messages meanwhile.
 */
#include "ui/sound_manager.h"

#include "engine/file.h"
#include "platform/platform.h"
#include "shell/file_reports.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// Module state beside the engine (one engine at a time).
bool g_libraryOpen = false;
plat::Sound* g_loopBuffer = nullptr;
SoundEffectNameFn g_effectName = nullptr;
SoundEffectPreloadFn g_effectPreloaded = nullptr;
SoundEffectClearFn g_clearPreload = nullptr;

std::string NativePath(const char* name) { return plat::ResolvePath(plat::ExecutableDir(), name); }

// A sound file that is there but cannot be played is told to the player once
// a run (an effect is opened at every play); the game goes on without it. A
// missing file stays silent.
void ReportUnplayableSound(const char* name) {
    static std::set<std::string> told;
    if (!name || told.count(name)) return;
    plat::File* f = plat::OpenFile(NativePath(name), plat::OpenMode::Read);
    if (!f) return;
    plat::CloseFile(f);
    // Noted only after the file could be opened, so a file that is missing now can still be
    // reported if it turns up later.
    told.insert(name);
    ReportUnreadableFile("聲音檔案", name, "格式不符或已損壞", "這個聲音不會播放");
}

plat::Sound* OpenSoundFile(const char* name) {
    plat::Sound* s = plat::OpenSound(NativePath(name));
    if (!s) ReportUnplayableSound(name);
    return s;
}

bool ValidChannel(int channel) { return channel >= 0 && channel < CSoundManager::kChannels; }

}  // namespace

// -1 means no effect, because 0 is a valid id.
CSoundManager::CSoundManager() { std::fill(std::begin(m_effectIds), std::end(m_effectIds), -1); }

CSoundManager::~CSoundManager() {
    CSoundManager::TerminateBGMStream();
    CloseAll();
    // The stream was given the device in InitBGMStream, so it is ended before the device is
    // released.
    m_stream.Terminate();
    m_device.Release(100);
}

// Has to run before LoadSoundEffects: without callbacks that skips all ids and still marks the
// effects as loaded.
void CSoundManager::SetCallbacks(SoundEffectNameFn name, SoundEffectPreloadFn preload, SoundEffectClearFn clear) {
    g_effectName = name;
    g_effectPreloaded = preload;
    g_clearPreload = clear;
}

// ------------------------------------------------------------------- start

int CSoundManager::bInitializeSystem(WindowHandle window) {
    if (kLibraryVersion != 130) return 0;
    m_window = window;
    return m_device.bCreateFresh(44100, 2, 16) >= 0 ? 1 : 0;
}

int CSoundManager::InitDirectSound() {
    // Drops the preloaded effects, so LoadSoundEffects belongs after this call.
    FreeSoundEffects();
    if (g_libraryOpen) CloseAll();
    // The voices play on the output device; without it there are none.
    g_libraryOpen = m_device.IsOpen() && plat::IsAudioDeviceOpen();
    return g_libraryOpen ? 1 : 0;
}

int CSoundManager::InitBGMStream() {
    if (!m_device.IsOpen() || m_stream.Init(&m_device) < 0) {
        m_streamState = -1;
        return 0;
    }
    m_streamState = 1;
    return 1;
}

void CSoundManager::TerminateBGMStream() {
    // -1 marks a stream that is not running, which lets Shutdown and the destructor both come
    // through here.
    if (m_streamState == -1) return;
    m_stream.ReleaseHandle();
    m_device.Release(100);
    m_streamState = -1;
}

int CSoundManager::bSetBGMNum(int count) {
    m_trackCount = count;
    return 1;
}

int CSoundManager::LoadSoundEffects() {
    if (m_effectsLoaded) return 1;
    for (int32_t id = 0; id < kEffects; ++id) {
        // Effects not marked for preloading are left to be opened from their files at each play.
        if (!g_effectName || !g_effectPreloaded || !g_effectPreloaded(id)) continue;
        const char* name = g_effectName(id);
        CFile file;
        bool read = false;
        if (name && file.bOpen(name, 0, FOLDER_PROGRAM)) {
            std::vector<uint8_t>& data = m_preloaded[id].data;
            data.resize(file.GetSize());
            // An empty file counts as read and keeps its mark; OpenEffect sees the empty data and
            // goes to the file.
            read = data.empty() || file.bReadAll(data.data(), static_cast<uint32_t>(data.size()));
            if (!read) data.clear();
        }
        // Takes the mark off an effect that could not be read, so that its plays use the file.
        if (!read && g_clearPreload) g_clearPreload(id);
    }
    m_effectsLoaded = 1;
    return 1;
}

int CSoundManager::FreeSoundEffects() {
    if (m_effectsLoaded)
        for (Preloaded& p : m_preloaded) std::vector<uint8_t>().swap(p.data);
    m_effectsLoaded = 0;
    return 1;
}

int CSoundManager::StartLoopBuffer(int32_t loopSound) {
    if (!IsDirectSoundOpen()) return 0;
    // A loop that is already open stays, whatever id is asked for; call StopLoopBuffer first to
    // change it. An id of -1 asks for no loop and counts as success.
    if (g_loopBuffer || loopSound == -1) return 1;
    const char* name = g_effectName ? g_effectName(loopSound) : nullptr;
    if (!name) return 0;
    g_loopBuffer = OpenSoundFile(name);
    if (!g_loopBuffer) return 0;
    plat::PlaySound(g_loopBuffer, true);
    return 1;
}

void CSoundManager::StopLoopBuffer() {
    if (!g_loopBuffer) return;
    plat::StopSound(g_loopBuffer, 0);
    plat::CloseSound(g_loopBuffer);
    g_loopBuffer = nullptr;
}

int CSoundManager::LoopBufferPlaying() const { return g_loopBuffer && plat::IsSoundPlaying(g_loopBuffer) ? 1 : 0; }

int CSoundManager::Shutdown() {
    TerminateBGMStream();
    CloseAll();
    return 1;
}

void CSoundManager::CloseAll() {
    // Done before the open test, so preloaded data is freed even when the voices never opened.
    FreeSoundEffects();
    if (!g_libraryOpen) return;
    for (int c = 0; c < kChannels; ++c) {
        plat::CloseSound(m_buffers[c]);
        m_buffers[c] = nullptr;
    }
    plat::CloseSound(g_loopBuffer);
    g_loopBuffer = nullptr;
    g_libraryOpen = false;
}

// Music counts as active only while the voices are open too, so CloseAll also turns the music
// calls off.
int CSoundManager::IsBGMActive() const { return g_libraryOpen && m_streamState != -1 ? 1 : 0; }
int CSoundManager::IsDirectSoundOpen() const { return g_libraryOpen ? 1 : 0; }

// ----------------------------------------------------------------- effects

plat::Sound* CSoundManager::OpenEffect(int32_t id) {
    if (m_effectsLoaded && id >= 0 && id < kEffects && g_effectPreloaded && g_effectPreloaded(id) &&
        !m_preloaded[id].data.empty())
        return plat::OpenSoundMemory(m_preloaded[id].data.data(), m_preloaded[id].data.size());
    const char* name = g_effectName ? g_effectName(id) : nullptr;
    return name ? OpenSoundFile(name) : nullptr;
}

int CSoundManager::PlaySE(int channel, int32_t id, int loop, int32_t volume, int32_t pan) {
    if (!IsDirectSoundOpen() || !ValidChannel(channel)) return 0;
    // Cleared first and set again after a successful start, so a failed play leaves -1 on the
    // channel.
    m_effectIds[channel] = -1;
    // Whatever still plays on the channel is cut off.
    plat::CloseSound(m_buffers[channel]);
    m_buffers[channel] = OpenEffect(id);
    plat::Sound* s = m_buffers[channel];
    if (!s) return 0;
    // Volume and pan are set before the start so that the first moment is already heard with them.
    plat::SetSoundVolume(s, volume);
    plat::SetSoundPan(s, pan);
    // Only the lowest bit of loop counts: 1 and 3 repeat, 2 plays once.
    if (!plat::PlaySound(s, (loop & 1) != 0)) return 0;
    m_effectIds[channel] = id;
    return 1;
}

void CSoundManager::StopChannel(int channel, uint32_t fade) {
    if (!IsDirectSoundOpen() || !ValidChannel(channel)) return;
    m_effectIds[channel] = -1;
    // The sound stays open on the channel after the stop, so the fade can run; the next PlaySE or
    // CloseAll closes it.
    plat::StopSound(m_buffers[channel], fade);
}

void CSoundManager::StopAllChannels(uint32_t fade) {
    for (int c = 0; c < kChannels; ++c) StopChannel(c, fade);
}

int CSoundManager::IsChannelPlaying(int channel) { return plat::IsSoundPlaying(Buffer(channel)) ? 1 : 0; }

int CSoundManager::SetSEVolume(int32_t volume) {
    if (!IsDirectSoundOpen()) return 0;
    // Reaches the sounds now on the channels but not the loop buffer. The value is not kept, and a
    // later PlaySE brings its own volume.
    for (plat::Sound* s : m_buffers)
        if (s) plat::SetSoundVolume(s, volume);
    return 1;
}

// The channel's sound, null when the voices are closed, the channel is out of
// range or it has none: every forwarder then answers 0.
plat::Sound* CSoundManager::Buffer(int channel) const {
    return IsDirectSoundOpen() && ValidChannel(channel) ? m_buffers[channel] : nullptr;
}

int32_t CSoundManager::GetChannelVolume(int channel) {
    plat::Sound* s = Buffer(channel);
    return s ? plat::GetSoundVolume(s) : 0;
}

int CSoundManager::SetChannelVolume(int channel, int32_t volume) {
    plat::Sound* s = Buffer(channel);
    if (s) plat::SetSoundVolume(s, volume);
    return s ? 1 : 0;
}

int32_t CSoundManager::GetChannelPan(int channel) {
    plat::Sound* s = Buffer(channel);
    return s ? plat::GetSoundPan(s) : 0;
}

int CSoundManager::SetChannelPan(int channel, int32_t pan) {
    plat::Sound* s = Buffer(channel);
    if (s) plat::SetSoundPan(s, pan);
    return s ? 1 : 0;
}

int CSoundManager::PauseChannel(int channel) {
    plat::Sound* s = Buffer(channel);
    if (s) plat::PauseSound(s, true);
    return s ? 1 : 0;
}

int CSoundManager::ResumeChannel(int channel) {
    plat::Sound* s = Buffer(channel);
    if (s) plat::PauseSound(s, false);
    return s ? 1 : 0;
}

int CSoundManager::IsChannelPausing(int channel) { return plat::IsSoundPaused(Buffer(channel)) ? 1 : 0; }
int CSoundManager::IsChannelLooping(int channel) { return plat::IsSoundLooping(Buffer(channel)) ? 1 : 0; }
uint32_t CSoundManager::ChannelLengthMs(int channel) { return plat::SoundLengthMs(Buffer(channel)); }

// The id remains when a sound runs out by itself, so use IsChannelPlaying to learn whether it is
// still heard.
int32_t CSoundManager::ChannelEffect(int channel) const { return ValidChannel(channel) ? m_effectIds[channel] : -1; }

// ------------------------------------------------------------------- music

int CSoundManager::bPlayBGM(const char* name, int loop) {
    if (!name) return 0;
    if (!IsBGMActive()) return 1;
    m_trackName.clear();
    m_trackLoop = m_trackStarted = m_trackPaused = 0;
    // The old track fades for 1000 ms and this call waits for it, so the new one does not start
    // over it.
    if (m_stream.GetStatus(nullptr, nullptr) & plat::MusicStatusPlaying) StopBGM(1000);
    if (m_stream.Play(name, 0, 0, 0, loop ? 0xFFFFFFFFu : 0u, -1.0f, 0, 0) >= 0) {
        m_trackName = name;
        m_trackLoop = loop;
        m_trackStarted = 1;
    } else {
        // The stream stays silent; the front still counts the number as current.
        plat::DebugLog(std::string("music refused: ") + name);
        ReportUnplayableSound(name);
    }
    return 1;
}

void CSoundManager::StopBGM(uint32_t fade) {
    if (!IsBGMActive()) return;
    m_trackName.clear();
    m_trackLoop = m_trackStarted = 0;
    // Read before the pause mark is cleared on the next line: a paused track is cut at once
    // instead of faded.
    if (m_trackPaused) fade = 0;
    m_trackPaused = 0;
    m_stream.Stop(fade);
    // A stream that never reports the end is given up on after its fade and
    // a grace time.
    const uint32_t start = plat::GetTicks();
    const uint32_t limit = fade + kStopGraceMs;
    while (m_stream.GetStatus(nullptr, nullptr) & plat::MusicStatusPlaying) {
        // Counted from the stop request; with a fade of 1000 the wait lasts at most about 1000 ms
        // plus kStopGraceMs.
        if (plat::GetTicks() - start >= limit) {
            m_stream.Stop(0);
            break;
        }
        // Keeps the window answering during the wait. Message handlers can therefore run before
        // StopBGM returns, after the track fields have been reset.
        g_App.bPumpMessage();
        plat::Sleep(1);
    }
}

int CSoundManager::bPauseBGM() {
    if (!IsBGMActive()) return 0;
    m_trackPaused = 1;
    return m_stream.SetPause(1) >= 0 ? 1 : 0;
}

int CSoundManager::bResumeBGM() {
    if (!IsBGMActive()) return 0;
    m_trackPaused = 0;
    return m_stream.SetPause(0) >= 0 ? 1 : 0;
}

int CSoundManager::IsBGMPlaying() {
    if (!IsBGMActive()) return 0;
    return (m_stream.GetStatus(nullptr, nullptr) & plat::MusicStatusPlaying) ? 1 : 0;
}

int CSoundManager::IsBGMPausing() {
    if (!IsBGMActive()) return 0;
    return (m_stream.GetStatus(nullptr, nullptr) & plat::MusicStatusPaused) ? 1 : 0;
}

int CSoundManager::bSetBGMVolume(int volume) {
    if (!IsBGMActive()) return 0;
    // Steps 0..10 become 0.0..1.0 for the stream: 7 gives 0.7, and 12 is cut to 10 and gives 1.0.
    // The step is stored even if the stream refuses it.
    m_volume = std::clamp(volume, 0, 10);
    return m_stream.SetVolume(static_cast<float>(m_volume) * 0.1f, 0) >= 0 ? 1 : 0;
}

int CSoundManager::bGetBGMVolume(int* volume) {
    if (!IsBGMActive() || !volume) return 0;
    float v = 0;
    // If the stream cannot tell, the caller gets 10 together with the result 0. When music is
    // inactive, the value is left untouched.
    if (m_stream.GetVolume(&v) < 0) {
        *volume = 10;
        return 0;
    }
    // A hair above, so that 0.7 read back as 0.69999 still gives 7.
    *volume = static_cast<int>(v * 10.0f + 1e-4f);
    return 1;
}

// Answers without active music, and either pointer may be null.
int CSoundManager::bGetBGMMinMaxVolume(int* minimum, int* maximum) {
    if (minimum) *minimum = m_minVolume;
    if (maximum) *maximum = m_maxVolume;
    return 1;
}

int CSoundManager::bGetBGMSystemMinMaxVolume(int* minimum, int* maximum) {
    return bGetBGMMinMaxVolume(minimum, maximum);
}
