/*
 * Supplies the pictures and texts that stand for places on the information maps. The cache loads
 * an image on its first request and keeps it until it is cleared; it picks an emblem by the
 * place's owner and a relation marker by how that owner stands to the protagonist's faction.
 * Marker buttons borrow both surfaces and compose them onto a face of their own, so the cache must
 * not be cleared while a button may still repaint. The tooltip borrows an emblem in the same way
 * and lays it over text that was built when the tooltip was shown.
 */
#include "info/picture_cache.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "ui/cursor_set.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/region_table.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstring>

namespace {

constexpr uint16_t kTextColour = 0x1084;
constexpr uint16_t kLabelColour = 0x0D40;
constexpr uint16_t kBattleColour = 0x5C80;
// The value is 275, which is also what placeId starts with. ShowPlacePerson stores it instead of
// the real id, so the id tests in DrawText do not see the place that the text names.
constexpr int kPlacePersonTooltip = 0x113;

// Returns a copy of the 512-byte stack buffer. Callers may pass c_str() of temporaries, since
// those live until the whole call expression has ended.
template <typename... A>
std::string Text(const char* format, const A&... args) {
    char text[512];
    SPrintf(text, format, args...);
    return text;
}

std::string CommanderyLine(const CPlace& p) {
    return Text("%s(%s)", GetCountryNameText(GetCountryRecord(p.GetCountryId())).c_str(),
                GetProvinceName(p.GetProvince()).c_str());
}

}  // namespace

// A filled slot wins over the arguments: once a picture is loaded, a call with another id or key
// setting still returns the first one until the slot is emptied.
CSurface* LoadCachedPicture(CSurface*& slot, uint32_t id, bool keyed) {
    if (slot) return slot;
    slot = new CSurface;
    LoadArchiveImage(slot, id, 0);
    // Index 0 is a palette index, so the key applies to 8-bit pictures and not to those of other
    // formats.
    if (keyed && slot->Format() == kFormat8) slot->SetColourKey8(0);
    return slot;
}

// ------------------------------------------------------------------ cache

CPictureCache::~CPictureCache() { Clear(); }

// Pointers handed out earlier dangle after this. Whoever borrowed one must be gone or be given new
// pictures first; the next request loads the image again.
void CPictureCache::Clear() {
    for (CSurface*& s : forceEmblems) DeleteSurface(s);
    for (CSurface*& s : mountainBandEmblems) DeleteSurface(s);
    for (CSurface*& s : waterBandEmblems) DeleteSurface(s);
    DeleteSurface(townEmblem);
    DeleteSurface(branchTownEmblem);
    for (CSurface*& s : relationMarkers) DeleteSurface(s);
}

CSurface* CPictureCache::GetRelationMarker(int kind) {
    // MARKER_NONE is -1 and ends here as a null picture, so GetPlaceMarker can pass its kind on
    // unchecked. Kind 5 loads image 16797896 + 5 = 16797901.
    if (kind < 0 || kind >= 6) return nullptr;
    return LoadCachedPicture(relationMarkers[kind], kRelationMarkerFirstImage + static_cast<uint32_t>(kind), true);
}

CSurface* CPictureCache::GetFactionEmblem(int faction) {
    if (!bIsValidFactionId(faction)) return nullptr;
    // The emblem index is a byte of the world's data: one past its table
    // gives no emblem.
    const int e = GetFactionById(faction).GetEmblemIndex();
    // The image ranges adjoin, so each bound also keeps an index out of the next range: force
    // emblem 200 would be image 16797896, which is the first relation marker, and water band
    // emblem 20 would be the town picture.
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE:
        if (e < 0 || e >= 200) return nullptr;
        return LoadCachedPicture(forceEmblems[e], kForceEmblemFirstImage + static_cast<uint32_t>(e), false);
    case FACTION_KIND_MOUNTAIN_BAND:
        if (e < 0 || e >= 20) return nullptr;
        return LoadCachedPicture(mountainBandEmblems[e], kMountainBandEmblemFirstImage + static_cast<uint32_t>(e),
                                 false);
    case FACTION_KIND_WATER_BAND:
        if (e < 0 || e >= 20) return nullptr;
        return LoadCachedPicture(waterBandEmblems[e], kWaterBandEmblemFirstImage + static_cast<uint32_t>(e), false);
    default: return nullptr;
    }
}

// The first matching test decides, so their order is the ranking. In an own place the resident
// protagonist comes before a resident holder, and for a foreign owner any relation status comes
// before the friendship level.
int CPictureCache::GetPlaceMarkerKind(int place) const {
    if (!bIsValidPlaceId(place)) return MARKER_NONE;
    if (bIsTownId(place)) return mode == kPictureCacheTradeMode ? MARKER_NONE : MARKER_NEUTRAL;
    const int own = GetProtagonistFactionId();
    if (!bIsValidFactionId(own)) return MARKER_NEUTRAL;
    const CPlace& p = GetPlaceById(place);
    const int owner = p.GetOwnerFactionId();
    if (!p.IsHeld() || !bIsValidFactionId(owner)) return MARKER_NEUTRAL;
    if (owner == own) {
        if (p.bIsHeldByResidentProtagonist()) return MARKER_OWN_RESIDENT_PROTAGONIST;
        return p.IsHolderResident() ? MARKER_OWN_RESIDENT_HOLDER : MARKER_OWN_ABSENT_HOLDER;
    }
    const CFaction& o = GetFactionById(owner);
    // A nonzero status gives the bound marker even when friendship is 0; without a status, a
    // friendship of 0 means hostile and anything else neutral.
    if (o.GetRelationStatus(own) != 0) return MARKER_BOUND;
    return o.GetFriendshipLevel(own) == 0 ? MARKER_HOSTILE : MARKER_NEUTRAL;
}

CSurface* CPictureCache::GetPlaceMarker(int place) { return GetRelationMarker(GetPlaceMarkerKind(place)); }

CSurface* CPictureCache::GetPlaceEmblem(int place) {
    if (!bIsValidPlaceId(place)) return nullptr;
    if (bIsTownId(place)) {
        // The plain town picture and the trade mode's one share the slot townEmblem. Whichever is
        // asked for first stays there, so mode has to be set before the first request.
        if (mode != kPictureCacheTradeMode) return LoadCachedPicture(townEmblem, kTownEmblemImage, false);
        const int house = GetProtagonistMerchantHouse();
        const bool branch =
            bIsValidMerchantHouseIndex(house) && GetMerchantHouseTable().GetHouse(house).HasBranchAt(place);
        return branch ? LoadCachedPicture(branchTownEmblem, kBranchTownEmblemImage, false)
                      : LoadCachedPicture(townEmblem, kTradeTownEmblemImage, false);
    }
    const CPlace& p = GetPlaceById(place);
    return p.IsHeld() ? GetFactionEmblem(p.GetOwnerFactionId()) : nullptr;
}

// ---------------------------------------------------------- marker button

CPlaceMarkerButton::~CPlaceMarkerButton() {
    // The sprite button shows the face: off the screen before it goes.
    if (surface == face) surface = nullptr;
    DeleteSurface(face);
}

// The face is made once, in the size of the first rect; a repeated call keeps the old face.
void CPlaceMarkerButton::Create(uint32_t id, uint32_t z, CNode* parent, const CRect& rect) {
    CControl::Create(id, z, rect, parent);
    buttonFlags = 0;
    buttonFlags2 |= kNoOverlay;
    if (!face) {
        face = new CSurface;
        face->bCreate(kFormat555, CSize{rect.w, rect.h}, nullptr, nullptr, 0, nullptr, 0);
        // 0x8000 is the one bit that 555 colours leave unused, so no ordinary picture colour,
        // black included, matches the key.
        face->SetColourKey16(0x8000);
        face->Clear(nullptr);
    }
    SetSurface(face, nullptr);
    LayoutFaceRects(15);
}

// Just stores the pointers, either of which may be null. The screen shows them after the next
// DrawFace or hover.
void CPlaceMarkerButton::SetPictures(CSurface* emblemPicture, CSurface* markerPicture) {
    emblem = emblemPicture;
    marker = markerPicture;
}

// The marker has a separate part for each state and goes down first; the emblem is the same in all
// states and is centred on top. On a 24-pixel face a 16-pixel emblem starts at (24 - 16) / 2 = 4.
void CPlaceMarkerButton::Compose(int state) {
    if (!face) return;
    CUpdateScope update;
    face->Clear(nullptr);
    if (marker) {
        const CRect to{0, 0, faceRects[state].w, faceRects[state].h};
        face->Blit(marker, &to, &faceRects[state], 255);
    }
    if (emblem) {
        const CRect to{(face->width - emblem->width) / 2, (face->height - emblem->height) / 2, emblem->width,
                       emblem->height};
        face->Blit(emblem, &to, nullptr, 255);
    }
    SetSurface(face, nullptr);
    SetSurfaceDirty(1);
    InvalidateIfShown();
}

// A face the marker picture lacks falls back to the normal one. Disabled outranks pressed, and a
// hidden button keeps the face it had.
void CPlaceMarkerButton::DrawFace(int pressed) {
    if (!bIsVisible()) return;
    int state = kFaceNormal;
    if (!bIsEnabled() || !bIsInteractive()) {
        if (HasFace(kFaceDisabled)) state = kFaceDisabled;
    } else if (pressed && HasFace(kFacePressed)) {
        state = kFacePressed;
    }
    Compose(state);
}

void CPlaceMarkerButton::UpdateFace(int pressed) { DrawFace(pressed); }

int CPlaceMarkerButton::OnMouseEnter(UiEventRecord& ev) {
    // The hover face needs cursor kind 1, so it stays away while another cursor, such as a map's
    // scroll arrow, is up.
    if (bIsEnabled() && bIsInteractive() && CWindow::bIsEnabled() && g_CursorSet.CurrentKind() == 1 &&
        HasFace(kFaceHover)) {
        Compose(kFaceHover);
        if (bIsVisible()) g_CursorSet.PushCursor(2);
    }
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) the marker draws its own hover face
    return CControl::OnMouseEnter(ev);
}

// ---------------------------------------------------------- picture plate

CPicturePlate::~CPicturePlate() {
    if (surface == picture) surface = nullptr;
    DeleteSurface(picture);
}

void CPicturePlate::Create(uint32_t id, uint32_t z, const CRect& rect, CNode* parent, uint32_t imageId, int copy) {
    CControl::Create(id, z, rect, parent);
    DeleteSurface(picture);
    auto* loaded = new CSurface;
    LoadArchiveImage(loaded, imageId, 0);
    if (loaded->Format() == kFormat8) loaded->SetColourKey8(0);
    if (!copy) {
        picture = loaded;
    } else {
        picture = new CSurface;
        picture->bCreate(kFormat555, CSize{loaded->width, loaded->height}, nullptr, nullptr, 0, nullptr, 0);
        // The copy starts as all zeros with 0 as its key, so pixels that the keyed picture leaves
        // out stay transparent. Anything later drawn on it in colour 0 is transparent too.
        picture->SetColourKey16(0);
        picture->FillRect(nullptr, 0);
        picture->Blit(loaded, nullptr, nullptr, 255);
        DeleteSurface(loaded);
    }
    SetSurface(picture, nullptr);
}

// ----------------------------------------------------------------- tooltip

std::string PlaceTooltipText(int place) {
    if (!bIsValidPlaceId(place) || bIsTownId(place)) return {};
    const CPlace& p = GetPlaceById(place);
    const std::string name = p.GetName();
    // Eight blanks make room for the battle note that DrawText prints after the name in its own
    // colour: two brackets and three two-byte characters are 8 bytes.
    const std::string gap = p.GetBattleFlag() ? std::string(8, ' ') : std::string();
    const int holder = p.GetHolderId();
    std::string holderLine;
    if (bIsAnyPersonId(holder)) {
        const bool home = GetAnyPersonById(holder).GetHomePlaceId() == place;
        const char* role = bIsCastleId(place) ? (home ? "居城" : "直轄") : (home ? "居住" : "直轄");
        holderLine = Text("%s %s", GetAnyPersonById(holder).GetFullName().c_str(), Big5C(role));
    }
    // The two blanks before the faction name leave room for the emblem, which ShowPlace puts at
    // (0, 18). Without a holder the third line stays empty and the commandery keeps the fourth.
    return Text("%s%s\n  %s\n%s\n%s", name.c_str(), gap.c_str(), GetFactionName(p.GetOwnerFactionId()),
                holderLine.c_str(), CommanderyLine(p).c_str());
}

std::string TownTooltipName(int town) {
    const CPlace& p = GetPlaceById(town);
    const char* suffix = "";
    const int house = GetProtagonistMerchantHouse();
    if (bIsValidMerchantHouseIndex(house)) {
        CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
        if (h.HasBranchAt(town)) suffix = h.GetMainBranchPlace() == town ? "(本店)" : "(分店)";
    }
    return Text("%s%s", p.GetName().c_str(), Big5C(suffix));
}

void CPlaceTooltip::ShowPlace(const CRect& anchor, int place, CPictureCache& cache) {
    placeId = place;
    emblemPicture = nullptr;
    if (!bIsValidPlaceId(place)) return;
    if (bIsTownId(place)) {
        // A town gets a fixed box and no stored text; DrawText fills it with four rows of 18
        // pixels, 72 in all.
        CreateSized(144, 72, anchor, BOX_BELOW, kTextColour, CFrameBox::kTooltipTopZ, nullptr);
        return;
    }
    emblemPicture = cache.GetFactionEmblem(GetPlaceById(place).GetOwnerFactionId());
    // An owner without an emblem means no tooltip at all.
    if (!emblemPicture) return;
    emblemX = 0;
    emblemY = 18;
    // Kept in a member so that the pointer passed on stays valid while the tooltip is up.
    m_textStore = PlaceTooltipText(place);
    CreateTooltip(m_textStore.c_str(), anchor, BOX_BELOW, kTextColour, CFrameBox::kTooltipTopZ, nullptr);
}

void CPlaceTooltip::ShowPlacePerson(const CRect& anchor, int place, int person) {
    placeId = kPlacePersonTooltip;
    emblemPicture = nullptr;
    if (!bIsValidPlaceId(place) || !bIsAnyPersonId(person)) return;
    m_textStore = Text("%s\n%s", GetPlaceById(place).GetName().c_str(), GetAnyPersonById(person).GetFullName().c_str());
    CreateTooltip(m_textStore.c_str(), anchor, BOX_BELOW, kTextColour, CFrameBox::kTooltipTopZ, nullptr);
}

void CPlaceTooltip::DrawText(CTextPrinter& printer) {
    if (!bIsTownId(placeId)) {
        CFrameBox::DrawText(printer);
        if (bIsValidPlaceId(placeId) && GetPlaceById(placeId).GetBattleFlag()) {
            printer.SetColour(kBattleColour);
            // Each byte of the name takes 8 pixels: two Big5 characters are 4 bytes, so the note
            // starts at x = 32.
            const int x = 8 * static_cast<int>(GetPlaceById(placeId).GetName().size());
            printer.PrintfAt(x, 0, "(%s)", Big5C("戰鬥中"));
        }
        return;
    }
    const CPlace& p = GetPlaceById(placeId);
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(0, 18, Big5C("商業圈"));
    printer.PrintAtXY(0, 36, Big5C("商人司"));
    printer.SetColour(kTextColour);
    printer.PrintfAt(0, 0, "%s", TownTooltipName(placeId).c_str());
    const auto* town = dynamic_cast<const CTown*>(&p);
    const int region = town ? town->GetRegion() : REGION_COUNT;
    // Eleven columns of 8 pixels from x = 56 end at 144, the width of the box, so the value is
    // flush right.
    printer.PrintfAt(56, 18, "%11s", bIsValidRegionIndex(region) ? GetRegionByIndex(region).GetName().c_str() : "");
    printer.PrintfAt(56, 36, "%11s", GetFactionName(town ? town->GetGuildFactionId() : FACTION_NONE));
    printer.PrintfAt(0, 54, "%s", CommanderyLine(p).c_str());
}

void CPlaceTooltip::DrawContent(CTextPrinter& printer) {
    if (!emblemPicture || !OwnSurface()) return;
    const CRect to{printer.rect.x + emblemX, printer.rect.y + emblemY, emblemPicture->width, emblemPicture->height};
    OwnSurface()->Blit(emblemPicture, &to, nullptr, 255);
}
