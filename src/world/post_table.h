// Official posts (table 7: 150 holder person ids) and the ranking board
// (table 9: 5 rows of 12 bytes, never filled from a scenario).
#pragma once

#include "world/game_table.h"
#include "world/ids.h"

#include <cstdint>
#include <string>

// One official post: a handle on its holder slot. The handle given out for an
// id outside 0..149 reads post 0 and writes nothing.
class CPost : public CGameRecord {
public:
    int GetObjectKind() const override { return OBJECT_POST; }
    int nGetIndex() const override { return m_index; }

    int GetHolderId() const { return m_holder ? *m_holder : PERSON_NONE; }
    // The name of the court rank of the post; empty until the world keeps the
    // rank rows of the posts.
    std::string GetCourtRankName() const { return std::string(); }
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
    CPostTable() { Reset(); }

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

class CRankingBoard : public CRowBlockTable<9, 60, -1> {
public:
    // The board keeps its rows through a new scenario.
    int InitFromScenario(CScenarioFile*) override { return 1; }
};
