// The castle's own operations and its daily and monthly work: produce,
// upkeep, recruiting, popular control, riots, harvest and population.
#include "world/place.h"

#include "engine/base.h"
#include "shell/game_shell.h"
#include "sim/job_system.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>

namespace {

// Keeps a castle's stored figures within their limits and moves the castle on through time.
// DailyWork drives it: morale drifts, the resident castellan thinks or sends out orders, and
// MonthlyWork runs when the header's day and quarter are both 0. MonthlyWork books produce, pays
// upkeep through PayUpkeep, recruits, then calls UpdateControlAndRiots before morale, harvest and
// population, so those see this month's riot state. The steps share the castle row and write it
// through the setters, which clamp their input.
constexpr int NOTICE_CONTROL_LOW = 10025;
constexpr int NOTICE_RIOT_ENDED = 10026;
constexpr int NOTICE_RIOT_STARTED = 10027;

// The caps passed in fit the fields they guard (250 in a byte, 60000 in 16 bits), so clamping
// before the cast prevents wrap-around.
int Capped(int v, int cap) { return std::clamp(v, 0, cap); }

bool IsFastForward() { return GetWorld().CWorldHeader::Record().fastForward == 1; }

// An invalid force gives -1, which matches neither lord type tested in UpdateControlAndRiots.
int LordTypeOfForce(int force) { return bIsForceIdInRange(force) ? GetForceByIndex(force).GetCalcType() : -1; }

// Whether the person is the protagonist's direct superior.
bool IsProtagonistSuperior(int person) {
    int protagonist = GetProtagonistId();
    return bIsPersonId(protagonist) && GetPerson(protagonist).GetSuperiorId() == person;
}

}  // namespace

// ------------------------------------------------------------ operations

void CCastle::SetControl(int n) {
    // When Writable yields no record the change is silently dropped; the other setters do the
    // same.
    if (CastleRecord* r = Writable(m_row)) r->control = static_cast<uint8_t>(Capped(n, 100));
}
// A negative n counts as 0, so an add can't lower the value. The result is read back and shows
// what was stored after clamping.
int CCastle::nAddControl(int n) {
    SetControl(GetControl() + std::max(n, 0));
    return GetControl();
}
int CCastle::nSubControl(int n) {
    SetControl(GetControl() - std::max(n, 0));
    return GetControl();
}
void CCastle::SetPopulation(int n) {
    if (CastleRecord* r = Writable(m_row)) r->population = static_cast<uint8_t>(Capped(n, 250));
}
int CCastle::nAddPopulation(int n) {
    SetPopulation(GetPopulation() + std::max(n, 0));
    return GetPopulation();
}
int CCastle::nSubPopulation(int n) {
    SetPopulation(GetPopulation() - std::max(n, 0));
    return GetPopulation();
}
void CCastle::SetFarming(int n) {
    if (CastleRecord* r = Writable(m_row)) r->farming = static_cast<uint16_t>(Capped(n, 600));
}
int CCastle::nAddFarming(int n) {
    if (n > 0) {
        // Growth stops at the base yield, but a value already above it is kept: farming 300 with
        // base yield 280 and n 10 stays 300.
        int v = std::max(std::min(GetFarming() + n, GetBaseYield()), GetFarming());
        if (CastleRecord* r = Writable(m_row)) r->farming = static_cast<uint16_t>(v);
    }
    return GetFarming();
}
void CCastle::SubFarming(int n) { SetFarming(GetFarming() - std::max(n, 0)); }
void CCastle::SetMining(int n) {
    if (CastleRecord* r = Writable(m_row)) r->mining = static_cast<uint8_t>(Capped(n, 250));
}
int CCastle::nAddMining(int n) {
    // The row is tested here because mineMaximum is read from it directly. As with farming, mining
    // already over the maximum isn't cut back.
    if (n > 0 && m_row) {
        int v = std::max(std::min(GetMining() + n, static_cast<int>(m_row->mineMaximum)), GetMining());
        if (CastleRecord* r = Writable(m_row)) r->mining = static_cast<uint8_t>(v);
    }
    return GetMining();
}
void CCastle::SubMining(int n) { SetMining(GetMining() - std::max(n, 0)); }
void CCastle::SetCrossbows(int n) {
    if (CastleRecord* r = Writable(m_row)) r->crossbows = static_cast<uint16_t>(Capped(n, 60000));
}
void CCastle::SetWarHorses(int n) {
    if (CastleRecord* r = Writable(m_row)) r->warHorses = static_cast<uint16_t>(Capped(n, 60000));
}
void CCastle::SetSiegeEngines(int n) {
    if (CastleRecord* r = Writable(m_row)) r->siegeEngines = static_cast<uint16_t>(Capped(n, 6000));
}
void CCastle::SetRiot(int flag) {
    if (CastleRecord* r = Writable(m_row)) SetBits16(r->flags, flag ? 1 : 0, CASTLE_RIOT);
}
int CCastle::GetBaseYield() const { return m_row ? (GetScaleClass() + 1) * m_row->yieldFactor * 10 : 0; }

// All three signs must hold: produce below upkeep, and both stocks below half the soldier count.
// With 1000 soldiers, 500 war funds are enough to answer 0.
int CCastle::IsInShortage() const {
    int half = GetSoldiers() / 2;
    return nGetProduce() < nGetUpkeep() && GetWarFunds() < half && GetProvisions() < half ? 1 : 0;
}

// The same faction counts at once only when it is a force. Otherwise any relation status, or
// friendship level 5 or 6, is enough.
int CCastle::IsOwnerFriendlyToProtagonist() const {
    int mine = GetProtagonistFactionId();
    if (!bIsValidFactionId(mine)) return 0;
    int owner = GetOwnerFactionId();
    if (GetFactionKind(mine) == FACTION_KIND_FORCE && owner == mine) return 1;
    if (!bIsValidFactionId(owner)) return 0;
    CFaction& f = GetFactionById(mine);
    int level = f.GetFriendshipLevel(owner);
    return f.GetRelationStatus(owner) != RELATION_NONE || level == 5 || level == 6 ? 1 : 0;
}

int CCastle::GetHarvestMonth(int province) {
    switch (province) {
    case 0:
    case 1: return 8;
    case 2:
    case 3:
    case 4:
    case 5: return 7;
    case 6:
    case 7:
    case 8: return 6;
    default: return -1;
    }
}

// ------------------------------------------------------------ the day

void CCastle::DailyWork() {
    if (!IsHeld() || m_readOnly) return;
    const int day = GetDay();
    const bool battle = GetBattleFlag();
    if (!battle && (day == 0 || day == 10 || day == 20)) {
        // Morale from 50 to 85 is left alone; only the values outside that band drift towards it.
        if (GetMorale() >= 86) ReduceMorale(Rand(2));
        else if (GetMorale() < 50) SetMorale(GetMorale() + Rand(2));
    }
    const int castellan = GetHolderId();
    if (IsHolderResident() && !bIsLordsSeat()) {
        // The place id spreads the castles' thinking over the month: place 47 thinks on day 17.
        if (!battle && day == GetPlaceId() % 30) CastleThink(*this);
        int cls = GetAnyPersonById(castellan).GetClass();
        if (cls == 6 || cls == 7) {
            bool go;
            if (castellan == GetProtagonistId()) {
                // The report comes before the job status is read, so whatever it changes already
                // counts in the test below.
                ProtagonistJobReport(*this);
                CPerson& me = GetPerson(castellan);
                // Any job holds the order back, a done one too: it waits to
                // be reported to his lord, and a new order would take its
                // report and reward from him.
                go = !(me.bHasJobStatus() || me.bIsInArmy()) && day == 4;
            } else {
                // Other castellans get here only on day 0, when free of a job and the
                // protagonist's direct superior.
                go = day == 0 && bIsPersonId(castellan) && !GetPerson(castellan).bHasJobStatus() &&
                     IsProtagonistSuperior(castellan);
            }
            if (go) DispatchCastleStrategy(*this);
        }
    }
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    if (h.day == 0 && h.quarter == 0) MonthlyWork();
}

// Upkeep is taken from war funds, then from provisions at two and a half for each missing unit,
// and last from morale and defence. Cost 300 with funds 100 leaves 200 missing, so 500 provisions
// are due.
void CCastle::PayUpkeep(int cost) {
    if (GetWarFunds() >= cost) {
        SubWarFunds(cost);
        int castellan = GetHolderId();
        // The resident protagonist gets his deposit only in a month when war funds cover the whole
        // upkeep.
        if (castellan == GetProtagonistId() && IsHolderResident())
            AddToProtagonistDeposit(10 * GetPerson(castellan).nGetStipend());
        return;
    }
    int shortage = (cost - GetWarFunds()) * 5 / 2;
    SetWarFunds(0);
    if (GetProvisions() >= shortage) {
        SubProvisions(shortage);
        return;
    }
    SetProvisions(0);
    ReduceMorale(20);
    int defence = GetDefence();
    // Defence of 20 or less is not reduced.
    if (defence >= 30) SubDefenceFloored(10);
    else if (defence >= 21) SubDefenceFloored(20);
}

void CCastle::MonthlyWork() {
    CastleMonthlyThink(*this);
    if (!IsOwnerFriendlyToProtagonist()) {
        DecayIntel(1);
    } else {
        SetIntelFull();
        for (int d = 0; d < 3; ++d) SetIntelDetail(d, 2);
    }
    const int produce = nGetProduce();
    // Produce is added before upkeep is paid, so this month's income can cover this month's cost.
    AddWarFunds(produce);
    const int cost = nGetUpkeep();
    PayUpkeep(cost);

    const int force = GetOwnerForceIndex();
    if (!GetBattleFlag() && GetMorale() >= 50 && cost < produce && bIsForceIdInRange(force)) {
        // The count before recruiting is kept as the weight of the old training in the average
        // below.
        int old = GetSoldiers();
        int recruits = 0;
        // The limit is tested before the recruits join, so one intake may pass it. Scale 2 and
        // farming 200 give a limit of 3000.
        if (old < (GetScale() + 1) * GetFarming() * 5)
            recruits = GetPopulation() * GetFarming() / 50 + GetForceByIndex(force).GetCachedDominance() / 80;
        AddSoldiers(recruits);
        const CountryRecord* country = GetCountryRecord(GetCountryId());
        int quality = country ? country->word & 0xF : 0;
        int after = GetSoldiers();
        // Training becomes the average weighted by heads. 1000 soldiers at 60 joined by 100
        // recruits of quality 3, who count as 40, give 64000 / 1100 = 58. The max avoids dividing
        // by zero in an empty castle.
        SetTraining((GetTraining() * old + (quality * 5 + 25) * recruits) / std::max(after, 1));
    }

    UpdateControlAndRiots();

    // Morale moves a fifth of the way to training: 50 with training 80 becomes 56. A riot begun
    // just above has its new morale blended here too.
    if (!GetBattleFlag()) SetMorale((GetTraining() + GetMorale() * 4) / 5);
    if (!GetBattleFlag() && !bIsRioting() && GetMonth() == GetHarvestMonth(GetProvince())) {
        // Control scales the harvest: control 70 and farming 200 bring 71 * 200 * 5 = 71000.
        AddProvisions((GetControl() + 1) * GetFarming() * 5);
        if (GetControl() > 60) nSubControl(Rand(5) + 5);
    }
    if (GetMonth() == 0 && !IsFastForward()) {
        int population = GetPopulation();
        // Once a year, low control or a riot costs a tenth of the population, and control 41 to 59
        // leaves it unchanged. Above that, population 200, farming 300 and control 80 add 8.
        if (GetControl() < 41 || bIsRioting()) nSubPopulation(population / 10);
        else if (GetControl() > 59)
            nAddPopulation(static_cast<int>(static_cast<int64_t>(population) * GetFarming() * GetControl() / 600000));
    }
}

void CCastle::UpdateControlAndRiots() {
    const int c = GetControl();
    // k is the control the riot test uses. It differs from c only when the monthly drop below is
    // applied, for lord type 0.
    int k = c;
    const bool battle = GetBattleFlag();
    const int castellan = GetHolderId();
    const int force = GetOwnerForceIndex();
    const int lordType = LordTypeOfForce(force);
    auto tellOwner = [&]() {
        int owner = GetOwnerFactionId();
        return g_Shell.IsFullReportOn() || (bIsValidFactionId(owner) && owner == GetProtagonistFactionId());
    };
    if (!bIsRioting()) {
        int lowered = std::max(c - Rand(2), 0);
        if (bIsPersonId(castellan)) {
            CPerson& p = GetPerson(castellan);
            // The castellan sets a floor that can even raise control: ability 80 with notoriety 0
            // gives 50, so control 30 climbs to 50.
            lowered = std::max(lowered, 40 + (p.nGetAbility(4) - p.GetNotoriety()) / 8);
        }
        if (lordType == 0) {
            SetControl(std::min(lowered, 100));
            k = lowered;
        }
        if (castellan == GetProtagonistId() && !battle && !GetPerson(castellan).bIsInArmy() && k < 45) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(GetPlaceId()), 0);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(castellan), 1);
            WorldNotice(NOTICE_CONTROL_LOW);
        }
    } else if (!battle) {
        bool ends = false;
        // A riot ends when control has sunk far enough, which resets it to 65 or more, or when it
        // has reached 50. In between it goes on and loses 4 a month, so 38 under lord type 0 falls
        // to 34 and ends the next month.
        if (c < 40 && bIsForceIdInRange(force) && (lordType == 1 || c < 35)) {
            SetControl(65 + static_cast<int>(RandAlt(10)));
            ends = true;
        } else if (c >= 50) {
            ends = true;
        }
        if (ends) {
            SetRiot(0);
            if (tellOwner()) {
                g_MessageText.SetPlaceArg(static_cast<uint32_t>(GetPlaceId()), 0);
                WorldNotice(NOTICE_RIOT_ENDED);
            }
            // Returning here keeps a new riot from starting in the month the old one ended.
            return;
        }
    }
    // Three castellans of the scenario never face a rising.
    if (castellan == 646 || castellan == 647 || castellan == 648) return;
    if (!battle && !bIsRioting() && k <= 44 && Chance(static_cast<uint32_t>(nGetRiotChance(k)))) {
        SetRiot(1);
        SetMorale(20 + Rand(20));
        if (tellOwner()) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(GetPlaceId()), 0);
            WorldNotice(NOTICE_RIOT_STARTED);
        }
    }
    // A riot started just above takes its first losses in the same month. A battle suspends them,
    // and the early return for the three castellans skips them as well.
    if (bIsRioting() && !battle) {
        SubWarFunds(GetWarFunds() * 15 / 100);
        SubProvisions(GetProvisions() * 15 / 100);
        SubDefenceFloored(GetDefence() * 15 / 100);
        SubMining(GetMining() * 15 / 100);
        SubFarming(GetFarming() * 15 / 100);
        nSubControl(4);
    }
}
