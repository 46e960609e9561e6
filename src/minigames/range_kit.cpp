/*
 * Gives the shooting games their aiming, hit testing and shot cycle. CreateRangeParts builds the
 * windows and ShowRangeParts draws them; TakeShot then runs one shot: a modal loop for aiming, the
 * flight through Fly, the new hit count and a comment. While the loop runs, OnRangeEvent and
 * RangeTick change the angle and bring up the next prompt. Angles go from 0, level to the right,
 * to 90, straight up. Shot positions are in hundredths of a pixel, bars in whole pixels.
 */
#include "minigames/range_kit.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/scene_parts.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"
#include "ui/modal_loop.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.1415926535;
}  // namespace

// Screen y grows downwards, so the angle is mirrored to 360 - angle before the sine is taken.
// Angle 30 becomes 330 degrees and gives about (0.87, -0.5): right and up.
AimDirection GetAimDirection(int angle) {
    const double theta = (360 - angle) * kPi * (1.0 / 180);
    return {std::cos(theta), std::sin(theta)};
}

// In the gauge's own 88x88 canvas, where the line starts at the bottom left, (0, 87). Angle 0 ends
// on row 87 and angle 90 in column 0.
CPoint AimLineEnd(int angle) {
    const AimDirection d = GetAimDirection(angle);
    return {static_cast<int>(d.cx * kAimLength), static_cast<int>(d.sy * kAimLength) + 87};
}

int IsOnAimLine(int angle, int x, int y) {
    const AimDirection d = GetAimDirection(angle);
    const CPoint r{x - kAimPivot.x, y - kAimPivot.y};
    // t is how far along the line the point's projection falls; points behind the pivot or past
    // the line's end are refused.
    const double t = r.x * d.cx + r.y * d.sy;
    if (t < 0 || t > kAimLength) return 0;
    const CPoint f{static_cast<int>(d.cx * t), static_cast<int>(d.sy * t)};
    // The limit of 4 is a squared distance, so two pixels. At angle 0 a point 10 right of the
    // pivot and 2 above it has its foot at (10, 0) and counts; 3 above gives 9 and does not.
    return SquaredDistanceOfPoints(r, f) <= 4 ? 1 : 0;
}

int AimAngleForMouse(const CPoint& mouse) {
    // Turns the measured angle back into an aiming angle and keeps it in range: 330 gives 30, 200
    // gives 160 and is capped at 90, while 100 gives 260 and falls to 0.
    const int v = 360 - AngleBetweenPoints(kAimPivot, mouse);
    return v < 226 ? std::min(v, 90) : 0;
}

void DrawTargetBar(CSurface* dest, int length, uint32_t imageId, int post) {
    if (!dest) return;
    dest->SetColourKey8(0);
    // Cleared before the strip is loaded, so a failed load leaves an empty bar and not the old
    // drawing.
    dest->Clear(nullptr);
    CSurface strip;
    if (!LoadArchiveImage(&strip, imageId, 0)) return;
    strip.SetColourKey8(0);
    if (strip.palette) dest->SetPalette(strip.palette);
    auto piece = [&](int row, int height, int y) {
        dest->BlitRect(&strip, CRect(0, y, 16, height), CRect(0, row, 16, height), 255);
    };
    // The middle goes first because its last piece may run into the bottom cap's place. With
    // length 44 the pieces at 16 and 24 reach row 32, and the cap drawn afterwards at 28 covers
    // the overlap.
    for (int y = 16; y < length - 16; y += 8) piece(16, 8, y);
    piece(0, 16, 0);
    piece(24, 16, length - 16);
    if (post)
        for (int y = length + 8; y < dest->height; y += 8) piece(40, 8, y);
}

int CountPathHits(const CPoint& from, const CPoint& to, int half, const CRect bars[4], uint32_t& hitBits) {
    // The move is tested in 16 equal steps, so that a shot does not pass over a bar between two
    // frames. The division drops the remainder: a move of 1650 gives steps of 103 and stops at
    // 1648.
    const CPoint d{(to.x - from.x) / 16, (to.y - from.y) / 16};
    int hits = 0;
    for (int i = 0; i < 4; ++i) {
        // A bar whose bit is already set is skipped, so it counts once however often the path
        // meets it; new hits are added to the caller's bits.
        if (hitBits & (1u << i)) continue;
        // The exact end point is tested by itself because the truncated steps may stop short of
        // it. `half` is in pixels and moves the tested point from the shot's corner towards its
        // middle.
        bool hit = PointInRectInterior({to.x / 100 + half, to.y / 100 + half}, bars[i]);
        CPoint p{from.x + 100 * half, from.y + 100 * half};
        for (int k = 0; k < 16 && !hit; ++k) {
            p = {p.x + d.x, p.y + d.y};
            hit = PointInRectInterior({p.x / 100, p.y / 100}, bars[i]);
        }
        if (hit) {
            hitBits |= 1u << i;
            ++hits;
        }
    }
    return hits;
}

// ------------------------------------------------------------ range scene

void PrintRangeLabel(CCanvasWindow* canvas, int x, int y, const char* text, const CSize& glyph, uint16_t colour,
                     uint16_t outlineColour, int outline) {
    // Prints over what the canvas already holds; a caller replacing text must clear the surface
    // first, as DrawShotCount does.
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(glyph);
    printer.SetColour(colour);
    printer.outline = outline ? 1 : 0;
    printer.outlineColour = outlineColour;
    printer.PrintAtXY(x, y, Big5C(text));
    s->SetDirty(1);
    canvas->InvalidateIfShown();
}

void PaceFrame(uint32_t start, uint32_t ms) {
    // Messages are pumped even when the frame is already late, so a slow game still answers input.
    g_App.bPumpMessage();
    for (;;) {
        // The unsigned difference stays right across a wrap of the tick count.
        const uint32_t elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        // Rounded up: 23 ms left asks for 3 and 1 ms for 1, never for a wait of 0 that would make
        // the loop spin. The time is then measured again.
        WaitTenths((ms - elapsed + 9) / 10);
    }
}

namespace {

constexpr uint32_t kStandingStrip = 0x8909A;
constexpr uint16_t kRangeKitText = 0x1084;

void FreeSpriteButton(CContainer& scene, CSpriteButton*& button) {
    if (!button) return;
    // Taken off the scene before it is deleted, so the scene keeps no pointer to a dead button.
    scene.RemoveChild(button);
    if (button->bIsAttached()) button->Detach();
    delete button;
    button = nullptr;
}

}  // namespace

int CRangeScene::ShotSpeaker() const { return GetProtagonistId(); }

int CRangeScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        // A failed call is remembered but does not stop the round, so the remaining windows are
        // still visited. The buttons are left out because they are added to the scene as children.
        if (w && !visit(w)) all = 0;
    };
    each(shotCounter);
    each(hitLabel);
    each(hitCount);
    each(angleGauge);
    each(angleLabel);
    for (CPictureWindow* t : targets) each(t);
    return all;
}

void CRangeScene::CreateRangeParts(const RangeLayout& layout) {
    m_layout = layout;
    // No comment stands before the first shot: its prompt is due at once.
    // (A fixed 0 would lie in the future whenever the tick count stands past
    // 2^31, and the first prompt would wait for a click until it wraps.)
    commentDeadline = GetTickCount();
    shotCounter = NewSceneCanvas(layout.shotCounter, 2, {184, 32});
    hitLabel = NewSceneCanvas(layout.hitLabel, 2, {128, 32});
    PrintRangeLabel(hitLabel, 0, 0, "命中目標", {12, 24}, kRangeKitText, 0, 0);
    // Stays empty here; ShowRangeParts draws the count.
    hitCount = NewSceneCanvas(layout.hitCount, 2, {80, 32});
    angleLabel = NewSceneCanvas({48, 204}, 2, {56, 32});
    PrintRangeLabel(angleLabel, 0, 0, "射角", {12, 24}, 0x7FEA, 0x4520, 1);
    angleGauge = NewScenePicture(CPoint{108, 232}, 2, CSize{88, 88});
    if (CSurface* s = angleGauge->OwnedSurface()) s->SetColourKey16(0x8000);
    const uint32_t faces[2] = {0x89098, 0x89099};
    const CRect rects[2] = {CRect(48, 232, 56, 40), CRect(144, 328, 56, 40)};
    for (int i = 0; i < 2; ++i) {
        angleButtons[i] = new CSpriteButton;
        // The ids 272 and 273 are what OnRangeEvent looks for: the first raises the angle, the
        // second lowers it.
        angleButtons[i]->CreateSkinned(272u + static_cast<uint32_t>(i), 1536, rects[i], faces[i], 15, this);
        AddChild(angleButtons[i]);
    }
    fireButton = CTextButton::CTextButtonCreate(256, 1536, CRect(layout.fireButton.x, layout.fireButton.y, 72, 40), 16,
                                                Big5C("射擊"), this);
    AddChild(fireButton);
}

void CRangeScene::ShowRangeParts() {
    // The targets are not in this list. The casts give the mixed window types the one type that a
    // braced list needs.
    for (CWindow* w :
         {static_cast<CWindow*>(shotCounter), static_cast<CWindow*>(hitLabel), static_cast<CWindow*>(hitCount),
          static_cast<CWindow*>(angleLabel), static_cast<CWindow*>(angleGauge), static_cast<CWindow*>(fireButton),
          static_cast<CWindow*>(angleButtons[0]), static_cast<CWindow*>(angleButtons[1])})
        ShowMiniGamePart(w, 1);
    // The counters and the gauge are drawn from the current fields, so shots, hits and the angles
    // must be set before this call.
    DrawShotCount();
    DrawHitCount();
    DrawAimGauge();
}

void CRangeScene::FreeRangeParts() {
    for (CPictureWindow*& t : targets) FreeMiniGamePicture(t);
    FreeMiniGameButton(*this, fireButton);
    for (CSpriteButton*& b : angleButtons) FreeSpriteButton(*this, b);
    FreeMiniGamePicture(angleGauge);
    FreeMiniGameCanvas(angleLabel);
    FreeMiniGameCanvas(hitLabel);
    FreeMiniGameCanvas(hitCount);
    FreeMiniGameCanvas(shotCounter);
}

void CRangeScene::DrawAimGauge() {
    CSurface* s = angleGauge ? angleGauge->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    // The previous shot's line goes first, so the current one lies on top where they cross or
    // coincide.
    s->DrawLine(CPoint{0, 87}, AimLineEnd(previousAngle), 0x1DF5, 3);
    s->DrawLine(CPoint{0, 87}, AimLineEnd(angle), 0x7FE0, 3);
    s->SetDirty(1);
    angleGauge->InvalidateIfShown();
}

void CRangeScene::AimAtMouse() {
    CUiManager* ui = GetUiManager();
    // Fits the byte, as the angle is held to at most 90.
    angle = static_cast<uint8_t>(AimAngleForMouse(ui ? ui->GetMousePos() : CPoint{-1, -1}));
    DrawAimGauge();
}

void CRangeScene::DrawShotCount() {
    if (CSurface* s = shotCounter ? shotCounter->OwnedSurface() : nullptr) s->Clear(nullptr);
    // The word is printed again each time because the clear above wipes the whole canvas.
    PrintRangeLabel(shotCounter, 0, 0, m_layout.projectileWord, {12, 24}, kRangeKitText, 0, 0);
    CSurface* s = shotCounter ? shotCounter->OwnedSurface() : nullptr;
    if (!s) return;
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(kRangeKitText);
    // Shows the number of the shot about to be taken: with 2 fired out of 5 it prints 3 and 5.
    printer.PrintfAt(32, 0, Big5C(m_layout.countFormat), fired + 1, static_cast<int>(shots));
    s->SetDirty(1);
    shotCounter->InvalidateIfShown();
}

void CRangeScene::DrawHitCount() {
    CSurface* s = hitCount ? hitCount->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(kRangeKitText);
    printer.PrintfAt(0, 0, Big5C("%2w個"), static_cast<int>(hits));
    s->SetDirty(1);
    hitCount->InvalidateIfShown();
}

void CRangeScene::ShowShotPrompt() {
    if (fired >= shots || !talk) return;
    // Before the first shot the opening prompt, then 1585 for as long as nothing has been hit, and
    // the later prompt once something has. It is said without waiting, so aiming can go on.
    const uint32_t message = fired == 0 ? m_layout.firstPrompt : hits == 0 ? 1585 : m_layout.laterPrompt;
    talk->SayMessage(ShotSpeaker(), message, 0, 0, nullptr);
}

void CRangeScene::ShowShotComment(int h) {
    // Sounds start at two bars struck by one shot: 2 plays 140, 3 plays 121 and more plays 151.
    if (h >= 2) g_GameSound.PlaySE(h == 2 ? 140 : h == 3 ? 121 : 151, 0, 2, 0);
    if (talk) talk->SayMessage(ShotSpeaker(), h == 0 ? 1584 : h == 1 ? 1583 : 1582, 0, 0, nullptr);
    // Makes the next prompt due again. RangeTick puts it in the comment's place after three
    // seconds, or sooner when the left button is down.
    promptShown = 0;
    commentDeadline = GetTickCount() + 3000;
}

// True means the click was used up here. The fire button, 256, is answered with false and left to
// the caller.
bool CRangeScene::OnRangeEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || ev.result == 512) return false;
    if (ev.result == 272 || ev.result == 273) {
        // One step per click, held within 0 and 90 before it is stored in the byte.
        angle = ev.result == 272 ? static_cast<uint8_t>(std::min(angle + 1, 90))
                                 : static_cast<uint8_t>(std::max(angle - 1, 0));
        g_GameSound.PlaySE(120, 0, 1, 0);
        CUpdateScope update;
        DrawAimGauge();
        return true;
    }
    if (ev.result == 256) return false;
    CUiManager* ui = GetUiManager();
    const CPoint at = ui ? ui->GetMousePos() : CPoint{-1, -1};
    // A drag begins on the line itself, within the two pixels IsOnAimLine allows; from there
    // RangeTick follows the mouse.
    if (!IsOnAimLine(angle, at.x, at.y)) return false;
    if (!g_GameSound.IsSEPlaying(5)) g_GameSound.PlaySE(175, 0, 5, 0);
    aimDrag = 1;
    return true;
}

void CRangeScene::RangeTick() {
    CUiManager* ui = GetUiManager();
    if (awaitingShot && !promptShown &&
        (static_cast<int32_t>(GetTickCount() - commentDeadline) >= 0 || (ui && ui->bIsLeftButtonDown()))) {
        ShowShotPrompt();
        promptShown = 1;
    }
    if (!aimDrag) return;
    if (ui && ui->bIsLeftButtonDown()) {
        if (!g_GameSound.IsSEPlaying(5)) g_GameSound.PlaySE(175, 0, 5, 0);
        AimAtMouse();
    } else {
        // The button's release is noticed here on a tick, not through an event; the angle stays
        // where the last tick left it.
        aimDrag = 0;
    }
}

int CRangeScene::CountHits(const CPoint& from, const CPoint& to, int half) {
    CRect bars[4];
    for (int i = 0; i < 4; ++i) {
        // A target that does not exist gets a bar far off the screen, so the indices still match
        // the hit bits.
        const CPoint at = targets[i] ? targets[i]->GetAbsolutePos() : CPoint{-1000, -1000};
        bars[i] = CRect(at.x, at.y, 16, barLength);
    }
    // The low four bits of flags remember the bars already struck. They stay set from call to
    // call, so a later step of the flight does not count the same bar again.
    const uint32_t before = flags & 0xF;
    uint32_t bits = before;
    const int n = CountPathHits(from, to, half, bars, bits);
    for (int i = 0; i < 4; ++i)
        if ((bits & ~before) & (1u << i)) {
            // Successive hits take channels 3 and 4 in turn, so two bars struck together do not
            // share one.
            g_GameSound.PlaySE(166, 0, 3 + static_cast<int>(hitSounds % 2), 0);
            ++hitSounds;
        }
    // Writes back the four hit bits and leaves the other flags as they were.
    flags = (flags & ~0xFu) | bits;
    return n;
}

void CRangeScene::TakeShot() {
    // Set for the length of the modal loop, since RangeTick brings up a prompt just while a shot
    // is awaited.
    awaitingShot = 1;
    RunModal();
    awaitingShot = 0;
    // Ends a drag still going when the loop closes, so that ticks during the flight do not move
    // the angle.
    aimDrag = 0;
    const int h = Fly();
    hits = static_cast<uint8_t>(hits + h);
    {
        CUpdateScope update;
        DrawHitCount();
    }
    ShowShotComment(h);
    // Raised last, so the flight and the comment still see this shot's index; the next prompt then
    // sees the new count.
    ++fired;
}

void CRangeScene::EndShots() {
    // The last comment was said without waiting and may still be standing, so it is hidden before
    // the banner comes up.
    if (talk) talk->HideBalloon(2);
    ShowEndBanner(2048, nullptr);
    if (talk) talk->HideBalloon(2);
}
