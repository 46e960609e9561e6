/*
 * Runs the world map screen: it draws the map around a view centre, places the sprites over it and
 * advances the world tick by tick while the protagonist walks or his army marches. Run chooses
 * between a journey set in the navigator and RunMapLoop, which steps on foot or with the army. A
 * step at rest shows the controls and runs a modal loop; input plans a route and sets
 * g_ModalClose, and the following steps call Tick until the movement ends. Tick keeps navigator
 * position, walker and viewCentre together, while scrolling moves viewCentre alone. Show must have
 * built the objects before this, and Hide frees them.
 */
#include "worldmap/world_map_scene.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "events/trigger.h"
#include "info/place_map.h"
#include "persons/fleet_orders.h"
#include "persons/interaction_services.h"
#include "shell/background_layer.h"
#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/siege_player.h"
#include "siege/war_table.h"
#include "ui/animation_timers.h"
#include "ui/cursor_set.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/person_button.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "ui/popup_menu.h"
#include "ui/sprite_window.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "world/world_constants.h"
#include "world/world_header.h"
#include "persons/interaction_talk.h"
#include "worldmap/map_commands.h"
#include "worldmap/map_encounters.h"
#include "worldmap/map_meetings.h"
#include "worldmap/map_picture_cache.h"
#include "worldmap/map_sprites.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWorldMapScenePanelZ = 768;
constexpr uint32_t kFlagImage = 69749;
constexpr uint32_t kPlaceFrameImage = 0x10060005;
constexpr uint32_t kBoardingImage = 0x1900A;
constexpr int kStandardPersonWidth = kFrameWidth;
constexpr int kStandardPersonHeight = kFrameHeight;
constexpr uint32_t kCommandStyles[6] = {4, 4, 4, 0, 3, 3};
// The index is also the button's id, which the switch in OnEvent and IsMapCommandAvailable
// receive. A change of order has to be made there and in kCommandStyles as well.
const char* const kCommandLabels[6] = {"打坐瞑想", "採集藥草", "採集鐵砂", "返回本據地", "指定目的地", "在原地待命"};

bool WorldMapSceneNoRequest() { return g_Shell.nGetRequestCode() == REQUEST_NONE; }
WorldHeaderRecord& WorldMapSceneHeaderRecord() { return GetWorld().CWorldHeader::Record(); }
CProtagonist& Hero() { return GetProtagonistTable(); }

// The map's yes/no questions go through the interactions' talk channel, so
// that a recorder can answer them.
int AskById(int id) {
    const int yes = InteractionTalk().AskYesNoText(static_cast<MessageId>(id));
    InteractionTalk().Close();
    return yes;
}

// Bits 6, 7, 11, 12 and 14 clear and led by the protagonist.
int IsProtagonistMarching(const CArmy& a) {
    return (a.Record().state.word & 0x58C0) == 0 && a.GetCommander() == GetProtagonistId() ? 1 : 0;
}

// A traveller slot's mover.
CTraveller& TravellerAt(int slot) { return GetTravellerTable().GetTraveller(slot); }

// The mover knows which of the two grids it stands on, and its position is looked up on that one.
int PlaceAtWalker(const CMapMover& m) { return GetMapGrid(m.IsOnSubMap()).GetPlaceIdAtPoint(m.GetPosition()); }

}  // namespace

// ------------------------------------------------------------ small pieces

int CProtagonistMover::IsActive() const { return GetArmyByIndex(0).IsActive() ? 0 : 1; }

// 31 in targetTraveller means that nobody is being followed. Without this reset the next step
// would plan a new route to the traveller.
void CProtagonistMover::Stop() {
    StopRoute();
    targetTraveller = 31;
}

// Takes the normal step and then, when a traveller is being followed, corrects the route. If he is
// no longer active the pursuit ends but the planned route stays; on a cell next to his the walker
// stops.
void CProtagonistMover::StepAlongRoute() {
    CMapMover::StepAlongRoute();
    if (targetTraveller == 31) return;
    CTraveller& t = TravellerAt(targetTraveller);
    if (!t.IsActive()) {
        targetTraveller = 31;
        return;
    }
    if (ArePointsAdjacent(t.GetPosition(), GetPosition())) {
        targetTraveller = 31;
        StopRoute();
        return;
    }
    const int far = IsFarFromProtagonist(t.GetPosition());
    const bool firstTickOfDay = WorldMapSceneHeaderRecord().moveTick == 0 && WorldMapSceneHeaderRecord().quarter == 0;
    // Plans again when the traveller is near, when the walker has stopped, or at the first tick of
    // a day. A distant traveller is therefore not re-planned at each step: the walker heads for
    // the last known cell in the meantime.
    if (!(!firstTickOfDay && far && !bIsStopped())) bPlanRouteToPoint(t.GetPosition(), far);
}

// Far means 7 or more columns or 5 or more rows from the protagonist; 6 columns and 4 rows still
// count as near. The route planner is given this result along with the target.
int IsFarFromProtagonist(MapPoint point) {
    MapPoint here;
    g_Navigator.GetMapPosition(here);
    return std::abs(here.x - point.x) >= 7 || std::abs(here.y - point.y) >= 5 ? 1 : 0;
}

// Kinds 1..6 have a text; kind 0 and others return null, which SetKind takes as the order to hide
// the line.
const char* MapCaptionText(int kind) {
    static const char* const kTexts[6] = {"以點擊來停止移動",     "以點擊來停止待命",     "以點擊來停止瞑想",
                                          "以點擊來停止採集藥草", "以點擊來停止採集鐵砂", "以點擊來進入軍議"};
    return kind >= 1 && kind <= 6 ? kTexts[kind - 1] : nullptr;
}

void CMapCaption::Show(uint32_t z) { ShowCaption(z); }

// An unchanged kind returns at once, so UpdateCaption can call this at each step without setting
// the text again.
void CMapCaption::SetKind(int k) {
    if (k == kind) return;
    if (const char* text = MapCaptionText(k)) {
        SetCaptionText(Big5C(text));
        kind = k;
    } else {
        Hide();
    }
}

void CMapCaption::Hide() {
    // The whole line goes, not only its text: an empty bar would cover the
    // lowest command button.
    HideCaption();
    // Forgetting the kind makes the next SetKind set its text anew. After a question has hidden
    // the line, the same activity can thus show it again.
    kind = 0;
}

// Cells are 32 pixels wide and high, and the centre cell has its corner at (384, 300). With centre
// (100, 50) the point (450, 340) gives 450 / 32 - 12 = 2 and 328 / 32 - 9 = 1, so cell (102, 51).
// A cell left of or above the map wraps to a large unsigned value, which is why OnMapClick tests
// it with IsInside.
MapPoint ScreenToCell(const CPoint& p, MapPoint centre) {
    return MapPoint{static_cast<uint16_t>(p.x / 32 - 12 + centre.x),
                    static_cast<uint16_t>((p.y - 12) / 32 - 9 + centre.y)};
}

// Returns 0 inside a margin of 48 pixels, otherwise the cursor number of the edge or corner. On an
// 800 x 600 screen (400, 10) gives 11 for the top, (790, 10) gives 4 for the top right corner and
// (10, 300) gives 9 for the left side. The corners reach 192 pixels along the top and bottom.
int MapEdgeCursorKind(int x, int y, int w, int h) {
    if (x >= 48 && x < w - 48 && y >= 48 && y < h - 48) return 0;
    if (y < 64) return x < 192 ? 10 : x < w - 192 ? 11 : 4;
    if (y >= h - 64) return x < 192 ? 8 : x < w - 192 ? 7 : 6;
    return x >= w / 2 ? 5 : 9;
}

// Cursor number and direction are tied together: 4 is up and right, and the numbers go clockwise
// to 11, straight up. The other cursors, such as 0 for none and 20 for a scenic site, give no
// step.
int bEdgeScrollStep(int kind, int& dx, int& dy) {
    static const int kSteps[8][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}};
    if (kind < 4 || kind > 11) return 0;
    dx = kSteps[kind - 4][0];
    dy = kSteps[kind - 4][1];
    return 1;
}

// Keeps the centre at x 8..431 and y 5..274, and on a cell that is water or belongs to a country
// with a record.
int bIsViewCentreAllowed(int x, int y) {
    if (x < 8 || x >= 432 || y < 5 || y >= 275) return 0;
    return g_LandMap.IsWaterAt(x, y) || GetCountryRecord(g_LandMap.GetCountryIdAt(x, y)) != nullptr ? 1 : 0;
}

// Stacks the available buttons upwards from y 554 with the highest id at the bottom, 44 pixels
// apart. With 0, 3, 4 and 5 available, button 5 stands at 554, 4 at 510, 3 at 466 and 0 at 554 - 3
// * 44 = 422. An unavailable or unknown id gives -1.
int MapCommandButtonY(int id, const int available[6]) {
    if (id < 0 || id > 5 || !available[id]) return -1;
    int higher = 0;
    for (int k = id + 1; k < 6; ++k) higher += available[k] ? 1 : 0;
    return 554 - 44 * higher;
}

// ------------------------------------------------------------------- scene

CWorldMapScene::CWorldMapScene() = default;

CWorldMapScene::~CWorldMapScene() { CWorldMapScene::Hide(); }

// Decides between the two ways of travelling throughout the scene. The pointer is set in Show, so
// before that the answer is 0.
int CWorldMapScene::bIsArmyMode() const { return army && army->IsActive() ? 1 : 0; }

// Paints into the navigator's backdrop, which is also the surface of m_mapWindow; hence the window
// has to be told that its area changed.
void CWorldMapScene::DrawMap() {
    CSurface* backdrop = g_Navigator.Backdrop();
    if (!backdrop) return;
    g_MapPictureCache.DrawZoomedMap(backdrop, CPoint{viewCentre.x, viewCentre.y});
    backdrop->SetDirty(1);
    if (m_mapWindow) m_mapWindow->InvalidateArea();
}

// The walker doubles as the sign that the scene is built: when it exists, the call merely attaches
// the scene again. Otherwise the scene's objects are created, the sprites placed, and the timers
// started at the end.
void CWorldMapScene::Show() {
    if (walker) {
        Attach();
        return;
    }
    uint32_t found[1];
    // One matching item is enough; on land Tick then allows two steps instead of one.
    hasHorse = QueryItems(found, 0, 0x84000100u, ItemScore{}, GetProtagonistId()) > 0 ? 1 : 0;
    firstPass = 1;
    waitTicks = meditationTicks = herbDays = herbYield = herbsGathered = 0;
    ironSandDays = ironSandYield = ironSandGathered = 0;
    walker = new CProtagonistMover;
    army = &GetArmyByIndex(0);
    spriteCache = new CMapSpriteCache;
    if (bIsArmyMode()) g_Navigator.SetMapPosition(army->GetPosition());
    MapPoint here;
    g_Navigator.GetMapPosition(here);
    walker->ResetAt(here, 0);
    MoveProtagonistToPassableCell();
    // Read again because the call above may have moved the protagonist to another cell, and the
    // view must be centred on the final one.
    g_Navigator.GetMapPosition(here);
    viewCentre = here;

    Create(kCommandId, kSceneZ + 9, CRect{0, 0, 800, 600}, nullptr, 0);
    placeTooltip = new CMapPlaceTooltip;
    armyTooltip = new CMapArmyTooltip;
    travellerTooltip = new CFrameBox;
    // The map lies under every sprite: a window of its own at the scene's z.
    m_mapWindow = new CWindow;
    // Layers above kSceneZ: destination flag + 4, creatures + 5, clouds + 6, weather + 7, the
    // scene's own container + 9 and its command buttons + 10.
    m_mapWindow->Init(kSceneZ, CRect{0, 0, 800, 600}, nullptr, 255);
    if (CSurface* backdrop = g_Navigator.Backdrop()) m_mapWindow->SetSurface(backdrop, nullptr);
    m_mapWindow->SetVisible(1);
    DrawMap();
    // The first timer drives the flag and the sprites of people and armies, the second the
    // creatures, the third the clouds. They are started at the end of this method, when their
    // users exist.
    for (uint32_t& id : timerIds) id = AddAnimationTimer();
    countryHere = g_LandMap.GetCountryIdAtPoint(here);

    caption = new CMapCaption;
    caption->Show(kSceneZ + 10);
    const int armyMode = bIsArmyMode();
    for (int i = 0; i < 6; ++i) {
        commandButtons[i] =
            CTextButton::CTextButtonCreate(static_cast<uint32_t>(i), kSceneZ + 10, CRect(622, 554, 168, 40),
                                           kCommandStyles[i], Big5C(kCommandLabels[i]), this);
        AddChild(commandButtons[i]);
        commandButtons[i]->SetVisible(0);
    }
    (void)armyMode;
    // With 0 the buttons are left unattached, as the scene itself is attached further down.
    BuildMarkedPlaceButtons(0);
    RedrawStatusPanel();

    flagPicture = new CSurface;
    // Without the picture there is no flag window; the methods that use destinationFlag test it
    // for null.
    if (LoadArchiveImage(flagPicture, kFlagImage, 0)) {
        if (flagPicture->Format() == kFormat8) flagPicture->SetColourKey8(0);
        destinationFlag = new CSpriteWindow;
        destinationFlag->Create(CRect{0, 0, 36, 28}, kSceneZ + 4, FindAnimationTimer(timerIds[0]), nullptr);
        destinationFlag->SetTrack(flagPicture, CSize{36, 28}, 0, nullptr);
        destinationFlag->PrimaryTrack()->flags |= SpriteTrackRecord::kLoop;
        destinationFlag->SetVisible(1);
    }
    if (spriteCache->bLoadCreaturePictures()) {
        for (CMapCreature*& c : creatures) {
            c = new CMapCreature;
            c->Setup(spriteCache, GetSeason(), kSceneZ + 5, FindAnimationTimer(timerIds[1]), nullptr);
            c->SetVisible(0);
        }
        for (int i = 0; i < 3; ++i) {
            clouds[i] = new CMapCloud;
            // A cloud that cannot be set up is dropped, and its null entry is skipped by
            // ShowWeather.
            if (!clouds[i]->Setup(i, kSceneZ + 6, FindAnimationTimer(timerIds[2]), nullptr)) {
                delete clouds[i];
                clouds[i] = nullptr;
                continue;
            }
            clouds[i]->SetVisible(0);
        }
    }
    for (int k = 0; k < 2; ++k) {
        weather[k] = new CPictureSet;
        weather[k]->Build(k, CRect{0, 0, 800, 600}, kSceneZ + 7, nullptr, 128, 20);
        weather[k]->SetShown(0);
    }
    UpdateSprites(1);
    CContainer::Show();
    Attach();
    m_mapWindow->Attach();
    const int intervals[3] = {100, 100, 200};
    for (int i = 0; i < 3; ++i)
        if (CAnimationTimer* t = FindAnimationTimer(timerIds[i])) t->Start(intervals[i]);
}

// Takes the button out of the container before deleting it, so that the scene keeps no pointer to
// it. The caller's pointer is nulled, which makes a second call harmless.
void CWorldMapScene::RemoveButton(CTextButton*& b) {
    if (!b) return;
    RemoveChild(b);
    b->Detach();
    b->Reset();
    delete b;
    b = nullptr;
}

// Takes down what Show built, and returns at once when there is no walker, so the destructor may
// call it after an earlier Hide.
void CWorldMapScene::Hide() {
    if (!walker) return;
    if (g_GameSound.IsSEPlaying(5)) g_GameSound.StopSE(5, 0);
    CContainer::Hide();
    for (uint32_t& id : timerIds) {
        if (CAnimationTimer* t = FindAnimationTimer(id)) t->Stop();
        RemoveAnimationTimer(id);
        id = 0;
    }
    DestroyTooltips();
    delete placeTooltip;
    delete armyTooltip;
    delete travellerTooltip;
    placeTooltip = nullptr;
    armyTooltip = nullptr;
    travellerTooltip = nullptr;
    ClearPersonButtons();
    if (caption) {
        caption->Hide();
        ReleaseCaption();
        delete caption;
        caption = nullptr;
    }
    for (CTextButton*& b : commandButtons) RemoveButton(b);
    for (CTextButton*& b : markedButtons) RemoveButton(b);
    HidePlacePicture();
    auto dropSprite = [](CSpriteWindow*& s) {
        if (!s) return;
        s->Detach();
        s->Reset();
        delete s;
        s = nullptr;
    };
    dropSprite(destinationFlag);
    dropSprite(protagonistSprite);
    // Freed after destinationFlag, whose track draws from this picture.
    if (flagPicture) {
        flagPicture->Free();
        delete flagPicture;
        flagPicture = nullptr;
    }
    for (CSpriteWindow*& s : travellerSprites) dropSprite(s);
    for (CSpriteWindow*& s : armySprites) dropSprite(s);
    for (CMapCreature*& c : creatures) {
        if (c) {
            c->Detach();
            c->Reset();
        }
        delete c;
        c = nullptr;
    }
    for (CMapCloud*& c : clouds) {
        delete c;
        c = nullptr;
    }
    // Sprites and creatures take their pictures from this cache, so it goes after them.
    delete spriteCache;
    spriteCache = nullptr;
    delete walker;
    walker = nullptr;
    for (CPictureSet*& w : weather) {
        if (w) w->Destroy();
        delete w;
        w = nullptr;
    }
    // A cursor pushed by UpdateMapCursor must come off the stack here, or it would stay on in the
    // next scene.
    if (m_pushedCursor) {
        g_CursorSet.PopCursor();
        m_pushedCursor = 0;
    }
    personButtonsShown = 0;
    if (m_mapWindow) {
        m_mapWindow->Detach();
        delete m_mapWindow;
        m_mapWindow = nullptr;
    }
    Detach();
}

// Chooses the music and fires the arrival trigger. Story flag 1 forces track 26 and flag 14 leaves
// the music alone, both without a trigger. After a load or a jump the track starts directly;
// otherwise it travels with the trigger as CTX_MUSIC.
void CWorldMapScene::OnArrive(uint32_t runMode) {
    int track;
    if (bIsArmyMode()) track = bIsPlayerInSiege() ? 19 : 17;
    else track = GetProtagonistBgmTrack();
    g_Navigator.arrivalFlag = 1;
    if (Hero().IsStoryFlagSet(1)) {
        g_GameSound.SwitchBGM(26, 1, 1000);
        return;
    }
    if (Hero().IsStoryFlagSet(14)) return;
    if (runMode == RUN_AFTER_LOAD || runMode == RUN_AFTER_JUMP) {
        g_GameSound.SwitchBGM(track, 1, 1000);
        return;
    }
    CTriggerContext context;
    if (!bIsArmyMode()) {
        context.InitPlace(TRIGGER_TRAVEL_SHOWN, g_Shell.GetCurrentPlace());
    } else {
        context.InitArmyMove(TRIGGER_ARMY_MOVE_START, 0);
        army->Record().state.flags |= 0x20;
        AnnounceFleetOrder();
    }
    context.Set(CTX_MUSIC, track);
    // A trigger that ran may have set another destination, and the navigator is then sent there.
    if (FireTrigger(context) && g_Shell.nGetDestinationCode() != DEST_WORLD_MAP_CODE)
        g_Navigator.GoTo(g_Shell.nGetDestinationCode());
}

// Shows or hides the buttons and places them. During the player's siege the map's own buttons stay
// off even when flag is 1, while the status panel's command buttons follow flag alone.
// Availability is asked afresh at each call, so this also serves to bring the buttons up to date.
void CWorldMapScene::ShowControls(int flag) {
    CUiManager* ui = GetUiManager();
    if (flag && caption) caption->Hide();
    ShowStatusPanelCommandButtons(flag);
    const int siege = bIsPlayerInSiege();
    const int on = flag && !siege ? 1 : 0;
    for (CPersonButton* b : personButtons)
        if (b) {
            b->SetVisible(on);
            b->SetEnabled(on);
        }
    int available[6];
    for (int i = 0; i < 6; ++i) available[i] = IsMapCommandAvailable(i, bIsArmyMode());
    // Starts one slot below the lowest button. With no command available the first marked place
    // stands at 598 - 38 = 560; with four of them topY becomes 422 and it stands at 384. The
    // further marked places follow upwards in steps of 37.
    int topY = 554 + 44;
    for (int i = 5; i >= 0; --i) {
        CTextButton* b = commandButtons[i];
        if (!b) continue;
        if (!available[i]) {
            b->SetVisible(0);
            b->SetEnabled(0);
            continue;
        }
        const int y = MapCommandButtonY(i, available);
        b->SetPos(CPoint{622, y});
        topY = std::min(topY, y);
        b->SetVisible(on);
        b->SetEnabled(on);
    }
    const int marked = on && !bIsArmyMode() ? 1 : 0;
    int y = topY - 38;
    for (CTextButton* b : markedButtons) {
        if (!b) continue;
        if (marked) b->SetPos(CPoint{672, y});
        y -= 37;
        b->SetVisible(marked);
        b->SetEnabled(marked);
    }
    if (ui) ui->UpdateHover();
}

// Changes whether the buttons take input and leaves their visibility alone. The test on bIsVisible
// keeps commands that ShowControls found unavailable switched off.
void CWorldMapScene::EnableControls(int flag) {
    const int siege = bIsPlayerInSiege();
    const int on = flag && !siege ? 1 : 0;
    for (CPersonButton* b : personButtons)
        if (b) b->SetEnabled(on);
    for (CTextButton* b : commandButtons)
        if (b) b->SetEnabled(on && b->bIsVisible());
    for (CTextButton* b : markedButtons)
        if (b) b->SetEnabled(on && !bIsArmyMode());
    EnableStatusPanelButtons(flag);
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
}

void CWorldMapScene::ShowMarkers(int flag) {
    CUpdateScope update;
    for (CSpriteWindow* s : {destinationFlag, protagonistSprite})
        if (s) s->SetVisible(flag);
    for (CSpriteWindow* s : travellerSprites)
        if (s) s->SetVisible(flag);
    for (CSpriteWindow* s : armySprites)
        if (s) s->SetVisible(flag);
}

// Repaints map, sprites and caption after a change from outside. The inner block closes the update
// scope before the wait, so the scope is not held while the battle is watched.
void CWorldMapScene::RefreshScene() {
    int battle;
    {
        CUpdateScope update;
        ResetMapBlockSlots();
        DrawMap();
        battle = UpdateSprites(1);
        UpdateCaption();
    }
    // Two seconds (200 x 10 ms) to watch the battle, or less on a click.
    if (battle) bWaitTenthsUnlessInput(200);
}

void CWorldMapScene::OnOptionsChanged() {
    if (g_Shell.nGetDestinationCode() != DEST_WORLD_MAP_CODE) return;
    // Weather belongs to the time when the map waits for input with the view on the protagonist; a
    // scrolled view has switched it off in bScrollByCursor.
    ShowWeather(inputLoopRunning && !viewScrolled ? 1 : 0);
    RefreshScene();
}

void CWorldMapScene::RedrawPlaceIcons(int place) {
    if (!bIsValidPlaceId(place)) return;
    // A place outside the drawn window needs no new picture.
    if (IsInMapDrawingWindow(viewCentre, GetPlaceMapPoint(place))) RefreshScene();
}

void CWorldMapScene::OnScriptCommand(int n) {
    if (n == 16) FlashControl(16);
}

// Answers control 16 by blinking command button 4, the choice of a destination, up to four times.
// Input ends the blinking early; in both cases the normal face is restored and the controls are
// hidden again.
void CWorldMapScene::FlashControl(int control) {
    if (control != 16 || !commandButtons[4]) return;
    ShowControls(1);
    CTextButton* b = commandButtons[4];
    for (int k = 0; k < 4; ++k) {
        b->SelectFaceRect(2);
        if (bWaitFramesUnlessInput(4)) break;
        b->SelectFaceRect(0);
        if (bWaitFramesUnlessInput(4)) break;
    }
    b->SelectFaceRect(0);
    ShowControls(0);
}

// -------------------------------------------------------- marked and persons

void CWorldMapScene::BuildMarkedPlaceButtons(int attachNow) {
    // Makes a button for each marked place up to the first undecided slot, which gets the "（未決定）"
    // label, and removes those after it. Two marked places followed by an empty slot give three
    // buttons. A button whose place is unchanged is kept.
    for (int i = 0; i < 5; ++i) {
        const int place = static_cast<int>(g_Shell.GetMarkedPlace(i));
        const bool undecided = place >= 274;
        if (!undecided && markedButtons[i] && markedShown[i] == place) continue;
        RemoveButton(markedButtons[i]);
        const std::string label = undecided ? Big5("（未決定）") : GetPlaceById(place).GetName();
        // Ids 6..10 stand for slots 0..4; OnEvent subtracts 6 to get the slot back.
        markedButtons[i] = CTextButton::CTextButtonCreate(static_cast<uint32_t>(6 + i), kSceneZ + 10,
                                                          CRect(672, 0, 118, 30), 14, label.c_str(), this);
        AddChild(markedButtons[i]);
        markedButtons[i]->SetVisible(0);
        if (attachNow) markedButtons[i]->Attach();
        markedShown[i] = undecided ? PLACE_NONE : place;
        if (undecided) {
            for (int k = i + 1; k < 5; ++k) {
                RemoveButton(markedButtons[k]);
                markedShown[k] = PLACE_NONE;
            }
            break;
        }
    }
}

void CWorldMapScene::ClearPersonButtons() {
    for (CPersonButton*& b : personButtons) {
        if (!b) continue;
        RemoveChild(b);
        b->Detach();
        b->Reset();
        delete b;
        b = nullptr;
    }
    personButtonsShown = 0;
    personLabelWidth = 0;
}

// Makes a button for active travellers on cells next to the protagonist, four at the most. The
// entry in personButtons is the traveller's slot, and the id is 11 + slot, which OnEvent turns
// back. The widest name is remembered for the layout.
void CWorldMapScene::BuildPersonButtons() {
    ClearPersonButtons();
    personLabelWidth = kStandardPersonWidth;
    MapPoint here;
    g_Navigator.GetMapPosition(here);
    for (int slot = 0; slot < TRAVELLER_COUNT && personButtonsShown < 4; ++slot) {
        CTraveller& t = TravellerAt(slot);
        if (!t.IsActive() || !ArePointsAdjacent(t.GetPosition(), here)) continue;
        auto* b = new CPersonButton;
        b->Create(t.GetPersonIdOfSlot(), static_cast<uint32_t>(11 + slot), kSceneZ + 9,
                  CRect(0, 0, kStandardPersonWidth, kStandardPersonHeight), this, 0, 1, 1);
        AddChild(b);
        personButtons[slot] = b;
        ++personButtonsShown;
        personLabelWidth =
            std::max(personLabelWidth, CalcLabelWidth(GetPersonNameOrUnknown(t.GetPersonIdOfSlot(), 1).c_str()));
    }
}

void CWorldMapScene::LayoutPersonButtons() {
    // Centres the row on the 800 pixel screen with equal columns. Three buttons and a label width
    // of 84 give columns of 100 starting at (800 - 300) / 2 = 250, 350 and 450, with the picture
    // centred in its column.
    const int w = personLabelWidth + 16, n = personButtonsShown;
    int k = 0;
    for (CPersonButton* b : personButtons) {
        if (!b) continue;
        b->SetPos(CPoint{(800 - n * w) / 2 + (w - kStandardPersonWidth) / 2 + k * w, 220 - kStandardPersonHeight});
        b->Attach();
        ++k;
    }
}

// ------------------------------------------------------------------ sprites

int CWorldMapScene::UpdateSprites(int withProtagonist) {
    // Brings the sprites into line with the world and returns nonzero when an army in view is in
    // battle. Inactive or out-of-view travellers and armies get a null sheet. Without
    // withProtagonist his own sprite keeps its picture and place.
    if (!spriteCache || !walker) return 0;
    CUpdateScope update;
    const int armyMode = bIsArmyMode();
    if (destinationFlag) {
        const CMapMover* mover = armyMode ? static_cast<const CMapMover*>(army) : walker;
        const bool moving = armyMode ? !army->IsIdle() : !walker->bIsStopped();
        // The flag marks the destination while there is movement and is detached at rest. On foot
        // the walker is asked, in army mode the army.
        if (moving) {
            PlaceMapSprite(viewCentre, mover->GetDestination(), destinationFlag);
            if (!destinationFlag->bIsAttached()) destinationFlag->AttachAnimated(1);
        } else if (destinationFlag->bIsAttached()) {
            destinationFlag->Detach();
        }
    }
    if (withProtagonist) {
        int animated = 0, frames = 8;
        const int gathering = (herbDays > 0 || ironSandDays > 0) && !gatheringPoseOff ? 1 : 0;
        CSurface* sheet =
            ChooseProtagonistSprite(*spriteCache, *walker, animated, frames, meditationTicks != 0, gathering);
        SetSpriteSlot(protagonistSprite, sheet, animated, frames, 3, kSceneZ, timerIds[0], nullptr);
        PlaceMapSprite(viewCentre, walker->GetPosition(), protagonistSprite);
    }
    for (int i = 0; i < TRAVELLER_COUNT; ++i) {
        CTraveller& t = TravellerAt(i);
        int animated = 0, frames = 8;
        CSurface* sheet = t.IsActive() && IsInMapDrawingWindow(viewCentre, t.GetPosition())
                              ? ChooseTravellerSprite(*spriteCache, t, animated, frames)
                              : nullptr;
        SetSpriteSlot(travellerSprites[i], sheet, animated, frames, 2, kSceneZ, timerIds[0], nullptr);
        PlaceMapSprite(viewCentre, t.GetPosition(), travellerSprites[i]);
    }
    int anyBattle = 0;
    for (int i = 0; i < 100; ++i) {
        CArmy& a = GetArmyByIndex(i);
        int animated = 0, frames = 8, battle = 0;
        CSurface* before = armySprites[i] ? armySprites[i]->surface : nullptr;
        CSurface* sheet = a.IsActive() && IsInMapDrawingWindow(viewCentre, a.GetPosition())
                              ? ChooseArmySprite(*spriteCache, a, animated, frames, battle)
                              : nullptr;
        SetSpriteSlot(armySprites[i], sheet, animated, frames, 1, kSceneZ, timerIds[0], nullptr);
        // A composite picture made for an army is dropped from the cache once another has replaced
        // it. This has to follow SetSpriteSlot, as the sprite still used the old picture before
        // that.
        if (before && before != sheet && spriteCache->bIsComposite(before)) spriteCache->RemoveComposite(before);
        PlaceMapSprite(viewCentre, a.GetPosition(), armySprites[i]);
        anyBattle |= battle;
    }
    return anyBattle;
}

// Shows or hides creatures, clouds and today's weather; with screen effects switched off in the
// shell a request to show becomes one to hide.
void CWorldMapScene::ShowWeather(int flag) {
    if (!g_Shell.bHasScreenEffects()) flag = 0;
    CUpdateScope update;
    const int season = GetSeason();
    if (CAnimationTimer* t = FindAnimationTimer(timerIds[1])) t->interval = season == 0 ? 100 : 200;
    for (CMapCreature* c : creatures) {
        if (!c) continue;
        c->ShowState(CreatureStateForSeason(season, c->state));
        c->SetVisible(flag);
        if (flag && !c->bIsAttached()) c->AttachAnimated(1);
        // Summer and autumn show the first animal only. The others are
        // hidden here, not merely left alone: after a season change on the
        // same scene they could still stand shown from the spring.
        if (flag && (season == 1 || season == 2)) {
            for (CMapCreature* other : creatures)
                if (other && other != c) other->SetVisible(0);
            break;
        }
    }
    for (CMapCloud* c : clouds) {
        if (!c) continue;
        c->SetVisible(flag);
        if (flag && !c->bIsAttached()) c->AttachAnimated(1);
    }
    // Both weather pictures and the sound on channel 7 are stopped first, so a change of weather
    // leaves nothing of the old one. Weather 2 then uses set 0 with sound 67, weather 3 uses set 1
    // with sound 68, and other values show nothing.
    for (CPictureSet* w : weather)
        if (w) w->SetShown(0);
    g_GameSound.StopSE(7, 0);
    const int today = GetWeather();
    if (today == 2 && weather[0]) {
        weather[0]->SetShown(flag);
        if (flag) g_GameSound.PlaySE(67, 0, 7, 1);
    } else if (today == 3 && weather[1]) {
        weather[1]->SetShown(flag);
        if (flag) g_GameSound.PlaySE(68, 0, 7, 1);
    }
}

// -------------------------------------------------------------- the loop

int bEndDecidedPlayerSiege() {
    // Returns 1 when a siege of the player was decided and has been ended here, and 0 when there
    // is no record, it is not in use or the outcome is open.
    CWarRecord* record = GetWarTable().GetPlayerRecord();
    if (!record || !record->bIsInUse() || !record->bIsDecided()) return 0;
    EndSiege(record);
    return 1;
}

// Repeats until another scene is wanted or the shell has a request. Target modes 1 and 2 are
// journeys that run to their end by themselves; otherwise the player steers in RunMapLoop. A
// decided siege is closed before each pass.
void CWorldMapScene::Run(int, uint32_t runMode) {
    BeginScene(this, runMode, kWorldMapScenePanelZ);
    while (g_Navigator.nextKind == SCENE_WORLD_MAP && CheckNoShellRequest()) {
        bEndDecidedPlayerSiege();
        if (g_Navigator.targetMode == 1 || g_Navigator.targetMode == 2)
            TravelToDestination(static_cast<int>(g_Navigator.targetMode));
        else RunMapLoop();
    }
    EndScene(this);
}

// Handles what is pending on entry, then steps until another scene or a shell request comes up.
// Pending reports may themselves raise a request, which is why it is tested again before the
// army's tick.
void CWorldMapScene::RunMapLoop() {
    if (bIsArmyMode()) {
        army->ShowPendingReports();
        if (!WorldMapSceneNoRequest()) return;
        army->Tick();
    } else if (CheckAdjacentEncounters()) {
        UpdateSprites(1);
    }
    while (g_Navigator.nextKind == SCENE_WORLD_MAP && WorldMapSceneNoRequest()) {
        if (bIsArmyMode()) StepWithArmy();
        else StepOnFoot();
    }
    // A shell request ends the method at once. When just the scene changes, Tick(0) first runs on
    // without stop events until moveTick is back at 0, so the map is left on a whole time step.
    if (!WorldMapSceneNoRequest()) return;
    while (WorldMapSceneHeaderRecord().moveTick != 0 && WorldMapSceneNoRequest()) Tick(0);
    if (WorldMapSceneNoRequest() && bIsArmyMode()) {
        // Leaving the map disbands the protagonist's army. The commander's message is left out for
        // an army with one of these two bits set.
        if (!(army->Record().state.word & (ARMY_SCRIPTED | ARMY_UNRESTRICTED))) {
            g_MessageWindow.Begin(1792);
            g_MessageWindow.ShowMessage(army->GetCommander(), 11110, GetProtagonistId(), 1);
            g_MessageWindow.End();
        }
        army->Disband();
    }
}

// One pass of the map on foot. At rest it handles the arrival, waits for input in a modal loop and
// then clears the controls away. While walking or busy it runs one tick and asks, after a click,
// whether to stop.
void CWorldMapScene::StepOnFoot() {
    if (!bBusy() && walker->bIsStopped()) {
        if (!g_LandMap.IsWaterAtPoint(walker->GetPosition()) && g_GameSound.IsSEPlaying(5)) g_GameSound.StopSE(5, 0);
        if (destinationFlag && destinationFlag->bIsAttached()) destinationFlag->Detach();
        UpdateSprites(1);
        // The arrival questions at the stop point.
        if (firstPass) {
            // The first pass after Show skips the arrival. Otherwise a map opened while the
            // protagonist stands on a place would go straight into the arrival at that place.
            firstPass = 0;
        } else {
            if (caption) caption->Hide();
            const int place = PlaceAtWalker(*walker);
            if (bIsValidPlaceId(place)) {
                ShowPlacePicture(place);
                EnterPlaceFromMap(*this, place);
                HidePlacePicture();
            }
        }
        // Asked again because the arrival may have changed the scene, raised a request or set the
        // walker moving; the controls must not open then.
        if (WorldMapSceneNoRequest() && g_Navigator.nextKind == SCENE_WORLD_MAP && walker->bIsStopped()) {
            BuildPersonButtons();
            LayoutPersonButtons();
            ShowWeather(1);
            ShowControls(1);
            // Builds the panel anew so that it shows the present state. 0x707 is 1 + 2 + 4 for
            // box, orders and siege, and 256 + 512 + 1024 for the command bar.
            HideStatusPanel();
            ShowStatusPanel(0x707, kWorldMapScenePanelZ);
            inputLoopRunning = 1;
            RunModal();
            inputLoopRunning = 0;
            viewScrolled = 0;
            MapPoint here;
            g_Navigator.GetMapPosition(here);
            // A cell marked during the loop, for instance from a window opened there, becomes the
            // next route unless he already stands on it.
            if (g_Navigator.bHasMarkedCell() && !(g_Navigator.markedCell == here))
                walker->bPlanRouteToPoint(g_Navigator.markedCell, IsFarFromProtagonist(g_Navigator.markedCell));
        }
        CUpdateScope update;
        // Puts the view back on the protagonist, as it may have been scrolled during the loop. It
        // comes before DrawMap, which paints around viewCentre.
        g_Navigator.GetMapPosition(viewCentre);
        DrawMap();
        UpdateSprites(1);
        DestroyTooltips();
        ShowControls(0);
        ShowWeather(0);
        ClearPersonButtons();
        return;
    }
    ShowControls(0);
    UpdateCaption();
    Tick(1);
    CUiManager* ui = GetUiManager();
    if (!ui || !(ui->bTakeLeftPress() || ui->bTakeRightPress())) return;
    ui->ResetButtons();
    if (caption) caption->Hide();
    // The cases are tested in the same order as in UpdateCaption, so the question fits the line
    // that was shown.
    if (!bBusy()) {
        if (AskById(4006)) {
            walker->Stop();
            if (g_Navigator.bHasMarkedCell()) g_Navigator.ClearMarkedCell();
        }
    } else if (waitTicks > 0) {
        if (AskById(4005)) waitTicks = 0;
    } else if (meditationTicks > 0) {
        if (AskById(4008)) {
            meditationTicks = 0;
            UpdateSprites(1);
        }
    } else if (herbDays > 0) {
        if (AskById(4007)) {
            EndHerbGathering();
            // The total is reported and then zeroed, so the same herbs are not announced twice.
            // The iron sand below works the same way.
            if (herbsGathered) {
                g_MessageText.SetNumberArg(static_cast<uint32_t>(herbsGathered), 0);
                TalkText(g_MessageText.GetText(4033), nullptr);
                herbsGathered = 0;
            }
        }
    } else if (ironSandDays > 0) {
        if (AskById(4007)) {
            EndIronSandGathering();
            if (ironSandGathered) {
                g_MessageText.SetNumberArg(static_cast<uint32_t>(ironSandGathered), 0);
                TalkText(g_MessageText.GetText(4032), nullptr);
                ironSandGathered = 0;
            }
        }
    }
}

// One pass of the map with the army. With the army idle under the protagonist it waits for input;
// with a council requested it runs the siege; otherwise it runs one tick and looks at clicks.
void CWorldMapScene::StepWithArmy() {
    CUiManager* ui = GetUiManager();
    if (waitTicks == 0 && army->IsIdle() && IsProtagonistMarching(*army)) {
        if (!g_LandMap.IsWaterAtPoint(army->GetPosition()) && g_GameSound.IsSEPlaying(5)) g_GameSound.StopSE(5, 0);
        if (destinationFlag && destinationFlag->bIsAttached()) destinationFlag->Detach();
        const int place = PlaceAtWalker(*army);
        // An army ordered home has arrived when its cell's place is also its current place. Yes
        // leads into the place; no stops the route and changes the order.
        if (army->GetOrderKind() == ORDER_GO_HOME && bIsValidPlaceId(place) && place == army->GetCurrentPlaceId()) {
            if (caption) caption->Hide();
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
            if (AskById(4003)) {
                g_Navigator.GoToPlace(place);
                g_ModalClose = 1;
            } else {
                army->StopRoute();
                army->SetOrderKind8();
            }
        }
        if (g_Navigator.nextKind == SCENE_WORLD_MAP && WorldMapSceneNoRequest()) {
            {
                CUpdateScope update;
                ShowControls(1);
            }
            RunModal();
            CUpdateScope update;
            ShowControls(0);
        }
        return;
    }
    if (bIsPlayerCouncilRequested()) {
        RunPlayerSiege();
        // When the siege ended with a shell request the council request is left standing;
        // otherwise it is cleared here so that the next pass goes on with a tick.
        if (WorldMapSceneNoRequest()) RequestPlayerCouncil(0);
        return;
    }
    ShowControls(0);
    UpdateCaption();
    Tick(1);
    // True only when ui exists, so the branches below may use ui without a test of their own.
    const bool pressed = ui && (ui->bTakeLeftPress() || ui->bTakeRightPress());
    switch (army->GetMoveTargetKind()) {
    // With target kind 2 a click offers the council, if the player can join the siege. With kind 1
    // clicks do nothing, and otherwise they offer to end the wait or the march.
    case 2:
        if (WorldMapSceneNoRequest() && bCanJoinPlayerSiege() && pressed) {
            ui->ResetButtons();
            if (caption) caption->Hide();
            g_GameSound.PlaySE(120, 0, -1, 0);
            const CPoint at{460, 290};
            if (TalkAskYesNoText(g_MessageText.GetText(12522), &at)) RequestPlayerCouncil(1);
        }
        break;
    case 1: break;
    default:
        if (IsProtagonistMarching(*army) && pressed) {
            ui->ResetButtons();
            if (caption) caption->Hide();
            if (waitTicks > 0) {
                if (AskById(4005)) waitTicks = 0;
            } else if (AskById(4006)) {
                army->StopRoute();
                army->SetOrderKind8();
            }
        }
        // Covers an army that the protagonist does not steer at the moment: once it is idle on a
        // homeward order, the place is entered without a question.
        if (!IsProtagonistMarching(*army) && army->GetOrderKind() == ORDER_GO_HOME && army->IsIdle()) {
            g_Navigator.GoToPlace(army->GetTargetPlaceId());
            g_ModalClose = 1;
        }
        break;
    }
}

// Walks or marches to the navigator's target without reading clicks. Stop events are checked on
// the way in mode 2 and left out in mode 1. A shell request breaks the movement off.
int CWorldMapScene::TravelToDestination(int targetMode) {
    ShowControls(0);
    const int d = g_Navigator.targetPlace;
    if (!bIsArmyMode()) {
        if (walker->bPlanRouteToPlace(d))
            while (!walker->bIsStopped() && WorldMapSceneNoRequest()) Tick(targetMode == 2);
        // An event on the way may have changed the target mode; the journey is then no longer
        // valid and Run decides anew.
        if (g_Navigator.targetMode != 1 && g_Navigator.targetMode != 2) return 1;
        if (!WorldMapSceneNoRequest()) {
            g_ModalClose = 1;
            return 0;
        }
        const bool onD = bIsValidPlaceId(d) && walker->GetPosition() == GetPlaceMapPoint(d);
        // Travel mode 1 ends the walk at the place of departure: the voyage scene follows, after a
        // boarding picture when there is a sea companion with an id in 0..999.
        if (g_Navigator.travelMode == 1 && onD) {
            const int companion = Hero().GetSeaCompanion();
            if (companion >= 0 && companion < 1000) {
                auto* picture = new CPictureWindow;
                picture->LoadImage(CPoint{240, 164}, 1776, kBoardingImage, nullptr, 0);
                picture->Attach();
                bWaitTenthsUnlessInput(180);  // 1.8 s
                picture->Detach();
                picture->Reset();
                delete picture;
            }
            g_Navigator.GoToTravelScene();
            g_ModalClose = 1;
            return 0;
        }
        // Travel mode 2 is the last stretch of a voyage, so on arrival its data are cleared before
        // the place is entered.
        if (g_Navigator.travelMode == 2 && onD) {
            g_Navigator.travelOrigin = g_Navigator.travelDestination = PLACE_NONE;
            g_Navigator.travelMode = 0;
        }
    } else {
        army->Record().state.flags |= 0x48;
        army->MoveTo(d);
        while (!army->IsIdle() && WorldMapSceneNoRequest()) Tick(targetMode == 2);
    }
    // The walk is over: a later pass of the map must not take it up again,
    // nor loop on a destination that is no place.
    g_Navigator.targetMode = 4;
    g_Navigator.GoToPlace(d);
    g_ModalClose = 1;
    return 0;
}

// Advances the world by one move. Other movers go first, then the clock, then the protagonist or
// his army, then sprites and map, then stop events, and last the counters of waiting and
// gathering. withEvents switches the stop events alone.
void CWorldMapScene::Tick(int withEvents) {
    // The map may shift under a resting mouse. An impossible last position makes the next
    // UpdateHoverTooltips look again.
    lastMouseX = lastMouseY = -1;
    GetWorld().StepMapMovers();
    GetWorld().CWorldHeader::AdvanceMoveTick();
    int redraw = 0;
    // When the tick counter wraps to 0, time moves on by one step. At quarters other than 0 that
    // calls for new status text; at quarter 0 a new day has begun and health is due.
    if (WorldMapSceneHeaderRecord().moveTick == 0) {
        AdvanceTimeSteps(1);
        if (WorldMapSceneHeaderRecord().quarter != 0) {
            redraw = 1;
        } else {
            const CPerson& me = GetPersonOrTownspersonById(GetProtagonistId());
            // Takes bits 6 and 7 as a number 0..3; a word of 0x0080 gives 2. The daily point of
            // health is spared when he holds title 54, gathers nothing and has no active army in
            // state 2.
            const int armyState = (army->Record().state.word >> 6) & 3;
            const bool spared =
                herbDays == 0 && ironSandDays == 0 && me.HoldsTitle(54) && (!army->IsActive() || armyState != 2);
            if (!spared) {
                Hero().nSubHealth(1);
                redraw = 1;
            }
        }
    }
    int moved = 0;
    {
        CUpdateScope update;
        if (!bIsArmyMode()) {
            MoveProtagonistToPassableCell();
            // A second step is allowed on land with hasHorse and on water with flag 2, judged by
            // the cell just reached. Stepping from land onto water thus asks for the water flag. A
            // stopped walker ends the loop early.
            for (int step = 0; step < 2; ++step) {
                if (walker->bIsStopped()) break;
                const MapPoint before = walker->GetPosition();
                walker->StepAlongRoute();
                const MapPoint now = walker->GetPosition();
                if (!(now == before)) {
                    g_Navigator.SetMapPosition(now);
                    moved = 1;
                    viewCentre = now;
                    // The mark has served its purpose once reached; left standing, it would count
                    // as a travel target again.
                    if (g_Navigator.markedCell == now) g_Navigator.ClearMarkedCell();
                    if (protagonistSprite) protagonistSprite->StepFrames();
                }
                const bool water = g_LandMap.IsWaterAtPoint(now) != 0;
                const bool doubled = water ? Hero().IsFlag54Set(2) != 0 : hasHorse != 0;
                if (!doubled) break;
            }
        } else {
            MapPoint here;
            g_Navigator.GetMapPosition(here);
            if (!(here == army->GetPosition())) {
                g_Navigator.SetMapPosition(army->GetPosition());
                viewCentre = army->GetPosition();
                moved = 1;
            }
            // The walker is carried along with the army, because the country test below and his
            // sprite read the walker's position.
            walker->ResetAt(army->GetPosition(), 0);
        }
        MapPoint here;
        g_Navigator.GetMapPosition(here);
        // Channel 5 holds the water sound: started on water if not yet playing, stopped on land.
        // On a place's cell it is left alone here, and the step methods stop it when the movement
        // ends on land.
        if (g_LandMap.IsWaterAtPoint(here)) {
            if (!g_GameSound.IsSEPlaying(5)) g_GameSound.PlaySE(30, 0, 5, 1);
        } else if (!bIsValidPlaceId(g_LandMap.GetPlaceIdAtPoint(here)) && g_GameSound.IsSEPlaying(5)) {
            g_GameSound.StopSE(5, 0);
        }
        UpdateSprites(moved);
        const int country = g_LandMap.GetCountryIdAtPoint(walker->GetPosition());
        // The status box names the country, so its text is repainted at a border as well as after
        // a time step. The change of country is tested first so that countryHere is kept up to
        // date.
        if (country != countryHere) {
            countryHere = country;
            RedrawStatusPanelText();
        } else if (redraw) {
            RedrawStatusPanelText();
        }
        if (moved) DrawMap();
    }
    if (withEvents) CheckStopEvents(moved);
    // The events above may have raised a request; waiting, meditation and gathering then do not
    // count this tick.
    if (WorldMapSceneNoRequest()) {
        if (waitTicks > 0) --waitTicks;
        MeditationTick();
        HerbTick();
        IronSandTick();
    }
    // A tick takes six frames (about 0.1 s), so that the walk can be watched and the
    // sprites animate while it goes on.
    WaitFrames(6);
}

// On foot, scenic sites and robbery need a move, while encounters are also possible when standing,
// as others may come near. An army is checked for the sea toll after a move unless flag 0x10 is
// set.
void CWorldMapScene::CheckStopEvents(int moved) {
    if (!bIsArmyMode()) {
        if (moved) {
            VisitScenicSiteHere();
            CheckRoadRobbery();
        }
        if (CheckAdjacentEncounters()) UpdateSprites(1);
    } else if (moved && !(army->Record().state.flags & 0x10)) {
        CheckArmySeaToll();
    }
}

// Moves him off terrain of 8 and above, which he may not stand on without the water flag.
// Navigator and walker are set together; otherwise the next tick would start from two different
// cells. In army mode nothing is done.
void CWorldMapScene::MoveProtagonistToPassableCell() {
    if (bIsArmyMode() || IsProtagonistWaterFlagSet() || !walker) return;
    MapPoint p = walker->GetPosition();
    if (g_LandMap.GetTerrainAtPoint(p) < 8) return;
    g_LandMap.MoveToNearestPassable(p, FACTION_NONE);
    g_Navigator.SetMapPosition(p);
    walker->ResetAt(p, 0);
}

void CWorldMapScene::UpdateCaption() {
    if (!caption) return;
    int kind = 0;
    if (!bIsArmyMode()) {
        // Kind 0 hides the line: at rest there is nothing to stop, and a journey in target mode 1
        // or 2 does not listen to clicks.
        if ((!bBusy() && walker->bIsStopped()) || g_Navigator.targetMode == 1 || g_Navigator.targetMode == 2) kind = 0;
        else if (waitTicks > 0) kind = 2;
        else if (meditationTicks > 0) kind = 3;
        else if (herbDays > 0) kind = 4;
        else if (ironSandDays > 0) kind = 5;
        else kind = 1;
    } else if (!(waitTicks == 0 && army->IsIdle() && IsProtagonistMarching(*army))) {
        const int state = army->GetMoveTargetKind();
        if (state == 2 && bCanJoinPlayerSiege()) kind = 6;
        else if (state == 0 && IsProtagonistMarching(*army)) kind = waitTicks > 0 ? 2 : 1;
    }
    caption->SetKind(kind);
}

// ---------------------------------------------------------------- input

void CWorldMapScene::OnEvent(UiEventRecord& ev) {
    // Sorts events by id: 0..5 are the map commands, 6..10 the marked places, 11..40 the
    // travellers in slots 0..29. A click carrying the scene's own id is one on the map and is
    // handled in OnLeftClick. When the mouse leaves, the pushed cursor is taken back.
    if (ev.code == kEventMouseLeave && ev.result != 0) {
        if (m_pushedCursor) {
            g_CursorSet.PopCursor();
            m_pushedCursor = 0;
        }
        mapClicksAllowed = 1;
        return;
    }
    if (ev.code != kEventLeftClick || ev.result == static_cast<int32_t>(kCommandId)) return;
    const int id = ev.result;
    if (id >= 0 && id <= 5) {
        g_GameSound.PlaySE(120, 0, -1, 0);
        switch (id) {
        case 0: Meditate(); break;
        case 1: GatherHerbs(); break;
        case 2: GatherIronSand(); break;
        case 3: ReturnHome(); break;
        case 4: ChooseDestination(); break;
        default: WaitHere(); break;
        }
    } else if (id >= 6 && id <= 10) {
        if (bIsArmyMode()) return;
        g_GameSound.PlaySE(120, 0, -1, 0);
        const int place = static_cast<int>(g_Shell.GetMarkedPlace(id - 6));
        // A valid mark first offers the journey. If that comes to nothing, the second question
        // asks whether to go on to choosing a place for this slot; an undecided slot comes to the
        // choice directly.
        if (bIsValidPlaceId(place)) {
            if (bTravelToPlace(place)) return;
            if (!AskById(4013)) {
                ShowControls(1);
                return;
            }
        }
        const int chosen = nChoosePlaceConfirmed();
        if (bIsValidPlaceId(chosen)) {
            g_Shell.SetMarkedPlace(id - 6, static_cast<uint32_t>(chosen));
            // The scene is on the screen by now, so the new buttons are attached at once.
            // ShowControls then gives them their positions.
            BuildMarkedPlaceButtons(1);
        }
        ShowControls(1);
    } else if (id >= 11 && id <= 40) {
        g_GameSound.PlaySE(120, 0, -1, 0);
        MeetTraveller(id - 11);
    }
}

void CWorldMapScene::OnTimer() {
    CUiManager* ui = GetUiManager();
    // Another layer on top, such as a menu, takes the mouse, so the map's tooltips must go.
    if (!ui || !bIsInCurrentLayer()) {
        DestroyTooltips();
        return;
    }
    const CPoint p = ui->GetMousePos();
    if (p.x < 0) return;
    UpdateMapCursor(p.x, p.y);
    if (mapClicksAllowed) UpdateHoverTooltips(p.x, p.y);
    else DestroyTooltips();
}

// Screen edges come before scenic sites. One cursor at most is pushed by the scene: the old one is
// popped before the new one goes on, and m_pushedCursor 0 means none. On an edge, clicks scroll
// instead of acting on the map.
void CWorldMapScene::UpdateMapCursor(int x, int y) {
    const CSize screen = GetScreenSize();
    const int edge = MapEdgeCursorKind(x, y, screen.w, screen.h);
    uint32_t want = 0;
    if (edge) want = static_cast<uint32_t>(edge);
    else if (IsScenicSiteVisibleAt(ScreenToCell(CPoint{x, y}, viewCentre))) want = 20;
    if (want != m_pushedCursor) {
        if (m_pushedCursor) g_CursorSet.PopCursor();
        if (want) g_CursorSet.PushCursor(want);
        m_pushedCursor = want;
    }
    mapClicksAllowed = edge ? 0 : 1;
}

// Clicks taken by a child are passed on with their own result. On the map itself, an edge cursor
// scrolls; an edge where scrolling is not allowed swallows the click, and the rest goes to
// OnMapClick. During the player's siege the map returns 0.
int CWorldMapScene::OnLeftClick(UiEventRecord& ev) {
    const int r = CContainer::OnLeftClick(ev);
    if (!r || ev.result != static_cast<int32_t>(kCommandId)) return r;
    if (bIsPlayerInSiege()) return 0;
    if (bScrollByCursor()) return r;
    if (!mapClicksAllowed) return r;
    OnMapClick(CPoint{ev.x, ev.y});
    return r;
}

// Moves the view one cell for a click and leaves the protagonist's position alone, so a right
// click can find the way back. Weather is hidden first, and viewScrolled keeps OnOptionsChanged
// from showing it again.
int CWorldMapScene::bScrollByCursor() {
    int dx = 0, dy = 0;
    if (!bEdgeScrollStep(static_cast<int>(m_pushedCursor), dx, dy)) return 0;
    const int nx = viewCentre.x + dx, ny = viewCentre.y + dy;
    if (!bIsViewCentreAllowed(nx, ny)) return 0;
    CUpdateScope update;
    ShowWeather(0);
    viewCentre = MapPoint{static_cast<uint16_t>(nx), static_cast<uint16_t>(ny)};
    DrawMap();
    UpdateSprites(1);
    viewScrolled = 1;
    return 1;
}

// Tests travellers first, when on foot, then the place under the mouse, then the bare cell. Each
// needs a yes before a route is planned, and the modal loop is closed so that the movement can
// start.
void CWorldMapScene::OnMapClick(const CPoint& point) {
    const int armyMode = bIsArmyMode();
    if (!armyMode) {
        for (int slot = 0; slot < TRAVELLER_COUNT; ++slot) {
            CTraveller& t = TravellerAt(slot);
            if (!t.IsActive() || !bSpriteHitAt(travellerSprites[slot], point)) continue;
            g_MessageText.SetPersonArg(static_cast<uint32_t>(t.GetPersonIdOfSlot()), 0);
            if (AskById(4001)) {
                walker->bPlanRouteToPoint(t.GetPosition(), IsFarFromProtagonist(t.GetPosition()));
                // Set after the route is planned; from then on StepAlongRoute follows the
                // traveller as he moves.
                walker->targetTraveller = slot;
                g_ModalClose = 1;
            }
            return;
        }
    }
    MapPoint cell = ScreenToCell(point, viewCentre);
    if (!g_LandMap.IsInside(cell.x, cell.y)) return;
    // hoveredPlace comes from the last UpdateHoverTooltips, so the click acts on the place whose
    // tooltip was shown. With no place there, the cell is first moved to the nearest passable one;
    // the army passes its faction to that search.
    if (!bIsValidPlaceId(hoveredPlace)) {
        if (!AskById(4002)) return;
        if (!armyMode) {
            g_LandMap.MoveToNearestPassable(cell, FACTION_NONE);
            walker->bPlanRouteToPoint(cell, IsFarFromProtagonist(cell));
        } else {
            g_LandMap.MoveToNearestPassable(cell, army->GetFactionId());
            army->SetOrderKind4(cell);
        }
        g_ModalClose = 1;
        return;
    }
    if (!armyMode) {
        bTravelToPlace(hoveredPlace);
        return;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(hoveredPlace), 0);
    if (AskById(4000)) army->MoveTo(hoveredPlace);
    g_ModalClose = 1;
}

// Returns 1 when a journey was planned, the result of the entry when he already stands there, and
// 0 for a refusal or an invalid id. Callers may thus hand in an empty choice without testing it.
int CWorldMapScene::bTravelToPlace(int place) {
    if (!bIsValidPlaceId(place)) return 0;
    if (PlaceAtWalker(*walker) == place) {
        ShowPlacePicture(place);
        const int entered = EnterPlaceFromMap(*this, place);
        HidePlacePicture();
        return entered;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    if (!AskById(4000)) return 0;
    walker->bPlanRouteToPlace(place);
    g_ModalClose = 1;
    return 1;
}

// Composes the framed picture of a place in a window of 352 x 272. A picture already shown is
// kept, and with screen effects switched off none is made.
void CWorldMapScene::ShowPlacePicture(int place) {
    if (!g_Shell.bHasScreenEffects() || placePicture) return;
    placePicture = new CPictureWindow;
    placePicture->CreateSurface(CPoint{224, 134}, kSceneZ + 11, kFormat555, CSize{352, 272}, nullptr, nullptr, nullptr,
                                nullptr, 0, 0);
    CSurface* s = placePicture->OwnedSurface();
    if (!s) return;
    s->FillRect(nullptr, 0x8000);
    s->SetColourKey16(0x8000);
    CSurface frame;
    if (LoadArchiveImage(&frame, kPlaceFrameImage, 0)) {
        s->Blit(&frame, nullptr, nullptr, 255);
        frame.Free();
    }
    // The place's own picture, made small to fit inside the frame.
    CSurface full;
    if (full.bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0)) {
        DrawPlaceImage(&full, place);
        // Shrinks 800 x 600 to 320 x 240 by taking one source pixel per target pixel: column 2
        // reads 5 and column 319 reads 797. The inset of 16 on each side makes up the 352 x 272 of
        // the window.
        for (int y = 0; y < 240; ++y) {
            const uint16_t* from = full.Row16(y * 600 / 240);
            uint16_t* to = s->Row16(16 + y) + 16;
            for (int x = 0; x < 320; ++x) to[x] = from[x * 800 / 320];
        }
        full.Free();
    }
    s->SetDirty(1);
    placePicture->Attach();
}

void CWorldMapScene::HidePlacePicture() {
    if (!placePicture) return;
    placePicture->Detach();
    placePicture->Reset();
    delete placePicture;
    placePicture = nullptr;
}

// Has two uses. With the view scrolled away it returns to the protagonist and rebuilds what
// scrolling left behind; with the view on him, and him on foot and at rest, it offers the recent
// places.
int CWorldMapScene::OnRightClick(UiEventRecord& ev) {
    const int r = CContainer::OnRightClick(ev);
    if (!r || ev.result != static_cast<int32_t>(kCommandId)) return r;
    MapPoint here;
    g_Navigator.GetMapPosition(here);
    if (!(viewCentre == here)) {
        {
            CUpdateScope update;
            viewCentre = here;
            DrawMap();
            UpdateSprites(1);
            BuildPersonButtons();
            LayoutPersonButtons();
            ShowControls(1);
            ShowWeather(1);
        }
        if (m_pushedCursor) {
            g_CursorSet.PopCursor();
            m_pushedCursor = 0;
        }
        mapClicksAllowed = 1;
        if (CUiManager* ui = GetUiManager()) ui->ResetButtons();
        viewScrolled = 0;
        return r;
    }
    if (!bIsArmyMode() && walker->bIsStopped()) bTravelToPlace(ChooseRecentPlace());
    return r;
}

// Lets the player pick from the recent places by name. An empty list and a menu left without a
// choice both give PLACE_NONE.
int CWorldMapScene::ChooseRecentPlace() {
    const int n = g_Shell.CountRecentPlaces();
    if (n <= 0) return PLACE_NONE;
    std::vector<std::string> names;
    std::vector<const char*> texts;
    std::vector<int32_t> values;
    names.reserve(static_cast<size_t>(n));
    texts.reserve(static_cast<size_t>(n));
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int place = static_cast<int>(g_Shell.GetRecentPlace(i));
        names.push_back(bIsValidPlaceId(place) ? GetPlaceById(place).GetName() : std::string());
        values.push_back(place);
    }
    // The pointers are collected after the list of names is complete, because they point into its
    // strings. The names must stay unchanged until the menu has returned.
    for (const std::string& s : names) texts.push_back(s.c_str());
    WaitButtonsReleased();
    MenuDesc desc;
    InitMenuDesc(&desc, texts.data(), static_cast<uint32_t>(texts.size()), 89, nullptr, nullptr, nullptr, values.data(),
                 nullptr, nullptr, nullptr, 13);
    const int32_t chosen = RunPopupMenu(&desc, 0, nullptr);
    return chosen >= 0 ? chosen : PLACE_NONE;
}

int CWorldMapScene::OnMouseLeave(UiEventRecord& ev) {
    DestroyTooltips();
    return CContainer::OnMouseLeave(ev);
}

void CWorldMapScene::DestroyTooltips() {
    if (placeTooltip) placeTooltip->Destroy();
    if (armyTooltip) armyTooltip->Destroy();
    if (travellerTooltip) travellerTooltip->Destroy();
}

void CWorldMapScene::UpdateHoverTooltips(int x, int y) {
    // An unmoved mouse keeps its tooltips. Tick sets the stored position to -1, so a move of the
    // map still leads to a fresh look.
    if (x == lastMouseX && y == lastMouseY) return;
    lastMouseX = x;
    lastMouseY = y;
    CUpdateScope update;
    // Places: the box stands right of the icon; an army's and a traveller's
    // below its cell.
    CRect anchor;
    const int place = MapPlaceAtPoint(viewCentre, x, y, anchor);
    // The place's box is rebuilt when the mouse reaches another place and stays while it moves
    // within the same one.
    if (place != hoveredPlace || !bIsValidPlaceId(place)) {
        if (placeTooltip) placeTooltip->Destroy();
        hoveredPlace = place;
        if (bIsValidPlaceId(place) && placeTooltip) placeTooltip->ShowPlace(anchor, place, BOX_RIGHT);
    }
    // Armies, then travellers.
    const CPoint p{x, y};
    int hitArmy = -1;
    // The army with the lowest index under the mouse wins; those outside the view are passed over
    // before the sprite test.
    for (int i = 0; i < 100 && hitArmy < 0; ++i)
        if (GetArmyByIndex(i).IsActive() && IsInMapDrawingWindow(viewCentre, GetArmyByIndex(i).GetPosition()) &&
            bSpriteHitAt(armySprites[i], p))
            hitArmy = i;
    if (armyTooltip) armyTooltip->Destroy();
    if (hitArmy >= 0 && armyTooltip) {
        CArmy& a = GetArmyByIndex(hitArmy);
        // The reverse of ScreenToCell: an army two columns right of and one row below the centre
        // gets its box at x (2 + 12) * 32 = 448 and y 32 + 300 = 332.
        const CRect at{(a.GetPosition().x - viewCentre.x + 12) * 32, (a.GetPosition().y - viewCentre.y) * 32 + 300, 32,
                       32};
        const uint16_t word = a.Record().state.word;
        // An attacking army without ARMY_ATTACK_FLAG is shown together with the attackers on the
        // same cell that carry the flag. Other armies get a box of their own.
        if (a.GetMoveTargetKind() == 2 && (word & ARMY_ATTACKING) && !(word & ARMY_ATTACK_FLAG)) {
            std::vector<int> joined;
            for (int j = 0; j < 100; ++j) {
                CArmy& o = GetArmyByIndex(j);
                if (j == hitArmy || !o.IsActive() || !(o.GetPosition() == a.GetPosition())) continue;
                const uint16_t ow = o.Record().state.word;
                if (o.GetMoveTargetKind() == 2 && (ow & ARMY_ATTACKING) && (ow & ARMY_ATTACK_FLAG)) joined.push_back(j);
            }
            armyTooltip->ShowArmies(at, hitArmy, joined.data(), static_cast<int>(joined.size()), BOX_BELOW);
        } else {
            armyTooltip->ShowArmy(at, hitArmy, BOX_BELOW);
        }
    }
    if (travellerTooltip) travellerTooltip->Destroy();
    for (int i = 0; i < TRAVELLER_COUNT && travellerTooltip; ++i) {
        CTraveller& t = TravellerAt(i);
        if (!t.IsActive() || !IsInMapDrawingWindow(viewCentre, t.GetPosition()) ||
            !bSpriteHitAt(travellerSprites[i], p))
            continue;
        const CRect at{(t.GetPosition().x - viewCentre.x + 12) * 32, (t.GetPosition().y - viewCentre.y) * 32 + 300, 32,
                       32};
        const CPerson& person = GetAnyPersonById(t.GetPersonIdOfSlot());
        // People the protagonist is not acquainted with appear as question marks. The first
        // traveller hit ends the search, so there is one box at most.
        m_travellerName = person.bIsAcquainted() ? person.GetFullName() : Big5("？？？");
        travellerTooltip->CreateTooltip(m_travellerName.c_str(), at, BOX_BELOW, 4228, CFrameBox::kTooltipTopZ, nullptr);
        break;
    }
}
