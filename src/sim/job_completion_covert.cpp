// The completion of the jobs done against other parties or on the road:
// finding talent, surveys, sabotage, rumours and arson, escorts, attacks and
// hunts, treasure, seized provisions, route negotiations, and the sea forts'
// raids and patrols that a team carries out together.
#include "sim/job_rules.h"
#include "sim/job_system.h"

#include "engine/base.h"
#include "ui/message_text.h"
#include "world/band_tables.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/trade_routes.h"
#include "world/world_notices.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int JOB_DONE = 3;
// Doubles as the number of specialty slots looked at in a town: the valid slots are 0 to 2, and 3
// means that none holds the goods.
constexpr int NO_SLOT = 3;
constexpr int LAST_HOME_TOWN = 241;

CPlace* PlaceOrNull(int id) { return bIsValidPlaceId(id) ? &GetPlaceById(id) : nullptr; }

void SayNumber(long long n, int slot) { g_MessageText.SetNumberArg(static_cast<uint32_t>(n), slot); }

// Turns an earlier success into a concrete person. All candidates are gathered first and one is
// drawn, so each depends on the draw alone and not on its place in the table; the chosen id
// becomes the job's target.
void FindTalent(CPerson& p) {
    if (p.GetJobResult() == 0) return;
    // Free officers without a lord whom the protagonist has not met yet.
    std::vector<int> found;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        CPerson& o = GetPerson(id);
        if (o.GetForceIndex() != FORCE_NONE) continue;
        if (!PassesOfficerFilter(o, QP_ONLY_CLASS0 | QP_DROP_ACQUAINTED)) continue;
        found.push_back(id);
    }
    if (found.empty()) {
        // Nobody fits, so the success reached so far is turned back into a failure.
        p.SetJobResult(0);
        return;
    }
    const int pick = found[Rand(static_cast<uint16_t>(found.size()))];
    p.SetJobTarget(pick);
    p.SetJobResult(1);
    GetPerson(pick).MeetProtagonist();
}

// Knowledge of the place is written only when the protagonist is the client, while the report call
// is made for a failed survey as well, with 0 as its number.
void SurveyPlace(CPerson& p) {
    const int r = p.GetJobResult();
    const int target = p.GetJobTarget();
    CPlace* place = PlaceOrNull(target);
    if (r != 0 && place && p.GetJobClient() == GetProtagonistId()) {
        place->SetIntelFull();
        // The points alternate between details 1 and 2, starting with 1: a result of 5 gives three
        // to detail 1 and two to detail 2.
        for (int i = 0; i < r; ++i) place->AddIntelDetail(i % 2 + 1, 1);
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
    SayNumber(r, 0);
    ReportToHiringProtagonist(p, 10321);
}

void WatchStrategy(CPerson& p) {
    const int target = p.GetJobTarget();
    // An invalid target skips the faction's details, but the job result is still set and the
    // report call still made.
    if (bIsValidFactionId(target)) {
        CFaction& f = GetFactionById(target);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(f.GetHeadId()), 3);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(f.GetStrategyTarget()), 0);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f.GetStrategyTarget()), 0);
        SayNumber(f.GetStrategy(), 1);
    }
    SayNumber(p.GetJobResult(), 0);
    ReportToHiringProtagonist(p, 10331);
}

void Sabotage(CPerson& p) {
    const int r = p.GetJobResult();
    const int target = p.GetJobTarget();
    if (CPlace* place = PlaceOrNull(target)) {
        // The loss has to be worked out before the defence is lowered, because the message gives
        // what could really be lost: with defence 55, a minimum of 50 and a result of 12 it says
        // 5.
        const int loss = std::clamp(place->GetDefence() - place->nGetMinDefence(), 0, r);
        place->SubDefenceFloored(r);
        p.nAddNotoriety(3);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
        SayNumber(loss, 0);
    }
    ReportToHiringProtagonist(p, 10322);
}

// Lowers a castle's control and, when the work went well, the loyalty of those in it. A target
// that is not a castle ends the job here without notoriety or report.
void SpreadRumours(CPerson& p) {
    const int r = p.GetJobResult();
    const int target = p.GetJobTarget();
    if (!bIsCastleId(target)) return;
    CCastle& castle = GetCastleById(target);
    // Control is not pushed below 1: from 8, a result of 12 takes 7.
    const int loss = std::clamp(castle.GetControl() - 1, 0, r);
    castle.nSubControl(loss);
    p.nAddNotoriety(3);
    const int holder = castle.GetHolderId();
    // Loyalty suffers only where the castle's holder has his home in this same castle and the
    // result reached 10.
    if (bIsAnyPersonId(holder) && GetAnyPersonById(holder).GetHomePlaceId() == target && r >= 10) {
        uint32_t list[STATUS_PERSON_COUNT];
        const int n = QueryPersons(list, QP_DROP_PROTAGONIST, nullptr, castle.GetOwnerFactionId(), target);
        const int s7 = p.GetSkillLevel(7);
        for (int i = 0; i < n; ++i) {
            CPerson& q = GetPerson(static_cast<int>(list[i]));
            const int draw = 2 * Rand(static_cast<uint16_t>(s7 + 1));
            // Duty shields each person from the draw: a doubled draw of 6 against duty 4 costs 2
            // loyalty, and against duty 6 or more nothing. Everyone gets a draw of his own.
            q.nSubLoyalty(std::max(draw - q.GetDuty(), 0));
        }
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
    SayNumber(loss, 0);
    ReportToHiringProtagonist(p, 10323);
}

// Burns defence, provisions and, in castles, horses and crossbows. The damage grows with every
// full 9 points of result and shrinks with the size of the place. Notoriety rises before the
// target is checked, so it is paid even when nothing burns.
void SetFire(CPerson& p) {
    const int r = p.GetJobResult();
    const int target = p.GetJobTarget();
    CPlace* place = PlaceOrNull(target);
    p.nAddNotoriety(3);
    if (!place) return;
    const int k = r / 9;
    const int q = place->GetScale() / 10 + 1;
    const int room = std::max(place->GetDefence() - place->nGetMinDefence(), 0);
    // The division by q comes before the multiplication and drops the remainder: scale 40 gives q
    // = 5 and a result of 27 gives k = 3, so a draw of 2 burns 12 / 5 * 3 = 6. A result below 9
    // makes k zero and burns nothing.
    const int burnt = std::min((Rand(5) + 10) / q * k, room);
    place->SubDefenceFloored(burnt);
    // The first 1000 provisions are out of the fire's reach; a place with less loses none.
    const int spare = std::max(place->GetProvisions() - 1000, 0);
    const int rice = std::min((Rand(100) + 800) / q * k, spare);
    place->SubProvisions(rice);
    if (bIsCastleId(target)) {
        const int horses = std::min((Rand(20) + 80) / q * k, place->GetWarHorses());
        place->SubWarHorses(horses);
        const int bows = std::min((Rand(5) + 20) / q * k, place->GetCrossbows());
        place->SubCrossbows(bows);
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
    SayNumber(r, 0);
    SayNumber(burnt, 1);
    ReportToHiringProtagonist(p, 10324);
}

// The shared price of a failed escort or attack: illness and 3 fame.
void Wounded(CPerson& p) {
    p.SetIll(1);
    p.nSubFame(3);
}

// The flag tells whether the job's target is a person. Only then is the target looked up, and a
// person who no longer exists makes the job fail outright instead of wounding the escort.
void Escort(CPerson& p, bool person) {
    if (person && !GetAnyPersonById(p.GetJobTarget()).bExists()) {
        FailJob(p);
        return;
    }
    if (p.GetJobResult() != 0) {
        p.nAddFame(3);
        p.nSubNotoriety(2);
    } else {
        Wounded(p);
    }
}

// One routine for attacks on people and on trade routes; the flag decides how the target id is
// read. An attack on a person ends without the report that a route attack makes.
void Attack(CPerson& p, bool route) {
    const int r = p.GetJobResult();
    const int target = p.GetJobTarget();
    if (r != 0) {
        if (route && bIsValidTradeRouteId(target)) GetTradeRouteTable().GetRoute(target).SetHeldUp(1);
        if (!route && bIsAnyPersonId(target)) GetAnyPersonById(target).SetIll(1);
        p.nAddFame(2);
        p.nAddNotoriety(3);
    } else {
        Wounded(p);
    }
    if (!route) return;
    // The two towns are named after a failure as well, since the report covers both outcomes.
    if (bIsValidTradeRouteId(target)) {
        CTradeRoute& rt = GetTradeRouteTable().GetRoute(target);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(rt.GetTownA()), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(rt.GetTownB()), 1);
    }
    SayNumber(r, 0);
    ReportToHiringProtagonist(p, 10320);
}

// Tries to make goods a specialty of a town. Two skills are rolled apart and both must reach the
// same threshold, so one strong skill cannot make up for a weak one. The job result is the
// strength reached: 10, a middle value or a low one.
void StartFashion(CPerson& p) {
    const int target = p.GetJobTarget();
    const int goods = p.GetJobSecondTarget();
    const int s7 = p.GetSkillLevel(7), s13 = p.GetSkillLevel(13);
    const int a = Rand(static_cast<uint16_t>(s7 + 2)) + s7;
    const int b = Rand(static_cast<uint16_t>(s13 + 2)) + s13;
    int v = 0;
    if (bIsTownId(target)) {
        CTown& town = GetTownById(target);
        int slot = NO_SLOT;
        for (int i = 0; i < NO_SLOT; ++i)
            if (town.GetSpecialty(i) == goods) slot = i;
        // A slot that already holds the goods is used again, so that they are not entered twice; a
        // free one is sought only after that. With neither, even the best rolls fall through to
        // the lowest outcome.
        if (slot == NO_SLOT) slot = town.nFindFreeSpecialty();
        const bool room = slot >= 0 && slot < NO_SLOT;
        if (a >= 4 && b >= 4 && room) {
            v = 10;
            town.SetSpecialty(slot, goods);
            // The larger value is kept, so a new fashion cannot lower a level the town already
            // has.
            town.SetSpecialtyLevel(slot, std::max(town.GetSpecialtyLevel(slot), 10));
        } else if (a >= 3 && b >= 3 && room) {
            v = Rand(3) + 5;
            town.SetSpecialty(slot, goods);
            town.SetSpecialtyLevel(slot, std::max(town.GetSpecialtyLevel(slot), v));
        } else {
            v = Rand(3) + 1;
        }
    } else {
        v = Rand(3) + 1;
    }
    p.SetJobResult(v);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
    SayNumber(v, 0);
    ReportToHiringProtagonist(p, 10318);
}

// Gives PERSON_NONE for an invalid faction, so callers test the id before handing anything over.
int HeadOf(int faction) { return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE; }

void FindTreasure(CPerson& p) {
    if (p.GetJobResult() == 0) return;
    const int item = p.GetJobSecondTarget();
    if (!bIsValidItemId(item)) return;
    const int cf = p.GetJobClientFaction();
    const bool mine = cf == GetProtagonistFactionId() && p.GetJobClient() == GetProtagonistId();
    // The finder keeps the item when the protagonist is the client and the job was given for his
    // own faction; otherwise it goes to the head of the client's faction.
    const int to = mine ? p.GetId() : HeadOf(cf);
    if (bIsAnyPersonId(to)) GiveItemToPerson(item, to, 1);
}

void TakeValuables(CPerson& p) {
    const int owner = p.GetJobTarget();
    const int item = p.GetJobSecondTarget();
    // The item may have changed hands since the job was given. If the named owner no longer has it
    // the job fails, and a person hired by the protagonist is also released from it.
    if (!bIsValidItemId(item) || GetItemById(item).GetOwner() != owner) {
        FailJob(p);
        if (bIsHiredByProtagonist(p)) p.ClearJob();
        return;
    }
    const int r = p.GetJobResult();
    if (r != 0) {
        const int me = GetProtagonistId(), mine = GetProtagonistFactionId();
        const int cf = p.GetJobClientFaction();
        // The head of the client's faction is the default receiver. If the protagonist is the
        // client, his own faction's member keeps the item, and a person from elsewhere delivers it
        // to him.
        int to = HeadOf(cf);
        if (cf == mine && p.GetJobClient() == me && p.GetFactionId() == mine) to = p.GetId();
        else if (p.GetJobClient() == me) to = me;
        if (bIsAnyPersonId(to)) GiveItemToPerson(item, to, 1);
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(owner), 3);
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    SayNumber(r, 0);
    ReportToHiringProtagonist(p, 10319);
}

// The job result arrives as the raw amount and leaves in thousands. With 7500 seized, the client's
// home gets 7500, the result becomes 7, a town's rice stock falls by 7, and the raider's home
// loses 7500 / 1200 = 6 morale and 6 training.
void SeizeProvisions(CPerson& p) {
    const int taken = p.GetJobResult();
    if (CPlace* home = PlaceOrNull(GetJobClientHome(p))) home->AddProvisions(taken);
    const int n = taken / 1000;
    // The raw amount was saved in a local above, because the result is overwritten here while the
    // losses at home still need it.
    p.SetJobResult(n);
    const int fort = p.GetHomePlaceId();
    const int town = PickRichestRiceTown(fort);
    if (bIsTownId(town)) {
        CTown& t = GetTownById(town);
        t.SetRiceStock(std::max(t.GetRiceStock() - n, 0));
    }
    p.nAddNotoriety(5);
    if (bIsAnyPersonId(p.GetJobClient())) GetAnyPersonById(p.GetJobClient()).nAddNotoriety(5);
    if (CPlace* home = PlaceOrNull(fort)) {
        home->SetMorale(std::max(home->GetMorale() - taken / 1200, 0));
        home->SetTraining(std::max(home->GetTraining() - taken / 1200, 0));
    }
}

void NegotiateRoute(CPerson& p) {
    const int faction = p.GetJobTarget();
    const int route = p.GetJobSecondTarget();
    if (!bIsValidTradeRouteId(route) || !bIsValidFactionId(faction)) {
        FailJob(p);
        return;
    }
    CTradeRoute& rt = GetTradeRouteTable().GetRoute(route);
    // The route may have changed since the talks began: the job fails unless it still links two
    // towns and is still traded by the faction addressed.
    if (!rt.LinksTwoTowns() || rt.GetTraderFaction() != faction) {
        FailJob(p);
        return;
    }
    const int r = p.GetJobResult();
    if (r < 70) {
        p.SetJobResult(0);
        return;
    }
    const long long total = rt.GetResult();
    // One step of 5 for each begun 500 of the route's result, at most 25: 1200 gives (2 + 1) * 5 =
    // 15. The test for negatives is needed because -100 / 500 truncates to 0 and would still earn
    // 5.
    const long long bonus = total < 0 ? 0 : std::min<long long>((total / 500 + 1) * 5, 25);
    // A result of 80 with a bonus of 15 makes 80 * 4 / 5 + 15 = 79, which is added to the route's
    // cost and becomes the job result.
    const long long x = r * 4 / 5 + bonus;
    CFaction& f = GetFactionById(faction);
    // Twice the standard result of a route negotiation (the row of type 42
    // serves both kinds) marks a deal that costs two points.
    const long long heavy = 2LL * GetJobTypeRecord(42).standard;
    f.ReduceFriendship(p.GetFactionId(), x < heavy ? 1 : 2);
    rt.SetCost(static_cast<int>(std::min<long long>(rt.GetCost() + x, 65535)));
    p.SetJobResult(static_cast<int>(std::min<long long>(x, JOB_RESULT_CAP)));
}

void HuntTraitor(CPerson& p) {
    // Success removes the target for good through the general handling of a lost person; failure
    // leaves the hunter ill, but without the fame loss of other failed attacks.
    if (p.GetJobResult() != 0) OnPersonLost(p.GetJobTarget());
    else p.SetIll(1);
}

// ---------------------------------------------------------------- teams

// Every route between two towns that ends at the town is held up; the
// houses that trade them think less of the raiders.
void HoldUpRoutesAt(int town, int raiders, bool blame) {
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        CTradeRoute& rt = GetTradeRouteTable().GetRoute(i);
        if (!rt.LinksTwoTowns() || (rt.GetTownA() != town && rt.GetTownB() != town)) continue;
        rt.SetHeldUp(1);
        const int trader = rt.GetTraderFaction();
        // A raid on the town itself passes false and leaves the houses' friendship alone.
        if (blame && bIsValidFactionId(trader)) GetFactionById(trader).ReduceFriendship(raiders, 1);
    }
}

// Runs for the whole team at once, and only on the turn of the leader, who is the one whose second
// target is himself. The others get their result and status from him.
void SeizeShips(CPerson& p) {
    if (p.GetJobSecondTarget() != p.GetId() || p.bIsJobDone()) return;
    int team[3];
    const int n = GatherJobPartners(p.GetId(), team, 3, 69);
    // A team that did not come together has been sent home.
    if (n < 3) return;
    const int target = p.GetJobTarget();
    if (!bIsSeaFortId(target)) return;
    CSeaFort& fort = GetSeaFortById(target);
    auto s = [&](int i, int k) { return GetPerson(team[i]).GetSkillLevel(k); };
    // The first member's skill counts twice. Levels 2, 1 and 1 give k = 6 and a base of 136 plus
    // the draw.
    const int k = 2 * s(0, 7) + s(1, 7) + s(2, 7);
    const int base = Rand(20) + 100 + 6 * k;
    const int roll = Rand(static_cast<uint16_t>(k + 2));
    int taken = base;
    // A low roll means the team meets resistance, which grows rarer as k rises. The fort's defence
    // then decides between 80 percent of the haul, 60 percent on a second try with a fresh draw,
    // and -1 for a team beaten off.
    if (roll < 5) {
        const int d = 3 * fort.GetDefence();
        if (d < 3 * Rand(100) + 50 * (s(0, 5) + s(1, 5) + s(2, 5))) taken = base * 8 / 10;
        else if (d < 3 * Rand(100) + 50 * (2 * s(0, 5) + s(1, 5) + s(2, 5))) taken = base * 6 / 10;
        else taken = -1;
    }
    if (taken < 0) {
        for (int i = 0; i < n; ++i) GetPerson(team[i]).SetJobResult(0);
    } else {
        // Ten ships stay in the fort: of 45 at most 35 are taken, and a fort with 10 or fewer
        // loses none.
        taken = std::clamp(taken, 0, std::max(fort.GetShips() - 10, 0));
        fort.SubShips(taken);
        GetPlaceById(p.GetHomePlaceId()).AddShips(taken);
        for (int i = 0; i < n; ++i) AddJobResultCapped(GetPerson(team[i]), taken);
    }
    for (int i = 0; i < n; ++i) GetPerson(team[i]).SetJobStatus(JOB_DONE);
}

// The four team helpers treat index 0 as the leader, who gains or loses more than the rest.
void FameToTeam(const int* team, int n, int leaderGain, int gain) {
    for (int i = 0; i < n; ++i) GetPerson(team[i]).nAddFame(i == 0 ? leaderGain : gain);
}
void ShameToTeam(const int* team, int n) {
    for (int i = 0; i < n; ++i) GetPerson(team[i]).nSubFame(i == 0 ? 3 : 2);
}
void NotorietyToTeam(const int* team, int n, int leaderGain, int gain) {
    for (int i = 0; i < n; ++i) GetPerson(team[i]).nAddNotoriety(i == 0 ? leaderGain : gain);
}
void ClearNotorietyOfTeam(const int* team, int n) {
    for (int i = 0; i < n; ++i) GetPerson(team[i]).nSubNotoriety(i == 0 ? 2 : 1);
}

// The spoils are worked out from the full rice stock, so they must be added before the stock is
// cut. Routes ending here are held up, and each held castle of the same country loses up to 10
// control but keeps at least 1.
void RaidTown(CPerson& p, int town) {
    CTown& t = GetTownById(town);
    if (CPlace* home = PlaceOrNull(GetJobClientHome(p))) home->AddProvisions(t.GetRiceStock() * 3 / 10);
    t.SetRiceStock(std::min(t.GetRiceStock() * 7 / 10, 250));
    for (int g = 0; g < GOODS_COUNT; ++g) t.SetGoodsSupply(g, t.GetGoodsSupply(g) * 8 / 10);
    HoldUpRoutesAt(town, p.GetFactionId(), false);
    const int country = t.GetCountryId();
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        if (castle.GetCountryId() != country || !castle.IsHeld()) continue;
        castle.nSubControl(std::clamp(castle.GetControl() - 1, 0, 10));
    }
}

// Settles one job for five people in a single call: skill and a draw are weighed against the
// target, and the shared outcome is then written to every member. The caller lets it run only on
// the leader's turn.
void SeaTeamJob(CPerson& p, int type) {
    int team[5];
    const int n = GatherJobPartners(p.GetId(), team, 5, type);
    // A team shorter than its size has been sent home: it fails and no
    // missing partner is counted.
    if (n < 5) {
        p.SetJobResult(0);
        return;
    }
    const int leader = p.GetJobSecondTarget();
    const int k = 2 * GetAnyPersonById(leader).GetSkillLevel(3) + GetPerson(team[1]).GetSkillLevel(3) +
                  GetPerson(team[2]).GetSkillLevel(3) + GetPerson(team[3]).GetSkillLevel(3) +
                  GetPerson(team[4]).GetSkillLevel(3);
    const int draw = Rand(static_cast<uint16_t>(k));
    const int target = p.GetJobTarget();
    const int own = p.GetFactionId();
    const int cf = p.GetJobClientFaction();
    const int scale = bIsValidPlaceId(target) ? GetPlaceById(target).GetScale() : 0;
    bool won = false;
    switch (type) {
    case 70:
        // With a leader at level 3 and four partners at 2, k is 14. Against scale 24 the bar is
        // 36, so the draw must be at least 9; the 17 / 10 of type 74 raises the bar to 40 and the
        // draw to 13.
        won = draw + 2 * k > scale * 3 / 2;
        if (won) {
            if (bIsValidFactionId(own)) GetFactionById(own).AddFriendship(cf, 2);
            if (bIsTownId(target)) HoldUpRoutesAt(target, own, true);
            NotorietyToTeam(team, n, 3, 2);
        } else {
            if (bIsValidFactionId(own)) GetFactionById(own).ReduceFriendship(cf, 2);
            ShameToTeam(team, n);
        }
        break;
    case 71: {
        CWaterwayZone& zone = GetWaterwayTable().GetZone(target);
        won = bIsValidWaterwayIndex(target) && draw + 5 * k > zone.GetRisk() * 4 / 5;
        if (won) {
            FameToTeam(team, n, 3, 2);
            ClearNotorietyOfTeam(team, n);
            zone.ReduceRisk(30);
        } else {
            ShameToTeam(team, n);
        }
        break;
    }
    case 72:
        won = draw + 2 * k > scale * 3 / 2;
        if (won) {
            if (bIsTownId(target)) RaidTown(p, target);
            FameToTeam(team, n, 2, 1);
            NotorietyToTeam(team, n, 3, 2);
        } else {
            ShameToTeam(team, n);
        }
        break;
    case 74:
        won = draw + 2 * k > scale * 17 / 10;
        if (won) {
            if (bIsTownId(target)) {
                const int guild = GetRegionTable().GetGuildFactionId(GetTownById(target).GetRegion());
                if (bIsValidFactionId(guild)) GetFactionById(guild).AddFriendship(own, 2);
            }
            FameToTeam(team, n, 3, 2);
            ClearNotorietyOfTeam(team, n);
        } else {
            ShameToTeam(team, n);
        }
        break;
    default: break;
    }
    // Marking all members as done here keeps the job from being settled again when their own turns
    // come. Unspent funds are used up whatever the outcome.
    for (int i = 0; i < n; ++i) {
        CPerson& m = GetPerson(team[i]);
        m.SetJobResult(won ? 1 : 0);
        m.nSubJobFunds(m.GetJobFundsLeft());
        m.SetJobStatus(JOB_DONE);
    }
    // The results had to be written first, because the number in the message is read back from the
    // job.
    if (type != 70 && type != 72) return;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
    if (type == 70) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(leader), 2);
        SayNumber(GetAnyPersonById(leader).GetJobResult(), 0);
    } else {
        SayNumber(p.GetJobResult(), 0);
    }
    if (!bIsHiredByProtagonist(p)) return;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 1);
    if (type != 70) g_MessageText.SetPersonArg(static_cast<uint32_t>(p.GetId()), 2);
    WorldNotice(type == 70 ? 10325 : 10326);
    // The jobs are cleared last, after the message has taken its values from them.
    for (int i = 0; i < n; ++i) GetPerson(team[i]).ClearJob();
}

}  // namespace

int PickRichestRiceTown(int fort) {
    (void)fort;
    int best = PLACE_NONE;
    // Starting below zero lets the first town win even with an empty stock, so a town is found in
    // any case.
    int most = -1;
    // The raiders reach the home towns 180..241 only, not the far ports.
    for (int t = FIRST_TOWN; t <= LAST_HOME_TOWN; ++t) {
        const int stock = GetTownById(t).GetRiceStock();
        // A tie is settled by a coin toss, and the random number is drawn only then.
        if (stock > most || (stock == most && Chance(50))) {
            best = t;
            most = stock;
        }
    }
    return best;
}

// Gives 1 only on the turn of a team's leader whose job is still open. If the protagonist is a
// partner under that leader in the same kind of job, it gives 0; if he leads the team himself, it
// does not stand in the way.
int IsTeamCompletionDue(int person) {
    if (!bIsPersonId(person)) return 0;
    CPerson& p = GetPerson(person);
    if (p.GetJobSecondTarget() != person || p.bIsJobDone()) return 0;
    const int me = GetProtagonistId();
    if (bIsPersonId(me) && me != person) {
        CPerson& hero = GetPerson(me);
        if (hero.HasJob(p.GetJobType()) && hero.GetJobSecondTarget() == person) return 0;
    }
    return 1;
}

// The return value says whether the type belongs to this group, not whether the job succeeded: a
// team member whose turn changes nothing still gives true.
bool CompleteCovertJob(int person, int type) {
    CPerson& p = GetPerson(person);
    switch (type) {
    case 14:
    case 48:
    case 81:
    case 112: FindTalent(p); return true;
    case 15:
    case 49:
    case 82: SurveyPlace(p); return true;
    case 60: WatchStrategy(p); return true;
    case 16:
    case 50:
    case 83: Sabotage(p); return true;
    case 17:
    case 51: SpreadRumours(p); return true;
    case 18:
    case 52:
    case 84: SetFire(p); return true;
    case 34:
    case 65: Escort(p, true); return true;
    case 40:
    case 67: Escort(p, false); return true;
    case 39: Attack(p, false); return true;
    case 41:
    case 68: Attack(p, true); return true;
    case 43: HuntTraitor(p); return true;
    case 35: StartFashion(p); return true;
    case 36: FindTreasure(p); return true;
    case 37:
    case 66: TakeValuables(p); return true;
    case 38: SeizeProvisions(p); return true;
    case 42:
    case 73: NegotiateRoute(p); return true;
    case 69: SeizeShips(p); return true;
    case 70:
    case 71:
    case 72:
    case 74:
        if (IsTeamCompletionDue(person)) SeaTeamJob(p, type);
        return true;
    default: return false;
    }
}
