/*
 * Carries an attack on a person from the first question to its consequences. After the talk and
 * the fight, the result code and the encounter kind together choose between victory, defeat and a
 * plain parting; victory leads to spoils and perhaps a killing, defeat to lost goods, a failed job
 * or a plea for life. Health, illness and the passing of time are settled last. The steps share
 * the talk window, the message arguments and the shell's request code, and a pending request cuts
 * the later steps short.
 */
#include "persons/assault.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "ui/talk_sound.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/succession.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>

namespace {

CPerson& Person(int id) { return GetAnyPersonById(id); }
int ShellBusy() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }
// For these kinds OnFightWon and OnFightLost both return at once, so no spoils, job results or
// deaths follow from here; FightAftermath still runs.
int IsOtherEnding(int kind) { return kind >= 18 && kind <= 20; }

constexpr int kTrader = 1069;

// The items of the weapon kind of the person at the grade.
int PickWeaponItem(int person, int grade) {
    if (!bIsPersonId(person)) return ITEM_NONE;
    const int weapon = Person(person).GetWeapon();
    int ids[ITEM_COUNT];
    int n = 0;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetGrade() == grade && item.GetKind() == weapon) ids[n++] = id;
    }
    // The test on n also keeps Rand from being asked for a number out of none.
    return n > 0 ? ids[Rand(static_cast<uint16_t>(n))] : ITEM_NONE;
}

int EitherOf(int a, int b) { return Rand(2) == 0 ? a : b; }

// Closeness is worth 20 points in GetPleaChance when the player pleads for his life.
int IsClose(int person) { return bAreRelatives(person, Me()) || Person(person).GetIntimacy() >= 80 ? 1 : 0; }

}  // namespace

int GetAssaultEncounterKind(int facility, int person) {
    switch (facility) {
    case 1: return 40;
    // The same place leads to a different fight depending on whether the person attacked has a
    // class.
    case 7: return Person(person).HasNoClass() ? 6 : 47;
    case 25: return 45;
    case 30: return 46;
    default: return 39;
    }
}

// Returns 0 only when the player backs out at the question; once a fight has been started the
// answer is 1, even if a shell request cut it short.
int AssaultAction(int person) {
    CInteractionTalk& talk = InteractionTalk();
    PlayTalkEffect(18, 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
    if (!talk.AskYesNoText(10529)) {
        Says(person, 10530);
        ISay(10532, person);
        Says(person, 10533);
        talk.Close();
        return 0;
    }
    ISay(10534, person);
    Says(person, 10535);
    ISay(10537, person);
    Says(person, 10539);
    talk.Close();
    CFightParty party;
    if (!bFightWithOutcome(GetAssaultEncounterKind(static_cast<int>(g_Shell.nGetDestinationCode()), person), person,
                           party))
        return 1;
    // HandleFightOutcome may itself have asked for the game's end, so the closing words are spoken
    // only while no request stands.
    if (CheckNoShellRequest()) {
        ISay(party.GetResultCode() == 0 ? 10541 : 10542, person);
        talk.Close();
    }
    return 1;
}

int bFightWithOutcome(int kind, int person, CFightParty& party) {
    // The looping effect of the room falls silent while they fight.
    bRunSceneFight(kind, person, &party);
    // With a request pending the outcome is left unhandled: no spoils, no defeat and no aftermath.
    if (ShellBusy()) return 0;
    HandleFightOutcome(party);
    return 1;
}

void HandleFightOutcome(CFightParty& party) {
    const int r = party.GetResultCode();
    const int k = party.nEncounter;
    // Result 0 is a victory and 2 or 3 normally part the fighters with one line. For kinds 18 to
    // 20, 3 counts as won and 2 as lost. Any other result is a defeat.
    if (r == 0 || (r == 3 && IsOtherEnding(k))) {
        OnFightWon(party);
    } else if ((r == 2 || r == 3) && !IsOtherEnding(k)) {
        InteractionTalk().Say(Me(), 10543, party.GetMember(0));
    } else {
        OnFightLost(party);
    }
    InteractionTalk().Close();
    // Follows every branch, so health and time are settled after a parting as well as after a
    // victory or defeat.
    FightAftermath(party);
    InteractionTalk().Close();
}

// The special encounters are tested first and return with their own words; only an ordinary
// opponent reaches the question of life and death below.
void OnFightWon(CFightParty& party) {
    const int k = party.nEncounter;
    const int p = party.GetMember(0);
    if (IsOtherEnding(k)) return;
    if (k == 12 || k == 13) {
        // For kinds 12 and 13 the party's parameter carries the band's index; it is checked before
        // it is used.
        const int band = static_cast<int>(party.nParameter);
        if (bIsValidBandIndex(band)) {
            CMountainBand& b = GetMountainBandTable().GetBand(band);
            // The message comes only when the raised counter is exactly 100, not for every value
            // above it.
            if (b.IncGrudgeCounter() == 100) {
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MountainBandIndexToFactionId(band)), 0);
                Says(p, 4138);
            }
        }
        FinishVictory(0, p);
        return;
    }
    if (k == 28 || k == 29) {
        Says(p, 4192);
        Says(Person(Me()).GetJobSecondTarget(), 4193);
        return;
    }
    if (k == 31 || k == 32) {
        Says(p, 4201);
        Says(kTrader, 4202);
        return;
    }
    if (p == 1079) {
        Says(p, 10572);
        return;
    }
    // The loser's life is at stake only if he is a real person, is not fated to live and
    // Chance(70) fails; in all other cases he is spared.
    if (bIsPersonId(p) && !Person(p).IsFatedToLive() && !Chance(70)) {
        CPerson& loser = Person(p);
        const int faction = loser.GetFactionId();
        // When the query finds no more than one person in the loser's faction he is spared, so
        // this path does not kill a faction's last member.
        if (bIsValidFactionId(faction) && QueryPersons(nullptr, 0, nullptr, faction, PLACE_NONE) <= 1) {
            SpareDefeated(p);
            return;
        }
        const int spirit = loser.GetSpirit();
        // Spirit 2 dies without a question, and spirit 1 does so when Chance(50) succeeds; the
        // others ask for their lives.
        if (spirit == 2 || (spirit == 1 && Chance(50))) {
            Says(p, 10547);
            ISay(10548, p);
            SlayDefeated(p);
            FinishVictory(0, p);
            return;
        }
        Says(p, 10551);
        if (InteractionTalk().AskYesNoText(10552)) {
            // Mercy pays: the loser lives and hands over double money, and unlike SpareDefeated
            // this path does not make him ill.
            Says(p, 10553);
            FinishVictory(1, p);
        } else {
            Says(p, 10549);
            ISay(10550, p);
            SlayDefeated(p);
            FinishVictory(0, p);
        }
        return;
    }
    SpareDefeated(p);
}

void SpareDefeated(int person) {
    // Person 1059 has words of his own and is not made ill.
    if (person == 1059) {
        Says(person, 10546);
    } else {
        Says(person, 10544);
        if (bIsPersonId(person)) Person(person).SetIll(1);
    }
    TakeSpoils(person, 0);
    if (Chance(30)) TakeValuables(person);
}

void FinishVictory(int doubled, int person) {
    TakeSpoils(person, doubled);
    if (Chance(30)) TakeValuables(person);
}

// The class picks the formula. With merit 200 and a draw of 40, class 1 yields 200 / 5 + 40 = 80
// and class 9 yields (100 + 40 + 50) * 3 / 2 = 285. Classes outside the lists give 0, and
// TakeSpoils then skips the money.
int GetSpoilsMoney(int person) {
    CPerson& p = Person(person);
    const int cls = p.GetClass();
    const int merit = p.GetMeritOfKind(p.GetFactionKind());
    if (cls == 0 || (cls >= 25 && cls <= 36) || (cls >= 39 && cls <= 46)) return static_cast<int>(RandAlt(51)) + 50;
    if ((cls >= 1 && cls <= 5) || (cls >= 14 && cls <= 16) || (cls >= 19 && cls <= 21))
        return merit / 5 + static_cast<int>(RandAlt(100));
    if (cls >= 9 && cls <= 11) return (merit / 2 + static_cast<int>(RandAlt(100)) + 50) * 3 / 2;
    return 0;
}

void TakeSpoils(int person, int doubled) {
    int money = GetSpoilsMoney(person);
    if (money > 0) {
        if (doubled) money *= 2;
        g_MessageText.SetNumberArg(static_cast<uint32_t>(money), 0);
        InteractionTalk().Narrate(5);
        ReceiveGold(money);
    }
    // Notoriety grows even when there was no money to take: beating someone of fame 200 adds 200 /
    // 20 + 5 = 15.
    if (bIsPersonId(person)) Person(Me()).nAddNotoriety(Person(person).GetFame() / 20 + 5);
}

int PickFixedPrize() {
    static const int prizes[9] = {25, 37, 38, 73, 74, 82, 87, 92, 137};
    return prizes[Rand(9)];
}

int PickValuables(int person) {
    uint32_t own[ITEM_COUNT];
    const int n = bIsAnyPersonId(person) ? QueryItems(own, 0, 1u << 19, nullptr, person) : 0;
    // Something the person owns that passes the query comes first; the tables by class serve only
    // those who have nothing of the kind.
    if (n > 0) return static_cast<int>(own[Rand(static_cast<uint16_t>(n))]);
    switch (Person(person).GetClass()) {
    case 1:
    case 2:
    case 9:
    case 14:
    case 19: return PickWeaponItem(person, 2);
    case 3:
    case 4:
    case 10:
    case 15:
    case 20: return PickWeaponItem(person, 3);
    case 5:
    case 11:
    case 16:
    // Half the draws give a grade 4 weapon of the person's own kind; the other half is shared by
    // items 292 and 293.
    case 21: return Rand(2) == 0 ? PickWeaponItem(person, 4) : EitherOf(292, 293);
    case 26:
    case 33:
    case 34: return PickWeaponItem(person, 4);
    case 0:
    case 41: return EitherOf(282, 75);
    case 30:
    case 31: return PickFixedPrize();
    case 36: return EitherOf(295, 142);
    case 44: return EitherOf(294, 295);
    case 46: return EitherOf(39, 142);
    // Reached only when no class above matched, so person 1082 gets a fixed prize by his id.
    default: return person == 1082 ? PickFixedPrize() : ITEM_NONE;
    }
}

void TakeValuables(int person) {
    const int item = PickValuables(person);
    // A pick that found nothing fitting must not reach the display, hence the check on the id.
    if (bIsValidItemId(item)) ShowItemGained(item);
}

void SlayDefeated(int person) {
    PlayWeaponSound(person);
    Says(person, 10554);
    OnPersonLost(person);
    const int me = Me();
    CPerson& p = Person(person);
    int loss;
    // The tests against PERSON_NONE keep an unknown parent from matching a missing person and
    // passing for a family tie.
    if ((FirstParent(person) == me && me != PERSON_NONE) || (FirstParent(me) == person && person != PERSON_NONE))
        loss = 10;
    else if (bAreSiblings(person, me) || p.GetFormerVassalFlag() == 2) loss = 7;
    else loss = p.GetIntimacy() / 25 + 1;
    ChangeProtagonistAbility(4, -loss, 1);
    if (p.GetFormerVassalFlag() == 2) GrantCatalogueEntry(848, 1);
    // The counter rises with each killing here, and entry 849 is granted once the returned count
    // is 3 or more.
    if (GetProtagonistTable().nAddEncounterCounter(0, 1) >= 3) GrantCatalogueEntry(849, 1);
}

void OnFightLost(CFightParty& party) {
    const int k = party.nEncounter;
    const int p = party.GetMember(0);
    CProtagonist& me = GetProtagonistTable();
    CPerson& pr = Person(Me());
    if (IsOtherEnding(k)) return;
    if (k == 12 || k == 13) {
        Says(p, 10573);
        // Losing to a band ends in death without the menu that ordinary opponents offer.
        DieAtOpponentsHand(p);
        return;
    }
    if (k == 28 || k == 29) {
        Says(p, 4194);
        Says(pr.GetJobSecondTarget(), 4195);
        // The failed job is recorded in two places, the protagonist's table and his person record,
        // and both are set before returning.
        me.SetJobResult(0);
        me.SetJobPerson(PERSON_NONE);
        pr.nSubFame(3);
        pr.SetJobStatus(3);
        return;
    }
    if (k == 31 || k == 32) {
        Says(p, 4203);
        Says(kTrader, 4204);
        me.SetJobResult(0);
        pr.nSubFame(3);
        pr.SetJobStatus(3);
        const int route = pr.GetJobTarget();
        // The route comes from the job's target, so its range is checked before the table is
        // indexed.
        if (route >= 0 && route < TRADE_ROUTE_COUNT) GetTradeRouteTable().GetRoute(route).SetHeldUp(1);
        return;
    }
    if (p == 1083 || p == 1093 || p == 1098) {
        Says(p, 4130);
        // These three opponents take all goods and gold but leave the player alive; DefeatMenu is
        // not reached.
        me.ClearGoods();
        SetProtagonistGold(0);
        if (pr.GetJobType() == 116) me.SetJobResult(0);
        // Only an escort under way: once it is done the merchant is no
        // longer with him, has nothing to lose, and his fame is not docked
        // again for it.
        if (me.bIsWorkUnderWay() && me.GetWorkKind() == 10) {
            Says(kTrader, 4131);
            ISay(4132, kTrader);
            InteractionTalk().Narrate(4134);
            me.SetJobStatus(2);
            pr.nSubFame(5);
        } else if (me.GetEncounterCounter(3) != 255) {
            ISay(4135, 1082);
            InteractionTalk().Narrate(4136);
            me.SetEncounterCounter(3, 255);
        }
        return;
    }
    DefeatMenu(p);
}

int DefeatMenu(int person) {
    static const char* const labels[3] = {Big5C("交出財物"), Big5C("跪地求饒"), Big5C("從容就戮")};
    // The offer of valuables is greyed out below 10 gold, but being able to choose it does not
    // mean it is accepted: HandOverValuables may still refuse.
    const uint32_t enabled[3] = {GetProtagonistGold() >= 10 ? 1u : 0u, 1u, 1u};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 3, 0x58, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
    const int chosen = InteractionTalk().AskMenu(&menu, person, 10556, Me());
    // Only a refused plea clears this; an answer outside the three choices leaves the player
    // alive.
    int spared = 1;
    if (chosen == 0) spared = HandOverValuables(person);
    else if (chosen == 1) spared = BegForMercy(person);
    else if (chosen == 2) spared = AcceptDeath(person);
    if (!spared) {
        DieAtOpponentsHand(person);
        return 0;
    }
    return 1;
}

// Table 0 weighs the gold against the trait, the other table the trait alone. With 5000 gold,
// trait 1 and a close victor the first gives 5 + 20 = 25; trait 2 gives 0 for any amount of gold,
// so only closeness helps there.
int GetPleaChance(int table, int trait, int gold, int close) {
    static const int byGold[3][3] = {{50, 25, 0}, {10, 5, 0}, {20, 10, 0}};
    static const int byTrait[3] = {0, 25, 50};
    // The trait indexes both tables, so it is held within their three columns.
    const int t = std::clamp(trait, 0, 2);
    int chance;
    if (table == 0) chance = byGold[gold < 1000 ? 0 : gold < 10000 ? 1 : 2][t];
    else chance = byTrait[t];
    return chance + (close ? 20 : 0);
}

int HandOverValuables(int person) {
    const int gold = GetProtagonistGold();
    // Anyone who is not an officer judges by the amount alone: 100 gold buys the player's life, 99
    // does not.
    if (!bIsOfficerId(person)) {
        if (gold < 100) {
            Says(person, 10565);
            return 0;
        }
        Says(person, 10558);
        SetProtagonistGold(0);
        return 1;
    }
    if (Chance(static_cast<uint32_t>(GetPleaChance(0, Person(person).GetGreed(), gold, IsClose(person))))) {
        Says(person, 10559);
        // The gold goes only when the offer is accepted; a refusal leaves it untouched and leads
        // to death.
        SetProtagonistGold(0);
        return 1;
    }
    Says(person, 10566);
    return 0;
}

namespace {
// A plea judged by one of the victor's traits; persons 296 and 95 always
// spare the loser.
int Plead(int person, int trait, MessageId refused, MessageId spared, MessageId failed) {
    // Someone who is not an officer refuses outright, so only handing over gold can save the
    // player from him.
    if (!bIsOfficerId(person)) {
        Says(person, refused);
        return 0;
    }
    if (person == 296 || person == 95 || Chance(static_cast<uint32_t>(GetPleaChance(1, trait, 0, IsClose(person))))) {
        Says(person, spared);
        return 1;
    }
    Says(person, failed);
    return 0;
}
}  // namespace

// The three numbers are the lines for a refusal, for mercy and for a failed plea, in that order. A
// temperament of 2 gives 50, or 70 when the victor is close.
int BegForMercy(int person) { return Plead(person, Person(person).GetTemperament(), 10567, 10561, 10568); }

int AcceptDeath(int person) { return Plead(person, Person(person).GetSpirit(), 10569, 10563, 10570); }

void DieAtOpponentsHand(int person) {
    PlayWeaponSound(person);
    ISay(10571, person);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 2);
    InteractionTalk().Narrate(8);
    InteractionTalk().Close();
    // This only places a request and returns, so the callers run on after it.
    g_Shell.RequestGameOver(0, person, 2);
}

void FightAftermath(CFightParty& party) {
    // A request made by now, such as the game's end after a lost fight, leaves health, illness and
    // time as they are.
    if (ShellBusy()) return;
    const int p = party.GetMember(0);
    // Stored first, because the illness test below reads the health back from the protagonist's
    // table.
    SetProtagonistHealth(party.GetHealthAfter(0));
    if (p >= 0 && p < 1060) {
        // Whoever won, the attack leaves intimacy at 1, whatever it was before.
        Person(p).SetIntimacy(1);
        Person(p).SetAttackExperience(1);
    }
    CPerson& pr = Person(Me());
    const int health = GetProtagonistTable().GetHealth();
    if (!pr.bIsIll() && health < 50) {
        // Age adds to the risk after 40: at 60 x is 20 / 2 + 5 = 15, so with health 30 half the
        // draws bring illness. A player of 40 or younger has x = 5, and with health 5 each draw of
        // 0..4 falls below it.
        const int x = std::max(pr.GetAge() - 40, 0) / 2 + 5;
        if (Rand(static_cast<uint16_t>(std::max(health, 0))) < x) {
            pr.SetIll(1);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 0);
            InteractionTalk().Narrate(10021);
        }
    }
    // The fight costs one step of time, and the panel is redrawn after it so that it shows the new
    // state.
    AdvanceTimeSteps(1);
    RedrawStatusPanel();
}
