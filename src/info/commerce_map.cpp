/*
 * Shows the trade map as a modal screen: as an overview, as a chooser for a region or a waterway
 * zone, or with one trade route drawn in. The constructor decides which places and factions are
 * listed, Build creates the windows and tint layers, Compose stacks the layers into one surface,
 * and Hide undoes it all. An index picture ties pixels to regions and zones, and the tints, the
 * tooltip polling and the map clicks all read it through RegionOfIndex and ZoneOfIndex. A choice
 * travels through g_ModalResult and g_ModalClose to RunCommerceMap.
 */
#include "info/commerce_map.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/faction_tables.h"
#include "info/info_screens.h"
#include "info/place_table.h"
#include "info/window_parts.h"
#include "ui/list_view.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/region_table.h"
#include "world/trade_routes.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The position is the zone and the value is its pixel in the index picture. The values are not in
// order (zone 2 is 19, zone 3 is 18), so subtracting 16 would mix up zones.
constexpr int kZoneIndex[16] = {16, 17, 19, 18, 20, 22, 21, 23, 24, 25, 26, 28, 27, 29, 30, 31};
constexpr int kRegionCount = 15, kZoneCount = 16;
constexpr uint8_t kTintOpacity = 96;
constexpr uint8_t kRouteIndex = 3;
constexpr uint16_t kTextColour = 0x1084, kLabelColour = 0x0D40;
constexpr uint32_t kFilterSkin = 0x10060000;
constexpr CRect kFilterRect{16, 16, 232, 56};
constexpr uint32_t kListZ = 1360;

bool HasScreen() { return GetUiManager() && GetScreenBuffer(); }

// Owners, rulers and guilds are tested with this before an emblem is looked up for them.
bool IsValidFaction(int f) { return f >= 0 && f < 120; }

// The place's position on the small map, in pixels.
CPoint SmallMapPoint(int place) {
    // The stored coordinates count cells of 8 pixels, so a place at 50, 30 lies at pixel 400, 240.
    const PlaceStaticRecord& r = GetPlaceStaticRecord(place);
    return CPoint{8 * r.secondX, 8 * r.secondY};
}

}  // namespace

// Pixels 1 to 15 become regions 0 to 14. Pixel 0 and the zone values from 16 up give -1, so a
// pixel is never both a region and a zone.
int RegionOfIndex(int value) { return value >= 1 && value <= kRegionCount ? value - 1 : -1; }

int ZoneOfIndex(int value) {
    for (int z = 0; z < kZoneCount; ++z)
        if (kZoneIndex[z] == value) return z;
    return -1;
}

// ---------------------------------------------------------------- tooltip

std::string ZonePassTerm(int zone) {
    CWaterwayZone& z = GetWaterwayTable().GetZone(zone);
    const int owner = z.GetPortOwner();
    // The protagonist's own port is tested first, so it shows the dash whatever the countdown
    // says.
    if (IsValidFaction(owner) && owner == GetProtagonistFactionId()) return Big5("－");
    if (z.GetCountdown() == 0) return Big5("船標");
    char text[16];
    // A countdown of 3 gives " 3" followed by the word for months; the padding keeps one and two
    // digits equally wide.
    std::snprintf(text, sizeof text, "%2d", z.GetCountdown());
    return text + Big5("個月");
}

void CCommerceMapTooltip::Close() {
    // The three ids are reset so that OnTimer sees nothing shown and opens the tooltip afresh on
    // the next zone or region.
    placeId = PLACE_NONE;
    zone = kZoneNone;
    region = kRegionNone;
    Destroy();
}

// Sets the zone and clears the place and region, because DrawText decides what to print from these
// ids. All fields are filled in before the box is created.
void CCommerceMapTooltip::ShowZone(const CRect& anchor, int z) {
    Destroy();
    placeId = PLACE_NONE;
    region = kRegionNone;
    zone = z;
    emblemPicture = nullptr;
    const int owner = GetWaterwayTable().GetZone(z).GetPortOwner();
    if (cache && IsValidFaction(owner)) {
        emblemPicture = cache->GetFactionEmblem(owner);
        // The name is printed right-aligned in 14 characters from x = 72, at 8 pixels a byte, and
        // the emblem goes two characters to its left. A name of 8 bytes starts at 120, so its
        // emblem stands at 104.
        emblemX = (21 - static_cast<int>(std::strlen(GetFactionName(owner)))) * 8;
        emblemY = 18;
    }
    CreateSized(184, 54, anchor, BOX_BELOW, kTextColour, CFrameBox::kTooltipTopZ, nullptr);
}

void CCommerceMapTooltip::ShowRegion(const CRect& anchor, int r) {
    Destroy();
    placeId = PLACE_NONE;
    zone = kZoneNone;
    region = r;
    emblemPicture = nullptr;
    // The emblem belongs to the ruler, which DrawText prints on the third line, hence the y of 36;
    // the guild gets none.
    const int ruler = GetRegionByIndex(r).GetRulerFactionId();
    if (cache && IsValidFaction(ruler)) {
        emblemPicture = cache->GetFactionEmblem(ruler);
        // As for zones, but the name field is 12 characters wide, so it ends at 168 and the count
        // starts from 19 instead of 21.
        emblemX = (19 - static_cast<int>(std::strlen(GetFactionName(ruler)))) * 8;
        emblemY = 36;
    }
    CreateSized(168, 54, anchor, BOX_BELOW, kTextColour, CFrameBox::kTooltipTopZ, nullptr);
}

void CCommerceMapTooltip::DrawText(CTextPrinter& printer) {
    if (zone != kZoneNone) {
        CWaterwayZone& z = GetWaterwayTable().GetZone(zone);
        const int owner = z.GetPortOwner();
        printer.SetColour(kTextColour);
        printer.PrintAtXY(0, 0, z.GetName().c_str());
        printer.PrintfAt(152, 0, "%4d", z.GetRisk());
        printer.PrintfAt(72, 18, "%14s", GetFactionName(owner));
        const std::string term = ZonePassTerm(zone);
        // Both forms end at the right edge of 184 pixels: the short terms are padded to 14
        // characters from x = 72, and the months text takes 6 bytes, or 48 pixels, from x = 136.
        if (z.GetCountdown() == 0 || (IsValidFaction(owner) && owner == GetProtagonistFactionId()))
            printer.PrintfAt(72, 36, "%14s", term.c_str());
        else printer.PrintAtXY(136, 36, term.c_str());
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(104, 0, Big5C("危險度"));
        printer.PrintAtXY(0, 18, Big5C("支配勢力"));
        printer.PrintAtXY(0, 36, Big5C("船標有效期限"));
        return;
    }
    if (region != kRegionNone) {
        CRegion& r = GetRegionByIndex(region);
        printer.SetColour(kTextColour);
        printer.PrintAtXY(0, 0, r.GetName().c_str());
        printer.PrintfAt(72, 18, "%12s", GetFactionName(r.GetGuildFactionId()));
        printer.PrintfAt(72, 36, "%12s", GetFactionName(r.GetRulerFactionId()));
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(0, 18, Big5C("商人司"));
        printer.PrintAtXY(0, 36, Big5C("有力大名"));
        return;
    }
    // With neither a zone nor a region set, the tooltip is that of a place.
    CPlaceTooltip::DrawText(printer);
}

// ----------------------------------------------------------------- screen

CCommerceMapScreen::CCommerceMapScreen(int routeId, int screenMode, const uint32_t* zones, uint32_t count)
    : route(routeId >= 0 && routeId < TRADE_ROUTE_COUNT ? routeId : kCommerceNoRoute),
      mode(static_cast<uint32_t>(screenMode)) {
    CWaterwayTable& waterways = GetWaterwayTable();
    // Port owners and guilds are copied once, and MakeTint colours from these copies, while the
    // tooltip asks the tables again when it draws.
    for (int z = 0; z < kZoneCount; ++z) zoneOwners[static_cast<size_t>(z)] = waterways.GetZone(z).GetPortOwner();
    for (int r = 0; r < kRegionCount; ++r)
        regionGuilds[static_cast<size_t>(r)] = GetRegionByIndex(r).GetGuildFactionId();
    // A missing or empty list sets no limit: zonesGiven stays false and bZoneAllowed then accepts
    // all 16 zones.
    if (zones && count) {
        zonesGiven = true;
        allowedZones.assign(zones, zones + count);
    }
    const bool withRoute = route != kCommerceNoRoute;
    if (withRoute) GetTradeRouteTable().GetRoute(route).GetEnds(routeA, routeB);
    const bool overview = mode == 2 && !withRoute;
    for (int p = FIRST_TOWN; p < PLACE_COUNT; ++p) {
        if (GetPlaceById(p).GetProvince() >= 9) continue;
        bool listed = false;
        // Towns are left out in mode 1, and with a route just its two ends remain. Mountain forts
        // appear in the overview alone, and the remaining kinds in mode 1 and the overview.
        if (bIsTownId(p)) listed = mode != 1 && (!withRoute || p == routeA || p == routeB);
        else if (bIsMountainFortId(p)) listed = overview;
        else listed = mode == 1 || overview;
        // The position in this list becomes the marker's command, so the order must not change
        // once Build has run.
        if (listed) places.push_back(static_cast<uint32_t>(p));
    }
    for (int f = 70; f < 120; ++f) {
        CFaction& faction = GetFactionById(f);
        if (!faction.IsActive()) continue;
        bool listed = false;
        if (faction.IsMerchantHouse()) listed = mode == 0 || mode == 2;
        else if (faction.IsMountainBand()) listed = overview;
        else if (faction.IsWaterBand()) listed = mode == 1 || overview;
        if (listed) factions.push_back(static_cast<uint32_t>(f));
    }
}

// After an explicit Hide this does nothing, since m_built is then false. The qualified name fixes
// the call to this class's own version.
CCommerceMapScreen::~CCommerceMapScreen() { CCommerceMapScreen::Hide(); }

bool CCommerceMapScreen::bFilterTicked(int i) const {
    // A box that was not created counts as unticked, so callers need no null test of their own.
    const CSpriteButton* b = i >= 0 && i < 3 ? filters[static_cast<size_t>(i)] : nullptr;
    return b && (b->buttonFlags & CSpriteButton::kPressed);
}

bool CCommerceMapScreen::bZoneAllowed(int zone) const {
    // Also catches the -1 that ZoneOfIndex gives off the water, so a click there chooses nothing.
    if (zone < 0 || zone >= kZoneCount) return false;
    return !zonesGiven ||
           std::find(allowedZones.begin(), allowedZones.end(), static_cast<uint32_t>(zone)) != allowedZones.end();
}

int CCommerceMapScreen::IndexAt(const CPoint& p) const {
    CSurface* index = GetMapScreenPicture3();
    // 0 stands for neither region nor zone, so points outside the picture act like unpainted
    // ground.
    if (!index || !index->Contains(p.x, p.y)) return 0;
    return index->GetPixelIndex(p);
}

// Builds an 8-bit layer of the index picture's size and palette that colours areas by the faction
// holding them. The caller owns the surface; null means there was no 8-bit index picture or the
// surface could not be created.
CSurface* CCommerceMapScreen::MakeTint(bool zones) {
    CSurface* index = GetMapScreenPicture3();
    if (!index || index->Format() != kFormat8) return nullptr;
    auto* tint = new CSurface;
    if (!tint->bCreate(kFormat8, CSize{index->width, index->height}, nullptr, index->palette, 0, nullptr, 0)) {
        DeleteSurface(tint);
        return nullptr;
    }
    // Index 0 is the transparent colour, so unowned areas and zones that are not allowed show the
    // map beneath.
    tint->SetColourKey8(0);
    for (int y = 0; y < index->height; ++y) {
        const uint8_t* from = index->Row8(y);
        uint8_t* to = tint->Row8(y);
        for (int x = 0; x < index->width; ++x) {
            uint8_t value = 0;
            if (zones) {
                const int z = ZoneOfIndex(from[x]);
                const int owner = z >= 0 ? zoneOwners[static_cast<size_t>(z)] : -1;
                // Zones take their colours from palette index 160 up and regions from 128 up. A
                // faction with emblem 5 gives 165 on water and 133 on land.
                if (z >= 0 && IsValidFaction(owner) && bZoneAllowed(z))
                    value = static_cast<uint8_t>(160 + GetFactionById(owner).GetEmblemIndex());
            } else {
                const int r = RegionOfIndex(from[x]);
                const int guild = r >= 0 ? regionGuilds[static_cast<size_t>(r)] : -1;
                if (r >= 0 && IsValidFaction(guild))
                    value = static_cast<uint8_t>(128 + GetFactionById(guild).GetEmblemIndex());
            }
            to[x] = value;
        }
    }
    return tint;
}

void CCommerceMapScreen::Build(uint32_t closeLabelKind) {
    CUpdateScope batch;
    // The mode is set before the markers and the tooltip ask the cache for emblems.
    cache.mode = kPictureCacheTradeMode;
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    m_layerPushed = true;
    CSurface* base = GetMapScreenPicture1();
    const CSize size{base ? base->width : 800, base ? base->height : 600};
    screenSurface = new CSurface;
    screenSurface->bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0);
    CContainer::Create(kCommerceMapCommand, 1, CRect(0, 0, size.w, size.h), nullptr, 1);
    SetSurface(screenSurface, nullptr);
    // From here on Hide has something to tear down.
    m_built = true;
    tooltip = new CCommerceMapTooltip;
    tooltip->cache = &cache;
    // The tints are made once; a change of filter merely stacks them anew in Compose.
    regionTint = MakeTint(false);
    waterTint = MakeTint(true);
    const uint32_t z = zOrder;
    // Places beyond the number of marker slots get no marker, but they remain in the list window.
    for (size_t i = 0; i < places.size() && i < markers.size(); ++i) {
        const int place = static_cast<int>(places[i]);
        const CPoint at = SmallMapPoint(place);
        const int side = bIsTownId(place) ? 8 : 16;
        auto* m = new CPlaceMarkerButton;
        // The command equals the index in places, which OnEvent uses to find both the marker and
        // the place.
        m->Create(static_cast<uint32_t>(i), z + 5, this, CRect(at.x, at.y, side, side));
        m->SetPictures(cache.GetPlaceEmblem(place), nullptr);
        m->flags |= kWinEnabled;
        m->DrawFace(0);
        AddChild(m);
        m->Attach();
        m->SetVisible(1);
        markers[i] = m;
    }
    static const char* const kLabels[3] = {"勢力一覽", "據點一覽", nullptr};
    // The null label is filled in with the closing text the caller asked for.
    static const uint32_t kStyles[3] = {3, 3, 0};
    for (int b = 0; b < 3; ++b) {
        const char* label = kLabels[b] ? Big5C(kLabels[b]) : GetCloseButtonLabel(closeLabelKind);
        // Commands count up from kCommerceFactions in the order of the labels, so they must stay
        // consecutive. The buttons stand at y = 466, 510 and 554.
        buttons[static_cast<size_t>(b)] = AddTextButton(*this, kCommerceFactions + static_cast<uint32_t>(b), kStyles[b],
                                                        label, CRect(670, 466 + 44 * b, 120, 40), z + 10);
    }
    if (mode == 2 && route == kCommerceNoRoute) {
        filterPlate = new CPicturePlate;
        filterPlate->Create(kCommerceFilterPlate, z + 5, kFilterRect, this, kCommerceFilterPicture, 1);
        AddChild(filterPlate);
        if (filterPlate->picture) {
            CTextPrinter printer(filterPlate->picture);
            printer.SetGlyphSize(CSize{8, 16});
            printer.SetColour(kTextColour);
            printer.PrintAtXY(97, 4, Big5C("顯示"));
            static const char* const kBoxLabels[3] = {"商家", "山賊", "水軍"};
            static const int kBoxX[3] = {12, 72, 148};
            // The captions are painted into the plate's picture and use its coordinates, whereas
            // the boxes below are children of the screen and need the plate's origin added: the
            // first box lies at 16 + 12 = 28.
            for (int i = 0; i < 3; ++i) printer.PrintAtXY(kBoxX[i] + 18, 30, Big5C(kBoxLabels[i]));
        }
        filterPlate->Attach();
        filterPlate->SetVisible(1);
        const int hidden = GetProtagonistTable().GetCommerceFilterBits();
        static const int kBoxX[3] = {12, 72, 148};
        for (int i = 0; i < 3; ++i) {
            auto* box = new CSpriteButton;
            box->Create(kCommerceFilterBox + static_cast<uint32_t>(i), z + 6,
                        CRect(kFilterRect.x + kBoxX[i], kFilterRect.y + 30, 16, 16), kFilterSkin, 3, this);
            box->buttonFlags2 |= CSpriteButton::kTogglePress;
            // The saved bits name what is hidden, so 0 ticks all three boxes and 2 unticks just
            // the second.
            if (!(hidden & (1 << i))) box->buttonFlags |= CSpriteButton::kPressed;
            AddChild(box);
            box->Attach();
            box->SetVisible(1);
            box->Refresh();
            filters[static_cast<size_t>(i)] = box;
        }
        ApplyFilters();
    }
    if (route != kCommerceNoRoute) {
        CSurface* index = GetMapScreenPicture3();
        if (index && index->Format() == kFormat8) {
            routeLine = new CSurface;
            routeLine->bCreate(kFormat8, CSize{index->width, index->height}, nullptr, index->palette, 0, nullptr, 0);
            routeLine->SetColourKey8(0);
            routeLine->FillRect(nullptr, 0);
            // If either end is not a town in this range, no line is drawn and the layer stays
            // transparent.
            if (routeA >= FIRST_TOWN && routeA <= 241 && routeB >= FIRST_TOWN && routeB <= 241) {
                const CPoint a = SmallMapPoint(routeA), b = SmallMapPoint(routeB);
                // Adding 4 moves from the corner of the 8 pixel town marker to its centre: a town
                // at 400, 240 is joined at 404, 244.
                routeLine->DrawLine(CPoint{a.x + 4, a.y + 4}, CPoint{b.x + 4, b.y + 4}, kRouteIndex, 4);
            }
        }
    }
    // With a filter plate ApplyFilters has already composed the picture.
    if (!filterPlate) Compose();
    Attach();
    CContainer::Show();
}

void CCommerceMapScreen::ApplyFilters() {
    CUpdateScope batch;
    for (size_t i = 0; i < places.size() && i < markers.size(); ++i) {
        CPlaceMarkerButton* m = markers[i];
        if (!m) continue;
        const int place = static_cast<int>(places[i]);
        // Box 0 governs towns, box 1 mountain forts and box 2 the remaining places.
        const int box = bIsTownId(place) ? 0 : bIsMountainFortId(place) ? 1 : 2;
        m->SetVisible(bFilterTicked(box) ? 1 : 0);
    }
    // The tints depend on the boxes as well, so the picture is stacked again.
    Compose();
}

void CCommerceMapScreen::Compose() {
    if (!screenSurface) return;
    CUpdateScope batch;
    const bool overview = mode == 2 && route == kCommerceNoRoute;
    // The base goes on first at 255 and covers the last result; otherwise the tints would build up
    // with each call.
    if (CSurface* base = GetMapScreenPicture1()) screenSurface->Blit(base, nullptr, nullptr, 255);
    // The water tint follows the third box in the overview and the region tint the first. The
    // second box has no tint and affects markers alone.
    if (waterTint && (mode == 1 || (overview && bFilterTicked(2))))
        screenSurface->Blit(waterTint, nullptr, nullptr, kTintOpacity);
    if (regionTint && (mode == 0 || route != kCommerceNoRoute || (overview && bFilterTicked(0))))
        screenSurface->Blit(regionTint, nullptr, nullptr, kTintOpacity);
    // The front picture goes over the tints, so its drawing is not coloured by them.
    if (CSurface* front = GetMapScreenPicture2()) screenSurface->Blit(front, nullptr, nullptr, 255);
    if (routeLine) screenSurface->Blit(routeLine, nullptr, nullptr, 255);
    InvalidateIfShown();
}

// Regions and zones are areas of the picture without windows of their own, so the mouse position
// is polled for them. A place tooltip, opened by a marker's event, takes precedence and stops the
// polling while it is up.
void CCommerceMapScreen::OnTimer() {
    CContainer::OnTimer();
    CUiManager* ui = GetUiManager();
    if (!m_built || !ui || !tooltip || ui->focusWindow != this || bIsValidPlaceId(tooltip->placeId)) return;
    const CPoint m = ui->GetMousePos();
    const bool inside = m.x >= x && m.y >= y && m.x < x + w && m.y < y + h;
    const int value = inside ? IndexAt(CPoint{m.x - x, m.y - y}) : 0;
    const CRect anchor(m.x - 8, m.y - 8, 16, 16);
    const int zone = ZoneOfIndex(value), region = RegionOfIndex(value);
    if (zone >= 0) {
        // Opening the tooltip just when the zone changes avoids rebuilding it on each tick and
        // leaves it where it first appeared.
        if (tooltip->zone != zone) tooltip->ShowZone(anchor, zone);
    } else if (region >= 0) {
        if (tooltip->region != region) tooltip->ShowRegion(anchor, region);
    } else if (tooltip->zone != kZoneNone || tooltip->region != kRegionNone) {
        tooltip->Close();
    }
}

int CCommerceMapScreen::OnRightClick(UiEventRecord& ev) {
    PlayInterfaceEffect(119);
    g_ModalClose = 1;
    ev.result = kNoResult;
    return 1;
}

void CCommerceMapScreen::OnEvent(UiEventRecord& ev) {
    const int32_t r = ev.result;
    if (ev.code == kEventFocusLost) {
        if (tooltip) tooltip->Close();
        return;
    }
    if (ev.code == kEventMouseEnter || ev.code == kEventMouseLeave) {
        // Marker commands lie below kCommerceMapCommand; enter and leave events of other windows
        // are ignored.
        if (r < 0 || static_cast<uint32_t>(r) >= kCommerceMapCommand || !tooltip) return;
        if (ev.code == kEventMouseLeave) {
            // A zone or region tooltip is left alone here, since OnTimer looks after those.
            if (bIsValidPlaceId(tooltip->placeId)) tooltip->Close();
            return;
        }
        const size_t i = static_cast<size_t>(r);
        CPlaceMarkerButton* m = i < markers.size() ? markers[i] : nullptr;
        if (!m || !m->bIsVisible() || i >= places.size()) return;
        tooltip->Close();
        tooltip->ShowPlace(CRect(x + m->x, y + m->y, m->w, m->h), static_cast<int>(places[i]), cache);
        return;
    }
    if (ev.code != kEventLeftClick) return;
    if (r == static_cast<int32_t>(kCommerceMapCommand)) {
        // The overview and the route map offer no choice, so a click on the map itself does
        // nothing.
        if (mode == 2) return;
        const CPoint at{ev.x - x, ev.y - y};
        // The outermost row or column of pixels on each side does not count as a hit.
        if (at.x <= 0 || at.y <= 0 || at.x >= w - 1 || at.y >= h - 1) return;
        const int value = IndexAt(at);
        if (mode == 0 && RegionOfIndex(value) >= 0) {
            PlayInterfaceEffect(120);
            // The result is the index from 0, so pixel 1 answers 0.
            g_ModalResult = RegionOfIndex(value);
            g_ModalClose = 1;
        } else if (mode == 1 && bZoneAllowed(ZoneOfIndex(value))) {
            PlayInterfaceEffect(120);
            g_ModalResult = ZoneOfIndex(value);
            g_ModalClose = 1;
        }
        return;
    }
    if (r >= 0 && static_cast<size_t>(r) < places.size()) {
        PlayInterfaceEffect(120);
        if (tooltip) tooltip->Close();
        ShowPlaceWindow(static_cast<int>(places[static_cast<size_t>(r)]), 1280, 1, 2);
        return;
    }
    switch (static_cast<uint32_t>(r)) {
    case kCommerceFilterBox:
    case kCommerceFilterBox + 1:
    case kCommerceFilterBox + 2:
        // The box keeps its own pressed state; ApplyFilters reads it from there.
        PlayInterfaceEffect(120);
        ApplyFilters();
        break;
    case kCommerceFactions:
        PlayInterfaceEffect(120);
        if (!factions.empty()) ShowFactionList(factions.data(), static_cast<int>(factions.size()), kListZ, 0, 2);
        break;
    case kCommercePlaces:
        PlayInterfaceEffect(120);
        if (!places.empty()) ShowPlaceInfoList(places.data(), static_cast<int>(places.size()), kListZ, 0, 0, 2);
        break;
    case kCommerceClose:
        PlayInterfaceEffect(119);
        g_ModalClose = 1;
        break;
    default: break;
    }
}

void CCommerceMapScreen::Hide() {
    // Makes a second call harmless, as RunCommerceMap hides the screen and the destructor does so
    // again.
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    for (CPlaceMarkerButton*& m : markers) {
        if (!m) continue;
        m->SetVisible(0);
        RemoveChild(m);
        DeleteOwnedWindow(m);
    }
    if (filterPlate) {
        RemoveChild(filterPlate);
        DeleteOwnedWindow(filterPlate);
    }
    for (CTextButton*& b : buttons) RemoveTextButton(*this, b);
    // The ticks must be read before the boxes are deleted below. Without boxes the saved bits stay
    // as they were. With just the first box ticked, bits 1 and 2 are set and 6 is stored.
    if (filters[0]) {
        int hidden = 0;
        for (int i = 0; i < 3; ++i) hidden |= bFilterTicked(i) ? 0 : (1 << i);
        GetProtagonistTable().SetCommerceFilterBits(hidden);
    }
    for (CSpriteButton*& b : filters) {
        if (!b) continue;
        RemoveChild(b);
        DeleteOwnedWindow(b);
    }
    if (tooltip) {
        tooltip->Close();
        delete tooltip;
        tooltip = nullptr;
    }
    if (bIsAttached()) CContainer::Detach();
    // The window's pointer to the screen surface is dropped before that surface is deleted.
    surface = nullptr;
    DeleteSurface(screenSurface);
    DeleteSurface(waterTint);
    DeleteSurface(regionTint);
    DeleteSurface(routeLine);
    // The markers and the tooltip that use the cached emblems are gone by now, so the cache can be
    // emptied.
    cache.Clear();
    if (m_layerPushed)
        if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    m_layerPushed = false;
}

// ---------------------------------------------------------------- entries

int32_t RunCommerceMap(int route, int mode, const uint32_t* zones, uint32_t count, uint32_t closeLabelKind) {
    if (!HasScreen()) return -1;
    CCommerceMapScreen screen(route, mode, zones, count);
    screen.Build(closeLabelKind);
    const int32_t result = RunModal();
    // The screen is taken down before the caller gets the result, not when the object goes out of
    // scope.
    screen.Hide();
    return result;
}

void ShowCommerceMap() { RunCommerceMap(kCommerceNoRoute, 2, nullptr, 0, 1); }

void ShowTradeRouteMap(int route) { RunCommerceMap(route, 2, nullptr, 0, 2); }

int nChooseRegionOnMap() {
    const int32_t result = RunCommerceMap(kCommerceNoRoute, 0, nullptr, 0, 0);
    // Whatever is no region index, such as the -1 returned when there is no screen, becomes
    // kRegionNone.
    return result >= 0 && result < kRegionCount ? result : kRegionNone;
}

int nChooseWaterwayOnMap(const uint32_t* zones, uint32_t count) {
    const int32_t result = RunCommerceMap(kCommerceNoRoute, 1, zones, count, 0);
    return result >= 0 && result < kZoneCount ? result : kZoneNone;
}
