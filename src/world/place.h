// Place handles: one fixed object per place id that points at the place's
// rows in the place table. Every place answers the same ordered set of
// operations; each kind answers them from its own rows:
//   CCastle        0..179   castle row
//   CTown        180..245   town static, town and trade rows
//   CMountainFort 246..257  fort and job rows
//   CSeaFort      258..273  fort and job rows
#pragma once

#include "world/game_table.h"
#include "world/ids.h"
#include "world/place_records.h"

#include <cstdint>
#include <string>

constexpr uint32_t PLACE_IMAGE_BASE = 0x10012000;
constexpr uint32_t PLACE_SECOND_IMAGE_BASE = 0x01008000;
constexpr uint32_t PLACE_AMOUNT_CAP = 9999999;
constexpr int PLACE_MAX_SCALE = 30;
constexpr int FORT_MAX_SCALE = 22;

class CPlace : public CGameRecord {
public:
    CPlace() = default;
    CPlace(const CPlace&) = delete;
    CPlace& operator=(const CPlace&) = delete;

    // ------------------------------------------------ operations by kind
    int nGetIndex() const override { return GetPlaceId(); }
    virtual int GetPlaceKind() const { return 5; }
    virtual int GetPlaceId() const;
    virtual int GetOwnerFactionId() const { return FACTION_NONE; }
    virtual int IsHeld() const { return 0; }
    virtual int GetHolderId() const { return PERSON_NONE; }
    virtual void SetHolderId(int person) {}
    virtual int IsSeatOfFactionHead() const { return 0; }
    virtual int IsHeldByCastellan() const { return 0; }
    virtual int IsHolderResident() const { return 0; }
    int IsHolderAtHome() const { return IsHolderResident(); }
    virtual int HasFacility(int code) const { return 0; }
    virtual uint32_t GetImageId() const { return 0; }
    virtual uint32_t GetSecondImageId() const { return 0; }
    virtual int nGetUpkeep() const { return 0; }
    virtual void SetSoldiers(int n) {}
    virtual int GetSoldiers() const { return 0; }
    virtual void AddSoldiers(int n) {}
    virtual void SubSoldiers(int n) {}
    virtual int GetTraining() const { return 0; }
    virtual void AddTraining(int n) {}
    virtual void SetTraining(int n) {}
    virtual int GetMorale() const { return 0; }
    virtual void AddMorale(int n) {}
    virtual void SetMorale(int n) {}
    virtual void SetProvisions(int n) {}
    virtual int GetProvisions() const { return 0; }
    virtual void AddProvisions(int n) {}
    virtual void SubProvisions(int n) {}
    virtual int GetCrossbows() const { return 0; }
    virtual void AddCrossbows(int n) {}
    virtual void SubCrossbows(int n) {}
    virtual int GetWarHorses() const { return 0; }
    virtual void AddWarHorses(int n) {}
    virtual void SubWarHorses(int n) {}
    virtual int GetSiegeEngines() const { return 0; }
    virtual void AddSiegeEngines(int n) {}
    virtual void SubSiegeEngines(int n) {}
    virtual int GetShips() const { return 0; }
    virtual void AddShips(int n) {}
    virtual void SubShips(int n) {}
    virtual int GetLargeShips() const { return 0; }
    virtual void AddLargeShips(int n) {}
    virtual void SubLargeShips(int n) {}
    virtual void SetWarFunds(int n) {}
    virtual int GetWarFunds() const { return 0; }
    virtual void AddWarFunds(int n) {}
    virtual void SubWarFunds(int n) {}
    virtual int GetInvestment() const { return 0; }
    virtual void AddInvestment(int n) {}
    virtual void SetArmyFlag(int flag) {}
    virtual int GetArmyFlag() const { return 1; }
    virtual void SetScale(int n);
    virtual void RaiseScale(int n);
    virtual int nGetMaxScale() const { return PLACE_MAX_SCALE; }
    virtual int nGetFootholdRank() const { return 0; }
    virtual void SetDefence(int n) {}
    virtual int GetDefence() const { return 0; }
    virtual void AddDefence(int n) {}
    virtual void SubDefence(int n) {}
    virtual void SubDefenceFloored(int n) {}
    virtual int nGetMaxDefence() const { return 0; }
    virtual int nGetMinDefence() const { return 0; }
    virtual void SetIntelFull() {}
    virtual void SetBattleFlag(int flag) {}
    virtual int GetBattleFlag() const { return 0; }
    virtual int GetIntelDetail(int n) const { return 2; }
    virtual void AddIntelDetail(int n, int v) {}
    virtual int GetIntelLevel() const { return 0; }
    virtual void NoOperation(int) {}

    // ------------------------------------------------- common operations
    int GetScale() const;
    // 0 for scale 0..7, 1 for 8..14, 2 for 15..22, 3 for 23..30, 0 above.
    int GetScaleClass() const;
    int GetFoothold() const;
    // Towns always; castles and forts while a person holds them.
    int bIsOccupied() const;
    int bIsVisited() const;
    void SetVisited(int flag);
    // Marks of the protagonist's own work in the state byte: bit 2 a fashion
    // spread here, bit 5 the bandits dealt with.
    int GetStateBits(int mask) const;
    void SetStateBits(int mask, int on);
    void SetNameId(int nameId);
    int GetNameId() const;
    // The i-th route id; 490 for an empty slot or i outside 0..7.
    int GetRouteSlot(int i) const;
    int GetNameSuffixKind() const;
    std::string GetBaseName() const;
    std::string GetName() const;
    int GetCountryId() const;
    int GetProvince() const;
    // The waterway zone of the constant row (sea forts of one zone form a
    // group); 21 none.
    int GetWaterwayZone() const { return m_static ? m_static->waterway : 21; }
    int bIsOwnedByProtagonistFaction() const;
    int GetOwnerHeadId() const;
    int bIsHeldByResidentProtagonist() const;
    int GetHolderMountainBandIndex() const;
    int GetHolderWaterBandIndex() const;
    int GetOwnerSupportedForceId() const;
    // Morale - n, at least 1, through the kind's morale setter.
    void ReduceMorale(int n);
    // The intelligence byte's parts (castles and forts; others do nothing).
    void SetIntelLevel(int level);
    void SetIntelDetail(int n, int v);
    void DecayIntel(int n);

    // ------------------------------------------------------------ wiring
    void WireCommon(const PlaceStaticRecord* staticRow, PlaceStateRecord* state, const uint16_t* routeSlots) {
        m_static = staticRow;
        m_state = state;
        m_routeSlots = routeSlots;
    }
    // A handle given out for an id outside its lookup's range reads the
    // fallback place's rows and writes nothing.
    void MarkReadOnly() { m_readOnly = true; }
    bool bIsReadOnly() const { return m_readOnly; }

protected:
    // Rows to write, or null (with a report) when this handle may not write.
    template <class Row>
    Row* Writable(Row* row) const;
    // The castle's and forts' intelligence byte; null for other kinds.
    virtual uint8_t* IntelByte() const { return nullptr; }

    const PlaceStaticRecord* m_static = nullptr;
    PlaceStateRecord* m_state = nullptr;
    const uint16_t* m_routeSlots = nullptr;
    bool m_readOnly = false;
};

template <class Row>
Row* CPlace::Writable(Row* row) const {
    return WritableRow(m_readOnly, row);
}

// What castles and forts share: a holder living there, a garrison with its
// provisions and war funds, defence, morale, training and intelligence.
class CGarrisonPlace : public CPlace {
public:
    int GetOwnerFactionId() const override;
    int IsHeld() const override;
    int GetHolderId() const override;
    int IsHolderResident() const override;
    int GetTraining() const override;
    void AddTraining(int n) override;
    void SetTraining(int n) override;
    int GetMorale() const override;
    void AddMorale(int n) override;
    // Forts store the value as it is; castles at least 1.
    void SetMorale(int n) override;
    void SetProvisions(int n) override;
    int GetProvisions() const override;
    void AddProvisions(int n) override;
    void SubProvisions(int n) override;
    void SetWarFunds(int n) override;
    int GetWarFunds() const override;
    void AddWarFunds(int n) override;
    void SubWarFunds(int n) override;
    void SetDefence(int n) override;
    int GetDefence() const override;
    void AddDefence(int n) override;
    void SubDefence(int n) override;
    void SubDefenceFloored(int n) override;
    int nGetMaxDefence() const override;
    int nGetMinDefence() const override;
    void SetIntelFull() override;
    int GetIntelDetail(int n) const override;
    void AddIntelDetail(int n, int v) override;
    int GetIntelLevel() const override;

    // The fields of the kind's row that these operations work on.
    struct Fields {
        uint16_t* holder = nullptr;
        uint32_t* provisions = nullptr;
        uint32_t* warFunds = nullptr;
        uint8_t* morale = nullptr;
        uint8_t* training = nullptr;
        uint8_t* defence = nullptr;
        uint8_t* intel = nullptr;
    };

protected:
    uint8_t* IntelByte() const override { return m_fields.intel; }
    virtual int nGetMoraleFloor() const { return 0; }

    Fields m_fields;
};

class CCastle : public CGarrisonPlace {
public:
    int GetObjectKind() const override { return OBJECT_CASTLE; }
    int GetPlaceKind() const override { return PLACE_KIND_CASTLE; }
    void SetHolderId(int person) override;
    int IsSeatOfFactionHead() const override { return bIsLordsSeat(); }
    int IsHeldByCastellan() const override;
    int HasFacility(int code) const override { return code >= 0 && code <= 2; }
    uint32_t GetImageId() const override { return PLACE_IMAGE_BASE + GetPictureIndex(); }
    uint32_t GetSecondImageId() const override { return PLACE_SECOND_IMAGE_BASE + GetPictureIndex(); }
    int nGetUpkeep() const override;
    void SetSoldiers(int n) override;
    int GetSoldiers() const override;
    void AddSoldiers(int n) override;
    void SubSoldiers(int n) override;
    int GetCrossbows() const override;
    void AddCrossbows(int n) override;
    void SubCrossbows(int n) override;
    int GetWarHorses() const override;
    void AddWarHorses(int n) override;
    void SubWarHorses(int n) override;
    int GetSiegeEngines() const override;
    void AddSiegeEngines(int n) override;
    void SubSiegeEngines(int n) override;
    void SetArmyFlag(int flag) override;
    int GetArmyFlag() const override;
    void SetScale(int n) override;
    void RaiseScale(int n) override;
    int nGetFootholdRank() const override { return GetFoothold() == 2 ? 2 : 3; }
    void SetBattleFlag(int flag) override;
    int GetBattleFlag() const override;

    int bIsLordsSeat() const;
    int GetPictureIndex() const;
    // ((mining / 2 + farming) x (control + 1) / 2) + population x 2, halved in battle.
    int nGetProduce() const;
    int GetOwnerForceIndex() const;
    // control x farming / 250, plus 1000 for castle 105, 500 for the seat
    // castle of its commandery, else 150.
    int nGetWorth() const;

    // ------------------------------------- the castle's own operations
    int GetControl() const { return m_row ? m_row->control : 0; }
    void SetControl(int n);
    int nAddControl(int n);
    int nSubControl(int n);
    int GetPopulation() const { return m_row ? m_row->population : 0; }
    void SetPopulation(int n);
    int nAddPopulation(int n);
    int nSubPopulation(int n);
    int GetFarming() const { return m_row ? m_row->farming : 0; }
    void SetFarming(int n);
    int nAddFarming(int n);
    void SubFarming(int n);
    int GetMining() const { return m_row ? m_row->mining : 0; }
    int GetMineMaximum() const { return m_row ? m_row->mineMaximum : 0; }
    void SetMining(int n);
    int nAddMining(int n);
    void SubMining(int n);
    void SetCrossbows(int n);
    void SetWarHorses(int n);
    void SetSiegeEngines(int n);
    void SetRiot(int flag);
    int bIsRioting() const { return m_row && (m_row->flags & CASTLE_RIOT) ? 1 : 0; }
    // (scale class + 1) x yield factor x 10.
    int GetBaseYield() const;
    int IsInShortage() const;
    int IsOwnerFriendlyToProtagonist() const;
    // The day's work: decisions on their days; produce, upkeep, recruiting,
    // popular control, riots, harvest and population on the first of a month.
    void DailyWork();
    void MonthlyWork();
    // The monthly popular control and riots.
    void UpdateControlAndRiots();
    // Pays the month's upkeep from the war funds, the shortage from the
    // provisions at five halves, with the losses of an empty store.
    void PayUpkeep(int cost);
    // The chance in percent that a castle whose control stands at k riots.
    static int nGetRiotChance(int k) { return k <= 44 ? (45 - k) * 2 : 0; }
    // The month the castles of a province harvest; -1 for one that never does.
    static int GetHarvestMonth(int province);
    const CastleRecord* Row() const { return m_row; }
    void Wire(CastleRecord* row) {
        m_row = row;
        m_fields = {&row->castellan, &row->provisions, &row->warFunds, &row->morale,
                    &row->training,  &row->defence,    &row->intel};
    }

protected:
    int nGetMoraleFloor() const override { return 1; }

private:
    CastleRecord* m_row = nullptr;
};

class CTown : public CPlace {
public:
    int GetObjectKind() const override { return OBJECT_TOWN; }
    int GetPlaceKind() const override { return PLACE_KIND_TOWN; }
    int GetOwnerFactionId() const override;
    int IsHeld() const override { return 1; }
    int HasFacility(int code) const override;
    uint32_t GetImageId() const override { return PLACE_IMAGE_BASE + GetPictureIndex(); }
    uint32_t GetSecondImageId() const override { return PLACE_SECOND_IMAGE_BASE + GetPictureIndex(); }
    int GetCrossbows() const override;
    void AddCrossbows(int n) override;
    void SubCrossbows(int n) override;
    int GetWarHorses() const override;
    void AddWarHorses(int n) override;
    void SubWarHorses(int n) override;
    int GetSiegeEngines() const override;
    void AddSiegeEngines(int n) override;
    void SubSiegeEngines(int n) override;
    int GetInvestment() const override;
    void AddInvestment(int n) override;
    void SetScale(int n) override;
    void RaiseScale(int n) override;

    int GetPictureIndex() const;
    int GetRegion() const;
    // The faction holding the merchant guild of the town's region.
    int GetGuildFactionId() const;
    // Facility codes 3..21 only: any other code reads 1101 and writes nothing.
    int GetFacilityOwner(int code) const;
    void SetFacilityOwner(int code, int person);
    void SetDojoOwner(int person) { SetFacilityOwner(19, person); }
    void SetDojo2Owner(int person) { SetFacilityOwner(8, person); }
    // The hall's owner while he is a valid person; else 1090 (1101 for the
    // second hall).
    int GetDojoOwner() const;
    int GetDojo2Owner() const;

    // ---------------------------------------------- sold goods, slots 0..9
    // A slot outside 0..9 reads as empty and is never written.
    int GetSoldGoods(int slot) const;
    void SetSoldGoods(int slot, int goods);
    // The slot's own byte: the level at which the town makes its goods.
    int GetSoldGoodsByte(int slot) const;
    void SetSoldGoodsByte(int slot, int v);
    int SellsGoods(int goods) const;
    int IsSoldGoods(int goods) const { return SellsGoods(goods); }
    int nFindSoldGoods(int goods) const;
    int nFindFreeSoldGoods() const;
    int nCountSoldGoods() const;
    int AreSoldGoodsOutOfSupply() const;
    void AddSoldGoods(int goods);
    // The goods goes into the first free slot with the production level (and
    // is seen by the protagonist); nothing when all ten slots are taken.
    void AddProduct(int goods, int level);
    void UpgradeSoldGoods(int goods);
    int CanAddOwnGoods() const;

    // ------------------------------------------- supply and prices, 0..99
    void SetGoodsSupply(int goods, int n);
    int GetGoodsSupply(int goods) const;
    void AddGoodsSupply(int goods, int n);
    void SubGoodsSupply(int goods, int n);
    void SetGoodsPricePercent(int goods, int n);
    int GetGoodsPricePercent(int goods) const;
    void SubGoodsPricePercent(int goods, int n);
    int nGetGoodsBasePrice(int goods) const;
    int nGetGoodsPrice(int goods) const;

    // ------------------------------------------------ specialties, 0..2
    int GetSpecialty(int i) const;
    void SetSpecialty(int i, int goods);
    int IsSpecialty(int goods) const;
    int nFindFreeSpecialty() const;
    int GetSpecialtyLevel(int i) const;
    void SetSpecialtyLevel(int i, int v);

    // ------------------------------------------ scale, investment, stocks
    int nGetScaleCost() const;
    int IsLevel21To24() const;
    uint32_t GetLevelCode() const { return PLACE_IMAGE_BASE + GetPictureIndex(); }
    int nAddInvestment(int n);
    void SetInvestment(int n);
    int nCountTradeRoutes() const;
    int GetRiceStock() const { return m_row ? m_row->riceStock : 0; }
    int GetRicePrice() const { return m_row ? m_row->ricePrice : 0; }
    int GetHorsePrice() const { return m_row ? m_row->horsePrice : 0; }
    void SetRiceStock(int n);
    void SetHorseStock(int n);
    // Prices 0..250.
    void SetRicePrice(int n);
    void SetHorsePrice(int n);
    void ResetRicePriceCounter();
    int GetRicePriceCounter() const;
    void ResetHorsePriceCounter();
    int GetHorsePriceCounter() const;
    // The 3-bit counter of bits 16..18 of the town's word.
    int GetCounter16() const;
    // The specialty survey's months still to run (the same 3-bit counter).
    void SetSurveyCounter(int months);
    // The gaming house's funds, 0..60,000.
    int GetCasinoFunds() const;
    void SetCasinoFunds(int n);

    // --------------------------------------------------- the town's work
    void DailyWork();
    void MonthlyWork();
    void RiceMarket();
    void HorseMarket();
    void DevelopSpecialty();
    void SpendInvestment();
    void EconomyStep();
    void RollArmsStock();
    // Step 5 of the economy: prices follow supply.
    void UpdatePrices();
    // ------------------------------------------ the smithy's forging order
    // The counter: 255 no order, 1..254 days to go, 0 ready; the quantity
    // 0..255; the siege-engine, rival and house-smithy flags of the town word.
    int GetForgeCounter() const { return m_trade ? m_trade->countdown : 255; }
    void SetForgeCounter(int n);
    int GetForgeQuantity() const { return m_trade ? m_trade->zero : 0; }
    void SetForgeQuantity(int n);
    int bIsSiegeEngineOrder() const { return m_row && (m_row->word4 & TOWN_SIEGE_ORDER_FLAG) ? 1 : 0; }
    void SetSiegeEngineOrder(int on) { SetWordFlag(TOWN_SIEGE_ORDER_FLAG, on); }
    int bIsRivalOrder() const { return m_row && (m_row->word4 & TOWN_RIVAL_ORDER_FLAG) ? 1 : 0; }
    void SetRivalOrder(int on) { SetWordFlag(TOWN_RIVAL_ORDER_FLAG, on); }
    int bIsHouseSmithy() const { return m_row && (m_row->word4 & TOWN_MERCHANT_FLAG) ? 1 : 0; }
    void SetHouseSmithy(int on) { SetWordFlag(TOWN_MERCHANT_FLAG, on); }
    void SetWordFlag(uint32_t mask, int on);

    const TownRecord* Row() const { return m_row; }
    const TownTradeRecord* TradeRow() const { return m_trade; }
    // The market's three commission offers (bytes 104..133 of the trade
    // row); null for a town without one.
    uint8_t* MarketOfferBytes();
    void Wire(const TownStaticRecord* staticRow, TownRecord* row, TownTradeRecord* trade) {
        m_townStatic = staticRow;
        m_row = row;
        m_trade = trade;
    }

private:
    const TownStaticRecord* m_townStatic = nullptr;
    TownRecord* m_row = nullptr;
    TownTradeRecord* m_trade = nullptr;
};

// The forts answer the scale operations with the base rules up to 22.
class CFortPlace : public CGarrisonPlace {
public:
    int IsSeatOfFactionHead() const override;
    int IsHolderResident() const override;
    int nGetUpkeep() const override;
    void SetArmyFlag(int flag) override;
    int GetArmyFlag() const override;
    int nGetMaxScale() const override { return FORT_MAX_SCALE; }
    int nGetFootholdRank() const override { return 2; }
    void SetBattleFlag(int flag) override;
    int GetBattleFlag() const override;

    void SubInvestment(int n);
    void SetInvestment(int n);
    int IsOwnerFriendlyToProtagonist() const;
    // The day's work of a mountain or sea fort.
    void DailyWork();

protected:
    void SetFlagsByte(uint8_t* flags) { m_flags = flags; }
    virtual uint32_t* InvestmentField() const = 0;
    // The decision entries and the kind's share of the monthly work.
    virtual void Think() = 0;
    virtual void MonthlyThink() = 0;
    virtual void JobReport() = 0;
    virtual void StrategyAction() = 0;
    virtual int GetMasterClass() const = 0;
    // Returns false when the month's work ends after the fort's own step.
    virtual bool MonthlyKindStep() { return true; }
    virtual void Recruit() = 0;
    virtual void CollectTolls() {}
    uint8_t* m_flags = nullptr;
};

class CMountainFort : public CFortPlace {
public:
    int GetObjectKind() const override { return OBJECT_MOUNTAIN_FORT; }
    int GetPlaceKind() const override { return PLACE_KIND_MOUNTAIN_FORT; }
    int HasFacility(int code) const override { return code >= 22 && code <= 25; }
    uint32_t GetImageId() const override;
    uint32_t GetSecondImageId() const override;
    void SetSoldiers(int n) override;
    int GetSoldiers() const override;
    void AddSoldiers(int n) override;
    void SubSoldiers(int n) override;
    int GetInvestment() const override;
    void AddInvestment(int n) override;

    int GetSpecialtyJobBits() const { return m_specialtyJobs ? *m_specialtyJobs : 0; }
    void SetHolderId(int person) override;
    const MountainFortRecord* Row() const { return m_row; }
    const FortJobRecord* JobRow() const { return m_jobs; }
    void Wire(const uint8_t* specialtyJobs, MountainFortRecord* row, FortJobRecord* jobs) {
        m_specialtyJobs = specialtyJobs;
        m_row = row;
        m_jobs = jobs;
        m_fields = {&row->master,   &row->provisions, &row->warFunds, &row->morale,
                    &row->training, &row->defence,    &row->intel};
        SetFlagsByte(&row->flags);
    }

protected:
    uint32_t* InvestmentField() const override { return m_row ? &m_row->investment : nullptr; }
    void Think() override;
    void MonthlyThink() override;
    void JobReport() override;
    void StrategyAction() override;
    int GetMasterClass() const override { return 17; }
    bool MonthlyKindStep() override;
    void Recruit() override;

private:
    const uint8_t* m_specialtyJobs = nullptr;
    MountainFortRecord* m_row = nullptr;
    FortJobRecord* m_jobs = nullptr;
};

class CSeaFort : public CFortPlace {
public:
    int GetObjectKind() const override { return OBJECT_SEA_FORT; }
    int GetPlaceKind() const override { return PLACE_KIND_SEA_FORT; }
    int HasFacility(int code) const override { return code >= 26 && code <= 30; }
    uint32_t GetImageId() const override;
    uint32_t GetSecondImageId() const override;
    // Its soldiers are its ships: the sum of the three raw ship words.
    int GetSoldiers() const override;
    int GetShips() const override;
    void AddShips(int n) override;
    void SubShips(int n) override;
    int GetLargeShips() const override;
    void AddLargeShips(int n) override;
    void SubLargeShips(int n) override;
    int GetInvestment() const override;
    void AddInvestment(int n) override;

    // The flag that its fleet is away on an overseas voyage.
    int bIsOnVoyage() const { return m_row && (m_row->flags & FORT_VOYAGE) ? 1 : 0; }
    void SetVoyageFlag(int on);
    void SetShips(int n);
    void SetLargeShips(int n);
    void SetIronclads(int n);
    int GetIronclads() const;
    int nAddIronclads(int n);
    int nSubIronclads(int n);
    int GetShipsRaw() const { return m_row ? m_row->shipsRaw : 0; }
    int GetLargeShipsRaw() const { return m_row ? m_row->largeShipsRaw : 0; }
    int GetIroncladsRaw() const { return m_row ? m_row->ironcladsRaw : 0; }
    int nAddIroncladsRaw(int n);
    int nAddLargeShipsRaw(int n);
    void SetHolderId(int person) override;
    const SeaFortRecord* Row() const { return m_row; }
    const FortJobRecord* JobRow() const { return m_jobs; }
    void Wire(SeaFortRecord* row, FortJobRecord* jobs) {
        m_row = row;
        m_jobs = jobs;
        m_fields = {&row->master,   &row->provisions, &row->warFunds, &row->morale,
                    &row->training, &row->defence,    &row->intel};
        SetFlagsByte(&row->flags);
    }

protected:
    uint32_t* InvestmentField() const override { return m_row ? &m_row->investment : nullptr; }
    void Think() override;
    void MonthlyThink() override;
    void JobReport() override;
    void StrategyAction() override;
    int GetMasterClass() const override { return 22; }
    void Recruit() override;
    void CollectTolls() override;

private:
    SeaFortRecord* m_row = nullptr;
    FortJobRecord* m_jobs = nullptr;
};

// The world's places (ids outside a kind's range give that kind's first
// place, read-only).
CPlace& GetPlaceById(int id);
CCastle& GetCastleById(int id);
CTown& GetTownById(int id);
CMountainFort& GetMountainFortById(int id);
CSeaFort& GetSeaFortById(int id);
int GetPlaceImageIndex(int id);
// The display pattern of a name entry's kind around its base name.
std::string FormatPlaceName(int nameId);
