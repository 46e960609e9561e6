// Reassigning holders: the questions of "決定", and "返回" putting every
// holder, class, home and route trader back as it was.
#include "info/holder_reassignment.h"

#include "engine/surface.h"
#include "info/info_panel.h"
#include "info/person_list.h"
#include "info/picture_cache.h"
#include "info/place_map.h"
#include "platform/headless/headless.h"
#include "shell/game_shell.h"
#include "tests/info/info_fixture.h"
#include "tests/world/sample_world.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/house_tables.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The person table's saved bytes.
std::vector<uint8_t> PersonBytes() {
    SavedBlockList blocks;
    GetPersonTable().AppendSavedBlocks(blocks);
    size_t n = 0;
    for (const SavedBlock& b : blocks) n += b.size;
    std::vector<uint8_t> out(n);
    GetPersonTable().CopyRowsTo(out.data());
    return out;
}

// Answers the flow: the map's picks from a queue ("返回" when it runs dry),
// yes to every question, and the first candidate offered other than the
// protagonist.
class CReassignRecorder : public CReassignTalk {
public:
    CReassignRecorder() { SetReassignTalk(this); }
    ~CReassignRecorder() override { SetReassignTalk(nullptr); }
    int32_t RunMap(CPlaceListDialog&) override {
        personsAtMap = PersonBytes();
        CTradeRoute& route = GetWorld().CTradeRouteTable::GetRoute(0);
        traderAtMap = route.GetTrader();
        holdersAtMap.clear();
        for (int p = 0; p < PLACE_COUNT; ++p) holdersAtMap.push_back(GetPlaceById(p).GetHolderId());
        if (picks.empty()) return kPlaceMapClose;
        const int r = picks.front();
        picks.pop_front();
        return r;
    }
    void Say(int, MessageId id) override { log.push_back("S" + std::to_string(id)); }
    int AskYesNo(int, MessageId id) override {
        log.push_back("Q" + std::to_string(id));
        return 1;
    }
    int ChoosePerson(uint32_t* ids, int count, CPersonListParams&) override {
        offered.assign(ids, ids + count);
        for (int i = 0; i < count; ++i)
            if (static_cast<int>(ids[i]) != GetProtagonistId()) return static_cast<int>(ids[i]);
        return 1101;
    }
    void OpenPanel(int, uint32_t) override {}
    void ClosePanel() override {}
    bool Has(const std::string& s) const {
        for (const std::string& l : log)
            if (l == s) return true;
        return false;
    }
    std::deque<int> picks;
    std::vector<std::string> log;
    std::vector<uint32_t> offered;
    // The persons and holders as the map last opened.
    std::vector<uint8_t> personsAtMap;
    std::vector<int> holdersAtMap;
    int traderAtMap = 1101;  // of trade route 0
};


class Reassignment : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        g_Shell.SetProtagonistId(0);  // the lord of faction 0, at castle 0
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(PERSON_NONE);
        SampleWorldTest::TearDown();
    }
};

TEST_F(Reassignment, DecidingAsksWhetherAnythingChanged) {
    {
        CReassignRecorder talk;
        talk.picks = {kPlaceMapDecide};
        ReassignPlaceHolders(1084);
        EXPECT_EQ(talk.log, (std::vector<std::string>{"S15099", "Q15102"}));
    }
    CReassignRecorder talk;
    talk.picks = {0, kPlaceMapDecide};
    ReassignPlaceHolders(1084);
    ASSERT_FALSE(talk.offered.empty());
    EXPECT_TRUE(talk.Has("Q15109"));
    EXPECT_TRUE(talk.Has("Q15100"));
    EXPECT_TRUE(talk.Has("S15101"));
    EXPECT_FALSE(talk.Has("Q15102"));
}

TEST_F(Reassignment, DiscardingAfterThreeChangesRestoresEverything) {
    const std::vector<uint8_t> persons = PersonBytes();
    std::vector<int> holders;
    for (int p = 0; p < PLACE_COUNT; ++p) holders.push_back(GetPlaceById(p).GetHolderId());
    CReassignRecorder talk;
    talk.picks = {0, 1, 2, kPlaceMapClose};
    ReassignPlaceHolders(1084);
    EXPECT_EQ(std::count(talk.log.begin(), talk.log.end(), "Q15109"), 3);
    EXPECT_TRUE(talk.Has("Q15103"));
    // The changes were made before the discard, and all are undone.
    EXPECT_FALSE(talk.personsAtMap == persons);
    EXPECT_FALSE(talk.holdersAtMap == holders);
    EXPECT_TRUE(PersonBytes() == persons);
    for (int p = 0; p < PLACE_COUNT; ++p)
        EXPECT_EQ(GetPlaceById(p).GetHolderId(), holders[static_cast<size_t>(p)]) << p;
}

TEST_F(Reassignment, DiscardingABranchChangeRestoresManagersAndRouteTraders) {
    // The master of house 0 (faction 70) at its main branch in town 180;
    // 633 manages the branch in 184 and runs route 0; 634 lives there too.
    g_Shell.SetProtagonistId(632);
    GetPerson(634).SetClass(12, 0, 0);
    GetPerson(634).SetHomePlace(184);
    CTradeRoute& route = GetWorld().CTradeRouteTable::GetRoute(0);
    route.SetTrader(633);
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    ASSERT_EQ(house.GetBranchManagerAt(184), 633);
    const std::vector<uint8_t> persons = PersonBytes();
    CReassignRecorder talk;
    talk.picks = {0, kPlaceMapClose};
    ReassignBranchManagers(1084);
    EXPECT_TRUE(talk.Has("S7438"));
    EXPECT_TRUE(talk.Has("Q7440"));
    EXPECT_TRUE(talk.Has("Q15111"));
    // At the second look at the map 634 managed the branch and the demoted
    // 633's route was the master's.
    EXPECT_EQ(talk.traderAtMap, 632);
    EXPECT_FALSE(talk.personsAtMap == persons);
    EXPECT_TRUE(talk.Has("Q15103"));
    EXPECT_TRUE(PersonBytes() == persons);
    EXPECT_EQ(house.GetBranchManagerAt(184), 633);
    EXPECT_EQ(route.GetTrader(), 633);
}

// The person list keeps its page and sort from one place to the next for
// the whole reassignment, in both flows.
TEST_F(Reassignment, ThePersonListKeepsItsPageAndSortBetweenPlaces) {
    class CPageTurner : public CReassignRecorder {
    public:
        int ChoosePerson(uint32_t*, int, CPersonListParams& params) override {
            seen.emplace_back(params.page, params.sortCode);
            params.page = 3;  // the player turns to page 3, sorts by column 5
            params.sortCode = 5;
            return 1101;  // and closes the list
        }
        std::vector<std::pair<int32_t, uint32_t>> seen;
    };
    struct Case {
        int protagonist;
        void (*flow)(int);
    };
    for (const Case& c : {Case{0, ReassignPlaceHolders}, Case{632, ReassignBranchManagers}}) {
        g_Shell.SetProtagonistId(c.protagonist);
        CPageTurner talk;
        talk.picks = {0, 0, kPlaceMapClose};
        c.flow(1084);
        const CPersonListParams fresh;
        ASSERT_EQ(talk.seen.size(), 2u) << c.protagonist;
        EXPECT_EQ(talk.seen[0], std::make_pair(fresh.page, fresh.sortCode)) << c.protagonist;
        EXPECT_EQ(talk.seen[1], std::make_pair(int32_t{3}, uint32_t{5})) << c.protagonist;
    }
}

TEST_F(Reassignment, CandidatesAreTheFactionsHighClassesAndTheHolderAway) {
    uint32_t ids[STATUS_PERSON_COUNT];
    const int home = GetPerson(0).GetHomePlaceId();
    const int place = 1, holder = GetPlaceById(place).GetHolderId();
    const int n = CollectHolderCandidates(ids, place, holder, home, 0);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        CPerson& p = GetPerson(static_cast<int>(ids[i]));
        EXPECT_EQ(p.GetFactionId(), 0);
        const int cls = p.GetBaseClass();
        EXPECT_TRUE((cls >= 6 && cls <= 8) || (cls == 5 && p.GetHomePlaceId() == home)) << ids[i];
    }
    // The holder living at the place is no candidate for it.
    EXPECT_EQ(std::count(ids, ids + n, static_cast<uint32_t>(holder)), 0);
}

}  // namespace

namespace {

// The map, its panel and the talk window as the player sees them.
using ReassignmentScreen = InfoMapTest;

// The presented pixel at (x, y).
uint16_t ShownPixel(int x, int y) { return plat::headless::Frame()[static_cast<size_t>(y) * 800 + x]; }

class CReassignShooter : public CReassignRecorder {
public:
    explicit CReassignShooter(std::function<void(const char*)> shoot) : m_shoot(std::move(shoot)) {}
    int32_t RunMap(CPlaceListDialog& dialog) override {
        if (m_maps++ == 0) {
            Show(15099, "reassign-map");
            LookAtMarkers(dialog);
        }
        return CReassignRecorder::RunMap(dialog);
    }
    int AskYesNo(int speaker, MessageId id) override {
        if (id == 15109) {
            Show(id, "reassign-panel");
            LookAtPanel();
        }
        return CReassignRecorder::AskYesNo(speaker, id);
    }
    void OpenPanel(int place, uint32_t z) override { CReassignTalk::OpenPanel(place, z); }
    void ClosePanel() override { CReassignTalk::ClosePanel(); }

    // Markers fully on the screen and above the talk box, and those of them
    // whose face shows where they stand.
    int markersOnScreen = 0, markersShown = 0;
    // Pixels of the panel's upper part sampled, and those showing its picture.
    int panelSampled = 0, panelShown = 0;

private:
    void Show(MessageId id, const char* name) {
        static const CPoint kAt{400, 440};
        g_MessageWindow.ShowText(g_MessageText.GetText(id), &kAt, 0);
        m_shoot(name);
    }
    // Share of the face's opaque pixels that the screen shows at (x, y).
    static bool FaceShownAt(const CSurface& face, int x, int y) {
        int opaque = 0, same = 0;
        for (int fy = 0; fy < face.height; ++fy)
            for (int fx = 0; fx < face.width; ++fx) {
                if (face.bIsKeyPixel(CPoint{fx, fy})) continue;
                ++opaque;
                same += ShownPixel(x + fx, y + fy) == face.GetPixel16(CPoint{fx, fy});
            }
        return opaque > 0 && same * 2 >= opaque;
    }
    void LookAtMarkers(CPlaceListDialog& dialog) {
        for (uint32_t i = 0; i < dialog.count; ++i) {
            const CPlaceMarkerButton* m = dialog.markers[i];
            if (!m || !m->face) continue;
            const int x = dialog.x + m->x, y = dialog.y + m->y;
            if (x < 0 || y < 0 || x + m->w > 800 || y + m->h > 400) continue;
            ++markersOnScreen;
            markersShown += FaceShownAt(*m->face, x, y);
        }
    }
    void LookAtPanel() {
        const CInfoPanel* panel = OpenedPanel();
        const CSurface* back = panel && panel->Back() ? panel->Back()->OwnedSurface() : nullptr;
        if (!back) return;
        const int left = panel->Back()->x, top = panel->Back()->y;
        for (int y = 0; y < back->height / 2; y += 2)
            for (int x = 0; x < back->width; x += 2) {
                ++panelSampled;
                panelShown += ShownPixel(left + x, top + y) == back->GetPixel16(CPoint{x, y});
            }
    }
    std::function<void(const char*)> m_shoot;
    int m_maps = 0;
};

// A picked place's panel opens at (32, 160) ten levels above the map: the
// castle's for a castle, the town's own information panel for a branch.
TEST_F(ReassignmentScreen, APickedPlaceOpensItsOwnPanelAboveTheMap) {
    class CPanelWatcher : public CReassignRecorder {
    public:
        void OpenPanel(int place, uint32_t z) override { CReassignTalk::OpenPanel(place, z); }
        void ClosePanel() override { CReassignTalk::ClosePanel(); }
        int32_t RunMap(CPlaceListDialog& dialog) override {
            mapZ = dialog.zOrder;
            return CReassignRecorder::RunMap(dialog);
        }
        int ChoosePerson(uint32_t* ids, int count, CPersonListParams& params) override {
            const CInfoPanel* panel = OpenedPanel();
            opened = panel != nullptr;
            town = dynamic_cast<const CTownInfoPanel*>(panel) != nullptr;
            castle = dynamic_cast<const CCastleInfoPanel*>(panel) != nullptr;
            if (panel && panel->Back()) {
                const CWindow& back = *panel->Back();
                rect = CRect(back.x, back.y, back.w, back.h);
                z = back.zOrder;
            }
            return CReassignRecorder::ChoosePerson(ids, count, params);
        }
        uint32_t mapZ = 0, z = 0;
        bool opened = false, town = false, castle = false;
        CRect rect;
    };
    struct Case {
        int protagonist;
        void (*flow)(int);
        bool town;
        CSize size;
    };
    for (const Case& c : {Case{0, ReassignPlaceHolders, false, CSize{384, 356}},
                          Case{632, ReassignBranchManagers, true, CSize{480, 408}}}) {
        g_Shell.SetProtagonistId(c.protagonist);
        GetAnyPersonById(c.protagonist).InitProtagonistFaces();
        CPanelWatcher talk;
        talk.picks = {0, kPlaceMapClose};
        c.flow(1084);
        g_MessageWindow.End();
        ASSERT_TRUE(talk.opened) << c.protagonist;
        EXPECT_EQ(talk.town, c.town) << c.protagonist;
        EXPECT_EQ(talk.castle, !c.town) << c.protagonist;
        EXPECT_EQ(talk.rect, CRect(32, 160, c.size.w, c.size.h)) << c.protagonist;
        EXPECT_EQ(talk.z, talk.mapZ + 10) << c.protagonist;
        EXPECT_EQ(talk.OpenedPanel(), nullptr) << c.protagonist;
    }
}

// The listed places' markers show on the map, and the picked place's panel
// at (32, 160) over it.
TEST_F(ReassignmentScreen, TheMapShowsThePlacesAndAPickedPlacesPanel) {
    std::vector<std::string> shots;
    CReassignShooter talk([&](const char* name) { shots.push_back(Shoot(name)); });
    talk.picks = {0, kPlaceMapClose};
    // He stands at his home castle, among his places.
    g_Shell.SetCurrentPlace(GetPerson(0).GetHomePlaceId());
    ReassignPlaceHolders(1084);
    g_MessageWindow.End();
    EXPECT_EQ(shots.size(), 2u);
    ASSERT_GT(talk.markersOnScreen, 0);
    EXPECT_EQ(talk.markersShown, talk.markersOnScreen);
    ASSERT_GT(talk.panelSampled, 0);
    EXPECT_GE(talk.panelShown * 2, talk.panelSampled);
}

}  // namespace
