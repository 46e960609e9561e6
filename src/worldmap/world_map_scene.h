// The world map as a scene: the country zoomed around the protagonist with
// places, travellers, armies, clouds, animals and weather, the status panel,
// the map commands, the marked places and the persons standing next to him.
// The scene's loop runs the movement clock: 12 movement ticks make a
// quarter-day step, so a day of travel is 48 ticks. In army mode the map
// moves army 0, which the protagonist leads, instead of him on foot.
#pragma once

#include "shell/scene_base.h"
#include "world/map_mover.h"

#include <cstdint>
#include <string>

class CArmy;
class CMapArmyTooltip;
class CMapCreature;
class CMapCloud;
class CMapPlaceTooltip;
class CMapSpriteCache;
class CFrameBox;
class CPersonButton;
class CPictureWindow;
class CSpriteWindow;
class CSurface;
class CTextButton;
class CWindow;
struct CPictureSet;

// The protagonist's own mover on the map; it may follow a traveller.
class CProtagonistMover : public CMapMover {
public:
    void StepAlongRoute() override;
    int IsProtagonistParty() const override { return 1; }
    int IsActive() const override;
    int bIsStopped() const { return IsIdle(); }
    void Stop();

    int targetTraveller = 31;
};

// 1 when the point lies 7 or more cells across or 5 or more down from the
// protagonist's map position.
int IsFarFromProtagonist(MapPoint point);

// Ends the player's siege when it has been decided while the map was away (a
// running siege stays for the map's army step); 1 when a siege was ended.
int bEndDecidedPlayerSiege();

// The one-line hint at the bottom of the map.
class CMapCaption {
public:
    void Show(uint32_t z);
    void SetKind(int kind);
    void Hide();
    int kind = 0;
};
// The text of caption kind 1..6; null for others.
const char* MapCaptionText(int kind);

// The map cell under a screen point, the view centred on `centre`.
MapPoint ScreenToCell(const CPoint& point, MapPoint centre);
// The edge-scroll cursor kind of a mouse point on a w x h screen (0 inside the
// 48-pixel frame, where the plain map cursor shows).
int MapEdgeCursorKind(int x, int y, int w, int h);
// How the view centre moves for an edge-scroll cursor kind.
int bEdgeScrollStep(int kind, int& dx, int& dy);
// 1 when a scrolled view centre may be shown.
int bIsViewCentreAllowed(int x, int y);
// The y of command button `id` from the availability of the six commands; -1
// when it is hidden.
int MapCommandButtonY(int id, const int available[6]);

class CWorldMapScene : public CSceneBase {
public:
    static constexpr uint32_t kSceneZ = 256;
    static constexpr uint32_t kCommandId = 256;

    CWorldMapScene();
    ~CWorldMapScene() override;

    void Run(int one, uint32_t runMode) override;
    void OnArrive(uint32_t runMode) override;
    void Show() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    void OnTimer() override;
    int OnLeftClick(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    int OnMouseLeave(UiEventRecord& ev) override;
    void ShowMarkers(int flag) override;
    void ShowControls(int flag) override;
    void EnableControls(int flag) override;
    void OnScriptCommand(int n) override;
    void RefreshScene() override;
    void OnOptionsChanged() override;
    void RedrawPlaceIcons(int place) override;

    void FlashControl(int control);
    int UpdateSprites(int withProtagonist);
    void ShowWeather(int flag);

    // The loop and the clock.
    void RunMapLoop();
    void StepOnFoot();
    void StepWithArmy();
    int TravelToDestination(int targetMode);
    void Tick(int withEvents);
    void CheckStopEvents(int moved);
    void MoveProtagonistToPassableCell();
    void UpdateCaption();
    int bIsArmyMode() const;

    // Map clicks.
    int bScrollByCursor();
    void OnMapClick(const CPoint& point);
    int bTravelToPlace(int place);
    void ShowPlacePicture(int place);
    void HidePlacePicture();
    int ChooseRecentPlace();
    void UpdateMapCursor(int x, int y);
    void UpdateHoverTooltips(int x, int y);
    void DestroyTooltips();

    // The map commands and their daily steps.
    void WaitHere();
    void Meditate();
    void GatherHerbs();
    void GatherIronSand();
    void ReturnHome();
    void ChooseDestination();
    void MeditationTick();
    void HerbTick();
    void IronSandTick();
    void EndHerbGathering();
    void EndIronSandGathering();
    void EndGathering(int32_t& days);
    void StopGatheringSound();
    // Shared by herbs and iron sand: the start (the yield here told with
    // `yieldLine`, the days asked; 1 when gathering begins), the sound kept
    // going on every tick, and the report of what was gathered at the end.
    int BeginGathering(int yieldHere, uint32_t yieldLine, int32_t& yield, int32_t& days);
    void KeepGatheringSound();
    void ReportGathered(int32_t& gathered, uint32_t line, void (CWorldMapScene::*end)());
    // 1 when a milestone of the meditation was granted; 1 when a vision ran.
    int MeditationMilestone();
    int MeditationVision();
    void VisitScenicSiteHere();

    // Meeting the travellers.
    int MeetTraveller(int slot);
    void MeetPersonOnMap(int person);
    int SellToPerson(int person);
    int AttackPerson(int person);
    int CheckAdjacentEncounters();

    void BuildMarkedPlaceButtons(int attachNow);
    void BuildPersonButtons();
    void LayoutPersonButtons();
    void ClearPersonButtons();
    void DrawMap();

    CProtagonistMover* walker = nullptr;
    CArmy* army = nullptr;
    CMapSpriteCache* spriteCache = nullptr;
    MapPoint viewCentre{0, 0};
    CMapCaption* caption = nullptr;
    CTextButton* commandButtons[6] = {};
    CTextButton* markedButtons[5] = {};
    int32_t markedShown[5] = {275, 275, 275, 275, 275};
    int32_t countryHere = 67;
    int32_t personButtonsShown = 0;
    int32_t personLabelWidth = 0;
    CPersonButton* personButtons[30] = {};
    CMapPlaceTooltip* placeTooltip = nullptr;
    CMapArmyTooltip* armyTooltip = nullptr;
    CFrameBox* travellerTooltip = nullptr;
    CSurface* flagPicture = nullptr;
    CSpriteWindow* destinationFlag = nullptr;
    CSpriteWindow* protagonistSprite = nullptr;
    CSpriteWindow* travellerSprites[30] = {};
    CSpriteWindow* armySprites[100] = {};
    uint32_t viewScrolled = 0;
    uint32_t inputLoopRunning = 0;
    CMapCreature* creatures[3] = {};
    CMapCloud* clouds[3] = {};
    CPictureSet* weather[2] = {};
    CPictureWindow* placePicture = nullptr;
    uint32_t hasHorse = 0;
    uint32_t firstPass = 0;
    int32_t waitTicks = 0;
    int32_t meditationTicks = 0;
    int32_t herbDays = 0;
    int32_t herbYield = 0;
    int32_t herbsGathered = 0;
    int32_t ironSandDays = 0;
    int32_t ironSandYield = 0;
    int32_t ironSandGathered = 0;
    int32_t lastMouseX = -1, lastMouseY = -1;
    uint32_t gatheringPoseOff = 0;
    uint32_t timerIds[3] = {};
    int32_t hoveredPlace = 275;
    uint32_t mapClicksAllowed = 1;

private:
    bool bBusy() const { return waitTicks > 0 || meditationTicks > 0 || herbDays > 0 || ironSandDays > 0; }
    void RemoveButton(CTextButton*& button);
    CWindow* m_mapWindow = nullptr;
    uint32_t m_pushedCursor = 0;
    std::string m_travellerName;
};

// The route travel: a sea voyage on the small map's chart between the
// mainland port and the four outlying places.
class CRouteTravelScene : public CSceneBase {
public:
    static constexpr uint32_t kSceneZ = 256;

    CRouteTravelScene() = default;
    ~CRouteTravelScene() override;

    void Run(int one, uint32_t runMode) override;
    void OnArrive(uint32_t runMode) override;
    void Show() override;
    void Hide() override;
    void ShowMarkers(int flag) override;
    void RefreshScene() override;

    void TravelTick(int withEvents);
    void DrawChartWindow();
    void UpdateBoatSprite();
    void RollSeaEncounter();

    int32_t chartScrollX = 0, chartScrollY = 0;
    CSurface* chart = nullptr;
    CProtagonistMover* walker = nullptr;
    CSpriteWindow* boatSprite = nullptr;
    CMapSpriteCache* spriteCache = nullptr;
    MapPoint lastPoint{0, 0};
    int32_t countryHere = 67;
    uint32_t timerId = 0;
    CPictureSet* stormPictures = nullptr;
    // Days of this voyage that rolled for an encounter at sea (for tests).
    uint32_t seaRolls = 0;

private:
    CWindow* m_chartWindow = nullptr;
};

// The window of the sea chart for a map row: y = row x 32 - 300 within 0..456.
int ChartWindowY(int mapY);
