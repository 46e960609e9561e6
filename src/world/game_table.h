// The two interfaces every world table and every record handle share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CScenarioFile;
class CSaveFile;

enum ObjectKind : int {
    OBJECT_WORLD_HEADER = 0,
    OBJECT_PROTAGONIST = 1,
    OBJECT_PERSON = 2,
    OBJECT_OFFICER = 3,
    OBJECT_EVENT_PERSON = 4,
    OBJECT_CASTLE = 5,
    OBJECT_TOWN = 6,
    OBJECT_MOUNTAIN_FORT = 7,
    OBJECT_SEA_FORT = 8,
    OBJECT_FORCE = 9,
    OBJECT_MERCHANT_HOUSE = 10,
    OBJECT_MOUNTAIN_BAND = 11,
    OBJECT_WATER_BAND = 12,
    OBJECT_ARMY = 13,
    OBJECT_TIMED_ENTRY = 14,
    OBJECT_POST = 15,
    OBJECT_ITEM = 16,
    OBJECT_RANKING_ENTRY = 18,
    OBJECT_REGION = 19,
    OBJECT_TRADE_ROUTE = 20,
    OBJECT_TRAVELLER = 21,
    OBJECT_VISITOR_RECORD = 22,
    OBJECT_WAR_RECORD = 23,
};

// One run of saved bytes of a table, in save order.
struct SavedBlock {
    void* data;
    size_t size;
};
using SavedBlockList = std::vector<SavedBlock>;

class CGameTable {
public:
    virtual ~CGameTable() = default;
    virtual void Reset() = 0;
    virtual int InitFromScenario(CScenarioFile* file) = 0;
    // Writes every saved block; 1 only when every write succeeded.
    virtual int bSave(CSaveFile* file);
    // Reads every saved block straight into the rows. The whole world loads
    // through a checked staging copy instead (CWorldData::bLoad).
    virtual int bLoad(CSaveFile* file);
    virtual int nGetTableId() const = 0;
    virtual void DailyUpdate() = 0;

    // The table's saved rows in save order, for the save body.
    virtual void AppendSavedBlocks(SavedBlockList& out) = 0;
    // Whether a save body's bytes for this table (laid out as its saved
    // blocks, end to end) may be taken into the running world.
    virtual bool bIsSavedBlockValid(const uint8_t* bytes) const { return true; }

    size_t nGetSavedSize();
};

// Writes through a handle that may not write (an invalid id's fallback, or a
// row its class lacks) are dropped; debug builds stop on them unless a test
// has asked to count them instead.
void ReportInvalidWorldWrite();
int nGetInvalidWorldWrites();
void SetInvalidWorldWritesFatal(bool fatal);

// The row a handle may write, or null (with a report) when it may not.
template <class Row>
Row* WritableRow(bool readOnly, Row* row) {
    if (readOnly || !row) {
        ReportInvalidWorldWrite();
        return nullptr;
    }
    return row;
}

class CGameRecord {
public:
    virtual ~CGameRecord() = default;
    virtual int GetObjectKind() const = 0;
    virtual int nGetIndex() const = 0;
};

// A table whose saved part is one block of rows that one scenario chunk of
// the same size fills (or that no chunk fills: kChunk -1). Tables whose rules
// are not written yet keep their rows this way, at their place in the save body.
template <int kTableId, size_t kBytes, int kChunk>
class CRowBlockTable : public CGameTable {
public:
    static constexpr size_t SAVED_SIZE = kBytes;

    void Reset() override {}
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return kTableId; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override { out.push_back({m_rows, kBytes}); }

    uint8_t* Rows() { return m_rows; }
    const uint8_t* Rows() const { return m_rows; }

protected:
    uint8_t m_rows[kBytes] = {};
};

int bReadScenarioChunk(CScenarioFile* file, void* destination, size_t size, int chunk);

template <int kTableId, size_t kBytes, int kChunk>
int CRowBlockTable<kTableId, kBytes, kChunk>::InitFromScenario(CScenarioFile* file) {
    if constexpr (kChunk < 0) {
        for (uint8_t& b : m_rows) b = 0;
        return 1;
    } else {
        return bReadScenarioChunk(file, m_rows, kBytes, kChunk);
    }
}
