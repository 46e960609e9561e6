// The search game's rules (mini-game 5): six wanted persons are picked out,
// one after another, from a grid of portraits of real persons of the world.
// The level table, the wanted list and the boards of decoys, the clock that
// uncovers the wanted portrait, and the scores. Every function draws from
// the shared generator exactly as the game does.
#pragma once

#include <cstdint>

constexpr int kSearchWantedCount = 6;
constexpr int kSearchMaxCells = 25;
constexpr int kSearchCell = 96;
constexpr int kSearchWrongPicksAllowed = 4;
constexpr int kSearchNobody = 1101;

// A level's grid: columns, rows and the corner on the screen.
struct SearchLevel {
    int level;
    int columns;
    int rows;
    int x;
    int y;
};
// Levels above 3 count as 4; below 0 as 0.
SearchLevel GetSearchLevel(int level);

// The time for one wanted person in gauge units of 20 ms, for the
// protagonist's might and intellect.
uint32_t SearchTimeLimit(int might, int intellect);

// Whether the extra value names a job's work (a job type 0..141).
bool bIsSearchJob(int extra);

// Whether the protagonist belongs to a mountain band that holds the place
// where he stands (the place of the place view or facility shown); the
// messenger then explains the search as the band's work.
bool bStandsAtOwnMountainFort();

// The automatic result: a job's from the sum of might and intellect and the
// stratagem level (capped at 4), at most 100; otherwise the practice shape
// of a quarter of that sum. Draws once.
int SearchAutomaticScore(int extra, int might, int intellect, int stratagemLevel);

// 5 an early find, 3 a find, 1 a failed search.
int SearchPoints(int earlyFinds, int finds, int failedSearches);
// A job's score grows with the level, (level + 6) x points / 3; otherwise
// points x 10 / 3.
int SearchScore(int extra, int level, int points);

// Whether a pick at gauge value `gauge` of `limit` is early: within the
// first third of the time.
bool bIsEarlyFind(uint32_t gauge, uint32_t limit);

// The wanted list of the last game: six persons, 1101 for none.
const int* GetSearchWanted();
void ResetSearchWanted();
// Fills the wanted list for the protagonist: persons of his faction kind,
// shuffled, then when fewer than six those of other kinds in their order.
// The count of persons found (at most six).
int ChooseSearchWanted();

// The board for wanted person `wanted` of `cells` cells: the wanted person
// and decoys of the protagonist's faction kind (shuffled; when too few, the
// first fifty of other kinds shuffled among themselves after them), none of
// them on the wanted list, then the cells mixed by 3 x cells swaps. Cells
// without a person hold 1101. The cell of the wanted person.
int DealSearchBoard(int wanted, int cells, int* persons);

// The clock of one wanted person: started at a tick, with the time of the
// failure animation credited, read in gauge units of 20 ms.
struct SearchClock {
    uint32_t startTick = 0;
    uint32_t pause = 0;

    void Start(uint32_t now) {
        startTick = now;
        pause = 0;
    }
    // The time an animation took, added to the start at the next reading.
    void Credit(uint32_t ms) { pause += ms; }
    // The gauge value now (the pending credit taken in first).
    uint32_t Units(uint32_t now) {
        startTick += pause;
        pause = 0;
        const uint32_t ms = now - startTick;
        return ms > 0x7FFFFFFFu ? 0 : ms / 20;
    }
};

// How many of the portrait's 104 rows show at gauge value `gauge` of
// `limit`.
int SearchRowsShown(uint32_t gauge, uint32_t limit);
