// The three windows of the town development contest: the assignment of the
// kind's four jobs to the persons in charge, the status window of the days
// left and of the projects, and the result window of the settlement.
#pragma once

#include <cstdint>

class CPictureWindow;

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

// The assignment dialog of the kind's four jobs; in choice mode the player
// gives the rows to the persons in charge (edited in place) and confirms.
void RunProjectAssignWindow(const int jobs[4], int persons[4], int choice);
// The dialog drawn, attached and shown; the caller deletes it.
CPictureWindow* MakeProjectAssignWindow(const int jobs[4], const int persons[4], uint32_t z);
void DeleteContestWindow(CPictureWindow*& window);
