// Registry scenes: who a registration pulls in (related sets, completed
// groups and their rewards), the texts each scene shows, and the two scenes
// with portraits on the screen.
#include "persons/registry_scenes.h"

#include "shell/game_shell.h"
#include "shell/system_file.h"
#include "tests/ui/sample_screen_fixture.h"
#include "tests/world/sample_world.h"
#include "engine/surface.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/ids.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shown {
    int message;
    uint32_t person0, person1, person2;
};
std::vector<Shown> g_texts;

void Observe(int kind, int, int b, int) {
    if (kind != NOTICE_TEXT) return;
    g_texts.push_back({b, g_MessageText.GetPersonArg(0), g_MessageText.GetPersonArg(1), g_MessageText.GetPersonArg(2)});
}

class Registry : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        for (int p = 0; p < HISTORICAL_PERSON_COUNT; ++p) g_SystemFile.SetPersonSeen(p, 0);
        // Ten persons outside every set and group were seen before.
        for (int p = 300; p < 310; ++p) g_SystemFile.SetPersonSeen(p, 1);
        g_texts.clear();
        SetWorldNoticeObserver(Observe);
    }
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        SampleWorldTest::TearDown();
    }
    static void Seen(std::initializer_list<int> ids) {
        for (int id : ids) g_SystemFile.SetPersonSeen(id, 1);
    }
    static std::vector<int> Messages() {
        std::vector<int> out;
        for (const Shown& s : g_texts) out.push_back(s.message);
        return out;
    }
    static bool IsSeen(int id) { return g_SystemFile.bIsPersonSeen(id) != 0; }
};

TEST_F(Registry, APartnerIsRegisteredWithHisRelationsFollowed) {
    ShowPersonRegistration(6);
    EXPECT_EQ(Messages(), (std::vector<int>{10707, 16569}));
    EXPECT_EQ(g_texts[1].person0, 6u);
    EXPECT_EQ(g_texts[1].person1, 94u);
    EXPECT_TRUE(IsSeen(6) && IsSeen(94));
    // A triple: both companions, then their own sets (none further here).
    g_texts.clear();
    ShowPersonRegistration(64);
    EXPECT_EQ(Messages(), (std::vector<int>{10707, 16569, 16569}));
    EXPECT_EQ(g_texts[1].person1, 99u);
    EXPECT_EQ(g_texts[2].person1, 332u);
    EXPECT_TRUE(IsSeen(99) && IsSeen(332));
}

TEST_F(Registry, ACompletedGroupRegistersItsRewardWhichMayCompleteAnother) {
    // Group 3 (332, 652, 335, 62) gives 506, a member of group 1 (125, 116,
    // 506, 659, 721), which gives 518.
    Seen({652, 335, 62, 125, 116, 659, 721, 99, 641, 599});
    ShowPersonRegistration(332);
    EXPECT_EQ(Messages(), (std::vector<int>{10707, 16569, 10361, 1, 10348, 1}));
    EXPECT_EQ(g_texts[1].person1, 64u);
    EXPECT_EQ(g_texts[2].person2, 506u);
    EXPECT_EQ(g_texts[4].person2, 518u);
    EXPECT_TRUE(IsSeen(506) && IsSeen(518));
    // Group 9 (4, 49, 211) gives 16, one of the set of four, whose three
    // companions follow.
    g_texts.clear();
    Seen({49, 211});
    ShowPersonRegistration(4);
    EXPECT_EQ(Messages(), (std::vector<int>{10707, 10353, 1, 16569, 16569, 16569}));
    EXPECT_EQ(g_texts[3].person0, 16u);
    for (int id : {16, 25, 293, 754}) EXPECT_TRUE(IsSeen(id)) << id;
}

TEST_F(Registry, APersonAlreadySeenPlaysNoScene) {
    Seen({8});
    ShowPersonRegistration(8);
    ShowPersonRegistration(800);
    EXPECT_TRUE(g_texts.empty());
    EXPECT_FALSE(IsSeen(98));
    // Reached again through the cascade: 98 is no scene of its own.
    ShowPersonRegistration(98);
    EXPECT_EQ(Messages(), (std::vector<int>{10707}));
}

TEST_F(Registry, TheSixthPersonSeenGetsAWordMore) {
    for (int p = 300; p < 310; ++p) g_SystemFile.SetPersonSeen(p, p < 305);
    ShowPersonRegistration(320);
    EXPECT_EQ(Messages(), (std::vector<int>{10707, 10708}));
    EXPECT_EQ(g_texts[1].person0, 320u);
    g_texts.clear();
    ShowPersonRegistration(322);
    EXPECT_EQ(Messages(), (std::vector<int>{10707}));
}

// The scenes on the screen, captured half-way.
class RegistryScreens : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        if (HasFatalFailure()) return;
        for (int p = 0; p < HISTORICAL_PERSON_COUNT; ++p) g_SystemFile.SetPersonSeen(p, 0);
        for (int p = 300; p < 310; ++p) g_SystemFile.SetPersonSeen(p, 1);
    }
};

TEST_F(RegistryScreens, AGroupSceneAndTheTenPersonScene) {
    const int members[3] = {4, 49, 211};
    const CPoint layout[3] = {{164, 224}, {340, 224}, {516, 224}};
    for (const char* name : {"registry-group", "registry-group-reward", "registry-ten"}) ForgetCaptured(name);
    // The caption waits for a click: the portraits have risen by then.
    Script(At(3000) + "capture registry-group\n" + Click(3100, 400, 300) + At(4500) +
           "capture registry-group-reward\n" + Click(4600, 400, 300));
    PlayGroupRegistrationScene(members, layout, 3, 4, 16, 10353);
    Script(At(3000) + "capture registry-ten\n" + Click(3100, 400, 300));
    PlayTenPersonScene();
    EXPECT_TRUE(plat::headless::ScriptDone());
    // A card (120 x 192) risen 80 pixels above its place shows its face,
    // frame and name; the dark of the scene lies below it, where it rose
    // from. The captions sit on paper under the cards.
    const auto card = [](const CPoint& at) { return e2e::Area{at.x, at.y - 80, 120, 192}; };
    const e2e::Picture group = Captured("registry-group");
    for (const CPoint& at : layout) {
        EXPECT_GE(e2e::Colours(group, card(at)), 50) << at.x;
        EXPECT_EQ(e2e::Colours(group, e2e::Area{at.x, at.y + 120, 120, 80}), 1) << at.x;
    }
    EXPECT_GE(e2e::Count(group, e2e::Area{296, 468, 208, 64}, e2e::IsPaper), 1000);
    // The reward: his card alone in the middle, the members' faded away.
    const e2e::Picture reward = Captured("registry-group-reward");
    EXPECT_GE(e2e::Colours(reward, e2e::Area{340, 156, 120, 192}), 50);
    for (const CPoint& at : {layout[0], layout[2]}) EXPECT_EQ(e2e::Colours(reward, card(at)), 1) << at.x;
    EXPECT_GE(e2e::Count(reward, e2e::Area{272, 428, 256, 44}, e2e::IsPaper), 1000);
    // The ten in two rows of five; the first row's places below it dark.
    const e2e::Picture ten = Captured("registry-ten");
    for (int i = 0; i < 10; ++i) {
        const CPoint at{36 + 152 * (i % 5), 112 + 224 * (i / 5)};
        EXPECT_GE(e2e::Colours(ten, card(at)), 50) << i;
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e2e::Colours(ten, e2e::Area{36 + 152 * i, 228, 120, 24}), 1) << i;
    EXPECT_GE(e2e::Count(ten, e2e::Area{296, 468, 208, 40}, e2e::IsPaper), 600);
}

TEST_F(RegistryScreens, EveryPersonOfTheScenesHasHisPortraitAndFace) {
    // The ten of the event's scene, the registry partners and group 9 with
    // its reward.
    for (int id : {706, 705, 15, 142, 726, 767, 218, 40, 276, 364, 94, 98, 99, 332, 4, 49, 211, 16}) {
        const CPerson& p = GetAnyPersonById(id);
        for (int image : {p.GetFaceImageId(), GetSmallFaceImageId(p.GetFaceNumber())}) {
            CSurface s;
            EXPECT_TRUE(LoadArchiveImage(&s, static_cast<uint32_t>(image), 0)) << id << " face " << p.GetFaceNumber();
        }
    }
}

}  // namespace
