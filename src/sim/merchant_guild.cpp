// The guild seats of the commerce regions: a house asks the region's ruler
// for the seat, the ruler weighs the houses that deal with him, and the
// protagonist, when he rules, decides himself in a talk.
#include "engine/base.h"
#include "sim/merchant_common.h"
#include "sim/merchant_houses.h"
#include "ui/game_sound.h"
#include "world/queries.h"
#include "world/world_notices.h"

#include <algorithm>
#include <string>

using namespace merchant;

namespace {

// Decides whether a house gains the guild seat of the region its policy aims at. ContestGuildSeat
// gathers the ruler's other purveyors as rivals and asks bLordGrantsGuildSeat, which either opens
// a talk with a ruling protagonist or fills a HouseCandidateScore and checks whether the asker
// won. The seat changes hands only after a yes, and then the house's people are rewarded. In the
// score table points build up over five criteria, while value is scratch space that each criterion
// refills.
constexpr int MERCHANT_GUILD_VISIT_OPENER = 1081;
constexpr int MERCHANT_GUILD_LOOP_EFFECT = 1, MERCHANT_GUILD_LOOP_CHANNEL = 7;

void SetRegionName(int region) {
    std::string name = GetRegionTable().GetRegion(region).GetName();
    g_MessageText.SetStringArg(name.c_str(), 0);
}

}  // namespace

// The looping effect of channel 7 pauses while the protagonist talks.
template <class F>
static int WithLoopPaused(F talk) {
    // Some other effect on the channel is left running and is not restarted.
    const bool playing = g_GameSound.GetChannelSE(MERCHANT_GUILD_LOOP_CHANNEL) == MERCHANT_GUILD_LOOP_EFFECT;
    if (playing) g_GameSound.StopSE(MERCHANT_GUILD_LOOP_CHANNEL, 0);
    int answer = talk();
    if (playing) g_GameSound.PlaySE(MERCHANT_GUILD_LOOP_EFFECT, 0, MERCHANT_GUILD_LOOP_CHANNEL, 1);
    return answer;
}

void CMerchantHouse::ContestGuildSeat() {
    const int H = GetId();
    const int self = nGetIndex();
    const int t = GetPolicyTarget();
    if (t < 0 || t >= COMMERCE_REGION_COUNT) return;
    const int R = Ruler(t);
    // Only a purveyor of the ruler may ask; this also stops the bid when the region has no active
    // lord.
    if (!Trades(R, self)) return;
    const int pf = GetProtagonistFactionId();
    // A ruling protagonist has to answer in person, so the bid is dropped while he can't be
    // reached.
    if (R == pf && bProtagonistHeadsFaction() && !bIsProtagonistReachable()) return;
    const int G = Guild(t);
    if (G == H) return;
    int competitors[3];
    int n = 0;
    CForce& force = GetForceByIndex(R);
    for (int s = 0; s < 3; ++s) {
        int h = force.GetMerchantSlotHouse(s);
        if (bIsValidMerchantHouseIndex(h) && h != self) competitors[n++] = h;
    }
    if (!bLordGrantsGuildSeat(H, t, R, competitors, n)) return;
    if (IsProtagonistInMerchantHouse()) {
        SetRegionName(t);
        Affiliation(H, 0);
        Affiliation(G, 1);
        Affiliation(R, 2);
        // Without rivals the first notice is used, whoever held the seat. The last two are for the
        // protagonist's house losing it, and differ by whether that house still trades with the
        // ruler.
        int notice = 10307;
        if (n == 0) notice = 10306;
        else if (G == pf) notice = Trades(R, FactionIdToMerchantHouseIndex(pf)) ? 10308 : 10309;
        WorldNotice(notice);
    }
    GetRegionTable().GetRegion(t).SetGuildFactionId(H);
    QueryPersons(nullptr, 0, RewardGuildSeatWorker, H, GetMainBranchPlace());
}

// Runs as a query's scoring callback for its side effect; the score of 0 selects nobody. Abilities
// of 70 and 60 with skill 2 earn (70 + 40 + 60) / 2 = 85 merit, and Reward passes over faction
// heads.
uint32_t RewardGuildSeatWorker(CPerson& p) {
    Reward(p.GetId(), (p.nGetAbility(4) + 20 * p.GetSkillLevel(13) + p.nGetAbility(3)) / 2);
    return 0;
}

// For a computer ruler, an asker without rivals gets the seat unweighed.
int bLordGrantsGuildSeat(int house, int region, int ruler, const int* competitors, int count) {
    if (ruler == GetProtagonistFactionId() && bProtagonistHeadsFaction())
        return WithLoopPaused([&] { return AskProtagonistForGuildSeat(house, region); });
    if (count <= 0) return 1;
    int candidates[HouseCandidateScore::MAX_CANDIDATES];
    // Keeps one place free for the asker, who goes in last.
    int n = std::min(count, HouseCandidateScore::MAX_CANDIDATES - 1);
    std::copy(competitors, competitors + n, candidates);
    candidates[n++] = FactionIdToMerchantHouseIndex(house);
    HouseCandidateScore score;
    score.Init(n, candidates, ruler);
    return score.house[score.PickWinner()] == FactionIdToMerchantHouseIndex(house) ? 1 : 0;
}

// ------------------------------------------------- the ruler's weighing

void HouseCandidateScore::Init(int n, const int* houses, int rulerFaction) {
    count = std::clamp(n, 0, MAX_CANDIDATES);
    ruler = rulerFaction;
    forceIndex = rulerFaction;
    const int own = GetProtagonistMerchantHouse();
    for (int k = 0; k < count; ++k) {
        house[k] = houses[k];
        // The protagonist's house starts 3 points ahead, as much as leading in standing is worth
        // (7 against 4).
        points[k] = houses[k] == own ? 3 : 0;
    }
    ScoreStanding();
    ScoreFriendship();
    ScoreFunds();
    ScoreBranches();
    ScoreCompatibility();
}

// Each tie is a coin toss against the best so far. If all three are level, the last candidate wins
// half the time and the others a quarter each.
int HouseCandidateScore::PickWinner() const {
    int best = 0;
    for (int k = 1; k < count; ++k)
        if (points[k] > points[best] || (points[k] == points[best] && Rand(2) == 1)) best = k;
    return best;
}

void HouseCandidateScore::ClearValues() { std::fill(value, value + MAX_CANDIDATES, 0); }

// All who share the top value get the higher bonus: values 8, 8 and 5 with bonuses 7 and 4 add 7,
// 7 and 4. The early return matters because an empty range has no maximum to read.
void HouseCandidateScore::AddToBest(int higher, int lower) {
    if (count <= 0) return;
    int top = *std::max_element(value, value + count);
    for (int k = 0; k < count; ++k) points[k] += value[k] == top ? higher : lower;
}

void HouseCandidateScore::ScoreStanding() {
    ClearValues();
    for (int k = 0; k < count; ++k) value[k] = GetForceByIndex(forceIndex).GetHouseStanding(house[k]);
    AddToBest(7, 4);
}

void HouseCandidateScore::ScoreFriendship() {
    ClearValues();
    for (int k = 0; k < count; ++k)
        value[k] = GetFactionById(ruler).GetFriendship(MerchantHouseIndexToFactionId(house[k]));
    AddToBest(5, 3);
}

void HouseCandidateScore::ScoreFunds() {
    ClearValues();
    for (int k = 0; k < count; ++k) value[k] = GetMerchantHouseTable().GetHouse(house[k]).nGetTotalFunds();
    AddToBest(3, 1);
}

void HouseCandidateScore::ScoreBranches() {
    ClearValues();
    for (int k = 0; k < count; ++k) value[k] = GetMerchantHouseTable().GetHouse(house[k]).nCountBranches();
    AddToBest(3, 1);
}

void HouseCandidateScore::ScoreCompatibility() {
    ClearValues();
    const int lord = GetFactionById(ruler).GetHeadId();
    for (int k = 0; k < count; ++k)
        value[k] = 65535 - GetCompatibility(GetMerchantHouseTable().GetHouse(house[k]).GetHeadId(), lord);
    AddToBest(3, 1);
}

// ------------------------------------------------ the protagonist decides

int AskProtagonistForGuildSeat(int house, int region) {
    const int me = GetProtagonistId();
    CMerchantHouse& h = HouseOf(house);
    const int head = h.GetHeadId();
    Person(head).MeetProtagonist();
    Affiliation(house, 0);
    PersonArg(head, 2);
    WorldTalk(MERCHANT_GUILD_VISIT_OPENER, 10294, me);
    WorldTalk(head, 10295, me);
    SetRegionName(region);
    WorldTalk(head, 10296, me);
    WorldTalk(me, 10297, head);
    WorldTalk(head, 10298, me);
    WorldTalk(me, 10299, head);
    if (!WorldAskYesNo(10300)) {
        WorldTalk(me, 10301, head);
        WorldTalk(head, 10302, me);
        GetFactionById(house).ReduceFriendship(GetProtagonistFactionId(), 5);
        return 0;
    }
    WorldTalk(me, 10303, head);
    WorldTalk(head, 10304, me);
    WorldText(10305);
    int lord = GetProtagonistLordForce();
    if (bIsForceIdInRange(lord))
        if (CPlace* seat = SeatOf(ForceIndexToFactionId(lord))) seat->AddWarFunds(10000);
    h.SubBranchFunds(h.GetMainBranch(), 10000);
    return 1;
}
