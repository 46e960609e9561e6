/*
 * Runs a full-screen card browser: an overview of six categories, then pages of eight cards per
 * category, with a modal detail dialog for a clicked card. RunCardCatalogue builds the id lists
 * once, and the window reads them through a pointer until it is hidden. The same eight cells serve
 * both views: m_view is 0 for the overview and otherwise the category index plus one. OnEvent
 * turns clicks into commands that switch view, page or dialog, while OnTimer moves and pulses the
 * hover highlight. Create pushes a UI layer and the shared background, and Hide has to pop both.
 */
#include "shell/card_catalogue.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "shell/background_layer.h"
#include "shell/drop_window.h"
#include "shell/new_game.h"
#include "shell/system_file.h"
#include "shell/title_extras.h"
#include "ui/card_window.h"
#include "ui/cursor_set.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/player.h"
#include "world/world_constants.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kRatePlate = 529752;
constexpr uint32_t kCardBack = 529664;
constexpr uint32_t kHighlightInner = 90123, kHighlightOuter = 90124;
// In a 555 surface the three colour channels fill the low 15 bits, so a key with only the top bit
// set cannot equal a colour written with that bit clear.
constexpr uint16_t kKey = 0x8000;
constexpr uint16_t kText = 0x1084;
constexpr int kPlateDecoration = 20;
constexpr uint32_t kCatalogueZ = 2, kControlZ = 1300, kDetailZ = 1305;
// The full-width percent sign of the Big5 set. (The sign's code in the
// Japanese double-byte set, 0x81 0x93, is no Big5 character: printed as two
// single bytes it would show as stray glyphs.)
constexpr char kPercent[] = "\xA2\x48";

// Rows are indexed by category number, which is not the order on screen. Row 2, for instance, has
// position 4 and so gets the fifth tab from the left. A reordering of rows would break the match
// with the category numbers that fill the lists.
struct CategoryDesc {
    const char* label;
    int position;  // tab order from the left and page background style
    uint32_t tab, overview;
    CPoint cell;
};
const CategoryDesc kCategories[kCardCategories] = {
    {"主角", 0, 529777, 529783, {100, 100}}, {"稱號", 1, 529778, 529784, {260, 100}},
    {"名勝", 4, 529781, 529787, {100, 324}}, {"武功", 2, 529779, 529785, {420, 100}},
    {"戰爭", 3, 529780, 529786, {580, 100}}, {"其他", 5, 529782, 529788, {260, 324}},
};

// Tabs are 104 pixels apart: category 2 has position 4, so its tab starts at x = 21 + 416 = 437.
CPoint TabPos(int c) { return CPoint{21 + 104 * kCategories[c].position, 61}; }
// The 72-pixel counter plate is centred over the 120-pixel picture, (120 - 72) / 2 = 24, and its
// 24-pixel height ends exactly where the picture begins.
CPoint CounterPos(int c) { return CPoint{kCategories[c].cell.x + 24, kCategories[c].cell.y - 24}; }

int g_detailsOpened = 0;

// The caller owns the returned canvas, which is neither attached nor printed on yet.
CCanvasWindow* NewCanvas(const CPoint& at, uint32_t z, const CSize& size) {
    auto* c = new CCanvasWindow;
    c->CreateCanvas(at, z, size, nullptr);
    if (CSurface* s = c->OwnedSurface()) s->Clear(nullptr);
    return c;
}

// A plate of decoration 20 over the rect with the text at (x, 2).
void PrintPlate(CSurface* s, const CRect& r, int x, const char* text) {
    if (!s) return;
    // The same label is reprinted in place on page changes, so the old text and its alpha have to
    // go before the plate is drawn again.
    s->Clear(&r);
    s->FillAlpha(&r, 0);
    DrawDecoration(s, kPlateDecoration, &r, 0);
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetColour(kText);
    printer.PrintAtXY(r.x + x, r.y + 2, text);
    s->SetDirty(1);
}

// Counts bytes, not characters: a two-character Big5 word gives 4.
int TextLength(const char* s) { return static_cast<int>(std::strlen(s)); }

}  // namespace

// ------------------------------------------------------------------ lists

int CardCatalogueLists::Total() const {
    int n = 0;
    for (const auto& l : ids) n += static_cast<int>(l.size());
    return n;
}

int CardCatalogueLists::TotalSeen() const {
    int n = 0;
    for (int s : seen) n += s;
    return n;
}

// Fills each category in ascending id order and counts the seen entries. Only category 0 is then
// reordered. The lists are emptied first, so the same object can be filled again.
void BuildCardCatalogueLists(CardCatalogueLists& lists) {
    for (auto& l : lists.ids) l.clear();
    lists.seen.fill(0);
    for (int id = 0; id < CATALOGUE_COUNT; ++id) {
        if (!bIsCatalogueEntryListed(id)) continue;
        const int c = GetCatalogueCategory(id);
        // Guards the array index below; an entry with a category outside the table is left out of
        // the totals as well.
        if (c < 0 || c >= kCardCategories) continue;
        lists.ids[c].push_back(id);
        if (g_SystemFile.bIsPersonSeen(id)) ++lists.seen[c];
    }
    // Unseen persons get the largest key and so follow the seen ones. Seen ids 5 and 9 with
    // reading orders 7 and 2, plus unseen id 3, end up as 9, 5, 3. The page header relies on this
    // when it counts pages from the seen persons alone.
    auto key = [](int id) -> uint32_t {
        return g_SystemFile.bIsPersonSeen(id) ? static_cast<uint32_t>(GetPersonReadingOrder(id)) : 0xFFFFFFFFu;
    };
    // The stable sort keeps entries with equal keys, such as the unseen ones, in id order.
    std::stable_sort(lists.ids[0].begin(), lists.ids[0].end(), [&](int a, int b) { return key(a) < key(b); });
}

// The result is in tenths of a percent, rounded down: 37 seen of 240 gives 37000 / 240 = 154,
// shown as 15.4. It reaches 1000 only when everything is seen, and an empty catalogue gives 0
// instead of dividing by zero.
uint32_t CardCollectionRate(const CardCatalogueLists& lists) {
    const uint32_t total = static_cast<uint32_t>(lists.Total());
    return total ? static_cast<uint32_t>(lists.TotalSeen()) * 1000u / total : 0;
}

std::string CardRateText(uint32_t tenths) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %3u.%1u%s", Big5C("蒐集率"), tenths / 10, tenths % 10, kPercent);
    return text;
}

// ------------------------------------------------------------------ pairs

void CWindowPair::SetVisible(int flag) {
    if (first) first->SetVisible(flag);
    if (second) second->SetVisible(flag);
}

// The pair counts as shown only while both windows are; OnTimer uses this to decide whether to
// pulse the highlight.
int CWindowPair::bIsShown() const { return bIsWindowShown(first) && bIsWindowShown(second) ? 1 : 0; }

void CWindowPair::SetSecondOpacity(uint8_t value) {
    if (second) second->SetOpacity(value);
}

// The pair owns both windows. Each leaves the window tree before it is reset and deleted, and the
// cleared pointer lets a second call pass without effect.
void CWindowPair::Destroy() {
    for (CWindow** w : {&first, &second})
        if (*w) {
            (*w)->Detach();
            (*w)->Reset();
            delete *w;
            *w = nullptr;
        }
}

// ------------------------------------------------------------------ cells

void CCardCell::Create(const CPoint& at, int flag) {
    titleFlag = flag;
    picture = new CPictureWindow;
    picture->CreateSurface(at, 1295, kFormat555, CSize{120, 192}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (CSurface* s = picture->OwnedSurface()) {
        s->SetColourKey16(kKey);
        // Filled with the key colour so that the cell starts out blank until ShowCategory or
        // ShowCard draws into it.
        s->FillRect(nullptr, kKey);
    }
    // The canvas is larger than either plate printed on it; ShowCategory narrows the window to 72
    // x 24 and ShowCard to 64 x 24, through both size and source rectangle.
    label = NewCanvas(at, 1295, CSize{120, 56});
    picture->Attach();
    label->Attach();
    SetPos(at);
}

void CCardCell::SetPos(const CPoint& at) {
    if (picture) picture->SetPos(at);
    // Only a provisional place for the label: ShowCategory and ShowCard set their own label
    // position afterwards.
    if (label) label->SetPos(CPoint{at.x, at.y - 20});
}

void CCardCell::SetVisible(int flag) {
    if (picture) picture->SetVisible(flag);
    if (label) label->SetVisible(flag);
}

// Turns the cell into an overview entry. The picture stays where it is, so the caller places the
// cell first, but the counter goes to the position the table gives for category k. With no card in
// the cell, shownId becomes kCardNoEntry.
void CCardCell::ShowCategory(int k, int seen, int total) {
    CUpdateScope update;
    shownId = kCardNoEntry;
    CSurface* s = picture ? picture->OwnedSurface() : nullptr;
    if (s) {
        s->FillRect(nullptr, kKey);
        CSurface art;
        if (LoadArchiveImage(&art, kCategories[k].overview, 0)) {
            // Palette index 0 is the transparent colour of 8-bit art; without the key its
            // background would cover the cell.
            if (art.Format() == kFormat8) art.SetColourKey8(0);
            s->Blit(&art, nullptr, nullptr, 255);
        }
        const char* name = Big5C(kCategories[k].label);
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{12, 24});
        printer.vertical = 1;
        printer.SetColour(0x7BDE);
        // The length is in bytes, so a two-character label starts at y = 84 and a label of another
        // length at 72.
        printer.PrintAtXY(24, TextLength(name) == 4 ? 84 : 72, name);
        s->SetDirty(1);
        picture->SetSourceRectPS(CPoint{0, 0}, CSize{120, 192});
        picture->SetVisible(1);
    }
    if (CSurface* l = label ? label->OwnedSurface() : nullptr) {
        l->Clear(nullptr);
        l->FillAlpha(nullptr, 0);
        char text[32];
        std::snprintf(text, sizeof text, "%3u/%u", static_cast<unsigned>(seen), static_cast<unsigned>(total));
        PrintPlate(l, CRect(0, 0, 72, 24), 8, text);
        label->SetSize(CSize{72, 24});
        label->SetSourceRectPS(CPoint{0, 0}, CSize{72, 24});
        label->SetPos(CounterPos(k));
        label->SetVisible(1);
    }
}

// Draws one catalogue entry with n on the plate above it. The label is placed from the picture's
// current rectangle, so SetPos has to come before this call. An id outside the catalogue hides the
// whole cell, which is how the blank slots of a last page disappear.
void CCardCell::ShowCard(int id, int n) {
    CUpdateScope update;
    number = n;
    if (id < 0 || id >= CATALOGUE_COUNT) {
        shownId = kCardNoEntry;
        SetVisible(0);
        return;
    }
    shownId = id;
    if (CSurface* s = picture ? picture->OwnedSurface() : nullptr) {
        s->FillRect(nullptr, kKey);
        // An unseen entry shows the card back but keeps its number plate. Unseen persons do not
        // get this far from ShowPage, which passes kCardNoEntry for them.
        if (!g_SystemFile.bIsPersonSeen(id)) {
            CSurface back;
            if (LoadArchiveImage(&back, kCardBack, 0)) {
                if (back.Format() == kFormat8) back.SetColourKey8(0);
                s->Blit(&back, nullptr, nullptr, 255);
            }
        } else {
            CSurface card;
            card.bCreate(kFormat555, CSize{120, 192}, nullptr, nullptr, 0, nullptr, 0);
            card.SetColourKey16(kKey);
            // The card is composed on a surface of its own filled with the key colour, so the
            // parts DrawCatalogueCard leaves untouched stay keyed.
            card.FillRect(nullptr, kKey);
            DrawCatalogueCard(id, &card, 1, titleFlag);
            s->Blit(&card, nullptr, nullptr, 255);
        }
        s->SetDirty(1);
        picture->SetVisible(1);
    }
    if (CSurface* l = label && picture ? label->OwnedSurface() : nullptr) {
        l->Clear(nullptr);
        l->FillAlpha(nullptr, 0);
        char text[16];
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(n));
        // Centres the number at 8 pixels per digit: "12" is 16 wide and starts at (64 - 16) / 2 =
        // 24.
        PrintPlate(l, CRect(0, 0, 64, 24), (64 - 8 * TextLength(text)) / 2, text);
        label->SetSize(CSize{64, 24});
        label->SetSourceRectPS(CPoint{0, 0}, CSize{64, 24});
        const CRect r = picture->GetRect();
        // The 28 centres the 64-pixel plate on the 120-pixel card; at 22 pixels up, the 24-pixel
        // plate overlaps the card's top edge by two.
        label->SetPos(CPoint{r.x + 28, r.y - 22});
        label->SetVisible(1);
    }
}

void CCardCell::Destroy() {
    DropWindow(picture);
    DropWindow(label);
}

// ------------------------------------------------------------ page header

void CCardPageHeader::Create(int n, int seen, int total, CNode*) {
    // Takes the one-based category number, the same form as m_view.
    const int c = n - 1;
    // Rounds up to whole pages of eight: 17 entries give 24 / 8 = 3 pages and none give 0.
    // Category 0 counts only seen persons, since the unseen ones sort to the end and are not
    // shown.
    pageCount = ((c == 0 ? seen : total) + 7) / 8;
    background = new CPictureWindow;
    background->CreateSurface(CPoint{0, 83}, 1285, kFormat8, CSize{800, 460}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    ComposePageBackground(background->OwnedSurface(), kCategories[c].position);
    pageLabel = NewCanvas(CPoint{404, 562}, 1286, CSize{128, 24});
    countLabel = NewCanvas(CPoint{560, 562}, 1286, CSize{128, 24});
    char text[64];
    std::snprintf(text, sizeof text, "%s %3d/%3d", Big5C("蒐集數"), seen, total);
    // Printed just once, because the counts come from lists that are built before the window
    // opens.
    PrintPlate(countLabel->OwnedSurface(), CRect(0, 0, 128, 24), 8, text);
    background->Attach();
    pageLabel->Attach();
    countLabel->Attach();
    // Prints the first page number, so it needs the page label and pageCount to be set already.
    SetPage(0);
}

// Pages count from 0 here and from 1 on the label. The header keeps the page, so each category
// returns to where it was left.
void CCardPageHeader::SetPage(int p) {
    page = p;
    char text[64];
    std::snprintf(text, sizeof text, "  %s  %u/%u", Big5C("頁"), static_cast<unsigned>(p + 1),
                  static_cast<unsigned>(pageCount));
    if (pageLabel) PrintPlate(pageLabel->OwnedSurface(), CRect(0, 0, 128, 24), (128 - 8 * TextLength(text)) / 2, text);
}

void CCardPageHeader::SetVisible(int flag) {
    CUpdateScope update;
    if (background) background->SetVisible(flag);
    if (pageLabel) pageLabel->SetVisible(flag);
    if (countLabel) countLabel->SetVisible(flag);
}

void CCardPageHeader::Destroy() {
    DropWindow(background);
    DropWindow(pageLabel);
    DropWindow(countLabel);
}

// ----------------------------------------------------------------- window

int CCardCatalogueWindow::DetailsOpened() { return g_detailsOpened; }

// Hide does nothing once m_built is cleared, so the explicit Hide in RunCardCatalogue and this one
// tear the window down only once.
CCardCatalogueWindow::~CCardCatalogueWindow() { CCardCatalogueWindow::Hide(); }

// Attaches the windows held directly by the catalogue. Cells and page headers attach their own
// windows when they are created, and Create attaches the buttons.
int CCardCatalogueWindow::Attach() {
    const int r = CContainer::Attach();
    for (CWindow* w : {m_rate.first, m_rate.second})
        if (w) w->Attach();
    for (CPictureWindow* t : m_tabs)
        if (t) t->Attach();
    for (CCanvasWindow* t : m_tabLabels)
        if (t) t->Attach();
    // The outer frame is attached only if the inner one was, so the highlight is not left with its
    // outer half alone.
    if (m_highlight.first && m_highlight.first->Attach() && m_highlight.second) m_highlight.second->Attach();
    return r;
}

int CCardCatalogueWindow::Detach() {
    for (CWindow* w : {m_rate.first, m_rate.second, m_highlight.first, m_highlight.second})
        if (w) w->Detach();
    for (CPictureWindow* t : m_tabs)
        if (t) t->Detach();
    for (CCanvasWindow* t : m_tabLabels)
        if (t) t->Detach();
    return CContainer::Detach();
}

void CCardCatalogueWindow::CreateCollectionRate() {
    auto* plate = new CPictureWindow;
    plate->LoadImage(CPoint{58, 62}, 1285, kRatePlate, nullptr, 0);
    if (CSurface* s = plate->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    CCanvasWindow* canvas = NewCanvas(CPoint{240, 18}, 1295, CSize{128, 24});
    PrintPlate(canvas->OwnedSurface(), CRect(0, 0, 128, 24), 8, CardRateText(CardCollectionRate(*m_lists)).c_str());
    m_rate.first = canvas;
    m_rate.second = plate;
}

void CCardCatalogueWindow::Create() {
    g_CursorSet.PushCursor(3);
    CUpdateScope update;
    CUiManager* ui = GetUiManager();
    // The layer pushed here and the background pushed next are given back at the end of Hide, so
    // each Create needs one Hide.
    if (ui) ui->PushLayer(nullptr);
    PushBackground(kExtrasBackdrop, Big5C("卡一覽"), this, 0, 1, 1);
    CreateCollectionRate();
    // The first six cells start as the category pictures of the overview. The last two are needed
    // only on card pages and stay hidden until then.
    for (int k = 0; k < kCardCellCount; ++k) {
        m_cells[k].Create(k < kCardCategories ? kCategories[k].cell : CPoint{0, 0}, m_titleFlag);
        if (k < kCardCategories) m_cells[k].ShowCategory(k, m_lists->seen[k], static_cast<int>(m_lists->ids[k].size()));
        else m_cells[k].SetVisible(0);
    }
    for (int c = 0; c < kCardCategories; ++c) {
        auto* tab = new CPictureWindow;
        tab->LoadImage(TabPos(c), 1280, kCategories[c].tab, nullptr, 0);
        if (CSurface* s = tab->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
        tab->SetVisible(0);
        m_tabs[c] = tab;
        CCanvasWindow* label = NewCanvas(CPoint{TabPos(c).x + 16, TabPos(c).y + 4}, 1280, CSize{80, 32});
        if (CSurface* s = label->OwnedSurface()) {
            CTextPrinter printer(s);
            printer.FitToSurface();
            printer.SetColour(kText);
            printer.PrintAtXY(8, 1, Big5C(kCategories[c].label));
            s->SetDirty(1);
        }
        label->SetVisible(0);
        m_tabLabels[c] = label;
    }
    m_previous = CreateExtrasArrow(kPrevious, kControlZ, 384, kExtrasPreviousFace, this);
    m_next = CreateExtrasArrow(kNext, kControlZ, 524, kExtrasNextFace, this);
    m_return = CreateExtrasReturnButton(kReturn, kControlZ, this);
    for (CSpriteButton* b : {m_previous, m_next, static_cast<CSpriteButton*>(m_return)}) {
        AddChild(b);
        b->Attach();
    }
    m_previous->SetVisible(0);
    m_next->SetVisible(0);
    auto* inner = new CPictureWindow;
    inner->LoadImage(CPoint{0, 0}, 1301, kHighlightInner, nullptr, 0);
    auto* outer = new CPictureWindow;
    outer->LoadImage(CPoint{0, 0}, 1302, kHighlightOuter, nullptr, 0);
    for (CPictureWindow* w : {inner, outer})
        if (CSurface* s = w->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    m_highlight.first = inner;
    m_highlight.second = outer;
    SetHighlightPressed(0);
    m_highlight.SetVisible(0);
    // Counted once here and handed to every detail dialog opened from this window.
    m_scenarioCount = EnumerateScenarios();
    g_CursorSet.PopCursor();
    // Clicks that arrive with kContainerCommand are resolved by position in OnEvent, since cells
    // and tabs are plain pictures and not buttons.
    CContainer::Create(kContainerCommand, kCatalogueZ, CRect(0, 0, 800, 600), nullptr, 1);
    Attach();
    CContainer::Show();
    // OnTimer and Hide do nothing before this point, so the timer cannot touch a half-built
    // window.
    m_built = true;
    TransSlantWipe(0, static_cast<uint32_t>(m_titleFlag));
    AnimateBackground(1);
}

// Each highlight image holds its normal and pressed frames side by side, so the pressed one starts
// one frame width in, at x = 130 or 146. The sizes are the 120 x 192 card plus a border of 5 or 13
// pixels on every side, which MoveHighlight subtracts again when placing them.
void CCardCatalogueWindow::SetHighlightPressed(int pressed) {
    const CSize sizes[2] = {{130, 202}, {146, 218}};
    CWindow* windows[2] = {m_highlight.first, m_highlight.second};
    for (int i = 0; i < 2; ++i)
        if (windows[i]) {
            windows[i]->SetSize(sizes[i]);
            windows[i]->SetSourceRectPS(CPoint{pressed ? sizes[i].w : 0, 0}, sizes[i]);
        }
}

void CCardCatalogueWindow::MoveHighlight(int k) {
    const CRect r = m_cells[k].picture->GetRect();
    if (m_highlight.first) m_highlight.first->SetPos(CPoint{r.x - 5, r.y - 5});
    if (m_highlight.second) m_highlight.second->SetPos(CPoint{r.x - 13, r.y - 13});
    m_highlight.SetVisible(1);
}

int CCardCatalogueWindow::Page() const { return m_view > 0 && m_headers[m_view - 1] ? m_headers[m_view - 1]->page : 0; }

int CCardCatalogueWindow::PageCount() const {
    return m_view > 0 && m_headers[m_view - 1] ? m_headers[m_view - 1]->pageCount : 0;
}

// Serves both a click on an overview picture and a switch between tabs. An n outside 1 to 6
// changes nothing.
void CCardCatalogueWindow::OpenCategory(int n) {
    const int c = n - 1;
    if (c < 0 || c >= kCardCategories) return;
    const int previousView = m_view;
    {
        CUpdateScope update;
        m_hovered = -1;
        for (int k = 0; k < kCardCategories; ++k)
            if (k != c && m_headers[k]) m_headers[k]->SetVisible(0);
        m_rate.SetVisible(0);
        for (int k = 0; k < kCardCategories; ++k) {
            CPictureWindow* tab = m_tabs[k];
            const bool open = k == c;
            const uint32_t z = open ? 1290 : 1280;
            if (tab) {
                const CSurface* s = tab->OwnedSurface();
                // A tab image carries the closed look in its left half and the open look in its
                // right half. The open tab also rises to z 1290, above the page background at
                // 1285, while the others stay behind it at 1280.
                const int half = s ? s->width / 2 : 0;
                const int h = s ? s->height : 0;
                tab->SetZOrder(z);
                tab->SetSize(CSize{half, h});
                tab->SetSourceRectPS(CPoint{open ? half : 0, 0}, CSize{half, h});
                tab->SetVisible(1);
            }
            if (m_tabLabels[k]) {
                m_tabLabels[k]->SetZOrder(z);
                m_tabLabels[k]->SetVisible(1);
            }
        }
        // Headers are built on the first visit and kept until Hide, so reopening a category finds
        // its earlier page.
        if (!m_headers[c]) {
            m_headers[c] = new CCardPageHeader;
            m_headers[c]->Create(n, m_lists->seen[c], static_cast<int>(m_lists->ids[c].size()), this);
        }
        m_headers[c]->SetVisible(1);
        m_previous->SetVisible(1);
        m_next->SetVisible(1);
        m_return->SetVisible(1);
        // ShowPage takes its category from m_view and uses that category's header without a check,
        // so both must be set before the call.
        m_view = n;
        ShowPage(m_headers[c]->page);
    }
    // Only the way in from the overview gets the iris transition; a change of tab shows at once.
    // The background animation is stopped while the transition runs.
    if (previousView == 0) {
        m_highlight.SetVisible(0);
        AnimateBackground(0);
        TransIris(1, static_cast<uint32_t>(m_titleFlag));
        AnimateBackground(1);
    }
}

void CCardCatalogueWindow::ShowPage(int p) {
    if (m_view <= 0) return;
    const int c = m_view - 1;
    CUpdateScope update;
    m_headers[c]->SetPage(p);
    const std::vector<int>& list = m_lists->ids[c];
    for (int k = 0; k < kCardCellCount; ++k) {
        // Lays the cells out as two rows of four, 160 pixels apart: cell 5 goes to (260, 336).
        m_cells[k].SetPos(CPoint{100 + 160 * (k % 4), k < 4 ? 112 : 336});
        // Page 2, cell 3 is entry 8 * 2 + 3 = 19 of the list and carries the number 20, except in
        // category 0.
        const int i = 8 * p + k;
        int id = kCardNoEntry, number = i + 1;
        if (i < static_cast<int>(list.size())) {
            id = list[static_cast<size_t>(i)];
            if (c == 0) {
                // A seen person is numbered by reading order, not by place in the list, so numbers
                // can skip where persons are still unseen. Unseen persons leave their slot empty.
                if (g_SystemFile.bIsPersonSeen(id)) number = GetPersonReadingOrder(id) + 1;
                else id = kCardNoEntry;
            }
        }
        m_cells[k].ShowCard(id, number);
    }
}

// Undoes what OpenCategory set up: hides tabs, headers and arrows, and gives the first six cells
// back to the categories. The headers are only hidden, so their pages are remembered.
void CCardCatalogueWindow::ShowOverview() {
    CUpdateScope update;
    m_hovered = -1;
    for (int k = 0; k < kCardCategories; ++k) {
        if (m_tabs[k]) m_tabs[k]->SetVisible(0);
        if (m_tabLabels[k]) m_tabLabels[k]->SetVisible(0);
        if (m_headers[k]) m_headers[k]->SetVisible(0);
    }
    m_previous->SetVisible(0);
    m_next->SetVisible(0);
    m_return->SetVisible(1);
    m_rate.SetVisible(1);
    for (int k = 0; k < kCardCategories; ++k) {
        m_cells[k].SetPos(kCategories[k].cell);
        m_cells[k].ShowCategory(k, m_lists->seen[k], static_cast<int>(m_lists->ids[k].size()));
    }
    // The overview has six pictures, so the last two cells would otherwise keep showing cards from
    // the page just left.
    m_cells[6].SetVisible(0);
    m_cells[7].SetVisible(0);
    m_highlight.SetVisible(0);
    m_view = 0;
    TransIris(0, static_cast<uint32_t>(m_titleFlag));
}

// Returns the cell under the point, or -1. On a card page, cells without an entry and entries not
// yet seen do not count, so card backs can be neither highlighted nor opened. The right and bottom
// edges are exclusive.
int CCardCatalogueWindow::CellAt(const CPoint& p) const {
    for (int k = 0; k < kCardCellCount; ++k) {
        const CPictureWindow* pic = m_cells[k].picture;
        if (!pic || !pic->bIsInCurrentLayer() || !bIsWindowShown(pic)) continue;
        if (m_view > 0) {
            const int c = m_view - 1;
            const int i = 8 * Page() + k;
            if (i >= static_cast<int>(m_lists->ids[c].size())) continue;
            if (!g_SystemFile.bIsPersonSeen(m_lists->ids[c][static_cast<size_t>(i)])) continue;
        }
        const CRect r = pic->GetRect();
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h) return k;
    }
    return -1;
}

int CCardCatalogueWindow::TabAt(const CPoint& p) const {
    if (m_view == 0) return -1;
    for (int k = 0; k < kCardCategories; ++k) {
        const CPictureWindow* tab = m_tabs[k];
        if (!tab) continue;
        const CRect r = tab->GetRect();
        if (p.x < r.x || p.x >= r.x + r.w || p.y < r.y || p.y >= r.y + r.h) continue;
        // A transparent pixel does not count as a hit, and the search goes on with the remaining
        // tabs.
        if (!tab->bIsTransparentAt(p.x - r.x, p.y - r.y)) return k;
    }
    return -1;
}

void CCardCatalogueWindow::OnTimer() {
    if (!m_built || !bIsEnabled()) return;
    if (m_highlight.bIsShown()) {
        CUpdateScope update;
        const double t = plat::GetTicks() % 2000;
        // One pulse takes 2000 ms, as the factor is pi / 1000: the outer frame's opacity is 255 at
        // t = 0, 128 at 500 and 1 at 1000, then rises again. It stays within 1 to 255 and so fits
        // the byte.
        m_highlight.SetSecondOpacity(static_cast<uint8_t>(static_cast<int>(std::cos(t * 0.003141592) * 127 + 128)));
    }
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    const int k = CellAt(ui->GetMousePos());
    // The frame is moved or hidden only when the hovered cell changes. Code that switches views
    // sets m_hovered to -1 so that the next tick places the highlight afresh.
    if (k == m_hovered) return;
    CUpdateScope update;
    if (k < 0) m_highlight.SetVisible(0);
    else MoveHighlight(k);
    m_hovered = k;
}

// Blocks until the left button is up and returns the last position read while it was down. If the
// button is already up, the point passed in comes back unchanged.
CPoint CCardCatalogueWindow::TrackPress(CPoint at) {
    if (CUiManager* ui = GetUiManager())
        while (ui->bIsLeftButtonDown()) at = ui->GetMousePos();
    return at;
}

void CCardCatalogueWindow::OpenDetail(int k) {
    const int c = m_view - 1;
    const int i = 8 * Page() + k;
    // On the overview c is -1, and the test for that comes first so the list is not indexed with
    // it.
    if (c < 0 || i >= static_cast<int>(m_lists->ids[c].size())) return;
    const bool wasEnabled = bIsEnabled();
    // OnTimer checks bIsEnabled, so with the flag cleared the hover highlight stands still while
    // the dialog runs. The UI manager's hover state is refreshed after the flag changes.
    flags &= ~kWinEnabled;
    if (CUiManager* ui = GetUiManager(); ui && wasEnabled) ui->UpdateHover();
    ShowCardDetail(m_lists->ids[c][static_cast<size_t>(i)], kDetailZ, m_scenarioCount, m_titleFlag);
    flags |= kWinEnabled;
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
}

// Clicks on the bare container are first turned into kTab or kCell commands by position, and a
// right click becomes kReturn. From there, mouse hits and button commands share one path, whose
// meaning depends on m_view.
void CCardCatalogueWindow::OnEvent(UiEventRecord& ev) {
    uint32_t command = static_cast<uint32_t>(ev.result);
    bool back = false;
    if (ev.code == kEventLeftClick && command == kContainerCommand) {
        const CPoint at{ev.x, ev.y};
        const int k = CellAt(at);
        if (k < 0) {
            const int t = TabAt(at);
            if (t < 0) return;
            // A tab reacts only if the button is released over the same tab it was pressed on.
            if (TabAt(TrackPress(at)) != t) return;
            command = kTab + static_cast<uint32_t>(t);
        } else {
            // Brings the highlight to the pressed cell at once, in case the pointer got there
            // after the last timer tick. The call after the release does the same for the cell
            // where the pointer ended.
            OnTimer();
            {
                CUpdateScope update;
                SetHighlightPressed(1);
            }
            const int released = CellAt(TrackPress(at));
            {
                CUpdateScope update;
                if (released < 0) m_highlight.SetVisible(0);
                SetHighlightPressed(0);
            }
            OnTimer();
            if (released != k) return;
            command = kCell + static_cast<uint32_t>(k);
        }
    } else if (ev.code == kEventRightClick) {
        WaitButtonsReleased();
        back = true;
    } else if (ev.code != kEventLeftClick) {
        return;
    }
    if (back) command = kReturn;
    if (m_view == 0) {
        if (command == kReturn) {
            g_GameSound.PlaySE(kExtrasLeaveSound, 0, 1, 0);
            // Ends the modal loop in RunCardCatalogue, which then hides the window. On a card page
            // the same command leads back to the overview instead.
            g_ModalClose = 1;
        } else if (command >= kCell && command < kCell + kCardCategories) {
            g_GameSound.PlaySE(kExtrasClickSound, 0, 1, 0);
            OpenCategory(static_cast<int>(command - kCell) + 1);
        }
        return;
    }
    const int pages = PageCount();
    switch (command) {
    case kPrevious:
        g_GameSound.PlaySE(kExtrasClickSound, 0, 1, 0);
        // Paging wraps at both ends. With no pages, as when no person has been seen, pages - 1
        // would be -1, so the page is held at 0.
        ShowPage(Page() == 0 ? std::max(pages - 1, 0) : Page() - 1);
        return;
    case kNext:
        g_GameSound.PlaySE(kExtrasClickSound, 0, 1, 0);
        ShowPage(Page() < pages - 1 ? Page() + 1 : 0);
        return;
    case kReturn:
        g_GameSound.PlaySE(kExtrasLeaveSound, 0, 1, 0);
        ShowOverview();
        return;
    default: break;
    }
    if (command >= kTab && command < kTab + kCardCategories) {
        g_GameSound.PlaySE(kExtrasClickSound, 0, 1, 0);
        OpenCategory(static_cast<int>(command - kTab) + 1);
    } else if (command >= kCell && command < kCell + kCardCellCount) {
        g_GameSound.PlaySE(kExtrasClickSound, 0, 1, 0);
        OpenDetail(static_cast<int>(command - kCell));
    }
}

// Releases what Create built. The flag is cleared first, so a repeated call returns at once. The
// windows go before the shared background and the layer are popped.
void CCardCatalogueWindow::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope update;
    CContainer::Hide();
    m_rate.Destroy();
    for (CPictureWindow*& t : m_tabs) DropWindow(t);
    for (CCanvasWindow*& t : m_tabLabels) DropWindow(t);
    for (CCardPageHeader*& h : m_headers)
        if (h) {
            h->Destroy();
            delete h;
            h = nullptr;
        }
    for (CCardCell& c : m_cells) c.Destroy();
    m_highlight.Destroy();
    DropChild(this, m_previous);
    DropChild(this, m_next);
    DropChild(this, m_return);
    // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.VirtualCall) in destruction its own detach is meant
    Detach();
    PopBackground();
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

// Blocks until the dialog's modal loop ends. An id outside the catalogue is ignored and not
// counted in DetailsOpened. Entries of category 0 use the person form of the dialog, which has its
// own position.
void ShowCardDetail(int id, uint32_t z, int scenarioCount, int titleFlag) {
    if (id < 0 || id >= CATALOGUE_COUNT) return;
    ++g_detailsOpened;
    const int person = GetCatalogueEntryCategory(id) == 0;
    CPortraitDialog dialog(person, scenarioCount);
    {
        CUpdateScope update;
        dialog.Setup(2, person ? CPoint{160, 94} : CPoint{208, 104}, z, 1);
        dialog.SetFace(id, titleFlag);
    }
    RunModal();
    dialog.Hide();
}

void RunCardCatalogue(int titleFlag) {
    // Declared before the window so that it outlives it: the window keeps only a pointer to these
    // lists.
    CardCatalogueLists lists;
    BuildCardCatalogueLists(lists);
    CCardCatalogueWindow window(&lists, titleFlag);
    window.Create();
    // The update the caller opened ends once the catalogue has wiped in:
    // while it runs, its pages show as they change.
    EndScreenUpdate();
    RunModal();
    // Left open for the caller, whose next picture replaces the catalogue's
    // last one inside it.
    BeginScreenUpdate();
    window.Hide();
}
