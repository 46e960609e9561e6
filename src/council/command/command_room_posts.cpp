// The command room's court posts ("官職") and giving up a sales route
// ("放棄銷售通路").
#include "council/command/command_room.h"
#include "council/command/court_posts.h"

#include "info/person_list.h"
#include "persons/interaction_talk.h"
#include "ui/message_text.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/post_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/queries.h"
#include "world/trade_routes.h"

namespace {

// Lets a lord hand out vacant court posts to his subordinates and lets a trader drop one of his
// sales routes. Each command is a loop: a helper builds the list, the advisor speaks, a chooser
// returns an id, and the list is built anew before the next round. AppointToPost passes the chosen
// person and the post list on to ConfirmPostAppointment, which does the granting. Leaving a
// chooser gives an id outside the accepted range, and the range tests after the choosers turn that
// into a way out.
constexpr int kLastRoute = 208;
// The last route orders reach is one of the table's.
static_assert(kLastRoute < TRADE_ROUTE_COUNT);


// The posts the lord of the protagonist's force may still give away.
int ListGrantablePosts(std::span<uint32_t> posts) {
    const int force = GetProtagonist().GetForceIndex();
    // Without a force index in range, the posts are looked up under the protagonist himself.
    const int head = bIsForceIdInRange(force) ? GetFactionById(force).GetHeadId() : GetProtagonistId();
    return QueryPostsOfPerson(head, posts, 0x80000000u, nullptr);
}

// The routes between two towns run by the protagonist's side: his house's
// when he heads it, else his own.
int ListOwnSalesRoutes(uint32_t* out) {
    CPerson& me = GetProtagonist();
    const bool top = IsTopClass(me.GetClass());
    const int faction = me.GetFactionId();
    int n = 0;
    // The bound is inclusive, so up to 209 ids can be written. The caller's array of
    // TRADE_ROUTE_COUNT entries is large enough because of the assertion above.
    for (int r = 0; r <= kLastRoute; ++r) {
        CTradeRoute& route = GetTradeRouteTable().GetRoute(r);
        if (!route.LinksTwoTowns()) continue;
        // A protagonist of top class matches on the trader's faction, so routes run by others of
        // his house count too. Below that class the trader must be the protagonist in person.
        if (top ? route.GetTraderFaction() == faction : route.GetTrader() == GetProtagonistId())
            out[n++] = static_cast<uint32_t>(r);
    }
    return n;
}

}  // namespace

void CCommandRoomScene::AppointToPost() {
    uint32_t persons[PERSON_COUNT];
    const int n = QuerySubordinates(GetProtagonistId(), persons, 0, IsPostCandidate, PLACE_NONE, 7);
    CPersonListParams params(8, 8, 17, 0, PERSON_NONE);
    uint32_t posts[POST_COUNT];
    int m = ListGrantablePosts(posts);
    if (m == 0) {
        Says(m_advisor, 15091);
        return;
    }
    // The flag first keeps the refusal 15092 to the opening round. Once a person has been through
    // the confirmation, running out of upgrades ends the command without a word.
    for (bool first = true; m > 0; first = false) {
        if (!HasPostUpgrade(persons, n, posts, m)) {
            if (first) Says(m_advisor, 15092);
            return;
        }
        // Runs parallel to persons, one flag per entry, and is refilled each round because the
        // posts on offer may have changed.
        uint32_t flags[PERSON_COUNT];
        FillPostUpgradeFlags(flags, n, persons, posts, m);
        Says(m_advisor, 15086);
        InteractionTalk().Close();
        const int person = InteractionTalk().ChoosePersonOf(persons, n, &params, flags);
        if (person < 0 || person >= OFFICER_COUNT) return;
        ConfirmPostAppointment(person, posts, m);
        // Listed again whether or not a post was granted; an empty list ends the loop.
        m = ListGrantablePosts(posts);
    }
}

// Returns 1 once a post is granted and 0 when the chooser yields no valid post. Answering no to
// 15088 leads back to the post chooser for the same person, not to the choice of person.
int CCommandRoomScene::ConfirmPostAppointment(int person, uint32_t* posts, int count) {
    g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
    Says(m_advisor, 15087);
    for (;;) {
        const int post = InteractionTalk().ChoosePost(person, posts, count);
        InteractionTalk().Close();
        if (!bIsValidPostId(post)) return 0;
        g_MessageText.SetStringArg(GetPostById(post).GetName().c_str(), 0);
        if (!Asks(m_advisor, 15088)) continue;
        Says(m_advisor, 15090);
        GrantPost(person, post);
        return 1;
    }
}

void CCommandRoomScene::GiveUpSalesRoute() {
    // Refilled from the route table at the top of each round, so the effect of Clear on the last
    // route is seen before the next choice.
    uint32_t routes[TRADE_ROUTE_COUNT];
    for (;;) {
        const int n = ListOwnSalesRoutes(routes);
        if (n == 0) {
            Says(m_advisor, 7468);
            return;
        }
        Says(m_advisor, 7469);
        InteractionTalk().Close();
        const int route = InteractionTalk().ChooseTradeRoute(routes, n, 1280);
        if (route < 0 || route > kLastRoute) return;
        CTradeRoute& chosen = GetTradeRouteTable().GetRoute(route);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(chosen.GetTownA()), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(chosen.GetTownB()), 1);
        // A no leaves the route untouched and starts again with a fresh list; only a yes reaches
        // Clear.
        if (!Asks(m_advisor, 7470)) continue;
        Says(m_advisor, 7471);
        chosen.Clear();
    }
}
