/*
 * Shows a modal table of town prices; the rice and horse subclasses supply the price source,
 * percentages, wording and column positions. RunTable drives it: Open builds the windows, RunModal
 * waits, and the close button or a right click sets g_ModalClose, after which Hide tears the
 * dialog down. The vector towns carries the row order: Sort rearranges it and DrawTable prints it
 * from the front, so a redraw has to follow a sort. ValueText and SortByPrice both rest on bShown,
 * bJudgeable and HasDealer, and must agree on what the player may know.
 */
#include "info/price_tables.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/window_parts.h"
#include "shell/game_shell.h"
#include "ui/decorations.h"
#include "ui/format_ring.h"
#include "ui/list_view.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <numeric>

namespace {

// With the four columns drawn below, 17 rows give room for 68 towns; entries past that in the list
// are not drawn.
constexpr int kRows = 17, kColumnStep = 176, kRowStep = 24;
constexpr int kRiceDealer = 3, kHorseDealer = 4;
constexpr int kJudgeFlag = 25;
constexpr uint16_t kTextColour = 0x1084, kNoteColour = 0x0D40, kHereColour = 0x4012, kHeaderColour = 0x7FFF;
// Indexed by the result of Judge, so the order must stay high, ordinary, low.
constexpr uint16_t kJudgeColours[3] = {0x5C80, 0x1084, 0x0474};
constexpr CSize kSmall{8, 16}, kLarge{12, 24};
const char* const kTabLabels[3] = {"地方順序", "高低順序", "低高順序"};

// Prints the text twice: the dark copy one pixel down and right goes first, so that the bright
// copy covers it and leaves a shadow. The printer keeps the header colour afterwards.
void PrintHeader(CTextPrinter& printer, int x, int y, const char* text) {
    printer.SetColour(kTextColour);
    printer.PrintAtXY(x + 1, y + 1, text);
    printer.SetColour(kHeaderColour);
    printer.PrintAtXY(x, y, text);
}

}  // namespace

// Towns in province 9 or above are left out of the average as well as the table. The prices can't
// be read here, because PriceOf is pure virtual until the subclass has been constructed; Build
// does that later.
CPriceTableDialog::CPriceTableDialog() {
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
        if (GetPlaceById(t).GetProvince() < 9) towns.push_back(static_cast<uint32_t>(t));
}

CPriceTableDialog::~CPriceTableDialog() { CPriceTableDialog::Hide(); }

// Derives both limits from the average over the listed towns, including those without a dealer.
// For rice prices 40 and 60, mean10 is 500, so upper is 525 / 10 = 52 and lower is 475 / 10 = 47:
// 47 or less is low, 52 or more is high, and 48 to 51 is ordinary.
void CPriceTableDialog::ComputeThresholds() {
    uint32_t sum = 0;
    for (uint32_t t : towns) sum += static_cast<uint32_t>(PriceOf(static_cast<int>(t)));
    // The mean is held in tenths so that the percentages work on one more digit before the final
    // division drops it. An empty list gives 0 instead of a division by zero.
    const uint32_t mean10 = towns.empty() ? 0 : MulDivOrAllOnes(sum, 10, static_cast<uint32_t>(towns.size()));
    upper = Percent(mean10, static_cast<uint32_t>(UpperPercent())) / 10;
    lower = Percent(mean10, static_cast<uint32_t>(LowerPercent())) / 10;
}

int CPriceTableDialog::Judge(int price) const {
    const uint32_t p = static_cast<uint32_t>(price);
    // The low test comes first, so a price that meets both limits, as when they coincide, counts
    // as low.
    if (p <= lower) return 2;
    return p >= upper ? 0 : 1;
}

bool CPriceTableDialog::bShown(int town) const { return showAll || CounterOf(town) != 0; }

// Needs the protagonist's flag and a valid person id before the skill is looked at. Level 2 or
// more covers every listed town; level 1 covers the towns in the province of his home, and fails
// when he has no valid home place.
bool CPriceTableDialog::bJudgeable(int town) const {
    if (!GetProtagonistTable().IsFlag54Set(kJudgeFlag) || !bIsPersonId(GetProtagonistId())) return false;
    const CPerson& me = GetProtagonist();
    const int level = me.GetSkillLevel(GuessingSkill());
    if (level >= 2) return true;
    const int home = me.GetHomePlaceId();
    return level == 1 && bIsValidPlaceId(home) && GetPlaceById(home).GetProvince() == GetPlaceById(town).GetProvince();
}

// Decides in a fixed order: no dealer, exact price, judgement, unknown. An exact price also takes
// the colour of its judgement.
std::string CPriceTableDialog::ValueText(int town, uint16_t& colour) const {
    colour = kTextColour;
    if (!HasDealer(town)) return WordText(Big5C("－－"));
    const int price = PriceOf(town);
    const int level = Judge(price);
    colour = kJudgeColours[level];
    if (bShown(town)) return NumberText(price);
    if (bJudgeable(town)) return WordText(GetLevelLabel(5, level));
    // The judgement colour is already set at this point; without this reset it would give away the
    // level of a price the player doesn't know.
    colour = kTextColour;
    return WordText(Big5C("不明"));
}

// Builds one key per town and lets the sorter move towns along with the keys. In both directions
// the groups are meant to run: known prices, judgements, towns without a dealer, unknown towns.
void CPriceTableDialog::SortByPrice(int ascending) {
    const uint32_t n = static_cast<uint32_t>(towns.size());
    if (n < 2) return;
    std::vector<uint32_t> keys(n);
    for (uint32_t i = 0; i < n; ++i) {
        const int t = static_cast<int>(towns[i]);
        const bool dealer = HasDealer(t) != 0;
        // Ascending, the groups after the prices use keys at the top of the range: low, ordinary
        // and high become 0xFFFFFFFB, 0xFFFFFFFC and 0xFFFFFFFD, no dealer 0xFFFFFFFE, unknown
        // 0xFFFFFFFF. Descending, they use the bottom: high 4, ordinary 3, low 2, no dealer 1,
        // unknown 0. A known price must be above 4 to stay ahead of them there.
        uint32_t key = 0;
        if (bShown(t)) key = dealer ? static_cast<uint32_t>(PriceOf(t)) : (ascending ? 0xFFFFFFFEu : 1u);
        else if (bJudgeable(t))
            key = dealer ? (ascending ? 0xFFFFFFFDu - static_cast<uint32_t>(Judge(PriceOf(t)))
                                      : 4u - static_cast<uint32_t>(Judge(PriceOf(t))))
                         : (ascending ? 0xFFFFFFFEu : 1u);
        else key = ascending ? 0xFFFFFFFFu : 0u;
        keys[i] = key;
    }
    CMergeSorter sorter;
    sorter.Sort(ascending ? 1u : 0u, n, CompareUnsignedForSort, keys.data(), towns.data(), nullptr);
}

// The mode equals the tab index: 0 is regional order, 1 highest first, 2 lowest first. This
// changes the order only; the caller redraws.
void CPriceTableDialog::Sort(int mode) {
    sortMode = static_cast<uint32_t>(mode);
    if (mode == 0) SortPlaceIds(1, towns.data(), static_cast<int>(towns.size()), 5);
    else SortByPrice(mode == 2 ? 1 : 0);
}

// showAll must be set before Build, which already draws the values.
void CPriceTableDialog::Open(uint32_t z, uint32_t closeLabelKind, uint32_t all) {
    showAll = all;
    CUpdateScope batch;
    Build(z, CRect(40, 20, 720, 560), closeLabelKind);
    CContainer::Show();
}

void CPriceTableDialog::Build(uint32_t z, const CRect& rect, uint32_t closeLabelKind) {
    ComputeThresholds();
    sortMode = 0;
    SortPlaceIds(1, towns.data(), static_cast<int>(towns.size()), 5);
    CContainer::Create(0, z, rect, nullptr, 1);
    m_built = true;
    // The frame holds the decorations and is painted once. The text goes on a separate canvas one
    // level above, which DrawTable can clear without repainting the boxes.
    frame = new CPictureWindow;
    if (frame->CreateSurface(CPoint{0, 0}, z, kFormat555, CSize{rect.w, rect.h}, this, nullptr, nullptr, nullptr, 0,
                             0)) {
        CSurface* s = frame->OwnedSurface();
        DrawDecoration(s, 2, nullptr, 0);
        const CRect title(16, 13, 128, 32);
        DrawDecoration(s, 11, &title, 0);
        for (int c = 0; c < 4; ++c) {
            const CRect header(16 + kColumnStep * c, 62, 160, 24);
            DrawDecoration(s, 13, &header, 0);
        }
        for (size_t k = 0; k < towns.size() && k < size_t{4} * kRows; ++k) {
            // Fills column by column: entry 20 lands in column 1, row 3, so its box is at x 16 +
            // 176 = 192, y 86 + 72 = 158. DrawTable uses the same arithmetic with its text 8
            // pixels further right and 1 lower, so both must change together.
            const int c = static_cast<int>(k) / kRows, r = static_cast<int>(k) % kRows;
            const CRect cell(16 + kColumnStep * c, 86 + kRowStep * r, 160, 24);
            DrawDecoration(s, 15, &cell, 0);
        }
        const CRect note(16, 502, 352, 24);
        DrawDecoration(s, 15, &note, 0);
        frame->Attach();
        frame->SetVisible(1);
    }
    auto* text = new CCanvasWindow;
    text->CreateCanvas(CPoint{0, 0}, z + 1, CSize{rect.w, rect.h}, this);
    canvas = text;
    if (canvas->OwnedSurface()) {
        canvas->Attach();
        canvas->SetVisible(1);
    }
    for (int t = 0; t < 3; ++t) {
        tabs[static_cast<size_t>(t)] = AddTextButton(*this, kPriceTabCommand + static_cast<uint32_t>(t), 13,
                                                     Big5C(kTabLabels[t]), CRect(370 + 88 * t, 504, 84, 32), z + 2);
        // A tab stays down once clicked: a click on the selected one is none.
        if (CTextButton* tab = tabs[static_cast<size_t>(t)]) tab->buttonFlags2 |= CSpriteButton::kStickyPress;
    }
    closeButton = AddTextButton(*this, kPriceCloseCommand, 0, GetCloseButtonLabel(closeLabelKind),
                                CRect(rect.w - 88, rect.h - 56, 72, 40), z + 2);
    Attach();
    SelectTab(0);
    // Comes last because it needs the thresholds, the sorted towns and the canvas.
    DrawTable();
}

void CPriceTableDialog::DrawTable() {
    // Without a canvas or its surface the table is skipped, while the tabs and close button still
    // work.
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    CUpdateScope batch;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.SetGlyphSize(kLarge);
    printer.SetColour(kTextColour);
    printer.PrintAtXY(24, 15, Title());
    printer.SetGlyphSize(kSmall);
    DrawHeaders(printer);
    printer.SetColour(kNoteColour);
    printer.PrintAtXY(24, 503, Note());
    const int here = g_Shell.GetCurrentPlace();
    for (size_t k = 0; k < towns.size() && k < size_t{4} * kRows; ++k) {
        const int t = static_cast<int>(towns[k]);
        const int c = static_cast<int>(k) / kRows, r = static_cast<int>(k) % kRows;
        const int x = 24 + kColumnStep * c, y = 87 + kRowStep * r;
        printer.SetColour(t == here ? kHereColour : kTextColour);
        printer.PrintAtXY(x, y, GetPlaceById(t).GetBaseName().c_str());
        // ValueText replaces this colour, so it has to run before the value is printed.
        uint16_t colour = kTextColour;
        const std::string value = ValueText(t, colour);
        printer.SetColour(colour);
        printer.PrintfAt(x + ValueOffset(), y, ValueFormat(), value.c_str());
    }
    canvas->InvalidateIfShown();
}

void CPriceTableDialog::SelectTab(int tab) {
    CUpdateScope batch;
    // Latches the chosen tab and releases the other two.
    for (int t = 0; t < 3; ++t) ShowButtonLatched(tabs[static_cast<size_t>(t)], t == tab);
}

int CPriceTableDialog::OnRightClick(UiEventRecord& ev) {
    PlayInterfaceEffect(119);
    g_ModalClose = 1;
    ev.result = kNoResult;
    return 1;
}

void CPriceTableDialog::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const int32_t r = ev.result;
    // The three tab commands are consecutive, so the offset from the first one is both the tab
    // index and the sort mode.
    if (r >= static_cast<int32_t>(kPriceTabCommand) && r < static_cast<int32_t>(kPriceTabCommand) + 3) {
        const int tab = r - static_cast<int32_t>(kPriceTabCommand);
        PlayInterfaceEffect(120);
        SelectTab(tab);
        Sort(tab);
        DrawTable();
    } else if (r == static_cast<int32_t>(kPriceCloseCommand)) {
        PlayInterfaceEffect(119);
        g_ModalClose = 1;
    }
}

void CPriceTableDialog::Hide() {
    // Makes a second call harmless: RunTable hides the dialog, and the destructor then calls Hide
    // again.
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    // The loop takes references so that RemoveTextButton gets the stored pointers themselves.
    for (CTextButton*& b : tabs) RemoveTextButton(*this, b);
    RemoveTextButton(*this, closeButton);
    DeleteOwnedWindow(frame);
    DeleteOwnedWindow(canvas);
}

// ------------------------------------------------------------------- rice

int CRicePriceTable::PriceOf(int town) const { return bIsTownId(town) ? GetTownById(town).GetRicePrice() : 0; }
int CRicePriceTable::CounterOf(int town) const { return bIsTownId(town) ? GetTownById(town).GetRicePriceCounter() : 0; }
int CRicePriceTable::HasDealer(int town) const {
    return bIsTownId(town) ? GetTownById(town).HasFacility(kRiceDealer) : 0;
}

std::string CRicePriceTable::NumberText(int price) const {
    // The second figure is seven tenths of the first: a price of 45 prints 450 and 315. Each takes
    // four characters, which with the space fills the nine of ValueFormat.
    return g_FormatRing.Format("%4d %4d", price * 10, price * 10 * 7 / 10);
}

// Prints the word twice, once under each of the two price headings.
std::string CRicePriceTable::WordText(const char* word) const {
    return g_FormatRing.Format(
        word == std::string(Big5("不明")) || word == std::string(Big5("－－")) ? "%s %s" : "%4s %4s", word, word);
}

const char* CRicePriceTable::Title() const { return Big5C("米市價"); }
const char* CRicePriceTable::Note() const { return Big5C("市價以每1000斛的買賣價格來顯示。"); }

void CRicePriceTable::DrawHeaders(CTextPrinter& printer) const {
    for (int c = 0; c < 4; ++c) {
        // At 8 pixels a character, the values start at 24 + 72 = 96 and their two fields cover 96
        // to 128 and 136 to 168. The headings at 104 and 144 are 16 wide and so stand centred over
        // them.
        const int dx = kColumnStep * c;
        PrintHeader(printer, 40 + dx, 63, Big5C("町名"));
        PrintHeader(printer, 104 + dx, 63, Big5C("買"));
        PrintHeader(printer, 144 + dx, 63, Big5C("賣"));
    }
}

// ------------------------------------------------------------------ horse

int CHorsePriceTable::PriceOf(int town) const { return bIsTownId(town) ? GetTownById(town).GetHorsePrice() : 0; }
int CHorsePriceTable::CounterOf(int town) const {
    return bIsTownId(town) ? GetTownById(town).GetHorsePriceCounter() : 0;
}
int CHorsePriceTable::HasDealer(int town) const {
    return bIsTownId(town) ? GetTownById(town).HasFacility(kHorseDealer) : 0;
}

std::string CHorsePriceTable::NumberText(int price) const { return g_FormatRing.Format("%4d", price * 10); }

std::string CHorsePriceTable::WordText(const char* word) const { return word; }

const char* CHorsePriceTable::Title() const { return Big5C("馬市價"); }
const char* CHorsePriceTable::Note() const { return Big5C("市價以每買進10匹馬需要多少貫來顯示。"); }

void CHorsePriceTable::DrawHeaders(CTextPrinter& printer) const {
    for (int c = 0; c < 4; ++c) {
        // The value starts at 24 + 112 = 136, directly under the price heading; changing
        // ValueOffset means moving this heading too.
        const int dx = kColumnStep * c;
        PrintHeader(printer, 48 + dx, 63, Big5C("町名"));
        PrintHeader(printer, 136 + dx, 63, Big5C("市價"));
    }
}

// ---------------------------------------------------------------- entries

namespace {

void RunTable(CPriceTableDialog& table, int z, int closeLabelKind, int showAll) {
    // Without the UI manager or screen buffer the call returns before anything is built.
    if (!GetUiManager() || !GetScreenBuffer()) return;
    table.Open(static_cast<uint32_t>(z), static_cast<uint32_t>(closeLabelKind), showAll ? 1u : 0u);
    RunModal();
    CUpdateScope batch;
    table.Hide();
}

}  // namespace

void ShowRicePriceTable(int z, int closeLabelKind, int showAll) {
    CRicePriceTable table;
    RunTable(table, z, closeLabelKind, showAll);
}

void ShowHorsePriceTable(int z, int closeLabelKind, int showAll) {
    CHorsePriceTable table;
    RunTable(table, z, closeLabelKind, showAll);
}
