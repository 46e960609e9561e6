#include "engine/big5.h"
#include "engine/surface.h"
#include "info/item_window.h"
#include "shell/game_shell.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/card_window.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_notices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern TacticRecord g_tactics[];

namespace {

class CardWindowTest : public SampleScreenTest {
protected:
    void TearDown() override {
        g_Shell.SetScreenEffects(0);
        SetCardScenarioList(nullptr, 0);
        SetPersonScenarioTextSource(nullptr);
        SampleScreenTest::TearDown();
    }
    // How many pixels of the rect on the surface have the colour.
    static int Count(const CSurface& s, const CRect& r, uint16_t colour) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += s.GetPixel16(CPoint{x, y}) == colour;
        return n;
    }
};

// Keeps every opacity the card is given, with the virtual time of each.
class RecordedCard : public CPortraitWindow {
public:
    void SetOpacity(uint8_t value) override {
        steps.push_back({value, plat::headless::Now()});
        CPortraitWindow::SetOpacity(value);
    }
    std::vector<std::pair<int, uint64_t>> steps;
};

TEST_F(CardWindowTest, ACentredCardFadesInSixteenStepsWithTheScreenEffects) {
    struct Case {
        int effects;
        std::vector<int> opacities;  // after the hidden start at 0
    } cases[] = {{1, {0, 15, 31, 47, 63, 79, 95, 111, 127, 143, 159, 175, 191, 207, 223, 239, 255}}, {0, {255}}};
    for (const Case& c : cases) {
        g_Shell.SetScreenEffects(static_cast<uint32_t>(c.effects));
        const uint64_t start = plat::headless::Now();
        RecordedCard card;
        card.ShowPortraitCentred(CATALOGUE_NONE);
        ASSERT_EQ(card.steps.size(), c.opacities.size() + 1) << c.effects;
        EXPECT_EQ(card.steps[0].first, 0);  // created hidden
        for (size_t i = 0; i < c.opacities.size(); ++i) {
            EXPECT_EQ(card.steps[i + 1].first, c.opacities[i]) << i;
            // Each step shows for 20 ms before the next.
            if (i > 1) {
                EXPECT_GE(card.steps[i + 1].second - card.steps[i].second, 20u) << i;
                EXPECT_LE(card.steps[i + 1].second - card.steps[i].second, 22u) << i;
            }
        }
        const uint64_t elapsed = plat::headless::Now() - start;
        if (c.effects) EXPECT_GE(elapsed, 320u);
        else EXPECT_EQ(elapsed, 0u);
        EXPECT_EQ(card.x, 340);
        EXPECT_EQ(card.y, 204);
        EXPECT_EQ(card.w, 120);
        EXPECT_EQ(card.h, 192);
        EXPECT_EQ(card.zOrder, kCentredCardZ);
        EXPECT_TRUE(card.bIsVisible());
        // The blank card is on the screen: its seal in the middle.
        const CSurface* picture = card.OwnedSurface();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(Shown(340 + 60, 204 + 64), picture->GetPixel16(CPoint{60, 64}));
        EXPECT_EQ(Shown(340 + 36, 204 + 61), picture->GetPixel16(CPoint{36, 61}));
        if (c.effects) Capture("card_window_blank");
    }
    // An entry of the catalogue shows its own card with its name.
    CPortraitWindow card;
    card.ShowPortraitCentred(3);
    CSurface expected;
    DrawCatalogueCard(3, &expected, 1, 0);
    EXPECT_EQ(Shown(340 + 60, 204 + 165), expected.GetPixel16(CPoint{60, 165}));
}

uint16_t g_cardCentreWhileTold = 0;
int g_toldText = -1;
void SeeTheCardWhenTold(int kind, int, int message, int) {
    if (kind != NOTICE_TEXT) return;
    g_toldText = message;
    g_cardCentreWhileTold = plat::headless::Frame()[static_cast<size_t>(204 + 165) * 800 + 340 + 60];
}

TEST_F(CardWindowTest, AnAcquiredEntryShowsItsCardAboveTheTextUntilAClick) {
    struct Case {
        int entry, message;
    } cases[] = {{3, 1}, {1117, 4055}};
    SetWorldNoticeObserver(SeeTheCardWhenTold);
    for (const Case& c : cases) {
        CSurface expected;
        DrawCatalogueCard(c.entry, &expected, 1, 0);
        const uint16_t cardPixel = expected.GetPixel16(CPoint{60, 165});
        g_toldText = -1;
        g_cardCentreWhileTold = 0;
        Script(At(300) + "key 13\n");
        ShowCatalogueAcquiredWindow(c.entry);
        EXPECT_EQ(g_toldText, c.message) << c.entry;
        // While the text was told, the entry's own card stood in the middle.
        EXPECT_EQ(g_cardCentreWhileTold, cardPixel) << c.entry;
        // The text stands at 488, below the card.
        EXPECT_EQ(g_MessageWindow.y, 488) << c.entry;
        // The key closed the card.
        g_MessageWindow.End();
        EXPECT_NE(Shown(340 + 60, 204 + 165), cardPixel) << c.entry;
    }
    SetWorldNoticeObserver(nullptr);
}

// The frame's pixels over the panel's 384 x 320 that show the panel as drawn
// on its own.
int g_itemPanelPixelsShown = 0;
CSurface* g_itemPanelDrawn = nullptr;
int g_itemNoticeKind = NOTICE_TEXT;
void SeeTheItemCardWhenTold(int kind, int, int, int) {
    if (kind != g_itemNoticeKind || !g_itemPanelDrawn) return;
    int same = 0;
    for (int y = 0; y < 320; y += 2)
        for (int x = 0; x < 384; x += 2)
            same += plat::headless::Frame()[static_cast<size_t>(100 + y) * 800 + 208 + x] ==
                    g_itemPanelDrawn->GetPixel16(CPoint{x, y});
    g_itemPanelPixelsShown = same;
}

// A gained item's card stands above the talk window while it speaks of it
// (or until a click for a carried item), then goes; the item passes to him.
TEST_F(CardWindowTest, AGainedItemShowsItsCardWhileTheTalkSpeaksOfIt) {
    g_Shell.SetProtagonistId(1);
    const int item = 9;
    CItemPanel drawn;
    drawn.Create(CPoint{0, 0}, 1280, nullptr);
    drawn.SetItem(item, GetItemById(item).GetValue(), 0);
    g_itemPanelDrawn = drawn.OwnedSurface();
    SetWorldNoticeObserver(SeeTheItemCardWhenTold);
    constexpr int kHalf = 192 * 160;
    for (const bool carried : {false, true}) {
        SCOPED_TRACE(carried ? "carried" : "given");
        g_itemPanelPixelsShown = 0;
        g_itemNoticeKind = carried ? NOTICE_SOUND : NOTICE_TEXT;
        const int count = GetItemById(item).GetCount();
        Script(At(300) + "key 13\n");
        if (carried) ShowCarriedItemGained(item);
        else ShowItemGained(item);
        g_MessageWindow.End();
        // Nearly all of the card's pixels were on the screen (the talk window
        // below it leaves it whole).
        EXPECT_GT(g_itemPanelPixelsShown, kHalf * 9 / 10);
        sb->Present();
        int still = 0;
        for (int y = 0; y < 320; y += 2)
            for (int x = 0; x < 384; x += 2)
                still += Shown(208 + x, 100 + y) == drawn.OwnedSurface()->GetPixel16(CPoint{x, y});
        EXPECT_LT(still, kHalf / 2);
        // A stock item: given, his count grows; carried, it goes with him.
        ASSERT_FALSE(GetItemById(item).IsUnique());
        if (carried) EXPECT_EQ(GetProtagonistTable().State().items[0], item);
        else EXPECT_EQ(GetItemById(item).GetCount(), count + 1);
    }
    SetWorldNoticeObserver(nullptr);
    g_itemPanelDrawn = nullptr;
    drawn.Reset();
}

TEST_F(CardWindowTest, TheLifeLineTakesTheFirstLineWithinItsBuffer) {
    const std::string big5Line = [] {
        std::string s;
        for (int i = 0; i < 60; ++i) s += Big5("亂");  // 120 bytes on one line
        return s;
    }();
    const std::string oddStart = "a" + big5Line;
    struct Case {
        const char* text;
        size_t size;
        size_t length;
    } cases[] = {
        {"ab\ncd", 100, 2},
        {big5Line.c_str(), 100, 98},  // 49 characters; the 50th would be cut in half
        {oddStart.c_str(), 100, 99},  // "a" and 49 characters end on a boundary at 99
        {std::string(150, 'x').c_str(), 100, 99},
        {nullptr, 100, 0},
        {"\nrest", 100, 0},
    };
    const std::string longAscii(150, 'x');
    cases[3].text = longAscii.c_str();
    for (const Case& c : cases) {
        char out[100];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(CopyFirstDescriptionLine(c.text, out, c.size), c.length);
        EXPECT_EQ(out[c.length], '\0');
        if (c.text) {
            EXPECT_EQ(std::memcmp(out, c.text, c.length), 0);
        }
    }
}

// The detail sheets of three kinds of card, drawn on the screen.
TEST_F(CardWindowTest, TheDetailShowsTheFactsOfItsCategory) {
    const CardScenarioEntry scenarios[4] = {
        {1, 20, Big5C("群雄割據")}, {2, 25, Big5C("天下大亂")}, {3, 30, Big5C("終局")}, {4, 35, Big5C("外傳")}};
    SetCardScenarioList(scenarios, 4);
    SetPersonScenarioTextSource(
        [](int, int scenario) -> const char* { return scenario == 1 ? Big5C("江東之主") : nullptr; });
    // A person card with room for three scenario rows: the first in the body
    // colour, the other two grey, the fourth not drawn.
    CFacePicture person(1, 3);
    person.Create(CPoint{160, 94}, 1280, nullptr);
    person.SetFace(3, 0);
    const CSurface& s = *person.OwnedSurface();
    EXPECT_GT(Count(s, CRect(168, 100, 264, 24), 0x1084), 0);
    EXPECT_EQ(Count(s, CRect(168, 100, 264, 24), 0x5AD6), 0);
    EXPECT_GT(Count(s, CRect(168, 124, 264, 24), 0x5AD6), 0);
    EXPECT_GT(Count(s, CRect(168, 148, 264, 24), 0x5AD6), 0);
    CFacePicture blank(1, 3);
    blank.Create(CPoint{0, 0}, 1280, nullptr);
    int lastChangedRow = 0;
    for (int y = 100; y < 196; ++y)
        for (int x = 160; x < 432; ++x)
            if (s.GetPixel16(CPoint{x, y}) != blank.OwnedSurface()->GetPixel16(CPoint{x, y})) lastChangedRow = y;
    EXPECT_GE(lastChangedRow, 148 + 16);
    EXPECT_LT(lastChangedRow, 172 + 8);
    person.Reset();
    blank.Reset();

    // A tactic that all nine arms may use: one cell "沒有限制" instead of nine.
    const int tactic = 1010 - CATALOGUE_FIRST_TACTIC;
    const TacticRecord saved = g_tactics[tactic];
    for (uint16_t arms : {uint16_t{0x1FF}, uint16_t{0x0FF}}) {
        g_tactics[tactic].troopTypes = arms;
        CFacePicture card(0, 0);
        card.Create(CPoint{208, 104}, 1280, nullptr);
        card.SetFace(1010, 0);
        CFacePicture plain(0, 0);
        plain.Create(CPoint{0, 0}, 1280, nullptr);
        int changed = 0;  // beyond the first 80-pixel cell on the arms' first row
        for (int y = 154; y < 178; ++y)
            for (int x = 240; x < 344; ++x)
                changed +=
                    card.OwnedSurface()->GetPixel16(CPoint{x, y}) != plain.OwnedSurface()->GetPixel16(CPoint{x, y});
        if (arms == 0x1FF) EXPECT_EQ(changed, 0);
        else EXPECT_GT(changed, 0);
        card.Reset();
        plain.Reset();
    }
    g_tactics[tactic] = saved;

    struct Shot {
        int entry;
        int option;
        const char* name;
    } shots[] = {{3, 4, "card_detail_person"}, {870, 0, "card_detail_site"}, {1010, 0, "card_detail_tactic"}};
    for (const Shot& shot : shots) {
        const bool isPerson = GetCatalogueEntryCategory(shot.entry) == 0;
        CPortraitDialog dialog(isPerson, shot.option);
        dialog.Setup(kPortraitCloseLabel, isPerson ? CPoint{160, 94} : CPoint{208, 104}, 1280, 1);
        dialog.SetFace(shot.entry, 0);
        sb->Present();
        Capture(shot.name);
        // The card stands at (24, 76) of the sheet.
        CSurface expected;
        DrawCatalogueCard(shot.entry, &expected, 1, 0);
        EXPECT_EQ(Shown(dialog.x + 24 + 60, dialog.y + 76 + 40), expected.GetPixel16(CPoint{60, 40})) << shot.entry;
        dialog.Hide();
    }
}

TEST_F(CardWindowTest, TheDetailDialogClosesWithItsButtonOrARightClick) {
    struct Case {
        CPoint at;
        const char* button;
    } cases[] = {{{160 + 480 - 88 + 36, 94 + 412 - 56 + 20}, "l"}, {{400, 300}, "r"}};
    for (const Case& c : cases) {
        Script(Click(1000, c.at.x, c.at.y, c.button));
        const uint64_t start = plat::headless::Now();
        ShowFaceWindow(3, 0, 0);
        EXPECT_LT(plat::headless::Now() - start, 2000u);
        EXPECT_TRUE(plat::headless::ScriptDone());
    }
}

}  // namespace
