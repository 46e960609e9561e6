// The title menu's extras on the sample data: the card catalogue (also from
// the system menu), the two picture viewers, the music room and the
// mini-game practice, each captured with its sample pictures.
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/waits.h"
#include "info/panel_frame.h"
#include "info/person_list.h"
#include "minigames/mini_games.h"
#include "shell/card_catalogue.h"
#include "shell/game_shell.h"
#include "shell/minigame_practice.h"
#include "shell/music_room.h"
#include "shell/picture_viewer.h"
#include "shell/shell_menus.h"
#include "shell/system_file.h"
#include "shell/title_extras.h"
#include "ui/popup_menu.h"
#include "tests/info/info_fixture.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "world/name_orderings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

class TitleExtras : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        if (HasFatalFailure()) return;
        g_SystemFile.MakeDefaults();
        g_Shell.ClearRequest();
        g_ModalClose = 0;
        g_ModalResult = -1;
    }
    static UiEventRecord Command(uint32_t command) {
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = static_cast<int32_t>(command);
        return ev;
    }
    // As the title menu runs it: inside an update, which the catalogue ends
    // once shown, the one it leaves open ended after it.
    static void RunCatalogueFromTheTitle() {
        CUpdateScope update;
        RunCardCatalogue(1);
    }
    static UiEventRecord RightClick() {
        UiEventRecord ev;
        ev.code = kEventRightClick;
        return ev;
    }
};

// ---------------------------------------------------------- shared parts

TEST_F(TitleExtras, ExtraFlagsAreCountedOnlyBelowSeventy) {
    EXPECT_EQ(CountExtraFlags(), 0);
    g_SystemFile.SetExtraFlag(0, 1);
    g_SystemFile.SetExtraFlag(69, 1);
    EXPECT_EQ(CountExtraFlags(), 2);
    // Every one of the seventy counts.
    for (int i = 0; i < 70; ++i) g_SystemFile.SetExtraFlag(i, 1);
    EXPECT_EQ(CountExtraFlags(), 70);
    // The flags' last byte has two bits beyond flag 69: set in the file
    // itself, they are no flags and are not counted.
    uint8_t& last = g_SystemFile.Image()[CSystemFile::EXTRA_FLAGS + 69 / 8];
    ASSERT_EQ(last & 0x3F, 0x3F);
    last |= 0xC0;
    EXPECT_EQ(CountExtraFlags(), 70);
}

TEST_F(TitleExtras, PageBackgroundPiecesByStyle) {
    uint32_t ids[5];
    PageBackgroundPieces(5, ids);
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + 5), (std::vector<uint32_t>{529776, 529763, 529751, 529764, 529775}));
    // Every style fills all 800 x 460 pixels; style 6 leaves the surface as it was.
    for (int style : {0, 5}) {
        CSurface s;
        ASSERT_EQ(s.bCreate(kFormat8, CSize{800, 460}, nullptr, nullptr, 0, nullptr, 0), 1);
        ComposePageBackground(&s, style);
        int empty = 0;
        for (int y = 0; y < 460; y += 5)
            for (int x = 0; x < 800; x += 5)
                if (s.GetPixelIndex(CPoint{x, y}) == 0) ++empty;
        EXPECT_LT(empty, 20) << style;
    }
    CSurface s;
    ASSERT_EQ(s.bCreate(kFormat8, CSize{800, 460}, nullptr, nullptr, 0, nullptr, 0), 1);
    ComposePageBackground(&s, 6);
    EXPECT_EQ(s.GetPixelIndex(CPoint{400, 200}), 0);
}

// -------------------------------------------------------------- catalogue

TEST_F(TitleExtras, TheCatalogueListsItsEntriesAndRate) {
    CardCatalogueLists lists;
    BuildCardCatalogueLists(lists);
    EXPECT_EQ(lists.Total(), 1080);
    EXPECT_EQ(lists.TotalSeen(), 5);
    EXPECT_EQ(lists.ids[0].size(), 800u);
    // The seen persons first, by reading order; the rest in id order.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(GetPersonReadingOrder(lists.ids[0][i]), GetPersonReadingOrder(lists.ids[0][i + 1]));
    EXPECT_TRUE(std::is_sorted(lists.ids[0].begin() + 5, lists.ids[0].end()));
    struct Case {
        int seen;
        uint32_t rate;
        const char* text;
    };
    // The percent sign is the Big5 full-width one.
    const Case cases[] = {{5, 4, "  0.4\xA2\x48"}, {1, 0, "  0.0\xA2\x48"}, {1080, 1000, "100.0\xA2\x48"}};
    for (const Case& c : cases) {
        CardCatalogueLists l = lists;
        l.seen = {c.seen, 0, 0, 0, 0, 0};
        EXPECT_EQ(CardCollectionRate(l), c.rate) << c.seen;
        EXPECT_EQ(CardRateText(c.rate), std::string(Big5C("蒐集率")) + " " + c.text) << c.seen;
    }
    EXPECT_EQ(CardCollectionRate(CardCatalogueLists{}), 0u);
}

TEST_F(TitleExtras, PersonsPageShowsTheSeenInReadingOrder) {
    CardCatalogueLists lists;
    BuildCardCatalogueLists(lists);
    CCardCatalogueWindow window(&lists, 1);
    window.Create();
    Shoot("extras-catalogue-overview");
    // Every category cell can be clicked in the overview.
    EXPECT_EQ(window.CellAt(CPoint{110, 110}), 0);
    UiEventRecord open = Command(CCardCatalogueWindow::kCell + 0);
    window.OnEvent(open);
    ASSERT_EQ(window.View(), 1);
    EXPECT_EQ(window.PageCount(), 1);
    for (int k = 0; k < 5; ++k) {
        const int id = lists.ids[0][static_cast<size_t>(k)];
        EXPECT_EQ(window.Cell(k).shownId, id);
        EXPECT_EQ(window.Cell(k).number, GetPersonReadingOrder(id) + 1);
    }
    EXPECT_EQ(window.Cell(5).shownId, kCardNoEntry);
    Shoot("extras-catalogue-persons");
    // One page: next and previous both stay on page 0.
    for (uint32_t arrow : {CCardCatalogueWindow::kNext, CCardCatalogueWindow::kPrevious}) {
        UiEventRecord ev = Command(arrow);
        window.OnEvent(ev);
        EXPECT_EQ(window.Page(), 0);
    }
    // The titles: card backs numbered 1, 2, 3 ..., which take no click.
    UiEventRecord tab = Command(CCardCatalogueWindow::kTab + 1);
    window.OnEvent(tab);
    ASSERT_EQ(window.View(), 2);
    EXPECT_EQ(window.PageCount(), 8);
    EXPECT_EQ(window.Cell(0).number, 1);
    EXPECT_EQ(window.Cell(7).number, 8);
    EXPECT_EQ(window.CellAt(CPoint{110, 120}), -1);
    Shoot("extras-catalogue-titles");
    UiEventRecord previous = Command(CCardCatalogueWindow::kPrevious);
    window.OnEvent(previous);
    EXPECT_EQ(window.Page(), 7);
    UiEventRecord next = Command(CCardCatalogueWindow::kNext);
    window.OnEvent(next);
    EXPECT_EQ(window.Page(), 0);
    window.OnEvent(previous);
    // Leaving the category and coming back keeps its page.
    UiEventRecord back = RightClick();
    window.OnEvent(back);
    EXPECT_EQ(window.View(), 0);
    window.OnEvent(tab = Command(CCardCatalogueWindow::kCell + 1));
    EXPECT_EQ(window.Page(), 7);
    EXPECT_EQ(window.Cell(7).shownId, kCardNoEntry);  // 63 titles: the last page holds 7
    window.Hide();
}

TEST_F(TitleExtras, ACardPressedAndReleasedBesideItOpensNothing) {
    const int before = CCardCatalogueWindow::DetailsOpened();
    // Overview cell 0 opens the persons; a press on card 0 released on the
    // empty band below; then back to the overview and out.
    std::string script = Click(3400, 130, 150) + At(4200) + "move 140 200\n" + At(4250) + "ldown 140 200\n" + At(4300) +
                         "move 140 560\n" + At(4400) + "lup 140 560\n" + At(4600) +
                         "capture extras-catalogue-pressed-beside\n" + Click(4800, 400, 300, "r") +
                         Click(5600, 400, 300, "r");
    Script(script);
    RunCatalogueFromTheTitle();
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(CCardCatalogueWindow::DetailsOpened(), before);
    // Released on the card, it opens its detail (closed by a right click).
    Script(Click(3400, 130, 150) + Click(4200, 140, 200) + At(5000) + "capture extras-catalogue-detail\n" +
           Click(5200, 400, 300, "r") + Click(5800, 400, 300, "r") + Click(6600, 400, 300, "r"));
    RunCatalogueFromTheTitle();
    EXPECT_EQ(CCardCatalogueWindow::DetailsOpened(), before + 1);
}

TEST_F(TitleExtras, TheSystemMenuOpensTheCatalogue) {
    g_SystemFile.SetMilestone(7, 0);
    // Without saving the catalogue is the second row.
    Script(Click(3200, 640, 157) + At(4400) + "capture extras-catalogue-system-menu\n" + Click(4600, 400, 300, "r") +
           Click(5600, 640, 400, "r"));
    RunSystemMenu(0);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_NONE));
}

// ---------------------------------------------------------------- viewers

TEST_F(TitleExtras, EventPicturesOpenOnlyWhereTheirFlagIsSet) {
    g_SystemFile.SetExtraFlag(5, 1);
    CPictureViewer viewer;
    viewer.Create(1, 0);
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(viewer.Cell(k)->bIsEnabled()) << k;
    EXPECT_TRUE(viewer.Cell(5)->bIsEnabled());
    Shoot("extras-event-pictures");
    UiEventRecord open = Command(CPictureViewer::kCellFirst + 5);
    viewer.OnEvent(open);
    EXPECT_EQ(viewer.bIsFullView(), 1);
    EXPECT_EQ(viewer.nGetPictureId(viewer.OpenedPicture()), 98310u);
    Shoot("extras-event-picture-full");
    // While the picture shows nothing else reacts; a right click closes it.
    UiEventRecord next = Command(CPictureViewer::kNext);
    viewer.OnEvent(next);
    EXPECT_EQ(viewer.Page(), 0);
    UiEventRecord right = RightClick();
    viewer.OnEvent(right);
    EXPECT_EQ(viewer.bIsFullView(), 0);
    EXPECT_EQ(viewer.bIsClosed(), 0);
    UiEventRecord previous = Command(CPictureViewer::kPrevious);
    viewer.OnEvent(previous);
    EXPECT_EQ(viewer.Page(), 11);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(viewer.Cell(k)->bIsVisible()) << k;
    EXPECT_FALSE(viewer.Cell(4)->bIsVisible());
    EXPECT_FALSE(viewer.Cell(5)->bIsVisible());
    viewer.OnEvent(next);
    EXPECT_EQ(viewer.Page(), 0);
    viewer.OnEvent(right);
    EXPECT_EQ(viewer.bIsClosed(), 1);
    viewer.Hide();
}

TEST_F(TitleExtras, BonusPicturesAreAllOpenOnTwoPages) {
    CBonusPictureViewer viewer;
    viewer.Create(1, 0);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(viewer.Cell(k)->bIsEnabled()) << k;
    UiEventRecord previous = Command(CPictureViewer::kPrevious);
    viewer.OnEvent(previous);
    EXPECT_EQ(viewer.Page(), 1);
    EXPECT_FALSE(viewer.Cell(4)->bIsVisible());
    Shoot("extras-bonus-pictures");
    viewer.Hide();
    EXPECT_EQ(viewer.nGetPictureId(9), 98384u);
    EXPECT_EQ(viewer.nGetThumbnailId(9), 98639u);
}

TEST_F(TitleExtras, TheViewersRunFromTheirLoopUntilReturn) {
    g_SystemFile.SetExtraFlag(0, 1);
    // A click on cell 0 opens the picture, a click closes it, return leaves.
    Script(Click(3400, 160, 190) + At(4300) + "capture extras-event-loop-full\n" + Click(4500, 400, 300) +
           Click(5400, 740, 570));
    RunEventPictureViewer();
    EXPECT_TRUE(plat::headless::ScriptDone());
}

// ------------------------------------------------------------- music room

TEST_F(TitleExtras, TracksWrapAroundAndKeepPlaying) {
    EXPECT_EQ(MusicTitleX(30), 11);
    EXPECT_EQ(MusicTrackLabel(30), std::string("31.") + Big5C("然後成為天下第一"));
    CMusicRoomWindow room;
    room.Create(2);
    EXPECT_EQ(room.Track(), 0);
    UiEventRecord play = Command(CMusicRoomWindow::kPlay);
    room.OnEvent(play);
    EXPECT_EQ(room.bIsPlaying(), 1);
    EXPECT_TRUE(room.Marker()->bIsVisible());
    UiEventRecord previous = Command(CMusicRoomWindow::kPrevious);
    room.OnEvent(previous);
    EXPECT_EQ(room.Track(), 32);
    UiEventRecord next = Command(CMusicRoomWindow::kNext);
    room.OnEvent(next);
    EXPECT_EQ(room.Track(), 0);
    EXPECT_EQ(room.bIsPlaying(), 1);
    room.OnEvent(previous);
    Shoot("extras-music-room");
    UiEventRecord stop = Command(CMusicRoomWindow::kStop);
    room.OnEvent(stop);
    EXPECT_EQ(room.bIsPlaying(), 0);
    EXPECT_FALSE(room.Marker()->bIsVisible());
    room.Hide();
}

TEST_F(TitleExtras, TheMarkerStepsEveryFifthOfASecondAlsoWhenTheTickCountWraps) {
    CMusicRoomWindow room;
    room.Create(2);
    UiEventRecord play = Command(CMusicRoomWindow::kPlay);
    room.OnEvent(play);
    ASSERT_EQ(room.bIsPlaying(), 1);
    // A step 250 ms before the count wraps. (The clock jumps there; the
    // poll's next tick moves with it: after a jump of more than half the
    // count it would seem to lie ahead.)
    plat::headless::Advance(0u - plat::GetTicks() - 250);
    ui->nextTickTime = plat::GetTicks();
    const int before = room.Frame();
    room.AnimateStep();
    ASSERT_EQ(room.Frame(), (before + 1) % 10);
    plat::headless::Advance(100);
    room.AnimateStep();
    EXPECT_EQ(room.Frame(), (before + 1) % 10);  // not yet
    plat::headless::Advance(200);
    ASSERT_EQ(plat::GetTicks(), 50u);  // wrapped
    room.AnimateStep();
    EXPECT_EQ(room.Frame(), (before + 2) % 10);
    room.Hide();
}

TEST_F(TitleExtras, LeavingTheMusicRoomRestoresTheMusicBefore) {
    g_GameSound.Initialize(kFrameWindow);
    g_Shell.SetBgmVolume(8);
    struct Case {
        int before;
    };
    for (const Case c : {Case{3}, Case{-1}}) {
        if (c.before >= 0) g_GameSound.PlayBGM(c.before, 1);
        else g_GameSound.StopBGM(0);
        // Play track 1, then return.
        Script(Click(6400, 590, 570) + At(7200) + "capture extras-music-room-playing\n" + Click(7400, 740, 570));
        RunMusicRoom();
        EXPECT_TRUE(plat::headless::ScriptDone());
        EXPECT_EQ(g_GameSound.GetBGMNum(), c.before);
    }
    g_GameSound.StopBGM(0);
    g_GameSound.Terminate();
}

// --------------------------------------------------------------- practice

TEST_F(TitleExtras, PracticePartners) {
    struct Case {
        int player, game, partner;
    };
    const Case cases[] = {{449, 3, 292}, {0, 3, 449},   {635, 4, 506}, {1, 4, 635},   {14, 5, 656},
                          {0, 1, 1073},  {0, 14, 1062}, {0, 0, 1101},  {0, 15, 1101}, {0, 17, 1101}};
    for (const Case& c : cases) EXPECT_EQ(GetPracticePartner(c.player, c.game), c.partner) << c.player << " " << c.game;
    for (int i = 0; i < 20; ++i) {
        const int p = GetPracticePartner(0, 8);
        EXPECT_TRUE(p == 685 || p == 166 || p == 534) << p;
        const int f = GetPracticePartner(0, 2);
        EXPECT_TRUE(f == 1008 || f == 1009) << f;
    }
}

// The partners the sample gives the mine, debate and search practice are
// living persons of scenario 1's world with a name and both faces drawn.
TEST_F(TitleExtras, ThePracticePartnersOfTheSampleLiveInScenarioOne) {
    struct Case {
        int player, game, partner;
    };
    const Case cases[] = {{0, 3, 449}, {14, 5, 656}, {729, 6, 222}};
    // Their framed faces side by side, for a look.
    CPictureWindow sheet;
    ASSERT_TRUE(
        sheet.CreateSurface(CPoint{0, 0}, 16, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0));
    sheet.OwnedSurface()->FillRect(nullptr, 0x4210);
    int x = 160;
    for (const Case& c : cases) {
        DrawFramedPortrait(sheet.OwnedSurface(), CPoint{x, 250}, c.partner);
        x += 180;
    }
    sheet.Attach();
    sheet.SetVisible(1);
    Shoot("practice-partners");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner);
        ASSERT_EQ(GetPracticePartner(c.player, c.game), c.partner);
        ASSERT_TRUE(bIsOfficerId(c.partner));
        CPerson& p = GetAnyPersonById(c.partner);
        EXPECT_TRUE(p.bExists());
        EXPECT_FALSE(p.bIsDead());
        EXPECT_FALSE(p.GetFullName().empty());
        CSurface face, figure;
        EXPECT_EQ(LoadArchiveImage(&face, static_cast<uint32_t>(GetSmallFaceImageId(p.GetFaceNumber())), 0), 1);
        EXPECT_EQ(LoadArchiveImage(&figure, static_cast<uint32_t>(p.GetFaceImageId()), 0), 1);
    }
}

TEST_F(TitleExtras, TheGamblingGamesStartWithTheSamePurse) {
    SetFixedMiniGameScore(50);
    for (int k : {15, 16, 17}) {
        GetProtagonistTable().SetGold(7);
        // The gambling games give no score back.
        EXPECT_EQ(RunPracticeGame(k, 0), 0);
        EXPECT_EQ(GetProtagonistGold(), kPracticeGold) << k;
    }
}

TEST_F(TitleExtras, PracticeMenuShowsEighteenGamesAndTheirDescriptions) {
    CMiniGameMenuWindow menu;
    menu.Create(2);
    Script(At(100) + "move 80 130\n");
    WaitTenths(30);
    menu.ShowDescription();
    EXPECT_EQ(menu.ShownDescription(), 0);
    Shoot("extras-practice-menu");
    UiEventRecord game = Command(CMiniGameMenuWindow::kGameFirst + 3);
    menu.OnEvent(game);
    EXPECT_EQ(g_ModalResult, 3);
    menu.Hide();
}

TEST_F(TitleExtras, PracticeGivesBackEverySkipBit) {
    const uint32_t mask = 0x15A5A;
    for (uint32_t k = 0; k < 17; ++k) g_Shell.SetMiniGamePlayed(k, (mask >> k) & 1 ? 0 : 1);
    // The person list: the first person; the menu: return; the list: cancel.
    Script(At(3600) + "capture extras-practice-person\n" + Click(3800, 340, 135) + At(4600) +
           "capture extras-practice-from-title\n" + Click(4800, 740, 570) + Click(5800, 400, 500, "r"));
    RunMiniGamePractice();
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_Shell.nGetMiniGameSkipMask() & 0x1FFFF, mask);
    EXPECT_EQ(g_Shell.nGetProtagonistId(), 1101);
}

}  // namespace

namespace {

TEST_F(TitleExtras, EachExtraOpensFromTheTitleMenu) {
    for (int id = 0; id < 500; ++id) g_SystemFile.SetPersonSeen(id, 1);
    g_SystemFile.SetExtraFlag(0, 1);
    // Each item in turn, captured and left; then quit, answered yes. (The
    // practice runs from the same call in PracticeGivesBackEverySkipBit.)
    std::string script;
    uint64_t t = 3000;
    auto click = [&](int x, int y, const char* button = "l") {
        script += Click(t, x, y, button);
        t += 4000;
    };
    auto capture = [&](const char* name) { script += At(t - 1500) + "capture " + name + "\n"; };
    click(285, 109);  // the card catalogue
    capture("extras-title-catalogue");
    click(400, 300, "r");
    click(452, 93);  // the event pictures
    capture("extras-title-event-pictures");
    click(740, 570);
    click(566, 510);  // the bonus pictures
    capture("extras-title-bonus-pictures");
    click(740, 570);
    click(651, 349);  // the music room
    capture("extras-title-music-room");
    click(740, 570);
    script += "0 answer yes\n";
    click(724, 533);
    Script(script);
    int newGame = 0;
    EXPECT_EQ(g_Shell.nRunTitleMenu(newGame), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

}  // namespace

namespace {

// The windows of the current layer that are of type T.
template <class T>
std::vector<T*> ShownOfType(CScreenBuffer* sb) {
    std::vector<T*> out;
    CScreenLayer* layer = sb->CurrentLayer();
    for (CListElement* e = layer ? layer->first : nullptr; e; e = e->next)
        if (auto* w = dynamic_cast<T*>(CWindowList::WindowOf(e))) out.push_back(w);
    return out;
}

// How many colours the presented picture has inside the rect.
size_t ColoursIn(const std::vector<uint16_t>& frame, const CRect& r) {
    std::set<uint16_t> colours;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) colours.insert(frame[static_cast<size_t>(y) * 800 + x]);
    return colours.size();
}

TEST_F(TitleExtras, PracticeOpensFromTheTitleMenuWithFiveHundredPersons) {
    for (int id = 0; id < 500; ++id) g_SystemFile.SetPersonSeen(id, 1);
    std::vector<int> seen;  // with the few the defaults mark seen beyond 499
    for (int id = 0; id < 800; ++id)
        if (g_SystemFile.bIsPersonSeen(id)) seen.push_back(id);
    ASSERT_GE(seen.size(), 500u);
    const uint32_t mask = 0x0A5C3;
    for (uint32_t k = 0; k < 17; ++k) g_Shell.SetMiniGamePlayed(k, (mask >> k) & 1 ? 0 : 1);
    // Practice on the title menu; the first person of the list; return in the
    // game menu; the list cancelled by a right click; quit, answered yes.
    const uint64_t start = plat::headless::Now();
    constexpr uint64_t kEnd = 17000;
    Script(Click(3000, 352, 506) + At(6500) + "capture extras-title-practice-person\n" + Click(7000, 340, 135) +
           At(9500) + "capture extras-title-practice-menu\n" + Click(10000, 740, 570) + Click(13000, 400, 500, "r") +
           "0 answer yes\n" + Click(kEnd, 724, 533));
    // What shows is looked at while the game waits in its loops, just before
    // each capture; past the script's end with a little time to spare the
    // run has failed.
    size_t listRows = 0, listColours = 0, menuButtons = 0, menuColours = 0;
    int protagonist = -1;
    uint32_t maskDuring = 0xFFFFFFFFu;
    auto late = [] {
        ADD_FAILURE() << "the practice did not end with the script";
        std::exit(3);
    };
    auto atMenu = [&] {
        const auto menus = ShownOfType<CMiniGameMenuWindow>(sb);
        if (menus.size() == 1)
            for (int k = 0; k < kPracticeGames; ++k)
                if (menus[0]->GameButton(k) && menus[0]->GameButton(k)->bIsVisible()) ++menuButtons;
        menuColours = ColoursIn(plat::headless::Frame(), CRect(17, 72, 766, 374));
        protagonist = g_Shell.nGetProtagonistId();
        maskDuring = g_Shell.nGetMiniGameSkipMask() & 0x1FFFF;
        plat::headless::SetBudget(start + kEnd + 1000, late);
    };
    plat::headless::SetBudget(start + 6400, [&] {
        const auto lists = ShownOfType<CPersonListDialog>(sb);
        if (lists.size() == 1) listRows = lists[0]->rowCount;
        listColours = ColoursIn(plat::headless::Frame(), CRect(300, 100, 90, 312));
        plat::headless::SetBudget(start + 9400, atMenu);
    });
    int newGame = 0;
    EXPECT_EQ(g_Shell.nRunTitleMenu(newGame), 0);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_LE(plat::headless::Now() - start, kEnd + 500);
    // The list of all the seen persons, drawn; the menu of eighteen games for
    // the first of them, no game resolved by itself meanwhile.
    EXPECT_EQ(listRows, seen.size());
    EXPECT_GT(listColours, 16u);
    EXPECT_EQ(menuButtons, static_cast<size_t>(kPracticeGames));
    EXPECT_GT(menuColours, 16u);
    // The list runs by the names' readings: its first row is the first of them.
    std::vector<uint32_t> byReading(seen.begin(), seen.end());
    SortPersonIdsByName(1, byReading.data(), static_cast<uint32_t>(byReading.size()), nullptr, 1);
    EXPECT_EQ(protagonist, static_cast<int>(byReading[0]));
    EXPECT_EQ(maskDuring, 0u);
    // Every listed person was made available; the player's settings are back.
    for (int id : seen) {
        const COfficer& p = GetOfficerById(id);
        EXPECT_TRUE(p.bHasDebuted() && !p.bIsDead()) << id;
    }
    EXPECT_EQ(g_Shell.nGetMiniGameSkipMask() & 0x1FFFF, mask);
    EXPECT_EQ(g_Shell.nGetProtagonistId(), 1101);
}

}  // namespace

namespace {

// The screen update depth at given moments of the virtual clock, read while
// the game waits in its loops.
struct DepthSamples {
    CScreenBuffer* sb = nullptr;
    std::vector<uint64_t> at;  // absolute times
    std::vector<uint32_t> depths;
    void Arm() {
        if (depths.size() >= at.size()) {
            plat::headless::SetBudget(UINT64_MAX, {});
            return;
        }
        plat::headless::SetBudget(at[depths.size()], [this] {
            depths.push_back(sb->updateDepth);
            Arm();
        });
    }
};

void RunTheCatalogueFromTheTitle() { RunCardCatalogue(1); }

// Each extra is opened inside the update the title menu leaves open: it ends
// that update once it shows (so that it is seen while it runs) and leaves one
// open when it goes, for the screen that replaces it.
TEST_F(TitleExtras, AnExtraEndsTheUpdateItOpensInAndLeavesOneOpenWhenItGoes) {
    struct Case {
        const char* name;
        void (*run)();
        std::function<std::string()> script;  // made when the case starts
        std::vector<uint64_t> shown;          // moments at which the screen shows
    };
    const Case cases[] = {
        {"catalogue", RunTheCatalogueFromTheTitle, [] { return Click(3200, 400, 300, "r"); }, {3100}},
        {"event pictures", RunEventPictureViewer, [] { return Click(3200, 740, 570); }, {3100}},
        {"bonus pictures", RunBonusPictureViewer, [] { return Click(3200, 740, 570); }, {3100}},
        {"music room", RunMusicRoom, [] { return Click(3200, 740, 570); }, {3100}},
        // The person list, the game menu of its first person, the list again.
        {"practice",
         RunMiniGamePractice,
         [] { return Click(3800, 340, 135) + Click(4800, 740, 570) + Click(5800, 400, 500, "r"); },
         {3600, 4600, 5600}},
    };
    for (const Case& c : cases) {
        const uint32_t base = sb->updateDepth;
        BeginScreenUpdate();  // as the title menu leaves it
        DepthSamples samples;
        samples.sb = sb;
        for (uint64_t t : c.shown) samples.at.push_back(plat::headless::Now() + t);
        Script(c.script());
        samples.Arm();
        c.run();
        plat::headless::SetBudget(UINT64_MAX, {});
        EXPECT_TRUE(plat::headless::ScriptDone()) << c.name;
        ASSERT_EQ(samples.depths.size(), c.shown.size()) << c.name;
        for (uint32_t d : samples.depths) EXPECT_EQ(d, base) << c.name << ": the update it was given is still open";
        EXPECT_EQ(sb->updateDepth, base + 1) << c.name;
        EndScreenUpdate();
    }
}

// A strip of the presented picture.
std::vector<uint16_t> Strip(const std::vector<uint16_t>& frame, int x, int w, int y, int h) {
    std::vector<uint16_t> out;
    for (int row = y; row < y + h; ++row)
        out.insert(out.end(), frame.begin() + row * 800 + x, frame.begin() + row * 800 + x + w);
    return out;
}

size_t Differing(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// Leaving an extra, the title menu's wipe comes in from the right over the
// extra's own last picture: nothing in between shows the bare layer below.
// The first picture after the way out whose right side has turned must
// still hold the extra on the left.
TEST_F(TitleExtras, TheTitleMenuWipesInOverTheExtraThatWasLeft) {
    for (int id = 0; id < 500; ++id) g_SystemFile.SetPersonSeen(id, 1);
    g_SystemFile.SetExtraFlag(0, 1);
    const uint32_t depth = sb->updateDepth;
    struct Leaving {
        const char* name;
        int openX, openY;
        int leaveX, leaveY;
        const char* button;
        bool listFirst;  // a list over the screen goes before the screen does
    };
    const Leaving screens[] = {
        {"catalogue", 285, 109, 10, 560, "r", false},
        {"event-pictures", 452, 93, 740, 570, "l", false},
        {"bonus-pictures", 566, 510, 740, 570, "l", false},
        {"music-room", 651, 349, 740, 570, "l", false},
        // The practice's person list, cancelled, closes by itself over the
        // practice's backdrop, which the menu then replaces.
        {"practice", 352, 506, 400, 500, "r", true},
    };
    constexpr size_t kScreens = sizeof screens / sizeof screens[0];
    std::string script;
    uint64_t leaveAt[kScreens];
    uint64_t t = 3000;
    const uint64_t start = plat::headless::Now();
    for (size_t k = 0; k < kScreens; ++k) {
        script += Click(t, screens[k].openX, screens[k].openY);
        script += Click(t + 3500, screens[k].leaveX, screens[k].leaveY, screens[k].button);
        leaveAt[k] = start + t + 3500;
        t += 7000;
    }
    script += "0 answer yes\n" + Click(t, 724, 533);
    Script(script);
    // The layer under the menu and the extras, as it shows by itself.
    const std::vector<uint16_t> bare = plat::headless::Frame();
    struct Seen {
        std::vector<uint16_t> before;
        bool found = false;
        size_t leftChanged = 0, leftBare = 0, rightChanged = 0;
    } seen[kScreens];
    // The strips: on the left the last to be wiped, on the right the first.
    constexpr int kLeftX = 0, kLeftW = 20, kRightX = 760, kRightW = 40, kTop = 100, kRows = 340;
    constexpr size_t kRight = static_cast<size_t>(kRightW) * (kTop + kRows);
    // Each screen is looked at just before it is left, then every 5 ms after
    // until the right strip has turned for the most part (the backdrop's
    // animation changes it only here and there).
    size_t k = 0;
    std::function<void()> poll = [&] {
        const uint64_t now = plat::headless::Now();
        const std::vector<uint16_t>& frame = plat::headless::Frame();
        Seen& s = seen[k];
        if (s.before.empty()) {
            s.before = frame;
            Capture(std::string("extras-leaving-") + screens[k].name + "_before");
            plat::headless::SetBudget(leaveAt[k] + 30, poll);
            return;
        }
        const size_t right = Differing(Strip(frame, kRightX, kRightW, 0, kTop + kRows),
                                       Strip(s.before, kRightX, kRightW, 0, kTop + kRows));
        if (right < kRight / 2 && now < leaveAt[k] + 2500) {
            plat::headless::SetBudget(now + 5, poll);
            return;
        }
        s.found = right >= kRight / 2;
        s.rightChanged = right;
        const std::vector<uint16_t> left = Strip(frame, kLeftX, kLeftW, kTop, kRows);
        s.leftChanged = Differing(left, Strip(s.before, kLeftX, kLeftW, kTop, kRows));
        s.leftBare = Differing(left, Strip(bare, kLeftX, kLeftW, kTop, kRows));
        Capture(std::string("extras-leaving-") + screens[k].name);
        if (++k < kScreens) {
            plat::headless::SetBudget(leaveAt[k] - 200, poll);
            return;
        }
        plat::headless::SetBudget(leaveAt[kScreens - 1] + 7000, [] {
            ADD_FAILURE() << "the title menu was not left with the script";
            std::exit(3);
        });
    };
    plat::headless::SetBudget(leaveAt[0] - 200, poll);
    int newGame = 0;
    EXPECT_EQ(g_Shell.nRunTitleMenu(newGame), 0);
    plat::headless::SetBudget(UINT64_MAX, {});
    EXPECT_TRUE(plat::headless::ScriptDone());
    ASSERT_EQ(k, kScreens);
    for (k = 0; k < kScreens; ++k) {
        ASSERT_TRUE(seen[k].found) << screens[k].name << ": the title menu never came in";
        EXPECT_GT(seen[k].leftBare, static_cast<size_t>(kLeftW * kRows * 19 / 20))
            << screens[k].name << ": the left showing the bare layer";
        if (!screens[k].listFirst) {
            EXPECT_LT(seen[k].leftChanged, static_cast<size_t>(kLeftW * kRows / 20))
                << screens[k].name << ": the left still showing the extra";
        }
    }
    EXPECT_EQ(sb->updateDepth, depth);
}

}  // namespace
