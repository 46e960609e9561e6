// The place map dialog: the whole world map, larger than the screen and
// scrolled by pressing against the screen's edges, with one marker per
// listed place, a mini-map with the visible area, the filter toggles of the
// four place kinds and the command buttons at the lower right. Whoever asks
// the player for a place, or shows him a set of places, opens it.
#pragma once

#include "engine/controls.h"
#include "info/picture_cache.h"
#include "world/land_map.h"

#include <array>
#include <cstdint>

class CPictureWindow;
class CSpriteButton;
class CSpriteWindow;
class CSurface;
class CTextButton;

enum PlaceMapCommand : uint32_t {
    kPlaceMapCommand = 274,
    kPlaceMapFilterPlate = 275,
    kPlaceMapMiniMap = 276,
    kPlaceMapToggle = 277,  // 277..280: castles, towns, mountain forts, sea forts
    kPlaceMapFactions = 281,
    kPlaceMapPlaces = 282,
    kPlaceMapDecide = 283,
    kPlaceMapClose = 284,
};

constexpr uint32_t kPlaceMapBlinkSheet = 0x10050000, kPlaceMapPositionSheet = 0x10050001;
constexpr uint32_t kPlaceMapToggleSkin = 0x10060000, kPlaceMapFilterPicture = 0x10060001;
constexpr uint32_t kPlaceMapMiniPicture = 0x10060002, kPlaceMapViewFrame = 0x10060003;
// Bits 12..15 of the protagonist's status word: a place kind hidden on the map.
constexpr int kMapFilterFirstBit = 12;

// The cursor kind of a mouse position in a client area: 1 inside, the
// scroll arrows 4..11 in the 64-pixel bands at the edges (0 when the
// cursor stays as it is).
uint32_t PlaceMapCursorAt(const CPoint& mouse, const CSize& client, uint32_t current);
// The step (in 16-pixel units) of a scroll arrow; {0, 0} for other kinds.
CPoint PlaceMapScrollStep(uint32_t cursorKind);

// The mini-map plate: the hand cursor while the mouse is over it.
class CPlaceMiniMap : public CPicturePlate {
public:
    int OnMouseEnter(UiEventRecord& ev) override;
    int OnMouseLeave(UiEventRecord& ev) override;

private:
    bool m_pushed = false;
};

class CPlaceListDialog : public CContainer, public CPictureCache {
public:
    CPlaceListDialog();
    ~CPlaceListDialog() override;

    void OnTimer() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Setup(MapPoint start, int kind, uint32_t count, const int32_t* ids, const int32_t* persons,
               uint32_t extraCount, const int32_t* extraIds, uint32_t style);
    void SetLists(uint32_t count, const int32_t* ids, const int32_t* persons, uint32_t extraCount,
                  const int32_t* extraIds, int attach);
    void CentreOn(MapPoint cell);
    // Moves the view by (sx, sy) 16-pixel steps, kept inside the map.
    void Scroll(int sx, int sy, int wait);
    void ApplyFilter();
    // The place of list entry i (main list first), 275 outside them.
    int PlaceOf(uint32_t i) const;

    uint32_t count = 0;
    const int32_t* ids = nullptr;
    const int32_t* persons = nullptr;
    uint32_t extraCount = 0;
    const int32_t* extraIds = nullptr;
    uint32_t markersActive = 1;
    std::array<CPlaceMarkerButton*, 274> markers{};
    CPicturePlate* filterPlate = nullptr;
    CPlaceMiniMap* miniMap = nullptr;
    CPictureWindow* viewFrame = nullptr;
    CPictureWindow* routeOverlay = nullptr;  // kind 7: the route to the hovered place
    uint32_t animationTimerId = 0;           // steps both blinking marks every 100 ms
    CSurface* positionSheet = nullptr;       // 32 x 32 frames
    CSpriteWindow* positionMark = nullptr;   // the start point on the map
    CSurface* blinkSheet = nullptr;          // 24 x 24 frames
    CSpriteWindow* miniMark = nullptr;       // the start point on the mini-map
    std::array<CSpriteButton*, 4> toggles{};
    // Whether the toggle of a place kind is checked (its kind shown).
    bool bToggleChecked(int i) const;
    std::array<CTextButton*, 4> buttons{};
    CPlaceTooltip* tooltip = nullptr;
    uint32_t tooltipsEnabled = 1;

private:
    void BuildMarkers();
    void OnMarkerHover(UiEventRecord& ev);
    void DrawRouteTo(int place);
    void ClearRoute();
    void DeleteMarkers();
    // A looping mark of `sheet`'s frames at `at`, stepped by the animation timer.
    CSpriteWindow* AddBlinkingMark(CSurface*& sheet, uint32_t imageId, int frame, CPoint at, uint32_t z, CNode* parent);
    void MoveFixedParts(int dx, int dy);
    void PlaceViewFrame();
    bool m_built = false;
    bool m_layerPushed = false;
    uint32_t m_cursorPushed = 0;
};

// The dialog at the default start point; ids[result] for a marker chosen,
// 275 otherwise.
int nChoosePlace(int kind, uint32_t count, const int32_t* ids, const int32_t* persons, uint32_t extraCount,
                 const int32_t* extraIds, uint32_t style);
// The same dialog with its start point (and reference position) at `start`.
int nChoosePlaceAt(MapPoint start, int kind, uint32_t count, const int32_t* ids, const int32_t* persons,
                   uint32_t extraCount, const int32_t* extraIds, uint32_t style);
// Every existing place, kind 0; the place chosen, 275 otherwise.
int ShowPlaceMap();
void ShowPlaceList(const uint32_t* ids, int count, uint32_t style);
// The existing castles, kind 4.
void ShowCastleList();
// The existing places of the place's kind, centred on it, kind 5.
void ShowPlacesOfKind(int place);
// Every existing place, each choice or cancel confirmed in the talk window;
// the place, or 275.
int nChoosePlaceConfirmed();
// The start point when none is given: where the protagonist stands.
MapPoint GetPlaceMapStart();
