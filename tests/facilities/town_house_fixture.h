// The houses of one keeper in the towns: the protagonist stands in a town
// whose facility is kept by the person a test names, and the scene's talk
// goes to a recorder.
#pragma once

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "tests/facilities/facility_fixture.h"
#include "tests/persons/talk_recorder.h"
#include "tests/world/sample_world.h"
#include "world/ids.h"
#include "world/item_records.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <memory>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace facilitytest {

class TownHouseTest : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        Hero().SetFaction(FACTION_NONE);
        Hero().ClearJob();
        GetProtagonistTable().SetCounter(17, 5);  // no rival remark unless a test wants it
        SetRandomSeed(1234);
    }
    // The scene of the facility of the town, kept by `keeper` (1101 none).
    template <class Scene>
    std::unique_ptr<Scene> Visit(int town, int facility, int keeper) {
        StandIn(town);
        static_cast<CTown&>(GetPlaceById(town)).SetFacilityOwner(facility, keeper);
        auto scene = std::make_unique<Scene>(GetPlaceById(town));
        CUpdateScope batch;
        scene->Show();
        return scene;
    }
    static std::vector<int> ShownRows(const uint32_t* shown, int n) {
        std::vector<int> rows;
        for (int i = 0; i < n; ++i)
            if (shown[i]) rows.push_back(i);
        return rows;
    }
    // The keeper's menu, cancelled at once, shows the rows the scene's flags
    // offer and leaves the others out rather than greying them; at least one
    // row must be left out for the check to mean anything.
    template <class Scene>
    void ExpectMenuLeavesOutRows(Scene& scene, void (Scene::*fill)(uint32_t*), uint32_t question) {
        constexpr int n = Scene::kRows;
        uint32_t shown[n] = {};
        (scene.*fill)(shown);
        ASSERT_LT(ShownRows(shown, n).size(), static_cast<size_t>(n));
        talk.lines.clear();
        talk.answers = {-1};
        scene.RunMenu();
        ASSERT_EQ(talk.Ids(), std::vector<std::string>{"M" + std::to_string(question)});
        EXPECT_EQ(talk.menuShown, std::vector<uint32_t>(shown, shown + n));
        EXPECT_EQ(talk.menuEnabled, std::vector<uint32_t>(n, 1u));
    }
    // The protagonist holds no title and owns no item that raises an ability
    // but one custom item that raises this one by the bonus (none for 0).
    static void GiveAbilityItem(int ability, int bonus) {
        const int me = GetProtagonistId();
        worldtest::StripAbilityBonuses(me);
        if (bonus != 0) {
            ASSERT_NE(worldtest::OwnAbilityItem(me, ability, bonus), nullptr);
        }
    }
    CTalkRecorder talk;
};

// Rewrites the type words of constant item rows for one test and puts them
// back when it goes, whatever the test's end.
class ScopedItemTypeWords {
public:
    ScopedItemTypeWords() = default;
    ScopedItemTypeWords(const ScopedItemTypeWords&) = delete;
    ScopedItemTypeWords& operator=(const ScopedItemTypeWords&) = delete;
    ~ScopedItemTypeWords() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Row(it->first).typeWord = it->second;
    }
    void Set(int id, uint16_t word) {
        saved_.emplace_back(id, Row(id).typeWord);
        Row(id).typeWord = word;
    }
    bool empty() const { return saved_.empty(); }

private:
    static ItemStaticRecord& Row(int id) { return const_cast<ItemStaticRecord&>(GetItemStaticRecord(id)); }
    std::vector<std::pair<int, uint16_t>> saved_;
};

}  // namespace facilitytest
