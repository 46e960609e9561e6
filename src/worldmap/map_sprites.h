// What moves on the world map and in the route travel: the sprite sheets of
// the protagonist, the travellers and the armies and the rules that choose
// them, the placing of a sprite on its 32-pixel cell, the siege pictures made
// from the war records, the drifting clouds and seasonal animals, and the
// tooltips over places, armies and travellers.
#pragma once

#include "engine/geometry.h"
#include "info/picture_cache.h"
#include "ui/frame_box.h"
#include "ui/sprite_window.h"
#include "world/land_map.h"

#include <cstdint>
#include <string>

class CArmy;
class CMapMover;
class CNode;
class CSurface;
class CTraveller;

constexpr int kMapSpriteSheets = 106;
constexpr int kMapSpriteComposites = 100;
constexpr int kMapCreatureStates = 9;
constexpr uint32_t kMapSpriteFirstImage = 0x1006001A;
constexpr uint32_t kMapLandBattleImage = 0x10050025;
constexpr uint32_t kMapSeaBattleImage = 0x10050026;
constexpr uint32_t kMapSoldierImage = 0x20000ABE;
constexpr uint32_t kMapCreatureFirstImage = 0x1007003;
constexpr uint32_t kMapCloudFirstImage = 0x1007000;
// A sheet index that stands for the siege picture made for an army.
constexpr int kMapSiegeSprite = 200;

// The image of sprite sheet n.
uint32_t MapSpriteImageId(int index);

class CMapSpriteCache {
public:
    CMapSpriteCache() = default;
    ~CMapSpriteCache();
    CMapSpriteCache(const CMapSpriteCache&) = delete;
    CMapSpriteCache& operator=(const CMapSpriteCache&) = delete;

    // Sheet base + offset, loaded on first use; null for 106 or more or a
    // missing picture.
    CSurface* GetSprite(int base, int offset);
    void AddComposite(CSurface* surface);
    // Frees and clears every entry that is the surface.
    void RemoveComposite(CSurface* surface);
    int bIsComposite(const CSurface* surface) const;
    int bLoadCreaturePictures();

    CSurface* composites[kMapSpriteComposites] = {};
    CSurface* creatures[kMapCreatureStates] = {};
    CSurface* sprites[kMapSpriteSheets] = {};
};

// The relation of an army's owner to the protagonist: 0 own or related, 1
// neutral, 2 unfriendly.
int MapArmyRelation(int ownerFaction);

// The sheet index for the thing shown (-1 none; kMapSiegeSprite the siege
// picture), with whether the timer animates it and its frame count.
int ProtagonistSpriteIndex(const CMapMover& walker, int meditating, int gathering, int& animated, int& frames);
int TravellerSpriteIndex(CTraveller& traveller, int& animated, int& frames);
int ArmySpriteIndex(CArmy& army, int& animated, int& frames, int& battle);

CSurface* ChooseProtagonistSprite(CMapSpriteCache& cache, const CMapMover& walker, int& animated, int& frames,
                                  int meditating, int gathering);
CSurface* ChooseTravellerSprite(CMapSpriteCache& cache, CTraveller& traveller, int& animated, int& frames);
CSurface* ChooseArmySprite(CMapSpriteCache& cache, CArmy& army, int& animated, int& frames, int& battle);

// The eleven figure rows of an army's siege picture (8: none), by the sides
// of its war record.
void SiegeFigureRows(int army, int rows[11]);
// The 1152 x 127 siege picture of an army (8 frames of 144), owned by the
// caller; null without a war record.
CSurface* BuildSiegeComposite(int army);

// Keeps the sprite window of a slot in step with a sheet (null removes it).
void SetSpriteSlot(CSpriteWindow*& slot, CSurface* sheet, int animated, int frames, int zOffset, uint32_t z,
                   uint32_t timerId, CNode* parent);
// The point of a sprite of this size that stands on its cell.
CPoint MapSpriteAnchor(const CSize& size);
// Moves the sprite onto the cell, the view centred on `centre`.
void PlaceMapSprite(MapPoint centre, MapPoint point, CSpriteWindow* sprite);
// 1 when the point is inside the sprite and not on a transparent pixel.
int bSpriteHitAt(const CSpriteWindow* sprite, const CPoint& point);
// Whether a cell lies in the drawing window around the view centre.
int IsInMapDrawingWindow(MapPoint centre, MapPoint point);

// Clouds and animals leave one side of the screen and come back on another.
void WrapMapDecoration(int& x, int& y);

class CMapCloud : public CSpriteWindow {
public:
    ~CMapCloud() override;
    int Setup(int picture, uint32_t z, CAnimationTimer* timer, CNode* parent);
    int OnAnimationTick() override;

    CSurface* white = nullptr;
    CSurface* picture = nullptr;
};

// The state a creature takes for the season (0 spring .. 3 winter), keeping
// one the season allows.
int CreatureStateForSeason(int season, int state);
// The frame size of a creature state.
CSize CreatureFrameSize(int state);

class CMapCreature : public CSpriteWindow {
public:
    int Setup(CMapSpriteCache* cache, int season, uint32_t z, CAnimationTimer* timer, CNode* parent);
    // Takes the state's picture and frame size at the window's position.
    void ShowState(int newState);
    // The step at the end of an animation; moves the point.
    void StepState(int& x, int& y);
    int OnAnimationTick() override;

    CMapSpriteCache* cache = nullptr;
    int counter = 1;
    int state = 0;
};

class CMapPlaceTooltip : public CPlaceTooltip {
public:
    void DrawContent(CTextPrinter& printer) override;
    void ShowPlace(const CRect& anchor, int place, int mode);

    int32_t ownerFaction = 121;

private:
    std::string m_mapText;
};

class CMapArmyTooltip : public CFrameBox {
public:
    void DrawContent(CTextPrinter& printer) override;
    void ShowArmy(const CRect& anchor, int army, int mode);
    void ShowArmies(const CRect& anchor, int army, const int* joined, int count, int mode);

    int32_t ownerFaction = 121;
    int32_t joinedOwners[100] = {};
    int32_t joinedCount = 0;

private:
    std::string m_textStore;
};

// The lines of an army's tooltip (Big5).
std::string ArmyTooltipText(int army);
// The place whose icon lies under the mouse point, from the places of the
// loaded blocks (275 none); the anchor of its tooltip.
int MapPlaceAtPoint(MapPoint centre, int x, int y, CRect& anchor);
