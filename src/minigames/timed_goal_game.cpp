/*
 * Runs a riding game in which the player steers left and right on a scrolling track, dodging
 * arrows until the time limit is reached. Tick drives everything: it scrolls, moves arrows and
 * rider, and closes Run's modal loop with 1 for the goal, 2 for a crash or 0 for an arrow hit. Run
 * answers each failure with an icon lost, a comment and a spell of recovery, then starts the loop
 * again until the goal is reached or no failures are left. The running flag separates play from
 * the pauses, during which a tick moves the scene but judges nothing.
 */
#include "minigames/timed_goal_game.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/range_kit.h"
#include "minigames/scene_parts.h"
#include "minigames/skill_games.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

constexpr int kTimedGoalGameGame = 13;
constexpr int kTimedGoalGameLeadership = 0, kMight = 1;
constexpr int kCavalry = 1, kStratagem = 7;
constexpr uint32_t kBackground = 0x890C7, kTrackImage = 0x890C8, kRiderImage = 0x890C3, kArrowImage = 0x890C2;
constexpr uint32_t kButtonImage = 0x890C0, kIconImage = 0x89004;
// Clips the arrows to the track, so one waiting above or below it is not drawn over the rest of
// the screen.
const CRect kTrackArea(144, 0, 512, 520);

RidingRunRecord g_timedGoalGameLastRun;

// Five icons to a row: i = 7 falls in column 2 of row 1, at 64, 172.
CPoint IconAt(int i) { return {16 + 24 * (i % 5), 144 + 28 * (i / 5)}; }

// Frames lie side by side, 24 pixels apart. A width under 24 cuts the icon off on the right, which
// LoseIcon uses to wipe it away.
void ShowIconFrame(CPictureWindow* w, int frame, int width) {
    if (!w) return;
    w->SetSourceRectPS(CPoint{24 * frame, 0}, CSize{width, 24});
    w->SetSize(CSize{width, 24});
}

}  // namespace

RidingRunRecord GetLastRidingRun() { return g_timedGoalGameLastRun; }

// Visits go on after a failure, which only turns the result to 0. The steering buttons are
// children of the scene and are not visited here.
int CTimedGoalScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    each(track);
    for (CPictureWindow* r : rider) each(r);
    for (CPictureWindow* a : arrows) each(a);
    each(label);
    for (CPictureWindow* i : icons) each(i);
    return all;
}

// Changes the tracking flag alone; enabling and showing the buttons are handled separately.
void CTimedGoalScene::SetButtonsActive(int on) {
    for (CSpriteButton* b : steering) {
        if (!b) continue;
        if (on) b->buttonFlags &= static_cast<uint8_t>(~CSpriteButton::kStopTracking);
        else b->buttonFlags |= CSpriteButton::kStopTracking;
    }
}

void CTimedGoalScene::SetUp(int speakerId, int modeValue, int personId) {
    speaker = speakerId;
    mode = modeValue;
    person = personId;
    BeginMiniGameScene(*this, background, kBackground, savedMusic);
    const CPerson& p = GetAnyPersonById(person);
    const int sum = p.nGetAbility(kMight) + p.nGetAbility(kTimedGoalGameLeadership);
    // Modes 4 to 9 stand for levels 0 to 5 directly, and mode 1 is the top level, paired below
    // with a fixed sum of 120. The others read a skill of the person.
    const int lv = mode == 1                  ? 5
                   : mode == 2                ? p.GetSkillLevel(kStratagem)
                   : (mode >= 4 && mode <= 9) ? mode - 4
                                              : p.GetSkillLevel(kCavalry);
    level = std::clamp(lv, 0, 5);
    const RidingSetting setting = GetRidingSetting(mode, level, mode == 1 ? 120 : sum);
    allowedFailures = static_cast<uint8_t>(setting.allowedFailures);
    timeLimit = setting.timeLimit;
    arrowsInPlay = static_cast<uint8_t>(setting.arrows);
    // Centres the 64-pixel rider: 368 + 32 = 400, the middle of a track running from 144 to 656.
    riderX = 368;
    trackOffset = 520;
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, speaker, kNoPerson, 0);
    talk->SetSideVisible(0, 1);
    // One picture for each pose, all at the same place; MoveRider shows the current one and hides
    // the other two.
    for (int k = 0; k < 3; ++k) {
        rider[k] = NewMiniGamePicture({riderX, kRiderY}, 4, kRiderImage + static_cast<uint32_t>(k));
        rider[k]->SetSourceRectPS(CPoint{0, 0}, CSize{64, 128});
        rider[k]->SetSize(CSize{64, 128});
    }
    track = new CPictureWindow;
    track->CreateSurface(CPoint{144, 0}, 2, kFormat8, CSize{512, 1040}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (CSurface* s = track->OwnedSurface()) {
        CSurface picture;
        if (LoadArchiveImage(&picture, kTrackImage, 0)) {
            if (picture.palette) s->SetPalette(picture.palette);
            // Two copies of the picture, one above the other, keep a 520-pixel window filled at
            // every offset from 0 to 520.
            for (int y : {0, 520}) s->BlitRect(&picture, CRect(0, y, 512, 520), CRect(0, 0, 512, 520), 255);
        }
        s->SetDirty(1);
    }
    track->SetSourceRectPS(CPoint{0, trackOffset}, CSize{512, 520});
    track->SetSize(CSize{512, 520});
    for (CPictureWindow*& a : arrows) {
        a = NewMiniGamePicture({168, 600}, 5, kArrowImage);
        a->SetSourceRectPS(CPoint{0, 0}, CSize{16, 48});
        a->SetSize(CSize{16, 48});
        a->SetClip(kTrackArea, nullptr);
    }
    label = NewSceneCanvas({20, 120}, 3, {120, 24});
    PrintRangeLabel(label, 0, 4, "剩餘可失敗次數", {8, 16}, 0x7FFF, 0, 0);
    // The first ten can stand for allowed failures. The last is the overlay LoseIcon animates, so
    // allowedFailures must not exceed 10 or it would appear in the row.
    for (int i = 0; i < 11; ++i) {
        icons[i] = NewMiniGamePicture(IconAt(i), 2, kIconImage);
        ShowIconFrame(icons[i], 1, 24);
    }
    for (int k = 0; k < 2; ++k) {
        steering[k] = new CSpriteButton;
        // The buttons send 256 for left and 257 for right, the two results OnEvent accepts.
        steering[k]->CreateSkinned(256u + static_cast<uint32_t>(k), 1536, CRect(k ? 408 : 304, 536, 96, 40),
                                   kButtonImage + static_cast<uint32_t>(k), 15, this);
        steering[k]->buttonFlags2 |= CSpriteButton::kAutoRepeat;
        steering[k]->buttonFlags |= CSpriteButton::kParentTimer;
        AddChild(steering[k]);
    }
    gauge = new CMiniGameTimeGauge;
    gauge->Create(732, 148, 1);
    gauge->SetMax(timeLimit);
    gauge->SetTime(0);
    Attach();
    ShowMiniGamePart(track, 1);
    ShowMiniGamePart(label, 1);
    for (int i = 0; i < 11; ++i) ShowMiniGamePart(icons[i], i < allowedFailures ? 1 : 0);
    for (CSpriteButton* b : steering) ShowMiniGamePart(b, 1);
    for (CPictureWindow* a : arrows) ShowMiniGamePart(a, 0);
    // Puts the rider into pose 0 and at its place before the scene is first shown.
    poseRequest = 0;
    MoveRider();
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    g_GameSound.PlaySE(168, -500, 5, 1);
    g_GameSound.PlayBGM(21, 1);
}

// A pose request from 0 to 2 is taken over once, and 3 then means that none is pending. The return
// value is StepRider's crash report, which Tick acts on and the other callers ignore.
int CTimedGoalScene::MoveRider() {
    if (poseRequest <= 2) {
        pose = poseRequest;
        poseRequest = 3;
    }
    const int crash = StepRider(riderX, speed, recovery);
    for (int k = 0; k < 3; ++k) {
        CPictureWindow* r = rider[k];
        if (!r) continue;
        r->SetPosXY(riderX, kRiderY);
        r->SetSourceRectPS(CPoint{64 * (frame % 4), 0}, CSize{64, 128});
        r->SetOpacity(RiderOpacity(recovery));
        ShowMiniGamePart(r, k == pose ? 1 : 0);
    }
    return crash;
}

// If the first chance fails, the arrow stays parked and tries again next tick. Otherwise it starts
// above the visible track, and a second chance replaces the random column with riderX + 32, the
// rider's middle. The speed is at least 8 pixels a tick, no slower than the track.
void CTimedGoalScene::LaunchArrow(int i) {
    if (!Chance(5)) return;
    arrowPosition[i][1] = -128;
    arrowPosition[i][0] = Rand(464) + 168;
    if (Chance(10)) arrowPosition[i][0] = riderX + 32;
    arrowSpeed[i] = static_cast<uint8_t>(Rand(8) + 8);
}

void CTimedGoalScene::MoveArrows() {
    for (int i = 0; i < arrowsInPlay; ++i) {
        arrowPosition[i][1] += arrowSpeed[i];
        // An arrow past the bottom is parked at 600, below the track's edge at 520. New ones start
        // only during play, so the track empties while a failure is being shown.
        if (arrowPosition[i][1] >= 600) {
            arrowPosition[i][1] = 600;
            if (running) LaunchArrow(i);
        }
    }
    for (int i = 0; i < arrowsInPlay; ++i) {
        CPictureWindow* a = arrows[i];
        if (!a) continue;
        a->SetPosXY(arrowPosition[i][0], arrowPosition[i][1]);
        a->SetSourceRectPS(CPoint{16 * (frame % 3), 0}, CSize{16, 48});
        ShowMiniGamePart(a, 1);
    }
}

// Parks the arrow that hit, so it cannot cost another failure on a later tick.
int CTimedGoalScene::bArrowHit() {
    const int i = FindArrowHit(arrowPosition, arrowsInPlay, riderX, recovery);
    if (i < 0) return 0;
    arrowPosition[i][1] = 600;
    return 1;
}

// The steps before the running test also serve the pauses. Recovery and the clock advance only
// during play, so a failure costs no time on the gauge.
void CTimedGoalScene::Tick() {
    CUpdateScope update;
    if (running) {
        if (recovery > 0 && --recovery == 0) poseRequest = 0;
        if (gauge) gauge->AddTime(1);
    }
    trackOffset -= 8;
    // Offsets 0 and 520 show the same picture, so the jump back is not seen. At 8 pixels a tick
    // one round takes 65 ticks.
    if (trackOffset <= 0) trackOffset = 520;
    if (track) track->SetSourceRectPS(CPoint{0, trackOffset}, CSize{512, 520});
    // Twelve is a multiple of both the rider's 4 frames and the arrows' 3, so neither animation
    // jumps when the counter wraps.
    frame = static_cast<uint8_t>((frame + 1) % 12);
    MoveArrows();
    const int crash = MoveRider();
    if (!running) return;
    // Tested before crash and arrows, so reaching the goal wins over a failure on the same tick.
    if (gauge && gauge->elapsed >= timeLimit) {
        g_GameSound.PlaySE(151, 0, 3, 0);
        SetButtonsActive(0);
        running = 0;
        speed = 0;
        g_ModalResult = 1;
        return;
    }
    if (failures == 0) {
        // The clock grows by one per tick of play, so this matches once, at a third of the limit:
        // tick 300 of 900. The balloon is hidden 59 ticks later, and a failure before then ends
        // this countdown.
        if (gauge && gauge->elapsed == timeLimit / 3) {
            Say(GetProtagonistId(), 1627, 0);
            commentShown = 1;
            commentTicks = 60;
        }
        if (commentShown && --commentTicks <= 0) {
            if (talk) talk->HideBalloon(2);
            commentShown = 0;
        }
    }
    if (crash) {
        g_GameSound.PlaySE(178, 0, 3, 0);
        SetButtonsActive(0);
        ++g_timedGoalGameLastRun.crashes;
        g_ModalResult = 2;
    } else if (bArrowHit()) {
        g_GameSound.PlaySE(167, 0, 3, 0);
        SetButtonsActive(0);
        g_ModalResult = 0;
    }
}

void CTimedGoalScene::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    g_ModalWaitRelease = 0;
    if (ev.result != 256 && ev.result != 257) return;
    g_GameSound.PlaySE(120, 0, 1, 0);
    speed = SteerRider(speed, ev.result);
}

// Expects failures to be counted already: with 5 allowed, the first failure takes icon 4 and the
// last takes icon 0.
void CTimedGoalScene::LoseIcon() {
    speed = 0;
    {
        CUpdateScope update;
        poseRequest = 1;
        MoveRider();
    }
    const int k = allowedFailures - failures;
    CPictureWindow* overlay = icons[10];
    {
        CUpdateScope update;
        // The icon itself changes to its lost look at once, hidden under the overlay, which then
        // shrinks from 24 pixels to 0 in 24 steps of 50 ms and uncovers it.
        if (k >= 0 && k < 11) ShowIconFrame(icons[k], 0, 24);
        if (overlay && k >= 0 && k < 11) {
            overlay->SetPosXY(IconAt(k).x, IconAt(k).y);
            ShowIconFrame(overlay, 1, 24);
            ShowMiniGamePart(overlay, 1);
        }
    }
    g_GameSound.PlaySE(122, 0, 0, 0);
    for (int j = 1; j <= 24; ++j) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            ShowIconFrame(overlay, 1, 24 - j);
        }
        WaitTicking(start, 50, this, true);
    }
    ShowMiniGamePart(overlay, 0);
}

// The order of the tests matters: the first failure gets 1628 even if it is also the last. With 5
// allowed, the fourth gets 1629, the fifth 1630, and the second and third a random line.
void CTimedGoalScene::CommentFailure() {
    const int me = GetProtagonistId();
    uint32_t message = 0;
    if (failures == 1) message = 1628;
    else if (failures + 1 == allowedFailures) message = 1629;
    else if (failures == allowedFailures) message = 1630;
    else message = 1631 + static_cast<uint32_t>(Rand(3));
    Say(me, message, 1);
    if (talk) talk->HideBalloon(2);
}

// Modes 4 to 9 show no closing lines. Failures still below the limit mean that the goal was
// reached.
void CTimedGoalScene::ShowResult(int score) {
    if (mode >= 4 && mode <= 9) return;
    Say(speaker, failures < allowedFailures ? 1635 : 1634, 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
    if (score == 100) g_GameSound.PlaySE(150, 0, 0, 0);
    Say(GetProtagonistId(), 1549, 1);
    if (talk) talk->HideBalloon(2);
}

// Needs SetUp first. The gauge is not reset between attempts, so each one continues towards the
// same goal.
int CTimedGoalScene::Run() {
    const int me = GetProtagonistId();
    if (AskMiniGameStart() == 1) ExplainMiniGame(talk, speaker, 1622, 1624, 1363, this);
    if (talk) {
        talk->HideBalloon(2);
        talk->SetPerson(me, 0);
    }
    ShowStartBanner(2048, this);
    for (;;) {
        speed = 0;
        SetButtonsActive(1);
        running = 1;
        const int result = RunModal();
        running = 0;
        if (result == 1) break;
        // Counted before the two calls below, which both work from the new number.
        ++failures;
        LoseIcon();
        CommentFailure();
        if (failures < allowedFailures) {
            g_GameSound.PlaySE(179, 0, 3, 0);
            poseRequest = 2;
            // Recovery is passed to both StepRider and FindArrowHit, and Tick returns the rider to
            // pose 0 when it reaches zero.
            recovery = kRecoveryTicks;
        } else {
            poseRequest = 0;
            break;
        }
    }
    {
        CUpdateScope update;
        for (CSpriteButton* b : steering)
            if (b) b->SetEnabled(0);
        SetButtonsActive(1);
        speed = 0;
        poseRequest = 0;
    }
    ShowEndBanner(2048, this);
    const int score = RidingScore(failures, allowedFailures);
    ShowResult(score);
    return score;
}

void CTimedGoalScene::FreeParts() {
    g_GameSound.StopSE(5, 0);
    FreeMiniGamePicture(track);
    for (CPictureWindow*& a : arrows) FreeMiniGamePicture(a);
    FreeMiniGameCanvas(label);
    for (CPictureWindow*& i : icons) FreeMiniGamePicture(i);
    // Each button leaves the container and is detached before deletion, so the scene keeps no
    // pointer to it; the null lets a repeated call skip it.
    for (CSpriteButton*& b : steering) {
        if (!b) continue;
        RemoveChild(b);
        if (b->bIsAttached()) b->Detach();
        delete b;
        b = nullptr;
    }
    for (CPictureWindow*& r : rider) FreeMiniGamePicture(r);
}

// Copies what SetUp derived, so it has to run after it. Crashes are not copied, since Tick counts
// them straight into the global record.
void CTimedGoalScene::NoteRunStart(RidingRunRecord& record) const {
    record.level = level;
    record.allowedFailures = allowedFailures;
    record.timeLimit = timeLimit;
    record.arrows = arrowsInPlay;
}

void CTimedGoalScene::NoteRunEnd(RidingRunRecord& record, int score) const {
    record.failures = failures;
    record.score = score;
}

int PlayTimedGoalGame(int speaker, int mode, int personId) {
    g_timedGoalGameLastRun = RidingRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    if (mode == 10 && bIsMiniGameAutomatic(kTimedGoalGameGame, mode)) {
        // The automatic result uses the protagonist's abilities, whatever personId says: 90 and 70
        // give 40 for PracticeShapeScore.
        const CPerson& me = GetAnyPersonById(GetProtagonistId());
        TalkText(g_MessageText.GetText(1319), nullptr);
        return PracticeShapeScore((me.nGetAbility(kMight) + me.nGetAbility(kTimedGoalGameLeadership)) / 4);
    }
    // Ids outside 0 to 1099 fall back to the protagonist.
    const int who = personId >= 0 && personId < 1100 ? personId : GetProtagonistId();
    return PlayMiniGameScene<CTimedGoalScene>(kTimedGoalGameGame, mode, g_timedGoalGameLastRun,
                                              [&](CTimedGoalScene& scene) { scene.SetUp(speaker, mode, who); });
}
