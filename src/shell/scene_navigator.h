// The scene navigator: which scene the game loop runs next. Scenes never call
// each other: a scene names where the player goes (GoTo and its relatives),
// ends its own loop, and the next pass of the game loop makes the scene of
// that destination. The navigator keeps the backdrop surface scenes draw on,
// forwards a few calls to the running scene, keeps the travel state between
// the world map and the route travel, and saves 15 bytes in every save game.
#pragma once

#include "world/land_map.h"

#include <cstdint>
#include <string>

class CSaveFile;
class CSceneBase;
class CSurface;

// Scene kinds: 0 place view, 1 world map, 2 route travel, 3 facility scene,
// 5 none.
enum SceneKind : uint32_t {
    SCENE_PLACE_VIEW = 0,
    SCENE_WORLD_MAP = 1,
    SCENE_ROUTE_TRAVEL = 2,
    SCENE_FACILITY = 3,
    SCENE_NONE = 5,
};

// Destination codes: 0..38 facilities, then these.
enum DestinationCode : uint32_t {
    DEST_FACILITY_LAST = 38,
    DEST_PLACE_VIEW = 39,
    DEST_WORLD_MAP_CODE = 40,
    DEST_ROUTE_TRAVEL = 41,
    DEST_GAMBLING = 42,
    DEST_MELEE = 43,
    DEST_BATTLE = 45,
    DEST_NONE = 47,
};

// The navigator's part of a save game.
#pragma pack(push, 1)
struct NavigatorSaveRecord {
    uint8_t kind;
    uint8_t nextKind;
    uint8_t previousKind;
    uint8_t destination;
    uint8_t previousDestination;
    uint16_t mapX, mapY;
    uint8_t facility;
    uint16_t travelOrigin;
    uint16_t travelDestination;
    uint8_t travelMode;
};
#pragma pack(pop)
static_assert(sizeof(NavigatorSaveRecord) == 15, "the navigator's block of a save game is 15 bytes");

// 1 when the navigator's saved values are ones the game can run from: kinds
// 0..3 or 5, destination codes up to 41 or 47, a facility up to 38, travel
// places up to 275 and a travel mode up to 2.
int bIsNavigatorRecordSound(const NavigatorSaveRecord& r);

class CSceneNavigator {
public:
    CSceneNavigator() { Reset(); }
    virtual ~CSceneNavigator();

    // Kind 0, no next or previous kind, no destination, no map position or
    // target, no cached place picture, no travel, no marked cell, both flags
    // set. The facility of the facility scene keeps its value.
    void Reset();
    int Save(CSaveFile* file) const;
    // Resets, then reads the 15 bytes; 0 (reset state) when they cannot be
    // read or are not sound.
    int Load(CSaveFile* file);
    NavigatorSaveRecord SavedRecord() const;
    void TakeRecord(const NavigatorSaveRecord& r);

    // Creates the backdrop and the cached-picture surfaces (800 x 600 RGB555).
    void CreateSurfaces();
    // Frees them; safe when never created.
    void ReleaseSurfaces();
    bool HasSurfaces() const { return m_backdrop != nullptr; }
    CSurface* Backdrop() const { return m_backdrop; }

    // ---- going somewhere
    void GoTo(uint32_t code);
    void GoToPlace(int place);
    void GoToWorldMap();
    void GoToTravelScene();
    uint32_t GoToFacility(uint32_t facility);
    void SetNextKind(uint32_t kind);
    void RequestWorldMapTo(int place, int flag);
    void StartTravelByMap(int place);
    void StartTravelScene();

    // ---- the game loop's side
    void RunScene(uint32_t runMode);
    void AdvanceKind();
    // The scene of the facility of the facility scene for the current place,
    // or null.
    CSceneBase* CreateFacilityScene();
    CSceneBase* CurrentScene() const { return m_scene; }
    // Scenes run so far (a pass that made no scene does not count).
    uint32_t nGetScenesRun() const { return m_scenesRun; }

    // ---- calls forwarded to the running scene
    void SceneShowMarkers(int flag);
    // A numbered command of the scripts for the running scene; the last one
    // sent is kept for tests (-1 none).
    void SceneScriptCommand(int n);
    int nGetLastScriptCommand() const { return m_lastScriptCommand; }
    // Redraws the running scene after the world changed; counted for tests.
    void SceneRefresh();
    uint32_t nGetRefreshCount() const { return m_refreshes; }
    void SceneOptionsChanged();
    void SceneRedrawPlaceIcons(int value);
    void SceneRemovePerson(int person);
    void SceneSetPersonList(uint32_t value);
    void SetScenePersonListFlag(uint32_t value) { personListValue = value; }

    // ---- controls and status panel
    void ShowSceneControls(uint32_t flag);
    void EnableSceneControls(int flag);
    void PushControlsHidden(int hide);

    // ---- backdrop drawing
    void DrawFacilityBackdrop(uint32_t facility, int place, int person);
    void DrawPictureBackdrop(uint32_t value, uint32_t pictureId);
    void DrawPlaceBackdrop(int place);
    int bIsBackdropOfPlace(int place) const;
    void CopyScreenToBackdrop(uint8_t dim);

    // ---- positions
    void GetMapPosition(MapPoint& out) const;
    void SetMapPosition(MapPoint p) { mapPosition = p; }
    void GetTravelTarget(MapPoint& out) const;
    std::string GetLocationName() const;
    void SetMarkedCell(uint32_t packed) { markedCell = MapPoint::FromPacked(packed); }
    void ClearMarkedCell() { markedCell = MAP_POINT_NONE; }
    int bHasMarkedCell() const;

    // Fields, in the navigator's order.
    uint32_t sceneKind = SCENE_PLACE_VIEW;
    uint32_t nextKind = SCENE_NONE;
    uint32_t previousKind = SCENE_NONE;
    uint32_t destination = DEST_NONE;
    uint32_t previousDestination = DEST_NONE;
    MapPoint mapPosition = MAP_POINT_NONE;
    uint32_t facility = 0;
    uint32_t controlsShown = 0;
    uint32_t controlsEnabled = 1;  // as last set through EnableSceneControls
    uint32_t personListValue = 0;
    int32_t targetPlace = -1;
    uint32_t targetMode = 4;
    int32_t cachedPlace = 275;
    int32_t cachedPictureIndex = 50;
    int32_t cachedScaleClass = 0;
    int32_t travelOrigin = 275;
    int32_t travelDestination = 275;
    uint32_t travelMode = 0;
    uint32_t hideNesting = 0;
    uint32_t hiddenPanelActive = 0;
    uint32_t hiddenControlsShown = 0;
    MapPoint markedCell = MAP_POINT_NONE;
    uint32_t transitionFlag = 1;
    uint32_t arrivalFlag = 1;

private:
    bool bJumpPending() const;

    CSceneBase* m_scene = nullptr;
    uint32_t m_refreshes = 0;
    int m_lastScriptCommand = -1;
    uint32_t m_scenesRun = 0;
    CSurface* m_backdrop = nullptr;
    CSurface* m_cachedPicture = nullptr;
};

extern CSceneNavigator g_Navigator;
