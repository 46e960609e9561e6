/*
 * Checks how catalogue ids map to categories, records and names, and what the cards and portraits
 * drawn from them show. The ids form one run of six blocks starting at 0, 800, 863, 933, 1003 and
 * 1064, and 1118 is the first id past the end. The table tests need just the sample world. The
 * drawing tests add a UI manager and the image library, and mostly compare two drawn surfaces
 * instead of stored pictures.
 */
#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sample_world.h"
#include "tests/engine/ui_fixture.h"
#include "tests/ui/composed_face.h"
#include "ui/image_library.h"
#include "world/catalogue.h"
#include "world/person_portrait.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using worldtest::SampleWorldTest;

// The records hold Big5 text while the literals here are UTF-8, so names are converted before they
// are compared.
std::string U(const char* big5) { return plat::Big5ToUtf8(big5); }

// The counts fix the size of each block, and their sum is the whole catalogue: 800 + 63 + 70 + 70
// + 61 + 54 = 1118.
TEST_F(SampleWorldTest, CatalogueDescriptorsSplitTheEntriesByCategory) {
    int counts[6] = {}, listed = 0;
    for (int id = 0; id < CATALOGUE_COUNT; ++id) {
        int category = GetCatalogueEntryCategory(id);
        ASSERT_GE(category, 0);
        ASSERT_LE(category, 5);
        ++counts[category];
        listed += bIsCatalogueEntryListed(id);
        EXPECT_EQ(GetCatalogueEntryFlag13(id), 0);
    }
    const int expected[6] = {800, 63, 70, 70, 61, 54};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(counts[c], expected[c]) << c;
    // The 38 entries missing from 1118 are the scenic sites 32 to 69, which the next test finds
    // unlisted.
    EXPECT_EQ(listed, 1080);
    // Persons, titles and sites have sub-kinds to check; -1 skips the check. The ids sit at the
    // edges of the blocks, where a wrong boundary would show first.
    struct Case {
        int id, frameLow, frameHigh, subKind;
    } cases[] = {{0, 0, 2, 7},   {799, 0, 2, 7},  {800, 3, 5, 21},  {862, 3, 5, 21},
                 {863, 8, 8, 0}, {933, 6, 6, -1}, {1003, 7, 7, -1}, {1117, 9, 9, -1}};
    for (const Case& c : cases) {
        // The difference is unsigned, so an image id below the base wraps to a huge number and
        // fails the upper bound.
        uint32_t frame = GetCatalogueFrameImageId(c.id) - CATALOGUE_FRAME_IMAGE_BASE;
        EXPECT_GE(frame, static_cast<uint32_t>(c.frameLow)) << c.id;
        EXPECT_LE(frame, static_cast<uint32_t>(c.frameHigh)) << c.id;
        if (c.subKind >= 0) {
            EXPECT_EQ(GetCatalogueEntrySubKind(c.id), c.subKind) << c.id;
        }
    }
    // Past the catalogue: entry 0's descriptor.
    EXPECT_EQ(GetCatalogueEntryWord(1118), GetCatalogueEntryWord(0));
    EXPECT_EQ(GetCatalogueEntryGrade(5), 0);
}

// The flag in the record and the listing in the catalogue must agree for each site, since they are
// reached by different calls.
TEST_F(SampleWorldTest, ScenicSitesThirtyTwoOnAreUnlisted) {
    for (int i = 0; i < SCENIC_SITE_COUNT; ++i) {
        const ScenicSiteRecord& site = GetScenicSiteRecord(i);
        EXPECT_EQ(IsScenicSiteUnlisted(site), i >= 32 ? 1 : 0) << i;
        EXPECT_EQ(bIsCatalogueEntryListed(CATALOGUE_FIRST_SITE + i), i < 32 ? 1 : 0) << i;
        EXPECT_LE(site.flags & SCENIC_SITE_KIND, 6);
        EXPECT_NE(site.name[0], 0);
    }
    // Site 70 is one past the last and answers with site 0's name.
    EXPECT_STREQ(GetSiteNameText(70), GetSiteNameText(0));
}

TEST_F(SampleWorldTest, CatalogueIdsConvertToTheirTables) {
    // Converters into the catalogue give 1118 when there is no entry. Several out of it give the
    // distance from the block's start even one past its end: 863 - 800 is title 63, and 1064 -
    // 1003 is tactic 61. The person converter gives PERSON_NONE instead.
    struct Case {
        int (*convert)(int);
        int id, answer;
    } cases[] = {
        {CatalogueIdToPersonId, 810, PERSON_NONE}, {CatalogueIdToPersonId, 799, 799},
        {CatalogueIdToPersonId, -1, PERSON_NONE},  {PersonIdToCatalogueId, 5, 5},
        {PersonIdToCatalogueId, 800, 1118},        {PersonIdToCatalogueId, 839, 1118},
        {PersonIdToCatalogueId, 840, 1118},        {TechniqueIndexToCatalogueId, 69, 1002},
        {TechniqueIndexToCatalogueId, 70, 1118},   {CatalogueIdToTitleIndex, 862, 62},
        {CatalogueIdToTitleIndex, 863, 63},        {CatalogueIdToSiteIndex, 863, 0},
        {CatalogueIdToSiteIndex, 933, 70},         {CatalogueIdToTechniqueIndex, 1002, 69},
        {CatalogueIdToTacticIndex, 1063, 60},      {CatalogueIdToTacticIndex, 1064, 61},
        {CatalogueIdToSecretArtIndex, 1117, 53},   {CatalogueIdToSecretArtIndex, 1118, 54},
    };
    for (const Case& c : cases) EXPECT_EQ(c.convert(c.id), c.answer) << c.id;
}

TEST_F(SampleWorldTest, EntryNamesComeFromTheirRecords) {
    // Ids outside the catalogue, on either side, give an empty string and not a null pointer, so
    // callers can print the result.
    EXPECT_STREQ(GetCatalogueEntryName(1118, 1), "");
    EXPECT_STREQ(GetCatalogueEntryName(-1, 0), "");
    EXPECT_EQ(U(GetCatalogueEntryName(0, 1)), "林子龍");
    EXPECT_EQ(U(GetCatalogueEntryName(0, 0)), "林子龍");
    EXPECT_STREQ(GetCatalogueEntryName(800, 0), GetTitleRecord(0).name);
    EXPECT_STREQ(GetCatalogueEntryName(1117, 0), GetSecretArtRecord(53).name);
    EXPECT_STREQ(GetCatalogueEntryName(1003, 0), GetBattleTacticRecord(0).name);
    EXPECT_NE(GetCatalogueEntryName(1003, 0)[0], 0);
    // With the constant flag, the registered officers read person 0's record.
    EXPECT_STREQ(GetPersonNameText(820, 1), GetStaticPersonRecord(0).name);
    EXPECT_STREQ(GetPersonNameText(840, 0), "");
    EXPECT_EQ(GetTechniqueRecordCopy(3).word, GetTechniqueRecord(3).word);
    // Tactic 61 is one past the last and falls back to record 0.
    EXPECT_STREQ(GetTacticRecord(61).name, GetTacticRecord(0).name);
}

// The card's pictures come from the program folder's archives.
// The name is printed in the screen buffer's font: a UI manager is up.
class CatalogueCardTest : public UiTest {
protected:
    // The order matters: the UI comes up first, then the world, then the image library, and
    // TearDown goes back in reverse. A failed assertion here skips the test body, but TearDown
    // still runs.
    void SetUp() override {
        UiTest::SetUp();
        world_.SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    }
    void TearDown() override {
        g_ImageLibrary.CloseAll();
        world_.TearDown();
        UiTest::TearDown();
    }
    // A second fixture is held as a member because the class already derives from UiTest. TestBody
    // must be defined before it can be created, and the using lines make its protected set-up
    // calls reachable.
    struct World : SampleWorldTest {
        void TestBody() override {}
        using SampleWorldTest::SetUp;
        using SampleWorldTest::TearDown;
    } world_;
    // The pictures are written for a person to look at; no check reads them back.
    static void Capture(const CSurface& s, const char* name) {
        std::string path = TESSALY_BIN_DIR + "/";
        path += name;
        plat::headless::WritePng(path, reinterpret_cast<const uint16_t*>(s.pixels), s.width, s.height, s.width);
    }
    // The box of the pixels where two cards differ.
    static CRect Difference(const CSurface& a, const CSurface& b) {
        // The start values lie outside a 120 by 192 card, so the first differing pixel replaces
        // all four. If nothing differs, left stays at 1000 and the caller's check on x fails.
        int left = 1000, right = -1, top = 1000, bottom = -1;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.GetPixel16(CPoint{x, y}) != b.GetPixel16(CPoint{x, y})) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        // Both edges are inclusive, hence the added 1 in width and height.
        return CRect(left, top, right - left + 1, bottom - top + 1);
    }
};

// Each card is drawn twice, with and without its name, so the name can be measured whatever
// picture lies behind it.
TEST_F(CatalogueCardTest, ACardShowsItsPictureAndItsNameCentredInWhite) {
    struct Case {
        int id;
        int nameY;
        const char* capture;
    } cases[] = {{3, 158, "catalogue_card_person.png"},
                 {870, 162, "catalogue_card_site.png"},
                 {1010, 162, "catalogue_card_tactic.png"}};
    for (const Case& c : cases) {
        CSurface card;
        EXPECT_EQ(DrawCatalogueCard(c.id, &card, 1, 1), 1) << c.id;
        ASSERT_EQ(card.width, 120);
        ASSERT_EQ(card.height, 192);
        EXPECT_TRUE(card.HasKey());
        Capture(card, c.capture);
        CSurface bare;
        DrawCatalogueCard(c.id, &bare, 0, 1);
        // The name is all that differs: on its line, centred, starting where
        // the card's rule puts it, and drawn in white.
        CRect name = Difference(card, bare);
        int length = static_cast<int>(std::strlen(GetCatalogueEntryName(c.id, 1)));
        // Each byte takes 8 pixels, with one pixel between two-byte characters. Six bytes make 48
        // + 2 = 50 pixels, so x is (120 - 50) / 2 = 35. The max keeps the gap count from going
        // negative when the name is shorter than two bytes.
        int x = (120 - 8 * length - std::max(length / 2 - 1, 0)) / 2;
        EXPECT_GE(name.y, c.nameY) << c.id;
        EXPECT_LE(name.y + name.h, c.nameY + 16) << c.id;
        // The first stroke may begin a little inside its character cell, so up to 3 pixels to the
        // right of x are accepted.
        EXPECT_GE(name.x, x) << c.id;
        EXPECT_LE(name.x, x + 3) << c.id;
        // The left and right margins may differ by up to 4 pixels, because glyphs do not fill
        // their cells evenly.
        EXPECT_LE(std::abs(name.x - (120 - name.x - name.w)), 4) << c.id;
        int whitest = 0;
        // The lowest five bits are one colour channel with a maximum of 31. The brightest pixel is
        // taken because blended edges of the letters are darker.
        for (int yy = name.y; yy < name.y + name.h; ++yy)
            for (int xx = name.x; xx < name.x + name.w; ++xx)
                whitest = std::max(whitest, card.GetPixel16(CPoint{xx, yy}) & 31);
        EXPECT_GE(whitest, 28) << c.id;
    }
    EXPECT_EQ(DrawCatalogueCard(3, nullptr, 1, 1), 0);
}

// One missing picture is enough to give up the officer's own face: the whole portrait must then
// equal person 0's, byte for byte.
TEST_F(CatalogueCardTest, ARegisteredOfficerWithAPartMissingDrawsAsPersonZero) {
    uint8_t parts[FACE_PART_ENTRIES * FACE_PART_ENTRY_SIZE];
    std::memset(parts, 0xFF, sizeof parts);
    parts[2] = 0x34;  // small-face part 0x1234: no such picture
    parts[3] = 0x12;
    GetPersonTable().SetRegisteredFaceParts(805, parts);
    CSurface officer, personZero;
    DrawPersonPortrait(&officer, 805, nullptr);
    DrawPersonPortrait(&personZero, 0, nullptr);
    // The sizes are asserted first, because the memcmp below takes its length from one surface and
    // would read past the other if that were smaller.
    ASSERT_EQ(officer.width, personZero.width);
    ASSERT_EQ(officer.height, personZero.height);
    EXPECT_EQ(std::memcmp(officer.pixels, personZero.pixels, officer.GetPixelBytes()), 0);
    // Without a surface to draw into, the call answers 0.
    EXPECT_EQ(DrawPersonPortrait(nullptr, 0, nullptr), 0);
}

// The helpers that draw a person's portrait for the talk window and the
// framed faces: a registered officer has no picture of his own, so both must
// show the face composed from his parts, as the catalogue's drawers do.
TEST_F(CatalogueCardTest, ThePortraitHelpersComposeARegisteredOfficersFace) {
    // Officer 800 is the first id after the 800 persons who have catalogue entries.
    const int officer = 800;
    CSurface figure;
    ComposeOwnFigure(officer, figure);
    // A fatal assertion inside a helper leaves only the helper, so the test has to stop itself
    // before it uses an incomplete figure.
    if (HasFatalFailure()) return;
    CSurface large;
    // The large portrait is drawn into a surface that the caller creates, whereas the small ones
    // below start from empty surfaces.
    ASSERT_EQ(large.bCreate(kFormat555, CSize{304, 400}, nullptr, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(DrawPersonPortraitSurface(&large, officer, nullptr), 1);
    ExpectFigureShown(figure, large);

    CSurface small, composed;
    ASSERT_EQ(DrawPersonPortrait(&composed, officer, nullptr), 1);
    // The alpha check makes sure that the reference is a composed face before it is used to judge
    // the other.
    ASSERT_TRUE(composed.HasAlpha());
    EXPECT_EQ(DrawPersonPortrait(&small, officer, 0), 1);
    ASSERT_EQ(small.width, composed.width);
    ASSERT_EQ(small.height, composed.height);
    EXPECT_EQ(std::memcmp(small.pixels, composed.pixels, composed.GetPixelBytes()), 0);
}

}  // namespace
