// The fight's status panels: the player's gauges in the upper left corner,
// the card of the fighter under the mouse, the small health bar under every
// fighter and the action marker beside him, with their eight-frame changes,
// and the fades the fight's banners use.
#pragma once

#include "melee/fight_record.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;
class CWindow;

class CFightGauges {
public:
    void Create();
    void Redraw();
    void Animate(int pointsDelta, int healthDelta);
    void Step();
    int IsIdle() const { return healthCounter == 0 && pointsCounter == 0; }
    void Show(int on);
    void BlinkPoints();
    void Attach();
    void Detach();
    void Destroy();

    CPictureWindow* panel = nullptr;
    CPictureWindow* points = nullptr;
    CPictureWindow* bar = nullptr;
    CPictureWindow* change = nullptr;
    uint32_t busy = 0;
    int healthCounter = 0, pointsCounter = 0;
    int healthFrom = 0, healthTo = 0;
    int pointsFrom = 0, pointsTo = 0;

private:
    void ShowHealth(int health, int changeAmount);
    void ShowPoints(int pixels);
};

class CFighterCard {
public:
    void Create();
    void ShowSlot(int slot);
    void Show(int on);
    void Attach();
    void Detach();
    void Destroy();

    CSurface* plates[2] = {};
    CSurface* bars[2] = {};
    CPictureWindow* card = nullptr;
    CPictureWindow* portrait = nullptr;
    CPictureWindow* bar = nullptr;
    CPictureWindow* maxPoints = nullptr;
    CPictureWindow* points = nullptr;
    CCanvasWindow* name = nullptr;
    uint8_t shown = FIGHT_NO_SLOT;
    uint32_t busy = 0;
    int ill = 0;
    uint8_t startedRing[FIGHT_SLOT_COUNT] = {};
};

class CHealthBars {
public:
    void Create();
    void Redraw();
    void Place(int slot);
    void Animate(int slot, int delta);
    void Step();
    int IsIdle() const;
    void Show(int on, int slot);
    void Attach();
    void Detach();
    void Destroy();

    CSurface* pictures[4] = {};  // frame own, frame enemy, bar own, bar enemy
    CPictureWindow* frames[FIGHT_SLOT_COUNT] = {};
    CPictureWindow* bars[FIGHT_SLOT_COUNT] = {};
    CPictureWindow* changes[FIGHT_SLOT_COUNT] = {};
    uint32_t busy = 0;
    int counter[FIGHT_SLOT_COUNT] = {};
    int from[FIGHT_SLOT_COUNT] = {}, to[FIGHT_SLOT_COUNT] = {};
    int colour[FIGHT_SLOT_COUNT] = {};  // 0 own side, 1 enemy, 2 not shown

private:
    void Draw(int slot, int health, int changeAmount);
    void TakeColour(int slot);
};

class CActionMarkers {
public:
    void Create();
    void Redraw(int slot);
    void Show(int slot);
    void FadeOut();
    void Attach();
    void Detach();
    void Destroy();

    CSurface* plates = nullptr;
    CSurface* pointers = nullptr;
    CPictureWindow* markers[FIGHT_SLOT_COUNT] = {};
    CCanvasWindow* texts[FIGHT_SLOT_COUNT] = {};

private:
    void DrawMarker(int slot);
};

// The victory condition's message: 3405 (defeat the leader) for a single
// opponent or flag bit 6 of the party, else 3406.
int FightVictoryMessage();
// The conditions of victory and defeat in a modal dialog; a right click or
// "關閉" closes it.
void ShowFightConditions();

// Fades in n steps of `stepMs`, a button or key shortening the rest.
void FadeWindow(CWindow* window, int steps, uint32_t stepMs, int fadeIn);
void FadeWindows(CWindow* const* windows, int count, int steps, uint32_t stepMs, int fadeIn);
