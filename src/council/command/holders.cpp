// Who holds the ruler's places: the holder-assignment lists ("任命太守",
// "任命支配人", "任命元締", "任命船大將") and a commander giving one of his
// castles back to his lord ("交還城").
#include "council/command/command_room.h"

#include "info/holder_reassignment.h"
#include "persons/interaction_talk.h"
#include "sim/library.h"
#include "ui/message_text.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"

#include <algorithm>

namespace {

// Narrows the query in ReturnCastle, which passes this value as its flag argument.
constexpr uint32_t kCastlesOnly = 0x2000000;
constexpr int kLoyaltyCost = 5;

}  // namespace

// The filter callback for the place query in ReturnCastle. The holder id is tested before the
// person lookup, so a place without a valid holder yields 1 and its id does not reach
// GetAnyPersonById.
uint32_t IsCastleNotHoldersHome(CPlace& place) {
    const int holder = place.GetHolderId();
    if (!bIsAnyPersonId(holder)) return 1;
    return GetAnyPersonById(holder).GetHomePlaceId() != place.GetPlaceId() ? 1 : 0;
}

void CCommandRoomScene::AppointHolder(int) {
    if (GetFactionKind(GetProtagonist().GetFactionId()) == FACTION_KIND_MERCHANT_HOUSE)
        ReassignBranchManagers(m_advisor);
    else ReassignPlaceHolders(m_advisor);
    // An advisor the lists moved to another place is no longer here.
    if (bIsPersonId(m_advisor) && GetAnyPersonById(m_advisor).GetHomePlaceId() != GetProtagonist().GetHomePlaceId())
        ChooseAdvisor();
}

// Each refusal goes back to the map through continue, so the player can pick another castle.
// Choosing no castle ends the scene without change; a confirmed return ends it after the costs and
// the transfer.
void CCommandRoomScene::ReturnCastle() {
    const int me = GetProtagonistId();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistFactionHead()), 2);
    Says(m_advisor, 7441);
    uint32_t castles[PLACE_COUNT];
    while (bIsActive()) {
        InteractionTalk().Close();
        // The query runs anew on every pass, so the map shows the castles as they stand at that
        // moment.
        const int n = QueryPlacesOfLord(me, castles, kCastlesOnly, IsCastleNotHoldersHome, COUNTRY_NONE, PROVINCE_ANY);
        const int castle = InteractionTalk().ChoosePlaceOnMap(castles, n);
        if (castle < 0 || castle >= PLACE_COUNT) return;
        CPlace& place = GetPlaceById(castle);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(castle), 0);
        if (place.GetBattleFlag()) {
            InteractionTalk().Narrate(7442);
            continue;
        }
        if (IsPlaceTargetedByArmy(castle, GetProtagonist().GetFactionId())) {
            InteractionTalk().Narrate(7443);
            continue;
        }
        if (bIsArmyAtPlace(castle)) {
            InteractionTalk().Narrate(7444);
            continue;
        }
        const int head = GetProtagonistFactionHead();
        g_MessageText.SetPersonArg(static_cast<uint32_t>(head), 2);
        if (!Asks(m_advisor, 7445)) continue;
        Says(m_advisor, 7446);
        uint32_t ids[STATUS_PERSON_COUNT];
        const int count = QuerySubordinates(me, ids, 0x40000000u, nullptr, PLACE_NONE, 7);
        for (int i = 0; i < count; ++i) {
            CPerson& p = GetAnyPersonById(static_cast<int>(ids[i]));
            // The clamp keeps loyalty from going below zero: 12 becomes 7, while 3 would give -2
            // and is stored as 0.
            p.SetLoyalty(std::max(0, p.GetLoyalty() - kLoyaltyCost));
        }
        CPerson& hero = GetProtagonist();
        hero.nSubNotoriety(3);
        hero.nAddFame(1);
        // The faction head fetched before the question becomes the holder, the same person the
        // text named.
        place.SetHolderId(head);
        return;
    }
}
