/*
 * Stands between the game and the sound engine: it starts and ends the engine, plays effects on
 * numbered channels and one music track at a time, and runs the movies. It keeps the effect last
 * started on each channel, the current track number and the on/off switches. Initialize must
 * succeed before anything sounds; after it fails, or after Terminate, the sound switch is off and
 * the calls that would reach the engine return at once. A movie silences effects and music before
 * it starts.
 */
#include "ui/game_sound.h"

#include "engine/big5.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "ui/error_box.h"
#include "ui/movie_player.h"
#include "ui/sound_manager.h"

#include <algorithm>
#include <cstdio>
#include <string>

CGameSound g_GameSound;

namespace {

struct EffectEntry {
    char name[16];
    int preload;
};

// "VSF\SE000.sfs" .. "VSF\SE190.sfs"; only effect 0 (the loop sound) is kept
// in memory.
EffectEntry* EffectTable() {
    // Filled on the first call. It cannot be constant, because ClearSoundEffectPreload changes the
    // preload flag later.
    static EffectEntry table[SOUND_EFFECT_COUNT];
    static bool built = false;
    if (!built) {
        for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) {
            // (Three digits: the remainder says so to the compiler, which
            // may not see the loop's bounds and warn of a longer number.)
            const unsigned number = static_cast<unsigned>(i) % 1000;
            std::snprintf(table[i].name, sizeof table[i].name, "VSF\\SE%03u.sfs", number);
            table[i].preload = i == 0 ? 1 : 0;
        }
        built = true;
    }
    return table;
}

// The index does not follow the number in the file name: the names skip 29 and 30, so index 27 is
// 28_honnori but index 28 is 31_shokisettei.
const char* const kBgmFiles[BGM_COUNT] = {
    "VSF\\01_daimyou.qvz",      "VSF\\02_joukyuu.qvz",    "VSF\\03_kakyuu.qvz",    "VSF\\04_rounin.qvz",
    "VSF\\05_shounin.qvz",      "VSF\\06_toushu.qvz",     "VSF\\07_ninja.qvz",     "VSF\\08_kashira.qvz",
    "VSF\\09_kaizoku.qvz",      "VSF\\10_touryou.qvz",    "VSF\\11_jitaku.qvz",    "VSF\\12_kyouto.qvz",
    "VSF\\13_hyoujou.qvz",      "VSF\\14_chajintaku.qvz", "VSF\\15_sakaba.qvz",    "VSF\\16_nanban.qvz",
    "VSF\\17_kaigaikyoten.qvz", "VSF\\18_gundanidou.qvz", "VSF\\19_yasen.qvz",     "VSF\\20_koujousen.qvz",
    "VSF\\21_kojinsentou.qvz",  "VSF\\22_minigame.qvz",   "VSF\\23_kanashii.qvz",  "VSF\\24_ureshii.qvz",
    "VSF\\25_ketsui.qvz",       "VSF\\26_kiki.qvz",       "VSF\\27_honnouji.qvz",  "VSF\\28_honnori.qvz",
    "VSF\\31_shokisettei.qvz",  "VSF\\32_gameover.qvz",   "VSF\\33_seiki_end.qvz", "VSF\\34_mini_end.qvz",
    "VSF\\35_kengou.qvz",
};

const char* const kMovieFiles[MOVIE_COUNT] = {"MOVIE\\VOLNLOGO.mpg", "MOVIE\\QZROP_TW.mpg", "MOVIE\\QZRED_TW.mpg"};

bool ValidSlot(int32_t channel) { return channel >= 0 && channel < CGameSound::kChannelSlots; }

}  // namespace

const char* GetSoundEffectFileName(int32_t id) {
    return id >= 0 && id < SOUND_EFFECT_COUNT ? EffectTable()[id].name : nullptr;
}
int IsSoundEffectPreloaded(int32_t id) { return id >= 0 && id < SOUND_EFFECT_COUNT ? EffectTable()[id].preload : 0; }
void ClearSoundEffectPreload(int32_t id) {
    if (id >= 0 && id < SOUND_EFFECT_COUNT) EffectTable()[id].preload = 0;
}
const char* GetBgmFileName(int32_t number) { return number >= 0 && number < BGM_COUNT ? kBgmFiles[number] : nullptr; }
const char* GetMovieFileName(int32_t movie) { return movie >= 0 && movie < MOVIE_COUNT ? kMovieFiles[movie] : nullptr; }

CGameSound::CGameSound() { std::fill(std::begin(m_channels), std::end(m_channels), -1); }

// The teardown terminates the front. An engine still there belongs to a
// process that ended without it, when the platform may already be gone: it is
// left to the system.
CGameSound::~CGameSound() { (void)m_engine.release(); }

// Starts the engine in three stages, each tried only if the one before succeeded, then loads the
// effects and starts the loop sound. The registered lambdas reach the object through g_GameSound;
// while no engine exists they answer 0 or do nothing, so they can be registered first.
int CGameSound::Initialize(WindowHandle window) {
    // The waits watch and stop the program's effect channels.
    RegisterSoundEffectChannels([](int32_t channel) { return g_GameSound.IsSEPlaying(channel); },
                                [](int32_t channel) { g_GameSound.StopSE(channel, 0); });
    movieSwitch = 1;
    m_soundOn = m_musicOn = m_effectsOn = 1;
    m_currentBgm = -1;
    m_effectOffset = 0;
    if (!m_engine) m_engine = std::make_unique<CSoundManager>();
    std::fill(std::begin(m_channels), std::end(m_channels), -1);
    loopSound = 0;
    // The engine gets file names and preload flags through these functions, so they are set before
    // any effect is loaded.
    CSoundManager::SetCallbacks(GetSoundEffectFileName, IsSoundEffectPreloaded, ClearSoundEffectPreload);
    CSoundManager& e = *m_engine;
    if (e.bInitializeSystem(window) && e.InitDirectSound() && e.InitBGMStream()) {
        e.bSetBGMNum(BGM_COUNT);
        if (m_effectsOn) e.LoadSoundEffects();
        e.StartLoopBuffer(loopSound);
        return 1;
    }
    // A partly started engine is shut down and dropped, and all switches go off, so the game runs
    // on in silence.
    ReportSoundInitFailure();
    e.StopLoopBuffer();
    e.Shutdown();
    m_engine.reset();
    std::fill(std::begin(m_channels), std::end(m_channels), -1);
    m_soundOn = m_musicOn = m_effectsOn = 0;
    return 0;
}

// Can be called twice: the second call finds no engine and only resets the fields.
void CGameSound::Terminate() {
    if (m_soundOn && m_engine) {
        m_engine->StopLoopBuffer();
        m_engine->Shutdown();
    }
    m_engine.reset();
    std::fill(std::begin(m_channels), std::end(m_channels), -1);
    m_soundOn = m_musicOn = m_effectsOn = 0;
}

// ----------------------------------------------------------------- effects

int CGameSound::PlaySE(int32_t id, int32_t volumeDelta, int32_t channel, int32_t loop) {
    // With sound off the call counts as a success, so callers do not take silence for an error.
    if (!m_soundOn) return 1;
    if (!m_engine) return 0;
    // A delta of -500 on an offset of -1000 plays at -1500; a sum above 0 is cut to 0.
    const int32_t volume = std::clamp(volumeDelta + m_effectOffset, -10000, 0);
    const int played = m_engine->PlaySE(channel, id, loop != 0 ? 1 : 0, volume, 0);
    // Only an effect that started is recorded. The entry stays when the effect ends by itself, so
    // GetChannelSE tells what was last started, while IsSEPlaying tells whether it still sounds.
    if (played && ValidSlot(channel)) m_channels[channel] = id;
    return played;
}

void CGameSound::StopSE(int32_t channel, int32_t fade) {
    if (!m_soundOn || !m_engine) return;
    m_engine->StopChannel(channel, static_cast<uint32_t>(fade));
    if (ValidSlot(channel)) m_channels[channel] = -1;
}

void CGameSound::StopAllSE(int32_t fade) {
    if (!m_soundOn || !m_engine) return;
    for (int c = 0; c < 8; ++c) m_engine->StopChannel(c, static_cast<uint32_t>(fade));
    std::fill(std::begin(m_channels), std::end(m_channels), -1);
}

int CGameSound::IsSEPlaying(int32_t channel) const {
    if (!m_soundOn || !m_engine) return 0;
    return m_engine->IsChannelPlaying(channel);
}

void CGameSound::WaitSE(int32_t channel, int32_t stopOnButton) {
    if (!m_soundOn) return;
    WaitFrames(1);
    if (!m_engine) return;
    // Without the button stop the wait still pumps, and a looping effect is
    // waited out for one pass only.
    const uint32_t start = plat::GetTicks();
    const bool looping = m_engine->IsChannelLooping(channel) != 0;
    const uint32_t pass = m_engine->ChannelLengthMs(channel);
    // Terminate, if a pumped message leads to it, clears m_soundOn and drops the engine, so the
    // switch is tested before the engine is used.
    while (m_soundOn && m_engine->IsChannelPlaying(channel)) {
        if (stopOnButton) {
            if (IsAnyButtonDown()) break;
        } else {
            g_App.bPumpMessage();
            // A looping effect of 1200 ms is left after 1200 ms; in the button branch it runs
            // until a button is down.
            if (looping && plat::GetTicks() - start >= pass) break;
        }
    }
    StopSE(channel, 0);
}

int32_t CGameSound::GetChannelSE(int32_t channel) const { return ValidSlot(channel) ? m_channels[channel] : -1; }

int CGameSound::SetSEVolumeOffset(int32_t offset) {
    if (!m_soundOn) return 1;
    m_effectOffset = offset;
    if (!m_engine) return 0;
    return m_engine->SetSEVolume(offset);
}

void CGameSound::SetSEEnabled(int32_t on) {
    if (m_soundOn) m_effectsOn = on != 0 ? 1 : 0;
}

// Changes the switch only: a track that is playing goes on, and the next PlayBGM call heeds the
// new value.
void CGameSound::SetBGMEnabled(int32_t on) {
    if (m_soundOn) m_musicOn = on != 0 ? 1 : 0;
}

int CGameSound::SetChannelVolume(int32_t channel, int32_t volume) {
    if (!m_soundOn) return 1;
    return m_engine ? m_engine->SetChannelVolume(channel, volume) : 0;
}

int CGameSound::SetChannelPan(int32_t channel, int32_t pan) {
    if (!m_soundOn) return 1;
    return m_engine ? m_engine->SetChannelPan(channel, pan) : 0;
}

// A channel without a sound answers 0, as the engine does.
int32_t CGameSound::GetChannelVolume(int32_t channel) const {
    return m_soundOn && m_engine ? m_engine->GetChannelVolume(channel) : 0;
}

int32_t CGameSound::GetChannelPan(int32_t channel) const {
    return m_soundOn && m_engine ? m_engine->GetChannelPan(channel) : 0;
}

int CGameSound::LoadSoundEffects() {
    if (!m_soundOn || !m_effectsOn) return 1;
    return m_engine ? m_engine->LoadSoundEffects() : 0;
}

int CGameSound::FreeSoundEffects() {
    if (!m_soundOn || !m_engine) return 1;
    return m_engine->FreeSoundEffects();
}

int CGameSound::GetSoundEffectsLoaded() const {
    if (!m_soundOn) return 1;
    return m_engine ? m_engine->AreEffectsLoaded() : 0;
}

// Takes the next of five channels in turn, so up to five effects can overlap; a sixth cuts off the
// first if that still sounds.
void CGameSound::PlaySERotating(int32_t id, int32_t wait) {
    const int32_t channel = m_rotation;
    StopSE(channel, 0);
    PlaySE(id, 0, channel, 0);
    if (wait) WaitSE(channel, 1);
    m_rotation = (m_rotation + 1) % 5;
}

// ------------------------------------------------------------------- music

int CGameSound::PlayBGM(int32_t number, int32_t loop) {
    if (!m_soundOn) return 1;
    if (!m_engine) return 0;
    // A number outside the list means silence: the music is stopped and the call succeeds.
    if (number < 0 || number >= BGM_COUNT) {
        m_currentBgm = -1;
        m_engine->StopBGM(0);
        return 1;
    }
    // With music off the number is only remembered, so GetBGMNum still reports the wanted track.
    if (!m_musicOn) {
        m_currentBgm = number;
        return 1;
    }
    // A track that already loops is not started over by another looping request; a one-shot
    // request does start it again.
    if (number == m_currentBgm && loop != 0 && m_engine->TrackLoops() != 0) return 1;
    m_currentBgm = number;
    return m_engine->bPlayBGM(kBgmFiles[number], loop != 0 ? 1 : 0);
}

// Returns the track that was current, so that the caller can go back to it later. Asking for the
// current track changes nothing, not even its looping. If the new one fails to start, PlayBGM has
// already recorded its number, and StopBGM sets it back to -1.
int32_t CGameSound::SwitchBGM(int32_t number, int32_t loop, int32_t fade) {
    if (!m_soundOn || !m_engine) return -1;
    const int32_t previous = m_currentBgm;
    if (number == previous) return previous;
    m_currentBgm = -1;
    m_engine->StopBGM(static_cast<uint32_t>(fade));
    if (!PlayBGM(number, loop)) StopBGM(0);
    return previous;
}

void CGameSound::StopBGM(int32_t fade) {
    if (!m_soundOn || !m_engine) return;
    m_currentBgm = -1;
    m_engine->StopBGM(static_cast<uint32_t>(fade));
}

int32_t CGameSound::GetBGMNum() const { return m_soundOn ? m_currentBgm : -1; }

int CGameSound::PauseBGM() {
    if (!m_soundOn) return 1;
    return m_engine ? m_engine->bPauseBGM() : 0;
}

int CGameSound::ResumeBGM() {
    if (!m_soundOn) return 1;
    return m_engine ? m_engine->bResumeBGM() : 0;
}

int CGameSound::IsBGMPlaying() const { return m_soundOn && m_engine ? m_engine->IsBGMPlaying() : 0; }

int CGameSound::SetBGMVolume(int32_t volume) {
    if (!m_soundOn) return 1;
    return m_engine ? m_engine->bSetBGMVolume(volume) : 0;
}

int CGameSound::GetBGMVolume() const {
    if (!m_soundOn || !m_engine) return 0;
    int v = 0;
    m_engine->bGetBGMVolume(&v);
    return v;
}

// ------------------------------------------------------------------ movies

int CGameSound::PlayMovie(uint32_t movie, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if (!movieSwitch) return 0;
    return PlayMovieFile(movie, a, b, c, d);
}

int CGameSound::PlayMovieFile(uint32_t movie, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const char* name = GetMovieFileName(static_cast<int32_t>(movie));
    if (!name) return 0;
    // The volumes are read before the player runs and set again at the end, whether the movie
    // played or not.
    const uint32_t seVolume = g_Shell.GetSeVolume();
    const uint32_t bgmVolume = g_Shell.GetBgmVolume();
    StopAllSE(0);
    if (m_soundOn && m_engine) {
        // Forgetting the track lets a later PlayBGM of the same number start it afresh instead of
        // taking it for still playing. The music is not resumed here.
        m_currentBgm = -1;
        m_engine->StopBGM(0);
    }
    ProbeMovieDevice();
    // The third option is the player's placement: every caller passes none.
    (void)c;
    // Looks below the program's folder first and, on a result of 0, on the disc if there is one;
    // the error box appears only when neither plays.
    int played = RunMoviePlayer(plat::ResolvePath(plat::ExecutableDir(), name), a, b, 0, nullptr, d);
    if (!played) {
        // The disc's movie folder: the same name below the disc folder.
        const std::string disc = plat::DiscDir();
        if (!disc.empty()) played = RunMoviePlayer(plat::ResolvePath(disc, name), a, b, 0, nullptr, d);
        if (!played) ShowErrorBox(Big5C("動畫檔無法啟動"));
    }
    g_Shell.SetSeVolume(seVolume);
    g_Shell.SetBgmVolume(bgmVolume);
    return played;
}
