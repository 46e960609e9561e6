/*
 * Checks the text lookups and graders declared in world/labels.h against literal expectations.
 * Most tests walk a table of function pointers with an argument and the expected answer, so a new
 * case is one more row. Returned texts pass through U() before the comparison, while numeric
 * results are compared directly. The values sit mostly at the edges of a table or grade, where an
 * off-by-one would show first.
 */
#include "platform/platform.h"
#include "world/labels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lookups answer in Big5 while the literals here are compared as UTF-8, so a text needs this
// conversion first.
std::string U(const char* big5) { return plat::Big5ToUtf8(big5); }

// An empty text does not always mean past the end: GetFacilityLabelShort is empty at 32 yet
// answers again at 33, so its table has a gap inside.
TEST(Labels, TablesAnswerTheirTextsAndTheEmptyTextOutsideThem) {
    struct Case {
        const char* (*lookup)(int);
        int value;
        const char* text;
    } cases[] = {
        {GetSkillLabel, 0, "步兵"},
        {GetSkillLabel, 15, "醫術"},
        {GetSkillLabel, 16, ""},
        {GetSkillLabel, -1, ""},
        {GetAbilityName, 4, "魅力"},
        {GetClassTitle, 46, "賊"},
        {GetClassTitle, 47, ""},
        {GetFacilityLabel, 38, "茶室"},
        {GetFacilityLabel, 39, ""},
        {GetFacilityLabel, 2, "城校兵場"},
        {GetFacilityLabelShort, 2, "校兵場"},
        {GetFacilityLabelShort, 28, "寨練武場"},
        {GetFacilityLabelShort, 32, ""},
        {GetFacilityLabelShort, 31, "評定間"},
        {GetFacilityLabelShort, 46, ""},
        {GetFacilityLabelShort, 26, "海賊屋敷"},
        {GetFacilityLabelShort, 27, "砦校兵場"},
        {GetFacilityLabelShort, 33, "自宅"},
        {GetItemKindLabel, 0, "刀劍"},
        {GetItemKindLabel, 32, "毒"},
        {GetItemKindLabel, 33, ""},
        {GetItemKindLabel0, 0, "刀"},
        {GetItemKindLabelShort, 5, "弓"},
        {GetItemKindLabelShort, 6, "無"},
        {GetItemCategoryLabel, 8, "全部"},
        {GetGoodsGroupLabel, 14, "二次加工品"},
        {GetMiniGameLabel, 17, "賭雙壹"},
        {GetSiteKindLabel, 6, "其他"},
        {GetRouteFilterLabel, 4, "護衛"},
        {GetJobSkillRequirementLabel, 5, "軍學‧辯才"},
        {GetCatalogueCategoryLabel, 5, "其他"},
        {GetFriendshipLabel, 6, "盟友"},
        {GetTownScaleLabel, 3, "巨"},
    };
    for (const Case& c : cases) EXPECT_EQ(U(c.lookup(c.value)), c.text) << c.value << " " << c.text;
}

TEST(Labels, FactionTablesGoByValueAndKind) {
    EXPECT_EQ(U(GetFactionGoalName(3, 1)), "未定");
    EXPECT_EQ(U(GetFactionStrategyName(4, 0)), "統一國內");
    EXPECT_EQ(U(GetFactionStrategyName(4, 2)), "不明");
    EXPECT_EQ(U(GetFactionStrategyName(8, 0)), "統一天下");
    EXPECT_EQ(U(GetFactionStrategyName(9, 0)), "");
    EXPECT_EQ(U(GetFactionPolicyName(1, 1)), "強化銷售通路");
    EXPECT_EQ(U(GetFactionPolicyName(0, 4)), "");
    EXPECT_EQ(U(GetFactionPolicyName(-1, 0)), "");
}

// Rows and levels outside the table read the empty text, not a neighbour.
TEST(Labels, LevelLabelsCheckRowAndLevel) {
    // Rows run 0 to 5 and levels 0 to 2. With three levels a row, a check of the flat index alone
    // would let (0, 3) read (1, 0), and (1, -1) read (0, 2).
    EXPECT_EQ(U(GetLevelLabel(0, 0)), "多");
    EXPECT_EQ(U(GetLevelLabel(5, 2)), "便宜");
    EXPECT_EQ(U(GetLevelLabel(3, 2)), "匱乏");
    EXPECT_EQ(U(GetLevelLabel(0, 3)), "");
    EXPECT_EQ(U(GetLevelLabel(6, 0)), "");
    EXPECT_EQ(U(GetLevelLabel(-1, 1)), "");
    EXPECT_EQ(U(GetLevelLabel(1, -1)), "");
}

// Level 0 is the highest grade and 2 the lowest. Which side a limit belongs to differs: 90 percent
// is already level 2, while 1000 soldiers are still level 1 and 999 fall to 2.
TEST(Labels, GradersMapAmountsToLevels) {
    struct Case {
        int (*grade)(int);
        int amount, level;
    } cases[] = {{GradePricePercent, 110, 0}, {GradePricePercent, 109, 1}, {GradePricePercent, 91, 1},
                 {GradePricePercent, 90, 2},  {GradeSoldiers, 30000, 0},   {GradeSoldiers, 999, 2},
                 {GradeSoldiers, 1000, 1},    {GradeDefence, 140, 0},      {GradeDefence, 89, 2},
                 {GradeSiegeEngines, 20, 0},  {GradeCrossbows, 499, 2},    {GradeWarFunds, 3000, 1}};
    for (const Case& c : cases) EXPECT_EQ(c.grade(c.amount), c.level) << c.amount;
}

// Bits 6 and 13 give two names joined with the lower bit first, whatever order the mask was built
// in. Mask 7, bits 0 to 2 together, has a group label of its own instead of a join.
TEST(Labels, SkillMasksJoinTwoSkillsLowerFirst) {
    EXPECT_EQ(U(GetSkillMaskLabel((1u << 13) | (1u << 6))), "軍學‧辯才");
    EXPECT_EQ(U(GetSkillMaskLabel(0)), "－－－－－");
    EXPECT_EQ(U(GetSkillMaskLabel(1u << 7)), "詭謀");
    EXPECT_EQ(U(GetSkillMaskLabel(7)), "軍事系技能");
}

// Unlike the label tables, which answer an empty text, these name lookups answer dashes for an id
// out of range.
TEST(Labels, ObjectNamesOutsideTheirRangesAreDashes) {
    EXPECT_EQ(U(GetFactionName(120)), "－－－");
    EXPECT_EQ(U(GetPersonNameById(1100)), "－－－");
    EXPECT_EQ(U(GetPlaceBaseNameById(274)), "－－－");
    EXPECT_EQ(GetComparisonColour(1), 23680);
    EXPECT_EQ(GetClassTextColour(1101), 270);
}

}  // namespace
