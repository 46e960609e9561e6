// The title screens' moving pictures, the background layer's title plate, a
// facility backdrop with its name plate and the banner overlay, on the sample
// pictures.
#include "engine/big5.h"
#include "engine/descrambler.h"
#include "engine/surface.h"
#include "shell/background_layer.h"
#include "shell/face_editor.h"
#include "shell/new_game.h"
#include "shell/save_slots.h"
#include "shell/system_file.h"
#include "shell/title_sprites.h"
#include "tests/engine/ui_fixture.h"
#include "tests/ui/dimmed_banner.h"
#include "tests/world/sample_world.h"
#include "ui/animation_timers.h"
#include "ui/fading_caption.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "world/catalogue.h"
#include "world/house_tables.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"
#include "world/place.h"

#include <cstring>
#include <utility>

namespace {

class ShellPictures : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        CreateAnimationTimers();
        timer = FindAnimationTimer(AddAnimationTimer());
    }
    void TearDown() override {
        DestroyAnimationTimers();
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
    CAnimationTimer* timer = nullptr;
};

TEST_F(ShellPictures, ScrollBandsWrapToTheFarSideInTheSameTick) {
    const struct {
        int kind, from, after;
    } cases[] = {{1, 798, -1024}, {1, 796, 799}, {1, 797, 800}, {0, -1023, 800}, {0, -1021, -1024}, {0, 0, -3}};
    for (const auto& c : cases) {
        CTitleScrollBand band;
        band.CreateBand(c.kind, timer);
        EXPECT_EQ(band.y, c.kind ? 486 : 7);
        EXPECT_GT(band.w, 800) << "the sample band is wider than the screen";
        band.SetPosXY(c.from, band.y);
        band.Step();
        EXPECT_EQ(band.x, c.after) << c.kind << " from " << c.from;
        band.Detach();
        band.Reset();
    }
}

TEST_F(ShellPictures, ThePromptPulsesFromFullToHalfAndBackIn24Ticks) {
    EXPECT_EQ(CTitlePulseSprite::OpacityAt(0), 255);
    EXPECT_EQ(CTitlePulseSprite::OpacityAt(12), 127);
    EXPECT_EQ(CTitlePulseSprite::OpacityAt(6), 191);
    CTitlePulseSprite pulse;
    pulse.CreatePulse(timer);
    EXPECT_EQ(pulse.y, 471);
    EXPECT_EQ(pulse.opacity, 255);  // the first step ran at creation
    for (int i = 0; i < 12; ++i) pulse.Step();
    EXPECT_EQ(pulse.opacity, 127);
    for (int i = 0; i < 11; ++i) pulse.Step();
    EXPECT_EQ(pulse.Tick(), 0u);
    pulse.Detach();
    pulse.Reset();
}

// The rows of the screen a picture placed at top covers with a drawn pixel.
std::pair<int, int> DrawnRows(const CSurface& s, int top) {
    int first = -1, last = -1;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (!s.bIsKeyPixel(CPoint{x, y})) {
                if (first < 0) first = top + y;
                last = top + y;
                break;
            }
    return {first, last};
}

// The prompt pulses over the bottom band as it scrolls by: the band's paper
// passes under the prompt's words, never through them.
TEST_F(ShellPictures, TheBottomBandPassesBelowThePrompt) {
    CSurface prompt, band;
    ASSERT_EQ(LoadArchiveImage(&prompt, 0, 0), 1);
    ASSERT_EQ(LoadArchiveImage(&band, 2, 0), 1);
    if (prompt.Format() == kFormat8) prompt.SetColourKey8(0);
    if (band.Format() == kFormat8) band.SetColourKey8(0);
    ASSERT_TRUE(prompt.HasKey() && band.HasKey()) << "both pictures have their see-through pixels keyed";
    const auto [promptTop, promptBottom] = DrawnRows(prompt, 471);
    const auto [bandTop, bandBottom] = DrawnRows(band, 486);
    ASSERT_GE(promptTop, 471) << "the prompt draws nothing";
    ASSERT_GE(bandTop, 486) << "the band draws nothing";
    EXPECT_GT(bandTop, promptBottom) << "prompt rows " << promptTop << ".." << promptBottom << ", band rows " << bandTop
                                     << ".." << bandBottom;
    EXPECT_LT(bandBottom, 600);
}

TEST_F(ShellPictures, AFallingPictureRespawnsOnlyOnceBelowItsArea) {
    const int speeds[4] = {8, 6, 4, 2};
    for (int kind = 0; kind < 4; ++kind) {
        CTitleFallingSprite s;
        s.CreateFalling(kind, 0, 188, 800, 228, timer);
        EXPECT_EQ(s.SpeedX(), speeds[kind]);
        EXPECT_EQ(s.SpeedY(), speeds[kind]);
        EXPECT_GT(s.h, 1) << "the sample petal of kind " << kind;
        // Exactly at the bottom edge it keeps falling one more tick.
        s.SetPosXY(100, 188 + 228 - speeds[kind]);
        s.Step();
        EXPECT_EQ(s.y, 188 + 228);
        EXPECT_EQ(s.x, 100 + speeds[kind]);
        s.Step();
        EXPECT_EQ(s.y, 188 - s.h) << "respawned just above the area";
        EXPECT_GE(s.x, 0);
        EXPECT_LT(s.x, 800);
        s.Detach();
        s.Reset();
    }
}

TEST_F(ShellPictures, AShortTitleGetsAShortPlate) {
    const struct {
        const char* title;
        int width;
    } cases[] = {{"一二三四五六七", 288}, {"一二三四五六七八", 312}, {"", 120}};
    for (const auto& c : cases) {
        PushBackground(529673, Big5C(c.title), nullptr, 0, 1, 0);
        ASSERT_NE(g_BackgroundLayer, nullptr);
        EXPECT_EQ(g_BackgroundLayer->Plate()->w, c.width) << c.title;
        EXPECT_EQ(g_BackgroundLayer->Plate()->h, 48);
        PopBackground();
    }
    EXPECT_EQ(g_BackgroundLayer, nullptr);
    EXPECT_EQ(g_BackgroundUsers, 0u);
    // The capture of the short title: the plate ends 24 pixels short.
    PushBackground(529673, Big5C("一二三四五六七"), nullptr, 0, 1, 0);
    sb->Present();
    Capture("background-title-14-bytes");
    EXPECT_NE(Shown(280, 24), Shown(300, 24)) << "the plate stops before x 288";
    PopBackground();
}

// The shell's caption line and the fading caption show one picture: a full
// line of the page, so the line sits flush on the page's foot.
TEST_F(ShellPictures, TheCaptionLineFillsThePagesLastRowsWithTheSharedBar) {
    CSurface bar;
    ASSERT_TRUE(LoadArchiveImage(&bar, kCaptionBarImage, 0));
    EXPECT_EQ(bar.width, kCaptionBarWidth);
    EXPECT_EQ(bar.height, kCaptionBarHeight);
    ShowCaption(10);
    ASSERT_NE(g_CaptionLabel, nullptr);
    const CCanvasWindow* canvas = g_CaptionLabel->Canvas();
    EXPECT_EQ(canvas->x, 0);
    EXPECT_EQ(canvas->y + canvas->h, 600);
    EXPECT_EQ(canvas->w, 800);
    SetCaptionText(Big5C("儲存"));
    sb->Present();
    Capture("caption-line");
    // The bar's rounded ends are keyed: the page shows in the corner.
    EXPECT_EQ(Shown(0, 575), Shown(0, 560));
    EXPECT_NE(Shown(400, 598), Shown(400, 560));
    ReleaseCaption();
    EXPECT_EQ(g_CaptionLabel, nullptr);
}

class FacilityBackdrops : public ShellPictures {
protected:
    void SetUp() override {
        ShellPictures::SetUp();
        world.SetUpWorld();
    }
    void TearDown() override {
        world.TearDownWorld();
        ShellPictures::TearDown();
    }
    // The facility's backdrop on the screen, captured as `name`.
    void ShootBackdrop(uint32_t kind, int place, int person, const std::string& name) {
        auto page = MakeSurface(kFormat555, 800, 600);
        DrawFacilityPicture(page.get(), kind, place, person, 128);
        CPictureWindow window;
        window.CreateSurface(CPoint{0, 0}, 10, kFormat555, CSize{800, 600}, nullptr, page->pixels, nullptr, nullptr, 0,
                             0);
        window.Attach();
        sb->Present();
        Capture(name);
        window.Detach();
        window.Reset();
    }
    struct World : worldtest::SampleWorldTest {
        void TestBody() override {}
        void SetUpWorld() { SetUp(); }
        void TearDownWorld() { TearDown(); }
    } world;
};

TEST_F(FacilityBackdrops, AHomeOfAClassTwelvePersonShowsTheShopWithItsPlate) {
    int person = -1;
    for (int id = 0; id < 1100 && person < 0; ++id)
        if (GetPersonTable().GetAnyPerson(id).GetClass() == 12) person = id;
    if (person < 0) {
        person = 1;
        GetPersonTable().GetAnyPerson(person).SetClassBits(12);
    }
    EXPECT_EQ(GetFacilityPictureId(7, 180, person), 0x10015006u);
    uint32_t labelKind = 0;
    EXPECT_EQ(GetFacilityPlateId(7, 0x10015006, &labelKind), 0x10011030u);
    EXPECT_EQ(labelKind, 8u);
    EXPECT_EQ(GetFacilityPictureId(7, 180, PERSON_NONE), 0x10015004u);

    ShootBackdrop(7, 180, person, "facility-kind7-class12");
    // The plate sits at (10, 432); the paper strip behind the name at x 49.
    EXPECT_NE(Shown(30, 500), Shown(30, 300));
}

// The shop of a town: the main house's picture where a house in use keeps
// its main branch; a town with a mere branch shows the plain shop, also to
// the head of the house that keeps it.
TEST_F(FacilityBackdrops, OnlyAHousesMainBranchShowsTheMainHousePicture) {
    const CMerchantHouse& house = GetMerchantHouseTable().GetHouse(0);
    ASSERT_EQ(house.GetMainBranchPlace(), 180);
    ASSERT_EQ(house.HasBranchAt(184), 1);
    const struct {
        int town, protagonist;
        uint32_t picture;
    } cases[] = {{180, PERSON_NONE, 0x10015005},
                 {184, PERSON_NONE, 0x10015006},
                 {184, 632, 0x10015006},
                 {181, PERSON_NONE, 0x10015006}};
    for (const auto& c : cases) {
        g_Shell.SetProtagonistId(c.protagonist);
        EXPECT_EQ(GetFacilityPictureId(8, c.town, PERSON_NONE), c.picture) << c.town << " " << c.protagonist;
    }
    g_Shell.SetProtagonistId(PERSON_NONE);
    ShootBackdrop(8, 184, PERSON_NONE, "facility-kind8-branch-town");
}

// The own home by the protagonist's faction kind and class: a man of no
// class in the plain house; in a lord's force the house of his base class,
// from class 6 on his castle; a merchant, a mountain band's or a water
// band's man in the house of his rank; a man with a class but outside the
// four kinds of faction by the water band's rule.
TEST_F(FacilityBackdrops, TheOwnHomeFollowsTheProtagonistsFactionKindAndClass) {
    constexpr int kMe = 517;
    CPerson& me = GetPersonTable().GetAnyPerson(kMe);
    g_Shell.SetProtagonistId(kMe);
    // The sample's recommended warrior (高長政) starts masterless, so with no
    // class: the plain house.
    ASSERT_EQ(me.GetFactionKind(), FACTION_KIND_NONE);
    EXPECT_EQ(me.GetClass(), 0);
    EXPECT_EQ(GetFacilityPictureId(33, 180, kMe), 0x10015027u);
    const struct {
        int faction, kind, cls;
        uint32_t picture;
    } cases[] = {
        {FACTION_NONE, FACTION_KIND_NONE, 0, 0x10015027},
        {0, FACTION_KIND_FORCE, 0, 0x10015027},
        {0, FACTION_KIND_FORCE, 1, 0x1001502B},
        {0, FACTION_KIND_FORCE, 4, 0x1001502E},
        {0, FACTION_KIND_FORCE, 5, 0x1001502F},
        {0, FACTION_KIND_FORCE, 6, 0x10015024},
        {0, FACTION_KIND_FORCE, 7, 0x10015025},
        {0, FACTION_KIND_FORCE, 8, 0x10015026},
        {FIRST_MERCHANT_HOUSE_FACTION, FACTION_KIND_MERCHANT_HOUSE, 11, 0x10015004},
        {FIRST_MERCHANT_HOUSE_FACTION, FACTION_KIND_MERCHANT_HOUSE, 12, 0x10015028},
        {FIRST_MOUNTAIN_BAND_FACTION, FACTION_KIND_MOUNTAIN_BAND, 16, 0x10015029},
        {FIRST_MOUNTAIN_BAND_FACTION, FACTION_KIND_MOUNTAIN_BAND, 17, 0x1001501A},
        {FIRST_WATER_BAND_FACTION, FACTION_KIND_WATER_BAND, 21, 0x1001501B},
        {FIRST_WATER_BAND_FACTION, FACTION_KIND_WATER_BAND, 22, 0x1001502A},
        {FACTION_NONE, FACTION_KIND_NONE, 3, 0x1001501B},
        {FACTION_NONE, FACTION_KIND_NONE, 25, 0x1001502A},
    };
    for (const auto& c : cases) {
        me.SetFaction(c.faction);
        me.SetClassBits(c.cls);
        ASSERT_EQ(me.GetFactionKind(), c.kind) << c.faction;
        ASSERT_EQ(me.GetClass(), c.cls);
        EXPECT_EQ(GetFacilityPictureId(33, 180, kMe), c.picture) << "faction " << c.faction << " class " << c.cls;
    }
    g_Shell.SetProtagonistId(PERSON_NONE);
}

// The name strip's caps stand round the label's characters, and round no
// characters at all for a kind without a label (the caps then touch).
// The scenario's description is written from the top of its text rect,
// (16, 2) on the plate that the preview lays at (14, 320): its first line's
// grey and white glyph pixels begin within a glyph's blank rows below canvas
// row 322 (the plate itself is brown).
TEST_F(ShellPictures, TheScenarioDescriptionStartsAtTheTopOfItsRect) {
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    g_SystemFile.MakeDefaults();
    const int count = EnumerateScenarios();
    ASSERT_GE(count, 1);
    ASSERT_STRNE(ScenarioDescription(g_ScenarioList[0]), "");
    CScenarioPreview preview;
    preview.CreatePreview(CPoint{0, 54}, 11, count, nullptr);
    preview.ShowEntry(0);
    const CSurface* canvas = preview.OwnedSurface();
    ASSERT_NE(canvas, nullptr);
    const auto isInk = [](uint16_t c) {
        const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
        return r == g && g == b && r >= 12;
    };
    int top = -1;
    for (int y = 320; y < 472 && top < 0; ++y)
        for (int x = 30; x < 414; ++x)
            if (isInk(canvas->GetPixel16(CPoint{x, y}))) {
                top = y;
                break;
            }
    ASSERT_GE(top, 0);
    EXPECT_GE(top, 322);
    EXPECT_LT(top, 330);
}

TEST_F(ShellPictures, TheNameStripKeepsItsCapsForAnEmptyLabel) {
    const struct {
        uint32_t kind, plate;
        int characters;
    } cases[] = {{39, FACILITY_PLATE_NONE_LABEL, 0}, {3, FACILITY_PLATE_BASE + 3, 2}};
    for (const auto& c : cases) {
        ASSERT_EQ(static_cast<int>(std::strlen(GetFacilityLabel(c.kind))), 2 * c.characters) << c.kind;
        auto drawn = MakeSurface(kFormat555, 800, 600);
        drawn->FillRect(nullptr, 0x1234);
        DrawFacilityPlate(drawn.get(), c.kind, FACILITY_PICTURE_BASE);
        // The plate alone, and the plate with the two caps where they belong.
        auto plateOnly = MakeSurface(kFormat555, 800, 600);
        plateOnly->FillRect(nullptr, 0x1234);
        CSurface plate;
        ASSERT_EQ(g_ImageLibrary.LoadImageCopy(&plate, c.plate), 1);
        plate.SetColourKey8(0);
        const CRect plateRect{10, 432, 64, 146};
        plateOnly->Blit(&plate, &plateRect, nullptr, 255);
        plate.Free();
        auto capped = MakeSurface(kFormat555, 800, 600);
        capped->Blit(plateOnly.get(), nullptr, nullptr, 255);
        const CRect caps[2] = {{49, 432, 24, 8}, {49, 440 + 16 * c.characters, 24, 8}};
        for (uint32_t i = 0; i < 2; ++i) {
            CSurface cap;
            ASSERT_EQ(g_ImageLibrary.LoadImageCopy(&cap, FACILITY_STRIP_BASE + 2 * i), 1);
            capped->BlitWithAlpha(&cap, &caps[i], nullptr, 255);
            cap.Free();
        }
        for (const CRect& r : caps) {
            int differFromPlate = 0, differFromCapped = 0;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    const CPoint q{x, y};
                    differFromPlate += capped->GetPixel16(q) != plateOnly->GetPixel16(q);
                    differFromCapped += drawn->GetPixel16(q) != capped->GetPixel16(q);
                }
            ASSERT_GT(differFromPlate, 0) << "a cap that shows nothing proves nothing";
            EXPECT_EQ(differFromCapped, 0) << "kind " << c.kind << " cap at y " << r.y;
        }
    }
}

// The banner overlay: the screen as it stood, dimmed at 128, shows through
// the banner's clear part; the band covers it.
TEST_F(ShellPictures, TheBannerLiesOverADimmedCopyOfTheScreen) {
    CPictureWindow back;
    ASSERT_NO_FATAL_FAILURE(ShowWhiteScreen(back, 5, *sb));
    CSurface banner;
    ASSERT_NO_FATAL_FAILURE(LoadFacilityBanner(banner, 0));
    const int layers = sb->LayerCount();
    ShowBannerOverlay(0);
    sb->Present();
    EXPECT_EQ(sb->LayerCount(), layers + 1);
    ASSERT_NO_FATAL_FAILURE(ExpectBannerOverDimmedWhite(banner));
    EXPECT_EQ(Shown(400, 100), kDimmedWhite);
    EXPECT_EQ(Shown(400, 300), banner.palette[banner.Row8(300)[400]]);
    Capture("banner_over_white");
    HideBannerOverlay();
    sb->Present();
    EXPECT_EQ(sb->LayerCount(), layers);
    EXPECT_EQ(Shown(400, 100), 0x7FFF);
    banner.Free();
    back.Reset();
}

// Every show of the banner pushes a screen layer and every hide pops one,
// also when a second show replaced the first one's banner before the two
// hides came; a hide with no show before it leaves the layers alone.
TEST_F(ShellPictures, EachBannerHidePopsTheLayerOfItsShow) {
    const int layers = sb->LayerCount();
    ShowBannerOverlay(0);
    ASSERT_EQ(sb->LayerCount(), layers + 1);
    ShowBannerOverlay(1);
    ASSERT_EQ(sb->LayerCount(), layers + 2);
    HideBannerOverlay();
    EXPECT_EQ(sb->LayerCount(), layers + 1);
    HideBannerOverlay();
    EXPECT_EQ(sb->LayerCount(), layers);
    HideBannerOverlay();
    EXPECT_EQ(sb->LayerCount(), layers);
}

// A slot panel shows a registered officer with the face the save keeps, not
// the portrait his number names; anyone else by his number.
TEST_F(ShellPictures, ASlotPanelComposesARegisteredOfficersSavedFace) {
    SaveHeader header{};
    header.protagonist = 805;
    header.faceNumber = 3;
    SetDefaultFaceParts(header.faceParts, 2);
    auto drawn = MakeSurface(kFormat555, 120, 120);
    auto composed = MakeSurface(kFormat555, 120, 120);
    auto byNumber = MakeSurface(kFormat555, 120, 120);
    for (auto* s : {drawn.get(), composed.get(), byNumber.get()}) s->FillRect(nullptr, 0);
    DrawSlotPanelPortrait(drawn.get(), header, CPoint{8, 8});
    ASSERT_EQ(DrawCompositeFaceParts(composed.get(), header.faceParts, CPoint{8, 8}), 1);
    CSurface face;
    ASSERT_EQ(LoadArchiveImage(&face, static_cast<uint32_t>(GetSmallFaceImageId(3)), 0), 1);
    const CRect to{8, 8, face.width, face.height};
    byNumber->Blit(&face, &to, nullptr, 255);
    const size_t bytes = drawn->GetPixelBytes();
    ASSERT_NE(std::memcmp(composed->pixels, byNumber->pixels, bytes), 0) << "the two faces must differ";
    EXPECT_EQ(std::memcmp(drawn->pixels, composed->pixels, bytes), 0);

    header.protagonist = 5;
    drawn->FillRect(nullptr, 0);
    DrawSlotPanelPortrait(drawn.get(), header, CPoint{8, 8});
    EXPECT_EQ(std::memcmp(drawn->pixels, byNumber->pixels, bytes), 0);
}

}  // namespace
