// The two-dice game's scene: the four seats with their gains, the pool and
// its glow, the two dice tumbling across the table, and the explanation with
// its demonstration throws.
#include "minigames/two_dice_game.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/table_parts.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/animation_timers.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "ui/sprite_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kBackdropImage = 0x8911A;
constexpr uint32_t kRollingImage = 0x890D2;
constexpr uint32_t kFaceImage[2] = {0x890D5, 0x890E1};
constexpr uint32_t kGlowImage = 0x8911C;
constexpr uint32_t kStatusParts = 0x411;
constexpr uint32_t kGlowIntervalMs = 100;
constexpr int kSeThrow = 133, kSePool = 149;
// Indexed by seat: 0 and 1 stand on the left, 2 and 3 on the right, which DrawSeatInfo relies on
// to align its text.
constexpr CPoint kSeatPanel[4] = {{28, 520}, {28, 216}, {644, 216}, {644, 520}};
constexpr CPoint kMarker[4] = {{114, 472}, {114, 168}, {608, 168}, {608, 472}};
// One row for each die and one point for each of AnimateDice's 22 frames. The last point is also
// where Create places the resting dice, so both must change together.
constexpr CPoint kPath[2][22] = {
    {{225, 200}, {305, 282}, {488, 309}, {495, 276}, {478, 321}, {459, 285}, {404, 357}, {321, 337},
     {270, 289}, {275, 253}, {307, 264}, {323, 310}, {345, 349}, {362, 357}, {370, 356}, {376, 356},
     {380, 354}, {383, 353}, {383, 353}, {383, 353}, {383, 353}, {383, 353}},
    {{228, 190}, {418, 292}, {474, 314}, {500, 225}, {479, 179}, {461, 195}, {457, 250}, {392, 320},
     {343, 302}, {324, 259}, {352, 269}, {383, 295}, {438, 293}, {460, 270}, {448, 264}, {430, 276},
     {420, 287}, {416, 288}, {410, 291}, {406, 291}, {403, 291}, {402, 290}},
};
constexpr int kExplainFirst = 1294, kExplainSum = 1296, kExplainDouble = 1297, kExplainDoubleSum = 1298;
constexpr int kExplainLast = 1299, kExplainLastIntro = 1300, kExplainLastSum = 1301, kExplainTail = 1302,
              kExplainEnd = 1308;

}  // namespace

CTwoDiceTable::~CTwoDiceTable() {
    // The table's own teardown, whatever a table made from it adds.
    if (m_open) CTwoDiceTable::Hide();
    // Runs whether or not Hide did, so the freeing has to bear missing parts and a second call; it
    // clears the sprite pointer and the timer id once they are released.
    CTwoDiceTable::FreeSceneWindows();
}

int CTwoDiceTable::Attach() {
    // A part that fails does not stop the rest: the loop goes on and only the result falls to 0.
    // Parts already attached are skipped, so the call may be repeated. The dice are left to
    // AnimateDice, which shows them when they are thrown.
    int all = CGamblingTable::Attach();
    CWindow* parts[] = {m_caption, m_poolPanel, m_seatPanel[0], m_seatPanel[1], m_seatPanel[2], m_seatPanel[3]};
    for (CWindow* w : parts)
        if (w && !w->bIsAttached() && !w->Attach()) all = 0;
    // The glow joins only while the pool has earned it; otherwise ShowGlow attaches it later on
    // demand.
    if (m_glow && m_glowSprite && !m_glowSprite->bIsAttached() && !m_glowSprite->AttachAnimated(1)) all = 0;
    return all;
}

int CTwoDiceTable::Detach() {
    int all = 1;
    CWindow* parts[] = {m_glowSprite,   m_diceWindow[1], m_diceWindow[0], m_poolPanel, m_seatPanel[3],
                        m_seatPanel[2], m_seatPanel[1],  m_seatPanel[0],  m_caption};
    for (CWindow* w : parts)
        if (w && w->bIsAttached() && !w->Detach()) all = 0;
    // The base table comes off last, as Attach puts it on first.
    if (!CGamblingTable::Detach()) all = 0;
    return all;
}

int CTwoDiceTable::Create(int place, int practice) {
    SetLayout(2);
    CUpdateScope update;
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    InitTable(place, static_cast<uint32_t>(practice));
    SetBankerSeat(0);
    // The first thrower is drawn at random from all four seats, so the player need not begin.
    m_turn = Rand(4);
    CreateScene(kBackdropImage);
    MakeTableWindows(0);
    m_caption = NewTableCanvas(CPoint{440, 16}, 2, CSize{152, 32});
    PrintOnTable(m_caption, 40, 4, Big5("賭雙壹"), 0x7FFF, 1);
    for (int s = 0; s < 4; ++s) m_seatPanel[s] = NewTableCanvas(kSeatPanel[s], 3, CSize{132, 56});
    for (int d = 0; d < 2; ++d) m_diceWindow[d] = NewTableBlank(kPath[d][21], 4, CSize{60, 60}, kFormat8);
    m_poolPanel = NewTableCanvas(CPoint{336, 512}, 3, CSize{144, 24});
    // Id 0 stands for no timer; FreeSceneWindows then has nothing to remove.
    m_glowTimer = AnimationTimersExist() ? AddAnimationTimer() : 0;
    m_glowSheet = new CSurface;
    LoadArchiveImage(m_glowSheet, kGlowImage, 0);
    // Colour 0 becomes transparent, which makes sense only for a sheet with palette indices.
    if (m_glowSheet->Format() == kFormat8) m_glowSheet->SetColourKey8(0);
    m_glowSprite = new CSpriteWindow;
    m_glowSprite->Create(CRect(320, 504, 160, 32), 2, FindAnimationTimer(m_glowTimer), nullptr);
    // If the picture could not be loaded the sprite stays without a track, which is why
    // nGetGlowFrame tests for one.
    if (m_glowSheet->bIsCreated()) {
        m_glowSprite->SetTrack(m_glowSheet, CSize{160, 32}, 0, nullptr);
        m_glowSprite->PrimaryTrack()->flags |= SpriteTrackRecord::kLoop;
    }
    // Set before anything is drawn: DrawPool, MoveTurnMarker and DrawSeatInfo return at once while
    // the scene is not open, so a later place would leave the panels empty.
    m_open = 1;
    Show();
    Attach();
    DrawPool();
    MoveTurnMarker();
    DrawSeats();
    g_Shell.SetDestinationCode(DEST_GAMBLING);
    ShowStatusPanel(kStatusParts, 2);
    TransSlantSweep(1, 0);
    return 1;
}

void CTwoDiceTable::FreeSceneWindows() {
    // The order matters: the sprite was created with this timer, so the timer is stopped first,
    // then the sprite is deleted, and only then is the timer removed.
    if (CAnimationTimer* timer = FindAnimationTimer(m_glowTimer)) timer->Stop();
    if (m_glowSprite) {
        m_glowSprite->Reset();
        delete m_glowSprite;
        m_glowSprite = nullptr;
    }
    if (m_glowTimer) RemoveAnimationTimer(m_glowTimer);
    m_glowTimer = 0;
    DeleteSurface(m_glowSheet);
    for (CPictureWindow*& w : m_diceWindow) FreeTableWindow(w);
    FreeTableWindow(m_poolPanel);
    for (CCanvasWindow*& w : m_seatPanel) FreeTableWindow(w);
    FreeTableWindow(m_caption);
}

void CTwoDiceTable::Hide() {
    if (!m_open) return;
    // Cleared before the closing work, so a second Hide does nothing and the drawing methods stay
    // idle while the windows go away.
    m_open = 0;
    // Still -1 when Run never got as far as stopping the music, and then there is nothing to bring
    // back.
    if (m_savedMusic != -1) g_GameSound.SwitchBGM(m_savedMusic, 1, 1000);
    CloseScene();
}

void CTwoDiceTable::DrawSeatInfo(int seat) {
    if (!m_open) return;
    seat &= 3;
    CCanvasWindow* panel = m_seatPanel[seat];
    const std::string name = GetSeatName(seat);
    const bool right = seat >= 2;
    char gain[32];
    // A point is 100 gold and is shown as 10 of the panel's units, so a gain of -12 points reads
    // -120.
    std::snprintf(gain, sizeof gain, Big5C("%6d貫"), nGetGain(seat) * 10);
    CUpdateScope update;
    ClearTableCanvas(panel);
    // Aligns the right-hand names to a column of 16 bytes at 8 pixels each: a name of 6 bytes
    // starts at 8 * (16 - 6) = 80. A name longer than 16 bytes starts at 0 instead of left of the
    // panel.
    PrintOnTable(panel, right ? std::max(0, 8 * (16 - static_cast<int>(name.size()))) : 0, 0, name, 0);
    PrintOnTable(panel, right ? 56 : 8, 32, gain, 0);
    ShowTablePart(panel, 1);
}

void CTwoDiceTable::DrawPool() {
    if (!m_open) return;
    char pool[32];
    std::snprintf(pool, sizeof pool, Big5C("%6d貫"), static_cast<int>(m_pool) * 10);
    CUpdateScope update;
    ClearTableCanvas(m_poolPanel);
    PrintOnTable(m_poolPanel, 0, 4, Big5("總賭金"), 0x7FFF);
    PrintOnTable(m_poolPanel, 64, 4, pool, 0x7FFF);
    ShowTablePart(m_poolPanel, 1);
}

void CTwoDiceTable::ShowGlow() {
    if (!m_open || !m_glowSprite) return;
    CAnimationTimer* timer = FindAnimationTimer(m_glowTimer);
    if (!m_glow) {
        // The sprite is only hidden and its timer stopped; it stays attached, ready for the next
        // big pool.
        m_glowSprite->SetVisible(0);
        if (timer) timer->Stop();
        return;
    }
    if (!m_glowSprite->bIsAttached()) m_glowSprite->AttachAnimated(1);
    m_glowSprite->SetVisible(1);
    // Called on every frame of the dice and after every throw, so a timer already running is not
    // started again.
    if (timer && !timer->running) timer->Start(static_cast<int32_t>(kGlowIntervalMs));
}

int CTwoDiceTable::nGetGlowFrame() const {
    const SpriteTrackRecord* track = m_glowSprite ? m_glowSprite->PrimaryTrack() : nullptr;
    return track ? static_cast<int>(track->currentFrame) : 0;
}

void CTwoDiceTable::MoveTurnMarker() {
    if (m_open) ShowTurnMarker(static_cast<int>(m_turn), kMarker[m_turn].x, kMarker[m_turn].y);
}

void CTwoDiceTable::RedrawTable() {
    if (!m_open) return;
    CUpdateScope update;
    RedrawStatusPanel();
    // A throw changes only the gain of the seat whose turn it is, so the other three panels stay
    // valid. Settle must therefore run before m_turn moves on.
    DrawSeatInfo(static_cast<int>(m_turn));
    DrawPool();
    ShowGlow();
}

// Only shows a throw that is already decided: m_die must hold the result before the call, and
// nothing here changes it.
void CTwoDiceTable::AnimateDice() {
    if (!m_open) return;
    g_GameSound.PlaySE(kSeThrow, 0, 2, 0);
    if (CUiManager* ui = GetUiManager()) {
        // Drops input left over from the question before the throw, which could otherwise cut the
        // frame waits below short.
        ui->FlushInput();
        ui->ResetButtons();
    }
    {
        CUpdateScope update;
        for (CPictureWindow* w : m_diceWindow) ShowTablePart(w, 0);
    }
    for (int f = 0; f < 22; ++f) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            // The first die shows its face from frame 17, the second only on the last frame, 21.
            // Until then they run through the same three rolling pictures in opposite order: frame
            // 3 shows pictures 0 and 2, frame 4 shows 1 and 1.
            const uint32_t pictures[2] = {
                f <= 16 ? kRollingImage + static_cast<uint32_t>(f % 3) : kFaceImage[0] + m_die[0],
                f <= 20 ? kRollingImage + static_cast<uint32_t>(2 - f % 3) : kFaceImage[1] + m_die[1]};
            for (int d = 0; d < 2; ++d) {
                SetTablePicture(m_diceWindow[d], pictures[d]);
                m_diceWindow[d]->SetPosXY(kPath[d][f].x, kPath[d][f].y);
                ShowTablePart(m_diceWindow[d], 1);
            }
            ShowGlow();
        }
        // The start was taken before drawing, so the time spent drawing counts towards the 50 ms;
        // a full throw lasts about 1.1 seconds.
        WaitFrameUnlessInput(start, 50);
    }
}

// Sets the dice directly instead of through RollDice, so the throw is sure to fit its message.
// Settle is not called either, so no gold or gain moves; only the pool grows, and Explain puts
// that back.
void CTwoDiceTable::DemoThrow(int message, int isDouble) {
    AskRollPopup(0);
    if (isDouble) {
        // Raw 1..5 gives a double of 2..6; the winning double one would contradict a text about
        // paying in.
        m_die[0] = m_die[1] = Rand(5) + 1u;
    } else {
        m_die[0] = Rand(6);
        // Only the second die is drawn again until it differs, so a plain throw is no double of
        // any kind.
        do m_die[1] = Rand(6);
        while (m_die[1] == m_die[0]);
    }
    AnimateDice();
    const uint32_t sum = m_die[0] + m_die[1] + 2;
    // The last demonstration shows the new pool before its message; the other two speak first and
    // then add the sum.
    const bool poolFirst = message == kExplainLastSum;
    if (poolFirst) {
        m_pool += sum;
        DrawPool();
    }
    g_MessageText.SetNumberArg(sum, 0);
    SeatSays(m_explainer, message, 1, GAMBLING_TALK_COLOUR);
    if (!poolFirst) {
        m_pool += sum;
        DrawPool();
    }
    PlaySound(kSePool);
}

void CTwoDiceTable::Explain(int seat) {
    // The demonstrations use the game's own dice and pool, so both are saved here and restored at
    // the end; a return in between would leave demonstration values in play.
    const uint32_t dice[2] = {m_die[0], m_die[1]};
    const uint32_t pool = m_pool;
    // The pool starts from nothing so that the panel shows the demonstrations alone: throws of 7,
    // 8 and 5 add up to 20 points, shown as 200.
    m_pool = 0;
    m_explainer = seat;
    SeatSays(seat, kExplainFirst, 1, GAMBLING_TALK_COLOUR);
    SeatSays(seat, kExplainFirst + 1, 1, GAMBLING_TALK_COLOUR);
    DemoThrow(kExplainSum, 0);
    SeatSays(seat, kExplainDouble, 1, GAMBLING_TALK_COLOUR);
    DemoThrow(kExplainDoubleSum, 1);
    SeatSays(seat, kExplainLast, 1, GAMBLING_TALK_COLOUR);
    SeatSays(seat, kExplainLastIntro, 1, GAMBLING_TALK_COLOUR);
    DemoThrow(kExplainLastSum, 0);
    for (int m = kExplainTail; m <= kExplainEnd; ++m) SeatSays(seat, m, 1, GAMBLING_TALK_COLOUR);
    m_die[0] = dice[0];
    m_die[1] = dice[1];
    m_pool = pool;
    // The panel still shows the demonstrations' total, so the restored pool has to be drawn.
    DrawPool();
}
