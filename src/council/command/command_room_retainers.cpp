// Attaching subordinates to the holders of places as retainers and calling
// them back ("寄騎", "輔佐人", "幫忙").
#include "council/command/command_room.h"
#include "council/command/court_posts.h"

#include "engine/big5.h"
#include "info/person_list.h"
#include "persons/interaction_talk.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

namespace {

// Moves the protagonist's subordinates out to the holders of castles, forts or towns as retainers,
// and brings them back to the room's place. DispatchOrRecall lists both groups each round and
// offers the two directions in a menu. A dispatch goes through DispatchRetainer, which picks the
// place, to AttachRetainers, which picks the persons until the holder is full or no one is left.
// The same capacity tests filter the places beforehand and are asked again after each attachment.
// Which places and which holder apply depends on the kind of the protagonist's faction.
constexpr uint32_t kMenuFlags = 0x59;
// A branch manager with three retainers may take a fourth; with four he is full.
constexpr int kRetainerLimit = 4;
// Highest place id accepted from the map chooser; anything outside 0 to 273 ends the dispatch.
constexpr int kLastTarget = 273;


// A null buffer is passed because only the number matters.
int CountAttached(int holder) { return QuerySubordinates(holder, nullptr, 0, nullptr, PLACE_NONE, 4); }

// A fort takes one more while its holder, a resident subordinate of the
// protagonist below the top set, has at most three retainers.
int CanFortHolderTakeRetainer(CPlace& fort) {
    if (!IsPlaceHeldByResidentSubordinate(fort)) return 0;
    return CountAttached(fort.GetHolderId()) <= 3 ? 1 : 0;
}

// These wrappers turn the int tests into functions returning uint32_t, so that they can be handed
// to the place queries as filters.
uint32_t CastleTakes(CPlace& place) { return static_cast<uint32_t>(CanPlaceHolderTakeAttached(place)); }
uint32_t FortTakes(CPlace& place) { return static_cast<uint32_t>(CanPlaceHolderTakeAttached4(place)); }
uint32_t TownTakes(CPlace& place) { return static_cast<uint32_t>(CanBranchManagerTakeRetainer(place)); }

// The places a dispatch may go to, by the kind of the protagonist's faction.
int ListDispatchPlaces(std::span<uint32_t> out) {
    const int faction = GetProtagonist().GetFactionId();
    // A force looks among the castles of the protagonist's lord's force, a band among the forts of
    // its own faction. The town query gets no faction, since TownTakes already ties a town to the
    // protagonist's house through its branch manager. Other kinds get 0, which DispatchRetainer
    // reports as having no place to go.
    switch (GetFactionKind(faction)) {
    case FACTION_KIND_FORCE:
        return QueryCastles(out, 0, CastleTakes, GetProtagonistLordForce(), COUNTRY_NONE, PROVINCE_ANY);
    case FACTION_KIND_MERCHANT_HOUSE:
        return QueryTowns(out, 0, TownTakes, FACTION_NONE, COUNTRY_NONE, PROVINCE_ANY, REGION_NONE);
    case FACTION_KIND_MOUNTAIN_BAND: return QueryMountainForts(out, 0, FortTakes, faction, COUNTRY_NONE, PROVINCE_ANY);
    case FACTION_KIND_WATER_BAND: return QuerySeaForts(out, 0, FortTakes, faction, COUNTRY_NONE, PROVINCE_ANY);
    default: return 0;
    }
}

// The house's branch manager at the town, or 1101.
int BranchManagerAt(int town) {
    const int house = GetProtagonist().GetMerchantHouseIndex();
    // A protagonist outside the merchant houses has no table row to read, so the index is tested
    // before GetHouse.
    if (!bIsValidMerchantHouseIndex(house)) return PERSON_NONE;
    return GetMerchantHouseTable().GetHouse(house).GetBranchManagerAt(town);
}

}  // namespace

// Filter for the subordinates that may be sent away: someone with subordinates of his own stays
// off the list, and so does anyone for whom bIsQualified holds. The second parameter is there for
// the filter's signature and is not read.
uint32_t HasNoSubordinates(CPerson& person, int) {
    if (person.bIsQualified()) return 0;
    return QuerySubordinates(person.GetId(), nullptr, 0, nullptr, PLACE_NONE, 7) == 0 ? 1 : 0;
}

// Returns 1 while the town's branch manager can take one more. A town without a manager, or one
// the protagonist manages himself, gives 0.
int CanBranchManagerTakeRetainer(CPlace& town) {
    const int manager = BranchManagerAt(town.GetPlaceId());
    if (!bIsPersonId(manager) || manager == GetProtagonistId()) return 0;
    return CountAttached(manager) < kRetainerLimit ? 1 : 0;
}

// Collects everyone of the protagonist's faction with vassal status 3, whoever the holder is,
// leaving out those in an army. It gives 0 unless the protagonist is of top class. With a null out
// it only counts.
int nListAttachedRetainers(uint32_t* out) {
    CPerson& me = GetProtagonist();
    if (!IsTopClass(me.GetClass())) return 0;
    const int faction = me.GetFactionId();
    int n = 0;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (!p.bExists() || p.GetFactionId() != faction || p.bIsInArmy() || p.GetVassalStatus() != 3) continue;
        if (out) out[n] = static_cast<uint32_t>(id);
        ++n;
    }
    return n;
}

// Runs the menu until the player leaves it, the scene ends, or there is nobody to send or call
// back. In the last case it returns without a message.
void CCommandRoomScene::DispatchOrRecall() {
    static const char* labels[2];
    // The labels are static, so the conversion is done on the first call and reused afterwards.
    if (!labels[0]) {
        labels[0] = Big5C("派遣");
        labels[1] = Big5C("送還");
    }
    // The menu is set up with the address of this array; its values are written anew in each
    // round, before the menu is asked.
    uint32_t enabled[2] = {};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, kMenuFlags, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
    uint32_t vassals[PERSON_COUNT], retainers[PERSON_COUNT];
    while (bIsActive()) {
        // Not const, because DispatchRetainer takes it by reference and lowers it as people leave.
        int nv = QuerySubordinates(GetProtagonistId(), vassals, 0xA000, HasNoSubordinates, m_placeId, 1);
        const int nr = nListAttachedRetainers(retainers);
        if (nv == 0 && nr == 0) return;
        enabled[0] = nv > 0;
        enabled[1] = nr > 0;
        const int choice = InteractionTalk().AskMenu(&menu, m_advisor, 15070, GetProtagonistId());
        if (choice == 0) DispatchRetainer(vassals, nv);
        else if (choice == 1) RecallRetainers(retainers, nr);
        else return;
    }
}

// Repeats the choice of a place while persons remain. The places are listed anew each round, so a
// holder filled by the last attachment drops out.
void CCommandRoomScene::DispatchRetainer(uint32_t* persons, int& count) {
    uint32_t places[PLACE_COUNT];
    while (bIsActive() && count > 0) {
        const int n = ListDispatchPlaces(places);
        if (n == 0) {
            Says(m_advisor, 15077);
            return;
        }
        Says(m_advisor, 15078);
        InteractionTalk().Close();
        const int place = InteractionTalk().ChoosePlaceOnMap(places, n);
        if (place < 0 || place > kLastTarget) return;
        AttachRetainers(place, persons, count);
    }
}

// Sends persons to one place until the list is empty, the holder is full or the player leaves the
// chooser. Both ids and count belong to the caller and shrink here, so the caller's loop sees who
// is left.
void CCommandRoomScene::AttachRetainers(int placeId, uint32_t* ids, int& count) {
    CPlace& place = GetPlaceById(placeId);
    // The protagonist's faction, not the place, decides whether the new superior is the house's
    // branch manager or the holder of the place.
    const bool town = GetFactionKind(GetProtagonist().GetFactionId()) == FACTION_KIND_MERCHANT_HOUSE;
    CPersonListParams params(12, 0, 1, 0, PERSON_NONE);
    while (bIsActive() && count > 0) {
        Says(m_advisor, 15080);
        InteractionTalk().Close();
        const int p = InteractionTalk().ChoosePerson(ids, count, &params);
        if (!bIsPersonId(p)) return;
        g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(placeId), 0);
        if (!Asks(m_advisor, 15081)) continue;
        Says(m_advisor, 15083);
        const int holder = town ? BranchManagerAt(placeId) : place.GetHolderId();
        CPerson& person = GetAnyPersonById(p);
        // Home, standing and job change together: the person now lives at the place, serves its
        // holder with standing 3, and loses any job he had. RecallRetainers sets the same three
        // the other way.
        person.SetHomePlace(placeId);
        person.SetStanding(3, holder);
        person.ClearJob();
        // The advisor himself may be the one sent off. A new one is picked at once, since the next
        // line spoken uses m_advisor.
        if (p == m_advisor) ChooseAdvisor();
        RemoveIdFromList(static_cast<uint32_t>(p), ids, count);
        // Asked after the attachment, so the newcomer is counted. A fort holder who had three
        // retainers now has four, CanFortHolderTakeRetainer gives 0, and the player goes back to
        // choosing a place.
        int room = 0;
        switch (place.GetPlaceKind()) {
        case PLACE_KIND_CASTLE: room = CanPlaceHolderTakeAttached(place); break;
        case PLACE_KIND_MOUNTAIN_FORT:
        case PLACE_KIND_SEA_FORT: room = CanFortHolderTakeRetainer(place); break;
        default: room = CanBranchManagerTakeRetainer(place); break;
        }
        if (!room) {
            // Argument 2 still names the retainer just sent; the message about the full holder
            // needs the holder there instead.
            g_MessageText.SetPersonArg(static_cast<uint32_t>(holder), 2);
            Says(m_advisor, 15079);
            return;
        }
    }
}

// Calls retainers back one at a time. The count is a copy, which suffices because DispatchOrRecall
// lists the retainers again before its next menu.
void CCommandRoomScene::RecallRetainers(uint32_t* ids, int count) {
    while (bIsActive() && count > 0) {
        Says(m_advisor, 15084);
        InteractionTalk().Close();
        const int p = InteractionTalk().ChoosePerson(ids, count, nullptr);
        if (!bIsPersonId(p)) return;
        g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
        if (!Asks(m_advisor, 15085)) continue;
        Says(m_advisor, 15083);
        CPerson& person = GetAnyPersonById(p);
        // The person returns to the place of this command room, not to wherever he lived before
        // being sent out.
        person.SetHomePlace(m_placeId);
        person.SetStanding(1, PERSON_NONE);
        person.ClearJob();
        // Taking him off the list keeps him from being offered twice and lets the loop end once
        // nobody remains.
        RemoveIdFromList(static_cast<uint32_t>(p), ids, count);
    }
}
