// The command room's move of the base: the protagonist's home goes to
// another place he rules, his subordinates living there with him; a merchant
// house's main branch moves, or the branch of the new town's region becomes
// the main branch.
#include "council/command/command_room.h"
#include "council/command/transport.h"

#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "info/info_panel.h"
#include "persons/interaction_talk.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "world/army_table.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"

#include <algorithm>
#include <memory>

namespace {

// MoveBase drops or refuses a place whose travel cost equals this value.
constexpr uint32_t kUnreachable = 65535;
// Takes over the old main branch when the protagonist moves to another region.
constexpr int kGenericManager = 1094;
constexpr uint32_t kPanelZ = 10;

int Hero() { return GetProtagonistId(); }

bool Besieged(int place) { return GetPlaceById(place).GetBattleFlag() != 0; }

// Compacts the list in place, keeps its order and returns the new length. The write index never
// passes the read index, so no unread entry is overwritten: {5, 8, 9} without 8 becomes {5, 9}
// with result 2, and whatever lies past the result is stale.
template <class Keep>
int KeepIf(uint32_t* out, int n, Keep keep) {
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (keep(static_cast<int>(out[i]))) out[kept++] = out[i];
    return kept;
}

// The message that refuses the place because of an army: 7393 one stands
// there, 7392 one heads for it; 0 when none. The first army decides.
MessageId ArmyRefusal(int place) {
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        if (!a.IsActive()) continue;
        // Standing is tested before heading, so an army whose position and target are both this
        // place gives 7393.
        if (a.GetCurrentPlaceId() == place) return 7393;
        if (a.GetTargetPlaceId() == place) return 7392;
    }
    return 0;
}

}  // namespace

// Works in three steps: list the places and refuse early, let the player pick until he confirms or
// gives up, then write the new home. No home, holder or branch changes before the pick is
// confirmed, so a return before that point leaves them as they were.
void CCommandRoomScene::MoveBase() {
    const int hero = Hero();
    CPerson& me = GetProtagonist();
    const int faction = me.GetFactionId();
    const bool merchant = GetFactionKind(faction) == FACTION_KIND_MERCHANT_HOUSE;
    const int home = me.GetHomePlaceId();
    uint32_t places[PLACE_COUNT];
    int n;
    if (merchant) {
        n = ListDirectPlaces(places);
        if (n < 2) {
            Says(m_advisor, 15007);
            return;
        }
    } else {
        // A top class draws on the places of the whole faction, other classes on the lord query.
        // The holder filter then narrows either list to places the protagonist holds himself.
        n = IsTopClass(me.GetClass()) ? QueryPlaces(places, 0, nullptr, faction, 67, 11)
                                      : QueryPlacesOfLord(hero, places, 0x80000000u, nullptr, 67, 11);
        n = KeepIf(places, n, [hero](int p) { return GetPlaceById(p).GetHolderId() == hero; });
        if (n <= 1) {
            Says(m_advisor, n == 0 ? 15005 : 15006);
            return;
        }
        // Reach is measured from the old home, not from the room. When fewer than two places
        // remain the siege filter is skipped, since the refusal is the same either way.
        n = KeepIf(places, n, [home](int p) { return nGetTravelCost(home, p) != kUnreachable; });
        if (n >= 2) n = KeepIf(places, n, [](int p) { return !Besieged(p); });
        if (n < 2) {
            Says(m_advisor, 15007);
            return;
        }
    }
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        if (a.IsActive() && a.GetCurrentPlaceId() == m_placeId) {
            Says(m_advisor, 15009);
            return;
        }
    }
    if (m_town && m_town->bIsHouseSmithy()) {
        Says(m_advisor, 7546);
        return;
    }
    Says(m_advisor, 15021);
    InteractionTalk().Close();
    // The room's own place leaves the list only after the minimum tests, so the two places they
    // ask for may include it.
    n = KeepIf(places, n, [this](int p) { return p != m_placeId; });

    int chosen = PLACE_NONE;
    while (bIsActive()) {
        const int pick = InteractionTalk().ChoosePlaceOnMap(places, n);
        // A pick outside the list counts as giving up: yes to the question leaves the command, no
        // opens the map again.
        if (std::find(places, places + n, static_cast<uint32_t>(pick)) == places + n) {
            if (Asks(m_advisor, 15024)) return;
            continue;
        }
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(pick), 0);
        // The merchant list has not passed the reach and siege filters, and reach is now measured
        // from the room's place, so the pick is tested again. Only castles need a route here.
        if (bIsCastleId(pick) && nGetTravelCost(m_placeId, pick) == kUnreachable) {
            InteractionTalk().Narrate(7390);
            continue;
        }
        if (Besieged(pick)) {
            InteractionTalk().Narrate(7391);
            continue;
        }
        if (const MessageId refusal = ArmyRefusal(pick)) {
            InteractionTalk().Narrate(refusal);
            continue;
        }
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(pick), 0);
        std::unique_ptr<CInfoPanel> panel;
        const bool town = bIsTownId(pick);
        if (GetUiManager() && GetScreenBuffer())
            panel = OpenPlaceInfoPanel(pick, town ? me.GetMerchantHouseIndex() : -1, CPoint{32, 160}, kPanelZ, nullptr);
        const bool sameRegion =
            town && bIsTownId(home) && GetTownById(pick).GetRegion() == GetTownById(home).GetRegion();
        const int yes = Asks(m_advisor, sameRegion ? 7394 : 15022);
        // The panel goes before either answer is acted on, so a declined pick does not leave it
        // over the next map choice.
        if (panel) panel->Destroy();
        if (yes) {
            chosen = pick;
            break;
        }
        InteractionTalk().Close();
    }
    // The loop also ends when the scene stops being active. The choice is then still PLACE_NONE,
    // and nothing below may be written.
    if (!bIsValidPlaceId(chosen)) return;

    g_MessageText.SetPlaceArg(static_cast<uint32_t>(chosen), 0);
    Says(m_advisor, 15023);
    uint32_t subordinates[PERSON_COUNT];
    // The old home was read at the start, so the query still looks there even though the homes
    // change right after it.
    const int count = QuerySubordinates(hero, subordinates, 0, nullptr, home, 7);
    for (int i = 0; i < count; ++i) GetAnyPersonById(static_cast<int>(subordinates[i])).SetHomePlace(chosen);
    me.SetHomePlace(chosen);
    if (!bIsTownId(chosen)) {
        GetPlaceById(chosen).SetHolderId(hero);
    } else if (m_house) {
        CMerchantHouse& house = *m_house;
        // Must be read before SetMainBranch, because the old slot is still needed to hand that
        // branch to the generic manager.
        const int main = house.GetMainBranch();
        // Within one region the main branch keeps its slot and only its place changes. Across
        // regions the branch already in the new region becomes the main one, with the protagonist
        // as its manager.
        if (bIsTownId(home) && GetTownById(chosen).GetRegion() == GetTownById(home).GetRegion()) {
            house.SetBranchPlace(main, chosen);
        } else {
            const int branch = house.nFindBranchInRegionOf(chosen);
            // A result outside 0 to 14 means no branch was found, and the branch table is left
            // alone.
            if (branch >= 0 && branch < kBranchNone) {
                house.SetMainBranch(branch);
                house.SetBranchPlace(branch, chosen);
                house.SetBranchManager(main, kGenericManager);
                house.SetBranchManager(branch, hero);
            }
        }
    }
    g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}
