/*
 * Decides which scene runs next and keeps the state that outlasts a single scene. The GoTo methods
 * record a choice in nextKind and destination and tell the shell; AdvanceKind turns nextKind into
 * sceneKind, and RunScene makes, runs and deletes the matching scene. While a scene runs, m_scene
 * receives the forwarded calls; between scenes it is null and nothing is forwarded. The travel
 * fields steer journeys to places 242 to 245, and the position, the choice and the journey are
 * saved as one record.
 */
#include "shell/scene_navigator.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "facilities/facility_scene.h"
#include "facilities/place_view.h"
#include "shell/game_shell.h"
#include "shell/save_file.h"
#include "shell/scene_base.h"
#include "ui/place_pictures.h"
#include "world/commandery.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "worldmap/status_panel.h"
#include "worldmap/world_map_scene.h"

#include <cstdio>
#include <cstring>

CSceneNavigator g_Navigator;

namespace {

// Real places are 0 to 273. 275 means no place, and IsPlace refuses it together with 274 and
// negative numbers.
constexpr int kPlaceNone = 275;
constexpr int kPlaceBound = 274;

bool IsPlace(int place) { return place >= 0 && place < kPlaceBound; }

// Where a planned journey to the far islands really starts or aims.
int TravelStandIn(int destination) {
    // 242 gives 155, while 243, 244 and 245 share 273. Other places give kPlaceNone, which callers
    // must test for or let IsPlace refuse.
    if (destination == 242) return 155;
    if (destination >= 243 && destination <= 245) return 273;
    return kPlaceNone;
}

bool IsFullScreenActivity(uint32_t code) { return code >= DEST_GAMBLING && code <= DEST_BATTLE; }

}  // namespace

int bIsNavigatorRecordSound(const NavigatorSaveRecord& r) {
    // The none values of kinds and codes are admitted separately from their ranges; a place needs
    // no such case, because kPlaceNone is itself the upper limit.
    auto kindOk = [](uint8_t k) { return k <= SCENE_FACILITY || k == SCENE_NONE; };
    auto codeOk = [](uint8_t c) { return c <= DEST_ROUTE_TRAVEL || c == DEST_NONE; };
    auto placeOk = [](uint16_t p) { return p <= kPlaceNone; };
    return kindOk(r.kind) && kindOk(r.nextKind) && kindOk(r.previousKind) && codeOk(r.destination) &&
                   codeOk(r.previousDestination) && r.facility <= DEST_FACILITY_LAST && placeOk(r.travelOrigin) &&
                   placeOk(r.travelDestination) && r.travelMode <= 2
               ? 1
               : 0;
}

CSceneNavigator::~CSceneNavigator() { ReleaseSurfaces(); }

void CSceneNavigator::Reset() {
    sceneKind = SCENE_PLACE_VIEW;
    nextKind = previousKind = SCENE_NONE;
    destination = previousDestination = DEST_NONE;
    mapPosition = MAP_POINT_NONE;
    targetPlace = -1;
    targetMode = 4;
    // Matches no real place, so the first DrawPlaceBackdrop after a reset draws the picture
    // afresh.
    cachedPlace = kPlaceNone;
    cachedPictureIndex = 50;
    controlsShown = 0;
    controlsEnabled = 1;
    personListValue = 0;
    travelOrigin = travelDestination = kPlaceNone;
    travelMode = 0;
    markedCell = MAP_POINT_NONE;
    transitionFlag = 1;
    arrivalFlag = 1;
}

// Kinds, codes and the facility are narrowed to 8 bits and the travel places to 16, so a new
// value, a none value included, has to fit those widths to come back unchanged.
NavigatorSaveRecord CSceneNavigator::SavedRecord() const {
    NavigatorSaveRecord r{};
    r.kind = static_cast<uint8_t>(sceneKind);
    r.nextKind = static_cast<uint8_t>(nextKind);
    r.previousKind = static_cast<uint8_t>(previousKind);
    r.destination = static_cast<uint8_t>(destination);
    r.previousDestination = static_cast<uint8_t>(previousDestination);
    r.mapX = mapPosition.x;
    r.mapY = mapPosition.y;
    r.facility = static_cast<uint8_t>(facility);
    r.travelOrigin = static_cast<uint16_t>(travelOrigin);
    r.travelDestination = static_cast<uint16_t>(travelDestination);
    r.travelMode = static_cast<uint8_t>(travelMode);
    return r;
}

void CSceneNavigator::TakeRecord(const NavigatorSaveRecord& r) {
    sceneKind = r.kind;
    nextKind = r.nextKind;
    previousKind = r.previousKind;
    destination = r.destination;
    previousDestination = r.previousDestination;
    mapPosition = {r.mapX, r.mapY};
    facility = r.facility;
    travelOrigin = r.travelOrigin;
    travelDestination = r.travelDestination;
    travelMode = r.travelMode;
}

int CSceneNavigator::Save(CSaveFile* file) const {
    if (!file) return 0;
    const NavigatorSaveRecord r = SavedRecord();
    return file->bWrite(&r, sizeof r);
}

int CSceneNavigator::Load(CSaveFile* file) {
    // Comes first so that a missing file, a failed read or a refused record leaves the defaults
    // instead of half a record. It also gives the fields outside the record, such as targetPlace
    // and targetMode, a known start.
    Reset();
    NavigatorSaveRecord r{};
    if (!file || !file->bRead(&r, sizeof r) || !bIsNavigatorRecordSound(r)) return 0;
    TakeRecord(r);
    return 1;
}

void CSceneNavigator::CreateSurfaces() {
    // The one pointer answers for both surfaces, which are created and released together.
    if (m_backdrop) return;
    m_backdrop = new CSurface;
    m_backdrop->bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0);
    m_cachedPicture = new CSurface;
    m_cachedPicture->bCreate(kFormat555, CSize{800, 600}, nullptr, nullptr, 0, nullptr, 0);
}

void CSceneNavigator::ReleaseSurfaces() {
    // Goes through the addresses of the members so that both end up null; a second call then does
    // nothing, and CreateSurfaces can build them again.
    for (CSurface** s : {&m_backdrop, &m_cachedPicture}) {
        if (!*s) continue;
        (*s)->Free();
        delete *s;
        *s = nullptr;
    }
}

// ------------------------------------------------------------ going places

bool CSceneNavigator::bJumpPending() const { return g_Shell.nGetRequestCode() == REQUEST_SCENE_JUMP; }

// While a scene jump is requested, nextKind stays as it is. The GoTo methods still change
// destination and the shell's code in that case.
void CSceneNavigator::SetNextKind(uint32_t kind) {
    if (!bJumpPending()) nextKind = kind;
}

// The three special codes are tested before the facility range, so the order matters should their
// numbers ever fall inside it. A code that fits nothing sets SCENE_NONE, for which RunScene makes
// no scene.
void CSceneNavigator::GoTo(uint32_t code) {
    if (code == DEST_PLACE_VIEW) {
        const int place = static_cast<int>(g_Shell.nGetStoredPlace());
        if (place < kPlaceBound) GoToPlace(place);
    } else if (code == DEST_WORLD_MAP_CODE) {
        GoToWorldMap();
    } else if (code == DEST_ROUTE_TRAVEL) {
        GoToTravelScene();
    } else if (code <= DEST_FACILITY_LAST) {
        GoToFacility(code);
    } else {
        SetNextKind(SCENE_NONE);
    }
}

void CSceneNavigator::GoToPlace(int place) {
    if (!IsPlace(place)) return;
    // Saved before the overwrite, since RunScene goes back to it when no scene can be made for the
    // new choice.
    previousDestination = destination;
    destination = DEST_PLACE_VIEW;
    SetNextKind(SCENE_PLACE_VIEW);
    g_Shell.SetCurrentPlace(place);
    g_Shell.SetDestinationCode(DEST_PLACE_VIEW);
    // Places of province 9 and above are kept out of the recent list.
    if (GetPlaceById(place).GetProvince() < 9) g_Shell.AddRecentPlace(static_cast<uint32_t>(place));
}

void CSceneNavigator::GoToWorldMap() {
    // Must be read before SetNextKind overwrites it. When the map was already the next kind, the
    // position on it is kept instead of jumping back to the stored place.
    const bool alreadyMap = nextKind == SCENE_WORLD_MAP;
    SetNextKind(SCENE_WORLD_MAP);
    int start;
    bool takePosition;
    if (travelMode == 2) {
        start = TravelStandIn(travelDestination);
        takePosition = true;
    } else {
        start = static_cast<int>(g_Shell.nGetStoredPlace());
        takePosition = !alreadyMap;
    }
    if (!IsPlace(start)) return;
    previousDestination = destination;
    destination = DEST_WORLD_MAP_CODE;
    if (takePosition) mapPosition = GetPlaceMapPoint(start);
    g_Shell.SetDestinationCode(DEST_WORLD_MAP_CODE);
    if (travelMode == 2) {
        targetMode = 1;
        targetPlace = travelOrigin;
    }
}

void CSceneNavigator::GoToTravelScene() {
    SetNextKind(SCENE_ROUTE_TRAVEL);
    previousDestination = destination;
    destination = DEST_ROUTE_TRAVEL;
    // Mode 1 starts at a fixed point and heads for the destination; any other mode starts at the
    // destination's own map point. GetTravelTarget is the mirror of this, so the points {22, 5}
    // and {21, 9} must stay the same in both.
    if (travelMode == 1) {
        if (travelDestination == 242) mapPosition = {22, 5};
        else if (travelDestination >= 243 && travelDestination <= 245) mapPosition = {21, 9};
    } else {
        mapPosition = GetPlaceMapPoint(travelDestination);
    }
    targetMode = 2;
    g_Shell.SetDestinationCode(DEST_ROUTE_TRAVEL);
}

uint32_t CSceneNavigator::GoToFacility(uint32_t id) {
    // Choosing the current destination again changes nothing, so previousDestination still names
    // what came before it. The id is returned either way, so the result does not tell whether the
    // choice was taken.
    if (id > DEST_FACILITY_LAST || id == destination) return id;
    previousDestination = destination;
    destination = id;
    SetNextKind(SCENE_FACILITY);
    facility = id;
    g_Shell.SetDestinationCode(id);
    return id;
}

void CSceneNavigator::RequestWorldMapTo(int place, int flag) {
    g_Shell.RequestSceneJump(DEST_WORLD_MAP_CODE);
    // A flag of 0 gives targetMode 1, any other value 2.
    targetMode = 1 + (flag != 0 ? 1 : 0);
    targetPlace = place;
}

void CSceneNavigator::StartTravelByMap(int place) {
    travelOrigin = g_Shell.GetCurrentPlace();
    travelDestination = place;
    travelMode = 1;
    g_Shell.RequestSceneJump(DEST_WORLD_MAP_CODE);
    const int standIn = TravelStandIn(place);
    targetPlace = standIn != kPlaceNone ? standIn : place;
    targetMode = 1;
}

void CSceneNavigator::StartTravelScene() {
    // Only the mode changes here; travelOrigin and travelDestination must already be set, as
    // GoToWorldMap later reads both for mode 2. For destination 242 the target is 155.
    travelMode = 2;
    g_Shell.RequestSceneJump(DEST_ROUTE_TRAVEL);
    targetPlace = TravelStandIn(travelDestination);
    targetMode = 1;
}

// ---------------------------------------------------------- the game loop

CSceneBase* CSceneNavigator::CreateFacilityScene() {
    // Null for a facility out of range or without a real stored place; RunScene then takes its
    // path for having nothing to run.
    if (facility > DEST_FACILITY_LAST) return nullptr;
    const int place = static_cast<int>(g_Shell.nGetStoredPlace());
    if (!IsPlace(place)) return nullptr;
    return CreateSceneForPlaceKind(GetPlaceById(place), facility);
}

void CSceneNavigator::RunScene(uint32_t runMode) {
    CSceneBase* scene = nullptr;
    switch (sceneKind) {
    case SCENE_PLACE_VIEW: {
        const int place = static_cast<int>(g_Shell.nGetStoredPlace());
        if (IsPlace(place)) scene = new CPlaceView(place);
        break;
    }
    case SCENE_WORLD_MAP: scene = new CWorldMapScene; break;
    case SCENE_ROUTE_TRAVEL: scene = new CRouteTravelScene; break;
    case SCENE_FACILITY: scene = CreateFacilityScene(); break;
    default: break;
    }
    if (!scene) {
        // Nothing to run: the loop must not pass again and again with nothing
        // on the screen and nobody pumping messages. Without a new choice the
        // player stays where he was (the previous kind, or else the place view
        // of where he stands); with nowhere to stand the game goes back to the
        // title.
        nextKind = SCENE_NONE;
        // The upper limit on previousKind keeps SCENE_NONE from being chosen. Afterwards both
        // kinds are equal, so a repeated call with neither changed goes on to the place view or
        // the title below instead of trying the same step again. For example, a facility that
        // cannot be made after the place view falls back to the place view.
        if (sceneKind != previousKind && previousKind <= SCENE_FACILITY) {
            sceneKind = previousKind;
            destination = previousDestination;
            // The shell keeps its own copy of the code, which StatusPanelParts is given, so it has
            // to follow destination.
            g_Shell.SetDestinationCode(destination);
            return;
        }
        const int place = static_cast<int>(g_Shell.nGetStoredPlace());
        std::fprintf(stderr, "scene navigator: no scene of kind %u (facility %u) twice; %s\n", sceneKind, facility,
                     IsPlace(place) ? "back to the place view" : "no place to stand in");
        if (IsPlace(place)) {
            sceneKind = SCENE_PLACE_VIEW;
            destination = DEST_PLACE_VIEW;
            g_Shell.SetDestinationCode(DEST_PLACE_VIEW);
        } else {
            sceneKind = SCENE_NONE;
            g_Shell.RequestLeave(0);
        }
        return;
    }
    // Set before the run so that the forwards and BeginScene's control calls reach this scene.
    m_scene = scene;
    ++m_scenesRun;
    CSceneBase::RunVirtual(scene, runMode);
    // Cleared before the delete, so that a forward made during destruction does not reach a dying
    // scene.
    m_scene = nullptr;
    delete scene;
}

void CSceneNavigator::AdvanceKind() {
    // Updated even when the kind stays the same; TransitionFor then sees two equal kinds and plays
    // nothing. nextKind is not cleared, so without a new choice the same kind runs again.
    previousKind = sceneKind;
    if (sceneKind != nextKind) sceneKind = nextKind;
}

// ---------------------------------------------------------------- forwards

void CSceneNavigator::SceneShowMarkers(int flag) {
    if (m_scene) m_scene->ShowMarkers(flag);
}
void CSceneNavigator::SceneScriptCommand(int n) {
    // Noted even when no scene is running to receive the command.
    m_lastScriptCommand = n;
    if (m_scene) m_scene->OnScriptCommand(n);
}
void CSceneNavigator::SceneRefresh() {
    ++m_refreshes;
    if (m_scene) m_scene->RefreshScene();
}
void CSceneNavigator::SceneOptionsChanged() {
    if (m_scene) m_scene->OnOptionsChanged();
}
void CSceneNavigator::SceneRedrawPlaceIcons(int value) {
    if (m_scene) m_scene->RedrawPlaceIcons(value);
}
void CSceneNavigator::SceneRemovePerson(int person) {
    if (m_scene) m_scene->RemovePerson(person);
}
void CSceneNavigator::SceneSetPersonList(uint32_t value) {
    // Kept here as well, so the value outlives the scene and is not lost when none is running.
    personListValue = value;
    if (m_scene) m_scene->SetPersonList(value);
}

// ---------------------------------------------------------------- controls

void CSceneNavigator::ShowSceneControls(uint32_t flag) {
    // During a full-screen activity the remembered flag and the status panel stay as they were,
    // but the scene is still told. A flag of 0 does not switch the panel off here.
    if (!IsFullScreenActivity(g_Shell.nGetDestinationCode())) {
        controlsShown = flag;
        if (flag) SetStatusPanelActive(1);
    }
    if (m_scene) m_scene->ShowControls(static_cast<int>(flag));
}

void CSceneNavigator::EnableSceneControls(int flag) {
    CUpdateScope update;
    controlsEnabled = flag ? 1 : 0;
    if (m_scene) m_scene->EnableControls(flag);
}

void CSceneNavigator::PushControlsHidden(int hide) {
    // The state is taken only at the outermost level; an inner call would otherwise record the
    // already hidden state and the last one would restore that.
    if (hideNesting == 0) {
        hiddenPanelActive = IsStatusPanelActive();
        hiddenControlsShown = controlsShown;
    }
    if (hide) {
        // Calls nest: hide, hide, show, show takes the count through 1, 2, 1, 0, and only the
        // first and the last change the screen.
        if (++hideNesting != 1) return;
        CUpdateScope update;
        SetStatusPanelActive(0);
        if (m_scene) m_scene->ShowControls(0);
        return;
    }
    // A show without a matching hide is ignored, so the count cannot drop below 0.
    if (hideNesting == 0 || --hideNesting != 0) return;
    CUpdateScope update;
    if (hiddenPanelActive) SetStatusPanelActive(1);
    if (!IsFullScreenActivity(g_Shell.nGetDestinationCode())) {
        // The value from before the hiding replaces whatever ShowSceneControls stored in the
        // meantime.
        controlsShown = hiddenControlsShown;
        if (controlsShown) SetStatusPanelActive(1);
    }
    if (m_scene && hiddenControlsShown) m_scene->ShowControls(1);
}

// ---------------------------------------------------------------- backdrop

void CSceneNavigator::DrawFacilityBackdrop(uint32_t id, int place, int person) {
    if (m_backdrop) DrawFacilityPicture(m_backdrop, id, place, person, 128);
}

void CSceneNavigator::DrawPictureBackdrop(uint32_t value, uint32_t pictureId) {
    if (m_backdrop) DrawCentredImage(m_backdrop, value, pictureId, 128);
}

void CSceneNavigator::DrawPlaceBackdrop(int place) {
    if (!m_backdrop || !IsPlace(place)) return;
    // A match needs the place, its picture index and its scale class together, so a place whose
    // picture or class has changed is drawn again.
    if (bIsBackdropOfPlace(place)) {
        m_backdrop->Blit(m_cachedPicture, nullptr, nullptr, 255);
        return;
    }
    cachedPlace = place;
    cachedPictureIndex = GetPlaceImageIndex(place);
    cachedScaleClass = GetPlaceById(place).GetScaleClass();
    DrawPlaceImage(m_backdrop, place);
    // A separate copy is needed because the facility, picture and screen backdrops draw over
    // m_backdrop.
    m_cachedPicture->Blit(m_backdrop, nullptr, nullptr, 255);
}

// Tells whether the cached copy is this place's current picture, not whether m_backdrop shows it
// at the moment.
int CSceneNavigator::bIsBackdropOfPlace(int place) const {
    return IsPlace(place) && cachedPlace == place && cachedPictureIndex == GetPlaceImageIndex(place) &&
                   cachedScaleClass == GetPlaceById(place).GetScaleClass()
               ? 1
               : 0;
}

void CSceneNavigator::CopyScreenToBackdrop(uint8_t dim) {
    if (m_backdrop) CopyScreenPage(m_backdrop, -1, dim);
}

// --------------------------------------------------------------- positions

void CSceneNavigator::GetMapPosition(MapPoint& out) const {
    const int here = g_Shell.GetCurrentPlace();
    // By this stage of a journey GoToTravelScene may have put a fixed point such as {22, 5} into
    // mapPosition, so the answer is the place the journey began from.
    if (travelMode == 1 && IsPlace(here) && GetPlaceById(here).GetProvince() >= 9) {
        out = GetPlaceMapPoint(travelOrigin);
        return;
    }
    out = mapPosition;
}

void CSceneNavigator::GetTravelTarget(MapPoint& out) const {
    // The other end from the one GoToTravelScene starts at: mode 1 aims at the destination's map
    // point, other modes at the fixed point.
    if (travelMode == 1) out = GetPlaceMapPoint(travelDestination);
    else out = travelDestination == 242 ? MapPoint{22, 5} : MapPoint{21, 9};
}

std::string CSceneNavigator::GetLocationName() const {
    if (sceneKind == SCENE_PLACE_VIEW || sceneKind == SCENE_FACILITY) {
        const int place = static_cast<int>(g_Shell.nGetStoredPlace());
        return IsPlace(place) ? GetPlaceById(place).GetName() : std::string();
    }
    if (sceneKind == SCENE_WORLD_MAP || sceneKind == SCENE_ROUTE_TRAVEL) {
        // mapPosition is used with both grids, so the grid has to follow the kind of scene or the
        // country would be looked up on the wrong map.
        const CMapGrid& grid = sceneKind == SCENE_WORLD_MAP ? static_cast<const CMapGrid&>(g_LandMap)
                                                            : static_cast<const CMapGrid&>(g_SubLandMap);
        const CountryRecord* country = GetCountryRecord(grid.GetCountryIdAtPoint(mapPosition));
        // A point without a country record is named as open sea rather than left empty.
        if (!country) return Big5("海上");
        return GetCountryNameText(country);
    }
    return std::string();
}

// There is no separate flag: a mark exists when its cell lies on g_LandMap, so removing it means
// storing a point outside that map.
int CSceneNavigator::bHasMarkedCell() const { return g_LandMap.IsInside(markedCell.x, markedCell.y); }
