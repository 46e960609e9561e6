// The music room "欣賞音樂": the 33 tracks as labelled buttons in rows of
// four, with play, stop, previous and next; while a track plays an animated
// marker with its title lies over its button. The music that played before
// fades out on entry and comes back on exit.
#pragma once

#include "engine/controls.h"

#include <array>
#include <cstdint>
#include <string>

class CCanvasWindow;
class CPictureWindow;
class CSpriteButton;
class CTextButton;

constexpr int kMusicRoomTracks = 33;

// The Big5 name of track t (0..32) and its label "%02u.%s".
const char* GetMusicTrackName(int t);
std::string MusicTrackLabel(int t);
// Where the marker's title starts on its canvas: 4 x (21 - length) + 3.
int MusicTitleX(int t);

class CMusicRoomWindow : public CContainer {
public:
    static constexpr uint32_t kPlay = 256, kStop = 257, kPrevious = 258, kNext = 259, kTrackFirst = 260, kReturn = 293;

    ~CMusicRoomWindow() override;

    int Attach() override;
    int Detach() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t z);
    void SelectTrack(int t);
    void AnimateStep();
    void RunLoop();

    int Track() const { return m_track; }
    int bIsPlaying() const { return m_playing; }
    int Frame() const { return m_frame; }
    int bIsClosed() const { return m_close; }
    CTextButton* TrackButton(int t) const { return m_tracks[t]; }
    CSpriteButton* PlayButton() const { return m_play; }
    CSpriteButton* StopButton() const { return m_stop; }
    CPictureWindow* Marker() const { return m_marker; }
    CCanvasWindow* Title() const { return m_title; }

private:
    CCanvasWindow* m_background = nullptr;
    std::array<CTextButton*, kMusicRoomTracks> m_tracks{};
    CSpriteButton* m_play = nullptr;
    CSpriteButton* m_stop = nullptr;
    CSpriteButton* m_next = nullptr;
    CSpriteButton* m_previous = nullptr;
    CTextButton* m_return = nullptr;
    CPictureWindow* m_marker = nullptr;
    CCanvasWindow* m_title = nullptr;
    int m_track = -1;
    int m_playing = 0;
    int m_frame = 0;
    int m_close = 0;
    bool m_built = false;
};

void RunMusicRoom();
