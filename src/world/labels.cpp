/*
 * Turns numeric codes and ids into Big5 text for display, and amounts into grades and text
 * colours. Fixed labels sit in tables whose positions are the code values; the getters read them
 * through LabelAt, with a row-and-column step first where a table has two dimensions. Names of
 * factions, persons and places are copied into the shared format ring, as are texts put together
 * here, while goods and commission names point straight into their records. A caller therefore
 * frees nothing, but should copy a ring text it means to keep. The Grade functions give levels 0
 * to 2, in the column order that GetLevelLabel uses.
 */
#include "world/labels.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "ui/format_ring.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/job_types.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

#include <array>
#include <iterator>
#include <string>

namespace {

// A label table is converted to Big5 on its first lookup; later lookups only
// index it. Each table answers its own empty text outside its range.
template <const auto& kTable>
const char* LabelAt(int value) {
    constexpr size_t N = std::size(kTable);
    // Each table makes its own instantiation and so its own static array, filled once on first
    // use. The pointers are kept until the program ends, so the text Big5C returns must live that
    // long too.
    static const std::array<const char*, N> big5 = [] {
        std::array<const char*, N> t{};
        for (size_t i = 0; i < N; ++i) t[i] = Big5C(kTable[i]);
        return t;
    }();
    static const char kEmpty[1] = "";
    return value >= 0 && static_cast<size_t>(value) < N ? big5[static_cast<size_t>(value)] : kEmpty;
}

constexpr const char* kAbilities[] = {"統率", "武力", "政治", "智謀", "魅力"};
constexpr const char* kSkills[] = {"步兵", "騎兵", "弩兵", "水軍", "弓術", "武藝", "軍學", "詭謀",
                                   "建築", "開墾", "礦山", "算術", "禮法", "辯才", "音律", "醫術"};
// The first nine entries, 布衣 to 君主, are the classes that GetClassTextColour has its own colours
// for, so moving one of them means moving its colour as well.
constexpr const char* kClasses[] = {
    "布衣",   "都尉",   "校尉",   "中郎將", "偏將軍", "重臣", "太守",   "都督", "君主",   "見習",   "手代",   "番頭",
    "支配人", "大老闆", "教頭",   "頭目",   "總管",   "知寨", "寨主",   "水夫", "水夫頭", "船頭",   "船大將", "頭領",
    "皇帝",   "公家",   "武家",   "農民",   "町人",   "職人", "商人",   "茶人", "僧侶",   "武術家", "武師",   "西域人",
    "旅人",   "店主",   "老闆娘", "醫師",   "鍛冶匠", "門衛", "小人物", "侍者", "刺客",   "姑娘",   "賊"};
constexpr const char* kFactionKinds[] = {"群雄", "商家", "山賊", "水軍"};
// A separate table with the same text as kFactionKinds; a change of wording in one has to be made
// in the other to keep them alike.
constexpr const char* kFactionKindsCopy[] = {"群雄", "商家", "山賊", "水軍"};
constexpr const char* kRelationStatus[] = {"無", "同盟", "從屬", "支配"};
constexpr const char* kFriendship[] = {"絕交", "險惡", "敵視", "普通", "良好", "友好", "盟友"};
// Entry 0 stands for no preference, so the kinds here run one ahead of kItemCategories: 藝術品 is 2
// here and 1 there.
constexpr const char* kPreferences[] = {"沒什麼", "武器", "藝術品", "樂器", "書物", "西域物", "財寶", "酒", "藥"};
constexpr const char* kBuildAbility[] = {"無", "有", "可大量建造"};
constexpr const char* kItemGroups[] = {"武具", "藝術品", "書物", "西域物"};
// Not numbered like kItemGroups: 樂器 takes value 2 here, which moves 書物 from 2 to 3 and 西域物 from 3
// to 4. A value of one table must not be looked up in the other.
constexpr const char* kItemCategories[] = {"武具", "藝術品", "樂器", "書物", "西域物", "財寶", "酒", "藥", "全部"};
constexpr const char* kItemKinds[] = {
    "刀劍", "槍",     "獸器", "大刀",     "弩",   "弓",   "鎧甲",   "名馬",   "銘文",     "碑刻",   "革樂",
    "竹樂", "絲樂",   "土樂", "匏樂",     "石樂", "金樂", "兵法書", "史書",   "儒家典籍", "政治書", "秘笈",
    "雜書", "西域物", "財寶", "通關文牒", "賤酒", "銘酒", "洋酒",   "感冒藥", "強壯劑",   "萬能藥", "毒"};
constexpr const char* kItemKindsCopy[] = {
    "刀劍", "槍",     "獸器", "大刀",     "弩",   "弓",   "鎧甲",   "名馬",   "銘文",     "碑刻",   "革樂",
    "竹樂", "絲樂",   "土樂", "匏樂",     "石樂", "金樂", "兵法書", "史書",   "儒家典籍", "政治書", "秘笈",
    "雜書", "西域物", "財寶", "通關文牒", "賤酒", "銘酒", "洋酒",   "感冒藥", "強壯劑",   "萬能藥", "毒"};
// Differs from kItemKinds in entry 0 alone, 刀 in place of 刀劍; the other 32 entries must stay in
// step with it.
constexpr const char* kItemKinds0[] = {
    "刀",   "槍",     "獸器", "大刀",     "弩",   "弓",   "鎧甲",   "名馬",   "銘文",     "碑刻",   "革樂",
    "竹樂", "絲樂",   "土樂", "匏樂",     "石樂", "金樂", "兵法書", "史書",   "儒家典籍", "政治書", "秘笈",
    "雜書", "西域物", "財寶", "通關文牒", "賤酒", "銘酒", "洋酒",   "感冒藥", "強壯劑",   "萬能藥", "毒"};
constexpr const char* kGoodsGroups[] = {"食品", "季節品", "雜貨",   "工藝品",     "染料",
                                        "纖維", "奢侈品", "礦石",   "海產物",     "陶瓷器",
                                        "蔬菜", "水果",   "日常品", "海外特產品", "二次加工品"};
constexpr const char* kPlaceKinds[] = {"城", "市", "山寨", "水軍砦"};
constexpr const char* kScales[] = {"小", "中", "大", "巨大"};
// Same values as kScales, but the largest is the single character 巨, so each label here is one
// character wide.
constexpr const char* kTownScales[] = {"小", "中", "大", "巨"};
constexpr const char* kFootholds[] = {"港灣", "平地", "山地"};
constexpr const char* kSizes[] = {"微小", "小", "中", "大", "浩大"};
constexpr const char* kCatalogueCategories[] = {"人物", "稱號", "名勝", "武功", "戰爭", "其他"};
// Values 1 to 5 mean the same as in kCatalogueCategories, but 0 is 全部 here and 人物 there.
constexpr const char* kCatalogueFilters[] = {"全部", "稱號", "名勝", "武功", "戰爭", "其他"};
constexpr const char* kSiteKinds[] = {"山", "瀑布", "湖", "離島", "絕景", "寺社", "其他"};
constexpr const char* kRouteKinds[] = {"陸路", "海路"};
// 全部 comes first, so a route kind is found here at its value plus one: 海路 is 1 in kRouteKinds and
// 2 here.
constexpr const char* kRouteFilters[] = {"全部", "陸路", "海路", "自商家", "護衛"};
// GetSkillMaskLabel picks entries 0 and 7 by number, for no skill and for three or more, so these
// two must keep their places.
constexpr const char* kJobSkillRequirements[] = {"－－－－－", "詭謀",      "建築",      "開墾",
                                                 "辯才",       "軍學‧辯才", "算術‧辯才", "軍事系技能"};
constexpr const char* kMaterials[] = {"鐵砂", "藥草"};
constexpr const char* kTownProjects[] = {"建立寺社", "建設學校", "建設町屋", "祭典", "大茶會", "樂市"};
constexpr const char* kMiniGames[] = {"交涉",     "破壞工作",   "建設灌溉水路", "尋找黃金礦脈", "組合木材", "二十一計",
                                      "搜索人物", "排列樂器",   "調製藥物",     "破壞方陣",     "強弩打靶", "弓箭射鵠",
                                      "算術填空", "組合九張畫", "閃躲飛矢",     "擲骰子",       "卡牌",     "賭雙壹"};
constexpr const char* kFacilities[] = {"城",       "武將宅",   "城校兵場",  // castle
                                       "米鋪",     "馬廄",     "酒肆",     "客棧",     "民宅",   "商鋪",   "醫師宅",
                                       "樂師宅",   "塾",       "鐵匠鋪",   "職人宅",  // town
                                       "農渠",     "西域商館", "公家宅",   "皇宮",     "市",     "武館",   "長屋",
                                       "交易所",   "聚義堂",   "寨校兵場", "寨練武場", "山賊宅",  // mountain fort
                                       "海賊屋敷", "砦校兵場", "砦練武場", "造船場",   "水軍宅",  // sea fort
                                       "評定間",   "評定間",   "自宅",     "商鋪",     "武館",   "鐵匠鋪", "診療所",
                                       "茶室"};
constexpr const char* kFacilitiesShort[] = {
    "城",     "武將宅", "校兵場", "米鋪",     "馬廄",     "酒肆",     "客棧",     "民宅",     "商鋪",     "醫師宅",
    "樂師宅", "塾",     "鐵匠鋪", "職人宅",   "農渠",     "西域商館", "公家宅",   "皇宮",     "市",       "武館",
    "長屋",   "交易所", "聚義堂", "寨校兵場", "寨練武場", "山賊宅",   "海賊屋敷", "砦校兵場", "寨練武場", "造船場",
    "水軍宅", "評定間", "",       "自宅",     "",         "",         "",         "",         "",         "",
    "",       "",       "",       "",         "",         ""};
// A label's position is its value, so an entry dropped or added in the middle would rename all
// that follow. The asserts catch a changed count, but not two entries swapped.
static_assert(std::size(kFacilities) == 39);
static_assert(std::size(kFacilitiesShort) == 46);
// Row by row: value x 4 + faction kind.
constexpr const char* kPolicies[] = {"戰爭", "商人司爭霸", "戰爭", "戰爭", "軍備", "強化銷售通路", "軍備", "軍備",
                                     "計略", "牽制他店",   "計略", "計略", "內政", "支援大名",     "內政", "內政"};
// Laid out like kPolicies, four faction kinds to a value. Value 1 with kind 1 is entry 5, 稱霸廣域商業圈.
constexpr const char* kGoals[] = {"統一分國", "稱霸商業圈", "守備寨",   "守備砦",       "統一地方", "稱霸廣域商業圈",
                                  "擴大勢力", "擴大勢力",   "統一天下", "稱霸全商業圈", "統一全寨", "統一全海域",
                                  "上洛",     "未定",       "未定",     "未定"};
constexpr const char* kStrategies[] = {
    "發展領土",   "安定經營", "守備寨",   "守備砦",   "守備領土", "稱霸商業圈", "增強寨",   "增強砦",   "攻略據點",
    "開拓商業圈", "攻略他眾", "攻略他眾", "攻略勢力", "支援諸侯", "支援諸侯",   "支援諸侯", "統一國內", "不明",
    "不明",       "不明",     "守備國內", "不明",     "不明",     "不明",       "統一地方", "不明",     "不明",
    "不明",       "守備地方", "不明",     "不明",     "不明",     "統一天下",   "不明",     "不明",     "不明"};
// Row by row: row x 3 + level.
constexpr const char* kLevels[] = {"多",   "普通", "少",   "高",   "普通", "低",   "豐富", "普通", "貧疾",
                                   "潤澤", "普通", "匱乏", "多數", "普通", "少數", "高昂", "普通", "便宜"};

template <const auto& kTable>
const char* ByFactionKind(int value, int kind) {
    // A kind above 3 has to be refused here, since it would slide into the next value's row: value
    // 0 with kind 5 would read entry 5, which belongs to value 1. A value past the last row needs
    // no test, as LabelAt answers it with the empty text.
    if (value < 0 || kind < 0 || kind > 3) return LabelAt<kTable>(-1);
    return LabelAt<kTable>(value * 4 + kind);
}

// 0 is the top grade, 1 the middle and 2 the bottom. Both limits belong to the better side: with
// 30000 and 1000, a count of 30000 gives 0, 1000 gives 1 and 999 gives 2. low must not be above
// high.
int Grade(int n, int high, int low) { return n >= high ? 0 : n < low ? 2 : 1; }

// Stands in for the name when a faction, person or place id fails its check, so a missing name
// shows as dashes, where a label table would give an empty text.
const char* NoName() { return Big5C("－－－"); }

// A name held as a string, kept in the format ring.
const char* InRing(const std::string& text) {
    // The text may be a temporary that is gone once the caller's return statement ends, so its
    // c_str() can't be handed out; the copy in the ring outlives it.
    char* out = g_FormatRing.NextBuffer();
    StrCopy(out, CFormatRing::kBufferBytes, text.c_str());
    return out;
}

}  // namespace

const char* GetAbilityName(int v) { return LabelAt<kAbilities>(v); }
const char* GetSkillLabel(int v) { return LabelAt<kSkills>(v); }
const char* GetClassTitle(int v) { return LabelAt<kClasses>(v); }
const char* GetFactionKindName(int v) { return LabelAt<kFactionKinds>(v); }
const char* GetFactionKindNameCopy(int v) { return LabelAt<kFactionKindsCopy>(v); }
const char* GetRelationStatusLabel(int v) { return LabelAt<kRelationStatus>(v); }
const char* GetFriendshipLabel(int v) { return LabelAt<kFriendship>(v); }
const char* GetPreferenceLabel(int v) { return LabelAt<kPreferences>(v); }
const char* GetBuildAbilityLabel(int v) { return LabelAt<kBuildAbility>(v); }
const char* GetItemGroupLabel(int v) { return LabelAt<kItemGroups>(v); }
const char* GetItemCategoryLabel(int v) { return LabelAt<kItemCategories>(v); }
const char* GetItemKindLabel(int v) { return LabelAt<kItemKinds>(v); }
const char* GetItemKindLabelCopy(int v) { return LabelAt<kItemKindsCopy>(v); }
const char* GetItemKindLabel0(int v) { return LabelAt<kItemKinds0>(v); }
// Only kinds 0 to 5, 刀劍 to 弓, keep their label; from 鎧甲 (6) upwards the answer is 無. A negative
// value still goes to LabelAt and gives the empty text, not 無.
const char* GetItemKindLabelShort(int v) { return v >= 6 ? Big5C("無") : LabelAt<kItemKinds>(v); }
const char* GetGoodsGroupLabel(int v) { return LabelAt<kGoodsGroups>(v); }
const char* GetPlaceKindLabel(int v) { return LabelAt<kPlaceKinds>(v); }
const char* GetScaleLabel(int v) { return LabelAt<kScales>(v); }
const char* GetTownScaleLabel(int v) { return LabelAt<kTownScales>(v); }
const char* GetFootholdLabel(int v) { return LabelAt<kFootholds>(v); }
const char* GetSizeLabel(int v) { return LabelAt<kSizes>(v); }
const char* GetCatalogueCategoryLabel(int v) { return LabelAt<kCatalogueCategories>(v); }
const char* GetCatalogueFilterLabel(int v) { return LabelAt<kCatalogueFilters>(v); }
const char* GetSiteKindLabel(int v) { return LabelAt<kSiteKinds>(v); }
const char* GetRouteKindLabel(int v) { return LabelAt<kRouteKinds>(v); }
const char* GetRouteFilterLabel(int v) { return LabelAt<kRouteFilters>(v); }
const char* GetJobSkillRequirementLabel(int v) { return LabelAt<kJobSkillRequirements>(v); }
const char* GetMaterialLabel(int v) { return LabelAt<kMaterials>(v); }
const char* GetTownProjectLabel(int v) { return LabelAt<kTownProjects>(v); }
const char* GetMiniGameLabel(int v) { return LabelAt<kMiniGames>(v); }
const char* GetFacilityLabel(int v) { return LabelAt<kFacilities>(v); }
const char* GetFacilityLabelShort(int v) { return LabelAt<kFacilitiesShort>(v); }

const char* GetFactionPolicyName(int v, int kind) { return ByFactionKind<kPolicies>(v, kind); }
const char* GetFactionGoalName(int v, int kind) { return ByFactionKind<kGoals>(v, kind); }
const char* GetFactionStrategyName(int v, int kind) { return ByFactionKind<kStrategies>(v, kind); }

// Callers are meant to stay within rows 0..5 and levels 0..2; anything else
// reads the empty text rather than a neighbouring row.
const char* GetLevelLabel(int row, int level) {
    if (row < 0 || row > 5 || level < 0 || level > 2) return LabelAt<kLevels>(-1);
    // Levels run from high to low, as Grade numbers them: row 2 with level 0 is entry 6, 豐富.
    return LabelAt<kLevels>(row * 3 + level);
}

int GradeSoldiers(int n) { return Grade(n, 30000, 1000); }
int GradeShips(int n) { return Grade(n, 3000, 100); }
int GradeLargeShips(int n) { return Grade(n, 300, 10); }
int GradeIronclads(int n) { return Grade(n, 300, 10); }
int GradeMorale(int n) { return Grade(n, 80, 30); }
int GradeTraining(int n) { return Grade(n, 80, 30); }
int GradeDefence(int n) { return Grade(n, 140, 90); }
int GradeWarFunds(int n) { return Grade(n, 30000, 3000); }
int GradeProvisions(int n) { return Grade(n, 30000, 3000); }
int GradeWarHorses(int n) { return Grade(n, 5000, 1000); }
int GradeCrossbows(int n) { return Grade(n, 3000, 500); }
int GradeSiegeEngines(int n) { return Grade(n, 20, 10); }
// Grade is not used because the lower limit counts as cheap here: 90 gives 2, where Grade(n, 110,
// 90) would give 1. 91 to 109 are the middle, and 110 is already dear.
int GradePricePercent(int n) { return n >= 110 ? 0 : n <= 90 ? 2 : 1; }

const char* GetFactionName(int faction) {
    return bIsValidFactionId(faction) ? InRing(GetFactionById(faction).GetNameText()) : NoName();
}

const char* GetPersonNameById(int person) {
    return bIsAnyPersonId(person) ? InRing(GetAnyPersonById(person).GetFullName()) : NoName();
}

const char* GetPlaceBaseNameById(int place) {
    return bIsValidPlaceId(place) ? InRing(GetPlaceById(place).GetBaseName()) : NoName();
}

const char* GetPlaceNameById(int place) {
    return bIsValidPlaceId(place) ? InRing(GetPlaceById(place).GetName()) : NoName();
}

// The status is the one a holds towards b, and the special wordings depend on which side is the
// force and which the merchant house, so the arguments can't be swapped. The special cases come
// first; what they don't catch gets the plain label from kRelationStatus.
const char* GetRelationLabel(int a, int b) {
    CFaction& fa = GetFactionById(a);
    int status = fa.GetRelationStatus(b);
    if (status == 3 && bIsForceFactionId(a) && bIsMerchantHouseFactionId(b)) {
        auto* force = dynamic_cast<CForce*>(&fa);
        // The standing is kept by the force under the house's own index, not its faction id. If
        // the cast fails the standing shows as 0; a standing of 7 reads "( 7/15)", padded to two
        // places.
        int standing = force ? force->GetHouseStanding(FactionIdToMerchantHouseIndex(b)) : 0;
        return g_FormatRing.Format(Big5C("%s(%2d/15)"), Big5C("御用商人"), standing);
    }
    if (status == 2 && bIsMerchantHouseFactionId(a) && bIsForceFactionId(b)) return Big5C("支持的大名");
    // Without a pact the plain label would be 無; friendship level 0 replaces it with 絕交, the same
    // word kFriendship has for that level. Under any other status the friendship is not looked at.
    if (status == 0 && bIsValidFactionId(a) && fa.GetFriendshipLevel(b) == 0) return Big5C("絕交");
    return GetRelationStatusLabel(status);
}

const char* GetSkillMaskLabel(uint32_t mask) {
    int skills[SKILL_COUNT];
    int n = 0;
    // Skills are gathered from the lowest bit up, which fixes their order in the label: mask 0xC0
    // has bits 6 and 7 and reads 軍學‧詭謀. Bits from SKILL_COUNT upwards are ignored, so the array
    // can't overflow.
    for (int s = 0; s < SKILL_COUNT; ++s)
        if (mask & (1u << s)) skills[n++] = s;
    if (n == 0) return LabelAt<kJobSkillRequirements>(0);
    if (n == 1) return GetSkillLabel(skills[0]);
    if (n == 2) return g_FormatRing.Format("%s%s%s", GetSkillLabel(skills[0]), Big5C("‧"), GetSkillLabel(skills[1]));
    // Three or more skills share this one label, whichever they are.
    return LabelAt<kJobSkillRequirements>(7);
}

// A job type outside the table yields the row of zeros, so its mask is 0 and the label is the
// dashes of entry 0.
const char* GetJobSkillsLabel(int jobType) { return GetSkillMaskLabel(GetJobTypeRecord(jobType).skills); }

const char* GetGoodsNameById(int goods) {
    const GoodsRecord* record = GetGoodsRecord(goods);
    return record ? record->name : Big5C("無");
}

const char* GetCommissionKindName(int kind) {
    const CommissionKindRecord* record = GetCommissionKindRecord(kind);
    // The record's name is Big5 already and needs no conversion. kMaterials is used here only for
    // its empty text, which an unknown kind such as 18 receives.
    return record ? record->name : LabelAt<kMaterials>(-1);
}

uint16_t GetClassTextColour(int person) {
    // Indexed by class 0 to 8, in the order of kClasses. 270 is also the answer for higher classes
    // and for persons who are not officers, so those look the same as classes 3 and 4.
    static const uint16_t kColours[9] = {14592, 1379, 361, 270, 270, 12449, 15401, 12330, 111};
    if (!bIsOfficerId(person)) return 270;
    int cls = GetAnyPersonById(person).GetClass();
    return cls >= 0 && cls < 9 ? kColours[cls] : 270;
}

uint16_t GetComparisonColour(int n) {
    static const uint16_t kColours[4] = {1140, 23680, 64686, 32421};
    // A value outside 0 to 3 takes the colour of 0, so it can't be told apart from a real 0.
    return kColours[n >= 0 && n < 4 ? n : 0];
}
