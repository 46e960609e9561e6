// The script vocabulary's names of the attributes of each operand kind, as
// scenario writers type them after the kind: "person.親密度(protagonist)".
// Names that take a value in brackets, and the abilities and skills, are
// written by number.
#include "tools/event_vocabulary.h"

#include <cstring>

namespace kit {

namespace {

// Each row pairs an attribute number with the exact text a script uses for it. A table is searched
// from the top and the first equal text wins, so a text should stand once per table: a second row
// with it could not be reached. The numbers start at 1 or higher, which leaves -1 free to mean
// that nothing was found.
struct AttributeLabel {
    int attribute;
    const char* label;
};

// The number is stored in the row, so a row's position carries no meaning and gaps are allowed.
// 忠誠度 is 56 and the next row, 瞑想經驗值, is 94; a number without a row cannot be reached through a
// label.
const AttributeLabel kPersonLabels[] = {
    {1, "所屬當主"},
    {2, "身份"},
    {3, "出現flag"},
    {4, "死亡flag"},
    {5, "無敵flag"},
    {6, "出擊flag"},
    {7, "病氣flag"},
    {8, "不在flag"},
    {9, "面識flag"},
    {10, "親密度"},
    {11, "所屬據點"},
    {12, "立場"},
    {13, "所屬勢力類型"},
    {14, "所屬大名家"},
    {15, "所屬商家"},
    {16, "所屬忍者眾"},
    {17, "所屬海賊眾"},
    {18, "所屬上司"},
    {19, "武士功勳"},
    {20, "商人功勳"},
    {21, "忍眾功勳"},
    {22, "水軍功勳"},
    {23, "名聲"},
    {24, "惡名"},
    {25, "武具種類"},
    {26, "所屬流派"},
    {27, "劍術師傅"},
    {28, "官位"},
    {29, "俸祿"},
    {30, "主命狀態"},
    {31, "主命委託者"},
    {32, "主命本金"},
    {33, "主命成果"},
    {34, "主命期限"},
    {35, "執行主命"},
    {36, "主命目標"},
    {37, "持有金"},
    {38, "夫人"},
    {39, "大名瀕死flag"},
    {40, "工作狀態"},
    {41, "工作委託地"},
    {42, "工作預算"},
    {43, "工作成果"},
    {44, "工作期限"},
    {45, "執行工作"},
    {46, "工作目標物"},
    {47, "工作目標數量"},
    {48, "工作報酬額"},
    {49, "工作委託大名家"},
    {50, "官職"},
    {51, "可參加事件"},
    {52, "類別"},
    {53, "死刑flag"},
    {54, "釋放flag"},
    {55, "野心"},
    {56, "忠誠度"},
    {94, "瞑想經驗值"},
    {95, "年齡"},
    {96, "出生"},
    {97, "儲金"},
    {98, "經驗0"},
    {99, "經驗1"},
    {100, "經驗2"},
    {101, "經驗3"},
    {102, "經驗4"},
    {103, "經驗5"},
    {104, "經驗6"},
    {105, "經驗7"},
    {106, "經驗8"},
    {107, "經驗9"},
    {108, "經驗10"},
    {109, "經驗11"},
    {110, "經驗12"},
    {111, "經驗13"},
    {112, "經驗14"},
    {113, "經驗15"},
    {114, "合戰數"},
    {115, "個人戰數"},
    {116, "父母親"},
    {117, "壽命"},
    {118, "壽命死亡flag"},
    {119, "敵對武將"},
    {120, "體力"},
    {121, "仕官身份"},
    {122, "仕官俸祿"},
    {123, "門徒數"},
    {124, "純俸祿"},
    {125, "情義"},
    {126, "仕官傾向"},
    {127, "外出禁止flag"},
    {128, "喜好"},
    {129, "物欲"},
    {130, "飲酒"},
    {131, "性情"},
    {132, "精神"},
    {133, "主義"},
    {134, "類型"},
    {135, "運"},
    {136, "資格flag"},
    {137, "容貌號碼"},
    {138, "容貌0"},
    {139, "容貌1"},
    {140, "容貌2"},
    {141, "容貌3"},
    {142, "失蹤flag"},
    {143, "攻擊經驗flag"},
    {144, "喜好掌握flag"},
    {145, "茶會flag"},
    {147, "主角卡"},
    {148, "承載重量"},
    {149, "最大承載重量"},
    {150, "鄰接自宅的工作場"},
    {151, "印可"},
    {152, "性別"},
    {153, "兵法指南大名家"},
    {154, "死因"},
    {155, "劍勝利回數"},
    {156, "槍勝利回數"},
    {157, "苦無勝利回數"},
    {158, "刀勝利回數"},
    {159, "強弩勝利回數"},
    {160, "弓勝利回數"},
    {162, "道場開設經驗"},
    {163, "鐵匠鋪開設經驗"},
    {164, "診療所開設經驗"},
    {165, "茶室開設經驗"},
    {166, "格"},
    {167, "火藥調合經驗值"},
    {168, "踏犕製鐵經驗值"},
    {169, "刀製作經驗值"},
    {170, "強弩製作經驗值"},
    {171, "原部屬flag"},
    {172, "原本的關係flag"},
    {173, "茶席counter"},
    {174, "茶器製作經驗值"},
    {175, "所屬勢力"},
    {176, "血緣flag"},
    {177, "賊遭遇counter"},
    {178, "合戰禁止flag"},
    {179, "天覽比試flag"},
    {180, "裝備武器"},
    {181, "裝備防具"},
    {182, "主角武館規模"},
};

// Attributes 1..4 of every place kind.
const AttributeLabel kPlaceCommon[] = {{1, "所屬國"}, {2, "規模"}, {3, "訪問經驗"}, {4, "所在地方"}};
// The tables of the place kinds start at 5 because 1 to 4 belong to kPlaceCommon, which is
// searched first for those kinds.
const AttributeLabel kAnyPlaceLabels[] = {{5, "據點類型"}, {6, "據點種類"}, {7, "立足地"}};
// The same text can have another number in another kind: 士氣 is 11 here, 10 in kSeaFortLabels, 9 in
// kMountainFortLabels and 24 in kArmyLabels. A number means something only together with its kind,
// so rows cannot be moved between tables unchanged.
const AttributeLabel kCastleLabels[] = {
    {5, "所屬大名家"}, {6, "城主"},      {7, "戰鬥flag"},  {8, "移動可能"},    {9, "攻擊可能"}, {10, "兵士數"},
    {11, "士氣"},      {12, "訓練度"},   {13, "兵糧"},     {14, "軍資金"},     {15, "強弩"},    {16, "軍馬"},
    {17, "車砲"},      {18, "人口"},     {19, "現農業"},   {20, "現礦山"},     {21, "防禦度"},  {22, "民掌握率"},
    {23, "暴動flag"},  {24, "所屬勢力"}, {25, "基準石數"}, {26, "礦山最高值"},
};
// 道場２主人 holds a full-width digit; typed with an ASCII 2 it is a different byte string and is not
// found.
const AttributeLabel kTownLabels[] = {
    {5, "米相場"},
    {6, "米在庫"},
    {7, "馬相場"},
    {8, "馬在庫"},
    {9, "米相場參照counter"},
    {10, "馬相場參照counter"},
    {11, "町投資金"},
    {17, "賭場剩餘資金"},
    {19, "道場主人"},
    {20, "道場２主人"},
};
const AttributeLabel kSeaFortLabels[] = {
    {5, "所屬海賊眾"},  {6, "主人"},      {7, "投資金"},    {8, "訓練度"},      {9, "軍資金"},
    {10, "士氣"},       {11, "兵糧"},     {12, "防禦度"},   {13, "所有船舶數"}, {14, "大型船舶數"},
    {15, "鐵甲船舶數"}, {17, "所屬勢力"}, {18, "戰鬥flag"},
};
const AttributeLabel kMountainFortLabels[] = {
    {5, "所屬忍者眾"}, {6, "主人"},    {7, "寨投資金"}, {8, "兵士數"},    {9, "士氣"},      {10, "訓練度"},
    {11, "兵糧"},      {12, "軍資金"}, {13, "防禦度"},  {16, "所屬勢力"}, {17, "戰鬥flag"},
};
// Serves kinds 13 and 23. The row 本城 counts for kind 13 only, since FindAttributeByLabel turns it
// away for 23 before this table is searched.
const AttributeLabel kCountryLabels[] = {{1, "城所在"}, {2, "全城鎮壓"}, {3, "本城"}};
const AttributeLabel kForceLabels[] = {
    {1, "當主"},
    {2, "大名類型"},
    {3, "與主角的關係"},
    {5, "外交同盟"},
    {6, "外交感情"},
    {7, "不可侵同盟期間"},
    {8, "攻擊口實"},
    {9, "方針"},
    {10, "方針目標"},
    {11, "戰略"},
    {12, "戰略目標"},
    {13, "大方針"},
    {14, "大方針目標"},
    {15, "支配力"},
    {17, "本城"},
    {18, "朝廷貢獻度"},
    {19, "出走counter"},
    {20, "可仕官flag"},
    {21, "武將數"},
    {22, "城數"},
    {23, "鄰接大名家"},
    {24, "御用商人"},
    {25, "主角放置counter"},
};
const AttributeLabel kHouseLabels[] = {
    {2, "當主"},
    {3, "計算類型"},
    {4, "與主角的關係"},
    {5, "外交同盟"},
    {6, "外交感情"},
    {7, "不可侵同盟期間"},
    {8, "攻擊口實"},
    {10, "本店"},
    {11, "本店號碼"},
    {12, "持有金"},
    {13, "鐵砲庫存"},
    {14, "店長"},
    {15, "呂宋交易可能flag"},
    {16, "那霸交易可能flag"},
    {17, "寧波交易可能flag"},
    {18, "釜山交易可能flag"},
    {19, "販賣傾向"},
    {20, "商業圈數"},
};
const AttributeLabel kFactionLabels[] = {
    {1, "當主"}, {2, "本據"}, {4, "外交同盟"}, {5, "外交感情"}, {6, "不可侵同盟期間"}, {7, "攻擊口實"}, {9, "勢力類型"},
};
const AttributeLabel kMountainBandLabels[] = {
    {1, "當主"},     {2, "本據"},           {3, "計算類型"},         {4, "與主角的關係"}, {5, "外交同盟"},
    {6, "外交感情"}, {7, "不可侵同盟期間"}, {8, "攻擊口實"},         {11, "戰略"},        {12, "戰略目標"},
    {13, "大方針"},  {14, "大方針目標"},    {16, "刺客迎擊counter"}, {17, "支配力"},      {18, "支持大名家"},
};
// The relation row is spelled with 和 here and with 與 in the force, house and mountain band tables,
// so the spelling accepted for kind 20 gives -1 for kind 21.
const AttributeLabel kWaterBandLabels[] = {
    {1, "當主"},          {2, "本據"},          {3, "計算類型"},       {4, "和主角的關係"},
    {5, "外交同盟"},      {6, "外交感情"},      {7, "不可侵同盟期間"}, {8, "攻擊口實"},
    {11, "戰略"},         {12, "戰略目標"},     {13, "大方針"},        {14, "大方針目標"},
    {16, "可建造大型船"}, {17, "可建造鐵甲船"}, {18, "支配力"},        {19, "支持大名家"},
};
const AttributeLabel kSectLabels[] = {{1, "祖師"}, {2, "修行度"}, {4, "可踢館flag"}, {5, "印可狀flag"}};
const AttributeLabel kArmyLabels[] = {
    {1, "所屬勢力"},  {3, "武將0"},     {4, "武將1"},       {5, "武將2"},     {6, "武將3"},
    {7, "武將4"},     {8, "方針"},      {9, "目標ＩＤ"},    {10, "戰鬥對象"}, {11, "糧草"},
    {12, "軍資金"},   {13, "戰鬥狀態"}, {14, "立場"},       {15, "結果"},     {16, "使用狀況"},
    {17, "兵士"},     {18, "關船數"},   {19, "大型船舶數"}, {20, "鐵甲船數"}, {21, "軍馬"},
    {22, "鐵砲"},     {23, "大筒"},     {24, "士氣"},       {25, "訓練度"},   {26, "援軍對象軍團號碼"},
    {27, "停留座標"}, {28, "輸送糧草"},
};
const AttributeLabel kItemLabels[] = {
    {1, "價格"},       {2, "價值"},     {3, "所有者"},   {4, "所有個數"}, {5, "鑑定flag"},
    {6, "所有者類別"}, {7, "寶物種類"}, {8, "寶物類型"}, {9, "補正值"},   {10, "補正值種類"},
};
const AttributeLabel kGoodsLabels[] = {{1, "主角持有數"}, {2, "主角持有flag"}, {3, "既知flag"}};
const AttributeLabel kPostLabels[] = {{1, "持有武將"}};
const AttributeLabel kCardLabels[] = {{1, "持有flag"}};
const AttributeLabel kJobLabels[] = {{1, "事件主命號碼"}};
const AttributeLabel kClassLabels[] = {{1, "俸祿"}};

// A view of one of the arrays above with the length moved out of the type, so that one Find serves
// them all. It owns nothing; the arrays have static storage, so a returned view stays valid.
struct LabelTable {
    const AttributeLabel* rows;
    size_t count;
};
// N is deduced from the array, so a new row is counted without a constant to keep in step. It is
// the number of rows, not the highest attribute: kSectLabels gives 4 although its last number is
// 5. A bare pointer does not bind here, so a table cannot lose its length on the way.
template <size_t N>
constexpr LabelTable Table(const AttributeLabel (&rows)[N]) {
    return {rows, N};
}

// Compares whole strings byte for byte, with no trimming and no prefix match: 本店 and 本店號碼 are
// separate names, 10 and 11 in kHouseLabels. The source literals must therefore be UTF-8 like the
// label.
int Find(const LabelTable& t, const std::string& label) {
    for (size_t i = 0; i < t.count; ++i)
        if (label == t.rows[i].label) return t.rows[i].attribute;
    return -1;
}

// A new kind needs a case here. If it also has the four shared place attributes, it must be added
// to the place test in FindAttributeByLabel as well.
LabelTable KindTable(int kind) {
    switch (kind) {
    case 3: return Table(kPersonLabels);
    case 4: return Table(kAnyPlaceLabels);
    case 5: return Table(kCastleLabels);
    case 6: return Table(kTownLabels);
    case 11: return Table(kSeaFortLabels);
    case 12: return Table(kMountainFortLabels);
    case 13:
    case 23: return Table(kCountryLabels);
    case 14: return Table(kItemLabels);
    case 15: return Table(kGoodsLabels);
    case 16: return Table(kArmyLabels);
    case 17: return Table(kForceLabels);
    case 18: return Table(kHouseLabels);
    case 19: return Table(kFactionLabels);
    case 20: return Table(kMountainBandLabels);
    case 21: return Table(kWaterBandLabels);
    case 22: return Table(kSectLabels);
    case 24: return Table(kPostLabels);
    case 30: return Table(kCardLabels);
    case 32: return Table(kJobLabels);
    case 33: return Table(kClassLabels);
    // An unlisted kind gets an empty table, so Find runs no iteration, leaves the null pointer
    // alone and returns -1.
    default: return {nullptr, 0};
    }
}

}  // namespace

// Searches the shared place names first where they apply, then the kind's own table. For kind 5,
// 規模 is found among the shared names and gives 2, while 人口 misses there and gives 18 from
// kCastleLabels. For kind 3 the shared step is skipped, so 規模 gives -1.
int FindAttributeByLabel(int kind, const std::string& label) {
    const bool place = kind == 4 || kind == 5 || kind == 6 || kind == 11 || kind == 12;
    if (place) {
        const int common = Find(Table(kPlaceCommon), label);
        // A miss must fall through, because most place names stand only in the kind's own table.
        if (common >= 0) return common;
    }
    if (kind == 23 && label == "本城") return -1;  // a province has no main castle
    return Find(KindTable(kind), label);
}

}  // namespace kit
