// The protagonist state, table 1 of the world: everything that only the
// player's person has (money and deposit, his current piece of work, goods
// and carried items, skill experience and counters, his house, agents and
// hall), its per-step health and its daily, monthly and yearly parts.
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class COfficer;

#pragma pack(push, 1)
struct ProtagonistRecord {
    uint32_t gold;       // 0..1,000,000
    uint32_t deposit;    // 0..9,999,999
    uint8_t workKind;    // 19 none
    uint8_t workClient;  // force index, 71 none
    uint16_t workPlace;  // 275 none
    uint16_t workBudget;
    uint16_t workTarget;
    uint16_t workGoal;
    uint16_t workReward;
    uint16_t workResult;
    uint8_t workDaysLeft;
    uint8_t byte23;
    int32_t jobBalance;  // -100,000..100,000
    // The skill-work tracker: the last skill worked at and how many times
    // the skill changed; orders show both in their report (the job
    // counters) and the report clears them.
    uint8_t lastTrainedSkill;
    uint8_t trainingCount;
    uint8_t health;              // 1..100, at most 80 while ill
    uint8_t palaceContestStage;  // 2 lost, 3 won; 2..4 close the contest
    uint16_t rival;
    uint16_t jobPerson;
    uint16_t weapon;
    uint16_t armour;
    char familyName[9];
    char givenName[9];
    uint16_t goods[100];  // at most 600 each
    uint8_t skillExperience[16];
    uint8_t bytes274[2];
    uint32_t counters[19];
    uint8_t houseName[18];
    uint8_t waterBandName[18];
    uint8_t mountainBandName[22];
    uint8_t sectName[22];
    uint16_t companions[2];
    uint16_t faceSlots[4];
    uint16_t meditationExperience;
    uint16_t hallIncome;
    uint8_t sites[9];       // flags A: catalogue 863 + i
    uint8_t secretArts[7];  // flags B: catalogue 1064 + i
    uint8_t weaponWins[6];
    uint16_t items[100];  // 600 empty
    char workText[14];
    uint8_t byte684;
    uint8_t goodsSeen[13];  // scenario chunk 23
    uint16_t agentPersons[4];
    uint16_t agentValues[4];
    uint16_t projectPlaces[3];
    uint16_t projectAmounts[3];
    uint16_t projectValues[3];
    uint16_t investedAmount;
    uint16_t memberKeys[5];  // 65535 empty
    uint16_t members[5];
    uint8_t agentJobs[4];
    uint8_t projectFactions[3];
    uint8_t projectKinds[3];
    uint8_t ownFaction;  // 121 none
    uint8_t houseDaysLeft;
    uint8_t houseFlags;
    uint8_t bytes767[3];
    uint16_t craftExperience[4];
    uint8_t factionSlots[15];  // 121 empty
    uint8_t byte793;
    uint16_t personListA[15];
    uint16_t personListB[15];
    uint16_t values[2];
    uint16_t disciples;
    uint16_t storyFlags;
    uint16_t statusWord;  // PROTAGONIST_*
    uint16_t carrierPerson;
    uint16_t voyageDestination;  // 275 none
    uint8_t monthlyValues[2];    // at most 250
    uint8_t counterBytes[11];
    uint8_t hallSize;  // 0..30
    uint8_t instructorMonths;
    uint8_t instructedFaction;
    uint8_t calling;  // 0..5
    uint8_t byte885;
    uint8_t hiredBand;    // 121 none
    uint8_t yearState;    // 0..4
    uint8_t reserved[3];  // 205 after a reset
    uint8_t byte891;
};
#pragma pack(pop)
static_assert(sizeof(ProtagonistRecord) == 892);

// A commission offered in a town (three kept by its market and three by its
// tavern): kind (19 an empty slot), a byte the market and tavern leave
// unused, the target, the count, a word of the offer's kind (the market's
// budget, the tavern's days allowed) and the reward in gold.
#pragma pack(push, 1)
struct JobOfferRecord {
    uint8_t kind;
    uint8_t reserved;
    uint16_t target;
    uint16_t count;
    uint16_t value;
    uint16_t reward;
};
#pragma pack(pop)
static_assert(sizeof(JobOfferRecord) == 10);
static_assert(offsetof(ProtagonistRecord, lastTrainedSkill) == 28);
static_assert(offsetof(ProtagonistRecord, trainingCount) == 29);
static_assert(offsetof(ProtagonistRecord, goodsSeen) == 685);
static_assert(offsetof(ProtagonistRecord, statusWord) == 862);
static_assert(offsetof(ProtagonistRecord, reserved) == 888);

constexpr size_t PROTAGONIST_RECORD_SIZE = sizeof(ProtagonistRecord);
constexpr size_t PROTAGONIST_GOODS_SEEN_OFFSET = offsetof(ProtagonistRecord, goodsSeen);
constexpr size_t PROTAGONIST_GOODS_SEEN_SIZE = 13;  // scenario chunk 23
constexpr size_t PROTAGONIST_RESERVED_OFFSET = offsetof(ProtagonistRecord, reserved);

constexpr uint16_t PROTAGONIST_WORK_STATUS_MASK = 0x0003;
constexpr uint16_t PROTAGONIST_ESCORT_KIND_MASK = 0x001C;
constexpr uint16_t PROTAGONIST_KINSHIP_MASK = 0x0060;
constexpr uint16_t PROTAGONIST_BATTLE_FORBIDDEN = 0x0080;
constexpr uint32_t PROTAGONIST_GOLD_CAP = 1000000;
constexpr uint32_t PROTAGONIST_DEPOSIT_CAP = 9999999;
constexpr int PROTAGONIST_COUNTER_COUNT = 19;
constexpr int PROTAGONIST_ITEM_SLOTS = 100;

class CProtagonist : public CGameTable, public CGameRecord {
public:
    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 1; }
    void DailyUpdate() override;
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({&m_state, sizeof m_state}); }

    int GetObjectKind() const override { return OBJECT_PROTAGONIST; }
    int nGetIndex() const override { return 0; }

    uint8_t* Record() { return reinterpret_cast<uint8_t*>(&m_state); }
    ProtagonistRecord& State() { return m_state; }
    const ProtagonistRecord& State() const { return m_state; }

    // The per-step health update of each quarter day.
    void StepHealth();

    // ------------------------------------------------------------ health
    int GetHealth() const { return m_state.health; }
    void SetHealth(int n);
    int nAddHealth(int n);
    int nSubHealth(int n);

    // --------------------------------------------------- persons and names
    int GetRivalPerson() const { return m_state.rival; }
    void SetRivalPerson(int id);
    int GetJobPerson() const { return m_state.jobPerson; }
    void SetJobPerson(int id);
    int GetEquippedWeapon() const { return m_state.weapon; }
    int GetPalaceContestStage() const { return m_state.palaceContestStage; }
    void SetPalaceContestStage(int stage) { m_state.palaceContestStage = static_cast<uint8_t>(stage); }
    int GetEquippedArmour() const { return m_state.armour; }
    void SetEquippedWeapon(int id);
    void SetEquippedArmour(int id);
    std::string GetFullName() const;
    void SetStoryFlag(int i, int on);
    int IsStoryFlagSet(int i) const;

    // -------------------------------------------------------------- goods
    void SetGoodsSeen(int i, int on);
    int IsGoodsSeen(int i) const;
    int GetGoodsCount(int i) const;
    void SetGoodsCount(int i, int n);
    void AddGoodsCount(int i, int n);
    void SubGoodsCount(int i, int n);
    void ClearGoods();
    void HalveGoods();
    void ReduceGoodsPercent(int p);
    int nGetMaxCarriedWeight() const;
    // Count × weight byte × 10 over the 100 goods.
    int nGetCarriedWeight() const;

    // ----------------------------------------------------------- counters
    uint32_t GetCounter(int i) const;
    void SetCounter(int i, uint32_t v);
    uint32_t nAddCounter(int i, uint32_t n);
    uint32_t nSubCounter(int i, uint32_t n);
    int GetWeaponWins(int i) const;
    void SetWeaponWins(int i, int n);
    int nAddWeaponWins(int i, int n);
    // The two counts of the current job, shown in its report and cleared
    // after it: the skill-work tracker's skill byte (0) and count (1).
    int GetJobCounter(int i) const { return i == 0 ? m_state.lastTrainedSkill : i == 1 ? m_state.trainingCount : 0; }
    void SetJobCounter(int i, int n) {
        const uint8_t v = static_cast<uint8_t>(n < 0 ? 0 : n > 255 ? 255 : n);
        if (i == 0) m_state.lastTrainedSkill = v;
        else if (i == 1) m_state.trainingCount = v;
    }
    void ClearJobCounters() {
        SetJobCounter(0, 0);
        SetJobCounter(1, 0);
    }
    int GetEncounterCounter(int i) const;
    void SetEncounterCounter(int i, int n);
    int nSubEncounterCounter(int i, int n);
    int nAddEncounterCounter(int i, int n);

    // ------------------------------------------------------------- skills
    int GetSkillExperience(int i) const;
    int GainSkillExperience(int i, int n, int allowTop);
    void RecordTrainingStep(int i);

    // -------------------------------------------------- items, companions
    int GetItem(int i) const;
    int nCountItems() const;
    int AddItem(int id);
    int RemoveItem(int id);
    int GetCompanion(int i) const;
    // The companion who sails with him (PERSON_NONE or no person: nobody).
    int GetSeaCompanion() const { return GetCompanion(0); }
    void SetCompanion(int i, int id);
    void ClearCompanions();
    int IsCompanion(int id) const;
    int nCountCompanions() const;

    // --------------------------------------------------------------- hall
    int nAddHallSize(int n);
    int GetHallGrade() const;
    int GetMaxDisciples() const;
    void SetDisciples(int n);
    int nAddDisciples(int n);
    int nSubDisciples(int n);
    int nGetDisciples() const { return m_state.disciples; }
    int nSubHallIncome(int n);
    void SetMeditationExperience(int n) { m_state.meditationExperience = static_cast<uint16_t>(n); }
    int GetMeditationExperience() const { return m_state.meditationExperience; }
    // The map's gathering counters: herbs and iron sand (at most 600 each),
    // the gather count (the iron-making experience, at most 1000) and the
    // meditation experience (at most 60,000); each answers the new value.
    int GetHerbs() const { return m_state.values[1]; }
    int GetIronSand() const { return m_state.values[0]; }
    int AddHerbs(int n);
    int AddIronSand(int n);
    int SubIronSand(int n);
    int AddGatherCount(int n);
    // The other three crafts' experience + n, at most 1000; the new value.
    int AddGunpowderExperience(int n);
    int AddBladeCraftExperience(int n);
    int AddCrossbowCraftExperience(int n);
    int AddMeditationExperience(int n);

    // --------------------------------------------------- catalogue flags
    void SetFlag70(int i, int on);
    int IsFlag70Set(int i) const;
    void SetFlag54(int i, int on);
    int IsFlag54Set(int i) const;

    // --------------------------------------------- trading slots and lists
    void SetFactionSlot(int i, int force);
    int GetFactionSlotId(int i) const;
    int GetFactionSlotRaw(int i) const;
    int nFindOrAddFactionSlot(int force);
    int nFindFactionSlot(int id) const;
    int GetPersonListA(int i) const;
    void SetPersonListA(int i, int v);
    int GetValueWord(int i) const { return i >= 0 && i < 2 ? m_state.values[i] : 0; }
    // The gathered iron sand (0) and herbs (1), at most 600.
    void SetValueWord(int i, int n) {
        if (i >= 0 && i < 2) m_state.values[i] = static_cast<uint16_t>(n < 0 ? 0 : n > 600 ? 600 : n);
    }
    int GetCarrierPerson() const { return m_state.carrierPerson; }
    void SetCarrierPerson(int id) { m_state.carrierPerson = static_cast<uint16_t>(id); }
    int GetVoyageDestination() const { return m_state.voyageDestination; }
    void SetVoyageDestination(int place) { m_state.voyageDestination = static_cast<uint16_t>(place); }
    int GetMonthlyValue(int i) const { return i >= 0 && i < 2 ? m_state.monthlyValues[i] : 0; }
    void SetMonthlyValue(int i, int n);
    int nAddMonthlyValue(int i, int n);
    int nSubMonthlyValue(int i, int n);
    int GetHiredBand() const { return m_state.hiredBand; }
    void SetHiredBand(int id) { m_state.hiredBand = static_cast<uint8_t>(id); }
    int GetYearState() const { return m_state.yearState; }
    void SetYearState(int n);
    int GetInstructedFactionLeader() const;
    void SetInstructedFaction(int id) { m_state.instructedFaction = static_cast<uint8_t>(id); }
    int GetInstructionTerm() const { return m_state.instructorMonths; }
    void SetInstructionTerm(int months) {
        m_state.instructorMonths = static_cast<uint8_t>(months < 0 ? 0 : months > 24 ? 24 : months);
    }
    // One month more of his term as instructor, at most 24.
    void ExtendInstruction() {
        if (m_state.instructorMonths < 24) ++m_state.instructorMonths;
    }
    // The faction he serves as instructor (120 or more: none).
    int GetInstructedFaction() const { return m_state.instructedFaction; }
    int GetOwnFactionId() const { return m_state.ownFaction; }
    int HasOwnFaction() const { return m_state.ownFaction < FACTION_COUNT ? 1 : 0; }
    void SetOwnFactionId(int id);

    // --------------------------------------------- projects and agents
    // Projects i 0..2, agents i 0..3; other indices read none and set nothing.
    int GetProjectFaction(int i) const;
    void SetProjectFaction(int i, int faction);
    int GetProjectPlace(int i) const;
    void SetProjectPlace(int i, int place);
    int GetProjectAmount(int i) const;
    void SetProjectAmount(int i, int n);
    int nAddProjectAmount(int i, int n);
    int nSubProjectAmount(int i, int n);
    int GetProjectValue(int i) const;
    void SetProjectValue(int i, int v);
    int GetProjectKind(int i) const;
    void SetProjectKind(int i, int kind);
    int nCountProjects() const;
    int GetAgentPerson(int i) const;
    void SetAgentPerson(int i, int id);
    int GetAgentJob(int i) const;
    void SetAgentJob(int i, int job);
    int GetAgentValue(int i) const;
    void SetAgentValue(int i, int v);
    int nAddAgentValue(int i, int n);
    int nSubAgentValue(int i, int n);
    int GetInvestedAmount() const { return m_state.investedAmount; }
    void SetInvestedAmount(int n);
    int nAddInvestedAmount(int n);
    int nSubInvestedAmount(int n);

    // ---------------------------------------------------- house members
    int GetHouseMember(int i) const;
    void SetHouseMember(int i, int id);
    int IsHouseMember(int id) const;
    int AddHouseMember(int id);
    int GetLastHouseMember() const;
    int nCountHouseMembers() const;
    int GetHouseMemberKey(int i) const;
    void SetHouseMemberKey(int i, int key);
    int AddHouseMemberKey(int key);
    int HasHouseMemberKey(int key) const;
    int nCountHouseMemberKeys() const;
    int GetHouseDaysLeft() const { return m_state.houseDaysLeft; }
    // Bits 1..2 of the house flags.
    void SetHouseFlags12(int v);
    // Counter byte 9: (his luck bits + day parity) / 2 + 2 days of march.
    void SetEncounterRest();
    void SetHouseDaysLeft(int n) { m_state.houseDaysLeft = static_cast<uint8_t>(n); }
    int GetHouseFlags() const { return m_state.houseFlags; }
    void SetHouseFlagBits(int mask, int on) {
        m_state.houseFlags = static_cast<uint8_t>(on ? (m_state.houseFlags | mask) : (m_state.houseFlags & ~mask));
    }
    void ResetHouse();

    // -------------------------------------------------------------- work
    void ClearWork();
    // Starts a piece of work taken at the place: from a market offer (its
    // budget, 60 days), a tavern's order (no budget, its days allowed) or a
    // person's request (its client in the offer's spare byte, goal 1 and the
    // reward agreed, 60 days).
    void SetWorkFromRecord(const JobOfferRecord& offer, int place);
    void SetWorkFromOrder(const JobOfferRecord& offer, int place);
    void SetWorkFromRequest(const JobOfferRecord& offer, int place, int reward);
    // The work text: the job's target and name while his job aims at a
    // target of group 3; else empty.
    void UpdateJobText();
    const char* GetWorkText() const { return m_state.workText; }
    int GetWorkStatus() const { return m_state.statusWord & PROTAGONIST_WORK_STATUS_MASK; }
    // Bits 5..6 of the status word: 2 makes him nobody's relative.
    // The escort kind of the status word (bits 2..4).
    int GetBits2To4() const { return (m_state.statusWord & PROTAGONIST_ESCORT_KIND_MASK) >> 2; }
    int GetKinshipMode() const { return (m_state.statusWord & PROTAGONIST_KINSHIP_MASK) >> 5; }
    int bIsBattleForbidden() const { return (m_state.statusWord & PROTAGONIST_BATTLE_FORBIDDEN) ? 1 : 0; }
    void SetBattleForbidden(int on) {
        m_state.statusWord = static_cast<uint16_t>(on ? m_state.statusWord | PROTAGONIST_BATTLE_FORBIDDEN
                                                      : m_state.statusWord & ~PROTAGONIST_BATTLE_FORBIDDEN);
    }
    void SetWorkStatus(int status);
    // Bit 8 of the status word, cleared when an overseas voyage sets out.
    int GetStatusBit8() const { return (m_state.statusWord & 0x100) ? 1 : 0; }
    void SetStatusBit8(int on) {
        m_state.statusWord = static_cast<uint16_t>(on ? m_state.statusWord | 0x100 : m_state.statusWord & ~0x100);
    }
    // Bits 9..11 of the status word: the filters the commerce map has
    // unticked (houses, mountain bands, water bands).
    int GetCommerceFilterBits() const { return (m_state.statusWord >> 9) & 7; }
    void SetCommerceFilterBits(int bits) {
        m_state.statusWord = static_cast<uint16_t>((m_state.statusWord & ~0x0E00) | ((bits & 7) << 9));
    }
    // Bits 12..15 of the status word: the place kinds the place map hides.
    int GetMapFilterBits() const { return (m_state.statusWord >> 12) & 15; }
    void SetMapFilterBits(int bits) {
        m_state.statusWord = static_cast<uint16_t>((m_state.statusWord & 0x0FFF) | ((bits & 15) << 12));
    }
    int IsDoingWork(int kind) const;
    int GetWorkKind() const { return m_state.workKind; }
    // The person, place or faction the work aims at.
    int GetWorkTarget() const { return m_state.workTarget; }
    int GetWorkPlace() const { return m_state.workPlace; }
    int GetWorkBudget() const { return m_state.workBudget; }
    int GetWorkGoal() const { return m_state.workGoal; }
    int GetWorkResult() const { return m_state.workResult; }
    int IsWorkDone(int kind) const;
    // 1 while his work is under way (status 1, or 3 for a commission), not
    // once it is done (2).
    int bIsWorkUnderWay() const;
    // 1 while a piece of work is under way (work status not 0).
    int bHasJob() const { return GetWorkStatus() != 0 ? 1 : 0; }
    int GetWorkDaysLeft() const { return m_state.workDaysLeft; }
    void SetWorkDaysLeft(int days) { m_state.workDaysLeft = static_cast<uint8_t>(days); }
    int nAddJobBalance(int n);
    int nSubJobBalance(int n);

    // ---------------------------------------- the event scripts' fields
    // Plain stores with their caps; the gold store leaves the status panel
    // as it is (SetProtagonistGold is the full operation).
    void SetGold(int n);
    void SetDeposit(int n);
    int GetJobStatus() const { return GetWorkStatus(); }
    void SetJobStatus(int n) { SetWorkStatus(n & PROTAGONIST_WORK_STATUS_MASK); }
    void SetJobBudget(int n);
    void SetJobResult(int n);
    int nAddJobResult(int n);
    // The four crafts: gunpowder, iron, blades and crossbows.
    void SetGunpowderExperience(int n) { SetCraftExperience(0, n); }
    void SetIronworkExperience(int n) { SetCraftExperience(1, n); }
    void SetBladeCraftExperience(int n) { SetCraftExperience(2, n); }
    void SetCrossbowCraftExperience(int n) { SetCraftExperience(3, n); }
    int GetCraftExperience(int i) const { return i >= 0 && i < 4 ? m_state.craftExperience[i] : 0; }
    void SetCraftExperience(int i, int n);

    // ------------------------------------------------------------ portrait
    int GetFaceSlot(int i) const;
    void SetFaceSlot(int i, int face);

    // ------------------------------------------- monthly and yearly parts
    void MonthlyFinances();
    // A house or band member with 10,000 merit and more than any fellow
    // takes it over from a generated head (the head's death runs).
    void CheckTakeOverFaction();
    // The best merchant (class 12) of a house hears that he could found his
    // own house.
    void CheckTopMeritNotice();
    // A merchant master hears how his trade routes did this month.
    void ReportTradeRoutes();
    // The new year of a merchant: the head gathers the branches' funds, a
    // branch manager sends his share or gives the branch up; the head pays
    // each force his house deals with its due, or loses its custom.
    void YearlyBranchAccounts();
    void PayForceDues();
    void WaterBandDailyPart();
    // The hall master's month: the hall grows, pays or costs, and its
    // disciples come and go.
    void HallMonth(COfficer& me);
    void CheckProtagonistVassalLoyalty(const std::vector<int>& persons);
    // A band member with nothing to do is called to his band's council now
    // and then.
    void CallBandCouncil();
    // 1 while he rests (a stay at an inn); kept only while the game runs.
    int GetRestingMark() const { return static_cast<int>(m_resting); }
    void SetRestingMark(int on) { m_resting = on ? 1 : 0; }

    static constexpr size_t WORK_DAYS_LEFT_OFFSET = offsetof(ProtagonistRecord, workDaysLeft);
    static constexpr size_t HEALTH_OFFSET = offsetof(ProtagonistRecord, health);
    static constexpr size_t FACE_SLOTS_OFFSET = offsetof(ProtagonistRecord, faceSlots);
    static constexpr size_t STATUS_WORD_OFFSET = offsetof(ProtagonistRecord, statusWord);

private:
    ProtagonistRecord m_state = {};
    uint32_t m_resting = 0;
};

// The person the player plays, kept by the game shell.
int GetProtagonistId();
// A vassal leaves the protagonist's service: once his man, he likes him half
// as well as before.
void ReleaseProtagonistVassal(int person);
