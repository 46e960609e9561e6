/*
 * Works out what trade goods cost in a town, and picks persons and items at random for other
 * commands. Each price starts from the town's own price, is shifted by its scale class and then by
 * who is dealing, with every division cutting off the remainder. The pickers query a list, narrow
 * it and draw from it, returning the matching NONE id when it is empty.
 */
#include "persons/goods_prices.h"

#include "engine/base.h"
#include "sim/random_alt.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"

#include <cstdint>

namespace {

uint32_t TownPrice(CTown& town, int goods) { return static_cast<uint32_t>(town.nGetGoodsPrice(goods)); }

// A town price of 50 at scale class 4 gives 96 x 50 / 100 = 48.
uint32_t ListPrice(CTown& town, int goods) {
    const uint32_t c = static_cast<uint32_t>(town.GetScaleClass());
    return (100 - c) * TownPrice(town, goods) / 100;
}

}  // namespace

int GetGoodsBuyPrice(CTown& town, int goods) { return static_cast<int>(ListPrice(town, goods)); }

// From a list price of 48 a member of the guild's faction pays 43, another merchant 52 and anyone
// else 57. A result cut down to 0 is raised to 1.
int GetGoodsPurchasePrice(CTown& town, int goods) {
    const uint32_t q = ListPrice(town, goods);
    const int guild = town.GetGuildFactionId();
    uint32_t price;
    if (bIsValidFactionId(guild) && guild == GetProtagonistFactionId()) price = q * 9 / 10;
    else if (GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE) price = q * 11 / 10;
    else price = q * 12 / 10;
    return price == 0 ? 1 : static_cast<int>(price);
}

int GetGoodsSellPrice(CTown& town, int goods) {
    const uint32_t c = static_cast<uint32_t>(town.GetScaleClass());
    // Here the scale class raises the price. The two divisions cut separately, so their order
    // matters: 50 at class 4 gives 52, then 364 / 10 = 36.
    const uint32_t price = TownPrice(town, goods) * (100 + c) / 100 * 7 / 10;
    return price == 0 ? 1 : static_cast<int>(price);
}

int GetGoodsBuyPrice(int place, int goods) {
    return bIsTownId(place) ? GetGoodsBuyPrice(GetTownById(place), goods) : 0;
}

int GetGoodsSellPrice(int place, int goods) {
    return bIsTownId(place) ? GetGoodsSellPrice(GetTownById(place), goods) : 0;
}

uint32_t IsProtagonistsDisciple(CPerson& person) { return person.GetSwordMaster() == GetProtagonistId() ? 1u : 0u; }

int PickFactionColleague(int place, int faction) {
    constexpr uint32_t kMask = QP_DROP_PROTAGONIST | QP_DROP_RIVAL | QP_DROP_ACQUAINTED | QP_DROP_FLAG26;
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = QueryPersons(ids, kMask, nullptr, faction, place);
    if (n == 0) n = QueryPersons(ids, kMask, nullptr, faction, PLACE_NONE);
    if (n == 0) return PERSON_NONE;
    // The sort brings equal classes together, so the run at the front that shares the first
    // entry's class forms the pool to draw from.
    SortPersonIds(1, ids, n, 1, 0, nullptr, PERSON_NONE);
    const int cls = GetAnyPersonById(static_cast<int>(ids[0])).GetClass();
    int kept = 1;
    while (kept < n && GetAnyPersonById(static_cast<int>(ids[kept])).GetClass() == cls) ++kept;
    const int superior = GetProtagonist().GetSuperiorId();
    // Draws again whenever the superior comes up. A pool holding only him would never end, hence
    // the way out when kept is below 2.
    for (;;) {
        const int pick = static_cast<int>(ids[RandAlt(kept)]);
        if (pick != superior) return pick;
        if (kept < 2) return PERSON_NONE;
    }
}

uint32_t IsPlainStockItem(CItem& item) {
    const int id = item.GetId();
    return item.GetGrade() == 0 && id != 11 && id != 27 ? 1u : 0u;
}

int PickRandomPlainItem() {
    constexpr uint32_t kDropUnique = 1u << 21;
    uint32_t ids[ITEM_COUNT];
    const int n = QueryItems(ids, 0, kDropUnique, IsPlainStockItem, PERSON_NONE);
    if (n == 0) return ITEM_NONE;
    return static_cast<int>(ids[static_cast<uint16_t>(Rand(static_cast<uint16_t>(n)))]);
}
