#include "melee/fight.h"

#include "engine/app.h"
#include "engine/base.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_record.h"
#include "melee/fight_scene.h"
#include "shell/game_shell.h"
#include "ui/animation_timers.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/script_accessors.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>

namespace {

int g_fixedWon = -1;  // -1: fights are fought
int g_healthAfter = -1;
int g_fixedResult = -1;
int g_fights = 0;
int g_lastEncounter = -1;
int g_lastParameter = 0;
int g_lastAmbient = -1;
int g_lastUiTimer = -1;

constexpr int kP = -1;     // the parameter person
constexpr int kMe = -2;    // the protagonist
constexpr int kDojo = -3;  // the hall's demonstration opponent
constexpr int kS = -1;     // the ally from the protagonist's state
constexpr int kJ = -2;     // the job person
constexpr int kNone = 1101;

struct Group {
    int16_t person;
    uint8_t lo, hi;
};
struct EncounterRow {
    Group a, b;
    uint8_t ground, flags;
    int16_t ally;
};

constexpr Group P1{kP, 1, 1};
constexpr Group No{kNone, 0, 0};
constexpr Group One(int p) { return {static_cast<int16_t>(p), 1, 1}; }
constexpr Group N(int n, int p) { return {static_cast<int16_t>(p), static_cast<uint8_t>(n), static_cast<uint8_t>(n)}; }
constexpr Group R(int lo, int hi, int p) {
    return {static_cast<int16_t>(p), static_cast<uint8_t>(lo), static_cast<uint8_t>(hi)};
}

// clang-format off
constexpr EncounterRow kEncounters[FIGHT_ENCOUNTER_COUNT] = {
    {One(1093), R(2, 3, 1083), 0, 0x3c, kS},   // 0
    {One(1093), R(2, 3, 1098), 2, 0x3c, kS},
    {P1, No, 0, 0x1c, kS},
    {P1, No, 2, 0x1c, kS},
    {P1, No, 4, 0x1c, kS},
    {P1, No, 3, 0x1c, kS},                     // 5
    {P1, No, 5, 0x1c, kS},
    {P1, No, 7, 0x1c, kS},
    {P1, No, 0, 0x3c, kS},
    {P1, No, 2, 0x3c, kS},
    {One(1059), R(3, 4, 1082), 0, 0x7c, kS},   // 10
    {One(1059), R(3, 4, 1082), 2, 0x7c, kS},
    {One(1092), R(2, 3, 1079), 0, 0x3c, kS},
    {One(1092), R(2, 3, 1079), 2, 0x3c, kS},
    {P1, No, 5, 0x14, kS},
    {P1, No, 7, 0x14, kS},                     // 15
    {P1, No, 0, 0x14, kS},
    {N(2, kMe), No, 0, 0x05, kNone},
    {R(3, 5, 1074), No, 0, 0x3c, kS},
    {R(2, 3, 1073), No, 0, 0x3c, kS},
    {R(3, 5, 1098), No, 8, 0x3c, kS},          // 20
    {P1, No, 5, 0x0e, 1068},
    {P1, No, 7, 0x0e, 1068},
    {N(2, 1074), No, 0, 0x0e, 1081},
    {One(1093), R(2, 3, 1083), 5, 0x1c, kS},
    {R(3, 5, 1076), No, 6, 0x0c, kNone},       // 25
    {One(1093), R(2, 3, 1083), 0, 0x0e, 1069},
    {One(1093), R(2, 3, 1098), 2, 0x0e, 1069},
    {R(1, 2, 1073), No, 0, 0x0e, kJ},
    {One(1093), R(2, 3, 1098), 2, 0x0e, kJ},
    {One(1093), R(2, 3, 1083), 6, 0x1c, kS},   // 30
    {One(1092), R(1, 2, 1073), 0, 0x0c, 1069},
    {One(1093), R(2, 3, 1098), 2, 0x0c, 1069},
    {One(1082), R(2, 3, 1076), 6, 0x1c, kS},
    {P1, No, 6, 0x1c, kS},
    {One(1090), No, 1, 0x0c, kNone},           // 35
    {N(5, 1090), No, 1, 0x0c, kNone},
    {One(1097), No, 1, 0x0c, kNone},
    {N(5, 1097), No, 1, 0x0c, kNone},
    {P1, R(3, 4, 1081), 4, 0x5c, kS},
    {P1, R(3, 4, 1081), 3, 0x5c, kS},          // 40
    {N(2, 1069), R(2, 3, 1073), 0, 0x1c, kS},
    {N(2, 1069), R(2, 3, 1098), 2, 0x1c, kS},
    {N(2, 1069), R(2, 3, 1098), 0, 0x1c, kS},
    {N(2, 1069), R(2, 3, 1073), 2, 0x1c, kS},
    {P1, R(2, 3, 1073), 7, 0x5c, kS},          // 45
    {P1, R(3, 4, 1098), 7, 0x5c, kS},
    {P1, R(2, 3, 1082), 5, 0x5c, kS},
    {N(5, 1098), No, 2, 0x04, kNone},
    {N(4, 1098), No, 2, 0x04, kNone},
    {N(3, 1098), No, 2, 0x04, kNone},          // 50
    {R(4, 5, 1082), No, 6, 0x04, kNone},
    {P1, No, 0, 0x14, kS},
    {P1, No, 4, 0x14, kS},
    {P1, No, 3, 0x1c, kS},
    {P1, No, 7, 0x1c, kS},                     // 55
    {P1, No, 5, 0x1c, kS},
    {P1, No, 0, 0x1c, kS},
    {P1, No, 2, 0x1c, kS},
    {One(1092), R(1, 2, 1073), 4, 0x0c, kNone},
    {N(3, 1065), N(2, 1082), 0, 0x1c, kS},     // 60
    {P1, No, 4, 0x2c, 1081},
    {P1, No, 4, 0x2c, 1079},
    {P1, No, 4, 0x2c, 1098},
    {P1, R(2, 3, 1073), 4, 0x4c, kNone},
    {R(4, 5, 1074), No, 0, 0x0c, kNone},       // 65
    {P1, R(3, 4, 1081), 4, 0x44, kNone},
    {P1, R(2, 3, 1073), 4, 0x44, kNone},
    {P1, R(3, 4, 1098), 4, 0x44, kNone},
    {P1, No, 0, 0x0c, kNone},
    {P1, No, 2, 0x0c, kNone},                  // 70
    {P1, No, 1, 0x0c, kNone},
    {P1, No, 4, 0x0c, kNone},
    {P1, No, 3, 0x0c, kNone},
    {P1, No, 5, 0x0c, kNone},
    {P1, No, 7, 0x0c, kNone},                  // 75
    {N(1, 1090), No, 1, 0x01, kNone},
    {N(2, 1090), No, 1, 0x01, kNone},
    {N(3, 1090), No, 1, 0x01, kNone},
    {N(4, 1090), No, 1, 0x01, kNone},
    {N(5, 1090), No, 1, 0x01, kNone},          // 80
    {N(1, 1097), No, 1, 0x01, kNone},
    {N(2, 1097), No, 1, 0x01, kNone},
    {N(3, 1097), No, 1, 0x01, kNone},
    {N(4, 1097), No, 1, 0x01, kNone},
    {N(5, 1097), No, 1, 0x01, kNone},          // 85
    {P1, No, 1, 0x0c, kNone},
    {P1, No, 1, 0x0c, kNone},
    {R(3, 5, 1067), No, 1, 0x0d, kNone},
    {P1, No, 4, 0x0d, kNone},
    {P1, No, 3, 0x0d, kNone},                  // 90
    {P1, No, 1, 0x0d, kNone},
    {P1, No, 5, 0x0d, kNone},
    {P1, No, 0, 0x0d, kNone},
    {P1, No, 7, 0x0d, kNone},
    {P1, No, 4, 0x0c, kNone},                  // 95
    {P1, No, 3, 0x0c, kNone},
    {P1, No, 1, 0x0c, kNone},
    {P1, No, 5, 0x0c, kNone},
    {P1, No, 0, 0x0c, kNone},
    {P1, No, 7, 0x0c, kNone},                  // 100
    {P1, No, 4, 0x0d, kNone},
    {P1, No, 3, 0x0d, kNone},
    {P1, No, 1, 0x0d, kNone},
    {P1, No, 5, 0x0d, kNone},
    {P1, No, 0, 0x0d, kNone},                  // 105
    {P1, No, 7, 0x0d, kNone},
    {N(3, 1071), N(2, 1099), 4, 0x05, kNone},
    {One(kDojo), No, 1, 0x20, kNone},
};
// clang-format on

int JobPersonOrNone() {
    const int p = GetProtagonistTable().GetJobPerson();
    return p >= 0 && p < 1100 ? p : kNone;
}

int AllyFromState() {
    const int p = JobPersonOrNone();
    if (p != kNone) return p;
    return GetProtagonistTable().GetEncounterCounter(3) != 255 ? 1082 : kNone;
}

int GroupPerson(int code, int parameter) {
    switch (code) {
    case kP: return parameter;
    case kMe: return GetProtagonistId();
    case kDojo: return GetDojoOpponent();
    default: return code;
    }
}

int WriteGroup(CFightParty& party, int at, const Group& g, int parameter) {
    const int n = g.lo == g.hi ? g.lo : g.lo + Rand(static_cast<uint16_t>(g.hi - g.lo + 1));
    const int person = GroupPerson(g.person, parameter);
    for (int i = 0; i < n && at < 5; ++i) party.SetMember(at++, person);
    return at;
}

// Grants a title as a won fight does: the catalogue entry shown.
void GrantTitle(int title) { GrantCatalogueEntry(800 + title, 1); }

}  // namespace

FightAftermathFacts ReadFightAftermath(const CFightParty& party) {
    FightAftermathFacts a;
    a.result = party.GetResultCode();
    a.encounter = party.nEncounter;
    a.flags = party.nFlags;
    std::copy(party.members, party.members + 5, a.members);
    a.ally = party.nAlly;
    if (CFightRecord* r = GetFightRecord()) {
        a.merit = r->GetMerit();
        a.level = r->GetLevel(0);
        a.health = r->GetHealth(0);
        a.weaponKind = GetSlotWeaponKind(0);
        for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
            if (IsEnemyFighter(s)) a.enemyLevel = std::max(a.enemyLevel, r->GetLevel(s));
    }
    return a;
}

void BuildEncounterParty(CFightParty& party, int encounter, int parameter) {
    if (encounter < 0 || encounter >= FIGHT_ENCOUNTER_COUNT) {
        party.nFlags = static_cast<uint16_t>(party.nFlags & ~0x80u);
        return;
    }
    const EncounterRow& row = kEncounters[encounter];
    const int at = WriteGroup(party, 0, row.a, parameter);
    WriteGroup(party, at, row.b, parameter);
    party.nGround = row.ground;
    party.nFlags = static_cast<uint16_t>((party.nFlags & ~0xFFu) | (row.flags & 0x7Fu));
    if (party.nFlags & 0x10) party.nAlly = static_cast<uint16_t>(AllyFromState());
    else if (encounter >= 21 && encounter <= 63)
        party.nAlly = static_cast<uint16_t>(row.ally == kJ   ? JobPersonOrNone()
                                            : row.ally == kS ? AllyFromState()
                                                             : row.ally);
    party.nEncounter = static_cast<uint8_t>(encounter);
}

int bAutoResolveFight(CFightParty& party) {
    if (party.nEncounter < 76 || party.nEncounter > 85 || g_Shell.bIsMiniGamePlayed(14)) return 0;
    TalkText(g_MessageText.GetText(1319), nullptr);
    const int might = GetProtagonist().nGetAbility(1);
    party.nResult = static_cast<uint16_t>(Rand(100) + might <= 90 ? 1 : 0);
    return 1;
}

int FightSkillForWeapon(int weaponKind) {
    switch (weaponKind) {
    case 2:
    case 3: return 7;
    case 4: return 2;
    case 5: return 4;
    default: return 5;  // sword, spear, no weapon
    }
}

void ApplyFightAftermath(const FightAftermathFacts& a) {
    COfficer& me = GetProtagonist();
    CProtagonist& state = GetProtagonistTable();
    const bool won = a.result == 0;
    const int L = std::max(a.level, 0);
    // Experience.
    if (!(a.encounter >= 76 && a.encounter <= 85) && (a.flags & 0x04) && won)
        AddProtagonistSkillExperience(FightSkillForWeapon(a.weaponKind), a.merit / (L * 3 + 1), 1);
    // Sect training.
    if (won) {
        const int sect = me.GetSchool();
        if (bIsValidSectIndex(sect)) GetMartialSectTable().GetSect(sect).nAddTrainingValue(a.merit * L * L);
    }
    // Fame: an officer among the opponents, and nobody helping.
    if ((a.flags & 0x08) && won && a.ally >= 1100) {
        bool officer = false;
        for (int i = 0; i < 5 && !officer; ++i) {
            g_App.bPumpMessage();
            officer = bIsOfficerId(a.members[i]);
        }
        if (officer) me.nAddFame(a.merit / 10);
    }
    // Counters.
    const bool weapon = a.weaponKind >= 0 && a.weaponKind <= 5;
    if (won) {
        AddProtagonistCounter(8, 1);
        AddProtagonistCounter(10, 1);
        if (weapon) state.nAddWeaponWins(a.weaponKind, 1);
    } else if (a.result == 1) {
        AddProtagonistCounter(9, 1);
    }
    if (!won) state.SetCounter(10, 0);
    // Mastery titles of the weapon.
    if (won && weapon) {
        const int wins = state.GetWeaponWins(a.weaponKind);
        if (wins >= 10) {
            const int m = wins < 20 ? 0 : wins < 50 ? 1 : wins < 100 ? 2 : 3;
            const int b = 3 + 4 * a.weaponKind;
            // The first title of the scan not held yet that the opponents
            // were strong enough for.
            for (int k = 0; k <= m; ++k) {
                const int title = b - k;
                const bool strongEnough = k == 0 || (k == 1 && a.enemyLevel >= 3) || (k >= 2 && a.enemyLevel >= 4);
                if (me.HoldsTitle(title) || !strongEnough) continue;
                const bool firstMastery = !me.HoldsTitle(1) && !me.HoldsTitle(5);
                GrantTitle(title);
                if ((title == 1 || title == 5) && firstMastery) TalkText(g_MessageText.GetText(3404), nullptr);
                break;
            }
        }
    }
    // The streak.
    if (won && state.GetCounter(10) >= 100 && !me.HoldsTitle(56)) GrantTitle(56);
    // Health.
    if (!(a.flags & 0x01)) SetProtagonistHealth((std::clamp(a.health, 0, 10000) + 99) / 100);
}

int bRunFight(int encounter, int parameter, CFightParty* party) {
    CFightParty own;
    CFightParty& p = party ? *party : own;
    if (g_fixedWon >= 0 && (!party || g_fixedResult < 0)) {
        // Answered at once: the party is built and given the outcome (a
        // fixed party result answers a caller's own party instead).
        ++g_fights;
        g_lastEncounter = encounter;
        g_lastParameter = parameter;
        g_lastAmbient = g_GameSound.GetChannelSE(7);
        g_lastUiTimer = IsUiTimerOn();
        BuildEncounterParty(p, encounter, parameter);
        p.nParameter = static_cast<uint32_t>(parameter);
        if (g_healthAfter >= 0) SetProtagonistHealth(g_healthAfter);
        p.nResult = static_cast<uint16_t>(g_fixedWon ? 0 : 1);
        p.healthAfter[0] = static_cast<uint8_t>(std::clamp(GetProtagonistTable().GetHealth(), 0, 255));
        p.healthAfter[2] = static_cast<uint8_t>(g_fixedWon ? 0 : 1);
        return g_fixedWon;
    }
    BuildEncounterParty(p, encounter, parameter);
    p.nParameter = static_cast<uint32_t>(parameter);
    RunFight(&p);
    const int code = p.GetResultCode();
    return code == 1 || code == 2 ? 0 : 1;
}

int bRunSceneFight(int encounter, int parameter, CFightParty* party) {
    SuspendChannel7Sound();
    const int won = bRunFight(encounter, parameter, party);
    if (g_Shell.nGetRequestCode() == REQUEST_NONE) ResumeChannel7Sound();
    return won;
}

void RunFight(CFightParty* party) {
    if (!party) return;
    ++g_fights;
    g_lastEncounter = party->nEncounter;
    g_lastParameter = static_cast<int>(party->nParameter);
    g_lastAmbient = g_GameSound.GetChannelSE(7);
    g_lastUiTimer = IsUiTimerOn();
    bool anybody = false;
    for (int i = 0; i < 5; ++i) anybody = anybody || party->GetMember(i) != 1101;
    if (party->nGround > 8 || !anybody) {
        // Nothing a scene could be set up on: lost, and said so.
        std::fprintf(stderr, "fight: encounter %d refused (ground %d%s)\n", party->nEncounter, party->nGround,
                     anybody ? "" : ", nobody to fight");
        party->nResult = 1;
    } else if (g_fixedResult >= 0) {
        party->nResult = static_cast<uint16_t>(g_fixedResult);
    } else if (!bAutoResolveFight(*party)) {
        CFightScene scene;
        if (scene.bSetUp(*party)) {
            scene.Run();
            if (g_Shell.nGetRequestCode() == REQUEST_NONE) {
                scene.WriteBackResult(*party);
                ApplyFightAftermath(ReadFightAftermath(*party));
            }
        }
        scene.Hide();
    }
    RecordLastFoughtParty(*party);
}

void SetFixedFightOutcome(int won, int healthAfter) {
    g_fixedWon = won ? 1 : 0;
    g_healthAfter = healthAfter;
}

void ClearFixedFightOutcome() {
    g_fixedWon = -1;
    g_healthAfter = -1;
}

void SetFixedPartyFightResult(int code) { g_fixedResult = code; }

int nTakeFightCount() {
    int n = g_fights;
    g_fights = 0;
    return n;
}

int GetLastFightEncounter() { return g_lastEncounter; }
int GetLastFightParameter() { return g_lastParameter; }
int GetAmbientEffectDuringLastFight() { return g_lastAmbient; }
int GetLastFightUiTimer() { return g_lastUiTimer; }
