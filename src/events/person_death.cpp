/*
 * Carries out what follows a person's death and, for the protagonist's own lord, how the house
 * passes on. HandlePersonDeath is the entry: other deaths take effect at once, while the own lord
 * is not marked dead there, only announced as dying. LordSuccession does the rest: its constructor
 * notes the house and its head, and Run ranks the members, installs the first, may let the second
 * break away and ends in Finish, which marks the old lord dead. Texts take their names from the
 * shared g_MessageText, so the arguments must be set before the text is shown.
 */
#include "events/person_death.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "events/script_commands.h"
#include "persons/house_services.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "engine/big5.h"
#include "world/commandery.h"
#include "world/army_table.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/succession.h"
#include "world/labels.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "sim/random_alt.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <string>
#include <vector>
#include <vector>

namespace {

constexpr int kPersonDeathNoticeSpeaker = 1073;
// AnnounceLordDying tests and sets this story flag; Finish clears it by its plain number 1, so the
// two must stay equal.
constexpr uint32_t kStoryLordDying = 1;

int Me() { return GetProtagonistId(); }
CEventTalk& Talk() { return GetEventTalk(); }

void Notice(uint32_t id) { Talk().ShowMessage(kPersonDeathNoticeSpeaker, id, Me()); }
void ProtagonistSays(uint32_t id, int listener) { Talk().ShowMessage(Me(), id, listener); }
void Says(int speaker, uint32_t id, int listener) { Talk().ShowMessage(speaker, id, listener); }

// Invalid ids give the none value here and in HeadOf and HomeOf, so the three can be nested
// without checks in between.
int FactionOf(int person) { return bIsPersonId(person) ? GetPerson(person).GetFactionId() : FACTION_NONE; }

int HeadOf(int faction) { return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE; }

int HomeOf(int person) { return bIsPersonId(person) ? GetPerson(person).GetHomePlaceId() : PLACE_NONE; }

void EndProtagonistJob() { GetPerson(Me()).ClearJob(); }

}  // namespace

// The first hit among spouse, the two companion slots and kinship decides. The protagonist is not
// close to himself, and an invalid id on either side gives 0. The spouse is looked up only for an
// officer, since it is read from the officer record.
int IsCloseToProtagonist(int person) {
    const int me = Me();
    if (!bIsPersonId(person) || !bIsPersonId(me) || person == me) return 0;
    CProtagonist& p = GetProtagonistTable();
    if (bIsOfficerId(me) && GetOfficerById(me).GetSpouseId() == person) return 1;
    if (p.GetCompanion(0) == person || p.GetCompanion(1) == person) return 1;
    return bAreRelatives(me, person) ? 1 : 0;
}

// Leaves the lord alive, as LordSuccession::Finish marks him dead. The story flag keeps the news
// from being given twice, and the early returns change nothing, so a call that comes too soon can
// be repeated later.
void AnnounceLordDying(int lord) {
    CProtagonist& story = GetProtagonistTable();
    if (story.IsStoryFlagSet(kStoryLordDying) || GetPerson(Me()).bIsInArmy()) return;
    // Nor while his own army stands in battle state 2 without bit 8 of its
    // state word: the news waits for the battle.
    const uint16_t armyState = GetArmyByIndex(0).Record().state.word;
    // Bits 6 and 7 hold the battle state: 0x0080 gives (0x80 >> 6) & 3 = 2 with bit 0x100 clear,
    // so the function returns, while 0x0180 lets the news through.
    if (((armyState >> 6) & 3) == 2 && !(armyState & 0x100)) return;
    const int faction = FactionOf(Me());
    const int place = HomeOf(HeadOf(faction));
    g_MessageText.SetPersonArg(static_cast<uint32_t>(lord), 2);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 2);
    Notice(10055);
    ProtagonistSays(10056, kPersonDeathNoticeSpeaker);
    // Starts at 1 because army 0 is the protagonist's own, whose state was tested above.
    for (int a = 1; a < ARMY_COUNT; ++a)
        if (GetArmyByIndex(a).IsActive()) GetArmyByIndex(a).Disband();
    // Only the first n entries are results; the zeros behind them would read as person 0.
    std::vector<uint32_t> subordinates(STATUS_PERSON_COUNT);
    const int n = QuerySubordinates(lord, subordinates, 0, nullptr, PLACE_NONE, 7);
    for (int i = 0; i < n; ++i) GetPerson(static_cast<int>(subordinates[static_cast<size_t>(i)])).ClearJob();
    story.SetStoryFlag(kStoryLordDying, 1);
    if (g_Shell.GetCurrentPlace() == place) {
        g_Shell.RequestSceneJump(39);
        g_Navigator.targetMode = 4;
        g_Navigator.targetPlace = 65535;
    } else {
        g_GameSound.SwitchBGM(26, 1, 1000);
        g_Navigator.RequestWorldMapTo(place, 0);
    }
    g_ModalClose = 1;
}

// Entry 0 keeps him in the house directly under its head, entry 1 makes him leave it. The caller
// has already given the news of the death and ended his job.
void ProtagonistLosesSuperior(int deceased) {
    const int me = Me();
    const int faction = FactionOf(me);
    CEventPerson& p = GetPerson(me);
    // Both strings need named variables, because entries holds bare pointers into them that must
    // stay valid until the menu returns.
    const std::string stay = Big5("停留在") + (bIsValidFactionId(faction) ? GetFactionById(faction).GetNameText() : "");
    const std::string ronin = Big5("成為浪人");
    const char* entries[2] = {stay.c_str(), ronin.c_str()};
    const int choice = Talk().AskMenuMessage(entries, 2, me, 10043);
    // A cancelled menu keeps him where he is, as the first entry does.
    if (choice != 1) {
        p.SetStanding(1, PERSON_NONE);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(deceased), 2);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 0);
        ProtagonistSays(10044, kPersonDeathNoticeSpeaker);
        Talk().ShowTextMessage(10045);
        const int head = HeadOf(faction);
        // The extra text appears only if he lived elsewhere than the deceased. The test must come
        // before SetHomePlace below, which overwrites the home being compared.
        if (p.GetHomePlaceId() != HomeOf(deceased)) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(head), 0);
            Talk().ShowTextMessage(10046);
        }
        Talk().End();
        g_Navigator.ShowSceneControls(1);
        EndProtagonistJob();
        if (bIsPersonId(head)) p.SetHomePlace(HomeOf(head));
        RedrawStatusPanel();
        return;
    }
    ProtagonistSays(10047, kPersonDeathNoticeSpeaker);
    const int town = CountryToTownId(GetPlaceById(p.GetHomePlaceId()).GetCountryId());
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
    Talk().ShowTextMessage(10048);
    const int head = HeadOf(faction);
    // Marks the members of the house he leaves: 2 for its head, 3 for the others. The validity
    // test matters when he has no house, since FACTION_NONE would otherwise match every person
    // without one.
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CEventPerson& q = GetPerson(id);
        if (id == me || q.GetFactionId() != faction || !bIsValidFactionId(faction)) continue;
        q.SetFormerVassalFlag(id == head ? 2 : 3);
        q.SetFormerRelationFlag(0);
    }
    if (bIsValidFactionId(faction)) {
        GetFactionById(faction).SetStateMode(1);
        GetFactionById(faction).SetStateTimer(0);
    }
    // The home is set after the release, so the town is the final value whatever the release does
    // to it.
    ReleasePersonFromService(me, 0);
    p.SetHomePlace(town);
}

// A person close to the protagonist is always announced. Anyone else must first belong to his
// faction or to the top classes, and then pass the option or acquaintance test; otherwise the
// result is 0 and nothing is said.
int AnnouncePersonDeath(int person) {
    CEventPerson& p = GetPerson(person);
    const int me = Me();
    const bool close = IsCloseToProtagonist(person) != 0;
    if (!close) {
        if (p.GetFactionId() != FactionOf(me) && !p.IsClassInTopSet()) return 0;
        // Option bit 4 lets the news through by itself. Without it the deceased must be acquainted
        // with the protagonist and have an intimacy of at least 50, so 49 stays silent.
        if (!(g_Shell.nGetOptions() & 4) && !(p.bIsAcquainted() && p.GetIntimacy() >= 50)) return 0;
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(p.GetFactionId()), 2);
    Notice(10038);
    // ProtagonistLosesSuperior brings its own lines, so this path skips the reply 10042 and still
    // reports 1.
    if (close && GetPerson(me).GetStoredSuperior() == person) {
        EndProtagonistJob();
        ProtagonistLosesSuperior(person);
        return 1;
    }
    ProtagonistSays(close ? 10042 : 10040, kPersonDeathNoticeSpeaker);
    return 1;
}

void HandlePersonDeath(int person) {
    if (!bIsPersonId(person)) {
        // Townspeople die without a word.
        if (bIsPersonOrTownspersonId(person)) {
            GetPersonOrTownspersonById(person).SetDead(1);
            OnPersonLost(person);
        }
        return;
    }
    CEventPerson& p = GetPerson(person);
    int successor = PERSON_NONE;
    if (p.IsClassInTopSet()) {
        // The return comes before SetDead and OnPersonLost: the own lord has to stay in place
        // until the succession has run.
        if (p.GetFactionId() == FactionOf(Me())) {
            AnnounceLordDying(person);
            return;
        }
        // The heir is chosen while the deceased is still unmarked and in his house. A result
        // outside the status persons counts as no successor, and then neither the death notice nor
        // the successor's notice appears.
        successor = ChooseHeir(person);
        if (successor >= 0 && successor < STATUS_PERSON_COUNT) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(p.GetFactionId()), 0);
            Notice(10051);
            ProtagonistSays(IsCloseToProtagonist(person) ? 10041 : 10040, kPersonDeathNoticeSpeaker);
        } else {
            successor = PERSON_NONE;
        }
    } else {
        AnnouncePersonDeath(person);
    }
    p.SetDead(1);
    OnPersonLost(person);
    if (successor != PERSON_NONE) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(successor), 2);
        Notice(10052);
        // Closeness is asked first, so a relative gets 10053 whatever his intimacy; others get
        // 10054 from 80 upwards, and below that the protagonist says nothing.
        if (IsCloseToProtagonist(successor)) ProtagonistSays(10053, kPersonDeathNoticeSpeaker);
        else if (GetPerson(successor).GetIntimacy() >= 80) ProtagonistSays(10054, kPersonDeathNoticeSpeaker);
    }
}

// ------------------------------------------------------------ succession

uint32_t ComputeHeirKey(int candidate, int deceased) {
    // The top three bits rank above all else: qualified, then child by first parent, then sibling.
    // A qualified stranger therefore beats an unqualified child of the deceased.
    CEventPerson& c = GetPerson(candidate);
    uint32_t key = 0;
    if (c.bIsQualified()) key |= 1u << 31;
    if (GetPersonTable().CoreRows()[candidate].firstParent == deceased) key |= 1u << 30;
    if (bAreSiblings(candidate, deceased)) key |= 1u << 29;
    const uint32_t age = static_cast<uint32_t>(c.GetAge());
    const uint32_t merit = static_cast<uint32_t>(c.GetOwnMerit());
    // Relatives compare by age, then merit; others by merit, then age. At age 30 and merit 1000 a
    // relative gets 0x001E03E8 and a stranger 0x0003E81E. Both forms share bits 0 to 28, so a
    // stranger with merit 10000 gets 0x0027101E and passes that relative. The masks keep either
    // form out of the three rank bits.
    if (bAreRelatives(candidate, deceased)) key |= (age << 16 & 0x1FFF0000u) | (merit & 0xFFFF);
    else key |= (merit << 8 & 0x1FFFFF00u) | (age & 0xFF);
    return key;
}

// Must be built while the old lord is still head of the protagonist's faction, since that is how
// the deceased is found. He is looked up in the body because deceased is declared before faction
// and would be initialised too early in the list.
LordSuccession::LordSuccession()
    : heir(PERSON_NONE), runnerUp(PERSON_NONE), deceased(PERSON_NONE), faction(GetProtagonistFactionId()) {
    deceased = static_cast<uint32_t>(HeadOf(faction));
}

// The protagonist is not excluded and can become heir himself. With no candidate heir stays
// PERSON_NONE, and with only one runnerUp does.
void LordSuccession::ChooseHeirs() {
    std::vector<std::pair<uint32_t, int>> candidates;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CEventPerson& q = GetPerson(id);
        if (!q.bExists() || q.GetFactionId() != faction || id == static_cast<int>(deceased)) continue;
        candidates.push_back({ComputeHeirKey(id, static_cast<int>(deceased)), id});
    }
    // Ids are gathered in ascending order and the sort is stable, so of two equal keys the lower
    // id wins.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    if (!candidates.empty()) heir = static_cast<uint32_t>(candidates[0].second);
    if (candidates.size() >= 2) runnerUp = static_cast<uint32_t>(candidates[1].second);
}

void LordSuccession::ShowFuneral() {
    const int me = Me(), d = static_cast<int>(deceased), h = static_cast<int>(heir);
    g_GameSound.SwitchBGM(22, 1, 1000);
    Says(me, 10058, d);
    Says(d, 10059, me);
    Says(d, 10060, me);
    Says(d, 10061, h);
    Says(h, 10062, d);
    Says(d, 10063, me);
    Says(me, 10064, d);
    g_MessageText.SetPersonArg(deceased, 0);
    Talk().ShowTextMessage(10065);
    g_MessageText.SetPersonArg(heir, 1);
    Talk().ShowTextMessage(10066);
    Talk().End();
    // A second in black between the funeral and the new head, the scene
    // controls and the status panel up meanwhile. The update stays open from
    // the dissolve out to the dissolve in: closing it would present the
    // windows again and end the black at once.
    g_Navigator.ShowSceneControls(1);
    {
        CUpdateScope update;
        TransDissolveToColour(0, 0);
        WaitTenths(100);
        // The music changes while the screen is still black, before the dissolve in.
        g_GameSound.SwitchBGM(12, 1, 1000);
        TransDissolveFromColour(0, 0);
    }
    g_Navigator.ShowSceneControls(0);
    // Reopens the talk that was ended before the dissolve, as Run goes on with the protagonist's
    // line.
    Talk().Begin();
}

// Every condition must hold, and each failure returns 0 at once. Run asks after the heir is
// installed, so his id is already settled for the compatibility test.
int LordSuccession::bRunnerUpBreaksAway() {
    if (GetFactionKind(faction) != FACTION_KIND_FORCE) return 0;
    // The new house needs a free force slot, so with none left there can be no split.
    if (!bIsForceIdInRange(GetForceTable().FindFreeForce(0))) return 0;
    const int r = static_cast<int>(runnerUp);
    if (!bIsOfficerId(r) || r == Me()) return 0;
    // Castles held for the lord by men of the lord's class, other than his seat.
    int held = 0;
    const int seat = HomeOf(static_cast<int>(deceased));
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CPlace& castle = GetPlaceById(c);
        if (castle.GetOwnerFactionId() != faction || c == seat) continue;
        const int holder = castle.GetHolderId();
        if (bIsPersonId(holder) && GetPerson(holder).GetClass() == 8) ++held;
    }
    if (held < 2) return 0;
    // Called without a list to fill, the query serves only for its count: a house of five does not
    // split, one of six may.
    if (QueryPersons(nullptr, 0, nullptr, faction, PLACE_NONE) < 6) return 0;
    if (GetPerson(r).GetAmbition() < 60) return 0;
    if (GetCompatibility(static_cast<int>(heir), r) < 20) return 0;
    return bAreRelatives(r, static_cast<int>(deceased)) ? 1 : 0;
}

// The follower is preset to PERSON_NONE, so the caller reads none if no officer is reported. The
// pointer may be null.
int FoundNewForce(int person, int mode, int* follower, int keep) {
    if (follower) *follower = PERSON_NONE;
    return RiseAgainstLord(person, mode, follower, keep);
}

int FindCastleForNewHolder(int force, int except) { return PickLordCastleExcept(force, except); }

void LordSuccession::RunnerUpBreaksAway() {
    const int r = static_cast<int>(runnerUp);
    CEventPerson& p = GetPerson(r);
    // Below class 6 he is first given a castle, as its holder and as his home. This comes before
    // the announcement, which names his home place. If no castle is found he keeps the home he
    // has.
    if (p.GetClass() < 6) {
        const int castle = FindCastleForNewHolder(p.GetForceIndex(), PLACE_NONE);
        if (bIsCastleId(castle)) {
            GetPlaceById(castle).SetHolderId(r);
            p.SetHomePlace(castle);
        }
    }
    if (show) {
        g_MessageText.SetPersonArg(heir, 2);
        Says(r, 10068, Me());
        g_MessageText.SetPersonArg(runnerUp, 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(p.GetHomePlaceId()), 0);
        Talk().ShowTextMessage(10069);
    }
    int follower = PERSON_NONE;
    // The founding must stand first in this condition: it has to happen even when show is 0, which
    // suppresses only the text. The faction named below is read after it.
    if (FoundNewForce(r, 0, &follower, 0) && bIsOfficerId(follower) && show) {
        g_MessageText.SetPersonArg(runnerUp, 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(follower), 1);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(p.GetFactionId()), 0);
        Talk().ShowTextMessage(10070);
    }
}

void LordSuccession::ProtagonistChoosesSide() {
    const int me = Me(), r = static_cast<int>(runnerUp);
    if (me == static_cast<int>(heir) || !bIsPersonId(r)) return;
    CEventPerson& p = GetPerson(me);
    if (bAreRelatives(me, r)) {
        ProtagonistFollowsRunnerUp(0);
        return;
    }
    if (p.GetSuperiorId() == r) {
        // He no longer serves under the runner-up as a superior's man, so the stored superior is
        // dropped before he joins him as head.
        p.SetStanding(1, PERSON_NONE);
        ProtagonistFollowsRunnerUp(0);
        return;
    }
    if (p.GetVassalStatus() == 2) {
        // A sub-vassal goes where his own superior's force goes.
        const int superior = p.GetSuperiorId();
        if (bIsPersonId(superior) && GetPerson(superior).GetForceIndex() == p.GetForceIndex())
            ProtagonistFollowsRunnerUp(0);
        return;
    }
    const int cls = p.GetClass();
    // One class up, but never beyond 5: class 3 is offered 4, class 5 or higher its own title.
    // ProtagonistFollowsRunnerUp(1) applies the same limit, so the offer and the promotion must
    // change together.
    const int offered = cls < 5 ? cls + 1 : cls;
    // Without the scene there is no menu, and he stays where he is.
    if (!show) return;
    g_MessageText.SetStringArg(GetClassTitle(offered), 0);
    Says(r, 10071, me);
    const std::string stay = Big5("在此停留");
    const std::string follow = Big5("跟隨") + GetPerson(r).GetFullName();
    const char* entries[2] = {stay.c_str(), follow.c_str()};
    // A cancelled menu keeps him where he is, as the first entry does.
    if (Talk().Menu(entries, 2) != 1) {
        const int superior = p.GetSuperiorId();
        g_MessageText.SetPersonArg(static_cast<uint32_t>(superior), 2);
        Says(me, 10072, r);
        Says(r, 10073, me);
        const int faction = FactionOf(superior);
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
            CEventPerson& q = GetPerson(id);
            if (id == me || !bIsValidFactionId(faction) || q.GetFactionId() != faction || !q.bExists()) continue;
            q.SetFormerVassalFlag(id == superior ? 2 : 3);
            q.SetFormerRelationFlag(1);
        }
        CProtagonist& story = GetProtagonistTable();
        if (story.GetInstructedFactionLeader() != PERSON_NONE &&
            FactionOf(story.GetInstructedFactionLeader()) == faction)
            story.SetInstructedFaction(FACTION_NONE);
        return;
    }
    Says(me, 10074, r);
    Says(r, 10075, me);
    ProtagonistFollowsRunnerUp(1);
    // Read after he has changed sides, so this is the house he joined; its members lose their
    // former-vassal and relation marks towards him.
    const int faction = FactionOf(me);
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CEventPerson& q = GetPerson(id);
        if (id == me || !bIsValidFactionId(faction) || q.GetFactionId() != faction || !q.bExists()) continue;
        q.SetFormerVassalFlag(0);
        q.SetFormerRelationFlag(0);
    }
}

// Takes the faction from the runner-up's record, so it belongs after the founding. The promotion
// comes first because the class it leaves decides whether his home moves too, and his followers
// are brought along once he himself has changed.
void LordSuccession::ProtagonistFollowsRunnerUp(int promote) {
    const int me = Me(), r = static_cast<int>(runnerUp);
    CEventPerson& p = GetPerson(me);
    if (promote && p.GetClass() < 5) p.SetClass(p.GetClass() + 1, 1, 1);
    const int faction = FactionOf(r);
    p.SetFaction(faction);
    if (p.GetClass() < 6) p.SetHomePlace(HomeOf(r));
    FollowersFollow(me);
    if (show) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 0);
        g_MessageText.SetPersonArg(runnerUp, 2);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 0);
        Talk().ShowTextMessage(10076);
    }
}

void LordSuccession::Finish() {
    CProtagonist& story = GetProtagonistTable();
    const int d = static_cast<int>(deceased);
    // If either companion was the deceased, both slots are emptied.
    if (story.GetCompanion(0) == d || story.GetCompanion(1) == d) {
        story.SetCompanion(0, PERSON_NONE);
        story.SetCompanion(1, PERSON_NONE);
    }
    if (bIsPersonId(d)) {
        CEventPerson& p = GetPerson(d);
        p.SetPost(POST_NONE);
        p.SetDead(1);
        // Ids 840 to 999 are the event persons; everyone else simply leaves his faction.
        if (d < 840 || d > 999) {
            p.SetFaction(FACTION_NONE);
        } else {
            // An event person lives on in the records of another house of
            // his kind, drawn at random.
            const int own = p.GetFactionId();
            std::vector<int> houses;
            for (int f = 0; f < FACTION_COUNT; ++f)
                if (f != own && GetFactionById(f).IsActive() && GetFactionKind(f) == GetFactionKind(own))
                    houses.push_back(f);
            // With no other active house of the same kind he keeps his old faction. The check also
            // keeps RandAlt from being asked for a draw out of zero.
            if (!houses.empty()) {
                const int f = houses[RandAlt(static_cast<int32_t>(houses.size()))];
                p.SetFaction(f);
                p.SetHomePlace(GetFactionById(f).GetHomePlaceId());
                p.SetStanding(1, PERSON_NONE);
            }
        }
    }
    CEventPerson& me = GetPerson(Me());
    // A job given by the dead lord has lost its client, so it ends here.
    if (me.bHasJobStatus() && me.GetJobClient() == d) me.ClearJob();
    if (GetPerson(Me()).IsClassInLowerFive()) g_World.nRestartCouncilCountdown();
    else g_World.SetCouncilCountdown(255);
    // Flag 1 is the one AnnounceLordDying set; left standing, it would silence the news of the
    // next lord's death.
    story.SetStoryFlag(1, 0);
    story.SetStoryFlag(14, 0);
    g_World.CWorldHeader::Record().fastForward = 0;
    // When the protagonist is the heir, PERSON_NONE is passed as the receiver instead of his own
    // id.
    TransferItemsOfOwner(d, static_cast<int>(heir) == Me() ? PERSON_NONE : static_cast<int>(heir));
}

// The order matters: the heirs are ranked before the funeral, which lets the heir speak, and he is
// installed before a split is considered. Finish comes last because the split test still reads the
// dead lord's home and kinship.
void LordSuccession::Run(int allowSplit, int showScene) {
    show = static_cast<uint32_t>(showScene);
    ChooseHeirs();
    if (show) ShowFuneral();
    if (bIsPersonId(static_cast<int>(heir))) InstallFactionHead(static_cast<int>(heir), 0, 0);
    g_MessageText.SetPersonArg(heir, 2);
    ProtagonistSays(10067, kPersonDeathNoticeSpeaker);
    // A merchant's contacts may have served the dead lord.
    if (GetPerson(Me()).GetClass() == 13) ProcessAssignedOfficers();
    if (allowSplit && bRunnerUpBreaksAway()) {
        RunnerUpBreaksAway();
        ProtagonistChoosesSide();
    }
    Finish();
    g_Navigator.targetMode = 4;
    g_Navigator.targetPlace = 65535;
}
