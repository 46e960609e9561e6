// The council's debate at castle 0: the reinforcement step, the castellan's
// standing order and policy, the head's policy margins and war checks, the
// strategy review's steps, the protagonist's say and the reinforcement
// arguments, each through the talk recorder.
#include "council/council_hall.h"
#include "tests/council/council_fixture.h"
#include "sim/castle_think.h"
#include "sim/friendly_places.h"
#include "siege/war_table.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/region_table.h"
#include "world/route_search.h"
#include "world/job_types.h"
#include "world/queries.h"
#include "sim/random_alt.h"
#include "world/world_header.h"

#include <gtest/gtest.h>

namespace {

using counciltest::CouncilTest;
using counciltest::kCastle;
using counciltest::kHero;
using counciltest::kLord;

constexpr int kWar = 0, kArmament = 1, kStratagem = 2, kDomestic = 3;

class CouncilDebate : public CouncilTest {
protected:
    void SetUp() override {
        CouncilTest::SetUp();
        for (int i = 0; i < ARMY_COUNT; ++i) GetArmyByIndex(i).Clear();
        Place().SetWarFunds(60000);
        Place().SetSoldiers(20000);
        Place().SetProvisions(40000);
        Place().SetTraining(80);
        Place().SetMorale(80);
        GetWorld().CWorldHeader::Record().warBanEndDay = 0;
    }
    static CPlace& Place() { return GetPlaceById(kCastle); }
    // The prepared council of the fort of the first band member of the kind,
    // with him as the protagonist standing at his home (null without one).
    std::unique_ptr<CCouncilHallScene> BandCouncil(int kind, int& member) {
        member = PERSON_NONE;
        for (int id = 0; id < 1000 && member == PERSON_NONE; ++id)
            if (GetPerson(id).bExists() && GetPerson(id).GetFactionKind() == kind && GetPerson(id).IsClassInLowerFive())
                member = id;
        if (member == PERSON_NONE) return nullptr;
        g_Shell.SetProtagonistId(member);
        const int fort = GetPerson(member).GetHomePlaceId();
        StandIn(fort);
        auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(fort));
        scene->PrepareCouncil();
        return scene;
    }
    // A faction without any relation to force 0 holding a castle.
    static int EnemyCastle() {
        for (int c = 1; c < CASTLE_COUNT; ++c) {
            const int o = GetPlaceById(c).GetOwnerFactionId();
            if (GetPlaceById(c).IsHeld() && bIsForceFactionId(o) && o != 0 &&
                GetFactionById(0).GetRelationStatus(o) == RELATION_NONE)
                return c;
        }
        return PLACE_NONE;
    }
    static void March(int army, int owner, int place) {
        ArmyRecord& r = GetArmyByIndex(army).Record();
        r.state.word = ARMY_ACTIVE;
        r.state.owner = static_cast<uint8_t>(owner);
        r.order.kind = 0;
        r.order.link = 101;
        r.order.target = static_cast<uint16_t>(place);
    }
};

TEST_F(CouncilDebate, TheTemperChanceIsKeptWithinAHundred) {
    struct Row {
        int f, d, s, p;
    } rows[] = {{0, 0, 3, 0}, {4, 0, 3, 0}, {5, 0, 3, 0}, {0, 3, 0, 80}, {20, 3, 0, 100}, {10, 1, 1, 50}};
    for (const Row& r : rows) EXPECT_EQ(nWarTemperChance(r.f, r.d, r.s), r.p) << r.f << r.d << r.s;
}

// An unrelated army marching on the hall ends the council with 15177: no
// strategy, policy, announcement or orders.
TEST_F(CouncilDebate, AnEnemyMarchOnTheHallEndsTheCouncil) {
    const int enemyCastle = EnemyCastle();
    ASSERT_NE(enemyCastle, PLACE_NONE);
    const int enemy = GetPlaceById(enemyCastle).GetOwnerFactionId();
    March(70, enemy, kCastle);
    GetFactionById(0).SetStrategy(1);
    GetFactionById(0).SetPolicy(2);
    auto scene = Built();
    scene->RunHeadDebate();
    EXPECT_EQ(scene->bHasEnded(), 1);
    ASSERT_EQ(talk.lines.size(), 1u);
    EXPECT_EQ(talk.lines[0].id, 15177u);
    EXPECT_EQ(talk.lines[0].affiliation0, static_cast<uint32_t>(enemy));
    EXPECT_EQ(GetFactionById(0).GetPolicy(), 2);
    EXPECT_EQ(scene->GetPolicy(), 4);
}

// The reinforcement arguments against a siege that has no troops on either
// side (B = A = 0): the first gives way, the second and a lord of no
// intimacy hold to the reinforcement.
TEST_F(CouncilDebate, TheReinforcementArgumentsByTheSiegesStrength) {
    P(kLord).SetIntimacy(1);
    struct Row {
        int argument;
        uint32_t answer;
        int decided;
    } rows[] = {{0, 15187, 0}, {1, 15189, 1}, {2, 15191, 1}};
    for (const Row& r : rows) {
        auto scene = Built();
        talk.lines.clear();
        talk.answers = {0, r.argument};
        EXPECT_EQ(scene->bAskReinforcementOpinion(EnemyCastle()), r.decided) << r.argument;
        EXPECT_EQ(talk.lines.back().id, r.answer);
    }
    // Silence sends the reinforcement without an argument.
    auto scene = Built();
    talk.lines.clear();
    talk.answers = {1};
    EXPECT_EQ(scene->bAskReinforcementOpinion(EnemyCastle()), 1);
    EXPECT_EQ(talk.IndexOf(15181), -1);
}

TEST_F(CouncilDebate, AHallShortOfSoldiersRefusesWithoutAQuestion) {
    Place().SetSoldiers(4999);
    auto scene = Built();
    EXPECT_EQ(scene->bAskReinforcementOpinion(EnemyCastle()), 0);
    ASSERT_EQ(talk.lines.size(), 1u);
    EXPECT_EQ(talk.lines[0].id, 15178u);
}

TEST_F(CouncilDebate, NoFreeArmyRecordLeavesNoArmyOpen) {
    March(5, 0, EnemyCastle());
    EXPECT_EQ(bIsArmyOpenForReinforcement(5), 1);
    for (int i = 64; i <= 98; ++i) March(i, 0, EnemyCastle());
    EXPECT_EQ(bIsArmyOpenForReinforcement(5), 0);
}

// A castellan's order against a place his faction holds by now is cleared
// before he says 15308.
TEST_F(CouncilDebate, AStaleOrderIsClearedBeforeTheCastellanSpeaks) {
    P(kLord).StartJob(28, kLord, kCastle, 65535, 0, kLord);
    ASSERT_NE(P(kLord).GetJobStatus(), 0);
    auto scene = Built();
    talk.answers = {1};
    scene->RunCastellanDebate();
    EXPECT_EQ(P(kLord).GetJobStatus(), 0);
    ASSERT_FALSE(talk.lines.empty());
    EXPECT_EQ(talk.lines[0].id, 15308u);
    EXPECT_EQ(talk.IndexOf(15303), -1);
    // "不發一語": the policy's label and 15246.
    EXPECT_NE(talk.IndexOf(15246), -1);
}

TEST_F(CouncilDebate, TheCastellansPolicyMargins) {
    auto scene = Built();
    Place().SetWarFunds(Place().nGetUpkeep() + 11999);
    EXPECT_EQ(scene->nChooseCastellanPolicy(), kDomestic);
    Place().SetWarFunds(60000);
    Place().SetSoldiers(5999);
    EXPECT_EQ(scene->nChooseCastellanPolicy(), kArmament);
}

// The head's policy: domestic affairs below upkeep + 12000, armament below
// 6000 soldiers or 10000 provisions; at the margins the strategy's roll.
TEST_F(CouncilDebate, TheHeadsPolicyMargins) {
    CFaction& f = GetFactionById(0);
    f.SetStrategy(0);
    auto scene = Built();
    struct Row {
        int funds, soldiers, provisions, policy;
    } rows[] = {{Place().nGetUpkeep() + 11999, 20000, 40000, kDomestic},
                {60000, 5999, 40000, kArmament},
                {60000, 20000, 9999, kArmament}};
    for (const Row& r : rows) {
        Place().SetWarFunds(r.funds);
        Place().SetSoldiers(r.soldiers);
        Place().SetProvisions(r.provisions);
        f.SetPolicy(4);
        scene->ChooseCouncilPolicy();
        EXPECT_EQ(f.GetPolicy(), r.policy) << r.funds << " " << r.soldiers << " " << r.provisions;
    }
    Place().SetSoldiers(6000);
    Place().SetProvisions(10000);
    for (uint32_t seed = 1; seed < 30; ++seed) {
        SetRandomSeed(seed);
        f.SetPolicy(4);
        scene->ChooseCouncilPolicy();
        EXPECT_TRUE(f.GetPolicy() >= kArmament && f.GetPolicy() <= kDomestic) << seed;
    }
}

TEST_F(CouncilDebate, WarIsPossibleOnlyTrainedInHeartAndAfterTheBan) {
    auto scene = Built();
    EXPECT_EQ(scene->bIsWarPossible(), 1);
    Place().SetTraining(59);
    EXPECT_EQ(scene->bIsWarPossible(), 0);
    Place().SetTraining(60);
    Place().SetMorale(39);
    EXPECT_EQ(scene->bIsWarPossible(), 0);
    Place().SetMorale(40);
    GetWorld().CWorldHeader::Record().warBanEndDay =
        static_cast<uint16_t>(GetWorld().CWorldHeader::Record().daysElapsed + 1);
    EXPECT_EQ(scene->bIsWarPossible(), 0);
}

// A pact partner's place turns war into armament unless the distance rule
// overrides it; the distance rule alone gives armament or domestic affairs.
TEST_F(CouncilDebate, WarOnAPactPartnerTurnsToArmament) {
    const int target = EnemyCastle();
    const int owner = GetPlaceById(target).GetOwnerFactionId();
    CFaction& f = GetFactionById(0);
    f.SetAllianceTerm(owner, 12);
    f.SetHostilityMonths(owner, 10);
    auto scene = Built();
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        const int p = scene->nCheckWarPolicy(target, 0);
        EXPECT_TRUE(p == kArmament || p == kDomestic) << seed;
    }
}

// A vassal head with "攻略國" from his master takes "統一國內" against that
// country.
TEST_F(CouncilDebate, AVassalHeadFollowsHisMastersCountryOrder) {
    CFaction& f = GetFactionById(0);
    const int master = GetPlaceById(EnemyCastle()).GetOwnerFactionId();
    f.SetRelationStatus(master, RELATION_SERVES);
    ASSERT_EQ(f.GetMasterForce(), master);
    const int country = GetPlaceById(EnemyCastle()).GetCountryId();
    P(kLord).StartJob(29, kLord, country, 65535, 0, kLord);
    f.SetStrategy(0);
    auto scene = Built();
    scene->ReviewForceStrategy();
    EXPECT_EQ(f.GetStrategy(), 4);
    EXPECT_EQ(f.GetStrategyTarget(), country);
}

// From "守備領土" a strong enough force advances; here the lord holds the
// council castle alone and, with no hostile castle at home nor a hostile
// neighbour, his grand policy "統一天下" and ambition take him to strategy
// 8. Fewer than 15000 soldiers at the council place, works below 5 or
// training below 70 keep him where he is.
TEST_F(CouncilDebate, TheAdvanceNeedsFifteenThousandSoldiersWorksAndTraining) {
    CFaction& f = GetFactionById(0);
    uint32_t held[PLACE_COUNT];
    ASSERT_EQ(QueryPlacesOfLord(kLord, held, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY), 1);
    ASSERT_EQ(held[0], static_cast<uint32_t>(kCastle));
    const int country = Place().GetCountryId();
    ASSERT_EQ(bHasHostileCastleInCountry(0, country), 0);
    ASSERT_FALSE(bIsValidFactionId(FindHostileNeighbourFaction(0)));
    f.SetGrandPolicy(2);
    ASSERT_EQ(f.GetGrandPolicy(), 2);
    ASSERT_GE(P(kLord).GetAmbition(), 60);
    const int scale = Place().GetScale();
    ASSERT_GT(scale, 0);
    struct Row {
        int soldiers, works, training, strategy;
    };
    const Row rows[] = {{15000, 5, 70, 8}, {30000, 5, 70, 8}, {14999, 5, 70, 1}, {15000, 4, 70, 1}, {15000, 5, 69, 1}};
    for (const Row& r : rows) {
        f.SetStrategy(1);
        f.SetStrategyTarget(65535);
        Place().SetSoldiers(r.soldiers);
        Place().SetDefence(10 + r.works * scale);
        Place().SetTraining(r.training);
        ASSERT_EQ(Place().GetSoldiers(), r.soldiers);
        ASSERT_EQ((Place().GetDefence() - 10) / scale, r.works);
        ASSERT_EQ(Place().GetTraining(), r.training);
        auto scene = Built();
        scene->ReviewForceStrategy();
        EXPECT_EQ(f.GetStrategy(), r.strategy) << r.soldiers << " " << r.works << " " << r.training;
        EXPECT_EQ(f.GetStrategyTarget(), 65535) << r.soldiers << " " << r.works << " " << r.training;
    }
}

// The say: "不發一語" ends with the policy's label and 15246.
TEST_F(CouncilDebate, SilenceInTheSayEndsWithTheLordsWord) {
    auto scene = Built();
    talk.answers = {2};
    scene->OfferPlayerSay();
    ASSERT_GE(talk.lines.size(), 3u);
    EXPECT_EQ(talk.lines[0].id, 15206u);
    EXPECT_EQ(talk.lines[1].id, 15209u);
    EXPECT_EQ(talk.lines.back().id, 15246u);
}

// War proposed before the ban's end is always refused; a lord of duty 0 and
// spirit 3 towards a faction of friendship 0 never accepts a war.
TEST_F(CouncilDebate, WarProposalsThatAreNeverAccepted) {
    const int target = EnemyCastle();
    const int owner = GetPlaceById(target).GetOwnerFactionId();
    Hero().SetSkillLevel(13, 10);
    P(kLord).SetIntimacy(100);
    auto scene = Built();
    GetWorld().CWorldHeader::Record().warBanEndDay =
        static_cast<uint16_t>(GetWorld().CWorldHeader::Record().daysElapsed + 30);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(scene->bIsPolicyProposalAccepted(kWar, target), 0) << seed;
    }
    GetWorld().CWorldHeader::Record().warBanEndDay = 0;
    P(kLord).SetDuty(0);
    P(kLord).SetSpirit(3);
    GetFactionById(0).SetFriendship(owner, 0);
    GetFactionById(0).SetHostilityMonths(owner, 0);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(scene->bIsPolicyProposalAccepted(kWar, target), 0) << seed;
    }
}

// War proposed again against a new target: the same-policy lines.
TEST_F(CouncilDebate, ANewWarTargetUsesTheSamePolicyLines) {
    auto scene = Built();
    scene->SetPolicy(kWar, EnemyCastle());
    scene->ArguePolicy(kWar, EnemyCastle(), 0);
    EXPECT_NE(talk.IndexOf(15230), -1);
    EXPECT_NE(talk.IndexOf(15234), -1);
    EXPECT_EQ(talk.IndexOf(15229), -1);
    EXPECT_EQ(talk.IndexOf(15233), -1);
}


}  // namespace

namespace {

// A water band hears its policy (15202 with the target for war, 15203..15205
// for the others); a mountain band hears nothing.
TEST_F(CouncilDebate, BandsHearTheirPolicyByKind) {
    int sailor = PERSON_NONE;
    auto sea = BandCouncil(FACTION_KIND_WATER_BAND, sailor);
    ASSERT_TRUE(sea);
    const int fort = GetPerson(sailor).GetHomePlaceId();
    const uint32_t heard[4] = {15202, 15203, 15204, 15205};
    for (int policy = kWar; policy <= kDomestic; ++policy) {
        talk.lines.clear();
        sea->SetPolicy(policy, fort);
        sea->AnnounceCouncilDecision();
        ASSERT_EQ(talk.lines.size(), 1u) << policy;
        EXPECT_EQ(talk.lines[0].id, heard[policy]);
        if (policy == kWar) {
            EXPECT_EQ(talk.lines[0].place0, static_cast<uint32_t>(fort));
        }
    }
    int bandit = PERSON_NONE;
    auto hills = BandCouncil(FACTION_KIND_MOUNTAIN_BAND, bandit);
    ASSERT_TRUE(hills);
    const int camp = GetPerson(bandit).GetHomePlaceId();
    talk.lines.clear();
    hills->SetPolicy(kWar, camp);
    hills->AnnounceCouncilDecision();
    EXPECT_TRUE(talk.lines.empty());
}

}  // namespace

namespace {

// In a castellan's council a cancel of the say menu leads to the policy
// menu, as "發表意見" does; a cancel there ends the say without 15246.
TEST_F(CouncilDebate, ACancelOfTheCastellansSayMenuProposes) {
    auto scene = Built();
    talk.answers = {-1, -1};
    scene->RunCastellanDebate();
    int menus = 0;
    for (const TalkLine& l : talk.lines) menus += l.what == 'M' ? 1 : 0;
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(talk.IndexOf(15246), -1);
}

// The say menu offers the grand-policy entry only below grand policy 2
// and while the lord carries no order under way.
TEST_F(CouncilDebate, TheGrandPolicyEntryIsOfferedBelowTheRealm) {
    struct Row {
        int grand, order;
        uint32_t shown;
    } rows[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {1, 1, 0}};
    for (const Row& r : rows) {
        GetFactionById(0).SetGrandPolicy(r.grand);
        P(kLord).ClearJob();
        if (r.order) P(kLord).StartJob(28, kLord, EnemyCastle(), 65535, 0, kLord);
        auto scene = Built();
        talk.lines.clear();
        talk.answers = {2};
        talk.menuShown.clear();
        scene->bRunSayMenu();
        ASSERT_EQ(talk.menuShown.size(), 3u);
        EXPECT_EQ(talk.menuShown[0], r.shown) << r.grand << " " << r.order;
    }
}

}  // namespace

namespace {

// "統一地方" taken up once every castle of the home country is the force's
// own or an ally's: grand policy 1, 200 merit, the meeting ended and the
// countdown restarted. "統一天下" over a province with an unrelated castle
// is refused whatever the roll.
TEST_F(CouncilDebate, AnAcceptedGrandPolicyEndsTheMeeting) {
    CFaction& f = GetFactionById(0);
    f.SetGrandPolicy(0);
    const CPlace& home = GetPlaceById(f.GetHomePlaceId());
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        const CPlace& p = GetPlaceById(c);
        if (p.IsHeld() && p.GetCountryId() == home.GetCountryId() && p.GetOwnerFactionId() != 0)
            f.SetRelationStatus(p.GetOwnerFactionId(), RELATION_ALLIED);
    }
    ASSERT_EQ(bAllCountryPlacesFriendly(0, home.GetCountryId(), 7), 1);
    ASSERT_EQ(bAllProvincePlacesFriendly(0, home.GetProvince(), 7), 0);
    struct Row {
        int toRealm, grand, merit, ended;
        uint32_t verdict;
    } rows[] = {{1, 0, 0, 0, 15222}, {0, 1, 200, 1, 15216}};
    for (const Row& r : rows) {
        auto scene = Built();
        // p = 10 × 5 ÷ max(1, 7 − 7) + 100 ÷ 2 = 100: the roll never fails.
        Hero().SetClassBits(7);
        Hero().SetSkillLevel(13, 5);
        P(kLord).SetIntimacy(100);
        GetWorld().CWorldHeader::Record().councilCountdown = 1;
        const int merit = GetProtagonist().GetOwnMerit();
        talk.lines.clear();
        // The merit's notice waits for a click.
        facilitytest::g_onTick = [this] { PressEnter(); };
        scene->ArgueGrandPolicy(r.toRealm);
        facilitytest::g_onTick = nullptr;
        EXPECT_EQ(f.GetGrandPolicy(), r.grand) << r.toRealm;
        EXPECT_EQ(GetProtagonist().GetOwnMerit(), merit + r.merit);
        EXPECT_EQ(scene->bHasEnded(), r.ended);
        EXPECT_NE(talk.IndexOf(r.verdict), -1);
        const int countdown = GetWorld().CWorldHeader::Record().councilCountdown;
        if (r.ended) {
            EXPECT_NE(countdown, 1);
            EXPECT_EQ(countdown, GetWorld().CWorldHeader::nRestartCouncilCountdown());
        } else {
            EXPECT_EQ(countdown, 1);
        }
    }
}

}  // namespace


namespace {

// The castellan's roll: r = RandAlt(100) read by the table of his kind and
// whether he carries an order; every place he holds is strong and rich, so
// the margins leave the roll alone. (The sample's sea forts keep too few
// soldiers for a water band's roll: its margin always gives armament.)
int CastellanRollPolicy(int kind, bool order, int r) {
    switch (kind) {
    case FACTION_KIND_FORCE:
        if (order) return r < 30 ? kWar : r < 70 ? kStratagem : r < 90 ? kArmament : kDomestic;
        return r < 20 ? kStratagem : r < 50 ? kArmament : kDomestic;
    case FACTION_KIND_MOUNTAIN_BAND:
        if (order) return r < 30 ? kWar : r < 80 ? kStratagem : r < 90 ? kArmament : kDomestic;
        return r < 20 ? kStratagem : r < 50 ? kArmament : kDomestic;
    default: return kDomestic;
    }
}

// The roll of RandAlt(100) that was the last draw since the seed.
int LastRoll(uint32_t seed) {
    const uint32_t end = GetRandomSeed();
    SetRandomSeed(seed);
    uint32_t before = seed;
    for (int k = 0; k < 1000 && GetRandomSeed() != end; ++k) {
        before = GetRandomSeed();
        NextRandom();
    }
    EXPECT_EQ(GetRandomSeed(), end);
    SetRandomSeed(before);
    return static_cast<int>(RandAlt(100));
}

TEST_F(CouncilDebate, TheCastellansRollByKindAndOrder) {
    for (int kind : {FACTION_KIND_FORCE, FACTION_KIND_MOUNTAIN_BAND}) {
        int member = kHero;
        auto scene = kind == FACTION_KIND_FORCE ? Built() : BandCouncil(kind, member);
        ASSERT_TRUE(scene) << kind;
        const int place = kind == FACTION_KIND_FORCE ? kCastle : GetPerson(member).GetHomePlaceId();
        const int lord = GetPlaceById(place).GetHolderId();
        ASSERT_TRUE(bIsAnyPersonId(lord)) << kind;
        GetPlaceById(place).SetWarFunds(GetPlaceById(place).nGetUpkeep() + 20000);
        uint32_t held[PLACE_COUNT];
        const int n = QueryPlacesOfLord(lord, held, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
        for (int i = 0; i < n; ++i) {
            GetPlaceById(static_cast<int>(held[i])).SetSoldiers(20000);
            GetPlaceById(static_cast<int>(held[i])).SetProvisions(40000);
        }
        for (int order : {0, 1}) {
            GetAnyPersonById(lord).ClearJob();
            if (order) GetAnyPersonById(lord).StartJob(28, lord, EnemyCastle(), 65535, 0, lord);
            ASSERT_EQ(GetAnyPersonById(lord).GetJobStatus() != 0, order == 1);
            bool seen[4] = {};
            for (uint32_t seed = 1; seed < 200; ++seed) {
                SetRandomSeed(seed);
                const int policy = scene->nChooseCastellanPolicy();
                const int r = LastRoll(seed);
                EXPECT_EQ(policy, CastellanRollPolicy(kind, order, r)) << kind << " " << order << " " << r;
                seen[policy] = true;
            }
            EXPECT_EQ(seen[kWar], order == 1) << kind;
            EXPECT_TRUE(seen[kStratagem] && seen[kArmament] && seen[kDomestic]) << kind << " " << order;
        }
    }
}

}  // namespace

namespace {

// Army i of the faction standing at a place (castle 0 unless told),
// heading for the place, with its three target entries free.
CArmy& HeadingArmy(int i, int owner, int place, int at = kCastle) {
    CArmy& a = GetArmyByIndex(i);
    a.Clear();
    ArmyRecord& r = a.Record();
    for (uint16_t& o : r.troops.officers) o = PERSON_NONE;
    r.state.word |= ARMY_ACTIVE;
    r.state.owner = static_cast<uint8_t>(owner);
    r.state.place = static_cast<uint16_t>(at);
    r.troops.soldiers = 8000;
    r.order = {ORDER_HOLD, ARMY_NONE, 65535};
    for (ArmyTargetEntry& e : r.state.entries) e = {static_cast<uint16_t>(PLACE_NONE << 2), 0};
    a.SetPlaceTargetKind7(place, 0);
    return a;
}

void ClearSieges() {
    for (int i = 0; i < WAR_RECORD_COUNT; ++i) GetWarTable().GetRecordClamped(i).Clear();
}

// The siege at the place: the defenders' army on side 0, the army on side 1.
void CouncilDebateSiege(int place, int defenders, int army) {
    CWarRecord* record = GetWarTable().FindFreeRecord();
    ASSERT_NE(record, nullptr);
    record->Clear();
    record->SetPlaceId(place);
    record->SetSideFromArmy(0, defenders);
    record->SetSideFromArmy(1, army);
}

// An own army heading for a besieged place is taken before an ally's; the
// decided reinforcement sets war on its place and the two army fields.
TEST_F(CouncilDebate, AReinforcementGoesToTheOwnArmyBeforeAnAllys) {
    constexpr int kAlly = 1;
    // A reached castle of a faction without relation, besieged by the own
    // army, and a reached castle of the ally, besieged by that faction.
    int kOwnTarget = PLACE_NONE, kAllyTarget = PLACE_NONE;
    for (int c = 1; c < CASTLE_COUNT; ++c) {
        const int o = GetPlaceById(c).GetOwnerFactionId();
        if (!GetPlaceById(c).IsHeld() || nGetTravelCost(kCastle, c) == ROUTE_COST_UNREACHED) continue;
        if (o == kAlly && kAllyTarget == PLACE_NONE) kAllyTarget = c;
        if (bIsForceFactionId(o) && o != 0 && GetFactionById(0).GetRelationStatus(o) == RELATION_NONE &&
            kOwnTarget == PLACE_NONE)
            kOwnTarget = c;
    }
    ASSERT_NE(kOwnTarget, PLACE_NONE);
    ASSERT_NE(kAllyTarget, PLACE_NONE);
    const int enemy = GetPlaceById(kOwnTarget).GetOwnerFactionId();
    ASSERT_NE(GetFactionById(0).GetRelationStatus(kAlly), RELATION_NONE);
    // The reinforcement target is the army on side 1 of the siege.
    struct Row {
        bool own;
        int army, target, side1;
    } rows[] = {{true, 5, kOwnTarget, 5}, {false, 6, kAllyTarget, 8}};
    for (const Row& r : rows) {
        ClearSieges();
        for (int i = 0; i < ARMY_COUNT; ++i) GetArmyByIndex(i).Clear();
        // The ally's army on its way home to its castle besieged by army 8.
        HeadingArmy(6, kAlly, kAllyTarget);
        HeadingArmy(8, enemy, kAllyTarget, kAllyTarget);
        CouncilDebateSiege(kAllyTarget, 6, 8);
        if (r.own) {
            HeadingArmy(5, 0, kOwnTarget);
            HeadingArmy(7, enemy, kOwnTarget, kOwnTarget);
            CouncilDebateSiege(kOwnTarget, 7, 5);
        }
        auto scene = Built();
        talk.lines.clear();
        talk.answers = {1};
        EXPECT_EQ(scene->bDebateReinforcements(), 1) << r.own;
        EXPECT_EQ(scene->GetReinforcementFlag(), 1);
        EXPECT_EQ(scene->GetReinforcedArmy(), r.army);
        EXPECT_EQ(scene->GetReinforcementTarget(), r.side1);
        EXPECT_EQ(scene->GetPolicy(), kWar);
        EXPECT_EQ(scene->GetPolicyTarget(), r.target);
        EXPECT_EQ(scene->bHasEnded(), 0);
        EXPECT_NE(talk.IndexOf(15179), -1);
    }
    ClearSieges();
}

// An army without a siege record is left out: no question is asked.
TEST_F(CouncilDebate, AnArmyWithoutASiegeRecordDrawsNoReinforcement) {
    ClearSieges();
    HeadingArmy(5, 0, 40);
    auto scene = Built();
    EXPECT_EQ(scene->bDebateReinforcements(), 0);
    EXPECT_TRUE(talk.lines.empty());
    EXPECT_EQ(scene->GetReinforcementFlag(), 0);
}

}  // namespace

namespace {

// "統一國內" gives way to "守備國內" (the country kept as target) only when
// every castle of the country is the force's own; an ally's castle keeps
// the strategy.
TEST_F(CouncilDebate, UnifyingTheCountryEndsOnlyWhenEveryCastleIsOwn) {
    CFaction& f = GetFactionById(0);
    int ownCountry = COUNTRY_NONE, alliedCountry = COUNTRY_NONE;
    for (int country = 0; country < COUNTRY_COUNT; ++country) {
        bool any = false, ally = false, other = false;
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            const CPlace& p = GetPlaceById(c);
            if (!p.IsHeld() || p.GetCountryId() != country) continue;
            const int o = p.GetOwnerFactionId();
            if (o == 0) any = true;
            else if (f.GetRelationStatus(o) != RELATION_NONE) ally = true;
            else other = true;
        }
        if (any && !ally && !other && ownCountry == COUNTRY_NONE) ownCountry = country;
        if (ally && !other && alliedCountry == COUNTRY_NONE) alliedCountry = country;
    }
    ASSERT_NE(ownCountry, COUNTRY_NONE);
    ASSERT_NE(alliedCountry, COUNTRY_NONE);
    struct Row {
        int country, strategy;
    } rows[] = {{ownCountry, 5}, {alliedCountry, 4}};
    for (const Row& r : rows) {
        f.SetStrategy(4);
        f.SetStrategyTarget(r.country);
        auto scene = Built();
        scene->ReviewForceStrategy();
        EXPECT_EQ(f.GetStrategy(), r.strategy) << r.country;
        EXPECT_EQ(f.GetStrategyTarget(), r.country);
    }
}

// A band in "支援諸侯" whose master force changed follows the new master
// without a roll: the strategy stays, whatever the head's duty.
TEST_F(CouncilDebate, ABandFollowsItsNewMasterWithoutARoll) {
    int sailor = PERSON_NONE;
    auto scene = BandCouncil(FACTION_KIND_WATER_BAND, sailor);
    ASSERT_TRUE(scene);
    const int fort = GetPerson(sailor).GetHomePlaceId();
    CFaction& band = GetFactionById(GetPerson(sailor).GetFactionId());
    const int head = GetPlaceById(fort).GetHolderId();
    ASSERT_TRUE(bIsAnyPersonId(head));
    GetAnyPersonById(head).ClearJob();
    GetAnyPersonById(head).SetDuty(0);
    int oldMaster = FACTION_NONE, newMaster = FACTION_NONE;
    for (int x = 0; x < FORCE_COUNT && newMaster == FACTION_NONE; ++x) {
        if (!GetFactionById(x).IsActive()) continue;
        if (oldMaster == FACTION_NONE) oldMaster = x;
        else newMaster = x;
    }
    ASSERT_NE(newMaster, FACTION_NONE);
    band.SetRelationStatus(newMaster, RELATION_SERVES);
    ASSERT_EQ(band.GetMasterForce(), newMaster);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        band.SetStrategy(3);
        band.SetStrategyTarget(oldMaster);
        scene->ReviewWaterBandStrategy();
        EXPECT_EQ(band.GetStrategy(), 3) << seed;
        EXPECT_EQ(band.GetStrategyTarget(), newMaster) << seed;
    }
}

}  // namespace

namespace {

// A band's margin is its upkeep + 5000: below it domestic affairs; at it
// the soldiers' rule is reached.
TEST_F(CouncilDebate, ABandsPolicyMarginIsFiveThousand) {
    int bandit = PERSON_NONE;
    auto scene = BandCouncil(FACTION_KIND_MOUNTAIN_BAND, bandit);
    ASSERT_TRUE(scene);
    const int camp = GetPerson(bandit).GetHomePlaceId();
    CPlace& place = GetPlaceById(camp);
    CFaction& band = GetFactionById(GetPerson(bandit).GetFactionId());
    place.SetProvisions(40000);
    struct Row {
        int extra, soldiers, policy;
    } rows[] = {{4999, 20000, kDomestic}, {5000, 5999, kArmament}};
    for (const Row& r : rows) {
        place.SetWarFunds(place.nGetUpkeep() + r.extra);
        place.SetSoldiers(r.soldiers);
        ASSERT_EQ(place.GetSoldiers(), r.soldiers);
        band.SetPolicy(4);
        scene->ChooseCouncilPolicy();
        EXPECT_EQ(band.GetPolicy(), r.policy) << r.extra;
    }
}

// A war target held by an ally turns the policy into armament or domestic
// affairs, half and half.
TEST_F(CouncilDebate, AnAlliedTargetTurnsWarAside) {
    constexpr int kAlly = 1;
    CFaction& f = GetFactionById(0);
    ASSERT_NE(f.GetRelationStatus(kAlly), RELATION_NONE);
    int target = PLACE_NONE;
    for (int c = 1; c < CASTLE_COUNT && target == PLACE_NONE; ++c)
        if (GetPlaceById(c).IsHeld() && GetPlaceById(c).GetOwnerFactionId() == kAlly &&
            nGetTravelCost(kCastle, c) != ROUTE_COST_UNREACHED)
            target = c;
    ASSERT_NE(target, PLACE_NONE);
    auto scene = Built();
    int counts[4] = {};
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        SetRandomSeed(seed);
        f.SetStrategy(2);
        f.SetStrategyTarget(target);
        f.SetPolicy(kWar);
        ASSERT_EQ(scene->bChoosePolicyTarget(), 1);
        ASSERT_EQ(f.GetPolicyTarget(), target);
        ++counts[f.GetPolicy()];
    }
    EXPECT_EQ(counts[kWar], 0);
    EXPECT_EQ(counts[kStratagem], 0);
    EXPECT_GT(counts[kArmament], 30);
    EXPECT_GT(counts[kDomestic], 30);
}

}  // namespace

namespace {

// An accepted proposal in a castellan's council changes only the council's
// policy; the 50 merit come with sound 121 and message 3. In the head's
// council the faction takes the policy and the merit comes by the
// protagonist's merit change.
TEST_F(CouncilDebate, AnAcceptedPolicyProposalEarnsFiftyMerit) {
    CFaction& f = GetFactionById(0);
    for (int castellan : {1, 0}) {
        auto scene = Built();
        scene->SetPolicy(kDomestic, PLACE_NONE);
        f.SetPolicy(kDomestic);
        // p = 10 × 5 ÷ max(1, 7 − 7) + 3 × 100 ÷ 4 = 125: always accepted.
        Hero().SetClassBits(7);
        Hero().SetSkillLevel(13, 5);
        P(kLord).SetIntimacy(100);
        const int merit = GetProtagonist().GetOwnMerit();
        talk.lines.clear();
        talk.sounds.clear();
        facilitytest::g_onTick = [this] { PressEnter(); };
        scene->ArguePolicy(kArmament, PLACE_NONE, castellan);
        facilitytest::g_onTick = nullptr;
        EXPECT_NE(talk.IndexOf(15235), -1) << castellan;
        EXPECT_EQ(scene->GetPolicy(), kArmament);
        EXPECT_EQ(scene->GetPolicyTarget(), 65535);
        EXPECT_EQ(GetProtagonist().GetOwnMerit(), merit + 50);
        EXPECT_EQ(f.GetPolicy(), castellan ? kDomestic : kArmament);
        if (castellan) {
            ASSERT_EQ(talk.sounds.size(), 1u);
            EXPECT_EQ(talk.sounds[0], 121);
            ASSERT_FALSE(talk.lines.empty());
            EXPECT_EQ(talk.lines.back().what, 'N');
            EXPECT_EQ(talk.lines.back().id, 3u);
            EXPECT_EQ(talk.lines.back().number0, 50u);
        }
    }
}

}  // namespace

namespace {

// Whole head debates of force 0 with fixed seeds, the say kept silent:
// defending ("守備領土") it rolls armament or domestic affairs against the
// cheapest castle reached (4, the ally's); attacking faction 2 ("攻略勢力")
// it rolls war or a stratagem on castle 8, and with these seeds the
// lord's temper roll leaves war standing (the castle lies five days away).
TEST_F(CouncilDebate, TranscriptsOfHeadDebates) {
    CFaction& f = GetFactionById(0);
    struct Row {
        uint32_t seed;
        int strategy, target, policy, place;
        std::vector<uint32_t> said;
    } rows[] = {
        {3, 1, 65535, kArmament, 4, {15194, 15196, 15206, 15209, 0, 15246}},
        {11, 1, 65535, kDomestic, 4, {15194, 15196, 15206, 15209, 0, 15246}},
        {5, 3, 2, kWar, 8, {15194, 15198, 15206, 15209, 0, 15246}},
        {13, 3, 2, kStratagem, 8, {15194, 15198, 15206, 15209, 0, 15246}},
    };
    for (const Row& r : rows) {
        SetRandomSeed(r.seed);
        f.SetStrategy(r.strategy);
        f.SetStrategyTarget(r.target);
        f.SetPolicy(4);
        auto scene = Built();
        talk.lines.clear();
        talk.answers = {2};
        scene->RunHeadDebate();
        EXPECT_EQ(f.GetStrategy(), r.strategy) << r.seed;
        EXPECT_EQ(f.GetStrategyTarget(), r.target) << r.seed;
        EXPECT_EQ(f.GetPolicy(), r.policy) << r.seed;
        EXPECT_EQ(f.GetPolicyTarget(), r.place) << r.seed;
        EXPECT_EQ(scene->GetPolicy(), r.policy);
        EXPECT_EQ(scene->GetPolicyTarget(), r.place);
        std::vector<uint32_t> said;
        for (const TalkLine& l : talk.lines) said.push_back(l.id);
        EXPECT_EQ(said, r.said) << r.seed;
        EXPECT_EQ(scene->bHasEnded(), 0);
    }
}

}  // namespace

namespace {

// "攻略據點" against a castle the route never reaches: no target is found,
// so a rolled war or stratagem becomes domestic affairs.
TEST_F(CouncilDebate, NoTargetForWarOrStratagemGivesDomesticAffairs) {
    CFaction& f = GetFactionById(0);
    int far = PLACE_NONE;
    for (int c = 1; c < CASTLE_COUNT && far == PLACE_NONE; ++c) {
        const int o = GetPlaceById(c).GetOwnerFactionId();
        if (GetPlaceById(c).IsHeld() && bIsForceFactionId(o) && o != 0 && f.GetRelationStatus(o) == RELATION_NONE &&
            nGetTravelCost(kCastle, c) == ROUTE_COST_UNREACHED)
            far = c;
    }
    ASSERT_NE(far, PLACE_NONE);
    int counts[4] = {};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        f.SetStrategy(2);
        f.SetStrategyTarget(far);
        f.SetPolicy(4);
        auto scene = Built();
        talk.lines.clear();
        talk.answers = {2};
        scene->RunHeadDebate();
        ASSERT_EQ(f.GetStrategy(), 2) << seed;
        ++counts[f.GetPolicy()];
    }
    EXPECT_EQ(counts[kWar], 0);
    EXPECT_EQ(counts[kStratagem], 0);
    EXPECT_GT(counts[kDomestic], 20);
}

}  // namespace

namespace {

// The grand-policy say's percent: 10 × eloquence ÷ max(1, 7 − base class) of
// the protagonist, half the head's intimacy, 10 more with flag 5; at 0 the
// proposal is never taken up.
TEST_F(CouncilDebate, TheGrandPolicySayChanceFollowsEloquenceRankAndIntimacy) {
    struct Row {
        int eloquence, cls, intimacy, flag, p;
    } rows[] = {{3, 4, 41, 0, 30}, {3, 4, 41, 1, 40},   {5, 7, 0, 0, 50}, {5, 8, 0, 0, 50},
                {2, 1, 11, 0, 8},  {4, 6, 100, 1, 100}, {0, 6, 1, 0, 0}};
    for (const Row& r : rows) {
        Hero().SetClassBits(r.cls);
        Hero().SetSkillLevel(13, r.eloquence);
        P(kLord).SetIntimacy(r.intimacy);
        GetProtagonistTable().SetFlag54(5, r.flag);
        EXPECT_EQ(nGrandPolicySayChance(0), r.p) << r.eloquence << " " << r.cls << " " << r.intimacy << " " << r.flag;
    }
    ASSERT_EQ(nGrandPolicySayChance(0), 0);
    const CPlace& home = GetPlaceById(GetFactionById(0).GetHomePlaceId());
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        const CPlace& p = GetPlaceById(c);
        if (p.IsHeld() && p.GetCountryId() == home.GetCountryId() && p.GetOwnerFactionId() != 0)
            GetFactionById(0).SetRelationStatus(p.GetOwnerFactionId(), RELATION_ALLIED);
    }
    ASSERT_EQ(bAllCountryPlacesFriendly(0, home.GetCountryId(), 7), 1);
    for (uint32_t seed = 1; seed < 20; ++seed) {
        SetRandomSeed(seed);
        EXPECT_EQ(bIsGrandPolicyProposalAccepted(0, 0), 0) << seed;
    }
    GetProtagonistTable().SetFlag54(5, 0);
}

// War proposed again, taken up, against a castle among the first reached:
// 15230 and 15234 before, 15236 (not 15235) after, the new target kept.
TEST_F(CouncilDebate, AnAcceptedWarOnANewTargetSays15236) {
    uint32_t first[5];
    const int m = nListReachableCastles(kCastle, 7, first, 5);
    ASSERT_GE(m, 2);
    const int target = static_cast<int>(first[0]), before = static_cast<int>(first[1]);
    const int owner = GetPlaceById(target).GetOwnerFactionId();
    CFaction& f = GetFactionById(0);
    ASSERT_EQ(f.GetRelationStatus(owner), RELATION_NONE);
    ASSERT_EQ(f.GetAllianceTerm(owner), 0);
    f.SetHostilityMonths(owner, 6);
    ASSERT_TRUE(f.HasHostility(owner));
    auto scene = Built();
    scene->SetPolicy(kWar, before);
    // p = 10 × (5 + 7) + 100 ÷ 2 = 170: the roll never fails.
    Hero().SetClassBits(7);
    Hero().SetSkillLevel(13, 5);
    P(kLord).SetIntimacy(100);
    talk.lines.clear();
    facilitytest::g_onTick = [this] { PressEnter(); };
    scene->ArguePolicy(kWar, target, 0);
    facilitytest::g_onTick = nullptr;
    for (uint32_t id : {15230u, 15234u, 15236u}) EXPECT_NE(talk.IndexOf(id), -1) << id;
    EXPECT_EQ(talk.IndexOf(15235), -1);
    EXPECT_EQ(scene->GetPolicy(), kWar);
    EXPECT_EQ(scene->GetPolicyTarget(), target);
}

// A merchant house's council announces nothing, whatever its policy.
TEST_F(CouncilDebate, AMerchantHouseHearsNothing) {
    const int clerk = 40, town = 180;
    g_Shell.SetProtagonistId(clerk);
    StandIn(town);
    auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(town));
    scene->PrepareCouncil();
    ASSERT_EQ(scene->GetFactionKind(), FACTION_KIND_MERCHANT_HOUSE);
    for (int policy = 0; policy <= 3; ++policy) {
        talk.lines.clear();
        scene->SetPolicy(policy, town);
        scene->AnnounceCouncilDecision();
        EXPECT_TRUE(talk.lines.empty()) << policy;
    }
}

// The house's main branch bids for the guild seat of the region its
// strategy aims at only in month indices 4 and 10 and with three attendees;
// otherwise it rolls a policy of its own.
TEST_F(CouncilDebate, AHouseBidsForTheGuildSeatInMonthsFourAndTenWithThreeAttendees) {
    const int clerk = 40, town = 180;
    g_Shell.SetProtagonistId(clerk);
    StandIn(town);
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    ASSERT_EQ(house.GetMainBranchPlace(), town);
    house.SetBranchFunds(house.GetMainBranch(), 20000);
    const int region = GetTownById(town).GetRegion();
    CFaction& f = GetFactionById(FIRST_MERCHANT_HOUSE_FACTION);
    f.SetStrategy(1);
    f.SetStrategyTarget(region);
    const int ruler = GetRegionTable().GetRegion(region).GetRulerFactionId();
    ASSERT_TRUE(bIsForceFactionId(ruler));
    CForce& force = GetForceByIndex(ruler);
    for (int i = 0; i < 10 && force.GetPurveyor() != 0; ++i) force.ShiftHouseStanding(0, 1);
    ASSERT_EQ(force.GetPurveyor(), 0);
    ASSERT_NE(GetRegionTable().GetRegion(region).GetGuildFactionId(), FIRST_MERCHANT_HOUSE_FACTION);
    // Two members of the house's other branches (41 of 184, the manager 634
    // of 188) come to the main branch: three attend with the clerk.
    const int kVisitors[2] = {41, 634}, kHomes[2] = {184, 188};
    const int year = GetYearIndex();
    struct Row {
        int month, managers;
        bool bid;
    } rows[] = {{4, 2, true},   {10, 2, true}, {3, 2, false}, {5, 2, false},
                {11, 2, false}, {4, 1, false}, {10, 1, false}};
    for (const Row& r : rows) {
        for (int b = 0; b < 2; ++b) {
            CPerson& m = P(kVisitors[b]);
            ASSERT_EQ(m.GetFactionId(), FIRST_MERCHANT_HOUSE_FACTION);
            m.SetHomePlace(b < r.managers ? town : kHomes[b]);
            m.ClearJob();
            m.SetAbsent(0);
        }
        GetWorld().CWorldHeader::SetDate(year, r.month, 1);
        auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(town));
        scene->Show();
        ASSERT_EQ(scene->GetAttendeeCount() >= 3, r.managers == 2) << r.month << " " << scene->GetAttendeeCount();
        f.SetPolicy(3);
        f.SetPolicyTarget(PLACE_NONE);
        scene->ChooseMerchantHousePolicy();
        if (r.bid) {
            EXPECT_EQ(f.GetPolicy(), 0) << r.month;
            EXPECT_EQ(f.GetPolicyTarget(), region) << r.month;
        } else {
            EXPECT_NE(f.GetPolicy(), 0) << r.month << " " << r.managers;
        }
    }
}

}  // namespace
namespace {

class CouncilForwardBase : public CouncilDebate {
protected:
    static constexpr int kTarget = 46, kBase = 9;
    // With force 2 allied and the other lords' castles standing empty,
    // castle 0's ways run past force 2's castles on to castle 9 and the east:
    // castle 46 lies beyond fifteen days, castle 9 (its castellan 50 living
    // at castle 0 here) within ten. The lord is a castellan.
    void FarWorld() {
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            const int owner = GetPlaceById(c).GetOwnerFactionId();
            if (owner != 0 && owner != 2) GetCastleById(c).SetHolderId(PERSON_NONE);
        }
        GetFactionById(0).SetRelationStatus(2, RELATION_ALLIED);
        GetFactionById(2).SetRelationStatus(0, RELATION_ALLIED);
        ASSERT_NE(nGetTravelCost(kCastle, kTarget), ROUTE_COST_UNREACHED);
        ASSERT_GT((nGetTravelCost(kCastle, kTarget) + 23) / 24, 15u);
        ASSERT_LE((nGetTravelCost(kBase, kTarget) + 23) / 24, 10u);
        ASSERT_EQ(ChooseSeatCastleNear(0, kTarget), kBase);
        P(kLord).SetClassBits(6);
    }
    void TearDown() override {
        P(kLord).SetClassBits(8);
        CouncilDebate::TearDown();
    }
};

// A castellan whose order is no attack gets no forward base, even when his
// order names the far castle a base lies near.
TEST_F(CouncilForwardBase, ACastellanWithoutAnAttackOrderGetsNoForwardBase) {
    FarWorld();
    P(kLord).StartJob(12, kLord, kTarget, 65535, 0, kLord);
    ASSERT_EQ(P(kLord).GetJobTarget(), kTarget);
    ASSERT_FALSE(bIsCastleId(GetAttackJobTargetPlace(kLord)));
    ASSERT_EQ(GetPerson(50).GetHomePlaceId(), kCastle);
    auto scene = Built();
    talk.lines.clear();
    scene->MoveToForwardBase();
    EXPECT_EQ(scene->bHasEnded(), 0);
    EXPECT_TRUE(talk.lines.empty());
    EXPECT_EQ(GetPerson(50).GetHomePlaceId(), kCastle);
}

// A castellan's order against a castle beyond fifteen days sends the
// castle's force members to the faction's country seat within ten days of
// it, and the meeting ends.
TEST_F(CouncilForwardBase, AFarOrderMovesTheResidentsToTheForwardBase) {
    const int target = kTarget, base = kBase;
    FarWorld();
    P(kLord).StartJob(28, kLord, target, 65535, 0, kLord);
    ASSERT_EQ(GetAttackJobTargetPlace(kLord), target);
    ASSERT_FALSE(bIsPersonId(GetProtagonist().GetSpouseId()));
    std::vector<int> residents;
    for (int q = 0; q < OFFICER_COUNT; ++q)
        if (GetPerson(q).GetForceIndex() == 0 && GetPerson(q).GetHomePlaceId() == kCastle) residents.push_back(q);
    ASSERT_GE(residents.size(), 5u);
    auto scene = Built();
    talk.lines.clear();
    scene->MoveToForwardBase();
    EXPECT_EQ(scene->bHasEnded(), 1);
    const std::vector<std::string> ids = talk.Ids();
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids, (std::vector<std::string>{"S10192", "S10182", "S15274", "S10186"}));
    EXPECT_EQ(talk.lines[0].place0, static_cast<uint32_t>(base));
    for (int q : residents) EXPECT_EQ(GetPerson(q).GetHomePlaceId(), base) << q;
}

}  // namespace
