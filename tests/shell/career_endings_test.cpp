/*
 * Sets up a sample world so that one career goal is met, or just missed, and reads the outcome
 * from the request waiting in g_Shell: its code, its kind and its id. The unification and court
 * endings are asked for by calling their checks; the endings of bands and merchant houses must be
 * posted by the world's own setters as the last fort, seat or lord is won. A request stays until
 * it is cleared, so each case clears it before the step under test. The last test sets the
 * protagonist's side, class, scene and place and asks which music track they give.
 */
#include "shell/career_music.h"
#include "shell/ending_checks.h"
#include "shell/scene_navigator.h"
#include "tests/world/sample_world.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/place.h"
#include "world/post_table.h"
#include "world/region_table.h"

#include <gtest/gtest.h>

namespace {

using Endings = worldtest::SampleWorldTest;

// Two forces with lords; every castle left without a holder but castle 0,
// which the first force's lord holds, and castle 1, held by the second's.
struct TwoForces {
    int first = -1, second = -1;
};
TwoForces EmptyRealmButTwoCastles() {
    TwoForces t;
    // Takes the first two active forces in index order. The conditional is an lvalue, so f goes
    // into first while that is still -1 and into second after that: with forces 0 and 2 active and
    // 1 gone, the result is 0 and 2.
    for (int f = 0; f < FORCE_COUNT && t.second < 0; ++f) {
        if (!GetForceByIndex(f).IsActive()) continue;
        (t.first < 0 ? t.first : t.second) = f;
    }
    // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_GE(t.second, 0);
    // Every castle is emptied before the two are given out, which also undoes what an earlier case
    // did to castle 1.
    for (int c = 0; c < CASTLE_COUNT; ++c) GetCastleById(c).SetHolderId(PERSON_NONE);
    GetCastleById(0).SetHolderId(GetForceByIndex(t.first).GetHeadId());
    GetCastleById(1).SetHolderId(GetForceByIndex(t.second).GetHeadId());
    return t;
}

// The status is the first force's towards the second. Being allied or serving does not count the
// second's castle; being its master does. The last case keeps the alliance but leaves the second
// without a castle, so nothing stands in the way and the answer is RELATION_MASTER_OF, not the
// status that was set.
TEST_F(Endings, UnificationCountsOnlyCastlesOfServingFactions) {
    struct Case {
        int status;
        bool secondHolds;
        int answer;
        bool posted;
    };
    const Case cases[] = {
        {RELATION_ALLIED, true, RELATION_ALLIED, false},
        {RELATION_NONE, true, RELATION_NONE, false},
        {RELATION_SERVES, true, RELATION_SERVES, false},
        {RELATION_MASTER_OF, true, RELATION_MASTER_OF, true},
        // The other castles have no holder: the ending comes at once.
        {RELATION_ALLIED, false, RELATION_MASTER_OF, true},
    };
    for (const Case& c : cases) {
        g_Shell.ClearRequest();
        const TwoForces t = EmptyRealmButTwoCastles();
        if (!c.secondHolds) GetCastleById(1).SetHolderId(PERSON_NONE);
        // The force's index serves as its faction's id here.
        GetFactionById(t.first).SetRelationStatus(t.second, c.status);
        EXPECT_EQ(CheckUnificationEnding(t.first), c.answer) << c.status;
        EXPECT_EQ(g_Shell.nGetRequestCode(), c.posted ? REQUEST_ENDING : REQUEST_NONE) << c.status;
        if (c.posted) {
            EXPECT_EQ(g_Shell.nGetRequestKind(), 0u);
            EXPECT_EQ(g_Shell.nGetRequestId(), GetForceByIndex(t.first).GetHeadId());
        }
    }
}

// Grade 14 posts the ending and grade 13 does not. Persons 29 and 31 get nothing even with the top
// grade.
TEST_F(Endings, TheCourtEndingNeedsTheTopGradeAndSparesTwoLords) {
    int top = -1, lower = -1;
    for (int p = 0; p < POST_COUNT; ++p) {
        if (GetPostById(p).GetCourtRank() == 14 && top < 0) top = p;
        if (GetPostById(p).GetCourtRank() == 13 && lower < 0) lower = p;
    }
    ASSERT_GE(top, 0);
    ASSERT_GE(lower, 0);
    // The search has no upper bound: it relies on the sample having at least one active force.
    int force = 0;
    while (!GetForceByIndex(force).IsActive()) ++force;
    struct Case {
        int lord, post;
        bool posted;
    };
    // The ordinary lord must not be one of the spared ones, so 30 stands in if the sample's lord
    // is 29.
    const int usual = GetForceByIndex(force).GetHeadId() == 29 ? 30 : GetForceByIndex(force).GetHeadId();
    const Case cases[] = {{usual, top, true}, {usual, lower, false}, {29, top, false}, {31, top, false}};
    for (const Case& c : cases) {
        g_Shell.ClearRequest();
        GetForceByIndex(force).SetLord(c.lord);
        GetPerson(c.lord).SetPost(c.post);
        CheckCourtEnding(force);
        EXPECT_EQ(g_Shell.nGetRequestCode(), c.posted ? REQUEST_ENDING : REQUEST_NONE) << c.lord << " " << c.post;
        if (c.posted) {
            EXPECT_EQ(g_Shell.nGetRequestId(), c.lord);
        }
        // Three of the cases use the same top post for different people, so each case gives it
        // back.
        GetPerson(c.lord).SetPost(POST_NONE);
    }
}

// The protagonist (person 0) serving `faction`, no request waiting.
void CareerEndingsServe(int faction) {
    // The request is cleared last, so that nothing posted while the protagonist changes sides can
    // count for the case.
    g_Shell.SetProtagonistId(0);
    GetPerson(0).SetFaction(faction);
    g_Shell.ClearRequest();
}

// A person of `faction` other than the protagonist (for a fort's holder).
int CareerEndingsMemberOf(int faction) {
    // Starts at 1 to pass over the protagonist. PERSON_NONE means the faction has nobody else, and
    // the callers assert against it.
    for (int id = 1; id < OFFICER_COUNT; ++id)
        if (GetPerson(id).bExists() && GetPerson(id).GetFactionId() == faction) return id;
    return PERSON_NONE;
}

// Each band's goal: every fort of its kind held for it. The last fort taken
// posts the ending; a fort of another faction, or a band that is not the
// protagonist's, posts nothing.
TEST_F(Endings, ABandOfTheProtagonistHoldingEveryFortOfItsKindEnds) {
    // The forts run from first up to but not including last, so FIRST_SEA_FORT ends the mountain
    // forts and PLACE_COUNT the sea forts. The kind is the number the posted request must carry: 5
    // for mountain, 6 for sea.
    struct Case {
        const char* name;
        int first, last;  // the forts
        int band, kind;
        int mine;  // the protagonist's faction
        bool oneElsewhere;
        bool posted;
    };
    const int mountain = FIRST_MOUNTAIN_BAND_FACTION, water = FIRST_WATER_BAND_FACTION;
    const Case cases[] = {
        {"mountain forts", FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, mountain, 5, mountain, false, true},
        {"a mountain fort elsewhere", FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, mountain, 5, mountain, true, false},
        {"another band's forts", FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT, mountain + 1, 5, mountain, false, false},
        {"sea forts", FIRST_SEA_FORT, PLACE_COUNT, water, 6, water, false, true},
        {"a sea fort elsewhere", FIRST_SEA_FORT, PLACE_COUNT, water, 6, water, true, false},
        {"sea forts of a protagonist on land", FIRST_SEA_FORT, PLACE_COUNT, water, 6, mountain, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int holder = CareerEndingsMemberOf(c.band);
        // The outsider comes from a band of the other sort, so his fort can never count for the
        // band under test.
        const int other = CareerEndingsMemberOf(c.band == water ? mountain : water);
        ASSERT_NE(holder, PERSON_NONE);
        ASSERT_NE(other, PERSON_NONE);
        CareerEndingsServe(c.mine);
        // No check is called in this loop: SetHolderId itself has to post the ending. The fort
        // held elsewhere is the first one, set before the others, so the range stays incomplete
        // through the whole loop even though the case before it left every fort with the band.
        for (int f = c.first; f < c.last; ++f) {
            const int by = c.oneElsewhere && f == c.first ? other : holder;
            GetPlaceById(f).SetHolderId(by);
            // Ownership is not set directly; it follows from the faction of the holder.
            ASSERT_EQ(GetPlaceById(f).GetOwnerFactionId(), GetPerson(by).GetFactionId());
            // No fort short of the last one ends it.
            if (f + 1 < c.last) {
                ASSERT_EQ(g_Shell.nGetRequestCode(), REQUEST_NONE) << f;
            }
        }
        EXPECT_EQ(g_Shell.nGetRequestCode(), c.posted ? REQUEST_ENDING : REQUEST_NONE);
        if (c.posted) {
            EXPECT_EQ(g_Shell.nGetRequestKind(), static_cast<uint32_t>(c.kind));
            EXPECT_EQ(g_Shell.nGetRequestId(), 0);
        }
    }
}

// The protagonist's merchant house with the guild seat of every region 0..14
// (the seats of 15..18 do not count) ends the game.
TEST_F(Endings, TheProtagonistsHouseWithEveryGuildSeatEnds) {
    const int house = FIRST_MERCHANT_HOUSE_FACTION, rival = FIRST_MERCHANT_HOUSE_FACTION + 1;
    struct Case {
        const char* name;
        int mine;
        // Seats 0, 7 and 14 are tried as the missing one to cover both ends of the counted range
        // and its middle.
        int unheld;  // a region 0..14 whose seat the rival keeps, or -1
        bool posted;
    };
    const Case cases[] = {
        {"every seat", house, -1, true},
        {"one seat short", house, 7, false},
        {"the last counted seat short", house, 14, false},
        {"the first seat short", house, 0, false},
        {"the rival's protagonist", rival, -1, false},
        {"a protagonist of a force", 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every seat with the rival first; regions 15..18 stay with it.
        for (int r = 0; r < REGION_COUNT; ++r) GetRegionTable().GetRegion(r).SetGuildFactionId(rival);
        // This must follow the reset above: giving every seat to the rival can itself complete a
        // set when the protagonist of the case before served the rival, and the request that
        // brings must not count here.
        CareerEndingsServe(c.mine);
        for (int r = 0; r < 15; ++r) GetRegionTable().GetRegion(r).SetGuildFactionId(r == c.unheld ? rival : house);
        // Confirms the seats before the request is judged, so a failure below points to the ending
        // and not to the setup.
        for (int r = 0; r < REGION_COUNT; ++r)
            ASSERT_EQ(GetRegionTable().GetRegion(r).GetGuildFactionId(), r >= 15 || r == c.unheld ? rival : house);
        EXPECT_EQ(g_Shell.nGetRequestCode(), c.posted ? REQUEST_ENDING : REQUEST_NONE);
        if (c.posted) {
            EXPECT_EQ(g_Shell.nGetRequestKind(), 3u);
            EXPECT_EQ(g_Shell.nGetRequestId(), 0);
        }
    }
}

// The protagonist's house as purveyor to every lord that still stands posts
// ending 4; a force that no longer exists is not asked.
TEST_F(Endings, TheProtagonistsHouseAsPurveyorToEveryLord) {
    const int house = FIRST_MERCHANT_HOUSE_FACTION;
    // A force's merchant slots hold house indexes, not faction ids, so the id is converted once
    // here.
    const int index = FactionIdToMerchantHouseIndex(house);
    // The sample must contain a force that is gone, or the test could not show that such forces
    // are skipped.
    int gone = -1;
    for (int f = 0; f < FORCE_COUNT && gone < 0; ++f)
        if (!GetForceByIndex(f).IsActive()) gone = f;
    ASSERT_GE(gone, 0) << "the sample has a force that no longer exists";
    struct Case {
        const char* name;
        bool oneShort;
        bool posted;
    };
    for (const Case& c : {Case{"every lord", false, true}, Case{"one lord short", true, false}}) {
        SCOPED_TRACE(c.name);
        CareerEndingsServe(house);
        int last = -1;
        for (int f = 0; f < FORCE_COUNT; ++f) {
            CForce& force = GetForceByIndex(f);
            if (!force.IsActive()) continue;
            // All three slots of every active force are emptied first, so that no purveyor from
            // the sample or the case before is left. The loop also leaves last at the highest
            // active index.
            for (int s = 0; s < 3; ++s) force.SetMerchantSlot(s, MERCHANT_HOUSE_NONE);
            last = f;
        }
        ASSERT_GE(last, 0);
        g_Shell.ClearRequest();
        for (int f = 0; f < FORCE_COUNT; ++f) {
            CForce& force = GetForceByIndex(f);
            if (!force.IsActive()) continue;
            // The lord who is missing is the last one visited, so everything before him is already
            // won and he alone decides. He gets the next house, index + 1, as his purveyor.
            const bool short_ = c.oneShort && f == last;
            force.SetMerchantSlot(0, short_ ? index + 1 : index);
            force.SetHouseStanding(0, 200);
            ASSERT_EQ(force.GetPurveyor(), short_ ? index + 1 : index) << f;
        }
        // The house does not serve the vanished force, so an ending posted in the first case
        // proves that this force was not asked.
        ASSERT_NE(GetForceByIndex(gone).GetPurveyor(), index);
        EXPECT_EQ(g_Shell.nGetRequestCode(), c.posted ? REQUEST_ENDING : REQUEST_NONE);
        if (c.posted) {
            EXPECT_EQ(g_Shell.nGetRequestKind(), 4u);
            EXPECT_EQ(g_Shell.nGetRequestId(), 0);
        }
    }
}

// The scene kind lives in the global navigator and the test changes it, so it is set back to the
// place view both before and after.
class CareerMusic : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        g_Shell.SetProtagonistId(0);
        g_Navigator.sceneKind = SCENE_PLACE_VIEW;
    }
    void TearDown() override {
        g_Navigator.sceneKind = SCENE_PLACE_VIEW;
        SampleWorldTest::TearDown();
    }
};

TEST_F(CareerMusic, TheSideAndTheClassChooseTheTrackAndTwoPlacesOverride) {
    // The side is looked at before the class: class 6 gives track 4 in a merchant house but 1 in a
    // force, and class 8 without a faction gives the wanderer's track. Places 212 and 243 then win
    // over the career, unless the scene is the world map.
    struct Case {
        int faction, cls;
        uint32_t scene;
        int place;
        int track;
    };
    const Case cases[] = {
        {FIRST_MERCHANT_HOUSE_FACTION, 8, SCENE_PLACE_VIEW, 180, 5},
        {FIRST_MERCHANT_HOUSE_FACTION, 6, SCENE_PLACE_VIEW, 180, 4},
        {0, 13, SCENE_PLACE_VIEW, 180, 0},
        {0, 6, SCENE_PLACE_VIEW, 180, 1},
        {0, 3, SCENE_PLACE_VIEW, 180, 2},
        {0, 0, SCENE_PLACE_VIEW, 180, BGM_WANDERER},
        {90, 18, SCENE_PLACE_VIEW, 180, 7},
        {90, 2, SCENE_PLACE_VIEW, 180, 6},
        {105, 23, SCENE_PLACE_VIEW, 180, 9},
        {105, 2, SCENE_PLACE_VIEW, 180, 8},
        {FACTION_NONE, 8, SCENE_PLACE_VIEW, 180, BGM_WANDERER},
        {FIRST_MERCHANT_HOUSE_FACTION, 8, SCENE_PLACE_VIEW, 212, 11},
        {FIRST_MERCHANT_HOUSE_FACTION, 8, SCENE_FACILITY, 243, 16},
        // On the world map there is no current place: the career decides.
        {FIRST_MERCHANT_HOUSE_FACTION, 8, SCENE_WORLD_MAP, 212, 5},
    };
    CPerson& me = GetPerson(0);
    for (const Case& c : cases) {
        // All four inputs are set anew for each case, so nothing carries over from the one before.
        me.SetFaction(c.faction);
        me.SetClassBits(c.cls);
        g_Navigator.sceneKind = c.scene;
        g_Shell.SetCurrentPlace(c.place);
        EXPECT_EQ(GetProtagonistBgmTrack(), c.track) << c.faction << " " << c.cls << " " << c.place;
    }
}

}  // namespace
