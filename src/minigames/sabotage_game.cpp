/*
 * Plays a block-breaking game and returns how many of the field's 100 cells are empty at the end.
 * PlayRumourGame clears the shared run record, then answers with a fixed score, an automatic one,
 * or a played scene. In the scene, InitLevel turns the level and the hero's abilities into
 * blockState, paddle width and speed before Create makes the windows, as their number depends on
 * them. Run then loops over mouse, launches and ball steps: MoveBall moves, CollideBall turns the
 * angle, and HitBlock changes blockState, which PlaceBlock copies to the window. playState goes
 * from 0 (waiting for the first click) to 1 (playing) to 3 (cleared).
 */
#include "minigames/sabotage_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/scene_parts.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/yes_no_popup.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

RumourGameCall g_lastRumourGame;
// Cleared at the start of each PlayRumourGame call and written directly by LaunchBall and Run, so
// it describes the latest call only.
SabotageRunRecord g_sabotageGameLastRun;

// Ability numbers for nGetAbility; kStratagem below goes to GetSkillLevel instead.
constexpr int kMight = 1;
constexpr int kIntellect = 3;
constexpr int kStratagem = 7;

// Rows of the layouts, written out as they stand.
constexpr uint8_t kLayouts[5][kSabotageRows * kSabotageColumns] = {
    {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,  //
     0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0},
    {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0},
    {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 0,  //
     0, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 0,  //
     1, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
     0, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 0,  //
     0, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 0,  //
     0, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 0,  //
     1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1},
    {1, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 1,  //
     1, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 1,  //
     1, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 1,  //
     1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1,  //
     1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1},
};

// Speed x 100 by broken blocks, ten to a step.
constexpr int kSpeedTable[10] = {1000, 1100, 1200, 1300, 1400, 1500, 1650, 1800, 1950, 2100};

}  // namespace

// Levels outside 0..4 take the nearest layout, so the pointer is valid for any argument and covers
// kSabotageRows * kSabotageColumns bytes.
const uint8_t* GetSabotageLayout(int level) { return kLayouts[std::clamp(level, 0, 4)]; }

// Counts blocks, not hits needed: layout 0 has 2 + 2 + 18 + 18 + 18 = 58, whatever their strength.
int SabotageBlockCount(int level) {
    const uint8_t* layout = GetSabotageLayout(level);
    return static_cast<int>(std::count_if(layout, layout + std::ptrdiff_t{kSabotageRows} * kSabotageColumns,
                                          [](uint8_t v) { return v != 0; }));
}

// A level of 0..5 is used as given, with 5 sharing layout 4. Anything else, such as the -1 from
// PlayRumourGame, falls back on the stratagem skill, held to 0..4.
int SabotageLayoutLevel(int level, int stratagem) {
    if (level >= 0 && level <= 5) return std::min(level, 4);
    return stratagem < 5 ? std::max(stratagem, 0) : 4;
}

// From 4 to 10 segments, one more for each full 40 points: a sum of 100 gives 4 + 2 = 6, and 240
// or more gives 10.
int SabotagePaddleSegments(int abilitySum) { return 4 + std::min(6, std::max(abilitySum, 0) / 40); }

int SabotageSpeed(int broken, int speed) {
    if (broken < 1) return speed;
    const int index = (broken - 1) / 10;
    if (index >= 10) return speed;
    return std::min(kSpeedTable[index] / 100, 15);
}

// Mixes 70% of where the ball met the paddle with 30% of how it came in. d is the ball's middle
// less the paddle's, so p runs from 180 at the left end through 90 to 0 at the right. x mirrors
// the flight when the ball lands on the half it is heading for, and otherwise sends it back the
// way it came. Angle 300 at d = 0 gives 0.7 * 90 + 0.3 * 60 = 81, which becomes 80: results
// between 80 and 100 are pushed out so that no ball rises almost upright.
double SabotagePaddleAngle(double angle, int d, int segments) {
    const double w = 24.0 * segments;
    const double p = (w / 2 - d) * 180.0 / w;
    const double x = (angle < 270) == (d < 0) ? 360 - angle : angle - 180;
    double a = (70 * p + 30 * x) * 0.01;
    a = std::clamp(a, 30.0, 150.0);
    if (a > 80 && a < 90) a = 80;
    if (a >= 90 && a < 100) a = 100;
    return a;
}

// With an ability sum of 120 at level 2 this is 160 / 4 + 2 * 20 = 80.
int SabotageSeconds(int abilitySum, int level) { return (abilitySum + 40) / 4 + 2 * (5 * level + 10); }

// The two draws are separate statements, which fixes their order in the random sequence. The cap
// of 95 keeps an automatic result below the 100 of a cleared field.
int SabotageAutomaticScore(int abilitySum, int stratagem) {
    const int first = Rand(static_cast<uint16_t>(abilitySum / 4 + 1));
    const int second = Rand(static_cast<uint16_t>(5 * stratagem));
    return std::min(95, first + second + abilitySum / 8 + 10 * stratagem + 1);
}

// ------------------------------------------------------------------ scene

namespace {

constexpr uint32_t kBackdrop[2] = {0x89026, 0x8902B};
constexpr uint32_t kPaddleImage = 0x8901F;
constexpr uint32_t kBallImage = 0x89020;
constexpr uint32_t kBlockImage = 0x89023;
constexpr uint32_t kLivesImage = 0x89004;
constexpr int kFieldLeft = 192, kFieldTop = 160, kSabotageGameCell = 24;
constexpr int kBallStartY = 488;
constexpr int kFloor = 576;
constexpr int kDamageSound[3] = {153, 185, 187};
constexpr int kBreakSound[3] = {154, 186, 188};
const char* const kJobName[3] = {"破壞", "放火", "謠言"};

// Rows 1..5 from y 160 and columns 1..20 from x 192, 24 pixels each; a value
// on a boundary belongs to the lower-numbered one (0 above or left).
int RowOf(int y) { return y > kFieldTop ? (y - kFieldTop + kSabotageGameCell - 1) / kSabotageGameCell : 0; }
// Rounding up puts 193..216 in column 1 and 217 in column 2. Values right of the field give 21 and
// more, which the cell lookup in CollideBall has to reject.
int ColumnOf(int x) { return x > kFieldLeft ? (x - kFieldLeft + kSabotageGameCell - 1) / kSabotageGameCell : 0; }

// Brings an angle into 0 up to but not including 360, the range the direction tests below rely on.
float Normalized(float a) {
    while (a >= 360) a -= 360;
    while (a < 0) a += 360;
    return a;
}
// Angles grow anticlockwise from the right, so those above 180 head down the screen. Exactly 180
// counts as not down.
bool MovingDown(float a) { return a > 180; }
// Straight up (90) and straight down (270) count as right, so each angle has exactly one side.
bool MovingRight(float a) { return a <= 90 || a >= 270; }
// Turns up into down and keeps left or right: 45 becomes 315.
float ReflectVertical(float a) { return Normalized(360 - a); }
// Swaps left and right and keeps up or down: 45 becomes 135, and 315 becomes 180 - 315 + 360 =
// 225.
float ReflectSideways(float a) { return Normalized(180 - a + (MovingDown(a) ? 360.0F : 0.0F)); }

// A draw of r gives 50 + 5r degrees, so a fresh ball starts up and to the right.
float RandomBallAngleValue() { return static_cast<float>(45 + 5 * (Rand(3) + 1)); }

// Makes a 96 by 24 strip showing the same icon four times, one for each ball. When the picture
// can't be loaded the window is still returned, only without icons. The caller owns it; FreeParts
// releases it.
CPictureWindow* NewStrip(const CPoint& at, uint32_t z, int frame) {
    auto* w = new CPictureWindow;
    w->CreateSurface(at, z, kFormat8, CSize{96, 24}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    CSurface* s = w->OwnedSurface();
    CSurface icons;
    if (s && LoadArchiveImage(&icons, kLivesImage, 0)) {
        s->SetColourKey8(0);
        s->Clear(nullptr);
        // The strip is 8-bit, so its pixels are palette indices and need the icons' own palette to
        // show the right colours.
        if (icons.palette) s->SetPalette(icons.palette);
        for (int i = 0; i < 4; ++i) s->BlitRect(&icons, CRect(24 * i, 0, 24, 24), CRect(24 * frame, 0, 24, 24), 255);
        s->SetDirty(1);
    }
    return w;
}

// Does nothing for a missing canvas or one without a surface, so callers needn't check what they
// pass.
void PrintLine(CCanvasWindow* canvas, int x, int y, const char* text, uint16_t colour) {
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(colour);
    printer.PrintAtXY(x, y, Big5C(text));
    s->SetDirty(1);
}

}  // namespace

SabotageRunRecord GetLastSabotageRun() { return g_sabotageGameLastRun; }

float RandomBallAngle() { return RandomBallAngleValue(); }

// A visit that returns 0 does not stop the walk: the remaining parts are still visited and the 0
// is only reported at the end. Cells that began empty have no window and are passed over.
int CSabotageScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    each(infoPanel);
    each(failureCaption);
    each(livesBack);
    each(livesLeft);
    for (CPictureWindow* b : block) each(b);
    for (CPictureWindow* p : paddle) each(p);
    for (SabotageBall& b : ball) each(b.window);
    return all;
}

// The gauge advances only in play, so the wait for the first click and the talk before it cost no
// time.
void CSabotageScene::OnTimer() {
    if (playState == 1 && gauge) gauge->AddTime(1);
}

void CSabotageScene::InitLevel(int levelValue) {
    const CPerson& me = GetAnyPersonById(GetProtagonistId());
    level = static_cast<uint32_t>(SabotageLayoutLevel(levelValue, me.GetSkillLevel(kStratagem)));
    paddleSegments = static_cast<uint32_t>(SabotagePaddleSegments(me.nGetAbility(kIntellect) + me.nGetAbility(kMight)));
    // Holds only until the first block breaks, when SabotageSpeed lifts it to 10.
    speed = 5;
    const uint8_t* layout = GetSabotageLayout(static_cast<int>(level));
    blocksAtStart = 0;
    for (int i = 0; i < 100; ++i) {
        blockState[i] = layout[i];
        if (layout[i]) ++blocksAtStart;
    }
    for (SabotageBall& b : ball) b.angle = RandomBallAngleValue();
}

// Brings one block's window into line with blockState. Call it after each change of a cell; a cell
// that began empty has no window and is skipped.
void CSabotageScene::PlaceBlock(int i) {
    CPictureWindow* w = block[i];
    if (!w) return;
    if (blockState[i] == 0) {
        w->SetVisible(0);
        return;
    }
    // State n shows the nth 24-pixel square of the picture, so state 4 starts at x 72.
    w->SetSourceRectPS(CPoint{kSabotageGameCell * static_cast<int>(blockState[i] - 1), 0},
                       CSize{kSabotageGameCell, kSabotageGameCell});
    w->SetSize(CSize{kSabotageGameCell, kSabotageGameCell});
    ShowMiniGamePart(w, 1);
}

void CSabotageScene::Create(int targetId, int themeValue, int levelValue) {
    target = targetId;
    forcedLevel = levelValue;
    // theme indexes the sound tables and is added to picture ids, so it must stay within 0..2.
    theme = static_cast<uint32_t>(std::clamp(themeValue, 0, 2));
    BeginMiniGameScene(*this, background, kBackdrop[theme == 2 ? 1 : 0], savedMusic);
    // Has to come before the parts are made: the loops below read blockState and paddleSegments.
    InitLevel(levelValue);
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, target, kNoPerson, 0);
    infoPanel = NewSceneCanvas({0, 296}, 2, {384, 300});
    if (theme == 2) {
        PrintLine(infoPanel, 24, 16, "城主的壞傳聞", 0x1084);
        PrintLine(infoPanel, 24, 40, "住民的信賴", 0x1084);
        PrintLine(infoPanel, 24, 80, "可操作複數的傳聞", 0x1084);
    } else {
        PrintLine(infoPanel, 24, 16, "可操作複數的彈丸", 0x1084);
    }
    failureCaption = NewSceneCanvas({48, 112}, 2, {120, 24});
    PrintLine(failureCaption, 0, 4, "剩餘可失敗次數", 0x7FFF);
    livesBack = NewStrip({56, 136}, 1281, 0);
    // Lies on the same spot as livesBack. StepLivesAnimation narrows only this strip, while
    // livesBack keeps its full width.
    livesLeft = NewStrip({56, 136}, 1282, 1);
    for (int i = 0; i < 100; ++i) {
        if (!blockState[i]) continue;
        const int r = i / kSabotageColumns, c = i % kSabotageColumns;
        // Every second row, starting with the top one, sits 12 pixels further right, half a cell,
        // as in a brick wall.
        block[i] = NewMiniGamePicture(
            {kFieldLeft + kSabotageGameCell * c + (r % 2 == 0 ? 12 : 0), kFieldTop + kSabotageGameCell * r}, 1281,
            kBlockImage + theme);
    }
    for (uint32_t i = 0; i < paddleSegments; ++i) paddle[i] = NewMiniGamePicture({0, paddleY}, 1282, kPaddleImage);
    for (SabotageBall& b : ball) b.window = NewMiniGamePicture({392, kBallStartY}, 1282, kBallImage + theme);
    gauge = new CMiniGameTimeGauge;
    gauge->Create(716, 156, 1);
    Attach();
    ShowMiniGamePart(infoPanel, 1);
    ShowMiniGamePart(failureCaption, 1);
    for (int i = 0; i < 100; ++i) PlaceBlock(i);
    // The paddle, the balls and the lives stay hidden until Run shows them after the start banner.
    for (CPictureWindow* p : paddle) ShowMiniGamePart(p, 0);
    for (SabotageBall& b : ball) ShowMiniGamePart(b.window, 0);
    ShowMiniGamePart(livesBack, 0);
    ShowMiniGamePart(livesLeft, 0);
    paddleX = (876 - 24 * static_cast<int>(paddleSegments)) / 2;
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    g_GameSound.PlayBGM(21, 1);
}

// Asks first whether to hear the explanation; without a talk panel nothing is asked or said.
// themeValue arrives unclamped, so it is clamped again here for the job name.
void CSabotageScene::OpeningTalk(int themeValue) {
    if (!talk) return;
    const int me = GetProtagonistId();
    talk->SetSideVisible(0, 1);
    if (AskMiniGameStart() == 0) {
        talk->SetPerson(me, 0);
        return;
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
    g_MessageText.SetStringArg(Big5C(kJobName[std::clamp(themeValue, 0, 2)]), 0);
    g_GameSound.PlaySE(126, 0, 3, 0);
    constexpr int kSpeaker = 1073;
    // The first round opens with 1391 and each repeat with 1366; the other five lines stay the
    // same. The loop runs until the question beside the balloon is answered with no.
    for (uint32_t opening = 1391;;) {
        const uint32_t lines[6] = {opening, 1394, 1395, 1396, 1397, 1398};
        for (uint32_t m : lines) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
            talk->SayMessage(kSpeaker, m, 1, 0, this);
        }
        talk->SayMessage(kSpeaker, 1361, 0, 0, nullptr);
        if (!AskYesNoBesideBalloon(talk)) break;
        opening = 1366;
    }
    talk->SayMessage(kSpeaker, 1393, 1, 0, this);
    talk->HideBalloon(2);
    talk->SetPerson(me, 0);
}

void CSabotageScene::FollowMouse() {
    // Also drops the (-1, -1) that Run passes when there is no UI manager, leaving the paddle
    // where it is.
    if (mouseX < 0 || mouseY < 0 || mouseX >= 800 || mouseY >= 600) return;
    const int half = 12 * static_cast<int>(paddleSegments);
    const int before = paddleX;
    // paddleX is the paddle's middle here, and the clamp keeps both ends between the walls at 192
    // and 684. With 4 segments half is 48, so the middle can run from 240 to 636.
    paddleX = std::clamp(mouseX, half + kFieldLeft, 684 - half);
    for (uint32_t i = 0; i < paddleSegments; ++i)
        if (paddle[i]) paddle[i]->SetPosXY(paddleX - half + kSabotageGameCell * static_cast<int>(i), paddleY);
    if (paddleX != before) DragWaitingBalls();
}

// Hangs the unlaunched balls below the paddle like a chain. The highest index is the head and sits
// right under the paddle's middle; each later one moves at most 10 pixels towards where the ball
// before it was until now. If the head jumps from 300 to 400, a second ball at 280 goes to 290.
void CSabotageScene::DragWaitingBalls() {
    static constexpr int kHang[4] = {520, 535, 550, 565};
    int k = 0;
    int previousX = 0;
    for (int i = 3; i >= 0; --i) {
        SabotageBall& b = ball[i];
        if (b.launched || b.lost) continue;
        const int formerX = b.x;
        if (k == 0) b.x = paddleX - 12;
        else b.x += std::clamp(previousX - b.x, -10, 10);
        b.y = kHang[std::min(k, 3)];
        previousX = formerX;
        ++k;
        if (b.window) b.window->SetPosXY(b.x, b.y);
    }
}

// Takes the lowest index still waiting, which is the tail of the chain, so the others keep their
// places in it. Does nothing when no ball is waiting.
void CSabotageScene::LaunchBall() {
    for (SabotageBall& b : ball) {
        if (b.launched || b.lost) continue;
        b.x = paddleX;
        b.y = kBallStartY;
        b.launched = 1;
        ++g_sabotageGameLastRun.launches;
        if (b.window) {
            b.window->SetPosXY(b.x, b.y);
            ShowMiniGamePart(b.window, 1);
        }
        g_GameSound.PlaySE(155, 0, 1, 0);
        // Must follow the setting of launched, or the chain would pull the new ball back under the
        // paddle.
        DragWaitingBalls();
        return;
    }
}

// The step is worked out again only when the angle has changed, so a rise in speed reaches a ball
// at its next bounce. The casts cut towards zero: speed 5 at 45 degrees moves 3 pixels each way,
// not 3.5.
void CSabotageScene::MoveBall(SabotageBall& b) {
    if (b.angle != b.velocityAngle) {
        const double rad = b.angle * 3.1415926535 / 180;
        b.dx = static_cast<int32_t>(std::cos(rad) * speed);
        b.dy = static_cast<int32_t>(std::sin(rad) * speed);
        b.velocityAngle = b.angle;
    }
    b.x += b.dx;
    // Subtracted because angles count upwards while screen y grows downwards.
    b.y -= b.dy;
    if (b.window) b.window->SetPosXY(b.x, b.y);
}

// States 1, 3 and 6 break at the next hit; the others move up by one. A 2 therefore takes two hits
// (2, 3, gone) and a 4 takes three (4, 5, 6, gone).
void CSabotageScene::HitBlock(int i) {
    if (i < 0 || i >= 100 || blockState[i] == 0) return;
    const uint32_t s = blockState[i];
    if (s != 1 && s != 3 && s != 6) {
        blockState[i] = s + 1;
        PlaceBlock(i);
        g_GameSound.PlaySE(kDamageSound[theme], 0, 1, 0);
        return;
    }
    blockState[i] = 0;
    PlaceBlock(i);
    ++blocksBroken;
    // One speed serves all the balls, so a block broken by one ball quickens the others too.
    speed = static_cast<uint32_t>(SabotageSpeed(static_cast<int>(blocksBroken), static_cast<int>(speed)));
    g_GameSound.PlaySE(kBreakSound[theme], 0, 1, 0);
}

// The ball is 16 pixels wide, so b.x + 8 is its middle, measured here from the paddle's middle.
void CSabotageScene::BouncePaddle(SabotageBall& b) {
    b.angle = static_cast<float>(SabotagePaddleAngle(b.angle, b.x + 8 - paddleX, static_cast<int>(paddleSegments)));
}

// Tests one ball after its move. The block tests run in turn (above or below, corner, side) and a
// hit in one rules out the later ones, so blocks turn the ball at most once a step. Walls,
// ceiling, paddle and floor follow, using the direction as it then stands.
void CSabotageScene::CollideBall(SabotageBall& b) {
    // Takes row and column counted from 1 and gives the index into blockState, or -1 for an empty
    // cell or one outside the field.
    auto cell = [this](int row, int column) -> int {
        if (row < 1 || row > 5 || column < 1 || column > 20) return -1;
        const int i = (row - 1) * kSabotageColumns + column - 1;
        return blockState[i] ? i : -1;
    };
    auto shift = [](int row) { return row % 2 == 1 ? 16 : 0; };
    bool down = MovingDown(b.angle), right = MovingRight(b.angle);
    // Above or below.
    const int leadRow = RowOf(down ? b.y + 16 : b.y);
    const int centreX = b.x + 8 - shift(leadRow);
    const int column = ColumnOf(centreX);
    bool hit = false;
    if (const int i = cell(leadRow, column); i >= 0) {
        HitBlock(i);
        // A middle exactly on the line between two columns strikes both blocks, yet the ball turns
        // only once.
        if (centreX > kFieldLeft && (centreX - kFieldLeft) % kSabotageGameCell == 0)
            if (const int next = cell(leadRow, column + 1); next >= 0) HitBlock(next);
        b.angle = ReflectVertical(b.angle);
        hit = true;
    }
    // A corner met exactly.
    if (!hit) {
        int row = 0;
        if (!down && (b.y - kFieldTop) % kSabotageGameCell == 0 && (b.y - kFieldTop) / kSabotageGameCell >= 1 &&
            (b.y - kFieldTop) / kSabotageGameCell <= 5)
            row = (b.y - kFieldTop) / kSabotageGameCell;
        // RowOf gives a boundary to the row above, but a falling ball is about to enter the one
        // below. With its lower edge at 184, RowOf says 1 and this says 24 / 24 + 1 = 2.
        if (down && (b.y + 16 - kFieldTop) % kSabotageGameCell == 0 &&
            (b.y + 16 - kFieldTop) / kSabotageGameCell >= 0 && (b.y + 16 - kFieldTop) / kSabotageGameCell <= 4)
            row = (b.y + 16 - kFieldTop) / kSabotageGameCell + 1;
        const int side = (right ? b.x + 16 : b.x) - shift(row);
        if (row && side > kFieldLeft && (side - kFieldLeft) % kSabotageGameCell == 0) {
            const int boundary = (side - kFieldLeft) / kSabotageGameCell;
            // Boundary 2 lies between columns 2 and 3: a ball going right meets 3, one going left
            // meets 2.
            const int beyond = right ? boundary + 1 : boundary;
            if (beyond >= 2 && beyond <= 19)
                if (const int i = cell(row, beyond); i >= 0) {
                    HitBlock(i);
                    b.angle = down ? Normalized(540 - b.angle) : Normalized(b.angle + 180);
                    hit = true;
                }
        }
    }
    // Beside.
    if (!hit) {
        const int row = RowOf(b.y + 8);
        if (const int i = cell(row, ColumnOf((right ? b.x + 16 : b.x) - shift(row))); i >= 0) {
            HitBlock(i);
            b.angle = ReflectSideways(b.angle);
        }
    }
    // Walls.
    down = MovingDown(b.angle);
    right = MovingRight(b.angle);
    // The direction is tested along with the position so that a ball already turned away, but
    // still touching the wall, isn't turned back into it.
    if ((right && b.x + 16 >= 684) || (!right && b.x < 193)) {
        b.angle = ReflectSideways(b.angle);
        g_GameSound.PlaySE(153, 0, 1, 0);
        down = MovingDown(b.angle);
    }
    if (!down && b.y <= 112) {
        b.angle = ReflectVertical(b.angle);
        g_GameSound.PlaySE(153, 0, 1, 0);
        down = MovingDown(b.angle);
    }
    // The paddle.
    const int half = 12 * static_cast<int>(paddleSegments);
    // The band for the ball's lower edge is 16 pixels deep and the speed is at most 15, so a
    // falling ball can't step across it unseen. Rising balls pass freely, as a new launch starts
    // with its lower edge at 504.
    if (down && b.y + 16 >= 504 && b.y + 16 < 520 && b.x + 16 >= paddleX - half && b.x <= paddleX + half) {
        g_GameSound.PlaySE(153, 0, 3, 0);
        BouncePaddle(b);
        down = MovingDown(b.angle);
    }
    // The floor.
    if (down && b.y + 16 >= kFloor && b.window) {
        // Keeps only the part above the floor, so the ball seems to sink: at y 566 ten rows
        // remain.
        const int rows = std::max(0, kFloor - b.y);
        b.window->SetSourceRectPS(CPoint{0, 0}, CSize{16, rows});
        b.window->SetSize(CSize{16, rows});
    }
    // Lost for good once its top edge reaches the floor. Launching, moving and hanging all skip
    // lost balls.
    if (b.y >= kFloor) {
        b.lost = 1;
        if (b.window) b.window->SetVisible(0);
        g_GameSound.PlaySE(156, 0, 2, 0);
        g_GameSound.PlaySE(122, 0, 4, 0);
        ++lostBalls;
        livesAnimating = 1;
        livesShrink = 24;
        livesNext = GetTickCount();
    }
}

// Narrows the strip by 3 pixels at least 50 ms apart. After the first lost ball the width goes 93,
// 90 and so on down to 72. Needs repeated calls, which Run makes until livesAnimating is 0.
void CSabotageScene::StepLivesAnimation() {
    if (!livesAnimating) return;
    const uint32_t now = GetTickCount();
    // The unsigned difference is huge while livesNext is still ahead, and the test stays right
    // when the tick count wraps round.
    if (now - livesNext >= 0x80000000u) return;
    livesNext = now + 50;
    livesShrink -= 3;
    if (livesShrink < 0) {
        livesShrink = 24;
        livesAnimating = 0;
    }
    // The shrinking icon counts only while it shrinks: the step that ends the
    // animation leaves the strip at the lives left, never three pixels short.
    const int width =
        std::max(0, (4 - static_cast<int>(lostBalls)) * kSabotageGameCell + (livesAnimating ? livesShrink : 0));
    if (livesLeft) {
        livesLeft->SetSourceRectPS(CPoint{0, 0}, CSize{width, kSabotageGameCell});
        livesLeft->SetSize(CSize{width, kSabotageGameCell});
        livesLeft->SetVisible(width > 0 ? 1 : 0);
    }
}

// Includes the cells the layout left empty, so on layout 0 it is 42 before any block is hit.
int CSabotageScene::EmptyCells() const {
    return static_cast<int>(std::count(std::begin(blockState), std::end(blockState), 0u));
}

// Gives the index of the first block left, not a truth value: a block in cell 0 returns 0. On an
// empty field it returns 100 and also changes playState and g_ModalResult.
int CSabotageScene::bAnyBlockLeft() {
    for (int i = 0; i < 100; ++i)
        if (blockState[i]) return i;
    playState = 3;
    g_ModalResult = 1;
    return 100;
}

// Plays from the start banner to the closing comment and returns the score. Needs Create to have
// run. Ends when four balls are lost, the field is cleared or the gauge is full.
int CSabotageScene::Run(int levelValue) {
    const int me = GetProtagonistId();
    ShowStartBanner(1792, nullptr);
    const CPerson& hero = GetAnyPersonById(me);
    // Not capped at 4 as the layout is: level 5 uses the same blocks as 4 but gets 10 seconds
    // more.
    const int l = levelValue >= 0 && levelValue <= 5 ? levelValue : hero.GetSkillLevel(kStratagem);
    // The gauge counts OnTimer calls, taken here as 20 to the second.
    timeLimit = static_cast<uint32_t>(20 * SabotageSeconds(hero.nGetAbility(kMight) + hero.nGetAbility(kIntellect), l));
    {
        CUpdateScope update;
        if (gauge) {
            gauge->SetMax(static_cast<int>(timeLimit));
            gauge->SetTime(0);
        }
        for (SabotageBall& b : ball) {
            b.x = 392;
            b.y = kBallStartY;
            b.angle = RandomBallAngleValue();
            if (b.window) b.window->SetPosXY(b.x, b.y);
            ShowMiniGamePart(b.window, 1);
        }
        for (uint32_t i = 0; i < paddleSegments; ++i) ShowMiniGamePart(paddle[i], 1);
        ShowMiniGamePart(livesBack, 1);
        ShowMiniGamePart(livesLeft, 1);
    }
    CUiManager* ui = GetUiManager();
    bool prompted = false;
    uint32_t lastStep = GetTickCount();
    for (;;) {
        g_App.bPumpMessage();
        g_App.bPumpMessage();
        UiEventRecord ev{};
        if (ui) ui->PollInputKeepOrigin(ev);
        const CPoint mouse = ui ? ui->GetMousePos() : CPoint{-1, -1};
        mouseX = mouse.x;
        mouseY = mouse.y;
        const bool down = ui && ui->bIsLeftButtonDown();
        if (playState == 0) {
            if (!prompted && talk) talk->SayMessage(me, 1400, 0, 0, nullptr);
            prompted = true;
            CUpdateScope update;
            FollowMouse();
            if (down) {
                if (talk) talk->HideBalloon(2);
                playState = 1;
                // Starts the 500 ms spacing at the first launch, so the click that begins play
                // doesn't release a second ball at once.
                lastLaunch = GetTickCount();
                LaunchBall();
            }
        } else if (playState == 1) {
            CUpdateScope update;
            StepLivesAnimation();
            const uint32_t now = GetTickCount();
            if (now - lastStep >= 10) {
                // Set to now and not moved on by 10, so a late pass makes one step and never
                // several to catch up.
                lastStep = now;
                FollowMouse();
                // Tests the button's state and not a fresh click, so holding it down releases a
                // ball every half second.
                if (down && now - lastLaunch >= 500) {
                    const int gap = static_cast<int>(now - lastLaunch);
                    // A negative value means no gap has been noted yet.
                    if (g_sabotageGameLastRun.shortestLaunchGap < 0 || gap < g_sabotageGameLastRun.shortestLaunchGap)
                        g_sabotageGameLastRun.shortestLaunchGap = gap;
                    lastLaunch = now;
                    LaunchBall();
                }
                for (SabotageBall& b : ball) {
                    if (!b.launched || b.lost) continue;
                    MoveBall(b);
                    CollideBall(b);
                }
                // The field is cleared here and not by bAnyBlockLeft, which
                // would also set the modal result: no modal loop of ours is
                // running, and the value would reach the game's caller.
                if (EmptyCells() == 100) playState = 3;
            }
        }
        if (lostBalls > 3 || playState == 3 || (gauge && gauge->elapsed >= gauge->maximum)) break;
        WaitTenths(1);
    }
    if (gauge) g_sabotageGameLastRun.elapsed = static_cast<int>(gauge->elapsed);
    if (playState != 3 && talk) {
        talk->SayMessage(me, 1402, 0, 0, nullptr);
        CUpdateScope update;
        for (int i = 0; i < 100; ++i) PlaceBlock(i);
    }
    // The loop above ends as soon as the fourth ball is lost, with its icon still shrinking; this
    // lets the animation finish before the end banner.
    while (livesAnimating) {
        {
            CUpdateScope update;
            StepLivesAnimation();
        }
        WaitTenths(1);
    }
    ShowEndBanner(1792, nullptr);
    {
        CUpdateScope update;
        for (CPictureWindow* p : paddle) ShowMiniGamePart(p, 0);
    }
    // Cells empty from the start count too, so the score is not the number of blocks broken; that
    // goes into the record separately.
    const int score = EmptyCells();
    g_sabotageGameLastRun.broken = static_cast<int>(blocksBroken);
    g_sabotageGameLastRun.lost = static_cast<int>(lostBalls);
    g_sabotageGameLastRun.cleared = playState == 3 ? 1 : 0;
    if (score == 100) g_GameSound.PlaySE(150, 0, 3, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(score / 10), 1);
    if (talk) talk->SayMessage(me, 1403, 1, 0, this);
    return score;
}

void CSabotageScene::NoteRunStart(SabotageRunRecord& record) const {
    record.level = Level();
    record.blocksAtStart = static_cast<int>(blocksAtStart);
}

// Adds what Run doesn't write into the record itself.
void CSabotageScene::NoteRunEnd(SabotageRunRecord& record, int score) const {
    record.timeLimit = static_cast<int>(timeLimit);
    record.score = score;
}

// Cells and paddle places that never got a window are passed on as well, so the free helpers are
// handed null pointers here.
void CSabotageScene::FreeParts() {
    FreeMiniGameCanvas(infoPanel);
    FreeMiniGameCanvas(failureCaption);
    FreeMiniGamePicture(livesBack);
    FreeMiniGamePicture(livesLeft);
    for (CPictureWindow*& b : block) FreeMiniGamePicture(b);
    for (CPictureWindow*& p : paddle) FreeMiniGamePicture(p);
    for (SabotageBall& b : ball) FreeMiniGamePicture(b.window);
}

// The record is cleared before the early returns, so a fixed or automatic result leaves it blank
// and not filled from an earlier game.
int PlayRumourGame(int target, int mode, int theme) {
    g_lastRumourGame = {target, mode, theme};
    g_sabotageGameLastRun = SabotageRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    if (bIsMiniGameAutomatic(0, mode)) {
        const CPerson& me = GetAnyPersonById(GetProtagonistId());
        TalkText(g_MessageText.GetText(1319), nullptr);
        return SabotageAutomaticScore(me.nGetAbility(kMight) + me.nGetAbility(kIntellect),
                                      me.GetSkillLevel(kStratagem));
    }
    // Modes 4..9 force levels 0..5; any other mode gives -1, which leaves the level to the
    // stratagem skill.
    const int level = mode >= 4 && mode <= 9 ? mode - 4 : -1;
    return PlayMiniGameScene<CSabotageScene>(0, mode, g_sabotageGameLastRun, [&](CSabotageScene& scene) {
        scene.Create(target, theme, level);
        // Mode 2 goes without the opening talk.
        if (mode != 2) scene.OpeningTalk(theme);
    });
}

RumourGameCall GetLastRumourGame() { return g_lastRumourGame; }
