/*
 * Lists court posts with their holders and the holders' lords, for display or for picking one.
 * RunPostListDialog sorts the caller's id array in place, runs the list window modally and turns
 * the chosen row back into a post id. Header clicks reach SortPostIds through the model, which
 * then moves the selection to follow its post. The order of the ids is therefore changed for the
 * caller as well.
 */
#include "info/post_list.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/ui_manager.h"
#include "ui/format_ring.h"
#include "ui/modal_loop.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/name_orderings.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/post_table.h"
#include "world/world_data.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kHolderBound = 1000;

bool ValidPost(uint32_t post) { return post < static_cast<uint32_t>(POST_COUNT); }

// Turns each holder id outside 0 to 999 into PERSON_NONE, so that callers test a single value for
// a vacant post.
int Holder(int post) {
    const int holder = GetPostById(post).GetHolderId();
    return holder >= 0 && holder < kHolderBound ? holder : PERSON_NONE;
}

// Rank decides first and the post id breaks ties: rank 3 with post 25 gives 3025. This holds while
// post ids stay below 1000.
uint32_t RankKey(int post) { return static_cast<uint32_t>(GetPostById(post).GetCourtRank() * 1000 + post); }

}  // namespace

// A vacant post gives PERSON_NONE in place of a faction id, which avoids looking up a person who
// does not exist.
uint32_t PostLordKey(int post) {
    const int holder = Holder(post);
    return holder == PERSON_NONE ? static_cast<uint32_t>(PERSON_NONE)
                                 : static_cast<uint32_t>(GetAnyPersonById(holder).GetFactionId());
}

// Builds one key per id and lets the sorter reorder ids by them. Returns 0 with ids untouched for
// a null array, fewer than two entries or an unknown column.
int SortPostIds(uint32_t* ids, int count, uint32_t column, int descending) {
    if (!ids || count < 2) return 0;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    SortCompareFn compare = CompareSignedForSort;
    for (int i = 0; i < count; ++i) {
        // An invalid id borrows the key of post 0, so it can be sorted without a lookup outside
        // the table; the id itself stays in the list.
        const int post = ValidPost(ids[i]) ? static_cast<int>(ids[i]) : 0;
        switch (column) {
        case 0: keys[static_cast<size_t>(i)] = RankKey(post); break;
        case 1:
            // For this column and the next the keys are ids, not ranks, so the comparison must be
            // one that orders ids by name.
            compare = ComparePersonNames;
            keys[static_cast<size_t>(i)] = static_cast<uint32_t>(Holder(post));
            break;
        case 2:
            compare = CompareFactionNames;
            keys[static_cast<size_t>(i)] = PostLordKey(post);
            break;
        default: return 0;
        }
    }
    CMergeSorter sorter;
    // The sorter's first argument runs the other way round from descending: 0 for descending, 1
    // for ascending.
    return sorter.Sort(descending ? 0u : 1u, static_cast<uint32_t>(count), compare, keys.data(), ids, nullptr) ? 1 : 0;
}

const ListColumn& CPostListModel::GetColumn(uint32_t column) {
    static const ListColumn columns[3] = {{0, Big5C("官位官職名"), 24, 0, kAlignLeft},
                                          {1, Big5C("持有者"), 17, 0, kAlignLeft},
                                          {2, Big5C("所屬大名"), 15, 0, kAlignLeft}};
    return column < 3 ? columns[column] : m_defaultColumn;
}

const char* CPostListModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    if (row >= static_cast<uint32_t>(m_count) || !ValidPost(m_ids[row])) return nullptr;
    const int post = static_cast<int>(m_ids[row]);
    CPost& p = GetPostById(post);
    const int holder = Holder(post);
    switch (column) {
    case 0: {
        const CourtRankRecord& rank = GetCourtRankName(p.GetCourtRank());
        // The length is capped at the field size because the rank name may fill its array with no
        // terminating zero.
        const std::string name(rank.name, strnlen(rank.name, sizeof rank.name));
        // Pads the rank to eight bytes so the post names line up; a rank of four bytes is followed
        // by four spaces and the separator.
        return g_FormatRing.Format("%-8s %s", name.c_str(), p.GetName().c_str());
    }
    case 1:
        return holder == PERSON_NONE ? nullptr
                                     : g_FormatRing.Format("%s", GetAnyPersonById(holder).GetFullName().c_str());
    case 2: return holder == PERSON_NONE ? nullptr : GetFactionName(GetAnyPersonById(holder).GetFactionId());
    default: return nullptr;
    }
}

// Notes the selected id before sorting and looks for it afterwards: if row 2 held post 40 and 40
// moves to row 0, the selection becomes 0. With duplicate ids the last match wins.
int CPostListModel::SortByColumn(uint32_t column, int descending, int32_t& selection) {
    const uint32_t before = selection >= 0 && selection < m_count ? m_ids[selection] : static_cast<uint32_t>(kPostNone);
    const int changed = SortPostIds(m_ids, m_count, column, descending);
    for (int i = 0; i < m_count; ++i)
        if (m_ids[i] == before) selection = i;
    return changed;
}

int CPostListModel::OnColumnClick(uint32_t column, int newColumn, int32_t& selection) {
    return SortByColumn(column, newColumn ? 1 : 0, selection);
}

namespace {

int RunPostListDialog(uint32_t* ids, int count, int choose, uint32_t z, uint32_t closeLabelKind) {
    if (!ids || count <= 0 || !GetUiManager() || !GetScreenBuffer()) return kPostNone;
    // Sorted before the window exists, so the list first appears by rank, descending.
    SortPostIds(ids, count, 0, 1);
    CPostListModel model(ids, count);
    CListWindow window(&model);
    {
        CUpdateScope batch;
        ListViewParams params;
        InitListViewParams(&params, static_cast<uint32_t>(count), 0, 0, 0, 20, -1);
        window.Create(CRect(154, 63, 492, 474), CRect(14, 90, 448, 300), params, z, choose ? kListPick : kListDisplay,
                      nullptr, 1, closeLabelKind);
        window.DrawTitle(Big5C("官位官職一覽"));
    }
    const int32_t result = RunModal();
    {
        CUpdateScope batch;
        window.Destroy();
    }
    // The row is looked up after any header clicks, so it names the right post only if the model
    // sorts this same array. A negative result or display mode gives kPostNone.
    return choose && result >= 0 && result < count ? static_cast<int>(ids[result]) : kPostNone;
}

}  // namespace

void ShowPostList(uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind) {
    RunPostListDialog(ids, count, 0, z, closeLabelKind);
}

int nChoosePost(uint32_t* ids, int count, uint32_t z, uint32_t closeLabelKind) {
    return RunPostListDialog(ids, count, 1, z, closeLabelKind);
}
