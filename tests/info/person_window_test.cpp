/*
 * Tests the three-layer panel frame, the widgets that draw a person's values and the window that
 * shows one person's sheet. The widget tests draw onto a small keyed surface and compare its
 * pixels with the source picture, which Reference loads whole. The window tests build a
 * CPersonWindow, send click events to OnEvent and read back its fields and the world tables; where
 * a modal loop runs, they queue a timed input script before entering the call that consumes it.
 * Persons, titles and carried items are global records, so tests set the values they depend on
 * first.
 */
#include "engine/big5.h"
#include "engine/surface.h"
#include "info/panel_frame.h"
#include "info/person_window.h"
#include "tests/info/info_fixture.h"
#include "tests/ui/composed_face.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/person_portrait.h"
#include "world/person_table.h"
#include "world/catalogue_records.h"
#include "world/item_table.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <vector>

// The title rows of the constants file (world_constants.cpp fills them).
extern TitleRecord g_titles[TITLE_COUNT];

namespace {

// ------------------------------------------------------------- panel frame

using PanelFrameTest = InfoTest;

// Destroy has to be harmless before creation and when repeated, so it is called once at the start
// and twice at the end. The layers take consecutive z-orders from the given base, here 1280, 1281
// and 1282, and share one rectangle.
TEST_F(PanelFrameTest, SequentialLayersAndASecondDestroy) {
    CPanelFrame frame;
    EXPECT_FALSE(frame.bIsCreated());
    frame.Destroy();
    ASSERT_EQ(frame.bCreateSequential(CRect(12, 51, 384, 356), 1280, nullptr), 1);
    EXPECT_EQ(frame.Back()->zOrder, 1280u);
    EXPECT_EQ(frame.Middle()->zOrder, 1281u);
    EXPECT_EQ(frame.Top()->zOrder, 1282u);
    for (CPictureWindow* layer : {frame.Back(), frame.Middle(), frame.Top()}) {
        EXPECT_EQ(layer->GetRect(), CRect(12, 51, 384, 356));
        EXPECT_TRUE(layer->bIsAttached());
    }
    // Clearing the top leaves the plates on the middle layer.
    const CRect plate(8, 8, 96, 24);
    frame.DrawMiddleDecoration(15, &plate);
    // The top layer is painted first, so that the key pixel found at (20, 20) shows ClearTop at
    // work and not a layer that was still empty. The probe at (40, 20) on the middle layer falls
    // inside the plate, which covers x 8 to 103 and y 8 to 31.
    frame.TopSurface()->FillRect(nullptr, 0x1F);
    frame.ClearTop();
    EXPECT_TRUE(frame.TopSurface()->bIsKeyPixel(CPoint{20, 20}));
    EXPECT_FALSE(frame.MiddleSurface()->bIsKeyPixel(CPoint{40, 20}));
    // One call moves the whole stack: x is read from the top layer and y from the middle one,
    // since layers that moved apart would separate the text from its plates.
    frame.MoveTo(100, 90);
    EXPECT_EQ(frame.Top()->x, 100);
    EXPECT_EQ(frame.Middle()->y, 90);
    frame.Destroy();
    EXPECT_FALSE(frame.bIsCreated());
    EXPECT_EQ(frame.Back(), nullptr);
    frame.Destroy();
}

TEST_F(PanelFrameTest, AFramedPortraitSitsFivePixelsIn) {
    auto target = MakeSurface(kFormat555, 200, 200);
    // 0x8000 sets the one bit that a 5-5-5 colour leaves unused, so the key cannot be mistaken for
    // a drawn colour. After the clear, a pixel that differs from the key was put there by the
    // drawing under test.
    target->SetColourKey16(0x8000);
    target->Clear(nullptr);
    DrawFramedPortrait(target.get(), CPoint{24, 76}, 1);
    CSurface face;
    ASSERT_TRUE(DrawPersonPortrait(&face, 1, 0));
    // The face's pixels from (29, 81), the frame's corner at (24, 76).
    int same = 0;
    // Steps of 9 over 80 pixels give 0, 9 and so on up to 72, nine positions on each axis. That
    // makes 9 * 9 = 81 samples, and a single mismatch fails the check below.
    for (int y = 0; y < 80; y += 9)
        for (int x = 0; x < 80; x += 9)
            same += target->GetPixel16(CPoint{29 + x, 81 + y}) == face.GetPixel16(CPoint{x, y});
    EXPECT_EQ(same, 81);
    // The given point is the frame's outer corner: (24, 76) is painted, while its diagonal
    // neighbour outside stays key.
    EXPECT_FALSE(target->bIsKeyPixel(CPoint{24, 76}));
    EXPECT_TRUE(target->bIsKeyPixel(CPoint{23, 75}));
}

// ---------------------------------------------------------- value widgets

// The whole picture drawn at (0, 0) of a fresh surface, to read its rows.
std::unique_ptr<CSurface> Reference(uint32_t picture) {
    CSurface s;
    EXPECT_TRUE(LoadArchiveImage(&s, picture, 0));
    auto ref = MakeSurface(kFormat555, s.width, s.height);
    ref->SetColourKey16(0x8000);
    ref->Clear(nullptr);
    // Index 0 of a palette picture is transparent. With the key set, those pixels are skipped by
    // the draw and remain 0x8000 in the result, so they can be compared directly with the
    // untouched pixels of a widget's keyed surface.
    if (s.Format() == kFormat8) s.SetColourKey8(0);
    const CRect to(0, 0, s.width, s.height);
    ref->Draw(&s, &to, nullptr, 1);
    return ref;
}

TEST_F(InfoTest, AnAbilityAboveAHundredWithABonus) {
    auto s = MakeSurface(kFormat555, 200, 16);
    s->SetColourKey16(0x8000);
    s->Clear(nullptr);
    // The 120 already includes the bonus of 30, so the base part is 120 - 30 = 90 pixels. The bar
    // ends at 100, which leaves the bonus 10 pixels instead of 30.
    DrawAbilityBarValues(s.get(), CPoint{0, 0}, 120, 30, 0);
    auto bar = Reference(kAbilityBarPicture);
    const int y = 8;
    // 90 pixels of the base part from row 48, then 10 of the bonus from row 64.
    for (int x = 1; x <= 90; ++x) ASSERT_EQ(s->GetPixel16(CPoint{x, y}), bar->GetPixel16(CPoint{x, 48 + y})) << x;
    for (int x = 91; x <= 100; ++x) ASSERT_EQ(s->GetPixel16(CPoint{x, y}), bar->GetPixel16(CPoint{x, 64 + y})) << x;
    // Column 102 lies past the full length of 100, so it shows row 0 of the picture, the bar's
    // background.
    EXPECT_EQ(s->GetPixel16(CPoint{102, y}), bar->GetPixel16(CPoint{102, y}));
    // The value and its bonus printed at +112 and +136.
    auto inked = [&](int x0, int x1) {
        // Tells whether columns x0 to x1 - 1 hold a pixel other than the key in the 16 rows. It
        // captures the surface by reference and so reports its present contents, which lets it
        // serve again after the clear below.
        for (int x = x0; x < x1; ++x)
            for (int yy = 0; yy < 16; ++yy)
                if (!s->bIsKeyPixel(CPoint{x, yy})) return true;
        return false;
    };
    EXPECT_TRUE(inked(112, 136));
    EXPECT_TRUE(inked(136, 176));
    // Without a bonus nothing is printed after the value.
    s->Clear(nullptr);
    // A value of 60 takes its base part from row 16, where the 90 pixels above came from row 48,
    // so the row depends on the values drawn. Column 30 lies within the 60, and column 70 beyond
    // it shows the background.
    DrawAbilityBarValues(s.get(), CPoint{0, 0}, 60, 0, 0);
    EXPECT_FALSE(inked(136, 176));
    EXPECT_EQ(s->GetPixel16(CPoint{30, y}), bar->GetPixel16(CPoint{30, 16 + y}));
    EXPECT_EQ(s->GetPixel16(CPoint{70, y}), bar->GetPixel16(CPoint{70, y}));
}

// A person's bar counts what his titles give: the base part, then the
// title's bonus in the bonus row, and the value with "(+n)" beside it.
TEST_F(InfoTest, ATitledPersonsBarShowsTheRaise) {
    CPerson& p = GetAnyPersonById(5);
    // Titles, owned items and illness are taken away first, so that title 7 alone accounts for the
    // difference between the base value and the shown one.
    for (int t = 0; t < TITLE_COUNT; ++t) p.SetHoldsTitle(t, 0);
    for (int id = 0; id < ITEM_COUNT; ++id)
        if (GetItemById(id).GetOwner() == 5) GetItemById(id).ClearOwner();
    p.SetIll(0);
    p.SetBaseAbility(1, 40);
    // The title table is global, so the row is put back at the end. The checks in between are
    // EXPECTs, which go on after a failure, so the restoring line is still reached.
    const TitleRecord saved = g_titles[7];
    // The ability number sits from bit 5 upwards and the amount below it: 1 << 5 | 15 is 47,
    // ability 1 raised by 15. With the base of 40 set above, the titled value becomes 55.
    g_titles[7].effect = static_cast<uint8_t>(1 << 5 | 15);  // might +15
    auto bar = Reference(kAbilityBarPicture);
    const int y = 8;
    for (const bool titled : {false, true}) {
        p.SetHoldsTitle(7, titled ? 1 : 0);
        auto s = MakeSurface(kFormat555, 200, 16);
        s->SetColourKey16(0x8000);
        s->Clear(nullptr);
        DrawAbilityBar(5, CPoint{0, 0}, s.get(), 1, 0);
        EXPECT_EQ(p.nGetAbility(1), titled ? 55 : 40);
        EXPECT_EQ(s->GetPixel16(CPoint{30, y}), bar->GetPixel16(CPoint{30, 16 + y})) << titled;
        // Column 50 lies between 40 and 55. Without the title it is past the end of the bar and
        // shows the background from row 0; with the title it belongs to the bonus, drawn from row
        // 32. Column 30 is base part both times.
        EXPECT_EQ(s->GetPixel16(CPoint{50, y}), bar->GetPixel16(CPoint{50, (titled ? 32 : 0) + y})) << titled;
        bool bonusText = false;
        for (int x = 136; x < 176 && !bonusText; ++x)
            for (int yy = 0; yy < 16; ++yy) bonusText = bonusText || !s->bIsKeyPixel(CPoint{x, yy});
        EXPECT_EQ(bonusText, titled);
    }
    // Unless asked for the bare values (the ability editor).
    auto s = MakeSurface(kFormat555, 200, 16);
    s->SetColourKey16(0x8000);
    s->Clear(nullptr);
    // The person still holds title 7 from the last pass of the loop. The final argument of 1 makes
    // the bar ignore it, so column 50 is background again, as for a plain 40.
    DrawAbilityBar(5, CPoint{0, 0}, s.get(), 1, 1);
    EXPECT_EQ(s->GetPixel16(CPoint{50, y}), bar->GetPixel16(CPoint{50, y}));
    g_titles[7] = saved;
    p.SetHoldsTitle(7, 0);
}

// The values stand on both sides of the steps: 20 gives the first icon picture 69704 and 21 gives
// 69705, and 90 and 91 do the same for the third icon. At 0 the three icons are 69703.
TEST_F(InfoTest, IntimacyIcons) {
    const struct {
        int intimacy;
        uint32_t icons[3];
    } cases[] = {
        {0, {69703, 69703, 69703}},  {20, {69704, 69703, 69703}}, {21, {69705, 69703, 69703}},
        {61, {69705, 69705, 69703}}, {90, {69705, 69705, 69704}}, {91, {69705, 69705, 69705}},
    };
    CPerson& p = GetAnyPersonById(5);
    for (const auto& c : cases) {
        p.SetIntimacy(c.intimacy);
        ASSERT_EQ(p.GetIntimacy(), c.intimacy);
        auto s = MakeSurface(kFormat555, 64, 16);
        s->SetColourKey16(0x8000);
        s->Clear(nullptr);
        DrawIntimacyIcons(5, 0, 0, s.get());
        for (int i = 0; i < 3; ++i) {
            auto icon = Reference(c.icons[i]);
            int same = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    same += s->GetPixel16(CPoint{16 * i + x, y}) == icon->GetPixel16(CPoint{x, y});
            // 256 is the full 16 by 16 cell, so transparent pixels have to agree too. Reference
            // leaves them at the same key value as the surface drawn on.
            EXPECT_EQ(same, 256) << c.intimacy << " icon " << i;
        }
    }
}

TEST_F(InfoTest, SkillPipsAndRenown) {
    CPerson& p = GetAnyPersonById(5);
    auto pips = Reference(GetSkillPipPicture(3));
    // Finds which 16-pixel cell of the pip strip equals the pip drawn at position i, and returns
    // the cell's x offset, or -1 when none of the offsets 0 to 96 fits. The first match wins, so
    // two identical cells would be reported as the left one.
    auto cellOf = [&](const CSurface& s, int i) {
        for (int cell = 0; cell <= 96; cell += 16) {
            bool same = true;
            for (int y = 0; y < 16 && same; ++y)
                for (int x = 0; x < 16 && same; ++x)
                    same = s.GetPixel16(CPoint{16 * i + x, y}) == pips->GetPixel16(CPoint{cell + x, y});
            if (same) return cell;
        }
        return -1;
    };
    const struct {
        int level, ill, raw;
        int cells[4];
    } cases[] = {
        {5, 0, 1, {64, 64, 64, 64}}, {3, 0, 0, {0, 16, 32, 80}},
        {3, 1, 0, {96, 96, 80, 80}},  // ill: one lower, ill pips
        {3, 1, 1, {0, 16, 32, 80}},   // raw levels ignore the illness
        {0, 0, 1, {80, 80, 80, 80}},
    };
    // Level 3 in good health lights cells 0, 16 and 32 and leaves the fourth pip at the empty cell
    // 80. Ill, it counts as 2: two pips from cell 96, then two empty ones. Level 5 does not add a
    // fifth pip but turns the four to cell 64.
    for (const auto& c : cases) {
        p.SetSkillLevel(3, c.level);
        p.SetIll(c.ill);
        auto s = MakeSurface(kFormat555, 64, 16);
        s->SetColourKey16(0x8000);
        s->Clear(nullptr);
        DrawSkillLevelPips(5, CPoint{0, 0}, s.get(), 3, c.raw);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(cellOf(*s, i), c.cells[i]) << c.level << " " << c.ill << " pip " << i;
    }
    p.SetIll(0);
    auto fame = Reference(kFamePicture);
    for (const int value : {9, 55, 100}) {
        p.SetFame(value);
        auto s = MakeSurface(kFormat555, 80, 16);
        DrawRenownBar(5, CPoint{0, 0}, s.get(), 1);
        int lit = 0;
        // Segments lie 8 pixels apart and are sampled at their column 3; column 11 of the picture
        // is the same spot in its second segment. A started ten is not lit: 9 gives 0 segments, 55
        // gives 5 and 100 gives 10.
        for (int i = 0; i < 10; ++i) lit += s->GetPixel16(CPoint{8 * i + 3, 8}) == fame->GetPixel16(CPoint{11, 8});
        EXPECT_EQ(lit, value / 10) << value;
    }
}

// ----------------------------------------------------------- person window

class PersonWindowTest : public InfoTest {
protected:
    static CPoint PosOf(const CTextButton* b) { return CPoint{b->x, b->y}; }
};

// Buttons are stacked from y 538 upwards at a pitch of 44: 538, 494, 450. A button the window does
// not offer stays null, so code that uses these pointers has to check them first.
TEST_F(PersonWindowTest, TheProtagonistsButtonsStackUpwards) {
    uint32_t id = 0, index = 0;
    CPersonWindow w(&id, &index, 1, 0, nullptr, kPersonView, 0, 1);
    w.Create(1280);
    ASSERT_EQ(w.protagonist, 1);
    ASSERT_NE(w.closeButton, nullptr);
    ASSERT_NE(w.cardsButton, nullptr);
    ASSERT_NE(w.valuablesButton, nullptr);
    EXPECT_EQ(PosOf(w.closeButton), (CPoint{702, 538}));
    EXPECT_EQ(PosOf(w.cardsButton), (CPoint{702, 494}));
    EXPECT_EQ(PosOf(w.valuablesButton), (CPoint{702, 450}));
    EXPECT_EQ(w.nextButton, nullptr);
    EXPECT_EQ(w.previousButton, nullptr);
    EXPECT_EQ(w.acceptButton, nullptr);
    EXPECT_EQ(w.hallButton, nullptr);
    EXPECT_EQ(w.header.Back()->x, 32);
    EXPECT_EQ(w.details.Back()->GetRect(), CRect(432, 20, 312, 552));
    EXPECT_TRUE(w.details.Back()->bIsVisible());
    Shoot("person_window");
    w.Hide();
}

TEST_F(PersonWindowTest, ATownspersonSitsFurtherRightWithoutDetails) {
    uint32_t id = 1001, index = 0;
    CPersonWindow w(&id, &index, 1, 0, nullptr, kPersonView, 0, 1);
    w.Create(1280);
    EXPECT_EQ(w.header.Back()->GetRect(), CRect(208, 12, 384, 80));
    EXPECT_EQ(w.profile.Back()->GetRect(), CRect(208, 404, 384, 172));
    EXPECT_EQ(w.portrait->x, 248);
    // The details panel exists for a townsperson as well and is merely hidden, so the test asks
    // for its visibility and not for a null layer.
    EXPECT_FALSE(w.details.Back()->bIsVisible());
    EXPECT_EQ(w.valuablesButton, nullptr);
    Shoot("person_window_townsperson");
    w.Hide();
}

// A registered officer has no portrait picture: the window shows the face
// composed from his parts, both where the officer editor asks before deleting
// him and where the new game edits him as the protagonist.
TEST_F(PersonWindowTest, ARegisteredOfficerShowsHisComposedFace) {
    const int officer = 800;
    CSurface figure;
    ComposeOwnFigure(officer, figure);
    // A fatal failure inside ComposeOwnFigure ends that helper but not its caller. Without this
    // check the test would go on to compare the window with an unfinished figure.
    if (HasFatalFailure()) return;
    // Under the face, the backdrop picture at (-40, 88).
    auto ground = MakeSurface(kFormat555, 304, 400);
    ground->SetColourKey16(0x8000);
    ground->Clear(nullptr);
    CSurface back;
    ASSERT_TRUE(LoadArchiveImage(&back, kPortraitBackPicture, 0));
    if (back.Format() == kFormat8) back.SetColourKey8(0);
    // The picture starts 40 pixels left of the surface, so its columns 40 to 343 fill the width of
    // 304. Its 312 rows begin at 88 and end at 400, the bottom edge.
    DrawPicturePart(ground.get(), back, CRect(0, 0, 384, 312), CPoint{-40, 88});
    struct Case {
        uint32_t mode;
        int choice;
        const char* capture;
    } cases[] = {{kPersonView, 1, "person_window_registered_officer"}, {kPersonEdited, 0, nullptr}};
    for (const Case& c : cases) {
        // Both modes run through the same lines, so the trace adds the mode to a failure message.
        SCOPED_TRACE(c.mode);
        uint32_t id = static_cast<uint32_t>(officer), index = 0;
        CPersonWindow w(&id, &index, 1, c.choice, nullptr, c.mode, 0, 2);
        w.Create(1280);
        ASSERT_NE(w.portrait, nullptr);
        ASSERT_NE(w.portrait->OwnedSurface(), nullptr);
        ExpectFigureShown(figure, *w.portrait->OwnedSurface(), ground.get());
        if (c.capture) Shoot(c.capture);
        w.Hide();
    }
}

TEST_F(PersonWindowTest, PagingWrapsAround) {
    uint32_t ids[3] = {1, 2, 3};
    // The window works on the caller's index through the pointer: it starts at 2, which is person
    // 3, and paging writes the new position back. The variable therefore has to outlive the
    // window.
    uint32_t index = 2;
    CPersonWindow w(ids, &index, 3, 0, nullptr, kPersonChoice, 0, 0);
    w.Create(1280);
    ASSERT_NE(w.nextButton, nullptr);
    ASSERT_NE(w.previousButton, nullptr);
    // Next takes the spot at 494 that the cards button has in the protagonist's view, so a place
    // in the stack depends on which buttons the window offers.
    EXPECT_EQ(PosOf(w.nextButton), (CPoint{702, 494}));
    EXPECT_EQ(PosOf(w.previousButton), (CPoint{702, 450}));
    EXPECT_EQ(w.details.Back()->y, 40);
    EXPECT_EQ(w.details.Back()->h, 460);
    UiEventRecord ev;
    ev.code = kEventLeftClick;
    // Setting the result to a button's command and handing the record to OnEvent acts like a click
    // on that button, without a modal loop. Next from the last index 2 wraps to 0, and previous
    // from 0 wraps back to 2.
    ev.result = kCmdNext;
    w.OnEvent(ev);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(w.current, 1);
    ev.result = kCmdPrevious;
    w.OnEvent(ev);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(w.current, 3);
    w.Hide();
}

TEST_F(PersonWindowTest, GoingUpAfterARerollRestoresTheValues) {
    uint32_t ids[2] = {4, 7};
    uint32_t index = 0;
    CPerson& p = GetAnyPersonById(4);
    // A reroll writes into the shared person record at once, so the five base values are copied
    // before the window opens.
    const int before[5] = {p.GetBaseAbility(0), p.GetBaseAbility(1), p.GetBaseAbility(2), p.GetBaseAbility(3),
                           p.GetBaseAbility(4)};
    CPersonWindow w(ids, &index, 2, 1, nullptr, kPersonRolled, 0, 0);
    w.Create(1280);
    ASSERT_NE(w.rerollButton, nullptr);
    ASSERT_NE(w.acceptButton, nullptr);
    UiEventRecord ev;
    ev.code = kEventLeftClick;
    bool changed = false;
    // A roll may happen to give the old values again, so up to eight are tried. The loop stops at
    // the first change, since the test needs a difference that leaving the person can undo.
    for (int i = 0; i < 8 && !changed; ++i) {
        ev.result = kCmdReroll;
        w.OnEvent(ev);
        for (int k = 0; k < 5; ++k) changed |= p.GetBaseAbility(k) != before[k];
    }
    ASSERT_TRUE(changed);
    for (int k = 0; k < 5; ++k) EXPECT_LE(std::abs(p.GetBaseAbility(k) - before[k]), 5);
    // Leaving person 4 without accepting has to undo the roll. With two entries, previous from
    // index 0 wraps to 1, and the record of person 4 must then hold the copied values.
    ev.result = kCmdPrevious;
    w.OnEvent(ev);
    EXPECT_EQ(index, 1u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(p.GetBaseAbility(k), before[k]) << k;
    w.Hide();
}

TEST_F(PersonWindowTest, EditedSkillsCycleAndACancelledAbilityStays) {
    uint32_t id = 800, index = 0;
    CPerson& p = GetAnyPersonById(800);
    p.SetSkillLevel(2, 5);
    p.SetBaseAbility(1, 40);
    CPersonWindow w(&id, &index, 1, 1, nullptr, kPersonEdited, 0, 0);
    w.Create(1280);
    ASSERT_NE(w.editButtons[0], nullptr);
    EXPECT_EQ(PosOf(w.editButtons[1]), (CPoint{476, 232}));
    // The edit buttons hold the five abilities first and the skills after them, so 5 + 9 is the
    // button of skill 9.
    EXPECT_EQ(PosOf(w.editButtons[5 + 9]), (CPoint{576, 366}));
    UiEventRecord ev;
    ev.code = kEventLeftClick;
    // A click raises the skill by one and wraps after 5. Starting from 5, the first event gives 0
    // and the second, sent with the same record, gives 1.
    ev.result = kCmdFirstSkill + 2;
    w.OnEvent(ev);
    EXPECT_EQ(p.GetRawSkillLevel(2), 0);
    w.OnEvent(ev);
    EXPECT_EQ(p.GetRawSkillLevel(2), 1);
    // The number dialog closed with Esc changes nothing.
    Script(At(300) + "key 27\n");
    ev.result = kCmdFirstAbility + 1;
    // The number dialog runs its own loop inside this call, so the Esc key had to be scripted
    // beforehand; queued afterwards it would come too late to close the dialog.
    w.OnEvent(ev);
    EXPECT_EQ(p.GetBaseAbility(1), 40);
    w.Hide();
}

TEST_F(PersonWindowTest, ShowPersonWindowClosesOnARightClick) {
    // The script is queued before the call because ShowPersonWindow returns only once the window
    // has closed.
    Script(At(200) + "capture person_window_run\n" + Click(400, 300, 300, "r"));
    EXPECT_EQ(ShowPersonWindow(0, 1280), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
    // A list that names nobody shows nothing.
    uint32_t index = 1, id = 0;
    // Index 1 lies past a list of one entry, and the next call passes no list. No input is queued
    // for either, so both have to return 0 without waiting for a click.
    EXPECT_EQ(RunPersonWindow(&id, &index, 1, 1280, 0, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(RunPersonWindow(nullptr, &index, 1, 1280, 0, nullptr, 0, 0, 1), 0);
}

TEST_F(PersonWindowTest, DecideAsksTheCallback) {
    static int asked = -1;
    static int answer = 0;
    uint32_t ids[2] = {2, 3};
    uint32_t index = 1;
    // Refused first: the window stays; accepted the second time.
    const CPoint decide{702 + 48, 494 + 20};
    Script(Click(200, decide.x, decide.y) + At(600) + "capture person_window_choice\n" +
           Click(800, decide.x, decide.y));
    answer = 0;
    // Refuses once, then accepts.
    struct Flip {
        // The callback is a plain function pointer and cannot capture, which is why asked and
        // answer are static. Returning answer++ gives 0 for the first click and 1 for the second.
        static int Accept(int person) {
            asked = person;
            return answer++;
        }
    };
    // Index 1 names person 3, so the callback receives the person's id and not the position. The
    // result 1 tells an accepted choice from a window that was merely closed.
    EXPECT_EQ(RunPersonWindow(ids, &index, 2, 1280, 1, &Flip::Accept, kPersonChoice, 0, 0), 1);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(index, 1u);
}

// The panels' top layers, to see whether the sheet was drawn anew.
std::vector<uint16_t> SheetPixels(const CPersonWindow& w) {
    // Samples every second pixel in both directions, enough to notice redrawn text or bars at a
    // quarter of the reads. The order is fixed, so two results can be compared as whole vectors.
    std::vector<uint16_t> px;
    for (const CSurface* s : {w.header.TopSurface(), w.details.TopSurface()})
        for (int y = 0; y < s->height; y += 2)
            for (int x = 0; x < s->width; x += 2) px.push_back(s->GetPixel16(CPoint{x, y}));
    return px;
}

// "貴重品" lists the protagonist's valuables above the sheet; what happens
// meanwhile to his health or his equipment shows on the
// sheet afterwards.
TEST_F(PersonWindowTest, TheValuablesButtonListsThemAndShowsWhatChanged) {
    CProtagonist& me = GetProtagonistTable();
    CPerson& hero = GetAnyPersonById(0);
    const auto dropCarried = [&] {
        for (int slot = 0; slot < PROTAGONIST_ITEM_SLOTS; ++slot)
            if (bIsValidItemId(me.GetItem(slot))) me.RemoveItem(me.GetItem(slot));
    };
    const int firstItem = 0;
    dropCarried();
    me.AddItem(firstItem);
    std::vector<uint32_t> buffer(ITEM_COUNT);
    // The button needs something to list, so the test first makes sure that the item just added is
    // found by the query.
    ASSERT_GT(QueryCarriedItems(buffer, 0, 0, nullptr), 0);
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        bool redrawn;
    } cases[] = {
        {"same", [] {}, false},
        {"cured", [&] { hero.SetIll(0); }, true},
        {"weapon", [&] { me.SetEquippedWeapon(firstItem); }, true},
        {"armour", [&] { me.SetEquippedArmour(firstItem); }, true},
    };
    for (const auto& c : cases) {
        // Each case starts ill and unequipped, so its change is a real one; the case "same"
        // changes nothing and must leave the sheet's pixels as they were.
        hero.SetIll(1);
        me.SetEquippedWeapon(ITEM_NONE);
        me.SetEquippedArmour(ITEM_NONE);
        uint32_t id = 0, index = 0;
        CPersonWindow w(&id, &index, 1, 0, nullptr, kPersonView, 0, 1);
        w.Create(1280);
        ASSERT_NE(w.valuablesButton, nullptr);
        const std::vector<uint16_t> before = SheetPixels(w);
        const std::string said = g_MessageWindow.GetLastText();
        const std::string shot = std::string("person_window_valuables_") + c.name;
        // The change comes while the list is up; a right click closes it.
        plat::headless::SetBudget(plat::headless::Now() + 400, c.meanwhile);
        Script(At(600) + "capture " + shot + "\n" + Click(700, 300, 300, "r"));
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = kCmdValuables;
        w.OnEvent(ev);
        // The budget is lifted again, so that the callback cannot run during the checks or in the
        // next case.
        plat::headless::SetBudget(UINT64_MAX, {});
        EXPECT_TRUE(plat::headless::ScriptDone()) << c.name;
        EXPECT_EQ(g_MessageWindow.GetLastText(), said) << c.name;
        EXPECT_EQ(SheetPixels(w) != before, c.redrawn) << c.name;
        w.Hide();
    }
    hero.SetIll(0);
    me.SetEquippedWeapon(ITEM_NONE);
    me.SetEquippedArmour(ITEM_NONE);
    dropCarried();
}

// A capture read back: its RGB bytes, or empty when it cannot be read.
std::vector<uint8_t> ReadCapture(const std::string& path) {
    // The read fills in the image's own format, so RGB is set after it and before PNG_IMAGE_SIZE,
    // which depends on the format. An 800 by 600 capture then takes 800 * 600 * 3 = 1440000 bytes.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

// "卡" lists the cards the person owns; without any the talk window says so.
// The protagonist's list is his own list screen.
TEST_F(PersonWindowTest, TheCardsButtonListsTheOwnedCards) {
    // The title gives the protagonist at least one card, so his case is sure to have a list.
    GetAnyPersonById(0).SetHoldsTitle(1, 1);
    std::vector<uint32_t> buffer(CATALOGUE_COUNT);
    int without = -1;
    for (int id = 1; id < 100 && without < 0; ++id)
        if (GetAnyPersonById(id).bExists() && QueryCatalogueEntries(id, buffer, 0x7a000000u, nullptr) == 0)
            without = id;
    ASSERT_GE(without, 0);
    int with = -1;
    for (int id = 1; id < 100 && with < 0; ++id)
        if (GetAnyPersonById(id).bExists() && QueryCatalogueEntries(id, buffer, 0x7a000000u, nullptr) > 0) with = id;
    // When none of the persons searched owns a card, one is given a title. Person 1 is taken
    // unless he is the one without cards, in which case it is person 2, so the two cases keep
    // different persons.
    if (with < 0) {
        GetAnyPersonById(without == 1 ? 2 : 1).SetHoldsTitle(2, 1);
        with = without == 1 ? 2 : 1;
    }
    const struct {
        int person;
        bool list;
    } cases[] = {{0, true}, {with, true}, {without, false}};
    const CPoint cards{702 + 48, 494 + 20};
    for (const auto& c : cases) {
        const std::string said = g_MessageWindow.GetLastText();
        const std::string before = "person_window_cards_" + std::to_string(c.person) + "_before";
        const std::string after = "person_window_cards_" + std::to_string(c.person);
        // The list (or the talk box) goes with a right click, the window
        // with the next one.
        Script(At(300) + "capture " + before + "\n" + Click(400, cards.x, cards.y) + At(1400) + "capture " + after +
               "\n" + Click(1500, 300, 300, "r") + Click(2500, 300, 300, "r"));
        EXPECT_EQ(ShowPersonWindow(c.person, 1280), 0);
        EXPECT_TRUE(plat::headless::ScriptDone()) << c.person;
        const std::string dir = std::string(TESSALY_BIN_DIR) + "/../captures/";
        const std::vector<uint8_t> a = ReadCapture(dir + before + ".png"), b = ReadCapture(dir + after + ".png");
        ASSERT_EQ(a.size(), 800u * 600 * 3);
        ASSERT_EQ(b.size(), a.size());
        // The list's upper part, over the portrait and the header.
        int changed = 0;
        for (int y = 60; y < 300; y += 4)
            for (int x = 230; x < 580; x += 4) changed += a[(y * 800 + x) * 3] != b[(y * 800 + x) * 3];
        // The grid has 60 rows of 88 points, 5280 in all, and compares the red byte of each. More
        // than 1000 changed points mean that a list covers this area; fewer are expected when just
        // the talk window speaks.
        EXPECT_EQ(changed > 1000, c.list) << c.person << ": " << changed;
        if (c.list) EXPECT_EQ(g_MessageWindow.GetLastText(), said) << c.person;
        else EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(21060));
    }
    GetAnyPersonById(0).SetHoldsTitle(1, 0);
}

}  // namespace

namespace {

// A new character's sheet: the frame behind the total of the rolled values
// holds the total's plate and leaves the first ability's label free below it.
TEST_F(PersonWindowTest, TheRolledTotalsFrameHoldsItsPlateAboveTheFirstAbility) {
    CSurface frame;
    ASSERT_TRUE(LoadArchiveImage(&frame, kRolledValuesPicture, 0));
    const CRect drawn(32, 138, frame.width, frame.height);
    const CRect plate(176, 144, 96, 24), firstAbility(40, 168, 232, 24);
    auto inside = [&](const CRect& r) {
        return r.x >= drawn.x && r.y >= drawn.y && r.x + r.w <= drawn.x + drawn.w && r.y + r.h <= drawn.y + drawn.h;
    };
    // The plate ends at x 272 and y 168, so a frame drawn from (32, 138) must be at least 240 wide
    // and 30 high. The first ability starts at 168 as well, so together the two checks allow a
    // height of exactly 30.
    EXPECT_TRUE(inside(plate)) << drawn.w << "x" << drawn.h;
    EXPECT_LE(drawn.y + drawn.h, firstAbility.y) << drawn.w << "x" << drawn.h;
}

}  // namespace
