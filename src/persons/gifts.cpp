/*
 * Carries out the giving of an item, from the choice to what comes after it. PresentGiftAction
 * gathers what he can give, drops what is below the person's grade and lets the player pick;
 * nGiftEffect turns item and taste into a number, HandOverGift moves the item and raises intimacy
 * by that number, and FollowUpGift tries the possible sequels in order. The sequels read the
 * intimacy already raised, so they must run after the handover. Names and numbers for the spoken
 * lines go through the shared g_MessageText, whose arguments must be set before the line that uses
 * them.
 */
#include "persons/gifts.h"

#include "engine/base.h"
#include "info/item_list.h"
#include "persons/interaction_services.h"
#include "persons/interaction_talk.h"
#include "persons/registration.h"
#include "shell/game_shell.h"
#include "shell/system_file.h"
#include "ui/message_text.h"
#include "ui/talk_sound.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

CPerson& GiftsPerson(int id) { return GetAnyPersonById(id); }
CPerson& GiftsPr() { return GiftsPerson(Me()); }

// "獲取貴重品": the job of fetching a valuable from a person.
int IsValuableJob(int type) { return type == 37 || type == 66; }

// The preference value each category of the first five answers to.
constexpr int kCategoryPreference[5] = {0, 1, 1, 2, 3};

// The protagonist's house, when he belongs to one.
int ProtagonistHouse() {
    // A faction that is no merchant house gives -1, which the callers test as house < 0.
    const int faction = GiftsPr().GetFactionId();
    return bIsMerchantHouseFactionId(faction) ? FactionIdToMerchantHouseIndex(faction) : -1;
}

}  // namespace

// Person 1012 has a fixed grade, tested before any class is read. Otherwise the grade climbs with
// the class: 3 and 4 ask for 2, 5 for 3, 6 and 7 for 4, 8 for 5. The runs 10 to 13, 15 to 18 and
// 20 to 23 climb from 2 to 5 one class at a time, and every other class accepts grade 1.
int GetGiftMinimumGrade(int person) {
    if (person == 1012) return 4;
    switch (GiftsPerson(person).GetClass()) {
    case 3:
    case 4:
    case 10:
    case 15:
    case 20: return 2;
    case 5:
    case 11:
    case 16:
    case 21: return 3;
    case 6:
    case 7:
    case 12:
    case 17:
    case 22: return 4;
    case 8:
    case 13:
    case 18:
    case 23: return 5;
    default: return 1;
    }
}

// Compacts the array in place: kept never runs ahead of i, so no entry is overwritten before it is
// read. Entries from the returned count onwards are leftovers.
int FilterItemsByMinGrade(uint32_t* items, int count, int grade) {
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (GetItemById(static_cast<int>(items[i])).GetGrade() >= grade) items[kept++] = items[i];
    return kept;
}

// The tests run in order and only the first refusal is spoken. The count is the one before the
// grade filter, so it is 0 only when he has nothing at all to give.
int bCanReceiveGift(int count, CPerson& person) {
    const int id = person.GetId();
    if (count == 0) {
        Says(id, 10442);
        return 0;
    }
    if (person.TestFlagBit5()) {
        Says(id, 10443);
        return 0;
    }
    if (person.bHasTeaParty()) {
        Says(id, 10444);
        return 0;
    }
    return 1;
}

// Non-officers value every item alike, at 20, or 15 for 1012 and 1046. For officers the base is 60
// less the compatibility, and the item decides the share. With compatibility 12 the base is 48: an
// item to his taste gives 24, one of the first five categories that is not gives 8, and a category
// without a rule gives 12.
int nGiftAppeal(int item, int person) {
    if (!bIsOfficerId(person)) return person == 1012 || person == 1046 ? 15 : 20;
    CPerson& p = GiftsPerson(person);
    const unsigned base = static_cast<unsigned>(60 - GetCompatibility(person, Me()));
    CItem& it = GetItemById(item);
    const int cat = it.GetCategory();
    if (cat >= 0 && cat <= 4)
        return static_cast<int>(kCategoryPreference[cat] == p.GetPreference() ? base / 2 : base / 6);
    if (cat == 6) {
        if (it.GetKind() == 28)
            return static_cast<int>(p.GetPreference() == 3 || p.GetDrinking() == 2 ? base / 2 : base / 6);
        // Other kinds of category 6 go by the drinking value alone: a base of 48 gives 4, 8 or 24
        // for values 0, 1 and 2.
        switch (p.GetDrinking()) {
        case 0: return static_cast<int>(base / 12);
        case 1: return static_cast<int>(base / 6);
        case 2: return static_cast<int>(base / 2);
        default: return 5;
        }
    }
    return static_cast<int>(base / 4);
}

// Multiplies the appeal by a weight taken from the grade. Base classes 3 to 8 take off one less
// than the grade GetGiftMinimumGrade asks of the classes with the same numbers, so at base class 6
// a grade 4 item counts once and a grade 7 item four times.
int nGiftEffect(int item, int person) {
    const int a = nGiftAppeal(item, person);
    const int g = GetItemById(item).GetGrade();
    // Persons outside the ordinary id range get half the appeal per step above grade 3, with at
    // least one step: appeal 20 gives 10 at grade 4 and 20 at grade 5.
    if (!bIsPersonId(person)) return std::max(g - 3, 1) * a / 2;
    CPerson& p = GiftsPerson(person);
    const int b = p.GetBaseClass();
    // The added 1 keeps greed 0 from dividing by zero. Grade 5 with appeal 24 gives 120 at greed 0
    // and 60 at greed 1.
    if (b <= 2) return g * a / (p.GetGreed() + 1);
    if (b <= 4) return (g - 1) * a;
    if (b == 5) return (g - 2) * a;
    if (b <= 7) return (g - 3) * a;
    return (g - 4) * a;
}

void HandOverGift(int person, int item, int effect) {
    const int me = Me();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(effect), 0);
    Says(person, 10455);
    // The sound follows the size of the effect: 21 and more, 11 to 20, 6 to 10, and anything less.
    PlayTalkEffect(effect >= 21 ? 148 : effect >= 11 ? 147 : effect >= 6 ? 140 : 172, 0);
    ISay(10457, person);
    TakeItemFromPerson(item, me, 1, 1);
    GiveItemToPerson(item, person, 1);
    CPerson& p = GiftsPerson(person);
    p.AddIntimacy(effect);
    p.SetCoreFlagBit5(1);
    if (effect >= 20) ImproveFactionFriendshipByGift(person);
    CPerson& pr = GiftsPr();
    // Only a peddling job under way counts the item it was given to sell.
    if (pr.HasJob(115) && pr.GetJobTarget() == item && pr.GetJobFundsLeft() > 0) pr.nSubJobFunds(1);
}

// Adds one point of friendship in his own faction's record towards the recipient's. Both must
// belong to valid, different factions, he must be in the upper class set and the recipient in the
// top one. Levels 0 and 6 are left as they are.
void ImproveFactionFriendshipByGift(int person) {
    CPerson& pr = GiftsPr();
    const int mine = pr.GetFactionId();
    if (!bIsValidFactionId(mine) || !bIsPersonId(person) || !pr.IsClassInUpperSet()) return;
    CPerson& p = GiftsPerson(person);
    const int his = p.GetFactionId();
    if (!p.IsClassInTopSet() || his == mine || !bIsValidFactionId(his)) return;
    CFaction& f = GetFactionById(mine);
    const int level = f.GetFriendshipLevel(his);
    if (level != 0 && level != 6) f.AddFriendship(his, 1);
}

// Returns 0 without a word when a condition fails, and 1 once the talk has ended in refusal, lack
// of gold or a first appointment. The effect passed in is the one FollowUpGift may have set to 12,
// which clears the threshold of 11.
int OfferPurveyorAfterGift(int person, int effect) {
    CPerson& p = GiftsPerson(person);
    CPerson& pr = GiftsPr();
    const int cls = p.GetClass();
    const int mine = pr.GetFactionId();
    const int house = ProtagonistHouse();
    const int force = p.GetFactionId();
    if (effect < 11 || p.GetIntimacy() < 70 || cls < 5 || cls > 7 || pr.GetClass() != 13 ||
        p.GetFormerRelationFlag() != 0 || house < 0 || !bIsForceIdInRange(force))
        return 0;
    CFaction& f = GetFactionById(force);
    uint32_t clients[FORCE_COUNT];
    // The house must also have fewer than 15 client forces.
    if (f.GetStateTimer() != 0 || f.GetFriendshipLevel(mine) < 4 || f.GetRelationStatus(mine) != 0 ||
        GetMerchantHouseTable().GetHouse(house).nListClientForces(clients) >= 15)
        return 0;
    Says(person, 16570);
    if (!Asks(person, 16571)) {
        Says(person, 16572);
        Says(person, 16573);
        // Turning the offer down outright costs half the intimacy, 80 falling to 40, and ten
        // points of friendship. Backing out later, at the price, costs neither.
        p.ReduceIntimacy(p.GetIntimacy() / 2);
        f.AddFriendship(mine, -10);
        return 1;
    }
    Says(person, 16574);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(f.GetHeadId()), 2);
    g_MessageText.SetNumberArg(50000, 0);
    if (!Asks(person, 16575)) {
        Says(person, 16576);
        return 1;
    }
    if (GetProtagonistGold() < 50000) {
        Says(person, 16577);
        return 1;
    }
    Says(person, 16578);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
    InteractionTalk().Narrate(16579);
    Says(person, 16580);
    PayGold(50000);
    // The head's home place receives 5000 in war funds, a tenth of the fee; without a valid home
    // place that step is skipped.
    const int seat = GiftsPerson(f.GetHeadId()).GetHomePlaceId();
    if (bIsValidPlaceId(seat)) GetPlaceById(seat).AddWarFunds(5000);
    CProtagonist& me = GetProtagonistTable();
    me.SetPersonListA(me.nFindOrAddFactionSlot(force), person);
    f.ChangeRelation(mine, RELATION_MASTER_OF);
    CForce& lord = GetForceByIndex(force);
    // The replacement is made only when the house could not simply be added.
    if (!lord.AddMerchantHouse(house)) lord.ReplaceMerchantHouse(house);
    // With flag 42 already set the appointment still stands, but the catalogue entry is not
    // granted again. The 0 lets FollowUpGift go on to the next sequel.
    if (me.IsFlag54Set(42)) return 0;
    Says(person, 16581);
    GrantCatalogueEntry(1106, 1);
    ISay(16582, person);
    return 1;
}

// Takes the raw effect, so a grade 7 item whose effect is below 11 leads to nothing here. An
// officer of a force on person list A asks a favour first if his greed is 0; the others introduce
// a colleague at once.
int RequestFavourForHouse(int person, int effect) {
    if (!bWillIntroduceColleague(person) || effect < 11) return 0;
    CPerson& p = GiftsPerson(person);
    if (p.GetFactionKind() == FACTION_KIND_FORCE && IsInProtagonistPersonListA(person)) {
        const int house = ProtagonistHouse();
        if (house < 0) return 0;
        if (p.GetGreed() != 0) {
            Says(person, 16584);
            IntroduceColleague(person, 0);
            return 1;
        }
        const int item = PickRequestedTreasure();
        const int hasItem = bIsValidItemId(item);
        const int rich = GetProtagonistGold() >= 5000;
        if (!hasItem && !rich) return 0;
        Says(person, 16583);
        // When he could grant either favour a coin decides; otherwise the one he can grant is
        // asked.
        const int askItem = hasItem && rich ? Rand(2) == 0 : hasItem;
        if (askItem ? bAskTreasureFavour(item, person) : bAskMoneyFavour(person)) {
            Says(person, 13267);
            IntroduceColleague(person, 1);
        } else {
            // A refused favour costs 5 intimacy and shifts the force's standing with the house. It
            // still counts as a sequel, so the result is 1.
            p.ReduceIntimacy(5);
            GetForceByIndex(p.GetFactionId()).ShiftStandingFromHouse(house, 1);
        }
        return 1;
    }
    Says(person, 16584);
    IntroduceColleague(person, 0);
    return 1;
}

int OfferDirectService(int person) {
    CPerson& p = GiftsPerson(person);
    CPerson& pr = GiftsPr();
    // The chance is 90 less the innate compatibility, held at 0 from below: a value of 30 gives 60
    // percent.
    if (p.GetIntimacy() != 100 || p.GetFactionId() != pr.GetFactionId() || pr.GetVassalStatus() != 2 ||
        !Chance(static_cast<uint32_t>(std::max(90 - GetInnateCompatibility(Me(), person), 0))))
        return 0;
    Says(person, 10461);
    ISay(10462, person);
    Says(person, 10463);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(pr.GetSuperiorId()), 2);
    ISay(10464, person);
    Says(person, 10465);
    ISay(10466, person);
    // Both questions need a yes, and a no to the first skips the second. Either no costs 20
    // intimacy.
    if (Asks(person, 10467) && InteractionTalk().AskYesNoText(10468)) {
        AcceptDirectService(person);
    } else {
        ISay(10472, person);
        Says(person, 10473);
        p.ReduceIntimacy(20);
    }
    return 1;
}

void AcceptDirectService(int person) {
    CPerson& pr = GiftsPr();
    ISay(10469, person);
    Says(person, 10470);
    // The old superior is read before SetStanding changes the standing, since he is still needed
    // for the spoken line and for his loss of intimacy.
    const int superior = pr.GetSuperiorId();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(superior), 2);
    ISay(10471, person);
    if (bIsAnyPersonId(superior)) GiftsPerson(superior).ReduceIntimacy(20);
    // An open job survives only if its client is the new lord.
    if (pr.GetJobStatus() != 0 && pr.GetJobClient() != person) pr.ClearJob();
    pr.SetStanding(1, PERSON_NONE);
    pr.SetHomePlace(GiftsPerson(person).GetHomePlaceId());
}

int PresentGiftAction(int person) {
    const int me = Me();
    CProtagonist& state = GetProtagonistTable();
    CPerson& p = GiftsPerson(person);
    CPerson& pr = GiftsPr();
    // His items but what he wears, travel passes, medicines and empty stock.
    uint32_t items[ITEM_COUNT];
    int n = 0;
    {
        uint32_t all[ITEM_COUNT];
        const int total = QueryItems(all, 0, 0, nullptr, me);
        for (int i = 0; i < total; ++i) {
            const int id = static_cast<int>(all[i]);
            CItem& it = GetItemById(id);
            // An item he owns himself passes whatever its count; one under another owner needs a
            // count above 0.
            if (id == state.GetEquippedWeapon() || id == state.GetEquippedArmour() || !IsItemGiftable(&it) ||
                (it.GetOwner() != me && it.GetCount() == 0))
                continue;
            items[n++] = all[i];
        }
    }
    if (!bCanReceiveGift(n, p)) return 0;
    Says(person, 10445);
    const int grade = GetGiftMinimumGrade(person);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(grade), 0);
    ISay(10446, person);
    n = FilterItemsByMinGrade(items, n, grade);
    if (n == 0) {
        // Nothing he carries is good enough. If the weapon or armour he wears would have been, he
        // says a different line; worn starts at -1 so that wearing nothing never meets the grade.
        int worn = -1;
        for (int id : {state.GetEquippedWeapon(), state.GetEquippedArmour()})
            if (bIsValidItemId(id)) worn = std::max(worn, GetItemById(id).GetGrade());
        ISay(worn >= grade ? 13237 : 10447, person);
        Says(person, 10448);
        ISay(10449, person);
        Says(person, 10450);
        InteractionTalk().Close();
        return 0;
    }
    ISay(10451, person);
    int item = ITEM_NONE;
    // Repeats until an item is confirmed. Leaving the list ends the action, and a shell request
    // ends the loop with ITEM_NONE, which the test after it catches.
    while (CheckNoShellRequest()) {
        InteractionTalk().Close();
        CListSelection selection;
        item = nChooseItem(&selection, items, n, nullptr, 0, 30, nullptr, 1360, 1);
        if (!bIsValidItemId(item)) return 0;
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        if (state.IsDoingWork(1) && state.GetWorkTarget() == item) {
            ISay(10453, person);
            return 0;
        }
        if (InteractionTalk().AskYesNo(me, 10454, person)) break;
        item = ITEM_NONE;
    }
    if (!bIsValidItemId(item)) return 0;
    // Offering the valuable to the very person his job names skips the gift altogether: no effect
    // is worked out, HandOverGift is not called, and intimacy is set to 1.
    if (IsValuableJob(pr.GetJobType()) && pr.GetJobTarget() == person && pr.GetJobSecondTarget() == item) {
        Says(person, 10438);
        ISay(10439, person);
        Says(person, 10440);
        InteractionTalk().Close();
        p.SetIntimacy(1);
        return 1;
    }
    const int effect = nGiftEffect(item, person);
    HandOverGift(person, item, effect);
    return FollowUpGift(person, item, effect);
}

// The first sequel to return 1 ends the chain. The adjusted e serves the purveyor's test alone. A
// person already seen can only lead to the favour; direct service and registration are tried for
// the others.
int FollowUpGift(int person, int item, int effect) {
    CPerson& p = GiftsPerson(person);
    if (!bIsOfficerId(person) || p.GetIntimacy() < 60) return 0;
    int e = effect;
    const int g = GetItemById(item).GetGrade();
    if (g == 7 || (g == 6 && Chance(50))) e = 12;
    if (OfferPurveyorAfterGift(person, e)) return 1;
    if (g_SystemFile.bIsPersonSeen(person)) return RequestFavourForHouse(person, effect);
    if (p.IsClassInTopSet() && OfferDirectService(person)) return 1;
    return TryRegisterPerson(person, 0);
}
