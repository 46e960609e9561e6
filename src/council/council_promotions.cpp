// The council phases that change ranks and holdings: the opening, in which
// a castellan who earned it rises to class 7; a head's grant of a holding to
// his most distinguished vassal, who receives one of the lord's vassals as
// his retainer; and the promotions of the attendees who are due.
#include "council/council_hall.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/transitions.h"
#include "info/person_list.h"
#include "persons/interaction_talk.h"
#include "shell/scene_navigator.h"
#include "sim/posts.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/name_orderings.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

// The merit floor shared by MostMeritOfClass and FindBranchGrantee. Both compare so that exactly
// 4500 is enough.
constexpr int kGrantMerit = 4500;
// Limits the searches for a retainer among the lord's subordinates to one standing.
// MoveHouseholdTo passes 7 in the same position to take in any standing.
constexpr uint32_t kStanding1 = 1;

CInteractionTalk& Talk() { return InteractionTalk(); }

int OwnMerit(int person) { return GetAnyPersonById(person).GetOwnMerit(); }

// The one of the listed persons of the class with the most merit (the first
// among equals), at least 4500; 1101 when none.
int MostMeritOfClass(const uint32_t* ids, int n, int cls, bool leaveOutProtagonist) {
    // Starting below zero and replacing only on a strictly greater merit keeps the earlier person
    // on a tie. With merits 4400, 5000 and 5000 in the right class, the first fails the floor, the
    // second is taken and the third does not displace him.
    int best = PERSON_NONE, bestMerit = -1;
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(ids[i]);
        if (leaveOutProtagonist && id == GetProtagonistId()) continue;
        const CPerson& p = GetAnyPersonById(id);
        if (p.GetClass() != cls || p.GetOwnMerit() < kGrantMerit) continue;
        if (p.GetOwnMerit() > bestMerit) {
            bestMerit = p.GetOwnMerit();
            best = id;
        }
    }
    return best;
}

int LordHome(int lord) { return GetAnyPersonById(lord).GetHomePlaceId(); }

// The returned count matters as much as the ids: the grantee searches refuse to go on below a
// minimum number of candidates, so a lord does not give away a man from a small household. The
// count still includes the protagonist when he is later left out of the choice.
int CandidatesAtHome(int lord, std::span<uint32_t> out) {
    return QueryPersons(out, 0x8000e000, IsCouncilClassCandidate, GetAnyPersonById(lord).GetFactionId(),
                        LordHome(lord));
}

// Both tests are needed: the battle flag covers a place already fighting, the army test one that
// an army is still heading for.
bool IsPlaceFreeOfWar(int place) { return !GetPlaceById(place).GetBattleFlag() && !bIsPlaceTargetedByArmy(place, 0); }

uint32_t IsCouncilCastleOpen(CPlace& place) { return IsPlaceFreeOfWar(place.GetPlaceId()) ? 1u : 0u; }

uint32_t HoldingRetainerScore(CPerson& p, int) { return bIsRetainerCandidate(p) ? 1u : 0u; }

// Works for both kinds of band. The lord needs at least three forts that are free of war and hold
// 5000 soldiers or more, and at least four candidates at his home. With garrisons of 6000, 5000
// and 4999 only two forts count, so nobody is chosen.
int FindFortGrantee(int lord, int exclude, bool mountain) {
    uint32_t forts[PLACE_COUNT];
    const int n = mountain ? QueryMountainFortsOfLord(lord, forts, 0x10000000, nullptr, COUNTRY_NONE, PROVINCE_ANY)
                           : QuerySeaFortsOfLord(lord, forts, 0x10000000, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    int strong = 0;
    for (int i = 0; i < n; ++i) {
        const int f = static_cast<int>(forts[i]);
        if (IsPlaceFreeOfWar(f) && GetPlaceById(f).GetSoldiers() >= 5000) ++strong;
    }
    if (strong < 3) return PERSON_NONE;
    uint32_t persons[STATUS_PERSON_COUNT];
    const int m = CandidatesAtHome(lord, persons);
    if (m < 4) return PERSON_NONE;
    // Mountain bands draw from class 16 and water bands from class 21, each one below the class
    // that TakeHolding gives. A nonzero exclude leaves the protagonist out, which DeclineHolding
    // relies on to find someone else.
    return MostMeritOfClass(persons, m, mountain ? 16 : 21, exclude != 0);
}

// OfferHolding passes 0 for exclude and DeclineHolding passes 1, once the protagonist has refused.
// A faction kind without a case gives no grantee, and so no grant.
int FindGranteeFor(int lord, int exclude) {
    switch (GetAnyPersonById(lord).GetFactionKind()) {
    case FACTION_KIND_FORCE: return FindCastleGrantee(lord, exclude);
    case FACTION_KIND_MERCHANT_HOUSE: return FindBranchGrantee(lord, exclude);
    case FACTION_KIND_MOUNTAIN_BAND: return FindMountainFortGrantee(lord, exclude);
    case FACTION_KIND_WATER_BAND: return FindSeaFortGrantee(lord, exclude);
    default: return PERSON_NONE;
    }
}

// The holding at the place for the person, with the class it gives.
void TakeHolding(int person, int place) {
    CPerson& p = GetAnyPersonById(person);
    // The new class is always one above the class the grantee was picked from: 5 to 6, 16 to 17,
    // 21 to 22 and 11 to 12. A change to the classes in the grantee searches has to be matched
    // here.
    switch (p.GetFactionKind()) {
    case FACTION_KIND_FORCE:
        GetPlaceById(place).SetHolderId(person);
        p.SetClass(6, 1, 1);
        break;
    case FACTION_KIND_MOUNTAIN_BAND:
        GetPlaceById(place).SetHolderId(person);
        p.SetClass(17, 1, 1);
        break;
    case FACTION_KIND_WATER_BAND:
        GetPlaceById(place).SetHolderId(person);
        p.SetClass(22, 1, 1);
        break;
    case FACTION_KIND_MERCHANT_HOUSE: {
        CMerchantHouse& h = GetMerchantHouseTable().GetHouse(p.GetMerchantHouseIndex());
        // A merchant house records its manager by branch, not as the holder of the place, so the
        // town is first turned into the branch index.
        h.SetBranchManager(h.nFindBranchOfTown(place), person);
        p.SetClass(12, 1, 1);
        break;
    }
    default: break;
    }
}

void MoveAndClear(int person, int place) {
    CPerson& p = GetAnyPersonById(person);
    p.SetHomePlace(place);
    p.ClearJob();
}

// The grantee, his subordinates (any standing, any place) and his new
// retainer move to the place; the best subordinate is answered.
int MoveHouseholdTo(int grantee, int retainer, int place) {
    MoveAndClear(grantee, place);
    uint32_t subs[STATUS_PERSON_COUNT];
    // The query runs before the new retainer is attached to the grantee, so he is moved separately
    // below and is not the one answered as best.
    const int n = QuerySubordinates(grantee, subs, 1, GetRetainerScore, PLACE_NONE, 7);
    // The best one is read from the query just made, so no other subordinate query may come
    // between, and it is read only when somebody was found.
    const int best = n > 0 ? GetSubordinateQueryBest() : PERSON_NONE;
    for (int i = 0; i < n; ++i) MoveAndClear(static_cast<int>(subs[i]), place);
    if (bIsPersonId(retainer)) {
        GetAnyPersonById(retainer).SetStanding(3, grantee);
        MoveAndClear(retainer, place);
    }
    return best;
}

}  // namespace

// -------------------------------------------------------- filters, scores

uint32_t IsCouncilClassCandidate(CPerson& p) { return p.IsClassInLowerFive() ? 1u : 0u; }

// Refuses the protagonist, anyone outside the lower four classes, the qualified, and anyone with
// subordinates of his own. MoveHouseholdTo moves the retainer alone, so followers of his would
// stay behind at the old place.
uint32_t IsAttachableRetainer(CPerson& p, int) {
    if (p.IsProtagonist() || !p.IsClassInLowerFour() || p.bIsQualified()) return 0;
    uint32_t subs[STATUS_PERSON_COUNT];
    return QuerySubordinates(p.GetId(), subs, 0, nullptr, PLACE_NONE, 7) == 0 ? 1u : 0u;
}

// The added 1 keeps the score above zero for a person without merit: merit 0 scores 1 and merit
// 250 scores 251.
uint32_t GetRetainerScore(CPerson& p, int) { return static_cast<uint32_t>(p.GetOwnMerit()) + 1u; }

// ---------------------------------------------------------------- grantees

int FindCastleGrantee(int lord, int exclude) {
    uint32_t castles[PLACE_COUNT];
    const int n = QueryCastlesOfLord(lord, castles, 0x4000000, IsCouncilCastleOpen, COUNTRY_NONE, PROVINCE_ANY);
    // The search runs with the protagonist's faction and starts at the lord's home. A castle that
    // is free of war but cannot be reached from there does not count towards the six required.
    CRouteSearch search(GetProtagonistFactionId(), 7, 0, 0);
    search.ResetNodes();
    search.SetStart(LordHome(lord), 0);
    int reachable = 0;
    for (int i = 0; i < n; ++i)
        if (search.nGetCostTo(static_cast<int>(castles[i])) != ROUTE_COST_UNREACHED) ++reachable;
    if (reachable < 6) return PERSON_NONE;
    uint32_t persons[STATUS_PERSON_COUNT];
    const int m = CandidatesAtHome(lord, persons);
    if (m < 7) return PERSON_NONE;
    // The protagonist is passed over either on request or when this lord is the instructed faction
    // leader. Another candidate of class 5 can still be chosen then.
    const bool leaveOut = exclude || GetProtagonistTable().GetInstructedFactionLeader() == lord;
    return MostMeritOfClass(persons, m, 5, leaveOut);
}

int FindBranchGrantee(int lord, int exclude) {
    const int houseIndex = GetAnyPersonById(lord).GetMerchantHouseIndex();
    // The index is checked before the house is fetched. Since the protagonist is the only possible
    // grantee in a merchant house, a nonzero exclude ends the search at once, and after his
    // refusal nobody else is offered the branch.
    if (!bIsValidMerchantHouseIndex(houseIndex) || exclude) return PERSON_NONE;
    const CMerchantHouse& house = GetMerchantHouseTable().GetHouse(houseIndex);
    bool unmanaged = false;
    // A grant needs at least one branch that exists and has no valid person as manager.
    for (int b = 0; b < BRANCH_COUNT; ++b)
        if (house.HasBranch(b) && !bIsPersonId(house.GetBranchManager(b))) unmanaged = true;
    if (!unmanaged) return PERSON_NONE;
    uint32_t persons[STATUS_PERSON_COUNT];
    const int m = CandidatesAtHome(lord, persons);
    if (m < 4) return PERSON_NONE;
    const int me = GetProtagonistId();
    // The protagonist must himself be among the candidates, which ties him to the lord's faction
    // and home place.
    if (std::find(persons, persons + m, static_cast<uint32_t>(me)) == persons + m) return PERSON_NONE;
    const CPerson& hero = GetProtagonist();
    // Class and merit must both fit: class 11 with merit 4500 is chosen, class 11 with 4499 or
    // class 10 with 6000 is not.
    return hero.GetClass() == 11 && hero.GetOwnMerit() >= kGrantMerit ? me : PERSON_NONE;
}

int FindMountainFortGrantee(int lord, int exclude) { return FindFortGrantee(lord, exclude, true); }

int FindSeaFortGrantee(int lord, int exclude) { return FindFortGrantee(lord, exclude, false); }

// ------------------------------------------------------------------ opening

void CCouncilHallScene::ShowOpening() {
    const int me = Me();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(m_attendeeCount), 0);
    CPerson& lord = GetAnyPersonById(m_lord);
    // The rise applies only when the council sits in a castle and the lord is still class 6, so it
    // cannot repeat once he is class 7. This talk then replaces the ordinary opening line.
    if (m_placeKind == PLACE_KIND_CASTLE && lord.GetClass() == 6 && lord.GetOwnMerit() >= GetClassMeritThreshold(7)) {
        Talk().Say(m_lord, 15121, me);
        Talk().Say(me, 15122, m_lord);
        Talk().Say(m_lord, 15123, me);
        Talk().Say(me, 15124, m_lord);
        lord.SetClass(7, 1, 1);
        return;
    }
    Talk().Say(m_lord, 15117, me);
}

// --------------------------------------------------------------- promotions

int CCouncilHallScene::CollectPromotions(uint32_t* out) {
    // Fills out with the ids and returns their number. The caller's buffer must have room for
    // every attendee, since all of them may be due.
    const int me = Me();
    std::vector<uint32_t> keys;
    int n = 0;
    for (int i = 0; i < m_attendeeCount; ++i) {
        const int id = static_cast<int>(m_attendees[i]);
        if (!bIsPromotionDue(id)) continue;
        // When the protagonist attends under another lord, his own subordinates are left out of
        // that lord's promotions.
        if (me != m_lord && id != me && GetAnyPersonById(id).GetSuperiorId() == me) continue;
        out[n++] = static_cast<uint32_t>(id);
        // The protagonist gets the largest possible key, so his place in the order does not depend
        // on his merit. The keys run parallel to out and are sorted together with it.
        keys.push_back(id == me ? 0xFFFFFFFFu : static_cast<uint32_t>(OwnMerit(id)));
    }
    CMergeSorter sorter;
    sorter.Sort(0, static_cast<uint32_t>(n), CompareUnsignedForSort, keys.data(), out, nullptr);
    return n;
}

void CCouncilHallScene::RunPromotions() {
    // The holding comes first because it can change who attends: a grantee and his retainer who
    // leave are no longer looked at for promotion. It can also end the council, in which case
    // nothing below may run.
    if (GetAnyPersonById(m_lord).IsClassInTopSet()) OfferHolding();
    if (m_ended) return;
    uint32_t due[kMaxAttendees];
    const int n = CollectPromotions(due);
    const int me = Me();
    // Used only when the protagonist is among the promoted. Switching on silences the music for
    // the effect; switching off must follow, or the music does not come back.
    auto fanfare = [](bool on) {
        if (on) {
            g_GameSound.StopBGM(0);
            g_GameSound.PlaySE(25, 0, 0, 0);
        } else {
            g_GameSound.StopSE(0, 0);
            g_GameSound.PlayBGM(GetFacilityBgmTrack(31), 1);
        }
    };
    if (n == 1) {
        const int one = static_cast<int>(due[0]);
        if (one == me) fanfare(true);
        // The title is that of the next class, so it has to be read before PromotePerson changes
        // the class.
        g_MessageText.SetStringArg(GetClassTitle(GetAnyPersonById(one).GetClass() + 1), 0);
        Talk().Say(m_lord, 15175, one);
        Talk().Say(one, 15176, m_lord);
        if (one == me) fanfare(false);
        PromotePerson(one);
    } else if (n >= 2) {
        // With several due, the first in sorted order is addressed and answers for all of them.
        // The classes change only after the list has been shown and the talk is over.
        const int first = static_cast<int>(due[0]);
        const bool mine = std::find(due, due + n, static_cast<uint32_t>(me)) != due + n;
        Talk().Say(m_lord, 15174, first);
        Talk().Close();
        if (mine) fanfare(true);
        Talk().ShowPersons(due, n);
        if (mine) fanfare(false);
        Talk().Say(first, 15176, m_lord);
        for (int i = 0; i < n; ++i) PromotePerson(static_cast<int>(due[i]));
    }
}

// ------------------------------------------------------------------- grants

void CCouncilHallScene::OfferHolding() {
    // Nothing is offered unless there is a grantee, the lord's home is crowded, a retainer can be
    // found and a place is available. These checks come before any line is spoken, so a failed one
    // leaves the council unchanged.
    const int grantee = FindGranteeFor(m_lord, 0);
    if (!bIsPersonId(grantee) || !bIsHomeCrowded(m_lord)) return;
    uint32_t retainers[STATUS_PERSON_COUNT];
    // Used only to see that a retainer exists; GrantHolding runs its own query to pick one.
    if (QuerySubordinates(m_lord, retainers, 0x40000000, HoldingRetainerScore, m_placeId, kStanding1) == 0) return;
    const int place = PickPlaceForNewLord(m_lord, 0);
    if (place < 0 || place > 273) return;
    const int me = Me();
    const bool band = GetProtagonistFactionKind() == FACTION_KIND_MOUNTAIN_BAND;
    const int superior = GetProtagonist().GetSuperiorId();
    // Silent only in a mountain band, when the grantee is neither the protagonist nor his
    // superior. In other factions the offer is always spoken. The grant itself goes ahead either
    // way.
    const bool spoken = !(band && grantee != me && grantee != superior);
    if (spoken) {
        Talk().Say(m_lord, 15136, grantee);
        if (grantee == superior && band) g_GameSound.PlaySE(126, 0, 6, 0);
        Talk().Say(grantee, 15138, m_lord);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        Talk().Say(m_lord, 15140, grantee);
    }
    if (grantee == me) {
        RunHoldingAcceptance(place);
        return;
    }
    if (spoken) Talk().Say(grantee, 15145, m_lord);
    GrantHolding(grantee, place);
}

void CCouncilHallScene::RunHoldingAcceptance(int place) {
    static const char* const kLabels[2] = {Big5C("接受請託"), Big5C("辭退請託")};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int me = Me();
    // Only answer 1, the second label, declines. Any other answer goes on as an acceptance.
    if (Talk().AskMenu(&menu, me, 15162, m_lord) == 1) {
        DeclineHolding(place);
        return;
    }
    Talk().Say(me, 15145, m_lord);
    uint32_t retainers[STATUS_PERSON_COUNT];
    const int n = QuerySubordinates(m_lord, retainers, 0, IsAttachableRetainer, LordHome(m_lord), kStanding1);
    int retainer = PERSON_NONE;
    const bool band = GetProtagonistFactionKind() == FACTION_KIND_MOUNTAIN_BAND;
    // A single possible retainer is assigned without asking. With several the protagonist chooses
    // from a list sorted by name.
    if (n == 1) {
        retainer = static_cast<int>(retainers[0]);
        Talk().Say(m_lord, 15146, me);
        if (band) g_GameSound.PlaySE(126, 0, 6, 0);
        Talk().Say(retainer, 15148, m_lord);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 2);
        Talk().Say(m_lord, 15150, retainer);
        Talk().Say(retainer, 15151, m_lord);
    } else if (n > 1) {
        Talk().Say(m_lord, 15157, me);
        SortPersonIdsByName(0, retainers, static_cast<uint32_t>(n), nullptr, 0);
        // A pending request ends the choice without a retainer.
        while (bIsActive()) {
            Talk().Close();
            CPersonListParams params(12, 0, 0, 2, PERSON_NONE);
            const int chosen = Talk().ChoosePerson(retainers, n, &params);
            // Closing the list without a choice opens it again, as does answering no to the
            // confirmation below. The loop is left by a confirmed choice or when the scene stops
            // being active.
            if (!bIsPersonId(chosen)) continue;
            g_MessageText.SetPersonArg(static_cast<uint32_t>(chosen), 2);
            if (Talk().AskYesNo(m_lord, 15158, me)) {
                retainer = chosen;
                break;
            }
            Talk().Say(me, 15159, m_lord);
        }
        // The loop may have ended without a choice, so the closing lines need a valid retainer.
        if (bIsPersonId(retainer)) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(retainer), 2);
            Talk().Say(m_lord, 15160, me);
            Talk().Say(me, 15161, m_lord);
        }
    }
    // With no retainer to choose none is attached.
    TakeHolding(me, place);
    const int best = MoveHouseholdTo(me, retainer, place);
    // A rival who has just become the protagonist's own retainer stops being his rival.
    if (bIsPersonId(retainer) && retainer == GetProtagonistRival()) GetProtagonistTable().SetRivalPerson(PERSON_NONE);
    Talk().Say(m_lord, 15152, me);
    Talk().Say(me, 15153, m_lord);
    // The greeting at the new place needs a subordinate from before the grant; the new retainer
    // does not stand in for one.
    if (bIsPersonId(best)) {
        ShowPlaceBackdrop();
        Talk().Say(best, 15154, me);
        Talk().Say(me, 15155, best);
        Talk().Say(best, 15156, me);
    }
    GetRankingBoard().Rebuild();
    if (m_placeKind == PLACE_KIND_CASTLE && m_force >= 0) {
        CForce& force = GetForceByIndex(m_force);
        if (force.GetCalcType() == 1) force.SetLordType(0);
    }
    g_Navigator.GoToWorldMap();
    // Tells RunPromotions to stop, since the protagonist has left for the world map.
    m_ended = 1;
}

void CCouncilHallScene::ShowPlaceBackdrop() {
    {
        // The inner block closes the update scope before the transition starts, so the talk,
        // markers and controls are gone and the backdrop is drawn by then.
        CUpdateScope batch;
        Talk().Close();
        ShowMarkers(0);
        ShowControls(0);
        g_Navigator.DrawPlaceBackdrop(m_placeId);
    }
    TransIris(1, 0);
}

void CCouncilHallScene::DeclineHolding(int place) {
    const int me = Me();
    Talk().Say(me, 15163, m_lord);
    Talk().Say(m_lord, 15164, me);
    // The search is repeated without the protagonist. If it finds nobody, the lord drops the
    // matter and the council goes on to the promotions.
    const int other = FindGranteeFor(m_lord, 1);
    if (!bIsPersonId(other)) {
        Talk().Say(me, 15172, m_lord);
        Talk().Say(m_lord, 15173, me);
        return;
    }
    Talk().Say(me, 15165, m_lord);
    Talk().Say(m_lord, 15166, me);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    Talk().Say(m_lord, 15167, other);
    Talk().Say(other, 15145, m_lord);
    // The other grantee gets the same place that was offered first; no new place is picked.
    GrantHolding(other, place);
}

void CCouncilHallScene::GrantHolding(int person, int place) {
    const int me = Me();
    uint32_t retainers[STATUS_PERSON_COUNT];
    const int n = QuerySubordinates(m_lord, retainers, 0, HoldingRetainerScore, m_placeId, kStanding1);
    std::vector<uint32_t> keys;
    // The count is raised to zero before the cast, as a negative one would become a huge size.
    keys.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        keys.push_back(static_cast<uint32_t>(GetCompatibility(person, static_cast<int>(retainers[i]))));
    CMergeSorter sorter;
    sorter.Sort(1, static_cast<uint32_t>(n), CompareUnsignedForSort, keys.data(), retainers, nullptr);
    const int retainer = n > 0 ? static_cast<int>(retainers[0]) : PERSON_NONE;
    const bool band = GetProtagonistFactionKind() == FACTION_KIND_MOUNTAIN_BAND;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
    if (bIsPersonId(retainer)) {
        Talk().Say(m_lord, 15146, retainer);
        if (retainer != me && band) g_GameSound.PlaySE(126, 0, 6, 0);
        Talk().Say(retainer, 15148, m_lord);
        Talk().Say(m_lord, 15150, retainer);
        Talk().Say(retainer, 15151, m_lord);
    }
    Talk().Say(m_lord, 15152, person);
    Talk().Say(person, 15153, m_lord);
    TakeHolding(person, place);
    MoveHouseholdTo(person, retainer, place);
    // Tested after the household has moved, so it covers both a protagonist who already served the
    // grantee and one just attached as his retainer. He leaves with his superior, and the council
    // ends for him.
    if (GetProtagonist().GetSuperiorId() == person) {
        ShowPlaceBackdrop();
        Talk().Say(me, 15154, person);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        Talk().Say(person, 15155, me);
        Talk().Say(me, 15156, person);
        GetProtagonist().ClearJob();
        g_Navigator.GoToWorldMap();
        m_ended = 1;
        return;
    }
    // The council goes on without the two who left. They must be off the attendee list before the
    // buttons are rebuilt from it and before CollectPromotions reads it.
    RemoveAttendee(person);
    if (bIsPersonId(retainer)) RemoveAttendee(retainer);
    // Holds until the function returns, so the old buttons are removed and the new ones created
    // within one screen update.
    CUpdateScope batch;
    DeleteAttendeeButtons();
    RefreshAttendees();
    RemovePersonButtons();
    CreatePersonButtons();
}
