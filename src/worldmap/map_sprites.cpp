/*
 * Chooses, builds and places the moving pictures of the world map, and answers mouse hits and
 * tooltips for them. The index functions turn the state of a walker, traveller or army into a
 * sheet number plus animation settings, and the Choose functions fetch that sheet from
 * CMapSpriteCache, which loads on first use and keeps ownership. SetSpriteSlot shows such a sheet
 * in a window and PlaceMapSprite puts it relative to the centre cell. Siege pictures are composed
 * anew on each request and registered as composites, to be given back through RemoveComposite.
 * Creatures only read the cache, so bLoadCreaturePictures has to succeed before their Setup.
 */
#include "worldmap/map_sprites.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/info_panel.h"
#include "siege/war_table.h"
#include "ui/image_library.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/map_mover.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint16_t kTooltipColour = 4228;

// The caller owns the result. A failed load gives null, with nothing left allocated.
CSurface* LoadSheet(uint32_t id) {
    auto* s = new CSurface;
    if (!LoadArchiveImage(s, id, 0)) {
        delete s;
        return nullptr;
    }
    // In 8-bit sheets palette index 0 is the see-through colour; sheets of other formats get no
    // key here.
    if (s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}

// Takes the pointer by reference and clears it, so a second call on the same variable does
// nothing.
void FreeSurface(CSurface*& s) {
    if (!s) return;
    s->Free();
    delete s;
    s = nullptr;
}

template <typename... A>
std::string Text(const char* format, const A&... args) {
    char text[512];
    SPrintf(text, format, args...);
    return text;
}

int DirectionOf(const CMapMover& m) { return m.GetNextDirection(); }
// Gives the offset within a left/right pair of sheets: 0 for left, 1 for any other facing.
int FacingOf(const CMapMover& m) { return m.GetFacing() == FACING_LEFT ? 0 : 1; }
int IsMoverOnWater(const CMapMover& m) { return GetMapGrid(m.IsOnSubMap()).IsWaterAtPoint(m.GetPosition()); }

}  // namespace

// Sheet numbers are consecutive archive ids except 104 and 105, the two battle pictures, which
// have ids of their own.
uint32_t MapSpriteImageId(int index) {
    if (index == 104) return kMapLandBattleImage;
    if (index == 105) return kMapSeaBattleImage;
    return kMapSpriteFirstImage + static_cast<uint32_t>(index);
}

// ------------------------------------------------------------------- cache

CMapSpriteCache::~CMapSpriteCache() {
    for (CSurface*& s : composites) FreeSurface(s);
    for (CSurface*& s : creatures) FreeSurface(s);
    for (CSurface*& s : sprites) FreeSurface(s);
}

CSurface* CMapSpriteCache::GetSprite(int base, int offset) {
    const int n = base + offset;
    // A number outside the table gives null. A sheet that failed to load also stays null, so the
    // next request tries the archive again.
    if (n < 0 || n >= kMapSpriteSheets) return nullptr;
    if (!sprites[n]) sprites[n] = LoadSheet(MapSpriteImageId(n));
    return sprites[n];
}

// Once stored here, the surface belongs to the cache and is freed by RemoveComposite or the
// destructor.
void CMapSpriteCache::AddComposite(CSurface* surface) {
    for (CSurface*& s : composites)
        if (!s) {
            s = surface;
            return;
        }
}

// Clears each entry that holds the pointer but frees the surface just once. A surface that is not
// listed, such as a shared sprite sheet, is left alone.
void CMapSpriteCache::RemoveComposite(CSurface* surface) {
    if (!surface) return;
    bool freed = false;
    for (CSurface*& s : composites)
        if (s == surface) {
            if (!freed) FreeSurface(s);
            s = nullptr;
            freed = true;
        }
}

// Compares addresses without reading the surface. It tells a composite, which can be given back,
// from a shared sheet, which must stay.
int CMapSpriteCache::bIsComposite(const CSurface* surface) const {
    if (!surface) return 0;
    for (const CSurface* s : composites)
        if (s == surface) return 1;
    return 0;
}

// Stops at the first sheet that fails and returns 0. Sheets already loaded are kept, so a later
// call continues with the missing ones.
int CMapSpriteCache::bLoadCreaturePictures() {
    for (int i = 0; i < kMapCreatureStates; ++i) {
        if (!creatures[i]) creatures[i] = LoadSheet(kMapCreatureFirstImage + static_cast<uint32_t>(i));
        if (!creatures[i]) return 0;
    }
    return 1;
}

// ---------------------------------------------------------- choosing sheets

int MapArmyRelation(int owner) {
    // The result is 0 for own or related factions, 1 for neutral and 2 for unfriendly, and
    // ArmySpriteIndex multiplies it into the sheet number. Ids outside 0..119 on either side count
    // as neutral. The unfriendly test runs before the others and so wins over them.
    const int mine = GetProtagonistFactionId();
    if (mine < 0 || mine >= 120) return 1;
    if (owner < 0 || owner >= 120) return 1;
    const CFaction& f = GetFactionById(owner);
    if (f.IsUnfriendlyTowards(mine)) return 2;
    if (owner == mine || f.GetRelationStatus(mine) != 0) return 0;
    return 1;
}

// Returns -1 for an inactive walker and then leaves animated and frames untouched, so callers must
// test the result before using them.
int ProtagonistSpriteIndex(const CMapMover& walker, int meditating, int gathering, int& animated, int& frames) {
    if (!walker.IsActive()) return -1;
    frames = 8;
    animated = 1;
    int offset = DirectionOf(walker);
    if (meditating) {
        offset = 5;
        frames = 1;
        animated = 0;
    }
    // Tested after meditating, so gathering wins when both are set.
    if (gathering) {
        offset = 4;
        frames = 4;
        animated = 0;
    }
    // The boat stands still; the pose keeps its own frame count.
    if (walker.IsOnSubMap() || IsMoverOnWater(walker)) {
        animated = 0;
        return 36 + FacingOf(walker);
    }
    const CPerson& me = GetPersonOrTownspersonById(GetProtagonistId());
    int base;
    // A carrier who gathers or meditates shows the general poses: the carrier
    // sheets hold the four directions only.
    if ((me.HasJob(40) || me.HasJob(67)) && me.GetJobStatus() == 2) base = offset >= 4 ? 0 : 64;
    else if (me.bIsWoman()) base = 30;
    else {
        // Reached only by men who are not working carriers. Kind 0 is split further: classes 6 to
        // 8 take the second set, the rest the first.
        switch (GetProtagonistFactionKind()) {
        case 0: {
            const int cls = me.GetClass();
            base = cls >= 6 && cls <= 8 ? 6 : 0;
            break;
        }
        case 1: base = 12; break;
        case 2: base = 18; break;
        case 3: base = 24; break;
        default: base = 0; break;
        }
    }
    // The general sets lie six sheets apart: four directions, then gathering at 4 and meditating
    // at 5. A meditating woman gets 30 + 5 = 35, the last sheet before the boats at 36 and 37.
    return base + offset;
}

// The two fixed person ids are tested first, then women, then the faction kind. Sets hold four
// directions, so person 1058 uses 58 to 61, directly before the boat pair 62 and 63. An inactive
// traveller gives -1 with the outputs unset.
int TravellerSpriteIndex(CTraveller& t, int& animated, int& frames) {
    if (!t.IsActive()) return -1;
    frames = 8;
    if (IsMoverOnWater(t)) {
        animated = 0;
        return 62 + FacingOf(t);
    }
    animated = 1;
    const int person = t.GetPersonIdOfSlot();
    int base = 38;
    if (person == 1058) base = 58;
    else if (person == 1059) base = 64;
    else if (GetPersonOrTownspersonById(person).bIsWoman()) base = 54;
    else if (bIsPersonId(person)) {
        switch (GetPersonOrTownspersonById(person).GetFactionKind()) {
        case 1: base = 42; break;
        case 3: base = 46; break;
        case 4: base = 50; break;
        default: base = 38; break;
        }
    }
    return base + DirectionOf(t);
}

int ArmySpriteIndex(CArmy& army, int& animated, int& frames, int& battle) {
    battle = 0;
    if (!army.IsActive()) return -1;
    frames = 8;
    const bool sea = IsMoverOnWater(army) != 0;
    const int display = army.GetBattleRole();
    // An army in battle role 1 shows a battle picture whatever its owner or direction; battle
    // tells the caller so. Roles other than 0 and 1 give no picture.
    if (display == 1) {
        battle = 1;
        animated = 0;
        if (sea) {
            frames = 16;
            return 105;
        }
        return 104;
    }
    if (display != 0) return -1;
    // Bits 6 and 7 of the state word hold the army's kind, 0 to 3. Kind 0 gets a marching sheet,
    // kind 2 at most the siege picture, the others none.
    const uint16_t word = army.Record().state.word;
    const int kind = (word >> 6) & 3;
    const int owner = army.GetFactionId();
    const int relation = MapArmyRelation(owner);
    if (kind == 0) {
        const int ownerKind = owner >= 0 && owner < 120 ? GetFactionById(owner).GetKind() : 0;
        // Tested before the water check, so these owners keep the same still pictures on land and
        // at sea. Relation 2 facing right gives 92 + 4 + 1 = 97, just below the sea pictures that
        // start at 98.
        if (ownerKind == 3) {
            animated = 0;
            return 92 + 2 * relation + FacingOf(army);
        }
        if (sea) {
            animated = 0;
            return 98 + 2 * relation + FacingOf(army);
        }
        animated = 1;
        // Each relation has four direction sheets. An unfriendly army in direction 3 gets 68 + 8 +
        // 3 = 79, the last one before the second set at 80.
        return (ownerKind == 2 ? 80 : 68) + 4 * relation + DirectionOf(army);
    }
    // The siege picture needs the attacking bit set and the attack flag clear. The value returned
    // is a marker that ChooseArmySprite tests for before it asks the cache for a sheet.
    if (kind == 2 && (word & ARMY_ATTACKING) && !(word & ARMY_ATTACK_FLAG)) {
        animated = 0;
        frames = 8;
        return kMapSiegeSprite;
    }
    return -1;
}

CSurface* ChooseProtagonistSprite(CMapSpriteCache& cache, const CMapMover& walker, int& animated, int& frames,
                                  int meditating, int gathering) {
    const int n = ProtagonistSpriteIndex(walker, meditating, gathering, animated, frames);
    return n < 0 ? nullptr : cache.GetSprite(n, 0);
}

CSurface* ChooseTravellerSprite(CMapSpriteCache& cache, CTraveller& t, int& animated, int& frames) {
    const int n = TravellerSpriteIndex(t, animated, frames);
    return n < 0 ? nullptr : cache.GetSprite(n, 0);
}

CSurface* ChooseArmySprite(CMapSpriteCache& cache, CArmy& army, int& animated, int& frames, int& battle) {
    const int n = ArmySpriteIndex(army, animated, frames, battle);
    if (n < 0) return nullptr;
    if (n != kMapSiegeSprite) return cache.GetSprite(n, 0);
    // Each call composes a new surface instead of reusing the last one, so the caller has to give
    // the replaced picture back through RemoveComposite. Without a war record for the army the
    // result is null.
    CSurface* composite = BuildSiegeComposite(GetArmyTable().GetArmyIndex(&army));
    if (composite) cache.AddComposite(composite);
    return composite;
}

// ------------------------------------------------------------------ sieges

void SiegeFigureRows(int army, int rows[11]) {
    // Each entry is a row of the soldier sheet, and 8 means no figure. With side 0 at 12,000
    // troops, side 1 at 8,000 and side 3 at 15,000, the rows become 0, 4, 2, 3, 7 and then 8 to
    // the end.
    std::fill(rows, rows + 11, 8);
    CWarRecord* record = GetWarTable().GetRecordByArmy(army);
    if (!record) return;
    int at = 0;
    if (record->bIsSideActive(0)) {
        rows[0] = 0;
        if (record->nGetSideTroops(0) > 10000) rows[1] = 4;
    }
    // Entries 0 and 1 are reserved for side 0 even when it is absent. Four further sides with two
    // figures each fill 2 to 9 at most, so entry 10 stays 8.
    at = 2;
    for (int side = 1; side <= 4 && at < 11; ++side) {
        if (!record->bIsSideActive(side)) continue;
        rows[at++] = side == 1 ? 2 : 3;
        if (record->nGetSideTroops(side) > 10000 && at < 11) rows[at++] = side == 1 ? 6 : 7;
    }
}

CSurface* BuildSiegeComposite(int army) {
    if (!GetWarTable().GetRecordByArmy(army)) return nullptr;
    int rows[11];
    SiegeFigureRows(army, rows);
    // The places are listed in drawing order, and kEntries names the entry of rows that stands at
    // each. Entry 10 marks the castle, so the eight figures before it are painted behind it and
    // the last two, entries 2 and 3, in front.
    static const CPoint kPlaces[11] = {{77, 0},  {61, 8},  {115, 32}, {105, 40}, {22, 32}, {30, 40},
                                       {77, 32}, {61, 40}, {0, 39},   {77, 75},  {61, 83}};
    static const int kEntries[11] = {5, 4, 9, 8, 7, 6, 1, 0, 10, 2, 3};
    // The soldier sheet column for each of the eight frames: a cycle of four steps played twice,
    // with column 3 left out.
    static const int kColumns[8] = {0, 1, 2, 4, 0, 1, 2, 4};
    auto* out = new CSurface;
    // Eight frames of 144 x 127 stand side by side, which gives the width of 1152.
    if (!out->bCreate(kFormat555, CSize{1152, 127}, nullptr, nullptr, 1, nullptr, 1)) {
        delete out;
        return nullptr;
    }
    out->FillRect(nullptr, 0);
    // Zero alpha keeps the unpainted area see-through, and bSpriteHitAt relies on it to ignore the
    // mouse there.
    if (out->alphaPlane) std::fill(out->alphaPlane, out->alphaPlane + size_t{1152} * 127, uint8_t{0});
    CSurface castle, soldiers;
    LoadArchiveImage(&castle, kMapLandBattleImage, 0);
    LoadArchiveImage(&soldiers, kMapSoldierImage, 0);
    for (int k = 0; k < 11; ++k) {
        const CPoint p = kPlaces[k];
        if (kEntries[k] == 10) {
            if (!castle.pixels) continue;
            for (int f = 0; f < 8; ++f) {
                const CRect to{p.x + 144 * f, p.y, 144, 88};
                // A castle sheet with fewer than eight frames repeats its last one. At a width of
                // 576 it has four, so frames 4 to 7 all copy from x = 432.
                const CRect from{std::min(f, castle.width / 144 - 1) * 144, 0, 144, 88};
                out->BlitWithAlpha(&castle, &to, &from, 255);
            }
            continue;
        }
        const int row = rows[kEntries[k]];
        // A soldier sheet without pixels only leaves the figures out; the castle is still drawn,
        // and the composite is returned either way.
        if (row == 8 || !soldiers.pixels) continue;
        for (int f = 0; f < 8; ++f) {
            const CRect to{p.x + 144 * f, p.y, 20, 44};
            const CRect from{kColumns[f] * 20, row * 44, 20, 44};
            out->BlitWithAlpha(&soldiers, &to, &from, 255);
        }
    }
    castle.Free();
    soldiers.Free();
    return out;
}

// ---------------------------------------------------------- sprite windows

void SetSpriteSlot(CSpriteWindow*& slot, CSurface* sheet, int animated, int frames, int zOffset, uint32_t z,
                   uint32_t timerId, CNode* parent) {
    // Null means nothing to show: the window is taken down and the slot cleared. The sheet itself
    // is not freed here, because the slot only borrows it.
    if (!sheet) {
        if (slot) {
            slot->Detach();
            slot->Reset();
            delete slot;
            slot = nullptr;
        }
        return;
    }
    // Keeps the division below valid when the caller passes no frame count.
    frames = std::max(1, frames);
    const CSize frame{sheet->width / frames, sheet->height};
    // The window and its track are set up for one frame size, so a sheet of other dimensions needs
    // a new window. Clearing the slot leads into the creation branch below; a sheet of the same
    // size is swapped in place.
    if (slot && slot->surface && (slot->surface->width != sheet->width || slot->surface->height != sheet->height)) {
        slot->Detach();
        slot->Reset();
        delete slot;
        slot = nullptr;
    }
    if (!slot) {
        slot = new CSpriteWindow;
        slot->Create(CRect{0, 0, frame.w, frame.h}, z + static_cast<uint32_t>(zOffset), FindAnimationTimer(timerId),
                     parent);
        slot->SetTrack(sheet, frame, static_cast<uint32_t>(frames), nullptr);
        slot->PrimaryTrack()->flags |= SpriteTrackRecord::kLoop;
        slot->SetVisible(1);
    } else {
        slot->MatchFrameSurface(sheet);
    }
    SpriteTrackRecord* t = slot->PrimaryTrack();
    if (t) {
        // Set again on each call, since a figure can change between walking and standing while it
        // keeps its window.
        if (animated) t->flags &= static_cast<uint8_t>(~SpriteTrackRecord::kHeld);
        else t->flags |= SpriteTrackRecord::kHeld;
    }
    // The first call links the window to its timer; further calls on a linked window step an
    // animated sprite themselves.
    if (!slot->bIsLinked()) slot->AttachAnimated(1);
    else if (animated) slot->StepFrames();
}

CPoint MapSpriteAnchor(const CSize& s) {
    struct Anchor {
        int w, h, ax, ay;
    };
    // Gives the point within a frame that is put on the map position. The lookup goes by frame
    // size alone, so a new sheet of a listed size inherits that anchor, and unlisted sizes use
    // their middle.
    static const Anchor kAnchors[] = {{160, 160, 80, 120}, {80, 80, 40, 72}, {80, 104, 32, 70}, {144, 127, 72, 82},
                                      {144, 88, 48, 50},   {72, 88, 36, 50}, {36, 28, 18, 28}};
    for (const Anchor& a : kAnchors)
        if (a.w == s.w && a.h == s.h) return CPoint{a.ax, a.ay};
    return CPoint{s.w / 2, s.h / 2};
}

void PlaceMapSprite(MapPoint centre, MapPoint point, CSpriteWindow* sprite) {
    if (!sprite) return;
    const CPoint a = MapSpriteAnchor(CSize{sprite->w, sprite->h});
    // A cell is 32 pixels and the centre cell lies at (400, 316). An 80 x 80 sprite two cells
    // right and one up goes to x = 64 - 40 + 400 = 424 and y = -32 - 72 + 316 = 212.
    sprite->SetPos(CPoint{(point.x - centre.x) * 32 - a.x + 400, (point.y - centre.y) * 32 - a.y + 316});
}

int bSpriteHitAt(const CSpriteWindow* sprite, const CPoint& p) {
    if (!sprite || !sprite->surface || !sprite->bIsAttached() || !sprite->bIsVisible()) return 0;
    if (p.x < sprite->x || p.y < sprite->y || p.x >= sprite->x + sprite->w || p.y >= sprite->y + sprite->h) return 0;
    const CSurface* s = sprite->surface;
    // The source rectangle selects the current frame, so adding its origin turns the window point
    // into a point of the whole sheet.
    const int sx = sprite->sourceRect.x + p.x - sprite->x, sy = sprite->sourceRect.y + p.y - sprite->y;
    if (!s->Contains(sx, sy)) return 0;
    // With an alpha plane any nonzero value is a hit, even a faint one; otherwise the window's own
    // transparency test decides.
    if (s->HasAlpha()) return s->alphaPlane[static_cast<size_t>(sy) * s->width + sx] != 0 ? 1 : 0;
    return sprite->bIsTransparentAt(p.x - sprite->x, p.y - sprite->y) ? 0 : 1;
}

int IsInMapDrawingWindow(MapPoint centre, MapPoint point) {
    const int dx = point.x - centre.x, dy = point.y - centre.y;
    // The window reaches 14 cells sideways, 10 up and 14 down. At 14 cells right the anchor is at
    // x = 848, already past the 800-pixel edge.
    return std::abs(dx) <= 14 && dy >= -10 && dy <= 14 ? 1 : 0;
}

// ------------------------------------------------------------- decorations

void WrapMapDecoration(int& x, int& y) {
    // Leaving on the right re-enters on the left in the other half of the height. The comparisons
    // are strict, so the new x of -256 or 800 does not wrap again on the next call.
    if (x > 800) {
        x = -256;
        y = (y < 300 ? 300 : 0) + Rand(300);
    } else if (x < -256) {
        // Mirroring y before the half is chosen brings the picture back in the half it left: y =
        // 100 becomes 500, which selects the upper half.
        y = 600 - y;
        x = 800;
        y = (y < 300 ? 300 : 0) + Rand(300);
    } else if (y < -256 || y > 600) {
        y = y < -256 ? 600 : -256;
        x = (x < 400 ? 400 : 0) + Rand(400);
    }
}

CMapCloud::~CMapCloud() {
    // The window is detached and reset before the two surfaces its tracks were given are freed.
    Detach();
    Reset();
    FreeSurface(white);
    FreeSurface(picture);
}

// Returns 0 without creating the window when the picture cannot be loaded.
int CMapCloud::Setup(int index, uint32_t z, CAnimationTimer* timer, CNode* parent) {
    picture = new CSurface;
    if (!LoadArchiveImage(picture, kMapCloudFirstImage + static_cast<uint32_t>(index), 0)) {
        FreeSurface(picture);
        return 0;
    }
    const CSize size{picture->width, picture->height};
    // The main track is a plain white surface of the same size as the picture; the loaded picture
    // itself goes in as the second track.
    white = new CSurface;
    white->bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0);
    white->FillRect(nullptr, 32767);
    Create(CRect{Rand(800), Rand(600), size.w, size.h}, z, timer, parent);
    SetTrack(white, size, 1, nullptr);
    SetSecondTrack(picture, size, 1, nullptr);
    SetVisible(1);
    return 1;
}

int CMapCloud::OnAnimationTick() {
    // Clouds move only to the right, by at least 8 pixels a tick; y changes only when they wrap.
    int x = this->x + Rand(8) + 8, y = this->y;
    WrapMapDecoration(x, y);
    SetPos(CPoint{x, y});
    return 1;
}

// Each season owns a group of states: 0 to 1, 2 to 5, 6, and 7 to 8. A state inside the group is
// kept, any other falls back to its first: state 4 stays in season 1 but becomes 0 in season 0.
int CreatureStateForSeason(int season, int state) {
    switch (season) {
    case 0: return state >= 0 && state <= 1 ? state : 0;
    case 1: return state >= 2 && state <= 5 ? state : 2;
    case 2: return 6;
    default: return state >= 7 && state <= 8 ? state : 7;
    }
}

CSize CreatureFrameSize(int state) {
    static const CSize kSizes[9] = {{84, 68},   {208, 120}, {76, 100}, {248, 108}, {100, 52},
                                    {240, 128}, {256, 256}, {72, 82},  {72, 82}};
    return kSizes[std::clamp(state, 0, 8)];
}

int CMapCreature::Setup(CMapSpriteCache* c, int season, uint32_t z, CAnimationTimer* timer, CNode* parent) {
    cache = c;
    state = CreatureStateForSeason(season, state);
    const CSize size = CreatureFrameSize(state);
    Create(CRect{Rand(800), Rand(600), size.w, size.h}, z, timer, parent);
    // At 1, the first finished animation of a counted state already moves on to the next state.
    counter = 1;
    ShowState(state);
    return 1;
}

void CMapCreature::ShowState(int newState) {
    state = std::clamp(newState, 0, 8);
    CSurface* pic = cache ? cache->creatures[state] : nullptr;
    // The state has changed by now even when its picture is missing; only the size and track stay
    // as they were.
    if (!pic) return;
    const CSize size = CreatureFrameSize(state);
    SetSize(size);
    SetTrack(pic, size, 0, nullptr);
}

// Runs once per finished animation, not per tick. The counter says how many more animations a
// state plays, and x and y are shifted to suit the next picture.
void CMapCreature::StepState(int& x, int& y) {
    int& c = counter;
    switch (state) {
    case 0:
        if (--c > 0) x -= 8;
        else {
            // State 1 has a frame of 208 x 120 against 84 x 68, so the window jumps left and up by
            // roughly that growth.
            state = 1;
            x -= 130;
            y -= 57;
        }
        break;
    case 1:
        state = 0;
        c = Rand(6) + 5;
        break;
    case 2:
        // The cycle is 2, 3, 4, 5 and back to 2. With a counter of 2, the first end shifts the
        // window and repeats state 2, and the second goes on to state 3.
        if (--c > 0) {
            x += 12;
            y -= 6;
        } else {
            state = 3;
            x += 20;
            y -= 9;
        }
        break;
    case 3:
        state = 4;
        c = 12;
        x += 169;
        y -= 20;
        break;
    case 4:
        // Entered with a counter of 12, so state 4 repeats for eleven ends and changes at the
        // twelfth.
        if (--c < 1) {
            state = 5;
            x += 9;
            y -= 77;
        }
        break;
    case 5:
        state = 2;
        c = Rand(2) + 2;
        x += 193;
        y -= 11;
        break;
    case 6:
        x -= 8;
        y += 4;
        break;
    default:
        // States 7 and 8 alternate, and the shift below applies whether or not the state changed.
        if (--c < 1) {
            if (state == 7) {
                state = 8;
                c = 2;
            } else {
                state = 7;
                c = Rand(2) + 2;
            }
        }
        x -= 6;
        y -= 3;
        break;
    }
}

int CMapCreature::OnAnimationTick() {
    // Movement per tick for each state while its animation plays; states 1, 3 and 5 stay in place.
    static const int kDrift[9][2] = {{-12, 3}, {0, 0}, {12, -6}, {0, 0}, {12, -8}, {0, 0}, {-8, 4}, {-6, -3}, {-6, -3}};
    // A track at its last frame holds: the animation has ended.
    bool ended = false;
    // When both tracks exist, the mask track is read last and decides.
    for (SpriteTrackRecord* t : {PrimaryTrack(), MaskTrack()})
        if (t) ended = (t->flags & SpriteTrackRecord::kHeld) != 0;
    int x = this->x, y = this->y;
    if (ended) {
        // Wrapping is checked only between animations, so a creature can drift past an edge until
        // the current one ends. This tick skips the base class, which would step the frames of the
        // track just set.
        WrapMapDecoration(x, y);
        StepState(x, y);
        ShowState(state);
        SetPos(CPoint{x, y});
        return 1;
    }
    x += kDrift[state][0];
    y += kDrift[state][1];
    SetPos(CPoint{x, y});
    CSpriteWindow::OnAnimationTick();
    return 1;
}

// ---------------------------------------------------------------- tooltips

void CMapPlaceTooltip::ShowPlace(const CRect& anchor, int place, int mode) {
    // The fields are reset before the id is checked, so an invalid place does not keep the
    // previous owner's emblem.
    placeId = place;
    emblemPicture = nullptr;
    ownerFaction = FACTION_NONE;
    if (!bIsValidPlaceId(place)) return;
    if (bIsTownId(place)) {
        // Towns get a box of fixed size and return before any owner or text is set.
        CreateSized(144, 72, anchor, mode, kTooltipColour, CFrameBox::kTooltipTopZ, nullptr);
        return;
    }
    ownerFaction = GetPlaceById(place).GetOwnerFactionId();
    // Held in a member, so the pointer passed on stays valid after this method returns.
    m_mapText = PlaceTooltipText(place);
    CreateTooltip(m_mapText.c_str(), anchor, mode, kTooltipColour, CFrameBox::kTooltipTopZ, nullptr);
}

namespace {

void DrawEmblemAt(CSurface* target, int faction, int x, int y) {
    // A faction outside 0..119 draws nothing, and neither does an emblem that fails to load. The
    // picture is read from the archive at each drawing and released again.
    if (!target || faction < 0 || faction >= 120) return;
    CSurface emblem;
    if (!LoadArchiveImage(&emblem, static_cast<uint32_t>(GetFactionEmblemImageId(faction)), 0)) return;
    const CRect to{x, y, emblem.width, emblem.height};
    target->Blit(&emblem, &to, nullptr, 255);
    emblem.Free();
}

}  // namespace

void CMapPlaceTooltip::DrawContent(CTextPrinter& printer) {
    DrawEmblemAt(OwnSurface(), ownerFaction, printer.rect.x, printer.rect.y + 18);
}

std::string ArmyTooltipText(int index) {
    // Army 0 shows exact soldiers, provisions and morale; other armies show only a size label.
    CArmy& army = GetArmyByIndex(index);
    const char* owner = GetFactionName(army.GetOwnerFactionId(0));
    const std::string leader = GetAnyPersonById(army.GetCommander()).GetFullName();
    if (index == 0)
        return Text("  %s\n%s\n%s %5d\n%s   %5d\n%s   %5d", owner, leader.c_str(), Big5C("士卒數"), army.GetSoldiers(),
                    Big5C("糧草"), army.GetProvisions(), Big5C("士氣"), army.GetMorale());
    return Text("  %s\n%s\n%s", owner, leader.c_str(), army.GetSizeLabel());
}

// With a count of 0 the null list is never read.
void CMapArmyTooltip::ShowArmy(const CRect& anchor, int army, int mode) { ShowArmies(anchor, army, nullptr, 0, mode); }

void CMapArmyTooltip::ShowArmies(const CRect& anchor, int army, const int* joined, int count, int mode) {
    ownerFaction = GetArmyByIndex(army).GetOwnerFactionId(0);
    joinedCount = 0;
    m_textStore = ArmyTooltipText(army);
    // At most 100 joined armies are taken. Text and owner are added in the same step, so the
    // emblems drawn later match the order of the text.
    for (int k = 0; k < count && k < 100; ++k) {
        m_textStore += "\n" + ArmyTooltipText(joined[k]);
        joinedOwners[joinedCount++] = GetArmyByIndex(joined[k]).GetOwnerFactionId(0);
    }
    CreateTooltip(m_textStore.c_str(), anchor, mode, kTooltipColour, CFrameBox::kTooltipTopZ, nullptr);
}

void CMapArmyTooltip::DrawContent(CTextPrinter& printer) {
    DrawEmblemAt(OwnSurface(), ownerFaction, printer.rect.x, printer.rect.y);
    // Emblems are spaced 54 pixels apart: the first joined army's lies 54 below the leading one,
    // the second's 108.
    for (int k = 0; k < joinedCount; ++k)
        DrawEmblemAt(OwnSurface(), joinedOwners[k], printer.rect.x, printer.rect.y + 54 * (k + 1));
}

int MapPlaceAtPoint(MapPoint centre, int x, int y, CRect& anchor) {
    // Works in half cells of 16 pixels. A place on the centre cell is hit for gx and gy from -1 to
    // 2, which is x 368 to 431 and y 284 to 347, a 64-pixel square around (400, 316).
    const int gx = (x + 16) / 16 - 25, gy = (y + 4) / 16 - 19;
    for (int slot = 0; slot < kMapBlockSlots; ++slot) {
        // Only blocks now held in the slots are searched, so the result depends on which part of
        // the map was loaded.
        const uint16_t block = g_MapPictureCache.loadedBlocks[slot];
        // An empty slot (or any value past the table) holds no places.
        if (block >= kMapBlockPictures) continue;
        const MapBlockPlacesRecord& r = g_MapPictureCache.blockPlaces[block];
        for (int i = 0; i < std::clamp<int>(r.count, 0, kMapPlacesPerBlock); ++i) {
            const int place = r.places[i];
            // A castle or fort nobody holds is not drawn, so it cannot be hovered.
            if (!bIsValidPlaceId(place) || !GetPlaceById(place).bIsOccupied()) continue;
            const MapPoint p = GetPlaceMapPoint(place);
            const int dx2 = 2 * (p.x - centre.x), dy2 = 2 * (p.y - centre.y);
            // The first match wins where the squares of two places overlap.
            if (dy2 - 1 <= gy && gy <= dy2 + 2 && dx2 - 1 <= gx && gx <= dx2 + 2) {
                // The doubled offsets are even, so halving is exact. A place on the centre cell
                // gives the rectangle at (384, 300), the cell around (400, 316). The anchor is
                // written only on a hit.
                anchor = CRect{(dx2 / 2 + 12) * 32, (dy2 / 2) * 32 + 300, 32, 32};
                return place;
            }
        }
    }
    return PLACE_NONE;
}
