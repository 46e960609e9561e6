// The siege day: the state check, provisions, fatigue and the write-back
// into the armies.
#include "siege_fixture.h"
#include "world/player.h"

namespace {

using siegetest::SiegeTest;

// Each case starts from the same undecided siege, applies one change and then calls UpdateState,
// so the expected state has a single cause. A side's commander stands in its first slot: 0 for the
// defenders, 5 for the attackers.
TEST_F(SiegeTest, TheStateFollowsTheCommandersTheKeepAndTheOrders) {
    struct Case {
        const char* what;
        // The lambdas in the table convert to this plain function pointer only because they
        // capture nothing; a change that needs a value from outside must get it through the
        // record.
        void (*change)(CWarRecord&);
        int state;
    };
    const Case cases[] = {
        {"both commanders fit, the keep standing", [](CWarRecord&) {}, WAR_STATE_UNDER_WAY},
        {"the keep at 0", [](CWarRecord& r) { r.Header().SetWork(5, 1, 0); }, WAR_STATE_KEEP_FELL},
        {"the defenders' commander without morale", [](CWarRecord& r) { r.Unit(0).morale = 0; },
         WAR_STATE_DEFENDERS_GONE},
        {"no defending army", [](CWarRecord& r) { r.ClearSide(0); }, WAR_STATE_DEFENDERS_GONE},
        {"the attackers' commander without troops", [](CWarRecord& r) { r.Unit(5).SetTroops(0, 0); },
         WAR_STATE_ATTACKERS_GONE},
        {"the attacking army turned home", [](CWarRecord& r) { r.GetSideArmy(1)->Record().order.kind = ORDER_GO_HOME; },
         WAR_STATE_ARMY_LEFT},
        {"the garrison holds another place", [](CWarRecord& r) { r.GetSideArmy(0)->Record().order.target = 7; },
         WAR_STATE_ARMY_LEFT},
    };
    for (const Case& c : cases) {
        CWarRecord& r = Record(6);
        Side(r, 0, 30, 2);
        Side(r, 1, 5, 0);
        // The keep is work 5. It has to stand above 0 here, or every case would end as a fallen
        // keep.
        r.Header().SetWork(5, 1, 6000);
        Unit(r, 0, 30, 1000, 0, 50, AREA_MAIN_KEEP);
        Unit(r, 5, 5, 1000, 0, 50, AREA_RING);
        c.change(r);
        r.UpdateState();
        EXPECT_EQ(r.GetState(), c.state) << c.what;
        // A decided state stays.
        r.Header().SetWork(5, 1, 0);
        r.UpdateState();
        // The keep has just been lowered to 0, so the case still under way would now rightly
        // change its state; only the decided ones have to hold theirs.
        if (c.state != WAR_STATE_UNDER_WAY) {
            EXPECT_EQ(r.GetState(), c.state) << c.what;
        }
    }
}

TEST_F(SiegeTest, EachSideEatsASoldiersThirtiethADay) {
    struct Case {
        int soldiers, provisions, pool, side;
        int provisionsAfter, poolAfter;
    };
    // The need is soldiers / 30 rounded down, but at least 1: 29 / 30 = 0 becomes 1. The camp's
    // pool is touched only when the army has no provisions at all. With 50 in store and a need of
    // 100, the army goes to 0, the pool keeps its 500, and the units still count as fed.
    const Case cases[] = {
        {29, 1000, 0, 1, 999, 0},    // at least 1
        {3000, 1000, 0, 1, 900, 0},  // 3000 / 30
        {3000, 0, 500, 1, 0, 400},   // from the camp's pool
        {3000, 50, 500, 0, 0, 500},  // the army's own first, not below 0
        {6000, 0, 100, 0, 0, 0},     // the pool not below 0
    };
    for (const Case& c : cases) {
        CWarRecord& r = Record(6);
        CArmy& a = Side(r, c.side, c.side == 0 ? 30 : 5, c.side == 0 ? 2 : 0, c.soldiers);
        a.SetProvisions(c.provisions);
        r.Header().pools[c.side == 0 ? 0 : 1] = static_cast<uint32_t>(c.pool);
        // The unit's 500 troops do not enter the ration: the case of 29 soldiers eats 1, not 529 /
        // 30 = 17.
        Unit(r, c.side * 5, a.nGetIndex(), 500, 0, 90, AREA_RING);
        SupplyProvisions();
        EXPECT_EQ(a.GetProvisions(), c.provisionsAfter) << c.soldiers << " " << c.provisions;
        EXPECT_EQ(r.Header().pools[c.side == 0 ? 0 : 1], static_cast<uint32_t>(c.poolAfter)) << c.soldiers;
        // Fed: the morale stays.
        EXPECT_EQ(r.Unit(c.side * 5).morale, 90);
    }
}

TEST_F(SiegeTest, UnfedUnitsLoseFifteenToTwentyMorale) {
    // The loss is drawn at random, so the range is checked over twelve fixed seeds; the seed is
    // printed with a failure, which makes it repeatable.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SetRandomSeed(seed);
        CWarRecord& r = Record(6);
        Side(r, 1, 5, 0, 3000).SetProvisions(0);
        for (int slot = 5; slot < 10; ++slot) Unit(r, slot, 5, 500, 0, 100, AREA_RING);
        SupplyProvisions();
        for (int slot = 5; slot < 10; ++slot) {
            EXPECT_GE(r.Unit(slot).morale, 80) << seed;
            EXPECT_LE(r.Unit(slot).morale, 85) << seed;
        }
    }
}

TEST_F(SiegeTest, AReliefSideWhoseCommanderRoutsFromHungerIsDisbanded) {
    CWarRecord& r = Record(6);
    Side(r, 0, 30, 2).SetProvisions(50000);
    Side(r, 1, 5, 0).SetProvisions(50000);
    CArmy& relief = Side(r, 2, 7, 0, 2000);
    relief.SetProvisions(0);
    Unit(r, 0, 30, 1000, 0, 80, AREA_MAIN_KEEP);
    Unit(r, 5, 5, 1000, 0, 80, AREA_RING);
    // With a morale of 10, any hunger loss of 15 to 20 brings the relief commander to 0, whatever
    // the draw.
    Unit(r, 10, 7, 1000, 0, 10, AREA_RING);
    // This unit keeps at least 70 and stays fit, so it is the commander's rout alone that disbands
    // the side.
    Unit(r, 11, 7, 1000, 0, 90, AREA_RING);
    SupplyProvisions();
    EXPECT_FALSE(relief.IsActive());
    EXPECT_EQ(r.GetSideArmyIndex(2), ARMY_NONE);
    EXPECT_EQ(r.GetState(), WAR_STATE_UNDER_WAY);
    // A main side's commander routing from hunger decides the siege.
    CArmy& main = *r.GetSideArmy(1);
    main.SetProvisions(0);
    r.Unit(5).morale = 5;
    SupplyProvisions();
    EXPECT_EQ(r.GetState(), WAR_STATE_ATTACKERS_GONE);
    // Its troops went back to the reserve beside the army's 1,000.
    EXPECT_EQ(r.Unit(5).GetTroops(), 0);
    EXPECT_EQ(r.Side(1).soldiers, 2000u);
}

TEST_F(SiegeTest, FromTheTwentyFirstDayUnitsTireTwoMoraleADayNeverBelowOne) {
    struct Case {
        int days, morale, after;
    };
    // The first tiring day is 21, not 20. A morale of 2 would fall to 0 but is held at 1, while a
    // unit already at 0 stays there and is not lifted to 1.
    const Case cases[] = {{20, 50, 50}, {21, 50, 48}, {21, 2, 1}, {60, 1, 1}, {21, 0, 0}};
    for (const Case& c : cases) {
        CWarRecord& r = Record(6);
        Side(r, 1, 5, 0);
        // The days are set on the side's own record, not in the siege's header: each side tires by
        // its own count.
        r.Side(1).days = static_cast<uint8_t>(c.days);
        Unit(r, 5, 5, 1000, 0, c.morale, AREA_RING);
        LongSiegeFatigue();
        EXPECT_EQ(r.Unit(5).morale, c.after) << c.days << " " << c.morale;
    }
}

TEST_F(SiegeTest, TheDayCountsDaysAndLowersTheWaitsWithoutGoingBelowZero) {
    CWarRecord& r = Record(6);
    // Ample provisions on both sides keep hunger from changing morale or deciding the siege during
    // the day.
    Side(r, 0, 30, 2).SetProvisions(50000);
    Side(r, 1, 5, 0).SetProvisions(50000);
    Unit(r, 0, 30, 3000, 0, 100, AREA_MAIN_KEEP);
    Unit(r, 5, 5, 3000, 0, 100, AREA_RING);
    WarHeaderRecord& h = r.Header();
    SetSiegeWorks(h, 2, 60);
    h.SetOfferWait(1, 3);
    h.SetReliefDelay(0, 1);
    h.SetReliefRequested(1, 1);
    h.SetTalksHeldToday(0, 1);
    h.dailyFlags = 0x0F;
    // No siege is current before the update, so the last check can tell whether the day leaves one
    // behind.
    SetCurrentSiege(nullptr);
    r.DailyUpdate();
    // Everything below reads the record, which means something only while the siege is still in
    // use.
    ASSERT_TRUE(r.bIsInUse());
    EXPECT_EQ(h.GetDays(), 1);
    EXPECT_EQ(r.Side(0).days, 1);
    // No army stands on side 2, so its days are not counted.
    EXPECT_EQ(r.Side(2).days, 0);
    EXPECT_EQ(h.GetOfferWait(0), 0);
    EXPECT_EQ(h.GetOfferWait(1), 2);
    EXPECT_EQ(h.bReliefRequested(1), 0);
    EXPECT_EQ(h.bTalksHeldToday(0), 0);
    EXPECT_EQ(h.dailyFlags & 0x0F, 0);
    EXPECT_EQ(g_CurrentSiege, nullptr);
}

TEST_F(SiegeTest, TheWriteBackCapsTheArmysStores) {
    CWarRecord& r = Record(6);
    CArmy& a = Side(r, 1, 5, 0);
    WarSideRecord& s = r.Side(1);
    s.soldiers = 200000;
    s.horses = 65000;
    s.guns = 65000;
    s.cannons = 6500;
    s.smallShips = 5500;
    s.largeShips = 600;
    s.ironclads = 600;
    r.WriteBackArmies();
    // The unary plus makes a temporary value of each field, so EXPECT_EQ's reference parameters
    // bind to that and not to the record's field.
    const ArmyTroopRecord& t = a.Record().troops;
    EXPECT_EQ(+t.soldiers, 150000u);
    EXPECT_EQ(+t.horses, 60000);
    EXPECT_EQ(+t.guns, 60000);
    EXPECT_EQ(+t.cannons, 6000);
    EXPECT_EQ(+t.smallShips, 5000);
    EXPECT_EQ(+t.largeShips, 500);
    EXPECT_EQ(+t.ironclads, 500);
    // Units add their troops and equipment; morale is weighted by troops.
    CWarRecord& q = Record(6);
    CArmy& b = Side(q, 1, 6, 0);
    b.SetMorale(100);
    WarSideRecord& t2 = q.Side(1);
    // This wipes what Side filled in, so the equipment counts start at 0 and the army index has to
    // be set again.
    t2 = WarSideRecord{};
    t2.army = 6;
    t2.soldiers = 1000;
    Unit(q, 5, 6, 1000, 1, 40, AREA_RING);
    Unit(q, 6, 6, 25, 3, 200, AREA_RING);
    Unit(q, 7, 6, 101, 7, 0, AREA_RING);
    // The reserve of 1000 and the units give 1000 + 1000 + 25 + 101 = 2126 soldiers. Morale is
    // averaged slot by slot and rounded down each time, so the steps matter: a single division,
    // 145000 / 2126, would give 68 instead of 67.
    q.WriteBackArmies();
    EXPECT_EQ(b.GetSoldiers(), 2126);
    EXPECT_EQ(b.Record().troops.horses, 1000);
    EXPECT_EQ(b.Record().troops.cannons, 3);
    EXPECT_EQ(b.Record().troops.largeShips, 2);
    // (100 × 1000 + 40 × 1000) / 2000 = 70; (70 × 2000 + 200 × 25) / 2025 = 71;
    // (71 × 2025 + 0) / 2126 = 67.
    EXPECT_EQ(b.GetMorale(), 67);
}

TEST_F(SiegeTest, ThePlayersAttackingArmyComesToKnowTheBesiegedPlace) {
    // The player's army 0 on a side; 5 means it takes no part.
    for (int playerSide : {1, 2, 0, 5}) {
        SCOPED_TRACE(playerSide);
        // The armies are raised anew in each pass; without the reset those of the previous pass
        // would still be in the table.
        g_World.CArmyTable::InitFromScenario(nullptr);
        CWarRecord& r = Record(6);
        Side(r, 0, playerSide == 0 ? 0 : 30, 2);
        Side(r, 1, playerSide == 1 ? 0 : 5, 0);
        if (playerSide == 2) Side(r, 2, 0, 0);
        CPlace& place = GetPlaceById(6);
        ASSERT_NE(place.GetOwnerFactionId(), GetProtagonistFactionId());
        // The two marks start at different levels, 0 and 1, to show that an attacker's knowledge
        // reaches 2 from either and that otherwise both stay as they were.
        for (int mark : {1, 2}) place.SetIntelDetail(mark, mark == 1 ? 0 : 1);
        r.WriteBackPlace();
        const bool attacking = playerSide == 1 || playerSide == 2;
        EXPECT_EQ(place.GetIntelDetail(1), attacking ? 2 : 0);
        EXPECT_EQ(place.GetIntelDetail(2), attacking ? 2 : 1);
    }
}

TEST_F(SiegeTest, RemovingAnArmysSideEmptiesItAndDecidesALostMainSide) {
    CWarRecord& r = Record(6);
    Side(r, 0, 30, 2);
    CArmy& a = Side(r, 1, 5, 0);
    Unit(r, 0, 30, 1000, 0, 50, AREA_MAIN_KEEP);
    Unit(r, 5, 5, 1000, 0, 50, AREA_RING);
    // Army 9 has no side in this siege, so the call must change nothing.
    r.RemoveArmySide(9);
    EXPECT_EQ(r.GetState(), WAR_STATE_UNDER_WAY);
    // The state is decided by the removal itself, without a call of UpdateState from here.
    r.RemoveArmySide(5);
    EXPECT_EQ(r.GetSideArmyIndex(1), ARMY_NONE);
    EXPECT_EQ(a.GetSoldiers(), 0);
    EXPECT_EQ(r.GetState(), WAR_STATE_ATTACKERS_GONE);
}

}  // namespace

namespace {

using siegetest::SiegeTest;

// Castle 6 of force 2 besieged by a strong army of force 0 with only the keep
// left standing: the defenders' score is far below 301, the attackers' far
// above.
CWarRecord& BesiegeCastleSix() {
    CWarRecord& r = GetWarTable().GetRecordClamped(0);
    r.Clear();
    r.SetPlaceId(6);
    r.SetState(WAR_STATE_UNDER_WAY);
    SetSiegeWorks(r.Header(), 2, 60);
    CArmy& g = fieldtest::RaiseSampleArmy(30, 6, GetPlaceMapPoint(6));
    g.SetPlaceTargetKind7(6, 0);
    CArmy& a = fieldtest::RaiseSampleArmy(5, 0, GetPlaceMapPoint(6));
    a.SetAttackTarget(6, 0);
    r.SetSideFromArmy(0, 30);
    r.SetSideFromArmy(1, 5);
    DeploySiegeSide(r, 0, 0);
    DeploySiegeSide(r, 1, 0);
    // Morale is set after DeploySiegeSide has placed the units, and the gap of 200 against 5
    // drives the two scores apart.
    for (int slot = 5; slot < 10; ++slot) r.Unit(slot).morale = 200;
    for (int slot = 0; slot < 5; ++slot) r.Unit(slot).morale = 5;
    // Every work but the keep has fallen.
    for (int w = 0; w < 5; ++w) r.Header().SetWork(w, r.Header().IsWorkPresent(w), 0);
    // The keep is left low but above 0, since at 0 the siege would count as decided.
    r.Header().SetWork(5, 1, 100);
    // ConsiderReliefRequests takes no record; it works on the siege made current here.
    SetCurrentSiege(&r);
    return r;
}

TEST_F(SiegeTest, ALosingCampAsksForReliefOnAThirtyPercentDrawAndWaitsFifteenDays) {
    CWarRecord& r = BesiegeCastleSix();
    ASSERT_LT(nGetSiegeScore(r, 0), 301);
    ASSERT_GE(nGetSiegeScore(r, 1), 301);
    // A countdown running or a request made today: no new request.
    r.Header().SetReliefDelay(0, 3);
    ConsiderReliefRequests();
    EXPECT_EQ(r.Header().GetReliefDelay(0), 3);
    // The first seed whose draw succeeds and whose request is granted.
    int granted = 0;
    int drawnWithoutRequest = 0;
    for (uint32_t seed = 1; seed <= 40 && !granted; ++seed) {
        SetRandomSeed(seed);
        r.Header().SetReliefDelay(0, 0);
        // This looks ahead at the draw: the seed is set again below, so ConsiderReliefRequests
        // meets the same number. It relies on that draw being the first one made there. Values 0
        // to 29 succeed.
        const bool draw = NextRandom() % 100 < 30;
        SetRandomSeed(seed);
        ConsiderReliefRequests();
        // Only a failed draw has a certain result. A successful one may still bring no relief, so
        // the loop goes on to the next seed.
        if (!draw) {
            EXPECT_EQ(r.Header().GetReliefDelay(0), 0) << seed;
            ++drawnWithoutRequest;
        }
        if (r.Header().GetReliefDelay(0) == 15) granted = static_cast<int>(seed);
    }
    EXPECT_NE(granted, 0) << "no seed of the first 40 brings relief to castle 6";
    // Proves that the check for failed draws ran at least once before the loop stopped at the
    // granted seed.
    EXPECT_GT(drawnWithoutRequest, 0);
    // The winning camp asks nothing.
    EXPECT_EQ(r.Header().GetReliefDelay(1), 0);
}

// A beaten garrison leaves only when its owner has another place to go to:
// castle 62 is its owner's last, castle 6 is not.
TEST_F(SiegeTest, ABeatenGarrisonWithdrawsOnlyWhenItHasSomewhereToGo) {
    struct Case {
        // canWithdraw is the code from nCanWithdraw, where 0 means allowed and 2 is the refusal
        // expected for the owner's last castle.
        int place, canWithdraw, state;
    };
    const Case cases[] = {
        {62, 2, WAR_STATE_UNDER_WAY},
        {6, 0, WAR_STATE_DEFENDERS_LEFT},
    };
    for (const Case& c : cases) {
        CWarRecord& r = GetWarTable().GetRecordClamped(0);
        r.Clear();
        r.SetPlaceId(c.place);
        r.SetState(WAR_STATE_UNDER_WAY);
        SetSiegeWorks(r.Header(), 2, 60);
        const int owner = GetPlaceById(c.place).GetOwnerFactionId();
        CArmy& g = worldtest::FieldArmy(30, owner, c.place, GetPlaceMapPoint(c.place), 500);
        g.SetPlaceTargetKind7(c.place, 0);
        CArmy& a = fieldtest::RaiseSampleArmy(5, 0, GetPlaceMapPoint(c.place));
        a.SetAttackTarget(c.place, 0);
        r.SetSideFromArmy(0, 30);
        r.SetSideFromArmy(1, 5);
        // A lone unit of 500 with morale 5 in the keep, the outer works down.
        Unit(r, 0, 30, 500, 0, 5, AREA_MAIN_KEEP);
        DeploySiegeSide(r, 1, 0);
        for (int slot = 5; slot < 10; ++slot) r.Unit(slot).morale = 200;
        for (int w = 0; w < 5; ++w) r.Header().SetWork(w, r.Header().IsWorkPresent(w), 0);
        r.Header().SetWork(5, 1, 100);
        SetCurrentSiege(&r);
        // These three conditions pin down the cause: both garrisons are hopelessly behind and face
        // a fit attacking commander, so only the permission to withdraw differs between the cases.
        ASSERT_EQ(nCanWithdraw(r, 0), c.canWithdraw) << c.place;
        ASSERT_LT(nGetSiegeScore(r, 0), 0) << c.place;
        ASSERT_TRUE(r.Unit(5).bIsFit()) << c.place;
        CheckSidesWithdraw();
        EXPECT_EQ(r.GetState(), c.state) << c.place;
        SetCurrentSiege(nullptr);
        // Armies 30 and 5 are raised again for the next castle, so the table is reset, after the
        // current siege has been let go.
        g_World.CArmyTable::InitFromScenario(nullptr);
    }
}

}  // namespace
