/*
 * Settles whether the player gets past the gatekeeper of a castle, a sea fort or a mountain fort,
 * and plays the talk at the gate. The castle and sea fort visits first check that the holder is
 * there to be met, then try admission on standing or errand, and last offer a menu of ploys or
 * sneaking in; in these 1 means in and 0 means not. Mountain forts have no such menu: one function
 * checks that the leader is there, another settles the gate itself and answers the other way
 * round, 0 for in. The paths share the open talk and the message arguments, which must be set
 * before the line that uses them is spoken.
 */
#include "persons/gates.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "persons/lord_diplomacy.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/status_panel.h"

#include <algorithm>

namespace {

constexpr int kCastleGatekeeper = 1060;
constexpr int kSeaFortGatekeeper = 1098;
constexpr int kMountainGatekeeper = 1073;
constexpr int kSteward = 1081;
constexpr int kStratagem = 7;
constexpr int kEloquence = 13;
// An ability index for nGetAbility, unlike the two above, which are skill ids for GetSkillLevel.
constexpr int kCharm = 4;
constexpr int kSneakCard = 1077;

// The lines in which a castle's gate and a sea fort's differ.
struct GateLines {
    int keeper;
    MessageId manner, stopped, ploy, name, close, upper, commission, commissionReply, refused;
    MessageId poor1, poor2, poor3, offer, taken, turnedDown;
    MessageId sneak, sneakIn1, sneakIn2, caught1, caught2;
};
// Filled by position, so the order must follow the fields of GateLines and not the numbers: the
// fourth value, 15448, is ploy, and 15456 (taken) stands before 15455 (turnedDown).
constexpr GateLines kCastle = {kCastleGatekeeper,
                               15439,
                               15440,
                               15448,
                               15441,
                               15447,
                               15446,
                               15443,
                               15445,
                               15449,
                               15451,
                               15452,
                               15453,
                               15454,
                               15456,
                               15455,
                               15457,
                               15458,
                               15459,
                               15460,
                               15461};
constexpr GateLines kSeaFort = {kSeaFortGatekeeper,
                                15554,
                                15555,
                                15566,
                                15559,
                                15565,
                                15564,
                                15561,
                                15563,
                                15567,
                                15569,
                                15570,
                                15571,
                                15572,
                                15574,
                                15573,
                                15575,
                                15576,
                                15577,
                                15578,
                                15579};
const GateLines& Lines(int seaFort) { return seaFort ? kSeaFort : kCastle; }

CPerson& GatesPerson(int id) { return GetAnyPersonById(id); }
CPerson& Pr() { return GatesPerson(Me()); }
int Skill(int s) { return Pr().GetSkillLevel(s); }

// Holder names go in person slot 2 and places in place slot 0. A line spoken without setting them
// first would use whatever an earlier line left there.
void PersonSlot2(int person) { g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2); }
void PlaceArg(int place) { g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0); }

// The panel is redrawn last, so that it is drawn after the countdown has been restarted.
void RestartCouncilAndRedraw() {
    InteractionTalk().Close();
    g_World.CWorldHeader::nRestartCouncilCountdown();
    RedrawStatusPanel();
}

// The holder is in his army or away while the council is near: the steward
// (or the gatekeeper) tells him so and the countdown starts again.
int bCouncilHolderAway(int place, int speaker, MessageId inArmy, MessageId away, MessageId answer) {
    // Applies only at the player's own home place, while the service countdown runs and someone
    // else is the holder. A 1 means the lines were spoken, the talk closed and the countdown
    // restarted, so the caller must end the visit without speaking again.
    const int holder = GetPlaceById(place).GetHolderId();
    if (place != Pr().GetHomePlaceId() || !HasServiceCountdownRunning() || holder == Me()) return 0;
    CPerson& h = GatesPerson(holder);
    if (!h.bIsInArmy() && !h.IsAbsent()) return 0;
    PersonSlot2(holder);
    Says(speaker, h.bIsInArmy() ? inArmy : away);
    ISay(answer, speaker);
    RestartCouncilAndRedraw();
    return 1;
}

// Plays the usual exchange of challenge, player's line and reply, and answers 1 so that callers
// can return it directly. Pass setSlot 0 when the player's line needs another argument, set
// beforehand, instead of the holder's name.
int Admitted(const GateLines& g, int holder, MessageId mine, MessageId theirs, int setSlot = 1) {
    Says(g.keeper, g.stopped);
    if (setSlot) PersonSlot2(holder);
    ISay(mine, g.keeper);
    Says(g.keeper, theirs);
    return 1;
}

// Showing the card is a side effect of the test. Callers put it on the left of an "or", so an
// owned card is shown and the skill roll after it is skipped.
int OwnsAndShows(int entry) { return ProtagonistOwnsCatalogueEntry(entry) ? (ShowOwnedCatalogueCard(entry), 1) : 0; }

int bAcquainted(int person) { return IsPersonMet(person); }

// The common frame of the manner menu: 1 in, 0 not.
int ChooseEntryManner(int place, int seaFort) {
    static const char* const manners[2] = {Big5C("光明正大地進入"), Big5C("偷偷摸摸地潛入")};
    const GateLines& g = Lines(seaFort);
    const int holder = GetPlaceById(place).GetHolderId();
    MenuDesc menu;
    InitMenuDesc(&menu, manners, 2, 0x59, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    int result = 0;
    // A choice other than 0 or 1, such as leaving the menu, falls through with result 0.
    const int manner = InteractionTalk().AskMenu(&menu, Me(), g.manner, Me());
    if (manner == 0) {
        result = GatePloyMenu(holder, seaFort);
    } else if (manner == 1) {
        result = GateSneakIn(seaFort);
    }
    InteractionTalk().Close();
    // The attempt costs one time step whatever came of it, even when the menu was left without a
    // choice. Being caught sneaking costs two, since GateSneakIn adds its own.
    AdvanceTimeSteps(1);
    RedrawStatusPanel();
    return result;
}

// Answers in the sense of EnterMountainFortGate: 0 is in, 1 is caught. The talk is closed only
// when caught; on success it stays open for the caller.
int MountainSneak() {
    // The skill must beat the roll outright: with skill 2, a roll of 1 gets in and a roll of 2 is
    // caught.
    if (OwnsAndShows(kSneakCard) || Skill(kStratagem) > Rand(5)) {
        InteractionTalk().Sound(54);
        Says(kMountainGatekeeper, 15458);
        ISay(15459, kMountainGatekeeper);
        return 0;
    }
    InteractionTalk().Sound(122);
    Says(kMountainGatekeeper, 15460);
    ISay(15461, kMountainGatekeeper);
    InteractionTalk().Close();
    return 1;
}

}  // namespace

// Runs the chosen ploy and passes its answer on: 1 in, 0 turned away or menu left. The holder is
// needed only by the name and bluff ploys.
int GatePloyMenu(int holder, int seaFort) {
    static const char* const ploys[4] = {Big5C("賄賂對方"), Big5C("報上姓名"), Big5C("藉著口才來矇混"),
                                         Big5C("美人計")};
    const GateLines& g = Lines(seaFort);
    // The fourth ploy is listed for a woman only. The same flag is tested again when the choice
    // comes back, so the ploy cannot run for a man.
    const uint32_t shown[4] = {1, 1, 1, Pr().bIsWoman() ? 1u : 0u};
    Says(g.keeper, g.stopped);
    MenuDesc ploy;
    InitMenuDesc(&ploy, ploys, 4, 0x58, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    switch (InteractionTalk().AskMenu(&ploy, Me(), g.ploy, Me())) {
    case 0: return GateBribe(seaFort);
    case 1: return GateGiveName(holder, seaFort);
    case 2: return GateBluff(holder, seaFort);
    case 3: return shown[3] ? GateHoneyTrap(seaFort) : 0;
    default: return 0;
    }
}

// Answers the first owned title in the order of the table, not the lowest number: a player with
// 801 and 804 gets 804, because 4 stands before 1. Reordering the table changes which title the
// gatekeeper names.
int GetProtagonistFameTitle() {
    static constexpr int kTitles[] = {0, 4, 8, 12, 16, 20, 28, 40, 44, 1, 5, 9, 13, 17, 21, 29, 41, 45};
    for (int t : kTitles)
        if (ProtagonistOwnsCatalogueEntry(800 + t)) return 800 + t;
    return CATALOGUE_NONE;
}

// Same search with its own order of rank: 853 is preferred to 848, and 848 to 849.
int GetProtagonistInfamyTitle() {
    for (int t : {53, 48, 49})
        if (ProtagonistOwnsCatalogueEntry(800 + t)) return 800 + t;
    return CATALOGUE_NONE;
}

int IsProtagonistCommissionTarget(int person) {
    const CProtagonist& state = GetProtagonistTable();
    if (!state.bIsWorkUnderWay() || !bIsAnyPersonId(person)) return 0;
    const CommissionKindRecord* kind = GetCommissionKindRecord(state.GetWorkKind());
    // The work target is compared with a person id only when the low four bits of the kind's
    // target are 4. The upper bits are ignored: 0x14 passes, 0x15 does not. A kind without a
    // record answers 0.
    return kind && (kind->target & 0x0F) == 4 && state.GetWorkTarget() == person ? 1 : 0;
}

// Answers 1 when the player may go in to the holder. The order matters: the council check must
// come before the plain absence check, or an absent holder would get the ordinary line and the
// countdown would not restart.
int VisitCastleHolder(int place) {
    if (!bIsValidPlaceId(place)) return 0;
    CPlace& pl = GetPlaceById(place);
    const int holder = pl.GetHolderId();
    if (!bIsAnyPersonId(holder)) return 0;
    if (!pl.IsHolderAtHome()) {
        PersonSlot2(holder);
        PlaceArg(GatesPerson(holder).GetHomePlaceId());
        Says(kCastleGatekeeper, 15436);
        InteractionTalk().Close();
        return 0;
    }
    if (bCouncilHolderAway(place, kSteward, 15433, 15434, 15435)) return 0;
    if (GatesPerson(holder).IsAbsent()) {
        Says(kCastleGatekeeper, 15438);
        InteractionTalk().Close();
        return 0;
    }
    if (pl.GetOwnerFactionId() == GetProtagonistFactionId()) return 1;
    // Three answers: 1 is in, 2 is caught on a covert job, which ends the visit without the menu,
    // and 0 means no ground for admission, so the player must choose a manner of entry.
    switch (bCheckCastleAdmission(place)) {
    case 1: return 1;
    case 2: return 0;
    default: return ChooseCastleEntryManner(place);
    }
}

// Tries the grounds for admission in turn and the first that fits decides. The covert jobs come
// before friendship and diplomacy, so a player on such a job must sneak in even at a friendly
// castle.
int bCheckCastleAdmission(int place) {
    const GateLines& g = kCastle;
    CPlace& pl = GetPlaceById(place);
    const int holder = pl.GetHolderId();
    const int owner = pl.GetOwnerFactionId();
    CPerson& me = Pr();
    if (bIsPersonId(holder) && GatesPerson(holder).IsStatusFlag26Set()) return Admitted(g, holder, 16006, 16008);
    const int type = me.GetJobType();
    if (me.bIsInService() &&
        ((type == 39 && me.GetJobTarget() == holder) || (type == 60 && me.GetJobTarget() == place))) {
        ISay(9420, holder);
        // One easier than the mountain gate, since an equal roll also passes: with skill 2, a roll
        // of 2 gets in and a roll of 3 is caught.
        if (OwnsAndShows(kSneakCard) || Skill(kStratagem) + 1 > Rand(5)) {
            InteractionTalk().Sound(54);
            Says(g.keeper, 9421);
            ISay(7030, g.keeper);
            return 1;
        }
        InteractionTalk().Sound(122);
        Says(g.keeper, 9422);
        ISay(7032, g.keeper);
        return 2;
    }
    const int mine = me.GetFactionId();
    // Either a relation status other than 0 or friendship of at least 3 is enough. Both factions
    // must be valid before they are looked up.
    if (bIsValidFactionId(mine) && bIsValidFactionId(owner) &&
        (GetFactionById(mine).GetRelationStatus(owner) != 0 || GetFactionById(mine).GetFriendshipLevel(owner) >= 3))
        return Admitted(g, holder, 15441, 15446);
    if (me.bIsInService() && IsDiplomacyJobType(type) && me.GetJobTarget() == owner)
        return Admitted(g, holder, 15441, 15445);
    if (me.GetClass() == 13) {
        Says(g.keeper, g.stopped);
        PersonSlot2(holder);
        PlaceArg(me.GetHomePlaceId());
        ISay(15444, g.keeper);
        Says(g.keeper, 15445);
        return 1;
    }
    const int instructed = GetProtagonistTable().GetInstructedFaction();
    if (bIsValidFactionId(owner) && owner == instructed) {
        // The line names the faction, not the holder, so its argument is set here and Admitted is
        // told to leave the person slot alone.
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(instructed), 0);
        return Admitted(g, holder, 16012, 15445, 0);
    }
    return 0;
}

int ChooseCastleEntryManner(int place) { return ChooseEntryManner(place, 0); }
int ChooseSeaFortEntryManner(int place) { return ChooseEntryManner(place, 1); }

// The holder must be a valid person, as he is looked up at once. Bad relations between the
// factions refuse the player before his own merits count; after that the first merit that fits
// lets him in. Titles of infamy and notoriety come last, so a player with fame 50 and notoriety 60
// still gets in.
int GateGiveName(int holder, int seaFort) {
    const GateLines& g = Lines(seaFort);
    PersonSlot2(holder);
    const int f = GatesPerson(holder).GetFactionId();
    const int mine = GetProtagonistFactionId();
    // A player without a valid faction skips this test and is judged on himself alone.
    if (bIsValidFactionId(mine)) {
        CFaction& p = GetFactionById(mine);
        int friendly = p.GetFriendshipLevel(f) > 0;
        const int master = p.GetMasterForce();
        // A faction with a master needs the master's friendship with the holder's faction as well;
        // a merchant house answers for itself only.
        if (friendly && !p.IsMerchantHouse() && bIsValidFactionId(master))
            friendly = GetFactionById(master).GetFriendship(f) > 0;
        if (!friendly) {
            ISay(g.name, g.keeper);
            Says(g.keeper, g.refused);
            return 0;
        }
    }
    CPerson& me = Pr();
    auto letIn = [&](MessageId mine2, MessageId reply) {
        ISay(mine2, g.keeper);
        Says(g.keeper, reply);
        return 1;
    };
    if (GatesPerson(holder).GetIntimacy() >= 80) return letIn(g.name, g.close);
    if (me.IsClassInUpperSet()) return letIn(g.name, g.upper);
    if (IsProtagonistCommissionTarget(holder)) return letIn(g.commission, g.commissionReply);
    const int title = GetProtagonistFameTitle();
    if (title != CATALOGUE_NONE) {
        g_MessageText.SetFaceArg(static_cast<uint32_t>(title), 0);
        return letIn(g.name, 16040);
    }
    if (me.GetFame() >= 50) return letIn(g.name, 16041);
    // Ill repute changes only the gatekeeper's words: the answer is 0 on each path from here. A
    // player who has met the holder gets the plain refusal instead.
    if (!bAcquainted(holder)) {
        const int infamous = GetProtagonistInfamyTitle();
        if (infamous != CATALOGUE_NONE) {
            g_MessageText.SetFaceArg(static_cast<uint32_t>(infamous), 0);
            ISay(g.name, g.keeper);
            Says(g.keeper, 16042);
            return 0;
        }
        if (me.GetNotoriety() >= 60) {
            ISay(g.name, g.keeper);
            Says(g.keeper, 16043);
            return 0;
        }
    }
    ISay(g.name, g.keeper);
    Says(g.keeper, g.refused);
    return 0;
}

int GateBribe(int seaFort) {
    const GateLines& g = Lines(seaFort);
    const int gold = GetProtagonistGold();
    if (gold < 10) {
        ISay(g.poor1, g.keeper);
        Says(g.keeper, g.poor2);
        ISay(g.poor3, g.keeper);
        return 0;
    }
    ISay(g.offer, g.keeper);
    InteractionTalk().Close();
    // The amount is asked in units of ten, so odd gold cannot be offered: with 257 gold the most
    // is 25, which is 250 gold.
    const int tens = InteractionTalk().AskAmount(1, gold / 10, Big5C("貫"), Big5C("要給多少呢？"));
    if (tens <= 0) return 0;
    // Paid before the roll, so the gold is gone even if the gatekeeper turns the bribe down.
    PayGold(10 * tens);
    // The gold paid is itself the chance, capped at 100: 30 gold gives Chance(30), and 100 gold or
    // more gives Chance(100).
    if (Chance(static_cast<uint32_t>(std::min(10 * tens, 100)))) {
        Says(g.keeper, g.taken);
        return 1;
    }
    Says(g.keeper, g.turnedDown);
    return 0;
}

// Works against GateGiveName: here being known is what betrays the player. A title of fame, fame
// from 51, a title of infamy or notoriety from 60 gets him caught before any roll, whether or not
// he has met the holder.
int GateBluff(int holder, int seaFort) {
    const GateLines& g = Lines(seaFort);
    static const int kCards[2] = {1080, 1081};
    ShowOwnedCatalogueCards(kCards, 2, 14579);
    PersonSlot2(holder);
    ISay(16044, g.keeper);
    CPerson& me = Pr();
    const int title = GetProtagonistFameTitle();
    auto caught = [&](MessageId theirs, MessageId mine) {
        Says(g.keeper, theirs);
        ISay(mine, g.keeper);
        return 0;
    };
    if (title != CATALOGUE_NONE) {
        g_MessageText.SetFaceArg(static_cast<uint32_t>(title), 0);
        return caught(16045, 16046);
    }
    if (me.GetFame() >= 51) return caught(16047, 16048);
    const int infamous = GetProtagonistInfamyTitle();
    if (infamous != CATALOGUE_NONE) {
        g_MessageText.SetFaceArg(static_cast<uint32_t>(infamous), 0);
        return caught(16049, 16050);
    }
    if (me.GetNotoriety() >= 60) return caught(16051, 16052);
    // With eloquence 2, stratagem 3 and card 1080 alone this is 10 + 8 * 5 + 5 = 55.
    const int chance = 10 + 8 * (Skill(kEloquence) + Skill(kStratagem)) +
                       (ProtagonistOwnsCatalogueEntry(1080) ? 5 : 0) + (ProtagonistOwnsCatalogueEntry(1081) ? 5 : 0);
    if (Chance(static_cast<uint32_t>(chance))) {
        Says(g.keeper, 16056);
        ISay(16057, g.keeper);
        return 1;
    }
    return caught(15450, 16053);
}

// Does not check for a woman itself; GatePloyMenu does that before calling.
int GateHoneyTrap(int seaFort) {
    const GateLines& g = Lines(seaFort);
    ISay(16059, g.keeper);
    Says(g.keeper, 16060);
    ISay(16061, g.keeper);
    InteractionTalk().Narrate(16062);
    // The division drops the remainder: charm 73 and eloquence 3 give 14 + 12 + 10 = 36.
    if (Chance(static_cast<uint32_t>(Pr().nGetAbility(kCharm) / 5 + 4 * Skill(kEloquence) + 10))) {
        Says(g.keeper, 16066);
        ISay(16067, g.keeper);
        return 1;
    }
    Says(g.keeper, 16063);
    ISay(16064, g.keeper);
    return 0;
}

int GateSneakIn(int seaFort) {
    const GateLines& g = Lines(seaFort);
    ISay(g.sneak, g.keeper);
    // Each level of stratagem adds 20: level 3 gives Chance(60), level 0 gives Chance(0), so
    // without skill only the card helps.
    if (OwnsAndShows(kSneakCard) || Chance(static_cast<uint32_t>(20 * Skill(kStratagem)))) {
        InteractionTalk().Sound(54);
        Says(g.keeper, g.sneakIn1);
        ISay(g.sneakIn2, g.keeper);
        return 1;
    }
    InteractionTalk().Sound(122);
    Says(g.keeper, g.caught1);
    ISay(g.caught2, g.keeper);
    // Being caught costs this step on top of the one ChooseEntryManner takes after every attempt.
    AdvanceTimeSteps(1);
    return 0;
}

// Same course as the castle visit, but with one gatekeeper for all lines. At a fort of the
// player's own faction it is enough that the holder is there; elsewhere admission or the menu
// follows.
int VisitSeaFortHolder(int place) {
    if (!bIsValidPlaceId(place)) return 0;
    CPlace& pl = GetPlaceById(place);
    const int holder = pl.GetHolderId();
    if (bCouncilHolderAway(place, kSeaFortGatekeeper, 15549, 15550, 15551)) return 0;
    auto notHome = [&]() {
        PersonSlot2(holder);
        PlaceArg(GatesPerson(holder).GetHomePlaceId());
        Says(kSeaFortGatekeeper, 15552);
        InteractionTalk().Close();
        return 0;
    };
    auto absent = [&]() {
        Says(kSeaFortGatekeeper, 15553);
        InteractionTalk().Close();
        return 0;
    };
    if (pl.GetOwnerFactionId() == GetProtagonistFactionId()) {
        if (!bIsAnyPersonId(holder)) return 0;
        if (!pl.IsHolderAtHome()) return notHome();
        if (GatesPerson(holder).IsAbsent()) return absent();
        return 1;
    }
    if (!bIsPersonId(holder)) return 0;
    if (!pl.IsHolderAtHome()) return notHome();
    if (GatesPerson(holder).IsAbsent()) return absent();
    // This check answers only 1 or 0. It has no caught case like the castle's, so anything but 1
    // leads to the menu.
    if (bCheckSeaFortAdmission(place) == 1) return 1;
    return ChooseSeaFortEntryManner(place);
}

int bCheckSeaFortAdmission(int place) {
    const GateLines& g = kSeaFort;
    CPlace& pl = GetPlaceById(place);
    const int holder = pl.GetHolderId();
    const int owner = pl.GetOwnerFactionId();
    CPerson& me = Pr();
    // These stand for a player without class or valid faction: nothing speaks against him, so
    // class or a commission may still admit him, but he has no friendship to get in by.
    int friendly = 1, close = 0;
    if (!me.HasNoClass() && bIsValidFactionId(me.GetFactionId())) {
        CFaction& p = GetFactionById(me.GetFactionId());
        // A merchant house's master is disregarded; for other factions a valid master must also be
        // on terms with the owner, or both results below become 0.
        const int master = p.IsMerchantHouse() ? FACTION_NONE : p.GetMasterForce();
        const int masterOk = !bIsValidFactionId(master) || GetFactionById(master).GetRelationStatus(owner) != 0 ||
                             GetFactionById(master).GetFriendship(owner) >= 1;
        // Two grades of the same test. With friendship 2, no relation status and no master,
        // friendly is 1 and close is 0: the player needs his class, a commission or a diplomatic
        // errand. From 3 on, close admits him by itself.
        friendly = (p.GetRelationStatus(owner) != 0 || p.GetFriendship(owner) > 0) && masterOk;
        close = (p.GetRelationStatus(owner) != 0 || p.GetFriendship(owner) >= 3) && masterOk;
    }
    if (me.IsClassInUpperSet() && friendly) return Admitted(g, holder, 15559, 15564);
    if (IsProtagonistCommissionTarget(holder) && friendly) return Admitted(g, holder, 15443, 15445);
    if (close) return Admitted(g, holder, 15559, 15564);
    if (me.bIsInService() && IsDiplomacyJobType(me.GetJobType()) && me.GetJobTarget() == owner)
        return Admitted(g, holder, 15559, 15563);
    return 0;
}

// For forts of other factions. Tells only whether the leader can be met; whether the guards let
// the player through is settled in EnterMountainFortGate.
int bCheckMountainFortHolder(int place) {
    const int leader = GetPlaceById(place).GetHolderId();
    if (!bIsPersonId(leader)) return 0;
    if (!GetPlaceById(place).IsHolderAtHome()) {
        PersonSlot2(leader);
        PlaceArg(GatesPerson(leader).GetHomePlaceId());
        Says(kMountainGatekeeper, 15437);
        InteractionTalk().Close();
        return 0;
    }
    if (GatesPerson(leader).IsAbsent()) {
        Says(kMountainGatekeeper, 15438);
        InteractionTalk().Close();
        return 0;
    }
    return 1;
}

// The player's own band has its own path, because an absent leader may hold up the council there.
int VisitMountainFortHolder(int place) {
    if (!bIsValidPlaceId(place)) return 0;
    CPlace& pl = GetPlaceById(place);
    if (pl.GetOwnerFactionId() != GetProtagonistFactionId()) return bCheckMountainFortHolder(place);
    const int leader = pl.GetHolderId();
    if (!bIsAnyPersonId(leader)) return 0;
    CPerson& l = GatesPerson(leader);
    if (!pl.IsHolderAtHome()) {
        PersonSlot2(leader);
        PlaceArg(l.GetHomePlaceId());
        Says(kMountainGatekeeper, 15437);
        InteractionTalk().Close();
        return 0;
    }
    const int countdown = g_World.CWorldHeader::Record().councilCountdown;
    // A leader who is present is met as usual even when the council is 5 or less away. Only one in
    // his army or absent triggers the lines and the restart of the countdown.
    if (place == Pr().GetHomePlaceId() && countdown <= 5 && leader != Me()) {
        if (!l.bIsInArmy() && !l.IsAbsent()) return 1;
        PersonSlot2(leader);
        Says(kMountainGatekeeper, l.bIsInArmy() ? 15549 : 15550);
        ISay(15551, kMountainGatekeeper);
        InteractionTalk().Close();
        g_World.CWorldHeader::nRestartCouncilCountdown();
        uint32_t shown = 0, parts = 0, z = 0;
        // What the panel shows is read before hiding it, so that it comes back with the same parts
        // and the new countdown. A panel that was not shown stays hidden.
        GetStatusPanelRequest(shown, parts, z);
        HideStatusPanel();
        if (shown) ShowStatusPanel(parts, z);
        return 0;
    }
    if (!l.IsAbsent() && !l.bIsInArmy()) return 1;
    PersonSlot2(leader);
    Says(kMountainGatekeeper, 15553);
    InteractionTalk().Close();
    return 0;
}

// Answers 0 when the player is let in and 1 when he stays outside, the reverse of the visit
// functions; an invalid place counts as outside. The tests run from strongest to weakest, so their
// order decides who must sneak.
int EnterMountainFortGate(int place) {
    if (!bIsValidPlaceId(place)) return 1;
    CPlace& pl = GetPlaceById(place);
    const int owner = pl.GetOwnerFactionId();
    CFaction& band = GetFactionById(owner);
    PlaceArg(place);
    const int k = kMountainGatekeeper;
    if (band.GetStateMode() == 2 || band.GetStateMode() == 3) {
        Says(k, 15505);
        ISay(15506, k);
        InteractionTalk().Close();
        return 1;
    }
    const int mine = GetProtagonistFactionId();
    const int supported = band.GetSupportedForce();
    int r = 0;
    // 1 means no friendship with the band itself, 2 none with the force it supports. The band is
    // tested first, so when both hold, r is 1. A player of the supported force never gets 2.
    if (bIsValidFactionId(mine) && bIsValidFactionId(owner) && GetFactionById(mine).GetFriendship(owner) == 0) r = 1;
    else if (bIsValidFactionId(mine) && bIsValidFactionId(supported) && supported != mine &&
             GetFactionById(mine).GetFriendship(supported) == 0)
        r = 2;
    // A member of another mountain band has to sneak in however good the friendship is.
    if (GetProtagonistFactionKind() == FACTION_KIND_MOUNTAIN_BAND && bIsValidFactionId(mine) && mine != owner) {
        ISay(15502, k);
        ISay(15457, k);
        return MountainSneak();
    }
    // Must stand before the test of r: members of the force this band supports are let in even if
    // their friendship with the band is 0.
    if (bIsValidFactionId(mine) && mine == supported) {
        Says(k, 15467);
        ISay(15482, k);
        Says(k, 15484);
        return 0;
    }
    if (r == 1 || r == 2) {
        Says(k, 15467);
        ISay(15468, k);
        // Only the line for the supported force names a faction, so the argument is set for that
        // case alone.
        if (r == 2) g_MessageText.SetAffiliationArg(static_cast<uint32_t>(supported), 0);
        Says(k, r == 1 ? 15503 : 15504);
        ISay(15471, k);
        ISay(15457, k);
        return MountainSneak();
    }
    // Without a faction there is no quarrel to hold against the player. An earlier visit changes
    // his line, not the answer.
    if (!bIsValidFactionId(mine)) {
        Says(k, 15467);
        ISay(pl.bIsVisited() ? 15498 : 15468, k);
        Says(k, 15474);
        return 0;
    }
    Says(k, 15467);
    // A merchant on a job for this very band says so. Both branches let the player in and differ
    // only in the lines.
    if (GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE && Pr().bIsInService() &&
        Pr().GetJobClientFaction() == owner) {
        ISay(15507, k);
        Says(k, 15508);
    } else {
        ISay(15491, k);
        Says(k, 15492);
    }
    return 0;
}
