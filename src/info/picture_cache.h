// Places as markers on the maps of the information screens: the cache of
// faction emblems, town pictures and relation markers a screen loads once,
// the marker button (a relation marker with the owner's emblem on it), a
// plain picture plate, and the tooltip of a place.
#pragma once

#include "engine/controls.h"
#include "ui/frame_box.h"
#include "ui/sprite_button.h"

#include <cstdint>
#include <string>

class CSurface;

constexpr uint32_t kForceEmblemFirstImage = 16797696;
constexpr uint32_t kRelationMarkerFirstImage = 16797896;
constexpr uint32_t kWaterBandEmblemFirstImage = 16797902;
constexpr uint32_t kTownEmblemImage = 16797922;
constexpr uint32_t kMountainBandEmblemFirstImage = 16797923;
constexpr uint32_t kTradeTownEmblemImage = 16797943;
constexpr uint32_t kBranchTownEmblemImage = 16797944;
constexpr int kPictureCacheTradeMode = 10;

// Relation markers of places.
enum PlaceMarkerKind : int {
    MARKER_OWN_RESIDENT_PROTAGONIST = 0,
    MARKER_OWN_ABSENT_HOLDER = 1,
    MARKER_OWN_RESIDENT_HOLDER = 2,
    MARKER_BOUND = 3,
    MARKER_NEUTRAL = 4,
    MARKER_HOSTILE = 5,
    MARKER_NONE = -1,
};

// Fills an empty slot with a new surface holding the image (keyed on index
// 0 when asked); returns the slot's surface.
CSurface* LoadCachedPicture(CSurface*& slot, uint32_t id, bool keyed);

class CPictureCache {
public:
    CPictureCache() = default;
    virtual ~CPictureCache();
    CPictureCache(const CPictureCache&) = delete;
    CPictureCache& operator=(const CPictureCache&) = delete;

    // Frees and empties every slot.
    void Clear();
    CSurface* GetRelationMarker(int kind);
    // The emblem of a force or band by its emblem index; null for other
    // kinds and for an emblem index outside its table.
    CSurface* GetFactionEmblem(int faction);
    CSurface* GetPlaceMarker(int place);
    CSurface* GetPlaceEmblem(int place);
    // Which relation marker a place shows (MARKER_NONE: none).
    int GetPlaceMarkerKind(int place) const;

    int32_t mode = 0;
    CSurface* forceEmblems[200] = {};
    CSurface* mountainBandEmblems[20] = {};
    CSurface* waterBandEmblems[20] = {};
    CSurface* townEmblem = nullptr;
    CSurface* branchTownEmblem = nullptr;
    CSurface* relationMarkers[6] = {};
};

// A square button showing a relation marker with an emblem centred on it.
class CPlaceMarkerButton : public CSpriteButton {
public:
    ~CPlaceMarkerButton() override;
    int OnMouseEnter(UiEventRecord& ev) override;
    void UpdateFace(int pressed) override;

    void Create(uint32_t id, uint32_t z, CNode* parent, const CRect& rect);
    void SetPictures(CSurface* emblemPicture, CSurface* markerPicture);
    void DrawFace(int pressed);

    CSurface* emblem = nullptr;  // borrowed from a picture cache
    CSurface* marker = nullptr;  // borrowed
    CSurface* face = nullptr;    // owned

private:
    // Composes face `state` (marker part and emblem) and shows it.
    void Compose(int state);
};

// A control that shows one picture, or a private copy of it to print on.
class CPicturePlate : public CControl {
public:
    ~CPicturePlate() override;
    void Create(uint32_t id, uint32_t z, const CRect& rect, CNode* parent, uint32_t imageId, int copy);

    CSurface* picture = nullptr;
};

// The tooltip of a place: its name, owner, holder and commandery, with the
// owner's emblem; a town's market facts.
class CPlaceTooltip : public CFrameBox {
public:
    void DrawText(CTextPrinter& printer) override;
    void DrawContent(CTextPrinter& printer) override;  // the emblem

    void ShowPlace(const CRect& anchor, int place, CPictureCache& cache);
    void ShowPlacePerson(const CRect& anchor, int place, int person);

    int32_t emblemX = 0, emblemY = 0;
    CSurface* emblemPicture = nullptr;
    int32_t placeId = 275;

private:
    std::string m_textStore;
};

// The text of a castle's or fort's tooltip (Big5).
std::string PlaceTooltipText(int place);
// A town's name line with "(本店)" or "(分店)" for the protagonist's house.
std::string TownTooltipName(int town);
