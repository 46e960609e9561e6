/*
 * Answers questions about goods and works out which new goods a trade route between two towns can
 * bring. Rules are matched in either order of their two ingredients, and some towns replace a
 * common result with a local kind. Listing a route's goods yields entries naming towns,
 * ingredients and result; an entry then supplies the towns and ingredient levels when the chosen
 * products are put on sale.
 */
#include "world/goods.h"

#include "engine/big5.h"
#include "ui/format_ring.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/world_constants.h"

#include <algorithm>
#include <cstring>

namespace {

const char* const kRegionNames[REGION_COUNT] = {
    "冀‧兗州北", "冀‧兗州南", "冀‧兗州西", "雍‧揚州", "揚州東", "揚‧豫州", "揚州西", "兗‧豫州", "雍‧豫州", "豫‧荊州",
    "雍州",      "荊州北",    "荊州南",    "益‧雍州", "益州",   "朝鮮",    "倭",     "琉球",    "南蠻",
};

bool Sells(int town, int goods) { return GetTownById(town).SellsGoods(goods) != 0; }

// A town that makes its own kind of a rule's result never gets the rule's
// common kind by route: the exceptions of the listing.
bool IsForbiddenByLocalKind(int result, int townA, int townB) {
    // Either town may be the one with the local kind, and either may be selling it: result 40 is
    // barred if one end is 212 and 43 is sold at any end.
    auto end = [&](int t) { return townA == t || townB == t; };
    auto sold = [&](int g) { return Sells(townA, g) || Sells(townB, g); };
    if (result == 40) {
        if (end(212) && sold(43)) return true;
        if ((end(191) || end(188) || end(187)) && sold(41)) return true;
        if (end(197) && sold(42)) return true;
        if (end(233) && sold(44)) return true;
    }
    if (result == 38 && end(241) && sold(45)) return true;
    if (result == 81 && end(232) && sold(85)) return true;
    return false;
}

}  // namespace

uint32_t GetGoodsPictureId(const GoodsRecord& row) {
    return row.picture >= 47 ? GOODS_PICTURE_BASE : GOODS_PICTURE_BASE + row.picture;
}

const char* GetGoodsSecondText(const GoodsRecord& row) {
    // Byte 8 is passed over between the two texts. A stored length of 12 copies the 3 bytes from 9
    // on, and the zeroed buffer ends them.
    size_t length = strnlen(row.name, sizeof row.name);
    if (length <= 8) return "";
    char text[sizeof row.name] = {};
    std::memcpy(text, row.name + 9, length - 9);
    return ToFullWidthText(text);
}

int IsGoodsOutOfSeason(const GoodsRecord& row) {
    return (row.groups & GOODS_GROUP_SEASONAL) && row.season != GetSeason() ? 1 : 0;
}

int HasGoodsGroup(int goods, uint16_t group) {
    const GoodsRecord* row = GetGoodsRecord(goods);
    return row && (row->groups & group) ? 1 : 0;
}

int nFindTradeRule(int a, int b) {
    for (int i = 0; i < TRADE_RULE_COUNT; ++i) {
        const TradeRuleRecord& r = GetTradeRule(i);
        if ((static_cast<int>(r.first) == a && static_cast<int>(r.second) == b) ||
            (static_cast<int>(r.first) == b && static_cast<int>(r.second) == a))
            return i;
    }
    return TRADE_RULE_NONE;
}

int GetTradeRuleResult(int a, int b) {
    int i = nFindTradeRule(a, b);
    // The check is needed because looking up rule 95 would give rule 0's row and so a wrong
    // result.
    return i == TRADE_RULE_NONE ? GOODS_NONE : static_cast<int>(GetTradeRule(i).result);
}

// These town and goods pairs match those barred in IsForbiddenByLocalKind; change both together.
int GetLocalTradeGoods(int result, int town) {
    if (result == 40) {
        if (town == 212) return 43;
        if (town == 191 || town == 188 || town == 187) return 41;
        if (town == 197) return 42;
        if (town == 233) return 44;
    }
    if (result == 38 && town == 241) return 45;
    if (result == 81 && town == 232) return 85;
    return result;
}

int ListTradeRouteGoods(RouteGoodsEntry* out, int townA, int townB) {
    if (!out || !bIsTownId(townA) || !bIsTownId(townB)) return 0;
    // A town already selling ten goods has no slot for a new one, so the route lists nothing.
    if (GetTownById(townA).nCountSoldGoods() >= 10 || GetTownById(townB).nCountSoldGoods() >= 10) return 0;
    int n = 0;
    for (int i = 0; i < TRADE_RULE_COUNT; ++i) {
        const TradeRuleRecord& r = GetTradeRule(i);
        int x = static_cast<int>(r.first), y = static_cast<int>(r.second), z = static_cast<int>(r.result);
        if (Sells(townA, z) || Sells(townB, z) || IsForbiddenByLocalKind(z, townA, townB)) continue;
        for (int order = 0; order < 2; ++order) {
            int ga = order == 0 ? x : y, gb = order == 0 ? y : x;
            if (!Sells(townA, ga) || !Sells(townB, gb)) continue;
            out[n++] = {static_cast<uint32_t>(townA), static_cast<uint32_t>(ga), static_cast<uint32_t>(townB),
                        static_cast<uint32_t>(gb), static_cast<uint32_t>(z)};
            // One order is enough. Stopping here keeps each rule to a single entry, which is what
            // bounds the size of `out`.
            break;
        }
    }
    return n;
}

void SellNewProduct(const RouteGoodsEntry& entry, int productA, int productB) {
    const int towns[2] = {static_cast<int>(entry.townA), static_cast<int>(entry.townB)};
    if (!bIsTownId(towns[0]) || !bIsTownId(towns[1])) return;
    const int goods[2] = {static_cast<int>(entry.goodsA), static_cast<int>(entry.goodsB)};
    // Starts at the top of the byte range so that the first level read replaces it. Levels 120 and
    // 80 put both products on sale at 80.
    int level = 255;
    for (int i = 0; i < 2; ++i) {
        const CTown& t = GetTownById(towns[i]);
        level = std::min(level, t.GetSoldGoodsByte(t.nFindSoldGoods(goods[i])));
    }
    level = std::max(level, 1);
    GetTownById(towns[0]).AddProduct(productA, level);
    GetTownById(towns[1]).AddProduct(productB, level);
}

std::string GetRegionName(int region) {
    return bIsValidRegionIndex(region) ? Big5(kRegionNames[region]) : std::string();
}
