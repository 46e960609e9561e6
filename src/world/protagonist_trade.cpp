// The protagonist's monthly report on the trade routes he runs himself.
#include "world/protagonist.h"

#include "ui/message_text.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int REPORTER = 1094;
constexpr int MERIT_FROM = 3000;
constexpr int MERIT_MOST = 300;
}  // namespace

void CProtagonist::ReportTradeRoutes() {
    int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    int cls = GetPerson(me).GetClass();
    if (cls != 12 && cls != 13) return;
    CTradeRouteTable& routes = GetTradeRouteTable();
    int total = 0;
    int count = 0;
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        CTradeRoute& r = routes.GetRoute(i);
        if (!r.LinksTwoTowns() || r.GetTrader() != me) continue;
        total += r.GetResult();
        ++count;
    }
    if (count == 0) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::abs(total) * 10), 0);
    int message;
    if (cls == 13)
        message = total >= 0 ? 10219 : 10220;
    else
        message = total < 0 ? 10218 : 10217;
    WorldTalk(REPORTER, message, me);
    if (cls == 12 && total >= MERIT_FROM) ChangeProtagonistMerit(std::min((total - MERIT_FROM) / 20, MERIT_MOST), 0);
}
