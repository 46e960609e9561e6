/*
 * Shows one side of a siege as a modal sheet over the whole screen. ShowSiegeSideWindow builds the
 * window on the stack, runs the modal loop and then calls Hide. Build creates the parts, and
 * Redraw paints the record's present values onto the frame's surfaces, so it can run again later.
 * A click on a portrait opens that officer's window, while the back button or a right click sets
 * g_ModalClose to end the loop. Hide frees what Build made and pops the layer Build pushed, so the
 * two must be paired.
 */
#include "siege/siege_side_window.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/info_panel.h"
#include "info/panel_frame.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "siege/panel_drawing.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/person_button.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint16_t kSiegeSideWindowValueColour = 0x1084, kSiegeSideWindowLabelColour = 0x0D40;
// OnEvent tells the buttons apart by number alone, so this must stay clear of the portraits' 0 to
// 4.
constexpr uint32_t kSiegeSideWindowBackCommand = 6;
constexpr CRect kTitlePlates[4] = {{24, 28, 304, 24}, {344, 28, 112, 24}, {456, 28, 128, 24}, {584, 28, 192, 24}};
// Both sets of rules follow the 152 pixel column step: 170 is 54 right of the first anchor at 116,
// and 16 is 100 left of it.
constexpr int kRulesV[4] = {170, 322, 474, 626};
constexpr int kRulesH[5] = {16, 168, 320, 472, 624};
// Skill numbers in row order. Number 5 is left out, so a row index must not be taken for a skill
// number.
constexpr int kSkills[7] = {0, 1, 2, 3, 4, 6, 7};
const char* const kStanceNames[5] = {"", "堅守", "奮鬥", "風林", "蝴蝶"};

// Stances 1..4 have a name; any other (the three bits hold up to 7) none.
const char* StanceName(int stance) { return stance >= 1 && stance <= 4 ? kStanceNames[stance] : ""; }

void Plate(CSurface* s, int x, int y, int w, int h) {
    const CRect r(x, y, w, h);
    DrawDecoration(s, 15, &r, 255);
}

// Loads the picture anew on each call. A failed load draws nothing and does not stop the rest of
// the window.
void PutPicture(CSurface* dest, uint32_t id, int x, int y) {
    CSurface pic;
    if (!LoadArchiveImage(&pic, id, 0)) return;
    DrawPicturePart(dest, pic, CRect(0, 0, pic.width, pic.height), CPoint{x, y});
}

}  // namespace

// The delegated plate stands at 198 for a unit the player may command but which is not under
// command. The stance plate takes 198 when alone and moves up to 182 when both stand, so they do
// not share a row. A unit in stance 2 gives 0 and 198 when commanded, 198 and 182 when delegated.
void GetSiegeSidePlateRows(const CWarRecord& record, int slot, int& delegatedY, int& stanceY) {
    const WarUnitRecord& u = record.Unit(slot);
    delegatedY = CanPlayerCommandSiegeUnit(slot, record) && !u.bIsCommanded() ? 198 : 0;
    stanceY = u.GetStance() != 0 ? (delegatedY ? 182 : 198) : 0;
}

// Keeps the pointer to the record without copying it, so the record has to outlive the window.
void CSiegeSideWindow::Build(CWarRecord* r, int s, uint32_t z) {
    CUpdateScope batch;
    record = r;
    side = s;
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    CContainer::Create(4097, z, CRect(0, 0, 800, 600), nullptr, 1);
    background = new CPictureWindow;
    background->CreateSurface(CPoint{0, 0}, z, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (CSurface* surface = background->OwnedSurface()) {
        CSurface castle;
        // Colour 0 goes in first, so a castle picture that fails to load leaves a plain backdrop.
        surface->FillRect(nullptr, 0);
        // The picture number runs with the layout category: 0 gives 0x21000001 and 22 gives
        // 0x21000017.
        if (LoadArchiveImage(&castle, 0x21000001u + static_cast<uint32_t>(record->GetLayoutCategory()), 0))
            surface->Draw(&castle, nullptr, nullptr, 0);
        surface->BlendRect(nullptr, 0, 128);
    }
    background->Attach();
    background->SetVisible(1);
    frame = new CPanelFrame;
    // The frame takes z + 1, z + 3 and z + 4, which leaves z + 2 for the portraits and the back
    // button.
    frame->bCreate(CRect(0, 0, 800, 600), z + 1, z + 3, z + 4, nullptr);
    for (int i = 0; i < 5; ++i) {
        portraits[i] = new CPortraitButton;
        // The number i comes back as ev.result in OnEvent. The x of 48 + 152 * i lies 68 left of
        // the column's anchor, so a change of step must be made in both places.
        portraits[i]->Create(1084, static_cast<uint32_t>(i), z + 2, CPoint{48 + 152 * i, 129}, this, 0);
        AddChild(portraits[i]);
    }
    backButton = AddTextButton(*this, kSiegeSideWindowBackCommand, 0, Big5C("返回"), CRect(712, 552, 72, 40), z + 2);
    Redraw();
    CContainer::Show();
}

// Clears the surfaces and paints them again from the record. It does nothing until Build has set
// both the frame and the record.
void CSiegeSideWindow::Redraw() {
    if (!frame || !record) return;
    CUpdateScope batch;
    frame->ClearTop();
    frame->ClearMiddle();
    frame->ClearText();
    CSurface* back = frame->BackSurface();
    CSurface* text = frame->TopSurface();
    if (back) back->Clear(nullptr);
    DrawFramedPanel(back, {9, 16, 782, 44, 0});
    DrawFramedPanel(back, {9, 66, 782, 510, 0});
    for (const CRect& plate : kTitlePlates) DrawDecoration(back, 15, &plate, 255);
    for (int x : kRulesV) PutPicture(back, 0x20000A1B, x, 73);
    for (int x : kRulesH) PutPicture(back, 0x20000A1C, x, 445);
    CTextPrinter printer(text);
    printer.SetGlyphSize(CSize{8, 16});
    const WarSideRecord& sideRecord = record->Side(side);
    const int faction = sideRecord.GetOwnerFactionId();
    int x = 32;
    if (bIsValidFactionId(faction)) {
        const int32_t emblem = GetFactionEmblemImageId(faction);
        if (emblem != -1) {
            DrawPictureAt(text, CPoint{x, 30}, static_cast<uint32_t>(emblem));
            // The name moves right to make room for the emblem: it starts at 48 with one and at 32
            // without.
            x += 16;
        }
        printer.SetColour(kSiegeSideWindowValueColour);
        printer.PrintAtXY(x, 30, GetFactionById(faction).GetNameText().c_str());
    }
    // Unit 0 of a side is its commander.
    const int commander = record->GetUnitPerson(side, 0);
    printer.SetColour(kSiegeSideWindowValueColour);
    if (bIsAnyPersonId(commander))
        printer.PrintfAt(160, 30, Big5C("%s軍團"), GetAnyPersonById(commander).GetFullName().c_str());
    CArmy* army = record->GetSideArmy(side);
    // Negative counts are raised to 0 before the cast, since they would turn into huge unsigned
    // numbers.
    const uint32_t soldiers = army ? static_cast<uint32_t>(std::max(sideRecord.GetArmySoldiers(), 0)) : 0;
    // The soldiers still in the side's pool are taken off the army's number, so 5000 with 1200 in
    // the pool prints 3800. The test keeps the unsigned subtraction from wrapping.
    const uint32_t total = soldiers > sideRecord.soldiers ? soldiers - sideRecord.soldiers : 0;
    uint32_t provisions = army ? static_cast<uint32_t>(std::max(sideRecord.GetProvisions(), 0)) : 0;
    // Sides 0 and 1 also draw on a camp store; later sides show just what their army carries.
    if (side <= 1) provisions += record->GetCampProvisions(side);
    const uint32_t funds = army ? static_cast<uint32_t>(std::max(sideRecord.GetWarFunds(), 0)) : 0;
    printer.SetColour(kSiegeSideWindowLabelColour);
    printer.PrintAtXY(352, 30, Big5C("總士兵"));
    printer.PrintAtXY(464, 30, Big5C("軍資金"));
    printer.PrintAtXY(592, 30, Big5C("糧草"));
    printer.SetColour(kSiegeSideWindowValueColour);
    printer.PrintfAt(408, 30, "%5u", total);
    printer.PrintfAt(512, 30, "%8u", funds);
    printer.PrintfAt(624, 30, "%8u", provisions);
    if (provisions > 0) {
        // The days are reckoned from the army's full number of soldiers, the pool included, and
        // not from the total printed above.
        printer.PrintfAt(688, 30, Big5C("(%u日分)"), GetSiegeProvisionDays(provisions, soldiers));
    } else {
        printer.PrintAtXY(688, 30, Big5C("(糧草用盡)"));
    }
    CSurface* middle = frame->MiddleSurface();
    for (int i = 0; i < 5; ++i) {
        // Slots run through the sides in turn, so with five units a side, side 1 starts at slot 5.
        const int slot = side * WAR_UNITS_PER_SIDE + i;
        const WarUnitRecord& u = record->Unit(slot);
        const int p = u.person;
        const int a = GetSiegeSideColumnAnchor(i);
        // Ids 0 to 999 get a live portrait and the ability and skill rows. The other rows use
        // wider tests, so a unit led by someone outside that range can still show a name and
        // troops.
        const bool officer = p >= 0 && p < 1000;
        if (portraits[i]) {
            portraits[i]->DrawFace(p);
            portraits[i]->SetEnabled(officer ? 1 : 0);
        }
        Plate(middle, a - 92, 79, 144, 24);
        printer.SetColour(kSiegeSideWindowLabelColour);
        printer.PrintAtXY(a - 84, 81, GetArmySlotLabel(i));
        printer.SetColour(kSiegeSideWindowValueColour);
        if (u.bHasPerson()) printer.PrintAtXY(a - 20, 81, GetTroopTypeName(u.GetTroopType(), 0));
        Plate(middle, a - 92, 103, 144, 24);
        if (bIsAnyPersonId(p)) printer.PrintfAligned(2, a - 20, 105, "%s", GetAnyPersonById(p).GetFullName().c_str());
        Plate(middle, a - 80, 229, 120, 24);
        printer.SetColour(kSiegeSideWindowLabelColour);
        printer.PrintAtXY(a - 72, 231, Big5C("特技"));
        printer.SetColour(kSiegeSideWindowValueColour);
        if (u.bHasPerson())
            printer.PrintfAt(a + 8, 231, "%u/%u", static_cast<uint32_t>(u.GetTacticPoints()),
                             static_cast<uint32_t>(u.GetTacticPointsMax()));
        if (officer) {
            Plate(middle, a - 80, 253, 120, 24);
            printer.SetColour(kSiegeSideWindowLabelColour);
            printer.PrintAtXY(a - 72, 255, GetAbilityName(0));
            printer.SetColour(kSiegeSideWindowValueColour);
            printer.PrintfAt(a + 8, 255, "%4u", static_cast<uint32_t>(GetPerson(p).nGetAbility(0)));
            for (int k = 0; k < 7; ++k) {
                // The seven rows start at 277 and the last ends at 445, where the horizontal rule
                // lies.
                const int y = 277 + 24 * k;
                Plate(middle, a - 80, y, 120, 24);
                printer.SetColour(kSiegeSideWindowLabelColour);
                printer.PrintAtXY(a - 72, y + 2, GetSkillLabel(kSkills[k]));
                DrawSkillLevelPips(p, CPoint{a - 8, y + 4}, text, kSkills[k], 0);
            }
        }
        const char* labels[4] = {"士卒", "訓練度", "士氣", "戰功"};
        // The order must match the labels. Training belongs to the army, so the same figure stands
        // in each column.
        const int values[4] = {u.GetTroops(), sideRecord.GetArmyTraining(), u.morale, u.merit};
        for (int k = 0; k < 4; ++k) {
            const int y = 452 + 24 * k;
            Plate(middle, a - 80, y, 120, 24);
            printer.SetColour(kSiegeSideWindowLabelColour);
            printer.PrintAtXY(a - 72, y + 2, Big5C(labels[k]));
            printer.SetColour(kSiegeSideWindowValueColour);
            if (u.bHasPerson()) printer.PrintfAt(a + 8, y + 2, "%4u", static_cast<uint32_t>(std::max(values[k], 0)));
        }
        int delegatedY = 0, stanceY = 0;
        GetSiegeSidePlateRows(*record, slot, delegatedY, stanceY);
        // A second printer for the small plates leaves the main one at 8 by 16 for the next
        // column.
        CTextPrinter small(text);
        small.SetGlyphSize(CSize{6, 12});
        small.SetColour(kSiegeSideWindowValueColour);
        if (delegatedY) {
            PutPicture(back, 0x20000A19, a + 7, delegatedY);
            small.PrintAtXY(a + 10, delegatedY + 2, Big5C("委任"));
        }
        if (stanceY) {
            PutPicture(back, 0x20000A1A, a + 7, stanceY);
            small.PrintAtXY(a + 10, stanceY + 2, Big5C(StanceName(u.GetStance())));
        }
    }
    frame->Show(1);
}

void CSiegeSideWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    if (ev.result >= 0 && ev.result < 5) {
        const int p = record->Unit(side * WAR_UNITS_PER_SIDE + ev.result).person;
        // Repeats the range that Redraw uses to enable the portraits, so an empty unit opens
        // nothing.
        if (p < 0 || p >= 1000) return;
        PlayInterfaceEffect(120);
        // Ten above this window clears the frame's highest layer at z + 4.
        ShowPersonWindow(p, zOrder + 10);
        Redraw();
    } else if (ev.result == static_cast<int>(kSiegeSideWindowBackCommand)) {
        PlayInterfaceEffect(119);
        g_ModalClose = 1;
    }
}

int CSiegeSideWindow::OnRightClick(UiEventRecord&) {
    PlayInterfaceEffect(119);
    g_ModalClose = 1;
    // Waits until the right button is up, so the modal loop ends only after the press is over.
    if (CUiManager* ui = GetUiManager())
        while (ui->bIsRightButtonDown()) {}
    return 1;
}

// Call it once for each Build: a second call would pop a layer that belongs to another window.
void CSiegeSideWindow::Hide() {
    CContainer::Hide();
    DeleteOwnedWindow(background);
    if (frame) {
        frame->Destroy();
        delete frame;
        frame = nullptr;
    }
    for (CPortraitButton*& p : portraits) {
        if (!p) continue;
        // The button leaves the container before it is deleted, so the container keeps no pointer
        // to freed memory.
        RemoveChild(p);
        p->DestroyParts();
        DeleteOwnedWindow(p);
    }
    RemoveTextButton(*this, backButton);
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    // The siege screen is painted again only if there is one. Selecting its current area once more
    // keeps the player's choice.
    if (g_SiegeScreen) {
        CUpdateScope batch;
        g_SiegeScreen->RedrawTopPanel();
        g_SiegeScreen->SelectArea(g_SiegeScreen->selectedArea);
        g_SiegeScreen->RedrawMap();
        g_SiegeScreen->RefreshCommands();
    }
}

void ShowSiegeSideWindow(CWarRecord* record, int side) {
    if (!record) return;
    CSiegeSideWindow window;
    window.Build(record, side, 1280);
    RunModal();
    window.Hide();
}
