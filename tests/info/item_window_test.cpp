#include "engine/big5.h"
#include "engine/surface.h"
#include "info/item_window.h"
#include "info/person_window.h"
#include "tests/info/info_fixture.h"
#include "world/item_table.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class ItemWindowTest : public InfoTest {
protected:
    // An item whose name has `bytes` bytes.
    static int ItemWithNameOf(size_t bytes) {
        for (int id = 0; id < 300; ++id)
            if (std::strlen(GetItemById(id).GetName()) == bytes) return id;
        return -1;
    }
};

TEST_F(ItemWindowTest, TheEquippedWeaponsMarkFollowsTheName) {
    const int sword = ItemWithNameOf(8);
    ASSERT_GE(sword, 0);
    GetProtagonistTable().SetEquippedWeapon(sword);
    CItemPanel panel;
    panel.Create(CPoint{0, 0}, 1280, nullptr);
    panel.SetItem(sword, 50, 0);
    CSurface mark;
    ASSERT_TRUE(LoadArchiveImage(&mark, kEquippedWeaponMark, 0));
    // The mark's centre pixel at (136 + 8, 15 + 8).
    const uint16_t centre = mark.palette[mark.Row8(8)[8]];
    EXPECT_EQ(panel.OwnedSurface()->GetPixel16(CPoint{144, 23}), centre);
    // A bad id leaves the panel as it was.
    const uint16_t before = panel.OwnedSurface()->GetPixel16(CPoint{144, 23});
    panel.SetItem(600, 0, 1);
    EXPECT_EQ(panel.item, sword);
    EXPECT_EQ(panel.OwnedSurface()->GetPixel16(CPoint{144, 23}), before);
    panel.Reset();
}

TEST_F(ItemWindowTest, AnUnappraisedItemShowsItsCategoryOnly) {
    const int item = 9;
    CItemPanel known, unknown;
    known.Create(CPoint{0, 0}, 1280, nullptr);
    unknown.Create(CPoint{400, 0}, 1280, nullptr);
    known.SetItem(item, 10, 0);
    unknown.SetItem(item, 10, 1);
    // The category plate alike; the count line only when appraised.
    int same = 0;
    for (int x = 120; x < 200; x += 3)
        same += known.OwnedSurface()->GetPixel16(CPoint{x, 84}) == unknown.OwnedSurface()->GetPixel16(CPoint{x, 84});
    EXPECT_EQ(same, 27);
    int differ = 0;
    for (int y = 170; y < 194; ++y)
        for (int x = 120; x < 280; ++x)
            differ +=
                known.OwnedSurface()->GetPixel16(CPoint{x, y}) != unknown.OwnedSurface()->GetPixel16(CPoint{x, y});
    EXPECT_GT(differ, 160 * 24 / 2);
    known.Reset();
    unknown.Reset();
}

// What stands in for the unknown price, worth and description is a value:
// it is written in the value colour (a dark grey), never in the labels'
// green. The small glyphs shade their colour into the plate, so the ink is
// told by its hue.
TEST_F(ItemWindowTest, AnUnappraisedItemsPlaceholdersAreValues) {
    CItemPanel panel;
    panel.Create(CPoint{0, 0}, 1280, nullptr);
    panel.SetItem(9, 10, 1);
    const CSurface& s = *panel.OwnedSurface();
    const auto green = [](uint16_t c) { return ((c >> 5) & 31) >= (c & 31) + 4; };
    const auto grey = [](uint16_t c) {
        const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
        return r + g + b <= 36 && std::abs(g - b) <= 2 && std::abs(r - g) <= 3;
    };
    const auto count = [&](const CRect& a, auto ink) {
        int n = 0;
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x) n += ink(s.GetPixel16(CPoint{x, y}));
        return n;
    };
    const struct {
        const char* what;
        CRect area;
    } rows[] = {
        {"price", CRect(160, 123, 112, 16)},
        {"worth", CRect(160, 147, 112, 16)},
        {"description", CRect(24, 195, 48, 16)},
    };
    for (const auto& r : rows) {
        EXPECT_GT(count(r.area, grey), 5) << r.what;
        EXPECT_EQ(count(r.area, green), 0) << r.what;
    }
    // The labels beside them keep theirs.
    EXPECT_GT(count(CRect(128, 123, 32, 16), green), 5);
    EXPECT_EQ(count(CRect(128, 123, 32, 16), grey), 0);
    panel.Reset();
}

// The ability bonus plate stands in the row above the price: the price row
// looks the same with and without it.
TEST_F(ItemWindowTest, TheBonusPlateLeavesThePriceRowWhole) {
    const int item = CONSTANT_ITEM_COUNT;
    CItem& made = GetItemById(item);
    made.SetKind(4);
    made.SetValue(1230);
    made.SetName("\xaf\xab\xbf\x4a");
    made.SetInPlay(1);
    CItemPanel plain, bonus;
    plain.Create(CPoint{0, 0}, 1280, nullptr);
    bonus.Create(CPoint{400, 0}, 1280, nullptr);
    made.SetAbilityBonus(0);
    plain.SetItem(item, 1230, 0);
    made.SetAbilityBonus(4);
    made.SetBonusAbility(1);
    bonus.SetItem(item, 1230, 0);
    const auto differing = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 128; x < 280; ++x)
                n += plain.OwnedSurface()->GetPixel16(CPoint{x, y}) != bonus.OwnedSurface()->GetPixel16(CPoint{x, y});
        return n;
    };
    // The bonus is drawn in its own row; the price row, its label and
    // amount, is whole (only its plate's rounded corner shows the bonus
    // plate behind).
    ASSERT_GT(differing(98, 118), 100);
    EXPECT_EQ(differing(122, 146), 0);

    made.ClearCustom();
    plain.Reset();
    bonus.Reset();
}

// The bare panel shown until a key: once it goes, the screen under it is
// drawn again (no picture of it stays behind).
TEST_F(ItemWindowTest, TheBarePanelLeavesNothingBehind) {
    sb->Present();
    std::vector<uint16_t> before(plat::headless::Frame().begin(), plat::headless::Frame().end());
    Script(At(200) + "key 13\n");
    ShowItemPanelUntilClick(0, 1280);
    sb->Present();
    int changed = 0;
    for (int y = 140; y < 140 + 320; y += 2)
        for (int x = 208; x < 208 + 384; x += 2) changed += Shown(x, y) != before[static_cast<size_t>(y) * 800 + x];
    EXPECT_EQ(changed, 0);
}

TEST_F(ItemWindowTest, TheItemWindowClosesWithItsButton) {
    Script(At(200) + "capture item_window\n" + Click(400, 208 + 296 + 36, 140 + 264 + 20));
    ShowItemWindow(0, 0, 1280);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // An id outside the items opens nothing.
    ShowItemWindow(600, 0, 1280);
}

}  // namespace
