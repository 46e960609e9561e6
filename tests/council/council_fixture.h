// The council hall of castle 0, seat of force 0 and of its head, person 0:
// the protagonist is person 1, one of the head's vassals living there. The
// sample has seven members of classes 1..5 at the castle who have debuted;
// the fixture brings five more home (persons 3 and 6, class 5, and the
// castellans 50, 51 and 52 as class 4), so that twelve members attend;
// person 7 keeps the sample's intimacy of 85 and is the friend. The talk goes
// to a recorder and every modal loop (the grade window's click, the order
// dialog) is answered at its first tick.
#pragma once

#include "council/council_hall.h"
#include "engine/screen_buffer.h"
#include "shell/game_shell.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <memory>
#include <vector>

namespace counciltest {

constexpr int kCastle = 0;
constexpr int kLord = 0;
constexpr int kHero = 1;
// The members at the castle besides the protagonist, with the four brought home.
inline const std::vector<int> kMembers = {2, 3, 4, 5, 6, 7, 8, 9, 50, 51, 52};

class CouncilTest : public facilitytest::FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        g_Shell.SetProtagonistId(kHero);
        for (int id : {3, 6, 50, 51, 52}) P(id).SetHomePlace(kCastle);
        for (int id : {50, 51, 52}) P(id).SetClassBits(4);
        for (int id : kMembers) {
            P(id).ClearJob();
            P(id).SetAbsent(0);
        }
        Hero().ClearJob();
        GetProtagonistTable().SetRivalPerson(PERSON_NONE);
        StandIn(kCastle);
    }
    static CPerson& P(int id) { return GetAnyPersonById(id); }
    // The scene entered (built and shown), not yet run.
    std::unique_ptr<CCouncilHallScene> Entered() {
        auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(kCastle));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    // A scene with its attendees built but nothing shown.
    std::unique_ptr<CCouncilHallScene> Built() {
        auto scene = std::make_unique<CCouncilHallScene>(&GetPlaceById(kCastle));
        scene->Show();
        return scene;
    }
    static std::vector<int> Attendees(const CCouncilHallScene& s) {
        std::vector<int> out;
        for (int i = 0; i < s.GetAttendeeCount(); ++i) out.push_back(s.GetAttendee(i));
        return out;
    }
    CTalkRecorder talk;
};

}  // namespace counciltest
