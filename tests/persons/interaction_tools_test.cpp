/*
 * Exercises the shared helpers of the interaction scenes: draws, portraits, tables, menus,
 * medicine and amount entry. Input for a dialog is queued with Script at set times before the call
 * under test, because that call runs the dialog to its end before returning. Afterwards the tests
 * compare the last message, the tick count or the world's state with what the input should have
 * caused. Message arguments are shared too, so they are set again before an expected text is
 * built.
 */
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "persons/daily_rand.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "tests/info/info_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/picture_window.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using InteractionTools = InfoTest;

TEST_F(InteractionTools, TheDailyDrawIsTheDaysAndLeavesTheSharedSequenceAlone) {
    SetRandomSeed(12345);
    // The reference pair, drawn with no daily draw in between. The same seed is then used again
    // with daily draws mixed in, and x and y must still equal a and b.
    const int a = Rand(1000), b = Rand(1000);
    SetRandomSeed(12345);
    const int first = DailyRand(5);
    const int x = Rand(1000);
    EXPECT_EQ(DailyRand(5), first);
    // Limits of 0 and 1 both give 0, so a caller with an empty range gets a defined result.
    EXPECT_EQ(DailyRand(0), 0);
    EXPECT_EQ(DailyRand(1), 0);
    const int y = Rand(1000);
    EXPECT_EQ(x, a);
    EXPECT_EQ(y, b);
    // The day's seed: sixteen months of thirty-two days to a year.
    SetRandomSeed(static_cast<uint32_t>((GetYearIndex() * 16 + GetMonth()) * 32 + GetDay()));
    // Rebuilds the day's seed by hand: year index 0, month 3, day 5 would give (0 * 16 + 3) * 32 +
    // 5 = 101.
    const int expected = Rand(97);
    // Moves the shared sequence elsewhere, so the daily draw can match only by seeding itself from
    // the date.
    SetRandomSeed(1);
    EXPECT_EQ(DailyRand(97), expected);
}

TEST_F(InteractionTools, OneOwnedSecretArtStandsCentredWithItsMessage) {
    CPoint points[2];
    ASSERT_EQ(SecretArtPortraitPoints(1, points), 1);
    // One portrait stands at x 340; two stand 68 to either side of it, at 272 and 408, on the same
    // height.
    EXPECT_EQ(points[0], (CPoint{340, 204}));
    ASSERT_EQ(SecretArtPortraitPoints(2, points), 2);
    EXPECT_EQ(points[0], (CPoint{272, 204}));
    EXPECT_EQ(points[1], (CPoint{408, 204}));
    const int first = 1070, second = 1081;
    // Just the second of the two arts is owned, so the announcement has to drop the first and use
    // the layout for one.
    SetProtagonistCatalogueBit(5, first, 0);
    SetProtagonistCatalogueBit(5, second, 1);
    ASSERT_FALSE(ProtagonistOwnsCatalogueEntry(first));
    Script(At(600) + "capture secret-art-one\n" + Click(800, 100, 100));
    AnnounceSecretArts(first, second);
    WaitTenths(20);  // the button's release
    EXPECT_TRUE(plat::headless::ScriptDone());
    g_MessageText.SetFaceArg(second, 0);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(1321));
    // Nothing owned, or the none id: nothing shows.
    SetProtagonistCatalogueBit(5, second, 0);
    const std::string before = g_MessageWindow.GetLastText();
    const uint32_t start = GetTickCount();
    AnnounceSecretArts(first, 1118);
    // An unchanged tick count shows that the call returned without waiting on a window, and the
    // unchanged text that it said nothing.
    EXPECT_EQ(GetTickCount(), start);
    EXPECT_EQ(g_MessageWindow.GetLastText(), before);
}

TEST_F(InteractionTools, ANegativeOwnIncomeIsRed) {
    // A paid officer of the protagonist's force as the protagonist: a class
    // whose stipend is above his own leaves him less than nothing.
    int officer = -1;
    for (int id = 1; id < 800 && officer < 0; ++id) {
        CPerson& p = GetAnyPersonById(id);
        // Takes the first living officer with a status record and a class outside the upper set;
        // the stipend comparisons below are made against his own.
        if (p.HasStatusRecord() && !p.bIsDead() && !p.HasNoClass() && !p.IsClassInUpperSet()) officer = id;
    }
    ASSERT_GE(officer, 0);
    g_Shell.SetProtagonistId(officer);
    const int own = GetAnyPersonById(officer).nGetStipend();
    int dear = -1;
    for (int cls = 1; cls < 24 && dear < 0; ++cls)
        if (GetClassStipend(cls) > own) dear = cls;
    ASSERT_GE(dear, 0);
    int cheap = -1;
    // His subordinates' stipends count against his income as well, so the affordable class must
    // leave room for them or its table would be red too.
    for (int cls = 1; cls < 24 && cheap < 0; ++cls)
        if (GetClassStipend(cls) + nSumSubordinateStipends(nullptr) <= own) cheap = cls;
    ASSERT_GE(cheap, 0);
    for (int cls : {dear, cheap}) {
        CPictureWindow window;
        DrawStipendTable(window, 5, cls, nullptr);
        window.Attach();
        window.SetVisible(1);
        Shoot(cls == dear ? "stipend-table-negative" : "stipend-table");
        CSurface* s = window.OwnedSurface();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, 296);
        // The glyphs' edges blend into the row: count reddish pixels.
        int red = 0;
        for (int y = 124; y < 142; ++y)
            for (int x = 232; x < 280; ++x) {
                // Pixels hold five bits per colour, red highest, so each channel runs from 0 to
                // 31.
                const uint16_t c = s->GetPixel16(CPoint{x, y});
                const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
                // Red must lead both other channels by 6 or more: 20, 14, 14 counts, while 20, 15,
                // 14 does not.
                red += r >= g + 6 && r >= b + 6;
            }
        // The negative table needs at least one reddish pixel in the sampled area, and the
        // affordable one must have none.
        EXPECT_EQ(red > 0, cls == dear) << cls;
        window.Reset();
    }
}

TEST_F(InteractionTools, WithoutReckoningOnlyAcceptIsOfferedAndStillAnswersOne) {
    CPerson& me = GetAnyPersonById(0);
    // Skill 11 at level 0 removes the choice to negotiate; the click on the one entry left must
    // still return 1.
    me.SetSkillLevel(11, 0);
    ASSERT_EQ(me.GetSkillLevel(11), 0);
    Script(At(300) + "capture offer-menu-accept-only\n" + Click(500, 400, 322));
    const int answer = AskNegotiateOrAccept();
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(InteractionTools, AMedicineChosenFromHisOwnIsTakenAndRaisesHisHealth) {
    // His medicines of kinds 29..31, the dearest first: item 171, grade 4.
    const int item = 171;
    // The health expected below is worked out from this grade: 20 + (4 + 2) * 10 = 80.
    ASSERT_EQ(GetItemById(item).GetGrade(), 4);
    const int before = GetItemById(item).GetCount();
    ASSERT_GT(before, 0);
    CProtagonist& state = GetProtagonistTable();
    state.SetHealth(20);
    GetAnyPersonById(0).SetIll(1);
    // Yes with Enter, 14033, the list's first row and "決定" in its popup,
    // then 14034, 14035 and, when the illness passes, 10023.
    Script(At(300) + "key 13\n" + Click(700, 400, 560) + At(1200) + "capture take-medicine-list\n" +
           Click(1300, 300, 49 + 82 + 10) + Click(1800, 208 + 330, 140 + 240) + Click(2400, 400, 560) +
           Click(2900, 400, 560) + Click(3400, 400, 560));
    // Fixes the draws so each run goes the same way. The check on the last message still allows
    // for both outcomes, as a cure adds one more line after 14035.
    SetRandomSeed(7);
    TakeMedicine();
    EXPECT_EQ(GetItemById(item).GetCount(), before - 1);
    EXPECT_EQ(state.GetHealth(), 20 + (4 + 2) * 10);
    const bool cured = !GetAnyPersonById(0).bIsIll();
    g_MessageText.SetPersonArg(0, 0);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(cured ? 10023 : 14035));
}

TEST_F(InteractionTools, ThePopupStepsHalfItsLoopAndWaitsOnlyWithEffects) {
    CPicturePopup popup;
    popup.Open();
    ASSERT_NE(popup.picture, nullptr);
    // The picture holds ten frames side by side, so the popup is a tenth of its width.
    EXPECT_EQ(popup.w, popup.picture->width / 10);
    ASSERT_NE(popup.PrimaryTrack(), nullptr);
    g_Shell.SetScreenEffects(0);
    uint32_t start = GetTickCount();
    popup.Animate();
    EXPECT_EQ(GetTickCount(), start);
    // One call advances five of the ten frames, even with effects off, when it takes no time at
    // all.
    EXPECT_EQ(popup.PrimaryTrack()->currentFrame, 5u);
    g_Shell.SetScreenEffects(1);
    start = GetTickCount();
    popup.Animate();
    // With effects on, the same five steps take at least 250 ms and carry the track from frame 5
    // past 9 back to 0.
    EXPECT_GE(GetTickCount() - start, 250u);
    EXPECT_EQ(popup.PrimaryTrack()->currentFrame, 0u);  // round the loop
    Shoot("picture-popup");
    popup.ReleasePicture();
    EXPECT_EQ(popup.picture, nullptr);
}

// The amount dialogs of the scenes open on 0, so the digits a player types
// on the keyboard are the amount he gets: they append to what is shown.
TEST_F(InteractionTools, AnAmountTypedOnTheKeyboardIsTheAmountAsked) {
    struct Case {
        const char* what;
        int minimum, maximum;
        const char* unit;
        const char* prompt;
        const char* typed;
        int result;
    } cases[] = {
        {"temple alms", 1, 9000, "貫", "要布施多少錢？", "500", 500},
        {"diplomacy gift", 3000, 100000, "貫", "要交出多少呢？\n(3000～100000)", "5000", 5000},
        {"farm donation", 1, 800, "貫", "要樂捐多少？", "42", 42},
        {"instrument count", 1, 5, "個", "要買幾個？\n(1～5)", "3", 3},
        {"nothing typed", 3000, 100000, "貫", "要交出多少呢？\n(3000～100000)", "", 0},
    };
    for (const Case& c : cases) {
        std::string keys;
        uint64_t t = 300;
        // Each digit is sent as its character code, 100 ms after the one before. "500" goes out at
        // 300, 400 and 500 as 53, 48, 48, leaving t at 600, so Enter follows at 900 and Escape at
        // 1200.
        for (const char* d = c.typed; *d; ++d, t += 100) keys += At(t) + "key " + std::to_string(int(*d)) + "\n";
        // Escape after Enter only stops a dialog that Enter failed to close.
        keys += At(t + 300) + "key 13\n" + At(t + 600) + "key 27\n";
        Script(keys);
        // The row with nothing typed returns 0 although its minimum is 3000: the shown 0 is not
        // raised to the minimum, so a caller can take it as no amount given.
        EXPECT_EQ(InteractionTalk().AskAmount(c.minimum, c.maximum, Big5C(c.unit), Big5C(c.prompt)), c.result)
            << c.what;
        // The Escape left over must not reach the next row's dialog.
        while (!plat::headless::ScriptDone()) WaitTenths(1);
    }
}

}  // namespace
