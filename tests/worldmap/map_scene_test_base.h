// The world map scene shown at a town of the sample, with the talk and the
// map's questions recorded: what the map commands, meetings and encounters
// tests start from.
#pragma once

#include "melee/fight_party.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/persons/talk_recorder.h"
#include "tests/worldmap/map_questions_recorder.h"
#include "tests/worldmap/map_scene_fixture.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/world_map_scene.h"

#include <memory>
#include <string>

class MapSceneCommandsTest : public MapSceneTest {
protected:
    static constexpr int kTown = 180;
    void SetUp() override {
        MapSceneTest::SetUp();
        if (HasFatalFailure()) return;
        g_Navigator.SetMapPosition(GetPlaceMapPoint(kTown));
        g_Shell.SetCurrentPlace(kTown);
        g_Shell.SetDestinationCode(DEST_WORLD_MAP_CODE);
        Header().moveTick = 0;
        Header().quarter = 0;
        GetPerson(0).SetIll(0);
        SetFixedPartyFightResult(0);
        // Nobody travels but whom a test puts on the map.
        for (int i = 0; i < TRAVELLER_COUNT; ++i) GetTravellerTable().GetTraveller(i).Record().person = PERSON_NONE;
        scene_ = std::make_unique<CWorldMapScene>();
        scene_->Show();
        talk_ = std::make_unique<CTalkRecorder>();
        questions_ = std::make_unique<CMapQuestionsRecorder>();
    }
    void TearDown() override {
        questions_.reset();
        talk_.reset();
        scene_.reset();
        SetFixedPartyFightResult(-1);
        for (int i = 0; i < TRAVELLER_COUNT; ++i) GetTravellerTable().GetTraveller(i).Record().person = PERSON_NONE;
        MapSceneTest::TearDown();
    }
    // Clicks the notices that wait for one (items gained and the like) away.
    void KeepClicking() {
        std::string keys;
        for (int k = 1; k <= 200; ++k) keys += At(300 * k) + "key 13\n";
        Script(keys);
    }
    static WorldHeaderRecord& Header() { return GetWorld().CWorldHeader::Record(); }
    static CProtagonist& Hero() { return GetProtagonistTable(); }
    // Puts the protagonist (and the walker) on the cell.
    void StandAt(MapPoint p) {
        g_Navigator.SetMapPosition(p);
        scene_->walker->ResetAt(p, 0);
    }
    // The first cell whose terrain is `terrain` with no place within two cells
    // and `keep` true; MAP_POINT_NONE when none.
    template <class Keep>
    static MapPoint FindGatheringCell(int terrain, Keep keep) {
        for (int y = 3; y < g_LandMap.GetHeight() - 3; ++y)
            for (int x = 3; x < g_LandMap.GetWidth() - 3; ++x) {
                if (g_LandMap.GetTerrainAt(x, y) != terrain) continue;
                bool near = false;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) near = near || g_LandMap.GetTerrainAt(x + dx, y + dy) == 4;
                const MapPoint p{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
                if (!near && keep(p)) return p;
            }
        return MAP_POINT_NONE;
    }

    std::unique_ptr<CWorldMapScene> scene_;
    std::unique_ptr<CTalkRecorder> talk_;
    std::unique_ptr<CMapQuestionsRecorder> questions_;
};
