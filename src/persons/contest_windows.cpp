/*
 * Draws the contest's windows from the agent, project and day values in the protagonist table, and
 * lets the player redistribute four persons over four jobs. An open status window enters itself in
 * g_openStatus, so that other code can have it redrawn without holding a pointer to it. The
 * assignment dialog gets its abilities and skills from ProjectAssignRows and works directly on the
 * caller's persons array, which ChooseForRow edits through AssignProjectRow. RunModal does nothing
 * before Create, and Hide frees what Create made.
 */
#include "persons/contest_windows.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/person_list.h"
#include "info/window_parts.h"
#include "persons/interaction_talk.h"
#include "persons/town_contest.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint16_t kTextColour = 0x1084;
constexpr uint16_t kLabelColour = 3392;
constexpr uint16_t kWhite = 32767;
constexpr uint16_t kKey = 0x8000;
constexpr CSize kGlyph{8, 16};

CProjectStatusWindow* g_openStatus = nullptr;

// Answers an attached but hidden window, so that the caller can draw on it first and show it
// afterwards; nullptr when the surface can't be created. A nonzero frame adds the border
// decoration.
CPictureWindow* NewWindow(const CPoint& at, const CSize& size, uint32_t z, int frame) {
    auto* window = new CPictureWindow;
    if (!window->CreateSurface(at, z, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 0, 0)) {
        delete static_cast<CListElement*>(window);
        return nullptr;
    }
    CSurface* s = window->OwnedSurface();
    s->SetColourKey16(kKey);
    s->Clear(nullptr);
    if (frame) DrawDecoration(s, 2, nullptr, 0);
    window->SetVisible(0);
    window->Attach();
    return window;
}

// Empty for a job outside 0..JOB_NONE - 1. The length is bounded by the field's size, so a name
// that fills the field without a terminating zero is still read correctly.
std::string JobName(int job) {
    if (job < 0 || job >= JOB_NONE) return std::string();
    const JobTypeRecord& r = GetJobTypeRecord(job);
    return std::string(r.name, strnlen(r.name, sizeof r.name));
}

const char* AbilityLabel(int a) {
    static const char* const k[5] = {Big5C("統率"), Big5C("武力"), Big5C("政治"), Big5C("智謀"), Big5C("魅力")};
    return a >= 0 && a < 5 ? k[a] : "";
}

// The index is the skill's number, so the blank entries must stay in place: removing one would
// shift the labels after it.
const char* SkillLabel(int s) {
    static const char* const k[17] = {"",
                                      "",
                                      "",
                                      "",
                                      "",
                                      Big5C("武藝"),
                                      "",
                                      Big5C("詭謀"),
                                      Big5C("建築"),
                                      Big5C("開墾"),
                                      Big5C("礦山"),
                                      Big5C("算術"),
                                      Big5C("禮法"),
                                      Big5C("辯才"),
                                      Big5C("音律"),
                                      "",
                                      ""};
    return s >= 0 && s < 17 ? k[s] : "";
}

// The image holds two bars one above the other: the empty one in rows 0..15 and the full one in
// rows 16..31. The empty bar is laid down whole, then the left part of the full bar covers it as
// far as the value reaches.
void DrawBar(CSurface* s, int x, int y, int value) {
    CSurface bar;
    if (!g_ImageLibrary.LoadImageCopy(&bar, kValueBarImage)) return;
    const CRect empty{x, y, kValueBarWidth, 16};
    const CRect emptySrc{0, 0, kValueBarWidth, 16};
    s->Blit(&bar, &empty, &emptySrc, 255);
    const int w = ProjectValueBarWidth(value);
    if (w > 0) {
        const CRect full{x, y, w, 16};
        const CRect fullSrc{0, 16, w, 16};
        s->Blit(&bar, &full, &fullSrc, 255);
    }
    bar.Free();
}

// Prints the house with its town in brackets and the amount divided by 100, so 1250 shows as 12. A
// place outside the table leaves the brackets empty.
void DrawProjectLine(CTextPrinter& printer, int project, int y) {
    const CProtagonist& h = GetProtagonistTable();
    const int place = h.GetProjectPlace(project);
    const std::string house = GetFactionById(h.GetProjectFaction(project)).GetNameText();
    const std::string town = place < PLACE_COUNT ? GetPlaceById(place).GetName() : std::string();
    printer.SetColour(kTextColour);
    printer.PrintfAt(24, y, "%s(%s)", house.c_str(), town.c_str());
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(232, y, Big5C("發展度"));
    printer.SetColour(kTextColour);
    printer.PrintfAt(288, y, "%3u", static_cast<unsigned>(h.GetProjectAmount(project) / 100));
}

}  // namespace

// The value is clamped first, so the bar never leaves its frame. With a maximum of 3000, a value
// of 1500 gives 1500 * 104 / 3000 = 52 pixels; the division rounds down, so values up to 28 give
// no bar.
int ProjectValueBarWidth(int value) { return std::clamp(value, 0, kAgentValueMax) * kValueBarWidth / kAgentValueMax; }

// Swapping keeps the same four persons in the array. With {10, 11, 12, 13}, row 0 and chosen 12
// the result is {12, 11, 10, 13} and the answer 2. A row out of range, or a person already in that
// row, changes nothing and gives -1, as does a chosen person who held no other row.
int AssignProjectRow(int persons[4], int row, int chosen) {
    if (row < 0 || row > 3 || persons[row] == chosen) return -1;
    int other = -1;
    for (int r = 0; r < 4; ++r)
        if (r != row && persons[r] == chosen) other = r;
    if (other >= 0) persons[other] = persons[row];
    persons[row] = chosen;
    return other;
}

// ------------------------------------------------------------ status window

CProjectStatusWindow::~CProjectStatusWindow() { Destroy(); }

void CProjectStatusWindow::Create(int kind, int x, int y, uint32_t z) {
    // Lets Create be called again on an open window without leaking the former pair of windows.
    Destroy();
    CUpdateScope update;
    m_window = NewWindow(CPoint{x, y}, CSize{336, 272}, z, 1);
    if (!m_window) return;
    // Counted once here; Redraw uses this number for the rivals' lines, so a changed count shows
    // only after another Create.
    m_projects = GetProtagonistTable().nCountProjects();
    CSurface picture;
    // The picture is optional: when it can't be loaded the status window still opens, alone.
    if (g_ImageLibrary.LoadImageCopy(&picture, static_cast<uint32_t>(kProjectPictureBase + kind))) {
        // A margin of 12 on each side: a picture of 200 by 100 gets a window of 224 by 124.
        const CSize size{static_cast<int>(picture.width) + 24, static_cast<int>(picture.height) + 24};
        m_picture = NewWindow(CPoint{x + 344, y}, size, z, 1);
        if (m_picture) {
            const CRect dest{12, 12, static_cast<int>(picture.width), static_cast<int>(picture.height)};
            m_picture->OwnedSurface()->Blit(&picture, &dest, nullptr, 255);
            m_picture->OwnedSurface()->SetDirty(1);
            m_picture->SetVisible(1);
        }
        picture.Free();
    }
    g_openStatus = this;
    Redraw();
    m_window->SetVisible(1);
}

// Clears the surface and paints it anew, frame included, because the old numbers would otherwise
// show through the new ones. Does nothing before Create or after Destroy.
void CProjectStatusWindow::Redraw() {
    if (!m_window) return;
    CUpdateScope update;
    CSurface* s = m_window->OwnedSurface();
    s->Clear(nullptr);
    DrawDecoration(s, 2, nullptr, 0);
    const CProtagonist& h = GetProtagonistTable();
    CTextPrinter printer(s);
    printer.SetGlyphSize(kGlyph);
    const CRect days{16, 18, 88, 24};
    DrawDecoration(s, 13, &days, 0);
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(24, 22, Big5C("剩下"));
    printer.SetColour(kTextColour);
    printer.PrintfAt(64, 20, "%2d%s", h.GetHouseDaysLeft(), Big5C("日"));
    const CRect header{16, 42, 280, 24};
    DrawDecoration(s, 13, &header, 0);
    printer.SetColour(kWhite);
    printer.PrintAtXY(32, 46, Big5C("作業"));
    printer.PrintAtXY(120, 46, Big5C("負責人"));
    printer.PrintAtXY(218, 46, Big5C("成果"));
    for (int i = 0; i < 4; ++i) {
        const int y = 68 + 24 * i;
        printer.SetColour(kTextColour);
        printer.PrintAtXY(24, y + 4, JobName(h.GetAgentJob(i)).c_str());
        const int person = h.GetAgentPerson(i);
        // An agent id of 1000 or more prints no name, but the job and the bar are still drawn.
        if (person < 1000) printer.PrintAtXY(112, y + 4, GetAnyPersonById(person).GetGivenName().c_str());
        DrawBar(s, 184, y + 4, h.GetAgentValue(i));
    }
    DrawProjectLine(printer, 0, 164);
    if (m_projects > 1) {
        const CRect box{16, 192, 96, 24};
        DrawDecoration(s, 13, &box, 0);
        printer.SetColour(kWhite);
        printer.PrintAtXY(24, 196, Big5C("他商家動向"));
        // Project 0 has its own line above, so the rivals start at 1: the first at y 218, the
        // second at 242.
        for (int r = 1; r < m_projects; ++r) DrawProjectLine(printer, r, 218 + 24 * (r - 1));
    }
    s->SetDirty(1);
}

void CProjectStatusWindow::Destroy() {
    // The pointer is cleared only if it is this window's, so destroying an older object doesn't
    // unregister a newer one. Without this, RedrawProjectStatusWindow would call into a dead
    // object.
    if (g_openStatus == this) g_openStatus = nullptr;
    DeleteContestWindow(m_picture);
    DeleteContestWindow(m_window);
}

void RedrawProjectStatusWindow() {
    if (g_openStatus) g_openStatus->Redraw();
}

// ------------------------------------------------------------ result window

CProjectResultWindow::~CProjectResultWindow() { Destroy(); }

// Takes rewards in the order of the agents: rewards[i] is printed in the panel of agent i. The
// window is drawn once and has no redraw of its own.
void CProjectResultWindow::Create(const int rewards[4], uint32_t z) {
    Destroy();
    CUpdateScope update;
    m_window = NewWindow(CPoint{16, 23}, CSize{336, 446}, z, 1);
    if (!m_window) return;
    CSurface* s = m_window->OwnedSurface();
    const CProtagonist& h = GetProtagonistTable();
    CTextPrinter printer(s);
    printer.SetGlyphSize(kGlyph);
    for (int i = 0; i < 4; ++i) {
        const int person = h.GetAgentPerson(i);
        // A row without a person is skipped but keeps its space, since each panel's top comes from
        // its index: row 2 starts at 216 whether or not row 1 was drawn.
        if (person >= 1000) continue;
        const int t = 108 * i;
        CSurface frame;
        if (g_ImageLibrary.LoadImageCopy(&frame, kPortraitFrameImage)) {
            const CRect dest{13, t + 9, static_cast<int>(frame.width), static_cast<int>(frame.height)};
            s->Blit(&frame, &dest, nullptr, 255);
            frame.Free();
        }
        // 12 pixels in from the frame's corner at 13, t + 9; the two must move together.
        const CPoint face{25, t + 21};
        DrawPersonPortrait(s, person, &face);
        printer.SetColour(kTextColour);
        printer.PrintAtXY(120, t + 17, JobName(h.GetAgentJob(i)).c_str());
        printer.PrintAtXY(120, t + 41, GetAnyPersonById(person).GetFullName().c_str());
        printer.SetColour(kLabelColour);
        printer.PrintAtXY(120, t + 65, Big5C("成果"));
        DrawBar(s, 160, t + 65, h.GetAgentValue(i));
        printer.SetColour(kTextColour);
        printer.PrintfAt(264, t + 65, "%3d", h.GetAgentValue(i));
        printer.PrintfAt(120, t + 89, Big5C("功勳 +%4d"), rewards[i]);
    }
    s->SetDirty(1);
    m_window->SetVisible(1);
}

void CProjectResultWindow::Destroy() { DeleteContestWindow(m_window); }

// -------------------------------------------------------- assignment dialog

namespace {

constexpr CRect kAssignRect{80, 114, 520, 148};
constexpr int kRowX = 16, kRowTop = 38, kRowW = 408, kRowH = 24;
// Less than the row's height of 24, so the highlight leaves a gap between neighbouring rows.
constexpr int kHighlightH = 20;

}  // namespace

// The qualified call names this class's own Hide, the one that would run in any case, as virtual
// calls in a destructor don't reach a derived class.
CProjectAssignWindow::~CProjectAssignWindow() { CProjectAssignWindow::Hide(); }

// Builds the dialog from the back to the front: the frame with the row plates, the highlight and
// the button in choice mode, then the row texts. The tables are copied, but persons is not. With
// choice 0 there is neither highlight nor button, and clicks on rows choose nothing.
void CProjectAssignWindow::Create(uint32_t z, const int jobs[4], const int abilities[4][2], const int skills[4][2],
                                  int persons[4], int choice) {
    Hide();
    CUpdateScope update;
    m_z = z;
    m_choice = choice;
    // Only the pointer is kept, so the caller's array must outlive the dialog's use, and changes
    // show in it at once, before the confirmation.
    m_persons = persons;
    for (int r = 0; r < 4; ++r) {
        m_jobs[r] = jobs[r];
        m_abilities[r][0] = abilities[r][0];
        m_abilities[r][1] = abilities[r][1];
        m_skills[r][0] = skills[r][0];
        m_skills[r][1] = skills[r][1];
        // A snapshot of the four persons at opening. Later swaps only change who has which row, so
        // the person list can go on offering these four in an unchanging order.
        m_group[r] = static_cast<uint32_t>(persons[r]);
    }
    CContainer::Create(kCommand, z, kAssignRect, nullptr, 1);
    m_surface = new CSurface;
    m_surface->bCreate(kFormat555, CSize{kAssignRect.w, kAssignRect.h}, nullptr, nullptr, 0, nullptr, 0);
    m_surface->SetColourKey16(kKey);
    DrawFrame();
    SetSurface(m_surface, nullptr);
    Attach();
    // Set before the children are made, because Hide returns early without it and would free
    // nothing.
    m_built = true;
    if (choice) {
        // Under the rows' texts, over their plates.
        m_highlight = NewKeyedChildWindow(*this, CRect{kRowX, kRowTop, kRowW, kHighlightH}, z + 1);
        if (m_highlight) {
            const CRect whole{0, 0, kRowW, kHighlightH};
            DrawDecoration(m_highlight->OwnedSurface(), 22, &whole, 0);
            m_highlight->OwnedSurface()->SetDirty(1);
            m_highlight->SetVisible(0);
        }
        m_decide = AddTextButton(*this, kDecideCommand, 1, Big5C("決定"), CRect{432, 92, 72, 40}, z + 3);
    }
    for (int r = 0; r < 4; ++r) {
        // Depths rise from the highlight at z + 1 through the row texts at z + 2 to the button at
        // z + 3.
        m_rows[r] = NewKeyedChildWindow(*this, CRect{kRowX, kRowTop + kRowH * r, kRowW, kRowH}, z + 2);
        DrawRow(r);
        if (m_rows[r]) m_rows[r]->SetVisible(1);
    }
    CContainer::Show();
}

// Paints what stays the same while the dialog is open. The texts that can change lie on the rows'
// own windows, so a swap needs no repainting here.
void CProjectAssignWindow::DrawFrame() {
    CSurface* s = m_surface;
    s->Clear(nullptr);
    DrawDecoration(s, 2, nullptr, 0);
    CTextPrinter printer(s);
    printer.SetGlyphSize(kGlyph);
    const CRect header{16, 14, 408, 24};
    DrawDecoration(s, 13, &header, 0);
    printer.SetColour(kWhite);
    printer.PrintAtXY(32, 18, Big5C("作業"));
    printer.PrintAtXY(112, 18, Big5C("要求能力"));
    printer.PrintAtXY(208, 18, Big5C("有利技能"));
    printer.PrintAtXY(296, 18, Big5C("負責人"));
    for (int r = 0; r < 4; ++r) {
        const CRect row{kRowX, kRowTop + kRowH * r, kRowW, kRowH};
        DrawDecoration(s, 15, &row, 0);
    }
    s->SetDirty(1);
}

void CProjectAssignWindow::DrawRow(int r) {
    if (!m_rows[r]) return;
    CUpdateScope update;
    CSurface* s = m_rows[r]->OwnedSurface();
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.SetGlyphSize(kGlyph);
    printer.SetColour(kTextColour);
    constexpr int y = 4;
    printer.PrintAtXY(8, y, JobName(m_jobs[r]).c_str());
    printer.PrintAtXY(96, y, AbilityLabel(m_abilities[r][0]));
    // 5 stands for no second ability, so neither the dot nor a label is printed.
    if (m_abilities[r][1] != 5) {
        printer.PrintAtXY(128, y, Big5C("‧"));
        printer.PrintAtXY(144, y, AbilityLabel(m_abilities[r][1]));
    }
    printer.PrintAtXY(184, y, SkillLabel(m_skills[r][0]));
    // 17 plays the same part for skills, one past the last index of the label table.
    if (m_skills[r][1] != 17) {
        printer.PrintAtXY(216, y, Big5C("‧"));
        printer.PrintAtXY(232, y, SkillLabel(m_skills[r][1]));
    }
    const int person = m_persons ? m_persons[r] : PERSON_NONE;
    if (person < 1060) printer.PrintAtXY(272, y, GetAnyPersonById(person).GetFullName().c_str());
    s->SetDirty(1);
}

// The area is the four rows together, 96 pixels high from y 38.
int CProjectAssignWindow::RowAt(const CPoint& p) { return RowUnder(p, CRect{kRowX, kRowTop, kRowW, 4 * kRowH}, kRowH); }

void CProjectAssignWindow::HighlightRow(int row) {
    // Leaving early on an unchanged row keeps the timer from placing the highlight again on each
    // tick.
    if (!m_highlight || row == m_hoverRow) return;
    m_hoverRow = row;
    PlaceRowHighlight(m_highlight, row, kRowX, kRowTop, kRowH, kHighlightH);
}

void CProjectAssignWindow::OnTimer() {
    CPoint at;
    // The order matters: the position is filled in by MouseInWindow and is used only once that has
    // succeeded.
    if (!m_built || !m_choice || !bIsInCurrentLayer() || !MouseInWindow(*this, at)) return;
    HighlightRow(RowAt(at));
}

// Offers the four persons of m_group, puts the chosen one in the row and redraws the rows that
// changed. PERSON_NONE means that nothing was changed, because the row was bad, the list was left
// without a choice or the same person was picked.
int CProjectAssignWindow::ChooseForRow(int row) {
    if (!m_persons || row < 0 || row > 3) return PERSON_NONE;
    uint32_t ids[4], enabled[4];
    for (int k = 0; k < 4; ++k) {
        ids[k] = m_group[k];
        // The person already in charge of this row is listed but can't be picked.
        enabled[k] = static_cast<int>(m_group[k]) != m_persons[row] ? 1u : 0u;
    }
    const int person = nChoosePerson(ids, 4, nullptr, Big5C("選擇負責人"), 0, nullptr, enabled, 0, 0, m_z + 50, 0, 1);
    if (person >= PERSON_BOUND || person == m_persons[row]) return PERSON_NONE;
    // Ids below PERSON_BOUND that are neither event persons nor officers are turned down before
    // the array is touched.
    if (!bIsEventPersonId(person) && !bIsOfficerId(person)) return PERSON_NONE;
    const int other = AssignProjectRow(m_persons, row, person);
    DrawRow(row);
    if (other >= 0) DrawRow(other);
    return person;
}

// Handles left clicks from two sources: the button, which asks for confirmation, and the dialog
// itself, where the position decides between choosing for a row and dragging.
void CProjectAssignWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    if (ev.result == static_cast<int32_t>(kDecideCommand)) {
        g_GameSound.PlaySE(118, 0, 0, 0);
        // A refusal leaves g_ModalResult alone, so the dialog goes on.
        if (InteractionTalk().AskYesNo(Me(), 5017, Me())) g_ModalResult = static_cast<int32_t>(kDecideCommand);
        return;
    }
    if (ev.result != static_cast<int32_t>(commandId)) return;
    CUiManager* ui = GetUiManager();
    int row = kNoRow;
    if (m_choice && ui) {
        const CPoint m = ui->GetMousePos();
        const CPoint at = GetAbsolutePos();
        // Mouse and window positions are both absolute; their difference is the dialog-relative
        // point that RowAt expects.
        row = RowAt(CPoint{m.x - at.x, m.y - at.y});
    }
    if (row == kNoRow) {
        DragWindowWithMouse(this);
        return;
    }
    WaitButtonsReleased();
    g_GameSound.PlaySE(120, 0, 0, 0);
    // Takes the highlight away while the person list is open. It also resets m_hoverRow, so the
    // next timer tick can place it again, even on the same row.
    HighlightRow(kNoRow);
    ChooseForRow(row);
}

void CProjectAssignWindow::RunModal() {
    if (!m_built) return;
    // Only "決定" ends it (a shell request closes every level).
    while (::RunModal() != static_cast<int32_t>(kDecideCommand) && CheckNoShellRequest()) {}
}

void CProjectAssignWindow::Hide() {
    // Makes a second call harmless: RunProjectAssignWindow hides the dialog itself and the
    // destructor then calls Hide again.
    if (!m_built) return;
    CUpdateScope update;
    CContainer::Hide();
    RemoveTextButton(*this, m_decide);
    // The children go before the surface of the container that holds them.
    for (CPictureWindow*& row : m_rows) DeleteContestWindow(row);
    DeleteContestWindow(m_highlight);
    ReleaseContainerSurface(*this, m_surface);
    m_hoverRow = kNoRow;
    m_built = false;
}

// Finds the kind by comparing its first two jobs with the first two rows, then looks up each row's
// job within that kind. The caller must therefore pass the jobs in the kind's own order, at least
// for rows 0 and 1. Without a match, kind 0 is used.
void ProjectAssignRows(const int jobs[4], int abilities[4][2], int skills[4][2]) {
    int kind = 0;
    for (int k = 0; k < kProjectKinds; ++k)
        if (GetProjectJob(k, 0) == jobs[0] && GetProjectJob(k, 1) == jobs[1]) kind = k;
    for (int r = 0; r < 4; ++r) {
        // A job not found gives a negative row, which is raised to 0 to keep the lookups below in
        // range.
        const int row = std::max(0, nFindProjectJobRow(kind, jobs[r]));
        GetProjectJobAbilities(kind, row, abilities[r]);
        GetProjectJobSkills(kind, row, skills[r]);
    }
}

// The persons array is edited in place, so the caller reads the outcome from it after the return.
void RunProjectAssignWindow(const int jobs[4], int persons[4], int choice) {
    int abilities[4][2], skills[4][2];
    ProjectAssignRows(jobs, abilities, skills);
    CProjectAssignWindow dialog;
    dialog.Create(kAssignZ, jobs, abilities, skills, persons, choice);
    if (choice) dialog.RunModal();
    dialog.Hide();
}

void DeleteContestWindow(CPictureWindow*& window) { DeleteChildWindow(window); }
