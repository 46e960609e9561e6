// A person's job: how it is stored and paid for, the starters that choose its
// term and funds, its end, and the monthly check of jobs whose term has run out.
#include "world/person.h"

#include "sim/job_system.h"
#include "sim/random_alt.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>

namespace {

constexpr int NO_TERM = 255;
constexpr int MAX_TERM = 254;
constexpr int MAX_FUNDS = 65535;
constexpr int MAX_CREW = 8;
// The townsman who keeps a treasure hunt's find until it is brought home.
constexpr int kTreasureKeeperId = 1014;

bool IsSpecialJob(int type) { return type >= JOB_SPECIAL; }

bool InBand(const CPerson& p) {
    int kind = p.GetFactionKind();
    return kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND;
}

// The days a lord's order runs: to the end of the next month.
int DaysToNextCouncil(const CPerson& p) { return InBand(p) ? 60 : 60 - GetWorld().CWorldHeader::Record().day; }

// The branch of his house in the region of his home place: a house member's
// own jobs are paid from there. BRANCH_NONE when he has none there.
int OwnRegionBranch(const CPerson& p) {
    int house = p.GetMerchantHouseIndex();
    if (!bIsValidMerchantHouseIndex(house)) return BRANCH_NONE;
    return GetMerchantHouseTable().GetHouse(house).nFindBranchInRegionOf(p.GetHomePlaceId());
}

// A house member's own funds come from his house's branch in the region of
// his home place; anybody else's from the war funds of his home place.
void ChargeOwnSide(CPerson& p, int funds) {
    int house = p.GetMerchantHouseIndex();
    if (bIsValidMerchantHouseIndex(house)) {
        GetMerchantHouseTable().GetHouse(house).SubBranchFunds(OwnRegionBranch(p), funds);
        return;
    }
    int home = p.GetHomePlaceId();
    if (bIsValidPlaceId(home)) GetPlaceById(home).SubWarFunds(funds);
}

void EndCrewJob(CPerson& p) {
    int type = p.GetJobType();
    if (GetJobTypeTeamSize(GetJobTypeRecord(type)) <= 1) {
        p.ClearJob();
        return;
    }
    // A crew's job ends through its leader, for all of them together.
    if (p.GetJobSecondTarget() != p.GetId()) return;
    int crew[MAX_CREW];
    int n = GatherJobPartners(p.GetId(), crew, GetJobTypeTeamSize(GetJobTypeRecord(type)), type);
    for (int i = 0; i < n; ++i)
        if (bIsPersonId(crew[i])) GetPerson(crew[i]).ClearJob();
}

}  // namespace

void CPerson::AssignJob(int type, int client, int days, int funds, int target, int secondTarget, int clientFaction,
                        int leader) {
    PersonJobRecord* j = Writable(m_job);
    if (!j) return;
    days = std::clamp(days, 0, NO_TERM + 1);
    if (days > NO_TERM) days = MAX_TERM;
    funds = std::clamp(funds, 0, MAX_FUNDS);
    j->jobType = static_cast<uint8_t>(type);
    j->client = static_cast<uint16_t>(client);
    j->fundsLeft = j->fundsAtStart = static_cast<uint16_t>(funds);
    j->target = static_cast<uint16_t>(target);
    j->secondTarget = static_cast<uint16_t>(secondTarget);
    j->result = 0;
    j->term = 0;
    j->daysLeft = static_cast<uint8_t>(days);
    if (PersonStatusRecord* s = Writable(m_status)) s->jobClientFaction = static_cast<uint8_t>(clientFaction);
    int me = GetId();
    if (type != JOB_SPECIAL) {
        // A crew's job names its leader; the bit marks whoever leads his job,
        // alone or with a crew, so that his report goes to the client.
        if (bIsPersonId(leader) && GetJobTypeTeamSize(GetJobTypeRecord(type)) > 1)
            j->secondTarget = static_cast<uint16_t>(leader);
        j->leaderBits = static_cast<uint8_t>(leader == me ? (j->leaderBits | 1) : (j->leaderBits & ~1));
    }
    SetJobStatus(HasNoClass() ? 0 : 1);

    // The side that orders the job pays for it.
    if (type == 1) {
        int home = GetHomePlaceId();
        if (bIsValidPlaceId(home)) GetPlaceById(home).SubProvisions(funds * 1000);
    } else if (type == 95) {
        if (bIsValidFactionId(clientFaction) && GetFactionById(clientFaction).IsForce()) {
            int seat = GetFactionById(clientFaction).GetHomePlaceId();
            if (bIsValidPlaceId(seat)) GetPlaceById(seat).SubProvisions(funds * 1000);
        }
    } else if (type == 99) {
        // The crossbows a house member sells come from his branch's stock.
        int house = GetMerchantHouseIndex();
        if (bIsValidMerchantHouseIndex(house))
            GetMerchantHouseTable().GetHouse(house).SubBranchAmount2(OwnRegionBranch(*this), funds);
    } else if (type == 115) {
        // A pedlar's wares are what the protagonist hands him.
        if (bIsPersonId(client) && client == GetProtagonistId()) TakeItemFromPerson(target, client, funds, 1);
    } else if (!bIsValidFactionId(clientFaction) || clientFaction == GetFactionId()) {
        ChargeOwnSide(*this, funds);
    } else if (GetFactionById(clientFaction).IsMerchantHouse()) {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(clientFaction));
        house.SubBranchFunds(house.GetMainBranch(), funds);
    } else {
        int seat = GetFactionById(clientFaction).GetHomePlaceId();
        if (bIsValidPlaceId(seat)) GetPlaceById(seat).SubWarFunds(funds);
    }

    bool protagonist = IsProtagonist();
    if (!protagonist && IsClassInLowerFive()) SetAbsent(1);
    if (!protagonist) return;
    switch (type) {
    case 2:
    case 28:
    case 29:
    case 30:
    case 31:
    case 61:
    case 62:
    case 92:
    case 93: SetJobStatus(2); break;
    default: break;
    }
    // What the job hands him to begin with.
    if (type == 111) GetProtagonistTable().AddGoodsCount(secondTarget, funds);
    else if (type == 36) GiveItemToPerson(secondTarget, kTreasureKeeperId, 1);
    else if (type == 118) GiveItemToPerson(secondTarget, me, 1);
    else if (type == 115) GiveItemToPerson(target, me, 10);
    else if (type != 1 && type != 95 && type != 99) ReceiveGold(funds * 10);
    j->term = 0;
    ProtagonistRecord& state = GetProtagonistTable().State();
    state.jobBalance = 0;
    GetProtagonistTable().UpdateJobText();
    if (type == 34 || type == 65) GetProtagonistTable().SetJobPerson(j->secondTarget);
}

void CPerson::StartJob(int type, int client, int target, int secondTarget, int clientFaction, int leader) {
    int days = type >= 119 ? 30 : DaysToNextCouncil(*this);
    int funds = type == 111 || type == 115 ? 10 : GetJobTypeRecord(type).funds;
    AssignJob(type, client, days, funds, target, secondTarget, clientFaction, leader);
}

void CPerson::StartJobFromProtagonist(int type, int target, int secondTarget, int clientFaction, int leader,
                                      int funds) {
    int days;
    if (IsAttackJobType(type)) days = NO_TERM;
    else if (InBand(*this)) days = 60;
    else if (type >= 119) days = 30;
    else days = 60 - GetWorld().CWorldHeader::Record().day;
    if (funds == -1) funds = GetJobTypeRecord(type).funds;
    AssignJob(type, GetProtagonistId(), days, funds, target, secondTarget, clientFaction, leader);
}

void CPerson::StartOpenJobForPerson(int type, int client, int target) {
    int faction = bIsPersonId(client) ? GetPerson(client).GetFactionId() : FACTION_NONE;
    AssignJob(type, client, NO_TERM, 0, target, 255, faction, PERSON_NONE);
}

void CPerson::StartJobFromFaction(int type, int faction, int target, int secondTarget, int leader, int funds) {
    int head = GetFactionById(faction).GetHeadId();
    AssignJob(type, head, IsAttackJobType(type) ? NO_TERM : 45, funds, target, secondTarget, faction, leader);
}

void CPerson::StartJobWithTermOf(int type, int faction, int target, int secondTarget, int leader) {
    int head = GetFactionById(faction).GetHeadId();
    int days = bIsPersonId(leader) && leader != GetId() ? GetPerson(leader).GetJobDaysLeft()
                                                        : 30 + static_cast<int>(RandAlt(15));
    AssignJob(type, head, days, GetJobTypeRecord(type).funds, target, secondTarget, faction, leader);
}

void CPerson::StartOpenJob(int type, int client, int days, int funds, int target) {
    AssignJob(type, client, days, funds, target, 255, FACTION_NONE, PERSON_NONE);
    if (IsProtagonist()) {
        RefreshStatusPanelOrders();
        GetWorld().CWorldHeader::nRestartCouncilCountdownForJob();
    }
}

void CPerson::StartSpecialJob142(int client, int days, int funds) {
    PersonJobRecord* j = Writable(m_job);
    if (!j) return;
    funds = std::clamp(funds, 0, MAX_FUNDS);
    days = std::max(days, 0);
    j->jobType = JOB_SPECIAL;
    j->client = static_cast<uint16_t>(client);
    j->fundsLeft = j->fundsAtStart = static_cast<uint16_t>(funds);
    j->target = 65535;
    j->secondTarget = 255;
    j->result = 0;
    j->term = 0;
    j->daysLeft = static_cast<uint8_t>(days > NO_TERM ? MAX_TERM : days);
    if (PersonStatusRecord* s = Writable(m_status)) s->jobClientFaction = FACTION_NONE;
    SetJobStatus(HasNoClass() ? 0 : 1);
    ChargeOwnSide(*this, funds);
    if (IsProtagonist()) {
        ReceiveGold(funds * 10);
        GetProtagonistTable().State().jobBalance = 0;
        GetProtagonistTable().UpdateJobText();
        RefreshStatusPanelOrders();
        GetWorld().CWorldHeader::nRestartCouncilCountdownForJob();
    } else if (IsClassInLowerFive()) {
        SetAbsent(1);
    }
}

void CPerson::ClearJob() {
    PersonJobRecord* j = Writable(m_job);
    if (!j) return;
    j->jobType = JOB_NONE;
    j->client = PERSON_NONE;
    j->fundsLeft = j->fundsAtStart = 0;
    j->result = 0;
    j->daysLeft = 0;
    j->term = 0;
    j->leaderBits = 0;
    ClearJobStatus();
    if (PersonStatusRecord* s = Writable(m_status)) s->jobClientFaction = FACTION_NONE;
    if (!IsProtagonist()) {
        SetAbsent(0);
        return;
    }
    RefreshStatusPanelOrders();
    GetProtagonistTable().UpdateJobText();
}

void CPerson::ClearJobUnlessSpecial() {
    if (!IsSpecialJob(GetJobType())) ClearJob();
}

void CPerson::CheckJobEnd() {
    int type = GetJobType();
    // A job that its completion ended (a hired worker's report) leaves the
    // record marked done with no job in it; the month's check clears the
    // mark, so that he is free to be given work again.
    if (type == JOB_NONE && bIsJobDone() && !IsProtagonist()) {
        ClearJob();
        return;
    }
    if (type >= JOB_SPECIAL) return;
    bool runOut = !IsAttackJobType(type) && GetJobDaysLeft() == 0;
    if (IsProtagonistUnaffiliated()) {
        if (runOut) EndCrewJob(*this);
        return;
    }
    int protagonist = GetProtagonistId();
    if (!IsProtagonist() && GetJobClient() == protagonist) return;
    if (GetVassalStatus() == 4) return;
    CPerson& me = GetPerson(protagonist);
    int standing = me.GetVassalStatus();
    int expected = protagonist;
    if (standing <= 2) {
        expected = me.GetSuperiorId();
        if (standing == 2 && bIsPersonId(expected) && GetPerson(expected).IsClassInLowerFive())
            expected = GetFactionById(me.GetFactionId()).GetHeadId();
    }
    if (runOut && GetJobClient() != expected) EndCrewJob(*this);
}
