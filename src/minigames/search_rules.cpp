/*
 * Decides whom the player must find, lays out the boards that hide them among decoys, and turns
 * time and finds into scores. Candidates come from Query, which sets the faction kind in g_kind
 * that the score callbacks compare with. ChooseSearchWanted fills g_wanted, and DealSearchBoard
 * keeps those persons out of its decoys, so the list has to be chosen before a board is dealt. The
 * order of the random draws is part of the rules: an added or dropped draw shifts every later one.
 */
#include "minigames/search_rules.h"

#include "engine/base.h"
#include "minigames/mini_game_frame.h"
#include "shell/game_shell.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/queries.h"

#include <algorithm>
#include <vector>

namespace {

// The corner follows from cells 96 pixels wide: 312 + 3 * 96 / 2 and 216 + 5 * 96 / 2 both give
// 456, so each grid is centred on that column. The largest grid, 5 x 5, just fills
// kSearchMaxCells.
constexpr SearchLevel kLevels[5] = {
    {0, 3, 3, 312, 160}, {1, 4, 3, 264, 140}, {2, 4, 4, 264, 140}, {3, 5, 4, 216, 140}, {4, 5, 5, 216, 104}};
constexpr int kAnyForce = 71;
constexpr int kAnyPlace = 275;
constexpr int kMostOtherDecoys = 50;

int g_wanted[kSearchWantedCount] = {kSearchNobody, kSearchNobody, kSearchNobody,
                                    kSearchNobody, kSearchNobody, kSearchNobody};
// The protagonist's faction kind while a query runs (the queries' score
// callbacks read it).
int g_kind = FACTION_KIND_NONE;

bool bIsWanted(int person) { return std::find(std::begin(g_wanted), std::end(g_wanted), person) != std::end(g_wanted); }

uint32_t SameKind(CPerson& p) { return p.GetFactionKind() == g_kind ? 1 : 0; }
uint32_t SameKindNotWanted(CPerson& p) { return p.GetFactionKind() == g_kind && !bIsWanted(p.GetId()) ? 1 : 0; }
uint32_t OtherKindNotWanted(CPerson& p) { return p.GetFactionKind() != g_kind && !bIsWanted(p.GetId()) ? 1 : 0; }

// The buffer is sized for OFFICER_COUNT ids before the call; only the first n entries are results.
std::vector<int> Query(PersonScore score) {
    std::vector<uint32_t> ids(OFFICER_COUNT);
    g_kind = GetAnyPersonById(GetProtagonistId()).GetFactionKind();
    const int n = QueryOfficersByForce(ids, QP_DROP_PROTAGONIST, score, kAnyForce, kAnyPlace);
    return std::vector<int>(ids.begin(), ids.begin() + n);
}

// As many swaps as entries, each of two entries drawn in turn.
void Shuffle(int* list, int count) {
    // An empty list makes no draw. Equal draws swap an entry with itself and still use up two
    // numbers.
    for (int k = 0; k < count; ++k) {
        const int a = Rand(static_cast<uint16_t>(count));
        const int b = Rand(static_cast<uint16_t>(count));
        std::swap(list[a], list[b]);
    }
}

}  // namespace

SearchLevel GetSearchLevel(int level) { return kLevels[std::clamp(level, 0, 4)]; }

// A sum of 150 gives (30 + 12) * 20 = 840 units, or 16.8 seconds. The floor of 1 keeps a negative
// sum from wrapping in the unsigned cast.
uint32_t SearchTimeLimit(int might, int intellect) {
    return static_cast<uint32_t>(std::max((might + intellect) / 5 + 12, 1)) * 20;
}

bool bIsSearchJob(int extra) { return extra >= 0 && extra <= 141; }

bool bStandsAtOwnMountainFort() {
    CPerson& me = GetAnyPersonById(GetProtagonistId());
    if (me.GetFactionKind() != FACTION_KIND_MOUNTAIN_BAND) return false;
    const int place = g_Shell.GetCurrentPlace();
    return bIsValidPlaceId(place) && GetPlaceById(place).GetOwnerFactionId() == me.GetFactionId();
}

// For a job with a sum of 160 and stratagem level 2, t is 21, so the result lies between 41 and
// 61.
int SearchAutomaticScore(int extra, int might, int intellect, int stratagemLevel) {
    const int s = might + intellect;
    if (!bIsSearchJob(extra)) return PracticeShapeScore(s / 4);
    const int c = std::clamp(stratagemLevel, 0, 4);
    const int t = std::max(s / 8 + 1, 1);
    // Ability bonuses could carry the sum past the 0..100 every caller reads.
    return std::min(t + Rand(static_cast<uint16_t>(t)) + c * 10, 100);
}

int SearchPoints(int earlyFinds, int finds, int failedSearches) { return 5 * earlyFinds + 3 * finds + failedSearches; }

// Six early finds without a failure make 30 points: 60 at level 0 and 100 at level 4. Multiplying
// before dividing keeps the thirds.
int SearchScore(int extra, int level, int points) {
    if (bIsSearchJob(extra)) return (std::clamp(level, 0, 4) + 6) * points / 3;
    return points * 10 / 3;
}

bool bIsEarlyFind(uint32_t gauge, uint32_t limit) { return gauge <= limit / 3; }

const int* GetSearchWanted() { return g_wanted; }

void ResetSearchWanted() { std::fill(std::begin(g_wanted), std::end(g_wanted), kSearchNobody); }

// The reset must come first, or the last game's persons would still be filtered out of the second
// query. Slots past the returned count stay kSearchNobody.
int ChooseSearchWanted() {
    ResetSearchWanted();
    std::vector<int> list = Query(SameKind);
    Shuffle(list.data(), static_cast<int>(list.size()));
    if (list.size() < kSearchWantedCount) {
        const std::vector<int> others = Query(OtherKindNotWanted);
        list.insert(list.end(), others.begin(), others.end());
    }
    const int n = std::min(static_cast<int>(list.size()), kSearchWantedCount);
    std::copy(list.begin(), list.begin() + n, g_wanted);
    return n;
}

// The caller's array must hold the clamped number of cells, at most kSearchMaxCells.
int DealSearchBoard(int wanted, int cells, int* persons) {
    cells = std::clamp(cells, 1, kSearchMaxCells);
    std::vector<int> decoys = Query(SameKindNotWanted);
    Shuffle(decoys.data(), static_cast<int>(decoys.size()));
    if (static_cast<int>(decoys.size()) < cells - 1) {
        const std::vector<int> others = Query(OtherKindNotWanted);
        const int first = static_cast<int>(decoys.size());
        decoys.insert(decoys.end(), others.begin(), others.end());
        // The shuffle starts behind the decoys of the same kind, so those are still used up first.
        Shuffle(decoys.data() + first, std::min(static_cast<int>(others.size()), kMostOtherDecoys));
    }
    persons[0] = wanted;
    for (int i = 1; i < cells; ++i)
        persons[i] = i - 1 < static_cast<int>(decoys.size()) ? decoys[static_cast<size_t>(i - 1)] : kSearchNobody;
    for (int k = 0; k < 3 * cells; ++k) {
        const int a = Rand(static_cast<uint16_t>(cells));
        const int b = Rand(static_cast<uint16_t>(cells));
        std::swap(persons[a], persons[b]);
    }
    // The swaps lose track of cell 0, so the wanted person is looked up again.
    for (int i = 0; i < cells; ++i)
        if (persons[i] == wanted) return i;
    return 0;
}

// The product is widened to 64 bits so that a large gauge cannot overflow it. Gauge 420 of 840
// shows 52 rows.
int SearchRowsShown(uint32_t gauge, uint32_t limit) {
    if (limit == 0) return 0;
    return static_cast<int>(std::min<uint64_t>(uint64_t{gauge} * 104 / limit, 104));
}
