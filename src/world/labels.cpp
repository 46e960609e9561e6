#include "world/labels.h"

#include "engine/big5.h"

namespace {

const char* Lookup(const char* const* utf8, int count, int value) {
    if (value < 0 || value >= count) return "";
    return Big5C(utf8[value]);
}

}  // namespace

const char* GetAbilityName(int ability) {
    static const char* const kNames[] = {"統率", "武力", "政治", "智謀", "魅力"};
    return Lookup(kNames, 5, ability);
}

const char* GetSkillLabel(int skill) {
    static const char* const kLabels[] = {"步兵", "騎兵", "弩兵", "水軍", "弓術", "武藝", "軍學", "詭謀",
                                          "建築", "開墾", "礦山", "算術", "禮法", "辯才", "音律", "醫術"};
    return Lookup(kLabels, 16, skill);
}

const char* GetClassTitle(int cls) {
    static const char* const kTitles[] = {
        "布衣", "都尉", "校尉", "中郎將", "偏將軍", "重臣", "太守", "都督", "君主", "見習", "手代", "番頭",
        "支配人", "大老闆", "教頭", "頭目", "總管", "知寨", "寨主", "水夫", "水夫頭", "船頭", "船大將", "頭領",
        "皇帝", "公家", "武家", "農民", "町人", "職人", "商人", "茶人", "僧侶", "武術家", "武師", "西域人",
        "旅人", "店主", "老闆娘", "醫師", "鍛冶匠", "門衛", "小人物", "侍者", "刺客", "姑娘", "賊"};
    return Lookup(kTitles, 47, cls);
}
