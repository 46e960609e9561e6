// The personnel submenu of the command room ("人事"): which of its twelve
// entries are shown, and promoting the subordinates whose merit has reached
// the next class ("晉昇").
#include "council/command/command_room.h"
#include "council/command/court_posts.h"

#include "info/person_list.h"
#include "persons/interaction_talk.h"
#include "ui/message_text.h"
#include "world/careers.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"

#include <vector>

namespace {

// Sets the flags for the twelve personnel entries and runs the dialogue that promotes subordinates
// who are due. Both start from the protagonist's class, faction and place, and draw on counting
// queries over subordinates and places. The promotion keeps its own list of ids and shortens it
// after each round, so one visit can promote several groups.
uint32_t HeldByResidentSubordinate(CPlace& place) {
    return static_cast<uint32_t>(IsPlaceHeldByResidentSubordinate(place));
}

// Whether a holder who could take retainers exists for the faction kind.
bool HasHolderForRetainers(int kind, int faction, CMerchantHouse* house) {
    // A force is searched under the lord's force, a band under the faction passed in. A merchant
    // house counts its managed branches instead, and a null house gives false.
    switch (kind) {
    case FACTION_KIND_FORCE:
        return QueryCastles(nullptr, 0, HeldByResidentSubordinate, GetProtagonistLordForce(), COUNTRY_NONE,
                            PROVINCE_ANY) > 0;
    case FACTION_KIND_MERCHANT_HOUSE: return house && house->nCountManagedBranches() >= 2;
    case FACTION_KIND_MOUNTAIN_BAND:
        return QueryMountainForts(nullptr, 0, HeldByResidentSubordinate, faction, COUNTRY_NONE, PROVINCE_ANY) > 0;
    default: return QuerySeaForts(nullptr, 0, HeldByResidentSubordinate, faction, COUNTRY_NONE, PROVINCE_ANY) > 0;
    }
}

}  // namespace

void CCommandRoomScene::UpdatePersonnelAvailability(uint32_t e[kPersonnelEntries]) {
    // The code below mostly sets flags only where a condition holds, so all must start at 0.
    for (int i = 0; i < kPersonnelEntries; ++i) e[i] = 0;
    CPerson& me = GetProtagonist();
    const int my = GetProtagonistId();
    const int cls = me.GetClass();
    const bool top = IsTopClass(cls);
    const int faction = me.GetFactionId();
    const int kind = GetFactionKind(faction);
    const int here = QuerySubordinates(my, nullptr, 0, nullptr, m_placeId, 7);

    // Below the top class, a subordinate here is not enough: the second query must find one too.
    // Entries 1 and 2 exclude each other, so one of them accompanies entry 0.
    if (here > 0 && (top || QuerySubordinates(my, nullptr, 0, nullptr, PLACE_NONE, 2) > 0)) {
        e[0] = 1;
        e[1] = kind == FACTION_KIND_MERCHANT_HOUSE;
        e[2] = kind != FACTION_KIND_MERCHANT_HOUSE;
    }
    if (top) {
        const bool twoPlaces = QueryPlaces(nullptr, 0, nullptr, faction, COUNTRY_NONE, PROVINCE_ANY) >= 2;
        // At most one of entries 3 to 6 is set. A merchant house is judged by its branches, not by
        // twoPlaces, and without a house its entry stays 0.
        switch (kind) {
        case FACTION_KIND_FORCE: e[3] = twoPlaces; break;
        case FACTION_KIND_MERCHANT_HOUSE: e[4] = m_house && m_house->nCountBranches() >= 2; break;
        case FACTION_KIND_MOUNTAIN_BAND: e[5] = twoPlaces; break;
        default: e[6] = twoPlaces; break;
        }
        if (HasHolderForRetainers(kind, faction, m_house) &&
            (QuerySubordinates(my, nullptr, 0xA100, nullptr, m_placeId, 7) > 0 ||
             nListAttachedRetainers(nullptr) > 0)) {
            const int entry = kind == FACTION_KIND_FORCE ? 7 : kind == FACTION_KIND_MERCHANT_HOUSE ? 9 : 8;
            e[entry] = 1;
        }
        e[10] = kind == FACTION_KIND_FORCE && here > 0 && QueryPostsOfPerson(my, nullptr, 0x80000000u, nullptr) > 0 &&
                QuerySubordinates(my, nullptr, 0, IsPostCandidate, PLACE_NONE, 7) > 0;
    }
    // Stands outside the top-class block because it has its own test: class 7 exactly and at least
    // three places.
    e[11] = cls == 7 && QueryPlacesOfLord(my, nullptr, 0x2000000, nullptr, COUNTRY_NONE, PROVINCE_ANY) >= 3;
}

void CCommandRoomScene::PromoteRetainers() {
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = QuerySubordinates(GetProtagonistId(), ids, 0x8001, nullptr, m_placeId, 7);
    int kept = 0;
    // Filters in place: kept never runs ahead of i, so no unread id is overwritten. If only the
    // second and third of three are due, they move to slots 0 and 1 and n becomes 2.
    for (int i = 0; i < n; ++i)
        if (bIsPromotionDue(static_cast<int>(ids[i]))) ids[kept++] = ids[i];
    n = kept;
    while (bIsActive()) {
        if (n == 0) {
            Says(m_advisor, 15072);
            return;
        }
        Says(m_advisor, 15073);
        InteractionTalk().Close();
        CPersonListParams params(12, 0, 1, 0, PERSON_NONE);
        std::vector<uint32_t> shown(ids, ids + n);
        std::vector<uint32_t> marks(static_cast<size_t>(n), PERSON_NONE);
        const int k = InteractionTalk().ChoosePersonsWithColumns(shown.data(), n, marks.data(),
                                                                 static_cast<uint32_t>(n), &params);
        // Nothing was marked: yes to the question ends the command, no shows the list again.
        if (k <= 0) {
            if (Asks(m_advisor, 15076)) return;
            continue;
        }
        if (k == 1) {
            const int p = static_cast<int>(marks[0]);
            if (!bIsPersonId(p)) return;
            g_MessageText.SetPersonArg(marks[0], 2);
            if (!Asks(m_advisor, 15074)) continue;
            Says(m_advisor, 15075);
        } else {
            // With several marked, one question covers the group, and the message afterwards names
            // only the first.
            if (!Asks(m_advisor, 7434)) continue;
            g_MessageText.SetPersonArg(marks[0], 2);
            Says(m_advisor, 7435);
        }
        // The second bound keeps the index inside marks. Removing each promoted id keeps that
        // person out of the next round's list.
        for (int i = 0; i < k && i < static_cast<int>(marks.size()); ++i) {
            if (!bIsPersonId(static_cast<int>(marks[static_cast<size_t>(i)]))) continue;
            PromotePerson(static_cast<int>(marks[static_cast<size_t>(i)]));
            RemoveIdFromList(marks[static_cast<size_t>(i)], ids, n);
        }
    }
}
