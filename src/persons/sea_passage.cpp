/*
 * Sells a passage through one of a water band's port zones. The talk first turns away buyers the
 * band will not serve or who lack the gold, then a map offers the zones. The days left on the
 * chosen zone set the cost, and countdown and gold change only after a yes. A passage is stored as
 * nothing but that countdown in the waterway table. Message arguments live in the shared
 * g_MessageText, so each must be set before the line that uses it.
 */
#include "persons/sea_passage.h"

#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "info/commerce_map.h"
#include "info/window_parts.h"
#include "persons/interaction_talk.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <vector>

namespace {

constexpr int kPassageDays = 36;
constexpr int kOpenLimit = 10;  // a zone whose countdown is above this is still closed to buyers
constexpr int kZoneCount = 16;
constexpr uint32_t kPassagePennant = 0x10018000, kPassageSeal = 0x10018001;
constexpr uint32_t kPictureZ = 1700;

bool HoldsPort(int band, int zone) { return GetWaterwayTable().GetZone(zone).GetPortOwner() == band; }

// The zones (of all twenty) whose port the band holds.
int CountPortZones(int band) {
    // The bool adds 0 or 1. This count runs over the whole table, while PortZones stops at
    // kZoneCount, so the two need not agree.
    int n = 0;
    for (int z = 0; z < WATERWAY_COUNT; ++z) n += HoldsPort(band, z);
    return n;
}

// The zones the map offers: those of 0..15 whose port the band holds.
std::vector<uint32_t> PortZones(int band) {
    std::vector<uint32_t> zones;
    for (int z = 0; z < kZoneCount; ++z)
        if (HoldsPort(band, z)) zones.push_back(static_cast<uint32_t>(z));
    return zones;
}

// The two pictures of a sealed passage: the pass pennant and the band's seal.
struct PassagePictures {
    // The pictures are on screen exactly as long as the object lives, so the caller's braces
    // decide how long they show.
    PassagePictures() {
        pennant.LoadImage(CPoint{280, 150}, kPictureZ, kPassagePennant, nullptr, 0);
        seal.LoadImage(CPoint{470, 250}, kPictureZ + 1, kPassageSeal, nullptr, 0);
        // Palette entry 0 becomes the transparent colour, which applies to an 8-bit surface only.
        // The pointer is tested first because it can be null.
        if (seal.surface && seal.surface->Format() == kFormat8) seal.surface->SetColourKey8(0);
        for (CPictureWindow* w : {&pennant, &seal}) {
            w->Attach();
            w->SetVisible(1);
        }
    }
    ~PassagePictures() {
        CUpdateScope batch;
        for (CPictureWindow* w : {&pennant, &seal}) {
            w->SetVisible(0);
            w->Detach();
            w->Reset();
        }
    }
    CPictureWindow pennant, seal;
};

}  // namespace

// Each point of friendship takes 2000 off: friendship 5 gives (25 - 5) * 2000 = 40000. A
// protagonist without a valid faction counts as friendship 0 and pays 50000.
int SeaPassagePrice(int band, int faction) {
    const int friendship = bIsValidFactionId(faction) ? GetFactionById(band).GetFriendship(faction) : 0;
    return (25 - friendship) * 2000;
}

// Only the days missing from a full 36 are charged, rounded down. At a price of 50000 with 7 days
// left, 29 * 50000 / 36 gives 40277. Multiplying before dividing matters, since 29 / 36 alone
// would be 0.
int SeaPassageCost(int price, int daysLeft) {
    return daysLeft ? (kPassageDays - daysLeft) * price / kPassageDays : price;
}

void BuySeaPassage(int head) {
    if (!bIsPersonId(head)) return;
    const int band = GetPerson(head).GetFactionId();
    if (GetFactionKind(band) != FACTION_KIND_WATER_BAND) return;
    const int me = GetProtagonistId();
    const int mine = GetProtagonistFactionId();
    const int price = SeaPassagePrice(band, mine);
    CInteractionTalk& talk = InteractionTalk();
    auto say = [&](MessageId id) { talk.Say(head, id, me); };
    // Relation status 0 with a friendship level below 3 ends the talk at once. Someone without a
    // valid faction skips this test and is served.
    if (bIsValidFactionId(mine) && GetFactionById(mine).GetRelationStatus(band) == 0 &&
        GetFactionById(mine).GetFriendshipLevel(band) < 3) {
        say(6593);
        return;
    }
    // A protagonist of a top class heads his own faction and deals as one
    // head with another: any zone of the band's ports, several in a visit.
    const bool leader = bIsPersonId(me) && GetPerson(me).IsClassInTopSet();
    // The search result can lie outside the zones on offer, so hasHome checks both ends before
    // home is used as an index.
    const int home = GetWaterwayTable().FindZoneByPort(GetPerson(head).GetHomePlaceId());
    const bool hasHome = home >= 0 && home < kZoneCount;
    // One pass is one sale. Declining the price starts a new pass, so every check below runs again
    // before the map reopens.
    for (;;) {
        if (!leader) {
            // A buyer who is no leader can get the head's home zone and nothing else, so he is
            // turned away before the map appears if that zone is missing or has more than 10 days
            // left.
            if (!hasHome || GetWaterwayTable().GetZone(home).GetCountdown() > kOpenLimit) {
                say(6594);
                return;
            }
        } else if (!GetWaterwayTable().HasZoneOfFaction(band)) {
            say(6595);
            return;
        }
        // The full price must be in hand even for a cheaper renewal: at 50000 with 10 days left
        // the cost is 36111, yet 50000 is asked for. For 0 to 10 days left the cost never exceeds
        // the price, so this test also covers the payment below.
        if (GetProtagonistGold() < price) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
            say(6596);
            talk.Say(me, 6597, head);
            return;
        }
        const int portZones = leader ? CountPortZones(band) : 0;
        bool renewable = false;
        for (int z = 0; z < WATERWAY_COUNT; ++z) {
            if (leader && !HoldsPort(band, z)) continue;
            const int c = GetWaterwayTable().GetZone(z).GetCountdown();
            // Renewable means 1 to 10 days left: at 0 there is nothing to renew, and above 10 the
            // zone is not for sale yet.
            renewable |= c >= 1 && c <= kOpenLimit;
        }
        if (renewable) say(6598);
        const std::vector<uint32_t> zones = PortZones(band);
        if (zones.empty() || !GetUiManager() || !GetScreenBuffer()) return;
        int zone = kZoneNone;
        {
            CCommerceMapScreen map(kCommerceNoRoute, 1, zones.data(), static_cast<uint32_t>(zones.size()));
            map.Build(2);
            say(6599);
            for (;;) {
                // A result outside 0..15 ends the choice with zone still kZoneNone, and the visit
                // ends with it. A port the band does not hold is passed over without a word, and
                // the refusals below keep the map open.
                const int32_t picked = RunModal();
                if (picked < 0 || picked >= kZoneCount) break;
                if (!HoldsPort(band, picked)) continue;
                if (GetWaterwayTable().GetZone(picked).GetCountdown() > kOpenLimit) {
                    say(6600);
                    continue;
                }
                if (!leader && picked != home) {
                    say(6601);
                    continue;
                }
                zone = picked;
                break;
            }
            map.Hide();
        }
        if (zone == kZoneNone) return;
        // This is a reference into the table, so SetCountdown below changes the zone itself. The
        // days left must be read before that.
        CWaterwayZone& chosen = GetWaterwayTable().GetZone(zone);
        const int left = chosen.GetCountdown();
        const int cost = SeaPassageCost(price, left);
        g_MessageText.SetWaterwayArg(static_cast<uint32_t>(zone), 0);
        int yes = 0;
        if (left) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(left), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(cost), 1);
            yes = talk.AskYesNo(head, 6602, me);
        } else {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
            yes = talk.AskYesNo(head, 6603, me);
        }
        if (!yes) continue;
        {
            // The braces remove the pictures once the line has been spoken, before the sale is
            // booked.
            PassagePictures pictures;
            say(6604);
        }
        // The countdown is set to 36, not raised by 36, which is why a renewal pays for the
        // missing days alone.
        chosen.SetCountdown(kPassageDays);
        PayGold(cost);
        if (!leader) return;
        // Another sale is offered only to a leader who can still pay a full price and whose band
        // held at least two ports when this pass began.
        if (GetProtagonistGold() < price || portZones < 2) return;
        if (!talk.AskYesNo(head, 6605, me)) return;
    }
}
