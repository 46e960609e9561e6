// Meeting travellers on the map: selling the protagonist's goods, the
// peddler who comes with or without an offer, and attacking him.
#include "worldmap/map_meetings.h"

#include "engine/surface.h"
#include "melee/fight.h"
#include "persons/gifts.h"
#include "ui/image_library.h"
#include "ui/place_pictures.h"
#include "tests/worldmap/map_scene_test_base.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/player.h"

#include "world/queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMapMeetingsMe = 0;
constexpr int kBuyer = 12;

class MapMeetings : public MapSceneCommandsTest {
protected:
    void SetUp() override {
        MapSceneCommandsTest::SetUp();
        if (HasFatalFailure()) return;
        for (int id = 0; id < ITEM_COUNT; ++id)
            if (GetItemById(id).GetOwner() == kMapMeetingsMe) GetItemById(id).ClearOwner();
        GetPerson(kMapMeetingsMe).SetFaction(FIRST_MERCHANT_HOUSE_FACTION);
        GetPerson(kBuyer).SetFaction(FACTION_NONE);
        GetPerson(kBuyer).SetPreference(0);
        GetPersonTable().JobRows()[kMapMeetingsMe].jobType = JOB_NONE;
    }
    // The first item of the kind below grade 5, given to the protagonist.
    static int GiveOfKind(int kind) {
        for (int id = 0; id < ITEM_COUNT; ++id) {
            CItem& it = GetItemById(id);
            if (it.GetKind() != kind || it.GetGrade() >= 5 || !it.IsInPlay()) continue;
            if (it.IsUnique()) it.ClearOwner();
            GiveItemToPerson(id, kMapMeetingsMe, 1);
            if (it.GetOwner() == kMapMeetingsMe || (!it.IsUnique() && it.GetCount() > 0)) return id;
        }
        return ITEM_NONE;
    }
    // A traveller slot with the person beside the protagonist.
    static void PutBeside(int slot, int person) {
        CTraveller& t = GetTravellerTable().GetTraveller(slot);
        t.Record().person = static_cast<uint16_t>(person);
        const MapPoint here = GetPlaceMapPoint(kTown);
        t.ResetAt(MapPoint{static_cast<uint16_t>(here.x + 1), here.y}, 0);
    }
};

TEST_F(MapMeetings, SellingTheItemOfJob115BooksThePriceAsItsResult) {
    const int item = GiveOfKind(0);
    ASSERT_NE(item, ITEM_NONE);
    CPerson& me = GetPerson(kMapMeetingsMe);
    GetPersonTable().JobRows()[kMapMeetingsMe].jobType = 115;
    me.SetJobStatus(1);
    me.SetJobTarget(item);
    me.SetJobResult(0);
    ASSERT_EQ(IsSellableItem(item), 1);
    ASSERT_EQ(CanSellTo(kBuyer), 1);
    ASSERT_EQ(ItemSuitsBuyer(kBuyer, item), 1);
    const int price = ItemPriceLimit(item);
    ASSERT_GT(price, 0);
    const int gold = GetProtagonistGold();
    questions_->answers = {item, price};
    EXPECT_EQ(scene_->SellToPerson(kBuyer), 0);
    EXPECT_EQ(me.GetJobResult(), price);
    EXPECT_EQ(me.GetJobStatus(), 2);
    EXPECT_NE(GetItemById(item).GetOwner(), kMapMeetingsMe);
    EXPECT_EQ(GetProtagonistGold(), std::min(gold + price, 1000000));
    EXPECT_NE(talk_->Find(4092), nullptr);
}

// The item of job 115 is sold for it while the job is under way (status 1
// or 2), not once it is done or failed (3).
TEST_F(MapMeetings, TheItemOfJob115IsSoldOnlyWhileTheJobIsUnderWay) {
    const int item = GiveOfKind(0);
    ASSERT_NE(item, ITEM_NONE);
    CPerson& me = GetPerson(kMapMeetingsMe);
    ASSERT_NE(me.GetClass(), 12);
    ASSERT_NE(me.GetClass(), 13);
    GetPersonTable().JobRows()[kMapMeetingsMe].jobType = 115;
    me.SetJobTarget(item);
    const struct { int status, sells; } cases[] = {{1, 1}, {2, 1}, {3, 0}, {0, 0}};
    for (const auto& c : cases) {
        me.SetJobStatus(c.status);
        ASSERT_EQ(me.GetJobStatus(), c.status);
        EXPECT_EQ(IsSellableItem(item), c.sells) << "status " << c.status;
        EXPECT_EQ(CanSellTo(kBuyer), c.sells) << "status " << c.status;
    }
    // A done job's item, sold as a master merchant's own, leaves the job alone.
    me.SetJobStatus(3);
    me.SetJobResult(0);
    me.SetClassBits(12);
    questions_->answers = {item, ItemPriceLimit(item)};
    EXPECT_EQ(scene_->SellToPerson(kBuyer), 0);
    EXPECT_NE(talk_->Find(4092), nullptr);
    EXPECT_EQ(me.GetJobStatus(), 3);
    EXPECT_EQ(me.GetJobResult(), 0);
}

TEST_F(MapMeetings, APriceAboveTheLimitOrADislikedItemIsRefused) {
    const int item = GiveOfKind(0);
    ASSERT_NE(item, ITEM_NONE);
    GetPerson(kMapMeetingsMe).SetClassBits(12);
    ASSERT_EQ(IsSellableItem(item), 1);
    questions_->answers = {item, ItemPriceLimit(item) + 1};
    EXPECT_EQ(scene_->SellToPerson(kBuyer), 0);
    EXPECT_NE(talk_->Find(4094), nullptr);
    uint32_t carried[ITEM_COUNT];
    const int n = QueryItems(carried, 0, 0, nullptr, kMapMeetingsMe);
    EXPECT_NE(std::find(carried, carried + n, static_cast<uint32_t>(item)), carried + n);
    GetPerson(kBuyer).SetPreference(2);
    EXPECT_EQ(ItemSuitsBuyer(kBuyer, item), 0);
    // The limits by grade and value.
    const struct { int value, grade, limit; } cases[] = {{1000, 4, 2000}, {1001, 4, 2001}, {1000, 5, 1200}};
    for (const auto& c : cases) EXPECT_EQ(PriceLimitOf(c.value, c.grade), c.limit) << c.value << "/" << c.grade;
    EXPECT_EQ(ItemPriceLimit(item), PriceLimitOf(GetItemById(item).GetValue(), GetItemById(item).GetGrade()));
}

// What he wears stays out of the list, but of a stock weapon he holds two of
// the spare can be sold.
TEST_F(MapMeetings, TheSpareOfAnEquippedStockWeaponIsOffered) {
    const int weapon = GiveOfKind(0);
    ASSERT_NE(weapon, ITEM_NONE);
    CItem& it = GetItemById(weapon);
    ASSERT_FALSE(it.IsUnique());
    Hero().SetEquippedWeapon(weapon);
    ASSERT_EQ(Hero().GetEquippedWeapon(), weapon);
    GetPerson(kMapMeetingsMe).SetClassBits(12);
    const struct {
        int count;
        bool offered;
    } cases[] = {{1, false}, {2, true}};
    for (const auto& c : cases) {
        it.SetCount(c.count);
        questions_->offered.clear();
        questions_->answers = {ITEM_NONE};
        scene_->SellToPerson(kBuyer);
        ASSERT_FALSE(questions_->offered.empty()) << c.count;  // the list was shown
        const bool offered =
            std::find(questions_->offered.begin(), questions_->offered.end(), weapon) != questions_->offered.end();
        EXPECT_EQ(offered, c.offered) << "count " << c.count;
    }
}

TEST_F(MapMeetings, SellingTheOnlyHorseEndsTheDoubleLandSpeed) {
    const int horse = GiveOfKind(7);
    ASSERT_NE(horse, ITEM_NONE);
    GetPerson(kMapMeetingsMe).SetClassBits(12);
    scene_->hasHorse = 1;
    questions_->answers = {horse, 1};
    EXPECT_EQ(scene_->SellToPerson(kBuyer), 0);
    EXPECT_EQ(scene_->hasHorse, 0u);
}

// An ordinary gift (no follow-up) marks him as given to today: "送禮" is
// greyed for the rest of the meeting.
TEST_F(MapMeetings, AfterAnOrdinaryGiftTheGiftRowIsGreyed) {
    CPerson& buyer = GetPerson(kBuyer);
    buyer.SetIntimacy(0);
    buyer.SetCoreFlagBit5(0);
    ASSERT_FALSE(buyer.TestFlagBit5());
    const int grade = GetGiftMinimumGrade(kBuyer);
    int gift = ITEM_NONE;
    for (int id = 0; id < 300 && gift == ITEM_NONE; ++id) {
        CItem& it = GetItemById(id);
        if (it.GetGrade() >= grade && it.GetGrade() < 5 && it.GetCategory() <= 6 && it.GetKind() != 25 && it.IsInPlay())
            gift = id;
    }
    ASSERT_NE(gift, ITEM_NONE);
    GiveItemToPerson(gift, kMapMeetingsMe, 1);
    // The menu's "送禮", yes to giving the item; the menu again, cancelled.
    talk_->answers = {2, 1, -1};
    // The list's first row, then "決定".
    Script(Click(300, 300, 49 + 82 + 10) + Click(800, 208 + 330, 140 + 240));
    scene_->MeetPersonOnMap(kBuyer);
    ASSERT_NE(talk_->Find(10454), nullptr);
    ASSERT_TRUE(buyer.TestFlagBit5());
    ASSERT_EQ(talk_->menuEnabled.size(), 5u);
    EXPECT_EQ(talk_->menuEnabled[2], 0u);
}

TEST_F(MapMeetings, APeddlerMetWithLessThanFourThousandGoldIsAnOrdinaryPerson) {
    SetProtagonistGold(3999);
    EXPECT_EQ(ChoosePeddlerItem(), ITEM_NONE);
    PutBeside(3, 1059);
    // The peddler keeps no record of his own to mark him as one who attacks.
    ASSERT_FALSE(GetPersonOrTownspersonById(1059).bHasAttackExperience());
    EXPECT_EQ(scene_->CheckAdjacentEncounters(), 0);
    EXPECT_TRUE(talk_->lines.empty());
    EXPECT_TRUE(GetTravellerTable().GetTraveller(3).IsActive());
    // With the gold he offers something.
    SetProtagonistGold(4000);
    EXPECT_NE(ChoosePeddlerItem(), ITEM_NONE);
}

// The peddler's two kinds of ware: a unique piece nobody owns, or a stock
// piece; never one for the other.
TEST_F(MapMeetings, ThePeddlerPicksAnUnownedUniqueOrAStockPiece) {
    for (int n = 0; n < 50; ++n) {
        const int unique = RandomUnownedUniqueItem(), stock = RandomStockItem();
        ASSERT_NE(unique, ITEM_NONE);
        ASSERT_NE(stock, ITEM_NONE);
        EXPECT_TRUE(GetItemById(unique).IsUnique()) << unique;
        EXPECT_EQ(GetItemById(unique).GetOwner(), PERSON_NONE) << unique;
        EXPECT_FALSE(GetItemById(stock).IsUnique()) << stock;
        EXPECT_LT(GetItemById(stock).GetCount(), 99) << stock;
    }
}

// The peddler's ware goes into the bag: a unique piece is his at once, a
// stock piece waits there until it is appraised. Either way one piece is
// bought, whatever the appraisal adds.
TEST_F(MapMeetings, ThePeddlersWareIsOnePieceAfterTheAppraisal) {
    int stock = ITEM_NONE, unique = ITEM_NONE;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        const CItem& it = GetItemById(id);
        if (it.GetKind() > 23 || !it.IsInPlay()) continue;
        if (!it.IsUnique() && it.GetCount() < 99 && stock == ITEM_NONE) stock = id;
        if (it.IsUnique() && it.GetOwner() == PERSON_NONE && unique == ITEM_NONE) unique = id;
    }
    ASSERT_NE(stock, ITEM_NONE);
    ASSERT_NE(unique, ITEM_NONE);
    ASSERT_FALSE(GetItemById(stock).IsUnique());
    ASSERT_TRUE(GetItemById(unique).IsUnique());
    auto held = [](int id) {
        const CItem& it = GetItemById(id);
        return it.IsUnique() ? (it.GetOwner() == kMapMeetingsMe ? 1 : 0) : it.GetCount();
    };
    const struct { int item, boughtNow; } cases[] = {{stock, 0}, {unique, 1}};
    for (const auto& c : cases) {
        SetProtagonistGold(100000);
        const int before = held(c.item), slots = Hero().nCountItems();
        talk_->lines.clear();
        talk_->answers = {1};
        std::string keys;
        for (int i = 1; i <= 20; ++i) keys += Click(400 * i, 400, 300, "r");
        Script(keys);
        EXPECT_EQ(PeddlerOffer(c.item), 1);
        ASSERT_NE(talk_->Find(4116), nullptr) << c.item;  // he bought it
        EXPECT_EQ(GetProtagonistGold(), 96000) << c.item;
        EXPECT_EQ(Hero().nCountItems(), slots + 1) << c.item;
        EXPECT_EQ(held(c.item), before + c.boughtNow) << c.item;
        GetItemById(c.item).PutInPlayForProtagonist();
        EXPECT_EQ(Hero().nCountItems(), slots) << c.item;
        EXPECT_EQ(held(c.item), before + 1) << c.item;
    }
}

TEST_F(MapMeetings, AttackingThePeddlerFightsHisBodyguard) {
    KeepClicking();
    talk_->answers = {1};
    EXPECT_EQ(scene_->AttackPerson(1059), 0);
    const TalkLine* guard = talk_->Find(4098);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->speaker, 1082);
    EXPECT_EQ(GetLastFightEncounter(), 10);
    // Drawing back keeps the menu.
    talk_->answers = {0};
    EXPECT_EQ(scene_->AttackPerson(1059), 1);
    EXPECT_NE(talk_->Find(4099), nullptr);
}

TEST_F(MapMeetings, TheBanditAttacksByHimselfAndEndsHisJourney) {
    KeepClicking();
    PutBeside(4, 1058);
    GetTravellerTable().GetTraveller(4).Record().argument = 1;
    EXPECT_EQ(scene_->CheckAdjacentEncounters(), 1);
    const TalkLine* line = talk_->Find(4137);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->affiliation0, static_cast<uint32_t>(MountainBandIndexToFactionId(1)));
    EXPECT_EQ(GetLastFightEncounter(), 12);
    EXPECT_FALSE(GetTravellerTable().GetTraveller(4).IsActive());
}

// Meeting a traveller lays the banner over a dimmed copy of the map: where
// the banner is clear the map stays seen, darker, while the talk runs.
TEST_F(MapMeetings, AMeetingShowsTheDimmedMapAroundTheBanner) {
    PutBeside(2, kBuyer);
    sb->AddDirtyRect(CRect(0, 0, 800, 600));
    sb->Present();
    CSurface banner;
    ASSERT_EQ(g_ImageLibrary.LoadImageCopy(&banner, FACILITY_BANNER_BASE), 1);
    ASSERT_EQ(banner.Format(), kFormat8);
    // The map where the banner is clear, and what it shows under the banner.
    std::vector<CPoint> clear;
    std::vector<uint16_t> before;
    for (int y = 0; y < 600; y += 25)
        for (int x = 0; x < 800; x += 25)
            if (banner.Row8(y)[x] == 0) {
                clear.push_back(CPoint{x, y});
                before.push_back(Shown(x, y));
            }
    ASSERT_FALSE(clear.empty());
    auto dimmed = [](uint16_t c) {
        return static_cast<uint16_t>((Red5(c) * 127 >> 8) << 10 | (Green5(c) * 127 >> 8) << 5 | (Blue5(c) * 127 >> 8));
    };
    struct ShootingTalk : CTalkRecorder {
        std::function<void()> atFirstLine;
        void Say(int speaker, MessageId id, int listener) override {
            if (atFirstLine) std::exchange(atFirstLine, nullptr)();
            CTalkRecorder::Say(speaker, id, listener);
        }
    } talk;
    talk.answers = {-1};
    size_t seen = 0;
    talk.atFirstLine = [&] {
        sb->Present();
        Capture("world_map_meeting_banner");
        for (size_t i = 0; i < clear.size(); ++i) seen += Shown(clear[i].x, clear[i].y) == dimmed(before[i]);
    };
    EXPECT_EQ(scene_->MeetTraveller(2), 1);
    ASSERT_NE(talk.Find(4058), nullptr);
    EXPECT_EQ(seen, clear.size());
    banner.Free();
}

}  // namespace
