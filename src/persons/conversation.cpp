/*
 * Runs the talk with a person who visits the protagonist: a trigger may take the visit over, then
 * come the greeting, a possible commission and the menu of information, talk, gift and attack.
 * Small return codes carry the decision upwards: GreetPerson tells TalkWithVisitor whether to go
 * on, and a nonzero answer from a menu action ends RunTalkMenu. The topics are functions tried in
 * table order; each returns 0 to pass the turn on. Message arguments are set just before the line
 * that uses them is spoken.
 */
#include "persons/conversation.h"

#include "engine/big5.h"
#include "events/trigger.h"
#include "events/talk_services.h"
#include "info/person_window.h"
#include "melee/fight_party.h"
#include "persons/assault.h"
#include "persons/daily_rand.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "persons/orders_on_spot.h"
#include "persons/visit_greeting.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/commissions.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_progress.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>

// The listener whom IsHintCandidate compares with. TopicHolder must set it before filtering.
int g_TopicListener = PERSON_NONE;

namespace {

CPerson& Person(int id) { return GetAnyPersonById(id); }
CPerson& Pr() { return Person(Me()); }

// The chance is in percent: with 40 the draws 0..39 succeed.
int DailyChance(int chance) { return DailyRand(100) < chance; }

// The listener speaks a topic's message to the protagonist.
int Tell(int listener, MessageId id) {
    Says(listener, id);
    return 1;
}

// -1 stands for a person whose home is not a valid place, so GetPlaceById isn't asked for one.
int HomeProvince(int person) {
    const int home = Person(person).GetHomePlaceId();
    return bIsValidPlaceId(home) ? GetPlaceById(home).GetProvince() : -1;
}

// Not acquainted (when asked), neither the listener nor his kin, from the
// listener's province.
int IsHintCandidate(int id, int testAcquaintance) {
    if (testAcquaintance && Person(id).IsAcquainted()) return 0;
    if (id == g_TopicListener || bAreRelatives(id, g_TopicListener)) return 0;
    return HomeProvince(id) == HomeProvince(g_TopicListener);
}

// A holder of something the protagonist lacks, named by the listener.
int TopicHolder(int listener, int testAcquaintance, int (*collect)(int, uint32_t*), MessageId message,
                const char* (*name)(int)) {
    // Gathers the persons who pass IsHintCandidate and have at least one thing to offer, draws one
    // of them, then draws one of his things. Returns 0 without a word when nobody is left or the
    // chance of 40 percent fails.
    g_TopicListener = listener;
    uint32_t ids[PERSON_BOUND];
    const int n = QueryPersons(ids, QP_DROP_PROTAGONIST, nullptr, FACTION_NONE, PLACE_NONE);
    uint32_t candidates[PERSON_BOUND];
    // Must hold the longest list a collector can write: 63 titles, 70 techniques or 61 tactics.
    uint32_t things[128];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(ids[i]);
        if (IsHintCandidate(id, testAcquaintance) && collect(id, things) > 0) candidates[count++] = ids[i];
    }
    if (count == 0) return 0;
    const int holder = static_cast<int>(candidates[DailyRand(count)]);
    // Collected a second time because the array holds the things of the last person tested, not
    // those of the person drawn.
    const int m = collect(holder, things);
    const int thing = static_cast<int>(things[DailyRand(m)]);
    if (!DailyChance(40)) return 0;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(holder), 2);
    g_MessageText.SetStringArg(name(thing), 0);
    return Tell(listener, message);
}

const char* TitleName(int t) { return GetTitleRecord(t).name; }
const char* TechniqueName(int t) {
    // The name returned points into this static copy, which outlives the call but is overwritten
    // by the next one.
    static TechniqueRecord record;
    record = GetTechniqueRecordCopy(t);
    return record.name;
}
const char* TacticName(int t) { return GetBattleTacticRecord(t).name; }

// The fight with the person as its parameter.
void FightInTalk(int person) {
    // The talk is closed before the fight starts.
    InteractionTalk().Close();
    CFightParty party;
    bFightWithOutcome(2, person, party);
}

}  // namespace

// The item can come from two places, the current job (a) and the current commission (b). Either
// counts only if its target is an item and the id is in range; when both do, a draw of two
// decides. ITEM_NONE means that nothing is sought.
int GetProtagonistSoughtItem() {
    CPerson& pr = Pr();
    CProtagonist& me = GetProtagonistTable();
    int a = ITEM_NONE, b = ITEM_NONE;
    const int job = pr.GetJobStatus();
    // Job type 142 is ruled out before its target kind is looked up, whatever that kind is.
    if ((job == 1 || job == 2) && pr.GetJobType() != 142 &&
        GetJobTypeTargetKind(GetJobTypeRecord(pr.GetJobType())) == 6)
        a = pr.GetJobTarget();
    if (me.GetWorkStatus() != 0) {
        const CommissionKindRecord* kind = GetCommissionKindRecord(me.GetWorkKind());
        // The kind of target is in the low four bits alone, so the other bits must be masked off.
        if (kind && (kind->target & 15) == 1) b = me.GetWorkTarget();
    }
    const int hasA = a >= 0 && a < ITEM_COUNT, hasB = b >= 0 && b < ITEM_COUNT;
    if (hasA && hasB) return DailyRand(2) == 0 ? b : a;
    if (hasB) return b;
    if (hasA) return a;
    return ITEM_NONE;
}

// Writes the titles the person holds and the protagonist lacks, in rising order, and returns their
// count. A title whose catalogue frame image is 0x16006 is left out even so. out needs room for
// 63.
int CollectTitlesToLearn(int person, uint32_t* out) {
    int n = 0;
    for (int t = 0; t < 63; ++t)
        if (Person(person).HoldsTitle(t) && !Pr().HoldsTitle(t) && GetCatalogueFrameImageId(800 + t) != 0x16006)
            out[n++] = static_cast<uint32_t>(t);
    return n;
}

// out needs room for 70, the case of a person who knows every technique while the protagonist
// knows none.
int CollectTechniquesToLearn(int person, uint32_t* out) {
    int n = 0;
    for (int t = 0; t < 70; ++t)
        if (Person(person).KnowsTechnique(t) && !Pr().KnowsTechnique(t)) out[n++] = static_cast<uint32_t>(t);
    return n;
}

// Same scheme with up to 61 entries.
int CollectTacticsToLearn(int person, uint32_t* out) {
    int n = 0;
    for (int t = 0; t < 61; ++t)
        if (Person(person).HasTactic(t) && !Pr().HasTactic(t)) out[n++] = static_cast<uint32_t>(t);
    return n;
}

// How much the listener reveals depends on k: half his base ability 2 plus 10 for each level of
// skill 7, at most 90. Ability 80 and level 3 give 40 + 30 = 70, enough for message 4079. Ability
// 40 and level 0 give 20, which leads to 4081. From 30 to 59 the owner's faction kind and class
// decide.
int TopicItemWhereabouts(int listener) {
    const int item = GetProtagonistSoughtItem();
    if (!bIsValidItemId(item)) return 0;
    const int owner = GetItemById(item).GetOwner();
    if (!bIsPersonId(owner) || owner == listener || owner == 1014) return 0;
    if (!DailyChance(50)) return 0;
    CPerson& l = Person(listener);
    const int k = std::min(l.GetBaseAbility(2) / 2 + 10 * l.GetRawSkillLevel(7), 90);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(owner), 2);
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    CPerson& o = Person(owner);
    // A listener of the owner's own faction gives 4079 whatever his k. The validity check keeps
    // two persons without a faction from counting as colleagues.
    if (k >= 60 || (bIsValidFactionId(o.GetFactionId()) && o.GetFactionId() == l.GetFactionId()))
        return Tell(listener, 4079);
    if (k < 30) {
        const int home = o.GetHomePlaceId();
        g_MessageText.SetCountryArg(
            static_cast<uint32_t>(bIsValidPlaceId(home) ? GetPlaceById(home).GetCountryId() : 0), 0);
        return Tell(listener, 4081);
    }
    return Tell(listener, o.GetFactionKind() == FACTION_KIND_FORCE && o.GetClass() < 6 ? 4081 : 4080);
}

// Of the three holder topics this one alone passes 1, so a title's holder is named only while the
// protagonist has not met him.
int TopicTitleHolder(int listener) { return TopicHolder(listener, 1, CollectTitlesToLearn, 4083, TitleName); }
int TopicTechniqueHolder(int listener) {
    return TopicHolder(listener, 0, CollectTechniquesToLearn, 4084, TechniqueName);
}
int TopicTacticHolder(int listener) { return TopicHolder(listener, 0, CollectTacticsToLearn, 4085, TacticName); }

int TopicMarriageMatch(int listener) {
    CPerson& pr = Pr();
    if (pr.bIsWoman() || Person(listener).bIsWoman()) return 0;
    // A spouse id below PERSON_BOUND means that the protagonist is already married.
    if (bIsOfficerId(Me()) && GetOfficerById(Me()).GetSpouseId() < PERSON_BOUND) return 0;
    uint32_t brides[10];
    // The ids 1047..1056 are ten, exactly the room in brides; widening the range needs a larger
    // array.
    int n = 0;
    for (int id = 1047; id <= 1056; ++id)
        if (!Person(id).IsAcquainted()) brides[n++] = static_cast<uint32_t>(id);
    if (n == 0 || !DailyChance(40)) return 0;
    g_MessageText.SetPersonArg(brides[DailyRand(n)], 2);
    return Tell(listener, 4086);
}

int TopicTreasureOwner(int listener) {
    // The kinds of each preference's group: kind k is bit 47 - k.
    static const uint32_t kKindHigh[4] = {0xFF00u, 0x00C0u, 0, 0};
    // By that rule preferences 0 to 3 stand for kinds 0..7, kinds 8 and 9, kinds 17..22 and kind
    // 23. For the last, bit 24 gives 47 - 24 = 23.
    static const uint32_t kKindLow[4] = {0, 0, 0x7E000000u, 1u << 24};
    // The mask keeps the index within the four entries of both tables.
    const int pref = Person(listener).GetPreference() & 3;
    uint32_t items[ITEM_COUNT];
    const int n = QueryItems(items, kKindLow[pref], 0x74400000u | kKindHigh[pref], nullptr, PERSON_BOUND);
    if (n == 0 || !DailyChance(50)) return 0;
    const int item = static_cast<int>(items[DailyRand(n)]);
    const int owner = GetItemById(item).GetOwner();
    // Tested after the draw: an item without a suitable owner ends the topic with 0 instead of
    // leading to another draw.
    if (!bIsPersonId(owner) || !Person(owner).bExists() || owner == listener || owner == 1014) return 0;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(owner), 2);
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    return Tell(listener, 4077);
}

int TopicAcquaintanceLiking(int listener) {
    // Drawn first, so four times out of five the person query is not run at all.
    if (!DailyChance(20)) return 0;
    const int faction = Person(listener).GetFactionId();
    if (!bIsValidFactionId(faction)) return 0;
    uint32_t ids[PERSON_BOUND];
    const int n = QueryPersons(ids, 0, nullptr, faction, PLACE_NONE);
    uint32_t kept[PERSON_BOUND];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(ids[i]);
        // The listener doesn't speak of himself or of his kin.
        if (id != listener && !bAreRelatives(id, listener)) kept[count++] = ids[i];
    }
    if (count == 0) return 0;
    const int who = static_cast<int>(kept[DailyRand(count)]);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(who), 2);
    g_MessageText.SetStringArg(GetItemGroupLabel(Person(who).GetPreference()), 0);
    return Tell(listener, 4087);
}

int TopicScenicSite(int listener) {
    if (!DailyChance(20)) return 0;
    uint32_t sites[58];
    int n = 0;
    // Gathers the sites whose flag the protagonist has not set and which are not marked as
    // unlisted.
    for (int s = 0; s < 58; ++s)
        if (!GetProtagonistTable().IsFlag70Set(s) && !(GetScenicSiteRecord(s).flags & SCENIC_SITE_UNLISTED))
            sites[n++] = static_cast<uint32_t>(s);
    if (n == 0) return 0;
    // Sites are numbered from 863 in the message's argument: site 5 becomes 868.
    g_MessageText.SetFaceArg(863 + sites[DailyRand(n)], 0);
    return Tell(listener, 8055);
}

// The order is the order of trial, so an earlier topic that speaks hides the later ones.
// TopicScenicSite is absent because TalkAboutTopics calls it directly for ids that bIsPersonId
// rejects.
const ConversationTopic g_ConversationTopics[CONVERSATION_TOPIC_COUNT] = {
    TopicItemWhereabouts, TopicTitleHolder,   TopicTechniqueHolder,    TopicTacticHolder,
    TopicMarriageMatch,   TopicTreasureOwner, TopicAcquaintanceLiking,
};

int TalkAboutTopics(int person) {
    if (bIsPersonId(person)) {
        for (ConversationTopic topic : g_ConversationTopics)
            if (const int said = topic(person)) return said;
    } else if (const int said = TopicScenicSite(person)) {
        return said;
    }
    // Reached when no topic had anything to say, so the listener still answers.
    Says(person, 4069);
    return 1;
}

// Refuses a target of the instructed faction or of the protagonist's own. When either side has no
// faction the attack is allowed; between two factions it needs relation status 0.
int bCanAttackPerson(int person) {
    if (!bIsPersonId(person)) return 0;
    const int f = Person(person).GetFactionId();
    const int p = Pr().GetFactionId();
    const int t = GetProtagonistTable().GetInstructedFaction();
    if (t < FACTION_COUNT && t == f) return 0;
    if (p >= FACTION_COUNT || f >= FACTION_COUNT) return 1;
    if (p == f) return 0;
    return GetFactionById(p).GetRelationStatus(f) == 0 ? 1 : 0;
}

// Returns 1 once the fight has been run, which ends the menu, and 0 when the player backs out,
// which leads back to it.
int AttackPersonInTalk(int person) {
    if (!InteractionTalk().AskYesNo(person, 4096, Me())) {
        Says(person, 4099);
        return 0;
    }
    Says(person, 4098);
    FightInTalk(person);
    return 1;
}

void RunVisitorAttack(int person) { FightInTalk(person); }

// Answers 0 when the talk can go on, 1 when the visit is over and 2 when the visitor attacks. Ids
// that bIsPersonId rejects get the short form: a greeting, the acquaintance and 6 intimacy. The
// tests for hostile cases come before RaiseIntimacyByTalk, so such visitors gain no intimacy here.
int GreetPerson(int person) {
    CPerson& p = Person(person);
    if (!bIsPersonId(person)) {
        Says(person, 4058);
        p.MeetProtagonist();
        p.AddIntimacy(6);
        return 0;
    }
    if (AttackPersonOnVisit(person)) return 1;
    if (p.GetFormerVassalFlag() == 2 && p.GetFormerRelationFlag() == 1) {
        Says(person, 4056);
        return 1;
    }
    Says(person, 4058);
    if (person == GetProtagonistRival()) return 1;
    if (p.bHasAttackExperience()) return 2;
    if (!p.IsAcquainted()) {
        ISay(4063, person);
        Says(person, 4066);
        p.MeetProtagonist();
    }
    RaiseIntimacyByTalk(person);
    const int mine = Pr().GetFactionId();
    // A mountain band's member breaks off when his band's friendship with the protagonist's
    // faction is 3 or less. A protagonist without a valid faction skips the test.
    if (p.GetFactionKind() == FACTION_KIND_MOUNTAIN_BAND && bIsValidFactionId(mine) &&
        GetFactionById(mine).GetFriendshipLevel(p.GetFactionId()) <= 3) {
        Says(person, 4065);
        return 1;
    }
    return 0;
}

int RunTalkMenu(int person) {
    static const char* const labels[4] = {Big5C("人物情報"), Big5C("談話"), Big5C("送禮"), Big5C("砍人")};
    // Hiding the attack doesn't renumber the items, so choice 3 remains the attack. The mark is
    // worked out once, before the loop.
    const uint32_t shown[4] = {1, 1, 1, bCanAttackPerson(person) ? 1u : 0u};
    for (;;) {
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 4, 0x59, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int chosen = InteractionTalk().AskMenu(&menu, person, 4068, Me());
        if (chosen == 0) {
            InteractionTalk().Close();
            // The status panel is inactive just while the person window is open; the two calls
            // must stay paired.
            SetStatusPanelActive(0);
            BrowsePersonWindow(person, 1360, 0, nullptr, 0, 0, 0);
            SetStatusPanelActive(1);
        } else if (chosen == 1) {
            TalkAboutTopics(person);
        } else if (chosen == 2) {
            // 0 brings the menu back; another value is handed to the caller and ends the talk.
            if (const int r = PresentGiftAction(person)) return r;
        } else if (chosen == 3) {
            if (const int r = AttackPersonInTalk(person)) return r;
        } else {
            Says(person, 4100);
            return 0;
        }
        // A shell request raised during an action must end the loop, or the menu would open again
        // over it.
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) return 0;
    }
}

// Takes the visitor in slot 0..3 through the visit. Clearing the record is what ends it, so each
// path that finishes the visit clears it, while the paths that leave for a shell destination or
// request return with the record intact.
void TalkWithVisitor(int visitor) {
    if (visitor < 0 || visitor > 3) return;
    CVisitorRecord& record = GetTravellerTable().GetVisitorRecord(visitor);
    // An id of 1100 or more is not handled as a visitor.
    if (record.GetPersonId() >= 1100) return;
    const int person = record.GetPersonId();
    CTriggerContext context;
    context.InitPerson(4, person);
    // Reset before the trigger fires, so that a request left from an earlier visit can't end this
    // one.
    SetVisitEndRequested(0);
    if (FireTrigger(context)) {
        if (g_Shell.nGetDestinationCode() != 39) {
            g_Navigator.GoTo(g_Shell.nGetDestinationCode());
            return;
        }
        if (IsVisitEndRequested()) {
            record.Clear();
            return;
        }
    }
    // Read before the greeting, which can change acquaintance and intimacy, and kept for
    // ShowJobResultMessage at the end.
    const int candidate = IsTalentSearchCandidate(person);
    const int greeting = GreetPerson(person);
    if (greeting == 1) {
        InteractionTalk().Close();
        record.Clear();
        return;
    }
    if (greeting == 2) {
        InteractionTalk().Close();
        RunVisitorAttack(person);
        record.Clear();
        return;
    }
    // A commission takes the place of the menu and finishes the visit.
    if (TryCommissionWithPerson(person)) {
        InteractionTalk().Close();
        record.Clear();
        return;
    }
    RunTalkMenu(person);
    // Leaves at once, without the result message and without clearing the record.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return;
    ShowJobResultMessage(person, candidate);
    InteractionTalk().Close();
    record.Clear();
}
