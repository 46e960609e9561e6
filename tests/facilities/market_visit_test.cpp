// Whole visits of the market, the trading house and the foreign-goods house
// captured on the way (fixed seeds and fixed mini-game scores).
#include "tests/facilities/facility_fixture.h"

#include "facilities/foreign_goods.h"
#include "facilities/market.h"
#include "info/goods_list.h"
#include "info/item_list.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"

#include <climits>
#include <deque>
#include <string>

namespace {

using facilitytest::FacilityTest;

class MarketVisit : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        Hero().SetFaction(1);
        Hero().SetClassBits(3);
        Hero().SetHomePlace(0);
        Hero().ClearJob();
        Hero().SetSkillLevel(11, 2);
        GetProtagonistTable().ClearWork();
        SetProtagonistGold(50000);
        SetFixedMiniGameScore(50);
        SetRandomSeed(11);
    }
    static void Visit(int town, uint32_t facility) {
        StandIn(town);
        g_Navigator.GoToFacility(facility);
        g_Navigator.AdvanceKind();
        g_Navigator.RunScene(RUN_NORMAL);
    }
    static CTown& Town(int id) { return static_cast<CTown&>(GetPlaceById(id)); }
    // The fixture's tour, where kClose closes the dialog asking (and only it).
    static constexpr int32_t kClose = INT32_MIN;
    void Walk(const std::string& prefix, std::deque<int32_t> answers) {
        tourAnswers = std::move(answers);
        facilitytest::g_onTick = [this, prefix] {
            const std::string& last = g_MessageWindow.GetLastText();
            if (g_MessageWindow.bIsOpen() && (said.empty() || said.back() != last)) {
                said.push_back(last);
                Capture(prefix + "_talk_" + std::to_string(said.size()));
            }
            if (g_ModalDepth > 0) {
                Capture(prefix + "_ask_" + std::to_string(++toursAsked));
                if (tourAnswers.empty() || tourAnswers.front() == kClose) {
                    g_ModalClose = 1;
                    if (!tourAnswers.empty()) tourAnswers.pop_front();
                } else {
                    g_ModalResult = tourAnswers.front();
                    tourAnswers.pop_front();
                }
            } else {
                PressEnter();
            }
        };
    }
};

TEST_F(MarketVisit, TheMarketSurveysSellsByHaggleAndHandsOutAWork) {
    GetProtagonistTable().SetGoodsSeen(54, 1);
    Town(184).SetGoodsSupply(54, 100);
    // The survey with its card closed; the buy command: the first goods,
    // decided, three of them, haggled and accepted, then the list closed;
    // the work: the first offer taken.
    Walk("market", {0, kClose, 2, 0, kGoodsDecideCommand, 3, 0, 0, kClose, 1, 0, 1});
    Visit(184, 18);
    EXPECT_TRUE(Said(2037));
    EXPECT_TRUE(Said(2125));
    EXPECT_TRUE(Said(2148));
    EXPECT_TRUE(Said(2075));
    EXPECT_EQ(GetProtagonistTable().GetGoodsCount(54), 3);
    EXPECT_TRUE(Said(2045));
}

TEST_F(MarketVisit, AReportedWorkIsPaid) {
    JobOfferRecord offer{5, 0, 3, 4, 0, 500};
    GetProtagonistTable().SetWorkFromRecord(offer, 184);
    GetProtagonistTable().SetJobResult(4);
    // Yes to the report, then the menu is left.
    Walk("market_report", {1});
    Visit(184, 18);
    EXPECT_TRUE(Said(2018));
    EXPECT_TRUE(Said(2033));
    EXPECT_TRUE(Said(2034));
    EXPECT_EQ(GetProtagonistTable().GetWorkStatus(), 0);
}

TEST_F(MarketVisit, TheTradingHouseOf244GreetsAndSurveys) {
    Walk("trading_house", {0, kClose});
    Visit(244, 21);
    EXPECT_TRUE(Said(2211));
    EXPECT_TRUE(Said(2284));
}

TEST_F(MarketVisit, TheForeignGoodsHouseListsItsWaresAndAppraises) {
    GetProtagonistTable().State().items[0] = 56;  // an unappraised western mirror
    GetPersonOrTownspersonById(1010).SetIntimacy(50);
    // The wares' list closed; the own items' list closed; the appraisal:
    // yes, the first row decided.
    Walk("foreign_goods", {1, kClose, 3, kClose, 4, 1, 0, kItemDecideCommand, kClose});
    Visit(215, 15);
    EXPECT_TRUE(Said(9300));
    EXPECT_TRUE(Said(9302));
    EXPECT_TRUE(Said(9321));
}

}  // namespace
