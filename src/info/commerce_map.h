// The commerce map: the country's small map with the towns and forts as
// markers, each region tinted in the colour of the house holding its
// merchant-guild seat and each waterway zone in that of the faction holding
// its port. It serves as the overview of trade (with the "商家", "山賊" and
// "水軍" filters), as the map of one trade route, and as the screen on which
// the player picks a region or one of a list of waterway zones.
#pragma once

#include "engine/controls.h"
#include "info/picture_cache.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSpriteButton;
class CSurface;
class CTextButton;

enum CommerceMapCommand : uint32_t {
    kCommerceMapCommand = 274,
    kCommerceFilterPlate = 275,
    kCommerceFilterBox = 276,  // 276..278: houses, mountain bands, water bands
    kCommerceFactions = 279,
    kCommercePlaces = 280,
    kCommerceClose = 281,
};

constexpr uint32_t kCommerceFilterPicture = 0x10060004;
constexpr int kCommerceNoRoute = 210;
constexpr int kRegionNone = 20, kZoneNone = 21;

// The region (0..14) or waterway zone (0..15) an index-map value marks; -1
// for a value that marks neither.
int RegionOfIndex(int value);
int ZoneOfIndex(int value);

// The term of a zone's pass as the tooltip shows it: "－" for the
// protagonist's own port, "船標" with no countdown, else the months left.
std::string ZonePassTerm(int zone);

class CCommerceMapTooltip : public CPlaceTooltip {
public:
    void DrawText(CTextPrinter& printer) override;
    void Close();
    void ShowZone(const CRect& anchor, int zone);
    void ShowRegion(const CRect& anchor, int region);

    int32_t zone = kZoneNone;
    int32_t region = kRegionNone;
    CPictureCache* cache = nullptr;
};

class CCommerceMapScreen : public CContainer {
public:
    CCommerceMapScreen(int route, int mode, const uint32_t* zones, uint32_t count);
    ~CCommerceMapScreen() override;

    void OnTimer() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Build(uint32_t closeLabelKind);
    void Compose();
    void ApplyFilters();
    bool bFilterTicked(int i) const;
    bool bZoneAllowed(int zone) const;
    // The index-map value at a point of the screen (0 outside).
    int IndexAt(const CPoint& p) const;

    CPictureCache cache;
    CSurface* screenSurface = nullptr;
    CSurface* waterTint = nullptr;
    CSurface* regionTint = nullptr;
    CSurface* routeLine = nullptr;
    CPicturePlate* filterPlate = nullptr;
    std::array<CSpriteButton*, 3> filters{};
    std::array<CTextButton*, 3> buttons{};
    std::array<int32_t, 16> zoneOwners{};
    std::array<int32_t, 15> regionGuilds{};
    std::array<CPlaceMarkerButton*, 274> markers{};
    std::vector<uint32_t> places;
    std::vector<uint32_t> factions;
    std::vector<uint32_t> allowedZones;
    bool zonesGiven = false;
    CCommerceMapTooltip* tooltip = nullptr;
    int32_t route = kCommerceNoRoute;
    uint32_t mode = 2;
    int routeA = 275, routeB = 275;

private:
    CSurface* MakeTint(bool zones);
    bool m_built = false;
    bool m_layerPushed = false;
};

void ShowCommerceMap();
void ShowTradeRouteMap(int route);
// Region 0..14, or 20.
int nChooseRegionOnMap();
// Zone 0..15 of the list, or 21.
int nChooseWaterwayOnMap(const uint32_t* zones, uint32_t count);
// The screen of one run: constructed, built with the close kind, run, hidden;
// the modal result (-1 when closed).
int32_t RunCommerceMap(int route, int mode, const uint32_t* zones, uint32_t count, uint32_t closeLabelKind);
