/*
 * Tests the cache that supplies the map's place markers and emblems, and the tooltips that
 * describe a place. The fixture holds one CPictureCache whose mode changes its answers for towns;
 * the surfaces it hands out belong to the cache and are compared by address to show that they are
 * shared. The expected markers are worked out afresh from the world tables: who holds a place,
 * where the holder lives and how his faction stands towards the protagonist's. Tooltip tests
 * change those tables first and then read the text or the drawn pixels.
 */
#include "info/picture_cache.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "shell/game_shell.h"
#include "tests/info/info_fixture.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

class PictureCacheTest : public InfoTest {
protected:
    // The cache is emptied while the fixture is still set up. Left to the member's destructor, its
    // surfaces would be released after InfoTest::TearDown.
    void TearDown() override {
        cache_.Clear();
        InfoTest::TearDown();
    }
    CPictureCache cache_;
};

TEST_F(PictureCacheTest, WithoutAFactionEveryCastleAndFortIsNeutral) {
    // Without a protagonist there is no faction to compare owners with, so held and unheld castles
    // alike have to come out neutral.
    g_Shell.SetProtagonistId(PERSON_NONE);
    ASSERT_FALSE(bIsValidFactionId(GetProtagonistFactionId()));
    for (int place = 0; place < PLACE_COUNT; ++place)
        if (!bIsTownId(place)) {
            ASSERT_EQ(cache_.GetPlaceMarkerKind(place), MARKER_NEUTRAL) << place;
        }
    EXPECT_EQ(cache_.GetPlaceMarkerKind(FIRST_TOWN), MARKER_NEUTRAL);
    // The mode is taken into account at the next query, without a Clear: the same town changes
    // from neutral to no marker, and its marker picture becomes null.
    cache_.mode = kPictureCacheTradeMode;
    EXPECT_EQ(cache_.GetPlaceMarkerKind(FIRST_TOWN), MARKER_NONE);
    EXPECT_EQ(cache_.GetPlaceMarker(FIRST_TOWN), nullptr);
}

TEST_F(PictureCacheTest, MarkersFollowTheOwnersStandingTowardsTheProtagonist) {
    const int own = GetProtagonistFactionId();
    ASSERT_TRUE(bIsValidFactionId(own));
    std::map<int, int> seen;
    // The rules sit in branches that might not be entered with the loaded world. The counts are
    // checked after the loop, so a rule that met no place fails the test instead of passing
    // unnoticed.
    int unheld = 0, ownPlaces = 0, boundPlaces = 0;  // the places each rule below was checked on
    for (int place = 0; place < PLACE_COUNT; ++place) {
        if (bIsTownId(place)) continue;
        const CPlace& p = GetPlaceById(place);
        const int kind = cache_.GetPlaceMarkerKind(place);
        ++seen[kind];
        if (!p.IsHeld()) {
            ++unheld;
            EXPECT_EQ(kind, MARKER_NEUTRAL) << place;
        } else if (p.GetOwnerFactionId() == own) {
            ++ownPlaces;
            // For the protagonist's own faction, 0 means that he holds the place and lives there,
            // 2 that another holder lives there, and 1 that the holder lives elsewhere. His own
            // residence is asked first, because it takes precedence over the plain resident case.
            const int expected = p.bIsHeldByResidentProtagonist() ? 0 : p.IsHolderResident() ? 2 : 1;
            EXPECT_EQ(kind, expected) << place;
        } else if (GetFactionById(p.GetOwnerFactionId()).GetRelationStatus(own) != 0) {
            ++boundPlaces;
            EXPECT_EQ(kind, MARKER_BOUND) << place;
        }
    }
    EXPECT_GT(unheld, 0);
    EXPECT_GT(ownPlaces, 0);
    EXPECT_GT(boundPlaces, 0);
    // The protagonist lives in one of his own castles.
    EXPECT_GE(seen[MARKER_OWN_RESIDENT_PROTAGONIST], 1);

    // The six markers as buttons with the emblems of places that show them.
    std::vector<std::unique_ptr<CPlaceMarkerButton>> buttons;
    CUpdateScope update;
    for (int kind = 0; kind < 6; ++kind) {
        CSurface* marker = cache_.GetRelationMarker(kind);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->width, 96) << kind;
        EXPECT_EQ(marker->height, 24) << kind;
        auto b = std::make_unique<CPlaceMarkerButton>();
        b->Create(static_cast<uint32_t>(100 + kind), 10, nullptr, CRect{100 + 40 * kind, 100, 24, 24});
        // Kind 4 is paired with a town's emblem and the others with that of place 0. The button
        // gets pointers to surfaces of the cache, which must stay uncleared while the buttons are
        // in use.
        b->SetPictures(cache_.GetPlaceEmblem(kind == 4 ? FIRST_TOWN : 0), marker);
        b->Attach();
        b->DrawFace(0);
        buttons.push_back(std::move(b));
    }
    sb->Present();
    Shoot("place_markers");
    // Each face shows its marker's colour at the corner and the emblem in the middle.
    EXPECT_NE(buttons[0]->face->GetPixel16(CPoint{3, 3}), buttons[5]->face->GetPixel16(CPoint{3, 3}));
    EXPECT_NE(buttons[0]->face->GetPixel16(CPoint{12, 12}), buttons[0]->face->GetPixel16(CPoint{3, 3}));
    // The buttons are detached before the vector destroys them, so that no attached button is left
    // without its object.
    for (auto& b : buttons) b->Detach();
}

TEST_F(PictureCacheTest, OneEmblemSurfacePerForceUntilCleared) {
    std::map<int, std::vector<int>> placesOfForce;
    for (int place = 0; place < FIRST_TOWN; ++place) {
        const CPlace& p = GetPlaceById(place);
        if (p.IsHeld()) placesOfForce[p.GetOwnerFactionId()].push_back(place);
    }
    int checked = 0;
    for (const auto& [force, places] : placesOfForce) {
        // A force with a single place cannot show sharing, so it is skipped; at least two forces
        // with several places have to remain for the test to count.
        if (places.size() < 2) continue;
        CSurface* first = cache_.GetPlaceEmblem(places[0]);
        ASSERT_NE(first, nullptr);
        for (int place : places) EXPECT_EQ(cache_.GetPlaceEmblem(place), first) << place;
        ++checked;
    }
    EXPECT_GE(checked, 2);
    // After a clear the emblem is loaded again into the emptied slot.
    const int force = placesOfForce.begin()->first;
    // Clear empties the slots, so an emblem pointer obtained earlier must not be used afterwards.
    // The next request fills the slot again.
    cache_.Clear();
    EXPECT_EQ(cache_.forceEmblems[GetFactionById(force).GetEmblemIndex()], nullptr);
    EXPECT_NE(cache_.GetFactionEmblem(force), nullptr);
    // An emblem index past the table gives no emblem.
    CFaction& f = GetFactionById(force);
    const int index = f.GetEmblemIndex();
    // The emblem index belongs to the shared faction record, so it is changed just for the one
    // query and set back at once.
    f.SetEmblemIndex(230);
    EXPECT_EQ(cache_.GetFactionEmblem(force), nullptr);
    f.SetEmblemIndex(index);
    // Merchant houses have no emblem.
    EXPECT_EQ(cache_.GetFactionEmblem(FIRST_MERCHANT_HOUSE_FACTION), nullptr);
}

TEST_F(PictureCacheTest, TooltipsNameTheHolderTheHouseAndTheBattle) {
    // A castle whose holder lives there and one held from elsewhere.
    int home = -1, away = -1;
    for (int place = 0; place < FIRST_TOWN; ++place) {
        const CPlace& p = GetPlaceById(place);
        if (!p.IsHeld() || !bIsAnyPersonId(p.GetHolderId())) continue;
        // Each held castle falls under one of the two kinds, and the line below keeps the first of
        // its kind: a place is stored only while the variable is still negative.
        const bool resident = GetAnyPersonById(p.GetHolderId()).GetHomePlaceId() == place;
        (resident ? home : away) = (resident ? home : away) < 0 ? place : (resident ? home : away);
    }
    ASSERT_GE(home, 0);
    ASSERT_GE(away, 0);
    EXPECT_NE(PlaceTooltipText(home).find(Big5("居城")), std::string::npos);
    EXPECT_NE(PlaceTooltipText(away).find(Big5("直轄")), std::string::npos);

    // A battle at the castle: the name line leaves room for "(戰鬥中)".
    CPlace& castle = GetPlaceById(home);
    castle.SetBattleFlag(1);
    ASSERT_TRUE(castle.GetBattleFlag());
    // The battle mark is drawn separately, over blanks in the name line. In Big5 "(戰鬥中)" takes two
    // single-byte brackets and three double-byte characters, 2 + 6 = 8 bytes, hence eight spaces.
    EXPECT_EQ(PlaceTooltipText(home).find(castle.GetName() + std::string(8, ' ') + "\n"), 0u);
    CPlaceTooltip tip;
    CUpdateScope update;
    tip.ShowPlace(CRect{300, 200, 24, 24}, home, cache_);
    EXPECT_EQ(tip.emblemPicture, cache_.GetFactionEmblem(castle.GetOwnerFactionId()));
    ASSERT_NE(tip.OwnSurface(), nullptr);
    // Red strokes of 0x5C80 (red 23, green 4) on the paper of the first line.
    int battleColour = 0;
    for (int y = 0; y < tip.OwnSurface()->height; ++y)
        for (int x = 0; x < tip.OwnSurface()->width; ++x) {
            const uint16_t c = tip.OwnSurface()->GetPixel16(CPoint{x, y});
            // Counts a pixel as red when its red part exceeds the green by 8 or more. The text
            // colour passes with 23 against 4 + 8 = 12, while greyish pixels, whose parts are
            // nearly equal, do not.
            battleColour += ((c >> 10) & 31) >= ((c >> 5) & 31) + 8;
        }
    EXPECT_GT(battleColour, 10);
    Shoot("place_tooltip");
    tip.Destroy();
    castle.SetBattleFlag(0);
    // The protagonist's merchant house has its main branch in a town.
    const int house = 0;
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
    const int town = h.GetMainBranchPlace();
    ASSERT_TRUE(bIsTownId(town));
    // Merchant houses are numbered as factions from FIRST_MERCHANT_HOUSE_FACTION on, so joining
    // house 0 means taking that number plus 0. The main branch mark depends on the protagonist's
    // own house, so this comes before the tooltip is asked for.
    GetProtagonist().SetFaction(FIRST_MERCHANT_HOUSE_FACTION + house);
    ASSERT_EQ(GetProtagonistMerchantHouse(), house);
    EXPECT_NE(TownTooltipName(town).find(Big5("(本店)")), std::string::npos);
    cache_.mode = kPictureCacheTradeMode;
    EXPECT_EQ(cache_.GetPlaceEmblem(town), cache_.branchTownEmblem);
    EXPECT_NE(cache_.branchTownEmblem, nullptr);

    CPlaceTooltip townTip;
    townTip.ShowPlace(CRect{300, 200, 8, 8}, town, cache_);
    Shoot("place_tooltip_town");
    townTip.Destroy();
}

// The place tooltips stand above every other window of their layer.
TEST_F(PictureCacheTest, PlaceTooltipsStandAboveEverything) {
    // The holder tooltip needs a real person, so the search takes the first castle that is held by
    // a valid one.
    int castle = -1;
    for (int place = 0; place < FIRST_TOWN && castle < 0; ++place)
        if (GetPlaceById(place).IsHeld() && bIsAnyPersonId(GetPlaceById(place).GetHolderId())) castle = place;
    ASSERT_GE(castle, 0);
    const int holder = GetPlaceById(castle).GetHolderId();
    const CRect anchor{300, 200, 24, 24};
    struct Case {
        const char* what;
        std::function<void(CPlaceTooltip&)> show;
    };
    const Case cases[] = {
        {"castle", [&](CPlaceTooltip& t) { t.ShowPlace(anchor, castle, cache_); }},
        {"town", [&](CPlaceTooltip& t) { t.ShowPlace(anchor, FIRST_TOWN, cache_); }},
        {"holder", [&](CPlaceTooltip& t) { t.ShowPlacePerson(anchor, castle, holder); }},
    };
    for (const Case& c : cases) {
        CPlaceTooltip tip;
        c.show(tip);
        ASSERT_TRUE(tip.bIsVisible()) << c.what;
        // The three ways to show a tooltip are run through one check, so that a place and its
        // holder's tooltip share the same top z-order.
        EXPECT_EQ(tip.zOrder, CFrameBox::kTooltipTopZ) << c.what;
        tip.Destroy();
    }
}

}  // namespace
