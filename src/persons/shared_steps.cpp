/*
 * Holds separate steps that person interactions call one at a time: favours asked after a gift,
 * the introduction of a colleague, the tea-room invitation, an expulsion and drill battles. The
 * favours share one pattern, in which the message argument is set, the question is put up to
 * twice, and payment follows a yes. The other steps change companions, bonds and flags in the
 * protagonist's and the persons' records. Results are plain ints that tell the caller whether the
 * step took place, or the score of a drill.
 */
#include "persons/shared_steps.h"

#include "engine/base.h"
#include "fieldbattle/field_battle.h"
#include "persons/goods_prices.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "world/army_table.h"
#include "world/careers.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "worldmap/encounter_armies.h"

#include <algorithm>

namespace {

constexpr int kSlots = 15;
constexpr int kTeaCounter = 7;

CPerson& Person(int id) { return GetAnyPersonById(id); }
CPerson& Pr() { return GetProtagonist(); }
CProtagonist& State() { return GetProtagonistTable(); }
bool HoldsPerson(int id) { return bIsAnyPersonId(id) != 0; }

void Question(MessageId id, int& answer) { answer = InteractionTalk().AskYesNoText(id); }

// The favour asked twice: 1 on a yes, 0 after the second no (13273).
int AskTwice(int person, MessageId ask, MessageId question) {
    Says(person, ask);
    int yes = 0;
    Question(question, yes);
    if (yes) return 1;
    Says(person, 13265);
    Question(question, yes);
    if (yes) return 1;
    Says(person, 13273);
    return 0;
}

}  // namespace

int bWillIntroduceColleague(int person) {
    if (!bIsAnyPersonId(person)) return 0;
    CPerson& k = Person(person);
    const int faction = k.GetFactionId();
    if (k.GetFactionKind() != FACTION_KIND_FORCE) return 0;
    const int instructed = State().GetInstructedFaction();
    if (bIsValidFactionId(instructed) && instructed == faction) return 0;
    // With no buffer given the query serves only for its count; 0 means the faction has nobody to
    // introduce.
    if (QueryPersons(nullptr, 0x41600000u, nullptr, faction, PLACE_NONE) == 0) return 0;
    for (int i = 0; i < kSlots; ++i)
        if (State().GetPersonListA(i) == person) return 1;
    const int me = GetProtagonistId();
    // The handle kind is tested before the master is read, so a person who is not an officer never
    // counts as a disciple here.
    if (k.GetHandleKind() == HANDLE_OFFICER && k.GetSwordMaster() == me) return 1;
    if (Pr().GetSwordMaster() == person) return 1;
    return k.GetIntimacy() >= 50 ? 1 : 0;
}

int PickRequestedTreasure() {
    // The buffer has room for the whole item table, so the query cannot overrun it.
    uint32_t ids[ITEM_COUNT];
    const int n = QueryItems(ids, 0, 0x84000000u, nullptr, PERSON_NONE);
    const int weapon = State().GetEquippedWeapon(), armour = State().GetEquippedArmour();
    // The list runs in item-id order: the first item that qualifies is the
    // one asked for. Items 292 and 293 qualify whatever their grade.
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(ids[i]);
        // These two ids skip the giftable, equipment and grade tests, but they do not jump the
        // queue: if item 40 qualifies and comes earlier in the list, 40 is returned.
        if (id == 292 || id == 293) return id;
        CItem& item = GetItemById(id);
        const int grade = item.GetGrade();
        if (IsItemGiftable(&item) && id != weapon && id != armour && (grade == 3 || grade == 4)) return id;
    }
    return ITEM_NONE;
}

int bAskMoneyFavour(int person) {
    g_MessageText.SetNumberArg(1000, 0);
    if (!AskTwice(person, 13262, 13264)) return 0;
    PayGold(1000);
    return 1;
}

int bAskTreasureFavour(int item, int person) {
    // Set once for both rounds of asking, since the same question is repeated after the first no.
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    if (!AskTwice(person, 13259, 13261)) return 0;
    TakeItemFromPerson(item, GetProtagonistId(), 1, 1);
    return 1;
}

void IntroduceColleague(int person, int mayGiveItem) {
    CPerson& k = Person(person);
    const int c = PickFactionColleague(k.GetHomePlaceId(), k.GetFactionId());
    // Without a colleague in this range the introduction lines are left out, but the gift below
    // can still be made.
    const bool named = c >= 0 && c < STATUS_PERSON_COUNT;
    if (named) {
        Person(c).SetStatusFlag26(1);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
        Says(person, 13247);
        InteractionTalk().Narrate(13250);
    }
    // The chance is half the intimacy, so 60 gives Chance(30). It stands last, so nothing is drawn
    // when gifts are off or 100 items are already held.
    if (mayGiveItem && State().nCountItems() < 100 && Chance(static_cast<uint32_t>(k.GetIntimacy() / 2))) {
        const int g = PickRandomPlainItem();
        if (bIsValidItemId(g)) {
            Says(person, 13271);
            ShowItemGained(g);
        }
    }
    if (named) {
        // Set again so that the closing line does not depend on what the gift lines left in this
        // argument.
        g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
        Says(person, 13251);
    }
}

// The refusals run from the protagonist's own state to the person's intimacy. Old companions may
// already be dismissed when the intimacy refusal comes, and they are not restored.
int InviteToTeaRoom(int person) {
    CPerson& me = Pr();
    if (me.bReceivedGiftToday() || me.bHasTeaParty()) {
        // The argument tells the line which reason applies: 1 for a tea party, 0 for a gift
        // already received today.
        g_MessageText.SetNumberArg(me.bHasTeaParty() ? 1u : 0u, 0);
        Says(person, 13229);
        return 0;
    }
    if (me.GetJobStatus() != 0 || State().GetJobStatus() != 0) {
        Says(person, 13225);
        return 0;
    }
    int c = State().GetCompanion(0);
    if (!HoldsPerson(c)) c = State().GetCompanion(1);
    // Companions still present when the counter has run down to 0 are sent off first. Clearing c
    // then makes the rest of the method treat the new guest as the first one.
    if (State().GetEncounterCounter(kTeaCounter) == 0 && HoldsPerson(c)) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
        ISay(13226, person);
        State().ClearCompanions();
        c = PERSON_NONE;
    }
    ISay(13227, person);
    if (HoldsPerson(c)) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
        ISay(13228, person);
    }
    if (Person(person).GetIntimacy() < 25) {
        Says(person, 13230);
        return 0;
    }
    Says(person, 13231);
    if (!HoldsPerson(c)) {
        // Only the first guest starts the counter at 60. A second one joins while it is running
        // and leaves it as it is.
        State().SetEncounterCounter(kTeaCounter, 60);
        State().SetCompanion(0, person);
    } else {
        // The newcomer takes slot 0 if it is empty, otherwise slot 1.
        State().SetCompanion(HoldsPerson(State().GetCompanion(0)) ? 1 : 0, person);
    }
    return 1;
}

int ExpelSubordinate(int person) {
    const int me = GetProtagonistId();
    if (!InteractionTalk().AskYesNo(me, 7477, person)) return 0;
    Says(person, 7478);
    ISay(7479, person);
    Says(person, 7480);
    ISay(7481, person);
    Says(person, 7494);
    ISay(7495, person);
    CPerson& k = Person(person);
    // The bond can run either way, so both directions are cut: here when he is the protagonist's
    // disciple, and at the end when he is the protagonist's master. Otherwise one record would
    // still name the other.
    if (bIsOfficerId(person) && k.GetSwordMaster() == me) GetOfficerById(person).SetSwordMaster(PERSON_NONE);
    k.SetFormerRelationFlag(1);
    k.SetFormerVassalFlag(1);
    k.SetStatusFlag26(0);
    k.SetIntimacy(1);
    ReleasePersonFromService(person, 1);
    Pr().nAddNotoriety(3);
    if (Pr().GetSwordMaster() == person) GetProtagonist().SetSwordMaster(PERSON_NONE);
    return 1;
}

int nRunDrillBattle(int kind, int person, int place) {
    // Remembered before the battle so that the same music can be started again afterwards; a
    // negative number is not replayed.
    const int music = g_GameSound.GetBGMNum();
    CFieldBattle battle;
    int formed;
    switch (kind) {
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
        // Unless mini-game 15 counts as played, the score is worked out without armies or a
        // battle.
        if (!g_Shell.bIsMiniGamePlayed(15)) return nAutoResolveDrill(kind);
        // Kinds 2 and 3 take their opponent from the person, kinds 6 to 8 from the place; the
        // other parameter is ignored.
        formed = kind == 2   ? SetUpLandDrillArmies(person)
                 : kind == 3 ? SetUpNavalDrillArmies(person)
                             : SetUpFortDrillArmies(place);
        break;
    default: return 0;
    }
    if (!formed) return 0;
    battle.Setup(kind, 0, 99);
    battle.nRun();
    // A pending shell request takes precedence: the score is dropped and the caller gets 0.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return 0;
    // The score is capped at 100, so 130 counts as 100.
    const int score = battle.GetExerciseScore() > 100 ? 100 : battle.GetExerciseScore();
    GetArmyByIndex(0).Deactivate();
    GetArmyByIndex(99).Deactivate();
    g_GameSound.StopSE(7, 0);
    if (music >= 0) g_GameSound.PlayBGM(music, 1);
    return score;
}
