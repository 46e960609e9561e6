// The list of official posts with their court rank, holder and the holder's
// lord ("官位官職一覽"), to look at or to choose one.
#pragma once

#include "ui/list_model.h"
#include "ui/list_view.h"

#include <cstdint>

constexpr int kPostNone = 151;

// Sorts the post ids by one column of the list, stably; with descending 1 the
// largest key comes first. Column 0 ranks by rank x 1000 + post, column 1 by
// the holder's name, column 2 by the name of the holder's faction (1101 for a
// vacant post). 1 when the order changed.
int SortPostIds(uint32_t* ids, int count, uint32_t column, int descending);
// The lord column's key of a post: the faction of a holder below 1000, else 1101.
uint32_t PostLordKey(int post);

class CPostListModel : public CListModel {
public:
    CPostListModel(uint32_t* ids, int count) : m_ids(ids), m_count(count) {}

    uint32_t GetColumnCount() override { return 3; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    int OnColumnClick(uint32_t column, int newColumn, int32_t& selection) override;

    int SortByColumn(uint32_t column, int descending, int32_t& selection);

private:
    uint32_t* m_ids;
    int m_count;
};

// The posts, highest rank first; nothing is chosen.
void ShowPostList(uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind);
// The post chosen, or 151 when the list was closed.
int nChoosePost(uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind);
