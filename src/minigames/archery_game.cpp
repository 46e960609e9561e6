/*
 * Plays a round of bow shooting: it derives the difficulty from a level and an ability sum, builds
 * the scene, lets the player shoot until the arrows are spent and scores the hits. PlayArcheryGame
 * hands SetUp to the scene runner; Run then loops, with WaveCheck raising new bars once all four
 * are hit, the timer and click handlers changing the draw while active is set, and Fly clearing
 * active to carry the arrow along its arc. The low four bits of flags mark bars hit, the high four
 * those already redrawn as hit. Figures of the latest run gather in g_lastRun.
 */
#include "minigames/archery_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/scene_parts.h"
#include "minigames/skill_games.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGame = 10;
constexpr int kLeadership = 0, kMight = 1;
constexpr int kArchery = 4, kStratagem = 7;
constexpr int kSwapSpeaker = 1059;
constexpr uint32_t kBackground = 0x890A4;
constexpr uint32_t kStanding = 0x8909A, kHit = 0x8909B;
constexpr uint32_t kBowImage = 0x890A0, kFillImage = 0x8909E, kBackImage = 0x8909F, kHandleImage = 0x890A1;
constexpr uint32_t kWallImage = 0x890A2, kArrowImage = 0x890A3;
// Both clip areas end at y 382, so bars and arrow vanish below that edge.
const CRect kTargetArea(352, 112, 416, 270);
const CRect kArrowField(88, 0, 712, 382);

ArcheryRunRecord g_lastRun;

}  // namespace

ArcheryRunRecord GetLastArcheryRun() { return g_lastRun; }

ArcherySetting GetArcherySetting(int level, int abilitySum) {
    level = std::clamp(level, 0, 5);
    const int sum = std::max(abilitySum, 0);
    // A higher level raises the wall and a higher sum lowers it. Level 0 with sum 120 gives (4 +
    // 6) * 8 = 80 pixels, level 5 gives (4 + 16) * 8 = 160. The result is a multiple of 8, limits
    // included, which the tiling in SetUp needs.
    const int wall = std::clamp(((240 - sum) / 30 + 2 * (level + 3)) * 8, 48, 192);
    // Levels 4 and 5 both get 25 arrows. The bars grow by 8 pixels for each full 60 of the sum:
    // 120 gives 48.
    return {level, std::min(5 * level + 5, 25), static_cast<uint8_t>((sum / 60 + 4) * 8), wall};
}

int ArcheryScore(int hits, int arrows) {
    if (arrows <= 0) return 0;
    // Full score takes 1.8 hits an arrow: with 5 arrows, 9 hits give 9000 / 90 = 100 and 8 hits
    // give 88.
    return static_cast<int>(
        std::min<unsigned>(static_cast<unsigned>(hits) * 1000u / (static_cast<unsigned>(arrows) * 18u), 100u));
}

int BowFrame(int draw) {
    const int limits[4] = {40, 80, 104, 136};
    for (int k = 0; k < 4; ++k)
        if (draw <= limits[k]) return k;
    return 4;
}

int ArrowFrame(int vx, int vy) {
    // Screen y grows downwards, so a rising arrow has a negative angle. A vx of 0 is handled apart
    // to avoid dividing by it.
    const double a = vx == 0 ? (vy >= 0 ? 90.0 : -90.0) : std::atan(static_cast<double>(vy) / vx) * 180 / 3.1415926535;
    const double limits[8] = {-78.75, -56.25, -33.75, -11.25, 11.25, 33.75, 56.25, 78.75};
    int frame = 0;
    // Counts the limits passed, in sectors of 22.5 degrees: vx 100, vy -100 is -45 degrees, which
    // passes two limits and gives frame 2.
    for (double l : limits)
        if (a > l) ++frame;
    return frame;
}

// Draw 0 gives 600, the starting draw of 80 gives 1400 and the full 160 gives 2200, or 22 pixels a
// step.
int ArrowSpeed(int draw) { return (draw + 60) * 10; }

// A refused visit makes the result 0 but the remaining parts are still visited. The arrow is not
// among them, since Fly attaches and frees it itself.
int CArcheryScene::ForEachPart(PartVisit visit) {
    int all = CRangeScene::ForEachPart(visit);
    for (CWindow* w : {static_cast<CWindow*>(bow), static_cast<CWindow*>(barBack), static_cast<CWindow*>(barFill),
                       static_cast<CWindow*>(handle), static_cast<CWindow*>(wall)})
        if (w && !visit(w)) all = 0;
    for (CCanvasWindow* l : labels)
        if (l && !visit(l)) all = 0;
    return all;
}

int CArcheryScene::ShotSpeaker() const { return mode >= 4 && mode <= 9 ? person : GetProtagonistId(); }

int CArcheryScene::bIsInWall(const CPoint& c) const {
    if (!wall) return 0;
    const CRect r = wall->GetRect();
    // The picture is 72 pixels wide but only its middle stops arrows: with the wall at x 220 the
    // band starts at 241 and ends at 283.
    return PointInRectInterior(c, CRect(r.x + 21, r.y, 42, r.h)) ? 1 : 0;
}

void CArcheryScene::SetUp(int speakerId, int modeValue, int personId) {
    speaker = speakerId;
    mode = modeValue;
    person = personId;
    BeginMiniGameScene(*this, background, kBackground, savedMusic);
    int lv = 0, sum = 120;
    // Mode 1 ignores the person's abilities: level 5 with the default sum of 120. Mode 2 takes the
    // level from another skill, and modes 4..9 fix it at 0..5.
    if (mode == 1) {
        lv = 5;
    } else {
        const CPerson& p = GetAnyPersonById(person);
        const bool forced = mode >= 4 && mode <= 9;
        lv = mode == 2 ? p.GetSkillLevel(kStratagem) : forced ? mode - 4 : p.GetSkillLevel(kArchery);
        sum = forced && person == kSwapSpeaker ? 100 : p.nGetAbility(kMight) + p.nGetAbility(kLeadership);
    }
    const ArcherySetting setting = GetArcherySetting(lv, sum);
    level = setting.level;
    shots = static_cast<uint8_t>(setting.arrows);
    barLength = static_cast<uint8_t>(setting.barLength);
    wallHeight = static_cast<uint8_t>(setting.wallHeight);
    angle = previousAngle = 45;
    draw = drawAtPress = 80;
    // All four bars start as hit, so the first WaveCheck in Run lays out a wave.
    flags = 15;
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, speaker, person, 0);
    talk->SetSideVisible(0, 1);
    CreateRangeParts({{112, 551}, {516, 452}, {564, 480}, {20, 464}, "矢", "%2w／%2w枝", 1594, 1595});
    bow = NewMiniGamePicture({248, 426}, 2, kBowImage);
    barBack = NewMiniGamePicture({140, 502}, 2, kBackImage);
    barFill = NewMiniGamePicture({220, 502}, 3, kFillImage);
    handle = NewMiniGamePicture({208, 494}, 4, kHandleImage);
    const struct {
        CPoint at;
        const char* text;
        CSize glyph;
        uint16_t colour, outline;
    } texts[4] = {{{112, 425}, "弓力", {12, 24}, 0x1084, 0x7FFF},
                  {{166, 470}, "拉弓", {8, 16}, 0x7FEA, 0x4520},
                  {{108, 502}, "強", {8, 16}, 0x5C80, 0x7FFF},
                  {{316, 502}, "弱", {8, 16}, 0x0474, 0x7FFF}};
    for (int i = 0; i < 4; ++i) {
        labels[i] = NewSceneCanvas(texts[i].at, 5, {56, 32});
        PrintRangeLabel(labels[i], 1, 1, texts[i].text, texts[i].glyph, texts[i].colour, texts[i].outline, 1);
    }
    wall = new CPictureWindow;
    // The top is derived from the height so that the foot stays at y 394.
    wall->CreateSurface(CPoint{220, 394 - wallHeight}, 2, kFormat8, CSize{72, wallHeight}, nullptr, nullptr, nullptr,
                        nullptr, 0, 0);
    if (CSurface* s = wall->OwnedSurface()) {
        s->SetColourKey8(0);
        s->Clear(nullptr);
        CSurface strip;
        if (LoadArchiveImage(&strip, kWallImage, 0)) {
            strip.SetColourKey8(0);
            // An 8-bit surface holds palette indices, so the wall needs the strip's palette to
            // show its colours.
            if (strip.palette) s->SetPalette(strip.palette);
            // Repeats the strip's 8-row middle between a 16-row top and a 24-row foot. A height of
            // 80 takes five repeats, at y 16 to 48, and 16 + 40 + 24 fills it exactly.
            for (int y = 16; y < wallHeight - 24; y += 8)
                s->BlitRect(&strip, CRect(0, y, 72, 8), CRect(0, 16, 72, 8), 255);
            s->BlitRect(&strip, CRect(0, 0, 72, 16), CRect(0, 0, 72, 16), 255);
            s->BlitRect(&strip, CRect(0, wallHeight - 24, 72, 24), CRect(0, 24, 72, 24), 255);
        }
        s->SetDirty(1);
    }
    for (CPictureWindow*& t : targets) {
        t = new CPictureWindow;
        // The bars wait hidden at y 600 until PlaceTargets puts them in the field.
        t->CreateSurface(CPoint{0, 600}, 2, kFormat8, CSize{16, 272}, nullptr, nullptr, nullptr, nullptr, 0, 0);
        DrawTargetBar(t->OwnedSurface(), barLength, kStanding, 1);
        t->SetClip(kTargetArea, nullptr);
        t->SetVisible(0);
    }
    Attach();
    ShowRangeParts();
    for (CWindow* w : {static_cast<CWindow*>(bow), static_cast<CWindow*>(barBack), static_cast<CWindow*>(barFill),
                       static_cast<CWindow*>(handle), static_cast<CWindow*>(wall)})
        ShowMiniGamePart(w, 1);
    for (CCanvasWindow* l : labels) ShowMiniGamePart(l, 1);
    RedrawBow();
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    g_GameSound.PlayBGM(21, 1);
}

void CArcheryScene::RedrawBow() {
    const int k = BowFrame(draw);
    // The picture changes only when the frame does; bowFrame starts at 255, which no draw yields,
    // so the first call sets it.
    if (bow && k != bowFrame) {
        bow->SetSourceRectPS(CPoint{0, 64 * k}, CSize{112, 64});
        bow->SetSize(CSize{112, 64});
        bowFrame = static_cast<uint8_t>(k);
    }
    if (barFill) {
        // The right end stays at x 300 and the left end moves: draw 80 covers 220 to 300. The
        // source starts at 160 - draw, so the pattern stands still while the bar changes length.
        barFill->SetPosXY(300 - draw, 502);
        barFill->SetSourceRectPS(CPoint{160 - draw, 0}, CSize{draw, 16});
        barFill->SetSize(CSize{draw, 16});
        barFill->SetVisible(draw > 0 ? 1 : 0);
    }
    if (handle) handle->SetPosXY(288 - draw, 494);
    DrawAimGauge();
}

// The offset is added for display only; position keeps the resting place, so offset 0 brings a bar
// exactly there.
void CArcheryScene::PlaceTargets(int offset) {
    for (int i = 0; i < 4; ++i)
        if (targets[i]) {
            targets[i]->SetPosXY(position[i][0], position[i][1] + offset);
            ShowMiniGamePart(targets[i], 1);
        }
}

void CArcheryScene::RefreshTargets() {
    for (int i = 0; i < 4; ++i) {
        CPictureWindow* t = targets[i];
        if (!t) continue;
        const bool hit = (flags & (1u << i)) != 0, shown = (flags & (1u << (4 + i))) != 0;
        // A bar is redrawn once, on the first pass after its hit. For bar 2, flags 0x04 become
        // 0x44, and later passes leave it alone.
        if (hit && !shown) {
            DrawTargetBar(t->OwnedSurface(), barLength, kHit, 1);
            t->InvalidateIfShown();
            flags |= 1u << (4 + i);
        }
    }
}

void CArcheryScene::WaveCheck() {
    if ((flags & 0xF) != 0xF) return;
    // Counts the first layout too, while sinks counts only waves that were shot down.
    ++g_lastRun.waves;
    if (fireButton) fireButton->SetEnabled(0);
    auto frames = [this](int first, int step) {
        for (int j = 0; j < 24; ++j) {
            const uint32_t start = GetTickCount();
            {
                CUpdateScope update;
                PlaceTargets(first + step * j);
            }
            WaitTicksOrInput(start, 50);
        }
    };
    // Before the first shot there is nothing to lower. Afterwards the bars go down by 12 pixels a
    // frame, to 276 after 24 frames.
    if (fired > 0) {
        ++g_lastRun.sinks;
        frames(0, 12);
    }
    for (int i = 0; i < 4; ++i) {
        // Each bar has a column of 104 pixels, room for the random shift of up to 80 and the bar's
        // own 16, so bars don't overlap.
        position[i][0] = Rand(80) + 104 * i + 360;
        position[i][1] = (304 + 16 * i) - barLength - Rand(128);
        if (targets[i]) DrawTargetBar(targets[i]->OwnedSurface(), barLength, kStanding, 1);
        flags &= ~(1u << (4 + i));
    }
    // The high bits were cleared one by one above; with the low ones gone as well, all bars count
    // as standing before they rise.
    flags &= 0xF0;
    // Mirrors the sinking: 276 - 12 * 23 = 0, so the last frame leaves the bars at rest.
    frames(276, -12);
    CUiManager* ui = GetUiManager();
    while (ui && ui->bIsLeftButtonDown()) g_App.bPumpMessage(), WaitTenths(1);
    // The button comes back only after the left mouse button is up, so a press held through the
    // rise is over by then.
    if (fireButton) fireButton->SetEnabled(1);
}

void CArcheryScene::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    if (ev.result == 256) {
        // The fire click counts only while a shot is awaited.
        if (!awaitingShot) return;
        g_GameSound.PlaySE(164, 0, 2, 0);
        if (g_GameSound.IsSEPlaying(3)) g_GameSound.StopSE(3, 0);
        g_ModalResult = 1;
        return;
    }
    // These results go on before the handle test, so such a click cannot start a drag.
    if (ev.result == 272 || ev.result == 273 || ev.result == 512) {
        OnRangeEvent(ev);
        return;
    }
    CUiManager* ui = GetUiManager();
    const CPoint at = ui ? ui->GetMousePos() : CPoint{-1, -1};
    if (!handleDrag && handle && PointInRectInterior(at, handle->GetRect())) {
        g_GameSound.PlaySE(173, 0, 2, 0);
        g_GameSound.PlaySE(174, 0, 3, 1);
        handleDrag = 1;
        // OnTimer measures the drag from this pair, the draw and mouse x at the press.
        drawAtPress = draw;
        pressX = at.x;
    }
    OnRangeEvent(ev);
}

void CArcheryScene::OnTimer() {
    // Run sets active just before each shot and Fly clears it, so the draw cannot change during a
    // flight or a wave's movement.
    if (!active) return;
    RangeTick();
    CUpdateScope update;
    CUiManager* ui = GetUiManager();
    const CPoint mouse = ui ? ui->GetMousePos() : CPoint{-1, -1};
    int face = 0;
    if (!handleDrag) {
        face = handle && PointInRectInterior(mouse, handle->GetRect()) ? 32 : 0;
    } else if (ui && ui->bIsLeftButtonDown()) {
        if (mouse.x >= 0 && mouse.y >= 0 && mouse.x < 800 && mouse.y < 600) {
            // Dragging left draws harder: pressed at x 216 with draw 80, the mouse at 196 gives
            // 100. The clamp keeps the draw within the 160-pixel bar and within a byte.
            draw = static_cast<uint8_t>(std::clamp(drawAtPress + pressX - mouse.x, 0, 160));
            RedrawBow();
            face = 16;
        } else {
            handleDrag = 0;
        }
    } else {
        if (g_GameSound.IsSEPlaying(3)) g_GameSound.StopSE(3, 0);
        handleDrag = 0;
    }
    if (handle) {
        // face is the x offset of the handle's picture: 0 at rest, 16 while dragged, 32 under the
        // mouse.
        handle->SetSourceRectPS(CPoint{face, 0}, CSize{16, 32});
        handle->SetSize(CSize{16, 32});
    }
}

int CArcheryScene::Fly() {
    active = 0;
    handleDrag = 0;
    const AimDirection d = GetAimDirection(angle);
    const int s = ArrowSpeed(draw);
    int vx = static_cast<int>(d.cx * s), vy = static_cast<int>(d.sy * s);
    arrow = new CPictureWindow;
    arrow->LoadImage(CPoint{92, 304}, 256, kArrowImage, nullptr, 0);
    if (CSurface* img = arrow->OwnedSurface(); img && img->Format() == kFormat8) img->SetColourKey8(0);
    arrow->SetSourceRectPS(CPoint{0, 0}, CSize{32, 32});
    arrow->SetSize(CSize{32, 32});
    arrow->SetClip(kArrowField, nullptr);
    arrow->Attach();
    // Positions and speeds are in 1/100 pixel, so this is the picture's starting point of 92, 304.
    CPoint p{9200, 30400};
    int flightHits = 0, steps = 0;
    g_lastRun.lastStuck = 0;
    for (bool flying = true; flying;) {
        const uint32_t t = GetTickCount();
        g_App.bPumpMessage();
        {
            CUpdateScope update;
            const CPoint q{p.x + vx, p.y + vy};
            arrow->SetPosXY(q.x / 100, q.y / 100);
            arrow->SetSourceRectPS(CPoint{32 * ArrowFrame(vx, vy), 0}, CSize{32, 32});
            // Hits are counted before the wall test, so a step that ends in the wall still scores
            // the bars it met.
            flightHits += CountHits(p, q, 16);
            ++steps;
            // The centre of the 32-pixel picture decides where the arrow is.
            const CPoint c{q.x / 100 + 16, q.y / 100 + 16};
            if (bIsInWall(c)) {
                g_GameSound.PlaySE(166, 0, 3 + static_cast<int>(hitSounds % 2), 0);
                ++hitSounds;
                g_GameSound.PlaySE(172, 0, 0, 0);
                g_lastRun.lastStuck = 1;
                flying = false;
            } else if (c.x >= 768 || c.y >= 384) {
                flying = false;
            }
            RefreshTargets();
            p = q;
        }
        PaceFrame(t, 30);
        // Gravity acts after the move, so the first step uses the launch speed. A vy of -1000 is
        // level after 20 steps, having risen 105 pixels.
        vy += 50;
    }
    g_lastRun.lastFlightSteps = steps;
    FreeMiniGamePicture(arrow);
    previousAngle = angle;
    return flightHits;
}

int CArcheryScene::Run() {
    const int me = GetProtagonistId();
    if (mode != 2 && AskMiniGameStart() == 1) ExplainMiniGame(talk, speaker, 1589, 1593, 1363, this);
    if (talk) {
        talk->HideBalloon(2);
        talk->SetPerson(me, 0);
    }
    ShowStartBanner(2048, nullptr);
    while (fired < shots) {
        // Checked before a shot, not after it, so a wave cleared by the last arrow neither sinks
        // nor gets a successor.
        WaveCheck();
        {
            CUpdateScope update;
            DrawShotCount();
            RedrawBow();
            RefreshTargets();
        }
        active = 1;
        TakeShot();
    }
    EndShots();
    const int score = ArcheryScore(hits, shots);
    // Modes 4..9 return the score without the closing talk.
    if (mode < 4 || mode > 9) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
        if (talk) talk->SayMessage(me, 1596, 1, 0, this);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
        if (score == 100) g_GameSound.PlaySE(150, 0, 0, 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
        if (talk) {
            if (mode == 2) talk->SayMessage(me, 1520, 1, 0, this);
            else talk->SayMessage(speaker, 1597, 1, 0, this);
            talk->HideBalloon(2);
        }
    }
    return score;
}

void CArcheryScene::FreeParts() {
    // Cleared first, so that OnTimer returns at once while the parts go.
    active = 0;
    FreeMiniGamePicture(arrow);
    FreeMiniGamePicture(wall);
    FreeMiniGamePicture(bow);
    FreeMiniGamePicture(barBack);
    FreeMiniGamePicture(barFill);
    FreeMiniGamePicture(handle);
    for (CCanvasWindow*& l : labels) FreeMiniGameCanvas(l);
    FreeRangeParts();
}

// Copies only the settings; waves, sinks and flight figures are written straight to g_lastRun by
// WaveCheck and Fly.
void CArcheryScene::NoteRunStart(ArcheryRunRecord& record) const {
    record.level = level;
    record.arrows = shots;
    record.wallHeight = wallHeight;
}

void CArcheryScene::NoteRunEnd(ArcheryRunRecord& record, int score) const {
    record.hits = hits;
    record.score = score;
}

int PlayArcheryGame(int speaker, int mode, int personId) {
    // Reset before the early returns, so a call that plays no scene leaves level and score at -1.
    g_lastRun = ArcheryRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    int who = personId >= 0 && personId < 1000 ? personId : GetProtagonistId();
    if (mode == 10 && bIsMiniGameAutomatic(kGame, mode)) {
        const CPerson& p = GetAnyPersonById(who);
        // Without a scene, the abilities stand in for the shooting: 80 and 60 give 35, which
        // PracticeShapeScore turns into the result.
        const int s = (p.nGetAbility(kMight) + p.nGetAbility(kLeadership)) / 4;
        TalkText(g_MessageText.GetText(1319), nullptr);
        return PracticeShapeScore(s);
    }
    // Person ids from 1000 up were replaced above, so 1059 can become the shooter only by this
    // swap; SetUp then uses its flat sum of 100.
    if (mode >= 4 && mode <= 9 && speaker == kSwapSpeaker) {
        speaker = who;
        who = kSwapSpeaker;
    }
    return PlayMiniGameScene<CArcheryScene>(kGame, mode, g_lastRun,
                                            [&](CArcheryScene& scene) { scene.SetUp(speaker, mode, who); });
}
