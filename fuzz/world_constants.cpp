// Feeds arbitrary bytes to the reader of the constants file "TW\WorldCon.qzr",
// then reads every row of every table through its lookups and resets the
// world on what was read (route ends of any value, names of any bytes), and
// lets the towns trade and price their goods by the goods and rules read.
#include "world/goods.h"
#include "world/faction_tables.h"
#include "world/organisation_records.h"
#include "world/place.h"
#include "world/trade_routes.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Lookups are asked for numbers outside their tables as well as inside, and none of the results is
// compared with an expected one: only a crash or a sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    // The reader's outcome is not looked at, so the lookups below also run after an image that was
    // refused or only partly read. An empty input takes the same path.
    LoadWorldConstantsImage(image);
    // The sum is unsigned, so a negative field added to it wraps round, which is defined
    // behaviour.
    size_t n = 0;
    for (int i = -1; i <= 800; ++i) n += std::strlen(GetStaticPersonRecord(i).name);
    for (int i = -1; i <= 307; ++i) n += FormatPlaceName(i).size();
    // From -1 to the count inclusive: both end values lie outside 0 to count - 1, so the lookup
    // must give a usable row for them too.
    for (int i = -1; i <= QUIZ_PAIR_COUNT; ++i) n += GetQuizPairRecord(i).person + GetQuizPairRecord(i).answer;
    for (int i = -1; i <= UTENSIL_MAKER_COUNT; ++i) n += GetUtensilMakerName(i).size();
    n += GetTempleHouseName().size();
    for (int i = -1; i <= 66; ++i) {
        const CountryRecord* c = GetCountryRecord(i);
        if (c) n += std::strlen(c->name);
    }
    // The reset has to follow the load, because the places, routes and organisations read from
    // here on are set up from the rows of this input.
    g_World.ResetTables(false);
    for (int p = 0; p < PLACE_COUNT; ++p) {
        CPlace& place = GetPlaceById(p);
        n += place.GetName().size() + place.GetProvince() + place.GetRouteSlot(0);
    }
    for (int r = 0; r < MAP_ROUTE_COUNT; ++r) n += GetPlaceTable().GetRoute(r).placeA;
    // The organisations' rows, through the handles that read them.
    for (int b = 0; b < BAND_COUNT; ++b) {
        n += GetMountainBandTable().GetBand(b).GetNameText().size() +
             GetMountainBandTable().GetBand(b).GetNameReading().size();
        n += GetWaterBandTable().GetBand(b).GetNameText().size() +
             GetWaterBandTable().GetBand(b).GetNameReading().size();
    }
    for (int z = -1; z <= WATERWAY_COUNT; ++z) {
        CWaterwayZone& zone = GetWaterwayTable().GetZone(z);
        n += zone.GetName().size() + zone.GetPortOwner() + zone.GetProvince() + GetWaterwayProvince(z);
        for (int k = 0; k < 4; ++k) n += zone.GetNeighbour(k) + GetWaterwayNeighbourZone(z, k);
        // The mask keeps the port within sixteen ids from FIRST_SEA_FORT: z = -1 gives offset 15,
        // and z = 16 would give 0 again.
        n += GetWaterwayTable().FindZoneByPort(FIRST_SEA_FORT + (z & 15));
    }
    for (int s = 0; s < SECT_COUNT; ++s) n += GetMartialSectTable().GetSect(s).GetName().size();
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) n += GetMerchantHouseTable().GetHouse(h).GetNameText().size();
    for (int i = -1; i <= RENEWAL_NAME_COUNT; ++i) n += std::strlen(GetRenewalNameRow(i).givenName);
    for (int g = -1; g <= GOODS_COUNT; ++g) {
        const GoodsRecord* row = GetGoodsRecord(g);
        if (!row) continue;
        n += std::strlen(GetGoodsSecondText(*row)) + GetGoodsPictureId(*row) + IsGoodsOutOfSeason(*row);
    }
    for (int i = -1; i <= TRADE_RULE_COUNT; ++i) {
        const TradeRuleRecord& rule = GetTradeRule(i);
        // The rule's own fields go back in as lookup keys without a range check, so the lookups
        // meet whatever numbers the file held.
        n += static_cast<size_t>(GetTradeRuleResult(static_cast<int>(rule.first), static_cast<int>(rule.second)));
        n += static_cast<size_t>(GetLocalTradeGoods(static_cast<int>(rule.result), 212));
    }
    RouteGoodsEntry entries[TRADE_RULE_COUNT];
    n += static_cast<size_t>(ListTradeRouteGoods(entries, 180, 181));
    for (int t : {180, 212, 242}) {
        CTown& town = GetTownById(t);
        // The remainder keeps this goods number below GOODS_COUNT, while ownGoods in the next call
        // goes in just as the town's record holds it.
        town.AddSoldGoods(static_cast<int>(GetTradeRule(0).first % GOODS_COUNT));
        town.UpgradeSoldGoods(static_cast<int>(GetTownStaticRecord(t - FIRST_TOWN).ownGoods));
        town.EconomyStep();
        town.DevelopSpecialty();
        RunRuleProduction(t, 181);
        n += static_cast<size_t>(town.nGetGoodsPrice(7));
    }
    return n == 0 ? 0 : 0;
}
