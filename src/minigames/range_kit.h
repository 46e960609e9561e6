// What the crossbow and archery games share on their shooting range: the
// angle gauge (a quarter circle whose aim line pivots at the bottom left),
// the target bar pictures and the test of which bars a projectile's last
// step passed through.
#pragma once

#include "engine/geometry.h"
#include "minigames/mini_game_scene.h"

#include <cstdint>

class CSurface;

constexpr CPoint kAimPivot{108, 319};
constexpr int kAimLength = 88;

// The screen direction of angle a (degrees above the horizontal, to the
// right): (cos, sin) of 360 - a, y growing downwards.
struct AimDirection {
    double cx;
    double sy;
};
AimDirection GetAimDirection(int angle);
// The far end of the aim line on the gauge canvas (pivot at (0, 87)).
CPoint AimLineEnd(int angle);
// 1 when the screen point lies on the aim line at `angle`.
int IsOnAimLine(int angle, int x, int y);
// The angle the gauge takes for the mouse at `mouse`.
int AimAngleForMouse(const CPoint& mouse);

// Composes a target bar of length `length` from the 16-wide strip picture
// `imageId` into the 8-bit destination, with the post below it when asked.
void DrawTargetBar(CSurface* dest, int length, uint32_t imageId, int post);

// The targets a projectile's step from `from` to `to` (top-left corner, in
// 1/100 pixel; `half` the half side of its picture) passed through, among
// the four bars `bars` (screen rectangles) not yet marked in `hitBits`
// (bits 0..3); sets their bits and returns how many.
int CountPathHits(const CPoint& from, const CPoint& to, int half, const CRect bars[4], uint32_t& hitBits);

// ------------------------------------------------------------ range scene

class CCanvasWindow;
class CPictureWindow;
class CSpriteButton;
class CTextButton;

// Where a game puts the range's counters and its fire button, the words it
// counts its shots with and the talk that differs between the games.
struct RangeLayout {
    CPoint shotCounter;
    CPoint hitLabel;
    CPoint hitCount;
    CPoint fireButton;
    const char* projectileWord;  // UTF-8
    const char* countFormat;     // UTF-8, two full-width numbers
    uint32_t firstPrompt;
    uint32_t laterPrompt;
};

// What the crossbow and archery scenes share: the angle gauge with its
// buttons and drag, the counters, the four target bars, the fire button and
// the talk between shots.
class CRangeScene : public CMiniGameScene {
public:
    ~CRangeScene() override = default;

    // The range's windows (the counters, the angle gauge and the targets).
    int ForEachPart(PartVisit visit) override;

    // The range's parts, made and freed inside the caller's batch.
    void CreateRangeParts(const RangeLayout& layout);
    void FreeRangeParts();
    // Shows the counters, the gauge and the buttons, drawn afresh.
    void ShowRangeParts();

    void DrawAimGauge();
    void AimAtMouse();
    void DrawShotCount();
    void DrawHitCount();
    void ShowShotPrompt();
    void ShowShotComment(int hits);
    // The angle buttons and the start of an aim drag; true when taken.
    bool OnRangeEvent(UiEventRecord& ev);
    // The prompt after a comment and the aim drag, every timer tick while a
    // shot is awaited.
    void RangeTick();
    // The targets the projectile's step passed through (positions in 1/100
    // pixel, `half` the half side of its picture), with their sound.
    int CountHits(const CPoint& from, const CPoint& to, int half);
    // Who says the prompts and comments.
    virtual int ShotSpeaker() const;
    // One projectile's flight; the targets it hit.
    virtual int Fly() = 0;
    // Waits for the fire button, flies the shot and counts and comments its
    // hits.
    void TakeShot();
    // After the last shot: the balloons hidden around the end banner.
    void EndShots();

    int speaker = 1101;
    int person = 1101;
    CTextButton* fireButton = nullptr;
    CSpriteButton* angleButtons[2] = {};
    CCanvasWindow* shotCounter = nullptr;
    CCanvasWindow* hitLabel = nullptr;
    CCanvasWindow* hitCount = nullptr;
    CCanvasWindow* angleLabel = nullptr;
    CPictureWindow* angleGauge = nullptr;
    CPictureWindow* targets[4] = {};
    int mode = 10;
    uint32_t active = 0;
    uint32_t awaitingShot = 0;
    uint32_t aimDrag = 0;
    uint32_t promptShown = 0;
    uint32_t commentDeadline = 0;
    uint32_t hitSounds = 0;
    uint8_t shots = 5;
    uint8_t fired = 0;
    uint8_t barLength = 32;
    uint8_t hits = 0;
    uint8_t angle = 30;
    uint8_t previousAngle = 30;
    uint32_t flags = 0;

protected:
    RangeLayout m_layout{};
};

// Prints `text` (UTF-8) into a scene canvas in the glyph size and colours
// (outline 0 for none).
void PrintRangeLabel(CCanvasWindow* canvas, int x, int y, const char* text, const CSize& glyph, uint16_t colour,
                     uint16_t outlineColour, int outline);
// Pumps messages until `ms` have passed since `start`.
void PaceFrame(uint32_t start, uint32_t ms);
