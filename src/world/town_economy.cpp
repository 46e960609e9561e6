// The town's goods slots, supply, prices, specialties and halls, and its
// monthly markets: rice and horses, specialties, investment, the economy
// step where supply is produced and consumed and prices follow, and the arms
// stock.
#include "world/place.h"

#include "engine/base.h"
#include "sim/random_alt.h"
#include "world/calendar.h"
#include "world/commandery.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// The slot searches below also return this count to mean "no slot found", so callers test a result
// against it before using it as an index.
constexpr int SOLD_SLOTS = 10;
constexpr int SPECIALTY_SLOTS = 3;
// Supply, rice and horses are held in single bytes, so the cap has to stay at 255 or less.
constexpr int STOCK_CAP = 250;
// Town ids from here on get no specialty from DevelopSpecialty and use up goods by a random amount
// instead of by population in EconomyStep.
constexpr int FIRST_FOREIGN_TOWN = 242;

bool IsGoods(int g) { return g >= 0 && g < GOODS_COUNT; }
bool IsSlot(int s) { return s >= 0 && s < SOLD_SLOTS; }
bool IsSpecialtySlot(int i) { return i >= 0 && i < SPECIALTY_SLOTS; }

// The goods a family member is made from: the slot that sells the base
// goods is the one that takes its upgrade.
int BaseOfFamily(int g) {
    // Goods 24 gives 21, so UpgradeSoldGoods puts 24 into the slot that sells 21. A result of −1
    // means the goods has no base and needs an empty slot.
    if (g >= 22 && g <= 27) return 21;
    if (g >= 49 && g <= 51) return 48;
    if (g >= 82 && g <= 84) return 79;
    return -1;
}

// The base goods whose kind a sold goods already covers, for the choice of
// a new specialty.
int CoveredBase(int g) {
    // This list is separate from BaseOfFamily and a change in one does not reach the other: 45
    // covers 38 here but has no base there.
    if (g >= 22 && g <= 25) return 21;
    if (g >= 41 && g <= 44) return 40;
    if (g == 45) return 38;
    if (g >= 49 && g <= 51) return 48;
    if (g >= 82 && g <= 84) return 79;
    if (g == 85) return 81;
    return -1;
}

}  // namespace

// ------------------------------------------------------------------ halls

int CTown::GetDojoOwner() const {
    // The bound is tested first so that an owner number beyond the person table is not looked up.
    // An owner who no longer exists counts as none, given here as 1090.
    int owner = GetFacilityOwner(19);
    return owner < PERSON_BOUND && GetAnyPersonById(owner).bExists() ? owner : 1090;
}

int CTown::GetDojo2Owner() const {
    int owner = GetFacilityOwner(8);
    return owner < PERSON_BOUND && GetAnyPersonById(owner).bExists() ? owner : PERSON_NONE;
}

// ------------------------------------------------------------- sold goods

int CTown::GetSoldGoods(int slot) const { return m_row && IsSlot(slot) ? m_row->soldGoods[slot] : GOODS_NONE; }

// The goods is also marked as seen by the protagonist, which makes it a possible specialty in
// DevelopSpecialty. A number that is no goods empties the slot and marks nothing. The slot's
// production level stays as it was.
void CTown::SetSoldGoods(int slot, int goods) {
    if (!IsSlot(slot)) return;
    if (TownRecord* r = Writable(m_row)) r->soldGoods[slot] = static_cast<uint8_t>(goods);
    if (IsGoods(goods)) GetProtagonistTable().SetGoodsSeen(goods, 1);
}

// The byte is the slot's production level, from which EconomyStep works out the monthly output.
int CTown::GetSoldGoodsByte(int slot) const { return m_row && IsSlot(slot) ? m_row->productionLevel[slot] : 0; }

void CTown::SetSoldGoodsByte(int slot, int v) {
    if (!IsSlot(slot)) return;
    if (TownRecord* r = Writable(m_row)) r->productionLevel[slot] = static_cast<uint8_t>(std::clamp(v, 0, 255));
}

int CTown::SellsGoods(int goods) const { return nFindSoldGoods(goods) < SOLD_SLOTS ? 1 : 0; }

// An invalid number is turned away at once, so GOODS_NONE cannot be used here to look for an empty
// slot; nFindFreeSoldGoods does that.
int CTown::nFindSoldGoods(int goods) const {
    if (!m_row || !IsGoods(goods)) return SOLD_SLOTS;
    for (int s = 0; s < SOLD_SLOTS; ++s)
        if (m_row->soldGoods[s] == goods) return s;
    return SOLD_SLOTS;
}

// Every byte from GOODS_COUNT up counts as empty, not GOODS_NONE alone.
int CTown::nFindFreeSoldGoods() const {
    if (!m_row) return SOLD_SLOTS;
    for (int s = 0; s < SOLD_SLOTS; ++s)
        if (m_row->soldGoods[s] >= GOODS_COUNT) return s;
    return SOLD_SLOTS;
}

int CTown::nCountSoldGoods() const {
    int n = 0;
    for (int s = 0; m_row && s < SOLD_SLOTS; ++s)
        if (m_row->soldGoods[s] < GOODS_COUNT) ++n;
    return n;
}

// A town that sells nothing, or has no record, also counts as out of supply. One sold goods with
// any supply is enough for 0.
int CTown::AreSoldGoodsOutOfSupply() const {
    for (int s = 0; m_row && s < SOLD_SLOTS; ++s) {
        int g = m_row->soldGoods[s];
        if (g < GOODS_COUNT && m_row->supply[g] > 0) return 0;
    }
    return 1;
}

// Does nothing when all slots are taken and does not check whether the town sells the goods
// already. The production level is whatever the slot held before; AddProduct is the one that sets
// it.
void CTown::AddSoldGoods(int goods) {
    int slot = nFindFreeSoldGoods();
    if (slot >= SOLD_SLOTS) return;
    SetSoldGoods(slot, goods);
    SetGoodsPricePercent(goods, 100);
}

// Unlike AddSoldGoods this sets the production level and leaves the price percent alone until
// UpdatePrices works it out.
void CTown::AddProduct(int goods, int level) {
    const int slot = nFindFreeSoldGoods();
    if (slot >= SOLD_SLOTS) return;
    SetSoldGoods(slot, goods);
    SetSoldGoodsByte(slot, level);
}

// A goods with a base replaces that base in its own slot: 50 takes the slot of 48, and if the town
// does not sell 48 nothing happens. A goods without a base takes the first slot holding
// GOODS_NONE.
void CTown::UpgradeSoldGoods(int goods) {
    if (!m_row) return;
    int base = BaseOfFamily(goods);
    int slot = SOLD_SLOTS;
    for (int s = 0; s < SOLD_SLOTS && slot == SOLD_SLOTS; ++s) {
        int held = m_row->soldGoods[s];
        if (base >= 0 ? held == base : held == GOODS_NONE) slot = s;
    }
    if (slot >= SOLD_SLOTS) return;
    SetSoldGoods(slot, goods);
    // A replaced base hands its production level on to the upgrade; only a newly filled slot needs
    // a starting level.
    if (base < 0)
        if (TownRecord* r = Writable(m_row)) r->productionLevel[slot] = 3;
    // The 100 percent is provisional, as UpdatePrices derives it anew from supply at the next
    // economy step.
    SetGoodsPricePercent(goods, 100);
}

int CTown::CanAddOwnGoods() const {
    if (!m_townStatic) return 0;
    int own = m_townStatic->ownGoods;
    return own < GOODS_COUNT && !SellsGoods(own) ? 1 : 0;
}

// ------------------------------------------------------ supply and prices

void CTown::SetGoodsSupply(int goods, int n) {
    if (!IsGoods(goods)) return;
    if (TownRecord* r = Writable(m_row)) r->supply[goods] = static_cast<uint8_t>(std::clamp(n, 0, STOCK_CAP));
}
int CTown::GetGoodsSupply(int goods) const { return m_row && IsGoods(goods) ? m_row->supply[goods] : 0; }
// Zero and negative amounts are ignored, so this cannot lower a supply. 240 plus 30 stops at the
// cap of 250.
void CTown::AddGoodsSupply(int goods, int n) {
    if (n > 0) SetGoodsSupply(goods, std::max(GetGoodsSupply(goods), std::min(GetGoodsSupply(goods) + n, STOCK_CAP)));
}
// Taking more than there is leaves 0, through the clamp in SetGoodsSupply: 20 less 45 gives 0.
void CTown::SubGoodsSupply(int goods, int n) {
    if (n > 0) SetGoodsSupply(goods, GetGoodsSupply(goods) - n);
}

void CTown::SetGoodsPricePercent(int goods, int n) {
    if (!IsGoods(goods)) return;
    if (TownTradeRecord* t = Writable(m_trade)) t->pricePercent[goods] = static_cast<uint8_t>(std::clamp(n, 0, 255));
}
int CTown::GetGoodsPricePercent(int goods) const {
    return m_trade && IsGoods(goods) ? m_trade->pricePercent[goods] : 0;
}
void CTown::SubGoodsPricePercent(int goods, int n) {
    if (n > 0) SetGoodsPricePercent(goods, GetGoodsPricePercent(goods) - n);
}

// The static table holds a fifth of the price. The result is at least 1, also for unknown goods,
// so a price built on it does not become zero here.
int CTown::nGetGoodsBasePrice(int goods) const {
    if (!IsGoods(goods) || !m_townStatic) return 1;
    return std::max(5 * m_townStatic->basePrice[goods], 1);
}

// Multiplying before dividing keeps the fraction: a table value of 12 gives a base of 60, and at
// 130 percent the price is 78. Even at 0 percent the price is 1.
int CTown::nGetGoodsPrice(int goods) const {
    if (!IsGoods(goods)) return 1;
    return std::max(GetGoodsPricePercent(goods) * nGetGoodsBasePrice(goods) / 100, 1);
}

// ------------------------------------------------------------ specialties

int CTown::GetSpecialty(int i) const { return m_row && IsSpecialtySlot(i) ? m_row->specialty[i] : GOODS_NONE; }

// GOODS_NONE is accepted to clear a slot. The level must be set separately: EconomyStep skips
// slots of level 0, so a specialty left without a level does not run out.
void CTown::SetSpecialty(int i, int goods) {
    if (!IsSpecialtySlot(i) || !(IsGoods(goods) || goods == GOODS_NONE)) return;
    if (TownRecord* r = Writable(m_row)) r->specialty[i] = static_cast<uint8_t>(goods);
}

// The check on the goods number keeps GOODS_NONE from matching an empty slot.
int CTown::IsSpecialty(int goods) const {
    for (int i = 0; IsGoods(goods) && i < SPECIALTY_SLOTS; ++i)
        if (GetSpecialty(i) == goods) return 1;
    return 0;
}

int CTown::nFindFreeSpecialty() const {
    for (int i = 0; i < SPECIALTY_SLOTS; ++i)
        if (GetSpecialty(i) >= GOODS_COUNT) return i;
    return SPECIALTY_SLOTS;
}

int CTown::GetSpecialtyLevel(int i) const { return m_row && IsSpecialtySlot(i) ? m_row->specialtyLevel[i] : 0; }

// The level is the number of monthly economy steps the specialty still lasts, at most 12.
void CTown::SetSpecialtyLevel(int i, int v) {
    if (!IsSpecialtySlot(i)) return;
    if (TownRecord* r = Writable(m_row)) r->specialtyLevel[i] = static_cast<uint8_t>(std::clamp(v, 0, 12));
}

// ------------------------------------------- scale, investment and stocks

int CTown::nGetScaleCost() const {
    // The 0 at full scale means there is nothing to buy, not that a step is free; SpendInvestment
    // deals with full scale before it asks for the cost.
    if (GetScale() >= PLACE_MAX_SCALE) return 0;
    switch (GetScaleClass()) {
    case 0: return 3000;
    case 1: return 6000;
    default: return 12000;
    }
}

int CTown::IsLevel21To24() const {
    int p = GetPictureIndex();
    return p >= 21 && p <= 24 ? 1 : 0;
}

int CTown::nAddInvestment(int n) {
    AddInvestment(n);
    return GetInvestment();
}

// Clamping in 64 bits covers the whole range up to the cap. SpendInvestment relies on the lower
// end, since it may subtract more than is there.
void CTown::SetInvestment(int n) {
    if (TownRecord* r = Writable(m_row))
        r->investment = static_cast<uint32_t>(std::clamp<int64_t>(n, 0, PLACE_AMOUNT_CAP));
}

int CTown::nCountTradeRoutes() const {
    int me = GetPlaceId();
    int n = 0;
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        CTradeRoute& r = routes.GetRoute(i);
        // Either end of the route may be this town, and a route counts once.
        if (r.LinksTwoTowns() && (r.GetTownA() == me || r.GetTownB() == me)) ++n;
    }
    return n;
}

void CTown::SetRiceStock(int n) {
    if (TownRecord* r = Writable(m_row)) r->riceStock = static_cast<uint8_t>(std::clamp(n, 0, STOCK_CAP));
}

void CTown::SetHorseStock(int n) {
    if (TownRecord* r = Writable(m_row)) r->horseStock = static_cast<uint8_t>(std::clamp(n, 0, STOCK_CAP));
}

void CTown::SetRicePrice(int n) {
    if (TownRecord* r = Writable(m_row)) r->ricePrice = static_cast<uint8_t>(std::clamp(n, 0, STOCK_CAP));
}

void CTown::SetHorsePrice(int n) {
    if (TownRecord* r = Writable(m_row)) r->horsePrice = static_cast<uint8_t>(std::clamp(n, 0, STOCK_CAP));
}

// Sets the counter to 3; MonthlyWork takes one off each month until it rests at 0.
void CTown::ResetRicePriceCounter() {
    if (TownRecord* r = Writable(m_row)) SetBits32(r->word4, 3, TOWN_RICE_COUNTER_MASK);
}

int CTown::GetRicePriceCounter() const {
    return m_row ? static_cast<int>(GetBits32(m_row->word4, TOWN_RICE_COUNTER_MASK)) : 0;
}

void CTown::ResetHorsePriceCounter() {
    if (TownRecord* r = Writable(m_row)) SetBits32(r->word4, 3, TOWN_HORSE_COUNTER_MASK);
}

int CTown::GetHorsePriceCounter() const {
    return m_row ? static_cast<int>(GetBits32(m_row->word4, TOWN_HORSE_COUNTER_MASK)) : 0;
}

// The caller gets a pointer straight into the trade record, so writes through it change the town
// at once. It is null when the record cannot be written. MonthlyWork resets the first byte of each
// entry.
uint8_t* CTown::MarketOfferBytes() {
    TownTradeRecord* t = Writable(m_trade);
    return t ? t->guildJobs[0] : nullptr;
}

int CTown::GetCounter16() const { return m_row ? static_cast<int>(GetBits32(m_row->word4, TOWN_PRESENCE_MASK)) : 0; }
void CTown::SetSurveyCounter(int months) {
    if (TownRecord* r = WritableRow(bIsReadOnly(), m_row))
        SetBits32(r->word4, static_cast<uint32_t>(std::clamp(months, 0, 7)), TOWN_PRESENCE_MASK);
}

int CTown::GetCasinoFunds() const { return m_row ? m_row->casinoFunds : 0; }

// The upper limit of 60000 stays inside the 16-bit field.
void CTown::SetCasinoFunds(int n) {
    if (TownRecord* r = Writable(m_row)) r->casinoFunds = static_cast<uint16_t>(std::clamp(n, 0, 60000));
}

// ------------------------------------------------------ the forging order

void CTown::SetForgeCounter(int n) {
    if (TownTradeRecord* t = Writable(m_trade)) t->countdown = static_cast<uint8_t>(std::clamp(n, 0, 255));
}

void CTown::SetForgeQuantity(int n) {
    if (TownTradeRecord* t = Writable(m_trade)) t->zero = static_cast<uint8_t>(std::clamp(n, 0, 255));
}

void CTown::SetWordFlag(uint32_t mask, int on) {
    if (TownRecord* r = Writable(m_row)) r->word4 = on ? (r->word4 | mask) : (r->word4 & ~mask);
}

// ------------------------------------------------------------- the month

void CTown::DailyWork() {
    // Without a writable trade record the monthly work is skipped too. This has to run once a day:
    // a second call would shorten the order again and, on the month's first day, repeat the whole
    // month.
    TownTradeRecord* t = Writable(m_trade);
    if (!t) return;
    // The smithy's order counts down to its ready day and waits there for
    // its buyer: a count that went on from 0 to 255 would take a paid order
    // away unseen. 255 is no order.
    if (t->countdown != 255 && t->countdown > 0) --t->countdown;
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    if (h.day == 0 && h.quarter == 0) MonthlyWork();
}

// The order matters. A specialty found or a scale raised here already counts in the EconomyStep
// that follows, which produces with the new scale and sets the prices last.
void CTown::MonthlyWork() {
    TownRecord* r = Writable(m_row);
    TownTradeRecord* t = Writable(m_trade);
    if (!r || !t) return;
    uint32_t rice = GetBits32(r->word4, TOWN_RICE_COUNTER_MASK);
    uint32_t horse = GetBits32(r->word4, TOWN_HORSE_COUNTER_MASK);
    // The counters stop at 0; going below would wrap the unsigned value.
    SetBits32(r->word4, rice ? rice - 1 : 0, TOWN_RICE_COUNTER_MASK);
    SetBits32(r->word4, horse ? horse - 1 : 0, TOWN_HORSE_COUNTER_MASK);
    RiceMarket();
    HorseMarket();
    DevelopSpecialty();
    SpendInvestment();
    EconomyStep();
    RollArmsStock();
    // Offers last one month: clearing the kind in the first byte of each entry empties it.
    for (auto& job : t->guildJobs) job[0] = JOB_KIND_NONE;
}

void CTown::RiceMarket() {
    int province = GetProvince();
    int harvest = province == 0 || province == 1 ? 7 : 6;
    // The harvest month replaces the stock: a roll of 10 gives (10 + 30) * 5 = 200. In other
    // months the old stock shrinks by a few percent: a roll of 3 on 200 leaves 95 * 200 / 100 =
    // 190.
    int s = GetMonth() == harvest ? (Rand(16) + 30) * 5 : (Rand(6) + 92) * GetRiceStock() / 100;
    SetRiceStock(std::min(s, STOCK_CAP));
    // The less rice, the dearer: the first band above the stock sets the base price. A stock of
    // 190 falls under 200, entry 9, giving 95 − 45 = 50. From 220 up the base stays 40.
    static const int kBands[] = {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220};
    int base = 40;
    for (int i = 0; i < 11; ++i)
        if (s < kBands[i]) {
            base = 95 - 5 * i;
            break;
        }
    if (TownRecord* r = Writable(m_row)) r->ricePrice = static_cast<uint8_t>(Rand(10) + base);
}

// Horses are added only below a limit set by country or province, and one addition may pass it: 95
// with a roll of 15 becomes 111, then stays there until horses are taken.
void CTown::HorseMarket() {
    int province = GetProvince();
    int h = GetWarHorses();
    if (GetCountryId() == 1) {
        if (h < 100) h += Rand(20) + 1;
    } else if (province <= 3) {
        if (h < 70) h += Rand(10) + 1;
    } else if (h < 50) {
        h += Rand(10) + 1;
    }
    SetHorseStock(std::min(h, STOCK_CAP));
    int month = GetMonth();
    // The stock above changes monthly, the price only in months divisible by 3.
    if (month % 3 != 0) return;
    int price;
    switch (province) {
    case 0: price = 18 + Rand(5); break;
    case 1:
    case 3: price = 22 + Rand(7); break;
    case 2: price = 20 + Rand(5); break;
    default: price = 23 + Rand(8); break;
    }
    if (TownRecord* r = Writable(m_row)) r->horsePrice = static_cast<uint8_t>(price);
}

void CTown::DevelopSpecialty() {
    int id = GetPlaceId();
    // Foreign towns are left out, and so is a town with any specialty still running; a new one can
    // come only after all slots are empty.
    if (id >= FIRST_FOREIGN_TOWN || !Chance(5)) return;
    for (int i = 0; i < SPECIALTY_SLOTS; ++i)
        if (GetSpecialty(i) < GOODS_COUNT) return;
    // Marks what the town sells together with the base it covers, so that a town selling 23 gets
    // neither 23 nor 21 as its specialty.
    bool marked[GOODS_COUNT] = {};
    for (int s = 0; s < SOLD_SLOTS; ++s) {
        int g = GetSoldGoods(s);
        if (!IsGoods(g)) continue;
        marked[g] = true;
        int base = CoveredBase(g);
        if (base >= 0) marked[base] = true;
    }
    int candidates[GOODS_COUNT];
    int n = 0;
    CProtagonist& protagonist = GetProtagonistTable();
    for (int g = 0; g < GOODS_COUNT; ++g)
        if (protagonist.IsGoodsSeen(g) && !marked[g] && !IsSpecialty(g) && HasGoodsGroup(g, GOODS_GROUP_LUXURY))
            candidates[n++] = g;
    // With no candidate there is nothing to draw from, and the pick below would index an empty
    // list.
    if (n == 0) return;
    int pick = candidates[RandAlt(n)];
    int slot = nFindFreeSpecialty();
    SetSpecialty(slot, pick);
    // A roll of 2 gives level 6. The economy step of the same month already takes one off.
    SetSpecialtyLevel(slot, std::min(static_cast<int>(RandAlt(5)) + 4, 12));
}

void CTown::SpendInvestment() {
    // At full scale money has nothing left to buy and drains by 10000 a month; 7000 becomes 0
    // through the clamp in SetInvestment.
    if (GetScale() >= PLACE_MAX_SCALE) {
        SetInvestment(GetInvestment() - 10000);
        return;
    }
    // The cost is read before the scale rises, because it depends on the scale. Only one step is
    // bought a month, and what is left over waits for the next.
    int cost = nGetScaleCost();
    if (GetInvestment() < cost) return;
    SetInvestment(GetInvestment() - cost);
    RaiseScale(1);
    // The test is "at least", so a town already past the needed scale tries again at each later
    // rise, for instance when no slot was free before. CanAddOwnGoods prevents a second entry.
    if (m_townStatic && GetScale() >= m_townStatic->ownGoodsScale && CanAddOwnGoods())
        UpgradeSoldGoods(m_townStatic->ownGoods);
}

void CTown::EconomyStep() {
    TownRecord* r = Writable(m_row);
    if (!r) return;
    const int id = GetPlaceId();
    const int region = GetRegion();

    // The protagonist's house presence in the region.
    int c = static_cast<int>(GetBits32(r->word4, TOWN_PRESENCE_MASK));
    bool branch = DoesProtagonistHouseHaveBranchInRegion(region) != 0;
    if (c == 0) {
        if (branch) c = 1;
    } else {
        CProtagonist& state = GetProtagonistTable();
        int protagonist = GetProtagonistId();
        // For work 5 the region is kept in two byte fields, the low part in the field for the days
        // left: 44 and 1 make 300.
        int workRegion = state.State().workDaysLeft | (state.State().byte23 << 8);
        bool surveying = (state.IsDoingWork(5) && workRegion == region) ||
                         (bIsPersonId(protagonist) && GetPerson(protagonist).HasJob(110) &&
                          GetPerson(protagonist).GetJobTarget() == region);
        if (branch || surveying) {
            if (c >= 2) --c;
        } else {
            --c;
        }
    }
    SetBits32(r->word4, static_cast<uint32_t>(c), TOWN_PRESENCE_MASK);

    for (int i = 0; i < SPECIALTY_SLOTS; ++i) {
        if (r->specialtyLevel[i] == 0) continue;
        // When the last month is used up the slot is emptied, which lets DevelopSpecialty choose
        // again later.
        if (--r->specialtyLevel[i] == 0) r->specialty[i] = GOODS_NONE;
    }

    // What the town's workshops make from their sold goods.
    for (int s = 0; s < SOLD_SLOTS; ++s) {
        int g = r->soldGoods[s];
        if (!IsGoods(g)) continue;
        const GoodsRecord* goods = GetGoodsRecord(g);
        // Scale 25 and level 4 make 40 * 8 / 4 = 80 units; out of season seven tenths of that, 56.
        // Level 0 still produces the bare scale + 15.
        int add = (GetScale() + 15) * (r->productionLevel[s] + 4) / 4;
        add = add * (goods && IsGoodsOutOfSeason(*goods) ? 7 : 10) / 10;
        // Processed goods gain no supply from their slot here.
        if (!HasGoodsGroup(g, GOODS_GROUP_PROCESSED)) AddGoodsSupply(g, add);
        // The harbour of the far east makes goods 38 itself.
        if (id == FIRST_FOREIGN_TOWN && g == 38) AddGoodsSupply(g, add);
    }

    // What the people of the country use up.
    const int k = GetCountryPopulation(GetCountryId());
    const bool foreign = id >= FIRST_FOREIGN_TOWN;
    const int foothold = GetFoothold();
    // Goods the town sells are exempt from the use below, so this step only adds to them.
    bool sold[GOODS_COUNT] = {};
    for (int s = 0; s < SOLD_SLOTS; ++s)
        if (IsGoods(r->soldGoods[s])) sold[r->soldGoods[s]] = true;
    const bool sellsPastry = sold[31] || sold[4] || sold[36] || sold[56];
    for (int g = 0; g < GOODS_COUNT; ++g) {
        if (sold[g]) continue;
        if (foothold == 0 && g == 2) continue;
        if (foothold == 2 && (g == 72 || g == 73)) continue;
        // The exemptions let one goods spare another: any of the four sold goods above spares 3,
        // and 0 and 34 spare each other.
        if (g == 3 && sellsPastry) continue;
        if (g == 34 && sold[0]) continue;
        if (g == 0 && sold[34]) continue;
        // A population figure of 300 uses up 50 of each remaining goods; a foreign town with a
        // roll of 5 uses 135. Supply stops at 0.
        SubGoodsSupply(g, foreign ? static_cast<int>(RandAlt(10)) + 130 : k / 6);
    }
    // Prices come last because they are worked out from the supply just changed.
    UpdatePrices();
}

void CTown::UpdatePrices() {
    bool scarce = false;
    for (int g = 0; g < GOODS_COUNT; ++g) {
        // Supply 150 gives 40000 / 400 = 100 percent, an empty store 160 and a full one of 250
        // gives 80.
        int percent = 40000 / (GetGoodsSupply(g) + 250);
        if (IsSpecialty(g)) percent = percent * 130 / 100;
        SetGoodsPricePercent(g, std::min(percent, 255));
        // The specialty's surcharge counts towards the limit. A plain staple is scarce at a supply
        // of 14 or less, one that is a specialty already at 91 or less.
        if (percent > 150 && HasGoodsGroup(g, GOODS_GROUP_STAPLE)) scarce = true;
    }
    // A staple gone dear angers the people of the country once.
    if (!scarce) return;
    int country = GetCountryId();
    // However many staples are scarce, each castle of the country loses 10 once for this town;
    // another town in want takes its own 10.
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetCastleById(c).GetCountryId() == country) GetCastleById(c).nSubControl(10);
}

void CTown::RollArmsStock() {
    int id = GetPlaceId();
    // These three towns get the larger stock. In both cases the new roll replaces last month's
    // stock, so unsold arms do not pile up.
    if (id == 215 || id == 233 || id == 235) {
        if (TownTradeRecord* t = Writable(m_trade)) {
            t->crossbowStock = static_cast<uint8_t>(std::min(Rand(80) + 150, STOCK_CAP));
            t->siegeEngineStock = static_cast<uint8_t>(std::min(Rand(30) + 20, 50));
        }
    } else if (TownTradeRecord* t = Writable(m_trade)) {
        t->crossbowStock = static_cast<uint8_t>(std::min(Rand(150) + 50, STOCK_CAP));
        t->siegeEngineStock = static_cast<uint8_t>(Rand(30) + 5);
    }
    // A great merchant draws his share of a merchant town's arms trade into
    // the stock of his house's main branch.
    if (GetProtagonist().GetClass() != 13 || !m_row || !(m_row->word4 & TOWN_MERCHANT_FLAG)) return;
    int house = GetProtagonistMerchantHouse();
    if (!bIsValidMerchantHouseIndex(house)) return;
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
    // The share grows with the town: a roll of 40 at scale 20 adds 120.
    h.AddBranchAmount2(h.GetMainBranch(), Rand(80) + GetScale() * 4);
}
