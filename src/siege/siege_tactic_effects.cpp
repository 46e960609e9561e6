// The effect of each siege tactic on the current siege: its announcement and
// picture when the screen shows the siege, and its change of the record.
#include "engine/base.h"
#include "siege/siege.h"
#include "siege/siege_cutins.h"
#include "siege/siege_tactics.h"
#include "ui/card_window.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr int kNoSound = 191;

bool Shown(const CWarRecord& r) { return IsSiegeScreenOf(&r) != 0; }
// Ids from 1000 up have no entry that Luck or FallIll may look up; the formulas below mostly use
// fixed values for such commanders.
bool IsNamed(int person) { return person >= 0 && person < 1000; }
// The clamp to 0..5 bounds every formula that multiplies a skill level.
int Skill(const WarUnitRecord& u, int skill) { return std::clamp(u.GetSkill(skill), 0, 5); }

// Sound on the cut-in channel while the screen shows the siege.
void Sound(const CWarRecord& r, int id) {
    if (Shown(r)) g_GameSound.PlaySE(id, 0, 2, 0);
}

// The tactic's picture and the user's announcement; the listener is the
// target unit (none: the speaker himself).
void Announce(CWarRecord& r, int slot, int tactic, int message, int listener = WAR_SLOT_NONE) {
    // Only the show is skipped when the siege is not on screen; the callers go on to change the
    // record just the same.
    if (!Shown(r)) return;
    g_GameSound.PlaySE(99, 0, 2, 0);
    {
        // The inner block keeps the picture up while the unit speaks and takes it down before the
        // message window is ended.
        CPortraitWindow picture;
        picture.ShowPortraitCentred(TacticIndexToCatalogueId(tactic));
        SayAsSiegeUnit(r, slot, message, listener, 1);
    }
    g_MessageWindow.End();
}

void Say(CWarRecord& r, int slot, int message, int listener) {
    if (Shown(r)) SayAsSiegeUnit(r, slot, message, listener, 1);
}

int TargetOf(const CWarRecord& r, int slot) { return r.Unit(slot).GetTacticTarget(); }
// A tactic's target is one number: 1 to 6 name the works 0 to 5, and 14 to 38 the unit slots 0 to
// 24. Code 20 is slot 6; anything outside the unit range gives -1.
int UnitOf(int code) { return code >= 14 && code <= 38 ? code - 14 : -1; }

// The fit units of the user's side.
int FitSideUnits(const CWarRecord& r, int slot, int* out) {
    // The list holds at most one side, so out needs WAR_UNITS_PER_SIDE places. Unlike the camp
    // lists, it leaves out allied attacking sides.
    const int side = slot / WAR_UNITS_PER_SIDE;
    int n = 0;
    for (int i = 0; i < WAR_UNITS_PER_SIDE; ++i)
        if (r.Unit(side * WAR_UNITS_PER_SIDE + i).bIsFit()) out[n++] = side * WAR_UNITS_PER_SIDE + i;
    return n;
}

int EnemiesIn(const CWarRecord& r, int slot, int area, int* out) {
    // An area outside the range counts as holding no enemies, which lets the callers stop on 0
    // without a test of their own.
    if (area < 0 || area > AREA_RING) return 0;
    return ListCampUnitsInArea(r, area, out, slot < WAR_UNITS_PER_SIDE ? 1 : 0);
}

// ------------------------------------------------------------ families

int ShotSeries(CWarRecord& r, int slot, int tactic, int message, int shots, int percent) {
    // The target is read once and kept for the whole series, so every shot goes to the same work
    // or unit.
    const int code = TargetOf(r, slot);
    const int target = UnitOf(code);
    Announce(r, slot, tactic, message, target >= 0 ? target : WAR_SLOT_NONE);
    const bool bigGun = IsBigGunType(r.Unit(slot).GetTroopType()) != 0;
    int result = 0;
    for (int i = 0; i < shots; ++i) {
        if (code >= 1 && code <= 6) result = ShootSiegeWork(r, slot, code - 1, percent);
        else if (target >= 0) {
            // A unit that earlier shots have put out of the fight is not shot at again; the first
            // shot goes without this test.
            if (i > 0 && !r.Unit(target).bIsFit()) break;
            result = bigGun ? BombardSiegeUnit(r, slot, target, percent) : ShootSiegeUnit(r, slot, target, percent);
        } else break;
        // A result other than 0 means the strike broke a work or routed a unit, and the remaining
        // shots are dropped.
        if (result) break;
    }
    return result;
}

int ArrowsOnUnit(CWarRecord& r, int slot, int tactic, int message, int volleys, int percent, int kind, int heavy) {
    const int target = UnitOf(TargetOf(r, slot));
    // Here the target must be fit from the start, or the tactic passes without even an
    // announcement.
    if (target < 0 || !r.Unit(target).bIsFit()) return 0;
    Announce(r, slot, tactic, message, target);
    int result = 0;
    for (int i = 0; i < volleys && r.Unit(target).bIsFit(); ++i) {
        result = VolleySiegeUnits(r, slot, &target, 1, kind, heavy, percent);
        if (result) break;
    }
    return result;
}

int WildVolley(CWarRecord& r, int slot) {
    const int area = GetAreaOfTacticTarget(r, TargetOf(r, slot));
    int targets[WAR_UNIT_COUNT];
    // This first list only decides whether there is anything to announce.
    if (EnemiesIn(r, slot, area, targets) == 0) return 0;
    Announce(r, slot, TACTIC_WILD_VOLLEY, 12788);
    int result = 0;
    for (int i = 0; i < 4; ++i) {
        // The list is made anew for each of the four volleys, because the one before may have
        // changed who stands in the area. Each volley strikes at half strength.
        const int n = EnemiesIn(r, slot, area, targets);
        if (n == 0) break;
        result = VolleySiegeUnits(r, slot, targets, n, 0, 0, 50);
        if (result) break;
    }
    return result;
}

int FireRockets(CWarRecord& r, int slot) {
    const int target = UnitOf(TargetOf(r, slot));
    if (target < 0) return 0;
    Announce(r, slot, TACTIC_FIRE_ROCKET, 12764, target);
    PlaySiegeVolleyBursts(r, slot, &target, 1);
    return StrikeSiegeUnitWithRockets(r, slot, target);
}

// The four tactics differ in picture, assault mode and percentage. The mode also picks the skill
// that is trained: the gate blast uses mode 3, which trains none.
int WorkAssault(CWarRecord& r, int slot, int tactic) {
    const int work = GetAreaOfTacticTarget(r, TargetOf(r, slot));
    // The range test stands first so that GetWork is never asked about the ring. The work must
    // have strength left and the user must stand in that very area.
    if (work < 0 || work > AREA_MAIN_KEEP || r.Header().GetWork(work) <= 0 || work != r.Unit(slot).GetArea()) return 0;
    switch (tactic) {
    case TACTIC_GATE_BLAST:
        Announce(r, slot, tactic, 12778);
        PlaySiegeCastleBursts(r);
        return AssaultSiegeWork(r, slot, work, 3, 250);
    case TACTIC_FORCE_ASSAULT:
        Announce(r, slot, tactic, 12795);
        PlaySiegeDiveBlast(r, slot, 1);
        return AssaultSiegeWork(r, slot, work, 0, 140);
    case TACTIC_FIRE_ATTACK:
        Announce(r, slot, tactic, 12796);
        PlaySiegeCastleCutIn56(r);
        return AssaultSiegeWork(r, slot, work, 1, 160);
    default:
        Announce(r, slot, tactic, 12797);
        PlaySiegeCastleCutIn57(r, slot);
        return AssaultSiegeWork(r, slot, work, 2, 200);
    }
}

int AreaAttack(CWarRecord& r, int slot, int tactic) {
    const int area = GetAreaOfTacticTarget(r, TargetOf(r, slot));
    int targets[WAR_UNIT_COUNT];
    // These attacks reach only enemies in the user's own area; a target elsewhere counts as no
    // enemies and ends the tactic.
    const int n = area == r.Unit(slot).GetArea() ? EnemiesIn(r, slot, area, targets) : 0;
    if (n == 0) return 0;
    switch (tactic) {
    case TACTIC_THUNDER:
        Announce(r, slot, tactic, 12770);
        PlaySiegeFireBursts(r, targets, n);
        return BombardSiegeUnits(r, slot, targets, n, 200);
    case TACTIC_BOILING_WATER:
        Announce(r, slot, tactic, 12798);
        PlaySiegeUnitCutIn58(r, targets, n);
        return DropOnSiegeUnits(r, slot, targets, n, 1, 180);
    default:
        // The place name has to be set before Announce, which shows the message.
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(r.GetPlaceId()), 0);
        Announce(r, slot, tactic, 12799);
        PlaySiegeUnitCutIn59(r, targets, n);
        return DropOnSiegeUnits(r, slot, targets, n, 0, 250);
    }
}

int Luck(int person) { return IsNamed(person) ? GetPerson(person).GetLuck() : 0; }

// A commander falls ill; the protagonist keeps half of his health.
void FallIll(int person) {
    // Callers must have checked that the person is named, since the id goes straight to GetPerson.
    // For the protagonist a health of 81 becomes 40.
    CPerson& p = GetPerson(person);
    p.SetIll(1);
    if (IsProtagonistId(person)) GetProtagonistTable().SetHealth(p.nGetHealth() / 2);
}

// A contest of the user's commander against the target's; only a won
// contest trains the user.
int Contest(CWarRecord& r, int slot, int tactic) {
    // Sniping rolls for both sides and ends in its own branch. Assassination and luring set the
    // user's fixed value against a rolled one. Only luring touches troops and can end in a rout;
    // the other two return 0 whether they succeed or not.
    const int target = UnitOf(TargetOf(r, slot));
    if (target < 0) return 0;
    WarUnitRecord& u = r.Unit(slot);
    WarUnitRecord& t = r.Unit(target);
    const int tp = t.person;
    const bool tNamed = IsNamed(tp);
    if (tactic == TACTIC_SNIPE) {
        // The shot needs a named commander at the head of a unit still in
        // the fight: one routed earlier in the round keeps its commander
        // with no troops or morale, and he is not sniped at any more.
        if (!tNamed || !t.bIsFit()) return 0;
        Announce(r, slot, tactic, 12755, target);
        PlaySiegeFlashShot(r, slot, target);
        // Both scores are upper limits for a roll, clamped because Rand takes 16 bits. A user with
        // skill 3 and ability 70 rolls on 160; a target with skill 2, luck 5 and ability 60 rolls
        // on ((2 + 10) * 5 + 60) * 2 = 240 and then adds 10.
        const int uRoll = Rand(static_cast<uint16_t>(std::clamp(30 * Skill(u, 2) + u.GetAbility(1), 0, 65535)));
        const int tRoll = Rand(static_cast<uint16_t>(
                              std::clamp(((Skill(t, 2) + 2 * Luck(tp)) * 5 + t.GetAbility(1)) * 2, 0, 65535))) +
                          10;
        // A tie goes to the target.
        const bool success = uRoll > tRoll;
        Say(r, target, success ? 12756 : 12758, slot);
        Say(r, slot, success ? 12757 : 12759, target);
        if (Shown(r)) g_MessageWindow.End();
        if (success) {
            FallIll(tp);
            u.nAddMerit(std::max(t.GetAbility(0) / 10 + t.GetTroops() / 200, 1));
            GrantSiegeSkillExperience(r, slot, 2);
        }
        return 0;
    }
    const bool assassinate = tactic == TACTIC_ASSASSINATE;
    Announce(r, slot, tactic, assassinate ? 12772 : 12765, target);
    PlaySiegeSwapFade(r, slot, target);
    int uValue;
    // Only the target's side is random here. A user with skill 5 and ability 90 has 240; a target
    // with skill 1, luck 3 and ability 50 has ((1 + 6) * 5 + 50) * 2 = 170 plus the roll, so the
    // user wins on rolls below 70.
    int tRoll = Rand(100);
    if (assassinate) {
        // An unnamed user has 30, which can never beat the 60 or more of an unnamed target.
        uValue = IsNamed(u.person) ? 30 * Skill(u, 7) + u.GetAbility(1) : 30;
        tRoll += tNamed ? ((Skill(t, 7) + 2 * Luck(tp)) * 5 + t.GetAbility(1)) * 2 : 60;
    } else {
        uValue = 30 * Skill(u, 7) + u.GetAbility(3);
        tRoll += tNamed ? ((Skill(t, 7) + 2 * Luck(tp)) * 5 + t.GetAbility(3)) * 2 : 60;
    }
    const bool success = uValue > tRoll;
    if (assassinate) {
        if (success) PlaySiegeUnitBurstWide(r, &target, 1);
        Say(r, target, success ? 12773 : 12775, slot);
        Say(r, slot, success ? 12774 : 12776, target);
        if (Shown(r)) g_MessageWindow.End();
        // A commander without a name cannot fall ill and brings no merit, though the won contest
        // still trains the user.
        if (success && tNamed) {
            FallIll(tp);
            u.nAddMerit(std::max(t.GetAbility(1) / 10 + t.GetTroops() / 200, 1));
        }
        if (success) GrantSiegeSkillExperience(r, slot, 7);
        return 0;
    }
    if (success) {
        Sound(r, 55);
        Say(r, target, 12766, slot);
        // The share of troops that stays, in two-hundredths. A roll of 40 with abilities 60 and 80
        // gives 40 + 50 + 70 = 160, so 1000 troops become 800. The cap of 180 makes the target
        // lose about a tenth at the least.
        const int c = std::min(Rand(80) + 50 + (t.GetAbility(4) + t.GetAbility(0)) / 2, 180);
        t.SetTroops(t.GetTroops() * c / 200, t.GetTroopType());
        RefreshSiegeUnitMarker(r, target);
        Say(r, slot, 12767, target);
    } else {
        Say(r, target, 12768, slot);
        Say(r, slot, 12769, target);
    }
    if (Shown(r)) g_MessageWindow.End();
    RefreshSiegeUnitMarker(r, target);
    if (success) GrantSiegeSkillExperience(r, slot, 7);
    // The rout test runs after a failed lure as well.
    return nRoutUnits(slot, &target, 1);
}

// The morale a war of words takes from one target.
int TauntLoss(const WarUnitRecord& u, const WarUnitRecord& t, int divisor, int base, int cap) {
    // Commanders without a name count as talk 0 and intelligence 30, and as targets with trait 1.
    const bool uNamed = IsNamed(u.person), tNamed = IsNamed(t.person);
    const int uTalk = uNamed ? Skill(u, 13) : 0, uInt = uNamed ? u.GetAbility(3) : 30;
    const int tTalk = tNamed ? Skill(t, 13) : 0, tInt = tNamed ? t.GetAbility(3) : 30;
    const int trait = tNamed ? GetPerson(t.person).GetTrait16() : 1;
    // Talk 3 and intelligence 80 against talk 1, intelligence 60 and trait 0 give (3 - 1 + 2) * 20
    // - 60 + 80 = 100. Reviling turns that into 100 / 20 + 5 = 10, the ghost plot into 100 / 10 +
    // 20 = 30. Because the value stops at 0, the base is the least a target loses.
    const int v = std::max((uTalk - 2 * trait - tTalk + 2) * 20 - tInt + uInt, 0);
    return std::min(v / divisor + base, cap);
}

// There is no contest to win: once a target is found the morale loss is certain, and only its size
// depends on the two commanders.
int Taunt(CWarRecord& r, int slot, int tactic) {
    int targets[WAR_UNIT_COUNT];
    int n = 0;
    int divisor = 20, base = 0, cap = 0, message = 0;
    switch (tactic) {
    // Only this tactic sets its own divisor; the others keep 20 and differ in base and cap.
    case TACTIC_GHOST_PLOT: divisor = 10, base = 20, cap = 30, message = 12771; break;
    case TACTIC_REVILE: base = 5, cap = 10, message = 12789; break;
    case TACTIC_PROVOKE: base = 8, cap = 15, message = 12790; break;
    case TACTIC_THREATEN: base = 12, cap = 20, message = 12792; break;
    default: base = 10, cap = 20, message = 12793; break;
    }
    if (tactic == TACTIC_INTIMIDATE) {
        // This one strikes all enemies in the user's area at once, whereas the others need a
        // single unit as their target.
        n = EnemiesIn(r, slot, r.Unit(slot).GetArea(), targets);
        if (n == 0) return 0;
        Announce(r, slot, tactic, message);
        PlaySiegeUnitBurstSmall(r, targets, n, 76);
    } else {
        const int target = UnitOf(TargetOf(r, slot));
        if (target < 0) return 0;
        targets[n++] = target;
        Announce(r, slot, tactic, message, target);
        if (tactic == TACTIC_GHOST_PLOT) {
            PlaySiegeSwapFade(r, slot, target);
            PlaySiegeUnitBurstSmall(r, targets, 1, 76);
        } else if (tactic == TACTIC_THREATEN) {
            PlaySiegeUnitBurstSmall(r, targets, 1, 71);
        } else {
            // The sound is played once here, so the three bursts that follow are given kNoSound
            // instead of repeating it.
            Sound(r, 60);
            for (int i = 0; i < 3; ++i) PlaySiegeUnitBurstSmall(r, targets, 1, kNoSound);
        }
    }
    const WarUnitRecord& u = r.Unit(slot);
    for (int i = 0; i < n; ++i) {
        WarUnitRecord& t = r.Unit(targets[i]);
        t.nSubMorale(TauntLoss(u, t, divisor, base, cap));
    }
    RefreshSiegeUnitMarkers(r, targets, n);
    GrantSiegeSkillExperience(r, slot, 13);
    GrantSiegeSkillExperience(r, slot, 6);
    // Called after all targets have lost morale, so units broken by the words are routed together.
    return nRoutUnits(slot, targets, n);
}

void SetStance(WarUnitRecord& w, int stance, int days) {
    // The byte holds the stance in bits 0 to 2 and the days in bits 3 to 6; bit 7 belongs to
    // something else and is kept. Stance 2 for 7 days stores 7 * 8 + 2 = 58.
    w.stanceByte = static_cast<uint8_t>((w.stanceByte & 0x80) | ((days & 15) << 3) | (stance & 7));
}

// Standing firm and fighting hard practise no skill for crossbowmen and
// siege engines.
int StanceSkillOfType(int type) { return type == 2 || type == 3 ? -1 : GetSiegePracticeSkill(type); }

int Stance(CWarRecord& r, int slot, int tactic) {
    WarUnitRecord& u = r.Unit(slot);
    // The length comes from the user's skill alone, also when the whole side takes the stance.
    const int days = nGetSiegeStanceDays(Skill(u, 6));
    // These two change only the user himself, with stances 1 and 2. The others give stance 3 or 4
    // to every fit unit of his side.
    if (tactic == TACTIC_STAND_FIRM || tactic == TACTIC_FIGHT_HARD) {
        Announce(r, slot, tactic, tactic == TACTIC_STAND_FIRM ? 12782 : 12783);
        Sound(r, 59);
        for (int i = 0; i < 3; ++i) PlaySiegeUnitBurst(r, &slot, 1, kNoSound);
        SetStance(u, tactic == TACTIC_STAND_FIRM ? 1 : 2, days);
        RefreshSiegeUnitMarker(r, slot);
        const int skill = StanceSkillOfType(u.GetTroopType());
        if (skill >= 0) GrantSiegeSkillExperience(r, slot, skill);
        return 0;
    }
    int units[WAR_UNITS_PER_SIDE];
    const int n = FitSideUnits(r, slot, units);
    if (n == 0) return 0;
    const bool general = tactic == TACTIC_GENERAL_ASSAULT;
    Announce(r, slot, tactic, general ? 12784 : 12763);
    PlaySiegeUnitBurst(r, units, n, general ? 97 : 98);
    for (int i = 0; i < n; ++i) SetStance(r.Unit(units[i]), general ? 3 : 4, days);
    RefreshSiegeUnitMarkers(r, units, n);
    GrantSiegeSkillExperience(r, slot, 6);
    return 0;
}

int MoraleBoost(CWarRecord& r, int slot, int tactic) {
    WarUnitRecord& u = r.Unit(slot);
    // An unnamed commander counts as 60, which gives a gain of 11 for cheering, 10 for encouraging
    // and 6 for rewarding. The lower limits keep a poor speaker from having almost no effect.
    const int g = IsNamed(u.person) ? 20 * Skill(u, 13) + u.GetAbility(4) + u.GetAbility(0) : 60;
    int units[WAR_UNITS_PER_SIDE];
    int n = 0, gain = 0, message = 0, sound = 59;
    switch (tactic) {
    case TACTIC_CHEER:
        // Cheering lifts only the user's own unit, and without the fitness test that FitSideUnits
        // applies for the other two.
        units[n++] = slot;
        gain = std::max(g / 10 + 5, 10);
        message = 12791;
        break;
    case TACTIC_ENCOURAGE:
        n = FitSideUnits(r, slot, units);
        gain = std::max(g / 10, 10);
        message = 12794;
        break;
    default:
        n = FitSideUnits(r, slot, units);
        gain = std::max(g / 15 + 2, 5);
        message = 12781;
        sound = 61;
        break;
    }
    if (n == 0) return 0;
    Announce(r, slot, tactic, message);
    Sound(r, sound);
    for (int i = 0; i < 3; ++i) PlaySiegeUnitBurst(r, units, n, kNoSound);
    for (int i = 0; i < n; ++i) r.Unit(units[i]).nAddMorale(gain);
    // The reward is paid once, however many units share it, and only after the return above, so a
    // side with no fit unit pays nothing.
    if (tactic == TACTIC_REWARD) r.Side(slot / WAR_UNITS_PER_SIDE).SubWarFunds(300);
    RefreshSiegeUnitMarkers(r, units, n);
    GrantSiegeSkillExperience(r, slot, 13);
    GrantSiegeSkillExperience(r, slot, 6);
    return 0;
}

int UrgentRepair(CWarRecord& r, int slot) {
    WarUnitRecord& u = r.Unit(slot);
    WarHeaderRecord& h = r.Header();
    const int area = GetAreaOfTacticTarget(r, TargetOf(r, slot));
    const int full = h.startDefence * 100;
    // The user must stand in the area he repairs. The range test also has to pass before GetWork
    // is asked.
    if (area != u.GetArea() || area < 0 || area > AREA_MAIN_KEEP) return 0;
    const int d = h.GetWork(area);
    // A work already at 0 cannot be brought back this way, and one at full strength needs nothing.
    if (d <= 0 || d >= full) return 0;
    // The work's label must be in place before Announce shows the message.
    g_MessageText.SetStringArg(GetWorkLabel(area), 0);
    Announce(r, slot, TACTIC_URGENT_REPAIR, 12801);
    PlaySiegeCastleCutIn60(r);
    // Ability 70, skill 2 and opening defence 60 give (70 + 40) * 60 / 10 + 1000 = 1660. One use
    // adds no more than 5000, and the line below also stops at full strength.
    const int repair = std::min((u.GetAbility(3) + 20 * Skill(u, 8)) * h.startDefence / 10 + 1000, 5000);
    h.SetWork(area, h.IsWorkPresent(area), std::min(d + repair, full));
    RefreshSiegeAreaView(r, area);
    // Merit follows the computed repair, even where the limit at full strength let only part of it
    // count: 1660 brings 16.
    u.nAddMerit(std::max(repair / 100, 1));
    GrantSiegeSkillExperience(r, slot, 8);
    return 0;
}

}  // namespace

// Skill levels 0 to 5 give 4 to 9 days. The remainder keeps the result within the four bits that
// SetStance stores.
int nGetSiegeStanceDays(int militaryLevel) { return (militaryLevel + 4) % 16; }

// The result is not a sign of success: it is what the last breach or rout test returned, and 0
// also comes from tactics that worked but include no such test, such as a stance or a repair. An
// unknown tactic or a slot out of range changes nothing.
int RunSiegeTacticEffect(CWarRecord& r, int slot, int tactic) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return 0;
    // Opened once for the whole tactic, because the tactics call slot-only helpers such as
    // nRoutUnits directly.
    const CCurrentSiegeScope scope(r);
    switch (tactic) {
    // More shots are weaker one by one but stronger together: 2 at 70, 3 at 60 and 4 at 50 percent
    // add up to 140, 180 and 200, provided that no result ends the series early.
    case TACTIC_RAPID_SHOT: return ShotSeries(r, slot, tactic, 12750, 2, 70);
    case TACTIC_VOLLEY_SHOT: return ShotSeries(r, slot, tactic, 12751, 3, 60);
    case TACTIC_CHAIN_SHOT: return ShotSeries(r, slot, tactic, 12760, 4, 50);
    case TACTIC_FIRE_ARROW: return ArrowsOnUnit(r, slot, tactic, 12785, 1, 140, 0, 1);
    case TACTIC_BROADSIDE: return ArrowsOnUnit(r, slot, tactic, 12786, 1, 160, 1, 0);
    case TACTIC_ARROW_STORM: return ArrowsOnUnit(r, slot, tactic, 12787, 3, 60, 0, 0);
    case TACTIC_WILD_VOLLEY: return WildVolley(r, slot);
    case TACTIC_FIRE_ROCKET: return FireRockets(r, slot);
    case TACTIC_GATE_BLAST:
    case TACTIC_FORCE_ASSAULT:
    case TACTIC_FIRE_ATTACK:
    case TACTIC_TUNNEL: return WorkAssault(r, slot, tactic);
    case TACTIC_THUNDER:
    case TACTIC_BOILING_WATER:
    case TACTIC_FALLING_ROCKS: return AreaAttack(r, slot, tactic);
    case TACTIC_SNIPE:
    case TACTIC_ASSASSINATE:
    case TACTIC_LURE: return Contest(r, slot, tactic);
    case TACTIC_GHOST_PLOT:
    case TACTIC_REVILE:
    case TACTIC_PROVOKE:
    case TACTIC_THREATEN:
    case TACTIC_INTIMIDATE: return Taunt(r, slot, tactic);
    case TACTIC_STAND_FIRM:
    case TACTIC_FIGHT_HARD:
    case TACTIC_GENERAL_ASSAULT:
    case TACTIC_BUTTERFLY: return Stance(r, slot, tactic);
    case TACTIC_CHEER:
    case TACTIC_ENCOURAGE:
    case TACTIC_REWARD: return MoraleBoost(r, slot, tactic);
    case TACTIC_URGENT_REPAIR: return UrgentRepair(r, slot);
    default: return 0;
    }
}
