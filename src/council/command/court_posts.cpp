// Court posts in the command room, the post list window and the holder
// checks of the personnel commands.
#include "council/command/court_posts.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/post_list.h"
#include "ui/decorations.h"
#include "ui/format_ring.h"
#include "ui/modal_loop.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_portrait.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Works out which officers may be given which court posts, lets the player pick a post from a
// modal list, and applies a grant. IsPostUpgradeFor is shared: it feeds the enable flags, greys
// the rows and decides whether a click counts. ChoosePostFromList ties model, window and modal
// loop together; the model sorts the caller's array in place, so the row from the loop indexes
// that same reordered array. Choosing a post changes no officer; that takes a separate GrantPost.
// The place checks tell whether a resident holder under the protagonist can take another attached
// retainer.
constexpr int kPostRowWidth = 25;
constexpr uint16_t kValueColour = 0x1084, kLabelColour = 0x0D40;
constexpr int kRowsX = 16, kRowsY = 176, kRowsH = 140;
constexpr int kScreenW = 800, kScreenH = 600;


int PostRankOf(int post) { return GetPostRecord(post).rank; }

// The post the person holds, or POST_NONE.
int PresentPost(int person) {
    if (!bIsOfficerId(person)) return POST_NONE;
    const int post = GetOfficerById(person).GetPost();
    return bIsValidPostId(post) ? post : POST_NONE;
}

std::string PostName(int post) {
    const PostRecord& r = GetPostRecord(post);
    // The name may fill its field with no terminating zero, so the length is bounded by the array
    // size.
    std::string name(r.name, strnlen(r.name, sizeof r.name));
    while (!name.empty() && (name.back() == '\r' || name.back() == '\n')) name.pop_back();
    return name;
}

const char* RankName(int post) { return GetCourtRankName(PostRankOf(post)).name; }

int CourtPostsCountAttached(int holder) { return QuerySubordinates(holder, nullptr, 0, nullptr, PLACE_NONE, 4); }

int HolderWithRoom(CPlace& place, int limitOfClass6, int limit) {
    // This test must come first: it also establishes that the holder id is valid before the lookup
    // below.
    if (!IsPlaceHeldByResidentSubordinate(place)) return 0;
    const int holder = place.GetHolderId();
    const int cls = GetAnyPersonById(holder).GetClass();
    // With a limit of 4, three attached retainers leave room for one more and four do not.
    return CourtPostsCountAttached(holder) < (cls == 6 ? limitOfClass6 : limit) ? 1 : 0;
}

}  // namespace

// ------------------------------------------------------------------ rules

uint32_t IsPostCandidate(CPerson& person, int) {
    const int cls = person.GetClass();
    if (cls < 4 || cls > 7) return 0;
    // Standing 1 (a vassal of the head) or 3 (an attached retainer).
    const int standing = person.GetVassalStatus();
    return standing == 1 || standing == 3 ? 1 : 0;
}

bool IsPostUpgradeFor(int person, int post) {
    const int present = PresentPost(person);
    // Without a present post the first half settles it, which also keeps PostRankOf from being
    // called with POST_NONE. Equal rank is no upgrade.
    return !bIsValidPostId(present) || PostRankOf(post) > PostRankOf(present);
}

int HasPostUpgrade(const uint32_t* persons, int n, const uint32_t* posts, int m) {
    for (int i = 0; i < n; ++i) {
        const int person = static_cast<int>(persons[i]);
        // A person without a post settles the answer before the posts are compared, so it is 1
        // even when m is 0.
        if (!bIsValidPostId(PresentPost(person))) return 1;
        for (int j = 0; j < m; ++j)
            if (IsPostUpgradeFor(person, static_cast<int>(posts[j]))) return 1;
    }
    return 0;
}

void FillPostUpgradeFlags(uint32_t* flags, int count, const uint32_t* persons, const uint32_t* posts, int m) {
    for (int i = 0; i < count; ++i) {
        const int person = static_cast<int>(persons[i]);
        if (m == 0) {
            flags[i] = 1;
            continue;
        }
        flags[i] = 0;
        if (!bIsOfficerId(person)) continue;
        const int force = GetOfficerById(person).GetForceIndex();
        // The range test has to precede the faction lookup. Officers of a force led by someone
        // else keep the flag 0.
        if (!bIsForceIdInRange(force) || GetFactionById(force).GetHeadId() != GetProtagonistId()) continue;
        for (int j = 0; j < m && !flags[i]; ++j)
            flags[i] = IsPostUpgradeFor(person, static_cast<int>(posts[j])) ? 1 : 0;
    }
}

void GrantPost(int person, int post) {
    if (!bIsOfficerId(person) || !bIsValidPostId(post)) return;
    COfficer& officer = GetOfficerById(person);
    officer.SetPost(post);
    // Integer division, where the 2 keeps the divisor above zero at greed 0. Rank 20 with greed 3
    // gives 60 / 5 = 12, with greed 0 it gives 30: the greedier the officer, the smaller the gain.
    const int gain = (PostRankOf(post) + 40) / (officer.GetGreed() + 2);
    officer.nAddLoyalty(gain);
    officer.AddIntimacy(gain);
}

// ---------------------------------------------------------------- holders

int IsPlaceHeldByResidentSubordinate(CPlace& place) {
    if (!place.IsHolderResident()) return 0;
    const int holder = place.GetHolderId();
    if (!bIsAnyPersonId(holder)) return 0;
    CPerson& p = GetAnyPersonById(holder);
    return !IsTopClass(p.GetClass()) && p.GetSuperiorId() == GetProtagonistId() ? 1 : 0;
}

int CanPlaceHolderTakeAttached(CPlace& place) { return HolderWithRoom(place, 4, 8); }
int CanPlaceHolderTakeAttached4(CPlace& place) { return HolderWithRoom(place, 4, 4); }

uint32_t IsBranchManagerClass(CPerson& person, int) {
    const int cls = person.GetClass();
    return cls == 11 || IsTopClass(cls) ? 1 : 0;
}

// -------------------------------------------------------------- post list

namespace command_room {

const ListColumn& CPostListModel::GetColumn(uint32_t column) {
    static ListColumn only;
    // Filled on the first call and shared by all models. Being static, it also keeps the returned
    // reference valid after the call.
    if (!only.title) only = {0, Big5C("官位官職名"), kPostRowWidth, 0, kAlignLeft};
    return column == 0 ? only : m_defaultColumn;
}

const char* CPostListModel::GetCellText(uint32_t row, uint32_t column, uint16_t&) {
    if (column != 0 || row >= static_cast<uint32_t>(count)) return nullptr;
    const int post = static_cast<int>(posts[row]);
    return g_FormatRing.Format("%-8s %s", RankName(post), PostName(post).c_str());
}

void CPostListModel::SetRowColour(uint32_t row, uint32_t) {
    // The colour outlasts this call, so it is reset before the row is tested; otherwise the grey
    // of one row would carry over to the next.
    rowColour = kRowTextColour;
    if (row >= static_cast<uint32_t>(count)) return;
    if (!bIsOfficerId(person) || !IsPostUpgradeFor(person, static_cast<int>(posts[row]))) rowColour = kPostGrey;
}

// The global function takes 1 for largest first, the opposite of the model's direction. The
// leading :: is needed because this function of the same name hides the global one.
int SortPostIds(CPostListModel& model, int direction) {
    // Column 0 of the post list orders by court rank x 1000 + id.
    return ::SortPostIds(model.posts, model.count, 0, direction == 0 ? 1 : 0);
}

int CPostListModel::Sort(int sortDirection, int32_t& selection) {
    const bool had = selection >= 0 && selection < count;
    // Sorting moves the posts, so the selection is remembered as an id and not as a row: if the
    // post selected in row 0 is sorted into row 2, the selection becomes 2. A selection that was
    // no valid row stays as it was.
    const uint32_t selected = had ? posts[selection] : 0;
    const int changed = SortPostIds(*this, sortDirection);
    direction = sortDirection;
    if (had)
        for (int i = 0; i < count; ++i)
            if (posts[i] == selected) selection = i;
    return changed;
}

CPostListWindow::~CPostListWindow() { Destroy(); }

int CPostListWindow::OnLeftClick(UiEventRecord& ev) {
    // The base handler moves the selection itself, so the former row is saved first, to be
    // restored after a refused pick.
    const int32_t before = selection;
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) the post list picks by its own rule, not the list window's
    const int took = CListView::OnLeftClick(ev);
    if (!took || !m_rowsClicked) return took;
    if (m_clickedIndex < 0 || static_cast<uint32_t>(m_clickedIndex) >= ShownRows()) return took;
    CUpdateScope batch;
    if (selection >= 0 && selection < m_posts.count &&
        !IsPostUpgradeFor(m_posts.person, static_cast<int>(m_posts.posts[selection])) &&
        bIsValidPostId(PresentPost(m_posts.person))) {
        selection = before;
    } else if (selection >= 0 && selection < m_posts.count) {
        // This is a row of the sorted array, not a post id; ChoosePostFromList turns it into one.
        // The caller's copy is optional, hence the null test.
        g_ModalResult = selection;
        if (m_posts.reported) *m_posts.reported = selection;
    }
    RedrawRows();
    return took;
}

void DrawPostCandidateHeader(command_room::CPostListWindow& window, command_room::CPostListModel& model) {
    const int person = model.person;
    CSurface* s = window.background;
    if (!s || !bIsOfficerId(person)) return;
    CSurface face;
    if (DrawPersonPortrait(&face, person, 0)) {
        const CRect dest(16, 16, face.width, face.height);
        const CRect src(0, 0, face.width, face.height);
        s->Blit(&face, &dest, &src, 255);
    }
    const CRect fields[4] = {CRect(96, 24, 144, 24), CRect(96, 48, 144, 24), CRect(8, 100, 232, 24),
                             CRect(8, 124, 232, 24)};
    for (const CRect& f : fields) DrawDecoration(s, 15, &f, 0);
    COfficer& officer = GetOfficerById(person);
    CTextPrinter printer(s);
    printer.SetColour(kValueColour);
    printer.PrintAtXY(fields[0].x + 8, fields[0].y + 4, officer.GetFullName().c_str());
    printer.PrintAtXY(fields[1].x + 8, fields[1].y + 4, GetClassTitle(officer.GetClass()));
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(fields[2].x + 8, fields[2].y + 4, Big5C("功勳"));
    printer.PrintAtXY(fields[3].x + 8, fields[3].y + 4, Big5C("現官職"));
    printer.SetColour(kValueColour);
    printer.PrintAtXY(fields[2].x + 80, fields[2].y + 4, g_FormatRing.Format("%d", officer.GetOwnMerit()));
    const int post = PresentPost(person);
    const char* present =
        bIsValidPostId(post) ? g_FormatRing.Format("%s %s", RankName(post), PostName(post).c_str()) : Big5C("無");
    printer.PrintAtXY(fields[3].x + 80, fields[3].y + 4, present);
}

void OpenPostListWindow(command_room::CPostListWindow& window, const CPoint& position, uint32_t z) {
    command_room::CPostListModel& model = static_cast<command_room::CPostListModel&>(*window.model);
    const int content = static_cast<int>(model.GetTotalWidth());
    const int w = content + 56, h = 404;
    // std::clamp needs an upper bound that is not below 0, so the content may be at most 744 wide.
    // With a height of 404 the largest y is 196.
    const int x = std::clamp(position.x, 0, kScreenW - w), y = std::clamp(position.y, 0, kScreenH - h);
    CUpdateScope batch;
    window.rowCount = static_cast<uint32_t>(model.count);
    ListViewParams params;
    InitListViewParams(&params, window.rowCount, 0, 0, 0, 20, model.count > 0 ? 0 : -1);
    window.Create(CRect(x, y, w, h), CRect(kRowsX, kRowsY, content, kRowsH), params, z, kListPick, nullptr, 1, 0);
    DrawPostCandidateHeader(window, model);
    // Sort works on a copy, because the window opens on the top row wherever the sort would have
    // carried the selection.
    int32_t selection = window.selection;
    if (model.Sort(model.direction, selection)) window.RedrawRows();
    window.selection = model.count > 0 ? 0 : -1;
}

}  // namespace command_room

int ChoosePostFromList(int person, uint32_t* posts, int count, int32_t* reported) {
    // The window refers to the model, so the model is declared first and destroyed last.
    command_room::CPostListModel model(person, posts, count, reported);
    command_room::CPostListWindow window(model);
    OpenPostListWindow(window, CPoint{130, 130}, 1280);
    const int32_t row = RunModal();
    window.Destroy();
    if (row < 0 || row >= count) return kPostNone;
    return static_cast<int>(posts[row]);
}

int RunIdListChoice(const uint32_t* ids, int count) {
    const int32_t row = RunModal();
    // The ids must still be in the order shown, since the row is used as the index. PLACE_NONE
    // marks no choice, whatever kind of ids the list holds.
    return row >= 0 && row < count ? static_cast<int>(ids[row]) : PLACE_NONE;
}
