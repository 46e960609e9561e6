/*
 * Checks the people who move over the land map: their journeys, the waves that send them out, and
 * the two small tables of timed entries and visitors. SendOutTravellers fills the traveller slots,
 * Tick moves a single slot, and DailyUpdate decides by date whether a wave goes out and calls off
 * journeys that may not go on. The map must be loaded and the traveller table emptied before a
 * wave is counted. Since waves draw at random, those tests try several times or count over many
 * seeds.
 */
#include "engine/base.h"
#include "sample_world.h"
#include "shell/save_file.h"
#include "world/person.h"
#include "shell/scene_navigator.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/traveller_table.h"

#include <map>

namespace {

class Travellers : public worldtest::SampleWorldTest {
protected:
    // The base brings up the world first; then the map is loaded and place and destination are
    // cleared, because both decide whether persons may travel and waves go out.
    void SetUp() override {
        SampleWorldTest::SetUp();
        ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
        g_Shell.SetCurrentPlace(PLACE_NONE);
        g_Shell.SetDestinationCode(0);
    }
    // Armies and travellers are emptied while the map is still loaded; the cells are freed after
    // that and the base goes last.
    void TearDown() override {
        g_World.CArmyTable::InitFromScenario(nullptr);
        g_World.CTravellerTable::InitFromScenario(nullptr);
        g_Shell.SetDestinationCode(0);
        g_LandMap.FreeCells();
        SampleWorldTest::TearDown();
    }
    static int ActiveTravellers() {
        int n = 0;
        for (int i = 0; i < TRAVELLER_COUNT; ++i) n += GetTravellerTable().GetTraveller(i).IsActive();
        return n;
    }
    // Writes the date straight into the header, so no time passes and nothing else of the world
    // moves.
    static void SetDate(int day, int quarter) {
        WorldHeaderRecord& h = g_World.CWorldHeader::Record();
        h.day = static_cast<uint8_t>(day);
        h.quarter = static_cast<uint8_t>(quarter);
    }
};

TEST_F(Travellers, AnOrderedEntryCountsDownToZeroAndAnIdleOneStays) {
    CTimedEntryTable& entries = GetTimedEntryTable();
    entries.CTimedEntryTable::Reset();
    entries.SetState(3, 300, 7, 3);
    // Byte 1 is capped at 255, though 300 was given.
    EXPECT_EQ(entries.State(3)[1], 255);
    for (int day = 0; day < 3; ++day) entries.CTimedEntryTable::DailyUpdate();
    EXPECT_EQ(entries.State(3)[0], 0);
    entries.CTimedEntryTable::DailyUpdate();
    // A count that has reached 0 stays there and does not wrap round to 255, which is the mark of
    // an idle entry.
    EXPECT_EQ(entries.State(3)[0], 0);
    EXPECT_EQ(entries.State(0)[0], 255);
    EXPECT_EQ(CTimedEntryTable::FindEntryByKey(284), 3);
    EXPECT_EQ(CTimedEntryTable::FindEntryByKey(383), 5);
    // A key that belongs to no entry gives 7.
    EXPECT_EQ(CTimedEntryTable::FindEntryByKey(999), 7);
    entries.SetState(1, 1, 1, 999);
    // The count is capped at 254 and not 255, since 255 would make the entry look idle.
    EXPECT_EQ(entries.State(1)[0], 254);
}

TEST_F(Travellers, ClearingAnEntryResetsOnlyThatEntryAndIgnoresIndicesOutOfRange) {
    CTimedEntryTable& entries = GetTimedEntryTable();
    entries.CTimedEntryTable::Reset();
    // Entry i gets 10 + i in byte 1, so a change to the wrong entry can be seen.
    for (int i = 0; i < TIMED_ENTRY_COUNT; ++i) entries.SetState(i, 10 + i, 1, 5);
    for (int outside : {-1, TIMED_ENTRY_COUNT, 1000}) entries.Clear(outside);
    for (int i = 0; i < TIMED_ENTRY_COUNT; ++i) {
        EXPECT_EQ(entries.State(i)[0], 5) << i;
        EXPECT_EQ(entries.State(i)[1], 10 + i) << i;
    }
    entries.Clear(2);
    const uint8_t* cleared = entries.State(2);
    EXPECT_EQ(cleared[0], 255);
    EXPECT_EQ(cleared[1], 255);
    EXPECT_EQ(cleared[2], 0);
    // The neighbour keeps its 10 + 3.
    EXPECT_EQ(entries.State(3)[1], 13);
    entries.CTimedEntryTable::Reset();
}

TEST_F(Travellers, TheWaveGoesOutOnlyOnDay24InTheFirstQuarterWithTheWorldMapOpen) {
    struct Case {
        int day, quarter;
        uint32_t destination;
        bool wave;
    };
    // The first case meets all three conditions; each of the others breaks just one of them, so a
    // missing check shows by its case.
    const Case cases[] = {{24, 0, DEST_WORLD_MAP, true},
                          {23, 0, DEST_WORLD_MAP, false},
                          {24, 1, DEST_WORLD_MAP, false},
                          {24, 0, 39, false}};
    for (const Case& c : cases) {
        // Empties the slots, or travellers of the case before would be counted again.
        g_World.CTravellerTable::InitFromScenario(nullptr);
        SetDate(c.day, c.quarter);
        g_Shell.SetDestinationCode(c.destination);
        g_World.CTravellerTable::DailyUpdate();
        EXPECT_EQ(ActiveTravellers() > 0, c.wave) << c.day << " " << c.quarter << " " << c.destination;
    }
}

TEST_F(Travellers, AJourneyGoesThereAndBackAndTheHomeOfTheCurrentPlaceStays) {
    CTraveller& slot = GetTravellerTable().GetTraveller(5);
    const int home = GetPerson(1).GetHomePlaceId();
    ASSERT_TRUE(bIsValidPlaceId(home));
    // The protagonist stands in the person's home place (its place view).
    g_Navigator.sceneKind = SCENE_PLACE_VIEW;
    g_Shell.SetCurrentPlace(home);
    EXPECT_EQ(CTraveller::bCanTravel(1), 0);
    g_Shell.SetCurrentPlace(PLACE_NONE);
    g_Navigator.Reset();
    ASSERT_EQ(slot.StartJourney(1, 190, 1, JOURNEY_ARGUMENT), 1);
    EXPECT_EQ(GetPerson(1).IsAbsent(), 1);
    EXPECT_EQ(GetTravellerTable().FindTravellerOfPerson(1), 5);
    // Someone already on the road cannot be sent out a second time.
    EXPECT_EQ(CTraveller::bCanTravel(1), 0);
    bool arrived = false;
    // The limit on ticks ends the test with a failure, not an endless loop, if the journey never
    // closes.
    for (int tick = 0; tick < 20000 && slot.IsActive(); ++tick) {
        slot.Tick(1);
        // Arrival is noted on the way, because the slot is active until he is home again and his
        // last position tells nothing of the destination.
        arrived = arrived || slot.GetPosition() == GetPlaceMapPoint(190);
    }
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(slot.IsActive());
    EXPECT_EQ(GetPerson(1).IsAbsent(), 0);
}

TEST_F(Travellers, NoMessengerWhileArmyZeroIsInTheFieldAndATravellingOneIsCalledOff) {
    // The messenger rides to the protagonist's position on the map, so it is put on a known place
    // first.
    g_Navigator.SetMapPosition(GetPlaceMapPoint(3));
    CTraveller& slot = GetTravellerTable().GetTraveller(7);
    GetArmyByIndex(0).Record().state.word |= ARMY_ACTIVE;
    EXPECT_EQ(slot.StartJourney(BAND_MESSENGER, PLACE_NONE, 0, 2), 0);
    // Clears the slot after the refused start, so that the next one begins from an empty slot.
    slot.EndJourney();
    GetArmyByIndex(0).Record().state.word &= static_cast<uint16_t>(~ARMY_ACTIVE);
    int started = 0;
    // A start may fail by the random draw of its starting point, so up to 20 are tried.
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {
        started = slot.StartJourney(BAND_MESSENGER, PLACE_NONE, 0, 2);
        if (!started) slot.EndJourney();
    }
    ASSERT_EQ(started, 1);
    EXPECT_EQ(slot.GetDestination(), GetPlaceMapPoint(3));
    GetArmyByIndex(0).Record().state.word |= ARMY_ACTIVE;
    // The daily update itself ends the journey once army 0 is in the field; nobody calls
    // EndJourney here.
    g_World.CTravellerTable::DailyUpdate();
    EXPECT_FALSE(slot.IsActive());
    GetArmyByIndex(0).Record().state.word &= static_cast<uint16_t>(~ARMY_ACTIVE);
}

TEST_F(Travellers, TheWaveSendsTheMessengerOfABandInTheSecondMoodUntilItHasSentAHundred) {
    g_Navigator.SetMapPosition(GetPlaceMapPoint(3));
    CMountainBandTable& bands = GetMountainBandTable();
    // All bands are put in mode 0 first, so that a messenger found later can only come from the
    // band chosen below.
    for (int i = 0; i < BAND_COUNT; ++i) bands.GetBand(i).SetStateMode(0);
    int band = -1;
    for (int i = 0; i < BAND_COUNT && band < 0; ++i)
        if (bands.GetBand(i).IsActive()) band = i;
    ASSERT_GE(band, 0);
    bands.GetBand(band).SetStateMode(2);
    const int counter = bands.GetBand(band).GetAssassinCounter();
    struct Case {
        int counter;
        bool sent;
    };
    // The two sides of the limit: with 99 sent another one goes, with 100 none does.
    for (const Case c : {Case{99, true}, Case{100, false}}) {
        bands.GetBand(band).SetAssassinCounter(c.counter);
        bool sent = false;
        // The start point is drawn at random and may fall on water: a few waves.
        for (int wave = 0; wave < 20 && !sent; ++wave) {
            g_World.CTravellerTable::InitFromScenario(nullptr);
            GetTravellerTable().SendOutTravellers();
            const int slot = GetTravellerTable().FindTravellerOfPerson(BAND_MESSENGER);
            // No messenger in this wave means another try. For the counter of 100 all 20 waves
            // must end here.
            if (slot < 0) continue;
            sent = true;
            EXPECT_GE(slot, 2);
            // The journey's argument carries the index of the band that sent the messenger.
            EXPECT_EQ(GetTravellerTable().GetTraveller(slot).Record().argument, band);
            EXPECT_EQ(GetTravellerTable().GetTraveller(slot).GetDestination(), GetPlaceMapPoint(3));
        }
        EXPECT_EQ(sent, c.sent) << c.counter;
    }
    bands.GetBand(band).SetAssassinCounter(counter);
    bands.GetBand(band).SetStateMode(0);
}

TEST_F(Travellers, ATownspersonCloseToTheProtagonistTravelsToo) {
    g_Navigator.SetMapPosition(GetPlaceMapPoint(3));
    g_Shell.SetProtagonistId(0);
    // A townsperson who keeps no ordered work, close to the protagonist.
    int friendPerson = PERSON_NONE;
    for (int id = 1004; id < 1058 && friendPerson == PERSON_NONE; ++id)
        if (CTimedEntryTable::FindEntryByKey(id) == 7 && CTraveller::bCanTravel(id)) friendPerson = id;
    // The search above takes only persons whose key gives 7, the answer for a key without an
    // entry, and who are free to travel.
    ASSERT_NE(friendPerson, PERSON_NONE);
    GetPersonOrTownspersonById(friendPerson).SetIntimacy(90);
    // The intimacy is read back, since the setter might keep less than the 90 it was given.
    ASSERT_GE(GetPersonOrTownspersonById(friendPerson).GetIntimacy(), 80);
    bool sent = false;
    // A wave does not take every person who could go, so one success among 20 seeds is enough;
    // fixed seeds keep the outcome the same on each run.
    for (uint32_t seed = 1; seed <= 20 && !sent; ++seed) {
        SetRandomSeed(seed);
        g_World.CTravellerTable::InitFromScenario(nullptr);
        GetTravellerTable().SendOutTravellers();
        sent = GetTravellerTable().FindTravellerOfPerson(friendPerson) >= 0;
    }
    EXPECT_TRUE(sent) << friendPerson;
    g_Shell.SetProtagonistId(PERSON_NONE);
}

TEST_F(Travellers, TheTradeShuttleStartsFromEachOfTheOtherTownsAlike) {
    constexpr int kShuttle = 1059, kHere = 215;
    ASSERT_TRUE(CTraveller::bCanTravel(kShuttle));
    g_Shell.SetCurrentPlace(kHere);
    ASSERT_EQ(g_Shell.GetCurrentPlace(), kHere);
    std::map<int, int> starts;
    constexpr int kWaves = 900;
    for (uint32_t seed = 1; seed <= kWaves; ++seed) {
        // Neighbouring seeds are spread apart by a factor, so that the 900 waves do not begin from
        // nearly equal numbers.
        SetRandomSeed(seed * 7919);
        g_World.CTravellerTable::InitFromScenario(nullptr);
        GetTravellerTable().SendOutTravellers();
        // The wave moves the shuttle's home to the town it starts from, so the home read
        // afterwards is the start.
        ++starts[GetPersonOrTownspersonById(kShuttle).GetHomePlaceId()];
    }
    g_Shell.SetCurrentPlace(PLACE_NONE);
    EXPECT_EQ(starts.count(kHere), 0u);
    // Three towns share 900 waves, 300 each; the tolerance of 0.2 lets a town have between 240 and
    // 360.
    for (int town : {235, 193, 182}) EXPECT_NEAR(starts[town] * 3.0 / kWaves, 1.0, 0.2) << town;
}

TEST_F(Travellers, VisitorRecordsAreHandlesOverTheirSavedBytes) {
    CTravellerTable& table = GetTravellerTable();
    EXPECT_EQ(table.FindFreeVisitorRecord(), 0);
    CVisitorRecord& v = table.GetVisitorRecord(2);
    EXPECT_EQ(v.GetObjectKind(), 22);
    EXPECT_EQ(v.nGetIndex(), 2);
    // An index beyond the records gives record 0.
    EXPECT_EQ(&table.GetVisitorRecord(9), &table.GetVisitorRecord(0));
    EXPECT_EQ(table.GetVisitorIndex(nullptr), -1);
    // The absence is set by hand, so that Clear below can be seen to take it back.
    GetPerson(45).SetAbsent(1);
    v.Set(45, 12);
    EXPECT_EQ(table.HasVisitor(45), 1);
    EXPECT_EQ(&table.GetVisitorRecordOf(45), &v);
    EXPECT_EQ(table.FindVisitorIndex(45), 2);
    EXPECT_EQ(v.GetSceneCode(), 12);
    // Its 16 bytes go out and come back as they are.
    CSaveMemoryStream out;
    out.OpenForWrite();
    ASSERT_EQ(v.bSave(&out), 1);
    ASSERT_EQ(out.Bytes().size(), 16u);
    EXPECT_EQ(out.Bytes()[3], 205);
    v.Clear();
    EXPECT_EQ(GetPerson(45).IsAbsent(), 0);
    EXPECT_EQ(table.HasVisitor(45), 0);
    // An empty record has scene code 47, not 0.
    EXPECT_EQ(v.GetSceneCode(), 47);
    CSaveMemoryStream in;
    // The bytes were taken before Clear, so loading them must bring back person 45 without a call
    // to Set.
    in.OpenForRead(out.Bytes());
    ASSERT_EQ(v.bLoad(&in), 1);
    EXPECT_EQ(table.FindVisitorIndex(45), 2);
}

}  // namespace
