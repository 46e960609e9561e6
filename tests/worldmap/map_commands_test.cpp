// The map commands: waiting, meditating, gathering herbs and iron sand,
// going home and choosing a destination, and the scenic sites on the way.
#include "worldmap/map_commands.h"

#include "tests/worldmap/map_scene_test_base.h"
#include "ui/text_button.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/person_table.h"
#include "world/player.h"

#include <gtest/gtest.h>

namespace {

using MapCommands = MapSceneCommandsTest;

// A day has 48 ticks, so 60 days are 60 * 48 = 2880. The answers given to questions_ stand for
// what the player would enter, and the scene takes them instead of opening a dialog.
TEST_F(MapCommands, ASixtyDayWaitIsTwoThousandEightHundredEightyTicksLoweredOnEveryTick) {
    questions_->answers = {60};
    scene_->WaitHere();
    EXPECT_EQ(scene_->waitTicks, 2880);
    EXPECT_EQ(scene_->firstPass, 1u);
    ASSERT_EQ(questions_->numberRanges.size(), 1u);
    EXPECT_EQ(questions_->numberRanges[0], std::make_pair(1, 60));
    // Nothing moves, yet every tick lowers it.
    ASSERT_TRUE(scene_->walker->bIsStopped());
    for (int i = 0; i < 5; ++i) scene_->Tick(1);
    EXPECT_EQ(scene_->waitTicks, 2875);
    // A cancelled entry starts nothing.
    scene_->waitTicks = 0;
    // A cancelled number entry comes back as -1, which must not be multiplied into a negative
    // wait.
    questions_->answers = {-1};
    scene_->WaitHere();
    EXPECT_EQ(scene_->waitTicks, 0);
}

TEST_F(MapCommands, AtTheLowestYieldADayBringsOneOrTwoHerbsAndExactlyOneIronSandWithoutFlag15) {
    int herbsSeen[3] = {};
    for (int day = 0; day < 60; ++day) {
        // The days and the yield are set again in each round, so the gathering never runs out and
        // each call counts as a day at the lowest yield.
        scene_->herbDays = 5;
        scene_->herbYield = 3;
        const int before = Hero().GetHerbs();
        scene_->HerbTick();
        const int got = Hero().GetHerbs() - before;
        ASSERT_TRUE(got == 1 || got == 2) << got;
        ++herbsSeen[got];
        scene_->ironSandDays = 5;
        scene_->ironSandYield = 3;
        const int sand = Hero().GetIronSand();
        // Flag 15 can change the amount of iron sand, so exactly one is expected only while it is
        // off.
        ASSERT_FALSE(Hero().IsFlag54Set(15));
        scene_->IronSandTick();
        EXPECT_EQ(Hero().GetIronSand() - sand, 1);
        // Leaves well before the store's limit of 600, where the amount gained would be cut and
        // the check on 1 or 2 would fail.
        if (Hero().GetHerbs() > 500) break;
    }
    EXPECT_GT(herbsSeen[1], 0);
    EXPECT_GT(herbsSeen[2], 0);
    // Only the first tick of a day gathers.
    Header().moveTick = 3;
    scene_->herbDays = 5;
    const int before = Hero().GetHerbs();
    scene_->HerbTick();
    EXPECT_EQ(Hero().GetHerbs(), before);
    // The day is not used up either: a tick in the middle of a day changes neither the store nor
    // the count.
    EXPECT_EQ(scene_->herbDays, 5);
}

TEST_F(MapCommands, TheStoreNeverPassesSixHundredAndAFullStoreEndsTheGathering) {
    Hero().AddHerbs(598);
    scene_->herbDays = 10;
    scene_->herbYield = 15;
    scene_->herbsGathered = 0;
    // A yield of 15 on top of 598 would pass the limit: the store stops at 600, the remaining days
    // are dropped at once and the running total is back at 0.
    scene_->HerbTick();
    EXPECT_EQ(Hero().GetHerbs(), 600);
    EXPECT_EQ(scene_->herbDays, 0);
    EXPECT_NE(talk_->Find(4031), nullptr);
    EXPECT_NE(talk_->Find(4033), nullptr);
    EXPECT_EQ(scene_->herbsGathered, 0);
    // Flag 8 opens the herb command, so its refusal in the next line comes from the full store.
    Hero().SetFlag54(8, 1);
    EXPECT_EQ(IsMapCommandAvailable(1, 0), 0);
    // The Add functions return the new total and not the amount added, so each result here is the
    // limit itself.
    EXPECT_EQ(Hero().AddIronSand(700), 600);
    EXPECT_EQ(Hero().AddGatherCount(5000), 1000);
    EXPECT_EQ(Hero().AddMeditationExperience(70000), 60000);
}

TEST_F(MapCommands, HerbsGrowFifteenOnTerrainSevenAndNothingNearAPlace) {
    const MapPoint seven = FindGatheringCell(7, [](MapPoint) { return true; });
    ASSERT_FALSE(seven == MAP_POINT_NONE);
    StandAt(seven);
    EXPECT_EQ(HerbYieldHere(), 15);
    EXPECT_EQ(IronSandYieldHere(), 15);
    StandAt(GetPlaceMapPoint(kTown));
    // Close to a place nothing grows, whatever the terrain there is.
    EXPECT_EQ(HerbYieldHere(), 0);
    // Gathering asks the days and starts the count.
    StandAt(seven);
    questions_->answers = {3};
    scene_->GatherHerbs();
    EXPECT_EQ(scene_->herbYield, 15);
    EXPECT_EQ(scene_->herbDays, 3);
    const TalkLine* yieldLine = talk_->Find(4035);
    ASSERT_NE(yieldLine, nullptr);
    EXPECT_EQ(yieldLine->number0, 15u);
    // Illness refuses it.
    GetPerson(0).SetIll(1);
    // The count is cleared first, so the refusal that follows is due to the illness and not to a
    // gathering still under way.
    scene_->herbDays = 0;
    scene_->GatherIronSand();
    EXPECT_NE(talk_->Find(4030), nullptr);
    EXPECT_EQ(scene_->ironSandDays, 0);
}

TEST_F(MapCommands, AHiddenSiteNeverEnablesMeditation) {
    int hidden = -1, visible = -1;
    for (int n = 0; n < 70; ++n) {
        const ScenicSiteRecord& s = GetScenicSiteRecord(n);
        const int type = s.flags & SCENIC_SITE_KIND;
        // Only sites of kinds 0, 1 and 5 are looked at, so that being hidden is the one difference
        // between the two sites found.
        if (type != 0 && type != 1 && type != 5) continue;
        if ((s.flags & SCENIC_SITE_HIDDEN) && hidden < 0) hidden = n;
        if (!(s.flags & SCENIC_SITE_HIDDEN) && visible < 0) visible = n;
    }
    ASSERT_GE(hidden, 0);
    ASSERT_GE(visible, 0);
    const ScenicSiteRecord& h = GetScenicSiteRecord(hidden);
    StandAt(MapPoint{h.x, h.y});
    // Sites are numbered 0 to 69, so 70 means that there is none here; callers must not use it as
    // an index.
    EXPECT_EQ(FindScenicSiteHere(), 70);
    EXPECT_EQ(IsMapCommandAvailable(0, 0), 0);
    // With flag 53 set the visible site further down shows and the hidden one still does not, so
    // the flag alone is not enough for it.
    Hero().SetFlag54(53, 1);
    EXPECT_EQ(IsScenicSiteVisibleAt(MapPoint{h.x, h.y}), 0);
    const ScenicSiteRecord& v = GetScenicSiteRecord(visible);
    StandAt(MapPoint{v.x, v.y});
    EXPECT_EQ(FindScenicSiteHere(), visible);
    EXPECT_EQ(IsMapCommandAvailable(0, 0), 1);
    EXPECT_EQ(IsMapCommandAvailable(0, 1), 0);
    EXPECT_EQ(IsScenicSiteVisibleAt(MapPoint{v.x, v.y}), 1);
}

// A hidden site shows only while the job to visit it is under way: not once
// it is done, nor once it has been reported.
TEST_F(MapCommands, AHiddenSiteShowsWhileItsVisitingJobIsUnderWay) {
    int hidden = -1;
    for (int n = 0; n < 70 && hidden < 0; ++n)
        if (GetScenicSiteRecord(n).flags & SCENIC_SITE_HIDDEN) hidden = n;
    ASSERT_GE(hidden, 0);
    const ScenicSiteRecord& h = GetScenicSiteRecord(hidden);
    Hero().SetFlag54(53, 1);
    CPerson& me = GetPerson(Me());
    ASSERT_FALSE(me.HasNoClass());
    PersonJobRecord& job = GetPersonTable().JobRows()[Me()];
    job.jobType = 36;
    // The job names its target by catalogue number, where the sites start at CATALOGUE_FIRST_SITE,
    // and not by the site's own index.
    job.target = static_cast<uint16_t>(CATALOGUE_FIRST_SITE + hidden);
    // Status 1 and 2 count as under way; 3 and 0 hide the site again, although job type and target
    // are still in the record.
    const struct { int status, shown; } cases[] = {{1, 1}, {2, 1}, {3, 0}, {0, 0}};
    for (const auto& c : cases) {
        me.SetJobStatus(c.status);
        ASSERT_EQ(me.GetJobStatus(), c.status);
        EXPECT_EQ(IsScenicSiteVisibleAt(MapPoint{h.x, h.y}), c.shown) << "status " << c.status;
    }
}

TEST_F(MapCommands, WithOnlyTheMapEnabledThePlaceMapOpensAtOnce) {
    ASSERT_EQ(Hero().GetWorkStatus(), 0);
    ASSERT_FALSE(Hero().HasOwnFaction());
    GetPersonTable().JobRows()[0].jobType = JOB_NONE;
    // PLACE_NONE is what the place map gives when nothing is chosen.
    questions_->answers = {PLACE_NONE};
    scene_->ChooseDestination();
    // The question recorder notes "P" for the place map, "M" for the menu and "C" for a choice
    // among the places offered. A menu with a single usable entry is skipped.
    EXPECT_EQ(questions_->asked, (std::vector<std::string>{"P"}));
    // With his work under way the menu appears, its place travelled to.
    Hero().State().workKind = 2;
    Hero().State().workTarget = 3;
    Hero().State().workPlace = kTown;
    Hero().SetWorkStatus(1);
    // The record of the first call is cleared, or its "P" would still be in front.
    questions_->asked.clear();
    questions_->answers = {1};
    talk_->answers = {1};
    scene_->ChooseDestination();
    ASSERT_FALSE(questions_->asked.empty());
    EXPECT_EQ(questions_->asked[0], "M");
    EXPECT_EQ(questions_->menuEnabled, (std::vector<uint32_t>{0, 1, 1, 0, 1}));
    // Menu entry 1 leads to the work's target, place 3, once the question put by talk_ is answered
    // with yes.
    EXPECT_EQ(scene_->walker->GetDestination(), GetPlaceMapPoint(3));
}

// A work aimed at a region stands for all its towns: they are offered on the
// place map even when the region has a single town, which a work aimed at
// one place is not.
TEST_F(MapCommands, ARegionsTownsAreChosenOnThePlaceMapEvenWhenThereIsOne) {
    int region = -1, town = PLACE_NONE;
    // Looks for a region with exactly one town, the case that could be mistaken for a work aimed
    // at a single place.
    for (int r = 0; r < REGION_COUNT && region < 0; ++r) {
        int n = 0, last = PLACE_NONE;
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
            if (GetTownById(t).GetRegion() == r) {
                ++n;
                last = t;
            }
        if (n == 1) {
            region = r;
            town = last;
        }
    }
    ASSERT_GE(region, 0);
    GetPersonTable().JobRows()[0].jobType = JOB_NONE;
    // With work kind 5 the target is a region's number; with kind 2 in the test before it was a
    // place.
    Hero().State().workKind = 5;
    Hero().State().workTarget = static_cast<uint16_t>(region);
    Hero().State().workPlace = kTown;
    Hero().SetWorkStatus(1);
    // The first answer picks the menu entry, the second the town on the map; both are needed even
    // though only one town is offered.
    questions_->answers = {1, town};
    talk_->answers = {1};
    scene_->ChooseDestination();
    EXPECT_EQ(questions_->asked, (std::vector<std::string>{"M", "C"}));
    EXPECT_EQ(questions_->offered, (std::vector<int32_t>{town}));
    EXPECT_EQ(scene_->walker->GetDestination(), GetPlaceMapPoint(town));
}

TEST_F(MapCommands, TheButtonsStackUpFromTheBottomByTheAvailableButtonsAbove) {
    const struct {
        int available[6];
        int y[6];
    } cases[] = {
        {{0, 0, 0, 1, 1, 1}, {-1, -1, -1, 466, 510, 554}},
        {{1, 1, 1, 1, 1, 1}, {334, 378, 422, 466, 510, 554}},
        {{1, 0, 1, 1, 1, 1}, {378, -1, 422, 466, 510, 554}},
    };
    for (const auto& c : cases)
        for (int id = 0; id < 6; ++id) EXPECT_EQ(MapCommandButtonY(id, c.available), c.y[id]) << id;
    Hero().SetFlag54(8, 1);
    scene_->ShowControls(1);
    EXPECT_EQ(scene_->commandButtons[1]->x, 622);
    // Three available buttons come after the herb button, so it stands at 422.
    EXPECT_EQ(scene_->commandButtons[1]->y, 554 - 44 * 3);
    scene_->ShowControls(0);
}

TEST_F(MapCommands, GoingHomeWithoutAHomeSaysSoAndOtherwiseAsksFirst) {
    GetPerson(0).SetHomePlaceBits(PLACE_NONE);
    scene_->ReturnHome();
    EXPECT_NE(talk_->Find(4047), nullptr);
    GetPerson(0).SetHomePlaceBits(3);
    // Answering no must leave him standing; the same call with yes then sends him to place 3.
    talk_->answers = {0};
    scene_->ReturnHome();
    EXPECT_TRUE(scene_->walker->bIsStopped());
    talk_->answers = {1};
    scene_->ReturnHome();
    EXPECT_EQ(scene_->walker->GetDestination(), GetPlaceMapPoint(3));
}

}  // namespace

namespace {

TEST_F(MapCommands, TwoDaysOfGatheringHerbsOnTerrainSevenAreCaptured) {
    const MapPoint seven = FindGatheringCell(7, [](MapPoint) { return true; });
    ASSERT_FALSE(seven == MAP_POINT_NONE);
    StandAt(seven);
    // The view has to be moved to the cell as well, or the picture would show another part of the
    // map.
    scene_->viewCentre = seven;
    scene_->DrawMap();
    // The count is set directly, without GatherHerbs(), so no question about the days comes up.
    scene_->herbDays = 2;
    scene_->herbYield = HerbYieldHere();
    const int herbs = Hero().GetHerbs();
    // 47 ticks are one short of a day, so the capture is taken while the gathering is still going
    // on.
    for (int i = 0; i < 47 && scene_->herbDays > 0; ++i) scene_->Tick(1);
    scene_->UpdateSprites(1);
    Capture("world_map_gathering_herbs");
    // Two days are 96 ticks and 47 are gone, so 60 more are enough; the limit keeps a count that
    // never falls from looping forever.
    for (int i = 0; i < 60 && scene_->herbDays > 0; ++i) scene_->Tick(1);
    EXPECT_EQ(scene_->herbDays, 0);
    // At a yield of 15 each day must bring at least 7 herbs, so two days bring 14 or more.
    EXPECT_GE(Hero().GetHerbs() - herbs, 14);
    EXPECT_NE(talk_->Find(4033), nullptr);
}

}  // namespace
