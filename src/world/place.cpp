/*
 * Gives the rules and the screens one set of operations on castles, towns, mountain forts and sea
 * forts, whose values sit in different row types. Getters fall back to zero or a none value when a
 * row is absent, and setters go through Writable and do nothing when it gives null. Common
 * garrison values are reached through field pointers, so the same code serves several kinds of
 * place. Ownership is mostly derived and not stored: a garrison place belongs to its holder's
 * faction, a town to the guild faction of its region. Changes of scale also refresh the map icon
 * and, for castles and towns, the picture number.
 */
#include "world/place.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <algorithm>

namespace {

// Read in place of a missing row, so the getters see zeros and need no branch for each field.
const PlaceStaticRecord kNoStatic = {};
const PlaceStateRecord kNoState = {};

// Negative amounts are turned to 0 before the cast, which would otherwise make them huge and give
// the cap.
uint32_t Clamp(int n, uint32_t cap) { return n <= 0 ? 0u : std::min(static_cast<uint32_t>(n), cap); }
// A zero or negative n changes nothing, so an Add cannot be used to take away, nor a Sub to give.
uint32_t Add(uint32_t v, int n, uint32_t cap) { return n <= 0 ? v : AddCapped(v, static_cast<uint32_t>(n), cap); }
uint32_t Sub(uint32_t v, int n) { return n <= 0 ? v : SubSaturate(v, static_cast<uint32_t>(n)); }

// The faction byte of a person with status rows; none for anyone else.
int FactionOfPerson(int person) { return bIsPersonId(person) ? GetPerson(person).GetFactionId() : FACTION_NONE; }

// Persons beyond the townspeople have no home and give PLACE_NONE.
int HomeOfPerson(int person) {
    return bIsPersonOrTownspersonId(person) ? GetPersonOrTownspersonById(person).GetHomePlaceId() : PLACE_NONE;
}

// The house's shopkeeper, who reports to the protagonist's house.
constexpr int kHouseShopkeeper = 1094;

// The intel byte holds four 2-bit values: the level in bits 0 and 1, then details 0, 1 and 2 under
// the masks 0x0C, 0x30 and 0xC0. Any other detail number gives mask 0, which callers take as "no
// such detail".
constexpr uint8_t INTEL_LEVEL_MASK = 0x3;
uint8_t IntelDetailMask(int n) { return n >= 0 && n < 3 ? static_cast<uint8_t>(3u << (2 * n + 2)) : 0; }

}  // namespace


// ------------------------------------------------------------------ CPlace

int CPlace::GetPlaceId() const { return GetPlaceTable().nGetPlaceId(this); }

void CPlace::SetScale(int n) {
    if (PlaceStateRecord* s = Writable(m_state)) {
        s->scale = static_cast<uint8_t>(Clamp(n, PLACE_MAX_SCALE));
        // The redraw follows the write and is skipped when nothing was written.
        RedrawPlaceIconsIfMapShown(GetPlaceId());
    }
}

// A negative n counts as 0, and the result is held to nGetMaxScale.
void CPlace::RaiseScale(int n) {
    int scale = GetScale() + std::max(n, 0);
    SetScale(std::min(scale, nGetMaxScale()));
}

// A town counts as occupied whoever holds it; other places need a holder with an id below 1100.
int CPlace::bIsOccupied() const {
    const int id = GetPlaceId();
    return bIsTownId(id) || GetHolderId() < 1100 ? 1 : 0;
}

int CPlace::GetScale() const { return (m_state ? *m_state : kNoState).scale; }

// Four classes by scale: 7 is still class 0, 8 is class 1, 15 class 2 and 23 class 3. A scale
// above 30 gives 0 again.
int CPlace::GetScaleClass() const {
    int s = GetScale();
    if (s <= 7) return 0;
    if (s <= 14) return 1;
    if (s <= 22) return 2;
    if (s <= 30) return 3;
    return 0;
}

// The flags byte is shared: the foothold takes bits 0 and 1, the visited mark bit 7.
int CPlace::GetFoothold() const { return (m_state ? *m_state : kNoState).flags & 3; }
int CPlace::bIsVisited() const { return ((m_state ? *m_state : kNoState).flags & 0x80) ? 1 : 0; }

void CPlace::SetVisited(int flag) {
    if (PlaceStateRecord* s = Writable(m_state))
        s->flags = static_cast<uint8_t>(flag ? (s->flags | 0x80) : (s->flags & ~0x80));
}

// With several bits in the mask, one of them being set is enough for 1.
int CPlace::GetStateBits(int mask) const { return ((m_state ? *m_state : kNoState).flags & mask) ? 1 : 0; }

void CPlace::SetStateBits(int mask, int on) {
    if (PlaceStateRecord* s = Writable(m_state))
        s->flags = static_cast<uint8_t>(on ? (s->flags | mask) : (s->flags & ~mask));
}

void CPlace::SetNameId(int nameId) {
    if (PlaceStateRecord* s = Writable(m_state)) {
        s->nameId = static_cast<uint16_t>(nameId);
        // The label is rebuilt after the new name id is stored, so that it can pick up the new
        // name.
        RebuildPlaceLabel(GetPlaceId());
    }
}

int CPlace::GetNameId() const { return (m_state ? *m_state : kNoState).nameId; }

int CPlace::GetRouteSlot(int i) const {
    if (!m_routeSlots || i < 0 || i >= PLACE_ROUTE_SLOTS) return MAP_ROUTE_NONE;
    return m_routeSlots[i];
}

int CPlace::GetNameSuffixKind() const { return GetPlaceNameRecord(GetNameId()).kind; }
std::string CPlace::GetBaseName() const { return GetPlaceNameRecord(GetNameId()).baseName; }
std::string CPlace::GetName() const { return FormatPlaceName(GetNameId()); }
int CPlace::GetCountryId() const { return (m_static ? *m_static : kNoStatic).country; }

int CPlace::GetProvince() const {
    const CountryRecord* row = GetCountryRecord(GetCountryId());
    // The province sits in bits 6..9 of the country's word: 0x0145 gives 5.
    return row ? (row->word >> 6) & 0xF : PROVINCE_ANY;
}

int CPlace::bIsOwnedByProtagonistFaction() const {
    int f = GetProtagonistFactionId();
    // The range test matters when the protagonist has no faction: without it his none value would
    // match every place without an owner.
    return f < FACTION_COUNT && f == GetOwnerFactionId() ? 1 : 0;
}

int CPlace::GetOwnerHeadId() const {
    if (!IsHeld()) return PERSON_NONE;
    int owner = GetOwnerFactionId();
    return bIsValidFactionId(owner) ? GetFactionById(owner).GetHeadId() : PERSON_NONE;
}

int CPlace::bIsHeldByResidentProtagonist() const {
    return GetHolderId() == GetProtagonistId() && IsHolderResident() ? 1 : 0;
}

// Only persons 0..999 are asked for a band; any other holder gives BAND_NONE, as does a band index
// out of range.
int CPlace::GetHolderMountainBandIndex() const {
    int holder = GetHolderId();
    if (!bIsPersonId(holder)) return BAND_NONE;
    int band = GetPerson(holder).GetMountainBandIndex();
    return bIsValidBandIndex(band) ? band : BAND_NONE;
}

int CPlace::GetHolderWaterBandIndex() const {
    int holder = GetHolderId();
    if (!bIsPersonId(holder)) return BAND_NONE;
    int band = GetPerson(holder).GetWaterBandIndex();
    return bIsValidBandIndex(band) ? band : BAND_NONE;
}

int CPlace::GetOwnerSupportedForceId() const {
    int owner = GetOwnerFactionId();
    return bIsValidFactionId(owner) ? GetFactionById(owner).GetSupportedForce() : FACTION_NONE;
}

// Stops at 1, so a loss of 45 from morale 30 leaves 1 and not 0. SetMorale then applies the bounds
// of the kind of place.
void CPlace::ReduceMorale(int n) {
    int m = GetMorale() - std::max(n, 0);
    SetMorale(std::max(m, 1));
}

void CPlace::SetIntelLevel(int level) {
    if (uint8_t* b = IntelByte(); b && Writable(b)) SetBits8(*b, static_cast<uint32_t>(level), INTEL_LEVEL_MASK);
}

void CPlace::SetIntelDetail(int n, int v) {
    uint8_t mask = IntelDetailMask(n);
    if (uint8_t* b = IntelByte(); b && mask && Writable(b)) SetBits8(*b, static_cast<uint32_t>(v), mask);
}

void CPlace::DecayIntel(int n) {
    uint8_t* b = IntelByte();
    // A held place of the protagonist's own faction does not lose intelligence.
    if (!b || (IsHeld() && bIsOwnedByProtagonistFaction())) return;
    int level = std::max(GetIntelLevel() - n, 0);
    SetIntelLevel(level);
    // Details go only when the level reaches 0: level 2 less 1 keeps them, level 1 less 1 clears
    // all three.
    if (level == 0)
        for (int d = 0; d < 3; ++d) SetIntelDetail(d, 0);
}

// ---------------------------------------------------------- CGarrisonPlace

int CGarrisonPlace::GetHolderId() const { return m_fields.holder ? *m_fields.holder : PERSON_NONE; }

// Any person up to the townspeople holds the place; only one with a faction
// (below 1000) gives it an owner.
int CGarrisonPlace::IsHeld() const {
    // Wider than "has an owner": a holder of 1000 or above holds the place, but FactionOfPerson
    // gives him no faction.
    int h = GetHolderId();
    return h >= 0 && h < PERSON_COUNT ? 1 : 0;
}

int CGarrisonPlace::GetOwnerFactionId() const { return IsHeld() ? FactionOfPerson(GetHolderId()) : FACTION_NONE; }

int CGarrisonPlace::IsHolderResident() const {
    int h = GetHolderId();
    // HomeOfPerson gives PLACE_NONE for persons from 1060 up, so such a holder does not count as
    // resident.
    return bIsAnyPersonId(h) && HomeOfPerson(h) == GetPlaceId() ? 1 : 0;
}

int CGarrisonPlace::GetTraining() const { return m_fields.training ? *m_fields.training : 0; }
void CGarrisonPlace::AddTraining(int n) { SetTraining(static_cast<int>(Add(GetTraining(), n, 100))); }
void CGarrisonPlace::SetTraining(int n) {
    if (uint8_t* t = Writable(m_fields.training)) *t = static_cast<uint8_t>(Clamp(n, 100));
}

int CGarrisonPlace::GetMorale() const { return m_fields.morale ? *m_fields.morale : 0; }
// The maximum with the old value makes sure an Add never lowers the morale, even one already above
// 100.
void CGarrisonPlace::AddMorale(int n) {
    if (uint8_t* m = Writable(m_fields.morale)) *m = static_cast<uint8_t>(std::max<uint32_t>(Add(*m, n, 100), *m));
}
void CGarrisonPlace::SetMorale(int n) {
    uint8_t* m = Writable(m_fields.morale);
    if (!m) return;
    // The floor also selects the range: 0 means the full range of the stored byte, any other value
    // the range from that floor to 100.
    int floor = nGetMoraleFloor();
    // Castles keep morale within 1..100; forts store what they are given.
    *m = static_cast<uint8_t>(floor ? std::clamp(n, floor, 100) : std::clamp(n, 0, 255));
}

void CGarrisonPlace::SetProvisions(int n) {
    if (uint32_t* p = Writable(m_fields.provisions)) *p = Clamp(n, PLACE_AMOUNT_CAP);
}
int CGarrisonPlace::GetProvisions() const { return m_fields.provisions ? static_cast<int>(*m_fields.provisions) : 0; }
void CGarrisonPlace::AddProvisions(int n) {
    // The new amount is never less than the old one or the cap, whichever is smaller. War funds
    // follow the same rule.
    if (uint32_t* p = Writable(m_fields.provisions))
        *p = std::max(Add(*p, n, PLACE_AMOUNT_CAP), std::min(*p, PLACE_AMOUNT_CAP));
}
void CGarrisonPlace::SubProvisions(int n) {
    if (uint32_t* p = Writable(m_fields.provisions)) *p = Sub(*p, n);
}

void CGarrisonPlace::SetWarFunds(int n) {
    if (uint32_t* p = Writable(m_fields.warFunds)) *p = Clamp(n, PLACE_AMOUNT_CAP);
}
int CGarrisonPlace::GetWarFunds() const { return m_fields.warFunds ? static_cast<int>(*m_fields.warFunds) : 0; }
void CGarrisonPlace::AddWarFunds(int n) {
    if (uint32_t* p = Writable(m_fields.warFunds))
        *p = std::max(Add(*p, n, PLACE_AMOUNT_CAP), std::min(*p, PLACE_AMOUNT_CAP));
}
void CGarrisonPlace::SubWarFunds(int n) {
    if (uint32_t* p = Writable(m_fields.warFunds)) *p = Sub(*p, n);
}

// Both bounds grow with the scale: scale 10 allows 25..90. At scale 30 the maximum is 250, which
// still fits the stored byte.
int CGarrisonPlace::nGetMaxDefence() const { return GetScale() * 8 + 10; }
int CGarrisonPlace::nGetMinDefence() const { return GetScale() * 2 + 5; }
int CGarrisonPlace::GetDefence() const { return m_fields.defence ? *m_fields.defence : 0; }
void CGarrisonPlace::SetDefence(int n) {
    if (uint8_t* d = Writable(m_fields.defence))
        *d = static_cast<uint8_t>(std::clamp(n, nGetMinDefence(), nGetMaxDefence()));
}
// The maximum follows the scale, so a defence set at a larger scale can be above it; adding then
// leaves it as it is.
void CGarrisonPlace::AddDefence(int n) {
    if (uint8_t* d = Writable(m_fields.defence))
        *d = static_cast<uint8_t>(std::max<uint32_t>(Add(*d, n, static_cast<uint32_t>(nGetMaxDefence())), *d));
}
// Goes down to 0, below the minimum that SetDefence keeps; SubDefenceFloored is the variant that
// respects it.
void CGarrisonPlace::SubDefence(int n) {
    if (uint8_t* d = Writable(m_fields.defence)) *d = static_cast<uint8_t>(Sub(*d, n));
}
void CGarrisonPlace::SubDefenceFloored(int n) {
    if (uint8_t* d = Writable(m_fields.defence)) {
        // A defence already under the floor is neither lowered nor raised. At scale 10 the floor
        // is 25: 40 less 30 gives 25, while 12 less 5 stays 12.
        int floor = nGetMinDefence();
        int v = *d - std::max(n, 0);
        *d = static_cast<uint8_t>(std::max(v, std::min<int>(floor, *d)));
    }
}

void CGarrisonPlace::SetIntelFull() { SetIntelLevel(3); }

// Places of the protagonist's faction read as level 3 whatever the byte says; the stored level
// counts again once the place belongs to others.
int CGarrisonPlace::GetIntelLevel() const {
    if (bIsOwnedByProtagonistFaction()) return 3;
    return m_fields.intel ? *m_fields.intel & INTEL_LEVEL_MASK : 0;
}

int CGarrisonPlace::GetIntelDetail(int n) const {
    // Detail 0 reads as 2 for every place, without looking at the byte.
    if (bIsOwnedByProtagonistFaction() || n == 0) return 2;
    uint8_t mask = IntelDetailMask(n);
    return m_fields.intel && mask ? GetBits8(*m_fields.intel, mask) : 0;
}

void CGarrisonPlace::AddIntelDetail(int n, int v) {
    if (!IntelDetailMask(n)) return;
    // Held to 2, although two bits could store 3. For an own place GetIntelDetail already gives 2,
    // so a positive v stores 2.
    SetIntelDetail(n, std::min(GetIntelDetail(n) + v, 2));
}

// ------------------------------------------------------------------ CCastle

int CCastle::GetPictureIndex() const { return m_row ? GetBits16(m_row->flags, CASTLE_PICTURE_MASK) : 0; }

void CCastle::SetHolderId(int person) {
    CastleRecord* row = Writable(m_row);
    if (!row) return;
    if (!IsHeld()) RebuildPlaceLabel(GetPlaceId());
    row->castellan = static_cast<uint16_t>(person);
    // A pending new castellan is dropped whenever the holder is set.
    row->newCastellan = 0;
}

// The holder must be an officer, head of his force and at home here; a castle he holds while
// living elsewhere is not his seat.
int CCastle::bIsLordsSeat() const {
    int h = GetHolderId();
    if (!bIsOfficerId(h)) return 0;
    int force = GetPerson(h).GetForceIndex();
    return bIsForceIdInRange(force) && GetForceByIndex(force).GetHeadId() == h && HomeOfPerson(h) == GetPlaceId() ? 1
                                                                                                                  : 0;
}

// Residence alone is not enough; the holder must also be of class 7.
int CCastle::IsHeldByCastellan() const {
    return IsHolderResident() && GetPersonOrTownspersonById(GetHolderId()).GetClass() == 7 ? 1 : 0;
}

int CCastle::GetOwnerForceIndex() const {
    int h = GetHolderId();
    return IsHeld() && bIsPersonId(h) ? GetPerson(h).GetForceIndex() : FORCE_NONE;
}

int CCastle::nGetProduce() const {
    if (!m_row) return 0;
    // Mining counts half as much as farming, control scales both, and population is added on top.
    // Mining 40, farming 60, control 99 and population 50 give (20 + 60) * 100 / 2 + 100 = 4100,
    // and 2050 while the battle flag is set.
    int produce = (m_row->mining / 2 + m_row->farming) * (m_row->control + 1) / 2 + m_row->population * 2;
    return GetBattleFlag() ? produce / 2 : produce;
}

int CCastle::nGetWorth() const {
    if (!m_row) return 0;
    int id = GetPlaceId();
    const CountryRecord* country = GetCountryRecord(GetCountryId());
    // The bonus is 1000 for castle 105, 500 for the seat castle of its country and 150 for the
    // rest. Control 50 and farming 100 add 20, so an ordinary castle comes to 170.
    int bonus = id == 105 ? 1000 : country && country->seatCastle == id ? 500 : 150;
    return m_row->control * m_row->farming / 250 + bonus;
}

int CCastle::nGetUpkeep() const {
    if (!m_row) return 0;
    int owner = GetOwnerFactionId();
    // Soldiers and stipends are charged to castles of the protagonist's faction and of factions
    // whose calculation type is not 1; the others pay only the basic part.
    bool full =
        owner == GetProtagonistFactionId() || (bIsValidFactionId(owner) && GetFactionById(owner).GetCalcType() != 1);
    // Produce 4100, scale 9 and defence 60 give 41 + 10 * 60 / 10 = 101. With full upkeep, 800
    // soldiers add another 100.
    int upkeep = nGetProduce() / 100 + (GetScale() + 1) * GetDefence() / 10;
    if (full) {
        // Stipends are paid where the holder lives, so a holder of several castles is charged for
        // them at his home only.
        if (IsHolderResident()) upkeep += nSumPaidStipends(GetHolderId());
        upkeep += m_row->soldiers / 8;
    }
    return upkeep;
}

void CCastle::SetSoldiers(int n) {
    // The cap of 50,000 keeps the number within the 16-bit field; the 60,000 for crossbows and
    // horses does the same.
    if (CastleRecord* r = Writable(m_row)) r->soldiers = static_cast<uint16_t>(Clamp(n, 50000));
}
int CCastle::GetSoldiers() const { return m_row ? m_row->soldiers : 0; }
void CCastle::AddSoldiers(int n) {
    if (CastleRecord* r = Writable(m_row))
        r->soldiers = static_cast<uint16_t>(std::max<uint32_t>(Add(r->soldiers, n, 50000), r->soldiers));
}
void CCastle::SubSoldiers(int n) {
    if (CastleRecord* r = Writable(m_row)) r->soldiers = static_cast<uint16_t>(Sub(r->soldiers, n));
}

int CCastle::GetCrossbows() const { return m_row ? m_row->crossbows : 0; }
void CCastle::AddCrossbows(int n) {
    if (CastleRecord* r = Writable(m_row))
        r->crossbows = static_cast<uint16_t>(std::max<uint32_t>(Add(r->crossbows, n, 60000), r->crossbows));
}
void CCastle::SubCrossbows(int n) {
    if (CastleRecord* r = Writable(m_row)) r->crossbows = static_cast<uint16_t>(Sub(r->crossbows, n));
}
int CCastle::GetWarHorses() const { return m_row ? m_row->warHorses : 0; }
void CCastle::AddWarHorses(int n) {
    if (CastleRecord* r = Writable(m_row))
        r->warHorses = static_cast<uint16_t>(std::max<uint32_t>(Add(r->warHorses, n, 60000), r->warHorses));
}
void CCastle::SubWarHorses(int n) {
    if (CastleRecord* r = Writable(m_row)) r->warHorses = static_cast<uint16_t>(Sub(r->warHorses, n));
}
int CCastle::GetSiegeEngines() const { return m_row ? m_row->siegeEngines : 0; }
void CCastle::AddSiegeEngines(int n) {
    if (CastleRecord* r = Writable(m_row))
        r->siegeEngines = static_cast<uint16_t>(std::max<uint32_t>(Add(r->siegeEngines, n, 6000), r->siegeEngines));
}
void CCastle::SubSiegeEngines(int n) {
    if (CastleRecord* r = Writable(m_row)) r->siegeEngines = static_cast<uint16_t>(Sub(r->siegeEngines, n));
}

void CCastle::SetArmyFlag(int flag) {
    if (CastleRecord* r = Writable(m_row)) SetBits16(r->flags, flag ? 1 : 0, CASTLE_ARMY);
}
int CCastle::GetArmyFlag() const { return m_row && (m_row->flags & CASTLE_ARMY) ? 1 : 0; }
void CCastle::SetBattleFlag(int flag) {
    if (CastleRecord* r = Writable(m_row)) SetBits16(r->flags, flag ? 1 : 0, CASTLE_BATTLE);
}
int CCastle::GetBattleFlag() const { return m_row && (m_row->flags & CASTLE_BATTLE) ? 1 : 0; }

void CCastle::SetScale(int n) {
    // The scale must be stored first, because GetScaleClass below reads it back to choose the
    // picture.
    CPlace::SetScale(n);
    // CPlace::SetScale does not report whether it wrote anything, so the conditions are tested
    // again before the row is touched.
    if (m_readOnly || !m_row) return;
    CastleRecord* r = m_row;
    int picture = GetPictureIndex();
    // Pictures from 12 up are not tied to the scale and stay as they are.
    if (picture >= 12) return;
    int foothold = GetFoothold();
    // Pictures 0..11 form three groups of four: foothold 1 uses 0..3, foothold 2 uses 8..11, any
    // other 4..7. Within a group a larger class has a lower number: foothold 2 at scale 16, class
    // 2, gives 8 - 2 + 3 = 9.
    int base = foothold == 1 ? 0 : foothold == 2 ? 8 : 4;
    SetBits16(r->flags, static_cast<uint32_t>(base - GetScaleClass() + 3), CASTLE_PICTURE_MASK);
}

void CCastle::RaiseScale(int n) {
    // At the full scale nothing is done, which also spares the redraw.
    if (GetScale() < PLACE_MAX_SCALE) CPlace::RaiseScale(n);
}

// -------------------------------------------------------------------- CTown

int CTown::GetPictureIndex() const { return m_row ? static_cast<int>(GetBits32(m_row->word4, TOWN_PICTURE_MASK)) : 0; }
int CTown::GetRegion() const { return m_townStatic ? m_townStatic->region : 0; }

// The holder plays no part: all towns of one region have the same owner.
int CTown::GetOwnerFactionId() const { return GetGuildFactionId(); }

int CTown::GetGuildFactionId() const { return GetRegionTable().GetGuildFactionId(GetRegion()); }

int CTown::GetFacilityOwner(int code) const {
    // Codes 3..21 map to the slots 0..18, so code 3 is slot 0; other codes have no slot.
    if (!m_row || code < 3 || code > 21) return PERSON_NONE;
    return m_row->facilityOwner[code - 3];
}

void CTown::SetFacilityOwner(int code, int person) {
    if (code < 3 || code > 21) return;
    if (TownRecord* r = Writable(m_row)) r->facilityOwner[code - 3] = static_cast<uint16_t>(person);
}

int CTown::HasFacility(int code) const {
    if (code < 3 || code > 21) return 0;
    // The shop stands where a merchant house keeps its main branch, or where
    // the protagonist's house keeps a branch not run by its shopkeeper.
    if (code == 8) {
        const int town = GetPlaceId();
        if (bIsShopTown(town)) return 1;
        const int own = GetProtagonistMerchantHouse();
        // Without a merchant house of his own the protagonist can have no branch here, and an
        // invalid index must not reach GetHouse.
        if (!bIsValidMerchantHouseIndex(own)) return 0;
        const CMerchantHouse& house = GetMerchantHouseTable().GetHouse(own);
        return house.HasBranchAt(town) && house.GetBranchManagerAt(town) != kHouseShopkeeper ? 1 : 0;
    }
    return GetFacilityOwner(code) != PERSON_NONE ? 1 : 0;
}

int CTown::GetCrossbows() const { return m_trade ? m_trade->crossbowStock : 0; }
// A town's stocks are bytes, hence the small caps of 250, and 50 for siege engines. Crossbows and
// siege engines lie in the trade row, horses in the town row.
void CTown::AddCrossbows(int n) {
    if (TownTradeRecord* t = Writable(m_trade))
        t->crossbowStock = static_cast<uint8_t>(std::max<uint32_t>(Add(t->crossbowStock, n, 250), t->crossbowStock));
}
void CTown::SubCrossbows(int n) {
    if (TownTradeRecord* t = Writable(m_trade)) t->crossbowStock = static_cast<uint8_t>(Sub(t->crossbowStock, n));
}
int CTown::GetWarHorses() const { return m_row ? m_row->horseStock : 0; }
void CTown::AddWarHorses(int n) {
    if (TownRecord* r = Writable(m_row))
        r->horseStock = static_cast<uint8_t>(std::max<uint32_t>(Add(r->horseStock, n, 250), r->horseStock));
}
void CTown::SubWarHorses(int n) {
    if (TownRecord* r = Writable(m_row)) r->horseStock = static_cast<uint8_t>(Sub(r->horseStock, n));
}
int CTown::GetSiegeEngines() const { return m_trade ? m_trade->siegeEngineStock : 0; }
void CTown::AddSiegeEngines(int n) {
    if (TownTradeRecord* t = Writable(m_trade))
        t->siegeEngineStock =
            static_cast<uint8_t>(std::max<uint32_t>(Add(t->siegeEngineStock, n, 50), t->siegeEngineStock));
}
void CTown::SubSiegeEngines(int n) {
    if (TownTradeRecord* t = Writable(m_trade)) t->siegeEngineStock = static_cast<uint8_t>(Sub(t->siegeEngineStock, n));
}
int CTown::GetInvestment() const { return m_row ? static_cast<int>(m_row->investment) : 0; }
void CTown::AddInvestment(int n) {
    if (TownRecord* r = Writable(m_row))
        r->investment = std::max(Add(r->investment, n, PLACE_AMOUNT_CAP), std::min(r->investment, PLACE_AMOUNT_CAP));
}

void CTown::SetScale(int n) {
    CPlace::SetScale(n);
    if (m_readOnly || !m_row) return;
    TownRecord* r = m_row;
    int picture = GetPictureIndex();
    // Pictures from 25 up stay fixed whatever the scale.
    if (picture >= 25) return;
    // Up to 20 the picture moves within 17..20, otherwise within 21..24, with larger classes
    // lower. Picture 22 at scale 10, class 1, becomes 23. The results stay inside their group, so
    // later changes of scale choose the same one again.
    int next = (picture <= 20 ? 20 : 24) - GetScaleClass();
    SetBits32(r->word4, static_cast<uint32_t>(next), TOWN_PICTURE_MASK);
}

void CTown::RaiseScale(int n) {
    if (GetScale() < PLACE_MAX_SCALE) CPlace::RaiseScale(n);
}

// --------------------------------------------------------------- CFortPlace

int CFortPlace::IsHolderResident() const {
    // Narrower than the garrison rule: only persons 0..999 count as residents of a fort.
    int h = GetHolderId();
    return bIsPersonId(h) && HomeOfPerson(h) == GetPlaceId() ? 1 : 0;
}

int CFortPlace::IsSeatOfFactionHead() const {
    if (!IsHolderResident()) return 0;
    int h = GetHolderId();
    int f = FactionOfPerson(h);
    return bIsValidFactionId(f) && GetFactionById(f).GetHeadId() == h ? 1 : 0;
}

int CFortPlace::nGetUpkeep() const {
    // Forts always pay for their soldiers, whoever owns them: 800 soldiers, scale 4 and defence 30
    // give 100 + 15 = 115, before stipends.
    int upkeep = GetSoldiers() / 8 + (GetScale() + 1) * GetDefence() / 10;
    if (IsHolderResident()) upkeep += nSumPaidStipends(GetHolderId());
    return upkeep;
}

void CFortPlace::SetArmyFlag(int flag) {
    if (uint8_t* f = Writable(m_flags)) SetBits8(*f, flag ? 1 : 0, FORT_ARMY);
}
void CSeaFort::SetVoyageFlag(int on) {
    if (SeaFortRecord* r = Writable(m_row)) SetBits8(r->flags, on ? 1 : 0, FORT_VOYAGE);
}

int CFortPlace::GetArmyFlag() const { return m_flags && (*m_flags & FORT_ARMY) ? 1 : 0; }
void CFortPlace::SetBattleFlag(int flag) {
    if (uint8_t* f = Writable(m_flags)) SetBits8(*f, flag ? 1 : 0, FORT_BATTLE);
}
int CFortPlace::GetBattleFlag() const { return m_flags && (*m_flags & FORT_BATTLE) ? 1 : 0; }

// ------------------------------------------------------------ CMountainFort

uint32_t CMountainFort::GetImageId() const { return 0x1001201F - std::min(GetScaleClass(), 2); }
// The class is held to 2, so classes 2 and 3 share a picture and the ids end in 1D..1F.
uint32_t CMountainFort::GetSecondImageId() const { return 0x0100801F - std::min(GetScaleClass(), 2); }

void CMountainFort::SetSoldiers(int n) {
    if (MountainFortRecord* r = Writable(m_row)) r->soldiers = static_cast<uint16_t>(Clamp(n, 50000));
}
int CMountainFort::GetSoldiers() const { return m_row ? m_row->soldiers : 0; }
void CMountainFort::AddSoldiers(int n) {
    if (MountainFortRecord* r = Writable(m_row))
        r->soldiers = static_cast<uint16_t>(std::max<uint32_t>(Add(r->soldiers, n, 50000), r->soldiers));
}
void CMountainFort::SubSoldiers(int n) {
    if (MountainFortRecord* r = Writable(m_row)) r->soldiers = static_cast<uint16_t>(Sub(r->soldiers, n));
}
int CMountainFort::GetInvestment() const { return m_row ? static_cast<int>(m_row->investment) : 0; }
void CMountainFort::AddInvestment(int n) {
    if (MountainFortRecord* r = Writable(m_row))
        r->investment = std::max(Add(r->investment, n, PLACE_AMOUNT_CAP), std::min(r->investment, PLACE_AMOUNT_CAP));
}

// ----------------------------------------------------------------- CSeaFort

uint32_t CSeaFort::GetImageId() const { return 0x10012022 - std::min(GetScaleClass(), 2); }
// Runs over 20..22 in the last byte, directly after the mountain forts' pictures.
uint32_t CSeaFort::GetSecondImageId() const { return 0x01008022 - std::min(GetScaleClass(), 2); }

// Adds the raw words, so a ship weighs 10 and a large ship or ironclad 100: 12 ships and 3 large
// ones make 420.
int CSeaFort::GetSoldiers() const { return m_row ? m_row->shipsRaw + m_row->largeShipsRaw + m_row->ironcladsRaw : 0; }

namespace {
// A ship word counts ships times its factor, capped at 50,000 raw.
void SetShipWord(uint16_t& word, int n, uint32_t factor) {
    // Multiplied in 64 bits so that a large n cannot overflow before the cap. The cap of 50,000
    // raw means 5,000 ships, or 500 of either larger kind.
    uint64_t raw = n <= 0 ? 0 : static_cast<uint64_t>(n) * factor;
    word = static_cast<uint16_t>(std::min<uint64_t>(raw, 50000));
}
void AddShipWord(uint16_t& word, int n, uint32_t factor) {
    if (n <= 0) return;
    uint64_t raw = word + static_cast<uint64_t>(n) * factor;
    // A word of 49,990 plus 3 ships of factor 10 stops at 50,000; a word already higher is kept.
    word = static_cast<uint16_t>(std::max<uint64_t>(std::min<uint64_t>(raw, 50000), word));
}
void SubShipWord(uint16_t& word, int n, uint32_t factor) {
    if (n <= 0) return;
    uint64_t take = static_cast<uint64_t>(n) * factor;
    // Tested before subtracting, since the unsigned difference would wrap instead of stopping at
    // 0.
    word = static_cast<uint16_t>(take >= word ? 0 : word - take);
}
}  // namespace

// A remainder is dropped: raw 57 counts as 5 ships, though all 57 still count in GetSoldiers.
int CSeaFort::GetShips() const { return m_row ? m_row->shipsRaw / 10 : 0; }
void CSeaFort::SetShips(int n) {
    if (SeaFortRecord* r = Writable(m_row)) SetShipWord(r->shipsRaw, n, 10);
}
void CSeaFort::AddShips(int n) {
    if (SeaFortRecord* r = Writable(m_row)) AddShipWord(r->shipsRaw, n, 10);
}
void CSeaFort::SubShips(int n) {
    if (SeaFortRecord* r = Writable(m_row)) SubShipWord(r->shipsRaw, n, 10);
}
int CSeaFort::GetLargeShips() const { return m_row ? m_row->largeShipsRaw / 100 : 0; }
void CSeaFort::SetLargeShips(int n) {
    if (SeaFortRecord* r = Writable(m_row)) SetShipWord(r->largeShipsRaw, n, 100);
}
void CSeaFort::AddLargeShips(int n) {
    if (SeaFortRecord* r = Writable(m_row)) AddShipWord(r->largeShipsRaw, n, 100);
}
void CSeaFort::SubLargeShips(int n) {
    if (SeaFortRecord* r = Writable(m_row)) SubShipWord(r->largeShipsRaw, n, 100);
}
int CSeaFort::GetIronclads() const { return m_row ? m_row->ironcladsRaw / 100 : 0; }
void CSeaFort::SetIronclads(int n) {
    if (SeaFortRecord* r = Writable(m_row)) SetShipWord(r->ironcladsRaw, n, 100);
}
int CSeaFort::GetInvestment() const { return m_row ? static_cast<int>(m_row->investment) : 0; }
void CSeaFort::AddInvestment(int n) {
    if (SeaFortRecord* r = Writable(m_row))
        r->investment = std::max(Add(r->investment, n, PLACE_AMOUNT_CAP), std::min(r->investment, PLACE_AMOUNT_CAP));
}

// ------------------------------------------------------------ free functions

CPlace& GetPlaceById(int id) { return GetPlaceTable().GetPlace(id); }
CCastle& GetCastleById(int id) { return GetPlaceTable().GetCastle(id); }
CTown& GetTownById(int id) { return GetPlaceTable().GetTown(id); }
CMountainFort& GetMountainFortById(int id) { return GetPlaceTable().GetMountainFort(id); }
CSeaFort& GetSeaFortById(int id) { return GetPlaceTable().GetSeaFort(id); }
int GetPlaceImageIndex(int id) { return static_cast<int>(GetPlaceById(id).GetImageId() - PLACE_IMAGE_BASE); }

std::string FormatPlaceName(int nameId) {
    // A name id beyond the name table names nothing.
    if (nameId < 0 || nameId >= PLACE_NAME_COUNT) return std::string();
    const PlaceNameRecord& entry = GetPlaceNameRecord(nameId);
    static const char* const kPatterns[] = {"城", "城", "城", "市", "山寨", "水寨"};
    std::string name = entry.baseName;
    // The suffix table has six entries, so the kind must be below 6; a name of any other kind
    // stands without a suffix.
    if (entry.kind < 6) name += Big5(kPatterns[entry.kind]);
    return name;
}
