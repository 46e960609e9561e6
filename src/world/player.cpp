/*
 * Answers questions about the protagonist and applies changes to him, drawing on two stores: his
 * officer record, reached through GetProtagonist, and the protagonist table, reached through State
 * or GetProtagonistTable. Purse changes go through SetProtagonistGold, ReceiveGold or PayGold,
 * which redraw the status panel and pass the sum in tens to the book of the current job. Catalogue
 * ids form one number range split into categories, and GrantCatalogueEntry is the central path for
 * gaining one: it shows the card, records ownership, then checks what the new entry completes.
 * Seen marks, met marks and face part states live in the system file instead, and the functions
 * that set them here do not write that file to disk; SaveSettingsToSystemFile does.
 */
#include "world/player.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "info/item_window.h"
#include "persons/catalogue_services.h"
#include "shell/career_music.h"
#include "world/catalogue.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "ui/card_window.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/faction_tables.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/land_map.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "world/world_notices.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Returns a reference to the live record, so an assignment through it, such as State().gold = n,
// changes the protagonist at once, without a range check, a redraw or a booking.
ProtagonistRecord& State() { return GetProtagonistTable().State(); }

// Whether the protagonist's job books its money: an ordinary job under way
// whose type keeps a money book.
bool JobCountsMoney() {
    // The id is checked before GetPerson is asked, and the type is compared with JOB_SPECIAL
    // before its record is looked up, so a special type never reaches GetJobTypeRecord. Statuses 1
    // and 2 are the ones taken as under way.
    int id = GetProtagonistId();
    if (!bIsPersonId(id)) return false;
    const CPerson& me = GetPerson(id);
    int status = me.GetJobStatus(), type = me.GetJobType();
    return (status == 1 || status == 2) && type < JOB_SPECIAL &&
           (GetJobTypeRecord(type).flags & JOB_FLAG_MONEY_BOOK) != 0;
}

// The branch of the protagonist's house in his home town, with its house;
// null when he is in no house or it keeps no branch there.
CMerchantHouse* ProtagonistHomeBranch(int& branch) {
    // The branch argument carries a usable index just when the returned pointer is not null. On a
    // null result it may be untouched or hold a value from BRANCH_NONE upwards, so callers test
    // the pointer first.
    int house = GetProtagonistMerchantHouse();
    if (!bIsValidMerchantHouseIndex(house)) return nullptr;
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
    branch = h.nFindBranchOfTown(GetProtagonist().GetHomePlaceId());
    return branch < BRANCH_NONE ? &h : nullptr;
}

// The book is kept in tens of gold: callers divide by 10 beforehand and pass a negative number for
// money spent. Without a job that keeps a book the call does nothing.
void BookJobMoney(int tens) {
    if (JobCountsMoney()) GetProtagonistTable().nAddJobBalance(tens);
}

// Rounds down to a multiple of ten, so 57 gives 50 and 9 gives 0. Negative input gives 0, which
// matters because the deposit functions cast the result to an unsigned type, where a negative
// number would become huge.
int RoundedTens(int n) { return n <= 0 ? 0 : n / 10 * 10; }

}  // namespace

// -------------------------------------------------- identity, affiliation

COfficer& GetProtagonist() { return GetOfficerById(GetProtagonistId()); }
// The officer range is tested as well as equality, so an id outside it gives 0 even if the
// protagonist id happened to hold the same value.
int IsProtagonistId(int id) { return bIsOfficerId(id) && id == GetProtagonistId() ? 1 : 0; }

// The other affiliation queries build on this one. A missing protagonist and an invalid stored
// faction both come out as FACTION_NONE, so those callers need not validate the person again.
int GetProtagonistFactionId() {
    int id = GetProtagonistId();
    if (!bIsPersonId(id)) return FACTION_NONE;
    int f = GetPerson(id).GetFactionId();
    return bIsValidFactionId(f) ? f : FACTION_NONE;
}

int GetProtagonistFactionKind() { return GetFactionKind(GetProtagonistFactionId()); }

// A force's faction id is returned as it is and later used directly as a force index. Merchant
// houses and bands differ: their faction ids must be converted to an index first.
int GetProtagonistLordForce() {
    int f = GetProtagonistFactionId();
    return bIsForceFactionId(f) ? f : FORCE_NONE;
}

// The faction is validated before the lookup, so a protagonist without one yields PERSON_NONE;
// callers must be ready for that value before using the result as a person id.
int GetProtagonistFactionHead() {
    const int faction = GetProtagonistFactionId();
    return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
}

// Turns the faction id into an index for the merchant house table. The two numberings are
// different, so the result must not be passed where a faction id is expected;
// SetProtagonistHouseModeOne converts it back for that reason.
int GetProtagonistMerchantHouse() {
    int f = GetProtagonistFactionId();
    return bIsMerchantHouseFactionId(f) ? FactionIdToMerchantHouseIndex(f) : MERCHANT_HOUSE_NONE;
}

int GetProtagonistWaterBand() {
    int f = GetProtagonistFactionId();
    return bIsWaterBandFactionId(f) ? FactionIdToWaterBandIndex(f) : BAND_NONE;
}

int GetProtagonistMountainBand() {
    int f = GetProtagonistFactionId();
    return bIsMountainBandFactionId(f) ? FactionIdToMountainBandIndex(f) : BAND_NONE;
}

// Tests a range, not one value: ids from FACTION_NO upwards count as having no faction.
int IsProtagonistUnaffiliated() { return GetProtagonistFactionId() >= FACTION_NO ? 1 : 0; }
int IsProtagonistInMerchantHouse() { return GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE ? 1 : 0; }

// Compares the stored superior values as they stand, without testing that they name a valid
// person.
int HasSameSuperiorAsProtagonist(int person) {
    if (!bIsPersonId(person)) return 0;
    return GetPerson(person).GetStoredSuperior() == GetProtagonist().GetStoredSuperior() ? 1 : 0;
}

// Walks the whole officer table on each call, since pupils are found through their own master
// field and not through a list kept by the master. He is left out himself, so a record naming him
// as his own master adds nothing.
int CountProtagonistSwordPupils() {
    int me = GetProtagonistId(), n = 0;
    for (int id = 0; id < OFFICER_COUNT; ++id)
        if (id != me && GetOfficerById(id).bExists() && GetOfficerById(id).GetSwordMaster() == me) ++n;
    return n;
}

int IsProtagonistHomeInTown() { return bIsTownId(GetProtagonist().GetHomePlaceId()) ? 1 : 0; }
int GetProtagonistSwordMaster() { return GetProtagonist().GetSwordMaster(); }

int IsInProtagonistPersonListA(int id) {
    for (uint16_t p : State().personListA)
        if (p == id) return 1;
    return 0;
}

// A merchant-house member pays from his house's branch in his home town.
int GetProtagonistFunds() {
    // Starts at BRANCH_NONE because ProtagonistHomeBranch leaves it alone when he is in no house.
    int branch = BRANCH_NONE;
    if (CMerchantHouse* h = ProtagonistHomeBranch(branch)) return h->GetBranchFunds(branch);
    // Reached by a house member whose house has no branch in his home town. He has 0 to draw on,
    // and the test must stand before the last line, which would otherwise report the war funds of
    // the place as his.
    if (IsProtagonistInMerchantHouse()) return 0;
    return GetPlaceById(GetProtagonist().GetHomePlaceId()).GetWarFunds();
}

void SpendProtagonistFunds(int n) {
    int branch = BRANCH_NONE;
    if (CMerchantHouse* h = ProtagonistHomeBranch(branch)) h->SubBranchFunds(branch, n);
    int home = GetProtagonist().GetHomePlaceId();
    if (bIsValidPlaceId(home)) GetPlaceById(home).SubWarFunds(n);
}

// Returns the house index so that the caller learns which house was switched, or
// MERCHANT_HOUSE_NONE when he is in no house and nothing was changed. The mode belongs to the
// faction record, hence the conversion from index to faction id.
int SetProtagonistHouseModeOne() {
    int house = GetProtagonistMerchantHouse();
    if (!bIsValidMerchantHouseIndex(house)) return MERCHANT_HOUSE_NONE;
    GetFactionById(MerchantHouseIndexToFactionId(house)).SetStateMode(1);
    return house;
}

int DoesProtagonistHouseHaveBranchInRegion(int region) {
    int house = GetProtagonistMerchantHouse();
    return bIsValidMerchantHouseIndex(house) ? GetMerchantHouseTable().GetHouse(house).HasBranchInRegion(region) : 0;
}

// Both ids are checked before the force is looked up, so an unaffiliated protagonist or a force
// out of range gives 0.
int DoesForceTradeWithProtagonistHouse(int force) {
    int house = GetProtagonistMerchantHouse();
    if (!bIsForceIdInRange(force) || !bIsValidMerchantHouseIndex(house)) return 0;
    return GetForceByIndex(force).bTradesWithHouse(house);
}

// Applies to a protagonist of class 8 who serves a force; anyone else gets 0. The argument may be
// either a merchant house faction id or a plain house index, and the conversion below brings both
// to the index that bTradesWithHouse is given elsewhere.
int IsHouseInProtagonistForceSlots(int house) {
    int force = GetProtagonistLordForce();
    if (GetProtagonist().GetClass() != 8 || !bIsForceIdInRange(force)) return 0;
    int index = bIsMerchantHouseFactionId(house) ? FactionIdToMerchantHouseIndex(house) : house;
    return GetForceByIndex(force).bTradesWithHouse(index);
}

// -------------------------------------------------------------------- money

int GetProtagonistGold() { return static_cast<int>(State().gold); }

namespace {

// The purse changed: the status panel shows the new sum, and whoever watches
// the run (the headless run log, the debug log) reads it.
void ShowGold() {
    RedrawStatusPanel();
    plat::LogGameEvent("gold " + std::to_string(GetProtagonistGold()));
}

}  // namespace

// Clamps to 0..PROTAGONIST_GOLD_CAP and books the change that really took place, not the one asked
// for. Going from 1000 to 1255 books 255 / 10 = 25 tens; asking for -50 with 300 in the purse sets
// 0 and books -30.
void SetProtagonistGold(int n) {
    int before = GetProtagonistGold();
    State().gold = static_cast<uint32_t>(std::clamp(n, 0, static_cast<int>(PROTAGONIST_GOLD_CAP)));
    ShowGold();
    BookJobMoney((GetProtagonistGold() - before) / 10);
}

void ReceiveGold(int n) {
    if (n <= 0) return;
    // The sum is formed in 64 bits so that it cannot wrap before it is compared with the cap.
    uint64_t sum = static_cast<uint64_t>(State().gold) + static_cast<uint64_t>(n);
    // What the purse cannot hold goes to the deposit, rounded down to tens: 25 over the cap puts
    // 20 there and the last 5 are lost. The inner limit keeps the excess small enough for the cast
    // to int.
    if (sum > PROTAGONIST_GOLD_CAP)
        AddToProtagonistDeposit(
            static_cast<int>(std::min<uint64_t>(sum - PROTAGONIST_GOLD_CAP, PROTAGONIST_DEPOSIT_CAP)));
    State().gold = static_cast<uint32_t>(std::min<uint64_t>(sum, PROTAGONIST_GOLD_CAP));
    ShowGold();
    // The whole income is booked, including any part that went to the deposit.
    BookJobMoney(n / 10);
}

void PayGold(int n) {
    // Zero and negative sums are ignored, so a negative payment cannot turn into income through
    // the unsigned cast below.
    if (n <= 0) return;
    State().gold = SubSaturate(State().gold, static_cast<uint32_t>(n));
    ShowGold();
    BookJobMoney(-(n / 10));
}

// The sum is first rounded down to tens, so the odd units are not charged. With n = 57 and 30 on
// deposit, take is 50: 30 comes from the deposit and 20 from the purse. The deposit part does not
// pass through PayGold, so just the 20 reaches the job's book.
void PayFromDepositFirst(int n) {
    int take = RoundedTens(n);
    int fromDeposit = std::min(take, GetProtagonistDeposit());
    TakeFromProtagonistDeposit(fromDeposit);
    if (take > fromDeposit) PayGold(take - fromDeposit);
}

int GetProtagonistDeposit() { return static_cast<int>(State().deposit); }

// Clamps to the range but does not round to tens, unlike the functions that add to or take from
// the deposit. It also neither redraws the panel nor books anything for the job.
void SetProtagonistDeposit(int n) {
    State().deposit = static_cast<uint32_t>(std::clamp(n, 0, static_cast<int>(PROTAGONIST_DEPOSIT_CAP)));
}

void AddToProtagonistDeposit(int n) {
    // A negative n is turned into 0 by RoundedTens, so this cannot be used to withdraw.
    State().deposit = AddCapped(State().deposit, static_cast<uint32_t>(RoundedTens(n)), PROTAGONIST_DEPOSIT_CAP);
}

void TakeFromProtagonistDeposit(int n) {
    State().deposit = SubSaturate(State().deposit, static_cast<uint32_t>(RoundedTens(n)));
}

int GetProtagonistWealth() { return GetProtagonistGold() + GetProtagonistDeposit(); }

// ---------------------------------------- health, merit, abilities, counters

void SetProtagonistHealth(int n) {
    GetProtagonistTable().SetHealth(n);
    RedrawStatusPanel();
}

void AddProtagonistHealth(int n) {
    GetProtagonistTable().nAddHealth(n);
    RedrawStatusPanel();
}

void ReduceProtagonistHealth(int n) {
    GetProtagonistTable().nSubHealth(n);
    RedrawStatusPanel();
}

// Moves health by d within 0..100, counting step by step on the status panel while it is visible.
// Each step waits, so a change of 30 holds the caller for 29 waits; with the panel hidden the new
// value is set at once.
void ChangeProtagonistHealth(int d) {
    // Limiting d first keeps the addition below from overflowing on an extreme argument; a change
    // beyond 100 either way could have no further effect.
    d = std::clamp(d, -100, 100);
    int health = GetProtagonistTable().GetHealth();
    int target = std::clamp(health + d, 0, 100);
    if (target == health) return;
    if (IsStatusPanelVisible()) {
        int step = target > health ? 1 : -1;
        // Shows the values between the old and the new one and stops short of the target, which
        // the call after the block sets. From 50 with d = -3 the loop shows 49 and 48, and 47
        // follows.
        for (int h = health + step; h != target; h += step) {
            GetProtagonistTable().SetHealth(h);
            RedrawStatusPanel();
            WaitTenths(1);
        }
    }
    SetProtagonistHealth(target);
}

// Text argument 0 must already hold the name of what changed, as a string set by the caller; this
// adds the person and the amount. The amount is passed without its sign because the choice between
// text 3 for a gain and 4 for a loss tells the direction.
void AnnounceProtagonistChange(int sound, int d) {
    if (d == 0) return;
    WorldSound(sound);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 2);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(d > 0 ? d : -d), 0);
    WorldText(d > 0 ? 3 : 4);
}

void ChangeProtagonistMerit(int d, int closeTalk) {
    COfficer& me = GetProtagonist();
    int before = me.GetOwnMerit();
    if (d >= 0) me.nAddOwnMerit(d);
    else me.SubOwnMerit(-d);
    // The value is read back, so the announcement states the real change and stays away when a
    // limit in the record swallowed it.
    int change = me.GetOwnMerit() - before;
    if (change != 0) {
        // The gain and loss texts name what changed.
        g_MessageText.SetStringArg(Big5C("功勳值"), 0);
        AnnounceProtagonistChange(change > 0 ? 121 : 122, change);
    }
    // The talk window is ended on request even if the merit did not move, so a caller can rely on
    // it being closed.
    if (closeTalk) g_MessageWindow.End();
}

void ChangeProtagonistAbility(int i, int d, int closeTalk) {
    // There are five abilities, 0 to 4; any other index returns before closeTalk is looked at, so
    // the talk window stays as it was.
    if (i < 0 || i > 4) return;
    COfficer& me = GetProtagonist();
    int before = me.GetBaseAbility(i);
    // Gains stop at 100 and losses at 1, so an ability never falls to 0 here. With 95 and d = 10
    // the new value is 100, and the gain announced is 5.
    int after = d >= 0 ? std::min(before + d, 100) : std::max(before + d, 1);
    me.SetBaseAbility(i, after);
    int change = me.GetBaseAbility(i) - before;
    if (change != 0) {
        g_MessageText.SetStringArg(GetAbilityName(i), 0);
        AnnounceProtagonistChange(change > 0 ? 140 : 141, change);
    }
    if (closeTalk) g_MessageWindow.End();
}

int GetProtagonistSkillExperience(int i) { return GetProtagonistTable().GetSkillExperience(i); }
int AddProtagonistSkillExperience(int i, int n, int allowTop) {
    return GetProtagonistTable().GainSkillExperience(i, n, allowTop);
}
void NoteProtagonistSkillWork(int i) { GetProtagonistTable().RecordTrainingStep(i); }

uint32_t GetProtagonistCounter(int i) { return GetProtagonistTable().GetCounter(i); }
void SetProtagonistCounter(int i, uint32_t v) { GetProtagonistTable().SetCounter(i, v); }
void ReduceProtagonistCounter(int i, uint32_t n) { GetProtagonistTable().nSubCounter(i, n); }

void AddProtagonistCounter(int i, uint32_t n) {
    // The counter is raised for any index, but just counters 0 and 1 lead on to titles.
    uint32_t v = GetProtagonistTable().nAddCounter(i, n);
    if (i != 0 && i != 1) return;
    // The merit marks 25, 50, 100 and 200 grant one title each, the lowest
    // that he does not hold yet, one per call.
    int marks = 0;
    for (uint32_t mark : {25u, 50u, 100u, 200u}) marks += v >= mark;
    // Title numbers run downwards as the marks rise: counter 0 covers titles 39 to 36 and counter
    // 1 covers 35 to 32. With counter 0 at 60 two marks are passed, so title 39 is granted if
    // missing, as entry 839, otherwise title 38.
    int first = i == 0 ? 39 : 35;
    COfficer& me = GetProtagonist();
    for (int k = 0; k < marks; ++k)
        if (!me.HoldsTitle(first - k)) {
            GrantCatalogueEntry(800 + first - k, 1);
            // Stops after one grant. If a large gain passes several marks together, the remaining
            // titles come with later calls, since the marks are counted afresh each time.
            return;
        }
}

// Needs both the count in counter 6 and the level in skill 6 for each title. Unlike
// AddProtagonistCounter it does not stop after one: 30 battles at level 4 grant 827, 826 and 825
// in a single call, if he lacks them.
void GrantSkillSixTitles() {
    COfficer& me = GetProtagonist();
    uint32_t battles = GetProtagonistCounter(6);
    static const struct {
        uint32_t battles;
        int level;
        int entry;
    } kMarks[] = {{5, 2, 827}, {10, 3, 826}, {25, 4, 825}, {50, 5, 824}};
    for (const auto& m : kMarks)
        if (battles >= m.battles && me.GetSkillLevel(6) >= m.level && !me.HoldsTitle(m.entry - 800))
            GrantCatalogueEntry(m.entry, 1);
}

void ClearProtagonistServiceState() {
    CProtagonist& p = GetProtagonistTable();
    p.SetRivalPerson(PERSON_NONE);
    for (int flag : {3, 0, 1}) p.SetStoryFlag(flag, 0);
    GetWorld().CWorldHeader::SetCouncilCountdown(COUNTDOWN_OFF);
}

// ------------------------------------------------------------ band modes

int AnyMountainBandActive() {
    for (int i = 0; i < BAND_COUNT; ++i)
        if (GetMountainBandTable().GetBand(i).GetStateMode() != 0) return 1;
    return 0;
}

int IsMountainBandInMode2(int i) {
    return bIsValidBandIndex(i) && GetMountainBandTable().GetBand(i).GetStateMode() == 2 ? 1 : 0;
}

int IsMountainBandActiveForProtagonist() {
    const int faction = GetProtagonistFactionId();
    if (bIsMountainBandFactionId(faction)) return 1;
    return AnyMountainBandActive();
}

// Gathers the eligible bands first and then draws one index, which gives each the same footing in
// the draw. The test of count keeps Rand from being asked for a number out of none; the value
// returned then lies outside the valid bands, so callers must check before using it.
int PickRandomMountainBandInMode2() {
    const int faction = GetProtagonistFactionId();
    const bool servesForce = bIsForceFactionId(faction);
    int bands[BAND_COUNT];
    int count = 0;
    for (int i = 0; i < BAND_COUNT; ++i) {
        CMountainBand& band = GetMountainBandTable().GetBand(i);
        if (!band.IsActive() || band.GetStateMode() != 2) continue;
        // Applies when he serves a force: a band whose relation status towards that force is 3 is
        // passed over.
        if (servesForce && band.GetRelationStatus(faction) == 3) continue;
        bands[count++] = i;
    }
    return count ? bands[Rand(static_cast<uint16_t>(count))] : BAND_COUNT + 1;
}

// ---------------------------------------------------------- equipment, goods

int IsProtagonistEquippedWeapon(int id) {
    return bIsValidItemId(id) && id == GetProtagonistTable().GetEquippedWeapon() ? 1 : 0;
}
int IsProtagonistEquippedArmour(int id) {
    return bIsValidItemId(id) && id == GetProtagonistTable().GetEquippedArmour() ? 1 : 0;
}

// A good counts as full from 600 units, and a single one below that is enough for 0.
int AreAllGoodsFull() {
    for (uint16_t n : State().goods)
        if (n < 600) return 0;
    return 1;
}

// The comparison is strict, so carrying exactly the limit does not count as below it and
// DropGoodsToWeightLimit will still drop something.
int IsProtagonistBelowWeightLimit() {
    const CProtagonist& p = GetProtagonistTable();
    return p.nGetCarriedWeight() < p.nGetMaxCarriedWeight() ? 1 : 0;
}

// Returns 1 whenever he started at or above the limit and 0 without touching the goods otherwise.
// The weight is measured again before each unit is dropped, so no more goes than is needed.
int DropGoodsToWeightLimit() {
    CProtagonist& p = GetProtagonistTable();
    if (IsProtagonistBelowWeightLimit()) return 0;
    // Provisions and the like that a traveller keeps to the last.
    static constexpr int kKept[6] = {73, 69, 66, 64, 93, 95};
    std::vector<uint32_t> order;
    for (int i = 0; i < GOODS_COUNT; ++i)
        if (p.GetGoodsCount(i) > 0 && std::find(std::begin(kKept), std::end(kKept), i) == std::end(kKept))
            order.push_back(static_cast<uint32_t>(i));
    // The heaviest go first.
    SortGoodsIds(0, order.data(), static_cast<int>(order.size()), 1, FIRST_TOWN);
    // Appended after the sort so that these six keep the order of the array: 73 is dropped first
    // among them and 95 last. They are added without looking at their counts, as the loop below
    // skips a good he has none of.
    order.insert(order.end(), std::begin(kKept), std::end(kKept));
    for (uint32_t u : order) {
        int goods = static_cast<int>(u);
        while (p.GetGoodsCount(goods) > 0 && !IsProtagonistBelowWeightLimit()) p.SubGoodsCount(goods, 1);
    }
    return 1;
}

// --------------------------------------------------- catalogue, titles, marks

int GetCatalogueCategory(int x) {
    if (x < 0) return -1;
    if (x < 800) return 0;
    if (x < 863) return 1;
    if (x < 933) return 2;
    if (x < 1003) return 3;
    if (x < 1064) return 4;
    if (x < CATALOGUE_COUNT) return 5;
    return -1;
}

// Category 0, the persons, is answered from the system file's seen marks; the other categories are
// answered from the protagonist's own records. An id outside the catalogue is owned by nobody.
int ProtagonistOwnsCatalogueEntry(int x) {
    COfficer& me = GetProtagonist();
    switch (GetCatalogueCategory(x)) {
    case 0: return g_SystemFile.bIsPersonSeen(x);
    case 1: return me.HoldsTitle(x - 800);
    case 2: return GetProtagonistTable().IsFlag70Set(x - 863);
    case 3: return me.KnowsTechnique(x - 933);
    case 4: return me.HasTactic(x - 1003);
    case 5: return GetProtagonistTable().IsFlag54Set(x - 1064);
    default: return 0;
    }
}

void SetProtagonistCatalogueBit(int category, int x, int on) {
    // The caller's category must agree with the id, otherwise an offset would be taken from the
    // wrong base. Category 0 passes this test but matches no case below, so persons cannot be
    // marked through here.
    if (GetCatalogueCategory(x) != category) return;
    COfficer& me = GetProtagonist();
    switch (category) {
    case 1: me.SetHoldsTitle(x - 800, on); break;
    case 2: GetProtagonistTable().SetFlag70(x - 863, on); break;
    case 3: me.SetKnowsTechnique(x - 933, on); break;
    case 4: me.SetTactic(x - 1003, on); break;
    case 5: GetProtagonistTable().SetFlag54(x - 1064, on); break;
    default: break;
    }
}

void ShowCatalogueAcquiredWindow(int x) {
    CPortraitWindow card;
    card.ShowPortraitCentred(x);
    // The text stands below the card; a click closes both.
    const CPoint below{-1, 488};
    WorldText(x == 1117 ? 4055 : 1, &below);
    CUpdateScope batch;
    card.Reset();
}

// The card stands in the middle of the screen while the talk window speaks of it.
int ShowOwnedCatalogueCard(int x) {
    if (!ProtagonistOwnsCatalogueEntry(x)) return 0;
    CPortraitWindow card;
    card.ShowPortraitCentred(x);
    WorldSound(121);
    g_MessageText.SetFaceArg(static_cast<uint32_t>(x), 0);
    WorldText(1321);
    CUpdateScope batch;
    card.Reset();
    return 1;
}

// Keeps the order of the list and leaves out what he does not own, so the row has no gaps. The
// card objects stay in the vector until the message has been shown and are then taken down within
// one update scope.
int ShowOwnedCatalogueCards(const int* list, int n, int message) {
    std::vector<int> owned;
    for (int i = 0; i < n; ++i)
        if (ProtagonistOwnsCatalogueEntry(list[i])) owned.push_back(list[i]);
    if (owned.empty()) return 0;
    // Side by side, the row centred on the screen.
    const CSize screen = GetScreenSize();
    const int width = static_cast<int>(CARD_WIDTH);
    int x = (screen.w - width * static_cast<int>(owned.size())) / 2;
    const int y = (screen.h - static_cast<int>(CARD_HEIGHT)) / 2;
    std::vector<std::unique_ptr<CPortraitWindow>> cards;
    for (int entry : owned) {
        auto card = std::make_unique<CPortraitWindow>();
        card->Create(entry, kCentredCardZ, CPoint{x, y}, nullptr, 0, 0);
        card->Attach();
        card->Run();
        cards.push_back(std::move(card));
        x += width;
    }
    WorldSound(121);
    WorldText(message);
    CUpdateScope batch;
    for (auto& card : cards) card->Reset();
    return 1;
}

namespace {

// The item's card: its panel at the card windows' height, above the middle
// of the screen so that the talk window below it leaves it whole.
class CItemCard {
public:
    // The panel appears when the object is made and goes when it leaves its scope, so the callers'
    // inner blocks decide how long it is seen. On a 640 by 480 screen it would stand at x = (640 -
    // 384) / 2 = 128 and y = 80 - 40 = 40. An invalid item id is shown with value 0.
    explicit CItemCard(int item) {
        const CSize screen = GetScreenSize();
        const int x = (screen.w - kItemCardWidth) / 2;
        const int y = std::max(0, (screen.h - kItemCardHeight) / 2 - kAboveTheTalk);
        CUpdateScope batch;
        m_panel.Create(CPoint{x, y}, kCentredCardZ, nullptr);
        m_panel.SetItem(item, bIsValidItemId(item) ? GetItemById(item).GetValue() : 0, 0);
    }
    ~CItemCard() {
        CUpdateScope batch;
        m_panel.Reset();
    }
    CItemCard(const CItemCard&) = delete;
    CItemCard& operator=(const CItemCard&) = delete;

private:
    static constexpr int kAboveTheTalk = 40;
    static constexpr int kItemCardWidth = 384, kItemCardHeight = 320;
    CItemPanel m_panel;
};

}  // namespace

void ShowItemGained(int item) {
    {
        const CItemCard card(item);
        WorldSound(121);
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        WorldText(6);
    }
    // The item is handed over after the block has closed, so the card is gone before the gift
    // takes effect.
    GiveItemToPerson(item, GetProtagonistId(), 1);
}

void ShowCarriedItemGained(int item) {
    {
        const CItemCard card(item);
        WorldSound(121);
        WaitForClick();
    }
    GetProtagonistTable().AddItem(item);
}

// Entries 800 to 847 come in groups of four, highest grade first, and the position in the group
// sets a floor for fame. Entry 826 has (826 - 800) % 4 = 2 and lifts fame to at least 20; the
// fourth of a group lifts nothing. Fame that is already higher stays.
void RaiseFameForTitle(int x) {
    if (x < 800 || x > 847) return;
    static const int kFame[4] = {50, 35, 20, 0};
    int fame = kFame[(x - 800) % 4];
    COfficer& me = GetProtagonist();
    if (fame && me.GetFame() < fame) me.SetFame(fame);
}

int IsNotorietyTitle(int x) { return x == 853 || x == 848 || x == 849 ? 1 : 0; }

namespace {
// Grants a title earned by completing a set. Possession is tested first, which spares the longer
// scan in condition once he has it. It writes the marks itself instead of calling
// GrantCatalogueEntry, so one follow-up title does not start another round of checks.
void GrantFollowUpTitle(int title, bool (*condition)(), int show) {
    COfficer& me = GetProtagonist();
    if (me.HoldsTitle(title) || !condition()) return;
    if (show) {
        WorldSound(123);
        ShowCatalogueAcquiredWindow(800 + title);
    }
    g_SystemFile.SetPersonSeen(800 + title, 1);
    me.SetHoldsTitle(title, 1);
}
}  // namespace

// The order matters: ownership is recorded before the follow-up titles are tested, because their
// conditions must see the new entry, and the face parts are checked after those titles, because
// some of them depend on one. An entry he already owns ends the call with no window. Persons take
// the separate registration path.
void GrantCatalogueEntry(int x, int show) {
    int category = GetCatalogueCategory(x);
    if (category < 0) return;
    if (category == 0) {
        ShowPersonRegistration(x);
        CheckFacePartUnlocks();
        return;
    }
    if (ProtagonistOwnsCatalogueEntry(x)) return;
    if (show) {
        WorldSound(123);
        const int track = GetProtagonistBgmTrack();
        ShowCatalogueAcquiredWindow(x);
        // The window may have changed where he belongs, and so his music.
        if (GetProtagonistBgmTrack() != track) g_GameSound.SwitchBGM(GetProtagonistBgmTrack(), 1, 1000);
    }
    g_SystemFile.SetPersonSeen(x, 1);
    // From here on ProtagonistOwnsCatalogueEntry reports the entry as his, which the set
    // conditions below rely on.
    SetProtagonistCatalogueBit(category, x, 1);
    RaiseFameForTitle(x);
    GrantFollowUpTitle(
        54, [] { return OwnsAllSpecialArts() != 0; }, show);
    // The site entries are exactly category 2, so gaining anything else cannot complete that set
    // and the scan of 70 entries is skipped.
    if (category == 2)
        GrantFollowUpTitle(
            58, [] { return OwnsAllSiteEntries() != 0; }, show);
    GrantFollowUpTitle(
        53, [] { return OwnsTitles848To852() != 0; }, show);
    CheckFacePartUnlocks();
    if (category == 3 && GetTechniqueWeaponClass(x - 933) == 0) CheckBareHandMasteryEnding();
}

int GetTechniqueWeaponClass(int technique) {
    if (technique < 0 || technique >= TECHNIQUE_COUNT) return 0;
    // The class sits in bits 16 to 19 of the record's word: 0x00030000 gives 3. An index out of
    // range returns 0 above, the same answer as the bare hand, so callers should pass a valid
    // technique.
    return static_cast<int>((GetTechniqueRecord(technique).word >> 16) & 15);
}

void CheckBareHandMasteryEnding() {
    COfficer& me = GetProtagonist();
    for (int t : {0, 1, 43, 5})
        if (!me.KnowsTechnique(t)) return;
    // Every bare-hand technique he lacks must be lost with its last master.
    static constexpr int kOthers[] = {2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                      16, 30, 31, 32, 42, 44, 45, 46, 47, 50, 51, 53};
    const int self = GetProtagonistId();
    for (int t : kOthers) {
        if (me.KnowsTechnique(t)) continue;
        // One existing person below FIRST_EVENT_PERSON who knows a technique he lacks is enough to
        // hold the ending back. Techniques he knows himself are skipped, so the search through the
        // persons runs just for the gaps.
        for (int p = 0; p < FIRST_EVENT_PERSON; ++p)
            if (p != self && GetPerson(p).bExists() && GetPerson(p).KnowsTechnique(t)) return;
    }
    g_Shell.RequestEnding(7, self);
}

// Picks one candidate from the fame titles and one from the notoriety titles, the first owned in
// each list, then lets fame and notoriety decide. The fame list holds top grades first and second
// grades after them, so a third or fourth grade title is not shown.
int GetProtagonistDisplayTitle() {
    static const int kFameTitles[] = {800, 804, 808, 812, 816, 820, 828, 840, 844,
                                      801, 805, 809, 813, 817, 821, 829, 841, 845};
    int a = CATALOGUE_NONE, b = CATALOGUE_NONE;
    for (int t : kFameTitles)
        if (ProtagonistOwnsCatalogueEntry(t)) {
            a = t;
            break;
        }
    for (int t : {853, 848, 849})
        if (ProtagonistOwnsCatalogueEntry(t)) {
            b = t;
            break;
        }
    if (a == CATALOGUE_NONE) return b;
    if (b == CATALOGUE_NONE) return a;
    COfficer& me = GetProtagonist();
    int fame = me.GetFame(), notoriety = me.GetNotoriety();
    // Full fame wins over any notoriety; after that notoriety from 81 wins and below 40 loses.
    // Between those limits the larger value decides and a tie goes to notoriety: fame 60 with
    // notoriety 55 shows a, while 60 with 60 shows b.
    if (fame == 100) return a;
    if (notoriety >= 81) return b;
    if (notoriety < 40) return a;
    return notoriety >= fame ? b : a;
}

// His real class has precedence; the calling is consulted when the class is 0. Calling 3, for
// example, is shown as class 39, and a calling outside 0..5 leaves 0.
int GetProtagonistDisplayClass() {
    int cls = GetProtagonist().GetClass();
    if (cls != 0) return cls;
    static const int kCallingClass[6] = {0, 34, 40, 39, 31, 27};
    int calling = GetProtagonistCalling();
    return calling >= 0 && calling < 6 ? kCallingClass[calling] : 0;
}

int GetProtagonistCalling() { return State().calling; }
// Stored in eight bits without a range check, so a value outside 0..255 is cut down.
// GetProtagonistDisplayClass guards its own table lookup for that reason.
void SetProtagonistCalling(int calling) { State().calling = static_cast<uint8_t>(calling); }

int bBandsKnowProtagonist() {
    if (GetProtagonistFactionKind() == FACTION_KIND_MOUNTAIN_BAND) return 1;
    for (int f = FIRST_MOUNTAIN_BAND_FACTION; f < FIRST_WATER_BAND_FACTION; ++f)
        if (GetFactionById(f).GetStateMode() != 0) return 1;
    return 0;
}

// Asks the same question as AnySectHasMasteryScroll, so both give the same answer.
int AnySectHasLicenceScroll() {
    for (int i = 0; i < SECT_COUNT; ++i)
        if (GetMartialSectTable().bHasMasteryScroll(i)) return 1;
    return 0;
}

int GetProtagonistProvince() {
    if (g_Navigator.sceneKind == SCENE_WORLD_MAP) {
        // On the world map the position is used and the current place is not consulted, even if
        // the position turns out to be MAP_POINT_NONE.
        MapPoint point;
        g_Navigator.GetMapPosition(point);
        return point == MAP_POINT_NONE ? PROVINCE_ANY : g_LandMap.GetProvinceAtPoint(point);
    }
    const int place = g_Shell.GetCurrentPlace();
    return bIsValidPlaceId(place) ? GetPlaceById(place).GetProvince() : PROVINCE_ANY;
}

// The set has 4 + 12 * 3 = 40 entries: four arts of their own and three steps for each of twelve
// skills. The first missing one ends the search.
int OwnsAllSpecialArts() {
    for (int i = 0; i < 4; ++i)
        if (!ProtagonistOwnsCatalogueEntry(GetSpecialArtCatalogueId(i))) return 0;
    for (int skill = 0; skill < 12; ++skill)
        for (int step = 0; step < 3; ++step)
            if (!ProtagonistOwnsCatalogueEntry(GetSkillArtCatalogueId(skill, step))) return 0;
    return 1;
}

int OwnsAllSiteEntries() {
    for (int x = 863; x <= 932; ++x)
        if (!ProtagonistOwnsCatalogueEntry(x)) return 0;
    return 1;
}

int OwnsTitles848To852() {
    for (int x = 848; x <= 852; ++x)
        if (!ProtagonistOwnsCatalogueEntry(x)) return 0;
    return 1;
}

// Being met is stored as a mark specific to the person, not as a plain 1, and IsPersonMet demands
// that same mark. A byte holding another value therefore counts as not met. Ids outside the
// historical persons are ignored here and give 0 there.
void MarkPersonMet(int id) {
    if (id >= 0 && id < HISTORICAL_PERSON_COUNT) g_SystemFile.SetPersonMarkByte(id, GetPersonMark(id));
}
void ClearPersonMet(int id) {
    if (id >= 0 && id < HISTORICAL_PERSON_COUNT) g_SystemFile.SetPersonMarkByte(id, 0);
}
int IsPersonMet(int id) {
    return id >= 0 && id < HISTORICAL_PERSON_COUNT && g_SystemFile.GetPersonMarkByte(id) == GetPersonMark(id) ? 1 : 0;
}

namespace {

bool AnySeen(std::initializer_list<int> persons) {
    for (int p : persons)
        if (g_SystemFile.bIsPersonSeen(p)) return true;
    return false;
}

// One row of the unlock table: which face state or states to set, when, and the two names that the
// notice uses.
struct FacePartUnlock {
    // Index of the part's state in the system file; a state of 0 means still locked.
    int state;
    int alsoState;  // -1 none
    bool (*condition)();
    // Category and name are kept as source text and converted by Big5C when the notice is shown.
    const char* category;
    const char* name;
};

bool HoldsTitle(int t) { return GetProtagonist().HoldsTitle(t) != 0; }

// Rows are independent of each other, so those with the same condition open together: person 236
// brings both 19 and 20, each with its own notice. Row 7 opens two states with a single notice.
// The flag numbers are offsets within category 5, so flag 41 is catalogue entry 1064 + 41 = 1105.
const FacePartUnlock kFacePartUnlocks[] = {
    {0, -1, [] { return HoldsTitle(58); }, "頭部", "三度笠"},
    {1, -1,
     [] {
         return AnySeen({54,  79,  82,  179, 180, 189, 210, 249, 399, 400, 401, 433, 445,
                         493, 494, 496, 631, 633, 645, 646, 647, 648, 658, 698, 743});
     },
     "頭部", "坊主頭"},
    {2, -1, [] { return HoldsTitle(48) || HoldsTitle(49) || HoldsTitle(50) || HoldsTitle(51) || HoldsTitle(52); },
     "頭部", "般若面"},
    {3, -1, [] { return AnySeen({73}); }, "頭部", "大百"},
    {4, -1, [] { return GetProtagonistTable().IsFlag54Set(41) != 0; }, "服裝", "十字架"},
    {5, -1, [] { return GetProtagonistTable().IsFlag54Set(40) != 0; }, "服裝", "南蠻服"},
    {6, -1, [] { return HoldsTitle(55); }, "服裝", "露肩姐"},
    {7, 8, [] { return AnySeen({790}); }, "服裝", "斗蓬"},
    {9, -1, [] { return AnySeen({86}); }, "服裝", "公家"},
    {10, -1, [] { return AnySeen({719}); }, "裝飾壹", "算盤"},
    {11, -1,
     [] {
         return AnySeen({284, 383, 739});
     },
     "裝飾壹", "金槌"},
    {12, -1,
     [] {
         return AnySeen({426, 490, 107});
     },
     "裝飾壹", "樂器"},
    {13, -1, [] { return AnySeen({449}); }, "裝飾壹", "軍配"},
    {14, -1, [] { return AnySeen({700}); }, "裝飾壹", "棍棒"},
    {15, -1, [] { return HoldsTitle(55); }, "服裝", "骰子"},
    {16, -1, [] { return AnySeen({547}); }, "裝飾壹", "貓"},
    {17, -1,
     [] {
         return AnySeen({364, 365});
     },
     "裝飾壹", "猴"},
    {18, -1, [] { return AnySeen({466}); }, "裝飾貳", "眼罩"},
    {19, -1, [] { return AnySeen({236}); }, "裝飾貳", "竹"},
    {20, -1, [] { return AnySeen({236}); }, "裝飾貳", "煙管"},
};

}  // namespace

void CheckFacePartUnlocks() {
    for (const FacePartUnlock& u : kFacePartUnlocks) {
        // A part already unlocked is skipped before its condition is tried, so calling this
        // repeatedly does not repeat a notice.
        if (g_SystemFile.GetFaceState(u.state) != 0 || !u.condition()) continue;
        // A player who has met enough persons is told of every new face part;
        // before that the part is simply there when he first looks.
        int value = g_SystemFile.bGetMilestone(0) ? 1 : 2;
        g_SystemFile.SetFaceState(u.state, value);
        if (u.alsoState >= 0) g_SystemFile.SetFaceState(u.alsoState, value);
        if (value == 1) {
            g_MessageText.SetStringArg(Big5C(u.category), 0);
            g_MessageText.SetStringArg(Big5C(u.name), 1);
            WorldNotice(10758);
        }
    }
}

int SaveSettingsToSystemFile() {
    g_SystemFile.CopySettingsFromShell();
    return g_SystemFile.bSave();
}

// When loading fails the shell's settings are left as they are and 0 is returned.
int LoadSettingsFromSystemFile() {
    if (!g_SystemFile.bLoad()) return 0;
    g_SystemFile.CopySettingsToShell();
    return 1;
}

// ------------------------------------------------------------------ school

int IsSameSchoolAsProtagonist(int person) {
    if (!bIsOfficerId(person)) return 0;
    int school = GetProtagonist().GetSchool();
    // Having no school is not a shared school: a protagonist without one has no fellows. He
    // himself does pass this test, which is why IsFellowOfProtagonistSchool excludes his id.
    return school < SECT_NONE && GetOfficerById(person).GetSchool() == school ? 1 : 0;
}

namespace {
// Serves as a score for the person query: 1 keeps the person and 0 drops him.
uint32_t IsFellowOfProtagonistSchool(CPerson& p) {
    return p.GetId() != GetProtagonistId() && IsSameSchoolAsProtagonist(p.GetId()) ? 1 : 0;
}
}  // namespace

namespace {
// The persons of class 33 at his home the score keeps, as the person query
// keeps them: the dead, the missing and those yet to come out teach nobody.
std::vector<int> ClassThirtyThreeAtHome(PersonScore score) {
    const int home = GetProtagonist().GetHomePlaceId();
    if (!bIsValidPlaceId(home)) return {};
    // The query writes ids into this buffer and returns how many it found; the entries beyond that
    // number are cut off in the returned list. Without a valid home place the list is empty and no
    // query is made.
    std::vector<uint32_t> ids(STATUS_PERSON_COUNT);
    const int n = QueryPersons(ids, QP_ONLY_CLASS33, score, FACTION_NONE, home);
    return std::vector<int>(ids.begin(), ids.begin() + n);
}
}  // namespace

std::vector<int> HallTeachersAtHome() { return ClassThirtyThreeAtHome(IsFellowOfProtagonistSchool); }
std::vector<int> HallResidentsAtHome() { return ClassThirtyThreeAtHome(nullptr); }

// With 350 disciples and two teachers the standing is 350 - 200 = 150; with 100 and three it is
// -200. Each call runs the person query again, so it is worth keeping the result when it is needed
// more than once.
int GetProtagonistHallStanding() {
    long standing = static_cast<long>(GetProtagonistTable().nGetDisciples()) -
                    100L * static_cast<long>(HallTeachersAtHome().size());
    return static_cast<int>(std::clamp(standing, -1000000L, 1000000L));
}

// Goes by the master id recorded for each sect, not by the school in his own record.
int IsProtagonistSectLeader() {
    int me = GetProtagonistId();
    for (int sect = 0; sect < SECT_COUNT; ++sect)
        if (GetMartialSectTable().GetMasterId(sect) == me) return 1;
    return 0;
}

// Answers for a certified officer according to whether his school holds its mastery scroll; the
// sect's recorded master id plays no part in the test.
int IsSectMasterOfCertifiedSect(int person) {
    if (!bIsOfficerId(person) || !GetOfficerById(person).IsCertified()) return 0;
    int sect = GetOfficerById(person).GetSchool();
    return SectHasMasteryScroll(sect);
}

int SectHasMasteryScroll(int sect) { return GetMartialSectTable().bHasMasteryScroll(sect); }

int AnySectHasMasteryScroll() {
    for (int sect = 0; sect < SECT_COUNT; ++sect)
        if (SectHasMasteryScroll(sect)) return 1;
    return 0;
}

int CountProtagonistTechniques() {
    int n = 0;
    // Adds up the answers themselves, which gives a count as long as KnowsTechnique returns 0 or
    // 1.
    for (int t = 0; t < TECHNIQUE_COUNT; ++t) n += GetProtagonist().KnowsTechnique(t);
    return n;
}

// -------------------------------------------------------------- formatting

std::string FormatMoneyText(int v) {
    if (v < 10) return "      ";
    char buf[64];
    SPrintf(buf, "%4d", v / 10);
    std::string text = std::string(buf) + Big5("貫");
    if (v % 10 == 0) text += "  0";
    else {
        SPrintf(buf, "%d00", v % 10);
        text += buf;
    }
    return text + Big5("文");
}
