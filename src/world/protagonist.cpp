/*
 * Holds the protagonist's own record (health, goods, items, skills, hall, house and current work)
 * and moves it forward through the calendar. InitFromScenario puts the record into its empty
 * state, and the setters and adders keep values inside their ranges, mostly ignoring a bad index.
 * DailyUpdate drives the rest: it steps countdowns, then on the first day of a month runs the
 * finances, which lead on to the hall and to the loyalty of unpaid vassals, and in month 0 the
 * yearly accounts. Countdowns and free slots use marks of their own, so zero does not mean empty
 * everywhere.
 */
#include "world/protagonist.h"

#include "engine/base.h"
#include "sim/random_alt.h"
#include "persons/house_services.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/labels.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "world/land_map.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/job_types.h"
#include "world/person_services.h"
#include "world/faction.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_records.h"
#include "world/player.h"
#include "world/world_data.h"
#include "world/world_notices.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// T is deduced from the array and from the value, and both must agree. That is why callers write
// uint16_t{0} and not a plain 0.
template <class T, size_t N>
void Fill(T (&array)[N], T value) {
    for (T& v : array) v = value;
}

// Bits are numbered from the low end of each byte: i = 10 is bit 2 of byte 1. Neither helper
// checks the index, so callers must.
bool GetBit(const uint8_t* bits, int i) { return (bits[i / 8] >> (i % 8)) & 1; }
void SetBit(uint8_t* bits, int i, int on) {
    uint8_t mask = static_cast<uint8_t>(1u << (i % 8));
    bits[i / 8] = static_cast<uint8_t>(on ? (bits[i / 8] | mask) : (bits[i / 8] & ~mask));
}

// Marks an escort countdown that is not running; DailyUpdate does not step a byte with this value.
constexpr uint8_t COUNTDOWN_NONE = 255;
constexpr uint32_t DEST_ROUTE_TRAVEL = 41;
constexpr uint32_t DEST_PLACE_VIEW = 39;
constexpr uint32_t DEST_MOUNTAIN_BAND_HALL = 22;
constexpr int GOODS_COUNT_CAP = 600;

}  // namespace

int GetProtagonistId() { return g_Shell.nGetProtagonistId(); }

// Touches the reserved bytes alone. The playing state is set up by InitFromScenario.
void CProtagonist::Reset() { std::memset(m_state.reserved, 205, sizeof m_state.reserved); }

// Sets the fields here to their empty values and reads just the seen-goods bits from the scenario,
// so the result tells whether that one read succeeded.
int CProtagonist::InitFromScenario(CScenarioFile* file) {
    ProtagonistRecord& s = m_state;
    s.gold = 0;
    s.deposit = 0;
    // Ids get their NONE marks and not 0, because 0 is an ordinary id: loops over persons start
    // there.
    s.workKind = JOB_KIND_NONE;
    s.workClient = FORCE_NONE;
    s.workPlace = PLACE_NONE;
    s.workBudget = s.workTarget = s.workGoal = s.workReward = s.workResult = 0;
    s.workDaysLeft = 0;
    s.jobBalance = 0;
    s.health = 100;
    s.rival = s.jobPerson = PERSON_NONE;
    s.weapon = s.armour = ITEM_NONE;
    std::memset(s.familyName, 0, sizeof s.familyName);
    std::memset(s.givenName, 0, sizeof s.givenName);
    Fill(s.goods, uint16_t{0});
    Fill(s.skillExperience, uint8_t{0});
    Fill(s.counters, uint32_t{0});
    // Counter 17 starts at 10 plus a random part and is stepped down once a day by DailyUpdate.
    s.counters[17] = 10 + Rand(30);
    // A zero first byte is enough to make a text empty for readers that stop at the end mark.
    s.houseName[0] = s.waterBandName[0] = s.mountainBandName[0] = s.sectName[0] = 0;
    Fill(s.companions, uint16_t{PERSON_NONE});
    Fill(s.faceSlots, uint16_t{0});
    s.meditationExperience = s.hallIncome = 0;
    Fill(s.sites, uint8_t{0});
    Fill(s.secretArts, uint8_t{0});
    Fill(s.weaponWins, uint8_t{0});
    Fill(s.items, uint16_t{ITEM_NONE});
    std::memset(s.workText, 0, sizeof s.workText);
    Fill(s.agentPersons, uint16_t{PERSON_NONE});
    Fill(s.agentValues, uint16_t{0});
    Fill(s.projectPlaces, uint16_t{PLACE_NONE});
    Fill(s.projectAmounts, uint16_t{0});
    Fill(s.projectValues, uint16_t{0});
    s.investedAmount = 0;
    // 65535 is the free mark that AddHouseMemberKey looks for; a key of 0 would count as taken.
    Fill(s.memberKeys, uint16_t{65535});
    Fill(s.members, uint16_t{PERSON_NONE});
    Fill(s.agentJobs, uint8_t{0});
    Fill(s.projectFactions, uint8_t{FACTION_NONE});
    Fill(s.projectKinds, uint8_t{0});
    s.ownFaction = FACTION_NONE;
    s.houseDaysLeft = 0;
    s.houseFlags = 0;
    Fill(s.craftExperience, uint16_t{0});
    Fill(s.factionSlots, uint8_t{FACTION_NONE});
    Fill(s.personListA, uint16_t{PERSON_NONE});
    Fill(s.personListB, uint16_t{PERSON_NONE});
    Fill(s.values, uint16_t{0});
    s.disciples = 0;
    s.storyFlags = 0;
    s.statusWord = 0;
    s.carrierPerson = PERSON_NONE;
    s.voyageDestination = PLACE_NONE;
    Fill(s.monthlyValues, uint8_t{0});
    Fill(s.counterBytes, uint8_t{0});
    // Must come after the fill, since the escort countdown is idle at 255 and not at 0 like its
    // neighbours.
    s.counterBytes[3] = COUNTDOWN_NONE;
    s.hallSize = 0;
    s.instructorMonths = 0;
    s.instructedFaction = FACTION_NONE;
    s.calling = 0;
    s.byte885 = 0;
    s.hiredBand = FACTION_NONE;
    s.yearState = 0;
    return bReadScenarioChunk(file, s.goodsSeen, sizeof s.goodsSeen, 23);
}

// ------------------------------------------------------------------ health

namespace {
// Illness lowers the ceiling from 100 to 80, so the same health value can be allowed one day and
// too high the next.
int HealthCap() {
    int id = GetProtagonistId();
    return bIsPersonOrTownspersonId(id) && GetPersonOrTownspersonById(id).bIsIll() ? 80 : 100;
}
}  // namespace

// Health stays between 1 and the present cap; nothing here brings it to 0.
void CProtagonist::SetHealth(int n) { m_state.health = static_cast<uint8_t>(n < 2 ? 1 : std::min(n, HealthCap())); }

// A negative n counts as 0. An ill man at 75 who gains 10 stops at 80, and one who fell ill at 90
// is brought down to 80 by the next call, even with n = 0.
int CProtagonist::nAddHealth(int n) {
    m_state.health = static_cast<uint8_t>(std::max<int>(std::min(m_state.health + std::max(n, 0), HealthCap()),
                                                        std::min<int>(m_state.health, HealthCap())));
    return m_state.health;
}

int CProtagonist::nSubHealth(int n) {
    // The loss stops at 1: health 5 less 10 leaves 1.
    m_state.health = static_cast<uint8_t>(std::max(m_state.health - std::max(n, 0), 1));
    return m_state.health;
}

// Decides between falling ill and recovering, one of the two per call. It does nothing once the
// game is about to end, so that no illness scene cuts into the ending.
void CProtagonist::StepHealth() {
    uint32_t request = g_Shell.nGetRequestCode();
    if (request == REQUEST_GAME_OVER || request == REQUEST_ENDING) return;
    int id = GetProtagonistId();
    if (!bIsPersonId(id)) return;
    CEventPerson& me = GetPerson(id);
    int health = GetHealth();
    if (me.bIsIll()) {
        // Recovery needs health of at least 55, and above that the odds grow with health: about 55
        // in 100 at 55, and 80 in 100 at the ill man's cap of 80.
        if (health >= 55 && Rand(100) < health) {
            me.SetIll(0);
            WorldTalk(id, 10022, id);
            WorldText(10023);
            RedrawStatusPanel();
        }
        return;
    }
    // The first title held decides and they do not add up. The danger line of 50 falls to 20, 30
    // or 40 with titles 44, 45 or 46.
    int protection = me.HoldsTitle(44) ? 30 : me.HoldsTitle(45) ? 20 : me.HoldsTitle(46) ? 10 : 0;
    if (health >= 50 - protection) return;
    // Age counts only from 40 on. A man of 60 gets 20 / 2 + 5 = 15; at 40 or younger it is 5.
    int chance = std::max(me.GetAge() - 40, 0) / 2 + 5;
    // The roll is taken out of the present health, so weakness raises the risk: a chance of 15 is
    // about one in two at health 30 and a certainty at 15 or less.
    if (Rand(static_cast<uint16_t>(health)) < chance) {
        me.SetIll(1);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(id), 0);
        WorldTalk(id, 10020, id);
        WorldText(10021);
        RedrawStatusPanel();
    }
}

// -------------------------------------------------------- persons and names

void CProtagonist::SetRivalPerson(int id) {
    // He cannot be his own rival. Other ids are stored unchecked, so PERSON_NONE clears the entry.
    if (id != GetProtagonistId()) m_state.rival = static_cast<uint16_t>(id);
}

void CProtagonist::SetJobPerson(int id) {
    if (id != GetProtagonistId()) m_state.jobPerson = static_cast<uint16_t>(id);
}

void CProtagonist::SetEquippedWeapon(int id) {
    // An invalid id leaves the present weapon in place; it does not empty the slot.
    if (bIsValidItemId(id)) m_state.weapon = static_cast<uint16_t>(id);
}

void CProtagonist::SetEquippedArmour(int id) {
    if (bIsValidItemId(id)) m_state.armour = static_cast<uint16_t>(id);
}

std::string CProtagonist::GetFullName() const {
    // Each name is measured within its field, so one that fills it without a closing zero is still
    // read correctly.
    return std::string(m_state.familyName, strnlen(m_state.familyName, sizeof m_state.familyName)) +
           std::string(m_state.givenName, strnlen(m_state.givenName, sizeof m_state.givenName));
}

void CProtagonist::SetStoryFlag(int i, int on) {
    if (i < 0 || i >= 16) return;
    uint16_t bit = static_cast<uint16_t>(1u << i);
    // Each flag is one bit of a 16-bit word: setting flag 3 ors in 8 and leaves the other fifteen
    // alone.
    m_state.storyFlags = static_cast<uint16_t>(on ? (m_state.storyFlags | bit) : (m_state.storyFlags & ~bit));
}

int CProtagonist::IsStoryFlagSet(int i) const { return i >= 0 && i < 16 ? (m_state.storyFlags >> i) & 1 : 0; }

// ------------------------------------------------------------------- goods

void CProtagonist::SetGoodsSeen(int i, int on) {
    if (i >= 0 && i < GOODS_COUNT) SetBit(m_state.goodsSeen, i, on);
}
int CProtagonist::IsGoodsSeen(int i) const { return i >= 0 && i < GOODS_COUNT && GetBit(m_state.goodsSeen, i); }
int CProtagonist::GetGoodsCount(int i) const { return i >= 0 && i < GOODS_COUNT ? m_state.goods[i] : 0; }

void CProtagonist::SetGoodsCount(int i, int n) {
    if (i < 0 || i >= GOODS_COUNT) return;
    // Limited to 0..600 whatever is passed in.
    m_state.goods[i] = static_cast<uint16_t>(std::clamp(n, 0, GOODS_COUNT_CAP));
    // Emptying a stock does not mark the goods as seen, nor does it take back an earlier mark.
    if (n > 0) SetGoodsSeen(i, 1);
}

void CProtagonist::AddGoodsCount(int i, int n) {
    if (i < 0 || i >= GOODS_COUNT) return;
    // A negative n counts as 0 and the stock stops at 600: 580 and 50 more give 600. Unlike
    // SetGoodsCount, the seen mark is set even when nothing was added.
    m_state.goods[i] = static_cast<uint16_t>(std::min(m_state.goods[i] + std::max(n, 0), GOODS_COUNT_CAP));
    SetGoodsSeen(i, 1);
}

void CProtagonist::SubGoodsCount(int i, int n) {
    if (i >= 0 && i < GOODS_COUNT)
        m_state.goods[i] = static_cast<uint16_t>(std::max(m_state.goods[i] - std::max(n, 0), 0));
}

void CProtagonist::ClearGoods() { Fill(m_state.goods, uint16_t{0}); }
void CProtagonist::HalveGoods() {
    // Odd stocks round down: 5 becomes 2, and a single piece is lost.
    for (uint16_t& g : m_state.goods) g = static_cast<uint16_t>(g / 2);
}
void CProtagonist::ReduceGoodsPercent(int p) {
    p = std::clamp(p, 0, 100);
    // The loss is rounded down: 7 pieces at 30 percent lose 210 / 100 = 2 and 5 remain, while 3
    // pieces at 30 percent lose none.
    for (uint16_t& g : m_state.goods) g = static_cast<uint16_t>(g - g * p / 100);
}

int CProtagonist::nGetMaxCarriedWeight() const {
    int id = GetProtagonistId();
    if (!bIsPersonId(id)) return 6000;
    CEventPerson& me = GetPerson(id);
    // Tested before the class, so a carrier with a water band sets the limit at 30000 for each
    // class.
    if (bIsValidBandIndex(me.GetWaterBandIndex()) && m_state.carrierPerson < PERSON_BOUND) return 30000;
    switch (me.GetClass()) {
    case 9: return 30000;
    case 10: return 40000;
    case 11: return 50000;
    case 12:
    case 13: return 60000;
    default: return 6000;
    }
}

// ---------------------------------------------------------------- counters

uint32_t CProtagonist::GetCounter(int i) const {
    return i >= 0 && i < PROTAGONIST_COUNTER_COUNT ? m_state.counters[i] : 0;
}

void CProtagonist::SetCounter(int i, uint32_t v) {
    if (i >= 0 && i < PROTAGONIST_COUNTER_COUNT) m_state.counters[i] = v;
}

uint32_t CProtagonist::nAddCounter(int i, uint32_t n) {
    if (i < 0 || i >= PROTAGONIST_COUNTER_COUNT) return 0;
    uint32_t& c = m_state.counters[i];
    // Counters 8 to 15 stop at 60000, the others only at the top of 32 bits.
    c = i >= 8 && i <= 15 ? std::max(AddCapped(c, n, 60000), std::min<uint32_t>(c, 60000))
                          : AddCapped(c, n, 0xFFFFFFFFu);
    return c;
}

uint32_t CProtagonist::nSubCounter(int i, uint32_t n) {
    if (i < 0 || i >= PROTAGONIST_COUNTER_COUNT) return 0;
    // The counters are unsigned, and a plain minus below zero would wrap to a huge number, hence
    // SubSaturate.
    return m_state.counters[i] = SubSaturate(m_state.counters[i], n);
}

int CProtagonist::GetWeaponWins(int i) const { return i >= 0 && i < 6 ? m_state.weaponWins[i] : 0; }
void CProtagonist::SetWeaponWins(int i, int n) {
    if (i >= 0 && i < 6) m_state.weaponWins[i] = static_cast<uint8_t>(std::clamp(n, 0, 255));
}
int CProtagonist::nAddWeaponWins(int i, int n) {
    if (i < 0 || i >= 6) return 0;
    // The sum goes through the setter, which holds it within the byte: 250 and 10 more are stored
    // as 255.
    SetWeaponWins(i, m_state.weaponWins[i] + std::max(n, 0));
    return m_state.weaponWins[i];
}

int CProtagonist::GetEncounterCounter(int i) const { return i >= 0 && i < 11 ? m_state.counterBytes[i] : 0; }
void CProtagonist::SetEncounterCounter(int i, int n) {
    if (i >= 0 && i < 11) m_state.counterBytes[i] = static_cast<uint8_t>(std::clamp(n, 0, 255));
}
int CProtagonist::nSubEncounterCounter(int i, int n) {
    if (i < 0 || i >= 11) return 0;
    SetEncounterCounter(i, m_state.counterBytes[i] - std::max(n, 0));
    return m_state.counterBytes[i];
}

// Raises a counter up to its own cap, then grants the title that goes with the count reached.
// SetEncounterCounter changes the same bytes without granting anything.
int CProtagonist::nAddEncounterCounter(int i, int n) {
    if (i < 0 || i >= 11) return 0;
    static const int kCaps[3] = {7, 3, 31};
    // Counters 0, 1 and 2 stop at 7, 3 and 31; the rest use the full byte.
    int cap = i < 3 ? kCaps[i] : 255;
    int v = std::min(m_state.counterBytes[i] + std::max(n, 0), cap);
    m_state.counterBytes[i] = static_cast<uint8_t>(v);
    // Counter, count needed, title earned. Counter 5 reaching 10 earns title 60, granted as
    // catalogue entry 800 + 60 = 860. The count stays above its mark afterwards, so the check for
    // a title already held is what prevents a second grant.
    static const struct {
        int counter, mark, title;
    } kMarks[] = {{1, 2, 50}, {2, 20, 59}, {4, 10, 62}, {5, 10, 60}, {6, 5, 52}, {10, 12, 61}};
    for (const auto& m : kMarks)
        if (m.counter == i && v >= m.mark && !GetProtagonist().HoldsTitle(m.title))
            GrantCatalogueEntry(800 + m.title, 1);
    return v;
}

// ------------------------------------------------------------------ skills

int CProtagonist::GetSkillExperience(int i) const { return bIsValidSkillIndex(i) ? m_state.skillExperience[i] : 0; }

// Returns 1 only when the skill went up a level. The level is read once at the start, so the
// notice can name level + 1 after the raise.
int CProtagonist::GainSkillExperience(int i, int n, int allowTop) {
    if (!bIsValidSkillIndex(i)) return 0;
    COfficer& me = GetProtagonist();
    int level = me.GetRawSkillLevel(i);
    if (level >= 5) return 0;
    // At level 4 the experience is held at 99 unless allowTop is set. As the raise needs 100,
    // level 5 cannot be reached by ordinary practice.
    int cap = level == 4 && !allowTop ? 99 : 100;
    int v = std::min(m_state.skillExperience[i] + std::max(n, 0), cap);
    m_state.skillExperience[i] = static_cast<uint8_t>(v);
    if (v < 100) return 0;
    me.RaiseSkillLevel(i, 1);
    // What goes beyond 100 is lost: 95 and 20 more raise one level and start again at 0, not at
    // 15.
    m_state.skillExperience[i] = 0;
    WorldSound(123);
    g_MessageText.SetStringArg(GetSkillLabel(i), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(level + 1), 0);
    // Reaching the top level has a notice of its own.
    WorldNotice(level + 1 == 5 ? 529 : 7);
    return 1;
}

void CProtagonist::RecordTrainingStep(int i) {
    if (!bIsValidSkillIndex(i)) return;
    // Counts changes of skill and not single lessons: training 2, 2, 3, 2 from a count of 0 gives
    // 3. The test for 0 is needed because lastTrainedSkill means nothing before the first lesson.
    if (!(m_state.trainingCount != 0 && m_state.lastTrainedSkill == i)) {
        m_state.lastTrainedSkill = static_cast<uint8_t>(i);
        if (m_state.trainingCount < 255) ++m_state.trainingCount;
    }
    // The job's result grows with each valid step, also when the count above stays the same.
    GetProtagonist().nAddJobResult(1);
}

// ------------------------------------------------------ items, companions

int CProtagonist::GetItem(int i) const { return i >= 0 && i < PROTAGONIST_ITEM_SLOTS ? m_state.items[i] : ITEM_NONE; }

int CProtagonist::nCountItems() const {
    int n = 0;
    for (uint16_t it : m_state.items) n += it != ITEM_NONE;
    return n;
}

// Takes the first free slot and returns 0 for an invalid id or a full bag, so callers must check
// before they take the item from elsewhere.
int CProtagonist::AddItem(int id) {
    if (!bIsValidItemId(id)) return 0;
    // The item's owner becomes the protagonist with the items' own rows.
    for (uint16_t& it : m_state.items)
        if (it == ITEM_NONE) {
            it = static_cast<uint16_t>(id);
            return 1;
        }
    return 0;
}

// Asking to remove ITEM_NONE returns 0; otherwise it would match an empty slot and report success.
int CProtagonist::RemoveItem(int id) {
    for (uint16_t& it : m_state.items)
        if (it == id && id != ITEM_NONE) {
            it = ITEM_NONE;
            return 1;
        }
    return 0;
}

int CProtagonist::GetCompanion(int i) const { return i >= 0 && i < 2 ? m_state.companions[i] : PERSON_NONE; }
void CProtagonist::SetCompanion(int i, int id) {
    if (i >= 0 && i < 2) m_state.companions[i] = static_cast<uint16_t>(id);
}
void CProtagonist::ClearCompanions() {
    Fill(m_state.companions, uint16_t{PERSON_NONE});
    // This daily countdown goes with the companions, so it is stopped together with them.
    m_state.counterBytes[7] = 0;
}
int CProtagonist::IsCompanion(int id) const {
    return m_state.companions[0] == id || m_state.companions[1] == id ? 1 : 0;
}
int CProtagonist::nCountCompanions() const {
    return (m_state.companions[0] < PERSON_BOUND) + (m_state.companions[1] < PERSON_BOUND);
}

// ------------------------------------------------------------------- hall

int CProtagonist::nAddHallSize(int n) {
    // n may be negative here, unlike in most adders; the size stays within 0..30.
    m_state.hallSize = static_cast<uint8_t>(std::clamp(m_state.hallSize + n, 0, 30));
    return m_state.hallSize;
}

// Sizes 0 to 7 are grade 0, 8 to 14 grade 1, 15 to 22 grade 2 and 23 to 30 grade 3.
int CProtagonist::GetHallGrade() const {
    int s = m_state.hallSize;
    if (s < 8) return 0;
    if (s < 15) return 1;
    if (s < 23) return 2;
    return s <= 30 ? 3 : 0;
}

// Even a hall of size 0 holds 2000. Size 29 reaches 60000, and the cap keeps size 30 at the same
// number, which fits the 16-bit field.
int CProtagonist::GetMaxDisciples() const { return std::min((m_state.hallSize + 1) * 2000, 60000); }
void CProtagonist::SetDisciples(int n) {
    m_state.disciples = static_cast<uint16_t>(std::clamp(n, 0, GetMaxDisciples()));
}
int CProtagonist::nAddDisciples(int n) {
    // The setter applies the limit of the present hall size, so the returned count may have grown
    // by less than n.
    SetDisciples(m_state.disciples + std::max(n, 0));
    return m_state.disciples;
}
int CProtagonist::nSubDisciples(int n) {
    m_state.disciples = static_cast<uint16_t>(std::max(m_state.disciples - std::max(n, 0), 0));
    return m_state.disciples;
}
int CProtagonist::nSubHallIncome(int n) {
    m_state.hallIncome = static_cast<uint16_t>(std::max(m_state.hallIncome - std::max(n, 0), 0));
    return m_state.hallIncome;
}

void CProtagonist::SetFlag70(int i, int on) {
    if (i >= 0 && i < 70) SetBit(m_state.sites, i, on);
}
int CProtagonist::IsFlag70Set(int i) const { return i >= 0 && i < 70 && GetBit(m_state.sites, i); }
void CProtagonist::SetFlag54(int i, int on) {
    if (i >= 0 && i < 54) SetBit(m_state.secretArts, i, on);
}
int CProtagonist::IsFlag54Set(int i) const { return i >= 0 && i < 54 && GetBit(m_state.secretArts, i); }

// ------------------------------------------------ trading slots and lists

void CProtagonist::SetFactionSlot(int i, int force) {
    // A force id out of range empties the slot, so this also serves to clear it.
    if (i >= 0 && i < 15)
        m_state.factionSlots[i] = static_cast<uint8_t>(bIsForceIdInRange(force) ? force : FACTION_NONE);
}
int CProtagonist::GetFactionSlotRaw(int i) const { return i >= 0 && i < 15 ? m_state.factionSlots[i] : FACTION_NONE; }
int CProtagonist::GetFactionSlotId(int i) const {
    int raw = GetFactionSlotRaw(i);
    // Turns the free marks of a slot into FORCE_NONE; the raw getter hands them out as stored.
    return raw >= FACTION_NO ? FORCE_NONE : raw;
}

// 15, one past the last slot, means not found.
int CProtagonist::nFindFactionSlot(int id) const {
    if (!bIsValidFactionId(id)) return 15;
    for (int i = 0; i < 15; ++i)
        if (m_state.factionSlots[i] == id) return i;
    return 15;
}

// Looks for the force first, so it never takes two slots, and only then uses the first free one.
// 15 means a bad id or a full list.
int CProtagonist::nFindOrAddFactionSlot(int force) {
    if (!bIsForceIdInRange(force)) return 15;
    int slot = nFindFactionSlot(force);
    if (slot < 15) return slot;
    for (int i = 0; i < 15; ++i)
        if (m_state.factionSlots[i] >= FACTION_NO) {
            m_state.factionSlots[i] = static_cast<uint8_t>(force);
            return i;
        }
    return 15;
}

int CProtagonist::GetPersonListA(int i) const { return i >= 0 && i < 15 ? m_state.personListA[i] : PERSON_NONE; }
void CProtagonist::SetPersonListA(int i, int v) {
    if (i >= 0 && i < 15) m_state.personListA[i] = static_cast<uint16_t>(v);
}

void CProtagonist::SetMonthlyValue(int i, int n) {
    // Limited to 250, the same ceiling as the monthly refill in DailyUpdate.
    if (i >= 0 && i < 2) m_state.monthlyValues[i] = static_cast<uint8_t>(std::clamp(n, 0, 250));
}
int CProtagonist::nAddMonthlyValue(int i, int n) {
    if (i < 0 || i >= 2) return 0;
    SetMonthlyValue(i, m_state.monthlyValues[i] + std::max(n, 0));
    return m_state.monthlyValues[i];
}
int CProtagonist::nSubMonthlyValue(int i, int n) {
    if (i < 0 || i >= 2) return 0;
    SetMonthlyValue(i, m_state.monthlyValues[i] - std::max(n, 0));
    return m_state.monthlyValues[i];
}

void CProtagonist::SetYearState(int n) {
    // A state outside 0..4 is ignored and not clamped.
    if (n >= 0 && n < 5) m_state.yearState = static_cast<uint8_t>(n);
}

int CProtagonist::GetInstructedFactionLeader() const {
    return bIsValidFactionId(m_state.instructedFaction) ? GetFactionById(m_state.instructedFaction).GetHeadId()
                                                        : PERSON_NONE;
}

void CProtagonist::SetOwnFactionId(int id) {
    // FACTION_NONE is let through on purpose, as it is how the own faction is cleared.
    if (id == FACTION_NONE || bIsValidFactionId(id)) m_state.ownFaction = static_cast<uint8_t>(id);
}

// ---------------------------------------------------- projects and agents

namespace {
bool Project(int i) { return i >= 0 && i < 3; }
bool Agent(int i) { return i >= 0 && i < 4; }
// Clamps before narrowing; a negative number cast straight to 16 bits would turn into a large one.
uint16_t Capped(int n, int cap) { return static_cast<uint16_t>(std::clamp(n, 0, cap)); }
}  // namespace

int CProtagonist::GetProjectFaction(int i) const { return Project(i) ? m_state.projectFactions[i] : FACTION_NONE; }
void CProtagonist::SetProjectFaction(int i, int faction) {
    if (Project(i) && (faction == FACTION_NONE || bIsValidFactionId(faction)))
        m_state.projectFactions[i] = static_cast<uint8_t>(faction);
}
int CProtagonist::GetProjectPlace(int i) const { return Project(i) ? m_state.projectPlaces[i] : PLACE_NONE; }
void CProtagonist::SetProjectPlace(int i, int place) {
    if (Project(i) && (place == PLACE_NONE || bIsValidPlaceId(place)))
        m_state.projectPlaces[i] = static_cast<uint16_t>(place);
}
int CProtagonist::GetProjectAmount(int i) const { return Project(i) ? m_state.projectAmounts[i] : 0; }
void CProtagonist::SetProjectAmount(int i, int n) {
    if (Project(i)) m_state.projectAmounts[i] = Capped(n, 10000);
}
// A bad index needs no check here: the getter answers 0, the setter does nothing and the result is
// 0.
int CProtagonist::nAddProjectAmount(int i, int n) {
    SetProjectAmount(i, GetProjectAmount(i) + std::max(n, 0));
    return GetProjectAmount(i);
}
int CProtagonist::nSubProjectAmount(int i, int n) {
    SetProjectAmount(i, GetProjectAmount(i) - std::max(n, 0));
    return GetProjectAmount(i);
}
int CProtagonist::GetProjectValue(int i) const { return Project(i) ? m_state.projectValues[i] : 0; }
void CProtagonist::SetProjectValue(int i, int v) {
    if (Project(i)) m_state.projectValues[i] = static_cast<uint16_t>(v);
}
// Kind 6 is what ResetHouse writes into an unused project, so a bad index looks like an unused
// one.
int CProtagonist::GetProjectKind(int i) const { return Project(i) ? m_state.projectKinds[i] : 6; }
void CProtagonist::SetProjectKind(int i, int kind) {
    if (Project(i)) m_state.projectKinds[i] = static_cast<uint8_t>(kind);
}
int CProtagonist::nCountProjects() const {
    int n = 0;
    // A project counts as existing when its faction is a real one; place, amount and kind are not
    // consulted.
    for (uint8_t f : m_state.projectFactions) n += f < FACTION_COUNT;
    return n;
}

int CProtagonist::GetAgentPerson(int i) const { return Agent(i) ? m_state.agentPersons[i] : PERSON_NONE; }
void CProtagonist::SetAgentPerson(int i, int id) {
    if (Agent(i)) m_state.agentPersons[i] = static_cast<uint16_t>(id);
}
int CProtagonist::GetAgentJob(int i) const { return Agent(i) ? m_state.agentJobs[i] : JOB_NONE; }
void CProtagonist::SetAgentJob(int i, int job) {
    if (Agent(i)) m_state.agentJobs[i] = static_cast<uint8_t>(job);
}
int CProtagonist::GetAgentValue(int i) const { return Agent(i) ? m_state.agentValues[i] : 0; }
void CProtagonist::SetAgentValue(int i, int v) {
    // Agents' values stop at 3000, where project and invested amounts stop at 10000.
    if (Agent(i)) m_state.agentValues[i] = Capped(v, 3000);
}
int CProtagonist::nAddAgentValue(int i, int n) {
    SetAgentValue(i, GetAgentValue(i) + std::max(n, 0));
    return GetAgentValue(i);
}
int CProtagonist::nSubAgentValue(int i, int n) {
    SetAgentValue(i, GetAgentValue(i) - std::max(n, 0));
    return GetAgentValue(i);
}

void CProtagonist::SetInvestedAmount(int n) { m_state.investedAmount = Capped(n, 10000); }
int CProtagonist::nAddInvestedAmount(int n) {
    SetInvestedAmount(m_state.investedAmount + std::max(n, 0));
    return m_state.investedAmount;
}
int CProtagonist::nSubInvestedAmount(int n) {
    SetInvestedAmount(m_state.investedAmount - std::max(n, 0));
    return m_state.investedAmount;
}

// ---------------------------------------------------------- house members

int CProtagonist::GetHouseMemberKey(int i) const { return i >= 0 && i < 5 ? m_state.memberKeys[i] : 65535; }
void CProtagonist::SetHouseMemberKey(int i, int key) {
    if (i >= 0 && i < 5) m_state.memberKeys[i] = static_cast<uint16_t>(key);
}
// Fills the first free key slot and returns 0 when all five are taken. It does not look for the
// same key first; HasHouseMemberKey answers that.
int CProtagonist::AddHouseMemberKey(int key) {
    for (uint16_t& k : m_state.memberKeys)
        if (k == 65535) {
            k = static_cast<uint16_t>(key);
            return 1;
        }
    return 0;
}
int CProtagonist::HasHouseMemberKey(int key) const {
    for (uint16_t k : m_state.memberKeys)
        if (k == key && k != 65535) return 1;
    return 0;
}
int CProtagonist::nCountHouseMemberKeys() const {
    int n = 0;
    for (uint16_t k : m_state.memberKeys) n += k != 65535;
    return n;
}

void CProtagonist::SetHouseFlags12(int v) {
    // Writes a two-bit number into bits 1 and 2 and keeps the others: v = 2 sets 0x04 and clears
    // 0x02.
    m_state.houseFlags = static_cast<uint8_t>((m_state.houseFlags & ~0x06) | ((v & 3) << 1));
}

void CProtagonist::SetEncounterRest() {
    int id = GetProtagonistId();
    uint32_t luck = bIsPersonId(id) ? (GetPersonTable().StatusRows()[id].status & STATUS_LUCK_MASK) >> 12 : 0;
    int day = GetWorld().CWorldHeader::Record().day;
    // The rest period is half the luck, rounded down, plus 2, where an odd day lifts the rounding.
    // Luck 5 gives (5 + 1) / 2 + 2 = 5 on an odd day and 5 / 2 + 2 = 4 on an even one. DailyUpdate
    // counts it down.
    m_state.counterBytes[9] = static_cast<uint8_t>((static_cast<int>(luck) + (day & 1)) / 2 + 2);
}


int CProtagonist::GetHouseMember(int i) const { return i >= 0 && i < 5 ? m_state.members[i] : PERSON_NONE; }
void CProtagonist::SetHouseMember(int i, int id) {
    if (i >= 0 && i < 5) m_state.members[i] = static_cast<uint16_t>(id);
}
int CProtagonist::IsHouseMember(int id) const {
    for (uint16_t m : m_state.members)
        if (m == id) return 1;
    return 0;
}
int CProtagonist::AddHouseMember(int id) {
    for (uint16_t& m : m_state.members)
        if (m >= PERSON_BOUND) {
            m = static_cast<uint16_t>(id);
            return 1;
        }
    return 0;
}
// Searches from the back, so free slots between the members do no harm.
int CProtagonist::GetLastHouseMember() const {
    for (int i = 4; i >= 0; --i)
        if (m_state.members[i] < PERSON_BOUND) return m_state.members[i];
    return PERSON_NONE;
}
int CProtagonist::nCountHouseMembers() const {
    int n = 0;
    for (uint16_t m : m_state.members) n += m < PERSON_BOUND;
    return n;
}

// Gives up everything tied to the own house. The unused marks matter: kind 6, JOB_NONE and 65535
// are what the getters and searches take for empty.
void CProtagonist::ResetHouse() {
    ProtagonistRecord& s = m_state;
    s.ownFaction = FACTION_NONE;
    Fill(s.projectFactions, uint8_t{FACTION_NONE});
    Fill(s.projectPlaces, uint16_t{PLACE_NONE});
    Fill(s.projectAmounts, uint16_t{0});
    Fill(s.projectValues, uint16_t{0});
    Fill(s.projectKinds, uint8_t{6});
    Fill(s.agentPersons, uint16_t{PERSON_NONE});
    Fill(s.agentJobs, uint8_t{JOB_NONE});
    Fill(s.agentValues, uint16_t{0});
    Fill(s.members, uint16_t{PERSON_NONE});
    Fill(s.memberKeys, uint16_t{65535});
    s.investedAmount = 0;
    // Clears the low four flags, among them the number of SetHouseFlags12 and the 0x08 that lets
    // DailyUpdate run the house; the upper four are kept.
    s.houseFlags = static_cast<uint8_t>(s.houseFlags & ~0x0F);
    s.houseDaysLeft = 0;
}

// ---------------------------------------------------------------- work

void CProtagonist::SetWorkStatus(int status) {
    // The status fills just its own bits of a word it shares with the escort kind, so the rest
    // must be preserved. 1 and 3 count as under way and 2 as done.
    m_state.statusWord = static_cast<uint16_t>((m_state.statusWord & ~PROTAGONIST_WORK_STATUS_MASK) | (status & 3));
}

// Puts the work fields back to the values InitFromScenario gives them and then refreshes the order
// display, which has to come last to show the cleared state.
void CProtagonist::ClearWork() {
    SetWorkStatus(0);
    m_state.workBudget = m_state.workTarget = m_state.workGoal = m_state.workReward = m_state.workResult = 0;
    m_state.workDaysLeft = 0;
    m_state.workKind = JOB_KIND_NONE;
    m_state.workClient = FORCE_NONE;
    m_state.workPlace = PLACE_NONE;
    RefreshStatusPanelOrders();
}

namespace {

// Common end of the three SetWorkFrom methods, which differ in what they read from the offer. The
// values are narrowed without a check, so days must fit a byte and budget, goal and reward 16
// bits.
void StartWork(ProtagonistRecord& s, const JobOfferRecord& offer, int place, int client, int budget, int goal,
               int reward, int days) {
    s.workKind = offer.kind;
    s.workClient = static_cast<uint8_t>(client);
    s.workPlace = static_cast<uint16_t>(place);
    s.workBudget = static_cast<uint16_t>(budget);
    s.workTarget = offer.target;
    s.workGoal = static_cast<uint16_t>(goal);
    s.workReward = static_cast<uint16_t>(reward);
    s.workResult = 0;
    s.workDaysLeft = static_cast<uint8_t>(days);
    RefreshStatusPanelOrders();
}

constexpr int WORK_DAYS = 60;

}  // namespace

void CProtagonist::SetWorkFromRecord(const JobOfferRecord& offer, int place) {
    SetWorkStatus(1);
    // Here the offer's value is the budget and its count the goal.
    StartWork(m_state, offer, place, FORCE_NONE, offer.value, offer.count, offer.reward, WORK_DAYS);
}

void CProtagonist::SetWorkFromOrder(const JobOfferRecord& offer, int place) {
    SetWorkStatus(1);
    // Here the low byte of the offer's value is the time allowed, and there is no budget.
    StartWork(m_state, offer, place, FORCE_NONE, 0, offer.count, offer.reward, offer.value & 0xFF);
}

void CProtagonist::SetWorkFromRequest(const JobOfferRecord& offer, int place, int reward) {
    SetWorkStatus(1);
    // Here the offer's reserved field names the client, the goal is a single success and the
    // caller sets the reward.
    StartWork(m_state, offer, place, offer.reserved, 0, 1, reward, WORK_DAYS);
}

// Composes target and job name into the work text that GetProtagonistJobName shows. The text is a
// copy, so this has to be called again when the job or its target changes.
void CProtagonist::UpdateJobText() {
    // Cleared before the early returns, so a job that needs no composed text does not keep the old
    // one. The zeros also terminate the copy below.
    std::memset(m_state.workText, 0, sizeof m_state.workText);
    const int id = GetProtagonistId();
    if (!bIsPersonId(id)) return;
    const CPerson& me = GetPerson(id);
    const int type = me.GetJobType();
    if (type < 0 || type >= JOB_TYPE_COUNT) return;
    const JobTypeRecord& row = GetJobTypeRecord(type);
    if (GetJobTypeTargetKind(row) != 3) return;
    std::string text = GetJobTargetName(type, me.GetJobTarget(), me.GetJobSecondTarget());
    text.append(row.name, strnlen(row.name, sizeof row.name));
    // At most 13 bytes, never half a character.
    size_t n = 0;
    while (n < text.size()) {
        const size_t width = IsBig5LeadByte(static_cast<uint8_t>(text[n])) ? 2 : 1;
        // Stops before a character that would not fit whole. After six two-byte characters, 12
        // bytes, a seventh would need 14 and is dropped, while a single-byte one still fits.
        if (n + width > sizeof m_state.workText - 1) break;
        n += width;
    }
    std::memcpy(m_state.workText, text.data(), n);
}

// Finished work with status 2 still counts as being done here; bIsWorkUnderWay leaves it out.
int CProtagonist::IsDoingWork(int kind) const { return GetWorkStatus() != 0 && m_state.workKind == kind ? 1 : 0; }
int CProtagonist::IsWorkDone(int kind) const { return GetWorkStatus() == 2 && m_state.workKind == kind ? 1 : 0; }
int CProtagonist::bIsWorkUnderWay() const { return GetWorkStatus() == 1 || GetWorkStatus() == 3 ? 1 : 0; }

int CProtagonist::nAddJobBalance(int n) {
    // The balance may go below zero, down to -100000, which is why nSubJobBalance can simply add
    // the negative.
    m_state.jobBalance = std::clamp(m_state.jobBalance + n, -100000, 100000);
    return m_state.jobBalance;
}
int CProtagonist::nSubJobBalance(int n) { return nAddJobBalance(-n); }

// ------------------------------------------------------------------ portrait

int CProtagonist::GetFaceSlot(int i) const { return i >= 0 && i < 4 ? m_state.faceSlots[i] : 0; }
void CProtagonist::SetFaceSlot(int i, int face) {
    if (i >= 0 && i < 4) m_state.faceSlots[i] = static_cast<uint16_t>(face);
}

// ----------------------------------------------------- daily, monthly, yearly

void CProtagonist::DailyUpdate() {
    ProtagonistRecord& s = m_state;
    if (s.workDaysLeft) --s.workDaysLeft;
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    if (h.quarter != 0) return;
    // True while work of kind 7 has status 1 or 3. It spares him the point of health that fast
    // forward costs on other days.
    const bool kindSevenUnderWay = IsDoingWork(7) && !IsWorkDone(7);
    if (h.fastForward == 1 && !kindSevenUnderWay) ReduceProtagonistHealth(1);
    if (HasOwnFaction() && (s.houseFlags & 0x08)) {
        // The period is settled away from the place view and the facilities.
        if (s.houseDaysLeft == 0) {
            // In these two scenes the countdown just stays at 0, and the settlement is tried again
            // the next day.
            if (g_Navigator.sceneKind != SCENE_PLACE_VIEW && g_Navigator.sceneKind != SCENE_FACILITY) {
                SettleProtagonistHousePeriod();
                EndProtagonistHousePeriod();
            }
        } else {
            // The day is run before the countdown steps, so a period of 3 gets three house days
            // and is settled on the call after them.
            RunProtagonistHouseDay();
        }
        if (s.houseDaysLeft) --s.houseDaysLeft;
    }
    // The escort ends when its countdown runs out.
    if (s.counterBytes[3] < COUNTDOWN_NONE && --s.counterBytes[3] == 0) {
        // The list and controls are hidden only if both are showing, and brought back only if
        // hidden here, so a scene without them stays as it was.
        const bool hide = g_Navigator.personListValue != 0 && g_Navigator.controlsShown != 0;
        if (hide) ShowScenePersonListAndControls(0);
        // The escort kind must be read for the message before its bits are cleared below.
        g_MessageText.SetNumberArg(GetBits16(s.statusWord, PROTAGONIST_ESCORT_KIND_MASK), 0);
        WorldTalk(1082, 10024, GetProtagonistId());
        if (hide) ShowScenePersonListAndControls(1);
        s.statusWord = static_cast<uint16_t>(s.statusWord & ~PROTAGONIST_ESCORT_KIND_MASK);
        s.counterBytes[3] = COUNTDOWN_NONE;
        // On the road, or on the world map over water, the escort leaves
        // with another sound.
        bool onWater = false;
        if (g_Navigator.sceneKind == SCENE_WORLD_MAP) {
            MapPoint at;
            g_Navigator.GetMapPosition(at);
            onWater = at != MAP_POINT_NONE && g_LandMap.IsWaterAtPoint(at);
        }
        WorldSound(g_Navigator.sceneKind == SCENE_ROUTE_TRAVEL || onWater ? 15 : 82);
        RefreshStatusPanelOrders();
    }
    // Each countdown is tested before it is stepped, because below 0 these unsigned fields would
    // wrap.
    if (s.counters[17]) --s.counters[17];
    if (s.counterBytes[7]) --s.counterBytes[7];
    if (s.counterBytes[9]) --s.counterBytes[9];
    // Ends the water band's voyage on the day the countdown reaches 0, and only once, since a
    // countdown at 0 is not stepped again.
    if (s.counterBytes[8] && --s.counterBytes[8] == 0) WaterBandDailyPart();
    CallBandCouncil();
    if (h.day != 0) return;
    MonthlyFinances();
    CheckTakeOverFaction();
    SetStoryFlag(6, 0);
    SetStoryFlag(7, 0);
    // Both values recover by 30 plus a random part each month: 200 ends up at 230 or more, 230 at
    // the ceiling of 250.
    for (uint8_t& v : s.monthlyValues) v = static_cast<uint8_t>(std::min(v + 30 + Rand(20), 250));
    CheckTopMeritNotice();
    ReportTradeRoutes();
    if (h.month != 0) return;
    YearlyBranchAccounts();
    PayForceDues();
    // The else keeps each year to one step: 2 goes back to 1 and 3 goes on to 4.
    if (s.yearState == 2) s.yearState = 1;
    else if (s.yearState == 3) s.yearState = 4;
}

void CProtagonist::MonthlyFinances() {
    int id = GetProtagonistId();
    if (!bIsOfficerId(id)) return;
    COfficer& me = GetOfficerById(id);
    bool upper = me.IsClassInUpperSet() != 0;
    // His own stipend comes in before he pays others, so it can already help to cover them. The
    // deposit counts in units ten times finer than stipends and funds: a stipend of 30 adds 300.
    if (!upper) AddToProtagonistDeposit(me.nGetStipend() * 10);
    int count = 0;
    // Sized for every person in the table, because the callee gets only a bare pointer and reports
    // the number of ids through count.
    std::vector<uint32_t> paidPersons(STATUS_PERSON_COUNT);
    int pay = nSumPaidStipends(id, &count, paidPersons.data());
    if (pay > 0) {
        int home = me.GetHomePlaceId();
        // A house's master pays from the main branch, its managers from the
        // branch in their home town.
        CMerchantHouse* house = nullptr;
        int branch = BRANCH_COUNT;
        if (upper && IsProtagonistInMerchantHouse()) {
            house = &GetMerchantHouseTable().GetHouse(GetProtagonistMerchantHouse());
            branch = me.IsClassInTopSet() ? house->GetMainBranch() : house->nFindBranchOfTown(home);
        }
        // Below the upper set he pays from his deposit, brought to the unit of the stipends; above
        // it the house branch pays, or else the war funds of his home.
        int funds = !upper  ? GetProtagonistDeposit() / 10
                    : house ? house->GetBranchFunds(branch)
                            : GetPlaceById(home).GetWarFunds();
        // A short purse is emptied, not spared: with funds 50 and pay 80, 50 are taken and the
        // loyalty check follows.
        int paid = std::min(funds, pay);
        if (!upper) TakeFromProtagonistDeposit(paid * 10);
        else if (house) house->SubBranchFunds(branch, paid);
        else GetPlaceById(home).SubWarFunds(paid);
        if (funds < pay) {
            // The shortfall is not traced to single men; all who were due a stipend go through the
            // check.
            std::vector<int> persons(paidPersons.begin(), paidPersons.begin() + count);
            CheckProtagonistVassalLoyalty(persons);
        }
    }
    if (m_state.calling == 1) HallMonth(me);
}

// One month of the hall, in a fixed order: growth, upkeep, leavers, newcomers, then instruction.
// Leavers go first, so the places they give up are open to newcomers in the same month.
void CProtagonist::HallMonth(COfficer& me) {
    ProtagonistRecord& s = m_state;
    // Every full thousand of the hall's income builds the hall one size larger.
    while (s.hallIncome >= 1000 && s.hallSize < 30) {
        s.hallIncome = static_cast<uint16_t>(s.hallIncome - 1000);
        ++s.hallSize;
    }
    int standing = GetProtagonistHallStanding();
    // Everyone of class 33 living at his home draws on the hall's purse and
    // teaches alongside him, whatever school or master he has; only the
    // standing counts his own school's men.
    const std::vector<int> teachers = HallResidentsAtHome();
    // A negative standing is a cost. It is paid in full or not at all: if the deposit does not
    // cover it, nothing is taken and the teachers' loyalty suffers instead.
    if (standing >= 0) AddToProtagonistDeposit(standing);
    else if (GetProtagonistDeposit() >= -standing) TakeFromProtagonistDeposit(-standing);
    else CheckProtagonistVassalLoyalty(teachers);
    // Disciples leave faster when they outnumber what the teachers can teach.
    int ability = me.nGetAbility(1);
    for (int t : teachers) ability += GetPerson(t).nGetAbility(1);
    // Each point of summed ability can teach 20 disciples. With 150 points, 3000 disciples lose 2
    // percent, or 60, while 3001 lose 10 percent, or about 300.
    int leaving = static_cast<int>(Percent(s.disciples, s.disciples > 20 * ability ? 10 : 2));
    nSubDisciples(leaving);
    int newcomers = 0;
    for (int entry : {1091, 1092})
        if (ProtagonistOwnsCatalogueEntry(entry)) newcomers += 1 + Rand(100);
    newcomers += 1 + Rand(static_cast<uint16_t>(s.hallSize * 5));
    // An instructed faction draws more newcomers the richer it is; without a valid one this source
    // is skipped.
    if (bIsValidFactionId(s.instructedFaction))
        newcomers += 1 + Rand(static_cast<uint16_t>(GetFactionById(s.instructedFaction).GetFunds() / 100));
    newcomers += 1 + static_cast<int>(RandAlt(me.GetFame()));
    // The newcomers fill the room the size leaves; when the disciples already
    // outnumber the size's share, only the limit of the next size holds them.
    int room = s.hallSize * 2000 - s.disciples;
    // At size 4 with 7500 disciples the room is 500, so 700 newcomers become 500. With 8500 the
    // room is negative and not applied, and nAddDisciples stops at (4 + 1) * 2000 = 10000.
    if (room >= 0) newcomers = std::min(newcomers, room);
    nAddDisciples(newcomers);
    if (s.instructorMonths) {
        // Each monthly run takes off 2, and the floor at 0 lets an odd count end as well: 3, 1, 0.
        s.instructorMonths = static_cast<uint8_t>(std::max(s.instructorMonths - 2, 0));
        if (s.instructorMonths == 0) {
            // The leader is looked up before the faction is cleared below, because the lookup goes
            // through that field.
            int head = GetInstructedFactionLeader();
            if (bIsPersonId(head)) {
                g_MessageText.SetPersonArg(static_cast<uint32_t>(head), 2);
                WorldNotice(10035);
            }
            s.instructedFaction = FACTION_NONE;
            if (bIsPersonId(head)) {
                CEventPerson& h = GetPerson(head);
                int intimacy = h.GetIntimacy();
                // His liking is halved and then held to 30: 80 becomes 30 and 40 becomes 20.
                // Values below 2 are left alone.
                if (intimacy >= 2) h.SetIntimacy(std::min(intimacy / 2, 30));
            }
        }
    }
}

void CProtagonist::CheckProtagonistVassalLoyalty(const std::vector<int>& persons) {
    // Each unpaid man's loyalty drops by his want of duty; one whose loyalty
    // falls below his liking for the protagonist leaves him, one close to it
    // is heard grumbling.
    const int protagonist = GetProtagonistId();
    for (int p : persons) {
        if (!bIsPersonId(p)) continue;
        CPerson& man = GetPerson(p);
        // The less duty, the bigger the loss: duty 1 costs 9 points, duty 3 costs 3 and duty 4
        // nothing.
        man.nSubLoyalty(3 * (4 - man.GetDuty()));
        // A man in an army has already lost the loyalty, but he does not leave or grumble while he
        // is there.
        if (man.bIsInArmy()) continue;
        const int kind = man.GetFactionKind();
        // Men of the upper set in a faction that is neither a force nor none do not leave this way
        // either.
        if (kind != FACTION_KIND_FORCE && kind != FACTION_KIND_NONE && man.IsClassInUpperSet()) continue;
        const int compatibility = GetCompatibility(p, protagonist);
        // With compatibility 60, a loyalty of 59 makes him leave, 60 to 69 makes him grumble and
        // 70 passes in silence.
        if (man.GetLoyalty() < compatibility) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
            WorldNotice(10029);
            WorldTalk(1073, 10030, protagonist);
            WorldTalk(1073, 10031, protagonist);
            WorldTalk(protagonist, 10032, 1073);
            // Counted for the message before the release, while those who have him as superior are
            // still tied to him.
            int followers = 0;
            for (int q = 0; q < STATUS_PERSON_COUNT; ++q)
                if (q != p && GetPerson(q).bExists() && GetPerson(q).GetStoredSuperior() == p) ++followers;
            g_MessageText.SetNumberArg(static_cast<uint32_t>(followers), 0);
            WorldText(10033);
            g_MessageWindow.End();
            // Comes last, after the messages about him have been shown and closed.
            ReleaseProtagonistVassal(p);
        } else if (man.GetLoyalty() < compatibility + 10) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
            WorldNotice(10034);
            g_MessageWindow.End();
        }
    }
}

// Takes the man out of service first and then marks him as a former vassal and lowers his intimacy
// by half, rounded down.
void ReleaseProtagonistVassal(int person) {
    if (!bIsPersonId(person)) return;
    ReleasePersonFromService(person, 0);
    CPerson& man = GetPerson(person);
    man.SetFormerVassalFlag(1);
    man.SetFormerRelationFlag(3);
    man.ReduceIntimacy(man.GetIntimacy() / 2);
}

int CProtagonist::nGetCarriedWeight() const {
    int weight = 0;
    for (int i = 0; i < GOODS_COUNT; ++i)
        if (const GoodsRecord* row = GetGoodsRecord(i)) weight += m_state.goods[i] * row->weight * 10;
    return weight;
}

// Summons a band member to the council when the band countdown has run out and no council is
// pending. He must be in the lower five classes, outside an army and without a job status.
void CProtagonist::CallBandCouncil() {
    int id = GetProtagonistId();
    if (!bIsPersonId(id)) return;
    CEventPerson& me = GetPerson(id);
    int kind = me.GetFactionKind();
    bool water = kind == FACTION_KIND_WATER_BAND;
    if (!water && kind != FACTION_KIND_MOUNTAIN_BAND) return;
    if (me.bIsInArmy() || !me.IsClassInLowerFive() || me.GetJobStatus() != 0) return;
    CWorldHeader& header = GetWorld();
    if (header.Record().bandCountdown != 0 || header.Record().councilCountdown != COUNTDOWN_OFF) return;
    // Set before the hall check below, so a man already in the mountain band's hall gets no
    // summons but still waits the full interval for the next one.
    header.SetBandCountdown(55 + Rand(21));
    if (!water && g_Shell.nGetDestinationCode() == DEST_MOUNTAIN_BAND_HALL) return;
    // Hidden for the length of the talk and shown again after the message window has closed; the
    // return above comes earlier, so the pair stays balanced.
    ShowScenePersonListAndControls(0);
    header.SetCouncilCountdown(water ? 30 : 25);
    WorldSound(126, 6);
    WorldTalk(1079, water ? 10013 : 10014, id);
    g_MessageWindow.End();
    ShowScenePersonListAndControls(1);
    RefreshStatusPanelOrders();
}

// Closes the voyage of a hired water band. If the protagonist is of class 8 the band pays for its
// losses and he gets the proceeds; in each case that passes the checks the leader is freed and the
// voyage fields are emptied.
void CProtagonist::WaterBandDailyPart() {
    ProtagonistRecord& s = m_state;
    if (!bIsValidFactionId(s.hiredBand)) return;
    CFaction& band = GetFactionById(s.hiredBand);
    int head = band.GetHeadId();
    if (!bIsPersonId(head) || !bIsValidBandIndex(GetPerson(head).GetWaterBandIndex())) return;
    int me = GetProtagonistId();
    if (bIsOfficerId(me) && GetPerson(me).GetClass() == 8) {
        CEventPerson& leader = GetPerson(head);
        band.ReduceFriendship(GetProtagonistFactionId(), 2);
        CPlace& fort = GetSeaFortById(leader.GetHomePlaceId());
        // Half the large ships are lost, but at most 10: a fort with 8 loses 4, one with 30 loses
        // 10.
        fort.SubLargeShips(std::min(fort.GetLargeShips() / 2, 10));
        // Done before the proceeds are worked out, so they depend on the lowered intimacy.
        leader.ReduceIntimacy(20);
        int base = 0;
        switch (s.voyageDestination) {
        case 242: base = 80000; break;
        case 243: base = 100000; break;
        case 244: base = 50000; break;
        case 245: base = 150000; break;
        default: break;
        }
        int skills = leader.GetSkillLevel(11) + leader.GetSkillLevel(3);
        // For destination 242, with intimacy 40 after the reduction and skills adding up to 5, the
        // share is 40 + 8 * 5 = 80 percent of 80000, or 64000. An unlisted destination has base 0.
        int amount = static_cast<int>(
            Percent(static_cast<uint32_t>(base), static_cast<uint32_t>(leader.GetIntimacy() + 8 * skills)));
        int home = GetPerson(me).GetHomePlaceId();
        // The fixed 100000 comes on top whatever the voyage earned: the 64000 above become 164000.
        GetCastleById(home).AddWarFunds(amount + 100000);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(s.voyageDestination), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(home), 1);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(s.hiredBand), 0);
        // Shown ten times larger than booked, the same factor that lies between war funds and the
        // deposit in MonthlyFinances.
        g_MessageText.SetNumberArg(static_cast<uint32_t>(amount + 100000) * 10, 0);
        WorldText(10338);
    }
    // Outside the class 8 block on purpose: the leader must come back even if the protagonist has
    // changed class since hiring him.
    GetPerson(head).SetAbsent(0);
    GetPerson(head).SetConfined(0);
    s.voyageDestination = PLACE_NONE;
    s.hiredBand = FACTION_NONE;
    s.counterBytes[8] = 0;
}
