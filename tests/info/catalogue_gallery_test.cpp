/*
 * Tests the catalogue list and the gallery built on it, from the column model up to scripted
 * sessions of clicks. The first tests fill a CatalogueListState, let the model and the list window
 * read it, and check buttons, columns and sort order without a modal loop. The last ones queue a
 * script of timed clicks and then make the blocking call that plays it; ScriptDone afterwards
 * proves that no step was left over. Map position, destination code and marked cell are globals
 * shared with the dialog, so they are set before it is used and cleared on teardown.
 */
#include "info/catalogue_gallery.h"
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "tests/info/info_fixture.h"
#include "ui/card_window.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The list stands at (12, 102), its rows from (26, 162), 20 high; the card
// panel at (404, 104), 384 x 392, its buttons 72 x 40 from (700, 440) upwards.
constexpr int kRowX = 120;
// The 10 added is half a row, so a click lands in the middle: row 2 gives 162 + 40 + 10 = 212.
int RowY(int row) { return 162 + 20 * row + 10; }
constexpr int kButtonX = 736;
// Counts buttons from the lowest: 460 is the middle of the button at y 440, and each step up is
// 44, its height of 40 and a gap of 4, so 1 gives 416.
int ButtonY(int fromBottom) { return 460 - 44 * fromBottom; }

class CatalogueGallery : public InfoTest {
protected:
    // The shell and the navigator outlive a test, so what a test put there is cleared before the
    // base fixture tears down the rest.
    void TearDown() override {
        g_Shell.SetDestinationCode(0);
        g_Navigator.SetMapPosition(MAP_POINT_NONE);
        g_Navigator.ClearMarkedCell();
        InfoTest::TearDown();
    }
    // Entries of every category but persons, two titles and two sites.
    static std::vector<uint32_t> Mixed() {
        return {CATALOGUE_FIRST_TITLE + 2, CATALOGUE_FIRST_TITLE + 1,     CATALOGUE_FIRST_SITE,
                CATALOGUE_FIRST_SITE + 1,  CATALOGUE_FIRST_TECHNIQUE + 2, CATALOGUE_FIRST_TACTIC + 4,
                CATALOGUE_FIRST_SECRET_ART};
    }
    static std::vector<uint32_t> Range(int first, int count) {
        std::vector<uint32_t> ids;
        for (int i = 0; i < count; ++i) ids.push_back(static_cast<uint32_t>(first + i));
        return ids;
    }
    static std::string Title(CListModel& model, uint32_t column) { return model.GetColumn(column).title; }
};

TEST_F(CatalogueGallery, AListOfPersonsOnlyShowsTheAllButtonAlone) {
    // Ids 0 to 4 are persons, so the other categories are absent and their button slots must stay
    // null.
    std::vector<uint32_t> ids = Range(0, 5);
    CatalogueListState state;
    state.Init(ids.data(), static_cast<uint32_t>(ids.size()));
    CCatalogueListModel model(state);
    CCatalogueListWindow window(state, &model);
    window.Create(0, 1360);
    ASSERT_NE(window.filterButtons[0], nullptr);
    for (int f = 1; f < kCatalogueFilters; ++f) EXPECT_EQ(window.filterButtons[static_cast<size_t>(f)], nullptr) << f;
    EXPECT_EQ(state.filtered.size(), ids.size());
    EXPECT_EQ(model.GetColumnCount(), 2u);
    EXPECT_EQ(Title(model, 1), Big5("種類"));
    window.Destroy();

    // Every category present: a button each, from (10, 10) in the window.
    ids = Mixed();
    // The state is refilled in place, because the model was built over it and also serves the
    // second window.
    state.Init(ids.data(), static_cast<uint32_t>(ids.size()));
    CCatalogueListWindow all(state, &model);
    all.Create(0, 1360);
    int x = 10;
    for (int f = 0; f < kCatalogueFilters; ++f) {
        CTextButton* b = all.filterButtons[static_cast<size_t>(f)];
        ASSERT_NE(b, nullptr) << f;
        EXPECT_EQ(b->x, x) << f;
        EXPECT_EQ(b->y, 10);
        // The first button is 64 wide, the others 48, with gaps of 2: the left edges run 10, 76,
        // 126, 176 and so on.
        x += (f == 0 ? 64 : 48) + 2;
    }
    all.Destroy();
}

TEST_F(CatalogueGallery, TheTechniquesFilterShowsThreeColumnsAndSortsPowerCostStably) {
    std::vector<uint32_t> ids = Range(CATALOGUE_FIRST_TECHNIQUE, TECHNIQUE_COUNT);
    // Sorting by name first fixes the order that equal costs must keep later; without it the tie
    // check below would have nothing to hold on to.
    SortCatalogueEntries(ids.data(), static_cast<int>(ids.size()), 0, 1);
    // One entry of another category, which filter 3 has to drop and filter 1 has to find.
    ids.push_back(CATALOGUE_FIRST_TITLE);
    CatalogueListState state;
    state.Init(ids.data(), static_cast<uint32_t>(ids.size()));
    CCatalogueListModel model(state);
    CCatalogueListWindow window(state, &model);
    window.Create(0, 1360);
    window.SetFilter(3);
    ASSERT_EQ(state.filtered.size(), static_cast<size_t>(TECHNIQUE_COUNT));
    ASSERT_EQ(model.GetColumnCount(), 3u);
    EXPECT_EQ(Title(model, 1), Big5("消費內力"));
    EXPECT_EQ(Title(model, 2), Big5("武器限制"));
    // By power cost, the least first: equal costs keep the names' order.
    int32_t selection = 0;
    // The entry in row 0 is remembered, since the click sorts the rows anew and must move the
    // selection index along with it.
    const int chosen = state.EntryAt(0);
    ASSERT_EQ(model.OnColumnClick(1, 1, selection), 1);
    EXPECT_EQ(state.EntryAt(selection), chosen);
    int ties = 0;
    for (size_t i = 1; i < state.filtered.size(); ++i) {
        const uint32_t a = state.filtered[i - 1], b = state.filtered[i];
        // The cost is the four bits from bit 8 up. The shift binds tighter than &, so a word of
        // 0x0A00 gives 10.
        const int costA = GetTechniqueRecord(static_cast<int>(a) - CATALOGUE_FIRST_TECHNIQUE).word >> 8 & 15;
        const int costB = GetTechniqueRecord(static_cast<int>(b) - CATALOGUE_FIRST_TECHNIQUE).word >> 8 & 15;
        ASSERT_LE(costA, costB) << i;
        if (costA != costB) continue;
        ++ties;
        // The answer must be 0 for two neighbours of equal cost, which shows that they still stand
        // in the order of their names.
        EXPECT_EQ(CompareCatalogueNames(1, a, b), 0u) << a << " " << b;
    }
    // Without a single tie the stability check would have passed without testing anything.
    EXPECT_GT(ties, 0);
    char cost[8];
    std::snprintf(cost, sizeof cost, "%3d",
                  static_cast<int>(GetTechniqueRecord(state.EntryAt(0) - CATALOGUE_FIRST_TECHNIQUE).word >> 8 & 15));
    uint16_t colour = kNoCellColour;
    EXPECT_STREQ(model.GetCellText(0, 1, colour), cost);
    // The titles: two columns again.
    window.SetFilter(1);
    EXPECT_EQ(model.GetColumnCount(), 2u);
    EXPECT_EQ(state.filtered.size(), 1u);
    window.Destroy();
}

TEST_F(CatalogueGallery, TacticsAndSitesShowTheirOwnColumns) {
    std::vector<uint32_t> ids = {CATALOGUE_FIRST_TACTIC, CATALOGUE_FIRST_SITE};
    CatalogueListState state;
    state.Init(ids.data(), 2);
    CCatalogueListModel model(state);
    // There is no window here: the filter is set straight in the state, and ApplyFilter must
    // follow before the model is asked for rows.
    state.filter = 4;
    state.ApplyFilter();
    ASSERT_EQ(model.GetColumnCount(), 3u);
    EXPECT_EQ(Title(model, 1), Big5("野戰"));
    EXPECT_EQ(model.GetColumn(1).alignment, static_cast<uint32_t>(kAlignCentre));
    // Bit 0 decides the first mark, and either of bits 1 and 2 the second: a value of 4 gives ×
    // and then ○.
    const uint16_t uses = GetTacticRecord(0).requirements;
    uint16_t colour = kNoCellColour;
    EXPECT_EQ(std::string(model.GetCellText(0, 1, colour)), Big5(uses & 1 ? "○" : "×"));
    EXPECT_EQ(std::string(model.GetCellText(0, 2, colour)), Big5(uses & 6 ? "○" : "×"));
    state.filter = 2;
    state.ApplyFilter();
    EXPECT_EQ(std::string(model.GetCellText(0, 1, colour)),
              std::string(GetSiteKindLabel(GetScenicSiteRecord(0).flags & 7)));
    // Sort key 7 is refused with 0.
    EXPECT_EQ(SortCatalogueEntries(ids.data(), 2, 7, 1), 0);
}

TEST_F(CatalogueGallery, GoThereIsHiddenBesideOtherEntriesAndDisabledAtHisOwnCell) {
    const ScenicSiteRecord& site = GetScenicSiteRecord(0);
    // An active army would disable the button in the one case below that expects it enabled, so
    // the army must be at rest first.
    ASSERT_FALSE(GetArmyByIndex(0).IsActive());
    g_Shell.SetDestinationCode(DEST_WORLD_MAP);
    g_Navigator.SetMapPosition(MapPoint{site.x, site.y});
    CPortraitDialog dialog(0, 0);
    dialog.Setup(kPortraitGoThere | kPortraitDecide, CPoint{404, 104}, 1360, 0);
    ASSERT_NE(dialog.goThereButton, nullptr);
    // The lowest button stands at 392 - 56 = 336 inside the panel; 88 is two steps of 44, so this
    // one is the third from below, at 248.
    EXPECT_EQ(dialog.goThereButton->y, 392 - 56 - 88);
    struct Case {
        int entry;
        MapPoint here;
        uint32_t destination;
        int visible, enabled;
    };
    const MapPoint elsewhere{static_cast<uint16_t>(site.x + 1), site.y};
    const Case cases[] = {
        {CATALOGUE_FIRST_SITE, MapPoint{site.x, site.y}, DEST_WORLD_MAP, 1, 0},
        {CATALOGUE_FIRST_SITE, elsewhere, DEST_WORLD_MAP, 1, 1},
        {CATALOGUE_FIRST_SITE, elsewhere, 39, 1, 0},  // in a place, not on the map
        {CATALOGUE_FIRST_TITLE, elsewhere, DEST_WORLD_MAP, 0, 0},
        {CATALOGUE_FIRST_TECHNIQUE, elsewhere, DEST_WORLD_MAP, 0, 0},
    };
    for (const Case& c : cases) {
        g_Navigator.SetMapPosition(c.here);
        g_Shell.SetDestinationCode(c.destination);
        // SetFace comes after the two globals in each round, as the button is expected to reflect
        // them as they stand at that call.
        dialog.SetFace(c.entry, 0);
        EXPECT_EQ(dialog.goThereButton->bIsVisible(), c.visible) << c.entry << " " << c.destination;
        // The enabled state of a hidden button is not checked; the last 0 in those rows is only a
        // filler.
        if (c.visible) {
            EXPECT_EQ(dialog.goThereButton->bIsEnabled(), c.enabled) << c.entry << " " << c.destination;
        }
    }
    // With his army on the march he cannot walk there.
    g_Shell.SetDestinationCode(DEST_WORLD_MAP);
    // The flag is set straight in the army's record and taken out again below, because the record
    // outlasts the dialog.
    GetArmyByIndex(0).Record().state.word |= ARMY_ACTIVE;
    dialog.SetFace(CATALOGUE_FIRST_SITE, 0);
    EXPECT_EQ(dialog.goThereButton->bIsEnabled(), 0);
    GetArmyByIndex(0).Record().state.word &= static_cast<uint16_t>(~ARMY_ACTIVE);
    dialog.Hide();
}

TEST_F(CatalogueGallery, ARightClickChoosesNothingAndDecideAnswersTheSelectedEntryIfAny) {
    const std::vector<uint32_t> ids = Mixed();
    ShootBefore("catalogue-gallery");
    // The right click falls on row 2, yet it must close the gallery with no entry rather than
    // choose the one under the pointer.
    Script(At(300) + "capture catalogue-gallery\n" + Click(400, kRowX, RowY(2), "r"));
    EXPECT_EQ(nChooseCatalogueEntry(ids.data(), static_cast<int>(ids.size()), kPortraitDecide, 1360, 1),
              kCatalogueNone);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_GT(ChangedFromBefore("catalogue-gallery"), 5000);

    // The gallery is given the unsorted ids and sorts them itself, so the expected entry is looked
    // up in a copy sorted by key 0: row 2 must be its third element.
    std::vector<uint32_t> sorted = ids;
    SortCatalogueEntries(sorted.data(), static_cast<int>(sorted.size()), 0, 1);
    Script(Click(300, kRowX, RowY(2)) + At(600) + "capture catalogue-gallery-row\n" + Click(700, kButtonX, ButtonY(1)));
    EXPECT_EQ(nChooseCatalogueEntry(ids.data(), static_cast<int>(ids.size()), kPortraitDecide, 1360, 1),
              static_cast<int>(sorted[2]));
    EXPECT_TRUE(plat::headless::ScriptDone());

    // Without rows "決定" has nothing to answer and the gallery stays open.
    Script(Click(300, kRowX, RowY(0)) + Click(600, kButtonX, ButtonY(1)) + At(900) +
           "capture catalogue-gallery-empty\n" + Click(1000, kButtonX, ButtonY(0)));
    // A press that ended the gallery at 600 would leave the steps at 900 and 1000 unrun, so the
    // ScriptDone check after this call is what proves that it stayed open.
    EXPECT_EQ(nChooseCatalogueEntry(nullptr, 0, kPortraitDecide, 1360, 1), kCatalogueNone);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(CatalogueGallery, GoThereMarksTheSitesCellAndAnswersIt) {
    ASSERT_EQ(g_LandMap.LoadMainMap(), 1);
    const ScenicSiteRecord& site = GetScenicSiteRecord(1);
    g_Shell.SetDestinationCode(DEST_WORLD_MAP);
    // He stands one cell beside the site, as the button is disabled on the site's own cell.
    g_Navigator.SetMapPosition(MapPoint{static_cast<uint16_t>(site.x + 1), site.y});
    const uint32_t ids[] = {CATALOGUE_FIRST_SITE + 1};
    // The sites' filter (the second button), then "前往" above the close button.
    Script(Click(300, 22 + 64 + 2 + 24, 124) + At(600) + "capture catalogue-gallery-site\n" +
           Click(700, kButtonX, ButtonY(1)));
    // The script clicks no row, so the single site must already be selected when the button is
    // pressed.
    ShowCatalogueGallery(ids, 1, 1, 1360, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    ASSERT_TRUE(g_Navigator.bHasMarkedCell());
    // The inner parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(g_Navigator.markedCell, (MapPoint{site.x, site.y}));
}

}  // namespace
