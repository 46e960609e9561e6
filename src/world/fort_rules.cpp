// The mountain and sea forts' own operations and their daily and monthly
// work: morale, growth by investment, recruits and ships, tolls and the
// yearly gift of a supported force.
#include "world/place.h"

#include "engine/base.h"
#include "shell/ending_checks.h"
#include "sim/job_system.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>

namespace {

constexpr int TOLL_MESSAGE = 10037;
constexpr int LARGE_SHIPS_LEARNT_MESSAGE = 10036;
constexpr int TOLL_SPEAKER = 1098;
// Raw ship counts are hundredths, so this is 500 ships; it also stays within the 16-bit fields.
constexpr int SHIP_RAW_CAP = 50000;

// The danger of the fort's waterway zone (none outside the zones).
int GetWaterwayRisk(int zone) { return bIsValidWaterwayIndex(zone) ? GetWaterwayTable().GetZone(zone).GetRisk() : 0; }

bool FortRulesIsProtagonistSuperior(int person) {
    int protagonist = GetProtagonistId();
    return bIsPersonId(protagonist) && GetPerson(protagonist).GetSuperiorId() == person;
}

// Amounts of zero or less change nothing. A word of 49900 plus 200 stops at 50000.
int AddRaw(uint16_t& word, int n) {
    if (n > 0) word = static_cast<uint16_t>(std::min(word + n, SHIP_RAW_CAP));
    return word;
}

}  // namespace

void CFortPlace::SubInvestment(int n) {
    // The comparison comes before the subtraction because the field is unsigned and would wrap
    // below zero. Taking 1500 from 1000 leaves 0.
    if (uint32_t* v = Writable(InvestmentField())) *v = n <= 0 ? *v : (static_cast<uint32_t>(n) >= *v ? 0 : *v - n);
}

void CFortPlace::SetInvestment(int n) {
    if (uint32_t* v = Writable(InvestmentField()))
        *v = static_cast<uint32_t>(std::clamp<int64_t>(n, 0, PLACE_AMOUNT_CAP));
}

// Without a valid faction on both sides the answer is no. Otherwise the same faction, any standing
// relation, or friendship level 5 or 6 is enough.
int CFortPlace::IsOwnerFriendlyToProtagonist() const {
    int mine = GetProtagonistFactionId();
    int owner = GetOwnerFactionId();
    if (!bIsValidFactionId(mine) || !bIsValidFactionId(owner)) return 0;
    if (owner == mine) return 1;
    CFaction& f = GetFactionById(mine);
    int level = f.GetFriendshipLevel(owner);
    return f.GetRelationStatus(owner) != RELATION_NONE || level == 5 || level == 6 ? 1 : 0;
}

// Runs the daily part first (morale, the holder's thinking, then orders) and goes on to the
// monthly part only at the month's start. Unheld and read-only forts do nothing.
void CFortPlace::DailyWork() {
    if (!IsHeld() || m_readOnly) return;
    const int day = GetDay();
    const bool battle = GetBattleFlag();
    // Three times a month morale drifts towards the middle: it can fall from 86 up and rise below
    // 50, while 50 to 85 stays as it is.
    if (!battle && (day == 0 || day == 10 || day == 20)) {
        int morale = GetMorale();
        if (morale >= 86) SetMorale(std::max(morale - Rand(2), 0));
        else if (morale < 50) SetMorale(morale + Rand(2));
    }
    const int master = GetHolderId();
    if (IsHolderResident() && !IsSeatOfFactionHead()) {
        // Spreads the thinking over the month: the fort ids are consecutive and fewer than 30, so
        // no two forts share a day. Fort 246 thinks on day 6, fort 258 on day 18.
        if (!battle && day == GetPlaceId() % 30) Think();
        if (GetAnyPersonById(master).GetClass() == GetMasterClass()) {
            bool go;
            // The protagonist reports first, and the job status is read after that, so the day 4
            // order depends on what the report left. Another master acts on day 0, and only if he
            // is the protagonist's superior.
            if (master == GetProtagonistId()) {
                JobReport();
                CPerson& me = GetPerson(master);
                // Any job holds the order back, a done one not yet reported
                // too, as at a castle.
                go = !(me.bHasJobStatus() || me.bIsInArmy()) && day == 4;
            } else {
                go = day == 0 && bIsPersonId(master) && !GetPerson(master).bHasJobStatus() &&
                     FortRulesIsProtagonistSuperior(master);
            }
            // The band re-plans first; only then does its strategy say
            // whether the holder gets an order.
            if (go) StrategyAction();
        }
    }
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    if (h.day != 0 || h.quarter != 0) return;

    MonthlyThink();
    if (!IsOwnerFriendlyToProtagonist()) {
        DecayIntel(1);
    } else {
        SetIntelFull();
        for (int d = 0; d < 3; ++d) SetIntelDetail(d, 2);
    }
    // A false result ends the month's work here, with no morale change, growth, recruits, tolls or
    // gift.
    if (!MonthlyKindStep()) return;
    if (!GetBattleFlag()) {
        // Moves morale a fifth of the way towards training: training 80 and morale 50 give (80 +
        // 200) / 5 = 56.
        SetMorale((GetTraining() + GetMorale() * 4) / 5);
        int scale = GetScale();
        // The price of a step depends on the scale before it: 1500 at scale 9, 3000 at 10, 6000 at
        // 20. At most one step is bought a month, however much is invested.
        int cost = scale < 10 ? 1500 : scale < 20 ? 3000 : 6000;
        if (GetInvestment() >= cost) {
            SubInvestment(cost);
            RaiseScale(1);
        }
        Recruit();
        CollectTolls();
        if (GetMonth() == 11) {
            int force = GetOwnerSupportedForceId();
            if (bIsForceFactionId(force)) {
                int castle = GetForceByIndex(force).GetLordPlaceId();
                if (bIsCastleId(castle)) {
                    CCastle& lord = GetCastleById(castle);
                    // The same capped amount is taken and added, so no money appears or vanishes:
                    // a lord with 1200 gives 1200, one with 5000 gives 2000.
                    int gift = std::min(lord.GetWarFunds(), 2000);
                    lord.SubWarFunds(gift);
                    AddInvestment(gift);
                }
            }
        }
    }
}

// ----------------------------------------------------------- mountain forts

void CMountainFort::Think() { MountainFortThink(*this); }
void CMountainFort::MonthlyThink() { MountainFortMonthlyThink(*this); }
void CMountainFort::JobReport() { MountainFortJobReport(*this); }
void CMountainFort::StrategyAction() { MountainFortStrategyAction(*this); }

void CMountainFort::SetHolderId(int person) {
    MountainFortRecord* r = Writable(m_row);
    if (!r) return;
    // The new holder is stored before the ending check, so that the check sees the fort in its new
    // hands. A value that is no person skips the check.
    r->master = static_cast<uint16_t>(person);
    if (bIsPersonId(person)) CheckMountainFortsEnding(GetPerson(person).GetFactionId());
}

bool CMountainFort::MonthlyKindStep() {
    // A fort grown past its kind's size keeps only by paying for it.
    if (GetScaleClass() != 3) return true;
    SubInvestment(10000);
    return false;
}

void CMountainFort::Recruit() {
    int scale = GetScale();
    // At scale 4 a fort with up to 5000 soldiers gains 200. The test looks at the count before the
    // gain, so 5000 becomes 5200 and recruiting then pauses.
    if (GetSoldiers() <= (scale + 1) * 1000) AddSoldiers((scale + 1) * 40);
}

// ---------------------------------------------------------------- sea forts

void CSeaFort::Think() { SeaFortThink(*this); }
void CSeaFort::MonthlyThink() { SeaFortMonthlyThink(*this); }
void CSeaFort::JobReport() { SeaFortJobReport(*this); }
void CSeaFort::StrategyAction() { SeaFortStrategyAction(*this); }

void CSeaFort::SetHolderId(int person) {
    SeaFortRecord* r = Writable(m_row);
    if (!r) return;
    r->master = static_cast<uint16_t>(person);
    if (bIsPersonId(person)) CheckSeaFortsEnding(GetPerson(person).GetFactionId());
}

void CSeaFort::Recruit() {
    int scale = GetScale();
    // A water band whose fort grows past 19 learns to build large ships.
    int master = GetHolderId();
    if (scale > 19 && bIsPersonId(master)) {
        int faction = GetPerson(master).GetFactionId();
        if (bIsWaterBandFactionId(faction)) {
            CWaterBand& band = GetWaterBandTable().GetBand(faction - FIRST_WATER_BAND_FACTION);
            // Testing the flag first keeps the message to the one time the band learns this.
            if (!band.CanBuildLargeShips()) {
                band.SetCanBuildLargeShips(1);
                if (faction == GetProtagonistFactionId()) {
                    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 0);
                    WorldText(LARGE_SHIPS_LEARNT_MESSAGE);
                }
            }
        }
    }
    // The division drops the remainder: at scale 25 the threshold is 300 ships and the gain is
    // 104.
    if (GetShips() <= (scale / 10 + 1) * 100) AddShips(scale * 4 + 4);
}

void CSeaFort::CollectTolls() {
    int risk = GetWaterwayRisk(m_static ? m_static->waterway : WATERWAY_NONE);
    // A draw below the risk lowers the toll. With a draw of 5, risk 3 and scale 10 it is 60 + 3800
    // + 800 = 4660.
    int amount = (static_cast<int>(RandAlt(10)) - risk) * 30 + 3800 + GetScale() * 80;
    AddWarFunds(amount);
    int protagonist = GetProtagonistId();
    // The funds are already credited; everything below only tells a protagonist based at this
    // fort, and shows ten times the stored amount.
    if (!bIsPersonId(protagonist)) return;
    CPerson& me = GetPerson(protagonist);
    int cls = me.GetClass();
    if ((cls == 22 || cls == 23) && !me.bIsInArmy() && me.GetHomePlaceId() == GetPlaceId()) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(amount * 10), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(GetPlaceId()), 0);
        WorldTalk(TOLL_SPEAKER, TOLL_MESSAGE, protagonist);
    }
}

int CSeaFort::nAddIronclads(int n) {
    if (SeaFortRecord* r = Writable(m_row)) {
        // `n` counts whole ships, so 3 adds 300 raw. The sum is made in 64 bits so that a large
        // `n` reaches the cap instead of overflowing.
        uint64_t raw = r->ironcladsRaw + (n > 0 ? static_cast<uint64_t>(n) * 100 : 0);
        r->ironcladsRaw = static_cast<uint16_t>(std::min<uint64_t>(raw, SHIP_RAW_CAP));
    }
    return GetIroncladsRaw();
}

int CSeaFort::nSubIronclads(int n) {
    if (SeaFortRecord* r = Writable(m_row)) {
        // Works in whole ships like the adding method and stops at zero, but the value returned is
        // the raw count.
        uint64_t take = n > 0 ? static_cast<uint64_t>(n) * 100 : 0;
        r->ironcladsRaw = static_cast<uint16_t>(take >= r->ironcladsRaw ? 0 : r->ironcladsRaw - take);
    }
    return GetIroncladsRaw();
}

int CSeaFort::nAddIroncladsRaw(int n) {
    SeaFortRecord* r = Writable(m_row);
    return r ? AddRaw(r->ironcladsRaw, n) : GetIroncladsRaw();
}

int CSeaFort::nAddLargeShipsRaw(int n) {
    SeaFortRecord* r = Writable(m_row);
    return r ? AddRaw(r->largeShipsRaw, n) : GetLargeShipsRaw();
}
