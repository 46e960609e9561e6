/*
 * Plays the scenes of the protagonist's current commission and records how far it has come.
 * Arrival at a place enters through CheckProtagonistCommissionOnArrival, a meeting with a person
 * through TryCommissionWithPerson, and each picks a handler by workKind. The handlers share one
 * ProtagonistRecord, in which workResult is raised towards workGoal, while work status 2 marks a
 * finished commission. After a fight they check for a shell request before storing any outcome, so
 * an interrupted scene leaves the commission's result and status as they were.
 */
#include "world/commissions.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "melee/fight.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/land_map.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_notices.h"
#include "worldmap/status_panel.h"

#include <algorithm>

namespace {

// This state bit belongs to the place, so each place offers its bandit scene until the bit is set
// there.
constexpr int kPlaceBanditsDealtWith = 0x20;
constexpr int kEscortCounter = 3;
constexpr int kNoEscort = 255;
constexpr int kBanditPayment = 200;
constexpr int kSkillEtiquette = 12;
constexpr int kSkillEloquence = 13;
constexpr int kSkillMusic = 14;
// Secret arts start at catalogue id 1064, so this is the art with index 5, id 1069. The speaker
// 1069 in MerchantEscortArrival is a person number and has nothing to do with it.
constexpr int kBeggingArt = 1064 + 5;

ProtagonistRecord& Work() { return GetProtagonistTable().State(); }
CProtagonist& Me() { return GetProtagonistTable(); }
int MeId() { return GetProtagonistId(); }

void SetResult(int n) { GetProtagonistTable().SetJobResult(n); }
void AddResult(int n) { GetProtagonistTable().nAddJobResult(n); }
// Status 2 shuts the commission for TryCommissionWithPerson, which wants 1, and for the hired-hand
// and merchant arrivals. The bandit arrival does not test for it and goes by the days left and the
// place's bit.
void FinishCommission() { Me().SetWorkStatus(2); }

// The protagonist says the message to the listener.
void Say(int message, int listener) { WorldTalk(MeId(), message, listener); }
void Tell(int speaker, int message) { WorldTalk(speaker, message, MeId()); }

bool bEscortAlong() { return Me().GetEncounterCounter(kEscortCounter) != kNoEscort; }

// The last bandits of the commission are dealt with.
void AnnounceBanditsDone() {
    // The test is for equality, so the news comes when the result stands exactly at the goal and
    // not while it is short of it.
    if (Work().workResult != Work().workGoal) return;
    Say(16021, PERSON_NONE);
    if (bEscortAlong()) Tell(1082, 16022);
}

// At most three entries fit the arrays, and n is handed on uncapped, so callers must not pass
// more. Each entry's value is its row number, which is what the callers compare against. The
// arrays are local and serve the menu only while this call runs.
int32_t AskMenu(const char* const* utf8, int n, int speaker, int message, int listener) {
    const char* texts[3];
    int32_t values[3];
    for (int i = 0; i < n && i < 3; ++i) {
        texts[i] = Big5C(utf8[i]);
        values[i] = i;
    }
    MenuDesc desc;
    InitMenuDesc(&desc, texts, static_cast<uint32_t>(n), MENU_CANCELLABLE, nullptr, nullptr, nullptr, values, nullptr,
                 nullptr, nullptr, 13);
    return g_MessageWindow.AskMenu(&desc, speaker, static_cast<MessageId>(message), listener);
}

void HiredHandScene() {
    Tell(1081, 16378);
    WorldTalk(1074, 16379, 1081);
    WorldTalk(1081, 16380, 1074);
    WorldTalk(1074, 16381, 1081);
    // The health is noted before the fight so that a loser gets half of the loss back: from 80
    // down to 30, 25 is restored. A winner gets nothing back.
    int healthBefore = Me().GetHealth();
    int won = bRunSceneFight(23, PERSON_NONE, nullptr);
    if (!CheckNoShellRequest()) return;
    if (won) {
        Tell(1074, 16384);
        Tell(1081, 16385);
        SetResult(1);
    } else {
        int healthAfter = Me().GetHealth();
        if (healthAfter < healthBefore) AddProtagonistHealth((healthBefore - healthAfter) / 2);
        Say(16382, 1081);
        WorldTalk(1074, 16383, 1081);
    }
    FinishCommission();
}

void BanditScene(int place) {
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    if (!g_MessageWindow.AskYesNo(MeId(), 16013, PERSON_NONE)) return;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    WorldText(16014);
    static const char* const kChoices[2] = {"懲罰山賊以示正義", "付錢叫對方走人"};
    int32_t choice = AskMenu(kChoices, 2, 1083, 16069, MeId());
    if (choice < 0) return;
    // The place is marked once a choice is made, before its outcome is known, so a lost fight is
    // not offered again here. Declining the question or cancelling the menu returns earlier and
    // leaves the scene open for the next arrival.
    GetPlaceById(place).SetStateBits(kPlaceBanditsDealtWith, 1);
    if (choice == 0) {
        Tell(1083, 16015);
    } else if (GetProtagonistGold() < 10) {
        WorldTalk(1083, 16023, MeId());
    } else {
        g_MessageText.SetNumberArg(kBanditPayment, 0);
        WorldTalk(1083, 16024, MeId());
        if (GetProtagonistGold() < kBanditPayment) {
            Say(16025, 1083);
            WorldTalk(1083, 16026, MeId());
        } else if (g_MessageWindow.AskYesNo(MeId(), 16027, 1083)) {
            PayGold(kBanditPayment);
            WorldTalk(1083, 16028, MeId());
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
            WorldText(16029);
            // Paying counts towards the goal just as a victory does, and the return skips the
            // fight.
            AddResult(1);
            AnnounceBanditsDone();
            return;
        } else {
            WorldTalk(1083, 16026, MeId());
        }
    }
    FightCommissionBandits(place);
}

void MerchantEscortArrival(int place) {
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    // With no days left the delivery is late and earns no result, but the commission ends either
    // way.
    if (Work().workDaysLeft == 0) {
        Tell(1069, 16376);
    } else {
        Tell(1069, 16377);
        AddResult(1);
    }
    FinishCommission();
}

}  // namespace

int GetDebtGreedBonus(int greed) {
    // The table has three entries; the fourth value of the 2-bit trait, the
    // greediest debtor, keeps the largest bonus.
    static const int kBonus[3] = {0, 10, 20};
    return kBonus[std::clamp(greed, 0, 2)];
}

void FightCommissionBandits(int place) {
    int won = bRunSceneFight(24, PERSON_NONE, nullptr);
    if (!CheckNoShellRequest()) return;
    if (!won) {
        WorldTalk(1083, 16016, MeId());
        // Defeat costs all the gold and goods, and any escorted person as well. It adds nothing to
        // the result.
        SetProtagonistGold(0);
        Me().ClearGoods();
        if (bEscortAlong()) {
            Say(16017, PERSON_NONE);
            WorldText(16018);
            // The counter is cleared before AnnounceBanditsDone runs, so a lost escort has no line
            // there. The panel is refreshed because its orders have changed.
            Me().SetEncounterCounter(kEscortCounter, kNoEscort);
            RefreshStatusPanelOrders();
        }
    } else {
        WorldTalk(1083, 16019, MeId());
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        WorldText(16020);
        AddResult(1);
    }
    AnnounceBanditsDone();
}

void CheckProtagonistCommissionOnArrival(int place) {
    if (!bIsValidPlaceId(place)) return;
    int status = Me().GetWorkStatus();
    if (status == 0) return;
    ProtagonistRecord& w = Work();
    // The meaning of workTarget depends on the kind: a place id for the hired hand and the
    // merchant escort, a country for the bandits, and a person for the treasure and debt jobs.
    switch (w.workKind) {
    case COMMISSION_HIRED_HAND:
        if (status != 2 && w.workTarget == place) HiredHandScene();
        break;
    case COMMISSION_BANDITS: {
        CPlace& p = GetPlaceById(place);
        // Any place of the target country will do except mountain and sea forts, provided that
        // days remain and its bandits have not been dealt with.
        if (!p.GetStateBits(kPlaceBanditsDealtWith) && w.workDaysLeft != 0 && !bIsMountainFortId(place) &&
            !bIsSeaFortId(place) && p.GetCountryId() == w.workTarget)
            BanditScene(place);
        break;
    }
    case COMMISSION_MERCHANT_ESCORT:
        if (status != 2 && w.workTarget == place) MerchantEscortArrival(place);
        break;
    default: break;
    }
}

// A result of 1 means the meeting was taken up by the commission, even if nothing was handed over;
// 0 means this person has no part in it.
int TryCommissionWithPerson(int person) {
    if (Me().GetWorkStatus() != 1) return 0;
    switch (Work().workKind) {
    case COMMISSION_TREASURE_ESCORT: return DeliverEscortedTreasure(person);
    case COMMISSION_DEBT: return CollectDebt(person);
    default: return 0;
    }
}

int DeliverEscortedTreasure(int person) {
    ProtagonistRecord& w = Work();
    if (person != w.workTarget || w.workResult >= w.workGoal) return 0;
    // In this job workBudget holds the item id, and workGoal the number of pieces to hand over.
    int item = w.workBudget;
    CItem& it = GetItemById(item);
    int held = it.GetCount();
    if (held == 0) return 1;
    // The last piece is not given away while the protagonist wears or wields it. With two or more
    // held, the equipped one does not stand in the way.
    if (held == 1 && (IsProtagonistEquippedWeapon(item) || IsProtagonistEquippedArmour(item))) {
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        Tell(person, 2202);
        return 1;
    }
    g_MessageText.SetPlaceArg(w.workPlace, 0);
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    Say(2120, person);
    WorldShowItem(item);
    it.ReduceCount(w.workGoal);
    Tell(person, 2121);
    // Raising the result to the goal is what blocks a second delivery, through the test at the
    // top; the status is not changed here.
    SetResult(w.workGoal);
    return 1;
}

int CollectDebt(int person) {
    ProtagonistRecord& w = Work();
    if (person != w.workTarget || Me().GetWorkStatus() == 2) return 0;
    CPerson& x = GetAnyPersonById(person);
    // Earlier part payments are already in workResult, so this is the remainder.
    int owed = w.workGoal - w.workResult;
    g_MessageText.SetPlaceArg(w.workPlace, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(owed, 0)), 0);
    Say(2122, person);
    // Friendship and greed both raise the chance of full payment: intimacy 80 and greed 1 give 8 +
    // 10 = 18, so a roll of 17 pays and 18 does not.
    int p = x.GetIntimacy() / 10 + GetDebtGreedBonus(x.GetGreed());
    int r = Rand(100);
    int pay = 0;
    bool inFull = p > r;
    if (!inFull) {
        // The second try offers a sum: a roll of 30 and base class 2 give 30 + 50 + 40 = 120,
        // which settles a debt of 100 in full. Otherwise pay is less than owed, so the rest passed
        // to CollectDebtByForce is above zero.
        pay = Rand(100) + 50 + 20 * x.GetBaseClass();
        inFull = pay >= owed;
    }
    if (inFull) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(owed, 0)), 0);
        Tell(person, 2123);
        SetResult(w.workGoal);
        // The debt is counted in tens of gold: 120 owed brings 1200.
        ReceiveGold(owed * 10);
        FinishCommission();
        WorldSound(121);
        WorldText(2201);
        return 1;
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(pay), 0);
    Tell(person, 2124);
    AddResult(pay);
    ReceiveGold(pay * 10);

    uint32_t dest = g_Shell.nGetDestinationCode();
    bool sceneAllows = dest == 1 || dest == 7 || dest == 25 || dest == 30 || dest == DEST_WORLD_MAP;
    // From here on, each return of 1 keeps the part payment and leaves the status at 1, so the
    // debtor can be asked again for the rest. Force is offered only in these scenes, and not
    // against persons in the upper class set.
    if (!sceneAllows || !bIsPersonId(person) || x.IsClassInUpperSet()) return 1;
    int hisFaction = x.GetFactionId();
    int instructed = w.instructedFaction;
    // Members of the instructed faction are spared, as are those of the protagonist's own faction
    // or of one with a non-zero relation status to it.
    if (bIsValidFactionId(instructed) && hisFaction == instructed) return 1;
    int mine = GetPerson(MeId()).GetFactionId();
    if (bIsValidFactionId(hisFaction) && bIsValidFactionId(mine) &&
        (hisFaction == mine || GetFactionById(hisFaction).GetRelationStatus(mine) != 0))
        return 1;
    CollectDebtByForce(person, owed - pay);
    return 1;
}

void CollectDebtByForce(int debtor, int rest) {
    ProtagonistRecord& w = Work();
    CPerson& x = GetAnyPersonById(debtor);
    static const char* const kChoices[3] = {"暫且退下", "用強硬手段收帳", "死纏活纏地拜託"};
    int32_t choice = AskMenu(kChoices, 3, MeId(), 0, debtor);
    // Withdrawing returns before the common ending, so the commission stays open and no day
    // passes.
    if (choice == 0) {
        Say(2176, debtor);
        return;
    }
    CPerson& me = GetPerson(MeId());
    if (choice == 1) {
        Say(2177, debtor);
        Tell(debtor, 2178);
        uint32_t dest = g_Shell.nGetDestinationCode();
        // The encounter follows the scene codes that CollectDebt lets through. 57 is left for the
        // world map and becomes 58 when the protagonist stands on water.
        int encounter = dest == 1 ? 54 : (dest == 25 || dest == 30) ? 55 : dest == 7 ? 56 : 57;
        if (encounter == 57) {
            MapPoint at = MAP_POINT_NONE;
            g_Navigator.GetMapPosition(at);
            if (g_LandMap.IsWaterAtPoint(at)) encounter = 58;
        }
        int won = bRunSceneFight(encounter, debtor, nullptr);
        if (!CheckNoShellRequest()) return;
        // Win or lose, the debtor's intimacy is set to 1 and notoriety rises by 5; winning adds
        // another 5. Friendship between the factions suffers only if both persons belong to one.
        x.SetIntimacy(1);
        x.SetAttackExperience(1);
        int hisFaction = x.GetFactionId(), mine = me.GetFactionId();
        if (bIsValidFactionId(hisFaction) && bIsValidFactionId(mine))
            GetFactionById(hisFaction).ReduceFriendship(mine, 1);
        me.nAddNotoriety(5);
        if (!won) {
            Tell(debtor, 2179);
        } else {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(rest * 10), 0);
            Tell(debtor, 2180);
            me.nAddNotoriety(5);
            // The result is set to the full goal, because the part paid earlier was already added
            // by CollectDebt; only the rest is received as gold.
            SetResult(w.workGoal);
            ReceiveGold(rest * 10);
        }
    } else if (choice == 2) {
        g_MessageWindow.End();
        int hasArt = ShowOwnedCatalogueCard(kBeggingArt);
        Say(2181, debtor);
        int skills =
            me.GetSkillLevel(kSkillMusic) + me.GetSkillLevel(kSkillEloquence) + me.GetSkillLevel(kSkillEtiquette);
        int chance = (hasArt ? 1 : 0) + 10 * x.GetPrinciple() + 4 * skills;
        if (chance != 0 && Chance(20)) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(rest * 10), 0);
            Tell(debtor, 2183);
            SetResult(w.workGoal);
            me.nSubFame(1);
            ReceiveGold(rest * 10);
        } else {
            Tell(debtor, 2182);
            x.ReduceIntimacy(5 * me.GetSkillLevel(kSkillEloquence));
        }
    }
    FinishCommission();
    // A result still short of the goal at this point means the remainder is lost, since the
    // commission has just been closed. The message chosen here reports which way it ended.
    if (w.workResult < w.workGoal) {
        WorldText(2200);
    } else {
        WorldSound(121);
        WorldText(2201);
    }
    PassDays(1);
}
