// Court posts in the command room: which officers may take which of the
// lord's posts, the post list with the chosen officer above it, and the
// grant itself; also the place-holder checks of the personnel commands.
#pragma once

#include "ui/list_model.h"
#include "ui/list_view.h"

#include <cstdint>

class CPerson;
class CPlace;
struct UiEventRecord;

constexpr uint16_t kPostGrey = 0x4210;

// Class 4..7 and standing 1 or 3 (a vassal of the head or an attached
// retainer).
uint32_t IsPostCandidate(CPerson& person, int reference);
// Whether post is an upgrade for the officer: he holds none, or it ranks
// strictly higher than his present one.
bool IsPostUpgradeFor(int person, int post);
// 1 when any of the n officers can be raised by one of the m posts.
int HasPostUpgrade(const uint32_t* persons, int n, const uint32_t* posts, int m);
// One enable flag per person: officers of a force the protagonist leads who
// can be raised by one of the posts (every person when there is no post).
void FillPostUpgradeFlags(uint32_t* flags, int count, const uint32_t* persons, const uint32_t* posts, int m);
// Gives the post and raises loyalty and intimacy by
// (court rank + 40) / (greed + 2), each capped at 100.
void GrantPost(int person, int post);

// Place holders: a holder who resides there, is not of a top class and
// serves the protagonist directly; and whether he may take one more attached
// retainer (limit 4 for a class-6 holder, else 8; the second form 4 always).
int IsPlaceHeldByResidentSubordinate(CPlace& place);
int CanPlaceHolderTakeAttached(CPlace& place);
int CanPlaceHolderTakeAttached4(CPlace& place);
// Class 11 or a top class.
uint32_t IsBranchManagerClass(CPerson& person, int reference);

// ------------------------------------------------------------- post list
// The post list of the command room, apart from the post list of the
// information screens (info/post_list.h) that bears the same names.
namespace command_room {

class CPostListModel : public CListModel {
public:
    CPostListModel(int person, uint32_t* posts, int count, int32_t* reported)
        : person(person), posts(posts), count(count), reported(reported) {}

    uint32_t GetColumnCount() override { return 1; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;
    void SetRowColour(uint32_t row, uint32_t state) override;
    // Sorts in the given direction, keeps it, and moves the selection to the
    // row that holds the post selected before.
    int Sort(int sortDirection, int32_t& selection);
    // A click on the column title: the list view hands over the direction
    // (1 on the first click, then alternately 0 and 1).
    int OnColumnClick(uint32_t column, int direction, int32_t& selection) override {
        return column == 0 ? Sort(direction, selection) : 0;
    }

    int person;
    uint32_t* posts;
    int count;
    int32_t* reported;
    int direction = 0;  // 0 largest first, otherwise smallest first
};

// Orders the posts by court rank x 1000 + id (largest first for direction
// 0), stably; 1 when the order changed.
int SortPostIds(CPostListModel& model, int direction);


class CPostListWindow : public CListWindow {
public:
    explicit CPostListWindow(CPostListModel& model) : CListWindow(&model), m_posts(model) {}
    ~CPostListWindow() override;
    // A click on a post that does not rank above the person's present one
    // keeps the former selection and chooses nothing.
    int OnLeftClick(UiEventRecord& ev) override;

private:
    CPostListModel& m_posts;
};

// Lays out the window (content width + 56 by 404, kept on the screen, the
// rows at (16, 176) 140 high), draws the header and sorts the posts.
void OpenPostListWindow(CPostListWindow& window, const CPoint& position, uint32_t z);
// The chosen officer's face, name, class, merit and present post.
void DrawPostCandidateHeader(CPostListWindow& window, CPostListModel& model);
}  // namespace command_room

// The post chosen, or 151 when the list was cancelled.
int ChoosePostFromList(int person, uint32_t* posts, int count, int32_t* reported);
// ids[result] of a list already shown, or 275 for no valid row.
int RunIdListChoice(const uint32_t* ids, int count);
