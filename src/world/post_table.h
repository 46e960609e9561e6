// Official posts (table 7: 150 holder person ids), the fifteen court ranks
// the posts belong to, and the ranking board (table 9: five places of the
// protagonist and his rivals for merit in a year, never filled from a
// scenario).
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>
#include <string>

#pragma pack(push, 1)
// A court rank: its name in the first 9 bytes and a second text (empty).
struct CourtRankRecord {
    char name[9];
    char second[11];
};
static_assert(sizeof(CourtRankRecord) == 20);

// A post: its name (25 bytes, zero-filled) and its court rank.
struct PostRecord {
    char name[25];
    uint8_t rank;
};
static_assert(sizeof(PostRecord) == 26);

// A place on the ranking board.
struct RankingRecord {
    uint16_t person;  // 1101: an empty place
    uint16_t reserved;
    uint32_t value;  // the place's merit this year, at most 60000
    uint32_t reserved2;
};
static_assert(sizeof(RankingRecord) == 12);
#pragma pack(pop)

// The entry of rank i (its name first); an empty entry outside 0..14.
const CourtRankRecord& GetCourtRankName(int i);
// The second text of rank i (empty for every rank).
std::string GetCourtRankNameText(int i);
// The constant row of post i; post 0's outside 0..149.
const PostRecord& GetPostRecord(int i);

// One official post: a handle on its constant row and its holder slot. The
// handle given out for an id outside 0..149 reads post 0 and writes nothing.
class CPost : public CGameRecord {
public:
    int GetObjectKind() const override { return OBJECT_POST; }
    int nGetIndex() const override { return m_index; }

    int GetHolderId() const { return m_holder ? *m_holder : PERSON_NONE; }
    std::string GetName() const;
    int GetCourtRank() const { return GetPostRecord(m_index).rank; }
    // The name of the court rank of the post.
    std::string GetCourtRankName() const;
    void SetHolder(int id);

    void Wire(int index, uint16_t* holder, bool readOnly) {
        m_index = index;
        m_holder = holder;
        m_readOnly = readOnly;
    }

private:
    int m_index = 0;
    uint16_t* m_holder = nullptr;
    bool m_readOnly = false;
};

class CPostTable : public CGameTable {
public:
    CPostTable() { CPostTable::Reset(); }

    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override {
        return bReadScenarioChunk(file, m_holders, sizeof m_holders, 17);
    }
    int nGetTableId() const override { return 7; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_holders, sizeof m_holders}); }
    bool bIsSavedBlockValid(const uint8_t* bytes) const override;

    CPost& GetPost(int i);
    int GetHolder(int post) const { return bIsValidPostId(post) ? m_holders[post] : PERSON_NONE; }

private:
    uint16_t m_holders[POST_COUNT] = {};
    CPost m_posts[POST_COUNT];
    CPost m_fallbackPost;  // post 0, read-only
};

CPost& GetPostById(int i);

// ---------------------------------------------------------- ranking board

class CRankingEntry : public CGameRecord {
public:
    int GetObjectKind() const override { return OBJECT_RANKING_ENTRY; }
    int nGetIndex() const override { return m_index; }

    int GetPersonId() const { return m_row ? m_row->person : PERSON_NONE; }
    void SetPersonId(int id);
    int GetValue() const { return m_row ? static_cast<int>(m_row->value) : 0; }
    void SetValue(int v);
    void Clear();
    // The person is an officer who exists, serves the protagonist's lord's
    // force and is of class 6 or 7.
    int IsValid() const;

    void Wire(int index, RankingRecord* row) {
        m_index = index;
        m_row = row;
    }

private:
    int m_index = 0;
    RankingRecord* m_row = nullptr;
};

class CRankingBoard : public CGameTable {
public:
    CRankingBoard() { CRankingBoard::Reset(); }
    void Reset() override;
    // The board keeps its rows through a new scenario.
    int InitFromScenario(CScenarioFile*) override { return 1; }
    int nGetTableId() const override { return 9; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_rows, sizeof m_rows}); }

    void Clear();
    void ClearValues();
    CRankingEntry& GetEntry(int i) { return m_entries[i >= 0 && i < RANKING_ENTRY_COUNT ? i : 0]; }
    int nGetEntryIndex(const CRankingEntry* entry) const;
    int IsPersonListed(int id);
    int nFindPerson(int id);
    // Fills the board with the protagonist and the four officers of his
    // force with the most merit; 1 when filled, 0 when emptied.
    int Rebuild();
    uint8_t* Rows() { return reinterpret_cast<uint8_t*>(m_rows); }

private:
    CRankingEntry m_entries[RANKING_ENTRY_COUNT];
    RankingRecord m_rows[RANKING_ENTRY_COUNT] = {};
};

CRankingEntry& GetRankingEntryByIndex(int i);
// The value of the place the person holds, less n (not below 0); 6 when he
// holds none.
int nSubRankingValue(int id, int n);
int IsNotTopClass(int person);
// The new-year announcement (first day of month 0) and the second-month
// settlement (first day of month 1).
void AnnounceRankingBoard();
void SettleRankingBoard();
