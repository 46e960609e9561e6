/*
 * Prepares the world's people for a new game and turns skill levels into tactics and techniques.
 * SetUpPersonsForNewGame drives the first part: it resets merits, lays several acquaintance steps
 * over one another, rolls persons 840..999 and then has the rival chosen. Most acquaintance steps
 * go through Meet, which does not lower intimacy, so a weaker tie found later leaves a stronger
 * one in place. The generated persons take their numbers from kTemplates, in a column that
 * GetClassTemplate picks by class. GrantSkillTechniques reads the skill levels as they stand when
 * it is called, so it belongs after the rolls.
 */
#include "shell/persons_start.h"

#include "engine/base.h"
#include "shell/game_shell.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// One field of a stat template: base + Rand(range) / divisor.
struct StatRoll {
    // The divisor must not be 0; R fills in 1 for rows that need no division.
    uint8_t base, range, divisor;
};

// 5 abilities + 1 ambition + 16 skills + 4 single values = 26 rows.
constexpr int kTemplateFields = 26;
// GetClassTemplate hands out columns 1..9; column 0 is left for the one person rolled near the end
// of SetUpPersonsForNewGame.
constexpr int kTemplateCount = 10;

// Rows are the fields (five abilities, ambition, sixteen skills, temper
// base, loyalty, fame, notoriety); columns the ten templates.
#define R(b, r) \
    StatRoll { b, r, 1 }
#define D(b, r, d) \
    StatRoll { b, r, d }
// RollPersonFromTemplate reads the rows by a running index, so a row moved or added here needs the
// same change in the order of its setters. Example: template 2 has R(45, 30) in the first row, so
// ability 0 becomes 45 + Rand(30).
constexpr StatRoll kTemplates[kTemplateFields][kTemplateCount] = {
    {R(90, 10), R(40, 30), R(45, 30), R(50, 30), R(10, 20), R(10, 20), R(15, 25), R(40, 30), R(45, 30), R(50, 30)},
    {R(90, 10), R(40, 30), R(45, 30), R(50, 30), R(10, 20), R(10, 20), R(15, 25), R(35, 30), R(40, 30), R(45, 30)},
    {R(90, 10), R(20, 20), R(20, 20), R(20, 20), R(40, 30), R(45, 30), R(50, 30), R(25, 20), R(25, 20), R(30, 20)},
    {R(90, 10), R(30, 20), R(35, 20), R(40, 20), R(40, 30), R(45, 30), R(50, 30), R(25, 20), R(30, 20), R(35, 20)},
    {R(90, 10), R(20, 20), R(25, 20), R(30, 20), R(20, 30), R(25, 30), R(30, 30), R(25, 20), R(30, 20), R(35, 20)},
    {R(20, 70), R(20, 70), R(20, 70), R(50, 40), R(20, 70), R(20, 70), R(20, 70), R(20, 70), R(20, 70), R(50, 40)},
    // skills 0..15
    {R(1, 3), R(0, 3), R(1, 2), R(1, 2), D(0, 3, 2), D(0, 3, 2), R(0, 2), R(0, 3), R(1, 2), R(1, 3)},
    {R(1, 3), D(0, 3, 2), R(0, 2), R(0, 2), D(0, 3, 2), D(0, 3, 2), R(0, 2), D(0, 3, 2), R(0, 2), R(0, 2)},
    {R(1, 3), R(0, 3), R(1, 2), R(1, 2), R(0, 2), R(0, 2), R(0, 2), D(2, 3, 2), R(2, 2), R(2, 2)},
    {R(1, 3), D(0, 3, 2), R(0, 2), R(0, 2), R(0, 3), R(0, 3), R(0, 3), D(2, 3, 2), R(2, 2), R(3, 0)},
    {R(1, 3), R(1, 3), D(2, 3, 2), R(2, 2), D(0, 3, 2), D(0, 3, 2), R(0, 2), D(1, 3, 2), R(1, 2), R(1, 3)},
    {R(1, 3), D(2, 3, 2), R(2, 2), R(2, 2), D(0, 3, 2), D(0, 3, 2), R(0, 2), R(1, 2), R(1, 2), R(1, 3)},
    {R(1, 3), R(0, 2), R(0, 2), R(0, 2), D(0, 3, 2), D(0, 3, 2), R(0, 2), D(0, 3, 2), R(0, 2), R(0, 2)},
    {R(1, 3), D(2, 3, 2), R(2, 2), R(3, 0), D(0, 4, 3), D(0, 4, 3), D(0, 3, 2), D(0, 3, 2), R(0, 2), R(0, 2)},
    {R(1, 3), D(0, 3, 2), R(0, 2), R(0, 2), D(0, 3, 2), D(0, 3, 2), R(0, 2), D(0, 3, 2), R(0, 2), R(0, 2)},
    {R(1, 3), D(0, 3, 2), R(0, 2), R(0, 2), D(0, 3, 2), D(0, 3, 2), R(0, 2), D(0, 3, 2), R(0, 2), R(0, 2)},
    {R(1, 3), D(0, 3, 2), R(0, 2), R(0, 2), D(0, 3, 2), D(0, 3, 2), R(0, 2), D(0, 3, 2), R(0, 2), R(0, 2)},
    {R(1, 3), D(0, 3, 2), R(0, 2), R(0, 2), D(2, 3, 2), R(2, 2), R(3, 0), D(0, 3, 2), R(0, 2), R(0, 2)},
    {R(1, 3), D(0, 3, 2), R(0, 2), R(0, 2), R(0, 3), D(1, 3, 2), R(1, 2), D(0, 3, 2), R(0, 2), R(0, 2)},
    {R(1, 3), R(0, 3), R(0, 3), R(0, 3), D(2, 3, 2), R(2, 2), R(3, 0), R(0, 2), R(0, 3), R(1, 2)},
    {R(1, 3), D(0, 3, 2), R(0, 2), R(0, 2), R(0, 3), D(1, 3, 2), R(1, 2), D(0, 3, 2), R(0, 2), R(0, 2)},
    {R(1, 3), R(0, 3), R(0, 3), R(0, 3), R(0, 2), R(0, 3), R(1, 2), R(0, 2), R(0, 3), R(1, 2)},
    // temper base, loyalty, fame, notoriety
    {R(0, 100), R(0, 100), R(0, 100), R(0, 100), R(0, 100), R(0, 100), R(0, 100), R(0, 100), R(0, 100), R(0, 100)},
    {R(95, 0), R(95, 0), R(95, 0), R(95, 0), R(95, 0), R(95, 0), R(95, 0), R(95, 0), R(95, 0), R(95, 0)},
    {R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(0, 15), R(25, 15), R(0, 0), R(0, 15), R(25, 15)},
    {R(0, 0), R(0, 0), R(10, 10), R(30, 15), R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(0, 0)},
};
#undef R
#undef D

// The integer division drops its remainder before base is added: for D(2, 3, 2) a draw of 0 or 1
// gives 2, a draw of 2 gives 3.
int Roll(const StatRoll& s) { return s.base + Rand(s.range) / s.divisor; }

// What one skill level gives: tactics and techniques (-1 ends a list).
struct SkillGrant {
    // The -1 is needed even in a short list: the slots left out of an initializer become 0, and 0
    // is a real id (skill 1 grants tactic 0 at level 3), so a list without its end mark would
    // grant it by accident.
    int8_t tactics[3];
    int8_t techniques[4];
};
constexpr SkillGrant kNone = {{-1, -1, -1}, {-1, -1, -1, -1}};
// Levels 2, 3 and 4 of skills 0..15.
constexpr SkillGrant kSkillGrants[16][3] = {
    {{{33, -1}, {-1}}, {{34, -1}, {-1}}, {{35, -1}, {-1}}},
    {kNone, {{0, -1}, {-1}}, {{1, -1}, {-1}}},
    {{{3, -1}, {-1}}, {{4, -1}, {22, -1}}, {{5, -1}, {-1}}},
    {kNone, {{9, -1}, {-1}}, kNone},
    {{{45, -1}, {24, -1}}, {{46, -1}, {-1}}, {{47, -1}, {-1}}},
    {{{-1}, {0, 17, 52, -1}}, {{-1}, {1, 49, -1}}, {{-1}, {43, -1}}},
    {{{58, -1}, {-1}}, {{39, 38, -1}, {-1}}, {{40, -1}, {-1}}},
    {{{-1}, {19, -1}}, {{16, -1}, {20, -1}}, kNone},
    {{{55, -1}, {-1}}, {{56, -1}, {-1}}, kNone},
    {kNone, kNone, kNone},
    {kNone, kNone, {{59, -1}, {-1}}},
    {kNone, {{31, -1}, {65, -1}}, {{32, -1}, {67, -1}}},
    {kNone, kNone, kNone},
    {{{49, -1}, {-1}}, {{50, 51, -1}, {-1}}, {{52, -1}, {-1}}},
    {kNone, kNone, kNone},
    {kNone, {{-1}, {60, -1}}, {{-1}, {61, -1}}},
};

// Skill 7 at level 4: what the fort of his faction's head teaches.
struct FortGrant {
    // A -1 in tactic or technique means that the fort teaches none of that kind.
    int place, tactic, technique;
};
constexpr FortGrant kFortGrants[] = {{248, -1, 25}, {249, 17, -1}, {250, -1, 41},
                                     {251, -1, 56}, {255, -1, 64}, {257, 18, -1}};

// The home place of the head of the person's faction, or 275.
int FactionHeadPlace(CPerson& p) {
    // The faction id is checked before it is used for the lookup, and so is the head's id.
    // PLACE_NONE matches no row of kFortGrants, so a person without a usable head simply gets no
    // fort grant.
    const int faction = p.GetFactionId();
    if (!bIsValidFactionId(faction)) return PLACE_NONE;
    const int head = GetFactionById(faction).GetHeadId();
    if (head < 0 || head >= 1000) return PLACE_NONE;
    return GetPersonTable().GetAnyPerson(head).GetHomePlaceId();
}

// Raises intimacy to atLeast but keeps a higher value: with atLeast 21, a 5 becomes 21 and a 40
// stays 40.
void Meet(CPerson& p, int atLeast) {
    p.MeetProtagonist();
    p.SetIntimacy(std::max(p.GetIntimacy(), atLeast));
}

// The shift binds tighter than the mask, so this takes bits 8..10 of the status word as 0..7;
// 0x0300 gives 3. The callers here only ask whether it is 0.
int Standing(CPerson& p) { return static_cast<int>(p.GetStatusWord() >> 8 & 7); }

// Clears the merits first, then gives each person of class 1..23 merit of the single kind that
// suits his faction. Everyone else ends with a stipend of 0.
void ResetMeritsAndStipends() {
    for (int id = 0; id < 1000; ++id) {
        CEventPerson& p = GetPerson(id);
        p.SetMerchantMerit(0);
        p.SetBandMerit(0);
        p.SetNavyMerit(0);
        if (id < OFFICER_COUNT) p.SetWarriorMerit(0);
        const int cls = p.GetClass();
        const bool serving = cls >= 1 && cls <= 23;
        // The class is tested first, so GetClassStipend is asked only about classes 1..23. The
        // result is capped at 60000.
        p.SetStipendValue(serving ? std::min(GetClassStipend(cls), 60000) : 0);
        if (!serving) continue;
        int kind = 0;  // warrior merit
        switch (GetFactionKind(p.GetFactionId())) {
        case FACTION_KIND_MERCHANT_HOUSE: kind = 1; break;
        case FACTION_KIND_MOUNTAIN_BAND: kind = 2; break;
        case FACTION_KIND_WATER_BAND: kind = 3; break;
        default: break;
        }
        // These four classes start with 50 merit; the other serving classes start at their own
        // threshold, again no higher than 60000.
        const bool entry = cls == 1 || cls == 9 || cls == 14 || cls == 19;
        p.SetMeritOfKind(kind, std::min(entry ? 50 : GetClassMeritThreshold(cls), 60000));
    }
}

// Gives every existing person but the protagonist a starting intimacy, then introduces those with
// standing 0 whose faction has some relation with the protagonist's. It runs ahead of the other
// acquaintance steps, so that they raise the starting values.
void FirstMeetings(int me, int faction) {
    for (int id = 0; id < 1000; ++id) {
        CEventPerson& p = GetPerson(id);
        if (id == me || !p.bExists()) continue;
        p.InitIntimacyWithProtagonist(1);
        const int other = p.GetFactionId();
        if (faction < FACTION_COUNT && other != FACTION_NONE && bIsValidFactionId(other) &&
            GetFactionById(other).GetRelationStatus(faction) != RELATION_NONE && Standing(p) == 0)
            Meet(p, 21);
    }
}

void MeetUnacquaintedHeads() {
    for (int id = 0; id < 1000; ++id) {
        CEventPerson& p = GetPerson(id);
        if (Standing(p) == 0 && !p.bIsAcquainted()) Meet(p, 21);
    }
}

// Works in both directions: a protagonist who heads the trader's faction meets the trader, and one
// who is the trader meets the head. The floor of 20 changes nothing for someone already at 21 from
// an earlier step.
void TradersMeet(int me) {
    CTradeRouteTable& routes = GetTradeRouteTable();
    for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
        CTradeRoute& route = routes.GetRoute(r);
        const int trader = route.GetTrader();
        const int faction = route.GetTraderFaction();
        if (trader >= 1000 || !bIsValidFactionId(faction)) continue;
        const int head = GetFactionById(faction).GetHeadId();
        if (head == me) Meet(GetPersonTable().GetAnyPerson(trader), 20);
        else if (trader == me && head < PERSON_BOUND) Meet(GetPersonTable().GetAnyPerson(head), 20);
    }
}

// Lifts intimacy to at least 100 without calling MeetProtagonist, unlike Meet. Protagonist 517
// raises both 1016 and 1018, while 516 raises 1018 alone.
void SpecialCompanions(int me) {
    auto raise = [](int person) {
        CPerson& p = GetPersonTable().GetAnyPerson(person);
        p.SetIntimacy(std::max(p.GetIntimacy(), 100));
    };
    if (me == 517) raise(1016);
    if (me == 517 || me == 516) {
        raise(1018);
        return;
    }
    switch (me) {
    case 518: raise(1016); break;
    case 627: raise(1026); break;
    case 466: raise(1029); break;
    case 547: raise(1041); break;
    default: break;
    }
}

void RollGeneratedPersons() {
    for (int id = 840; id < 1000; ++id) {
        CEventPerson& p = GetPerson(id);
        // Fame and notoriety are cleared up front because only the template branch sets them;
        // without a template they stay 0.
        p.SetFame(0);
        p.SetNotoriety(0);
        int templ = 0, weapon = 0;
        if (GetClassTemplate(p.GetClass(), templ, weapon)) {
            RollPersonFromTemplate(templ, id);
            p.SetWeapon(weapon);
        } else {
            // For classes without a template. Skills come out as 2, or as 3 on a draw of 2.
            // Loyalty and weapon are not touched on this path.
            for (int a = 0; a < 5; ++a) p.SetBaseAbility(a, 15 + Rand(20));
            for (int k = 0; k < 16; ++k) p.SetSkillLevel(k, 2 + Rand(3) / 2);
            p.SetAmbition(Rand(100));
            p.SetTemperBase(Rand(100));
            p.SetTemperValue(p.GetTemperBase());
        }
        // Replaces the temper from either branch. RollPersonFromTemplate sets only the base, so
        // this is also what brings base and value to the same number.
        const int temper = Rand(100);
        p.SetTemperBase(temper);
        p.SetTemperValue(temper);
    }
}

}  // namespace

int GetClassTemplate(int cls, int& templ, int& weapon) {
    struct Row {
        int first, last, templ, weapon;
    };
    // The ranges are inclusive, do not overlap and cover classes 9..23 without a gap. Class 13
    // falls in 12..13 and gives template 6 with weapon 1. For classes outside them the output
    // arguments keep their old values.
    static constexpr Row kRows[] = {{9, 9, 4, 0},   {10, 11, 5, 1}, {12, 13, 6, 1}, {14, 14, 1, 2}, {15, 16, 2, 3},
                                    {17, 18, 3, 3}, {19, 19, 7, 0}, {20, 21, 8, 4}, {22, 23, 9, 0}};
    for (const Row& r : kRows)
        if (cls >= r.first && cls <= r.last) {
            templ = r.templ;
            weapon = r.weapon;
            return 1;
        }
    return 0;
}

void RollPersonFromTemplate(int templ, int person) {
    // An unknown template leaves the person unchanged. The person id is not checked here, so the
    // caller must pass a valid one.
    if (templ < 0 || templ >= kTemplateCount) return;
    CPerson& p = GetPersonTable().GetAnyPerson(person);
    // Row index into kTemplates: abilities use 0..4, ambition 5, skills 6..21, then temper base
    // 22, loyalty 23, fame 24 and notoriety 25. The setters below must keep this order.
    int f = 0;
    for (int a = 0; a < 5; ++a) p.SetBaseAbility(a, Roll(kTemplates[f++][templ]));
    p.SetAmbition(Roll(kTemplates[f++][templ]));
    for (int k = 0; k < 16; ++k) p.SetSkillLevel(k, Roll(kTemplates[f++][templ]));
    p.SetTemperBase(Roll(kTemplates[f++][templ]));
    p.SetLoyalty(Roll(kTemplates[f++][templ]));
    p.SetFame(Roll(kTemplates[f++][templ]));
    p.SetNotoriety(Roll(kTemplates[f][templ]));
}

void GrantSkillTechniques(int person) {
    if (person < 0 || person >= 1000) return;
    CEventPerson& p = GetPerson(person);
    auto give = [&p](const SkillGrant& g) {
        for (int8_t t : g.tactics) {
            if (t < 0) break;
            p.SetTactic(t, 1);
        }
        for (int8_t k : g.techniques) {
            if (k < 0) break;
            p.SetKnowsTechnique(k, 1);
        }
    };
    for (int skill = 0; skill < 16; ++skill) {
        const int level = p.GetSkillLevel(skill);
        // Grants add up: step 0 belongs to level 2, so level 3 runs steps 0 and 1, which for skill
        // 0 gives tactics 33 and 34. Levels below 2 give nothing, and levels above 4 give no more
        // than 4.
        for (int step = 0; step < 3 && level >= step + 2; ++step) give(kSkillGrants[skill][step]);
    }
    // The level 4 entry of skill 7 in kSkillGrants is empty because its reward depends on the
    // faction head's home: place 249 teaches tactic 17, place 248 technique 25.
    if (p.GetSkillLevel(7) >= 4) {
        const int place = FactionHeadPlace(p);
        for (const FortGrant& g : kFortGrants)
            if (g.place == place) {
                if (g.tactic >= 0) p.SetTactic(g.tactic, 1);
                if (g.technique >= 0) p.SetKnowsTechnique(g.technique, 1);
            }
    }
}

void GrantSkillTechniquesToAll() {
    for (int id = 0; id < 1000; ++id) GrantSkillTechniques(id);
}

void SetUpPersonsForNewGame() {
    const int me = g_Shell.nGetProtagonistId();
    // Without a valid protagonist nothing is changed at all.
    if (!bIsPersonId(me)) return;
    CEventPerson& hero = GetPerson(me);
    const int faction = hero.GetFactionId();
    const int home = hero.GetHomePlaceId();

    ResetMeritsAndStipends();
    FirstMeetings(me, faction);
    if (g_Shell.nGetScenario() == 5 && Standing(hero) == 0) {
        MeetUnacquaintedHeads();
        const int head = bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
        if (head >= 0 && head < PERSON_BOUND && GetPersonTable().CoreRows()[head].firstParent == me)
            MeetUnacquaintedHeads();
    }
    // Neighbours in the protagonist's home place are introduced only if their intimacy is still 0
    // after the steps above.
    for (int id = 0; id < 1000; ++id) {
        CEventPerson& p = GetPerson(id);
        if (id != me && p.bExists() && p.GetHomePlaceId() == home && p.GetIntimacy() == 0) Meet(p, 21);
    }
    const int cls = hero.GetClass();
    if (cls == 13 || cls == 18 || cls == 23) TradersMeet(me);
    for (int id = FIRST_TOWNSPERSON; id < 1060; ++id) {
        if (!bAreRelatives(id, me)) continue;
        CPerson& p = GetPersonTable().GetAnyPerson(id);
        // A relative with base bit 6 set is passed over unless he or she is someone's spouse.
        if (p.GetBaseBit6() && !bIsSomeonesSpouse(id)) continue;
        Meet(p, 50);
    }
    // Only ids below OFFICER_COUNT are looked up as officers. The spouse comes after the relatives
    // and is set to exactly 100, which replaces the 50 given there.
    if (me < OFFICER_COUNT) {
        const int spouse = GetPersonTable().GetOfficer(me).GetSpouseId();
        if (spouse < PERSON_BOUND) {
            CPerson& s = GetPersonTable().GetAnyPerson(spouse);
            s.MeetProtagonist();
            s.SetIntimacy(100);
            s.SetMissing(1);
        }
    }
    SpecialCompanions(me);
    RollGeneratedPersons();
    // Must follow RollGeneratedPersons, which would otherwise overwrite this roll. The person
    // keeps the class and weapon already held and takes the high column 0 numbers, such as
    // abilities from 90 up.
    RollPersonFromTemplate(0, 840 + Rand(160));
    ChooseProtagonistRival();
}
