// The council's order checks and where a side may stand.
#include "shell/game_shell.h"
#include "siege/siege.h"
#include "tests/siege/siege_fixture.h"
#include "world/army_table.h"
#include "world/place.h"
#include "world/queries.h"

#include <gtest/gtest.h>

namespace {

using siegetest::SiegeTest;

// Drives the council's checks by setting up one siege of place 6, force 2 defending as side 0 and
// force 0 attacking as side 1, then changing header flags, work durabilities or the attackers'
// route between calls. The negotiation, relief and withdrawal checks return 0 when the order is
// allowed and otherwise a code for the reason, while bCanAttackWork answers just 1 or 0. The
// record is kept within a test, so each step starts from what the previous one left.
class SiegeOrderChecksTest : public SiegeTest {};

TEST_F(SiegeOrderChecksTest, EachRefusalHasItsCode) {
    CWarRecord& r = Record(6);
    Side(r, 0, 1, 2);
    Side(r, 1, 0, 0);
    WarHeaderRecord& h = r.Header();
    // Each row raises one kind of obstacle, so its code is seen by itself.
    struct Case {
        const char* what;
        uint16_t placeBits;
        int talksHeld, reliefRequested;
        uint8_t daily;
        int side;
        int negotiate, relief;
    } cases[] = {
        {"naval", WAR_NAVAL_ATTACK, 0, 0, 0, 1, 1, 1},
        {"no camp", 0, 0, 0, 0, 5, 2, 2},
        {"talks held and relief sent", 0, 1, 1, 0, 1, 3, 3},
        {"asked today", 0, 0, 0, 3, 1, 4, 4},
    };
    for (const Case& c : cases) {
        // Only the naval bit is replaced; the rest of the word stays, and the first row's bit does
        // not carry over to later ones.
        h.placeWord = static_cast<uint16_t>((h.placeWord & ~WAR_NAVAL_ATTACK) | c.placeBits);
        h.SetTalksHeldToday(1, c.talksHeld);
        h.SetReliefRequested(1, c.reliefRequested);
        h.dailyFlags = c.daily;
        EXPECT_EQ(nCanNegotiate(r, c.side), c.negotiate) << c.what;
        EXPECT_EQ(nCanRequestRelief(r, c.side), c.relief) << c.what;
    }
    // Withdrawal: naval first, then the day's question.
    h.placeWord |= WAR_NAVAL_ATTACK;
    EXPECT_EQ(nCanWithdraw(r, 1), 1);
    h.placeWord &= static_cast<uint16_t>(~WAR_NAVAL_ATTACK);
    // Withdrawal has its own daily bit, 4, apart from the 3 used above, and its refusal is code 3
    // where the other two checks give 4.
    h.dailyFlags = 4;
    EXPECT_EQ(nCanWithdraw(r, 1), 3);
    h.dailyFlags = 0;
    EXPECT_EQ(nCanWithdraw(r, 1), 0);
}

TEST_F(SiegeOrderChecksTest, DefendersWithdrawOnlyToAnotherPlaceOfTheirOwner) {
    CWarRecord& r = Record(6);
    Side(r, 0, 1, 2);
    Side(r, 1, 0, 0);
    const int owner = GetPlaceById(6).GetOwnerFactionId();
    ASSERT_TRUE(bIsValidFactionId(owner));
    // The sample's owner of place 6 holds other castles within reach.
    ASSERT_GT(QueryPlaces(nullptr, 0, nullptr, owner, COUNTRY_NONE, PROVINCE_ANY), 1);
    EXPECT_EQ(nCanWithdraw(r, 0), 0);
    // A siege of a place in no one's hands leaves nowhere to go.
    int unheld = PLACE_NONE;
    for (int p = 0; p < PLACE_COUNT && unheld == PLACE_NONE; ++p)
        if (!bIsValidFactionId(GetPlaceById(p).GetOwnerFactionId())) unheld = p;
    ASSERT_NE(unheld, PLACE_NONE);
    // A second record is filled by hand because Record would clear and reuse record 0.
    CWarRecord& lone = GetWarTable().GetRecordClamped(1);
    lone.Clear();
    lone.SetPlaceId(unheld);
    lone.SetState(WAR_STATE_UNDER_WAY);
    EXPECT_EQ(nCanWithdraw(lone, 0), 2);
}

TEST_F(SiegeOrderChecksTest, WhereASideMayStand) {
    CWarRecord& r = Record(6);
    Side(r, 0, 1, 2);
    CArmy& attackers = Side(r, 1, 0, 0);
    WarHeaderRecord& h = r.Header();
    for (int w = 0; w < WAR_WORK_COUNT; ++w) h.SetWork(w, 1, 1000);
    // The route kind sits in bits 1 and 2 of the army's state word: kind 2 is stored as 4, and the
    // other bits are kept.
    auto route = [&](int kind) {
        attackers.Record().state.word = static_cast<uint16_t>((attackers.Record().state.word & ~6) | (kind << 1));
    };
    // Read from the sample, so the back gate's expected answers follow whatever foothold the place
    // has.
    const int foothold = GetPlaceById(6).GetFoothold();
    route(0);
    // With every work at 1000, attackers may stand only at the main gate or in the ring, defenders
    // at either gate or the keep. Area 7 is no area and is refused.
    struct Case {
        int side, work, allowed;
    } standing[] = {
        {1, AREA_MAIN_GATE, 1},
        {1, AREA_BACK_GATE, 0},
        {1, AREA_FOURTH_BAILEY, 0},
        {1, AREA_MAIN_KEEP, 0},
        {1, AREA_RING, 1},
        {0, AREA_MAIN_GATE, 1},
        {0, AREA_BACK_GATE, 1},
        {0, AREA_MAIN_KEEP, 1},
        {0, AREA_RING, 0},
        {0, AREA_FOURTH_BAILEY, 0},
        {1, 7, 0},
    };
    for (const Case& c : standing) EXPECT_EQ(bCanAttackWork(r, c.side, c.work), c.allowed) << c.side << " " << c.work;
    // The back gate by the army's route: kind 1 at footholds 1 and 2, kind 2 at 0.
    route(1);
    EXPECT_EQ(bCanAttackWork(r, 1, AREA_BACK_GATE), foothold == 1 || foothold == 2 ? 1 : 0);
    route(2);
    EXPECT_EQ(bCanAttackWork(r, 1, AREA_BACK_GATE), foothold == 0 ? 1 : 0);
    // The route falls work by work: the fourth bailey once the gate is down,
    // the keep once every bailey is.
    h.SetWork(AREA_MAIN_GATE, 1, 0);
    // A fallen work is no longer a target, and it opens just the next one: the third bailey stays
    // closed while the fourth stands.
    EXPECT_EQ(bCanAttackWork(r, 1, AREA_MAIN_GATE), 0);
    EXPECT_EQ(bCanAttackWork(r, 1, AREA_FOURTH_BAILEY), 1);
    EXPECT_EQ(bCanAttackWork(r, 1, AREA_THIRD_BAILEY), 0);
    for (int w = AREA_FOURTH_BAILEY; w <= AREA_SECOND_BAILEY; ++w) h.SetWork(w, 1, 0);
    // The back gate is still at 1000 here, so reaching the keep does not depend on it.
    EXPECT_EQ(bCanAttackWork(r, 1, AREA_MAIN_KEEP), 1);
    h.SetWork(AREA_BACK_GATE, 1, 0);
    // Defenders could stand at this gate while it had durability; at 0 they lose it too.
    EXPECT_EQ(bCanAttackWork(r, 0, AREA_BACK_GATE), 0);
}

}  // namespace
