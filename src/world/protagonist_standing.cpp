// The protagonist's standing in a house or band at the start of a month: the
// member with the most merit under a generated head takes the house or band
// over, and the best merchant of a house hears that he could found his own.
#include "world/protagonist.h"

#include "events/person_death.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/house_tables.h"
#include "world/land_map.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "world/world_notices.h"

namespace {

constexpr int TAKE_OVER_MERIT = 10000;
constexpr int NOTICE_SPEAKER = 1073;
constexpr uint32_t TALK_Z_ORDER = 1792;

uint32_t NotTopClass(CPerson& p) { return static_cast<uint32_t>(IsNotTopClass(p.GetId())); }

// The members of his faction (not he, not its heads) in the order of the
// sort key, largest first; the first of them, or 1101 when none.
int FirstMemberBy(int faction, uint32_t mask, PersonScore score, int key) {
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = QueryPersons(ids, mask, score, faction, PLACE_NONE);
    if (n == 0) return PERSON_NONE;
    SortPersonIds(0, ids, n, key, 0, nullptr, 0);
    return static_cast<int>(ids[0]);
}

}  // namespace

void CProtagonist::CheckTakeOverFaction() {
    int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    CEventPerson& p = GetPerson(me);
    int faction = p.GetFactionId();
    int kind = GetFactionKind(faction);
    if (kind < FACTION_KIND_MERCHANT_HOUSE || kind > FACTION_KIND_WATER_BAND) return;
    int head = GetPersonFactionHead(me);
    if (!bIsEventPersonId(head) || p.GetOwnMerit() < TAKE_OVER_MERIT) return;
    int best = FirstMemberBy(faction, QP_DROP_PROTAGONIST, NotTopClass, 11);
    if (bIsPersonId(best) && GetPerson(best).GetOwnMerit() > p.GetOwnMerit()) return;
    if (kind == FACTION_KIND_MERCHANT_HOUSE) {
        // A house at war (a place in battle, an army in the field) keeps its head.
        int places = QueryPlaces(nullptr, 0, nullptr, faction, COUNTRY_NONE, PROVINCE_ANY);
        if (places != QueryPlaces(nullptr, 1u << 22, nullptr, faction, COUNTRY_NONE, PROVINCE_ANY)) return;
        if (QueryArmies(nullptr, 0, nullptr, faction) != 0) return;
    }
    if (GetPerson(head).IsAbsent()) return;
    RunPersonDeath(head);
}

void CProtagonist::CheckTopMeritNotice() {
    int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    if (GetWorld().CWorldHeader::Record().fastForward == 1 || GetWorkStatus() != 0 || IsStoryFlagSet(1)) return;
    if (g_Navigator.sceneKind == SCENE_ROUTE_TRAVEL || GetProtagonistProvince() == 9) return;
    CEventPerson& p = GetPerson(me);
    if (p.GetClass() != 12 || p.GetOwnMerit() < TAKE_OVER_MERIT) return;
    int faction = p.GetFactionId();
    if (FirstMemberBy(faction, QP_DROP_TOP_CLASS, nullptr, 13) != me) return;
    int head = GetPersonFactionHead(me);
    if (!bIsPersonId(head) || !GetPerson(head).bExists() || GetPerson(head).IsAbsent()) return;
    int house = GetProtagonistMerchantHouse();
    if (!bIsValidMerchantHouseIndex(house) || GetMerchantHouseTable().GetHouse(house).bIsTopMeritNoticeBarred()) return;
    if (!bIsValidMerchantHouseIndex(GetMerchantHouseTable().nFindFreeHouse(0))) return;
    int headHome = GetPerson(head).GetHomePlaceId();
    if (headHome == g_Shell.GetCurrentPlace()) return;
    if (GetPersonTable().CoreRows()[me].firstParent == head) return;
    g_MessageWindow.Begin(TALK_Z_ORDER);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(headHome), 0);
    WorldNotice(10080);
    WorldTalk(me, 10081, NOTICE_SPEAKER);
    g_MessageWindow.End();
    SetStoryFlag(14, 1);
}
