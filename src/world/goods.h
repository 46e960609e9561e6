// The 100 goods of the markets and the 95 trade rules that turn two goods
// sold at the two ends of a trade route into a third. The rows are game data:
// they come from "TW\WorldCon.qzr" with the other constant tables.
#pragma once

#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct GoodsRecord {
    char name[20];   // Big5, NUL-terminated
    uint8_t season;  // 0..3 for seasonal goods, 4 for the others
    uint8_t zero;
    uint16_t groups;  // bit g: the goods belongs to group g (0..14)
    uint8_t weight;   // 4..10
    uint8_t picture;
};
static_assert(sizeof(GoodsRecord) == 26);

struct TradeRuleRecord {
    uint32_t first;
    uint32_t second;
    uint32_t result;
};
static_assert(sizeof(TradeRuleRecord) == 12);

// One possible goods of a route, as the route screens and the houses'
// planning list them.
struct RouteGoodsEntry {
    uint32_t townA;
    uint32_t goodsA;
    uint32_t townB;
    uint32_t goodsB;
    uint32_t result;
};
static_assert(sizeof(RouteGoodsEntry) == 20);
#pragma pack(pop)

constexpr int TRADE_RULE_COUNT = 95;
constexpr int TRADE_RULE_NONE = 95;
// The goods groups the rules read.
constexpr uint16_t GOODS_GROUP_SEASONAL = 1u << 1;
constexpr uint16_t GOODS_GROUP_LUXURY = 1u << 6;      // may become a town specialty
constexpr uint16_t GOODS_GROUP_STAPLE = 1u << 12;     // its scarcity angers the people
constexpr uint16_t GOODS_GROUP_PROCESSED = 1u << 14;  // no town produces it from its slots
constexpr uint32_t GOODS_PICTURE_BASE = 0x10014000;

// Goods 0..99; null for any other.
const GoodsRecord* GetGoodsRecord(int goods);
uint32_t GetGoodsPictureId(const GoodsRecord& row);
// The full-width form of the text stored from byte 9 of the name; empty for
// names of at most 8 bytes.
const char* GetGoodsSecondText(const GoodsRecord& row);
int IsGoodsOutOfSeason(const GoodsRecord& row);
// The group bits of goods 0..99 (0 for any other).
int HasGoodsGroup(int goods, uint16_t group);

// Rule 0..94; rule 0 for any other.
const TradeRuleRecord& GetTradeRule(int rule);
// The first rule with the two ingredients in either order; 95 when none.
int nFindTradeRule(int a, int b);
// Its result goods; 101 when none.
int GetTradeRuleResult(int a, int b);
// What a rule's result becomes in a town that makes its own kind of it.
int GetLocalTradeGoods(int result, int town);
// The rules a route between the two towns could bring; the count written.
// `out` has room for one entry per rule.
int ListTradeRouteGoods(RouteGoodsEntry* out, int townA, int townB);
// A new product made of an entry's two goods: town A puts its product, town
// B its own, into its first free sold-goods slot (nothing when all ten are
// taken) at the smaller production level of the two goods, at least 1.
void SellNewProduct(const RouteGoodsEntry& entry, int productA, int productB);

// The Big5 name of region 0..18 (empty for any other).
std::string GetRegionName(int region);
