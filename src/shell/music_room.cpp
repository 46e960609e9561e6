/*
 * Runs a full-screen music player in its own message loop. RunMusicRoom remembers the current
 * music, then calls Create, RunLoop and Hide in that order and brings the music back. The track
 * buttons, previous, next and the first display all go through SelectTrack, which moves the marker
 * and title and changes the music only while m_playing is set. OnEvent ends the room by setting
 * m_close, which RunLoop tests on each pass.
 */
#include "shell/music_room.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "shell/background_layer.h"
#include "shell/drop_window.h"
#include "shell/title_extras.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"

#include <cstdio>
#include <cstring>

namespace {

// The index is also the number handed to SwitchBGM, so the order of the names must follow the
// order of the music.
const char* const kTrackNames[kMusicRoomTracks] = {
    "平安樂土",
    "飛翔",
    "夢想出人頭地",
    "雌伏之時",
    "最近生意如何？",
    "商人之道",
    "活在黑暗",
    "忍者鐵律",
    "海濱之歌",
    "活在海上",
    "安詳平和",
    "悠久之都",
    "評定會",
    "雅致寂寥之心",
    "小酌一杯",
    "洋人樓",
    "前往外國",
    "威風八面",
    "決戰吧",
    "攻防戰的結尾",
    "生與死",
    "賭上一賭",
    "悲愴",
    "希望",
    "決意",
    "危機",
    "敵在本能寺",
    "小小的幸福",
    "上呀",
    "夢中之夢",
    "然後成為天下第一",
    "人生無悔",
    "劍禪一如",
};

constexpr uint32_t kBandRight = 529741, kBandLeft = 529742, kTrackFace = 529745, kMarkerPicture = 529746;
constexpr uint32_t kNextFace = 529747, kStopFace = 529748, kPlayFace = 529749, kPreviousFace = 529750;
constexpr uint16_t kMusicRoomKey = 0x8000;
constexpr uint16_t kTitleColour = 0x4520;
constexpr uint32_t kMarkerStepMs = 200;

// The tick of the marker's last step, shared by every room.
uint32_t g_lastMarkerTick = 0;

// The caller still has to add the button to the container and attach it; Create does both for all
// controls together.
CSpriteButton* NewControl(uint32_t command, uint32_t z, const CRect& r, uint32_t face, CNode* parent) {
    auto* b = new CSpriteButton;
    b->CreateSkinned(command, z, r, face, 15, parent);
    b->SetFaceKey(0);
    return b;
}

}  // namespace

// An index out of range gives an empty name, so MusicTrackLabel(33) would read "34." instead of
// reading past the table.
const char* GetMusicTrackName(int t) { return t >= 0 && t < kMusicRoomTracks ? Big5C(kTrackNames[t]) : ""; }

std::string MusicTrackLabel(int t) {
    char text[64];
    std::snprintf(text, sizeof text, "%02u.%s", static_cast<unsigned>(t + 1), GetMusicTrackName(t));
    return text;
}

// Centres the label in a field of 21 bytes at 8 pixels each, so each unused byte moves the start
// by 4. The first label has 3 + 8 = 11 bytes and starts at 43; the longest, with eight characters,
// has 19 and starts at 11, so the result stays positive.
int MusicTitleX(int t) { return 4 * (21 - static_cast<int>(MusicTrackLabel(t).size())) + 3; }

CMusicRoomWindow::~CMusicRoomWindow() {
    if (bIsAttached() && bIsVisible() && bIsEnabled()) CMusicRoomWindow::Hide();
}

// Background, marker and title have no parent and are attached by hand after the container; Detach
// lets go of them before it.
int CMusicRoomWindow::Attach() {
    const int r = CContainer::Attach();
    AttachEach({static_cast<CWindow*>(m_background), static_cast<CWindow*>(m_marker), static_cast<CWindow*>(m_title)});
    return r;
}

int CMusicRoomWindow::Detach() {
    DetachEach({static_cast<CWindow*>(m_background), static_cast<CWindow*>(m_marker), static_cast<CWindow*>(m_title)});
    return CContainer::Detach();
}

// The heights matter: background at z + 1, track buttons at z + 2, marker at z + 3 and title at z
// + 4, so the marker covers the button and the title stays readable on top.
void CMusicRoomWindow::Create(uint32_t z) {
    // Built inside the update the caller left open; the wipe brings it in.
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    PushBackground(kExtrasBackdrop, Big5C("欣賞音樂"), this, 0, 1, 1);
    m_background = new CCanvasWindow;
    m_background->CreateCanvas(CPoint{0, 0}, z + 1, CSize{800, 600}, nullptr);
    if (CSurface* s = m_background->OwnedSurface()) {
        s->FillAlpha(nullptr, 0);
        s->Clear(nullptr);
        // Eight bands lie behind the full rows of four, which hold 32 tracks. The last track
        // stands alone in a ninth row and gets a shorter band at y = 482, made of two pictures,
        // 208 + 192 = 400 pixels wide.
        for (int r = 0; r < 8; ++r) {
            const CRect band(0, 66 + 52 * r, 800, 48);
            DrawDecoration(s, 21, &band, 0);
        }
        CSurface piece;
        if (LoadArchiveImage(&piece, kBandLeft, 0)) {
            const CRect at(0, 482, 208, 48);
            s->Draw(&piece, &at, nullptr, 0);
        }
        if (LoadArchiveImage(&piece, kBandRight, 0)) {
            const CRect at(208, 482, 192, 48);
            s->Draw(&piece, &at, nullptr, 0);
        }
        s->SetDirty(1);
    }
    m_marker = new CPictureWindow;
    m_marker->LoadImage(CPoint{0, 0}, z + 3, kMarkerPicture, nullptr, 0);
    if (CSurface* s = m_marker->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    // The picture holds the marker's frames one below the other; the window shows a slice of 188
    // by 44 that AnimateStep moves down.
    m_marker->SetSize(CSize{188, 44});
    m_marker->SetSourceRectPS(CPoint{0, 0}, CSize{188, 44});
    // Marker and title stay hidden until Play shows them.
    m_marker->SetVisible(0);
    m_title = new CCanvasWindow;
    m_title->CreateCanvas(CPoint{9, 12}, z + 4, CSize{184, 24}, nullptr);
    m_title->SetVisible(0);
    CContainer::Create(0, z, CRect(0, 0, 800, 600), nullptr, 1);
    for (int t = 0; t < kMusicRoomTracks; ++t) {
        // Track 5 lands at (210, 120) and track 32 at (18, 484). SelectTrack repeats this
        // arithmetic for the marker, so both must change together.
        const CRect r(18 + 192 * (t % 4), 68 + 52 * (t / 4), 188, 44);
        m_tracks[t] = CTextButton::CreateWithFaces(kTrackFirst + static_cast<uint32_t>(t), z + 2, r, kTrackFace,
                                                   CaptionColours(0x1084, 0x4520), MusicTrackLabel(t).c_str(), 0, 14,
                                                   188, 24, 0, this);
        m_tracks[t]->buttonFlags2 |= CSpriteButton::kStickyPress;
    }
    m_play = NewControl(kPlay, z + 2, CRect(560, 551, 60, 40), kPlayFace, this);
    m_stop = NewControl(kStop, z + 2, CRect(560, 551, 60, 40), kStopFace, this);
    m_previous = NewControl(kPrevious, z + 2, CRect(496, 552, 60, 40), kPreviousFace, this);
    m_next = NewControl(kNext, z + 2, CRect(624, 552, 60, 40), kNextFace, this);
    m_previous->buttonFlags2 |= CSpriteButton::kAutoRepeat;
    m_next->buttonFlags2 |= CSpriteButton::kAutoRepeat;
    m_return = CreateExtrasReturnButton(kReturn, z + 2, this);
    for (CTextButton* b : m_tracks) AddChild(b);
    for (CSpriteButton* b : {m_play, m_stop, m_previous, m_next, static_cast<CSpriteButton*>(m_return)}) AddChild(b);
    Attach();
    for (CTextButton* b : m_tracks) b->Attach();
    for (CSpriteButton* b : {m_play, m_stop, m_previous, m_next, static_cast<CSpriteButton*>(m_return)}) b->Attach();
    // Play and Stop occupy the same rectangle, so one of them has to be both hidden and disabled.
    // The room opens silent, with Play in sight.
    m_stop->SetVisible(0);
    m_stop->SetEnabled(0);
    CContainer::Show();
    m_built = true;
    // Nothing is playing yet, so this places marker and title and presses the first button without
    // starting music.
    SelectTrack(0);
    TransSlantWipe(0, 1);
    EndScreenUpdate();
    AnimateBackground(1);
}

void CMusicRoomWindow::SelectTrack(int t) {
    // An index out of range changes nothing, which keeps m_track usable for the previous and next
    // steps.
    if (t < 0 || t >= kMusicRoomTracks) return;
    CUpdateScope update;
    for (int u = 0; u < kMusicRoomTracks; ++u) {
        CTextButton* b = m_tracks[u];
        if (!b) continue;
        if (u == t) {
            // The chosen button is held down and stops reacting to the mouse; the others are
            // released and made interactive again, which also frees the one chosen before.
            b->buttonFlags |= CSpriteButton::kPressed;
            b->buttonFlags2 &= static_cast<uint8_t>(~CSpriteButton::kInteractive);
            b->UpdateFace(1);
        } else {
            b->buttonFlags &= static_cast<uint8_t>(~CSpriteButton::kPressed);
            b->buttonFlags2 |= CSpriteButton::kInteractive;
            b->UpdateFace(0);
        }
    }
    const CPoint at{18 + 192 * (t % 4), 68 + 52 * (t / 4)};
    m_marker->SetPos(at);
    m_title->SetPos(CPoint{at.x + 9, at.y + 16});
    if (CSurface* s = m_title->OwnedSurface()) {
        s->Clear(nullptr);
        s->FillAlpha(nullptr, 0);
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetColour(kTitleColour);
        printer.PrintAtXY(MusicTitleX(t), 0, MusicTrackLabel(t).c_str());
        s->SetDirty(1);
    }
    m_track = t;
    // While stopped, a choice is just remembered; Play later starts m_track.
    if (m_playing) g_GameSound.SwitchBGM(t, 1, 1000);
}

// Ten frames at 200 milliseconds make a cycle of two seconds. The beat restarts from the current
// tick, so a long pause is followed by one step and not by a burst of missed ones.
void CMusicRoomWindow::AnimateStep() {
    const uint32_t now = plat::GetTicks();
    // An unsigned difference: the step keeps its beat when the tick count wraps.
    if (now - g_lastMarkerTick < kMarkerStepMs) return;
    CUpdateScope update;
    m_frame = (m_frame + 1) % 10;
    m_marker->SetSourceRectPS(CPoint{0, 44 * m_frame}, CSize{188, 44});
    g_lastMarkerTick = now;
}

// Input from before the room opened is flushed first, and at the end the loop waits for release,
// so the closing click does not carry over to the next screen.
void CMusicRoomWindow::RunLoop() {
    CUiManager* ui = GetUiManager();
    if (ui) ui->FlushInput();
    while (!m_close) {
        if (m_playing) AnimateStep();
        g_App.bPumpMessage();
        g_App.bPumpMessage();
        if (ui) {
            UiEventRecord ev;
            ui->PollInputKeepOrigin(ev);
        }
    }
    WaitInputReleased();
}

void CMusicRoomWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventRightClick) {
        WaitButtonsReleased();
        g_GameSound.PlaySE(kExtrasLeaveSound, 0, 1, 0);
        m_close = 1;
        return;
    }
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command >= kTrackFirst && command < kTrackFirst + kMusicRoomTracks) {
        const int t = static_cast<int>(command - kTrackFirst);
        // The chosen track ignores a further click, which would otherwise start its music over.
        if (t == m_track) return;
        g_GameSound.PlaySE(kExtrasClickSound, 0, 1, 0);
        SelectTrack(t);
        return;
    }
    switch (command) {
    case kPlay: {
        g_GameSound.PlaySE(kExtrasClickSound, 0, 1, 0);
        m_playing = 1;
        g_GameSound.SwitchBGM(m_track, 1, 1000);
        // The scope sits inside the braces of the case, so both buttons, marker and title change
        // in a single update.
        CUpdateScope update;
        m_play->SetVisible(0);
        m_play->SetEnabled(0);
        m_stop->SetVisible(1);
        m_stop->SetEnabled(1);
        m_marker->SetVisible(1);
        m_title->SetVisible(1);
        break;
    }
    case kStop: {
        // m_track is kept, so Play starts the same track again.
        m_playing = 0;
        g_GameSound.StopBGM(0);
        CUpdateScope update;
        m_play->SetVisible(1);
        m_play->SetEnabled(1);
        m_stop->SetVisible(0);
        m_stop->SetEnabled(0);
        m_marker->SetVisible(0);
        m_title->SetVisible(0);
        break;
    }
    case kPrevious:
        g_GameSound.PlaySE(kExtrasClickSound, 0, 0, 0);
        // Adding 32 is one step back modulo 33 without a negative remainder: track 0 goes to 32
        // and track 5 to 37 % 33 = 4.
        SelectTrack((m_track + 32) % kMusicRoomTracks);
        break;
    case kNext:
        g_GameSound.PlaySE(kExtrasClickSound, 0, 0, 0);
        SelectTrack((m_track + 1) % kMusicRoomTracks);
        break;
    case kReturn:
        g_GameSound.PlaySE(kExtrasLeaveSound, 0, 0, 0);
        m_close = 1;
        break;
    default: break;
    }
}

void CMusicRoomWindow::Hide() {
    // The destructor comes here again after RunMusicRoom has hidden the room; the test keeps it
    // from opening a second update.
    if (!m_built) return;
    m_built = false;
    // Left open: the room stays in sight until the next screen comes in with
    // its own transition and ends the update.
    BeginScreenUpdate();
    CContainer::Hide();
    PopBackground();
    DropWindow(m_background);
    DropWindow(m_marker);
    DropWindow(m_title);
    for (CTextButton*& b : m_tracks) DropChild(this, b);
    DropChild(this, m_play);
    DropChild(this, m_stop);
    DropChild(this, m_next);
    DropChild(this, m_previous);
    DropChild(this, m_return);
    // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.VirtualCall) in destruction its own detach is meant
    Detach();
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

void RunMusicRoom() {
    // Has to be read before the music is stopped. The value -1 means that there is nothing to
    // bring back.
    const int32_t before = g_GameSound.GetBGMNum();
    g_GameSound.StopBGM(1000);
    {
        CMusicRoomWindow room;
        room.Create(2);
        room.RunLoop();
        room.Hide();
    }
    // Leaving does not stop a track started in the room, so with no earlier music it is silenced
    // here; otherwise the switch replaces it.
    if (before == -1) g_GameSound.StopBGM(0);
    else g_GameSound.SwitchBGM(before, 1, 1000);
}
