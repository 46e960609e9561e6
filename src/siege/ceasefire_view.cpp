/*
 * Shows the ceasefire terms of a siege on screen and lets the player compose them. One set of
 * terms is shared by reference: the proposal window changes it, has it evaluated again and asks
 * its owner to redraw the terms list and the value gauge from it. The situation view holds such a
 * window and runs the modal loop, which a decide or stop command ends through the modal globals.
 * The talks screen shows a finished proposal and keeps a second list, hidden at first, for the
 * counter-proposal. Build and Close of both screens must pair, because they push and pop a UI
 * layer.
 */
#include "siege/ceasefire_view.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/faction_tables.h"
#include "info/info_panel.h"
#include "info/item_list.h"
#include "info/panel_frame.h"
#include "info/window_parts.h"
#include "siege/ceasefire_talks.h"
#include "siege/panel_drawing.h"
#include "siege/siege.h"
#include "siege/siege_screen.h"
#include "siege/war_table.h"
#include "ui/fading_caption.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr uint32_t kGaugePicture = 0x210000F5, kCentrePicture = 0x21000129, kEloquenceMarks = 0x1102D;
constexpr int kPlate = 15;
constexpr uint16_t kValueColour = 0x1084, kCeasefireViewLabelColour = 0x0D40;
constexpr CSize kCeasefireViewGlyph{8, 16}, kCeasefireViewTitleGlyph{12, 24};
// Width of the strips cut from the gauge picture, and so also the fill of a full gauge.
constexpr int kGaugeWidth = 116;

void Plate(CPanelFrame* f, int x, int y, int w, int h) {
    const CRect r(x, y, w, h);
    f->DrawMiddleDecoration(kPlate, &r);
}

// A panel with its background: the back layer, the plates and the texts at
// their z-orders, so that a picture may lie between the back and the plates.
struct PanelLayers {
    uint32_t back, plates, texts;
};
// Returns a shown panel that the caller owns and frees with DeletePanel, or null when creation
// fails; the drawing code therefore tests its panels before use.
CPanelFrame* NewPanel(const CRect& r, const PanelLayers& z) {
    auto* f = new CPanelFrame;
    if (!f->bCreate(r, z.back, z.plates, z.texts, nullptr)) {
        delete f;
        return nullptr;
    }
    // The frame starts at 0,0 because the surface has its own coordinates; r.x and r.y only place
    // the panel on the screen.
    DrawFramedPanel(f->BackSurface(), {0, 0, r.w, r.h, 0});
    f->Show(1);
    return f;
}

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
void DeletePanel(CPanelFrame*& f) {
    if (!f) return;
    f->Destroy();
    delete f;
    f = nullptr;
}

void Invalidate(CPanelFrame* f) {
    if (!f) return;
    for (CPictureWindow* w : f->windows)
        if (w) w->InvalidateIfShown();
}

// The caller owns the window. Colour 0 becomes transparent, so whatever lies beneath shows through
// the black parts of the picture.
CPictureWindow* NewPicture(uint32_t id, const CPoint& at, uint32_t z) {
    auto* w = new CPictureWindow;
    w->LoadImage(at, z, id, nullptr, 0);
    if (CSurface* s = w->OwnedSurface()) s->SetColourKey16(0);
    w->Attach();
    w->SetVisible(1);
    return w;
}

// The camp chooses the wording, not the term: term 2 reads as a call to surrender from the
// attackers and as surrendering from the defenders. Term 0 and numbers outside 1..5 give an empty
// text.
const char* PoliticalLabel(int term, int camp) {
    static const std::array<const char*, 6> kAttackers = {
        "", Big5C("城將自盡"), Big5C("勸降"), Big5C("退出城外"), Big5C("勸告從屬"), Big5C("勸告摒棄同盟")};
    static const std::array<const char*, 6> kDefenders = {
        "", Big5C("城將自盡"), Big5C("降伏"), Big5C("退出城外"), Big5C("從屬"), Big5C("勸告摒棄同盟")};
    if (term < 0 || term > 5) return "";
    return camp == 1 ? kAttackers[static_cast<size_t>(term)] : kDefenders[static_cast<size_t>(term)];
}

const char* GoodLabel(int good) {
    static const std::array<const char*, 6> kLabels = {Big5C("軍資金"), Big5C("糧草"), Big5C("軍馬"),
                                                       Big5C("強弩"),   Big5C("車砲"), Big5C("貴重品")};
    return good >= 0 && good < 6 ? kLabels[static_cast<size_t>(good)] : "";
}

// The valuable, good 5, is picked from a list and not counted, so it has a label but no unit.
const char* GoodUnit(int good) {
    static const std::array<const char*, 5> kUnits = {Big5C("貫"), Big5C("斛"), Big5C("匹"), Big5C("副"), Big5C("門")};
    return good >= 0 && good < 5 ? kUnits[static_cast<size_t>(good)] : "";
}

std::string PersonName(int person) { return bIsAnyPersonId(person) ? GetAnyPersonById(person).GetFullName() : ""; }

std::string PlaceName(int place) { return bIsValidPlaceId(place) ? GetPlaceById(place).GetName() : ""; }

std::string FactionName(int faction) {
    return bIsValidFactionId(faction) ? GetFactionById(faction).GetNameText() : std::string();
}

// Leaves the label colour set in the printer; a value printed afterwards must set its own colour
// first.
void PrintLabel(CTextPrinter& p, int x, int y, const char* text) {
    p.SetColour(kCeasefireViewLabelColour);
    p.PrintAtXY(x, y, text);
}

// A text centred on x with 8-pixel glyphs.
void PrintCentredAt(CTextPrinter& p, int x, int y, const char* text) {
    // Counts bytes, which works for Big5 because a two-byte character is two 8-pixel halves wide.
    // A text of two characters has 4 bytes and starts 16 pixels left of x.
    p.PrintAtXY(x - 4 * static_cast<int>(std::string(text).size()), y, text);
}

// The centre of both screens from the row y: "戰況" on its plate, the
// situation read from each camp, "交涉值" below.
void DrawSituationCentre(CPanelFrame* f, CTextPrinter& p, int y, int situation) {
    // The layout is symmetric about x 291, the middle of the 582-pixel panel: this plate spans 267
    // to 315, and the two side plates have their centres at 189 and 393, 102 pixels to either
    // side.
    Plate(f, 267, y, 48, 24);
    PrintLabel(p, 275, y + 2, Big5C("戰況"));
    Plate(f, 149, y + 26, 80, 24);
    Plate(f, 353, y + 26, 80, 24);
    p.SetColour(kValueColour);
    PrintCentredAt(p, 189, y + 28, GetSituationLabel(situation, 0));
    PrintCentredAt(p, 393, y + 28, GetSituationLabel(situation, 1));
    Plate(f, 259, y + 60, 64, 24);
    PrintLabel(p, 267, y + 62, Big5C("交涉值"));
}

// A column's faction plate: the emblem and the name.
void DrawFactionPlate(CPanelFrame* f, CTextPrinter& p, int x0, int y, int faction) {
    Plate(f, x0, y, 112, 24);
    const int emblem = GetFactionEmblemImageId(faction);
    if (emblem > 0) DrawPictureAt(f->TopSurface(), CPoint{x0 + 8, y + 2}, static_cast<uint32_t>(emblem));
    // The value colour stays set on return, and both screens print the next line, the army or the
    // speaker, in it without setting a colour again.
    p.SetColour(kValueColour);
    p.PrintAtXY(x0 + 32, y + 2, FactionName(faction).c_str());
}

}  // namespace

// ------------------------------------------------------------ the gauges

class CSituationGauge : public CPictureWindow {
public:
    void Reset() override {
        CUpdateScope batch;
        CPictureWindow::Reset();
    }
    // Returns without attaching when the surface can't be made. ShowValue and Draw then find no
    // surface and do nothing, so callers need no check of their own.
    void Create(int own, int value, const CPoint& at, uint32_t z) {
        m_own = own;
        if (!CreateSurface(at, z, kFormat555, CSize{kGaugeWidth, 16}, nullptr, nullptr, nullptr, nullptr, 0, 0)) return;
        // The same value that Draw first fills the surface with, so every pixel the gauge strips
        // don't cover stays transparent.
        OwnedSurface()->SetColourKey16(0x8000);
        Draw(own ? 16 : 96, own ? 0 : 112, value);
        Attach();
        SetVisible(1);
    }

protected:
    // The frame row, then the fill row from the left edge to the value's width.
    void Draw(int frameRow, int fillRow, int value) {
        CSurface* s = OwnedSurface();
        if (!s) return;
        s->FillRect(nullptr, 0x8000);
        CSurface picture;
        if (!LoadArchiveImage(&picture, kGaugePicture, 0)) return;
        DrawPicturePart(s, picture, CRect(0, frameRow, kGaugeWidth, 16), CPoint{0, 0});
        // The fill goes over the frame and is cut at the value's width; with a fill of 0 only the
        // frame is left.
        const int fill = GetCeasefireGaugeFill(value);
        if (fill > 0) DrawPicturePart(s, picture, CRect(0, fillRow, fill, 16), CPoint{0, 0});
        s->SetDirty(1);
        InvalidateIfShown();
    }
    // Whether the gauge belongs to the player's camp; it selects which rows of the gauge picture
    // are used.
    int m_own = 0;
};

// A gauge with a fixed reference and a changing value. The reference is the value from the persons
// alone; the strip between it and the current value shows what the proposed terms add or take
// away.
class CValueGauge : public CSituationGauge {
public:
    void Create(int camp, int own, int value, const CPoint& at, uint32_t z) {
        m_camp = camp;
        m_reference = value;
        // The base class creates and attaches the window and paints it with its own rows;
        // ShowValue then repaints it with the rows of this gauge.
        CSituationGauge::Create(own, value, at, z);
        ShowValue(value);
    }
    void ShowValue(int value) {
        CSurface* s = OwnedSurface();
        if (!s) return;
        CUpdateScope batch;
        const int own = m_own;
        // Each call starts again from the reference, so the strip of an earlier value is wiped and
        // changes don't pile up.
        Draw(own ? 48 : 128, own ? 32 : 144, m_reference);
        CSurface picture;
        if (!LoadArchiveImage(&picture, kGaugePicture, 0)) return;
        const int from = GetCeasefireGaugeFill(m_reference), to = GetCeasefireGaugeFill(value);
        // A gain is drawn beyond the reference, a loss over the end of its fill. With a reference
        // of 0 (fill 58), a value of 750 (fill 87) adds a strip of 29 pixels from x 58, and a
        // value of -750 (fill 29) covers x 29 to 58.
        if (to > from) DrawPicturePart(s, picture, CRect(from, own ? 64 : 176, to - from, 16), CPoint{from, 0});
        else if (to < from) DrawPicturePart(s, picture, CRect(to, own ? 80 : 160, from - to, 16), CPoint{to, 0});
        s->SetDirty(1);
        InvalidateIfShown();
    }

private:
    int m_camp = 0;
    int m_reference = 0;
};

int GetCeasefireGaugeFill(int value) {
    // Values beyond ±1500 are clamped, which also keeps the sum below from going negative before
    // its cast to unsigned. -1500 gives 0, 0 gives 58 and 1500 gives the full 116.
    const int v = std::clamp(value, -1500, 1500);
    return static_cast<int>(Interpolate(0, kGaugeWidth, static_cast<uint32_t>(v + 1500), 3000));
}

// The situation view asks for the place when the defenders propose, the talks screen when the
// attackers do. Places of any other kind get the same general picture as a cleared flag.
uint32_t GetCeasefireBackdropPicture(int place, int usePlace) {
    if (!usePlace) return 0x21000000;
    switch (GetPlaceKind(place)) {
    case PLACE_KIND_CASTLE: return 0x1001501D;
    case PLACE_KIND_MOUNTAIN_FORT: return 0x10015021;
    case PLACE_KIND_SEA_FORT: return 0x10015023;
    default: return 0x21000000;
    }
}

// Rows are 24 pixels high below the heading plate. The longest list has 8 lines: a term, 5
// amounts, a valuable and the months; its last row starts at y 201 and ends at 225, inside the
// panel's 234.
CPoint GetTermsRowPosition(int row) { return CPoint{15, 33 + 24 * row}; }

// Must count the same lines that DrawTermsList draws, or the row count and the picture drift
// apart.
int nGetTermsListRows(const CeasefireTerms& t) {
    return (t.political >= 1 && t.political <= 5 ? 1 : 0) + t.nCountGoods() + (t.months > 0 ? 1 : 0);
}

namespace {

CPanelFrame* CreateTermsPanel(const CPoint& at, const PanelLayers& z) {
    return NewPanel(CRect(at.x, at.y, 278, 234), z);
}

// Can be called at any time, also for a panel that was never created. The number of lines may
// shrink between calls, so text and frame are redone from the start instead of being patched.
void DrawTermsList(CPanelFrame* panel, const CWarRecord& record, const CeasefireTerms& t) {
    if (!panel || !panel->bIsCreated()) return;
    CUpdateScope batch;
    panel->ClearText();
    DrawFramedPanel(panel->BackSurface(), {0, 0, 278, 234, 0});
    CTextPrinter p(panel->TopSurface());
    p.SetGlyphSize(kCeasefireViewGlyph);
    Plate(panel, 15, 9, 80, 24);
    PrintLabel(p, 23, 11, Big5C(t.camp == 1 ? "要求項目" : "供與項目"));
    int row = 0;
    // Draws the plate and label of the current row, leaves the value colour set and returns the y
    // for the value. It doesn't advance the row; each caller does that after printing.
    auto line = [&](const char* label) {
        const CPoint at = GetTermsRowPosition(row);
        Plate(panel, at.x, at.y, 248, 24);
        PrintLabel(p, 23, at.y + 2, label);
        p.SetColour(kValueColour);
        return at.y + 2;
    };
    if (t.political >= 1 && t.political <= 5) {
        const int y = line(PoliticalLabel(t.political, t.camp));
        switch (t.political) {
        // The values end at the same right edge, x 255, with 8-pixel glyphs: 16 characters from
        // 127, 12 from 159 and 7 from 199 all stop there.
        case 1: p.PrintfAt(127, y, "%16s", PersonName(record.GetUnitPerson(0, 0)).c_str()); break;
        case 2:
        case 3: p.PrintfAt(127, y, "%16s", PlaceName(record.GetPlaceId()).c_str()); break;
        // Subordination names the attackers' faction, taken from the record; only the alliance
        // term reads termFaction.
        case 4: p.PrintfAt(127, y, "%16s", FactionName(record.Side(1).GetOwnerFactionId()).c_str()); break;
        default: p.PrintfAt(159, y, "%12s", FactionName(t.termFaction).c_str()); break;
        }
        ++row;
    }
    for (int g = 0; g < 5; ++g) {
        if (t.goods[g] <= 0) continue;
        const int y = line(GoodLabel(g));
        p.PrintfAt(199, y, "%7u", static_cast<uint32_t>(t.goods[g]));
        ++row;
    }
    if (bIsValidItemId(t.valuable)) {
        const CItem& item = GetItemById(t.valuable);
        const int y = line(item.GetName());
        p.PrintfAt(207, y, "%s:%u", Big5C("價值"), static_cast<uint32_t>(item.GetGrade()));
        ++row;
    }
    if (t.months > 0) {
        const int y = line(Big5C("停戰約定"));
        p.PrintfAt(207, y, Big5C("%2d個月"), t.months);
    }
    Invalidate(panel);
}

}  // namespace

// ------------------------------------------------------ the proposal window

namespace {

CeasefireProposalHooks g_ProposalHooks;

}  // namespace

class CCeasefireProposalWindow : public CContainer {
public:
    CCeasefireProposalWindow(CCeasefireOwner& owner, CWarRecord& record, CeasefireTerms& terms, int mode)
        : m_owner(owner), m_record(record), m_terms(terms), m_mode(mode) {}
    // Calls its own Hide by name, since virtual calls from a destructor don't reach derived
    // classes. After an earlier Hide this does nothing.
    ~CCeasefireProposalWindow() override { CCeasefireProposalWindow::Hide(); }

    // With `fadeIn` 0 the prompt is stepped to full inside the caller's
    // update (a screen still to be opened by a transition).
    void Create(uint32_t z, int fadeIn = 1);
    void SetPage(int page);
    void RefreshPage();
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    void OnTimer() override;
    // The command as a click on its button would run it.
    void RunCommand(int command);

    int GetPage() const { return m_page; }
    // Null for a number out of range and also for a window that was never created. Commands must
    // work in that state too, so the button helpers accept null.
    CTextButton* Button(int i) const { return i >= 0 && i < 24 ? m_buttons[static_cast<size_t>(i)] : nullptr; }

private:
    void ShowButtons(const int* ids, int count);
    void EnableButton(int id, int flag);
    int ConfirmReplace(int kind);
    void AfterChange();
    void SetPoliticalTerm(int term);
    void SetAllianceTerm();
    void SetGood(int good);
    void SetMonths();

    CCeasefireOwner& m_owner;
    CWarRecord& m_record;
    // Changed in place as the player works. Stopping doesn't undo the changes, so the caller must
    // go by the result of the modal loop.
    CeasefireTerms& m_terms;
    // 0, 1 or 2: selects the prompt, and 2 also selects other questions for deciding and stopping.
    int m_mode;
    std::array<CTextButton*, 24> m_buttons{};
    CFadingCaption* m_caption = nullptr;
    int m_page = 0;
    uint32_t m_z = 0;
    // True between Create and the first Hide; it makes further calls of Hide harmless.
    bool m_built = false;
};

namespace {

struct ButtonSpec {
    const char* label;
    int w, style;
};
// The index is both the button id and the command number: 0..6 general, 7..12 the attackers'
// demands, 13..17 the defenders' offers, 18..23 goods 0..5. Changing the order means changing
// RunCommand, RefreshPage and the page table as well.
constexpr ButtonSpec kButtons[24] = {
    {"提案要求", 170, 3}, {"提案供與", 170, 3},     {"停戰約定", 170, 3}, {"取消內容", 170, 0}, {"決定", 80, 1},
    {"停止", 80, 0},      {"返回", 80, 0},          {"城將自盡", 170, 3}, {"勸降", 170, 3},     {"退出城外", 170, 3},
    {"勸告從屬", 170, 3}, {"勸告摒棄同盟", 170, 3}, {"要求物品", 170, 3}, {"城將自盡", 170, 3}, {"降伏", 170, 3},
    {"退出城外", 170, 3}, {"從屬", 170, 3},         {"供與物品", 170, 3}, {"軍資金", 170, 3},   {"糧草", 170, 3},
    {"軍馬", 170, 3},     {"強弩", 170, 3},         {"車砲", 170, 3},     {"貴重品", 170, 3}};
constexpr int kDecide = 4, kStop = 5, kBack = 6;

}  // namespace

// All 24 buttons are made once, hidden and disabled; a page only moves, shows and enables the ones
// it needs.
void CCeasefireProposalWindow::Create(uint32_t z, int fadeIn) {
    m_z = z;
    m_built = true;
    {
        CUpdateScope batch;
        CContainer::Create(256, z, CRect(0, 0, 800, 600), nullptr, 1);
        for (int i = 0; i < 24; ++i) {
            CTextButton* b = AddTextButton(*this, static_cast<uint32_t>(i), static_cast<uint32_t>(kButtons[i].style),
                                           Big5C(kButtons[i].label), CRect(0, 0, kButtons[i].w, 40), z);
            if (b) {
                b->SetVisible(0);
                b->SetEnabled(0);
            }
            m_buttons[static_cast<size_t>(i)] = b;
        }
        m_caption = new CFadingCaption;
        m_caption->Create(z + 1);
        m_caption->Show();
        CContainer::Show();
        SetPage(0);
    }
    // Set after the inner update scope has closed, so that a fade isn't held inside it when the
    // caller has no update of its own open.
    m_caption->SetMessage(static_cast<uint32_t>(m_mode == 0 ? 12535 : m_mode == 1 ? 12536 : 12537), 1, fadeIn);
}

void CCeasefireProposalWindow::EnableButton(int id, int flag) {
    if (CTextButton* b = Button(id)) b->SetEnabled(flag);
}

// Hides everything, then stacks the page's buttons in the given order. It enables each of them, so
// the checks that disable unavailable commands must come after this call.
void CCeasefireProposalWindow::ShowButtons(const int* ids, int count) {
    for (CTextButton* b : m_buttons)
        if (b) {
            b->SetVisible(0);
            b->SetEnabled(0);
        }
    int y = 78;
    for (int i = 0; i < count; ++i) {
        const int id = ids[i];
        CTextButton* b = Button(id);
        if (id == kDecide || id == kStop || id == kBack) {
            // Stop and back share one spot, which works because no page lists both.
            if (b) b->SetPosXY(680, id == kDecide ? 479 : 523);
        } else {
            if (b) b->SetPosXY(614, y);
            // Only list buttons use up a row, whether or not the button exists. The six list
            // buttons of page 1 stand at y 78, 126 and so on to 318.
            y += 48;
        }
        if (b) {
            b->SetVisible(1);
            b->SetEnabled(1);
            // A button shown under the mouse takes the hover at once.
            if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
        }
    }
    // An empty proposal can't be decided on; months or a single good is enough to allow it.
    EnableButton(kDecide, m_terms.bIsEmpty() ? 0 : 1);
}

// Writes up to 8 numbers, so `out` needs that much room. An unknown page returns 0 and writes
// nothing.
int GetProposalPageCommands(int page, int camp, int* out) {
    static constexpr int kPages[4][8] = {
        {0, 2, 3, 4, 5}, {7, 8, 9, 10, 11, 12, 4, 6}, {13, 14, 15, 16, 17, 4, 6}, {18, 19, 20, 21, 22, 23, 4, 6}};
    // The counts are needed because the rows are padded with 0, which is itself a command number.
    static constexpr int kCounts[4] = {5, 8, 7, 8};
    if (page < 0 || page > 3) return 0;
    for (int i = 0; i < kCounts[page]; ++i) out[i] = kPages[page][i];
    // The first page offers the camp's own kind of proposal.
    if (page == 0 && camp != 1) out[0] = 1;
    return kCounts[page];
}

void CCeasefireProposalWindow::SetPage(int page) {
    if (page < 0 || page > 3) return;
    m_page = page;
    RefreshPage();
}

// Works out what is available from the record and the current terms each time, so it must run
// after every change as well as on a change of page.
void CCeasefireProposalWindow::RefreshPage() {
    CUpdateScope batch;
    const int camp = m_terms.camp;
    int ids[8] = {};
    const int n = GetProposalPageCommands(m_page, camp, ids);
    ShowButtons(ids, n);
    switch (m_page) {
    case 0: break;
    case 1:
        // Buttons 7 to 11 are terms 1 to 5. Only subordination passes the flag, as this is the
        // attackers' page.
        for (int term = 1; term <= 5; ++term)
            EnableButton(6 + term, IsCeasefireTermAvailable(m_record, camp, term, 6, term == 4 ? 1 : 0));
        EnableButton(12, IsCeasefireTermAvailable(m_record, camp, CEASE_KIND_GOODS, 6, 0));
        break;
    case 2:
        // The defenders' page stops at term 4: giving up an alliance is offered only as a demand
        // of the attackers. Buttons 13 to 16 are the four terms.
        for (int term = 1; term <= 4; ++term)
            EnableButton(12 + term, IsCeasefireTermAvailable(m_record, camp, term, 6, 0));
        EnableButton(17, IsCeasefireTermAvailable(m_record, camp, CEASE_KIND_GOODS, 6, 0));
        break;
    default:
        for (int g = 0; g < 5; ++g) EnableButton(18 + g, GetCeasefireGoodLimit(m_record, g) > 0 ? 1 : 0);
        // Called without an output list, just to learn how many there are.
        EnableButton(23, nListCeasefireValuables(m_record, nullptr) > 0 ? 1 : 0);
        break;
    }
}

// The order matters: Evaluate sets the value the owner's gauge will show, RefreshPage updates the
// decide button, and the redraw comes last. The scope joins it all into one update.
void CCeasefireProposalWindow::AfterChange() {
    CUpdateScope batch;
    m_terms.Evaluate();
    RefreshPage();
    m_owner.Redraw();
}

// Checks whether the new item can stand beside what is already proposed. Returns 1 to go on and 0
// when the player refuses, in which case the terms are untouched.
int CCeasefireProposalWindow::ConfirmReplace(int kind) {
    const int t = m_terms.political;
    const bool goods = m_terms.nCountGoods() > 0, months = m_terms.months > 0;
    bool quiet = false;
    switch (kind) {
    case 1:
    case 2:
    // Suicide, surrender and withdrawal are put in without a question only when already chosen or
    // when nothing else is set. With war funds in the terms, choosing surrender asks first.
    case 3: quiet = t == kind || (t == 0 && !goods && !months); break;
    // Subordination can be added to goods, but not to months or to another political term.
    case 4: quiet = t == 4 || (t == 0 && !months); break;
    // Giving up an alliance can join both goods and months; only another political term raises the
    // question.
    case 5: quiet = t == 5 || t == 0; break;
    // Goods go with no political term, with subordination or with giving up an alliance.
    case 6: quiet = t == 0 || t >= 4; break;
    default: quiet = t != 4; break;
    }
    if (quiet) return 1;
    const int yes = TalkAskCeasefireQuestion(m_terms.camp == 1 ? 12529 : 12530, 1);
    if (!yes) return 0;
    // Agreeing empties the whole proposal, not just the part that clashes, and the caller then
    // adds the new item.
    m_terms.ClearProposal();
    return 1;
}

void CCeasefireProposalWindow::SetPoliticalTerm(int term) {
    if (!ConfirmReplace(term)) return;
    m_terms.political = term;
    AfterChange();
}

void CCeasefireProposalWindow::SetAllianceTerm() {
    if (!ConfirmReplace(5)) return;
    // ConfirmReplace may have emptied the proposal, so the screen is brought up to date before the
    // chooser opens; if the player then cancels, it already shows the true state.
    AfterChange();
    const int owner =
        bIsValidPlaceId(m_record.GetPlaceId()) ? GetPlaceById(m_record.GetPlaceId()).GetOwnerFactionId() : FACTION_NONE;
    uint32_t forces[FORCE_COUNT];
    const int n = nListAlliedForces(FactionIdToForceIndex(owner), forces);
    if (n <= 0) return;
    // The hook stands in for the list window, so the command can run without a screen.
    const int chosen =
        g_ProposalHooks.chooseForce ? g_ProposalHooks.chooseForce(forces, n) : nChooseForce(forces, n, m_z + 1, 0, 1);
    if (!bIsForceIdInRange(chosen)) return;
    // The term and its faction are set together and only after a valid choice. The list works with
    // force indexes, the terms with a faction id, hence the conversion.
    m_terms.political = CEASE_TERM_ALLIANCE;
    m_terms.termFaction = ForceIndexToFactionId(chosen);
    AfterChange();
}

// Goods 0..4 ask for an amount, good 5 opens the list of valuables.
void CCeasefireProposalWindow::SetGood(int good) {
    if (!ConfirmReplace(CEASE_KIND_GOODS)) return;
    AfterChange();
    if (good < 5) {
        // A negative limit would turn into a huge number in the unsigned cast, so it is raised to
        // 0 first.
        const uint32_t limit = static_cast<uint32_t>(std::max(GetCeasefireGoodLimit(m_record, good), 0));
        // Filled in below with the label and the range: for provisions and a limit of 3000 the
        // prompt reads 糧草, then (0～3000) on the next line.
        const std::string format = std::string(Big5("%s")) + "\n(%u" + Big5("～") + "%u)";
        char prompt[96];
        SPrintf(prompt, sizeof prompt, format.c_str(), GoodLabel(good), 0u, limit);
        const int32_t n = AskCeasefireNumber(limit, GoodUnit(good), prompt);
        // -1 means cancelled and keeps the old amount. An entry of 0 takes the good out of the
        // proposal, since only amounts above 0 count.
        if (n != -1) m_terms.goods[good] = n;
    } else {
        uint32_t items[ITEM_COUNT];
        const int n = nListCeasefireValuables(m_record, items);
        if (n <= 0) return;
        const int chosen = ChooseCeasefireValuable(items, n, m_z);
        // Unlike a cancelled amount, a choice that isn't a valid item clears the valuable chosen
        // before.
        m_terms.valuable = bIsValidItemId(chosen) ? chosen : ITEM_NONE;
    }
    AfterChange();
}

// Accepts 0 to 60 months; 0 removes the ceasefire from the terms and -1 leaves them as they were.
void CCeasefireProposalWindow::SetMonths() {
    if (!ConfirmReplace(CEASE_KIND_MONTHS)) return;
    const std::string format = std::string(Big5("%s")) + "\n(%u" + Big5("～") + "%u)";
    char prompt[96];
    SPrintf(prompt, sizeof prompt, format.c_str(), Big5C("停戰協定"), 0u, 60u);
    const int32_t n = AskCeasefireNumber(60, Big5C("個月"), prompt);
    if (n != -1) m_terms.months = n;
    AfterChange();
}

// Checks only the range of the number. Whether a term or good is available is enforced by its
// button being disabled, so a direct caller has to respect that itself.
void CCeasefireProposalWindow::RunCommand(int command) {
    if (command < 0 || command > 23) return;
    PlayInterfaceEffect(command == kDecide ? 118 : command == kStop || command == kBack ? 119 : 120);
    switch (command) {
    case 0: SetPage(1); break;
    case 1: SetPage(2); break;
    case 2: SetMonths(); break;
    case 3:
        m_terms.ClearProposal();
        AfterChange();
        break;
    case kDecide: {
        const int yes = AskCeasefireQuestion(m_mode == 2 ? 12533 : 12531, 1);
        g_MessageWindow.End();
        // Both assignments belong to the if. The result must be in place when the loop closes: 0
        // means decided, -1 stopped; after a "no" the loop just goes on.
        if (yes) g_ModalResult = 0, g_ModalClose = 1;
        break;
    }
    case kStop: {
        const int yes = AskCeasefireQuestion(m_mode == 2 ? 12534 : 12532, 1);
        g_MessageWindow.End();
        if (yes) g_ModalResult = -1, g_ModalClose = 1;
        break;
    }
    // The goods page returns to the page it was opened from, which the camp determines: 1 for the
    // attackers, 2 for the defenders. The other pages return to page 0.
    case kBack: SetPage(m_page == 3 ? (m_terms.camp == 1 ? 1 : 2) : 0); break;
    case 7:
    case 13: SetPoliticalTerm(1); break;
    case 8:
    case 14: SetPoliticalTerm(2); break;
    case 9:
    case 15: SetPoliticalTerm(3); break;
    case 10:
    case 16: SetPoliticalTerm(4); break;
    case 11: SetAllianceTerm(); break;
    case 12:
    case 17: SetPage(3); break;
    // Commands 18 to 23 are left, which gives goods 0 to 5.
    default: SetGood(command - 18); break;
    }
}

void CCeasefireProposalWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    // The event's result is the id of the clicked button, the same number as its command.
    RunCommand(ev.result);
}

void CCeasefireProposalWindow::OnTimer() {
    // Steps the prompt only while it is on its way in or out; a caption at rest costs no update.
    if (m_caption && m_caption->state != kCaptionHidden && m_caption->state != kCaptionShown) {
        CUpdateScope batch;
        m_caption->Step();
    }
}

// A right click goes back one page, and on the first page it acts as the stop command with its
// question.
int CCeasefireProposalWindow::OnRightClick(UiEventRecord&) {
    // There is no input to wait for when the commands run without a UI.
    if (GetUiManager()) WaitInputReleased();
    if (m_page == 0) {
        RunCommand(kStop);
    } else {
        PlayInterfaceEffect(119);
        SetPage(m_page == 3 ? (m_terms.camp == 1 ? 1 : 2) : 0);
    }
    return 1;
}

void CCeasefireProposalWindow::Hide() {
    if (!m_built) return;
    m_built = false;
    // The fade needs the screen to keep updating, so it runs before the scope below is opened.
    if (m_caption) m_caption->FadeOut(1, 1);
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    for (CTextButton*& b : m_buttons) RemoveTextButton(*this, b);
    if (m_caption) {
        m_caption->Hide();
        m_caption->Destroy();
        delete m_caption;
        m_caption = nullptr;
    }
}

void SetCeasefireProposalHooks(const CeasefireProposalHooks& hooks) { g_ProposalHooks = hooks; }

// Returns the amount, or -1 when cancelled. The hook gets only the maximum, since unit and prompt
// are of use only on screen.
int32_t AskCeasefireNumber(uint32_t maximum, const char* unit, const char* prompt) {
    if (g_ProposalHooks.askNumber) return g_ProposalHooks.askNumber(static_cast<int>(maximum));
    return AskNumber(0, maximum, 0, unit, prompt, nullptr, 1);
}

int ChooseCeasefireValuable(const uint32_t* items, int count, uint32_t z) {
    if (g_ProposalHooks.chooseItem) return g_ProposalHooks.chooseItem(items, count);
    CListSelection selection;
    return nChooseItem(&selection, items, count, nullptr, 0, 18, nullptr, z, 1);
}

// Commands run on a window that is never shown: what the tests drive.
CProposalCommands::CProposalCommands(CCeasefireOwner& owner, CWarRecord& record, CeasefireTerms& terms, int mode)
    : m_window(new CCeasefireProposalWindow(owner, record, terms, mode)) {}
// Deleting the window also hides it if Show had created it.
CProposalCommands::~CProposalCommands() { delete m_window; }
void CProposalCommands::Run(int command) { m_window->RunCommand(command); }
void CProposalCommands::RightClick() {
    UiEventRecord ev{};
    m_window->OnRightClick(ev);
}
void CProposalCommands::Show(uint32_t z) { m_window->Create(z, 0); }
int CProposalCommands::GetPage() const { return m_window->GetPage(); }
void CProposalCommands::SetPage(int page) { m_window->SetPage(page); }

// Returns 0 when the player decides and -1 when he stops or when there is no UI. The terms may
// have been changed in both cases.
int RunProposalWindow(CCeasefireOwner& owner, CWarRecord& record, CeasefireTerms& terms, int mode, uint32_t z) {
    if (!GetUiManager()) return -1;
    CCeasefireProposalWindow window(owner, record, terms, mode);
    window.Create(z);
    const int32_t result = RunModal();
    window.Hide();
    return result == 0 ? 0 : -1;
}

// ------------------------------------------------------ the situation view

class CSituationView : public CCeasefireOwner {
public:
    // Init fills the terms at once, so whatever they held before is replaced as soon as a view is
    // made, even if it is never built. Sides 1 to 4 count as attackers, any other side as
    // defenders.
    CSituationView(CWarRecord& record, int side, int negotiator, CeasefireTerms& terms)
        : m_record(record),
          m_side(side),
          m_negotiator(negotiator),
          m_terms(terms),
          m_camp(side >= 1 && side <= 4 ? 1 : 0) {
        m_terms.Init(record, m_camp, negotiator);
    }
    ~CSituationView() override { Close(); }
    void Redraw() override {
        CUpdateScope batch;
        RedrawTermsList();
        RedrawGauge();
    }
    void RedrawGauge() {
        if (m_valueGauge) m_valueGauge->ShowValue(m_terms.value);
    }
    void RedrawTermsList() { DrawTermsList(m_list, m_record, m_terms); }
    void Build(uint32_t z);
    void Close();
    void DrawPanels();
    void DrawAll() {
        DrawPanels();
        Redraw();
    }
    int Run();
    CCeasefireProposalWindow* Window() const { return m_window; }

private:
    CWarRecord& m_record;
    int m_side;
    int m_negotiator;
    CeasefireTerms& m_terms;
    int m_camp;
    CPictureWindow* m_backdrop = nullptr;
    CPanelFrame* m_title = nullptr;
    CPanelFrame* m_large = nullptr;
    CPictureWindow* m_picture = nullptr;
    CSituationGauge* m_situationGauge = nullptr;
    CValueGauge* m_valueGauge = nullptr;
    CPanelFrame* m_list = nullptr;
    CCeasefireProposalWindow* m_window = nullptr;
    bool m_built = false;
};

void CSituationView::Build(uint32_t z) {
    m_built = true;
    {
        CUpdateScope batch;
        // Paired with PopLayer in Close; m_built makes sure that one Build is followed by only one
        // pop.
        if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
        m_backdrop = NewDimmedBackdrop(GetCeasefireBackdropPicture(m_record.GetPlaceId(), m_camp == 0), z);
        // The centre picture lies on the large panel's back under its
        // plates; the gauges, created after the plates at their z-order,
        // stand in front of them; the proposal window above all.
        const PanelLayers panels{z + 1, z + 2, z + 2};
        m_title = NewPanel(CRect(16, 16, 190, 58), panels);
        m_large = NewPanel(CRect(16, 78, 582, 244), panels);
        m_picture = NewPicture(kCentrePicture, CPoint{146, 139}, z + 1);
        const int own = m_camp == m_record.GetPlayerCamp() ? 1 : 0;
        m_situationGauge = new CSituationGauge;
        m_situationGauge->Create(own, m_terms.situation, CPoint{249, 177}, z + 2);
        m_valueGauge = new CValueGauge;
        // Starts from the value of the persons alone, which becomes the fixed reference; Redraw
        // later supplies the value with the terms included.
        m_valueGauge->Create(m_camp, own, m_terms.persons, CPoint{249, 237}, z + 2);
        m_list = CreateTermsPanel(CPoint{168, 326}, panels);
        // Tells the window whether the protagonist himself commands the side, which changes its
        // prompt.
        const int mode = m_record.GetUnitPerson(m_side, 0) == GetProtagonistId() ? 0 : 1;
        m_window = new CCeasefireProposalWindow(*this, m_record, m_terms, mode);
        m_window->Create(z + 3, 0);
        // Comes last because it needs the panels, the list and the gauge to exist.
        DrawAll();
        // The transition composes the view itself inside the open update.
        TransSplitVert(1, 0);
    }
}

void CSituationView::DrawPanels() {
    if (m_title) {
        CTextPrinter p(m_title->TopSurface());
        p.SetGlyphSize(kCeasefireViewTitleGlyph);
        Plate(m_title, 15, 15, 160, 32);
        p.SetColour(kValueColour);
        p.PrintAtXY(23, 17, Big5C(m_camp == 1 ? "設定要求項目" : "設定供與項目"));
        Invalidate(m_title);
    }
    if (!m_large) return;
    CTextPrinter p(m_large->TopSurface());
    p.SetGlyphSize(kCeasefireViewGlyph);
    const int mainSide = m_camp == 1 ? 1 : 0;
    // The proposing camp stands on the left and the other on the right, each shown through its
    // main side, 0 or 1.
    for (int column = 0; column < 2; ++column) {
        const int x0 = column == 0 ? 15 : 391;
        const int side = column == 0 ? mainSide : 1 - mainSide;
        const int owner = m_record.Side(side).GetOwnerFactionId();
        DrawFactionPlate(m_large, p, x0, 11, owner);
        Plate(m_large, x0, 35, 176, 24);
        const std::string army = PersonName(m_record.GetUnitPerson(side, 0)) + Big5("軍團");
        p.PrintAtXY(x0 + 8, 37, army.c_str());
        const int shown = side == m_side ? m_negotiator : m_terms.opposing;
        if (bIsAnyPersonId(shown)) DrawFramedPortrait(m_large->TopSurface(), CPoint{column == 0 ? 41 : 449, 61}, shown);
        const char* labels[3] = {Big5C("士卒數"), Big5C("糧草"), Big5C("軍資金")};
        // Troops are counted for the whole camp, while provisions and war funds are those of its
        // main side alone.
        const uint32_t values[3] = {static_cast<uint32_t>(m_record.nGetCampTroops(GetSiegeCampOfSide(side))),
                                    static_cast<uint32_t>(m_record.Side(side).GetProvisions()),
                                    static_cast<uint32_t>(m_record.Side(side).GetWarFunds())};
        for (int r = 0; r < 3; ++r) {
            const int y = 157 + 24 * r;
            Plate(m_large, x0, y, 144, 24);
            PrintLabel(p, x0 + 8, y + 2, labels[r]);
            p.SetColour(kValueColour);
            p.PrintfAt(x0 + 80, y + 2, "%7u", values[r]);
        }
    }
    DrawSituationCentre(m_large, p, 71, m_terms.situation);
    Invalidate(m_large);
}

void CSituationView::Close() {
    if (!m_built) return;
    m_built = false;
    {
        CUpdateScope batch;
        // The window goes first: it lies on top and holds references to this view and its terms.
        if (m_window) {
            m_window->Hide();
            delete m_window;
            m_window = nullptr;
        }
        DeleteOwnedWindow(m_situationGauge);
        DeleteOwnedWindow(m_valueGauge);
        DeleteOwnedWindow(m_picture);
        DeleteOwnedWindow(m_backdrop);
        DeletePanel(m_title);
        DeletePanel(m_large);
        DeletePanel(m_list);
        if (CUiManager* ui = GetUiManager()) ui->PopLayer();
        TransSplitVert(0, 0);
    }
}

// The compose hook is asked before the check for a UI, so proposals can be made without a screen.
// Returns 0 for a decided proposal and -1 otherwise.
int CSituationView::Run() {
    if (g_ProposalHooks.compose) return g_ProposalHooks.compose(m_record, m_terms, 0);
    if (!GetUiManager()) return -1;
    Build(1280);
    const int32_t result = RunModal();
    Close();
    return result == 0 ? 0 : -1;
}

int RunSituationView(CWarRecord& record, int side, int negotiator, CeasefireTerms& terms) {
    CSituationView view(record, side, negotiator, terms);
    return view.Run();
}

// The caller owns the view and ends it with CloseSituationView. The view keeps references to the
// record and the terms, so both must outlive it. Without a UI it is returned unbuilt.
CSituationView* OpenSituationView(CWarRecord& record, int side, int negotiator, CeasefireTerms& terms, uint32_t z) {
    auto* view = new CSituationView(record, side, negotiator, terms);
    if (GetUiManager()) view->Build(z);
    return view;
}

void CloseSituationView(CSituationView*& view) {
    if (!view) return;
    view->Close();
    delete view;
    view = nullptr;
}

// Null when the view is missing, unbuilt or closed, as the window exists only between Build and
// Close.
CSpriteButton* GetSituationProposalButton(const CSituationView* view, int command) {
    return view && view->Window() ? view->Window()->Button(command) : nullptr;
}

void SetSituationProposalPage(CSituationView* view, int page) {
    if (view && view->Window()) view->Window()->SetPage(page);
}

// -1 when there is no window, so it can't be mistaken for page 0.
int GetSituationProposalPage(const CSituationView* view) {
    return view && view->Window() ? view->Window()->GetPage() : -1;
}

// ------------------------------------------------------ the talks screen

CCeasefireTalks::~CCeasefireTalks() { Close(); }

void CCeasefireTalks::Build(uint32_t z) {
    if (!GetUiManager()) return;
    m_built = 1;
    const CeasefireTerms& p = *m_proposal;
    // The flag 0 given here is matched by the 1 that Close passes, and only if the siege screen
    // shows this very war.
    if (IsSiegeScreenOf(m_record) && g_SiegeScreen) g_SiegeScreen->PlayWeatherSound(0);
    {
        CUpdateScope batch;
        if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
        m_backdrop = NewDimmedBackdrop(GetCeasefireBackdropPicture(m_record->GetPlaceId(), p.camp == 1), z);
        m_large = NewPanel(CRect(16, 34, 582, 220), {z + 1, z + 3, z + 4});
        // Has a z-order of its own between the panel's back at z + 1 and its plates at z + 3, so
        // the order of creation doesn't matter here.
        m_picture = NewPicture(kCentrePicture, CPoint{146, 99}, z + 2);
        const int own = p.camp == m_record->GetPlayerCamp() ? 1 : 0;
        m_situationGauge = new CSituationGauge;
        m_situationGauge->Create(own, p.situation, CPoint{249, 137}, z + 5);
        m_valueGauge = new CValueGauge;
        m_valueGauge->Create(p.camp, own, p.persons, CPoint{249, 197}, z + 5);
        m_proposalList = CreateTermsPanel(CPoint{168, 262}, {z + 6, z + 8, z + 9});
        DrawTermsList(m_proposalList, *m_record, p);
        // Created now but kept hidden until ShowCounterList reveals it; Redraw is what fills it.
        m_counterList = CreateTermsPanel(CPoint{320, 262}, {z + 6, z + 8, z + 9});
        if (m_counterList) m_counterList->Show(0);
        if (m_large) {
            CTextPrinter t(m_large->TopSurface());
            t.SetGlyphSize(kCeasefireViewGlyph);
            CSurface marks;
            const bool haveMarks = LoadArchiveImage(&marks, kEloquenceMarks, 0) != 0;
            if (haveMarks) marks.SetColourKey16(0);
            const int mainSide = p.camp == 1 ? 1 : 0;
            for (int column = 0; column < 2; ++column) {
                const int x0 = column == 0 ? 15 : 423;
                const int side = column == 0 ? mainSide : 1 - mainSide;
                const int person = column == 0 ? p.negotiator : p.opposing;
                const int owner = m_record->Side(side).GetOwnerFactionId();
                DrawFactionPlate(m_large, t, x0, 15, owner);
                Plate(m_large, x0, 39, 144, 24);
                t.PrintAtXY(x0 + 8, 41, PersonName(person).c_str());
                if (bIsAnyPersonId(person))
                    DrawFramedPortrait(m_large->TopSurface(), CPoint{column == 0 ? 29 : 461, 65}, person);
                const CArmy* army = m_record->GetSideArmy(side);
                Plate(m_large, x0, 161, 120, 24);
                PrintLabel(t, x0 + 8, 163, Big5C("辯才"));
                const int level = bIsAnyPersonId(person) ? GetArmyUnitSkill(army, person, 13) : 0;
                const bool ill = bIsPersonId(person) && GetPerson(person).bIsIll();
                // Five marks are always drawn. Those beyond the level come from column 80. The
                // others come from 96 when the speaker is ill, from 64 when the level is 5 or
                // more, else from their own column: level 3 takes 0, 16, 32, 80, 80.
                for (int i = 0; i < 5 && haveMarks; ++i) {
                    int from = 80;
                    if (i < level) from = ill ? 96 : level >= 5 ? 64 : 16 * i;
                    DrawPicturePart(m_large->TopSurface(), marks, CRect(from, 0, 16, 16),
                                    CPoint{x0 + 48 + 16 * i, 165});
                }
                Plate(m_large, x0, 185, 120, 24);
                PrintLabel(t, x0 + 8, 187, Big5C("智謀"));
                t.SetColour(kValueColour);
                t.PrintfAt(x0 + 48, 187, "%8u",
                           static_cast<uint32_t>(bIsAnyPersonId(person) ? GetArmyUnitAbility(army, person, 3) : 0));
            }
            DrawSituationCentre(m_large, t, 75, p.situation);
            Invalidate(m_large);
        }
        // Inside the open scope, so the finished screen appears through the transition and not
        // piece by piece before it.
        TransIris(1, 0);
    }
}

// Can be called repeatedly and is also run by the destructor; nothing happens unless Build got as
// far as setting m_built.
void CCeasefireTalks::Close() {
    if (!m_built) return;
    m_built = 0;
    {
        CUpdateScope batch;
        DeleteOwnedWindow(m_situationGauge);
        DeleteOwnedWindow(m_valueGauge);
        DeleteOwnedWindow(m_picture);
        DeleteOwnedWindow(m_backdrop);
        DeletePanel(m_large);
        DeletePanel(m_proposalList);
        DeletePanel(m_counterList);
        if (CUiManager* ui = GetUiManager()) ui->PopLayer();
        TransIris(0, 0);
    }
    if (IsSiegeScreenOf(m_record) && g_SiegeScreen) g_SiegeScreen->PlayWeatherSound(1);
}

// Shows the working terms, not the proposal. The gauge keeps the reference it got from the
// proposal in Build, so only its strip changes.
void CCeasefireTalks::Redraw() {
    if (!m_built) return;
    CUpdateScope batch;
    if (m_valueGauge) m_valueGauge->ShowValue(m_working.value);
    DrawTermsList(m_counterList, *m_record, m_working);
}

void CCeasefireTalks::ShowGaugeValue(int value) {
    if (m_valueGauge) m_valueGauge->ShowValue(value);
}

void CCeasefireTalks::SlideProposalPanel(int fromX, int toX) {
    // Recorded even when there is no panel, so the position is known without a screen too.
    m_proposalX = toX;
    if (!m_proposalList) return;
    const int step = fromX < toX ? 16 : -16;
    // One update per step makes the movement visible. The distance must be a multiple of 16 for
    // the panel to land on toX: from 168 to 24 takes 9 steps of -16. With equal ends it is placed
    // there once.
    for (int x = fromX; step > 0 ? x <= toX : x >= toX; x += step) {
        CUpdateScope batch;
        m_proposalList->MoveTo(x, 262);
    }
}

void CCeasefireTalks::ShowCounterList(int flag) {
    if (!m_counterList) return;
    CUpdateScope batch;
    m_counterList->Show(flag);
}
