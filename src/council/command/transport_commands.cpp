// The command room's transport submenu: sharing one resource out over the
// own places, gathering it into one place, sending it to the front and the
// transport between two chosen places.
#include "council/command/command_room.h"
#include "council/command/transport.h"
#include "council/command/transport_window.h"

#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t kTransportCommandsMenuFlags = 0x59;
// The front menu offers the first six values of TransportResource and uses the menu index as the
// resource, so the castle resources must stay at the head of the enum.
constexpr int kFrontResources = 6;
constexpr int kTransportCommandsGenericManager = 1094;
constexpr int kTransportCommandsBranchSlots = 15;
// The place list of a gathering: its list button chooses as the map does.
constexpr int kGatherPlaceListKind = 9;

int TransportCommandsMyKind() { return GetFactionKind(GetProtagonist().GetFactionId()); }

CMerchantHouse* TransportCommandsMyHouse() { return GetProtagonistHouse(); }

// Guards the branch totals, which read any resource other than shop funds as crossbows.
bool IsHouseResource(int r) { return r == TRANSPORT_CROSSBOWS || r == TRANSPORT_SHOP_FUNDS; }

// What the places could give of the resource (soldiers above 1000 each).
int64_t PlacesTotal(const uint32_t* places, int n, int resource) {
    int64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const int stock = GetPlaceStock(static_cast<int>(places[i]), resource);
        // Follows the rule by which soldiers are taken: 2500 count as 1500, and 800 count as 0
        // instead of lowering the sum.
        total += resource == TRANSPORT_SOLDIERS ? std::max(0, stock - kTransportSoldiersKept) : stock;
    }
    return total;
}

// A house's total over its branches run by the protagonist or 1094.
int64_t BranchesTotal(const CMerchantHouse& house, int resource) {
    int64_t total = 0;
    for (int b = 0; b < kTransportCommandsBranchSlots; ++b) {
        if (!house.HasBranch(b)) continue;
        const int m = house.GetBranchManager(b);
        // The same choice of branches as DistributeOverBranches, so a menu entry is enabled just
        // when those branches hold something to share.
        if (m != GetProtagonistId() && m != kTransportCommandsGenericManager) continue;
        total += resource == TRANSPORT_SHOP_FUNDS ? house.GetBranchFunds(b) : house.GetBranchAmount2(b);
    }
    return total;
}

// Asks the ten-entry resource menu with the kind's entries shown and those
// with a non-zero total enabled; the resource, or -1.
template <class Total>
int AskResource(int advisor, Total total) {
    // All ten entries stay in the arrays and unsuitable ones are hidden by shown, so the menu
    // index is the resource number and needs no translation.
    const int kind = TransportCommandsMyKind();
    const char* labels[TRANSPORT_RESOURCE_COUNT];
    uint32_t shown[TRANSPORT_RESOURCE_COUNT], enabled[TRANSPORT_RESOURCE_COUNT];
    for (int r = 0; r < TRANSPORT_RESOURCE_COUNT; ++r) {
        labels[r] = GetTransportResourceLabel(r);
        shown[r] = IsTransportResourceOffered(r, kind) ? 1u : 0u;
        // total is not called for a hidden resource, so the callback is asked just about what the
        // kind is offered.
        enabled[r] = shown[r] && total(r) > 0 ? 1u : 0u;
    }
    MenuDesc menu;
    InitMenuDesc(&menu, labels, TRANSPORT_RESOURCE_COUNT, kTransportCommandsMenuFlags, nullptr, shown, enabled, nullptr,
                 nullptr, nullptr, nullptr, 13);
    const int choice = InteractionTalk().AskMenu(&menu, advisor, 7374, GetProtagonistId());
    // The range is tested before enabled is read, since a closed menu may answer with a number
    // outside the array. A disabled entry counts as no choice as well.
    return choice >= 0 && choice < TRANSPORT_RESOURCE_COUNT && enabled[choice] ? choice : -1;
}

// Tells a real pick from a dismissed one: callers end the command when the answer is not in the
// list they offered. An empty list contains nothing.
bool Contains(const uint32_t* list, int n, int place) {
    return std::find(list, list + n, static_cast<uint32_t>(place)) != list + n;
}

}  // namespace

void CCommandRoomScene::Transport() {
    uint32_t places[PLACE_COUNT];
    // Two tests with different messages: first too few places under direct rule at all, then too
    // few once besieged or unreachable ones are left out. Both fill the same buffer, and just the
    // counts are used.
    if (ListDirectPlaces(places) < 2) {
        Says(m_advisor, 15002);
        return;
    }
    if (nListTransportPlaces(places) < 2) {
        Says(m_advisor, 15004);
        return;
    }
    static const char* labels[7];
    if (!labels[0]) {
        // The order is tied to the dispatch below: four entries for sharing out, then gathering,
        // the front and the chosen pair.
        const char* texts[7] = {"分配給直轄城", "分配給直轄店", "分配給直轄寨",  "分配給直轄砦",
                                "集合物資",     "輸送至最前線", "指定輸送目的地"};
        for (int i = 0; i < 7; ++i) labels[i] = Big5C(texts[i]);
    }
    // The submenu returns after each command, and kind and front are worked out afresh because a
    // command may have changed the world.
    while (bIsActive()) {
        const int kind = TransportCommandsMyKind();
        uint32_t enabled[7] = {};
        // Relies on the faction kinds being numbered in the order of the first four labels, so at
        // most one of them is enabled.
        for (int i = 0; i < 4; ++i) enabled[i] = kind == i;
        enabled[4] = 1;
        // places serves as scratch space here; TransportToFront builds its own lists.
        enabled[5] = kind == FACTION_KIND_FORCE && ListFrontCastles(places) > 0;
        enabled[6] = 1;
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 7, kTransportCommandsMenuFlags, nullptr, nullptr, enabled, nullptr, nullptr,
                     nullptr, nullptr, 13);
        const int choice = InteractionTalk().AskMenu(&menu, m_advisor, 7373, GetProtagonistId());
        if (choice < 0 || choice >= 7 || !enabled[choice]) return;
        // The four entries differ in label alone; DistributeSupplies finds out the kind itself.
        if (choice < 4) DistributeSupplies();
        else if (choice == 4) GatherSupplies();
        else if (choice == 5) TransportToFront();
        else DesignateTransport();
    }
}

void CCommandRoomScene::DistributeSupplies() {
    uint32_t places[PLACE_COUNT];
    const int n = nListTransportPlaces(places);
    Says(m_advisor, 7372);
    CMerchantHouse* house = TransportCommandsMyHouse();
    const bool merchant = TransportCommandsMyKind() == FACTION_KIND_MERCHANT_HOUSE;
    // A merchant house is measured by its branches and any other kind by its places, matching the
    // function that does the sharing below.
    const int resource = AskResource(m_advisor, [&](int r) {
        if (merchant) return house && IsHouseResource(r) ? BranchesTotal(*house, r) : 0;
        return PlacesTotal(places, n, r);
    });
    // Nothing has been moved up to here, so leaving the menu has no effect on the stocks.
    if (resource < 0) return;
    if (merchant) {
        if (house) DistributeOverBranches(*house, resource);
    } else {
        DistributeOverPlaces(places, n, resource);
    }
    g_MessageText.SetStringArg(GetTransportResourceLabel(resource), 0);
    Says(m_advisor, 7378);
}

void CCommandRoomScene::GatherSupplies() {
    uint32_t places[PLACE_COUNT];
    int n = nListTransportPlaces(places);
    int destination = PLACE_NONE;
    while (bIsActive()) {
        Says(m_advisor, 7379);
        InteractionTalk().Close();
        const int chosen = InteractionTalk().ChoosePlaceOfKind(kGatherPlaceListKind, places, n);
        // An answer outside the list ends the command; a refused place, by contrast, has its
        // reason told and the question is asked again.
        if (!Contains(places, n, chosen)) return;
        if (!CanPlaceReceiveTransport(chosen)) continue;
        if (IsPlaceStoreFull(chosen)) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(chosen), 0);
            InteractionTalk().Narrate(7385);
            continue;
        }
        destination = chosen;
        break;
    }
    // The loop also ends when the scene stops being active, and then no destination has been
    // chosen.
    if (!bIsValidPlaceId(destination)) return;
    // Takes the destination out of the sources and shortens n to match: five places become four.
    // GatherIntoPlace depends on this, and for a merchant house n becomes the number of source
    // towns used for the menu.
    n = static_cast<int>(std::remove(places, places + n, static_cast<uint32_t>(destination)) - places);

    CMerchantHouse* house = TransportCommandsMyHouse();
    const bool merchant = TransportCommandsMyKind() == FACTION_KIND_MERCHANT_HOUSE;
    // The return type is spelled out because the branches return both int64_t and a plain 0, from
    // which it could not be deduced.
    const int resource = AskResource(m_advisor, [&](int r) -> int64_t {
        if (!merchant) return PlacesTotal(places, n, r);
        if (!house || !IsHouseResource(r)) return 0;
        return BranchSlotsTotal(*house, n, r);
    });
    if (resource < 0) return;
    if (merchant) {
        // The givers are picked from the house's branch slots, not from places, so branches
        // outside the listed towns may give too.
        if (house) GatherIntoBranch(*house, destination, resource);
    } else {
        GatherIntoPlace(destination, places, n, resource, TransportCommandsMyKind());
    }
    // Set here again because CanPlaceReceiveTransport accepts a town without setting the place
    // argument.
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(destination), 0);
    g_MessageText.SetStringArg(GetTransportResourceLabel(resource), 0);
    Says(m_advisor, 7386);
}

void CCommandRoomScene::TransportToFront() {
    uint32_t all[PLACE_COUNT], front[PLACE_COUNT], rear[PLACE_COUNT];
    const int n = nListTransportPlaces(all);
    const int f = ListFrontCastles(front);
    // Asked again although the submenu entry is enabled by the same list, so the method does not
    // depend on its caller for a front.
    if (f == 0) {
        Says(m_advisor, 7387);
        return;
    }
    // The rear is what takes part in transport and is not at the front. It must not overlap the
    // front, or a castle would give and receive in the same transfer.
    int r = 0;
    for (int i = 0; i < n; ++i)
        if (!Contains(front, f, static_cast<int>(all[i]))) rear[r++] = all[i];
    if (r == 0) {
        Says(m_advisor, 7387);
        return;
    }
    Says(m_advisor, 7388);
    // No entries are hidden, unlike in AskResource: the six resources shown are those a force is
    // offered.
    const char* labels[kFrontResources];
    uint32_t enabled[kFrontResources];
    for (int i = 0; i < kFrontResources; ++i) {
        labels[i] = GetTransportResourceLabel(i);
        // Counts the rear alone, since the front castles give nothing.
        enabled[i] = PlacesTotal(rear, r, i) > 0 ? 1u : 0u;
    }
    MenuDesc menu;
    InitMenuDesc(&menu, labels, kFrontResources, kTransportCommandsMenuFlags, nullptr, nullptr, enabled, nullptr,
                 nullptr, nullptr, nullptr, 13);
    const int resource = InteractionTalk().AskMenu(&menu, m_advisor, 7374, GetProtagonistId());
    if (resource < 0 || resource >= kFrontResources || !enabled[resource]) return;
    SendToFront(front, f, rear, r, resource);
    g_MessageText.SetStringArg(GetTransportResourceLabel(resource), 0);
    Says(m_advisor, 7389);
}

void CCommandRoomScene::DesignateTransport() {
    uint32_t all[PLACE_COUNT], shown[PLACE_COUNT];
    // The wider list is used, so besieged places appear on the map and are turned down with a
    // reason once picked.
    const int n = ListDirectPlaces(all);
    // PLACE_NONE marks a pick still to be made. The loop below asks for whichever is missing and
    // opens the window when both are set.
    int first = PLACE_NONE, second = PLACE_NONE;
    int direction = 0;
    // The candidates without the other place of the pair.
    auto without = [&](int other) {
        // Rebuilds shown before each question, so the same place cannot be picked for both ends
        // and the answer is checked against exactly what was offered.
        int k = 0;
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(all[i]) != other) shown[k++] = all[i];
        return k;
    };
    // A pick is kept when the place may receive and, for the place asked
    // with 15014, when its stores are not all full.
    auto accepted = [&](int place, bool testFull) {
        // Asked of both places, whichever way the goods are to go.
        if (!CanPlaceReceiveTransport(place)) return false;
        if (testFull && IsPlaceStoreFull(place)) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
            InteractionTalk().Narrate(7385);
            return false;
        }
        return true;
    };
    while (bIsActive()) {
        if (first == PLACE_NONE) {
            // direction decides which of the two questions belongs to the first pick; the second
            // pick gets the other one.
            Says(m_advisor, direction == 0 ? 15014 : 15015);
            InteractionTalk().Close();
            // second may already be set, when the window sent the player back to change the first
            // place alone.
            const int k = without(second);
            const int chosen = InteractionTalk().ChoosePlaceOnMap(shown, k);
            if (!Contains(shown, k, chosen)) return;
            // A refused place leaves first unset, so the next round puts the same question again.
            if (accepted(chosen, direction == 0)) first = chosen;
            continue;
        }
        if (second == PLACE_NONE) {
            const int k = without(first);
            Says(m_advisor, direction == 0 ? 15015 : 15014);
            InteractionTalk().Close();
            const int chosen = InteractionTalk().ChoosePlaceOnMap(shown, k);
            if (!Contains(shown, k, chosen)) return;
            // The test for full stores follows question 15014, which falls to the second pick when
            // direction is 1.
            if (accepted(chosen, direction == 1)) second = chosen;
            continue;
        }
        InteractionTalk().Close();
        const int result = RunTransportWindow(first, second, m_advisor, TransportCommandsMyKind(), direction);
        // Leaving the window (-1) reads as direction 1 with both places
        // cleared: the choice starts again from the first place.
        const uint32_t bits = static_cast<uint32_t>(result);
        direction = ((bits >> 8) & 0xFF) != 0 ? 1 : 0;
        // The low byte tells what to choose again: 255 both places, 3 the first, 4 the second; any
        // other value opens the window again with the same pair. A result of 0x0103 sets direction
        // 1 and clears the first place, which is then asked for with 15015.
        const uint32_t low = bits & 0xFF;
        if (low == 255) first = second = PLACE_NONE;
        else if (low == 3) first = PLACE_NONE;
        else if (low == 4) second = PLACE_NONE;
    }
}
