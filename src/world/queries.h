// World queries: every list of persons, places and factions that satisfy
// given conditions, and the best of them. A query scans its id range upward,
// applies its fixed tests and the filter selected by the mask bits, scores the
// candidate through the optional callback (score 0 drops it), writes the kept
// ids to the caller's array (null: count only), returns their count and
// leaves the best id in the best-of slot of its kind; ties go to the later
// candidate on a coin flip of the shared generator.
//
// The array is given with its capacity: no more ids than it holds are
// written, and the count returned is then the number written (the scan still
// runs to the end, so the best-of slot and the generator's draws are those of
// an array large enough for all).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

// Where a query writes the ids it keeps: an array with its capacity (a C
// array, a std::array or std::vector, a span), or nullptr to count only. A
// bare pointer is refused at compile time: it carries no capacity.
class QueryOut {
public:
    QueryOut(std::nullptr_t) {}                                           // NOLINT(google-explicit-constructor)
    QueryOut(std::span<uint32_t> ids) : m_ids(ids), m_counting(false) {}  // NOLINT(google-explicit-constructor)
    template <class R>
    requires std::is_convertible_v<R&, std::span<uint32_t>> QueryOut(R& ids)
        : m_ids(std::span<uint32_t>(ids)), m_counting(false) {}  // NOLINT(google-explicit-constructor)

    // Writes the id at position n when the array holds it.
    void Put(int n, uint32_t id) const {
        if (n >= 0 && static_cast<size_t>(n) < m_ids.size()) m_ids[static_cast<size_t>(n)] = id;
    }
    // The count a query returns after keeping `kept` ids.
    int Result(int kept) const {
        return m_counting || static_cast<size_t>(kept) <= m_ids.size() ? kept : static_cast<int>(m_ids.size());
    }

private:
    std::span<uint32_t> m_ids;
    bool m_counting = true;
};

class CArmy;
class CItem;
class CPerson;
class CPlace;
class CTradeRoute;
struct GoodsRecord;
struct TacticRecord;

using PersonScore = uint32_t (*)(CPerson& candidate);
using SubordinateScore = uint32_t (*)(CPerson& candidate, int reference);
using PlaceScore = uint32_t (*)(CPlace& place);
using FactionScore = uint32_t (*)(int candidate, int reference);
using PostScore = uint32_t (*)(int post);
using ItemScore = uint32_t (*)(CItem& item);
using GoodsScore = uint32_t (*)(const GoodsRecord& goods);
using ArmyScore = uint32_t (*)(CArmy& army);
using TechniqueScore = uint32_t (*)(int technique);
using TacticScore = uint32_t (*)(const TacticRecord& tactic);
using CatalogueScore = uint32_t (*)(int entry);
using TradeRouteScore = uint32_t (*)(CTradeRoute& route);

// ----------------------------------------------------------- best-of slots
int GetPersonQueryBest();
int GetSubordinateQueryBest();
int GetPlaceQueryBest();
int GetFactionQueryBest();
int GetForceQueryBest();
int GetPostQueryBest();
int GetItemQueryBest();
int GetGoodsQueryBest();
int GetArmyQueryBest();
int GetTradeRouteQueryBest();
int GetTechniqueQueryBest();
int GetTechniqueQueryWorst();
int GetTacticQueryBest();
int GetCatalogueQueryBest();

// ----------------------------------------------------------------- persons
// Mask bits of the person filter (the officer filter has the subset marked).
enum PersonQueryBit : uint32_t {
    QP_PROTAGONIST_PASSES = 1u << 31,
    QP_DROP_PROTAGONIST = 1u << 30,
    QP_KEEP_DEAD = 1u << 27,
    QP_KEEP_NOT_DEBUTED = 1u << 26,
    QP_KEEP_MISSING = 1u << 25,
    QP_DROP_RIVAL = 1u << 24,  // officer filter: keep only liking known
    QP_ONLY_ACQUAINTED = 1u << 23,
    QP_DROP_ACQUAINTED = 1u << 22,
    QP_DROP_FLAG26 = 1u << 21,
    QP_ONLY_PREFERENCE_KNOWN = 1u << 20,
    QP_ONLY_CLASS33 = 1u << 17,
    QP_ONLY_CLASS12_13 = 1u << 16,
    QP_DROP_ABSENT = 1u << 15,
    QP_DROP_ILL = 1u << 14,
    QP_DROP_IN_ARMY = 1u << 13,
    QP_DROP_WITH_JOB = 1u << 12,
    QP_DROP_CLASS0 = 1u << 11,
    QP_ONLY_CLASS0 = 1u << 10,
    QP_DROP_INVINCIBLE = 1u << 9,
    QP_DROP_QUALIFIED = 1u << 8,
    QP_FACTION_DIFFERS = 1u << 7,
    QP_DROP_TOP_CLASS = 1u << 6,
    QP_DROP_CONFINED = 1u << 5,
};

int PassesPersonFilter(CPerson& person, uint32_t mask);
int PassesOfficerFilter(CPerson& person, uint32_t mask);

int QueryPersons(QueryOut out, uint32_t mask, PersonScore score, int faction, int place);
int QueryOfficers(QueryOut out, uint32_t mask, PersonScore score, int faction, int place);
int QueryOfficersByForce(QueryOut out, uint32_t mask, PersonScore score, int force, int place);
// standingBits: bit 0 standing 1 ... bit 3 standing 4.
int QuerySubordinates(int person, QueryOut out, uint32_t mask, SubordinateScore score, int place, int standingBits);
int QueryOfficerSubordinates(int person, QueryOut out, uint32_t mask, SubordinateScore score, int place,
                             int standingBits);

// ------------------------------------------------------------------ places
int IsPlaceInFactionArea(int place, int faction, int country, int province, uint32_t mask);
int IsCastleInForceArea(int castle, int force, int country, int province, uint32_t mask);
int IsTownInArea(int town, int faction, int country, int province, int region);

int QueryPlaces(QueryOut out, uint32_t mask, PlaceScore score, int faction, int country, int province);
int QueryPlacesOfLord(int lord, QueryOut out, uint32_t mask, PlaceScore score, int country, int province);
int QueryCastles(QueryOut out, uint32_t mask, PlaceScore score, int force, int country, int province);
int QueryCastlesOfLord(int lord, QueryOut out, uint32_t mask, PlaceScore score, int country, int province);
int QueryMountainForts(QueryOut out, uint32_t mask, PlaceScore score, int faction, int country, int province);
int QuerySeaForts(QueryOut out, uint32_t mask, PlaceScore score, int faction, int country, int province);
int QueryMountainFortsOfLord(int lord, QueryOut out, uint32_t mask, PlaceScore score, int country, int province);
int QuerySeaFortsOfLord(int lord, QueryOut out, uint32_t mask, PlaceScore score, int country, int province);
int QueryTowns(QueryOut out, uint32_t mask, PlaceScore score, int faction, int country, int province, int region);
int ListCastlesOfCountry(QueryOut out, int force, int country, int owned);
int ListCastlesOfProvince(QueryOut out, int force, int province, int owned);

// ---------------------------------------------------------------- factions
int PassesFactionFilter(int reference, int candidate, uint32_t mask);
int PassesForceFilter(int reference, int candidate, uint32_t mask);
int QueryFactions(int faction, QueryOut out, uint32_t mask, FactionScore score);
int QueryForces(int force, QueryOut out, uint32_t mask, FactionScore score);
int QueryForcesInCountry(int country, int force, QueryOut out, uint32_t mask, FactionScore score);
int QueryForcesInProvince(int province, int force, QueryOut out, uint32_t mask, FactionScore score);

// ------------------------------------------------------------------- other
int QueryPostsOfPerson(int person, QueryOut out, uint32_t mask, PostScore score);

// ------------------------------------------------------------------ items
// The two kind masks are one 64-bit value, high word above low word: kind k
// is bit 47 - k; masks without kind bits select every kind. The high word
// also holds the owner bits 31..27 and the options (see the sources).
// The medicines in the low word: cold medicines, tonics and cure-alls (kinds
// 29..31); the poisons of their category (32) are left out.
constexpr uint32_t QUERY_MEDICINE_KINDS = (1u << (47 - 29)) | (1u << (47 - 30)) | (1u << (47 - 31));
int QueryCarriedItems(QueryOut out, uint32_t kindLow, uint32_t kindHigh, ItemScore score);
// Owner 0..1099 keeps that person's items; any other value the owner bits.
int QueryItems(QueryOut out, uint32_t kindLow, uint32_t kindHigh, ItemScore score, int owner);

// ---------------------------------------------------------- goods, armies
// Bit 31 keeps what the protagonist carries; 29 drops staples, 30 the others.
int PassesGoodsFilter(int goods, uint32_t mask);
int QueryGoods(QueryOut out, uint32_t mask, GoodsScore score);
int PassesArmyFilter(CArmy& army, uint32_t mask);
int QueryArmies(QueryOut out, uint32_t mask, ArmyScore score, int faction);

// -------------------------------------- techniques, tactics, the catalogue
// Techniques the person 0..1059 knows (bit 31: does not), keeping both the
// best and the worst scored.
int PassesTechniqueFilter(int technique, uint32_t mask);
int QueryTechniquesOfPerson(int person, QueryOut out, uint32_t mask, TechniqueScore score);
// Tactics the person 0..999 has (bit 31: has not; bit 30: all).
int PassesTacticFilter(const TacticRecord& tactic, uint32_t mask);
int QueryTacticsOfPerson(int person, QueryOut out, uint32_t mask, TacticScore score);
// Entries 800..1117 (0..1117 with bit 31); with a person 0..1099 only those
// he owns (bit 23: does not own).
int PassesCatalogueCategoryFilter(int entry, uint32_t mask);
int PassesCatalogueKindFilter(int entry, uint32_t mask);
int QueryCatalogueEntries(int person, QueryOut out, uint32_t mask, CatalogueScore score);

// ----------------------------------------------------------- trade routes
int PassesTradeRouteFilter(CTradeRoute& route, uint32_t mask);
int IsTradeRouteInArea(CTradeRoute& route, int traderFaction, int trader, int tollFaction, int region, int town);
int QueryTradeRoutes(QueryOut out, uint32_t mask, TradeRouteScore score, int traderFaction, int trader, int tollFaction,
                     int region, int town);

// The four top classes: lord, house master, band head, water-band head.
bool IsTopClass(int cls);
// The nine upper classes: the top four and the ranks just below them.
bool IsUpperClass(int cls);
