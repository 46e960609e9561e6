// The foreign-goods house on the sample world: its keeper, its prices by
// intimacy, saltpetre, siege engines and what may be sold.
#include "tests/facilities/facility_fixture.h"

#include "engine/screen_buffer.h"
#include "facilities/foreign_goods.h"
#include "info/item_list.h"
#include "world/ids.h"
#include "world/item_table.h"

#include <deque>
#include <memory>

namespace {

using facilitytest::FacilityTest;
using facilitytest::kHero;

// Opens the house for a hero of faction 1 without a job, with 200000 gold and questions answered
// automatically. Tests that need particular answers replace the tick handler, and those that
// depend on wealth set the gold again.
class ForeignGoods : public FacilityTest {
protected:
    void SetUp() override {
        FacilityTest::SetUp();
        Hero().SetFaction(1);
        Hero().SetClassBits(3);
        Hero().ClearJob();
        SetProtagonistGold(200000);
        AnswerEverything();
    }
    std::unique_ptr<CForeignGoodsScene> Open(int town) {
        StandIn(town);
        auto scene = std::make_unique<CForeignGoodsScene>(GetPlaceById(town));
        {
            // The scope closes with this block, so the batched drawing of the scene ends before
            // the message window begins.
            CUpdateScope batch;
            scene->Show();
        }
        g_MessageWindow.Begin(1792);
        return scene;
    }
    static CProtagonist& Me() { return GetProtagonistTable(); }
};

TEST_F(ForeignGoods, PricesFollowTheKeepersIntimacy) {
    struct Case {
        // Each point of intimacy moves both prices by a thousandth of the base, in the visitor's
        // favour: at 50 a base of 1000 is bought at 1000 - 50 = 950 and sold at 200 + 50 = 250.
        int intimacy, buy, sell;
    } const cases[] = {{100, 900, 300}, {0, 1000, 200}, {50, 950, 250}};
    for (const Case& c : cases) {
        EXPECT_EQ(ForeignBuyPrice(1000, c.intimacy), c.buy) << c.intimacy;
        EXPECT_EQ(ForeignSellPrice(1000, c.intimacy), c.sell) << c.intimacy;
    }
    EXPECT_EQ(SiegeEngineUnitPrice(100), 950);
    EXPECT_EQ(SiegeEngineUnitPrice(0), 1200);
    // A reserve of 50 less half the second argument fits these three cases: 30 - (50 - 40) leaves
    // 20, while 41 halves to 20 and 30 - 30 leaves nothing.
    EXPECT_EQ(SiegeEnginesOnOffer(50, 0), 0);
    EXPECT_EQ(SiegeEnginesOnOffer(30, 80), 20);
    EXPECT_EQ(SiegeEnginesOnOffer(30, 41), 0);
    EXPECT_EQ(SaltpetreUnitPrice(2000, 0), 5000);
    EXPECT_EQ(SaltpetreUnitPrice(200, 100), 900);
}

TEST_F(ForeignGoods, TheKeeperIsTheFacilitysOwnerOrTheGenericOne) {
    auto scene = Open(215);
    EXPECT_EQ(scene->GetKeeper(), 1010);
    // Facility 15 loses its owner before the scene is built, so the scene has to fall back on the
    // generic keeper.
    static_cast<CTown&>(GetPlaceById(182)).SetFacilityOwner(15, PERSON_NONE);
    auto other = Open(182);
    EXPECT_EQ(other->GetKeeper(), CForeignGoodsScene::kGenericKeeper);
}

TEST_F(ForeignGoods, TheKeepersUniqueItemsShowFromTheirIntimacy) {
    auto scene = Open(215);
    // The test rests on these facts of the sample world; if the data changes, it stops here
    // instead of failing on the list.
    ASSERT_EQ(GetItemById(175).GetOwner(), 1010);
    ASSERT_EQ(GetItemById(175).GetGrade(), 5);
    static uint32_t ids[600], prices[600];
    // Lists the goods afresh on each call, so a change of intimacy shows without reopening the
    // house. Only the first n entries are valid; the rest of the buffers may hold an earlier
    // listing.
    auto listed = [&](int item) {
        const int n = scene->ListGoodsForSale(ids, prices);
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(ids[i]) == item) return true;
        return false;
    };
    GetPersonOrTownspersonById(1010).SetIntimacy(0);
    EXPECT_FALSE(listed(175));
    EXPECT_TRUE(listed(23));  // a stock western goods is always on sale
    GetPersonOrTownspersonById(1010).SetIntimacy(15);
    EXPECT_TRUE(listed(175));
}

TEST_F(ForeignGoods, SaltpetreIsSoldOnlyIn215And235) {
    EXPECT_EQ(SaltpetreSlot(215), 0);
    EXPECT_EQ(SaltpetreSlot(235), 1);
    EXPECT_EQ(SaltpetreSlot(182), -1);
    // Monthly value 0 is the stock of slot 0, town 215. Filling it shows that 182 refuses for want
    // of a slot, not because that stock is empty.
    Me().nAddMonthlyValue(0, 12);
    auto scene = Open(182);
    scene->BuySaltpetre();
    EXPECT_TRUE(Said(2217));
    EXPECT_EQ(Me().GetGoodsCount(69), 0);
    // Forgets the first refusal, so the second 2217 must come from the emptied town.
    said.clear();
    // In 215 with its stock used up, the same answer.
    Me().nSubMonthlyValue(0, 250);
    auto emptied = Open(215);
    emptied->BuySaltpetre();
    EXPECT_TRUE(Said(2217));
}

TEST_F(ForeignGoods, AnEquippedStockWeaponHeldOnceCannotBeSold) {
    const int weapon = 0;  // a plain stock sword
    // The equipped piece counts among those held: with one, selling would take the weapon in use,
    // while with three there are spares.
    GetItemById(weapon).SetCount(1);
    Me().State().weapon = weapon;
    ASSERT_TRUE(IsProtagonistEquippedWeapon(weapon));
    EXPECT_EQ(bIsSellableHere(weapon), 0);
    GetItemById(weapon).SetCount(3);
    EXPECT_EQ(bIsSellableHere(weapon), 1);
}

TEST_F(ForeignGoods, AHaggleOfSeventyTeachesEloquenceAndArithmeticAndSixtyNineNothing) {
    Hero().SetSkillLevel(11, 1);
    Hero().SetSkillLevel(13, 1);
    // Every question answered by its first row: haggle, then accept.
    facilitytest::g_onTick = [] {
        // An open question gets row 0; outside one, Enter moves the messages on. Without the
        // handler's second branch the talk would wait for a key.
        if (g_ModalDepth > 0) g_ModalResult = 0;
        else PressEnter();
    };
    auto scene = Open(215);
    for (const int score : {69, 70}) {
        // Experience is cleared for each score, so a gain at 70 is not mixed with the pass before.
        Me().State().skillExperience[11] = 0;
        Me().State().skillExperience[13] = 0;
        SetFixedMiniGameScore(score);
        uint32_t price = 1000;
        EXPECT_EQ(scene->bHaggle(price, 1), 1) << score;
        // The haggle writes the new price back through its argument: a score of 69 turns 1000 into
        // 862, and 70 into 860.
        EXPECT_EQ(price, static_cast<uint32_t>((500 - score) * 1000 / 500)) << score;
        const int gained = score >= 70 ? 1 : 0;
        EXPECT_EQ(Me().GetSkillExperience(11), gained) << score;
        EXPECT_EQ(Me().GetSkillExperience(13), gained) << score;
    }
}

TEST_F(ForeignGoods, AnAppraisalAtNinetyFiveIsFreeAndStillWinsTenIntimacy) {
    Me().State().items[0] = 56;  // an unappraised western mirror
    GetPersonOrTownspersonById(1010).SetIntimacy(95);
    SetProtagonistGold(0);
    // Yes to the fee, the first row of the list decided, then every window
    // closed.
    auto answers = std::make_shared<std::deque<int32_t>>(std::deque<int32_t>{1, 0, kItemDecideCommand});
    // The handler shares ownership of the queue, so the answers stay valid for as long as it is
    // installed. It spends one answer per tick while a modal is open, then closes whatever window
    // is left.
    facilitytest::g_onTick = [answers] {
        if (g_ModalDepth == 0) return PressEnter();
        if (answers->empty()) {
            g_ModalClose = 1;
            return;
        }
        g_ModalResult = answers->front();
        answers->pop_front();
    };
    auto scene = Open(215);
    scene->AppraiseWesternGoods();
    EXPECT_EQ(GetProtagonistGold(), 0);
    // Ten points on 95 would make 105; intimacy stops at 100.
    EXPECT_EQ(GetPersonOrTownspersonById(1010).GetIntimacy(), 100);
    EXPECT_NE(Me().State().items[0], 56);
}

TEST_F(ForeignGoods, SiegeEnginesAreRefusedWhileTheStockIsSmall) {
    GetPersonOrTownspersonById(1010).SetIntimacy(0);
    // The large subtraction comes first so that the 30 engines added do not sit on top of the
    // town's own stock.
    GetPlaceById(215).SubSiegeEngines(1000);
    GetPlaceById(215).AddSiegeEngines(30);
    auto scene = Open(215);
    scene->BuySiegeEngines();
    EXPECT_TRUE(Said(9324));
}

}  // namespace
