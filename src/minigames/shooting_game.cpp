/*
 * Runs the crossbow range: bars rise and fall in arcs while a limited number of bolts is shot at
 * them, and the hits become a score. PlayShootingGame either answers at once with a fixed or
 * automatic score or plays a CShootingScene, prepared by SetUp. Run takes shots until they are
 * used up; OnTimer moves the bars in the meantime, and Fly moves them itself during a bolt's
 * flight. Both go through StepTargets, which changes the numbers, and RefreshTargets, which brings
 * the windows in line with them. Positions and speeds are in 1/100 pixel, with y growing downward.
 */
#include "minigames/shooting_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

constexpr int kShootingGameGame = 9;
constexpr int kLeadership = 0, kShootingGameMight = 1;
constexpr int kCrossbow = 2, kShootingGameStratagem = 7;
constexpr uint32_t kBackground = 0x8909C;
constexpr uint32_t kBoltImage = 0x8909D;
constexpr uint32_t kStanding = 0x8909A, kHit = 0x8909B;
// Row 600, from which the bars are thrown and to which they fall back.
constexpr int kBottom = 60000;
const CRect kTargetArea(352, 112, 416, 270);
const CRect kBoltField(88, 0, 712, 382);

ShootingRunRecord g_shootingGameLastRun;

}  // namespace

ShootingRunRecord GetLastShootingRun() { return g_shootingGameLastRun; }

// Level 2 gives 15 shots; levels 4 and 5 both give 25. An ability sum of 120 gives a bar of (2 +
// 4) * 8 = 48 pixels, and a sum of 0 the shortest, 32.
ShootingSetting GetShootingSetting(int level, int abilitySum) {
    level = std::clamp(level, 0, 5);
    return {level, std::min(5 * level + 5, 25), static_cast<uint8_t>((std::max(abilitySum, 0) / 60 + 4) * 8)};
}

// One bolt can hit several bars, so full marks need one and a half hits a shot: with 25 shots, 30
// hits score 80 and 38 reach the cap.
int ShootingScore(int hits, int shots) {
    if (shots <= 0) return 0;
    return static_cast<int>(
        std::min<unsigned>(static_cast<unsigned>(hits) * 1000u / (static_cast<unsigned>(shots) * 15u), 100u));
}

CPoint BoltVelocity(int angle) {
    const AimDirection d = GetAimDirection(angle);
    return {static_cast<int>(d.cx * 2400), static_cast<int>(d.sy * 2400)};
}

// Steps the arc just as StepTargets does, position before speed, so the result is the height the
// bar really reaches. With vy -1500 and ay 30 the bar climbs 38250 and turns at 21750. ay must be
// positive, or a rising arc would never end.
int TargetApex(int vy, int ay) {
    int y = kBottom;
    while (vy < 0) {
        y += vy;
        vy += ay;
    }
    return y;
}

void CShootingScene::ThrowTarget(int i) {
    // Each bar has a lane of 104 pixels. An offset of up to 79 plus the bar's width of 16 stays
    // inside it, so bars never overlap.
    position[i][0] = (Rand(80) + 104 * i + 360) * 100;
    position[i][1] = kBottom;
    int vy = 0, ay = 0;
    // Draws again until the apex lies between rows 112 and 288. A weak throw such as -1000 with 25
    // turns at row 395 and is rejected.
    do {
        vy = -1000 - Rand(1000);
        ay = Rand(25) + 25;
    } while (TargetApex(vy, ay) < 11200 || TargetApex(vy, ay) > 28800);
    // The start values are kept because a missed bar repeats the same arc. Index 0 is the speed,
    // index 1 the pull added to it at each step.
    startVelocity[i][0] = velocity[i][0] = vy;
    startVelocity[i][1] = velocity[i][1] = ay;
}

// In flags, bits 0 to 3 mark bars that are hit, bits 4 to 7 bars drawn as hit, and bits 8 to 11
// bars that are done.
void CShootingScene::StepTargets() {
    // A new set is thrown only when all four bars are hit and done. Bits 4 to 7 are left alone, so
    // that RefreshTargets sees the difference and repaints the bars as standing.
    if ((flags & 0xF0F) == 0xF0F) {
        for (int i = 0; i < 4; ++i) {
            ThrowTarget(i);
            // Up to 99 steps of waiting, so that the four bars do not rise together.
            delay[i] = Rand(100);
            flags &= ~((1u << i) | (1u << (8 + i)));
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (flags & (1u << (8 + i))) continue;
        if (delay[i] > 0) {
            --delay[i];
            continue;
        }
        const bool hit = (flags & (1u << i)) != 0;
        // A hit bar that has dropped below the bottom line stays there; the check at the end
        // relies on finding it still below.
        if (hit && position[i][1] > kBottom) continue;
        position[i][1] += velocity[i][0];
        velocity[i][0] += velocity[i][1];
        // A missed bar goes back to the bottom line and rises again at once, without a new delay.
        if (position[i][1] > kBottom && !hit) {
            position[i][1] = kBottom;
            velocity[i][0] = startVelocity[i][0];
            velocity[i][1] = startVelocity[i][1];
        }
    }
    // The done bits wait until the last bar is hit, so fallen bars are not replaced one at a time.
    if ((flags & 0xF) == 0xF)
        for (int i = 0; i < 4; ++i)
            if (position[i][1] > kBottom) flags |= 1u << (8 + i);
}

void CShootingScene::RefreshTargets() {
    for (int i = 0; i < 4; ++i) {
        CPictureWindow* t = targets[i];
        if (!t) continue;
        t->SetPosXY(position[i][0] / 100, position[i][1] / 100);
        ShowMiniGamePart(t, 1);
        const bool hit = (flags & (1u << i)) != 0, shown = (flags & (1u << (4 + i))) != 0;
        // Repaints a bar only when its state has changed; the toggle then makes the drawn bit
        // match the hit bit.
        if (hit != shown) {
            DrawTargetBar(t->OwnedSurface(), barLength, hit ? kHit : kStanding, 0);
            t->InvalidateIfShown();
            flags ^= 1u << (4 + i);
        }
    }
}

void CShootingScene::SetUp(int speakerId, int modeValue, int personId) {
    speaker = speakerId;
    mode = modeValue;
    person = personId;
    BeginMiniGameScene(*this, background, kBackground, savedMusic);
    const CPerson& p = GetAnyPersonById(person);
    const int sum = mode == 1 ? 120 : p.nGetAbility(kShootingGameMight) + p.nGetAbility(kLeadership);
    // Mode 1 fixes level 5, mode 2 reads another skill than the crossbow, and modes 4 to 9 force
    // levels 0 to 5, so mode 6 means level 2 and 15 shots.
    const int lv = mode == 1                  ? 5
                   : mode == 2                ? p.GetSkillLevel(kShootingGameStratagem)
                   : (mode >= 4 && mode <= 9) ? mode - 4
                                              : p.GetSkillLevel(kCrossbow);
    const ShootingSetting setting = GetShootingSetting(lv, sum);
    level = setting.level;
    shots = static_cast<uint8_t>(setting.shots);
    barLength = static_cast<uint8_t>(setting.barLength);
    angle = previousAngle = 30;
    // Marks all four bars as hit and done, which makes the next StepTargets throw the first set.
    // That call needs no windows, as it only changes numbers.
    flags = 0xF0F;
    StepTargets();
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, speaker, kNoPerson, 0);
    talk->SetSideVisible(0, 1);
    CreateRangeParts({{72, 508}, {516, 472}, {564, 500}, {56, 448}, "箭", "%2w／%2w支", 1581, 1586});
    for (CPictureWindow*& t : targets) {
        t = new CPictureWindow;
        t->CreateSurface(CPoint{0, 600}, 2, kFormat8, CSize{16, barLength}, nullptr, nullptr, nullptr, nullptr, 0, 0);
        DrawTargetBar(t->OwnedSurface(), barLength, kStanding, 0);
        t->SetClip(kTargetArea, nullptr);
        t->SetVisible(0);
    }
    Attach();
    ShowRangeParts();
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    g_GameSound.PlayBGM(21, 1);
}

void CShootingScene::OnTimer() {
    // Run sets active after the start banner, so the bars stand still during the explanation.
    if (!active) return;
    CUpdateScope update;
    RangeTick();
    StepTargets();
    RefreshTargets();
}

void CShootingScene::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    // Such a click counts only while a shot is awaited; at other times it is dropped here and not
    // passed on to OnRangeEvent.
    if (ev.result == 256) {
        if (!awaitingShot) return;
        g_GameSound.PlaySE(165, 0, 2, 0);
        g_ModalResult = 1;
        return;
    }
    OnRangeEvent(ev);
}

int CShootingScene::Fly() {
    const CPoint v0 = BoltVelocity(angle);
    int vx = v0.x, vy = v0.y;
    bolt = new CPictureWindow;
    bolt->LoadImage(CPoint{104, 316}, 256, kBoltImage, nullptr, 0);
    if (CSurface* s = bolt->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    bolt->SetClip(kBoltField, nullptr);
    bolt->Attach();
    // The picture's corner (104, 316) in 1/100 pixel; the two must agree, or the bolt would jump
    // on its first step.
    CPoint p{10400, 31600};
    CUiManager* ui = GetUiManager();
    // The flight takes over the time of the next timer tick and hands it back at the end, so the
    // bars keep one rhythm of 50 ms across both loops.
    uint32_t nextTick = ui ? ui->nextTickTime : GetTickCount();
    int flightHits = 0;
    int steps = 0;
    for (bool flying = true; flying;) {
        const uint32_t t = GetTickCount();
        g_App.bPumpMessage();
        {
            CUpdateScope update;
            const CPoint q{p.x + vx, p.y + vy};
            bolt->SetPosXY(q.x / 100, q.y / 100);
            // Both ends of the step are passed, since a bolt can move farther in one step than the
            // 16 pixels of a bar's width.
            flightHits += CountHits(p, q, 4);
            const CPoint centre{q.x / 100 + 4, q.y / 100 + 4};
            ++steps;
            g_shootingGameLastRun.lastBoltCentre = centre;
            // There is no upper limit: the pull added after each step brings a high bolt down
            // again, so the flight always ends.
            if (centre.x >= 768 || centre.y >= 384) flying = false;
            // The signed difference stays right when the 32-bit tick count wraps around.
            if (static_cast<int32_t>(t - nextTick) >= 0) {
                nextTick = t + 50;
                StepTargets();
            }
            RefreshTargets();
            p = q;
        }
        PaceFrame(t, 10);
        vy += 10;
    }
    if (ui) ui->nextTickTime = nextTick;
    g_shootingGameLastRun.lastFlightSteps = steps;
    FreeMiniGamePicture(bolt);
    previousAngle = angle;
    return flightHits;
}

int CShootingScene::Run() {
    const int me = GetProtagonistId();
    if (AskMiniGameStart() == 1) {
        // Forced levels get their own explanation and skip the closing words after the last shot.
        const bool forced = mode >= 4 && mode <= 9;
        ExplainMiniGame(talk, speaker, forced ? 1576 : 1571, forced ? 1580 : 1575, 1363, this);
    }
    if (talk) {
        talk->HideBalloon(2);
        talk->SetPerson(me, 0);
    }
    ShowStartBanner(2048, nullptr);
    active = 1;
    while (fired < shots) {
        {
            CUpdateScope update;
            DrawShotCount();
            DrawAimGauge();
            RefreshTargets();
        }
        TakeShot();
    }
    EndShots();
    const int score = ShootingScore(hits, shots);
    if (mode < 4 || mode > 9) {
        if (talk) talk->SayMessage(me, 1587, 1, 0, this);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
        if (score == 100) g_GameSound.PlaySE(150, 0, 0, 0);
        if (talk) talk->SayMessage(speaker, 1588, 1, 0, this);
        if (talk) talk->HideBalloon(2);
    }
    return score;
}

void CShootingScene::FreeParts() {
    // Cleared first, so that a timer call from here on leaves the parts alone.
    active = 0;
    FreeMiniGamePicture(bolt);
    FreeRangeParts();
}

void CShootingScene::NoteRunStart(ShootingRunRecord& record) const {
    record.level = level;
    record.shots = shots;
    record.barLength = barLength;
}

void CShootingScene::NoteRunEnd(ShootingRunRecord& record, int score) const {
    record.hits = hits;
    record.score = score;
}

int PlayShootingGame(int speaker, int mode, int personId) {
    // Cleared before the early answers, so a call that plays no scene leaves level and score at
    // -1.
    g_shootingGameLastRun = ShootingRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    // An id outside 0 to 1099, such as the 1101 that PlaySkillGame passes, means the protagonist
    // shoots.
    const int who = personId >= 0 && personId < 1100 ? personId : GetProtagonistId();
    if (mode == 10 && bIsMiniGameAutomatic(kShootingGameGame, mode)) {
        const CPerson& p = GetAnyPersonById(GetProtagonistId());
        TalkText(g_MessageText.GetText(1319), nullptr);
        return PracticeShapeScore((p.nGetAbility(kShootingGameMight) + p.nGetAbility(kLeadership)) / 4);
    }
    return PlayMiniGameScene<CShootingScene>(kShootingGameGame, mode, g_shootingGameLastRun,
                                             [&](CShootingScene& scene) { scene.SetUp(speaker, mode, who); });
}
