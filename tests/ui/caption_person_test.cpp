/*
 * Exercises the fading caption and the person buttons on a headless screen with a picture behind
 * them. Captions are driven either step by step, reading state and opacity after each step, or by
 * calls that wait, where the count of presents tells how often the screen was updated. The button
 * tests load a scenario, pick persons by whether the protagonist knows them, and compare pixels of
 * the composed faces and of the screen. The world, the shell and the image library are globals, so
 * the fixtures prepare them anew for each test.
 */
#include "engine/big5.h"
#include "engine/descrambler.h"
#include "shell/game_shell.h"
#include "tests/engine/ui_fixture.h"
#include "ui/fading_caption.h"
#include "ui/image_library.h"
#include "ui/person_button.h"
#include "ui/picture_window.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        backdrop.LoadImage(CPoint{0, 0}, 1, 69735, nullptr, 0);
        backdrop.Attach();
        backdrop.SetVisible(1);
        // The whole 800 x 600 screen is presented once here, so that the presents a test counts
        // and the pixels it reads start from a finished backdrop.
        sb->AddDirtyRect(CRect(0, 0, 800, 600));
        sb->Present();
    }
    void TearDown() override {
        // The backdrop goes before the library its picture was loaded through is closed.
        backdrop.Reset();
        g_ImageLibrary.CloseAll();
        UiTest::TearDown();
    }
    CPictureWindow backdrop;
};

// ------------------------------------------------------------------ caption

using CaptionTest = ScreenTest;

// Both flags of SetText and FadeOut are 0 at first, so a call only starts a transition and the
// test's own Step calls carry it on. A step adds 32 to the opacity; the eighth would reach 256 and
// ends at 255.
TEST_F(CaptionTest, EightStepsATransition) {
    CFadingCaption caption;
    caption.Create(500);
    caption.Show();
    caption.SetText(Big5C("前往洛陽"), 0, 0);
    EXPECT_EQ(caption.state, kCaptionFirstIn);
    std::vector<int> opacity;
    for (int i = 0; i < 8; ++i) {
        caption.Step();
        opacity.push_back(caption.background.opacity);
        EXPECT_EQ(caption.textWindow.opacity, caption.background.opacity);
    }
    EXPECT_EQ(opacity, (std::vector<int>{32, 64, 96, 128, 160, 192, 224, 255}));
    EXPECT_EQ(caption.state, kCaptionShown);
    EXPECT_STREQ(caption.shownText, Big5C("前往洛陽"));
    // The same text again does nothing; another fades the text only.
    caption.SetText(Big5C("前往洛陽"), 0, 0);
    EXPECT_EQ(caption.state, kCaptionShown);
    caption.SetText(Big5C("抵達長安"), 0, 0);
    EXPECT_EQ(caption.state, kCaptionChanging);
    int steps = 0;
    // The limit of 40 makes a caption that never settles fail the count below instead of hanging
    // the test.
    while (caption.state != kCaptionShown && steps < 40) {
        caption.Step();
        EXPECT_EQ(caption.background.opacity, 255);
        ++steps;
    }
    // Eight steps take the old text out and eight bring the new one in, while the background stays
    // at 255.
    EXPECT_EQ(steps, 16);
    EXPECT_STREQ(caption.shownText, Big5C("抵達長安"));
    caption.FadeOut(0, 0);
    for (int i = 0; i < 8; ++i) caption.Step();
    EXPECT_EQ(caption.state, kCaptionHidden);
    EXPECT_EQ(caption.background.opacity, 0);
    EXPECT_STREQ(caption.shownText, "");
    // Fading out a hidden caption does nothing: it is not left fading, and a
    // run with animation does not wait.
    caption.FadeOut(0, 0);
    EXPECT_EQ(caption.state, kCaptionHidden);
    // The headless clock stands still unless something waits, so an unchanged time shows that the
    // call returned at once.
    const uint64_t before = plat::headless::Now();
    caption.FadeOut(1, 1);
    EXPECT_EQ(caption.state, kCaptionHidden);
    EXPECT_EQ(plat::headless::Now(), before);
    caption.Destroy();
}

// The first flag makes the call return only when the transition is over, the second shows its
// steps. Without the second the eight steps collapse into one present; with it there are eight.
TEST_F(CaptionTest, AWaitWithoutAnimationPresentsOnceFullyShown) {
    CFadingCaption caption;
    caption.Create(500);
    caption.Show();
    const uint32_t before = plat::headless::PresentCount();
    caption.SetText(Big5C("前往洛陽"), 1, 0);
    EXPECT_EQ(plat::headless::PresentCount() - before, 1u);
    EXPECT_EQ(caption.state, kCaptionShown);
    EXPECT_EQ(caption.background.opacity, 255);
    // With animation each step is presented on its own.
    const uint32_t start = plat::headless::PresentCount();
    caption.FadeOut(1, 1);
    EXPECT_EQ(caption.state, kCaptionHidden);
    EXPECT_EQ(plat::headless::PresentCount() - start, 8u);
    caption.Destroy();
}

// The room is 100 bytes with the closing zero, so 99 single-byte letters fit. A Big5 character
// takes two bytes: after a leading "a" 49 of them fill 1 + 98 = 99, but without it 49 stop at 98,
// as byte 99 would be half of the fiftieth.
TEST_F(CaptionTest, LongTextsAreCutOnACharacterWithinTheHundredBytes) {
    const struct {
        std::string text;
        size_t kept;
    } cases[] = {
        {std::string(510, 'a'), 99},
        {"a" +
             [] {
                 std::string s;
                 for (int i = 0; i < 255; ++i) s += Big5("字");
                 return s;
             }(),
         99},
        {[] {
             std::string s;
             for (int i = 0; i < 255; ++i) s += Big5("字");
             return s;
         }(),
         98},
        {Big5("短句"), 4},
    };
    for (const auto& c : cases) {
        CFadingCaption caption;
        caption.Create(500);
        caption.SetText(c.text.c_str(), 0, 0);
        // The caption is neither shown nor stepped, so the cut text is still the pending one.
        EXPECT_EQ(std::strlen(caption.pendingText), c.kept);
        EXPECT_EQ(std::string(caption.pendingText), c.text.substr(0, c.kept));
        caption.Destroy();
    }
}

TEST_F(CaptionTest, CaptureMidFade) {
    CFadingCaption caption;
    caption.Create(500);
    caption.Show();
    // This call waits until the first text is fully shown, so that the next one starts a change of
    // text and not a first fade in.
    caption.SetText(Big5C("前往洛陽，路途遙遠，請小心盜賊。"), 1, 0);
    caption.SetText(Big5C("抵達長安城"), 0, 0);
    // Of the twelve steps eight fade the old text out and four bring the new one in: 4 x 32 = 128.
    for (int i = 0; i < 12; ++i) caption.Step();
    sb->Present();
    EXPECT_EQ(caption.background.opacity, 255);
    EXPECT_EQ(caption.textWindow.opacity, 128);
    Capture("caption_mid_fade");
    caption.Destroy();
}

// ------------------------------------------------------------ person buttons

class PersonButtonTest : public ScreenTest {
protected:
    // The scenario is loaded afresh for each test, because MeetProtagonist changes persons in the
    // global world and would otherwise alter whom FindPerson picks in the next.
    void SetUp() override {
        ScreenTest::SetUp();
        DataCoderConfig config{kDataCoderConfigTag, 0};
        DataCoderConfigure(&config);
        g_World.Reset();
        ASSERT_EQ(g_World.LoadScenario(1), 1);
        g_Shell.SetProtagonistId(PERSON_NONE);
    }
    void TearDown() override {
        g_Shell.SetProtagonistId(PERSON_NONE);
        ScreenTest::TearDown();
    }
    // A sample person with a face, acquainted or not.
    static int FindPerson(bool acquainted) {
        // The lowest id that fits wins, and -1 means nobody does. As acquaintance can change, the
        // same call may give another person once the first has met the protagonist.
        for (int id = 0; id < 100; ++id) {
            CPerson& p = GetAnyPersonById(id);
            if (!p.GetFullName().empty() && (p.bIsAcquainted() != 0) == acquainted &&
                g_ImageLibrary.HasImage(static_cast<uint32_t>(p.GetLargeFaceImageId())))
                return id;
        }
        return -1;
    }
};

// The widths fit 24 plus 16 for each whole pair of Big5 bytes, and at least 56. Three characters
// are 6 bytes, 24 + 48 = 72; "abcde" has two whole pairs, 24 + 32 = 56; the empty name gets the
// least width.
TEST_F(PersonButtonTest, PlateWidths) {
    const struct {
        const char* utf8;
        int width;
    } cases[] = {{"張飛", 56}, {"諸葛亮", 72}, {"司馬懿達", 88}, {"abcde", 56}, {"", 56}};
    for (const auto& c : cases) EXPECT_EQ(CalcLabelWidth(Big5C(c.utf8)), c.width) << c.utf8;
}

TEST_F(PersonButtonTest, StrangersAreQuestionMarksWhenHidden) {
    const int stranger = FindPerson(false);
    ASSERT_GE(stranger, 0);
    EXPECT_EQ(GetPersonNameOrUnknown(stranger, 1), Big5("？？？"));
    EXPECT_EQ(GetPersonNameOrUnknown(stranger, 0), GetAnyPersonById(stranger).GetFullName());
    // Only the acquaintance changes; the hiding flag is 1 before and after.
    GetAnyPersonById(stranger).MeetProtagonist();
    EXPECT_EQ(GetPersonNameOrUnknown(stranger, 1), GetAnyPersonById(stranger).GetFullName());
}

TEST_F(PersonButtonTest, ThePressedFaceShowsThePortraitMovedByTwo) {
    const int who = FindPerson(false);
    ASSERT_GE(who, 0);
    CPortraitButton b;
    b.Create(who, 40, 100, CPoint{10, 10}, nullptr, 0);
    ASSERT_NE(b.faceSurface, nullptr);
    EXPECT_EQ(b.faceSurface->width, 96 * 4);
    int same = 0;
    // The faces lie side by side, 96 pixels each. The portrait starts at (6, 5) in the first and
    // at (104, 7) in the second, which is (8, 7) within its own frame, hence two right and two
    // down. Steps of 7 below 80 give 12 samples each way.
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 80; x += 7)
            same +=
                b.faceSurface->GetPixel16(CPoint{6 + x, 5 + y}) == b.faceSurface->GetPixel16(CPoint{104 + x, 7 + y});
    EXPECT_EQ(same, 12 * 12);
    b.DestroyParts();
}

// A person outside the ids leaves an empty frame: the face is the one-face
// frame picture alone, where a person's button shows his portrait.
TEST_F(PersonButtonTest, APersonOutsideTheIdsLeavesAnEmptyFrame) {
    const int who = FindPerson(false);
    ASSERT_GE(who, 0);
    auto frameOnly = MakeSurface(kFormat555, kFrameWidth, kFrameHeight);
    // 0x8000 sets the one bit that 555 colours leave unused, so it can mark clear pixels without
    // taking a colour away.
    frameOnly->SetColourKey16(0x8000);
    frameOnly->Clear(nullptr);
    CSurface frame;
    ASSERT_EQ(LoadArchiveImage(&frame, kOneFaceFrame, 0), 1);
    // Index 0 is the clear colour of an 8-bit frame picture; without the key it would be painted
    // over the reference.
    if (frame.Format() == kFormat8) frame.SetColourKey8(0);
    const CRect whole(0, 0, kFrameWidth, kFrameHeight);
    frameOnly->Blit(&frame, &whole, nullptr, 255);
    // The pixels of the button's face that are not the frame picture's.
    auto notTheFrame = [&](const CPortraitButton& button) {
        int n = 0;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                n += button.faceSurface->GetPixel16(CPoint{x, y}) != frameOnly->GetPixel16(CPoint{x, y});
        return n;
    };
    CPortraitButton empty, someone;
    empty.Create(PERSON_NONE, 41, 100, CPoint{200, 10}, nullptr, 1);
    someone.Create(who, 42, 100, CPoint{400, 10}, nullptr, 1);
    EXPECT_EQ(empty.person, static_cast<uint32_t>(PERSON_NONE));
    ASSERT_NE(empty.faceSurface, nullptr);
    ASSERT_NE(someone.faceSurface, nullptr);
    // The comparison must first find a portrait where there is one, or the zero for the empty
    // button would prove nothing.
    ASSERT_GT(notTheFrame(someone), 0);
    EXPECT_EQ(notTheFrame(empty), 0);
    someone.DestroyParts();
    empty.DestroyParts();
}

// The portrait goes into each face with its alpha plane: where it is clear
// the frame stays, where it is half clear the two blend.
TEST_F(PersonButtonTest, APortraitIsCopiedWithItsAlpha) {
    // Pure blue and pure red share no channel, so a blended pixel shows how much of each went into
    // it.
    constexpr uint16_t kFrame = 0x001F, kFace = 0x7C00;
    auto portrait = MakeSurface(kFormat555, kPortraitSize, kPortraitSize, true);
    portrait->FillRect(nullptr, kFace);
    // Three upright bands: clear up to x 20, half clear up to 60, solid beyond. The samples at 10,
    // 40 and 70 fall into one band each.
    for (int y = 0; y < kPortraitSize; ++y)
        for (int x = 0; x < kPortraitSize; ++x)
            portrait->alphaPlane[y * kPortraitSize + x] = static_cast<uint8_t>(x < 20 ? 0 : x < 60 ? 128 : 255);
    // Where the portrait's corner lies in each face: 198 and 294 are 6 pixels into the third and
    // fourth frames, at 192 and 288. The single frame has it at (5, 5).
    const struct {
        bool fourFaces;
        std::vector<CPoint> faces;
    } cases[] = {{true, {{6, 5}, {104, 7}, {198, 5}, {294, 5}}}, {false, {{5, 5}}}};
    for (const auto& c : cases) {
        auto faces = MakeSurface(kFormat555, kFrameWidth * (c.fourFaces ? 4 : 1), kFrameHeight);
        faces->FillRect(nullptr, kFrame);
        CopyPortraitIntoFaces(faces.get(), *portrait, c.fourFaces);
        for (const CPoint& at : c.faces) {
            const uint16_t half = faces->GetPixel16(CPoint{at.x + 40, at.y + 40});
            EXPECT_EQ(faces->GetPixel16(CPoint{at.x + 10, at.y + 40}), kFrame) << at.x;
            EXPECT_EQ(faces->GetPixel16(CPoint{at.x + 70, at.y + 40}), kFace) << at.x;
            // Half of a full channel of 31 is about 15; the range of 9 to 23 leaves room for
            // rounding in the blend.
            EXPECT_TRUE(Red5(half) > 8 && Red5(half) < 24 && Blue5(half) > 8 && Blue5(half) < 24)
                << at.x << " " << std::hex << half;
        }
    }
}

TEST_F(PersonButtonTest, ThePlateStaysOnTheScreenAtTheLeftEdge) {
    const int who = FindPerson(false);
    CPersonButton b;
    b.Create(who, 40, 100, CRect(-20, 100, 96, 94), nullptr, 0, 0, 1);
    ASSERT_NE(b.namePlate, nullptr);
    // The plate's place counts from the button's corner: -20 + 20 = 0, the left edge of the
    // screen.
    EXPECT_EQ(b.namePlate->x, 20);
    EXPECT_EQ(b.namePlate->y, 94);
    b.DestroyParts();
}

TEST_F(PersonButtonTest, AClickOnTheNamePlateAloneDoesNothing) {
    const int who = FindPerson(false);
    ASSERT_GE(who, 0);
    CPersonButton b;
    b.Create(who, 40, 100, CRect(200, 200, 96, 94), nullptr, 0, 0, 1);
    // Even a button asked to report declined clicks must leave the result untouched for a click on
    // its plate.
    b.buttonFlags2 |= CSpriteButton::kReportDeclined;
    b.Attach();
    b.SetShown(1);
    ASSERT_NE(b.namePlate, nullptr);
    // The plate hangs below the frame, 32 pixels high.
    const CRect plate = b.namePlate->GetAbsoluteRect();
    const CPoint onPlate{plate.x + plate.w / 2, plate.y + 16};
    EXPECT_FALSE(b.HitTest(onPlate));
    // The plate does belong to the button's parts, so a hit among the parts must not by itself
    // count as a click on the button.
    EXPECT_EQ(b.HitTestParts(onPlate), 1);
    UiEventRecord ev;
    ev.code = kEventLeftClick;
    ev.x = onPlate.x;
    ev.y = onPlate.y;
    EXPECT_EQ(b.OnLeftClick(ev), 0);
    EXPECT_EQ(ev.result, kNoResult);
    // A disabled button lets even a click on its portrait pass.
    b.buttonFlags2 = static_cast<uint8_t>(b.buttonFlags2 & ~CSpriteButton::kEnabled);
    // The middle of the portrait frame: 200 + 48 across and 200 + 47 down.
    ev.x = 248;
    ev.y = 247;
    EXPECT_EQ(b.OnLeftClick(ev), 0);
    EXPECT_EQ(ev.result, kNoResult);
    b.Detach();
    b.DestroyParts();
}

TEST_F(PersonButtonTest, CaptureOfPersonButtons) {
    const int met = FindPerson(false);
    ASSERT_GE(met, 0);
    GetAnyPersonById(met).MeetProtagonist();
    // The first person found has met the protagonist by now, so this search passes over him and
    // gives another.
    const int stranger = FindPerson(false);
    ASSERT_GE(stranger, 0);
    std::vector<int> persons{met, stranger};
    // Fills the row up to four with named persons after the first, leaving out the stranger so
    // that nobody appears twice.
    for (int id = met + 1; id < 100 && persons.size() < 4; ++id)
        if (!GetAnyPersonById(id).GetFullName().empty() && id != stranger) persons.push_back(id);
    g_Shell.SetProtagonistId(persons.back());
    std::vector<std::unique_ptr<CPersonButton>> buttons;
    // All the buttons are attached within one update, so that the screen is presented with the
    // whole row in place.
    sb->BeginUpdate();
    for (size_t i = 0; i < persons.size(); ++i) {
        auto b = std::make_unique<CPersonButton>();
        b->Create(persons[i], 100 + static_cast<uint32_t>(i), 500, CRect(120 + 150 * static_cast<int>(i), 200, 96, 94),
                  nullptr, 0, 1, 1);
        b->Attach();
        b->SetShown(1);
        buttons.push_back(std::move(b));
    }
    // The second button's pressed face.
    buttons[1]->SelectFaceRect(1);
    sb->EndUpdate();
    sb->Present();
    Capture("person_buttons");
    for (size_t i = 0; i < buttons.size(); ++i) {
        const CPersonButton& b = *buttons[i];
        // The face chosen, framed portrait and all, stands at the button.
        const CRect& face = b.faceRects[i == 1 ? 1 : 0];
        int solid = 0, differ = 0;
        for (int y = 0; y < kFrameHeight; y += 2)
            for (int x = 0; x < kFrameWidth; x += 2) {
                const uint16_t c = b.faceSurface->GetPixel16(CPoint{face.x + x, face.y + y});
                // The backdrop shows through clear pixels, so only solid ones can be compared with
                // the screen.
                if (c == 0x8000) continue;
                ++solid;
                differ += Shown(b.x + x, b.y + y) != c;
            }
        // With no solid pixel the count of differences would be 0 whatever the screen shows.
        ASSERT_GT(solid, 0) << i;
        EXPECT_EQ(differ, 0) << i;
        // Under it the plate, as wide as the name asks, with the name in ink;
        // a stranger's as "？？？".
        CPerson& person = GetAnyPersonById(persons[i]);
        const std::string name = person.bIsAcquainted() ? person.GetFullName() : Big5("？？？");
        ASSERT_NE(b.namePlate, nullptr);
        EXPECT_EQ(b.namePlate->w, CalcLabelWidth(name.c_str())) << i;
        EXPECT_EQ(b.namePlate->y, kFrameHeight);
        const CRect plate = b.namePlate->GetAbsoluteRect();
        // Looks only at the inside of the plate, 8 rows from the top to row 24 and 12 pixels in
        // from either side, so that its border cannot pass for writing.
        int ink = 0;
        for (int y = plate.y + 8; y < plate.y + 24; ++y)
            for (int x = plate.x + 12; x < plate.x + plate.w - 12; ++x) ink += Shown(x, y) == kPersonNameColour;
        EXPECT_GT(ink, 0) << i;
    }
    for (auto& b : buttons) b->DestroyParts();
}

}  // namespace
