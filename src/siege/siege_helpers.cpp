/*
 * Turns siege numbers into Big5 labels and answers questions about a war record: which area a code
 * means, which units stand where, and how the battle is going. Areas, order positions and tactic
 * targets are separate numberings, and the functions here convert between them. Label lookups fall
 * back to an empty string, and the index searches return count when nothing matches, so callers
 * must test for that before indexing. The record is read and not changed, but speaking as a unit
 * briefly swaps a person's names.
 */
#include "siege/siege.h"

#include "engine/big5.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"

#include <array>
#include <iterator>

namespace {

// Each table gets its own cache of converted strings, filled on the first call. The raw pointers
// from Big5C are kept, so they must stay valid while the program runs.
template <const auto& kTable>
const char* LabelAt(int value) {
    constexpr size_t N = std::size(kTable);
    static const std::array<const char*, N> big5 = [] {
        std::array<const char*, N> t{};
        for (size_t i = 0; i < N; ++i) t[i] = Big5C(kTable[i]);
        return t;
    }();
    static const char kEmpty[1] = "";
    return value >= 0 && static_cast<size_t>(value) < N ? big5[static_cast<size_t>(value)] : kEmpty;
}

constexpr const char* kCamps[] = {"守方", "攻方"};
constexpr const char* kSides[] = {"本軍", "本軍", "援軍", "援軍", "援軍"};
constexpr const char* kAreas[] = {"正門", "後門", "四之丸", "三之丸", "二之丸", "本丸", "包圍"};
constexpr const char* kCommands[] = {"委任", "待命", "死守", "強襲", "射擊", "特技"};
constexpr const char* kThrow[] = {"拋石"};
// For areas 0 to 5, area * 2 + 1 is the work and area * 2 + 2 its enemy guard, so area 2 has 5 and
// 6. The ring has no work, only guard 13. GetAreaOfPosition relies on this order.
constexpr const char* kPositions[] = {
    "",       "正門",         "正門敵備隊", "後門",         "後門敵備隊", "四之丸",     "四之丸敵備隊",
    "三之丸", "三之丸敵備隊", "二之丸",     "二之丸敵備隊", "本丸",       "本丸敵備隊", "包圍敵備隊"};

}  // namespace

const char* GetSiegeCampLabel(int camp) { return LabelAt<kCamps>(camp); }
const char* GetSiegeSideLabel(int side) { return LabelAt<kSides>(side); }
const char* GetWorkLabel(int work) { return work == AREA_RING ? LabelAt<kAreas>(-1) : LabelAt<kAreas>(work); }
const char* GetSiegeAreaLabel(int area) { return LabelAt<kAreas>(area); }

const char* GetUnitCommandLabel(int command, int troopType) {
    if (command == 4 && IsBigGunType(troopType)) return LabelAt<kThrow>(0);
    return LabelAt<kCommands>(command);
}

const char* GetOrderPositionLabel(int position) { return LabelAt<kPositions>(position); }

// Target codes run in three blocks: 1 to 6 for works, 7 to 13 for the guard of an area, 14 to 38
// for single units. Code 9 is the guard of area 2, code 20 the unit in slot 6.
std::string GetTacticTargetLabel(const CWarRecord& record, int target) {
    if (target >= 1 && target <= 6) return GetWorkLabel(target - 1);
    if (target >= 7 && target <= 13) return GetOrderPositionLabel(GetGuardPosition(target - 7));
    if (target >= 14 && target <= 38) return GetSiegeUnitName(record, target - 14);
    return {};
}

int GetAreaOfTacticTarget(const CWarRecord& record, int target) {
    if (target >= 1 && target <= 6) return target - 1;
    if (target >= 7 && target <= 12) return target - 7;
    if (target == 13) return AREA_RING;
    if (target >= 14 && target <= 38) {
        const WarUnitRecord& u = record.Unit(target - 14);
        return u.bIsFit() ? u.GetArea() : AREA_NONE;
    }
    return AREA_NONE;
}

// Here codes holds order positions, while FindWorkCodeIndex expects tactic targets. The two must
// not be mixed: work 2 is target 3, but position 3 is the back gate.
int FindWorkTargetIndex(const int* codes, int count, int work) {
    for (int i = 0; i < count; ++i)
        if (codes[i] == GetWorkPosition(work) && work >= 0 && work < WAR_WORK_COUNT) return i;
    return count;
}

int FindWorkCodeIndex(const int* codes, int count, int work) {
    for (int i = 0; i < count; ++i)
        if (codes[i] == work + 1 && work >= 0 && work < WAR_WORK_COUNT) return i;
    return count;
}

int FindEnemyPositionOfUnit(const CWarRecord& record, int camp, const int* positions, int count, int slot) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT || GetSiegeCampOfSide(slot / WAR_UNITS_PER_SIDE) == camp) return count;
    const int area = record.Unit(slot).GetArea();
    if (area > AREA_RING) return count;
    for (int i = 0; i < count; ++i)
        if (positions[i] == GetGuardPosition(area)) return i;
    return count;
}

// Matches the guard code of the unit's area or the unit's own code, whichever comes first in
// targets. An enemy in slot 6 standing in area 2 matches 9 or 20.
int FindTacticTargetOfUnit(const CWarRecord& record, int camp, const int* targets, int count, int slot) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT || GetSiegeCampOfSide(slot / WAR_UNITS_PER_SIDE) == camp) return count;
    const int area = record.Unit(slot).GetArea();
    for (int i = 0; i < count; ++i)
        if ((area <= AREA_RING && targets[i] == area + 7) || targets[i] == slot + 14) return i;
    return count;
}

int bIsFriendlySide(const CWarRecord& record, int side) {
    const int camp = record.GetPlayerCamp();
    if (camp == WAR_CAMP_NONE) return side >= 1 && side <= 4 ? 1 : 0;
    return GetSiegeCampOfSide(side) == camp ? 1 : 0;
}

// Forces are measured by dominance, bands by the forts they hold, and other ids give 0. A mountain
// fort with 2550 soldiers and scale 3 adds 25 + 30 = 55; remainders are dropped per fort, before
// summing.
int nGetFactionStrength(int faction) {
    if (bIsForceFactionId(faction)) return GetFactionById(faction).nGetDominance();
    int sum = 0;
    if (bIsMountainBandFactionId(faction)) {
        for (int p = FIRST_MOUNTAIN_FORT; p < FIRST_SEA_FORT; ++p) {
            const CPlace& fort = GetPlaceById(p);
            if (fort.GetOwnerFactionId() == faction) sum += fort.GetSoldiers() / 100 + 10 * fort.GetScale();
        }
    } else if (bIsWaterBandFactionId(faction)) {
        for (int p = FIRST_SEA_FORT; p < PLACE_COUNT; ++p) {
            CSeaFort& fort = GetSeaFortById(p);
            if (fort.GetOwnerFactionId() != faction) continue;
            sum += nComputeShipTotal(fort.GetShips(), fort.GetLargeShips(), fort.GetIronclads()) / 100 +
                   10 * fort.GetScale();
        }
    }
    return sum;
}

// Force a must not serve any force, b included. Unless flag is set, b must also have no other
// active force serving it. The loop uses f both as force index and as faction id, so the two must
// agree.
int bIsFreeForVassalage(int a, int b, int flag) {
    if (!bIsForceFactionId(a) || !bIsForceFactionId(b)) return 0;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        if (f == a) continue;
        // Status 2: the first serves the second.
        if (GetFactionById(a).GetRelationStatus(f) == 2) return 0;
        if (!flag && f != b && GetForceByIndex(f).IsActive() && GetFactionById(f).GetRelationStatus(b) == 2) return 0;
    }
    return 1;
}

std::string GetSiegeUnitName(const CWarRecord& record, int slot) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return {};
    const int person = record.Unit(slot).person;
    const char* label = GetArmySlotLabel(slot % WAR_UNITS_PER_SIDE);
    if (person >= 1100) return label;
    return GetAnyPersonById(person).GetFullName() + Big5("‧") + label;
}

// Positive means the side asked for is ahead; the defenders get the attackers' number with its
// sign turned. With works between 0 and 100 * startDefence, the works part t runs from 0 with all
// intact to 12000 with all gone, and taking off 6000 centres it.
int nGetSiegeScore(const CWarRecord& record, int forAttackers) {
    const WarHeaderRecord& h = record.Header();
    const int64_t d = h.startDefence;
    const int c = bIsValidPlaceId(record.GetPlaceId()) ? GetPlaceById(record.GetPlaceId()).GetScaleClass() : 0;
    int64_t w[WAR_WORK_COUNT];
    for (int i = 0; i < WAR_WORK_COUNT; ++i) w[i] = h.GetWork(i);
    // A siege opened on a place of defence 0 has no works to weigh.
    int64_t t = 0;
    if (d > 0) {
        // With work 1 gone the outer line counts as zero. The added constant is its missing 100 *
        // d multiplied out: 100 * 60 for classes 0 and 1, 100 * 40 for class 2, 100 * 30 above.
        if (w[1] == 0) {
            if (c <= 1) t = (100 * d - w[5]) * 60 / d + 6000;
            else if (c == 2) t = (200 * d - w[5] - w[4]) * 40 / d + 4000;
            else t = (300 * d - w[5] - w[4] - w[3]) * 30 / d + 3000;
        } else if (c == 0) {
            t = (200 * d - w[5] - std::min(w[0], w[1])) * 60 / d;
        } else if (c == 1) {
            // The outer line is work 1 or the average of two others, whichever is lower. With d =
            // 10, w[5] = 1000, w[0] = 1000, w[4] = 600 and w[1] = 700, 1400 is below 1600 and t =
            // 300 * 60 / 10 = 1800. With w[1] = 900 the average 800 is used and t = 1200.
            t = 2 * w[1] < w[4] + w[0] ? (200 * d - w[5] - w[1]) * 60 / d
                                       : (200 * d - w[4] / 2 - w[0] / 2 - w[5]) * 60 / d;
        } else if (c == 2) {
            t = 2 * w[1] < w[3] + w[0] ? (300 * d - w[5] - w[4] - w[1]) * 40 / d
                                       : (300 * d - w[3] / 2 - w[0] / 2 - w[5] - w[4]) * 40 / d;
        } else {
            t = 2 * w[1] < w[2] + w[0] ? (400 * d - w[5] - w[4] - w[3] - w[1]) * 30 / d
                                       : (400 * d - w[2] / 2 - w[0] / 2 - w[5] - w[4] - w[3]) * 30 / d;
        }
    }
    int64_t s = t - 6000;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        if (!record.bIsSideActive(side)) continue;
        const int64_t sign = side == 0 ? -1 : 1;
        const bool main = IsSiegeMainSide(side);
        int64_t morale = 0, troops = 0;
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            const WarUnitRecord& u = record.Unit(side * WAR_UNITS_PER_SIDE + unit);
            morale += u.morale;
            troops += u.GetTroops();
        }
        // Side 0 defends and pulls the score down. Main sides weigh double in morale and troops,
        // while merit counts the same for all. 2000 troops on a main attacking side add 300, or 30
        // after the division by 10.
        s += sign * morale * (main ? 6 : 3);
        s += sign * troops * 3 / (main ? 20 : 40);
        s += sign * record.Side(side).GetArmyMerit();
    }
    s /= 10;
    return static_cast<int>(forAttackers ? s : -s);
}

int IsGuardPosition(int position) {
    return position == 13 || (position >= 2 && position <= 12 && position % 2 == 0) ? 1 : 0;
}

int GetAreaOfPosition(int position) {
    if (position == 13) return AREA_RING;
    // Work and guard of one area fall together through integer division: 5 and 6 both give 2.
    if (position >= 1 && position <= 12) return (position - 1) / 2;
    return AREA_NONE;
}

int IsUnitTarget(int target) { return target >= 7 && target <= 38 ? 1 : 0; }

int bIsShipUnit(const CWarRecord& record, int slot) {
    const int type = record.Unit(slot).GetTroopType();
    return type >= 6 && type <= 8 ? 1 : 0;
}

int bIsProtagonistUnit(const CWarRecord& record, int slot) {
    return slot >= 0 && slot < WAR_UNIT_COUNT && IsProtagonistId(record.Unit(slot).person) ? 1 : 0;
}

// Gates only have to stand, while a bailey or the keep must also have the works before it on the
// main route at 0. For the third bailey those are the main gate and the fourth bailey. The back
// gate is not on the route, so its fall opens nothing here.
int IsFrontWork(const CWarRecord& record, int work) {
    const WarHeaderRecord& h = record.Header();
    auto standing = [&](int w) { return h.IsWorkPresent(w) && h.GetWork(w) > 0; };
    if (work == AREA_MAIN_GATE || work == AREA_BACK_GATE) return standing(work) ? 1 : 0;
    if (work < AREA_FOURTH_BAILEY || work > AREA_MAIN_KEEP || !standing(work)) return 0;
    // The main route: main gate, fourth, third, second bailey, main keep.
    static constexpr int kRoute[] = {AREA_MAIN_GATE, AREA_FOURTH_BAILEY, AREA_THIRD_BAILEY, AREA_SECOND_BAILEY};
    for (int w : kRoute) {
        if (w >= work) break;
        if (h.GetWork(w) != 0) return 0;
    }
    return 1;
}

namespace {

// Lists fit units in ascending slot order and returns how many. A null out only counts; otherwise
// it needs room for every match. A negative action turns that filter off.
int ListUnits(const CWarRecord& record, int area, int* out, int firstSide, int lastSide, int action) {
    int n = 0;
    for (int side = firstSide; side <= lastSide; ++side) {
        if (!record.bIsSideActive(side)) continue;
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            const int slot = side * WAR_UNITS_PER_SIDE + unit;
            const WarUnitRecord& u = record.Unit(slot);
            if (!u.bIsFit() || u.GetArea() != area) continue;
            if (action >= 0 && u.GetDoneAction() != action) continue;
            if (out) out[n] = slot;
            ++n;
        }
    }
    return n;
}

}  // namespace

int ListSideUnitsInArea(const CWarRecord& record, int area, int* out, int side) {
    if (side >= WAR_SIDE_COUNT || side < 0) return ListUnits(record, area, out, 0, WAR_SIDE_COUNT - 1, -1);
    return ListUnits(record, area, out, side, side, -1);
}

int ListCampUnitsInArea(const CWarRecord& record, int area, int* out, int camp) {
    return camp == 0 ? ListUnits(record, area, out, 0, 0, -1) : ListUnits(record, area, out, 1, WAR_SIDE_COUNT - 1, -1);
}

int ListCampUnitsWithAction(const CWarRecord& record, int area, int* out, int camp, int action) {
    return camp == 0 ? ListUnits(record, area, out, 0, 0, action)
                     : ListUnits(record, area, out, 1, WAR_SIDE_COUNT - 1, action);
}

// Tactics that do not suit the unit's troop type are still listed, with flag 0, so the count is
// not the number that can be used. Either output may be null.
int ListUsableSiegeTactics(const CWarRecord& record, int slot, uint32_t* ids, uint32_t* flags) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return 0;
    const WarUnitRecord& u = record.Unit(slot);
    const uint32_t mask = 1u << (slot < WAR_UNITS_PER_SIDE ? 25 : 26);
    uint32_t found[64];
    const int count = QueryTacticsOfPerson(u.person, found, mask, nullptr);
    for (int i = 0; i < count; ++i) {
        if (ids) ids[i] = found[i];
        if (flags)
            flags[i] =
                u.GetTroopType() >= 9 || GetTacticRecord(static_cast<int>(found[i])).bAllowsTroopType(u.GetTroopType())
                    ? 1
                    : 0;
    }
    return count;
}

void SayAsSiegeUnit(const CWarRecord& record, int slot, int message, int listenerSlot, int wait) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return;
    const int speaker = record.Unit(slot).person;
    const int listener =
        listenerSlot >= 0 && listenerSlot < WAR_UNIT_COUNT ? record.Unit(listenerSlot).person : speaker;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(speaker), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(listener), 1);
    // The text is built before the names are swapped, so the temporary names cannot get into it.
    const std::string text = g_MessageText.GetText(static_cast<MessageId>(message));
    if (!bIsAnyPersonId(speaker)) return;
    CPerson& p = GetAnyPersonById(speaker);
    // An exit added between here and the restore at the end would leave the person with the unit
    // label as a name.
    p.SaveNamesToScratch();
    if (record.bHasPlayerArmy() && speaker >= 1000) {
        const int s = record.GetPlayerSide(), t = slot / WAR_UNITS_PER_SIDE;
        // The player's own side is tested first and the other camp second, so main and relief
        // armies are told apart only among allies.
        const char* relation = t == s                                           ? "自軍‧"
                               : GetSiegeCampOfSide(t) != GetSiegeCampOfSide(s) ? "敵軍‧"
                               : IsSiegeMainSide(t)                             ? "本軍‧"
                                                                                : "援軍‧";
        p.SetNames(Big5C(relation), GetArmySlotLabel(slot % WAR_UNITS_PER_SIDE));
    }
    g_MessageWindow.ShowSpeakerText(speaker, text.c_str(), wait);
    p.RestoreNamesFromScratch();
}
