// The siege lesson of the guided start: two teachers explain the siege screen
// while a hand pointer moves over it, red frames mark its parts and the
// lesson presses the screen's buttons and menus itself. A cover over the
// whole screen takes every click, so the player only clicks the talk window
// on. After the lecture the player may watch three demonstration days of the
// siege; then the game goes back to the title.
#pragma once

#include "engine/geometry.h"
#include "siege/ceasefire_terms.h"
#include "siege/war_table.h"

#include <cstdint>

class CContainer;
class CInfoPanel;
class CNumberEntryDialog;
class CPictureWindow;
class CPlaceListDialog;
class CPopupMenu;
class CSituationView;
class CSpriteButton;

constexpr int kSiegeTutorialFrames = 10;

// The full-screen shield over the siege screen and the lesson's windows.
class CSiegeTutorialCover;

struct SiegeTutorialState {
    CSiegeTutorialCover* cover = nullptr;
    CPictureWindow* pointer = nullptr;
    CPictureWindow* frames[kSiegeTutorialFrames] = {};
    CWarRecord* record = nullptr;
    CSituationView* talks = nullptr;
    CPlaceListDialog* placeList = nullptr;
    CInfoPanel* panel = nullptr;
    CPopupMenu* reliefMenu = nullptr;
    CeasefireTerms terms;
    int32_t places[PLACE_COUNT] = {};
    // Moves and presses seen by the lesson (for its checks): the last press's
    // pressed time and the pointer's last move time.
    uint32_t lastPressMs = 0;
    uint32_t lastMoveMs = 0;
    // The values the reward keypad showed after each key.
    uint32_t rewardShown[3] = {};
};
SiegeTutorialState& GetSiegeTutorialState();

// The whole lesson, run by the player's siege on the open siege screen of a
// tutorial record; it ends with the shell's request to leave for the title.
void RunSiegeTutorial();

// ----------------------------------------------------------- building blocks
void CreateSiegeTutorialCover();
void RemoveSiegeTutorialCover();
void CreateTutorialPointer();
void ShowTutorialPointer(int flag);
// Waits pumping messages; when skippable a held left or right button ends it.
void WaitTutorial(uint32_t ms, int skippable);
// The pointer glides to (x, y); a held button makes it twice as fast.
void MoveTutorialPointer(int x, int y, uint32_t ms);
CPoint GetTutorialPointerPos();
// Red frames round the rectangles (at most 10), blinked five phases.
void ShowTutorialFrames(const CRect* rects, int count);
void ClearTutorialFrames();
int nCountTutorialFrames();
void PointAtTutorialUnit(int unit);
void BlinkTutorialUnits(const int* units, int count);
// A press: the pointer to the button's centre, its pressed face, the sound,
// 400 ms (cut short by a held button only when cuttable), its normal face.
void PressTutorialButton(CSpriteButton* button, int sound, int cuttable);
void ClickTutorialAreaButton(int area);
void ClickTutorialCommand(int k);
void DragTutorialUnit(int unit, int area);
void ClickTutorialProposalButton(int k);
void OpenTutorialTalksView();
void CloseTutorialTalksView();
void OpenTutorialPlaceList();
void OpenTutorialReliefPanel(int place);
void ChooseTutorialReliefEntry();
int FormTutorialRelief(int place);
void ConfirmTutorialRelief(int place);
void CloseTutorialReliefWindows();
void DemoTutorialDelegation(int unit, int flag);
int AskTutorialDemo();
void EndSiegeTutorial();
// Step 1..14 of the lecture.
void RunSiegeTutorialStep(int step);
// A teacher says a message to the other, waiting for a click; the two take
// turns over the messages from..to, the first named first.
void SayTutorial(int speaker, int message);
void AlternateTutorial(int first, int from, int to);
// A lesson's menu shown without running it (z 1280, rows at least 96 wide),
// and its removal.
struct MenuDesc;
CPopupMenu* ShowTutorialMenu(MenuDesc& desc, const char* const* texts, uint32_t count, uint32_t flags, CPoint at,
                             const uint32_t* enabled, const uint32_t* styles);
void DropTutorialMenu(CPopupMenu*& menu);

// --------------------------------------------------- the demonstration days
void RunSiegeTutorialDays();
void PlaceTutorialUnits(int day);
// The units of the day in their acting order; their count.
int ListTutorialActingUnits(const CWarRecord& record, int (&out)[WAR_UNIT_COUNT]);
void PlayTutorialDayOrders(int day);
void RunTutorialDayExtras(int day);
void SetTutorialUnitTactic(int target, int tactic, int unit);
void TutorialTactic34(int unit);
void TutorialTactic5(int unit);
void TutorialTactic55(int unit);
void DemoTutorialTacticMenu(int unit);
void DemoTutorialCouncilMenu(int unit);
// Day 1's world time with the screen closed: one day; the relief sides
// joined. Day 1 gives up waiting after this many days, since a side left
// empty (a relief that could not be formed) would keep it running for ever.
void RunTutorialWorldDay();
int bHaveTutorialReliefSidesJoined(const CWarRecord& record);
constexpr int kTutorialReliefWaitDays = 30;
// World days pass until sides 2 and 3 hold an army or the wait runs out;
// the days passed.
int nWaitTutorialRelief();
