// The three windows of the town development contest: the assignment of the
// kind's four jobs to the persons in charge, the status window of the days
// left and of the projects, and the result window of the settlement.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CPictureWindow;
class CSurface;
class CTextButton;

constexpr uint32_t kValueBarImage = 69736;
constexpr uint32_t kPortraitFrameImage = 69833;
constexpr int kValueBarWidth = 104;

// The width of the full bar over the empty one for an agent value 0..3000.
int ProjectValueBarWidth(int value);

// Gives row's job to the chosen person; when he held another row, that row
// takes the row's former person. Answers the other row, or -1.
int AssignProjectRow(int persons[4], int row, int chosen);

// The status window of the contest: days left, the four agents with their
// bars, the player's project and the rivals', and the kind's picture.
class CProjectStatusWindow {
public:
    CProjectStatusWindow() = default;
    ~CProjectStatusWindow();
    CProjectStatusWindow(const CProjectStatusWindow&) = delete;
    CProjectStatusWindow& operator=(const CProjectStatusWindow&) = delete;

    void Create(int kind, int x, int y, uint32_t z);
    // Draws the days and amounts again.
    void Redraw();
    void Destroy();
    CPictureWindow* Window() const { return m_window; }
    CPictureWindow* PictureWindow() const { return m_picture; }

private:
    CPictureWindow* m_window = nullptr;
    CPictureWindow* m_picture = nullptr;
    int m_projects = 0;
};

// Redraws the status window that is open, if any.
void RedrawProjectStatusWindow();

// The agents' panels at the settlement with the merit each gained.
class CProjectResultWindow {
public:
    CProjectResultWindow() = default;
    ~CProjectResultWindow();
    CProjectResultWindow(const CProjectResultWindow&) = delete;
    CProjectResultWindow& operator=(const CProjectResultWindow&) = delete;

    void Create(const int rewards[4], uint32_t z);
    void Destroy();
    CPictureWindow* Window() const { return m_window; }

private:
    CPictureWindow* m_window = nullptr;
};

// The assignment dialog of the kind's four jobs: for each row the job, the
// abilities and skills that count for it and the person in charge. In choice
// mode a highlight follows the mouse over the rows, a click on a row gives it
// to one of the persons in charge (chosen from the person list; the two rows
// swap when he held another) and "決定" confirms; any other click drags the
// dialog. The caller's four persons are edited in place.
class CProjectAssignWindow : public CContainer {
public:
    static constexpr uint32_t kCommand = 4608;
    static constexpr uint32_t kDecideCommand = 512;
    static constexpr int kNoRow = -1;

    CProjectAssignWindow() = default;
    ~CProjectAssignWindow() override;
    CProjectAssignWindow(const CProjectAssignWindow&) = delete;
    CProjectAssignWindow& operator=(const CProjectAssignWindow&) = delete;

    void Create(uint32_t z, const int jobs[4], const int abilities[4][2], const int skills[4][2], int persons[4],
                int choice);
    // Choice mode: until "決定" is confirmed.
    void RunModal();
    // Hides the dialog and frees its children.
    void Hide() override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    // The row under a dialog-relative point, or kNoRow.
    static int RowAt(const CPoint& p);
    // The person list over the persons in charge for the row; a chosen person
    // takes it. Answers the person chosen, or PERSON_NONE.
    int ChooseForRow(int row);
    // The highlight over the row (kNoRow hides it).
    void HighlightRow(int row);
    int HighlightedRow() const { return m_hoverRow; }
    CPictureWindow* RowCanvas(int row) const { return row >= 0 && row < 4 ? m_rows[row] : nullptr; }
    CPictureWindow* Highlight() const { return m_highlight; }
    CTextButton* DecideButton() const { return m_decide; }

private:
    void DrawRow(int row);
    void DrawFrame();

    CSurface* m_surface = nullptr;
    CPictureWindow* m_rows[4] = {};
    CPictureWindow* m_highlight = nullptr;
    CTextButton* m_decide = nullptr;
    int m_jobs[4] = {};
    int m_abilities[4][2] = {};
    int m_skills[4][2] = {};
    uint32_t m_group[4] = {};
    int* m_persons = nullptr;
    uint32_t m_z = 0;
    int m_choice = 0;
    int m_hoverRow = kNoRow;
    bool m_built = false;
};

// Opens the assignment dialog of the kind's rows: in choice mode it runs
// until confirmed; in display mode it is shown and closed again.
constexpr uint32_t kAssignZ = 1100;
void RunProjectAssignWindow(const int jobs[4], int persons[4], int choice);
// The abilities and skills of the rows for the kind's four jobs.
void ProjectAssignRows(const int jobs[4], int abilities[4][2], int skills[4][2]);
void DeleteContestWindow(CPictureWindow*& window);
