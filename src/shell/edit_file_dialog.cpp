/*
 * Lets the player pick or name an officer file in one folder and hands back its full path.
 * RunEditFileDialog builds the dialog, runs the modal loop and reads the outcome; while it runs,
 * OnEvent turns row, page, name and button clicks into changes of `name` and `page`, and Decide
 * turns `name` into `path`. File names stay UTF-8 in `files` and `path` but are Big5 in `name` and
 * on screen, so each crossing converts. Build must come before the other steps, and Close tears
 * down what Build made.
 */
#include "shell/edit_file_dialog.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "platform/platform.h"
#include "shell/officer_file.h"
#include "ui/caret_edit.h"
#include "ui/decorations.h"
#include "ui/format_ring.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr uint16_t kEditFileDialogText = 0x1084, kLabelText = 0x0D40;
constexpr int kWidth = 480, kHeight = 420;
// Allows 8 pixels for each byte of the name, 8 * 40 = 320 across, so a two-byte Big5 character
// takes 16.
constexpr CRect kNameRect(96, 340, 8 * kEditFileNameMax, 16);

void Print(CSurface* s, int x, int y, const char* text, uint16_t colour) {
    CTextPrinter printer(s);
    printer.wrap = 0;
    printer.SetColour(colour);
    printer.PrintAtXY(x, y, text);
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because UTF-8 bytes above 0x7F are negative where char
    // is signed, and tolower is undefined for such values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The length test comes first because a shorter name would make size() - 4 wrap around and substr
// throw.
bool EndsWithQzn(const std::string& s) { return s.size() >= 4 && Lower(s.substr(s.size() - 4)) == ".qzn"; }

// Takes the child out of its owner's list before deleting it, so the container never holds a dead
// pointer, and nulls the holder so that a second call does nothing.
template <typename T>
void DeleteChild(T*& w, CContainer* owner) {
    if (!w) return;
    owner->RemoveChild(w);
    w->Reset();
    delete static_cast<CListElement*>(w);
    w = nullptr;
}

}  // namespace

std::vector<std::string> ListOfficerFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    for (const plat::DirEntry& e : plat::ListDirectory(folder, "*.qzn"))
        if (!e.isDirectory) names.push_back(e.name);
    // Names that differ only in case compare equal here, and the stable sort leaves them in the
    // order the directory listing gave.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return names;
}

CEditFileDialog::~CEditFileDialog() { Close(); }

// Creates the ground surface, then the children that sit above it: rows, name label and buttons at
// z + 1, the typing canvas at z + 2. The surface has to exist before SetSurface and the drawing
// calls use it.
void CEditFileDialog::Build(int saving, const char* caption, const std::string& proposed, const std::string& dir,
                            uint32_t z) {
    CUpdateScope batch;
    save = saving;
    folder = dir;
    title = caption ? caption : "";
    files = ListOfficerFiles(folder);
    // Opening starts with an empty name, so Decide refuses until a row has been clicked.
    StrCopyN(name, save ? proposed.c_str() : "", kEditFileNameMax);
    dialogSurface = new CSurface;
    dialogSurface->bCreate(kFormat555, CSize{kWidth, kHeight}, nullptr, nullptr, 0, nullptr, 0);
    dialogSurface->SetColourKey16(0x8000);
    dialogSurface->Clear(nullptr);
    DrawDecoration(dialogSurface, 2, nullptr, 0);
    CContainer::Create(kEditFileCancelCommand + 0x100, z, CRect(kEditFileX, kEditFileY, kWidth, kHeight), nullptr, 1);
    SetSurface(dialogSurface, nullptr);
    for (int i = 0; i < kEditFileRows; ++i) {
        rows[i] =
            CNameFieldLabel::Create(kEditFileRowCommand + static_cast<uint32_t>(i), z + 1,
                                    CRect(kEditFileRowX, kEditFileRowY + kEditFileRowPitch * i, 432, 20), "", this);
        AddChild(rows[i]);
    }
    const CRect plate(16, 336, 72, 24);
    DrawDecoration(dialogSurface, 15, &plate, 0);
    Print(dialogSurface, 24, 340, Big5C("檔名"), kLabelText);
    const CRect box(kNameRect.x - 8, kNameRect.y - 4, kNameRect.w + 16, 24);
    DrawNameBox(0, dialogSurface, &box, 0);
    nameLabel = CNameFieldLabel::Create(kEditFileNameCommand, z + 1, kNameRect, name, this);
    AddChild(nameLabel);
    nameCanvas = new CCanvasWindow;
    nameCanvas->CreateCanvas(CPoint{kNameRect.x, kNameRect.y}, z + 2, CSize{kNameRect.w, kNameRect.h}, this);
    const struct {
        uint32_t id;
        CRect rect;
        const char* label;
    } kButtons[4] = {{kEditFilePrevCommand, CRect(24, 296, 72, 32), "前頁"},
                     {kEditFileNextCommand, CRect(104, 296, 72, 32), "次頁"},
                     {kEditFileDecideCommand, CRect(296, 372, 80, 36), "決定"},
                     {kEditFileCancelCommand, CRect(384, 372, 80, 36), "取消"}};
    for (int i = 0; i < 4; ++i) {
        buttons[i] =
            CTextButton::CTextButtonCreate(kButtons[i].id, z + 1, kButtons[i].rect, 1, Big5C(kButtons[i].label), this);
        AddChild(buttons[i]);
    }
    Attach();
    for (CNameFieldLabel* r : rows) {
        r->Attach();
        r->SetVisible(1);
    }
    nameLabel->Attach();
    nameLabel->SetVisible(1);
    nameCanvas->Attach();
    for (CTextButton* b : buttons) {
        b->Attach();
        b->SetVisible(1);
    }
    CContainer::Show();
    // From here on Close has something to tear down; ShowPage follows last because it writes into
    // the rows created above.
    built = true;
    ShowPage(0);
}

void CEditFileDialog::ShowPage(int p) {
    // Rounds up to whole pages and keeps at least one for an empty list: 21 files give (21 + 9) /
    // 10 = 3 pages, none give 1.
    const int pages = std::max<int>(1, (static_cast<int>(files.size()) + kEditFileRows - 1) / kEditFileRows);
    // Wraps at both ends. With 3 pages, going back from page 0 gives (-1 % 3 + 3) % 3 = 2, and
    // going on from page 2 gives 0; adding `pages` is needed because % keeps the minus sign.
    page = (p % pages + pages) % pages;
    CUpdateScope batch;
    // The title line and the page counter are repainted on the dialog's ground.
    DrawDecoration(dialogSurface, 2, nullptr, 0);
    const CRect plate(16, 336, 72, 24);
    DrawDecoration(dialogSurface, 15, &plate, 0);
    Print(dialogSurface, 24, 340, Big5C("檔名"), kLabelText);
    const CRect box(kNameRect.x - 8, kNameRect.y - 4, kNameRect.w + 16, 24);
    DrawNameBox(0, dialogSurface, &box, 0);
    Print(dialogSurface, 24, 18, title.c_str(), kLabelText);
    Print(dialogSurface, 200, 18, Big5C("KESTRAL新武將檔案(*.QZN)"), kEditFileDialogText);
    Print(dialogSurface, 192, 304, g_FormatRing.Format("%d/%d", page + 1, pages), kEditFileDialogText);
    if (files.empty())
        Print(dialogSurface, kEditFileRowX, kEditFileRowY, Big5C("沒有新武將檔案。"), kEditFileDialogText);
    for (int i = 0; i < kEditFileRows; ++i) {
        // On the last of 3 pages with 21 files, row 0 maps to index 20 and rows 1 to 9 fall past
        // the end, so they are blanked and disabled.
        const size_t at = static_cast<size_t>(page) * kEditFileRows + static_cast<size_t>(i);
        rows[i]->SetText(at < files.size() ? plat::Utf8ToBig5(files[at]).c_str() : "");
        rows[i]->SetEnabled(at < files.size());
    }
    InvalidateIfShown();
}

void CEditFileDialog::StartTyping() {
    // Only the save dialog takes typed names, and a second click on the field must not open the
    // caret again.
    if (!save || typing) return;
    typing = true;
    CSurface* s = nameCanvas->OwnedSurface();
    s->Clear(nullptr);
    nameCanvas->InvalidateIfShown();
    OpenImeForEdit(&g_CaretEdit);
    g_CaretEdit.SetOwner(s, CRect(0, 0, kNameRect.w, kNameRect.h));
    const CPoint at = nameCanvas->GetAbsolutePos();
    // `name` is both the buffer being edited and the starting text, so Decide can read it
    // directly.
    g_CaretEdit.Open(at, name, kEditFileNameMax, name, 0);
    // The label lies under the canvas at the same place, so its text is blanked while the caret
    // field shows the name.
    nameLabel->SetText("");
}

int CEditFileDialog::Decide() {
    std::string typed(name);
    // A separator would let the name point outside the folder, so such a name is refused like an
    // empty one.
    if (typed.empty() || typed.find_first_of("/\\") != std::string::npos) return 0;
    std::string disc = plat::Big5ToUtf8(typed);
    if (!save) {
        // An open succeeds only for a name in the list Build read; the comparison is exact, case
        // included.
        auto it = std::find(files.begin(), files.end(), disc);
        if (it == files.end()) return 0;
        path = folder + "/" + disc;
        return 1;
    }
    // The suffix is added before the search below, so typing "abc" finds an existing "ABC.QZN" and
    // takes over its spelling.
    if (!EndsWithQzn(disc)) disc += ".qzn";
    if (folder.empty()) return 0;
    // The listing matches names without regard to case: an existing file of
    // another case is the one replaced.
    for (const std::string& f : files)
        if (Lower(f) == Lower(disc)) disc = f;
    path = folder + "/" + disc;
    if (plat::PathExists(path)) {
        // Answering no returns 0, which leaves the dialog open with the name still in place.
        const std::string question = plat::Utf8ToBig5(disc) + Big5("已經存在。\n要覆蓋嗎？");
        if (!g_MessageWindow.AskYesNoText(question.c_str(), nullptr)) return 0;
    }
    return 1;
}

int CEditFileDialog::OnRightClick(UiEventRecord& ev) {
    const int took = CContainer::OnRightClick(ev);
    if (took) {
        PlayInterfaceEffect(119);
        g_ModalClose = 1;
    }
    // The result is cleared whether or not the click was taken, so no command id travels on with
    // the event.
    ev.result = kNoResult;
    return took;
}

void CEditFileDialog::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const int32_t cmd = ev.result;
    // Row commands run from 0x3000 to 0x3009; the offset within that range plus the page's first
    // index gives the file.
    if (cmd >= static_cast<int32_t>(kEditFileRowCommand) &&
        cmd < static_cast<int32_t>(kEditFileRowCommand + kEditFileRows)) {
        const size_t at = static_cast<size_t>(page) * kEditFileRows +
                          static_cast<size_t>(cmd - static_cast<int32_t>(kEditFileRowCommand));
        if (at >= files.size()) return;
        PlayInterfaceEffect(120);
        const bool wasTyping = typing;
        // The caret field is editing `name` itself, so it is closed before the clicked file's name
        // is copied in and reopened afterwards with the new text.
        if (typing) {
            HideEditCaret(&g_CaretEdit);
            DestroyEditCaret(&g_CaretEdit);
            typing = false;
            nameCanvas->OwnedSurface()->Clear(nullptr);
            nameCanvas->InvalidateIfShown();
        }
        StrCopyN(name, plat::Utf8ToBig5(files[at]).c_str(), kEditFileNameMax);
        nameLabel->SetText(name);
        if (wasTyping) StartTyping();
        return;
    }
    switch (cmd) {
    case kEditFileNameCommand:
        PlayInterfaceEffect(120);
        StartTyping();
        break;
    case kEditFilePrevCommand:
    case kEditFileNextCommand:
        PlayInterfaceEffect(120);
        ShowPage(page + (cmd == static_cast<int32_t>(kEditFileNextCommand) ? 1 : -1));
        break;
    case kEditFileDecideCommand:
        // A refused choice only sounds effect 122; g_ModalResult is set once `path` is ready,
        // while cancelling sets g_ModalClose and leaves `result` at 0.
        if (Decide()) {
            PlayInterfaceEffect(118);
            result = 1;
            g_ModalResult = 1;
        } else {
            PlayInterfaceEffect(122);
        }
        break;
    case kEditFileCancelCommand:
        PlayInterfaceEffect(119);
        g_ModalClose = 1;
        break;
    default: break;
    }
}

void CEditFileDialog::Close() {
    if (!built) return;
    // Cleared at once so that the later calls from Hide, the destructor or RunEditFileDialog
    // return immediately.
    built = false;
    if (typing) {
        HideEditCaret(&g_CaretEdit);
        DestroyEditCaret(&g_CaretEdit);
        typing = false;
    }
    CUpdateScope batch;
    // Named with its class because this class's own Hide calls Close.
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    // The base class must not keep pointing at the surface that is freed and deleted just below.
    if (surface == dialogSurface) surface = nullptr;
    if (dialogSurface) {
        dialogSurface->Free();
        delete dialogSurface;
        dialogSurface = nullptr;
    }
    for (CTextButton*& b : buttons) {
        if (!b) continue;
        RemoveChild(b);
        b->Detach();
        delete b;
        b = nullptr;
    }
    for (CNameFieldLabel*& r : rows) DeleteChild(r, this);
    DeleteChild(nameLabel, this);
    if (nameCanvas) {
        nameCanvas->Reset();
        delete static_cast<CListElement*>(nameCanvas);
        nameCanvas = nullptr;
    }
}

int RunEditFileDialog(int save, const char* title, const std::string& proposedBig5, std::string& path) {
    const std::string folder = GetEditFolderPath();
    if (!folder.empty()) plat::MakeDirectory(folder);
    CEditFileDialog dialog;
    dialog.Build(save, title, proposedBig5, folder, 2048);
    RunModal();
    // `path` is written only after a decision, so the caller's string is unchanged on cancel.
    const int chosen = dialog.result;
    dialog.Close();
    if (!chosen) return 0;
    path = dialog.path;
    return 1;
}
