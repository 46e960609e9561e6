#include "siege/siege.h"
#include "siege/ceasefire_talks.h"
#include "siege/siege_cutins.h"
#include "siege/siege_screen.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "shell/career_music.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "worldmap/relief_requests.h"
#include "worldmap/status_panel.h"

#include <algorithm>

CWarRecord* g_CurrentSiege = nullptr;

void SetCurrentSiege(CWarRecord* record) { g_CurrentSiege = record; }

namespace {

constexpr int kLeaveTrack = 17;

// The stage may run: a record is being processed, in use and undecided.
CWarRecord* Current() {
    CWarRecord* r = g_CurrentSiege;
    return r && r->bIsInUse() && !r->bIsDecided() ? r : nullptr;
}

// Announcements are shown only while the player's army takes part and the
// siege is not the tutorial's.
bool Announces(const CWarRecord& r) { return r.bHasPlayerArmy() && !r.IsTutorial(); }

int CampOwner(const CWarRecord& r, int side) { return r.Side(side).GetOwnerFactionId(); }

int StatusTowards(int from, int to) {
    if (from < 0 || from >= 120 || to < 0 || to >= 120) return 0;
    return GetFactionById(from).GetRelationStatus(to);
}

}  // namespace

void CWarRecord::DailyUpdate() {
    if (!bIsInUse()) return;
    UpdateState();
    if (bIsDecided()) {
        EndSiege(this);
        return;
    }
    WarHeaderRecord& h = Header();
    h.nAddDay();
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        WarSideRecord& s = Side(side);
        s.days = bIsSideActive(side) ? static_cast<uint8_t>(std::min(s.days + 1, 255)) : 0;
    }
    for (int camp = 0; camp < 2; ++camp) {
        h.SetTalksHeldToday(camp, 0);
        h.SetOfferWait(camp, std::max(h.GetOfferWait(camp) - 1, 0));
        h.SetReliefRequested(camp, 0);
        h.SetReliefDelay(camp, std::max(h.GetReliefDelay(camp) - 1, 0));
    }
    h.dailyFlags &= 0xF0;
    RunSiegeDay(*this);
    if (!bIsInUse()) return;
    WriteBackArmies();
    WriteBackPlace();
    if (bIsDecided()) EndSiege(this);
}

void RunSiegeDay(CWarRecord& record) {
    record.Header().dailyFlags |= WAR_DAILY_REDRAW;
    g_CurrentSiege = &record;
    if (IsSiegeScreenOf(&record)) {
        // The new day's picture in one batch, under the new day's weather.
        {
            CUpdateScope batch;
            g_MessageWindow.End();
            RedrawStatusPanel();
            RefreshSiegeScreen(&record);
            g_SiegeScreen->UpdateWeather();
        }
        g_SiegeScreen->PlayWeatherSound(1);
    }
    if (Current()) CheckSidesWithdraw();
    if (Current()) ChooseAllAreas();
    if (Current()) {
        SupplyProvisions();
        if (Current()) LongSiegeFatigue();
        RefreshSiegeScreen(&record);
    }
    if (Current() && record.bHasPlayerArmy()) RedrawStatusPanel();
    if (Current()) OfferCeasefireByComputer(record);
    if (Current()) ConsiderReliefRequests();
    if (Current()) RunSiegeFighting();
    g_CurrentSiege = nullptr;
}

void CheckSiegeAlliances() {
    CWarRecord* r = Current();
    if (!r) return;
    const bool playerBefore = r->bHasPlayerArmy();
    const int defender = CampOwner(*r, 0);
    for (int side = 1; side < WAR_SIDE_COUNT; ++side) {
        if (!r->bIsSideActive(side)) continue;
        const int f = CampOwner(*r, side);
        if (f == defender || StatusTowards(defender, f) == 0) continue;
        if (r->bHasPlayerArmy() && (side == r->GetPlayerSide() || side == 1)) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), 0);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(defender), 1);
            g_MessageWindow.ShowNoticeToPlayer(12504);
            SayAsSiegeUnit(*r, r->GetPlayerSide() * WAR_UNITS_PER_SIDE, 12506, WAR_SLOT_NONE, 1);
            g_MessageWindow.End();
        }
        r->WithdrawSide(side, 0);
        r->UpdateState();
        if (side == 1) break;
    }
    if (!r->bIsDecided()) {
        const int main = CampOwner(*r, 1);
        for (int side = 2; side < WAR_SIDE_COUNT; ++side) {
            if (!r->bIsSideActive(side)) continue;
            const int f = CampOwner(*r, side);
            if (f == main || StatusTowards(main, f) != 0) continue;
            if (r->bHasPlayerArmy()) {
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), 0);
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(main), 1);
                g_MessageWindow.ShowNoticeToPlayer(12505);
                if (side == r->GetPlayerSide()) SayAsSiegeUnit(*r, side * WAR_UNITS_PER_SIDE, 12506, WAR_SLOT_NONE, 1);
                g_MessageWindow.End();
            }
            r->WithdrawSide(side, 0);
        }
    }
    if (playerBefore && !r->bHasPlayerArmy() && !r->bIsDecided()) LeaveSiegeScreen();
}

void CheckSidesWithdraw() {
    CWarRecord* r = Current();
    if (!r) return;
    const bool playerBefore = r->bHasPlayerArmy();
    CheckSiegeAlliances();
    if (r->bIsDecided()) return;
    for (int side = 0; side < WAR_SIDE_COUNT && !r->IsNavalAttack(); ++side) {
        // A garrison with no other place to go stays and fights on.
        if (!r->bIsSideActive(side) || nCanWithdraw(*r, side) != 0) continue;
        if (IsProtagonistId(r->Unit(side * WAR_UNITS_PER_SIDE).person)) continue;
        const int score = nGetSiegeScore(*r, GetSiegeCampOfSide(side));
        int troops = 0, morale = 0;
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            const WarUnitRecord& u = r->Unit(side * WAR_UNITS_PER_SIDE + unit);
            if (!u.bIsFit()) continue;
            troops += u.GetTroops();
            morale += u.morale;
        }
        if (!(side >= 2 || score < 0) || !(troops < 1000 || morale < 100)) continue;
        AnnounceSideWithdraws(side, troops < 1000 ? 1 : 0);
        r->WithdrawSide(side, 0);
        RefreshSiegeScreen(r);
        if (IsSiegeMainSide(side)) {
            r->UpdateState();
            break;
        }
    }
    if (playerBefore && !r->bHasPlayerArmy() && !r->bIsDecided()) LeaveSiegeScreen();
}

void ChooseAllAreas() {
    CWarRecord* r = Current();
    if (!r) return;
    static constexpr int kOrder[] = {1, 2, 3, 4, 0};
    for (int side : kOrder)
        if (r->bIsSideActive(side)) ChooseSideAreas(*r, side, 1);
    // The open screen shows the units where they now stand.
    if (IsSiegeScreenOf(r)) g_SiegeScreen->SelectArea(g_SiegeScreen->selectedArea);
}

void ChooseSideAreas(CWarRecord& record, int side, int keepProtagonist) {
    if (!record.bIsSideActive(side)) return;
    if (IsProtagonistId(record.Unit(side * WAR_UNITS_PER_SIDE).person) && IsSiegeScreenOf(&record)) return;
    const WarHeaderRecord& h = record.Header();
    const int place = record.GetPlaceId();
    const CPlace& p = GetPlaceById(place);
    const int foothold = p.GetFoothold();
    const bool castle = bIsCastleId(place), seaFort = bIsSeaFortId(place), mountainFort = bIsMountainFortId(place);
    auto standing = [&](int w) { return h.IsWorkPresent(w) && h.GetWork(w) > 0; };
    const int camp = GetSiegeCampOfSide(side);
    // The fit units of a camp at an area, less the unit itself.
    auto countAt = [&](int area, int forCamp, int slot) {
        int slots[WAR_UNIT_COUNT];
        const int n = ListCampUnitsInArea(record, area, slots, forCamp);
        int count = n;
        for (int i = 0; i < n; ++i)
            if (slots[i] == slot) --count;
        return count;
    };
    for (int unit = WAR_UNITS_PER_SIDE - 1; unit >= 0; --unit) {
        const int slot = side * WAR_UNITS_PER_SIDE + unit;
        WarUnitRecord& u = record.Unit(slot);
        if (!u.bHasPerson()) continue;
        if (keepProtagonist && IsProtagonistId(u.person)) continue;
        const int area = u.GetArea();
        const int type = u.GetTroopType();
        const int morale = u.morale;
        if (camp == 1) {
            int to;
            int trait = u.person < 1000 ? GetPerson(u.person).GetTrait16() : 1;
            // NOLINTBEGIN(bugprone-branch-clone) one rule a line, in the order they are tried
            if (!u.bIsFit()) to = AREA_RING;
            else if (unit == 0 && u.GetTroops() - 100 * trait < 400) to = AREA_RING;
            else if (morale < 20 || (morale < 40 && area == AREA_RING)) to = AREA_RING;
            else if (type == 3 && !seaFort) to = AREA_RING;
            else if (type == 8 && (seaFort || (castle && foothold == 0))) to = AREA_RING;
            else if (type == 5 && ((castle && (foothold == 1 || foothold == 2)) || mountainFort) &&
                     standing(AREA_BACK_GATE) && countAt(AREA_BACK_GATE, 1, slot) <= 4)
                to = AREA_BACK_GATE;
            else if ((type == 6 || type == 7) && ((castle && foothold == 0) || seaFort) && standing(AREA_BACK_GATE) &&
                     countAt(AREA_BACK_GATE, 1, slot) <= 4)
                to = AREA_BACK_GATE;
            // NOLINTEND(bugprone-branch-clone)
            else {
                to = AREA_RING;
                static constexpr int kRoute[] = {AREA_MAIN_GATE, AREA_FOURTH_BAILEY, AREA_THIRD_BAILEY,
                                                 AREA_SECOND_BAILEY, AREA_MAIN_KEEP};
                for (int w : kRoute)
                    if (standing(w)) {
                        to = w;
                        break;
                    }
            }
            u.SetArea(to);
            continue;
        }
        if (!u.bIsFit() || unit == 0 || morale < 20 || (morale < 40 && area == AREA_MAIN_KEEP)) {
            u.SetArea(AREA_MAIN_KEEP);
            continue;
        }
        int front = AREA_NONE;
        static constexpr int kFront[] = {AREA_MAIN_GATE, AREA_FOURTH_BAILEY, AREA_THIRD_BAILEY, AREA_SECOND_BAILEY,
                                         AREA_MAIN_KEEP};
        for (int w : kFront)
            if (IsFrontWork(record, w)) {
                front = w;
                break;
            }
        const bool backStands = standing(AREA_BACK_GATE);
        const bool attackersAtBack = countAt(AREA_BACK_GATE, 1, slot) > 0;
        if (backStands && attackersAtBack && front != AREA_NONE && countAt(front, 1, slot) > 0) {
            u.SetArea(countAt(AREA_BACK_GATE, 0, slot) < countAt(front, 0, slot) ? AREA_BACK_GATE : front);
        } else if (backStands && attackersAtBack) {
            u.SetArea(AREA_BACK_GATE);
        } else if (front != AREA_NONE) {
            u.SetArea(front);
        }
    }
}

void SupplyProvisions() {
    CWarRecord* r = Current();
    if (!r) return;
    WarHeaderRecord& h = r->Header();
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        CArmy* army = r->GetSideArmy(side);
        if (!army) continue;
        const int camp = side == 0 ? 0 : 1;
        const bool main = IsSiegeMainSide(side);
        const int need = std::max(army->GetSoldiers() / 30, 1);
        const int64_t before = int64_t{army->GetProvisions()} + (main ? h.pools[camp] : 0);
        bool fed = true;
        if (army->GetProvisions() > 0) army->nSubProvisions(need);
        else if (h.pools[camp] != 0) h.SubPool(camp, static_cast<uint32_t>(need));
        else fed = false;
        const int64_t after = int64_t{army->GetProvisions()} + (main ? h.pools[camp] : 0);
        if (before != 0 && after == 0) AnnounceProvisionsExhausted(side);
        if (fed) continue;
        bool fell[WAR_UNITS_PER_SIDE] = {};
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            WarUnitRecord& u = r->Unit(side * WAR_UNITS_PER_SIDE + unit);
            if (!u.bIsFit()) continue;
            u.nSubMorale(15 + Rand(6));
            fell[unit] = !u.bIsFit();
        }
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            if (!fell[unit]) continue;
            const int slot = side * WAR_UNITS_PER_SIDE + unit;
            AnnounceUnitRouted(slot, 1);
            r->ReturnUnitToReserve(slot);
            RefreshSiegeScreen(r);
            if (unit != 0) continue;
            // The commander routs from hunger.
            if (main) {
                r->UpdateState();
                return;
            }
            r->WithdrawSide(side, 1);
            break;
        }
    }
}

void LongSiegeFatigue() {
    CWarRecord* r = Current();
    if (!r) return;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        if (!r->bIsSideActive(side) || r->Side(side).days <= 20) continue;
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            WarUnitRecord& u = r->Unit(side * WAR_UNITS_PER_SIDE + unit);
            if (u.bIsFit()) u.morale = static_cast<uint8_t>(std::max(u.morale - 2, 1));
        }
    }
}

void ConsiderReliefRequests() {
    CWarRecord* r = Current();
    if (!r || r->IsNavalAttack()) return;
    WarHeaderRecord& h = r->Header();
    const int playerSide = r->GetPlayerSide();
    for (int camp = 0; camp < 2; ++camp) {
        const int mainSide = camp;
        if (playerSide == mainSide) continue;
        CArmy* army = r->GetSideArmy(mainSide);
        if (!army) continue;
        const int commander = r->Unit(mainSide * WAR_UNITS_PER_SIDE).person;
        if (h.bReliefRequested(camp) || h.GetReliefDelay(camp) != 0) continue;
        if (nGetSiegeScore(*r, camp) >= 301) continue;
        if (!Chance(30)) continue;
        if (camp == 1) {
            bool reported = false;
            for (int i = 0; i < 3; ++i) reported = reported || army->bIsTargetEntryUsed(i);
            if (reported) continue;
        }
        const int troops = r->nGetCampTroops(camp);
        bool granted = false;
        if (camp == 0) {
            if (int64_t{army->GetProvisions()} + h.pools[0] < troops / 2)
                granted = RequestHelpInSiege(commander, *army, 0, RELIEF_PROVISIONS, troops / 2 * 2, PLACE_NONE) != 0;
            if (!granted) {
                const CArmy* attacker = r->GetSideArmy(1);
                const int home = attacker ? attacker->Record().state.place : PLACE_NONE;
                bool asked = false;
                if (bIsValidPlaceId(home)) {
                    const CPlace& p = GetPlaceById(home);
                    if (p.GetSoldiers() < 5000 && p.GetProvisions() < 5000) {
                        asked = true;
                        granted = RequestHelpInSiege(commander, *army, 0, RELIEF_ATTACK, 0, home) != 0;
                    }
                }
                if (!asked || !granted)
                    granted = RequestHelpInSiege(commander, *army, 0, RELIEF_JOIN, 0, PLACE_NONE) != 0;
            }
        } else {
            int64_t provisions = h.pools[1];
            for (int side = 1; side < WAR_SIDE_COUNT; ++side)
                if (const CArmy* a = r->GetSideArmy(side)) provisions += a->GetProvisions();
            if (provisions < troops / 2)
                granted = RequestHelpInSiege(commander, *army, 1, RELIEF_PROVISIONS, troops / 2 * 2, PLACE_NONE) != 0;
            if (!granted) granted = RequestHelpInSiege(commander, *army, 1, RELIEF_JOIN, 0, PLACE_NONE) != 0;
        }
        if (granted) h.SetReliefDelay(camp, 15);
        if (!Current()) return;
    }
}

void AnnounceSideWithdraws(int side, int fewTroops) {
    CWarRecord* r = g_CurrentSiege;
    if (!r || !Announces(*r)) return;
    const int slot = side * WAR_UNITS_PER_SIDE;
    int message;
    if (side == 0) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(r->GetPlaceId()), 0);
        message = 12497;
    } else if (side == 1) {
        message = fewTroops ? 12498 : 12499;
    } else {
        message = fewTroops ? 12500 : 12501;
    }
    SayAsSiegeUnit(*r, slot, message, side >= 2 ? 5 : WAR_SLOT_NONE, 1);
    g_MessageWindow.End();
}

void AnnounceProvisionsExhausted(int side) {
    CWarRecord* r = g_CurrentSiege;
    if (!r || !Announces(*r)) return;
    SayAsSiegeUnit(*r, side * WAR_UNITS_PER_SIDE, 12511, WAR_SLOT_NONE, 1);
    g_MessageWindow.End();
}

void AnnounceUnitRouted(int slot, int fromHunger) {
    CWarRecord* r = g_CurrentSiege;
    if (!r || !Announces(*r)) return;
    const bool commander = slot % WAR_UNITS_PER_SIDE == 0;
    const int message = commander ? (fromHunger ? 12517 : 12519) : (fromHunger ? 12518 : 12520);
    SayAsSiegeUnit(*r, slot, message, WAR_SLOT_NONE, 1);
    FadeOutSiegeUnit(*r, slot);
    const int side = slot / WAR_UNITS_PER_SIDE;
    g_MessageText.SetStringArg(GetSiegeCampLabel(GetSiegeCampOfSide(side)), 0);
    g_MessageText.SetStringArg(GetSiegeSideLabel(side), 1);
    g_MessageText.SetStringArg(GetArmySlotLabel(slot % WAR_UNITS_PER_SIDE), 2);
    g_MessageWindow.ShowNoticeToPlayer(12521);
    g_MessageWindow.End();
}

void LeaveSiegeScreen() {
    CloseSiegeScreen();
    g_GameSound.SwitchBGM(GetArmyByIndex(0).IsActive() ? kLeaveTrack : GetProtagonistBgmTrack(), 1, 0);
}
