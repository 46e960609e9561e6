/*
 * Shows up to nine graded people in a window of one to three columns, painted on an off-screen
 * surface that the window owns. Open creates that surface and has DrawEntries fill it with panels,
 * portraits, names and orders. StampGrades later paints the grades onto the same surface, so it
 * must run between Open and Close. Close gives back the portraits and the surface, and the
 * destructor calls it too.
 */
#include "council/merit_grade_window.h"

#include "council/council_hall.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/window_parts.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_window.h"
#include "ui/person_button.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"

#include <cstring>

namespace {

constexpr uint16_t kKey = 0x8000;
constexpr uint16_t kTextColour = 0x1084, kBestColour = 0x5c80;
constexpr int kHeight = 368, kTop = 144;

// Entries run down a column before moving right: entry 4 is column 1, row 1, at (264, 122).
CPoint EntryPoint(int i) { return CPoint{16 + (i / 3) * 248, 18 + (i % 3) * 104}; }

}  // namespace

CMeritGradeWindow::CMeritGradeWindow(const uint32_t* ids, int count, const uint32_t* scores) {
    // The count is clamped to 0..kEntries because later loops index the fixed arrays with it: 12
    // becomes 9, -1 becomes 0.
    m_count = count < 0 ? 0 : count > kEntries ? kEntries : count;
    for (int i = 0; i < m_count; ++i) {
        m_ids[i] = ids[i];
        m_scores[i] = scores[i];
    }
}

CMeritGradeWindow::~CMeritGradeWindow() { Close(); }

// Each column takes 248 pixels plus 28 for the borders, so five entries need two columns: 28 + 2 *
// 248 = 524. Zero entries still get one column.
int CMeritGradeWindow::WidthFor(int count) { return count <= 3 ? 276 : count <= 6 ? 524 : 772; }

// Lies (102, 54) from the entry's own corner, just below the order box, which ends 54 pixels down.
// The steps of 248 and 104 must match EntryPoint.
CPoint CMeritGradeWindow::StampPoint(int i) { return CPoint{118 + (i / 3) * 248, 72 + (i % 3) * 104}; }

void CMeritGradeWindow::Open() {
    CUpdateScope batch;
    const int width = WidthFor(m_count);
    // Centred on a screen 800 wide: a width of 524 starts at x = 138.
    CContainer::Create(0, kZ, CRect{(800 - width) / 2, kTop, width, kHeight}, nullptr, 1);
    m_surface = new CSurface;
    m_surface->bCreate(kFormat555, CSize{width, kHeight}, nullptr, nullptr, 0, nullptr, 0);
    m_surface->SetColourKey16(kKey);
    m_surface->Clear(nullptr);
    DrawDecoration(m_surface, 2, nullptr, 0);
    SetSurface(m_surface, nullptr);
    Attach();
    m_open = true;
    DrawEntries();
    CContainer::Show();
}

void CMeritGradeWindow::DrawEntries() {
    CTextPrinter printer(m_surface);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kTextColour);
    CSurface panel;
    LoadArchiveImage(&panel, kPanelPicture, 0);
    for (int i = 0; i < m_count; ++i) {
        const CPoint at = EntryPoint(i);
        if (panel.bIsCreated()) {
            const CRect dest{at.x, at.y, panel.GetBounds().w, panel.GetBounds().h};
            m_surface->Draw(&panel, &dest, nullptr, 1);
        }
        const int person = static_cast<int>(m_ids[i]);
        auto* portrait = new CPortraitButton;
        portrait->Create(person, 1, kPortraitZ, CPoint{at.x + 6, at.y + 6}, this, 1);
        // Disabled, so the portrait serves as a picture and not as a control.
        portrait->SetEnabled(0);
        AddChild(portrait);
        portrait->Attach();
        m_portraits[i] = portrait;
        const CRect name{at.x + 98, at.y + 6, 144, 24};
        DrawDecoration(m_surface, 15, &name, 0);
        printer.PrintAtXY(name.x + 8, name.y + 2, GetAnyPersonById(person).GetFullName().c_str());
        const CRect order{at.x + 98, at.y + 30, 96, 24};
        DrawDecoration(m_surface, 15, &order, 0);
        const JobTypeRecord& job = GetJobTypeRecord(GetAnyPersonById(person).GetJobType());
        // The extra zeroed byte ends the string even when the name fills its whole field.
        char jobName[sizeof job.name + 1] = {};
        std::memcpy(jobName, job.name, sizeof job.name);
        printer.PrintAtXY(order.x + 8, order.y + 2, jobName);
    }
    m_surface->SetDirty(1);
}

void CMeritGradeWindow::StampGrades() {
    CSurface stamps[5];
    for (int g = 0; g < 5; ++g) {
        LoadArchiveImage(&stamps[g], kStampPicture + static_cast<uint32_t>(g), 0);
        if (stamps[g].Format() == kFormat8) stamps[g].SetColourKey8(0);
    }
    for (int i = 0; i < m_count; ++i) {
        // The grade indexes stamps directly, so it has to lie within 0..4.
        const int grade = GetMeritGrade(static_cast<int>(m_scores[i]));
        const CPoint at = StampPoint(i);
        {
            // This scope ends before the sound is waited for, so the wait does not run inside the
            // update batch.
            CUpdateScope batch;
            if (stamps[grade].bIsCreated()) {
                const CRect dest{at.x, at.y, 104, 32};
                const CRect from{0, 0, 104, 32};
                m_surface->Draw(&stamps[grade], &dest, &from, 0);
            }
            CTextPrinter printer(m_surface);
            printer.SetGlyphSize(CSize{12, 24});
            printer.SetColour(grade == 4 ? kBestColour : kTextColour);
            const char* label = GetMeritGradeLabel(grade);
            // Centres the label on the 104-pixel stamp: half the width is 52, and each byte takes
            // 12 pixels, half of which is 6. A label of 4 bytes starts at 52 - 24 = 28.
            printer.PrintAtXY(at.x + 52 - 6 * static_cast<int>(std::strlen(label)), at.y + 4, label);
            m_surface->SetDirty(1);
            InvalidateArea();
        }
        g_GameSound.PlaySE(14, 0, 0, 0);
        g_GameSound.WaitSE(0, 1);
    }
    const CRect r = GetRect();
    CreateClickMarkerSprite(CPoint{r.x + r.w - 32, r.y + r.h - 32}, kPortraitZ);
}

void CMeritGradeWindow::Close() {
    if (!m_open) return;
    CUpdateScope batch;
    // Taken by reference so that clearing p empties the slot itself; slots past m_count are null
    // and skipped.
    for (CPortraitButton*& p : m_portraits) {
        if (!p) continue;
        RemoveChild(p);
        p->Detach();
        p->DestroyParts();
        delete p;
        p = nullptr;
    }
    CContainer::Hide();
    ReleaseContainerSurface(*this, m_surface);
    m_open = false;
}
