/*
 * Decides what becomes of the people at a fallen place and carries it out. SettlePrisoners gives
 * each listed person a fate from his own marks and the terms in the war record, has the player or
 * the computer judge the captives that remain, and only then applies the fates. SettleSurvivors
 * follows and moves or frees those still living there under the old owner. Fates run parallel to
 * the id list. Former ties are marked before a person is removed, because the marking reads his
 * superior and faction.
 */
#include "siege/siege.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/person_list.h"
#include "info/person_window.h"
#include "shell/game_shell.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/id_lists.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/sorted_lists.h"
#include "world/succession.h"

#include <algorithm>

namespace {

// FATE_ESCAPE removes a person only when the owner has no other place; otherwise he is left for
// SettleSurvivors to move. FATE_SERVICE_END releases him in either case.
enum Fate : int { FATE_SERVE = 0, FATE_ESCAPE = 1, FATE_DEATH = 2, FATE_SERVICE_END = 3 };


int HeadOfFaction(int faction) {
    return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
}

int bOwnsItemOfKind(int person, int kind) {
    for (int i = 0; i < ITEM_COUNT; ++i)
        if (GetItemById(i).GetOwner() == person && GetItemById(i).GetKind() == kind) return 1;
    return 0;
}

// Only mode 0 is raised to 1; a faction already in another mode keeps it.
void RaiseStateMode(int faction) {
    if (bIsValidFactionId(faction) && GetFactionById(faction).GetStateMode() == 0)
        GetFactionById(faction).SetStateMode(1);
}

// The order is fixed: ties and the old faction's mode are handled while the prisoner still belongs
// to it, then he is removed, then hired. A leader who is an officer of the upper classes hires him
// himself; otherwise the head of the captor's faction does.
void PrisonerJoinsCaptor(int prisoner, int leader, int captorHead) {
    const int me = GetProtagonistId();
    MarkFormerTies(prisoner);
    if (prisoner == me) RaiseStateMode(GetPerson(me).GetFactionId());
    RemoveCapturedPerson(prisoner, leader, captorHead);
    const bool byLeader = leader >= 0 && leader < OFFICER_COUNT && IsUpperClass(GetPerson(leader).GetClass());
    HireWithOfferedClass(prisoner, 2, byLeader ? leader : captorHead);
    if (prisoner == me) {
        // The faction is read again because the hiring may have changed it; this is the one the
        // protagonist is in now, not the one raised above.
        const int faction = GetPerson(me).GetFactionId();
        if (bIsValidFactionId(faction) && GetFactionById(faction).GetStateMode() != 0)
            GetFactionById(faction).SetStateMode(0);
    }
}

// The player's captive taken prisoner himself: he is asked to serve twice.
int AskProtagonistToServe(int leader, int captorFaction) {
    const int me = GetProtagonistId();
    GetPerson(leader).MeetProtagonist();
    TalkMessage(leader, 11122, me);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(captorFaction), 0);
    // Death stands unless one of the two questions is answered with yes, so a second refusal needs
    // no assignment.
    int fate = FATE_DEATH;
    if (TalkAskYesNoText(g_MessageText.GetText(11123), nullptr)) {
        TalkMessage(me, 11124, leader);
        fate = FATE_SERVE;
    } else {
        TalkMessage(me, 11125, leader);
        TalkMessage(leader, 11126, me);
        TalkMessage(leader, 11127, me);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(captorFaction), 0);
        if (TalkAskYesNoText(g_MessageText.GetText(11123), nullptr)) {
            TalkMessage(me, 11128, leader);
            fate = FATE_SERVE;
        } else {
            TalkMessage(me, 11129, leader);
            TalkMessage(leader, 11130, me);
        }
    }
    g_MessageWindow.End();
    return fate;
}

}  // namespace

// Only plays the scene. The death itself comes later, when SettlePrisoners applies FATE_DEATH
// through ExecutePrisoner, so the person's data can still be read here.
void ShowPrisonerSuicide(int prisoner, int other) {
    TalkMessage(prisoner, 11197, other);
    g_GameSound.PlaySE(87, 0, 0, 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(prisoner), 2);
    TalkText(g_MessageText.GetText(11219), nullptr);
    // The protagonist lets his own former lord take his life: a card of the catalogue.
    if (other == GetProtagonistId() && bIsPersonId(prisoner) && GetPerson(prisoner).GetFormerVassalFlag() == 2)
        GrantCatalogueEntry(848, 1);
}

namespace {

void ShowCommanderSuicide(int commander, int leader) {
    TalkMessage(commander, 11217, leader);
    TalkMessage(leader, 11218, commander);
    ShowPrisonerSuicide(commander, leader);
}

// The label tables of the judgement's menus.
const char* const* DecisionLabels() {
    // The order is a contract with AskPrisonerFate, which acts on the index: 0 shows the person, 1
    // persuades, 2 releases, 3 allows suicide. The enabled flags there follow the same order.
    static const char* const kLabels[4] = {Big5C("人物情報"), Big5C("說服並登庸對方"), Big5C("釋放"),
                                           Big5C("容許對方自裁")};
    return kLabels;
}
const char* const* ApproachLabels() {
    static const char* const kLabels[3] = {Big5C("採用強硬的姿態"), Big5C("說服"), Big5C("死纏活纏地拜託")};
    return kLabels;
}
const char* const* FailureLabels() {
    static const char* const kLabels[2] = {Big5C("釋放"), Big5C("容許對方自裁")};
    return kLabels;
}

// The menu can be cancelled, so callers must expect a result that matches none of the labels.
int32_t RunLabelMenu(const char* const* labels, uint32_t count, const uint32_t* enabled) {
    MenuDesc desc;
    InitMenuDesc(&desc, labels, count, MENU_CANCELLABLE, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr,
                 13);
    return RunPopupMenu(&desc, 0, nullptr);
}

// Release or an honourable death, after a refusal or chosen at once.
int ReleaseCaptive(int prisoner) {
    TalkMessage(GetProtagonistId(), 11193, prisoner);
    return FATE_ESCAPE;
}
int LetCaptiveDie(int prisoner) {
    const int me = GetProtagonistId();
    TalkMessage(me, 11196, prisoner);
    ShowPrisonerSuicide(prisoner, me);
    return FATE_DEATH;
}

// Lies above every real fate, so SettlePrisoners can test for fate >= kUndecided and offer the
// captive again.
constexpr int kUndecided = 4;

// A place's worth as a refuge: a castle's farming, a fort's scale.
int RefugeWorth(int place) {
    return bIsCastleId(place) ? GetCastleById(place).GetFarming() : GetPlaceById(place).GetScale();
}

// The holder's best place in the list; 275 when he holds none of them.
int FindBestPlaceOfHolder(int holder, const uint32_t* places, int count) {
    int best = PLACE_NONE;
    for (int i = 0; i < count; ++i) {
        const int id = static_cast<int>(places[i]);
        if (GetPlaceById(id).GetHolderId() != holder) continue;
        // The first candidate is taken whatever its worth; after that only a greater worth
        // replaces it, so the earlier of two equal places wins.
        if (best == PLACE_NONE || RefugeWorth(id) > RefugeWorth(best)) best = id;
    }
    return best;
}

// The class given to someone demoted, by the kind of place he lives in: 5 at a castle, 16 at a
// mountain fort, 21 elsewhere.
int NewClassOfPlace(int place) { return bIsCastleId(place) ? 5 : bIsMountainFortId(place) ? 16 : 21; }

// Every castle and fort the person holds except the place goes to the head.
void HandHoldingsToHead(int person, int place, int head) {
    for (int id = 0; id < PLACE_COUNT; ++id) {
        if (id == place || bIsTownId(id)) continue;
        if (GetPlaceById(id).GetHolderId() == person) GetPlaceById(id).SetHolderId(head);
    }
}

// The holder of the place makes room for the faction's head.
void DemotePlaceHolder(int place, int faction) {
    // The place is left with its old holder here; SettleSurvivors writes the head in as holder
    // after the choice is made.
    const int holder = GetPlaceById(place).GetHolderId();
    if (!bIsPersonId(holder)) return;
    CPerson& p = GetPerson(holder);
    const int newClass = NewClassOfPlace(place);
    if (holder == GetProtagonistId()) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        g_MessageWindow.ShowNoticeToPlayer(11133);
        // The notice must come before SetClass, as the old title is taken from the class he still
        // has.
        g_MessageText.SetStringArg(GetClassTitle(p.GetClass()), 0);
        g_MessageText.SetStringArg(GetClassTitle(newClass), 1);
        g_MessageWindow.ShowNoticeToPlayer(11134);
    }
    // Must also precede SetClass: the new class is 5, 16 or 21, and the test for 7 would then fail
    // and leave his other holdings with him.
    if (p.GetClass() == 7) HandHoldingsToHead(holder, place, HeadOfFaction(faction));
    p.SetClass(newClass, 0, 0);
    p.SetStanding(1, PERSON_NONE);
    // People living at the place with vassal status 3 are put on standing 1 along with their
    // demoted holder.
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& o = GetPerson(id);
        if (o.GetHomePlaceId() == place && o.GetVassalStatus() == 3) o.SetStanding(1, PERSON_NONE);
    }
}

// The faction's best listed place without a resident holder, else the best
// one whose holder is demoted; 275 when the list is empty.
int ChooseRulerRefuge(int faction, const uint32_t* places, int count) {
    int free = PLACE_NONE;
    int held = PLACE_NONE;
    for (int i = 0; i < count; ++i) {
        const int id = static_cast<int>(places[i]);
        // The reference picks which of the two running bests this place competes for. A free place
        // of worth 40 is therefore chosen over a held one of worth 90, and nobody is demoted
        // unless every listed place has a resident holder.
        int& best = GetPlaceById(id).IsHolderResident() ? held : free;
        if (best == PLACE_NONE || RefugeWorth(id) > RefugeWorth(best)) best = id;
    }
    if (free != PLACE_NONE) return free;
    if (held != PLACE_NONE) DemotePlaceHolder(held, faction);
    return held;
}

void MoveSurvivorToRefuge(int person, int destination, int place, int owner, bool demote, int headHome) {
    if (!bIsPersonId(person)) return;
    CPerson& p = GetPerson(person);
    // Drops those whom the applied fates have already dealt with: the dead, and any whose home or
    // faction is no longer that of the fallen place.
    if (p.bIsDead() || p.GetHomePlaceId() != place || p.GetFactionId() != owner) return;
    p.SetHomePlace(destination);
    if (demote) {
        if (p.GetVassalStatus() == 3) p.SetStanding(1, PERSON_NONE);
        if (IsUpperClass(p.GetClass())) p.SetClass(NewClassOfPlace(destination), 0, 0);
    }
    // When the faction's head himself counts to another faction, members below the upper classes,
    // class 0 excepted, are put on standing 1 and sent to headHome instead of the destination.
    const int head = HeadOfFaction(p.GetFactionId());
    if (p.GetFactionId() == owner && p.GetClass() != 0 && !IsUpperClass(p.GetClass()) && bIsPersonId(head) &&
        GetPerson(head).GetFactionId() != owner) {
        p.SetStanding(1, PERSON_NONE);
        p.SetHomePlace(headHome);
    }
}

// Those who got away: they follow their faction to another of its places,
// or, with none left, are set free.
void SettleSurvivors(int place, int owner, int holder, int holderClass, const uint32_t* listed, int count, int leader,
                     int captorHead, bool rulerTaken, std::span<uint32_t> refuges, int refugeCount) {
    // Still PLACE_NONE after the choice below means that there is nowhere to go, and the last loop
    // frees everyone.
    int destination = PLACE_NONE;
    bool demote = false;
    int headHome = PLACE_NONE;
    if (bIsValidFactionId(owner) && GetFactionById(owner).IsActive()) {
        const int head = HeadOfFaction(owner);
        headHome = bIsPersonId(head) ? GetPerson(head).GetHomePlaceId() : PLACE_NONE;
        // The caller's list for a castle holds only reachable castles. When it is empty, all of
        // the faction's places are considered instead, again without the fallen one.
        if (refugeCount == 0) {
            refugeCount = QueryPlaces(refuges, 0, nullptr, owner, COUNTRY_NONE, PROVINCE_ANY);
            refugeCount = CompactIdList(refuges.data(), static_cast<uint32_t>(place), refugeCount);
        }
        // A holder of class 7 withdraws to the best refuge he holds himself. If none of the listed
        // ones is his, whatever else he holds passes to the head, and his people go to the head's
        // home demoted.
        if (holderClass == 7) {
            destination = FindBestPlaceOfHolder(holder, refuges.data(), refugeCount);
            if (destination == PLACE_NONE) {
                HandHoldingsToHead(holder, place, head);
                destination = headHome;
                demote = true;
            }
        } else if (IsTopClass(holderClass) && holderClass != 13) {
            // For the top classes other than 13 the head's home serves if it still stands. If the
            // head lived in the fallen place he needs a new seat: first one the old holder already
            // has, then one from ChooseRulerRefuge, which may demote its holder. With no refuges
            // the destination stays PLACE_NONE.
            if (headHome != place) {
                destination = headHome;
            } else if (refugeCount > 0) {
                destination = FindBestPlaceOfHolder(holder, refuges.data(), refugeCount);
                if (destination == PLACE_NONE) destination = ChooseRulerRefuge(owner, refuges.data(), refugeCount);
                if (destination != PLACE_NONE) GetPlaceById(destination).SetHolderId(head);
            }
        } else {
            destination = headHome;
            demote = true;
        }
    } else if (rulerTaken) {
        // rulerTaken was worked out before the fates were applied, since the owner faction is no
        // longer active by this point.
        GrantCatalogueEntry(851, 1);
    }
    if (bIsValidPlaceId(destination)) {
        for (int i = 0; i < count; ++i)
            MoveSurvivorToRefuge(static_cast<int>(listed[i]), destination, place, owner, demote, headHome);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int id = static_cast<int>(listed[i]);
        if (!bIsPersonId(id)) continue;
        CPerson& p = GetPerson(id);
        // The same filter as in MoveSurvivorToRefuge: people already executed, released or taken
        // into service must not be removed a second time.
        if (p.bIsDead() || p.GetHomePlaceId() != place || p.GetFactionId() != owner) continue;
        MarkFormerTies(id);
        if (id == GetProtagonistId()) RaiseStateMode(owner);
        RemoveCapturedPerson(id, leader, captorHead);
    }
}

}  // namespace

// Records how people stood to the protagonist: 1 for his direct vassal, 2 for his superior, 3 for
// a member of his faction at the end of the siege. The first match wins, so a vassal in the same
// faction gets 1. When the protagonist himself is the one taken, the flags go to the others
// instead. Call it before RemoveCapturedPerson, as it depends on the present superior and faction.
void MarkFormerTies(int person) {
    const int me = GetProtagonistId();
    if (!bIsPersonId(person)) return;
    if (person != me) {
        CPerson& p = GetPerson(person);
        if (bIsPersonId(me) && p.GetSuperiorId() == me) p.SetFormerVassalFlag(1);
        else if (bIsPersonId(me) && GetPerson(me).GetSuperiorId() == person) p.SetFormerVassalFlag(2);
        else if (bIsValidFactionId(GetProtagonistFactionAtSiegeEnd()) &&
                 p.GetFactionId() == GetProtagonistFactionAtSiegeEnd())
            p.SetFormerVassalFlag(3);
        return;
    }
    const int superior = GetPerson(me).GetSuperiorId();
    if (bIsPersonId(superior)) GetPerson(superior).SetFormerVassalFlag(2);
    const int faction = GetProtagonistFactionAtSiegeEnd();
    if (!bIsValidFactionId(faction)) return;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& o = GetPerson(id);
        // The superior is passed over so that the 2 set above is not overwritten with 3.
        if (id == me || id == superior || !o.bHasDebuted() || o.bIsDead() || o.GetFactionId() != faction) continue;
        o.SetFormerVassalFlag(3);
    }
}

// The prisoner serves if the compatibility distance is below 15 and a draw exceeds it: at distance
// 5 a draw of 6 succeeds and 5 does not. Inclination 0 also demands a captor of faction kind 0,
// inclination 2 one of another kind, inclination 1 accepts either, and other values refuse.
int bWillServeCaptor(int captorHead, int prisoner) {
    if (!bIsPersonId(captorHead) || !bIsPersonId(prisoner)) return 0;
    const int d = GetInnateCompatibility(prisoner, captorHead);
    const int k = GetPerson(captorHead).GetFactionKind();
    switch (GetPerson(prisoner).GetServiceInclination()) {
    case 0: {
        // Drawn even if the kind then rules service out, whereas inclination 2 returns before
        // drawing; moving the draw would shift the random numbers that follow.
        const int r = Rand(20);
        return d < 15 && r > d && k == 0 ? 1 : 0;
    }
    case 1: {
        const int r = Rand(20);
        return d < 15 && r > d ? 1 : 0;
    }
    case 2: {
        if (k == 0) return 0;
        const int r = Rand(20);
        return d < 15 && r > d ? 1 : 0;
    }
    default: return 0;
    }
}

int ChooseCaptiveFate(int prisoner, int captorHead, int leader, int captorFaction) {
    const CPerson& p = GetPerson(prisoner);
    if (prisoner != GetProtagonistId()) {
        // The id test limits this rule to officers; a generated person of a top class is judged by
        // his willingness like the rest.
        if (prisoner < OFFICER_COUNT && IsTopClass(p.GetClass())) return FATE_DEATH;
        return bWillServeCaptor(captorHead, prisoner) ? FATE_SERVE : FATE_ESCAPE;
    }
    if (IsTopClass(p.GetClass())) return FATE_DEATH;
    return AskProtagonistToServe(leader, captorFaction);
}

// Each approach adds two table entries picked by traits, which are clamped to 0..2. Reasoning (1)
// with spirit 2 and greed 0 gives 3 + 3 = 6; firmness (0) with spirit 2 and principle 2 gives -2 -
// 1 = -3. An approach outside 0..2 gives 0.
int nPersuasionBonus(int prisoner, int approach) {
    if (!bIsPersonId(prisoner) || approach < 0 || approach > 2) return 0;
    const CPerson& p = GetPerson(prisoner);
    auto at = [](const int(&table)[3], int trait) { return table[std::clamp(trait, 0, 2)]; };
    static constexpr int kSpiritFirm[3] = {3, -1, -2}, kPrincipleFirm[3] = {2, 0, -1};
    static constexpr int kSpiritReason[3] = {0, 2, 3}, kGreedReason[3] = {3, 2, 1};
    static constexpr int kPrinciplePlead[3] = {1, 2, 1}, kGreedPlead[3] = {0, 1, 3};
    switch (approach) {
    case 0: return at(kSpiritFirm, p.GetSpirit()) + at(kPrincipleFirm, p.GetPrinciple());
    case 1: return at(kSpiritReason, p.GetSpirit()) + at(kGreedReason, p.GetGreed());
    default: return at(kPrinciplePlead, p.GetPrinciple()) + at(kGreedPlead, p.GetGreed());
    }
}

// Intimacy 60 gives 6, plus 5, less 3 for distance 30, makes 8. A bonus of 4, duty 2 costing 4,
// the hero's fame 100 adding 5 and the prisoner's 60 taking 3 bring it to 10. Each division drops
// its remainder separately, and duty counts squared, so duty 3 already costs 9.
int nPersuasionScore(int prisoner, int approach, int captorFaction) {
    const int me = GetProtagonistId();
    if (!bIsPersonId(prisoner) || !bIsPersonId(me)) return 0;
    const CPerson& p = GetPerson(prisoner);
    int s = p.GetIntimacy() / 10 + 5 - GetInnateCompatibility(me, prisoner) / 10;
    s += nPersuasionBonus(prisoner, approach);
    const int duty = p.GetDuty();
    const CPerson& hero = GetPerson(me);
    // For a mountain band the hero's notoriety takes the place of his fame.
    const int fame = GetFactionKind(captorFaction) == FACTION_KIND_MOUNTAIN_BAND ? hero.GetNotoriety() : hero.GetFame();
    return s - duty * duty + fame / 20 - p.GetFame() / 20;
}

// A score of 4 needs a draw of at least 4 to pass 7. Inclination 0 listens only if the
// protagonist's faction kind is 0; inclination 2 can be won by that kind too, but must then pass
// 9.
int bIsPersuaded(int prisoner, int score) {
    const int me = GetProtagonistId();
    if (!bIsPersonId(prisoner) || !bIsPersonId(me)) return 0;
    const int k = GetPerson(me).GetFactionKind();
    switch (GetPerson(prisoner).GetServiceInclination()) {
    case 0: return k == 0 && Rand(5) + score > 7 ? 1 : 0;
    case 1: return Rand(5) + score > 7 ? 1 : 0;
    case 2: return Rand(5) + score > (k == 0 ? 9 : 7) ? 1 : 0;
    default: return 0;
    }
}

// Runs the player's talk with one captive and returns a fate, or kUndecided when a menu is
// cancelled without a decision. Nothing is applied here; the caller stores the fate.
int AskPrisonerFate(int prisoner, int captorFaction, int owner) {
    const int me = GetProtagonistId();
    if (!bIsPersonId(prisoner) || !bIsPersonId(me)) return kUndecided;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(captorFaction), 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(owner), 1);
    GetPerson(prisoner).MeetProtagonist();
    // A top-class prisoner cannot be persuaded while his faction holds another place. The fallen
    // place still counts as the owner's, hence more than 1 and not more than 0.
    const bool ruler = IsTopClass(GetPerson(prisoner).GetClass()) && bIsValidFactionId(owner) &&
                       QueryPlaces(nullptr, 0, nullptr, owner, COUNTRY_NONE, PROVINCE_ANY) > 1;
    const uint32_t enabled[4] = {1, ruler ? 0u : 1u, 1, 1};
    int fate = kUndecided;
    for (;;) {
        g_MessageWindow.ShowMessage(prisoner, 11177, me, 0);
        const int32_t choice = RunLabelMenu(DecisionLabels(), 4, enabled);
        if (choice == 0) {
            g_MessageWindow.End();
            ShowPersonWindow(prisoner, 0x500);
            // Looking at the person decides nothing, so the question is put again; every other
            // choice leaves the loop.
            continue;
        }
        if (choice == 2) fate = ReleaseCaptive(prisoner);
        else if (choice == 3) fate = LetCaptiveDie(prisoner);
        else if (choice == 1) {
            TalkMessage(me, 11178, prisoner);
            TalkMessage(prisoner, 11181, me);
            TalkMessage(me, 11182, prisoner);
            const int32_t approach = RunLabelMenu(ApproachLabels(), 3, nullptr);
            if (approach >= 0 && approach < 3) TalkMessage(me, static_cast<MessageId>(11183 + approach), prisoner);
            if (bIsPersuaded(prisoner, nPersuasionScore(prisoner, approach, captorFaction))) {
                TalkMessage(prisoner, 11186, me);
                TalkMessage(me, 11189, prisoner);
                fate = FATE_SERVE;
            } else {
                TalkMessage(prisoner, 11190, me);
                TalkMessage(me, 11191, prisoner);
                g_MessageWindow.ShowMessage(me, 11192, prisoner, 0);
                // Cancelling here keeps kUndecided, so the captive returns to the list and can be
                // judged afresh.
                const int32_t after = RunLabelMenu(FailureLabels(), 2, nullptr);
                if (after == 0) fate = ReleaseCaptive(prisoner);
                else if (after == 1) fate = LetCaptiveDie(prisoner);
            }
        }
        break;
    }
    g_MessageWindow.End();
    return fate;
}

// Abilities 80, 60 and 40 take 20 + 15 + 10 = 45 from the base: 45 percent normally, 25 if the
// defenders withdrew. Owning an item of kind 7 takes 20 more, giving 25 and 5. The result never
// falls below 10, or 0 after a withdrawal. The protagonist and the upper classes get 0, so they
// become captives only when the last place falls.
int nGetCaptureChance(int person, int state) {
    const CPerson& p = GetPerson(person);
    if (person == GetProtagonistId() || IsUpperClass(p.GetClass())) return 0;
    const bool withdrew = state == WAR_STATE_DEFENDERS_LEFT;
    const int base = withdrew ? 70 : 90;
    const int floor = withdrew ? 0 : 10;
    int c = base - p.nGetAbility(0) / 4 - p.nGetAbility(1) / 4 - p.nGetAbility(3) / 4;
    if (bOwnsItemOfKind(person, 7)) c -= 20;
    return std::max(c, floor);
}

void ExecutePrisoner(int prisoner, int leader, int captorHead) {
    if (!bIsPersonId(prisoner)) return;
    // Ties are marked first because the removal and the refilling of a generated slot below would
    // lose what they are read from.
    MarkFormerTies(prisoner);
    RemoveCapturedPerson(prisoner, leader, captorHead);
    PassItemsToEldestChild(prisoner);
    if (prisoner < OFFICER_COUNT) {
        COfficer& officer = GetOfficerById(prisoner);
        const int spouse = officer.GetSpouseId();
        // An officer's spouse leaves the game with him, and the link is cut on his side.
        if (spouse >= 0 && spouse < 1060) {
            CPerson& s = GetPersonOrTownspersonById(spouse);
            s.SetMissing(1);
            s.SetDead(1);
            s.SetIntimacy(0);
            s.SetAcquainted(0);
            s.SetDebuted(0);
            officer.SetSpouse(PERSON_NONE);
        }
        GetPerson(prisoner).SetDead(1);
        return;
    }
    // A generated person's slot takes a new person.
    CPerson& p = GetPerson(prisoner);
    // The same id now stands for someone new, or for a dead person if none could be generated.
    // MarkFormerTies may have written to this slot above, so the flags are cleared to keep the
    // newcomer from inheriting them.
    if (!GenerateEventPerson(prisoner)) p.SetDead(1);
    p.SetFormerRelationFlag(0);
    p.SetFormerVassalFlag(0);
}

void ReleasePrisoner(int prisoner, int leader, int captorHead) {
    if (!bIsPersonId(prisoner)) return;
    MarkFormerTies(prisoner);
    // Done before the removal, while his faction can still be read from him.
    if (prisoner == GetProtagonistId()) RaiseStateMode(GetPerson(prisoner).GetFactionId());
    RemoveCapturedPerson(prisoner, leader, captorHead);
}

// Works on the state before the place changes owner, since owner and holder are read from the
// place itself. Does nothing without a record, a valid place or a holder living there. It fills
// static arrays, so it must not be entered again while it runs.
void SettlePrisoners(CWarRecord* record, int placeId, int leader, int captor) {
    if (!record || !bIsValidPlaceId(placeId)) return;
    CPlace& place = GetPlaceById(placeId);
    const int holder = place.GetHolderId();
    if (!place.IsHolderResident() || !bIsPersonId(holder)) return;
    WarHeaderRecord& h = record->Header();
    const int term = h.ceasePolitical;
    const int me = GetProtagonistId();
    const int owner = place.GetOwnerFactionId();
    const int captorFaction = bIsPersonId(captor) ? GetPerson(captor).GetFactionId() : FACTION_NONE;
    const int captorHead = HeadOfFaction(captorFaction);
    const bool rulerTaken = bIsValidFactionId(captorFaction) && bIsValidFactionId(owner) &&
                            GetFactionKind(captorFaction) == GetFactionKind(owner) && captorHead == me &&
                            GetFactionById(owner).GetStateMode() == 3;
    static uint32_t listed[STATUS_PERSON_COUNT];
    int count = QueryPersons(listed, QP_PROTAGONIST_PASSES | QP_DROP_CLASS0, nullptr, owner, placeId);
    if (count <= 0) return;
    if (count > 1) SortPersonIds(1, listed, count, 1, 0, nullptr, PERSON_NONE);
    const int ownPlaces =
        bIsValidFactionId(owner) ? QueryPlaces(nullptr, 0, nullptr, owner, COUNTRY_NONE, PROVINCE_ANY) : 0;
    // The count includes the fallen place, so 1 means that the owner has nowhere left.
    const bool lastPlace = ownPlaces - 1 <= 0;
    // Kept now because applying the fates may change the holder's class, and SettleSurvivors
    // chooses the refuge by the old one.
    const int holderClass = GetPerson(holder).GetClass();
    static uint32_t refuges[PLACE_COUNT];
    int refugeCount = bIsCastleId(placeId) ? nListOwnCastlesReachable(placeId, refuges, owner, 56, 65535)
                                           : QueryPlaces(refuges, 0, nullptr, owner, COUNTRY_NONE, PROVINCE_ANY);
    // The fallen place is no refuge, and a negative count is taken as an empty list.
    refugeCount = CompactIdList(refuges, static_cast<uint32_t>(placeId), std::max(refugeCount, 0));
    static int fates[STATUS_PERSON_COUNT];
    static uint32_t captives[STATUS_PERSON_COUNT];
    int captiveCount = 0;
    for (int i = 0; i < count; ++i) {
        const int id = static_cast<int>(listed[i]);
        fates[i] = FATE_ESCAPE;
        if (!bIsPersonId(id)) continue;
        CPerson& p = GetPerson(id);
        // The first matching case wins: personal marks go before the terms, and the terms before
        // chance. Each mark is cleared as it is used.
        if (p.bHasDeathSentence()) {
            p.SetDeathSentence(0);
            fates[i] = FATE_DEATH;
            // Clearing the name keeps the commander's suicide scene from being played for someone
            // already under sentence of death.
            if (term == 1 && h.ceasePerson == id) h.ceasePerson = PERSON_NONE;
        } else if (p.bIsReleased()) {
            p.SetReleased(0);
        } else if (p.bHasBattleMark()) {
            p.SetBattleMark(0);
            fates[i] = FATE_SERVICE_END;
        } else if (term == 1) {
            // Under term 1 the named person alone dies and the others escape; under term 3
            // everyone reaching this point keeps FATE_ESCAPE.
            fates[i] = h.ceasePerson == id ? FATE_DEATH : FATE_ESCAPE;
        } else if (term == 3) {
        } else if (term == 2) {
            const int inclination = p.GetServiceInclination();
            // Under term 2 the named person and those of inclination 1 or 2 enter service.
            // Inclination 0 does so only under a force faction, and other values escape.
            if (h.ceasePerson == id || inclination == 1 || inclination == 2) fates[i] = FATE_SERVE;
            else if (inclination == 0) fates[i] = bIsForceFactionId(captorFaction) ? FATE_SERVE : FATE_ESCAPE;
        } else if (lastPlace || Chance(static_cast<uint32_t>(nGetCaptureChance(id, record->GetState())))) {
            // Stores the position in listed, not the id, so that the fate can be written straight
            // to fates. On the last place nobody can slip away and no chance is drawn.
            captives[captiveCount++] = static_cast<uint32_t>(i);
        }
    }
    // The captives' fates: the player judges them when he led the attack as
    // an officer of the upper classes, the computer otherwise.
    if (captiveCount > 0 && leader == me && bIsPersonId(me) && IsUpperClass(GetPerson(me).GetClass())) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(captiveCount), 0);
        TalkText(g_MessageText.GetText(11175), nullptr);
        static uint32_t ids[STATUS_PERSON_COUNT];
        while (captiveCount > 0) {
            // The id list is rebuilt each round because a judged captive has been taken out.
            for (int c = 0; c < captiveCount; ++c) ids[c] = listed[captives[c]];
            CPersonListParams params(7, 7, 1, 0, PERSON_NONE);
            const int chosen = nChoosePerson(ids, captiveCount, &params, Big5C("俘虜人物一覽"), 0, nullptr, nullptr, 0,
                                             0, 0x500, 0, 0);
            int c = 0;
            while (c < captiveCount && static_cast<int>(listed[captives[c]]) != chosen) ++c;
            // The choice matches no captive, as when the list is closed. If the player confirms,
            // the rest keep the FATE_ESCAPE they started with.
            if (c == captiveCount) {
                if (TalkAskYesNoText(g_MessageText.GetText(11176), nullptr)) break;
                continue;
            }
            const int fate = AskPrisonerFate(chosen, captorFaction, owner);
            if (fate >= kUndecided) continue;
            fates[captives[c]] = fate;
            // Closes the gap and keeps the order of the remaining captives.
            std::copy(captives + c + 1, captives + captiveCount, captives + c);
            --captiveCount;
        }
        g_MessageWindow.End();
    } else {
        for (int c = 0; c < captiveCount; ++c) {
            const int i = static_cast<int>(captives[c]);
            fates[i] = ChooseCaptiveFate(static_cast<int>(listed[i]), captorHead, leader, captorFaction);
        }
    }
    for (int i = 0; i < count; ++i) {
        const int id = static_cast<int>(listed[i]);
        if (!bIsPersonId(id)) continue;
        switch (fates[i]) {
        case FATE_SERVE: PrisonerJoinsCaptor(id, leader, captorHead); break;
        case FATE_ESCAPE:
            // With other places left nothing happens here; SettleSurvivors still finds him at the
            // fallen place and moves him.
            if (lastPlace) ReleasePrisoner(id, leader, captorHead);
            break;
        case FATE_DEATH:
            if (term == 1 && h.ceasePerson == id && record->bHasPlayerArmy()) ShowCommanderSuicide(id, leader);
            if (id == me) {
                if (IsTopClass(GetPerson(id).GetClass())) g_Shell.RequestGameOver(3, PERSON_NONE, 3);
                else g_Shell.RequestGameOver(0, captorHead, 0);
                // The game ends with the protagonist's death, so the remaining fates and the
                // survivors are left unsettled.
                return;
            }
            ExecutePrisoner(id, leader, captorHead);
            break;
        case FATE_SERVICE_END: ReleasePrisoner(id, leader, captorHead); break;
        default: break;
        }
    }
    SettleSurvivors(placeId, owner, holder, holderClass, listed, count, leader, captorHead, rulerTaken, refuges,
                    refugeCount);
}
