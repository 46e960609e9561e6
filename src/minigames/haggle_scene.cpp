/*
 * Runs one haggle as a three-reel machine over the current screen and returns its score.
 * PlayHaggleGame settles keeper and facility, then drives one scene in a fixed order: Create,
 * Explain in modes up to 2, AskBoldOrCareful, Play, Score, Hide. Play repeats the spin while the
 * result is three blanks. Within a spin StepReels moves the reels, while clicks, or the timer in
 * mode 4, merely leave stop requests for it to carry out. Reel positions run over 126 steps, six
 * to a symbol, and drawing and stopping both depend on that scale.
 */
#include "minigames/haggle_scene.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/table_parts.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "ui/text_button.h"
#include "ui/yes_no_popup.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/calendar.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <string>

namespace {

// The symbol pictures follow one another from here; the value in m_pictureOfKind is added to reach
// one.
constexpr uint32_t kSymbolImage = 0x89010;
constexpr uint32_t kMachineImage = 0x8901A;
constexpr uint32_t kUpperCover = 0x8901B, kLowerCover = 0x8901C;
constexpr uint32_t kPrizePanelImage = 0x8901E;
// The stop buttons use 256, 257 and 258; OnEvent subtracts this base to get the reel index.
constexpr uint32_t kStopCommand = 256;
// Two turns of the 21-cell strip, so that a three-cell view starting near the end of the first
// turn runs on into the second without a seam.
constexpr int kReelCells = 42;
constexpr int kSmithy = 12, kTrading = 15, kExchange = 21;
constexpr int kMusicHaggle = 21;
constexpr int kArithmetic = 11, kEloquence = 13;
constexpr int kSeStop = 120, kSeSpin = 157;

bool IsTrading(int facility) { return facility == kTrading || facility == kExchange; }

// Mode 2's facility and its two keepers.
struct PracticeFacility {
    int kind;
    int keepers[2];
};
// Where a facility has a single keeper he is entered twice, so the draw of 0 or 1 in
// PlayHaggleGame needs no special case.
constexpr PracticeFacility kPracticeFacilities[7] = {{3, {1061, 1061}},  {4, {1062, 1062}},  {8, {1069, 1094}},
                                                     {18, {1085, 1085}}, {12, {1095, 1095}}, {15, {1010, 1011}},
                                                     {10, {1000, 1000}}};

// Eloquence counts double: arithmetic 3 and eloquence 4 give 11, which ShapeHaggleStrips turns
// into 3 prizes and 8 cells of kind 1 per reel. An id that is no person gives 0 and leaves the
// base strips as they are.
int SkillsOf(int person) {
    if (!bIsAnyPersonId(person)) return 0;
    const CPerson& p = GetAnyPersonById(person);
    return p.GetSkillLevel(kArithmetic) + 2 * p.GetSkillLevel(kEloquence);
}

}  // namespace

CHaggleScene::~CHaggleScene() {
    // Cleans up when the scene is destroyed without a call to Hide. After a normal Hide m_open is
    // 0 and nothing runs twice.
    if (m_open) CHaggleScene::Hide();
}

void CHaggleScene::KeeperSays(int message) {
    g_MessageWindow.ShowMessage(m_keeper, static_cast<MessageId>(message), GetProtagonistId(), 1);
}

void CHaggleScene::Create(int mode, int keeper, int facilityKind) {
    m_mode = mode;
    m_keeper = keeper;
    m_facility = facilityKind;
    m_result = 0;
    // The music number must be read before the music is stopped, because Hide uses it to bring the
    // old piece back.
    m_savedMusic = g_GameSound.GetBGMNum();
    g_GameSound.StopBGM(1000);
    g_MessageWindow.End();
    CUiManager* ui = GetUiManager();
    // Hide pops this layer as its last step, after the windows made on it are gone.
    if (ui) ui->PushLayer(nullptr);
    {
        CUpdateScope update;
        m_backdrop = new CSurface;
        if (ui && ui->screenBuffer.CurrentPage()) m_backdrop->CreateCopyOf(ui->screenBuffer.CurrentPage());
        // Modes 3 and 4 draw the picture set at random instead of taking it from the facility. In
        // mode 4 the strips are shaped by the keeper's skills, in the others by the protagonist's.
        const int offset = mode == 3 || mode == 4 ? Rand(7) : nHaggleFacilityOffset(facilityKind);
        const int s = SkillsOf(mode == 4 ? keeper : GetProtagonistId());
        ShapeHaggleStrips(s, m_strip);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k <= HAGGLE_BLANK_KIND; ++k)
                m_pictureOfKind[r][k] = static_cast<uint8_t>(nHaggleSymbolPicture(offset, k));
        m_machine = NewMiniGamePicture(CPoint{176, 112}, 257, kMachineImage);
        for (int r = 0; r < 3; ++r) {
            m_cover[r] = NewMiniGamePicture(CPoint{200 + 88 * r, 144}, 258, kUpperCover);
            m_cover[3 + r] = NewMiniGamePicture(CPoint{200 + 88 * r, 344}, 258, kLowerCover);
            // The surface holds the whole doubled strip of 3360 pixels; ShowReel afterwards
            // narrows the window to a 240-pixel part of it. The strip is painted once here, so
            // turning a reel needs no redrawing of symbols.
            m_reel[r] = NewTableBlank(CPoint{200 + 88 * r, 144}, 256, CSize{80, 80 * kReelCells}, kFormat555);
            if (CSurface* strip = m_reel[r]->OwnedSurface()) {
                for (int c = 0; c < kReelCells; ++c) {
                    CSurface symbol;
                    const int kind = m_strip[r][c % HAGGLE_STRIP_LENGTH];
                    LoadArchiveImage(&symbol, kSymbolImage + m_pictureOfKind[r][kind], 0);
                    const CRect at(0, 80 * c, 80, 80);
                    strip->Blit(&symbol, &at, nullptr, 255);
                }
            }
            // The highlight lies 80 pixels below the reel's top, over the middle of the three
            // visible cells.
            m_highlight[r] = NewTableBlank(CPoint{200 + 88 * r, 224}, 256, CSize{80, 80}, kFormat8);
            m_reelPos[r] = 0;
            // 126 means that no stop position has been chosen; real positions run from 0 to 125,
            // so a reel cannot match it by chance.
            m_stopPos[r] = 126;
            ShowReel(r);
        }
        m_prizePanel = NewMiniGamePicture(CPoint{72, 192}, 1536, kPrizePanelImage);
        m_prizePicture = NewMiniGamePicture(CPoint{84, 224}, 1538, kSymbolImage + m_pictureOfKind[0][0]);
        m_title = NewTableCanvas(CPoint{312, 122}, 1538, CSize{32, 16});
        PrintOnTable(m_title, 0, 0, Big5("交涉"), 0x7FFF);
        m_prizeCaption = NewTableCanvas(CPoint{84, 200}, 1538, CSize{80, 16});
        PrintOnTable(m_prizeCaption, 8, 0, Big5("恭喜中獎"), 0x1084);
        m_talk = new CMiniGameTalkPanel;
        m_talk->Create(1280, keeper, kNoPerson, 0);
        m_talk->SetSideVisible(2, 0);
        CContainer::Create(0, 1, CRect(0, 0, 800, 600), nullptr, 1);
        if (m_backdrop->bIsCreated()) {
            m_backdrop->SetColourKey16(0x8000);
            SetSurface(m_backdrop, nullptr);
        }
        for (int r = 0; r < 3; ++r) {
            m_stopButton[r] = CTextButton::CTextButtonCreate(kStopCommand + static_cast<uint32_t>(r), 1538,
                                                             CRect(208 + 88 * r, 392, 64, 40), 15, Big5C("停"), this);
            AddChild(m_stopButton[r]);
            // The buttons stay disabled until ResetReels starts a spin, and in mode 4 they are not
            // enabled there either.
            m_stopButton[r]->SetEnabled(0);
        }
        // Set once the parts exist; from here on Hide, or the destructor, has something to take
        // down.
        m_open = 1;
        Attach();
        Show();
        CWindow* parts[] = {m_machine,    m_cover[0],     m_cover[1], m_cover[2],    m_cover[3],
                            m_cover[4],   m_cover[5],     m_reel[0],  m_reel[1],     m_reel[2],
                            m_prizePanel, m_prizePicture, m_title,    m_prizeCaption};
        for (CWindow* w : parts) ShowTablePart(w, 1);
        for (CTextButton* b : m_stopButton) ShowTablePart(b, 1);
    }
    g_GameSound.PlayBGM(kMusicHaggle, 1);
}

void CHaggleScene::ShowReel(int r) {
    // Starts the view one symbol (six steps) before the position, so that the symbol at the
    // position lands in the middle cell. Position 0 gives 120 * 1680 / 126 = 1600, which is cell
    // 20 on top and cell 21, the repeat of cell 0, in the middle. One step is about 13 pixels.
    const int y = ((m_reelPos[r] + 120) % 126) * 1680 / 126;
    m_reel[r]->SetSourceRectPS(CPoint{0, y}, CSize{80, 240});
    m_reel[r]->SetSize(CSize{80, 240});
    TouchTableWindow(m_reel[r]);
}

void CHaggleScene::Explain() {
    // Declining skips the explanation but not the game: the caller goes on to the bold or careful
    // question.
    if (AskMiniGameStart() == 0) return;
    for (;;) {
        int first = 1337, last = 1344, question = 1361, again = 1366;
        if (m_facility == kSmithy) first = 1345, last = 1352, question = 1568, again = 1570;
        else if (IsTrading(m_facility)) first = 1353, last = 1360, question = 1362, again = 1367;
        for (int m = first; m <= last; ++m) KeeperSays(m);
        // The answers stand beside the keeper's question, never over it.
        if (g_MessageWindow.AskYesNo(m_keeper, static_cast<MessageId>(question), GetProtagonistId()) == 1) {
            KeeperSays(again);
            continue;
        }
        const int close = m_facility == kSmithy ? 1364 : IsTrading(m_facility) ? 1365 : m_keeper == 1073 ? 1393 : 1408;
        KeeperSays(close);
        if (m_talk) m_talk->HideBalloon(2);
        return;
    }
}

int CHaggleScene::AskBoldOrCareful() {
    if (m_mode == 3 || m_mode == 4) return 1;
    // The converted labels are static, so the pointers in items stay valid while the popup is in
    // use.
    static const std::string labels[2] = {Big5("大膽而為"), Big5("小心行事")};
    const char* items[2] = {labels[0].c_str(), labels[1].c_str()};
    CChoicePopup popup;
    popup.Create(2, items, 15, 15, 0);
    const int choice = RunModal();
    popup.Hide();
    g_GameSound.PlaySE(kSeStop, 0, 0, 0);
    // Only the first entry counts as bold; any other value RunModal returns is treated as careful.
    const int bold = choice == 0 ? 1 : 0;
    g_MessageWindow.ProtagonistSays(static_cast<MessageId>(bold ? 1369 : 1370), m_keeper, 1);
    KeeperSays(m_facility == kSmithy ? 1364 : IsTrading(m_facility) ? 1365 : 1371);
    return bold;
}

// Prepares one spin and is called again after three blanks. Requests, stop positions and
// highlights of the previous spin must be cleared here, or a reel would halt at its old place at
// once.
void CHaggleScene::ResetReels(int bold) {
    CUpdateScope update;
    for (int r = 0; r < 3; ++r) {
        m_stopRequested[r] = m_stopped[r] = 0;
        // A multiple of six puts a whole symbol in the middle cell at the start.
        m_reelPos[r] = 6 * Rand(21);
        m_stopPos[r] = 126;
        ShowReel(r);
        ShowTablePart(m_highlight[r], 0);
        if (m_mode != 4) m_stopButton[r]->SetEnabled(1);
    }
    m_firstStopped = -1;
    m_lookAhead = bold ? 0 : 1;
    m_nextStepTime = GetTickCount() + 14;
    m_spinning = 1;
}

// Records the wish to stop and nothing more; StepReels chooses the resting place at its next step.
// A second request for the same reel is ignored, so the sound is not repeated.
void CHaggleScene::AskReel(int r) {
    if (m_stopRequested[r]) return;
    g_GameSound.PlaySE(kSeStop, 0, 1, 0);
    m_stopRequested[r] = 1;
    m_stopButton[r]->SetEnabled(0);
}

void CHaggleScene::OnEvent(UiEventRecord& ev) {
    // In mode 4 the player's clicks are ignored, since OnTimer stops the reels there.
    if (ev.code != kEventLeftClick || m_mode == 4) return;
    const int r = ev.result - static_cast<int>(kStopCommand);
    if (r >= 0 && r < 3) AskReel(r);
}

void CHaggleScene::OnTimer() {
    CContainer::OnTimer();
    if (m_mode != 4 || !m_spinning) return;
    const uint32_t now = GetTickCount();
    // The signed difference keeps the comparison right when the 32-bit tick counter wraps round.
    if (static_cast<int32_t>(now - m_autoStopTime) < 0) return;
    for (int r = 0; r < 3; ++r)
        if (!m_stopRequested[r]) {
            // One reel is asked per turn of the timer, in the order 0, 1, 2, with 600 ticks and a
            // random extra of less than 100 before the next.
            AskReel(r);
            break;
        }
    m_autoStopTime = now + 600 + Rand(100);
}

// Called by StepReels once per reel and spin. The first stop gets a remark on its symbol unless
// that is a blank, the second is compared with the first, and the third passes without a word
// because ShowResult follows it.
void CHaggleScene::ReelStopped(int r) {
    m_stopped[r] = 1;
    if (m_mode == 4) return;
    const int kind = KindUnderLine(r);
    if (m_firstStopped < 0) {
        m_firstStopped = r;
        g_MessageWindow.Begin(1792);
        if (kind != HAGGLE_BLANK_KIND)
            g_MessageWindow.ProtagonistSays(static_cast<MessageId>(kind == HAGGLE_PRIZE_KIND ? 1373 : 1374), m_keeper,
                                            0);
        return;
    }
    const int stoppedCount = static_cast<int>(m_stopped[0] + m_stopped[1] + m_stopped[2]);
    if (stoppedCount != 2) return;
    const int other = KindUnderLine(m_firstStopped);
    int message = 1378;
    if (other == kind) {
        message = kind == HAGGLE_PRIZE_KIND ? 1375 : kind == HAGGLE_BLANK_KIND ? 1377 : 1376;
        // A pair of blanks gets its remark but no highlight. For other pairs both reels are lit
        // with the picture that belongs to their own mapping.
        if (kind != HAGGLE_BLANK_KIND) {
            CUpdateScope update;
            for (int q : {m_firstStopped, r}) {
                SetTablePicture(m_highlight[q], kSymbolImage + m_pictureOfKind[q][kind]);
                ShowTablePart(m_highlight[q], 1);
            }
        }
    }
    g_MessageWindow.ProtagonistSays(static_cast<MessageId>(message), m_keeper, 0);
}

// Advances the turning reels by one step when it is due and returns 1 while the spin goes on. The
// call that finds the last reel stopped computes and shows the result, then returns 0.
int CHaggleScene::StepReels() {
    const uint32_t now = GetTickCount();
    if (static_cast<int32_t>(now - m_nextStepTime) < 0) return 1;
    // Far behind: the turning reels jump instead of catching up.
    if (now - m_nextStepTime >= 100)
        for (int r = 0; r < 3; ++r)
            if (!m_stopped[r]) m_reelPos[r] = 6 * Rand(21);
    for (int r = 0; r < 3; ++r) {
        if (m_stopped[r]) continue;
        // Rounds down to the start of a symbol. Positions count downwards, so a reel asked to stop
        // at 50 rests at 48 after two more steps; one already at a multiple of six stops in this
        // same pass.
        if (m_stopRequested[r] && m_stopPos[r] == 126) m_stopPos[r] = 6 * (m_reelPos[r] / 6);
        if (m_reelPos[r] == m_stopPos[r]) {
            {
                CUpdateScope update;
                ShowReel(r);
            }
            ReelStopped(r);
            // At most one reel comes to rest per call. The reels after it in the loop miss this
            // step and go on with the next.
            break;
        }
        m_reelPos[r] = m_reelPos[r] == 0 ? 125 : m_reelPos[r] - 1;
        CUpdateScope update;
        ShowReel(r);
    }
    // Read anew, since ReelStopped may have taken time over its remark; that time then does not
    // count as lag and cause a jump.
    m_nextStepTime = GetTickCount() + 14;
    if (!m_stopped[0] || !m_stopped[1] || !m_stopped[2]) return 1;
    g_GameSound.StopSE(7, 10);
    m_spinning = 0;
    m_result = static_cast<uint32_t>(nHaggleResult(KindUnderLine(0), KindUnderLine(1), KindUnderLine(2)));
    ShowResult();
    return 0;
}

void CHaggleScene::ShowResult() {
    const int result = static_cast<int>(m_result);
    if (const int se = nHaggleResultSound(result)) g_GameSound.PlaySE(se, 0, 2, 0);
    CUpdateScope update;
    if (bHaggleResultHighlighted(result)) {
        for (int r = 0; r < 3; ++r) {
            SetTablePicture(m_highlight[r], kSymbolImage + m_pictureOfKind[r][KindUnderLine(r)]);
            ShowTablePart(m_highlight[r], 1);
        }
    } else if (result != HAGGLE_RESULT_BLANKS) {
        // A pair's highlight does not stay up through the talk that follows.
        for (CPictureWindow* w : m_highlight) {
            w->SetOpacity(64);
            ShowTablePart(w, 0);
        }
    }
}

void CHaggleScene::Play(int bold) {
    CUiManager* ui = GetUiManager();
    for (;;) {
        m_autoStopTime = GetTickCount() + 600 + Rand(100);
        if (m_mode != 4) g_MessageWindow.ProtagonistSays(static_cast<MessageId>(1372), m_keeper, 0);
        ResetReels(bold);
        g_GameSound.PlaySE(kSeSpin, 0, 7, 1);
        while (StepReels()) {
            g_App.bPumpMessage();
            g_App.bPumpMessage();
            UiEventRecord ev{};
            if (ui) ui->PollInputKeepOrigin(ev);
            WaitTenths(1);
            if (!CheckNoShellRequest()) {
                // When the check fails the reels are asked to stop directly, without sound or
                // buttons, so that the loop can run to its end without the player.
                for (int r = 0; r < 3; ++r) m_stopRequested[r] = 1;
            }
        }
        // Three blanks do not count as an outcome: the keeper comments and the reels spin again
        // with the same boldness.
        if (m_result != HAGGLE_RESULT_BLANKS) return;
        KeeperSays(m_mode == 3 || m_mode == 4 ? 15381
                   : m_facility == kSmithy    ? 1380
                   : IsTrading(m_facility)    ? 1381
                                              : 1379);
    }
}

int CHaggleScene::Score(int bold) {
    // Modes 3 and up use a fixed level of 5, so three equal ordinary symbols played boldly give 5
    // * 5 + 65 = 90. The lower modes take the protagonist's arithmetic, or 0 when his id is no
    // person.
    const int level = m_mode >= 3 ? 5
                                  : (bIsAnyPersonId(GetProtagonistId())
                                         ? GetAnyPersonById(GetProtagonistId()).GetSkillLevel(kArithmetic)
                                         : 0);
    int message = 1390;
    const int score = nHaggleScore(static_cast<int>(m_result), level, bold, m_mode, &message);
    if (m_mode == 4) g_MessageWindow.ShowMessageToPlayer(m_keeper, static_cast<MessageId>(message), 1);
    else g_MessageWindow.ProtagonistSays(static_cast<MessageId>(message), m_keeper, 1);
    return score;
}

void CHaggleScene::Hide() {
    if (!m_open) return;
    // Cleared before the teardown, so a second call returns at once.
    m_open = 0;
    CUpdateScope update;
    CContainer::Hide();
    for (CTextButton*& b : m_stopButton) {
        if (!b) continue;
        // The button leaves the container before it is deleted, so the container keeps no pointer
        // to it.
        RemoveChild(b);
        b->Reset();
        delete b;
        b = nullptr;
    }
    FreeMiniGameTalk(m_talk);
    for (CPictureWindow*& w : m_cover) FreeTableWindow(w);
    for (CPictureWindow*& w : m_reel) FreeTableWindow(w);
    for (CPictureWindow*& w : m_highlight) FreeTableWindow(w);
    FreeTableWindow(m_machine);
    FreeTableWindow(m_prizePicture);
    FreeTableWindow(m_prizePanel);
    FreeTableWindow(m_title);
    FreeTableWindow(m_prizeCaption);
    if (bIsAttached()) CContainer::Detach();
    // The container was given the backdrop as its surface; the pointer is dropped before the
    // backdrop is deleted.
    if (surface == m_backdrop) surface = nullptr;
    delete m_backdrop;
    m_backdrop = nullptr;
    if (m_savedMusic != -1) g_GameSound.SwitchBGM(m_savedMusic, 1, 1000);
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

// ------------------------------------------------------------ entry

namespace {
int g_lastHaggleMode = -1;
}  // namespace

int GetLastHaggleMode() { return g_lastHaggleMode; }

int PlayHaggleGame(int mode, int person) {
    // Stored before the early return, so GetLastHaggleMode also reports a haggle that was answered
    // with the fixed score.
    g_lastHaggleMode = mode;
    if (bIsMiniGameScoreFixed() || !GetUiManager()) return GetFixedMiniGameScore();
    int keeper = person;
    // The shop the player stands in decides the symbols and the keeper's
    // words; the practice picks one and stands in it.
    int facility = static_cast<int>(g_Shell.nGetDestinationCode());
    CPictureWindow* picture = nullptr;
    uint32_t shown = 0, parts = 0, z = 0;
    // Practice replaces both the person passed in and the facility, and leaves the shell's
    // destination code set to the drawn one. The other modes remember the status panel's request
    // first, because ShowStatusPanel is then called with different values.
    if (mode == 2) {
        CUpdateScope update;
        const PracticeFacility& f = kPracticeFacilities[Rand(7)];
        facility = f.kind;
        g_Shell.SetDestinationCode(static_cast<uint32_t>(facility));
        keeper = f.keepers[Rand(2)];
        picture = NewTableBlank(CPoint{0, 0}, 1, CSize{800, 600}, kFormat555);
        DrawStatusIcon(picture->OwnedSurface(), static_cast<uint32_t>(facility), 275, keeper, 0);
        ShowTablePart(picture, 1);
    } else {
        GetStatusPanelRequest(shown, parts, z);
        CUpdateScope update;
        ShowStatusPanel(1, 2);
    }
    if (mode == 2) TransDissolve(0);
    int score = 0;
    {
        CHaggleScene scene;
        const int me = GetProtagonistId();
        switch (mode) {
        case 0: g_MessageWindow.ProtagonistSays(static_cast<MessageId>(1331), keeper, 1); break;
        case 1: g_MessageWindow.ProtagonistSays(static_cast<MessageId>(1332), keeper, 1); break;
        case 3: g_MessageWindow.ProtagonistSays(static_cast<MessageId>(15382), keeper, 1); break;
        case 4:
            g_MessageWindow.ShowMessage(keeper, static_cast<MessageId>(15378), me, 1);
            g_MessageWindow.ProtagonistSays(static_cast<MessageId>(15379), keeper, 1);
            break;
        case 5:
            g_MessageWindow.ShowMessage(keeper, static_cast<MessageId>(9424), me, 1);
            g_MessageWindow.ShowMessage(keeper, static_cast<MessageId>(1333), me, 1);
            break;
        default: break;
        }
        scene.Create(mode, keeper, facility);
        if (mode <= 2) {
            g_MessageWindow.ShowMessage(keeper,
                                        static_cast<MessageId>(facility == kSmithy   ? 1334
                                                               : IsTrading(facility) ? 1335
                                                                                     : 1333),
                                        me, 1);
            scene.Explain();
        }
        const int bold = scene.AskBoldOrCareful();
        scene.Play(bold);
        score = scene.Score(bold);
        scene.Hide();
    }
    if (mode != 2 && shown) ShowStatusPanel(parts, z);
    FreeTableWindow(picture);
    return score;
}

// Selling is mode 0 and buying mode 1; the result is the score, not a price.
int PlayTradeHaggle(int selling, int keeper) { return PlayHaggleGame(selling ? 0 : 1, keeper); }
