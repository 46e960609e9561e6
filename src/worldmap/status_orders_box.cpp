/*
 * Shows a column of status items: countdown plates for the council and the bodyguard, and buttons
 * for the current order and work. Predicates decide during Build which items exist, and Redraw
 * refreshes only those, so an item that begins to apply later needs Hide and a new Build. The line
 * functions turn a day count into text and colour; plates print them on a canvas above their
 * picture, buttons into four state faces. Items remember the last count drawn and skip an equal
 * one. Button clicks arrive in OnEvent, which opens the matching window.
 */
#include "worldmap/status_orders_box.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "events/event_database.h"
#include "events/event_manager.h"
#include "info/commission_window.h"
#include "info/order_window.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

namespace {

constexpr uint16_t kTextColour = 0x1084;
// Marks a countdown that shows fewer than ten days.
constexpr uint16_t kCloseColour = 0x5C80;
constexpr uint16_t kGreyColour = 0x2108;
constexpr int kEventOrderJob = 142;
const CRect kBoxRect{8, 106, 112, 220};
// Indexed by StatusFactionKind, whose values 0..4 need all five entries here and in kButtonImages.
constexpr uint32_t kPlateImages[5] = {0x10035, 0x10039, 0x10037, 0x10036, 0x10038};
constexpr uint32_t kButtonImages[5] = {0x1003A, 0x1003E, 0x1003C, 0x1003B, 0x1003D};

template <typename... A>
std::string Text(const char* format, const A&... args) {
    char text[128];
    SPrintf(text, Big5C(format), args...);
    return text;
}

int CouncilCountdown() { return GetWorld().CWorldHeader::Record().councilCountdown; }
int BodyguardDays() { return GetProtagonistTable().GetEncounterCounter(3); }

// The highlight colour of the pressed and hover cells by faction kind.
uint16_t HighlightColour(int k) {
    switch (k) {
    case 1: return 0x4520;
    case 2: return 0x4012;
    case 3: return 0x0474;
    default: return 0x0D40;
    }
}

}  // namespace

// Folds a kind outside 0..3 into 4, so the result can index the image tables without a further
// check.
int StatusFactionKind() {
    const int k = GetProtagonistFactionKind();
    return k >= 0 && k < 4 ? k : 4;
}

// A countdown of 255 stands for none. OrderButtonApplies wants a nonzero value of the same job
// status, so one status never calls for both the council plate and the order button.
bool CouncilPlateApplies() {
    return GetProtagonist().GetJobStatus() == 0 && StatusFactionKind() != 4 && CouncilCountdown() != 255;
}
bool BodyguardPlateApplies() { return BodyguardDays() != 255; }
bool OrderButtonApplies() { return GetProtagonist().GetJobStatus() != 0; }
bool WorkButtonApplies() { return GetProtagonistTable().GetJobStatus() != 0; }

// For kinds other than 2 the last five counts before 0 are the council itself, so the days shown
// are v - 5: 20 shows 15, 14 shows 9 in the warning colour, 5 to 1 show the council day and 0 its
// end. Kind 2 shows v unshifted, with the warning colour for 1 to 9.
CountdownLines CouncilPlateLines(int v, int k) {
    CountdownLines out;
    if (k != 2) {
        out.label = Big5("到評定召開");
        if (v >= 6 && v < 15) out.valueColour = kCloseColour;
        if (v > 5) out.value = Text("剩下%y天", v - 5);
        else if (v >= 1) out.value = Big5("評定召開日");
        else out.value = Big5("結束評定");
        return out;
    }
    out.label = Big5("召集期限");
    if (v != 0) {
        if (v < 10) out.valueColour = kCloseColour;
        out.value = Text("剩下%y天", v);
    } else {
        out.value = Big5("結束評定");
    }
    return out;
}

// There is no case for 0 or 255: 0 prints as zero days left in the warning colour, and callers
// keep 255 out through BodyguardPlateApplies.
CountdownLines BodyguardPlateLines(int v) {
    CountdownLines out;
    out.label = Big5("保鏢");
    if (v < 10) out.valueColour = kCloseColour;
    out.value = Text("剩下%y天", v);
    return out;
}

// From 255 up the order has no limit, 1 to 254 print as days, and 0 or less reads as expired. The
// warning colour covers everything below 10, expired orders included.
CountdownLines OrderValueLine(int d) {
    CountdownLines out;
    if (d < 10) out.valueColour = kCloseColour;
    if (d >= 255) out.value = Big5("無限期");
    else if (d >= 1) out.value = Text("剩下%y天", d);
    else out.value = Big5("到期");
    return out;
}

// Only 0 reads as expired here, and 255 has no special meaning as it has for an order.
CountdownLines WorkValueLine(int d) {
    CountdownLines out;
    if (d < 10) out.valueColour = kCloseColour;
    out.value = d != 0 ? Text("剩下%y天", d) : Big5("到期");
    return out;
}

// Returns 1 only when something inside the container took the click. A result equal to the
// container's own commandId means that just its empty area was hit, so the event is put back as it
// was and reported as not taken. The qualified call matters: CStatusOrdersBox::OnLeftClick
// forwards to this function, and a virtual call would recurse.
int PassThroughLeftClick(CContainer* self, UiEventRecord& ev) {
    const UiEventRecord before = ev;
    if (!self->CContainer::OnLeftClick(ev)) return 0;
    if (ev.result != static_cast<int32_t>(self->commandId)) return 1;
    // Nothing of the container took it: the windows beneath get it.
    ev = before;
    return 0;
}

// ------------------------------------------------------------- the plates

CStatusCountdownPlate::~CStatusCountdownPlate() { CStatusCountdownPlate::Reset(); }

void CStatusCountdownPlate::Reset() {
    CPictureWindow::Reset();
    if (canvas) {
        canvas->Reset();
        delete canvas;
        canvas = nullptr;
    }
    // No countdown equals -1, so the next draw is not skipped as unchanged.
    shownValue = -1;
}

void CStatusCountdownPlate::Create(const CRect& rect, uint32_t z, uint32_t imageId, CNode* parent) {
    const CPoint at{rect.x, rect.y};
    // If the picture cannot be loaded, a plain window of the requested size takes its place, and
    // the text canvas one level above still works.
    if (!LoadImage(at, z, imageId, parent, 0)) Init(z, CRect{rect.x, rect.y, rect.w, rect.h}, parent, 255);
    if (m_owned && m_owned->Format() == kFormat8) m_owned->SetColourKey8(0);
    Attach();
    canvas = new CCanvasWindow;
    canvas->CreateCanvas(at, z + 1, CSize{w > 0 ? w : rect.w, h > 0 ? h : rect.h}, parent);
    canvas->Attach();
}

void CStatusCountdownPlate::DrawLines(const CountdownLines& lines) {
    CUpdateScope update;
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    // The canvas is reused for each new count, so the old text has to be wiped first.
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kTextColour);
    printer.PrintfAt(8, 2, "%s", lines.label.c_str());
    if (!lines.value.empty()) {
        printer.SetColour(lines.valueColour);
        printer.PrintfAt(16, 28, "%s", lines.value.c_str());
    }
    canvas->SetSurfaceDirty(1);
}

// The day count alone decides whether the text is printed again; the faction kind is read only
// when it has changed.
void CStatusCountdownPlate::DrawCouncil() {
    const int v = CouncilCountdown();
    if (v == shownValue) return;
    DrawLines(CouncilPlateLines(v, StatusFactionKind()));
    shownValue = v;
}

void CStatusCountdownPlate::DrawBodyguard() {
    const int v = BodyguardDays();
    if (v == shownValue) return;
    DrawLines(BodyguardPlateLines(v));
    shownValue = v;
}

// Picture and text are separate windows and must be switched together, or the text would stay
// without its plate.
void CStatusCountdownPlate::SetItemVisible(int flag) {
    SetVisible(flag);
    if (canvas) canvas->SetVisible(flag);
}

// ------------------------------------------------------------- the buttons

CStatusOrderButton::~CStatusOrderButton() { FreeStrip(); }

void CStatusOrderButton::FreeStrip() { DeleteSurface(strip); }

// The control's own attach and detach update the hover once.
int CStatusOrderButton::Attach() { return CSpriteButton::Attach(); }

int CStatusOrderButton::Detach() { return CSpriteButton::Detach(); }

// Prepares two surfaces four cells wide, 432 pixels for a 108-wide button. The strip keeps the
// picture without text, and faceSurface is what DrawFaces rebuilds from it at each new count. A
// repeated call replaces faceSurface but reuses an existing strip until FreeStrip.
void CStatusOrderButton::Create(uint32_t id, uint32_t z, const CRect& rect, uint32_t imageId, uint8_t style,
                                CNode* parent) {
    CControl::Create(id, z + 1, rect, parent);
    buttonFlags = 0;
    const CSize size{4 * rect.w, rect.h};
    if (faceSurface) {
        faceSurface->Free();
        delete faceSurface;
    }
    faceSurface = new CSurface;
    faceSurface->bCreate(kFormat555, size, nullptr, nullptr, 1, nullptr, 1);
    // A 555 pixel uses only the low 15 bits, so 0x8000 cannot clash with a picture colour.
    faceSurface->SetColourKey16(0x8000);
    faceSurface->Clear(nullptr);
    if (!strip) {
        strip = new CSurface;
        strip->bCreate(kFormat555, size, nullptr, nullptr, 1, nullptr, 1);
        strip->SetColourKey16(0x8000);
        strip->Clear(nullptr);
    }
    CSurface picture;
    if (LoadArchiveImage(&picture, imageId, 0)) {
        if (picture.Format() == kFormat8) picture.SetColourKey8(0);
        const CRect at{0, 0, picture.width, picture.height};
        strip->BlitWithAlpha(&picture, &at, nullptr, 255);
    }
    picture.Free();
    BuildFaces(style);
    buttonFlags2 |= kEnabled;
}

// Restores the blank cells from the strip, then letters all four. Cell c starts at c * w, so with
// w = 108 cell 2 starts at 216. Cell 1 shifts its text by 2 pixels both ways, moving the label
// from (8, 2) to (10, 4); cells 1 and 2 take the faction's highlight colour for the label and cell
// 3 the grey one. Create must have run, since both surfaces are used unchecked.
void CStatusOrderButton::DrawFaces(const char* label, const std::string& name, const CountdownLines& value) {
    CUpdateScope update;
    faceSurface->Clear(nullptr);
    faceSurface->BlitWithAlpha(strip, nullptr, nullptr, 255);
    faceSurface->SetAlphaPlane(strip->alphaPlane);
    const int k = StatusFactionKind();
    for (int c = 0; c < 4; ++c) {
        CTextPrinter printer(faceSurface);
        printer.SetRect(c * w, 0, w, h);
        printer.SetGlyphSize(CSize{8, 16});
        const int s = c == 1 ? 2 : 0;
        printer.SetColour(c == 0 ? kTextColour : c == 3 ? kGreyColour : HighlightColour(k));
        printer.PrintfAt(8 + s, 2 + s, "%s", label);
        printer.SetColour(kTextColour);
        printer.PrintfAt(12 + s, 28 + s, "%s", name.c_str());
        printer.SetColour(value.valueColour);
        printer.PrintfAt(12 + s, 52 + s, "%s", value.value.c_str());
    }
    faceSurface->SetDirty(1);
    ShowStateFace();
}

void CStatusOrderButton::DrawOrderFace() {
    COfficer& hero = GetProtagonist();
    const int d = hero.GetJobDaysLeft();
    if (hero.GetJobStatus() == 0 || d == shownDays) return;
    const int type = hero.GetJobType();
    std::string name;
    // An event order takes its name from the event database instead of the job type table; without
    // a database the name stays empty.
    if (type == kEventOrderJob) {
        const EventDatabase* db = GetEventDatabase();
        name = db ? db->GetEventOrderName() : "";
    } else {
        name = GetJobTypeRecord(type).name;
    }
    DrawFaces(Big5C("主命"), name, OrderValueLine(d));
    shownDays = d;
}

void CStatusOrderButton::DrawWorkFace() {
    const CProtagonist& state = GetProtagonistTable();
    const int d = state.GetWorkDaysLeft();
    if (d == shownDays) return;
    // An unknown work kind gives null and leaves the name empty, while the days are still shown.
    const CommissionKindRecord* kind = GetCommissionKindRecord(state.State().workKind);
    DrawFaces(Big5C("工作"), kind ? std::string(kind->name) : std::string(), WorkValueLine(d));
    shownDays = d;
}

// Glides the button to the upper middle of the screen, blinks it up to four times and glides it
// back, returning only when it is home again. The target is reckoned with 112 x 220, the size of
// kBoxRect: an 800 x 600 screen gives (344, 95).
void CStatusOrderButton::Flash() {
    const CPoint start{x, y};
    const CSize screen = GetScreenSize();
    const CPoint target{(screen.w - 112) / 2, (screen.h - 220) / 4};
    auto glide = [this](const CPoint& from, const CPoint& to) {
        for (int i = 1; i <= 18; ++i) {
            {
                CUpdateScope update;
                // Weighted mean in twentieths that stops at 18, after which SetPos(to) covers the
                // rest and removes rounding error. From x 8 to 344, step 1 gives (152 + 344) / 20
                // = 24 and step 18 gives 310.
                SetPos(CPoint{(from.x * (20 - i) + to.x * i) / 20, (from.y * (20 - i) + to.y * i) / 20});
            }
            g_App.bPumpMessage();
            WaitFrames(1);
        }
        CUpdateScope update;
        SetPos(to);
    };
    glide(start, target);
    for (int blink = 0; blink < 4; ++blink) {
        {
            CUpdateScope update;
            SelectFaceRect(kFaceHover);
        }
        // The answer is kept until the normal face is back, so input ends the blinking without
        // leaving the hover face on.
        const bool input = bWaitFramesUnlessInput(4);
        {
            CUpdateScope update;
            SelectFaceRect(kFaceNormal);
        }
        if (input || bWaitFramesUnlessInput(4)) break;
    }
    glide(target, start);
}

// ------------------------------------------------------------------ the box

CStatusOrdersBox::~CStatusOrdersBox() {
    // At exit the panel was hidden already; nothing is left to take down.
    if (orderButton || workButton || councilPlate || bodyguardPlate) CStatusOrdersBox::Hide();
}

// Expects the four item pointers to be null, since new items overwrite them; Hide must come
// between two builds.
void CStatusOrdersBox::Build(uint32_t z) {
    CContainer::Create(2, z, kBoxRect, nullptr, 0);
    // A hide left the box disabled; a new showing takes input again.
    flags |= kWinEnabled;
    Attach();
    const int k = StatusFactionKind();
    // Running top offset: an item that does not apply takes no room and the next one moves up.
    int at = 0;
    auto plate = [&](CStatusCountdownPlate*& field) {
        field = new CStatusCountdownPlate;
        field->Create(CRect{0, at, 112, kPlateHeight}, z, kPlateImages[k], this);
        at += kPlateHeight + 1;
    };
    auto button = [&](CStatusOrderButton*& field, uint32_t command, bool order) {
        field = new CStatusOrderButton;
        field->Create(command, z, CRect{0, at, 108, kButtonHeight}, kButtonImages[k], 15, this);
        if (order) field->DrawOrderFace();
        else field->DrawWorkFace();
        field->buttonFlags |= 0x10;
        AddChild(field);
        field->Attach();
        at += kButtonHeight + 1;
        // Applies the state last given to SetEnabled, which may have been set before the button
        // existed.
        field->SetEnabled(static_cast<int>(enabled));
        field->buttonFlags |= 0x01;
    };
    if (CouncilPlateApplies()) plate(councilPlate);
    if (BodyguardPlateApplies()) plate(bodyguardPlate);
    if (OrderButtonApplies()) button(orderButton, kOrderCommand, true);
    if (WorkButtonApplies()) button(workButton, kWorkCommand, false);
    CUpdateScope update;
    Redraw();
    CContainer::Show();
}

void CStatusOrdersBox::Redraw() {
    if (councilPlate) councilPlate->DrawCouncil();
    if (bodyguardPlate) {
        // The bodyguard's time can run out while the box is up; the plate is then hidden, not
        // deleted, and appears again if a count returns.
        if (!BodyguardPlateApplies()) {
            bodyguardPlate->SetItemVisible(0);
        } else {
            bodyguardPlate->DrawBodyguard();
            bodyguardPlate->SetItemVisible(1);
        }
    }
    if (orderButton) orderButton->DrawOrderFace();
    if (workButton) workButton->DrawWorkFace();
}

void CStatusOrdersBox::SetItemsVisible(int flag) {
    if (councilPlate) councilPlate->SetItemVisible(flag);
    // A request to show everything must not bring back a bodyguard plate that has no count.
    if (bodyguardPlate) bodyguardPlate->SetItemVisible(BodyguardPlateApplies() ? flag : 0);
    if (orderButton) orderButton->SetVisible(flag);
    if (workButton) workButton->SetVisible(flag);
}

void CStatusOrdersBox::SetEnabled(int flag) {
    // Remembered as well as applied, because Build gives it to the buttons it creates.
    enabled = flag ? 1 : 0;
    if (orderButton) orderButton->SetEnabled(flag);
    if (workButton) workButton->SetEnabled(flag);
}

// Takes down all items and nulls their pointers, so that a new Build starts empty and the
// destructor finds nothing left to hide.
void CStatusOrdersBox::Hide() {
    CUpdateScope update;
    CContainer::Hide();
    for (CStatusCountdownPlate** plate : {&councilPlate, &bodyguardPlate}) {
        if (!*plate) continue;
        (*plate)->Reset();
        delete *plate;
        *plate = nullptr;
    }
    for (CStatusOrderButton** button : {&orderButton, &workButton}) {
        if (!*button) continue;
        // Build added the buttons as children, so each leaves the container's list before it is
        // deleted.
        RemoveChild(*button);
        (*button)->FreeStrip();
        (*button)->Detach();
        delete static_cast<CListElement*>(*button);
        *button = nullptr;
    }
    Detach();
}

// Only visible buttons count as hit; the plates and the gaps between items do not.
int CStatusOrdersBox::HitTest(const CPoint& p) {
    for (CStatusOrderButton* b : {orderButton, workButton})
        if (b && b->bIsVisible() && b->HitTest(p)) return 1;
    return 0;
}

int CStatusOrdersBox::OnLeftClick(UiEventRecord& ev) { return PassThroughLeftClick(this, ev); }

void CStatusOrdersBox::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kOrderCommand && orderButton) {
        // The result is cleared before the window opens, so the command is marked as used up. A
        // command whose button does not exist leaves the event untouched.
        ev.result = kNoResult;
        g_GameSound.PlaySE(120, 0, 1, 0);
        ShowCurrentOrderWindow();
    } else if (command == kWorkCommand && workButton) {
        ev.result = kNoResult;
        g_GameSound.PlaySE(120, 0, 1, 0);
        ShowCommissionWindow();
    }
}
