/*
 * Lets the player type names and a biography text into buffers owned by the caller, over the modal
 * loop. The ask functions build a dialog on those buffers and run RunModal, and the decide button
 * ends that loop by writing 0 to g_ModalResult. A field pairs a label showing the stored text with
 * a canvas on which the one shared caret field, g_CaretEdit, edits the buffer in place, so at most
 * one field is being edited at a time. One-name questions only refuse an empty name, while the
 * person's name is also checked byte by byte and asked again until it passes.
 */
#include "ui/name_entry.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "ui/caret_edit.h"
#include "ui/decorations.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint16_t kText = 0x1084, kPressedText = 0x4EDF, kLabelText = 0x0D40;
// Text is laid out at 8 pixels a byte, so a full prompt line takes 44 * 8 = 352 pixels. Printed
// from x = 24 it ends at 376, inside the prompt plate, which spans 16 to 384.
constexpr int kPromptLineBytes = 44;

// Takes the pointer by reference and nulls it, so a second call on the same surface does nothing.
void NameEntryFreeSurface(CSurface*& s) {
    if (!s) return;
    s->Free();
    delete s;
    s = nullptr;
}

// Unlinks the window from its owner before deleting it, so that the container is not left with a
// pointer to a deleted child. The cast decides at run time: a window that is no CControl skips the
// unlinking and is only reset and deleted. The caller's pointer ends up null.
template <typename T>
void DeleteChild(T*& w, CContainer* owner) {
    if (!w) return;
    if (auto* c = dynamic_cast<CControl*>(w)) owner->RemoveChild(c);
    w->Reset();
    delete static_cast<CListElement*>(w);
    w = nullptr;
}

int Len(const char* s) { return static_cast<int>(StrLen(s)); }

// Where a line of at most `limit` bytes of the text ends, not splitting a
// two-byte character.
size_t LineEnd(const char* text, size_t from, size_t limit) {
    size_t pos = from;
    while (text[pos] && text[pos] != '\n') {
        // A lead byte directly before the terminating zero counts as one byte, so the scan cannot
        // step over the end of the text. With limit 44 and 43 single bytes read, a two-byte
        // character would make 45, so the line ends at 43 and the character starts the next one.
        const size_t w = IsBig5Lead(static_cast<uint8_t>(text[pos])) && text[pos + 1] ? 2 : 1;
        if (pos + w - from > limit) break;
        pos += w;
    }
    return pos;
}

void Print(CSurface* s, int x, int y, const char* text, uint16_t colour) {
    if (!s || !text) return;
    CTextPrinter printer(s);
    printer.wrap = 0;
    printer.SetColour(colour);
    printer.PrintAtXY(x, y, text);
}

// Points the caret field at a canvas and opens it on the buffer.
void StartEditing(CCanvasWindow* canvas, char* buffer, uint32_t size, uint32_t perLine, const CRect& area) {
    // The canvas must already have its surface and its place: the caret field draws on the surface
    // in canvas coordinates, but is opened at a screen position, which is the canvas's absolute
    // place plus the area's offset. The length limit is size - 1, which leaves one byte of the
    // buffer for the terminating zero.
    CSurface* s = canvas->OwnedSurface();
    s->Clear(nullptr);
    canvas->InvalidateIfShown();
    OpenImeForEdit(&g_CaretEdit);
    g_CaretEdit.SetOwner(s, area);
    const CPoint at = canvas->GetAbsolutePos();
    g_CaretEdit.Open(CPoint{at.x + area.x, at.y + area.y}, buffer, static_cast<int32_t>(size) - 1, buffer, perLine);
}

void StopEditing() {
    HideEditCaret(&g_CaretEdit);
    DestroyEditCaret(&g_CaretEdit);
}

}  // namespace

// -------------------------------------------------------------- field label

CNameFieldLabel* CNameFieldLabel::Create(uint32_t id, uint32_t z, const CRect& rect, const char* caption,
                                         CNode* parent) {
    auto* label = new CNameFieldLabel;
    label->CControlCreate(id, z, rect, parent);
    if (caption) StrCopyN(label->text, caption, sizeof label->text - 1);
    label->centred = 0;
    label->enabled = 1;
    label->labelSurface = new CSurface;
    label->labelSurface->bCreate(kFormat555, CSize{rect.w, rect.h}, nullptr, nullptr, 1, nullptr, 1);
    label->labelSurface->SetColourKey16(0x8000);
    label->SetSurface(label->labelSurface, nullptr);
    label->UpdateFace(0);
    return label;
}

void CNameFieldLabel::UpdateFace(int pressed) {
    if (!labelSurface) return;
    CUpdateScope batch;
    labelSurface->Clear(nullptr);
    labelSurface->FillAlpha(nullptr, 0);
    const int x = centred ? (w - Len(text) * 8) / 2 : 0;
    Print(labelSurface, x, (h - 16) / 2, text, pressed ? kPressedText : kText);
    InvalidateIfShown();
}

// A null caption counts as an empty one. The redraw is in the unpressed colour, whatever the label
// showed before.
void CNameFieldLabel::SetText(const char* caption) {
    StrCopyN(text, caption ? caption : "", sizeof text - 1);
    UpdateFace(0);
}

// ------------------------------------------------------------------ dialog

CNameEntryDialog::CNameEntryDialog() = default;

CNameEntryDialog::~CNameEntryDialog() { Close(); }

// The four arrays are read for kNameFields entries each. Buffers, labels and suffixes are kept as
// pointers, not copied, so they must outlive the dialog. Plates, boxes and fixed texts are painted
// once into the dialog's surface; only the labels, canvases and the button are windows of their
// own.
void CNameEntryDialog::Build(uint32_t z, char* const* buffers, const uint32_t* sizes, const char* const* labels,
                             const char* const* suffixes, const char* prompt) {
    CUpdateScope batch;
    dialogSurface = new CSurface;
    dialogSurface->bCreate(kFormat555, CSize{480, 160}, nullptr, nullptr, 0, nullptr, 0);
    dialogSurface->SetColourKey16(0x8000);
    dialogSurface->Clear(nullptr);
    DrawDecoration(dialogSurface, 2, nullptr, 0);
    CContainer::Create(kNameDialogCommand, z, CRect(160, 220, 480, 160), nullptr, 1);
    SetSurface(dialogSurface, nullptr);
    for (int i = 0; i < kNameFields; ++i) {
        Field& f = fields[i];
        f = Field{};
        f.buffer = buffers[i];
        f.label = labels[i];
        f.size = f.buffer ? sizes[i] : 0;
        f.suffix = suffixes[i];
        // Fields fill columns of two: fields 0 and 1 stand at (16, 16) and (16, 48), fields 2 and
        // 3 at (172, 16) and (172, 48).
        const int c = 156 * (i / 2) + 16, r = 32 * (i % 2) + 16;
        int start = c;
        if (f.label) {
            // Up to 4 bytes of label fit the smallest plate, 48 wide, and each further byte adds
            // 8. A 6-byte label in the first column gives 64, so the input box starts at 16 + 64 -
            // 4 = 76, overlapping the plate by 4.
            const CRect plate(c, r + 2, std::max(Len(f.label) - 4, 0) * 8 + 48, 24);
            DrawDecoration(dialogSurface, 15, &plate, 0);
            Print(dialogSurface, c + 8, r + 4, f.label, kLabelText);
            start = plate.x + plate.w - 4;
        }
        // A null buffer was given size 0 above, so such a field gets at most its painted label.
        // Its window pointers stay null, which is why later code tests them before use.
        if (f.size == 0) continue;
        const int size = static_cast<int>(f.size);
        f.rect = CRect(start + 16, r + 4, size * 8, 16);
        if (f.suffix) {
            // The box grows in steps of 16 pixels, rounding odd sizes up: size 7 gives (4 + 1) / 2
            // = 2 steps, so 2 * 16 + 36 = 68. The suffix box follows directly at its right edge,
            // at its smallest width of 47 for up to 4 bytes.
            const CRect box(start, r, (std::max(size - 3, 0) + 1) / 2 * 16 + 36, 24);
            DrawNameBox(1, dialogSurface, &box, 0);
            const CRect tail(box.x + box.w, r, (std::max(Len(f.suffix) - 4, 0) + 1) / 2 * 16 + 47, 24);
            DrawNameBox(2, dialogSurface, &tail, 0);
            Print(dialogSurface, tail.x + 2, r + 4, f.suffix, kText);
        } else {
            const CRect box(start, r, ((std::max(size - 5, 0) + 1) / 2 + 4) * 16, 24);
            DrawNameBox(0, dialogSurface, &box, 0);
        }
        // The label and the canvas cover the same rectangle, with the canvas one z step higher.
        // The label's command id carries the field's index, which OnEvent subtracts out again when
        // the label is clicked.
        f.labelWindow =
            CNameFieldLabel::Create(kNameFieldCommand + static_cast<uint32_t>(i), z + 1, f.rect, f.buffer, this);
        AddChild(f.labelWindow);
        f.canvas = new CCanvasWindow;
        f.canvas->CreateCanvas(CPoint{f.rect.x, f.rect.y}, z + 2, CSize{f.rect.w, f.rect.h}, this);
    }
    if (prompt) {
        const CRect plate(16, 82, 368, 66);
        DrawDecoration(dialogSurface, 5, &plate, 0);
        size_t pos = 0;
        for (int line = 0; line < 3 && prompt[pos]; ++line) {
            const size_t end = LineEnd(prompt, pos, kPromptLineBytes);
            if (end == pos && prompt[pos] != '\n') break;
            Print(dialogSurface, 24, 84 + 20 * line, std::string(prompt + pos, end - pos).c_str(), kText);
            pos = end;
            // Steps over the line break that ended this line. Without it the next line would begin
            // at the break and come out empty, also when the text before the break filled the line
            // exactly.
            if (prompt[pos] == '\n') ++pos;
        }
    }
    decideButton =
        CTextButton::CTextButtonCreate(kNameDecideCommand, z + 1, CRect(392, 104, 72, 40), 1, Big5C("決定"), this);
    AddChild(decideButton);
    Attach();
    for (Field& f : fields) {
        if (f.labelWindow) {
            f.labelWindow->Attach();
            f.labelWindow->SetVisible(1);
        }
        if (f.canvas) f.canvas->Attach();
    }
    decideButton->Attach();
    decideButton->SetVisible(1);
    CContainer::Show();
    // No field is being edited at first; a click on a label or key 9 picks one. Setting built last
    // is what lets Close do its work.
    currentField = kNoField;
    built = true;
}

// Moves the editing from one field to another. The old field's canvas is wiped and its label takes
// the text from the buffer; the new field's label is blanked while the canvas shows the text.
// Choosing the current field again changes nothing, so its editing goes on undisturbed.
void CNameEntryDialog::SelectField(uint32_t index) {
    if (index == currentField) return;
    CUpdateScope batch;
    if (currentField < kNameFields) {
        Field& old = fields[currentField];
        StopEditing();
        if (old.canvas) {
            old.canvas->OwnedSurface()->Clear(nullptr);
            old.canvas->InvalidateIfShown();
        }
        if (old.labelWindow) old.labelWindow->SetText(old.buffer);
    }
    currentField = index;
    // An index with no canvas has still ended the previous editing and become the current one, so
    // nothing is edited until another field is chosen.
    if (index >= kNameFields || !fields[index].canvas) return;
    Field& f = fields[index];
    StartEditing(f.canvas, f.buffer, f.size, 0, CRect(0, 0, f.rect.w, f.rect.h));
    f.labelWindow->SetText("");
}

int CNameEntryDialog::OnRightClick(UiEventRecord& ev) {
    // The dialog cannot be cancelled: the click is swallowed.
    const int took = CContainer::OnRightClick(ev);
    ev.result = kNoResult;
    return took;
}

// Claims only key 9, the one OnEvent uses to change fields, and only while the dialog is enabled
// and in the current layer.
int CNameEntryDialog::OnKey(UiEventRecord& ev) {
    if (!bIsInCurrentLayer() || !bIsEnabled()) return 0;
    return ev.result == 9 ? 1 : 0;
}

void CNameEntryDialog::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventKey && ev.result == 9) {
        PlayInterfaceEffect(120);
        // Looks for the next field that can be edited, wrapping round. With four fields of which 0
        // and 1 are editable and 1 is current, it passes 2 and 3 and selects 0. With a single
        // editable field the last try comes back to it and SelectField returns at once.
        uint32_t next = currentField < kNameFields ? currentField + 1 : 0;
        for (int tries = 0; tries < kNameFields; ++tries, ++next) {
            next %= kNameFields;
            if (fields[next].canvas) {
                SelectField(next);
                break;
            }
        }
        // Holds on until the key is let go, so that one long press does not run on through several
        // fields.
        WaitTenths(25);
        WaitInputReleased();
        return;
    }
    if (ev.code != kEventLeftClick) return;
    if (ev.result >= static_cast<int32_t>(kNameFieldCommand) &&
        ev.result < static_cast<int32_t>(kNameFieldCommand + kNameFields)) {
        PlayInterfaceEffect(120);
        SelectField(static_cast<uint32_t>(ev.result) - kNameFieldCommand);
        return;
    }
    if (ev.result == static_cast<int32_t>(kNameDecideCommand)) {
        PlayInterfaceEffect(118);
        // A labelled field left empty keeps the dialog open: the message names the first such
        // field, and g_ModalResult stays -1, so RunModal goes on. The kind of characters is not
        // checked here.
        for (const Field& f : fields) {
            if (f.size >= 1 && f.label && f.buffer && f.buffer[0] == 0) {
                TalkText(g_FormatRing.Format(Big5C("請輸入%s"), f.label), nullptr);
                return;
            }
        }
        g_ModalResult = 0;
    }
}

// Does nothing unless Build has finished, and clears the flag first, so the explicit call and the
// destructor's can both run.
void CNameEntryDialog::Close() {
    if (!built) return;
    built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    // The container's own pointer to the surface is dropped before the surface is freed, so it
    // does not outlive it.
    if (surface == dialogSurface) surface = nullptr;
    NameEntryFreeSurface(dialogSurface);
    if (decideButton) {
        RemoveChild(decideButton);
        decideButton->Detach();
        delete decideButton;
        decideButton = nullptr;
    }
    for (Field& f : fields) {
        DeleteChild(f.canvas, this);
        DeleteChild(f.labelWindow, this);
    }
    StopEditing();
    currentField = kNoField;
}

namespace {

// Returns 0 in every case; the answer is whatever the buffer holds afterwards.
int AskOneName(char* buffer, uint32_t size, const char* label, const char* suffix, const char* prompt) {
    char* buffers[kNameFields] = {buffer, nullptr, nullptr, nullptr};
    const uint32_t sizes[kNameFields] = {size, 0, 0, 0};
    const char* labels[kNameFields] = {Big5C(label), nullptr, nullptr, nullptr};
    const std::string suffixText = suffix ? Big5(suffix) : std::string();
    const char* suffixes[kNameFields] = {suffix ? suffixText.c_str() : nullptr, nullptr, nullptr, nullptr};
    // The dialog keeps the label's pointer, so the text is copied into a string declared before
    // the dialog and therefore destroyed after it. It then does not depend on how long the result
    // of Big5C lasts through the later calls.
    const std::string labelText = labels[0];
    labels[0] = labelText.c_str();
    CNameEntryDialog dialog;
    dialog.Build(2048, buffers, sizes, labels, suffixes, Big5C(prompt));
    RunModal();
    dialog.Close();
    return 0;
}

// 0 for a name of two-byte characters, 1 for an empty one, 2 when a
// character is not a two-byte one. A lead byte at the very end has no
// second byte and counts as error 2; the check never reads past the name.
int NameError(const char* name) {
    if (!name || !name[0]) return 1;
    // Advances by whole characters, so a single-byte letter anywhere in the name gives 2, even
    // after valid two-byte ones.
    for (size_t i = 0; name[i]; i += 2)
        if (!IsBig5Lead(static_cast<uint8_t>(name[i])) || !name[i + 1]) return 2;
    return 0;
}

}  // namespace

// This and the next four questions differ only in label, suffix and prompt. The second parameter
// is not used.
int AskMerchantHouseName(char* buffer, char*, uint32_t size) {
    return AskOneName(buffer, size, "商號名", "號", "請取３個字以內的商號名。");
}
int AskWaterBandName(char* buffer, char*, uint32_t size) {
    return AskOneName(buffer, size, "水軍名", "水軍", "請取３個字以內的水軍名。");
}
int AskMountainBandName(char* buffer, char*, uint32_t size) {
    return AskOneName(buffer, size, "山賊名", "眾", "請取３個字以內的山賊名。");
}
int AskSectName(char* buffer, char*, uint32_t size) {
    return AskOneName(buffer, size, "門派名", "門", "請取４個字以內的門派名。");
}
// Has no suffix, so Build draws the plain closed box instead of the pair of joined ones.
int AskTitleName(char* buffer, char*, uint32_t size) {
    return AskOneName(buffer, size, "名稱", nullptr, "請取７個字以內的名稱。");
}

// Fills both buffers in place and returns only with names that pass NameError and, when confirm is
// set, a yes from the player. The unnamed parameters are not used.
int AskPersonName(char* family, char* given, char*, char*, uint32_t familySize, uint32_t givenSize, uint32_t, uint32_t,
                  int confirm) {
    const std::string familyLabel = Big5("姓"), givenLabel = Big5("名");
    const std::string prompt = Big5("請取各為４個字以內的姓和名。");
    // Each round builds a new dialog on the same buffers, so what was typed before is there to be
    // corrected.
    for (;;) {
        char* buffers[kNameFields] = {family, given, nullptr, nullptr};
        const uint32_t sizes[kNameFields] = {familySize, givenSize, 0, 0};
        const char* labels[kNameFields] = {familyLabel.c_str(), givenLabel.c_str(), nullptr, nullptr};
        const char* suffixes[kNameFields] = {};
        CNameEntryDialog dialog;
        dialog.Build(1792, buffers, sizes, labels, suffixes, prompt.c_str());
        RunModal();
        bool failed = false;
        // Both names are checked before going round again, so two bad ones give two messages. They
        // appear while the dialog is still open, since it is closed only after this loop.
        for (int i = 0; i < 2; ++i) {
            const int error = NameError(buffers[i]);
            if (!error) continue;
            failed = true;
            PlayInterfaceEffect(122);
            g_MessageText.SetStringArg(labels[i], 0);
            TalkText(g_MessageText.GetText(error == 1 ? 21015 : 21016), nullptr);
        }
        dialog.Close();
        if (failed) continue;
        if (!confirm) return 0;
        PlayInterfaceEffect(118);
        if (TalkAskYesNoText(g_MessageText.GetText(21001), nullptr)) return 0;
    }
}

// ---------------------------------------------------------- biography panel

CNameEditPanel::~CNameEditPanel() { Close(); }

// Unlike the dialog, the panel has a single field and starts editing at once. It keeps the text
// pointer, so the buffer must outlive the panel, and it leaves running the modal loop to its
// caller.
void CNameEditPanel::Create(char* text, uint32_t size, uint32_t z) {
    CUpdateScope batch;
    buffer = text;
    CContainer::Create(kNameDialogCommand, z, CRect(160, 160, 480, 188), nullptr, 1);
    panelSurface = new CSurface;
    panelSurface->bCreate(kFormat555, CSize{480, 188}, nullptr, nullptr, 0, nullptr, 0);
    panelSurface->SetColourKey16(0x8000);
    panelSurface->Clear(nullptr);
    DrawDecoration(panelSurface, 2, nullptr, 0);
    DrawArchiveImageInRect(panelSurface, 0x1004F, CRect(8, 16, 384, 124), 0);
    const CRect plate(16, 150, 368, 24);
    DrawDecoration(panelSurface, 15, &plate, 0);
    Print(panelSurface, 24, 152, g_FormatRing.Format(Big5C("請輸入%u個字以內的列傳。"), 126u), kText);
    SetSurface(panelSurface, nullptr);
    decideButton =
        CTextButton::CTextButtonCreate(kNameDecideCommand, z + 1, CRect(392, 132, 72, 40), 1, Big5C("決定"), this);
    AddChild(decideButton);
    const CRect area(24, 20, 352, 116);
    labelWindow = CNameFieldLabel::Create(kNameFieldCommand, z + 1, area, "", this);
    AddChild(labelWindow);
    canvas = new CCanvasWindow;
    canvas->CreateCanvas(CPoint{area.x, area.y}, z + 2, CSize{area.w, area.h}, this);
    Attach();
    decideButton->Attach();
    decideButton->SetVisible(1);
    labelWindow->Attach();
    labelWindow->SetVisible(1);
    canvas->Attach();
    built = true;
    // Lines break at 44 bytes, which at 8 pixels a byte is exactly the area's width of 352. The
    // call needs the canvas created above, whose surface and position it reads.
    StartEditing(canvas, buffer, size, 44, CRect(0, 0, area.w, area.h));
    CContainer::Show();
}

// The base class still handles the click, but its result is replaced, so a right click cannot
// arrive as the decide command.
int CNameEditPanel::OnRightClick(UiEventRecord& ev) {
    const int took = CContainer::OnRightClick(ev);
    ev.result = kNoResult;
    return took;
}

// An empty text is accepted: the button ends the loop without looking at the buffer.
void CNameEditPanel::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(kNameDecideCommand)) {
        PlayInterfaceEffect(118);
        g_ModalResult = 0;
    }
}

// Follows the same order as the dialog's Close: hide and detach, drop the surface pointer before
// freeing the surface, then delete the children. A second call returns at once.
void CNameEditPanel::Close() {
    if (!built) return;
    built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    if (surface == panelSurface) surface = nullptr;
    NameEntryFreeSurface(panelSurface);
    if (decideButton) {
        RemoveChild(decideButton);
        decideButton->Detach();
        delete decideButton;
        decideButton = nullptr;
    }
    DeleteChild(labelWindow, this);
    DeleteChild(canvas, this);
    StopEditing();
}
