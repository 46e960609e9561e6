/*
 * Pays the officers of an army for what they achieved in a battle and, where a backdrop exists for
 * the battle and a UI manager is running, first shows the result on screen. ShowSiegeMerits fills
 * five rows per qualifying side from the war record and hands them to ShowMeritResult, which ranks
 * them, runs the window and then adds the merit to the persons. The window works directly on the
 * caller's rows, so they must outlive it and be ranked before it is built. Its drawing depends on
 * three shared fields: the counting step, the highlighted row and the flags of rows already
 * revealed. The screen order is build, count up, praise, enable the button, modal loop, hide.
 */
#include "siege/merit_result.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/panel_frame.h"
#include "info/window_parts.h"
#include "siege/panel_drawing.h"
#include "siege/siege.h"
#include "siege/war_table.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kBarPicture = 0x11068;
constexpr uint32_t kStampPicture = 0x2100012A;
constexpr uint16_t kMeritResultTextColour = 0x1084, kMeritResultLabelColour = 0x0D40;
constexpr CSize kMeritResultGlyph{8, 16};
constexpr int kBarWidth = 104;
constexpr int kCountSteps = 20;
constexpr uint32_t kBackdrops[6] = {0x18027, 0x1001501D, 0x10015021, 0x10015023, 0x21000000, 0x18025};
const char* const kStamps[3] = {"戰功第一", "戰功第二", "戰功第三"};

// Wider than the test for merits: ids 1000 to 1099 get a portrait and a bar, but a dash instead of
// merit and no payment. The default id 1101 of an unfilled row fails both tests.
bool bIsShownPerson(uint32_t person) { return person < 1100; }

// A person the praise and the merits are for: an officer with a faction.
bool bIsMeritPerson(uint32_t person) {
    // The range test must come first, as it keeps larger ids from reaching GetPerson.
    return person < 1000 && bIsValidFactionId(GetPerson(static_cast<int>(person)).GetFactionId());
}

// The caller owns the returned surface; the window deletes its two in Hide.
CSurface* LoadKeyedPicture(uint32_t id) {
    auto* s = new CSurface;
    LoadArchiveImage(s, id, 0);
    if (s->Format() == kFormat8) s->SetColourKey8(0);
    else s->SetColourKey16(0);
    return s;
}

// The officer of row 0 speaks throughout, going through ranks 0 to 2 and revealing each row just
// before its message. Rows of rank 3 or 4 are passed over, so when nobody scored enough only the
// closing message 11138 appears.
void PraiseRows(CMeritResultWindow& window, MeritRow rows[5]) {
    const int speaker = static_cast<int>(rows[0].person);
    int named = 1084;
    for (int i = 0; i < 5; ++i)
        if (rows[i].rank == 0 && static_cast<int>(rows[i].person) == GetProtagonistId()) named = GetProtagonistId();
    struct Lines {
        MessageId alone, first, next, answer;
    };
    // One set per rank. The ids are not evenly spaced (11147 is left out), so they cannot be
    // computed from the rank.
    static constexpr Lines kLines[3] = {
        {11139, 11140, 11141, 11142}, {11143, 11144, 11145, 11146}, {11148, 11149, 11150, 11151}};
    bool praised = false;
    for (uint32_t rank = 0; rank < 3; ++rank) {
        int k = 0;
        for (int i = 0; i < 5; ++i) {
            if (rows[i].rank != rank || !bIsMeritPerson(rows[i].person)) continue;
            const int person = static_cast<int>(rows[i].person);
            const Lines& l = kLines[rank];
            window.RevealRow(i);
            praised = true;
            if (person == speaker) {
                g_MessageWindow.ShowMessage(speaker, l.alone, speaker, 1);
            } else {
                // k counts the officers already praised at this rank, so the second of two tied
                // officers gets the "next" wording.
                g_MessageWindow.ShowMessage(speaker, k == 0 ? l.first : l.next, person, 1);
                if (rank == 0) window.RevealRow(i);
                else g_MessageText.SetPersonArg(static_cast<uint32_t>(named), 2);
                g_MessageWindow.ShowMessage(person, l.answer, speaker, 1);
            }
            ++k;
        }
    }
    // Row 5 does not exist: this drops the highlight and the bonus note, while stamps and raised
    // merits stay.
    window.RevealRow(5);
    g_MessageWindow.ShowMessage(speaker, praised ? 11153 : 11138, PERSON_NONE, 1);
    g_MessageWindow.End();
}

}  // namespace

// ------------------------------------------------------------ the window

CMeritResultWindow::CMeritResultWindow(MeritRow* r) : rows(r) {}

// Does nothing if Hide has already run, because Hide checks m_built.
CMeritResultWindow::~CMeritResultWindow() { CMeritResultWindow::Hide(); }

void CMeritResultWindow::Build(uint32_t zOrder, int kind) {
    CUpdateScope batch;
    // Hide pops this layer again, so the two must stay paired.
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    m_z = zOrder;
    m_built = true;
    CContainer::Create(256, zOrder, CRect(0, 0, 800, 600), nullptr, 1);
    barPicture = LoadKeyedPicture(kBarPicture);
    stampPicture = LoadKeyedPicture(kStampPicture);
    if (kind >= 0 && kind < 6) {
        backdrop = NewDimmedBackdrop(kBackdrops[kind], zOrder);
    }
    frame = new CPanelFrame;
    frame->bCreateSequential(CRect(16, 23, 336, 554), zOrder + 1, this);
    DrawFramedPanel(frame->BackSurface(), {0, 0, 336, 554, 0});
    frame->Show(1);
    CreateOkButton();
    CContainer::Show();
    DrawRows();
}

void CMeritResultWindow::CreateOkButton() {
    okButton = AddTextButton(*this, 0, 1, Big5C("確認"), CRect(721, 545, 72, 40), m_z + 1);
    m_okEnabled = true;
    // The button starts hidden and disabled, which also makes OnRightClick refuse to close the
    // window until the praise is over.
    EnableOkButton(0);
}

void CMeritResultWindow::EnableOkButton(int flag) {
    m_okEnabled = flag != 0;
    if (!okButton) return;
    okButton->SetEnabled(flag);
    okButton->SetVisible(flag);
}

// Draws what stays fixed. The title bars go on the middle surface, so the rectangles DrawNumbers
// clears on the top surface do not erase them.
void CMeritResultWindow::DrawRows() {
    if (!frame) return;
    CSurface* middle = frame->MiddleSurface();
    CTextPrinter printer(frame->TopSurface());
    printer.SetGlyphSize(kMeritResultGlyph);
    for (int i = 0; i < 5; ++i) {
        if (!bIsShownPerson(rows[i].person)) continue;
        // Rows are 108 pixels apart: row 2 has y = 257 and its portrait starts at 231. DrawNumbers
        // starts from 65 instead of 41, which is the achievement line at y + 24 here.
        const int y = 41 + 108 * i;
        DrawFramedPortrait(frame->TopSurface(), CPoint{23, y - 26}, static_cast<int>(rows[i].person));
        DrawSiegeTitleBar(middle, {115, y - 26, 80});
        DrawSiegeTitleBar(middle, {115, y - 2, 160});
        DrawSiegeTitleBar(middle, {115, y + 22, 216});
        DrawSiegeTitleBar(middle, {115, y + 46, 144});
        printer.SetColour(kMeritResultTextColour);
        printer.PrintAtXY(131, y - 24, GetArmySlotLabel(i));
        printer.PrintAtXY(131, y, GetAnyPersonById(static_cast<int>(rows[i].person)).GetFullName().c_str());
        printer.SetColour(kMeritResultLabelColour);
        printer.PrintAtXY(131, y + 24, Big5C("戰功"));
        printer.PrintAtXY(131, y + 48, Big5C("功勳"));
    }
    DrawNumbers();
}

void CMeritResultWindow::DrawNumbers() {
    if (!frame || !barPicture) return;
    CUpdateScope batch;
    CSurface* top = frame->TopSurface();
    CTextPrinter printer(top);
    printer.SetGlyphSize(kMeritResultGlyph);
    printer.SetColour(kMeritResultTextColour);
    // Starting at 1 avoids a division by zero when no shown officer achieved anything.
    uint32_t most = 1;
    for (int i = 0; i < 5; ++i)
        if (bIsShownPerson(rows[i].person)) most = std::max(most, rows[i].achievement);
    const uint32_t t = static_cast<uint32_t>(step);
    for (int i = 0; i < 5; ++i) {
        const MeritRow& row = rows[i];
        if (!bIsShownPerson(row.person)) continue;
        const int y = 65 + 108 * i;
        const CRect count(281, y, 32, 16);
        top->Clear(&count);
        // An achievement of 250 reads 87 at step 7 (1750 / 20) and the exact 250 at step 20.
        printer.PrintfAt(281, y, "%4u", t * row.achievement / kCountSteps);
        DrawPicturePart(top, *barPicture, CRect(0, 0, kBarWidth, 16), CPoint{171, y});
        // Bars are scaled to the best shown row. With 300 against a best of 400 the full length is
        // 300 × 104 / 400 = 78 pixels, of which 39 are filled at step 10. The 64-bit product keeps
        // large achievements from overflowing.
        const uint32_t length =
            std::min<uint32_t>(static_cast<uint32_t>(uint64_t{row.achievement} * kBarWidth / most), kBarWidth);
        const int filled = static_cast<int>(t * length / kCountSteps);
        if (filled > 0)
            DrawPicturePart(top, *barPicture, CRect(0, i == highlighted ? 64 : 16, filled, 16), CPoint{171, y});
        // Merits appear only once the count is complete, so RevealRow needs CountUp to have
        // finished.
        if (t < kCountSteps) continue;
        const CRect merit(171, y + 24, 32, 16);
        top->Clear(&merit);
        char text[16] = "-";
        // The bonus is included only after the row was revealed: merit 25 with a bonus of 10 reads
        // 25 first, then 35.
        if (row.person < 1000) std::snprintf(text, sizeof text, "%u", row.merit + (revealed[i] ? row.bonus : 0));
        printer.PrintfAt(171, y + 24, "%4s", text);
        const CRect plus(203, y + 24, 64, 16);
        top->Clear(&plus);
        if (row.person < 1000 && i == highlighted && row.bonus != 0) printer.PrintfAt(203, y + 24, "(+%u)", row.bonus);
    }
    top->SetDirty(1);
}

// Draws steps 0 to 20. A pressed mouse button jumps to step 20, which is still drawn before the
// loop ends.
void CMeritResultWindow::CountUp() {
    step = 0;
    for (;;) {
        CPoint at;
        bool left = false, right = false;
        if (CUiManager* ui = GetUiManager()) ui->GetMouseState(at, left, right);
        if (left || right) step = kCountSteps;
        DrawNumbers();
        if (step >= kCountSteps) break;
        ++step;
    }
}

void CMeritResultWindow::RevealRow(int row) {
    highlighted = row;
    if (row >= 0 && row < 5) revealed[row] = true;
    DrawNumbers();
    // The row range is tested before the rank is read, and kStamps has entries for ranks 0 to 2
    // only. The numbers are redrawn either way.
    if (row < 0 || row >= 5 || rows[row].rank >= 3 || !frame || !stampPicture) return;
    CSurface* top = frame->TopSurface();
    DrawPicturePart(top, *stampPicture, CRect(0, 0, 80, 24), CPoint{195, 108 * row + 15});
    CTextPrinter printer(top);
    printer.SetGlyphSize(kMeritResultGlyph);
    printer.SetColour(kMeritResultTextColour);
    printer.PrintAtXY(201, 108 * row + 17, Big5C(kStamps[rows[row].rank]));
    top->SetDirty(1);
}

void CMeritResultWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || ev.result != 0) return;
    PlayInterfaceEffect(120);
    g_ModalResult = 1;
}

int CMeritResultWindow::OnRightClick(UiEventRecord& ev) {
    (void)ev;
    if (!m_okEnabled) return 1;
    // The press that brought us here must be released before the question opens, or it could count
    // as an answer.
    WaitButtonsReleased();
    PlayInterfaceEffect(119);
    if (TalkAskYesNoText(g_MessageText.GetText(11100), nullptr)) g_ModalResult = 1;
    return 1;
}

void CMeritResultWindow::Hide() {
    if (!m_built) return;
    // Cleared before the teardown, so a nested or repeated call returns at once and the layer is
    // popped only once.
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    delete barPicture;
    barPicture = nullptr;
    delete stampPicture;
    stampPicture = nullptr;
    DeleteOwnedWindow(backdrop);
    if (frame) {
        frame->Destroy();
        delete frame;
        frame = nullptr;
    }
    RemoveTextButton(*this, okButton);
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

// ------------------------------------------------------------ ranking

void RankMeritRows(MeritRow rows[5]) {
    // Sorts indices rather than rows, because a row's position is its army slot. Achievements 500,
    // 300, 300, 120, 50 get ranks 0, 1, 1, 3, 4: ties share a rank and the next lower value takes
    // its position in the order.
    int order[5] = {0, 1, 2, 3, 4};
    std::stable_sort(order, order + 5, [rows](int a, int b) { return rows[a].achievement > rows[b].achievement; });
    uint32_t lowest = rows[order[0]].achievement;
    uint32_t rank = 0;
    for (int p = 0; p < 5; ++p) {
        MeritRow& row = rows[order[p]];
        if (p > 0 && row.achievement < lowest) {
            rank = static_cast<uint32_t>(p);
            lowest = row.achievement;
        }
        // Below 100 even the best officer gets rank 4, hence no stamp and no praise.
        row.rank = lowest < 100 ? 4 : rank;
        row.bonus = static_cast<uint32_t>(GetRankBonus(static_cast<int>(row.rank)));
    }
}

void ShowMeritResult(MeritRow rows[5], int kind) {
    RankMeritRows(rows);
    // Without a screen (the simulation and the tests of the rules) only the
    // merits are paid.
    if (kind >= 0 && kind < 6 && GetUiManager()) {
        CMeritResultWindow window(rows);
        {
            CUpdateScope batch;
            window.Build(0x500, kind);
            TransSlantSweep(1, 0);
        }
        window.CountUp();
        PraiseRows(window, rows);
        {
            CUpdateScope batch;
            window.EnableOkButton(1);
        }
        RunModal();
        {
            CUpdateScope batch;
            window.Hide();
            TransSlantSweep(0, 0);
        }
    }
    // The full bonus is paid here whether or not a window revealed it.
    for (int i = 0; i < 5; ++i) {
        const MeritRow& row = rows[i];
        if (!bIsMeritPerson(row.person)) continue;
        CPerson& p = GetPerson(static_cast<int>(row.person));
        p.AddMeritOfKind(GetFactionKind(p.GetFactionId()), static_cast<int>(row.merit + row.bonus));
    }
}

void ShowSiegeMerits(CWarRecord* record) {
    if (!record || record->GetState() == WAR_STATE_ARMY_LEFT) return;
    const int camp = record->GetDecidedCamp();
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        CArmy* army = record->GetSideArmy(side);
        if (!army || !army->IsActive() || !bIsValidFactionId(army->GetFactionId())) continue;
        // Once a camp has been decided, only its sides are paid; with none decided, both camps
        // qualify.
        if (camp != WAR_CAMP_NONE && GetSiegeCampOfSide(side) != camp) continue;
        MeritRow rows[5];
        for (int u = 0; u < 5; ++u) {
            // A negative officer number would become a huge unsigned id here and fail both person
            // tests.
            rows[u].person = static_cast<uint32_t>(army->GetOfficer(u));
            rows[u].achievement = static_cast<uint32_t>(record->GetUnitMerit(side, u));
            rows[u].merit = static_cast<uint32_t>(nGetTroopsBonus(static_cast<int>(rows[u].achievement)));
            rows[u].bonus = 0;
            rows[u].rank = 0;
        }
        int kind = MERIT_KIND_MERITS_ONLY;
        // Only the army with index 0 gets a window; the others are paid silently. Side 0 is shown
        // by the type of place, any other side as the attack.
        if (army->nGetIndex() == 0) {
            const int place = record->GetPlaceId();
            kind = side >= 1                  ? MERIT_KIND_SIEGE_ATTACK
                   : bIsMountainFortId(place) ? MERIT_KIND_SIEGE_MOUNTAIN_FORT
                   : bIsSeaFortId(place)      ? MERIT_KIND_SIEGE_SEA_FORT
                                              : MERIT_KIND_SIEGE_CASTLE;
        }
        ShowMeritResult(rows, kind);
    }
}
