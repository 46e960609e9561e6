/*
 * Checks the lessons at the training grounds of mountain and sea forts: what they cost, who is
 * turned away, and when an art is learned or stolen. SetUp looks up a held fort of each kind and
 * makes the hero a healthy, rich stranger without the arts in question; a test then changes his
 * faction, skill level or arts. Fixed scores take the place of the mini game and the drill and
 * must be set before Teach or StealArt. Results are read as messages, gold spent, days passed and
 * arts owned. Stealing comes after Admit, which puts the scene into its lesson mode.
 */
#include "engine/screen_buffer.h"
#include "facilities/garrisons.h"
#include "facilities/training_grounds.h"
#include "persons/catalogue_services.h"
#include "persons/lessons.h"
#include "tests/facilities/military_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using facilitytest::HeldPlace;
using facilitytest::MilitaryFacilityTest;

// Counts days in a year of twelve months of 30 days, so that a difference holds across the end of
// a month or year. Year index 1, month 2, day 3 gives 360 + 30 + 3 = 393.
int Today() { return GetYearIndex() * 360 + (GetMonth() - 1) * 30 + GetDay(); }

// 1118 is what GetNextArt returns when there is no art to learn, so ids from there up have no
// catalogue bit to change.
void Forget(int art) {
    if (art < 1118) SetProtagonistCatalogueBit(GetCatalogueCategory(art), art, 0);
}
void Own(int art) {
    if (art < 1118) SetProtagonistCatalogueBit(GetCatalogueCategory(art), art, 1);
}

class TrainingGrounds : public MilitaryFacilityTest {
protected:
    void SetUp() override {
        MilitaryFacilityTest::SetUp();
        // Each range ends before its second bound, so the mountain forts stop where the sea forts
        // begin.
        mountain = HeldPlace(FIRST_MOUNTAIN_FORT, FIRST_SEA_FORT);
        sea = HeldPlace(FIRST_SEA_FORT, PLACE_COUNT);
        // A failed assertion here keeps the test body from running, so no test goes on with
        // PLACE_NONE as its fort.
        ASSERT_NE(mountain, PLACE_NONE);
        ASSERT_NE(sea, PLACE_NONE);
        Hero().ClearJob();
        Hero().SetFaction(FACTION_NONE);
        Hero().SetIll(0);
        SetProtagonistHealth(100);
        SetProtagonistGold(100000);
        // Keeps the council out of the way: 255 less 5 is far above the longest lesson of 30 days.
        // Tests about the council lower it themselves.
        GetWorld().CWorldHeader::Record().councilCountdown = 255;
        // With these arts unlearned there is something left to teach, so a refusal in a test comes
        // from what that test sets up.
        for (int i = 0; i < 4; ++i) Forget(GetSpecialArtCatalogueId(i));
        for (int a : {1064, 1065, 1012, 1067, 1066}) Forget(a);
        for (int s = 0; s < 3; ++s) Forget(GetMountainFortArtCatalogueId(mountain - FIRST_MOUNTAIN_FORT, s));
        AnswerEverything();
    }
    void TearDown() override {
        // Drops the drill score that the sea lesson fixes, so that it does not reach a later test.
        SetFixedDrillScore(-1);
        MilitaryFacilityTest::TearDown();
    }
    int mountain = PLACE_NONE, sea = PLACE_NONE;
    CTalkRecorder talk;
};

TEST_F(TrainingGrounds, DaysAndFeesByLevel) {
    const int days[6] = {10, 15, 20, 20, 30, 30};
    const int fees[6] = {20, 50, 150, 500, 800, 800};
    for (int l = 0; l < 6; ++l) {
        EXPECT_EQ(GetFortLessonDays(l), days[l]) << l;
        EXPECT_EQ(GetFortLessonFee(l, 0), fees[l]) << l;
        // The second argument picks the sea fort's fee, which differs only at level 3: 300 in
        // place of 500.
        EXPECT_EQ(GetFortLessonFee(l, 1), l == 3 ? 300 : fees[l]) << l;
    }
}

TEST_F(TrainingGrounds, TheLessonCostsTheFeeAndTheDaysExceptForTheOwner) {
    SetFixedMiniGameScore(10);
    struct Case {
        // The last case is the owner's: the fee falls to 0, but the 20 days of level 2 still pass.
        int level, own;
        uint32_t fee, days;
    } cases[] = {{0, 0, 20, 10}, {1, 0, 50, 15}, {3, 0, 500, 20}, {2, 1, 0, 20}};
    for (const Case& c : cases) {
        // He counts as an owner by belonging to the faction that holds the fort.
        Hero().SetFaction(c.own ? GetPlaceById(mountain).GetOwnerFactionId() : FACTION_NONE);
        Hero().SetSkillLevel(7, c.level);
        auto scene = Visit<CMountainFortTrainingGroundScene>(mountain);
        // Taken after the visit, so that only what Teach itself spends and passes is measured.
        const int gold = GetProtagonistGold(), day = Today();
        talk.lines.clear();
        scene->Teach();
        const TalkLine* ask = talk.Find(6142);
        ASSERT_NE(ask, nullptr) << c.level;
        // The question names the days first and the fee second, and both must agree with what is
        // then really taken.
        EXPECT_EQ(ask->number0, c.days);
        EXPECT_EQ(ask->number1, c.fee);
        EXPECT_EQ(gold - GetProtagonistGold(), static_cast<int>(c.fee));
        EXPECT_EQ(Today() - day, static_cast<int>(c.days));
    }
}

TEST_F(TrainingGrounds, AScoreOfNothingStillCountsOne) {
    Hero().SetSkillLevel(7, 0);
    SetFixedMiniGameScore(0);
    auto scene = Visit<CMountainFortTrainingGroundScene>(mountain);
    const int before = GetProtagonistSkillExperience(7);
    scene->Teach();
    // A score of 0 is raised to 1, both in the experience gained and in the number the message
    // tells.
    EXPECT_EQ(GetProtagonistSkillExperience(7), before + 1);
    ASSERT_NE(talk.Find(6145), nullptr);
    EXPECT_EQ(talk.Find(6145)->number0, 1u);
}

TEST_F(TrainingGrounds, FromLevelFourAnArtOnlyAtEighty) {
    Hero().SetFaction(GetPlaceById(mountain).GetOwnerFactionId());
    Hero().SetSkillLevel(7, 4);
    // Owning the special arts and the fort's step 0 leaves only the later steps, which a stranger
    // is not offered.
    for (int i = 0; i < 4; ++i) Own(GetSpecialArtCatalogueId(i));
    const int fort = mountain - FIRST_MOUNTAIN_FORT;
    Own(GetMountainFortArtCatalogueId(fort, 0));
    auto scene = Visit<CMountainFortTrainingGroundScene>(mountain);
    const int art = scene->GetNextArt(4);
    ASSERT_LT(art, 1118) << "the owner's faction learns steps 1 and 2 at level 4";
    // 79 and 80 are tried on the same scene, one on each side of the limit. The failed try leaves
    // the art unlearned, so the second still goes for the same one.
    SetFixedMiniGameScore(79);
    scene->Teach();
    EXPECT_NE(talk.Find(6149), nullptr);
    EXPECT_FALSE(ProtagonistOwnsCatalogueEntry(art));
    SetFixedMiniGameScore(80);
    talk.lines.clear();
    scene->Teach();
    EXPECT_NE(talk.Find(6146), nullptr);
    EXPECT_TRUE(ProtagonistOwnsCatalogueEntry(art));
    // A stranger learns no step beyond 0 at the same point.
    Hero().SetFaction(FACTION_NONE);
    EXPECT_EQ(scene->GetNextArt(4), 1118);
}

TEST_F(TrainingGrounds, TheAdmissionRefusals) {
    auto scene = Visit<CMountainFortTrainingGroundScene>(mountain);
    // Everything owned, a stranger: 6130 below level 4, 6127 from 4.
    for (int i = 0; i < 4; ++i) Own(GetSpecialArtCatalogueId(i));
    Own(GetMountainFortArtCatalogueId(mountain - FIRST_MOUNTAIN_FORT, 0));
    struct Case {
        int level;
        uint32_t message;
    } cases[] = {{2, 6130}, {4, 6127}};
    for (const Case& c : cases) {
        Hero().SetSkillLevel(7, c.level);
        // A new scene for each case, so that a leave flag set by the first refusal cannot pass for
        // the second.
        auto s = Visit<CMountainFortTrainingGroundScene>(mountain);
        talk.lines.clear();
        s->Admit();
        EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S" + std::to_string(c.message)}));
        EXPECT_EQ(s->GetLeaveFlag(), 1u);
    }
    // The council within the lesson's days turns a stranger away.
    for (int i = 0; i < 4; ++i) Forget(GetSpecialArtCatalogueId(i));
    // There are arts to learn again and level 0 needs 10 days, which leaves the council as the
    // only ground for refusal.
    Hero().SetSkillLevel(7, 0);
    GetWorld().CWorldHeader::Record().councilCountdown = 15;  // 15 - 5 is not above 10 days
    auto s = Visit<CMountainFortTrainingGroundScene>(mountain);
    talk.lines.clear();
    s->Admit();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6137"}));
}

TEST_F(TrainingGrounds, TheSeaLessonIsANavalDrill) {
    // The sea fort's lesson takes its score from the drill, not from the mini game, and goes by
    // skill 3 where the mountain fort goes by skill 7.
    SetFixedDrillScore(30);
    Hero().SetSkillLevel(3, 3);
    auto scene = Visit<CSeaFortTrainingGroundScene>(sea);
    const int gold = GetProtagonistGold(), day = Today();
    scene->Teach();
    ASSERT_NE(talk.Find(9007), nullptr);
    EXPECT_EQ(talk.Find(9007)->number1, 300u);
    EXPECT_EQ(gold - GetProtagonistGold(), 300);
    EXPECT_EQ(Today() - day, 20);
    // The owner pays nothing.
    Hero().SetFaction(GetPlaceById(sea).GetOwnerFactionId());
    talk.lines.clear();
    scene->Teach();
    ASSERT_NE(talk.Find(9007), nullptr);
    EXPECT_EQ(talk.Find(9007)->number1, 0u);
}

TEST_F(TrainingGrounds, ARivalBandsMemberSneaksInAndTakesAnArtAtEighty) {
    // A member of another mountain band than the fort's.
    int rival = FACTION_NONE;
    // Stops before the first water band, so the rival is of a mountain band but not of the one
    // that owns the fort.
    for (int f = FIRST_MOUNTAIN_BAND_FACTION; f < FIRST_WATER_BAND_FACTION && rival == FACTION_NONE; ++f)
        if (f != GetPlaceById(mountain).GetOwnerFactionId()) rival = f;
    Hero().SetFaction(rival);
    ASSERT_EQ(GetProtagonistFactionKind(), FACTION_KIND_MOUNTAIN_BAND);
    Hero().SetSkillLevel(7, 5);  // Rand(5) < 6: the gate always lets him in
    auto scene = Visit<CMountainFortTrainingGroundScene>(mountain);
    scene->Admit();
    // Admit has to come first: it lets the rival in and sets mode 1, the state in which StealArt
    // is tried.
    ASSERT_EQ(scene->GetLessonMode(), 1);
    const int art = scene->GetNextArt(0, 1);
    ASSERT_LT(art, 1118);
    SetFixedMiniGameScore(79);
    talk.lines.clear();
    scene->StealArt();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6150", "S6155"}));
    EXPECT_FALSE(ProtagonistOwnsCatalogueEntry(art));
    SetFixedMiniGameScore(80);
    const int day = Today();
    talk.lines.clear();
    scene->StealArt();
    EXPECT_NE(talk.Find(6152), nullptr);
    EXPECT_TRUE(ProtagonistOwnsCatalogueEntry(art));
    // Only the successful theft is measured, and it takes 20 days.
    EXPECT_EQ(Today() - day, 20);
    // Below stratagem 3 he gives up at once.
    Hero().SetSkillLevel(7, 2);
    talk.lines.clear();
    scene->StealArt();
    // The score is still fixed at 80, so it is his low level that ends the attempt here.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S6150", "S6155"}));
}

TEST_F(TrainingGrounds, TheSeaGroundsRefusalsAndTheCouncil) {
    // Both conditions are needed for these refusals: the list arts owned and a level above 3.
    for (int a : {1064, 1065, 1012, 1067}) Own(a);
    Hero().SetSkillLevel(3, 4);
    auto scene = Visit<CSeaFortTrainingGroundScene>(sea);
    // Past level 3 with every list art: 9001 for a water band's member who
    // does not own the fort, 9000 for anybody else.
    int otherBand = FACTION_NONE;
    for (int f = FIRST_WATER_BAND_FACTION; f < FACTION_COUNT && otherBand == FACTION_NONE; ++f)
        if (f != GetPlaceById(sea).GetOwnerFactionId()) otherBand = f;
    Hero().SetFaction(otherBand);
    scene->Teach();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9001"}));
    Hero().SetFaction(FACTION_NONE);
    talk.lines.clear();
    scene->Teach();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9000"}));
    // The council 9 days off (countdown 14) stops a 10-day lesson for a
    // water band's man, not for a mountain band's.
    Hero().SetSkillLevel(3, 0);
    // 14 less 5 leaves 9 days, one too few for the 10 of level 0.
    GetWorld().CWorldHeader::Record().councilCountdown = 14;
    Hero().SetFaction(otherBand);
    talk.lines.clear();
    talk.answers = {0};
    scene->Teach();
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9004", "S9006"}));
    Hero().SetFaction(FIRST_MOUNTAIN_BAND_FACTION);
    talk.lines.clear();
    talk.answers = {0};
    scene->Teach();
    // With the same countdown the mountain band's man gets as far as the question 9007, so the
    // check on the council depends on the kind of his faction.
    EXPECT_EQ(talk.Ids(), (std::vector<std::string>{"S9004", "Q9007", "S9008"}));
}

}  // namespace
