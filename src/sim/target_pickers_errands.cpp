// The pickers of the errands that need two answers or look at what the
// protagonist himself knows and carries: the person to escort and the town
// he travels to, the fashion to start, the treasure to search for, the goods
// to carry or buy, the item to peddle, the treasure to sell and its buyer,
// the gift's recipient, and the sea fort's ports and coasts to block or raid.
#include "sim/target_pickers.h"

#include "sim/random_alt.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/faction.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <set>
#include <vector>

namespace {

constexpr int LAST_TOWN = 241;  // the towns of the land; 242..245 lie abroad
// Both ends are included, which makes 17 sites.
constexpr int FIRST_PICKED_SITE = 41, LAST_PICKED_SITE = 57;
constexpr int GOODS_HELD_LIMIT = 590;
// Goods bits of the row's high byte that keep goods out of the buying list.
constexpr uint16_t GOODS_NOT_FOR_PURCHASE = 0x2000 | 0x4000;

CFaction& F(int id) { return GetFactionById(id); }

// The list must not be empty, as the draw indexes straight into it; callers test for that first.
int ErrandsDraw(const std::vector<int>& found) { return found[RandAlt(static_cast<int32_t>(found.size()))]; }

// The id is checked before the record is fetched, so entries that name nobody can be passed in.
bool bIsAvailable(int person) {
    if (!bIsPersonId(person)) return false;
    CPerson& p = GetPerson(person);
    return p.bExists() && !p.bIsIll() && !p.IsAbsent() && !p.bIsInArmy();
}

// A person without a valid home counts as safe. The id itself is not checked, so callers run
// bIsAvailable first.
bool bHomeIsSafe(int person) {
    const int home = GetAnyPersonById(person).GetHomePlaceId();
    return !bIsValidPlaceId(home) || !GetPlaceById(home).GetBattleFlag();
}

int HomeProvinceOf(int person) {
    if (!bIsAnyPersonId(person)) return PROVINCE_ANY;
    const int home = GetAnyPersonById(person).GetHomePlaceId();
    return bIsValidPlaceId(home) ? GetPlaceById(home).GetProvince() : PROVINCE_ANY;
}

// The towns of the land lying in any of the provinces; provinces outside
// 0..9 are skipped.
std::vector<int> TownsOfProvinces(std::initializer_list<int> provinces) {
    std::vector<int> out;
    for (int t = FIRST_TOWN; t <= LAST_TOWN; ++t) {
        const int province = GetTownById(t).GetProvince();
        // The break lists a town once even if the same province is passed twice, which would
        // otherwise double its odds in a draw.
        for (int p : provinces)
            if (p >= 0 && p < 10 && p == province) {
                out.push_back(t);
                break;
            }
    }
    return out;
}

// The money must lie in the branch the lord himself manages; what the rest of the house holds does
// not count.
bool bBranchCanPay(int lord, int funds) {
    CMerchantHouse* house = GetLordHouse(lord);
    if (!house) return false;
    const int branch = house->nFindBranchOfManager(lord);
    return branch < BRANCH_COUNT && house->GetBranchFunds(branch) >= funds;
}

// Goods the protagonist has seen and holds none of.
bool bIsUnheldKnownGoods(int g) {
    const CProtagonist& me = GetProtagonistTable();
    return me.IsGoodsSeen(g) && me.GetGoodsCount(g) == 0;
}

// These three are left out of the lists for carrying and buying, but not out of the one for
// fashions.
bool bIsKeptGoods(int g) { return g == 66 || g == 69 || g == 73; }

// The protagonist's home sea fort is strong and stocked enough to send out
// a fleet: over 999 ships, 9999 gold and 14999 rice.
bool bProtagonistFleetReady() {
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return false;
    const int home = GetPerson(me).GetHomePlaceId();
    if (!bIsSeaFortId(home)) return false;
    CPlace& fort = GetPlaceById(home);
    return fort.GetShips() > 999 && fort.GetWarFunds() > 9999 && fort.GetProvisions() > 14999;
}

int CountryOf(int place) { return bIsValidPlaceId(place) ? GetPlaceById(place).GetCountryId() : COUNTRY_NONE; }

}  // namespace

// Fills both answers and returns 1, or returns 0. The town is drawn first and written out at once,
// before it is known whether faction a has anyone to escort.
int PickEscortPerson(int a, uint32_t* town, uint32_t* person) {
    if (bIsProtagonistWorkKindIn({3, 4, 11}) || !bIsValidFactionId(a)) return 0;
    const int home = HomeProvinceOf(GetProtagonistId());
    if (home < 0 || home >= 10) return 0;
    // Provinces whose number is two away from the protagonist's own. From province 1 that is -1
    // and 3, so only the towns of 3 are listed.
    const std::vector<int> towns = TownsOfProvinces({home - 2, home + 2});
    if (towns.empty()) return 0;
    *town = static_cast<uint32_t>(ErrandsDraw(towns));
    uint32_t list[STATUS_PERSON_COUNT];
    // The query itself drops the people who are busy or unfit, which leaves only the class test
    // for the loop below.
    const uint32_t mask = QP_DROP_WITH_JOB | QP_DROP_IN_ARMY | QP_DROP_ILL | QP_DROP_ABSENT;
    const int n = QueryPersons(list, mask, nullptr, a, PLACE_NONE);
    std::vector<int> found;
    for (int i = 0; i < n; ++i)
        if (GetPerson(static_cast<int>(list[i])).IsClassInLowerFive()) found.push_back(static_cast<int>(list[i]));
    // The town has already been written out, so it is set back to 65535 here; the person is left
    // untouched.
    if (found.empty()) {
        *town = 65535;
        return 0;
    }
    *person = static_cast<uint32_t>(ErrandsDraw(found));
    return 1;
}

// The town is settled before the goods. If the drawn town has no suitable goods the search fails,
// without trying a second town.
int PickFashionGoods(int client, uint32_t* town, uint32_t* goods) {
    if (bIsProtagonistWorkKindIn({0, 2}) || !bIsMerchantHouseFactionId(client)) return 0;
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(client));
    std::vector<int> towns;
    for (int t = FIRST_TOWN; t <= LAST_TOWN; ++t) {
        CTown& candidate = GetTownById(t);
        // A result of 3 or more is taken to mean that no specialty slot is free.
        if (house.HasBranchInRegion(candidate.GetRegion()) && candidate.nFindFreeSpecialty() < 3) towns.push_back(t);
    }
    if (towns.empty()) return 0;
    const int t = ErrandsDraw(towns);
    CTown& chosen = GetTownById(t);
    std::vector<int> found;
    for (int g = 0; g < GOODS_COUNT; ++g) {
        // The goods must be new to the town, neither sold there nor already a specialty, and the
        // protagonist must have seen them but hold none.
        if (!bIsUnheldKnownGoods(g) || chosen.SellsGoods(g) || chosen.IsSpecialty(g)) continue;
        if (HasGoodsGroup(g, GOODS_GROUP_LUXURY)) found.push_back(g);
    }
    if (found.empty()) return 0;
    *town = static_cast<uint32_t>(t);
    *goods = static_cast<uint32_t>(ErrandsDraw(found));
    return 1;
}

int PickTreasureSite(uint32_t* site, uint32_t* item) {
    if (bIsProtagonistWorkKindIn({1, 3})) return 0;
    std::vector<int> sites;
    for (int s = FIRST_PICKED_SITE; s <= LAST_PICKED_SITE; ++s) {
        const int place = GetScenicSiteRecord(s).place;
        // Only a castle under its battle flag rules a site out; sites whose place is not a castle
        // stay in.
        if (bIsCastleId(place) && GetPlaceById(place).GetBattleFlag()) continue;
        // The list holds catalogue numbers, not site indexes, so the drawn value is handed out
        // without further conversion.
        sites.push_back(CATALOGUE_FIRST_SITE + s);
    }
    if (sites.empty()) return 0;
    const int chosenSite = ErrandsDraw(sites);
    // The division drops the remainder: a skill level of 4 or 5 gives a limit of 7, and level 0
    // still allows grades up to 5.
    const int limit = GetProtagonist().GetSkillLevel(7) / 2 + 5;
    std::vector<int> found;
    for (int i = 0; i < ITEM_COUNT; ++i) {
        CItem& it = GetItemById(i);
        // Custom items count only once they are used; other items are not tested for it here.
        if (it.IsCustom() && !it.IsUsed()) continue;
        const int kind = it.GetKind();
        if (kind != 8 && kind != 39 && (kind < 26 || kind > 32)) continue;
        // Items that belong to a person cannot be found, nor those above the grade the skill
        // allows.
        if (bIsAnyPersonId(it.GetOwner()) || it.GetGrade() > limit) continue;
        found.push_back(i);
    }
    if (found.empty()) return 0;
    *site = static_cast<uint32_t>(chosenSite);
    *item = static_cast<uint32_t>(ErrandsDraw(found));
    return 1;
}

int PickGiftRecipient(int lord, int funds) {
    if (bIsProtagonistWorkKindIn({3, 4, 11}) || !bBranchCanPay(lord, funds)) return PERSON_NONE;
    const CProtagonist& me = GetProtagonistTable();
    // The set also removes repeats, so a person listed twice has no better odds in the draw.
    std::set<int> kept;  // in ascending id order
    for (int i = 0; i < 15; ++i) {
        const int p = me.GetPersonListA(i);
        if (bIsAvailable(p) && bHomeIsSafe(p)) kept.insert(p);
    }
    const std::vector<int> found(kept.begin(), kept.end());
    return found.empty() ? PERSON_NONE : ErrandsDraw(found);
}

int PickGoodsToCarry(int lord, uint32_t* town, uint32_t* goods) {
    if (bIsProtagonistWorkKindIn({2})) return 0;
    const int province = HomeProvinceOf(lord);
    if (province < 0 || province >= 10) return 0;
    // The provinces numbered next to the lord's own. From province 0 only 1 remains, as -1 is
    // skipped.
    const std::vector<int> towns = TownsOfProvinces({province + 1, province - 1});
    if (towns.empty()) return 0;
    const int t = ErrandsDraw(towns);
    CTown& chosen = GetTownById(t);
    const CProtagonist& me = GetProtagonistTable();
    // The goods are measured against what the protagonist can still carry, although the province
    // comes from the lord.
    const int room = me.nGetMaxCarriedWeight() - me.nGetCarriedWeight();
    std::vector<int> found;
    for (int g = 0; g < GOODS_COUNT; ++g) {
        if (bIsKeptGoods(g) || !chosen.SellsGoods(g)) continue;
        const GoodsRecord* row = GetGoodsRecord(g);
        // A load of 100 units must fit: goods of weight 3 need 300 of free weight. Goods of which
        // he already holds 590 or more are left out.
        if (!row || me.GetGoodsCount(g) >= GOODS_HELD_LIMIT || 100 * row->weight > room) continue;
        found.push_back(g);
    }
    if (found.empty()) return 0;
    *town = static_cast<uint32_t>(t);
    *goods = static_cast<uint32_t>(ErrandsDraw(found));
    return 1;
}

int PickPeddlingItem() {
    if (bIsProtagonistWorkKindIn({1, 3})) return ITEM_NONE;
    std::vector<int> found;
    for (int i = 0; i < ITEM_COUNT; ++i) {
        CItem& it = GetItemById(i);
        // Both ends of the value range are allowed, so 400 and 600 pass; the grade must be 4 or
        // lower.
        if (!it.IsInPlay() || it.GetValue() < 400 || it.GetValue() > 600 || it.GetGrade() >= 5) continue;
        if (it.GetCategory() == 4 || it.GetCategory() == 5 || it.GetCount() != 0) continue;
        found.push_back(i);
    }
    return found.empty() ? ITEM_NONE : ErrandsDraw(found);
}

int PickGoodsToBuy(int lord, int funds) {
    if (bIsProtagonistWorkKindIn({0, 2}) || !bBranchCanPay(lord, funds)) return GOODS_NONE;
    const int home = GetAnyPersonById(lord).GetHomePlaceId();
    // Stays null when the lord's home is not a town. The scarce list then stays empty and the
    // answer is GOODS_NONE.
    CTown* town = bIsTownId(home) ? &GetTownById(home) : nullptr;
    std::vector<int> known;
    for (int g = 0; g < GOODS_COUNT; ++g) {
        const GoodsRecord* row = GetGoodsRecord(g);
        if (row && !bIsKeptGoods(g) && bIsUnheldKnownGoods(g) && (row->groups & GOODS_NOT_FOR_PURCHASE) == 0)
            known.push_back(g);
    }
    // Of those the home town holds fewer than 250 of, only the scarcest.
    std::vector<int> scarce;
    int lowest = 250;
    if (town)
        for (int g : known) {
            const int supply = town->GetGoodsSupply(g);
            // Needed because the lowest value starts at 250: a supply of exactly 250 would
            // otherwise equal it and be listed.
            if (supply >= 250) continue;
            // Supplies of 120, 80, 80 and 200 go like this: 120 is listed, the first 80 clears the
            // list and takes its place, the second joins it, and 200 is passed over. The draw is
            // then between the two at 80.
            if (supply < lowest) {
                lowest = supply;
                scarce.clear();
            }
            if (supply == lowest) scarce.push_back(g);
        }
    return scarce.empty() ? GOODS_NONE : ErrandsDraw(scarce);
}

// The item is drawn before any buyer is sought. Both answers are written only at the end, so a
// failed search leaves them untouched.
int PickTreasureSale(int lord, uint32_t* buyer, uint32_t* item) {
    if (bIsProtagonistWorkKindIn({1, 3, 4, 11}) || !bIsAnyPersonId(lord)) return 0;
    std::vector<int> items;
    for (int i = 0; i < ITEM_COUNT; ++i) {
        CItem& it = GetItemById(i);
        if (!it.IsInPlay() || !it.IsUsed() || it.GetValue() == 0 || it.GetGrade() <= 4) continue;
        if (it.GetCategory() == 4 || it.GetCategory() == 5) continue;
        const int owner = it.GetOwner();
        // Only the lord's own items and those no person owns can be sold.
        if (owner == lord || !bIsAnyPersonId(owner)) items.push_back(i);
    }
    if (items.empty()) return 0;
    const int chosen = ErrandsDraw(items);
    const int province = HomeProvinceOf(lord);
    std::vector<int> buyers;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        CPerson& o = GetPerson(id);
        // Availability comes first because it checks the person's record, and the tests after it
        // rely on that.
        if (!bIsAvailable(id) || !o.bIsAcquainted() || !bIsForceFactionId(o.GetFactionId())) continue;
        // The buyer needs a base class above 3 and a home in the same province as the lord's.
        if (o.GetBaseClass() <= 3 || !bHomeIsSafe(id) || HomeProvinceOf(id) != province) continue;
        buyers.push_back(id);
    }
    if (buyers.empty()) return 0;
    *buyer = static_cast<uint32_t>(ErrandsDraw(buyers));
    *item = static_cast<uint32_t>(chosen);
    return 1;
}

int PickPortToBlock(int a) {
    if (!bProtagonistFleetReady() || !bIsValidFactionId(a)) return PLACE_NONE;
    const int mine = GetProtagonistFactionId();
    std::set<int> listed;
    // Forces other than a whose friendship level with a is below 3. Only their seat castles can
    // open a commandery to a blockade below.
    for (int f = 0; f < FORCE_COUNT; ++f)
        if (f != a && F(a).GetFriendshipLevel(f) < 3) listed.insert(f);
    // The commanderies where the protagonist's own recorded routes end, and
    // the towns at an end of a sea route that runs.
    std::set<int> ownCountries, seaEnds;
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        if (!route.LinksTwoTowns()) continue;
        // Land routes and held-up routes count here too, unlike in the sea route test below. The
        // commanderies gathered are spared later on.
        if (bIsValidFactionId(mine) && route.GetTollFaction() == mine) {
            ownCountries.insert(CountryOf(route.GetTownA()));
            ownCountries.insert(CountryOf(route.GetTownB()));
        }
        // A route counts as running only when it is not held up and its countdown has reached 0.
        if (route.IsSeaRoute() && !route.IsHeldUp() && route.GetCountdown() == 0) {
            seaEnds.insert(route.GetTownA());
            seaEnds.insert(route.GetTownB());
        }
    }
    std::vector<int> found;
    for (int t = FIRST_TOWN; t <= LAST_TOWN; ++t) {
        CTown& town = GetTownById(t);
        if (town.GetFoothold() != 0) continue;
        const int country = town.GetCountryId();
        const CountryRecord* row = GetCountryRecord(country);
        if (!row || !bIsCastleId(row->seatCastle)) continue;
        // The set holds only force ids, so a seat castle owned by any other kind of faction rules
        // its towns out, as does one owned by a.
        if (!listed.count(GetCastleById(row->seatCastle).GetOwnerFactionId())) continue;
        // A town must pass both tests: its commandery holds no end of an own route, and the town
        // itself is an end of a running sea route.
        if (ownCountries.count(country) || !seaEnds.count(t)) continue;
        found.push_back(t);
    }
    return found.empty() ? PLACE_NONE : ErrandsDraw(found);
}

int PickCoastToRaid(int a) {
    if (!bProtagonistFleetReady()) return PLACE_NONE;
    const int mine = GetProtagonistFactionId();
    // A side is bound to an owner by any relation or by a friendship level
    // of 5 or more.
    auto bound = [](int x, int owner) {
        // The validity test comes first, so a side that is no real faction is bound to nobody and
        // closes no coast.
        return bIsValidFactionId(x) &&
               (F(x).GetRelationStatus(owner) != RELATION_NONE || F(x).GetFriendshipLevel(owner) >= 5);
    };
    std::set<int> closed;
    for (int id = 0; id < PLACE_COUNT; ++id) {
        if (!bIsCastleId(id) && !bIsMountainFortId(id) && !bIsSeaFortId(id)) continue;
        const int owner = GetPlaceById(id).GetOwnerFactionId();
        // Strongholds of the protagonist's faction and of a are passed over, so they do not close
        // a commandery by themselves.
        if (!bIsValidFactionId(owner) || owner == mine || owner == a) continue;
        // One stronghold of a bound owner closes its whole commandery, even if others there belong
        // to unbound owners.
        if (bound(mine, owner) || bound(a, owner)) closed.insert(GetPlaceById(id).GetCountryId());
    }
    std::vector<int> found;
    for (int t = FIRST_TOWN; t <= LAST_TOWN; ++t) {
        CTown& town = GetTownById(t);
        // Towns with a foothold are left out, whoever holds the land around them.
        if (town.GetFoothold() == 0 && !closed.count(town.GetCountryId())) found.push_back(t);
    }
    return found.empty() ? PLACE_NONE : ErrandsDraw(found);
}
