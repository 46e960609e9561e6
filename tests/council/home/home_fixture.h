// The home of the sample protagonist (person 0, the lord of force 0, at home
// in castle 0) on the headless screen: the facility fixture with a talk
// recorder, no spouse and no visitor pause.
#pragma once

#include "council/home/home_scene.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <memory>

namespace hometest {

constexpr int kCastleHome = 0;

// Up to `most` debuted members of force 0 become the lord's vassals at home
// in the place, none of them at a gathering yet; answers how many.
inline int GatherVassalsAt(int place, int most) {
    int n = 0;
    for (int id = 1; id < 700 && n < most; ++id) {
        CPerson& p = GetAnyPersonById(id);
        if (p.GetFactionId() != 0 || !p.bExists() || p.bIsDead() || !p.bHasDebuted()) continue;
        p.SetHomePlace(place);
        p.SetStanding(1, 0);
        p.SetAbsent(0);
        p.SetTeaParty(0);
        p.ClearCoreFlagBit5();
        ++n;
    }
    return n;
}

class HomeTest : public facilitytest::FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        GetOfficerById(facilitytest::kHero).SetSpouse(PERSON_NONE);
        Hero().SetIll(0);
        // No visitor while a test does not ask for one.
        SetProtagonistCounter(17, 30);
        StandIn(kCastleHome);
        // Modal loops close; a world event's talk gets its click.
        facilitytest::g_onTick = [] {
            g_ModalClose = 1;
            if (g_MessageWindow.bIsOpen()) PressEnter();
        };
    }
    std::unique_ptr<CHomeScene> Scene(int place = kCastleHome) {
        auto scene = std::make_unique<CHomeScene>(&GetPlaceById(place));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    CTalkRecorder talk;
};

}  // namespace hometest
