#include "ui/game_sound.h"

#include "ui/sound_manager.h"

CGameSound g_GameSound;

CGameSound::CGameSound() = default;
// The teardown closes the sound engine (Terminate). An engine still open here
// belongs to a process that ended without it, when the platform may already be
// gone: it is left to the system.
CGameSound::~CGameSound() { (void)m_engine.release(); }

int CGameSound::Initialize(WindowHandle) {
    m_soundOn = m_musicOn = m_effectsOn = 1;
    m_engine = std::make_unique<CSoundManager>();
    if (m_engine->Open() < 0) {
        Terminate();
        return 0;
    }
    return 1;
}

void CGameSound::Terminate() {
    if (m_engine) m_engine->Close();
    m_engine.reset();
    m_soundOn = m_musicOn = m_effectsOn = 0;
    m_currentBgm = -1;
}

int CGameSound::PlayMovie(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

void CGameSound::StopAllSE(int32_t) {}

void CGameSound::StopBGM(int32_t fade) {
    if (!m_soundOn) return;
    if (m_engine) m_engine->Stream().Stop(static_cast<uint32_t>(fade));
    m_currentBgm = -1;
}

int CGameSound::IsSEPlaying(int32_t) const { return 0; }

void CGameSound::StopSE(int32_t, int32_t) {}

int32_t CGameSound::GetChannelSE(int32_t) const { return -1; }
