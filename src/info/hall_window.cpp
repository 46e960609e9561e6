/*
 * Shows a modal sheet about the protagonist's martial hall: its place, school, founder, pupils,
 * teachers, size and money. ShowSectWindow creates the window, runs the modal loop and hides it
 * again. Create paints the whole sheet onto a surface the window owns before it is attached and
 * shown, and Hide frees that surface. The free functions turn raw numbers into the texts and
 * counts the sheet prints.
 */
#include "info/hall_window.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/person_window.h"
#include "ui/decorations.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <cstdlib>

namespace {

constexpr uint32_t kHallCommand = 256;
constexpr CSize kHallWindowSmall{8, 16}, kHallWindowLarge{12, 24};

}  // namespace

// The balance counts tenths of 貫, each printed as 100 文: 25 gives "+2貫500文", -25 gives "-2貫500文"
// and 30 gives "+3貫". Amounts below ten need their own branch, because -5 / 10 is 0 and the minus
// sign would be lost.
std::string FormatHallBalance(int b) {
    char text[64];
    const int a = std::abs(b);
    if (a < 10) SPrintf(text, "%+d%s", b, Big5C("00文"));
    else if (a % 10 == 0) SPrintf(text, "%+d%s", b / 10, Big5C("貫"));
    else SPrintf(text, "%+d%s%d%s", b / 10, Big5C("貫"), a % 10, Big5C("00文"));
    return text;
}

// Sizes 8 to 14 give 1, 15 to 22 give 2 and 23 to 30 give 3. All others give 0, so the result can
// index the four grade names without a further check.
int GetHallGradeOfSize(int v) {
    if (v < 8) return 0;
    if (v < 15) return 1;
    if (v < 23) return 2;
    if (v <= 30) return 3;
    return 0;
}

int CountSisterHalls() {
    const int sect = GetProtagonist().GetSchool();
    // Starts at one before any town is looked at, so the result is never 0. A town adds one only
    // if its dojo owner is an officer of the same school.
    int halls = 1;
    for (int town = FIRST_TOWN; town < FIRST_TOWN + TOWN_COUNT; ++town) {
        const int owner = GetTownById(town).GetDojoOwner();
        if (bIsOfficerId(owner) && GetAnyPersonById(owner).GetSchool() == sect) ++halls;
    }
    return halls;
}

CHallWindow::~CHallWindow() { CHallWindow::Hide(); }

void CHallWindow::Create(uint32_t z) {
    CUpdateScope batch;
    CContainer::Create(kHallCommand, z, CRect(252, 146, 296, 308), nullptr, 1);
    hallSurface = new CSurface;
    hallSurface->bCreate(kFormat555, CSize{296, 308}, nullptr, nullptr, 0, nullptr, 0);
    hallSurface->SetColourKey16(0x8000);
    hallSurface->Clear(nullptr);
    SetSurface(hallSurface, nullptr);
    AddCloseButton(CRect(208, 252, 72, 40), z);
    m_built = true;
    DrawSheet();
    Attach();
    CContainer::Show();
}

void CHallWindow::DrawSheet() {
    if (!hallSurface) return;
    CSurface* s = hallSurface;
    DrawDecoration(s, 2, nullptr, 0);
    CTextPrinter printer(s);
    printer.SetGlyphSize(kHallWindowSmall);
    static const char* const kLabels[10] = {"所在",   "門派",     "祖師", "同門武館數", "門派弟子數",
                                            "師範代", "武藝指導", "規模", "武館投資金", "收支"};
    printer.SetColour(kInfoLabelColour);
    for (int i = 0; i < 10; ++i) {
        const CRect plate(16, 54 + 24 * i, 184, 24);
        DrawDecoration(s, 15, &plate, 0);
        printer.PrintAtXY(plate.x + 8, plate.y + 1, Big5C(kLabels[i]));
    }
    InvalidateIfShown();
    COfficer& me = GetProtagonist();
    const int sect = me.GetSchool();
    // Without a valid school the sheet keeps its labels but gets no title or values.
    if (sect < 0 || sect >= 30) return;
    CMartialSect& row = GetMartialSectTable().GetSect(sect);
    const std::string name = row.GetName();
    const CRect title(16, 13, 224, 32);
    DrawDecoration(s, 11, &title, 0);
    printer.SetColour(kInfoValueColour);
    printer.SetGlyphSize(kHallWindowLarge);
    printer.PrintfAt(24, 15, "%s%s", name.c_str(), Big5C("武館"));
    printer.SetGlyphSize(kHallWindowSmall);

    const CProtagonist& state = GetProtagonistTable();
    const int home = me.GetHomePlaceId();
    // An id outside the range leaves the text empty and the value blank; the founder below is
    // handled in the same way.
    const std::string place = home >= 0 && home < PLACE_NONE ? GetPlaceById(home).GetName() : std::string();
    const int founder = row.GetMasterId();
    const std::string founderName = bIsAnyPersonId(founder) ? GetAnyPersonById(founder).GetFullName() : std::string();
    const int instructed = state.State().instructedFaction;
    const std::string taught = instructed < 120 ? GetFactionById(instructed).GetNameText() : Big5("無");
    static const char* const kGrades[4] = {"小", "中", "大", "巨大"};
    const int assistants = static_cast<int>(HallTeachersAtHome().size());
    // Each value starts where its width makes it end at x 192, 8 pixels inside the plate: 96 + 12
    // * 8 here, and 128 + 6 * 8 + 16 for a number followed by a two-byte unit. A changed field
    // width needs a changed x.
    printer.PrintfAt(96, 56, "%12s", place.c_str());
    printer.PrintfAt(112, 80, "%10s", name.c_str());
    printer.PrintfAt(64, 104, "%16s", founderName.c_str());
    printer.PrintfAt(176, 128, "%2d", CountSisterHalls());
    printer.PrintfAt(128, 152, "%6d%s", state.nGetDisciples(), Big5C("人"));
    printer.PrintfAt(128, 176, "%6d%s", assistants, Big5C("人"));
    printer.PrintfAt(112, 200, "%10s", taught.c_str());
    printer.PrintfAt(160, 224, "%4s", Big5C(kGrades[GetHallGradeOfSize(state.State().hallSize)]));
    printer.PrintfAt(136, 248, "%5d%s", state.State().hallIncome, Big5C("貫"));
    const int balance = GetProtagonistHallStanding();
    printer.SetColour(balance >= 0 ? kInfoValueColour : kInfoAlertColour);
    printer.PrintfAt(64, 272, "%16s", FormatHallBalance(balance).c_str());
}

// Safe to repeat, as the cleared flag makes the destructor's later call return at once.
void CHallWindow::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    // The base class must let go of the surface before it is deleted, or it would keep a dangling
    // pointer.
    if (surface == hallSurface) surface = nullptr;
    if (hallSurface) {
        hallSurface->Free();
        delete hallSurface;
        hallSurface = nullptr;
    }
    RemoveCloseButton();
}

void ShowSectWindow(uint32_t z) {
    CHallWindow window;
    window.Create(z);
    RunModal();
    window.Hide();
}
