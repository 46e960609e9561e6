// The fight scene: the full-screen window a melee fight is played in, with the
// ground's backdrop, the system button, the status panels, the marker overlay
// of reach areas and the round controller; its set-up, main loop, timer and
// input handlers, the introduction, the result banners, the write-back and
// the tear-down; and the waits the fight's animations share.
#pragma once

#include "engine/controls.h"
#include "melee/fight_controller.h"

#include <cstdint>

class CFadingCaption;
class CFightGauges;
class CFightParty;
class CFighterCard;
class CHealthBars;
class CActionMarkers;
class CPictureWindow;
class CSpriteWindow;
class CSurface;
class CTextButton;

constexpr uint32_t FIGHT_SYSTEM_BUTTON = 256;

class CFightScene : public CContainer {
public:
    CFightScene();
    ~CFightScene() override;

    int Attach() override;
    int Detach() override;
    void OnTimer() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    virtual int bSetUp(CFightParty& party);
    virtual void Run();

    void WriteBackResult(CFightParty& party);
    void SetResult(int code) { nResult = static_cast<uint32_t>(code) & 7u; }
    int GetResult() const { return static_cast<int>(nResult & 7u); }
    void ClearMarker();
    void ShowMarker(int on);
    CSurface* MarkerPicture() const;
    void ResetHover() { ptHover = CPoint{-1, -1}; }
    void ShowCard(int slot);
    // The marker overlay of reach areas, made once, hidden.
    void CreateMarkerOverlay();
    // The banner of the result: victory, defeat or flight.
    void ShowResultBanner();

    CFightController controller;
    CSurface* pBackdrop = nullptr;
    CTextButton* pSystemButton = nullptr;
    CPictureWindow* pMarker = nullptr;
    CFightGauges* pGauges = nullptr;
    CFighterCard* pFighterCard = nullptr;
    CHealthBars* pHealthBars = nullptr;
    CActionMarkers* pActionMarkers = nullptr;
    CFadingCaption* pPromptLine = nullptr;
    uint32_t bRunning = 1;
    CPoint ptHover{-1, -1};
    uint32_t nSavedDestination = 0;
    int32_t nSavedBgm = -1;
    uint32_t nTimerId = 0;
    uint32_t nResult = 0;

private:
    void HoverWalk(CPoint p, bool inside);
    void HoverFacing(CPoint p, bool inside);
    void HoverTechniqueTarget(CPoint p);
    void HoverAttackTarget(CPoint p);
    void ShowFightRecordIntro();
    int m_hoverCandidate = -1;
    bool m_setUp = false;
};

// The scene running now, or null.
CFightScene* GetFightScene();

// The animation waits, each given up after 5000 ms.
void WaitFightersStill();
void WaitFightersPassedStrike(int secondTest);
void WaitEffectsDone();
void WaitFightersAndEffects();
void WaitStatusSettled();
// Pumps until the slot's vanishing effect reached its frame 6.
void PumpUntilVanished(int slot);
// One extra animation step while a button is down or a key was pressed.
void TickSpriteOnInput(CSpriteWindow* sprite);
void SetSpriteTracksHeld(CSpriteWindow* sprite, int stop1, int stop2);
void RestartEffect(CSpriteWindow* sprite);
int EqualPoints(CPoint a, CPoint b);
int PointDiffersFrom(CPoint p, int n);
// The number drawn with the banner digits (at most five, no leading zeros);
// the width it takes.
int DrawBannerNumber(CSurface* target, int x, int y, int value);
