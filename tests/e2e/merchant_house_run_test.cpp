// A new game's first town, its merchant house ("商鋪"): the goods list of
// "買進物品" twice the same day, then "賣出物品" with 精製大刀. The keeper
// says before the list that the list shows the going price and that his
// offer is his own; the list then shows the going price of each of the
// protagonist's valuables, and the keeper names his offer for the one chosen,
// which is lower. The buying prices stand the same through the day while
// nobody trades.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::Area;
using e2e::Count;
using e2e::Differing;
using e2e::Picture;

class MerchantHouseRun : public e2e::CapturedRun {
protected:
    MerchantHouseRun() : CapturedRun("merchant-house") {}
};

using e2e::EnterAt;

// A line of the talk window (0..2) holds text.
int MerchantHouseInkOnLine(const Picture& p, int line) {
    return Count(p, Area{420, 508 + 24 * line, 300, 14}, e2e::IsInk);
}

// The price column of the item list and its first row.
const Area kMerchantHousePrices{446, 130, 90, 296};
const Area kMerchantHouseFirstPrice{446, 132, 90, 16};

TEST_F(MerchantHouseRun, TheSellingListShowsTheGoingPriceAndTheKeeperNamesHisOffer) {
    int at = 0;
    std::string s = e2e::ToTheFirstTown(at);
    // "商鋪" and its keeper's greeting.
    s += Capture(at, "town") + e2e::ClickAt(at + 200, 322, 520);
    at += 1700;
    for (int i = 0; i < 3; ++i) s += EnterAt(at + 1200 * i);
    at += 4000;
    // "買進物品" twice, each list closed by "停止".
    for (int k = 0; k < 2; ++k) {
        s += e2e::ClickAt(at + 200, 400, 262) + EnterAt(at + 1700);
        at += 3000;
        s += Capture(at, "buy-list-" + std::to_string(k)) + e2e::ClickAt(at + 200, 588, 512);
        at += 2000;
    }
    // "賣出物品": the keeper's word on the prices, the list, 精製大刀 in the
    // item window, "決定", and his offer.
    s += e2e::ClickAt(at + 200, 400, 302);
    at += 1500;
    s += Capture(at, "sell-talk") + EnterAt(at + 200);
    at += 1500;
    s += Capture(at, "sell-list") + e2e::ClickAt(at + 200, 240, 141);
    at += 1500;
    s += Capture(at, "sell-item") + e2e::ClickAt(at + 200, 538, 378);
    at += 1500;
    s += Capture(at, "offer");
    s += std::to_string(at + 500) + " close\n" + std::to_string(at + 500) + " answer yes\n";
    EXPECT_EQ(RunCaptured(s), 1) << errors_;

    // The same buying prices the second time.
    const Picture buy0 = Shot("buy-list-0"), buy1 = Shot("buy-list-1");
    ASSERT_GT(Count(buy0, kMerchantHousePrices, e2e::IsInk), 300);
    EXPECT_EQ(Differing(buy0, buy1, kMerchantHousePrices), 0);
    // Three lines before the list: what he asks, that the list's prices are
    // the going ones, that his offer is another.
    const Picture talk = Shot("sell-talk");
    for (int line = 0; line < 3; ++line) EXPECT_GT(MerchantHouseInkOnLine(talk, line), 20) << line;
    // The list of the protagonist's valuables with their going prices, the
    // buying list's prices no longer.
    const Picture list = Shot("sell-list");
    EXPECT_GT(Count(list, kMerchantHousePrices, e2e::IsInk), 300);
    EXPECT_GT(Differing(list, buy0, kMerchantHouseFirstPrice), 20);
    // The chosen piece in the item window, then the keeper's offer for one:
    // two lines, the sum and the question of how many.
    EXPECT_GT(Differing(Shot("sell-item"), list, Area{230, 210, 100, 100}), 1000);
    const Picture offer = Shot("offer");
    EXPECT_GT(MerchantHouseInkOnLine(offer, 0), 20);
    EXPECT_GT(MerchantHouseInkOnLine(offer, 1), 20);
    EXPECT_EQ(MerchantHouseInkOnLine(offer, 2), 0);
    EXPECT_GT(Differing(offer, talk, Area{420, 505, 300, 70}), 200);
}

}  // namespace
