// A person's ability as the rules count it: his base ability (halved while
// ill) raised by the best of the titles he holds and the items he owns.
#include "sample_world.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

// The title rows of the constants file (world_constants.cpp fills them).
extern TitleRecord g_titles[TITLE_COUNT];

namespace {

using worldtest::SampleWorldTest;

// g_titles is one global array, so a case that rewrites its effects would change the rules for the
// tests after it. The fixture therefore copies the rows on the way in and puts them back on the
// way out.
class PersonAbilityTest : public SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        std::copy(std::begin(g_titles), std::end(g_titles), savedTitles_);
    }
    void TearDown() override {
        std::copy(std::begin(savedTitles_), std::end(savedTitles_), g_titles);
        SampleWorldTest::TearDown();
    }
    // A custom item of the sample's free rows owned by a person.
    static void OwnedItem(int owner, int ability, int bonus) {
        // A failed ASSERT returns from this helper alone, so the calling test runs on and its own
        // comparisons report the missing item.
        ASSERT_NE(worldtest::OwnAbilityItem(owner, ability, bonus), nullptr);
    }
    TitleRecord savedTitles_[TITLE_COUNT]{};
};

struct Title {
    int index, ability, bonus;
};
struct Owned {
    int ability, bonus;
};
struct AbilityCase {
    const char* what;
    int person;
    bool ill;
    std::vector<Title> titles;
    std::vector<Owned> items;
    // The first two are what the title and item lookups report; raise is what nGetAbility adds to
    // the base. They differ for person 1060, whose item reports 8 but raises nothing.
    int titleBonus, itemBonus, raise;  // on ability 2
};

TEST_F(PersonAbilityTest, TheBestOfTitlesAndItemsRaisesTheBaseAbility) {
    const AbilityCase cases[] = {
        {"a title for it", 1, false, {{5, 2, 7}}, {}, 7, 0, 7},
        {"titles for other abilities count for nothing", 1, false, {{5, 1, 9}, {6, 3, 9}}, {}, 0, 0, 0},
        {"the best of two titles", 1, false, {{5, 2, 4}, {62, 2, 11}}, {}, 11, 0, 11},
        {"an item for it", 1, false, {}, {{2, 5}}, 0, 5, 5},
        {"an item for another ability", 1, false, {}, {{0, 5}}, 0, 0, 0},
        {"title and item: the title is larger", 1, false, {{5, 2, 7}}, {{2, 5}, {2, 3}}, 7, 5, 7},
        {"title and item: the item is larger", 1, false, {{5, 2, 3}}, {{2, 9}}, 3, 9, 9},
        {"ill: the base is halved, the bonus is not", 1, true, {{5, 2, 6}}, {}, 6, 0, 6},
        {"a townsperson's own title", 1000, false, {{5, 2, 7}}, {}, 7, 0, 7},
        {"the last townsperson's own title", 1059, false, {{62, 2, 4}}, {}, 4, 0, 4},
        {"a generic opponent gains nothing from what he owns", 1060, false, {}, {{2, 8}}, 0, 8, 0},
    };
    for (const AbilityCase& c : cases) {
        // Run by hand so that titles, items and illness from one case do not reach the next. If an
        // ASSERT leaves the loop early, the framework's own TearDown still restores the titles.
        SetUp();
        CPerson& p = GetAnyPersonById(c.person);
        ASSERT_EQ(p.GetId(), c.person) << c.what;
        for (int t = 0; t < TITLE_COUNT; ++t) {
            p.SetHoldsTitle(t, 0);
            GetAnyPersonById(0).SetHoldsTitle(t, 0);
            g_titles[t].effect = 0;
        }
        p.SetBaseAbility(2, 61);
        p.SetIll(c.ill ? 1 : 0);
        ASSERT_EQ(GetItemAbilityBonus(c.person, 2), 0) << c.what;
        for (const Title& t : c.titles) {
            // The effect byte holds the ability from bit 5 up and the bonus below it: ability 2
            // with bonus 7 gives 2 * 32 + 7 = 71. A bonus above 31 would spill into the ability.
            g_titles[t.index].effect = static_cast<uint8_t>(t.ability << 5 | t.bonus);
            p.SetHoldsTitle(t.index, 1);
        }
        for (const Owned& o : c.items) OwnedItem(c.person, o.ability, o.bonus);

        EXPECT_EQ(GetTitleAbilityBonus(c.person, 2), c.titleBonus) << c.what;
        EXPECT_EQ(GetItemAbilityBonus(c.person, 2), c.itemBonus) << c.what;
        // The base is read back rather than assumed, since 61 is checked only for ids below 1000.
        // Halving drops the fraction: 61 becomes 30, so the ill case expects 30 + 6 = 36.
        const int base = p.GetBaseAbility(2) / (c.ill && c.person < CORE_PERSON_COUNT ? 2 : 1);
        if (c.person < 1000) {
            EXPECT_EQ(p.GetBaseAbility(2), 61) << c.what;
        }
        EXPECT_EQ(p.nGetAbility(2), base + c.raise) << c.what;
        TearDown();
    }
}

}  // namespace
