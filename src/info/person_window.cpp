/*
 * Shows one person at a time from a caller-owned id list and blocks until the player leaves.
 * RunPersonWindow builds the window, runs the modal loop and turns its result into 1 or 0. Paging
 * writes the caller's index, then SelectCurrent reloads the current id and Refresh rebuilds
 * buttons and panels. In the rolled and edited modes changes go straight into the person's record,
 * so a snapshot taken on selection is written back when the player pages or closes, while
 * accepting leaves the new values in place.
 */
#include "info/catalogue_gallery.h"
#include "info/person_window.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "info/hall_window.h"
#include "shell/scene_navigator.h"
#include "shell/shell_menus.h"
#include "info/window_parts.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/list_view.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kPersonWindowCommand = 16;
// Buttons stack upwards from the bottom right: the first sits at y 538, the next at 494, then 450,
// each 44 higher, which leaves a 4 pixel gap between 40 pixel buttons.
constexpr int kButtonX = 702, kButtonW = 96, kButtonH = 40, kButtonStep = 44, kFirstButtonY = 538;


// This bound is wider than that of HasDetails: ids 1000 to 1059 still get header, profile and
// portrait, but no details panel.
bool bIsShownPerson(int id) { return id >= 0 && id < 1060; }

}  // namespace

CPersonWindow::CPersonWindow(uint32_t* ids_, uint32_t* index_, uint32_t count_, int choice_, PersonAcceptFn accept_,
                             uint32_t mode_, int hideControls_, uint32_t closeLabelKind_)
    : ids(ids_),
      index(index_),
      count(count_),
      choice(choice_),
      accept(accept_),
      mode(mode_),
      hideControls(hideControls_),
      closeLabelKind(closeLabelKind_) {
    // Reads ids[*index] at once, so the caller must already have checked that the list is not
    // empty and the index lies inside it.
    SelectCurrent();
}

// The qualified call states that this class's own Hide runs here. After an explicit Hide it does
// nothing, because m_built is already false.
CPersonWindow::~CPersonWindow() { CPersonWindow::Hide(); }

// Must run after *index changes and before anything is drawn. It also overwrites the snapshot, so
// pending edits of the previous person have to be restored first. The protagonist flag is set in
// view mode only, and the id is tested before the person is looked up.
void CPersonWindow::SelectCurrent() {
    current = static_cast<int32_t>(ids[*index]);
    protagonist = mode == kPersonView && bIsAnyPersonId(current) && GetAnyPersonById(current).IsProtagonist() ? 1 : 0;
    SaveEditedValues();
}

// Keeps the base abilities and raw skill levels as they stood on selection. Only the rolled and
// edited modes with ids 0 to 999 take part; RestoreEditedValues tests the same condition, so it
// never writes back a snapshot that was not taken.
void CPersonWindow::SaveEditedValues() {
    if ((mode != kPersonRolled && mode != kPersonEdited) || current < 0 || current >= 1000) return;
    CPerson& p = GetAnyPersonById(current);
    for (int k = 0; k < 5; ++k) keptAbilities[k] = static_cast<uint8_t>(p.GetBaseAbility(k));
    for (int k = 0; k < 16; ++k) keptSkills[k] = static_cast<uint8_t>(p.GetRawSkillLevel(k));
}

// Writes to the person named by current, not by *index, so it still reaches the right record as
// long as SelectCurrent has not yet run.
void CPersonWindow::RestoreEditedValues() {
    if ((mode != kPersonRolled && mode != kPersonEdited) || current < 0 || current >= 1000) return;
    CPerson& p = GetAnyPersonById(current);
    for (int k = 0; k < 5; ++k) p.SetBaseAbility(k, keptAbilities[k]);
    for (int k = 0; k < 16; ++k) p.SetSkillLevel(k, keptSkills[k]);
}

void CPersonWindow::RerollAbilities() {
    if (mode != kPersonRolled || current < 0 || current >= 1000) return;
    CPerson& p = GetAnyPersonById(current);
    for (int k = 0; k < 5; ++k) {
        // Each roll starts from the kept value rather than the last roll, so repeated rolls do not
        // drift away from the original. With 98 kept and a draw of 9 the sum is 102, which is cut
        // to 100; with 2 kept and a draw of 0 it is -3, which becomes 0.
        int v = keptAbilities[k] - 5 + Rand(11);
        if (v < 0) v = 0;
        if (v > 100) v = 100;
        p.SetBaseAbility(k, v);
    }
}

void CPersonWindow::Create(uint32_t z) {
    CUpdateScope batch;
    m_z = z;
    // Paired with the push of 0 in Hide; both depend on hideControls, so the flag must not change
    // while the window is up.
    if (hideControls) g_Navigator.PushControlsHidden(1);
    CContainer::Create(kPersonWindowCommand, z, CRect(0, 0, 800, 600), nullptr, 1);
    backdrop = new CPictureWindow;
    CreateScreenShade(backdrop, z);
    backdrop->Attach();
    backdrop->SetVisible(1);
    CreatePanels(z + 1);
    // Set once the panels exist, since Hide returns early without it and would leave them
    // undestroyed.
    m_built = true;
    CContainer::Show();
    Refresh();
}

void CPersonWindow::CreatePanels(uint32_t z) {
    header.bCreateSequential(CRect(0, 0, 384, 80), z + 1, this);
    header.DrawBackDecoration(3, nullptr);
    profile.bCreateSequential(CRect(0, 0, 384, 172), z, this);
    profile.DrawBackDecoration(3, nullptr);
    // The height depends on the mode and goes with the top edge set in Refresh: view ends at 20 +
    // 552 = 572, the choice and editor views at 40 + 460 = 500, the rolled and edited modes at 40
    // + 508 = 548.
    int h = 552;
    if (mode == kPersonChoice || mode == kPersonEditorView) h -= 92;
    if (mode == kPersonRolled || mode == kPersonEdited) h -= 44;
    details.bCreateSequential(CRect(0, 0, 312, h), z, this);
    details.DrawBackDecoration(4, nullptr);
    portrait = new CPictureWindow;
    portrait->CreateSurface(CPoint{0, 0}, z, kFormat555, CSize{304, 400}, this, nullptr, nullptr, nullptr, 0, 0);
    // A 5-5-5 colour uses the low 15 bits, so a key with just the top bit set does not collide
    // with an ordinary colour.
    if (CSurface* s = portrait->OwnedSurface()) s->SetColourKey16(0x8000);
    portrait->Attach();
}

// Rebuilds the buttons and redraws every panel for current, so it serves both the first display
// and later changes. An id outside 0 to 1059 leaves everything as it was.
void CPersonWindow::Refresh() {
    if (!bIsShownPerson(current)) return;
    CUpdateScope batch;
    RemoveButtons();
    CreateButtons(m_z + 10);
    if (CSurface* s = portrait ? portrait->OwnedSurface() : nullptr) {
        // Fully transparent first: the window shows only the backdrop and the face.
        s->Clear(nullptr);
        CSurface back;
        if (LoadArchiveImage(&back, kPortraitBackPicture, 0)) {
            if (back.Format() == kFormat8) back.SetColourKey8(0);
            // The portrait window starts 40 pixels right of the header's left edge (72 against
            // 32), so -40 lines the 384 wide backdrop up with the header, and 88 + 312 = 400 puts
            // its foot on the portrait's bottom edge.
            DrawPicturePart(s, back, CRect(0, 0, 384, 312), CPoint{-40, 88});
        }
        // The large portrait (for a registered officer the figure composed
        // from his face parts) blended over the backdrop picture.
        CSurface face;
        if (DrawOfficerCompositeFace(&face, current, nullptr)) {
            KeyFigureGround(&face);
            const CRect to(0, 0, 304, 400);
            s->BlitWithAlpha(&face, &to, nullptr, 255);
        }
        portrait->InvalidateIfShown();
    }
    DrawHeader();
    DrawProfile();
    // Without details the left column moves to the middle of the 800 pixel screen: the header
    // starts at 32 + 176 = 208 and ends at 592, and the portrait at 248 is centred on 400 too.
    const int shift = HasDetails() ? 0 : 176;
    header.MoveTo(32 + shift, 12);
    profile.MoveTo(32 + shift, 404);
    if (portrait) portrait->SetPosXY(72 + shift, 4);
    header.Show(1);
    profile.Show(1);
    if (portrait) portrait->SetVisible(1);
    if (HasDetails()) {
        DrawDetails();
        details.MoveTo(432, mode == kPersonView ? 20 : 40);
        details.Show(1);
    } else {
        details.Show(0);
    }
}

void CPersonWindow::ShowCurrent() {
    CUpdateScope batch;
    SelectCurrent();
    Refresh();
}

CTextButton* CPersonWindow::AddButton(uint32_t command, uint32_t style, const char* label, const CRect& rect,
                                      uint32_t z) {
    return AddTextButton(*this, command, style, label, rect, z);
}

// The order of the calls to next fixes the stacking, and a button that is left out leaves no gap.
// The protagonist's single sheet in view mode has close at 538, cards at 494 and valuables at 450.
void CPersonWindow::CreateButtons(uint32_t z) {
    int y = kFirstButtonY;
    auto next = [&](uint32_t command, uint32_t style, const char* label) {
        CTextButton* b = AddButton(command, style, label, CRect(kButtonX, y, kButtonW, kButtonH), z);
        y -= kButtonStep;
        return b;
    };
    // The rolled and edited modes get the return and accept pair even when choice is 0, because
    // their values must be either kept or dropped.
    if (!choice && (mode == kPersonView || mode == kPersonChoice || mode == kPersonEditorView)) {
        closeButton = next(kCmdClose, 0, GetCloseButtonLabel(closeLabelKind));
    } else {
        closeButton = next(kCmdClose, 0, Big5C("返回"));
        acceptButton = next(kCmdAccept, 1, Big5C("決定"));
    }
    if (count > 1) {
        nextButton = next(kCmdNext, 3, Big5C("往下"));
        previousButton = next(kCmdPrevious, 3, Big5C("往上"));
    }
    if (mode == kPersonEdited) {
        for (int k = 0; k < 5; ++k)
            editButtons[k] =
                AddButton(kCmdFirstAbility + k, 20, GetAbilityName(k), CRect(476, 208 + 24 * k, 40, 22), z + 2);
        // Skills fill slots 5 to 20 of editButtons, after the five abilities, in two columns of
        // eight. Skill 10 lands at x 576, y 342 + 24 * 2 = 390 and sends command 280.
        for (int k = 0; k < 16; ++k)
            editButtons[5 + k] = AddButton(kCmdFirstSkill + k, 20, GetSkillLabel(k),
                                           CRect(k < 8 ? 448 : 576, 342 + 24 * (k % 8), 40, 22), z + 2);
    } else if (mode == kPersonRolled) {
        rerollButton = next(kCmdReroll, 3, Big5C("變更"));
    }
    if (mode == kPersonView) {
        cardsButton = next(kCmdCards, 3, Big5C("卡"));
        if (protagonist) valuablesButton = next(kCmdValuables, 3, Big5C("貴重品"));
        if (GetProtagonistCalling() == 1) hallButton = next(kCmdHall, 3, Big5C("武館"));
    }
}

// Also runs in the first Refresh, before any button exists, and in modes that create only some of
// them, so null pointers are passed to the helper as a matter of course.
void CPersonWindow::RemoveButtons() {
    CTextButton** all[] = {&acceptButton, &closeButton, &nextButton,      &previousButton,
                           &hallButton,   &cardsButton, &valuablesButton, &rerollButton};
    auto drop = [this](CTextButton*& b) { RemoveTextButton(*this, b); };
    for (CTextButton** b : all) drop(*b);
    for (CTextButton*& b : editButtons) drop(b);
}

int CPersonWindow::OnRightClick(UiEventRecord& ev) {
    CloseSheetWithSound(ev);
    RestoreEditedValues();
    return 1;
}

// Handles left clicks whose result lies between kCmdHall and kCmdLastSkill; other events are
// ignored.
void CPersonWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || ev.result < static_cast<int32_t>(kCmdHall) ||
        ev.result > static_cast<int32_t>(kCmdLastSkill))
        return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    const uint32_t inner = m_z + 10;
    switch (command) {
    case kCmdHall:
        PlayInterfaceEffect(120);
        ShowSectWindow(inner);
        break;
    case kCmdValuables: {
        PlayInterfaceEffect(120);
        // Using a valuable can cure the protagonist or change what he wears;
        // the sheet then shows him anew.
        const CProtagonist& me = GetProtagonistTable();
        // The state is read before the list opens and compared afterwards, so the full rebuild
        // happens only when illness, weapon or armour has changed.
        const int wasIll = GetAnyPersonById(GetProtagonistId()).bIsIll();
        const int weapon = me.GetEquippedWeapon(), armour = me.GetEquippedArmour();
        ShowItemListScreen(inner, 2);
        if (GetAnyPersonById(GetProtagonistId()).bIsIll() != wasIll || me.GetEquippedWeapon() != weapon ||
            me.GetEquippedArmour() != armour)
            Refresh();
        break;
    }
    case kCmdCards:
        PlayInterfaceEffect(120);
        ShowPersonCards(current, inner);
        // When the protagonist's own list leaves the navigator with a marked cell, this sheet asks
        // to close as well.
        if (protagonist && g_Navigator.bHasMarkedCell()) RequestModalClose(ev);
        break;
    case kCmdReroll:
        PlayInterfaceEffect(20);
        RerollAbilities();
        RedrawAbilities();
        break;
    case kCmdNext:
    case kCmdPrevious:
        PlayInterfaceEffect(120);
        // Has to come before ShowCurrent, which replaces both current and the snapshot.
        RestoreEditedValues();
        // Wraps at both ends: with three persons, next from index 2 goes to 0 and previous from 0
        // goes to 2. The caller's own index is changed, so it names the shown person after the
        // window ends.
        if (command == kCmdNext) *index = *index + 1 >= count ? 0 : *index + 1;
        else *index = *index == 0 ? count - 1 : *index - 1;
        ShowCurrent();
        break;
    case kCmdAccept:
        PlayInterfaceEffect(118);
        // Without a callback any person is accepted. A refusal sets no result, so the window stays
        // open. The snapshot is not restored here, which is how rolled and edited values survive.
        if (!accept || accept(current)) g_ModalResult = static_cast<int32_t>(kCmdAccept);
        break;
    case kCmdClose:
        CloseSheetWithSound(ev);
        RestoreEditedValues();
        break;
    case kCmdNothing: break;
    default:
        // The commands below kCmdFirstSkill that get this far are abilities: 267 gives k = 2. The
        // rest are skills: 272 also gives k = 2.
        if (command < kCmdFirstSkill) {
            const int k = static_cast<int>(command - kCmdFirstAbility);
            PlayInterfaceEffect(120);
            if (!bIsAnyPersonId(current)) break;
            CPerson& p = GetAnyPersonById(current);
            const int32_t v =
                AskNumber(0, 100, static_cast<uint32_t>(p.GetBaseAbility(k)), "", GetAbilityName(k), nullptr, 1);
            // The dialog's cancel answers below the minimum: only 0..100 is a value.
            if (v >= 0 && v <= 100) p.SetBaseAbility(k, v);
            RedrawAbilities();
        } else {
            const int k = static_cast<int>(command - kCmdFirstSkill);
            PlayInterfaceEffect(120);
            if (!bIsAnyPersonId(current)) break;
            CPerson& p = GetAnyPersonById(current);
            const int level = p.GetRawSkillLevel(k);
            // Each click raises the level by one, and 5 or more goes back to 0, so one button
            // reaches every level from 0 to 5.
            p.SetSkillLevel(k, level >= 5 ? 0 : level + 1);
            RedrawSkills();
        }
        break;
    }
}

void CPersonWindow::Hide() {
    if (!m_built) return;
    // Cleared before the teardown, so a second call, such as the destructor's, returns at once.
    m_built = false;
    CUpdateScope batch;
    if (hideControls) g_Navigator.PushControlsHidden(0);
    RemoveButtons();
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    header.Destroy();
    profile.Destroy();
    details.Destroy();
    DeleteOwnedWindow(portrait);
    DeleteOwnedWindow(backdrop);
}

int RunPersonWindow(uint32_t* ids, uint32_t* index, uint32_t count, uint32_t z, int choice, PersonAcceptFn accept,
                    uint32_t mode, int hideControls, uint32_t closeLabelKind) {
    // Checked before construction, because the constructor already dereferences both pointers.
    if (!ids || !index || count == 0 || *index >= count) return 0;
    CPersonWindow window(ids, index, count, choice, accept, mode, hideControls, closeLabelKind);
    window.Create(z);
    const int32_t result = RunModal();
    window.Hide();
    // Any modal result other than -1 counts as accepted.
    return result != -1 ? 1 : 0;
}

int ShowPersonWindow(int person, uint32_t z) { return BrowsePersonWindow(person, z, 0, nullptr, kPersonView, 1, 1); }

// Wraps a single person as a list of one, so no paging buttons appear. The window keeps pointers
// to these two locals, which is sound because RunPersonWindow returns only after the window is
// gone.
int BrowsePersonWindow(int person, uint32_t z, int choice, PersonAcceptFn accept, uint32_t mode, int hideControls,
                       uint32_t closeLabelKind) {
    uint32_t id = static_cast<uint32_t>(person);
    uint32_t index = 0;
    return RunPersonWindow(&id, &index, 1, z, choice, accept, mode, hideControls, closeLabelKind);
}

void ShowPersonCards(int person, uint32_t z) {
    if (!bIsAnyPersonId(person)) return;
    if (GetAnyPersonById(person).IsProtagonist()) {
        ShowOwnItemListScreen(z, 2);
        return;
    }
    // Sized for the whole catalogue, so there is room for one entry per catalogue item. A count of
    // zero or less brings up a message instead of an empty gallery.
    std::vector<uint32_t> entries(CATALOGUE_COUNT);
    const int n = QueryCatalogueEntries(person, entries, 0x7a000000u, nullptr);
    if (n <= 0) {
        TalkText(g_MessageText.GetText(21060), nullptr);
        return;
    }
    ShowCatalogueGallery(entries.data(), n, 0, z, 2);
}
