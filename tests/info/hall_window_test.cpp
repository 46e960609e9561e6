#include "engine/big5.h"
#include "engine/surface.h"
#include "info/hall_window.h"
#include "info/person_window.h"
#include "tests/info/info_fixture.h"
#include "ui/modal_loop.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HallWindowText, BalancesAndGrades) {
    const struct {
        int balance;
        const char* utf8;
    } balances[] = {
        {0, "000文"},  // the game's formatter gives zero no sign
        {5, "+500文"}, {-5, "-500文"}, {30, "+3貫"}, {-25, "-2貫500文"}, {1234, "+123貫400文"}, {-1000000, "-100000貫"},
    };
    for (const auto& c : balances) EXPECT_EQ(FormatHallBalance(c.balance), Big5(c.utf8)) << c.balance;
    const struct {
        int size, grade;
    } grades[] = {{0, 0}, {7, 0}, {8, 1}, {14, 1}, {15, 2}, {22, 2}, {23, 3}, {30, 3}, {31, 0}, {255, 0}};
    for (const auto& c : grades) EXPECT_EQ(GetHallGradeOfSize(c.size), c.grade) << c.size;
}

class HallWindowTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        CProtagonist& me = GetProtagonistTable();
        me.State().calling = 1;
        me.State().hallSize = 12;
        me.SetDisciples(1375);
        me.State().hallIncome = 800;
    }
    // Whether any pixel of the surface's row band has the colour.
    static bool HasColour(const CSurface& s, const CRect& r, uint16_t colour) {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (s.GetPixel16(CPoint{x, y}) == colour) return true;
        return false;
    }
    // The pixels of the band that are plainly red: the small glyphs shade
    // their colour, so a red text has few pixels of the exact alert colour.
    static int RedPixels(const CSurface& s, const CRect& r) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const uint16_t c = s.GetPixel16(CPoint{x, y});
                n += ((c >> 10) & 31) >= 16 && ((c >> 5) & 31) < 10 && (c & 31) < 10;
            }
        return n;
    }
};

TEST_F(HallWindowTest, TheSheetOfTheProtagonistsHall) {
    GetProtagonist().SetSchool(0);
    CHallWindow w;
    w.Create(1280);
    ASSERT_NE(w.hallSurface, nullptr);
    EXPECT_EQ(w.GetRect(), CRect(252, 146, 296, 308));
    ASSERT_NE(w.closeButton, nullptr);
    EXPECT_EQ(w.closeButton->GetRect(), CRect(208, 252, 72, 40));
    // A standing above zero prints in the value colour.
    const CRect balance(64, 272, 128, 16);
    EXPECT_TRUE(HasColour(*w.hallSurface, balance, kInfoValueColour));
    EXPECT_FALSE(HasColour(*w.hallSurface, balance, kInfoAlertColour));
    EXPECT_EQ(RedPixels(*w.hallSurface, balance), 0);
    Shoot("hall_window");
    w.Hide();
    // Fewer disciples than a hundred per teacher (the sample's two disciples
    // of sect 0 at his home): the loss is red.
    GetProtagonistTable().SetDisciples(0);
    ASSERT_FALSE(HallTeachersAtHome().empty());
    ASSERT_LT(GetProtagonistHallStanding(), 0);
    CHallWindow loss;
    loss.Create(1280);
    EXPECT_GT(RedPixels(*loss.hallSurface, balance), 20);
    loss.Hide();
}

// The pixels of a band of a freshly drawn sheet.
std::vector<uint16_t> SheetBand(const CRect& r) {
    CHallWindow w;
    w.Create(1280);
    std::vector<uint16_t> band;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) band.push_back(w.hallSurface->GetPixel16(CPoint{x, y}));
    w.Hide();
    return band;
}

// "武館投資金" is the money paid into the hall, not what a town contest had
// him invest.
TEST_F(HallWindowTest, TheInvestedMoneyIsTheHallsFund) {
    GetProtagonist().SetSchool(0);
    CProtagonist& me = GetProtagonistTable();
    const CRect row(136, 248, 56, 16);
    me.State().hallIncome = 1500;
    me.SetInvestedAmount(0);
    const std::vector<uint16_t> fund = SheetBand(row);
    me.SetInvestedAmount(777);
    ASSERT_EQ(me.GetInvestedAmount(), 777);
    EXPECT_EQ(SheetBand(row), fund);
    me.State().hallIncome = 0;
    EXPECT_NE(SheetBand(row), fund);
}

// The assistant masters are the class-33 men of his sect at his home whom
// the person query keeps: not the dead, the missing, nor those yet to come
// out. Each counts on the sheet and in the balance.
TEST_F(HallWindowTest, AssistantMastersAreTheLivingPresentOnes) {
    GetProtagonist().SetSchool(0);
    GetProtagonistTable().SetDisciples(1000);
    const std::vector<int> teachers = HallTeachersAtHome();
    ASSERT_FALSE(teachers.empty());
    const int t = teachers.front();
    COfficer& teacher = GetOfficerById(t);
    ASSERT_EQ(teacher.GetClass(), 33);
    ASSERT_FALSE(teacher.bIsDead());
    ASSERT_FALSE(teacher.bIsMissing());
    ASSERT_TRUE(teacher.bHasDebuted());
    const int count = static_cast<int>(teachers.size());
    const int standing = GetProtagonistHallStanding();
    const CRect row(128, 176, 64, 16);
    const std::vector<uint16_t> shown = SheetBand(row);
    const struct {
        const char* what;
        void (*set)(COfficer&, int);
    } cases[] = {
        {"dead", [](COfficer& p, int on) { p.SetDead(on); }},
        {"missing", [](COfficer& p, int on) { p.SetMissing(on); }},
        {"not yet come out", [](COfficer& p, int on) { p.SetDebuted(!on); }},
    };
    for (const auto& c : cases) {
        c.set(teacher, 1);
        EXPECT_EQ(static_cast<int>(HallTeachersAtHome().size()), count - 1) << c.what;
        EXPECT_EQ(GetProtagonistHallStanding(), standing + 100) << c.what;
        EXPECT_NE(SheetBand(row), shown) << c.what;
        c.set(teacher, 0);
        EXPECT_EQ(GetProtagonistHallStanding(), standing) << c.what;
    }
}

TEST_F(HallWindowTest, WithoutASectOnlyTheLabels) {
    GetProtagonist().SetSchool(31);
    CHallWindow w;
    w.Create(1280);
    // No title plate, no values in the value colour right of the labels.
    EXPECT_FALSE(HasColour(*w.hallSurface, CRect(24, 15, 200, 24), kInfoValueColour));
    EXPECT_FALSE(HasColour(*w.hallSurface, CRect(96, 56, 96, 232), kInfoValueColour));
    EXPECT_TRUE(HasColour(*w.hallSurface, CRect(24, 55, 32, 16), kInfoLabelColour));
    w.Hide();
}

TEST_F(HallWindowTest, OpenedFromThePersonWindowAndClosed) {
    GetProtagonist().SetSchool(0);
    // "武館" stands above "貴重品"; the hall closes with its own button, the
    // person window with a right click.
    const CPoint hall{702 + 48, 406 + 20};
    Script(Click(200, hall.x, hall.y) + Click(600, 252 + 208 + 36, 146 + 252 + 20) + Click(1000, 300, 300, "r"));
    EXPECT_EQ(ShowPersonWindow(0, 1280), 0);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

}  // namespace
