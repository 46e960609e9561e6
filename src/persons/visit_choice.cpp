/*
 * Finds who can be visited at a place and lets the player pick one of them. Residences and the
 * townsfolk quarter gather ids by query and go through a person list whose state is kept per list
 * between visits; merchant houses and martial halls use a popup of names, or go straight to the
 * person when there is only one candidate. On all these paths an absent person is turned down
 * unless the protagonist's valuable-hunting job targets him. A pending shell request ends the
 * choosing loops with nobody chosen.
 */
#include "persons/visit_choice.h"

#include "engine/big5.h"
#include "facilities/place_services.h"
#include "info/person_list.h"
#include "persons/goods_prices.h"
#include "persons/interaction_services.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSceneFacility = 3;

// Made on first use: a list's state names the protagonist, who is known
// only once the shell is up.
CPersonListParams& Params(int list) {
    static CPersonListParams params[4];
    return params[list];
}
// Set when the last choice from that list was broken off; read when the protagonist comes back
// from the same facility, to decide whether the greeting is spoken again.
int g_cancelled[4] = {};

CPerson& Person(int id) { return GetAnyPersonById(id); }
CPerson& Pr() { return Person(Me()); }

// His job of obtaining a valuable (type 37 or 66) under way (status 1 or 2)
// leads to the person; a reported one, its type kept with status 0, does not.
int bJobLeadsTo(int person) { return (Pr().HasJob(37) || Pr().HasJob(66)) && Pr().GetJobTarget() == person ? 1 : 0; }

int bCameFromFacility(int facility) {
    return g_Navigator.previousKind == kSceneFacility &&
                   g_Navigator.previousDestination == static_cast<uint32_t>(facility)
               ? 1
               : 0;
}

// What differs between the three sorts of stronghold: the facility that marks a return, the person
// who answers when nobody is in, the slot of the kept list state, and the messages.
struct ResidenceKind {
    int facility, keeper, list;
    MessageId greeting, empty, away;
};

// Offers the list until someone who can be visited is picked. Callers must pass a list index of 0
// to 3, since it indexes the kept state unchecked.
int ChooseFromList(uint32_t* ids, int n, int list, int facility, MessageId greeting, MessageId away, int maxId) {
    // Coming back from the facility keeps the list's state as it was left; any other entry resets
    // it and always greets.
    if (bCameFromFacility(facility)) {
        if (g_cancelled[list]) ISay(greeting, Me());
    } else {
        Params(list) = CPersonListParams(6, 6, 1, 1, PERSON_NONE);
        ISay(greeting, Me());
    }
    InteractionTalk().Close();
    g_cancelled[list] = 0;
    while (g_Shell.nGetRequestCode() == REQUEST_NONE) {
        const int p = InteractionTalk().ChoosePerson(ids, n, &Params(list));
        // The upper limit also catches PERSON_NONE, which lies above every limit passed in, so a
        // cancelled choice is never looked up as a person.
        if (p < 0 || p > maxId) {
            g_cancelled[list] = 1;
            return PERSON_NONE;
        }
        if (bJobLeadsTo(p) || !Person(p).IsAbsent()) return p;
        // The check speaks its own refusal when it answers 1, so the away message is given only
        // when it stayed silent. Either way the list is offered again.
        if (!bBlockFacilityEntryByOwnJob(p)) {
            ISay(away, p);
            InteractionTalk().Close();
        }
    }
    return PERSON_NONE;
}

uint32_t LowerFiveScore(CPerson& p) { return IsClassInLowerFiveFilter(p.GetId()) ? 1u : 0u; }
uint32_t TownsfolkScore(CPerson& p) { return IsTownsfolkClass(p.GetId()) ? 1u : 0u; }

// One person visited directly: the job's target even when away; else an
// absent one is told and nobody is visited.
int VisitDirectly(int person) {
    if (bJobLeadsTo(person)) return person;
    if (Person(person).IsAbsent()) {
        ISay(15464, person);
        InteractionTalk().Close();
        return PERSON_NONE;
    }
    return person;
}

// A popup of names whose persons are offered until one present is chosen.
int ChooseFromMenu(const std::vector<std::string>& labels, const std::vector<int>& persons, int maxId) {
    std::vector<const char*> texts;
    texts.reserve(labels.size());
    // The menu gets pointers into the label strings, so the labels must stay alive and unchanged
    // while it runs.
    for (const std::string& l : labels) texts.push_back(l.c_str());
    while (g_Shell.nGetRequestCode() == REQUEST_NONE) {
        MenuDesc menu;
        InitMenuDesc(&menu, texts.data(), static_cast<uint32_t>(texts.size()), 0x5B, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, 13);
        const int chosen = InteractionTalk().AskMenu(&menu, Me(), 15408, Me());
        if (chosen < 0 || chosen >= static_cast<int>(persons.size())) return PERSON_NONE;
        const int p = persons[static_cast<size_t>(chosen)];
        if (p < 0 || p > maxId) return PERSON_NONE;
        if (bJobLeadsTo(p) || !Person(p).IsAbsent()) return p;
        ISay(15464, p);
    }
    ISay(15409, Me());
    return PERSON_NONE;
}

}  // namespace

// An index outside 0 to 3 falls back to slot 0, the castle list.
CPersonListParams& VisitListParams(int list) { return Params(list >= 0 && list < 4 ? list : 0); }
int& VisitListCancelled(int list) { return g_cancelled[list >= 0 && list < 4 ? list : 0]; }

int IsClassInLowerFiveFilter(int person) {
    return bIsAnyPersonId(person) && Person(person).IsClassInLowerFive() ? 1 : 0;
}

// Lists the persons of the holding faction at the stronghold who pass the lower-five class filter.
// If there are none, the stronghold's keeper answers instead.
int ChooseResident(int place) {
    if (!bIsValidPlaceId(place)) return PERSON_NONE;
    static constexpr ResidenceKind kCastle = {1, 1060, 0, 15408, 15463, 15464};
    static constexpr ResidenceKind kSeaFort = {30, 1098, 1, 15527, 15580, 15581};
    static constexpr ResidenceKind kMountainFort = {25, 1073, 2, 15408, 15463, 15464};
    CPlace& pl = GetPlaceById(place);
    // A place that is neither a sea fort nor a mountain fort is handled as a castle.
    const ResidenceKind& k = bIsSeaFortId(place) ? kSeaFort : bIsMountainFortId(place) ? kMountainFort : kCastle;
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = QueryPersons(ids, 0, LowerFiveScore, pl.GetOwnerFactionId(), place);
    if (n == 0) {
        // The holder must be set as the message argument before the keeper speaks.
        g_MessageText.SetPersonArg(static_cast<uint32_t>(pl.GetHolderId()), 2);
        Says(k.keeper, k.empty);
        InteractionTalk().Close();
        return PERSON_NONE;
    }
    return ChooseFromList(ids, n, k.list, k.facility, k.greeting, k.away, 999);
}

int ChooseTownsperson(int place) {
    if (!bIsValidPlaceId(place)) return PERSON_NONE;
    // Two spare entries: the disciple loop stops at STATUS_PERSON_COUNT, and 1018 and 1046 may
    // still be appended after it.
    uint32_t ids[STATUS_PERSON_COUNT + 2];
    int n = QueryPersons(ids, 0, TownsfolkScore, FACTION_NONE, place);
    CPerson& me = Pr();
    // In his home town the protagonist also finds his own disciples of class 33 who live there.
    if (place == me.GetHomePlaceId()) {
        for (int p = 0; p < STATUS_PERSON_COUNT && n < STATUS_PERSON_COUNT; ++p) {
            CPerson& d = Person(p);
            if (p == Me() || !d.bExists() || d.GetHomePlaceId() != place || d.GetClass() != 33) continue;
            if (IsProtagonistsDisciple(d)) ids[n++] = static_cast<uint32_t>(p);
        }
    }
    if (Person(1018).bExists() && Person(1018).GetHomePlaceId() == place) ids[n++] = 1018;
    // The cast to COfficer holds only when he has an officer record; without one the spouse is
    // PERSON_NONE and 1046 stays eligible.
    const int spouse = me.HasOfficerRecord() ? static_cast<COfficer&>(me).GetSpouseId() : PERSON_NONE;
    if (Person(1046).bExists() && Person(1046).GetHomePlaceId() == place && spouse != 1046) ids[n++] = 1046;
    if (n == 0) {
        ISay(15409, Me());
        // Finding the quarter empty moves a job of type 14 from status 1 to 2.
        if (me.GetJobStatus() == 1 && me.GetJobType() == 14) me.SetJobStatus(2);
        InteractionTalk().Close();
        return PERSON_NONE;
    }
    return ChooseFromList(ids, n, 3, 7, 15408, 15464, 1099);
}

// His own house is represented by its branch manager in this town, any other house by its head,
// and only in the town of its main branch.
int ChooseMerchantHouse(int place) {
    if (!bIsTownId(place)) return PERSON_NONE;
    std::vector<std::string> labels;
    std::vector<int> persons;
    const int mine = Pr().GetFactionId();
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(h);
        if (!house.IsInUse()) continue;
        int person = PERSON_NONE;
        if (MerchantHouseIndexToFactionId(h) == mine) {
            if (!house.HasBranchAt(place)) continue;
            person = house.GetBranchManagerAt(place);
            if (person == 1094) continue;
            // He cannot visit himself, so where he manages the branch 1094 stands in for him.
            if (person == Me()) person = 1094;
        } else {
            if (house.GetMainBranchPlace() != place) continue;
            person = house.GetHeadId();
        }
        labels.push_back(house.GetNameText());
        persons.push_back(person);
    }
    if (persons.empty()) {
        ISay(15409, Me());
        InteractionTalk().Close();
        return PERSON_NONE;
    }
    if (persons.size() == 1) {
        const int p = persons.front();
        if (p < 0 || p > 1099) return PERSON_NONE;
        return VisitDirectly(p);
    }
    return ChooseFromMenu(labels, persons, 1099);
}

// The result is either a fixed string or the caller's buffer, so the buffer must outlive every use
// of the label.
const char* MartialHallLabel(int owner, char* buffer, int size) {
    if (owner == 1071) return Big5C("劍術武館");
    if (owner == 1099) return Big5C("槍術武館");
    if (bIsOfficerId(owner)) {
        const int sect = Person(owner).GetSchool();
        if (bIsValidSectIndex(sect)) {
            std::snprintf(buffer, static_cast<size_t>(size), Big5C("%s流武館"),
                          GetMartialSectTable().GetSect(sect).GetName().c_str());
            return buffer;
        }
    }
    std::snprintf(buffer, static_cast<size_t>(size), Big5C("%s武館"), Person(owner).GetFullName().c_str());
    return buffer;
}

// The first owner must be a valid id, or no hall is offered. Ids from 1060 up give way to a lower
// id: owners 1071 and 40 lead straight to 40, as do 40 and 1099. Only two owners below 1060, such
// as 40 and 41, bring up the menu.
int ChooseMartialHall(int place) {
    if (!bIsTownId(place)) return PERSON_NONE;
    CTown& town = GetTownById(place);
    const int first = town.GetDojoOwner();
    const int second = town.GetDojo2Owner();
    if (first < 0 || first > 1099) {
        ISay(15409, Me());
        InteractionTalk().Close();
        return PERSON_NONE;
    }
    const int secondIsPerson = second >= 0 && second < 1060;
    if (!bIsAnyPersonId(second) || (first < 1060 && !secondIsPerson)) return VisitDirectly(first);
    if (first >= 1060) return VisitDirectly(second);
    if (!bCameFromFacility(19)) Params(3) = CPersonListParams(6, 6, 1, 1, PERSON_NONE);
    char a[64], b[64];
    const std::vector<std::string> labels = {MartialHallLabel(first, a, sizeof a),
                                             MartialHallLabel(second, b, sizeof b)};
    return ChooseFromMenu(labels, {first, second}, 1099);
}

// Speaks the refusal itself and answers 1, so callers need no message of their own. It applies
// only when the protagonist has his own faction and the owner belongs to it; job 131 turns him
// away from 1046 alone.
int bBlockFacilityEntryByOwnJob(int owner) {
    const CProtagonist& state = GetProtagonistTable();
    if (!state.HasOwnFaction() || !bIsAnyPersonId(owner)) return 0;
    if (Person(owner).GetFactionId() != state.GetOwnFactionId()) return 0;
    switch (Pr().GetJobType()) {
    case 119: ISay(5072, owner); return 1;
    case 120: ISay(5142, owner); return 1;
    case 135:
    case 137: ISay(5135, owner); return 1;
    case 131:
        if (owner != 1046) return 0;
        ISay(5126, owner);
        return 1;
    default: return 0;
    }
}
