#include "shell/career_music.h"
#include "shell/ending_checks.h"
#include "shell/scene_navigator.h"
#include "tests/world/sample_world.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/place.h"
#include "world/post_table.h"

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
    for (int f = 0; f < FORCE_COUNT && t.second < 0; ++f) {
        if (!GetForceByIndex(f).IsActive()) continue;
        (t.first < 0 ? t.first : t.second) = f;
    }
    EXPECT_GE(t.second, 0);
    for (int c = 0; c < CASTLE_COUNT; ++c) GetCastleById(c).SetHolderId(PERSON_NONE);
    GetCastleById(0).SetHolderId(GetForceByIndex(t.first).GetHeadId());
    GetCastleById(1).SetHolderId(GetForceByIndex(t.second).GetHeadId());
    return t;
}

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
        GetFactionById(t.first).SetRelationStatus(t.second, c.status);
        EXPECT_EQ(CheckUnificationEnding(t.first), c.answer) << c.status;
        EXPECT_EQ(g_Shell.nGetRequestCode(), c.posted ? REQUEST_ENDING : REQUEST_NONE) << c.status;
        if (c.posted) {
            EXPECT_EQ(g_Shell.nGetRequestKind(), 0u);
            EXPECT_EQ(g_Shell.nGetRequestId(), GetForceByIndex(t.first).GetHeadId());
        }
    }
}

TEST_F(Endings, TheCourtEndingNeedsTheTopGradeAndSparesTwoLords) {
    int top = -1, lower = -1;
    for (int p = 0; p < POST_COUNT; ++p) {
        if (GetPostById(p).GetCourtRank() == 14 && top < 0) top = p;
        if (GetPostById(p).GetCourtRank() == 13 && lower < 0) lower = p;
    }
    ASSERT_GE(top, 0);
    ASSERT_GE(lower, 0);
    int force = 0;
    while (!GetForceByIndex(force).IsActive()) ++force;
    struct Case {
        int lord, post;
        bool posted;
    };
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
        GetPerson(c.lord).SetPost(POST_NONE);
    }
}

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
        me.SetFaction(c.faction);
        me.SetClassBits(c.cls);
        g_Navigator.sceneKind = c.scene;
        g_Shell.SetCurrentPlace(c.place);
        EXPECT_EQ(GetProtagonistBgmTrack(), c.track) << c.faction << " " << c.cls << " " << c.place;
    }
}

}  // namespace
