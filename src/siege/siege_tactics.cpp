/*
 * Decides which siege tactics a unit may use, what they can be aimed at, and which one the
 * computer plans for a unit. Targets travel as a single int code: 0 for none, area + 1 for a work,
 * area + 7 for a whole area, slot + 14 for a unit. nGetSiegeTacticRefusal gives the verdict,
 * CanUseSiegeTactic turns it into yes or no with optional dialogs, and ListSiegeTacticTargets
 * supplies the codes. ChooseSiegeTactic combines them for a unit of g_CurrentSiege and writes the
 * chosen tactic and target into its record. Many conditions stand in both the refusal check and
 * the target list, so a change to one usually needs the other.
 */
#include "siege/siege_tactics.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "siege/siege.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Cap on the codes ListSiegeTacticTargets returns, so a caller passing an output buffer needs room
// for this many.
constexpr int kMaxTargets = 20;
// Ids outside this list are turned away by the public functions that take a tactic. The largest is
// 60, which the id test and the 64-entry table in ChooseSiegeTactic rely on.
constexpr int kSiegeTactics[] = {3,  5,  6,  8,  11, 15, 18, 24, 26, 29, 30, 31, 33, 34, 42, 45,
                                 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60};

// The first side's slots form camp 0, which holds the works; the slots of the other sides together
// form camp 1, the attackers.
int SiegeTacticsCampOf(int slot) { return slot < WAR_UNITS_PER_SIDE ? 0 : 1; }
bool IsOneOf(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }
bool IsShipType(int type) { return type >= 6 && type <= 8; }
// Only persons 0 to 999 count as named. Test this before GetPerson, as the callers here do,
// because a unit's person field can hold other values.
bool SiegeTacticsIsNamed(int person) { return person >= 0 && person < 1000; }
// A unit code is slot + 14, so slot 0 is 14 and slot 24 is 38.
bool IsUnitCode(int code) { return code >= 14 && code <= 38; }
// A work code is area + 1, so areas 0 to 5 give codes 1 to 6.
bool IsWorkCode(int code) { return code >= 1 && code <= 6; }

// Lists the other camp's units in the area and returns their number; with out null it serves as a
// plain count. An area outside 0 to AREA_RING yields 0 without a lookup.
int SiegeTacticsEnemiesIn(const CWarRecord& r, int slot, int area, int* out) {
    if (area < 0 || area > AREA_RING) return 0;
    return ListCampUnitsInArea(r, area, out, 1 - SiegeTacticsCampOf(slot));
}

// Looks through the unit's own side, not its whole camp. The limit is WAR_MORALE_MAX, whatever
// number the name suggests.
bool AnyFitBelow200(const CWarRecord& r, int slot) {
    const int side = slot / WAR_UNITS_PER_SIDE;
    for (int u = 0; u < WAR_UNITS_PER_SIDE; ++u) {
        const WarUnitRecord& w = r.Unit(side * WAR_UNITS_PER_SIDE + u);
        if (w.bIsFit() && w.morale < WAR_MORALE_MAX) return true;
    }
    return false;
}

// True if a fit unit of the same side holds a stance with days left, which QuestionOf uses to word
// its question for the side-wide tactics.
bool AnyStanceWithDays(const CWarRecord& r, int slot) {
    const int side = slot / WAR_UNITS_PER_SIDE;
    for (int u = 0; u < WAR_UNITS_PER_SIDE; ++u) {
        const WarUnitRecord& w = r.Unit(side * WAR_UNITS_PER_SIDE + u);
        if (w.bIsFit() && w.GetStance() != 0 && w.GetStanceDays() > 0) return true;
    }
    return false;
}

// A work of an area 0..5 that can still be repaired.
bool IsRepairable(const CWarRecord& r, int area) {
    // A work at 0 is gone and cannot be repaired, and one at full strength needs nothing. Full
    // strength is startDefence * 100: with startDefence 60, values 1 to 5999 pass.
    if (area < 0 || area > AREA_MAIN_KEEP) return false;
    const int d = r.Header().GetWork(area);
    return d > 0 && d < r.Header().startDefence * 100;
}

bool WorkStands(const CWarRecord& r, int area) {
    return area >= 0 && area <= AREA_MAIN_KEEP && r.Header().GetWork(area) > 0;
}

// The first slot of each side is its commander's.
bool IsCommander(int slot) { return slot % WAR_UNITS_PER_SIDE == 0; }

// The name is cut to 15 bytes and always terminated, as the record's field need not end in a zero
// within them. The buffer is static, so the next call overwrites the result; use or copy it before
// asking for another name.
const char* TacticName(int tactic) {
    static char name[16];
    std::memcpy(name, GetTacticRecord(tactic).name, 15);
    name[15] = 0;
    return name;
}

// The stored target of a planned tactic is still good.
bool IsPlannedTargetGood(const CWarRecord& r, int slot, int tactic) {
    // Judges the code saved in the unit's record against the present state, since the target may
    // have moved, fallen or been destroyed after planning. Shots are tested first, then tactics
    // against a unit in the same area, then those aimed at a work or area. Tactics without a
    // target reach the default and pass.
    const WarUnitRecord& u = r.Unit(slot);
    const int code = u.GetTacticTarget(), area = u.GetArea(), camp = SiegeTacticsCampOf(slot), type = u.GetTroopType();
    const bool series = IsOneOf(tactic, {TACTIC_RAPID_SHOT, TACTIC_VOLLEY_SHOT, TACTIC_CHAIN_SHOT});
    if (IsOneOf(tactic, {TACTIC_SNIPE, TACTIC_FIRE_ROCKET, TACTIC_FIRE_ARROW, TACTIC_BROADSIDE, TACTIC_ARROW_STORM}) ||
        series) {
        // Only the three series shots may hold a work code, and it stays good while that work
        // stands. For the other shots a work code fails the unit test below.
        if (series && IsWorkCode(code)) return r.Header().GetWork(code - 1) > 0;
        if (!IsUnitCode(code)) return false;
        const WarUnitRecord& t = r.Unit(code - 14);
        if (!t.bIsFit()) return false;
        // Camp 0 may hit a unit in any area. An attacker needs the target in its own area, unless
        // it is a big gun type firing a series shot.
        return camp == 0 || t.GetArea() == area || (series && IsBigGunType(type));
    }
    if (IsOneOf(tactic,
                {TACTIC_LURE, TACTIC_GHOST_PLOT, TACTIC_ASSASSINATE, TACTIC_REVILE, TACTIC_PROVOKE, TACTIC_THREATEN})) {
        if (!IsUnitCode(code)) return false;
        const WarUnitRecord& t = r.Unit(code - 14);
        return t.bIsFit() && t.GetArea() == area;
    }
    const int codeArea = GetAreaOfTacticTarget(r, code);
    switch (tactic) {
    case TACTIC_THUNDER:
    case TACTIC_INTIMIDATE: return codeArea == area;
    case TACTIC_WILD_VOLLEY: return camp == 0 ? codeArea <= AREA_RING : codeArea == area;
    case TACTIC_BOILING_WATER:
    case TACTIC_FALLING_ROCKS: return codeArea == area && SiegeTacticsEnemiesIn(r, slot, codeArea, nullptr) > 0;
    case TACTIC_GATE_BLAST:
    case TACTIC_FORCE_ASSAULT:
    case TACTIC_FIRE_ATTACK:
    case TACTIC_TUNNEL: return codeArea == area && WorkStands(r, codeArea);
    case TACTIC_URGENT_REPAIR: return codeArea == area && IsRepairable(r, codeArea);
    default: return true;
    }
}

void ShowRefusal(int message, int tactic) {
    // Message 12779 gets no tactic name; the other refusals shown here take it as argument 0.
    if (message != 12779) g_MessageText.SetStringArg(TacticName(tactic), 0);
    const std::string text = g_MessageText.GetText(static_cast<MessageId>(message));
    TalkText(text.c_str(), nullptr);
}

int Ask(int message, int tactic) {
    g_MessageText.SetStringArg(TacticName(tactic), 0);
    const std::string text = g_MessageText.GetText(static_cast<MessageId>(message));
    return TalkAskYesNoText(text.c_str(), nullptr);
}

// The confirmation question a tactic without target asks; 0 none.
int QuestionOf(const CWarRecord& r, int slot, int tactic) {
    // 12762 is asked when a stance is already in force, 12745 otherwise. The two side-wide tactics
    // look at every fit unit of the side and need days left, while the two single-unit ones look
    // only at this unit's stance.
    switch (tactic) {
    case TACTIC_BUTTERFLY:
    case TACTIC_GENERAL_ASSAULT: return AnyStanceWithDays(r, slot) ? 12762 : 12745;
    case TACTIC_STAND_FIRM:
    case TACTIC_FIGHT_HARD: return r.Unit(slot).GetStance() != 0 ? 12762 : 12745;
    case TACTIC_REWARD:
    case TACTIC_CHEER:
    case TACTIC_ENCOURAGE: return 12745;
    default: return 0;
    }
}

}  // namespace

int bIsSiegeTactic(int tactic) {
    return std::find(std::begin(kSiegeTactics), std::end(kSiegeTactics), tactic) != std::end(kSiegeTactics) ? 1 : 0;
}

// ------------------------------------------------------------ checks

int nGetSiegeTacticRefusal(const CWarRecord& r, int slot, int tactic, int testPlanned) {
    // Returns 0 when the tactic may be used, a positive message id when there is a reason to show,
    // and -1 for a refusal without a message. Weather is judged first, so its message wins over
    // any other reason.
    if (!bIsSiegeTactic(tactic) || slot < 0 || slot >= WAR_UNIT_COUNT) return -1;
    const WarUnitRecord& u = r.Unit(slot);
    const int camp = SiegeTacticsCampOf(slot), type = u.GetTroopType(), area = u.GetArea();
    const int weather = GetWeather();
    // Weather 2 and 3 stop shooting and fire tactics. Camp 0 keeps its shots, and for attackers
    // the series shots and sniping depend on troop type, but TACTIC_GATE_BLAST and
    // TACTIC_FIRE_ATTACK are refused to both camps.
    if (weather == 2 || weather == 3) {
        bool refused = false;
        if (IsOneOf(tactic, {TACTIC_RAPID_SHOT, TACTIC_VOLLEY_SHOT, TACTIC_CHAIN_SHOT}))
            refused = camp == 1 && IsOneOf(type, {2, 3, 4});
        else if (tactic == TACTIC_SNIPE) refused = camp == 1 && IsOneOf(type, {2, 4});
        else if (IsOneOf(tactic, {TACTIC_FIRE_ROCKET, TACTIC_THUNDER, TACTIC_FIRE_ARROW})) refused = camp == 1;
        else if (IsOneOf(tactic, {TACTIC_GATE_BLAST, TACTIC_FIRE_ATTACK})) refused = true;
        if (refused) return 12746;
    }
    int message = 0;
    switch (tactic) {
    case TACTIC_THUNDER:
    case TACTIC_INTIMIDATE:
        if (SiegeTacticsEnemiesIn(r, slot, area, nullptr) == 0) message = 12748;
        break;
    case TACTIC_BUTTERFLY:
    case TACTIC_GENERAL_ASSAULT:
        if (!IsCommander(slot)) message = 12761;
        break;
    case TACTIC_REWARD:
        // The tests run from rank to funds to need, and the first failure picks the message.
        // Exactly 300 funds is enough, the same limit ChooseSiegeTactic uses.
        if (!IsCommander(slot)) message = 12761;
        else if (r.Side(slot / WAR_UNITS_PER_SIDE).GetWarFunds() < 300) message = 12779;
        else if (!AnyFitBelow200(r, slot)) message = 12780;
        break;
    case TACTIC_STAND_FIRM:
    case TACTIC_FIGHT_HARD: break;
    case TACTIC_CHEER:
        if (u.morale >= WAR_MORALE_MAX) message = 12780;
        break;
    case TACTIC_ENCOURAGE:
        if (!IsCommander(slot)) message = 12761;
        else if (!AnyFitBelow200(r, slot)) message = 12780;
        break;
    case TACTIC_GATE_BLAST:
        // Outside the work areas there is a message to show, but a wrong camp or a work already at
        // 0 is refused silently with -1.
        if (area > AREA_MAIN_KEEP) message = 12777;
        else if (camp != 1 || !WorkStands(r, area)) message = -1;
        break;
    case TACTIC_FORCE_ASSAULT:
    case TACTIC_FIRE_ATTACK:
    case TACTIC_TUNNEL:
        if (area == AREA_RING) message = 12777;
        else if (!(camp == 1 && area <= AREA_MAIN_KEEP)) message = 12747;
        break;
    case TACTIC_BOILING_WATER:
    case TACTIC_FALLING_ROCKS:
        if (camp != 0 || SiegeTacticsEnemiesIn(r, slot, area, nullptr) == 0) message = 12748;
        break;
    case TACTIC_URGENT_REPAIR:
        if (camp != 0 || !IsRepairable(r, area)) message = 12800;
        break;
    default:
        // Tactics without a case of their own are usable exactly when they have at least one
        // target, so the rules for them live in ListSiegeTacticTargets.
        if (ListSiegeTacticTargets(r, slot, tactic, nullptr) == 0) message = 12748;
        break;
    }
    if (message) return message;
    // Matters only if this same tactic is already planned for the unit; a plan for another tactic
    // has no bearing on the answer.
    if (testPlanned && u.GetTactic() == tactic && !IsPlannedTargetGood(r, slot, tactic)) return -1;
    return 0;
}

// Returns 1 if the tactic may go ahead. With explain set, refusals are shown and some tactics also
// need a yes from the player, so a 0 can mean that the player declined.
int CanUseSiegeTactic(CWarRecord& r, int slot, int tactic, int explain) {
    // The saved target is tested only in calls without explain. When explaining, the tactic is
    // being judged afresh, so an outdated target from an earlier plan must not block it.
    const int refusal = nGetSiegeTacticRefusal(r, slot, tactic, explain ? 0 : 1);
    if (refusal == 12746) {
        if (explain) {
            // This message takes two arguments, the weather and then the tactic name, so it cannot
            // go through ShowRefusal, which fills only argument 0.
            g_MessageText.SetStringArg(GetWeatherLabel().c_str(), 0);
            g_MessageText.SetStringArg(TacticName(tactic), 1);
            const std::string text = g_MessageText.GetText(static_cast<MessageId>(12746));
            TalkText(text.c_str(), nullptr);
        }
        return 0;
    }
    if (refusal == 12800) {
        const int area = r.Unit(slot).GetArea();
        g_MessageText.SetStringArg(GetWorkLabel(area), 0);
        g_MessageText.SetStringArg(TacticName(tactic), 1);
        const std::string text = g_MessageText.GetText(static_cast<MessageId>(12800));
        TalkText(text.c_str(), nullptr);
        return 0;
    }
    if (refusal > 0) {
        if (explain) ShowRefusal(refusal, tactic);
        return 0;
    }
    // A refusal of -1 has no text, so it ends here without a dialog even when explain is set.
    if (refusal < 0) return 0;
    if (explain) {
        const int question = QuestionOf(r, slot, tactic);
        if (question && !Ask(question, tactic)) return 0;
    }
    return 1;
}

// Fills out with target codes and returns their number; a null out only counts, which is how the
// refusal check uses it. Tactics that need no target yield the single code 0, so a result of 1 can
// stand for "usable, nothing to aim at". Invalid slots or tactics give 0.
int ListSiegeTacticTargets(const CWarRecord& r, int slot, int tactic, int* out) {
    if (!bIsSiegeTactic(tactic) || slot < 0 || slot >= WAR_UNIT_COUNT) return 0;
    const WarUnitRecord& u = r.Unit(slot);
    const int camp = SiegeTacticsCampOf(slot), type = u.GetTroopType(), area = u.GetArea();
    int codes[WAR_UNIT_COUNT + 8];
    int n = 0;
    // Codes past the cap are dropped silently, so the order of adding decides which ones survive.
    auto add = [&](int code) {
        if (n < kMaxTargets) codes[n++] = code;
    };
    // Camp 0 shoots at attackers in any area, so this walks all slots after the first side and
    // skips unfit units and inactive sides. With namedOnly, units led by an unnamed or ill person
    // are left out.
    auto fitAttackers = [&](bool namedOnly) {
        for (int s = WAR_UNITS_PER_SIDE; s < WAR_UNIT_COUNT; ++s) {
            const WarUnitRecord& t = r.Unit(s);
            if (!t.bIsFit() || !r.bIsSideActive(s / WAR_UNITS_PER_SIDE)) continue;
            if (namedOnly && (!SiegeTacticsIsNamed(t.person) || GetPerson(t.person).bIsIll())) continue;
            add(s + 14);
        }
    };
    // The same filter, but limited to enemies sharing the unit's area.
    auto enemiesHere = [&](bool namedOnly) {
        int slots[WAR_UNIT_COUNT];
        const int k = SiegeTacticsEnemiesIn(r, slot, area, slots);
        for (int i = 0; i < k; ++i) {
            const int person = r.Unit(slots[i]).person;
            if (namedOnly && (!SiegeTacticsIsNamed(person) || GetPerson(person).bIsIll())) continue;
            add(slots[i] + 14);
        }
    };
    switch (tactic) {
    case TACTIC_RAPID_SHOT:
    case TACTIC_VOLLEY_SHOT:
    case TACTIC_CHAIN_SHOT:
        if (camp == 0) fitAttackers(false);
        else if (IsBigGunType(type)) {
            // Big guns reach every standing work and every fit unit of the first side, wherever
            // they are. Other attackers are held to their own area.
            for (int w = 0; w < WAR_WORK_COUNT; ++w)
                if (r.Header().GetWork(w) > 0) add(w + 1);
            for (int s = 0; s < WAR_UNITS_PER_SIDE; ++s)
                if (r.Unit(s).bIsFit() && r.bIsSideActive(0)) add(s + 14);
        } else enemiesHere(false);
        break;
    case TACTIC_SNIPE:
        if (camp == 0) fitAttackers(true);
        else enemiesHere(true);
        break;
    case TACTIC_FIRE_ROCKET:
    case TACTIC_FIRE_ARROW:
    case TACTIC_BROADSIDE:
    case TACTIC_ARROW_STORM:
        if (camp == 0) fitAttackers(false);
        else enemiesHere(false);
        break;
    case TACTIC_LURE:
    case TACTIC_GHOST_PLOT:
    case TACTIC_REVILE:
    case TACTIC_PROVOKE:
    case TACTIC_THREATEN: enemiesHere(false); break;
    case TACTIC_ASSASSINATE: enemiesHere(true); break;
    case TACTIC_THUNDER:
    case TACTIC_INTIMIDATE:
        if (SiegeTacticsEnemiesIn(r, slot, area, nullptr) > 0) add(area + 7);
        break;
    case TACTIC_WILD_VOLLEY:
        if (camp == 0) {
            // Camp 0 may pick any area that holds attackers, the ring included. An attacker can
            // only pick its own area.
            for (int a = 0; a <= AREA_RING; ++a)
                if (ListCampUnitsInArea(r, a, nullptr, 1) > 0) add(a + 7);
        } else if (SiegeTacticsEnemiesIn(r, slot, area, nullptr) > 0) add(area + 7);
        break;
    case TACTIC_BOILING_WATER:
    case TACTIC_FALLING_ROCKS:
        if (camp == 0 && SiegeTacticsEnemiesIn(r, slot, area, nullptr) > 0) add(area + 7);
        break;
    case TACTIC_GATE_BLAST:
        // Tactics against a work use area + 1, while tactics against the units in an area use area
        // + 7. Area 2 is therefore 3 as a work and 9 as an area.
        if (camp == 1 && WorkStands(r, area)) add(area + 1);
        break;
    case TACTIC_FORCE_ASSAULT:
    case TACTIC_FIRE_ATTACK:
    case TACTIC_TUNNEL:
        if (camp == 1 && area <= AREA_MAIN_KEEP) add(area + 1);
        break;
    case TACTIC_URGENT_REPAIR:
        if (camp == 0 && IsRepairable(r, area)) add(area + 1);
        break;
    case TACTIC_BUTTERFLY:
    case TACTIC_STAND_FIRM:
    case TACTIC_FIGHT_HARD:
    case TACTIC_GENERAL_ASSAULT:
    case TACTIC_CHEER: add(0); break;
    case TACTIC_REWARD:
    case TACTIC_ENCOURAGE:
        if (AnyFitBelow200(r, slot)) add(0);
        break;
    default: break;
    }
    if (out) std::copy(codes, codes + n, out);
    return n;
}

int ExecuteSiegeTactic(CWarRecord& r, int slot, int tactic) {
    if (!bIsSiegeTactic(tactic) || slot < 0 || slot >= WAR_UNIT_COUNT) return 0;
    return RunSiegeTacticEffect(r, slot, tactic);
}

// ------------------------------------------------ the computer's choice

uint32_t GetSiegeUnitTargetScore(const CWarRecord& r, int slot) {
    // Weighs a unit as a target: a fixed bonus for commanders plus a random part that grows with
    // troops and fame. The score is drawn anew on each call, so compute it once per comparison.
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return 0;
    const WarUnitRecord& u = r.Unit(slot);
    const int fame = SiegeTacticsIsNamed(u.person) ? GetPerson(u.person).GetFame() : 0;
    // Indexed by side. A commander on side 1 with 3000 troops and fame 500 gets 4096 plus
    // Rand(350), since 3000 / 10 + 500 / 10 = 350, so a large non-commander unit seldom comes
    // close.
    static constexpr uint32_t kBonus[WAR_SIDE_COUNT] = {5120, 4096, 3072, 2048, 1024};
    const uint32_t bonus = IsCommander(slot) ? kBonus[slot / WAR_UNITS_PER_SIDE] : 0;
    // The clamp has to come before the cast to 16 bits: without it, 70000 would wrap to 4464 and a
    // huge unit would look small.
    return bonus + Rand(static_cast<uint16_t>(std::min(u.GetTroops() / 10 + fame / 10, 65535)));
}

namespace {

// The sort moves codes together with their scores, so callers pass working copies rather than the
// list they were given. count must be at least 1, because codes[0] is read unconditionally.
int BestByScore(int* codes, uint32_t* scores, int count) {
    CMergeSorterOf<int, uint32_t> sorter;
    sorter.Sort(0, static_cast<uint32_t>(count), CompareUnsignedForSort, scores, codes, nullptr);
    return codes[0];
}

}  // namespace

// Scores each unit code and takes the best; codes that are not units score 0. WAR_TARGET_NONE is
// both the "no target" result and the size of the work arrays, hence the cap on count.
int PickSiegeUnitTarget(const CWarRecord& r, int, const int* codes, int count) {
    if (count <= 0) return WAR_TARGET_NONE;
    int c[WAR_TARGET_NONE];
    uint32_t scores[WAR_TARGET_NONE];
    count = std::min(count, WAR_TARGET_NONE);
    for (int i = 0; i < count; ++i) {
        c[i] = codes[i];
        scores[i] = IsUnitCode(codes[i]) ? GetSiegeUnitTargetScore(r, codes[i] - 14) : 0;
    }
    return BestByScore(c, scores, count);
}

// Chooses for the series shots, where works and units can stand in one list. Only big guns outside
// the first side may prefer works, and they do so only if no listed unit is near and the 50
// percent draw leaves works in play.
int PickSiegeVolleyTarget(const CWarRecord& r, int slot, const int* codes, int count) {
    if (count <= 0) return WAR_TARGET_NONE;
    count = std::min(count, WAR_TARGET_NONE);
    // nGetAreaDistance takes a slot but no record, so r is made the current siege first. Keep this
    // scope ahead of the distance calls.
    const CCurrentSiegeScope scope(const_cast<CWarRecord&>(r));
    const int type = r.Unit(slot).GetTroopType();
    const bool artillery = slot >= WAR_UNITS_PER_SIDE && slot < WAR_UNIT_COUNT && IsBigGunType(type);
    bool unitsPreferred = false;
    if (artillery)
        for (int i = 0; i < count && !unitsPreferred; ++i)
            if (IsUnitCode(codes[i]) && nGetAreaDistance(slot, r.Unit(codes[i] - 14).GetArea()) < 2)
                unitsPreferred = true;
    // Drawn for every shooter, big gun or not, so moving it under a condition would change the
    // sequence of random numbers.
    const bool drawn = Chance(50);
    int c[WAR_TARGET_NONE];
    uint32_t scores[WAR_TARGET_NONE];
    for (int i = 0; i < count; ++i) {
        c[i] = codes[i];
        // Nearer works score higher: distance 2 gives (10 - 2) * 65536 = 524288, far above a unit
        // score, whose bonus is at most 5120 and whose random range is capped at 65535. From
        // distance 10 on, a work scores 0.
        if (IsWorkCode(codes[i]))
            scores[i] = artillery && !drawn && !unitsPreferred
                            ? static_cast<uint32_t>(std::max(10 - nGetAreaDistance(slot, codes[i] - 1), 0)) * 65536u
                            : 0;
        else scores[i] = IsUnitCode(codes[i]) ? GetSiegeUnitTargetScore(r, codes[i] - 14) : 0;
    }
    return BestByScore(c, scores, count);
}

// A single candidate is returned at once, without using a random number. Otherwise the kind of
// tactic selects the scoring, and tactics with no scoring of their own take an evenly drawn code.
int ChooseSiegeTacticTarget(const CWarRecord& r, int slot, int tactic, const int* codes, int count) {
    if (count <= 0) return WAR_TARGET_NONE;
    count = std::min(count, WAR_TARGET_NONE);
    if (count == 1) return codes[0];
    if (IsOneOf(tactic, {TACTIC_RAPID_SHOT, TACTIC_VOLLEY_SHOT, TACTIC_CHAIN_SHOT}))
        return PickSiegeVolleyTarget(r, slot, codes, count);
    if (IsOneOf(tactic, {TACTIC_SNIPE, TACTIC_FIRE_ROCKET, TACTIC_LURE, TACTIC_GHOST_PLOT, TACTIC_ASSASSINATE,
                         TACTIC_FIRE_ARROW, TACTIC_BROADSIDE, TACTIC_ARROW_STORM, TACTIC_REVILE, TACTIC_PROVOKE,
                         TACTIC_THREATEN}))
        return PickSiegeUnitTarget(r, slot, codes, count);
    return codes[Rand(static_cast<uint16_t>(count))];
}

// Plans a tactic for one unit of the current siege and returns 1 if one was stored, 0 if not. The
// rows below run in priority order and the first to pass wins, so their order is part of the
// behaviour. A unit without tactic points gets no plan.
int ChooseSiegeTactic(int slot) {
    if (!g_CurrentSiege || slot < 0 || slot >= WAR_UNIT_COUNT) return 0;
    CWarRecord& r = *g_CurrentSiege;
    WarUnitRecord& u = r.Unit(slot);
    if (u.GetTacticPoints() <= 0) return 0;
    uint32_t ids[64], flags[64];
    const int known = ListUsableSiegeTactics(r, slot, ids, flags);
    bool has[64] = {};
    // has[] marks the ids that are both listed and flagged. The limit of 61 keeps the index inside
    // the table.
    for (int i = 0; i < known; ++i)
        if (flags[i] && ids[i] < 61) has[ids[i]] = true;
    const int camp = SiegeTacticsCampOf(slot), type = u.GetTroopType(), area = u.GetArea();
    const bool commander = IsCommander(slot), ship = IsShipType(type), good = GetWeather() <= 1;
    const bool atWork = area <= AREA_MAIN_KEEP;
    const WarHeaderRecord& h = r.Header();
    auto anyLowMorale = [&] {
        const int side = slot / WAR_UNITS_PER_SIDE;
        for (int i = 0; i < WAR_UNITS_PER_SIDE; ++i) {
            const WarUnitRecord& w = r.Unit(side * WAR_UNITS_PER_SIDE + i);
            if (w.bIsFit() && w.morale < 30) return true;
        }
        return false;
    };
    auto lacks = [&](std::initializer_list<int> list) {
        for (int t : list)
            if (has[t]) return false;
        return true;
    };
    int codes[kMaxTargets];
    // Every call refills the shared codes buffer, so its contents belong to the last tactic asked
    // about.
    auto targets = [&](int t) { return ListSiegeTacticTargets(r, slot, t, codes); };
    // Called without explain, so no question is asked, and the saved target is tested if t is the
    // tactic already planned.
    auto allowed = [&](int t) { return CanUseSiegeTactic(r, slot, t, 0) != 0; };
    // Kinds of target: none (code 0), own work, enemies of own area, chosen, first.
    enum { NONE, OWN_WORK, OWN_ENEMIES, CHOSEN, FIRST };
    // The list is built again here for CHOSEN and FIRST, because codes may still hold another
    // tactic's targets from an earlier row's condition.
    auto store = [&](int t, int kind) {
        int target = 0;
        switch (kind) {
        case OWN_WORK: target = area + 1; break;
        case OWN_ENEMIES: target = area + 7; break;
        case CHOSEN: target = ChooseSiegeTacticTarget(r, slot, t, codes, targets(t)); break;
        case FIRST: target = targets(t) > 0 ? codes[0] : WAR_TARGET_NONE; break;
        default: break;
        }
        u.SetTactic(t);
        u.SetTacticTarget(target);
        return 1;
    };
    // Rows in order; each row's conditions are tested before its chance.
    auto row = [&](int t, bool cond, int chance, int kind) {
        // The chance is drawn only after the tactic and condition hold, and a chance of 0 means
        // certain, with no draw. The condition itself is evaluated by the caller before this test,
        // which is why costly ones repeat has[t] in front.
        if (!has[t] || !cond) return false;
        if (chance && !Chance(static_cast<uint32_t>(chance))) return false;
        store(t, kind);
        return true;
    };
    // Low morale comes first and needs no luck: a commander acts if any fit unit of the side is
    // below 30, and further down a unit cheers itself on its own morale.
    if (row(TACTIC_ENCOURAGE, commander && anyLowMorale(), 0, NONE)) return 1;
    if (row(TACTIC_REWARD, commander && r.Side(slot / WAR_UNITS_PER_SIDE).GetWarFunds() >= 300 && anyLowMorale(), 0,
            NONE))
        return 1;
    if (row(TACTIC_CHEER, u.morale < 30, 0, NONE)) return 1;
    // Half of full strength is the trigger. With startDefence 60, full is 6000 and repair is
    // considered below 3000.
    if (row(TACTIC_URGENT_REPAIR, camp == 0 && atWork && h.GetWork(area) < 50 * h.startDefence, 50, OWN_WORK)) return 1;
    if (row(TACTIC_GENERAL_ASSAULT, has[TACTIC_GENERAL_ASSAULT] && commander && !ship && u.GetStance() != 3, 50, NONE))
        return 1;
    if (row(TACTIC_BUTTERFLY, has[TACTIC_BUTTERFLY] && commander && ship && u.GetStance() != 4, 50, NONE)) return 1;
    if (row(TACTIC_GATE_BLAST, has[TACTIC_GATE_BLAST] && camp == 1 && atWork && allowed(TACTIC_GATE_BLAST), 50,
            OWN_WORK))
        return 1;
    // Clear weather is required of attackers only, matching the weather refusal, which does not
    // stop camp 0 from using this tactic.
    if (row(TACTIC_THUNDER, type == 5 && SiegeTacticsEnemiesIn(r, slot, area, nullptr) > 0 && (good || camp == 0), 50,
            OWN_ENEMIES))
        return 1;
    if (row(TACTIC_LURE, has[TACTIC_LURE] && type == 5 && targets(TACTIC_LURE) > 0, 50, CHOSEN)) return 1;
    if (row(TACTIC_TUNNEL, camp == 1 && atWork && !ship, 30, OWN_WORK)) return 1;
    if (row(TACTIC_GHOST_PLOT, has[TACTIC_GHOST_PLOT] && targets(TACTIC_GHOST_PLOT) > 0, 30, CHOSEN)) return 1;
    if (row(TACTIC_INTIMIDATE, has[TACTIC_INTIMIDATE] && targets(TACTIC_INTIMIDATE) > 0, 30, FIRST)) return 1;
    if (row(TACTIC_FALLING_ROCKS, has[TACTIC_FALLING_ROCKS] && camp == 0 && targets(TACTIC_FALLING_ROCKS) > 0, 30,
            FIRST))
        return 1;
    if (row(TACTIC_FIGHT_HARD, u.GetStance() == 0, 30, NONE)) return 1;
    // Combines possession, permission and a non-empty list. The order saves work, since the later
    // tests run only when the earlier ones pass.
    auto aimed = [&](int t) { return has[t] && allowed(t) && targets(t) > 0; };
    if (row(TACTIC_CHAIN_SHOT, aimed(TACTIC_CHAIN_SHOT), 30, CHOSEN)) return 1;
    if (row(TACTIC_ASSASSINATE, aimed(TACTIC_ASSASSINATE), 30, CHOSEN)) return 1;
    if (row(TACTIC_SNIPE, aimed(TACTIC_SNIPE), 30, CHOSEN)) return 1;
    if (row(TACTIC_FIRE_ROCKET, aimed(TACTIC_FIRE_ROCKET), 30, CHOSEN)) return 1;
    if (row(TACTIC_WILD_VOLLEY, aimed(TACTIC_WILD_VOLLEY), 30, FIRST)) return 1;
    // From here, lacks() bars a row if the unit has any listed id, even if that id's own row
    // failed its chance. A unit with id 8 therefore never reaches volley shot or rapid shot.
    if (row(TACTIC_VOLLEY_SHOT, lacks({8}) && aimed(TACTIC_VOLLEY_SHOT), 30, CHOSEN)) return 1;
    if (row(TACTIC_THREATEN, lacks({53}) && aimed(TACTIC_THREATEN), 30, CHOSEN)) return 1;
    if (row(TACTIC_ARROW_STORM, lacks({48}) && aimed(TACTIC_ARROW_STORM), 30, CHOSEN)) return 1;
    // Fire is refused to both camps in weather 2 and 3, so good is tested here directly, as this
    // row does not call allowed().
    if (row(TACTIC_FIRE_ATTACK, camp == 1 && atWork && good && lacks({57}), 30, OWN_WORK)) return 1;
    if (row(TACTIC_BOILING_WATER, camp == 0 && lacks({59}) && aimed(TACTIC_BOILING_WATER), 30, FIRST)) return 1;
    if (row(TACTIC_RAPID_SHOT, lacks({5, 8}) && aimed(TACTIC_RAPID_SHOT), 30, CHOSEN)) return 1;
    if (row(TACTIC_STAND_FIRM, lacks({34}) && u.GetStance() == 0, 30, NONE)) return 1;
    if (row(TACTIC_PROVOKE, lacks({52, 53}) && aimed(TACTIC_PROVOKE), 30, CHOSEN)) return 1;
    if (row(TACTIC_BROADSIDE, lacks({47, 48}) && aimed(TACTIC_BROADSIDE), 30, CHOSEN)) return 1;
    if (row(TACTIC_FORCE_ASSAULT, camp == 1 && atWork && lacks({56, 57}), 30, OWN_WORK)) return 1;
    if (row(TACTIC_REVILE, lacks({50, 52, 53}) && aimed(TACTIC_REVILE), 30, CHOSEN)) return 1;
    if (row(TACTIC_FIRE_ARROW, lacks({46, 47, 48}) && aimed(TACTIC_FIRE_ARROW), 30, CHOSEN)) return 1;
    return 0;
}
