/*
 * Plays the orders fought with a fleet and the taking of ships from a shipyard. AnnounceFleetOrder
 * moves a fresh order from job status 1 to 2; RunFleetOrderAtPlace sends it to RunFrame, which
 * gathers the crew, lets one scene function run its days and battles, and then settles rewards,
 * funds and job status 3. The seizure of ships stands apart from that frame and does its own
 * settling. A pending shell request travels up as -1 and stops an order before it is settled.
 */
#include "persons/fleet_orders.h"

#include "engine/base.h"
#include "engine/waits.h"
#include "melee/fight.h"
#include "persons/interaction_talk.h"
#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/job_system.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "worldmap/map_encounters.h"

#include <algorithm>

namespace {

constexpr int kNobody = 1101;
constexpr int kResultCap = 60000;
constexpr int kSkillMartial = 5, kSkillStratagem = 7;

// Below 0 the real battle is fought; from 0 up the value itself is the answer.
int g_fixedFleetBattle = -1;

COfficer& Hero() { return GetProtagonist(); }
CPerson& Person(int id) { return GetAnyPersonById(id); }
bool ShellRequestPending() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }

// The crew gathered for an order: entry 0 the leader, nobody where a member
// is missing.
struct Crew {
    int ids[5] = {kNobody, kNobody, kNobody, kNobody, kNobody};
    int n = 0;
    int L() const { return ids[0]; }
    int M1() const { return ids[1]; }
    int M2() const { return ids[2]; }
    // A missing member's line is the leader's.
    int Voice(int id) const { return id == kNobody ? ids[0] : id; }
    int Level(int id, int skill) const { return id == kNobody ? 0 : Person(id).GetSkillLevel(skill); }
    // Member k still carries the order: a short crew lost it when it was
    // gathered, and its job record is then left alone. Writing a result and
    // the done mark into that emptied record would leave the protagonist (who
    // is always of the crew) marked as on a finished order with no order in
    // it: the monthly check clears that mark only for others, and while it
    // stands he can neither take his leave nor become a house's instructor.
    bool Carries(int k, int order) const {
        return k >= 0 && k < n && bIsPersonId(ids[k]) && Person(ids[k]).bHasJobStatus() &&
               Person(ids[k]).GetJobType() == order;
    }
};

// The five ids of Crew are the upper limit for max. Even when no partner is found the count is
// raised to 1 and the person himself fills an empty entry 0, so the scenes can count on a leader.
Crew Gather(int person, int max, int type) {
    Crew c;
    c.n = std::max(GatherJobPartners(person, c.ids, max, type), 1);
    if (!bIsPersonId(c.ids[0])) c.ids[0] = person;
    return c;
}

// A missing speaker is replaced by the leader, but a missing listener stays nobody: the fallback
// of Voice does not apply to listeners.
void Line(const Crew& c, int speaker, uint32_t id, int listener) {
    InteractionTalk().Say(c.Voice(speaker), id, listener == kNobody ? kNobody : c.Voice(listener));
}

int Luck() { return Hero().GetLuck(); }

// Five days of a stretch with the scene's controls disabled; false when a
// shell request stopped them.
bool PassStretch() {
    g_Navigator.EnableSceneControls(0);
    PassDaysWithRequestCheck(5, 1);
    // Given back before the request is looked at, so that a stopped stretch does not leave the
    // controls disabled.
    g_Navigator.EnableSceneControls(1);
    return !ShellRequestPending();
}

int NoticeSpeaker(int r) {
    static const int kList[6] = {1067, 1076, 1085, 1068, 1077, 1064};
    return kList[r];
}

// Cuts every trade route between two towns that has the place as one end;
// the number cut.
int CutRoutesOf(int place) {
    int cut = 0;
    for (int i = 0; i < TRADE_ROUTE_COUNT; ++i) {
        CTradeRoute& r = GetTradeRouteTable().GetRoute(i);
        if (!r.LinksTwoTowns() || (r.GetTownA() != place && r.GetTownB() != place)) continue;
        r.SetHeldUp(1);
        ++cut;
    }
    return cut;
}

// The outcome of an order's scene: -1 a shell request, 0 failure, 1 success.
using Scene = int (*)(const Crew&, int place);

int Target() { return Hero().GetJobTarget(); }

// --------------------------------------------------------------- scenes

int BlockShippingBattle(const Crew& c) {
    CInteractionTalk& talk = InteractionTalk();
    Line(c, Me(), 4237, c.L());
    talk.Say(1069, 4270, 1098);
    talk.Say(1098, 4271, 1069);
    Line(c, c.L(), 4233, Me());
    talk.Close();
    const int won = nRunFleetBattle();
    // Tested before the result, because an interrupted battle must end as -1 and not be settled as
    // a loss.
    if (ShellRequestPending()) return -1;
    if (won) {
        Line(c, c.L(), 4234, Me());
        talk.Close();
    }
    return won;
}

void CollectShippingToll(const Crew& c) {
    static const int kPayers[4] = {1069, 1067, 1075, 1085};
    CInteractionTalk& talk = InteractionTalk();
    // Halving a draw of 0..6 makes the payers uneven: the first three come up in two cases of
    // seven each, the last in one. That last one has the highest range; with luck 5 it gives 350
    // to 849.
    const int r = Rand(7) / 2;
    Line(c, Me(), 4223, c.L());
    talk.Say(kPayers[r], 4272, Me());
    talk.Say(Me(), 4273, kPayers[r]);
    const int l = Luck();
    int g = 0;
    switch (r) {
    case 0: g = Rand(200) + 50 * l; break;
    case 1: g = Rand(100) + 30 * l; break;
    case 2: g = Rand(10) + 10 * l; break;
    default: g = Rand(500) + 70 * l; break;
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(g), 0);
    talk.Narrate(4274);
    ReceiveGold(g);
    Line(c, c.L(), 4275, Me());
    talk.Close();
}

int BlockShippingScene(const Crew& c, int place) {
    CInteractionTalk& talk = InteractionTalk();
    // The max matters because the value is cast to unsigned: scale 10 and luck 4 give 20 + 10 - 40
    // = -10, which becomes 0 and not a huge number. Scale 20 and luck 3 give 20.
    const int p = std::max(0, 2 * GetPlaceById(place).GetScale() + 10 - 10 * Luck());
    const int r = Rand(6);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    talk.Say(NoticeSpeaker(r), r < 3 ? 4216 : 4217, c.L());
    Line(c, c.L(), 4269, c.M1());
    talk.Close();
    // Four stretches of five days, each with a battle or a toll. The first lost battle ends the
    // scene, and tolls taken before it are not given back here.
    for (int i = 0; i < 4; ++i) {
        if (!PassStretch()) return -1;
        if (Chance(static_cast<uint32_t>(p))) {
            const int won = BlockShippingBattle(c);
            if (won <= 0) return won;
        } else {
            CollectShippingToll(c);
        }
    }
    return 1;
}

int WaterBanditBattle(const Crew& c) {
    CInteractionTalk& talk = InteractionTalk();
    talk.Say(1098, 4118, Me());
    Line(c, c.L(), 4278, 1098);
    talk.Close();
    const int won = nRunFleetBattle();
    if (ShellRequestPending()) return -1;
    if (won) {
        talk.Say(1098, 4279, Me());
        Line(c, c.L(), 4280, 1098);
        talk.Close();
    }
    return won;
}

int SubdueScene(const Crew& c, int) {
    // For this order the job target is the index of a waterway zone, not a place; RunFrame turns
    // it into the zone's port for its own test.
    CWaterwayZone& zone = GetWaterwayTable().GetZone(Target());
    Line(c, c.L(), 4277, c.M1());
    InteractionTalk().Close();
    for (int i = 0; i < 4; ++i) {
        if (!PassStretch()) return -1;
        if (!Chance(static_cast<uint32_t>(zone.GetRisk()))) continue;
        const int won = WaterBanditBattle(c);
        if (won <= 0) return won;
        // Each won battle adds one to the job result of those still carrying the order. Without a
        // battle the result is not touched here, and RunFrame lifts a 0 to 1.
        for (int k = 0; k < c.n; ++k)
            if (c.Carries(k, 71)) Person(c.ids[k]).nAddJobResult(1);
    }
    return 1;
}

int RaidScene(const Crew& c, int place) {
    CInteractionTalk& talk = InteractionTalk();
    const int r = Rand(6);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    talk.Say(NoticeSpeaker(r), r < 3 ? 4216 : 4217, c.L());
    talk.Close();
    const int won = nRunFleetBattle();
    if (ShellRequestPending()) return -1;
    if (!won) return 0;
    CTown& town = GetTownById(place);
    // The provisions go to the home of the one who gave the job. Without a valid client or home
    // that step is left out, while the town loses its stock all the same.
    const int client = Hero().GetJobClient();
    const int home = bIsPersonId(client) ? Person(client).GetHomePlaceId() : PLACE_NONE;
    Line(c, c.L(), 4218, c.M1());
    // Read once, before the stock is cut: with 100 in stock the home gets 30000 provisions and the
    // town keeps 70.
    const int rice = town.GetRiceStock();
    if (bIsValidPlaceId(home)) GetPlaceById(home).AddProvisions(rice * 300);
    town.SetRiceStock(rice * 7 / 10);
    for (int g = 0; g < 100; ++g) town.SetGoodsSupply(g, town.GetGoodsSupply(g) * 8 / 10);
    const int cut = CutRoutesOf(place);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    talk.Narrate(cut > 0 ? 4219 : 4220);
    Line(c, c.L(), 4231, c.M1());
    // Each occupied castle of the town's country loses up to 10 control but is not brought below 1
    // by this: 40 falls to 30, 6 falls to 1, and 0 is left alone.
    for (int id = 0; id < CASTLE_COUNT; ++id) {
        CCastle& castle = GetCastleById(id);
        if (!castle.bIsOccupied() || castle.GetCountryId() != town.GetCountryId()) continue;
        const int control = castle.GetControl();
        if (control > 0) castle.nSubControl(std::min(control - 1, 10));
    }
    return 1;
}

int PortGuardBattle(const Crew& c) {
    CInteractionTalk& talk = InteractionTalk();
    Line(c, Me(), 4237, c.L());
    talk.Say(1098, 4232, Me());
    Line(c, c.L(), 4233, Me());
    talk.Close();
    const int won = nRunFleetBattle();
    if (ShellRequestPending()) return -1;
    if (won) {
        Line(c, c.L(), 4234, Me());
        talk.Close();
    }
    return won;
}

void PortGuardPatrol(const Crew& c) {
    static const int kTownspeople[5] = {1067, 1068, 1070, 1069, 1075};
    CInteractionTalk& talk = InteractionTalk();
    Line(c, Me(), 4237, c.L());
    talk.Say(kTownspeople[Rand(5)], 4238, Me());
    Line(c, Me(), 4239, c.L());
    Line(c, c.L(), 4240, Me());
    talk.Close();
}

int GuardScene(const Crew& c, int place) {
    CInteractionTalk& talk = InteractionTalk();
    // Seven tenths of the chance used for blocking: scale 20 and luck 3 give 20 there and 14 here.
    const int p = std::max(0, 2 * GetPlaceById(place).GetScale() + 10 - 10 * Luck()) * 7 / 10;
    talk.Say(1085, 4227, Me());
    Line(c, c.L(), 4228, c.M1());
    talk.Close();
    for (int i = 0; i < 4; ++i) {
        if (!PassStretch()) return -1;
        if (Chance(static_cast<uint32_t>(p))) {
            const int won = PortGuardBattle(c);
            if (won <= 0) return won;
        } else {
            PortGuardPatrol(c);
        }
    }
    return 1;
}

// ------------------------------------------------------- the common frame

struct Reward {
    int fameL, fameOthers, notorietyL, notorietyOthers;
};

// Goes by valid id alone, not by Carries: a member whose order was dropped still gets his share of
// fame and notoriety, though RunFrame leaves his job record untouched. A negative notoriety figure
// is taken off.
void RewardMembers(const Crew& c, const Reward& r) {
    for (int k = 0; k < c.n; ++k) {
        if (!bIsPersonId(c.ids[k])) continue;
        CPerson& m = Person(c.ids[k]);
        const int fame = k == 0 ? r.fameL : r.fameOthers;
        const int notoriety = k == 0 ? r.notorietyL : r.notorietyOthers;
        if (fame > 0) m.nAddFame(fame);
        if (notoriety > 0) m.nAddNotoriety(notoriety);
        if (notoriety < 0) m.nSubNotoriety(-notoriety);
    }
}

int RunFrame(int order, int place, Scene scene) {
    COfficer& me = Hero();
    if (me.GetJobStatus() == 3 || me.GetJobType() != order) return 0;
    const int target = order == 71 ? GetWaterwayTable().GetZone(Target()).GetPort() : Target();
    if (place != target) return 0;
    // Leader, target and client faction are read before the scene lets its days pass, so the
    // settlement goes by the order as it stood at the start.
    const int leader = me.GetJobSecondTarget();
    const int jobTarget = Target();
    const int serves = me.GetJobClientFaction();
    const Crew c = Gather(bIsPersonId(leader) ? leader : Me(), 5, order);
    const int outcome = scene(c, place);
    if (outcome < 0) return 0;
    CInteractionTalk& talk = InteractionTalk();
    const int mine = GetProtagonistFactionId();
    if (outcome > 0) {
        switch (order) {
        case 70:
            Line(c, c.L(), 4229, Me());
            Line(c, c.L(), 4231, Me());
            RewardMembers(c, {0, 0, 3, 2});
            CutRoutesOf(place);
            if (bIsValidFactionId(serves) && bIsValidFactionId(mine)) GetFactionById(serves).AddFriendship(mine, 2);
            break;
        case 71:
            Line(c, c.L(), 4281, c.M1());
            Line(c, c.L(), 4231, Me());
            RewardMembers(c, {3, 2, -2, -1});
            GetWaterwayTable().GetZone(jobTarget).ReduceRisk(30);
            break;
        case 72: RewardMembers(c, {2, 1, -3, -2}); break;
        default: {
            Line(c, c.L(), 4229, Me());
            talk.Say(1085, 4230, Me());
            Line(c, c.L(), 4231, Me());
            RewardMembers(c, {3, 2, -2, -1});
            const int owner = GetPlaceById(place).GetOwnerFactionId();
            if (bIsValidFactionId(owner) && bIsValidFactionId(mine)) GetFactionById(owner).AddFriendship(mine, 2);
            break;
        }
        }
        for (int k = 0; k < c.n; ++k) {
            if (!c.Carries(k, order)) continue;
            CPerson& m = Person(c.ids[k]);
            // Order 71 may already hold its count of battles from SubdueScene; writing 1 over it
            // would lose the count.
            if (order != 71 || m.GetJobResult() == 0) m.SetJobResult(1);
        }
    } else {
        Line(c, c.L(), 4221, c.M1());
        talk.Narrate(4222);
        for (int k = 0; k < c.n; ++k) {
            if (!bIsPersonId(c.ids[k])) continue;
            Person(c.ids[k]).nSubFame(k == 0 ? 3 : 2);
            if (c.Carries(k, order)) Person(c.ids[k]).SetJobResult(0);
        }
    }
    // Friendship with the owner of the blocked place falls on success and failure alike, so this
    // stands outside the outcome branches.
    if (order == 70) {
        const int owner = GetPlaceById(place).GetOwnerFactionId();
        if (bIsValidFactionId(owner) && bIsValidFactionId(mine)) GetFactionById(owner).ReduceFriendship(mine, 2);
    }
    talk.Close();
    // One unit of funds stands for 10 gold here. With funds at 5, 50 gold are paid once, while
    // each member carrying the order has 5 taken off his record.
    const int funds = GetJobTypeRecord(order).funds;
    PayGold(10 * funds);
    GetArmyByIndex(0).Disband();
    for (int k = 0; k < c.n; ++k) {
        if (!c.Carries(k, order)) continue;
        Person(c.ids[k]).nSubJobFunds(funds);
        Person(c.ids[k]).SetJobStatus(3);
    }
    g_GameSound.SwitchBGM(GetProtagonistBgmTrack(), 1, 1000);
    return 1;
}

bool IsFleetOrder(int type) { return type == 70 || type == 71 || type == 72 || type == 74; }

// ---------------------------------------------------- seizing the ships

void TakeShips(const Crew& c, int amount, int fort) {
    CInteractionTalk& talk = InteractionTalk();
    Line(c, c.L(), 4248, kNobody);
    Line(c, c.L(), 4249, kNobody);
    CSeaFort& f = GetSeaFortById(fort);
    // The last 10 ships stay in the fort: of 45 at most 35 can go, whatever amount was drawn, and
    // at 10 or fewer none.
    const int ships = f.GetShips();
    const int take = ships <= 10 ? 0 : std::min(amount, ships - 10);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(take), 0);
    talk.Narrate(4250);
    Line(c, c.L(), 4251, kNobody);
    AddProtagonistSkillExperience(kSkillStratagem, 7, 1);
    f.SubShips(take);
    const int home = Person(c.L()).GetHomePlaceId();
    if (bIsSeaFortId(home)) GetSeaFortById(home).AddShips(take);
    for (int k = 0; k < c.n; ++k)
        if (c.Carries(k, 69)) Person(c.ids[k]).SetJobResult(std::min(amount, kResultCap));
}

// 1 taken, 0 failed, -1 a shell request.
int SeizeShipsByForce(const Crew& c, int fort, int amount) {
    CInteractionTalk& talk = InteractionTalk();
    Line(c, c.L(), 4248, kNobody);
    Line(c, c.L(), 4252, kNobody);
    Line(c, c.M1(), 4253, c.L());
    talk.Close();
    const int d = GetPlaceById(fort).GetDefence();
    const int encounter = d >= 200 ? 48 : d >= 100 ? 49 : 50;
    auto setArgs = [&] {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(fort), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(d), 0);
    };
    auto won = [&] {
        Line(c, c.M1(), 4259, c.L());
        Line(c, c.M2(), 4260, c.L());
        Line(c, c.L(), 4262, c.M1());
        return 1;
    };
    auto lost = [&] {
        Line(c, c.M1(), 4259, c.L());
        Line(c, c.M2(), 4263, c.L());
        Line(c, c.L(), 4264, c.M1());
        return 0;
    };
    auto retreat = [&] {
        Line(c, c.L(), 4248, kNobody);
        Line(c, c.M2(), 4254, c.L());
        Line(c, c.M1(), 4256, c.L());
        Line(c, c.L(), 4257, kNobody);
    };
    const int me = Me();
    // There are two attempts, one fought and one rolled. As a member he fights first and, if
    // beaten, the leader's roll decides; as the leader he fights only after the members' roll has
    // failed. Against defence 150 a leader of martial level 2 needs a draw above 50, since 50 * 2
    // = 100 is added.
    if (me == c.M1() || me == c.M2()) {
        GetProtagonistTable().SetJobPerson(me == c.M1() ? c.M2() : c.M1());
        const int fight = bRunSceneFight(encounter, kNobody, nullptr);
        // Reset before the request test, so that the companion is taken out again on either path.
        GetProtagonistTable().SetJobPerson(kNobody);
        if (ShellRequestPending()) return -1;
        if (fight) return 1;
        retreat();
        setArgs();
        if (Rand(100) + 50 * c.Level(c.L(), kSkillMartial) > d) return won();
        return lost();
    }
    setArgs();
    if (Rand(100) + 25 * (c.Level(c.M1(), kSkillMartial) + c.Level(c.M2(), kSkillMartial)) > d) {
        Line(c, c.L(), 4248, kNobody);
        Line(c, c.M1(), 4265, c.L());
        Line(c, c.M2(), 4266, c.L());
        Line(c, c.L(), 4267, c.M1());
        return 1;
    }
    retreat();
    const int fight = bRunSceneFight(encounter, kNobody, nullptr);
    if (ShellRequestPending()) return -1;
    return fight ? won() : lost();
}

}  // namespace

int nRunFleetBattle() {
    if (g_fixedFleetBattle >= 0) return g_fixedFleetBattle;
    return RunMapFieldBattle(0, nullptr);
}

void SetFixedFleetBattleOutcome(int won) { g_fixedFleetBattle = won; }

void AnnounceFleetOrder() {
    COfficer& me = Hero();
    const int order = me.GetJobType();
    // Status 1 marks an order not yet announced. Members carrying it are set to 2 at the end,
    // which keeps the talk from being repeated.
    if (me.GetJobStatus() != 1 || !IsFleetOrder(order) || !GetArmyByIndex(0).IsActive()) return;
    const Crew c = Gather(Me(), 5, order);
    const int target = Target();
    switch (order) {
    case 70: g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0); break;
    case 71: g_MessageText.SetWaterwayArg(static_cast<uint32_t>(target), 0); break;
    default: g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0); break;
    }
    const uint32_t brief = order == 70 ? 4268 : order == 71 ? 4276 : order == 72 ? 4214 : 4224;
    Line(c, c.L(), brief, c.M1());
    int speaker = Me();
    // When he leads, another member answers: with a crew of 3, 1 + Rand(2) picks entry 1 or 2.
    // Alone he answers himself, and the test also keeps Rand from being called with 0.
    if (c.L() == Me()) speaker = c.n > 1 ? c.ids[1 + Rand(static_cast<uint16_t>(c.n - 1))] : Me();
    Line(c, speaker, order == 74 ? 4225 : 4215, c.L());
    InteractionTalk().Close();
    for (int k = 0; k < c.n; ++k)
        if (c.Carries(k, order)) Person(c.ids[k]).SetJobStatus(2);
}

int RunFleetOrderAtPlace(int place) {
    // The order's own days run the army step again: it is not played twice.
    static bool running = false;
    COfficer& me = Hero();
    const int status = me.GetJobStatus();
    if (running || !bIsValidPlaceId(place) || (status != 1 && status != 2) || !IsFleetOrder(me.GetJobType()) ||
        !GetArmyByIndex(0).IsActive())
        return 0;
    // Each case has to come out at the reset below; a return from inside the switch would leave
    // the flag set and block later orders.
    running = true;
    int ran;
    switch (me.GetJobType()) {
    case 70: ran = BlockShipping(place); break;
    case 71: ran = SubdueWaterBandits(place); break;
    case 72: ran = RaidCoast(place); break;
    default: ran = GuardPortTown(place); break;
    }
    running = false;
    return ran;
}

int BlockShipping(int place) { return RunFrame(70, place, BlockShippingScene); }
int SubdueWaterBandits(int place) { return RunFrame(71, place, SubdueScene); }
int RaidCoast(int place) { return RunFrame(72, place, RaidScene); }
int GuardPortTown(int place) { return RunFrame(74, place, GuardScene); }

void SeizeShipsAtShipyard(int fort) {
    const Crew c = Gather(Me(), 3, 69);
    CInteractionTalk& talk = InteractionTalk();
    Line(c, c.L(), 4242, c.M1());
    Line(c, c.M1(), 4243, c.L());
    talk.Close();
    bWaitFramesUnlessInput(200);
    Line(c, c.L(), 4244, c.M1());
    Line(c, c.M1(), 4245, c.L());
    Line(c, c.M2(), 4246, c.L());
    Line(c, c.L(), 4247, c.M1());
    talk.Close();
    // The leader's stratagem counts double. Levels 2 and 1 under a leader of 3 give t = 9, an
    // amount of 154 to 173, and without the card a draw of 0..10 that must exceed 4. With t at 3
    // and no card the draw ends at 4, so it comes to force every time.
    const int t =
        c.Level(c.M1(), kSkillStratagem) + c.Level(c.M2(), kSkillStratagem) + 2 * c.Level(c.L(), kSkillStratagem);
    const int bonus = ShowOwnedCatalogueCard(1077) ? 2 : 0;
    const int amount = Rand(20) + 6 * t + 100;
    if (Rand(static_cast<uint16_t>(bonus + t + 2)) > 4) {
        TakeShips(c, amount, fort);
    } else {
        const int taken = SeizeShipsByForce(c, fort, amount);
        // After a shell request the order keeps its job status, as the loop that sets it to 3 is
        // passed over.
        if (taken < 0) return;
        // Ships won by fighting are fewer: an amount of 160 becomes 128.
        if (taken) TakeShips(c, amount * 8 / 10, fort);
    }
    talk.Close();
    // A failed seizure closes the order as well; it only writes no job result.
    for (int k = 0; k < c.n; ++k)
        if (c.Carries(k, 69)) Person(c.ids[k]).SetJobStatus(3);
}
