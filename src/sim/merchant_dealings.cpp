// The merchant houses' dealings with the lords: purveyors taken by a force,
// gifts of money, arms sold, purveyance sought, and paid works taken by the
// head of a house for a friendly lord or band.
#include "engine/base.h"
#include "shell/game_shell.h"
#include "sim/library.h"
#include "sim/merchant_common.h"
#include "sim/merchant_houses.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/queries.h"
#include "world/world_constants.h"
#include "world/world_notices.h"

#include <algorithm>
#include <string>

using namespace merchant;

namespace {

// Moves money, arms and favour between a merchant house's main branch and the home seats of the
// lords. SupportLords runs gift, arms sale and purveyance in turn, and each reads the branch's
// stock again, so what one step spends or earns decides whether the next goes ahead. A purveyance
// passes through bWouldTakePurveyor, which rolls for a computer lord and opens a talk for a ruling
// protagonist. TakeWorksCommission stands apart: it draws a patron, picks his neediest site and
// sends the head of the house to work there. Houses appear both as faction ids and as house
// indices, and the two must be converted, not mixed.
constexpr int VISIT_OPENER = 1081;
constexpr int LOOP_EFFECT = 1, LOOP_CHANNEL = 7;
constexpr uint32_t AGENT_MASK = 1u | (0xFu << 12) | (1u << 30);
// A lot of 500 for 25000 comes to 50 apiece. Selling needs 1000 in stock, so at least 500 stay
// with the branch.
constexpr int ARMS_LOT = 500, ARMS_PRICE = 25000, ARMS_NEEDED = 1000;
constexpr int CROSSBOWS_MAX = 60000;

HouseMenuSource g_menuSource = nullptr;

// The protagonist picks one of the rows; -1 when he cancels the menu.
int AskMenuRow(int message, const std::string* rows, int count, int listener) {
    // A set source sees only the message and the row count, not the row texts.
    if (g_menuSource) return g_menuSource(message, count);
    const char* texts[4];
    // The array holds four texts while the menu is told the full count, so callers must ask for
    // four rows at most.
    for (int k = 0; k < count && k < 4; ++k) texts[k] = rows[k].c_str();
    MenuDesc menu;
    InitMenuDesc(&menu, texts, static_cast<uint32_t>(count), 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, 13);
    return g_MessageWindow.AskMenu(&menu, GetProtagonistId(), static_cast<MessageId>(message), listener);
}

int HeadOf(int faction) { return GetFactionById(faction).GetHeadId(); }
// A faction without a valid head counts as away too, so callers need no check of their own.
int HeadIsAway(int faction) {
    int h = HeadOf(faction);
    return !bIsPersonId(h) || Person(h).IsAbsent() || Person(h).bIsInArmy() ? 1 : 0;
}

// The works of the table: by the place kind, a repair up to 7 x scale of
// defence, an extension beyond it.
constexpr int WORKS_JOBS[4][2] = {{12, 13}, {103, 104}, {46, 47}, {79, 80}};

}  // namespace

void SetHouseMenuSource(HouseMenuSource source) { g_menuSource = source; }

// -------------------------------------------------------------- purveyors

int bWouldTakePurveyor(int e, int F) {
    if (!bIsPersonId(e) || !IsLordForce(F)) return 0;
    if (F == GetProtagonistFactionId() && bProtagonistHeadsFaction()) {
        // The loop is started again after the talk only if it was running before it.
        const bool playing = g_GameSound.GetChannelSE(LOOP_CHANNEL) == LOOP_EFFECT;
        if (playing) g_GameSound.StopSE(LOOP_CHANNEL, 0);
        int answer = bAskProtagonistForPurveyance(e);
        if (playing) g_GameSound.PlaySE(LOOP_EFFECT, 0, LOOP_CHANNEL, 1);
        return answer;
    }
    const int h = Person(e).GetFactionId();
    if (!bIsMerchantHouseFactionId(h)) return 0;
    // The power only matters from 810 upwards: 500 gives the floor of 80, 900 gives 90.
    const int c = std::max(nGetPersuasionPower(e) / 10, 80);
    CForce& force = GetForceByIndex(F);
    if (force.nCountMerchantSlots() < 3) return Chance(static_cast<uint32_t>(c)) ? 1 : 0;
    // With all three slots full the newcomer must push out the weakest house. The protagonist's
    // own house is not pushed out this way, and the weakest also stays when its friendship with
    // the lord equals the newcomer's.
    const int w = force.GetWeakestHouse();
    if (!bIsValidMerchantHouseIndex(w) || w == GetProtagonistMerchantHouse()) return 0;
    CFaction& weakest = GetFactionById(MerchantHouseIndexToFactionId(w));
    if (weakest.GetFriendship(F) >= GetFactionById(h).GetFriendship(F)) return 0;
    return Chance(static_cast<uint32_t>(c)) ? 1 : 0;
}

// Returns the answer without entering the new house; the caller does that. When the slots are
// full, a yes has already dropped the house the player named. A plain refusal costs 5 friendship,
// backing out at the menu 3.
int bAskProtagonistForPurveyance(int e) {
    const int me = GetProtagonistId();
    const int h = Person(e).GetFactionId();
    const int F = GetProtagonistLordForce();
    if (!bIsMerchantHouseFactionId(h) || !IsLordForce(F)) return 0;
    CFaction& lord = GetFactionById(F);
    CForce& force = GetForceByIndex(F);
    Person(e).MeetProtagonist();
    Affiliation(h, 0);
    PersonArg(e, 2);
    WorldTalk(VISIT_OPENER, 10278, me);
    WorldTalk(e, 10279, me);
    WorldTalk(e, 10280, me);
    WorldTalk(me, 10281, e);
    WorldTalk(e, 10282, me);
    WorldTalk(me, 10283, e);
    if (!WorldAskYesNo(10284)) {
        WorldTalk(me, 10285, e);
        WorldTalk(e, 10286, me);
        lord.ReduceFriendship(h, 5);
        return 0;
    }
    WorldTalk(me, 10287, e);
    if (force.nCountMerchantSlots() < 3) {
        WorldTalk(e, 10288, me);
        Affiliation(h, 0);
        Affiliation(GetProtagonistFactionId(), 1);
        WorldText(10289);
        return 1;
    }
    WorldTalk(me, 10290, e);
    std::string rows[4];
    // Rows 0 to 2 follow the slot order, so the chosen row serves directly as the slot number
    // below; row 3 is the newcomer.
    for (int s = 0; s < 3; ++s) rows[s] = GetFactionById(force.GetMerchantSlotFaction(s)).GetNameText();
    rows[3] = GetFactionById(h).GetNameText();
    int row = AskMenuRow(10291, rows, 4, e);
    // A cancelled menu keeps the purveyors as they are, as the last row does.
    if (row < 0 || row > 2) {
        WorldTalk(e, 10292, me);
        lord.ReduceFriendship(h, 3);
        return 0;
    }
    // Read before the drop, because the slot no longer names this house afterwards.
    const int dropped = force.GetMerchantSlotFaction(row);
    Affiliation(h, 0);
    Affiliation(dropped, 1);
    WorldTalk(me, 10293, e);
    force.DropMerchantHouse(FactionIdToMerchantHouseIndex(dropped));
    lord.ReduceFriendship(dropped, 3);
    GetFactionById(h).ReduceFriendship(dropped, 5);
    return 1;
}

// ------------------------------------------------------ dealings of houses

int GetHouseAgent(int house) {
    return PickBestMemberOrHead(house, HouseOf(house).GetMainBranchPlace(), AGENT_MASK, nGetPersuasionPowerGrade2);
}

// Gives 5000 out of at least 10000, so half or more of the funds remain. A preferred lord is taken
// only if he rules one of the commerce regions; otherwise the ruler with the lowest friendship is
// courted.
void GiveGiftToLord(int H) {
    CMerchantHouse& house = HouseOf(H);
    const int main = house.GetMainBranch();
    if (house.GetBranchFunds(main) < 10000) return;
    int preferred = FACTION_NONE;
    const int strategy = house.GetStrategy();
    const int target = house.GetStrategyTarget();
    if (strategy == 1 || strategy == 2) preferred = bIsValidRegionIndex(target) ? Ruler(target) : FACTION_NONE;
    else if (strategy == 3) preferred = target;
    int chosen = FACTION_NONE;
    for (int r = 0; r < COMMERCE_REGION_COUNT; ++r) {
        const int X = Ruler(r);
        if (!IsLordForce(X)) continue;
        if (X == preferred) {
            chosen = X;
            break;
        }
        if (chosen == FACTION_NONE) {
            chosen = X;
            continue;
        }
        const int f = house.GetFriendship(X), best = house.GetFriendship(chosen);
        // Equal friendship is settled by a coin toss at each step, which favours rulers met later
        // in the loop.
        if (f < best || (f == best && Rand(2) == 1)) chosen = X;
    }
    if (chosen == FACTION_NONE) return;
    // The cooler the lord, the likelier the gift: friendship 6 gives 60 percent, 16 gives 20, and
    // 21 gives none.
    if (!Chance(static_cast<uint32_t>((21 - house.GetFriendship(chosen)) * 4))) return;
    const int agent = GetHouseAgent(H);
    if (chosen == GetProtagonistFactionId() && (bShowsOthersAffairs() || bProtagonistHeadsFaction())) {
        Affiliation(H, 2);
        WorldNotice(10275);
    }
    Reward(agent, 100 + Rand(50));
    if (CPlace* seat = SeatOf(chosen)) seat->AddWarFunds(5000);
    house.SubBranchFunds(main, 5000);
    // Skill 0 or 1 adds 1 friendship, skill 2 or 3 adds 2.
    house.AddFriendship(chosen, (Person(agent).GetSkillLevel(13) + 2) / 2);
    const int self = house.nGetIndex();
    CForce& force = GetForceByIndex(chosen);
    // Standing 5 gives a 40 percent chance of a step up, and at 25 the chance is gone.
    if (force.bTradesWithHouse(self) && Chance(static_cast<uint32_t>((25 - force.GetHouseStanding(self)) * 2)))
        force.ShiftHouseStanding(self, 1);
}

// The friendship itself is the score, so the warmest lord buys. Zero marks a faction that is no
// buyer, among them the protagonist's.
uint32_t nScoreArmsBuyer(int X, int H) {
    if (X == GetProtagonistFactionId() || GetFactionById(X).GetCalcType() != 0) return 0;
    CPlace* seat = SeatOf(X);
    if (!seat || seat->GetWarFunds() < 3000 || seat->GetBattleFlag()) return 0;
    if (HeadIsAway(X)) return 0;
    return static_cast<uint32_t>(GetFactionById(X).GetFriendship(H));
}

void SellArmsToLord(int H) {
    CMerchantHouse& house = HouseOf(H);
    const int main = house.GetMainBranch();
    if (house.GetBranchAmount2(main) < ARMS_NEEDED) return;
    QueryFactions(H, nullptr, 1u | (1u << 23) | (1u << 30), nScoreArmsBuyer);
    const int buyer = GetFactionQueryBest();
    // Only the best scorer is tried: if it is no active lord's force, nothing is sold this time.
    if (!IsLordForce(buyer)) return;
    house.SubBranchAmount2(main, ARMS_LOT);
    house.AddBranchFunds(main, ARMS_PRICE);
    if (CPlace* seat = SeatOf(buyer)) {
        // Both changes are clamped: a seat with 59800 crossbows takes 200 more, and one with 4000
        // in war funds pays 4000.
        seat->AddCrossbows(std::min(ARMS_LOT, std::max(CROSSBOWS_MAX - seat->GetCrossbows(), 0)));
        seat->SubWarFunds(std::min(ARMS_PRICE, seat->GetWarFunds()));
    }
}

void SeekPurveyorship(int H) {
    CMerchantHouse& house = HouseOf(H);
    const int main = house.GetMainBranch();
    const int strategy = house.GetStrategy();
    const int t = house.GetStrategyTarget();
    // The 10000 paid at the end is half of this minimum, so the branch keeps at least as much
    // again.
    if (strategy == 0 || strategy == 3 || house.GetBranchFunds(main) < 20000) return;
    if (house.nListClientForces(nullptr) >= 15 || t < 0 || t >= COMMERCE_REGION_COUNT) return;
    const int self = house.nGetIndex();
    const int R = Ruler(t);
    if (!IsLordForce(R) || Trades(R, self)) return;
    CForce& F = GetForceByIndex(R);
    if (F.GetFriendshipLevel(H) <= 3) return;
    CPlace* seat = SeatOf(R);
    if (!seat || seat->GetBattleFlag() || HeadIsAway(R)) return;
    // This holds for the protagonist's faction even when he does not head it: he must be at home,
    // with the game showing that place, and not with an army.
    if (R == GetProtagonistFactionId()) {
        COfficer& me = GetProtagonist();
        if (bIsFastForward() || me.bIsInArmy() || g_Shell.GetCurrentPlace() != me.GetHomePlaceId() ||
            bHasFormerTies(me.GetId(), 2, 1))
            return;
    }
    const int agent = GetHouseAgent(H);
    if (!bWouldTakePurveyor(agent, R)) return;
    if (house.GetRelationStatus(R) != RELATION_SERVES) house.ChangeRelation(R, RELATION_SERVES);
    const bool tell = IsProtagonistInMerchantHouse() != 0;
    // Counted only after the answer, since the protagonist's yes may just have emptied a slot; the
    // house is then added rather than exchanged.
    if (F.nCountMerchantSlots() < 3) {
        F.AddMerchantHouse(self);
        if (tell) {
            Affiliation(H, 0);
            Affiliation(R, 1);
            WorldNotice(10276);
        }
    } else {
        // The weakest house is noted before the exchange, as the notice and the lost friendship
        // concern the one that leaves.
        const int w = MerchantHouseIndexToFactionId(F.GetWeakestHouse());
        F.ReplaceMerchantHouse(self);
        if (tell) {
            Affiliation(H, 0);
            Affiliation(R, 1);
            Affiliation(w, 2);
            WorldNotice(10277);
        }
        F.ReduceFriendship(w, 3);
        house.ReduceFriendship(w, 5);
    }
    Reward(agent, 200 + Rand(100));
    Person(agent).nAddFame(5);
    seat->AddWarFunds(10000);
    house.SubBranchFunds(main, 10000);
}

// The order counts: a branch with 22000 that makes a gift is left with 17000, and without an arms
// sale in between it falls short of the 20000 that purveyance asks.
void CMerchantHouse::SupportLords() {
    const int H = GetId();
    GiveGiftToLord(H);
    SellArmsToLord(H);
    SeekPurveyorship(H);
}

// ------------------------------------------------------------ paid works

uint32_t bIsCommissionPatron(int X, int H) {
    if (X == H || X == GetProtagonistFactionId()) return 0;
    CFaction& f = GetFactionById(X);
    if (!f.IsActive() || f.GetCalcType() != 0 || f.GetFriendshipLevel(H) <= 3) return 0;
    const int kind = GetFactionKind(X);
    const bool served = kind == FACTION_KIND_FORCE && GetFactionById(H).GetRelationStatus(X) == RELATION_SERVES;
    const bool band = kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND;
    if (!served && !band) return 0;
    CPlace* seat = SeatOf(X);
    return seat && seat->GetWarFunds() >= 5000 ? 1 : 0;
}

uint32_t nScoreWorksSite(CPlace& p) {
    if (p.GetDefence() > 8 * p.GetScale() || p.GetScale() >= 26 || bIsArmyAtPlace(p.GetPlaceId())) return 0;
    // A faction head's seat starts at 2100, above the 1600 that any other place can reach (100 +
    // 1000 + 500).
    uint32_t score = p.IsSeatOfFactionHead() ? 2100 : 100;
    if (p.IsHolderResident()) score += 1000;
    if (p.GetPlaceKind() == PLACE_KIND_CASTLE) {
        const CountryRecord* country = GetCountryRecord(p.GetCountryId());
        if (country && country->seatCastle == p.GetPlaceId()) score += 500;
    }
    return score;
}

int GetWorksJobType(CPlace& p) {
    const int kind = std::clamp(p.GetPlaceKind(), 0, 3);
    // At scale 10, defence up to 70 takes the first job of the row and 71 to 80 the second;
    // nScoreWorksSite has already ruled out anything higher.
    return WORKS_JOBS[kind][p.GetDefence() > 7 * p.GetScale() ? 1 : 0];
}

void CMerchantHouse::TakeWorksCommission() {
    const int H = GetId();
    const int h = GetHeadId();
    if (!bIsPersonId(h) || Person(h).bHasJobStatus()) return;
    if (GetRelationStatus(GetProtagonistFactionId()) == RELATION_SERVES) return;
    static uint32_t patrons[FACTION_COUNT];
    const int n = QueryFactions(H, patrons, 0, bIsCommissionPatron);
    if (n <= 0) return;
    // One patron is drawn at random; if he has no site to offer, no other is tried.
    const int X = static_cast<int>(patrons[Rand(static_cast<uint16_t>(n))]);
    const int f = GetFriendship(X);
    const int c = GetCompatibility(h, HeadOf(X));
    CPerson& head = Person(h);
    // Ambition works against paid labour, greed and duty for it. With greed 2, duty 3 and
    // friendship 10 the limit is 95: ambition 80 and compatibility 40 make 90 and he goes,
    // ambition 90 makes 100 and he declines.
    if (head.GetAmbition() + c / 4 > (head.GetGreed() + head.GetDuty()) * 15 + 2 * f) return;
    QueryPlaces(nullptr, 1u | (1u << 22), nScoreWorksSite, X, COUNTRY_NONE, PROVINCE_ANY);
    const int site = GetPlaceQueryBest();
    if (!bIsValidPlaceId(site)) return;
    head.StartJobFromFaction(GetWorksJobType(GetPlaceById(site)), X, site, 65535, PERSON_NONE, 3000);
    AddBranchFunds(GetMainBranch(), 3000);
}
