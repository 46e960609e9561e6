// The merit-grade window of the council: a portrait, the name and the order
// of each graded attendee (three to a column), stamped one after another
// with the grade of his score, then a click marker.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CPortraitButton;
class CSurface;

class CMeritGradeWindow : public CContainer {
public:
    static constexpr int kEntries = 9;
    static constexpr uint32_t kZ = 1280;
    static constexpr uint32_t kPortraitZ = 1536;
    static constexpr uint32_t kStampPicture = 4115;
    static constexpr uint32_t kPanelPicture = 4120;

    CMeritGradeWindow(const uint32_t* ids, int count, const uint32_t* scores);
    ~CMeritGradeWindow() override;
    CMeritGradeWindow(const CMeritGradeWindow&) = delete;
    CMeritGradeWindow& operator=(const CMeritGradeWindow&) = delete;

    void Open();
    void DrawEntries();
    // Returns after the player's click.
    void StampGrades();
    void Close();

    // Width of the window for the entry count: 276, 524 or 772.
    static int WidthFor(int count);
    // Where stamp i stands inside the window.
    static CPoint StampPoint(int i);
    int GetCount() const { return m_count; }
    CSurface* Surface() const { return m_surface; }

private:
    uint32_t m_ids[kEntries] = {};
    CPortraitButton* m_portraits[kEntries] = {};
    uint32_t m_scores[kEntries] = {};
    int m_count = 0;
    CSurface* m_surface = nullptr;
    bool m_open = false;
};
