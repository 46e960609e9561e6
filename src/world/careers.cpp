/*
 * Moves people through their careers: hiring, release, promotion, taking over as head and
 * rebellion, with the stipends they pay and receive. The hiring functions choose class and home
 * and end in EnterService, which settles the followers in the old faction before it rewrites the
 * person's own fields. ReleaseAt undoes a service, works down through sub-vassals and passes event
 * persons to RehireEventPerson, which leads back into EnterService. Order matters throughout,
 * because followers and holdings are found by comparing stored ids with the person who is about to
 * change.
 */
#include "world/careers.h"

#include "engine/base.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "world/army_table.h"
#include "world/faction_tables.h"
#include "world/force.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/person_services.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <vector>

namespace {

// Indexed by class. The upper classes of each line, from 6, 12, 17 and 22, have no stipend in this
// table.
const int kClassStipends[24] = {0, 5, 10, 20, 50,  100, 0, 0,  0,  10,  50, 100,
                                0, 0, 10, 50, 100, 0,   0, 10, 50, 100, 0,  0};
// Merit needed to hold each class. The scale starts again at 0 with the first class of each line
// (1, 9, 14, 19), so merit is comparable only within one faction kind.
const int kMeritThresholds[24] = {0,    0,     200, 600, 1400, 3000, 6000,  10000, 60000, 0,    300,  1500,
                                  6000, 60000, 0,   300, 1500, 6000, 60000, 0,     300,   1500, 6000, 60000};

// The line of a faction kind: first class, last ordinary class, offer tops.
struct Line {
    int first, last, topHead, topVassal;
};
// Indexed by faction kind: force, merchant house, mountain band, water band. Classes above last
// are not reached by ordinary promotion. Code that uses the table must first rule out kinds above
// 3.
const Line kLines[4] = {{1, 5, 4, 3}, {9, 11, 10, 9}, {14, 16, 15, 14}, {19, 21, 20, 19}};

// A cycle of superiors in loaded data must not release forever: chains of
// sub-vassals are followed this deep at most.
constexpr int MAX_RELEASE_DEPTH = 16;

// The classes above the ordinary range of each line. PromotePerson refuses to step into them, and
// their holders are left out of the stipends a superior pays.
bool IsUpper(int cls) {
    return cls == 6 || cls == 7 || cls == 8 || cls == 12 || cls == 13 || cls == 17 || cls == 18 || cls == 22 ||
           cls == 23;
}
// The class that InstallFactionHead gives the head of each kind of faction.
bool IsTop(int cls) { return cls == 8 || cls == 13 || cls == 18 || cls == 23; }

// Merit is kept separately for each faction kind, so a change of kind starts from a different
// figure. Only officers have warrior merit; anyone else counts as 0 for a force.
int MeritOfKind(int person, int kind) {
    if (!bIsPersonId(person)) return 0;
    CEventPerson& p = GetPerson(person);
    switch (kind) {
    case FACTION_KIND_FORCE: return bIsOfficerId(person) ? GetOfficerById(person).GetWarriorMerit() : 0;
    case FACTION_KIND_MERCHANT_HOUSE: return p.GetMerchantMerit();
    case FACTION_KIND_MOUNTAIN_BAND: return p.GetBandMerit();
    case FACTION_KIND_WATER_BAND: return p.GetNavyMerit();
    default: return 0;
    }
}

int HomeOf(int person) { return bIsPersonId(person) ? GetPerson(person).GetHomePlaceId() : PLACE_NONE; }

int CountryOfPlace(int place) { return bIsValidPlaceId(place) ? GetPlaceById(place).GetCountryId() : COUNTRY_NONE; }

// The first town 180..241 of the country; 212 when none.
int FirstTownOfCountry(int country) {
    for (int t = FIRST_TOWN; t < FIRST_TOWN + 62; ++t)
        if (GetTownById(t).GetCountryId() == country) return t;
    return 212;
}

void ReleaseAt(int person, int toOwnCountry, int depth);

}  // namespace

// ------------------------------------------------------------ class tables

int GetClassStipend(int cls) { return cls >= 0 && cls < 24 ? kClassStipends[cls] : 0; }
int GetClassMeritThreshold(int cls) { return cls >= 0 && cls < 24 ? kMeritThresholds[cls] : 0; }
// Levels outside 0..5 get 30, the same as levels 4 and 5.
int GetSkillLessonWait(int level) {
    static const int kWait[6] = {10, 15, 20, 20, 30, 30};
    return level >= 0 && level < 6 ? kWait[level] : 30;
}
int GetLineFirstClass(int kind) { return kind >= 0 && kind < 4 ? kLines[kind].first : 0; }
int GetLineLastClass(int kind) { return kind >= 0 && kind < 4 ? kLines[kind].last : 0; }

// Finds the class a recruiter can offer: the highest one the candidate's merit reaches, kept below
// the recruiter's own class and inside the ordinary line. It gives 0 when the recruiter is
// invalid, serves no faction of the four kinds or has a standing that may not recruit.
int GetServiceOfferClass(int candidate, int recruiter) {
    if (!bIsPersonId(recruiter)) return 0;
    CEventPerson& r = GetPerson(recruiter);
    int kind = r.GetFactionKind();
    if (kind < 0 || kind > 3) return 0;
    // The standings used in these functions are 0 for a head, 1 for a direct vassal, 2 for a
    // sub-vassal with a stored superior, 3 for a retainer and 4 for someone out of service.
    int s = r.GetVassalStatus();
    int top;
    if (s == 0 || s == 2) top = kLines[kind].topHead;
    else if (s == 1) top = kLines[kind].topVassal;
    else return 0;
    int lo = kLines[kind].first, hi = kLines[kind].last;
    int m = MeritOfKind(candidate, kind);
    int offer = lo;
    // Searches downwards, so the first hit is the highest. For a force's head top is 4 and x runs
    // from 5 to 2: merit 700 misses 3000 and 1400 but reaches 600, so the offer is class 3.
    for (int x = top + 1; x >= lo + 1; --x)
        if (GetClassMeritThreshold(x) <= m) {
            offer = x;
            break;
        }
    // A recruit must rank below his recruiter: a recruiter of class 3 turns an offer of 3 into 2.
    // Whatever falls outside the line after that becomes its first class.
    if (r.GetClass() <= offer) offer = r.GetClass() - 1;
    if (offer < lo || offer > hi) offer = lo;
    return offer;
}

// Someone who stays within the same faction kind keeps his class, except that an upper class of a
// house drops to 11. On a change of kind he gets the highest ordinary class his merit there
// reaches: navy merit 1500 gives 21 in a water band.
int GetFactionClassForMerit(int person, int faction) {
    if (!bIsPersonId(person)) return 0;
    CEventPerson& p = GetPerson(person);
    int kind = GetFactionKind(faction);
    if (kind > 3) return p.GetClass();
    if (p.GetFactionKind() == kind)
        return kind == FACTION_KIND_MERCHANT_HOUSE && IsUpper(p.GetClass()) ? 11 : p.GetClass();
    int m = MeritOfKind(person, kind);
    for (int x = kLines[kind].last; x >= kLines[kind].first; --x)
        if (m >= GetClassMeritThreshold(x)) return x;
    return p.GetClass();
}

// ------------------------------------------------------- entering service

void LeaveWithFollowers(int person, int newFaction, int newStanding, int newHome, int oldFaction, int notify) {
    if (!bIsPersonId(person) || !bIsValidFactionId(oldFaction)) return;
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = QuerySubordinates(person, ids, 0, nullptr, PLACE_NONE, 7);
    int oldHead = GetFactionById(oldFaction).GetHeadId();
    int seat = GetFactionById(oldFaction).GetHomePlaceId();
    bool stayed = false, followed = false;
    for (int i = 0; i < n; ++i) {
        int q = static_cast<int>(ids[i]);
        CEventPerson& f = GetPerson(q);
        f.ClearJob();
        int s = f.GetVassalStatus();
        // Sub-vassals go along only if their superior becomes a direct vassal in a faction of the
        // same kind. In all other cases they stay behind as direct vassals of the old faction,
        // living at its seat.
        if (s == 2 && newStanding == 1 && GetFactionKind(newFaction) == GetFactionKind(oldFaction)) {
            RemovePersonFromArmies(q);
            f.SetFaction(newFaction);
            f.SetHomePlace(newHome);
            f.nSubLoyalty(10);
            int me = GetProtagonistId();
            // When the newcomers join the faction the protagonist heads, they count as acquainted
            // with him, with an intimacy of at least 1.
            if (newFaction == GetProtagonistFactionId() && GetFactionById(newFaction).GetHeadId() == me) {
                f.SetAcquainted(1);
                if (f.GetIntimacy() < 1) f.SetIntimacy(1);
            }
            followed = true;
            continue;
        }
        f.SetStanding(1, PERSON_NONE);
        f.SetHomePlace(seat);
        if (s == 3) {
            // With a compatibility of 30 and a random part of 6 the loss is 34 + 6 + 20 = 60, so
            // loyalty 80 falls to 20. The max keeps it from going below 0.
            int loss = 34 + static_cast<int>(RandAlt(16)) + (50 - GetInnateCompatibility(q, oldHead));
            f.SetLoyalty(std::max(f.GetLoyalty() - loss, 0));
        }
        stayed = true;
    }
    if (!notify) return;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 0);
    if (stayed) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(oldFaction), 0);
        WorldText(16525);
    }
    if (followed) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(newFaction), 0);
        WorldText(16526);
    }
}

// Makes the recruiter's faction pay for taking a man from another one. It reads both people's
// current factions, so it has to run before the man changes sides; if either serves no faction,
// nothing happens.
void StrainRelationsOnHiring(int recruiter, int person, int notify) {
    if (!bIsPersonId(recruiter) || !bIsPersonId(person)) return;
    int fp = GetPerson(person).GetFactionId(), fr = GetPerson(recruiter).GetFactionId();
    if (!bIsValidFactionId(fp) || !bIsValidFactionId(fr)) return;
    CFaction& r = GetFactionById(fr);
    CFaction& p = GetFactionById(fp);
    // A band that already serves the recruiter's faction keeps that relation; any other relation
    // status is reset. The loss of friendship and the hostility apply in both cases.
    bool bandServes = (p.IsMountainBand() || p.IsWaterBand()) && r.GetRelationStatus(fp) == RELATION_MASTER_OF;
    if (!bandServes) r.ChangeRelation(fp, RELATION_NONE);
    r.ReduceFriendship(fp, 5);
    r.AddHostilityMonths(fp, 6);
    p.AddHostilityMonths(fr, 6);
    r.SetAllianceTermBoth(fp, 0);
    // A house and a force at odds stop trading; the protagonist's house also
    // loses its contact in that force.
    auto dropHouse = [](int force, int house) {
        GetForceByIndex(force).DropMerchantHouse(FactionIdToMerchantHouseIndex(house));
        if (house != GetProtagonistFactionId()) return;
        CProtagonist& state = GetProtagonistTable();
        // The faction slots and person list A run in parallel: entry i holds a force and the
        // contact there. Both are cleared together so that no contact is left without his force.
        for (int i = 0; i < 15; ++i)
            if (state.GetFactionSlotRaw(i) == force) {
                state.SetFactionSlot(i, FORCE_NONE);
                state.SetPersonListA(i, PERSON_NONE);
            }
    };
    if (bIsMerchantHouseFactionId(fp) && bIsForceFactionId(fr)) dropHouse(fr, fp);
    if (bIsMerchantHouseFactionId(fr) && bIsForceFactionId(fp)) dropHouse(fp, fr);
    if (bIsForceFactionId(fp) && fr == GetProtagonistFactionId()) {
        CForce& force = GetForceByIndex(fp);
        // The counter is raised to at least 6; a higher value stays as it is.
        if (force.GetNeglectCounter() < 6) force.SetNeglectCounter(6);
    }
    // Neither head goes on with a job the other faction gave him.
    auto dropJobFrom = [](int head, int client) {
        if (bIsPersonId(head) && GetPerson(head).GetJobClientFaction() == client) GetPerson(head).ClearJob();
    };
    dropJobFrom(p.GetHeadId(), fr);
    dropJobFrom(r.GetHeadId(), fp);
    if (!notify) return;
    // The recruiter's faction first, then the one that loses the man.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(fr), 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(fp), 1);
    WorldText(bIsForceFactionId(fp) && bIsForceFactionId(fr) ? 16515 : 16516);
}

// Puts a person into the recruiter's faction with the given class, standing and home. The class is
// settled first and the old followers next, and only then are the faction, standing, home, job and
// merit rewritten.
void EnterService(int cls, int person, int standing, int home, int recruiter, int notify) {
    if (!bIsPersonId(person) || !bIsPersonId(recruiter)) return;
    CEventPerson& p = GetPerson(person);
    CEventPerson& r = GetPerson(recruiter);
    int faction = r.GetFactionId();
    int kind = GetFactionKind(faction);
    int me = GetProtagonistId();
    if (bIsValidFactionId(faction) && GetFactionById(faction).GetHeadId() == me && bIsPersonId(me)) {
        p.SetAcquainted(1);
        if (p.GetIntimacy() < 1) p.SetIntimacy(1);
    }
    // This has to be worked out before SetFaction: GetFactionClassForMerit compares the kind of
    // the person's present faction with that of the new one.
    if (cls == CLASS_BY_MERIT) cls = GetFactionClassForMerit(person, faction);
    // Someone of the top class takes on direct vassals only, so a request for standing 2 becomes 1
    // and the limits for sub-vassals below are skipped.
    if (IsTop(r.GetClass())) standing = 1;
    if (standing == 2 && kind < 4) {
        cls = std::min(cls, kLines[kind].topHead);
        // A sub-vassal must rank below his superior. In a force, a recruiter of class 3 turns
        // class 4 into 2; the lower limit is the first class of the line.
        if (r.GetClass() <= cls) cls = std::max(r.GetClass() - 1, kLines[kind].first);
    }
    if (bIsOfficerId(person)) GetOfficerById(person).SetPost(POST_NONE);
    int old = p.GetFactionId();
    // The followers are looked up through their ties to the person in the old faction, so this
    // comes before SetFaction. Someone without a faction skips it.
    if (bIsValidFactionId(old)) LeaveWithFollowers(person, faction, standing, home, old, notify);
    p.SetFaction(faction);
    // Only a sub-vassal stores his recruiter as superior; the other standings store nobody.
    p.SetStanding(standing, standing == 2 ? recruiter : PERSON_NONE);
    p.SetHomePlace(home);
    p.ClearJob();
    p.SetClass(cls, 1, notify);
    // Own merit starts at the threshold of the new class, so anything earned beyond it is lost and
    // the next promotion has to be earned in the new service.
    p.SetOwnMerit(GetClassMeritThreshold(cls));
    SetPersonQualified(person, 0);
    if (recruiter == me) {
        p.AddIntimacy(20);
        int head = GetFactionById(GetProtagonistFactionId()).GetHeadId();
        // With a compatibility of 30 and a random part of 6, loyalty starts at 84 - 30 + 6 = 60. A
        // lower compatibility figure gives more loyalty, up to 100.
        p.SetLoyalty(std::min(84 - GetInnateCompatibility(person, head) + static_cast<int>(RandAlt(16)), 100));
    }
    // A protagonist in one of the lower classes must attend councils, so his countdown starts
    // afresh with the new service.
    if (person == me && p.IsClassInLowerFive()) GetWorld().CWorldHeader::nRestartCouncilCountdown();
}

// The class comes from the offer, which depends on the recruiter's rank, where
// HireWithDefaultClass goes by merit alone. The recruit moves to the recruiter's home.
void HireWithOfferedClass(int person, int standing, int recruiter) {
    if (!bIsPersonId(person) || !bIsPersonId(recruiter)) return;
    EnterService(GetServiceOfferClass(person, recruiter), person, standing, HomeOf(recruiter), recruiter, 1);
}
void HireWithDefaultClass(int person, int standing, int recruiter, int notify) {
    if (!bIsPersonId(person) || !bIsPersonId(recruiter)) return;
    EnterService(CLASS_BY_MERIT, person, standing, HomeOf(recruiter), recruiter, notify);
}
void HireAsVassal(int person, int recruiter, int notify, int skipStrain) {
    if (!bIsPersonId(person) || !bIsPersonId(recruiter)) return;
    // The strain comes first because it reads the person's old faction, which EnterService
    // replaces. Unlike the other two hiring functions, this one leaves him in his own home.
    if (!skipStrain) StrainRelationsOnHiring(recruiter, person, notify);
    EnterService(CLASS_BY_MERIT, person, 1, HomeOf(person), recruiter, notify);
}

// ---------------------------------------------------------------- release

int PickTownInOtherProvince(int person) {
    int home = HomeOf(person);
    int province = bIsValidPlaceId(home) ? GetPlaceById(home).GetProvince() : PROVINCE_ANY;
    std::vector<int> towns;
    for (int t = FIRST_TOWN; t < FIRST_TOWN + 62; ++t)
        if (GetTownById(t).GetProvince() != province) towns.push_back(t);
    return towns.empty() ? PLACE_NONE : towns[Rand(static_cast<uint16_t>(towns.size()))];
}

int FindTownOfCountry(int person) { return FirstTownOfCountry(CountryOfPlace(HomeOf(person))); }

namespace {
// Takes a person out of service: first those who depend on him, then his holdings and post, then
// his home, and last his own status fields. Someone who has not yet debuted is left untouched.
// depth limits how far the chain of sub-vassals is followed.
void ReleaseAt(int person, int toOwnCountry, int depth) {
    if (!bIsPersonId(person)) return;
    CEventPerson& p = GetPerson(person);
    if (!p.bHasDebuted()) return;
    RemovePersonFromArmies(person);
    // Faction and class are read here because both are wiped further down, while the faction is
    // still needed at the end for rehiring an event person.
    int faction = p.GetFactionId();
    int cls = p.GetClass();
    if (bIsForceFactionId(faction)) {
        // A lord, class 8, skips this block: his followers and castles stay as they are, since
        // there is no head above him to take them over.
        if (cls < 8) {
            int head = GetFactionById(faction).GetHeadId();
            for (int q = 0; q < OFFICER_COUNT; ++q) {
                CEventPerson& o = GetPerson(q);
                if (q == person || !o.bHasDebuted() || o.bIsDead() || o.GetStoredSuperior() != person ||
                    o.GetFactionId() != faction)
                    continue;
                // Retainers pass to the faction's head as direct vassals and move to his home.
                // Sub-vassals lose their service too and look for a town in their own country.
                if (o.GetVassalStatus() == 3) {
                    o.SetStanding(1, PERSON_NONE);
                    o.SetHomePlace(HomeOf(head));
                    o.ClearJob();
                } else if (o.GetVassalStatus() == 2 && depth < MAX_RELEASE_DEPTH) {
                    ReleaseAt(q, 1, depth + 1);
                }
            }
            // The castles he held go to the head, whatever country they lie in.
            if (bIsPersonId(head) && head != person) TransferHoldings(person, head, COUNTRY_NONE);
        }
        if (bIsOfficerId(person)) GetOfficerById(person).SetPost(POST_NONE);
        CProtagonist& state = GetProtagonistTable();
        for (int i = 0; i < 15; ++i)
            if (state.GetPersonListA(i) == person) {
                state.SetFactionSlot(i, FORCE_NONE);
                state.SetPersonListA(i, PERSON_NONE);
                int house = GetProtagonistMerchantHouse();
                if (bIsValidMerchantHouseIndex(house)) GetForceByIndex(faction).DropMerchantHouse(house);
            }
    } else if (bIsValidFactionId(faction) && !IsUpper(cls) && depth < MAX_RELEASE_DEPTH) {
        for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
            CEventPerson& o = GetPerson(q);
            if (q != person && o.bHasDebuted() && !o.bIsDead() && o.GetVassalStatus() == 2 &&
                o.GetStoredSuperior() == person && o.GetFactionId() == faction)
                ReleaseAt(q, 1, depth + 1);
        }
    }
    if (bIsValidFactionId(faction)) {
        // Half of his own merit is lost, rounded down: 601 becomes 300.
        p.SetOwnMerit(p.GetOwnMerit() / 2);
        // Both ways of choosing a town start from his present home, so the choice has to be made
        // before SetHomePlace overwrites it.
        int town = toOwnCountry ? FindTownOfCountry(person) : PickTownInOtherProvince(person);
        if (bIsTownId(town)) p.SetHomePlace(town);
    }
    // This catches a person who had no faction and so missed the block above; anyone who already
    // lives in a town stays there.
    if (!bIsTownId(p.GetHomePlaceId())) {
        int town = toOwnCountry ? FindTownOfCountry(person) : PickTownInOtherProvince(person);
        if (bIsTownId(town)) p.SetHomePlace(town);
    }
    p.SetFaction(FACTION_NONE);
    p.SetStanding(4, PERSON_NONE);
    p.SetClass(0, 1, 0);
    p.SetInArmy(0);
    p.ClearJob();
    SetPersonQualified(person, 0);
    p.SetLoyalty(0);
    if (person == GetProtagonistId()) {
        CProtagonist& state = GetProtagonistTable();
        state.SetRivalPerson(PERSON_NONE);
        state.SetStoryFlag(3, 0);
        state.SetStoryFlag(0, 0);
        state.SetStoryFlag(1, 0);
        // 255 lies outside 1..5, so the calendar no longer treats a council countdown as running.
        GetWorld().CWorldHeader::Record().councilCountdown = 255;
    }
    // This comes last, once his old service is fully wiped, so that EnterService treats him as
    // someone without a faction. The old faction is passed on so that he does not return to it.
    if (bIsEventPersonId(person)) RehireEventPerson(faction, person);
}
}  // namespace

void ReleasePersonFromService(int person, int toOwnCountry) { ReleaseAt(person, toOwnCountry, 0); }

// Finds a new faction for an event person who has just lost his own, preferably one like the old.
// The old faction and the protagonist's are never chosen. He stays unemployed if no candidate is
// left or the chosen faction has no valid head.
void RehireEventPerson(int oldFaction, int person) {
    if (!bIsEventPersonId(person)) return;
    int mine = GetProtagonistFactionId();
    uint32_t lists[3][FACTION_COUNT];
    int counts[3];
    const uint32_t kinds[3] = {1u << 22, 1u << 21, 1u << 20};
    for (int k = 0; k < 3; ++k) {
        uint32_t all[FACTION_COUNT];
        int n = QueryFactions(FACTION_NONE, all, kinds[k], nullptr);
        counts[k] = 0;
        // Filtering here, and not after the draw, means that every draw from a list that is not
        // empty gives a usable faction.
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(all[i]) != oldFaction && static_cast<int>(all[i]) != mine)
                lists[k][counts[k]++] = all[i];
    }
    auto pick = [&](int k) {
        return counts[k] ? static_cast<int>(lists[k][Rand(static_cast<uint16_t>(counts[k]))]) : FACTION_NONE;
    };
    int chosen = FACTION_NONE;
    switch (GetFactionKind(oldFaction)) {
    case FACTION_KIND_MERCHANT_HOUSE: chosen = pick(0); break;
    // Someone from a mountain band tries list 1 and falls back on list 2; the other two kinds have
    // one list each.
    case FACTION_KIND_MOUNTAIN_BAND: chosen = counts[1] ? pick(1) : pick(2); break;
    case FACTION_KIND_WATER_BAND: chosen = pick(2); break;
    default: break;
    }
    // Reached when the preferred lists are empty or he came from a force or from no faction. The
    // three lists are joined, shuffled and drawn from, so he may end up in a different kind of
    // faction.
    if (!bIsValidFactionId(chosen)) {
        std::vector<uint32_t> joined;
        for (int k = 0; k < 3; ++k) joined.insert(joined.end(), lists[k], lists[k] + counts[k]);
        for (int i = static_cast<int>(joined.size()); i >= 2; --i)
            std::swap(joined[i - 1], joined[Rand(static_cast<uint16_t>(i))]);
        if (!joined.empty()) chosen = static_cast<int>(joined[Rand(static_cast<uint16_t>(joined.size()))]);
    }
    if (!bIsValidFactionId(chosen)) return;
    int head = GetFactionById(chosen).GetHeadId();
    if (!bIsPersonId(head)) return;
    // He enters as a direct vassal at the head's home, without any message and without strain
    // between the factions.
    EnterService(GetServiceOfferClass(person, head), person, 1, HomeOf(head), head, 0);
}

// ---------------------------------------------------------- faction heads

void TakeOverSeat(int person) {
    if (!bIsPersonId(person)) return;
    CEventPerson& p = GetPerson(person);
    int home = p.GetHomePlaceId();
    int faction = p.GetFactionId();
    switch (p.GetFactionKind()) {
    case FACTION_KIND_FORCE: {
        if (!bIsCastleId(home)) return;
        int h = GetPlaceById(home).GetHolderId();
        if (h == person) return;
        GetPlaceById(home).SetHolderId(person);
        // Only a holder who also lives in this castle is demoted. One who holds it from elsewhere
        // loses this castle and nothing more.
        if (bIsOfficerId(h) && HomeOf(h) == home) {
            CEventPerson& old = GetPerson(h);
            old.SetClass(5, 1, 0);
            old.SetStanding(1, PERSON_NONE);
            old.ClearJob();
            // His other castles follow to the person as well, and his retainers below become
            // direct vassals, since a class 5 vassal keeps neither.
            TransferHoldings(h, person, COUNTRY_NONE);
            for (int q = 0; q < STATUS_PERSON_COUNT; ++q)
                if (GetPerson(q).GetStoredSuperior() == h && GetPerson(q).GetVassalStatus() == 3)
                    GetPerson(q).SetStanding(1, PERSON_NONE);
        }
        break;
    }
    case FACTION_KIND_MERCHANT_HOUSE: {
        if (!bIsTownId(home)) return;
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction));
        int b = house.nFindBranchOfTown(home);
        // An index of BRANCH_COUNT or more means that the house has no branch in this town.
        if (b >= BRANCH_COUNT) return;
        int old = house.GetBranchManager(b);
        if (old == person) return;
        // The branch is left without a manager here; InstallFactionHead makes the person manager
        // of the main branch afterwards.
        house.SetBranchManager(b, PERSON_NONE);
        if (bIsPersonId(old)) {
            GetPerson(old).SetClass(11, 1, 0);
            GetPerson(old).SetStanding(1, PERSON_NONE);
            GetPerson(old).ClearJob();
        }
        break;
    }
    case FACTION_KIND_MOUNTAIN_BAND:
    case FACTION_KIND_WATER_BAND: {
        bool mountain = p.GetFactionKind() == FACTION_KIND_MOUNTAIN_BAND;
        if (mountain ? !bIsMountainFortId(home) : !bIsSeaFortId(home)) return;
        int h = GetPlaceById(home).GetHolderId();
        if (h == person) return;
        GetPlaceById(home).SetHolderId(person);
        if (bIsPersonId(h) && HomeOf(h) == home) {
            GetPerson(h).SetClass(mountain ? 16 : 21, 1, 0);
            GetPerson(h).SetStanding(1, PERSON_NONE);
            GetPerson(h).ClearJob();
            // Mountain forts end where the sea forts begin, and the sea forts run to the end of
            // the place list, so these limits cover exactly the forts of the band's own kind.
            int first = mountain ? FIRST_MOUNTAIN_FORT : FIRST_SEA_FORT, end = mountain ? FIRST_SEA_FORT : PLACE_COUNT;
            for (int f = first; f < end; ++f)
                if (GetPlaceById(f).GetHolderId() == h) GetPlaceById(f).SetHolderId(person);
        }
        break;
    }
    default: break;
    }
}

namespace {
uint32_t IsClass5To7(CPerson& q) { return q.GetClass() >= 5 && q.GetClass() <= 7 ? 1 : 0; }

// The protagonist at the head of a house: in every force that trades with
// it an officer of class 5..7 becomes his contact; a force without one stops
// trading with the house.
void TakeUpHouseContacts(int house) {
    CProtagonist& state = GetProtagonistTable();
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CForce& force = GetForceByIndex(f);
        if (!force.IsActive() || !force.bTradesWithHouse(house)) continue;
        uint32_t ids[OFFICER_COUNT];
        int n = QueryOfficersByForce(ids, 0, IsClass5To7, f, PLACE_NONE);
        // The trade ends here because without an officer of these classes there is nobody to act
        // as contact.
        if (n == 0) {
            force.DropMerchantHouse(house);
            continue;
        }
        SortPersonIds(1, ids, n, 25, 0, nullptr, PERSON_NONE);
        const int contact = static_cast<int>(ids[0]);
        // The contact is stored at the index of the force's slot, which keeps the two parallel
        // lists in step. StrainRelationsOnHiring and ReleaseAt rely on that pairing.
        state.SetPersonListA(state.nFindOrAddFactionSlot(f), contact);
        GetPerson(contact).MeetProtagonist();
    }
}

// A child or sibling of the new head is marked as qualified unless he is a retainer; everyone else
// loses the mark. Loyalty is then set anew with regard to this head.
uint32_t AdoptOldHeadsFollowers(CPerson& q, int head) {
    int id = q.GetId();
    bool kin =
        bIsPersonOrTownspersonId(id) && (GetPersonTable().CoreRows()[id].firstParent == head || bAreSiblings(id, head));
    SetPersonQualified(id, kin && q.GetVassalStatus() != 3 ? 1 : 0);
    q.InitLoyalty(head);
    return 1;
}
}  // namespace

// Makes a person head of the faction he already serves. The old head's holdings move first, then
// the home is settled, then class, standing and the faction's own record, and last the followers
// are brought into line.
void InstallFactionHead(int person, int secondCallback, int keepHome) {
    (void)secondCallback;
    if (!bIsPersonId(person)) return;
    CEventPerson& p = GetPerson(person);
    int faction = p.GetFactionId();
    if (!bIsValidFactionId(faction)) return;
    CFaction& f = GetFactionById(faction);
    int old = f.GetHeadId();
    // TransferHoldings takes the kind of holding from the new holder's faction, so the person must
    // belong to the faction before this call.
    if (bIsPersonId(old) && old != person) TransferHoldings(old, person, COUNTRY_NONE);
    if (!keepHome) {
        // Without keepHome the new head moves to where the old one lives. With it he stays and
        // takes over the place he lives in.
        if (bIsPersonId(old)) p.SetHomePlace(HomeOf(old));
    } else {
        TakeOverSeat(person);
    }
    int oldSuperiorMark = person;
    switch (p.GetFactionKind()) {
    case FACTION_KIND_FORCE:
        p.SetClass(8, 1, 0);
        p.SetStanding(0, PERSON_NONE);
        GetForceByIndex(faction).SetLord(person);
        GetForceByIndex(faction).ChooseEmblem();
        break;
    case FACTION_KIND_MERCHANT_HOUSE:
        p.SetClass(13, 1, 0);
        p.SetStanding(0, PERSON_NONE);
        GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction)).SetMainBranchManager(person);
        if (person == GetProtagonistId()) TakeUpHouseContacts(FactionIdToMerchantHouseIndex(faction));
        break;
    case FACTION_KIND_WATER_BAND:
        p.SetClass(23, 1, 0);
        p.SetStanding(0, PERSON_NONE);
        GetWaterBandTable().GetBand(FactionIdToWaterBandIndex(faction)).SetHeadId(person);
        break;
    default:
        p.SetClass(18, 1, 0);
        p.SetStanding(0, PERSON_NONE);
        GetMountainBandTable().GetBand(FactionIdToMountainBandIndex(faction)).SetHeadId(person);
        break;
    }
    GetPersonTable().StatusRows()[person].status |= STATUS_MONTHLY_MARK;
    uint32_t ids[STATUS_PERSON_COUNT];
    // This pass has to come before the loop below makes retainers into vassals, because
    // AdoptOldHeadsFollowers refuses the qualified mark to standing 3.
    int n = QuerySubordinates(person, ids, 0, nullptr, PLACE_NONE, 7);
    for (int i = 0; i < n; ++i) {
        CEventPerson& q = GetPerson(static_cast<int>(ids[i]));
        AdoptOldHeadsFollowers(q, person);
    }
    // His own sub-vassals and retainers become vassals of the head.
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        CEventPerson& o = GetPerson(q);
        int s = o.GetVassalStatus();
        if (q == person || o.GetFactionId() != faction || (s != 2 && s != 3) ||
            o.GetStoredSuperior() != oldSuperiorMark)
            continue;
        o.SetStanding(1, PERSON_NONE);
        // The new head's home was settled at the top, so his former followers move straight to the
        // right place.
        o.SetHomePlace(p.GetHomePlaceId());
        o.ClearJob();
    }
    // A job of the protagonist's aimed at this faction names its new head.
    int me = GetProtagonistId();
    if (bIsPersonId(me)) {
        CPerson& m = GetPerson(me);
        int type = m.GetJobType();
        // The type is checked before its record is looked up, and only target kind 3 holds a
        // faction id that can be compared with this faction.
        if (type < JOB_SPECIAL && GetJobTypeTargetKind(GetJobTypeRecord(type)) == 3 && m.GetJobTarget() == faction)
            GetProtagonistTable().UpdateJobText();
    }
}

// -------------------------------------------------------------- promotion

int bIsPromotionDue(int person) {
    if (!bIsPersonId(person)) return 0;
    CEventPerson& p = GetPerson(person);
    int kind = p.GetFactionKind();
    if (kind > 3) return 0;
    int sub = p.GetVassalStatus() == 2 ? 1 : 0;
    int c = p.GetClass();
    if (c < kLines[kind].first || c >= kLines[kind].last - sub) return 0;
    if (p.GetOwnMerit() < GetClassMeritThreshold(c + 1)) return 0;
    if (sub) {
        int superior = p.GetStoredSuperior();
        if (bIsPersonId(superior) && GetPerson(superior).GetClass() <= c + 1) return 0;
    }
    return 1;
}

// Raises the person one class without looking at his merit, so the caller should ask
// bIsPromotionDue first. Steps such as 5 to 6 or 11 to 12 are refused. The protagonist's story
// flag 0 set here is cleared again when he leaves service.
void PromotePerson(int person) {
    if (!bIsPersonId(person)) return;
    CEventPerson& p = GetPerson(person);
    int next = p.GetClass() + 1;
    if (IsUpper(next)) return;
    p.SetClass(next, 1, 1);
    if (person == GetProtagonistId()) GetProtagonistTable().SetStoryFlag(0, 1);
}

// --------------------------------------------------------------- holdings

void TransferHoldings(int oldHolder, int newHolder, int country) {
    if (!bIsPersonId(oldHolder) || !bIsPersonId(newHolder)) return;
    auto inCountry = [&](int place) { return country == COUNTRY_NONE || CountryOfPlace(place) == country; };
    int faction = GetPerson(newHolder).GetFactionId();
    int first = 0, end = 0;
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE: first = 0, end = CASTLE_COUNT; break;
    case FACTION_KIND_MOUNTAIN_BAND: first = FIRST_MOUNTAIN_FORT, end = FIRST_SEA_FORT; break;
    case FACTION_KIND_WATER_BAND: first = FIRST_SEA_FORT, end = PLACE_COUNT; break;
    case FACTION_KIND_MERCHANT_HOUSE: {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction));
        for (int b = 0; b < BRANCH_COUNT; ++b)
            if (house.HasBranch(b) && house.GetBranchManager(b) == oldHolder && inCountry(house.GetBranchPlace(b)))
                house.SetBranchManager(b, newHolder);
        // The trade routes go with the branches, so the old manager does not remain as their
        // trader.
        MoveTradeRoutesToTrader(oldHolder, newHolder);
        return;
    }
    default: return;
    }
    for (int place = first; place < end; ++place)
        if (GetPlaceById(place).GetHolderId() == oldHolder && inCountry(place))
            GetPlaceById(place).SetHolderId(newHolder);
}

// Moves the owner force's officers who live in one castle to another, along with its holder. If
// the owner index is out of range, nobody moves.
void MoveCastleResidents(int from, int to) {
    if (!bIsCastleId(from) || !bIsCastleId(to)) return;
    int force = GetCastleById(from).GetOwnerForceIndex();
    // The holder is read before anyone moves and is then made holder of the new castle too.
    int h = GetCastleById(from).GetHolderId();
    for (int q = 0; q < OFFICER_COUNT; ++q)
        if (GetPerson(q).GetForceIndex() == force && bIsForceIdInRange(force) && HomeOf(q) == from)
            GetPerson(q).SetHomePlace(to);
    if (!bIsPersonId(h)) return;
    GetCastleById(to).SetHolderId(h);
    // A holder of class 6 gives the old castle back to the force's head; a holder of any other
    // class keeps both.
    if (GetPerson(h).GetClass() == 6 && bIsForceIdInRange(force))
        GetCastleById(from).SetHolderId(GetForceByIndex(force).GetHeadId());
}

// Takes a person out of whichever active army he is in and returns 1 if he was found. His army
// flag is cleared even when no army lists him, so a stale flag does not survive.
int RemovePersonFromArmies(int person) {
    for (int a = 0; a < ARMY_COUNT; ++a) {
        CArmy& army = GetArmyByIndex(a);
        if (!army.IsActive()) continue;
        for (int slot = 0; slot < 5; ++slot) {
            if (army.GetOfficer(slot) != person) continue;
            // Slot 0 leads the army, so without him the whole army is disbanded; any other slot is
            // simply emptied.
            if (slot == 0) army.Disband();
            else army.Record().troops.officers[slot] = PERSON_NONE;
            if (bIsPersonId(person)) GetPerson(person).SetInArmy(0);
            return 1;
        }
    }
    if (bIsPersonId(person)) GetPerson(person).SetInArmy(0);
    return 0;
}

// Brings followers into line after their superior has changed faction. Call it once the superior's
// new faction and home are set, because sub-vassals copy both from him. The other followers stay
// in their own faction as direct vassals at its seat.
void FollowersFollow(int person) {
    if (!bIsPersonId(person)) return;
    CEventPerson& p = GetPerson(person);
    int faction = p.GetFactionId();
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        CEventPerson& o = GetPerson(q);
        if (q == person || !o.bHasDebuted() || o.bIsDead() || o.GetStoredSuperior() != person) continue;
        if (o.GetVassalStatus() == 2) {
            o.SetFaction(faction);
            o.SetHomePlace(p.GetHomePlaceId());
            o.ClearJob();
        } else if (bIsValidFactionId(o.GetFactionId())) {
            o.SetHomePlace(GetFactionById(o.GetFactionId()).GetHomePlaceId());
            o.SetStanding(1, PERSON_NONE);
            o.ClearJob();
        }
    }
}

// ---------------------------------------------------------------- stipends

int nSumPaidStipends(int person, int* count, uint32_t* ids) {
    // Cleared before the early returns, so the caller reads 0 and not an old value when nobody is
    // paid.
    if (count) *count = 0;
    if (!bIsPersonId(person)) return 0;
    CEventPerson& p = GetPerson(person);
    int standing = p.GetVassalStatus();
    int faction = p.GetFactionId();
    if ((standing != 0 && standing != 1) || !bIsValidFactionId(faction)) return 0;
    int sum = 0, n = 0;
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        if (q == person) continue;
        CEventPerson& o = GetPerson(q);
        if (o.GetFactionId() != faction || !o.bHasDebuted() || o.bIsDead() || IsUpper(o.GetClass())) continue;
        int s = o.GetVassalStatus();
        bool paid = standing == 0 ? ((s == 1 && o.GetHomePlaceId() == p.GetHomePlaceId()) || s == 3)
                                  : (s == 2 && o.GetStoredSuperior() == person);
        if (!paid) continue;
        sum += o.nGetStipend();
        if (ids) ids[n] = static_cast<uint32_t>(q);
        ++n;
    }
    if (count) *count = n;
    return sum;
}

int GetNetStipend(int person) {
    if (!bIsOfficerId(person)) return 0;
    // The result does not go below zero: a stipend of 100 with 120 paid out gives 0.
    return std::max(GetPerson(person).nGetStipend() - nSumPaidStipends(person), 0);
}

// ------------------------------------------------------- rising, defecting

namespace {
// Farming first, then population; 0 for a castle that is not a lord's
// other castle.
uint32_t ScoreLordCastle(CPlace& place) {
    CCastle& castle = GetCastleById(place.GetPlaceId());
    int holder = castle.GetHolderId();
    if (!bIsPersonId(holder) || GetPerson(holder).GetClass() != 8 || castle.bIsLordsSeat()) return 0;
    // Farming takes the bits above the lowest eight, so it outweighs a population below 256.
    // Farming 3 with population 50 scores 768 + 50 + 1 = 819. The added 1 keeps a suitable castle
    // with both values at 0 apart from a rejected one.
    return ((static_cast<uint32_t>(castle.GetFarming()) << 8) | static_cast<uint32_t>(castle.GetPopulation())) + 1;
}
// The query's scoring function receives only the place, so the castle to leave out is passed
// through this variable. It is set just before the query and reset right after, and must not be
// shared by nested calls.
int g_castleExcepted = PLACE_NONE;
uint32_t ScoreLordCastleExcept(CPlace& place) {
    return place.GetPlaceId() == g_castleExcepted ? 0 : ScoreLordCastle(place);
}
}  // namespace

int PickLordCastleExcept(int force, int castle) {
    if (!bIsForceIdInRange(force)) return PLACE_NONE;
    g_castleExcepted = castle;
    int n = QueryCastles(nullptr, 0, ScoreLordCastleExcept, force, COUNTRY_NONE, PROVINCE_ANY);
    g_castleExcepted = PLACE_NONE;
    return n > 0 ? GetPlaceQueryBest() : PLACE_NONE;
}

// Moves the old force's discontented officers over to a rebel and returns the one of highest
// class, or PERSON_NONE. The rebel must already head his new force, since the faction and seat
// they join are read from him. Mode 2 lets nobody defect.
int DefectToRebel(int rebel, int force, int mode) {
    if (mode == 2 || !bIsOfficerId(rebel) || !bIsForceIdInRange(force)) return PERSON_NONE;
    int lord = GetForceByIndex(force).GetHeadId();
    int faction = GetPerson(rebel).GetFactionId();
    int seat = bIsValidFactionId(faction) ? GetFactionById(faction).GetHomePlaceId() : PLACE_NONE;
    int best = PERSON_NONE, bestClass = -1;
    for (int q = 0; q < OFFICER_COUNT; ++q) {
        COfficer& o = GetOfficerById(q);
        if (q == rebel || q == GetProtagonistId() || !o.bExists() || o.GetForceIndex() != force) continue;
        int standing = o.GetVassalStatus(), cls = o.GetClass();
        // Lords never defect, sub-vassals come along only with their superior, and a retainer
        // comes only if he serves the rebel himself.
        if (cls == 8 || standing == 2 || (standing == 3 && o.GetStoredSuperior() != rebel)) continue;
        // With compatibility 40 to the lord, 20 to the rebel and loyalty 70, the pull is 20 * 2 +
        // 100 - 70 = 70 and he goes over. At loyalty 80 it is exactly 60 and he stays.
        int pull = (GetCompatibility(q, lord) - GetCompatibility(q, rebel)) * 2 + 100 - o.GetLoyalty();
        if (pull <= 60) continue;
        o.SetFaction(faction);
        // Officers below class 6 move to the rebel's seat; those of higher class keep their home.
        if (cls < 6) o.SetHomePlace(seat);
        if (standing == 3) o.SetStanding(1, PERSON_NONE);
        else if (standing < 2) FollowersFollow(q);
        // Only a strictly higher class replaces the best so far, so among equals the one with the
        // lowest id is returned.
        if (cls > bestClass) bestClass = cls, best = q;
    }
    return best;
}

// Sets an officer up as head of a free force and lets others join him. It returns 0, with nothing
// changed, when he is no officer or no force is free.
int RiseAgainstLord(int person, int mode, int* defector, int keep) {
    if (!bIsOfficerId(person)) return 0;
    int freeForce = GetForceTable().FindFreeForce(person != GetProtagonistId());
    if (!bIsForceIdInRange(freeForce)) return 0;
    COfficer& p = GetOfficerById(person);
    // Force, class and home are read first because InstallHead puts him into the new force, while
    // the steps below need the old values.
    int old = p.GetForceIndex();
    int oldClass = p.GetClass();
    int home = p.GetHomePlaceId();
    GetForceByIndex(freeForce).InstallHead(person, 0, mode == 0, keep);
    // If he served no force before, there is nobody to win over. defector is not written in that
    // case, so the caller should give it a value beforehand.
    if (!bIsForceIdInRange(old)) return 1;
    if (mode == 0 && oldClass == 6 && bIsCastleId(home)) {
        // The castles of his country that the old lord holds from afar go with him.
        int oldLord = GetForceByIndex(old).GetHeadId();
        int country = GetCastleById(home).GetCountryId();
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            CCastle& castle = GetCastleById(c);
            if (castle.GetCountryId() != country || castle.GetHolderId() != oldLord) continue;
            if (bIsPersonId(oldLord) && GetPerson(oldLord).GetHomePlaceId() == c) continue;
            castle.SetHolderId(person);
        }
    }
    // This runs after InstallHead, because DefectToRebel takes the new faction from the rebel
    // himself.
    int best = DefectToRebel(person, old, mode);
    if (defector) *defector = best;
    return 1;
}
