// The card game's table and round: five boxes and the banker's hand dealt on
// the table, the bets on their plates, the values under the hands, the
// player's box chosen by a click on its pulsing first card, and the visit
// from the greeting to the cash-out.
#include "minigames/card_game.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "events/input_waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/table_parts.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Runs a visit to the card table as one blocking flow: the round methods deal, ask and settle in
// sequence, while OnEvent turns clicks into g_ModalResult for the modal loop they wait in. m_phase
// decides which clicks count: 0 while a box is chosen, 1 while the player plays the bank, 2 for
// neither. Hands live in m_box and m_banker and their pictures in m_cards, and a deal has to
// update both. Stakes sit in the seat words, the banker's word carrying his running net, and
// m_code keeps the hand values shown at the seats. Open builds the windows the rest draws on.
CCardImageSet* g_CardImages = nullptr;

namespace {

constexpr uint32_t kCardSceneBackdropImage = 0x890E7;
// First of 41 consecutive picture ids. Load adds 0 to 40 to it and Picture subtracts it again, so
// the run must stay unbroken.
constexpr uint32_t kBackImage = 0x890EE;
constexpr uint32_t kNumberPlateImage = 0x89118;
constexpr uint32_t kBetPlateImage = 0x890D1;
constexpr uint32_t kCardSceneNamePlateImage = 0x890E8;
// Also a base id: the result of nCardValueIcon is added to it to pick the picture for a hand
// value.
constexpr uint32_t kValueIconImage = 0x890E9;
constexpr uint32_t kStatusParts = 1041;
constexpr uint16_t kNumberColour = 0x7FF6;
// Bases of command ranges. A box number from 0 to 4 is added for the settle and choice controls,
// so 1026 settles box 2 and 514 chooses it. The draw command doubles as a modal result and must
// therefore stay outside 0 to 4.
constexpr uint32_t kDrawCommand = 768, kSettleCommand = 1024, kChoiceCommand = 512;
// Index of the banker's hand, following boxes 0 to 4. Code that tests for an index below 5 is
// separating the boxes from him.
constexpr int kBanker = 5;
// The settling buttons take the small font so that "拚高下" fits their width:
// in the large style of the other buttons the 64-pixel button shows only the
// middle glyph "高", with the outer two cut off at its edges.
constexpr uint32_t kSettleStyle = 13;
constexpr int kNoGold = 1074, kFarewell = 1080, kLeaveQuestion = 1079, kExplained = 1097;
constexpr int kGreetBanker = 1077, kChooseBox = 1081, kHowMuch = 1082, kBetOnFour = 1083, kBetPlaced = 1084;
constexpr int kBankerThree = 1089, kBoxThree = 1090, kStands = 1095, kCompare = 1096, kWon = 1098;
constexpr int kLost = 1121, kEven = 1136, kNewBanker = 1155, kDraws = 1156, kCalledAway = 1318;
constexpr int kAgain = 1071, kUnderstood = 1070;

// These three tables are indexed by display position, not by seat; nGetDisplayPosition converts
// one to the other.
constexpr CPoint kSeatCanvas[4] = {{20, 216}, {644, 168}, {644, 344}, {644, 520}};
constexpr CPoint kSeatIcon[4] = {{16, 240}, {712, 192}, {712, 368}, {712, 544}};
constexpr CPoint kChipsAt[4] = {{56, 256}, {676, 208}, {676, 384}, {676, 560}};

// Boxes stand in columns 88 pixels apart with their cards 84 pixels apart downwards, and the
// banker has his own column at x 100. Card 1 of box 2 lands at 204 + 176 = 380, 268 + 84 = 352.
CPoint CardPoint(int box, int card) {
    return box < 5 ? CPoint{204 + 88 * box, 268 + 84 * card} : CPoint{100, 268 + 84 * card};
}
int HandX(int box) { return box < 5 ? 204 + 88 * box : 100; }


// A plain clickable control over a box's first card.
class CBoxChoice : public CControl {};

// Returns 1 only for the first entry. Any other result of the modal loop, including one forced
// from outside, counts as having enough cards.
int AskDrawAnother() {
    // The converted labels are static so that the character pointers in items stay valid for as
    // long as the popup uses them.
    static const std::string labels[2] = {Big5("再來一張"), Big5("已經夠了")};
    const char* items[2] = {labels[0].c_str(), labels[1].c_str()};
    CChoicePopup popup;
    popup.Create(2, items, 16, 18, 0);
    const int choice = RunModal();
    popup.Hide();
    return choice == 0 ? 1 : 0;
}

}  // namespace

// ------------------------------------------------------------ pictures

CCardImageSet::~CCardImageSet() {
    for (CSurface*& s : m_pictures) {
        delete s;
        s = nullptr;
    }
}

// Surfaces that already exist are reused, so a second call reloads the pictures without leaking
// the first set.
void CCardImageSet::Load() {
    for (int i = 0; i < 41; ++i) {
        if (!m_pictures[i]) m_pictures[i] = new CSurface;
        LoadArchiveImage(m_pictures[i], kBackImage + static_cast<uint32_t>(i), 0);
        // Only palette pictures get index 0 as their transparent colour; other formats are left as
        // loaded.
        if (m_pictures[i]->Format() == kFormat8) m_pictures[i]->SetColourKey8(0);
    }
}

// The id from nCardFaceImage must lie between kBackImage and kBackImage + 40, because the
// difference indexes the array directly.
const CSurface* CCardImageSet::Picture(const CCard& card) const {
    return m_pictures[nCardFaceImage(card) - kBackImage];
}

// A second call keeps the set already loaded. The set must exist before card windows are drawn,
// since Redraw leaves a window untouched without it.
void CreateCardImages() {
    if (g_CardImages) return;
    g_CardImages = new CCardImageSet;
    g_CardImages->Load();
}

void DestroyCardImages() {
    delete g_CardImages;
    g_CardImages = nullptr;
}

// A new window starts with an empty card lying face down; Deal gives it its real card later.
void CCardWindow::Create(const CPoint& at, uint32_t z) {
    window = NewTableBlank(at, z, CSize{64, 80}, kFormat8);
    card = CCard{};
    faceUp = 0;
    Redraw();
}

void CCardWindow::Free() { FreeTableWindow(window); }

void CCardWindow::SetCard(const CCard& c) {
    card = c;
    Redraw();
}

void CCardWindow::SetFaceUp(int up) {
    faceUp = up ? 1 : 0;
    Redraw();
}

// A card that lies face down, or has value 0, is drawn as the default card, so its real value
// never reaches the screen. The stored card is not changed and turning it up needs no new deal.
void CCardWindow::Redraw() {
    CSurface* s = window ? window->OwnedSurface() : nullptr;
    if (!s || !g_CardImages) return;
    const CSurface* picture = g_CardImages->Picture(faceUp && card.value ? card : CCard{});
    if (picture && picture->bIsCreated()) {
        s->CopyFrom(*picture);
        if (s->Format() == kFormat8) s->SetColourKey8(0);
    }
    window->SetSurface(s, nullptr);
    TouchTableWindow(window);
}

// ------------------------------------------------------------ scene

CCardTable::~CCardTable() {
    // The table's own teardown, whatever a table made from it adds.
    if (m_open) CCardTable::Hide();
    // Called whether or not the table was still open, so parts are released even if the scene was
    // closed beforehand.
    CCardTable::FreeSceneWindows();
}

// Attaches the title after the base class has done its part. A failure is reported as 0, and an
// already attached title is skipped, which lets EndRound call this without detaching first.
int CCardTable::Attach() {
    int all = CGamblingTable::Attach();
    if (m_title && !m_title->bIsAttached() && !m_title->Attach()) all = 0;
    return all;
}

// Takes the parts off in roughly the reverse of their creation, with the base class last. One
// failure does not stop the others from being detached; it only turns the result to 0.
int CCardTable::Detach() {
    int all = 1;
    const auto detach = [&](CWindow* w) {
        if (w && w->bIsAttached() && !w->Detach()) all = 0;
    };
    for (CTextButton* b : m_settleButton) detach(b);
    detach(m_drawButton);
    for (CControl* c : m_boxChoice) detach(c);
    detach(m_chipsMarker);
    for (int i = 3; i >= 0; --i) {
        detach(m_seatIcon[i]);
        detach(m_seatCanvas[i]);
    }
    for (int i = 5; i >= 0; --i) {
        if (i < 5) {
            detach(m_nameText[i]);
            detach(m_namePlate[i]);
        }
        detach(m_betAmount[i]);
        detach(m_betPlate[i]);
        detach(m_valueText[i]);
        detach(m_valueLabel[i]);
    }
    for (int i = 17; i >= 0; --i) {
        detach(m_number[i]);
        detach(m_numberPlate[i]);
        detach(m_cards[i].window);
    }
    detach(m_title);
    if (!CGamblingTable::Detach()) all = 0;
    return all;
}

// Sets up the table state, then creates all windows, and only then shows and attaches them. The
// drawing at the end relies on both the windows and m_open being in place.
int CCardTable::Open(int place, int practice) {
    SetLayout(1);
    CUpdateScope update;
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    InitTable(place, static_cast<uint32_t>(practice));
    m_banker.Init(1);
    for (CCardHand& h : m_box) h.Init(0);
    CreateScene(kCardSceneBackdropImage);
    MakeTableWindows(1);
    m_title = NewTableCanvas(CPoint{441, 16}, 2, CSize{152, 32});
    PrintOnTable(m_title, 52, 4, Big5("卡牌"), 0x7FFF, 1);
    for (int b = 0; b < 5; ++b) {
        // The box number travels inside the command, so OnEvent can recover it without knowing
        // which button was pressed.
        m_settleButton[b] =
            CTextButton::CTextButtonCreate(kSettleCommand + static_cast<uint32_t>(b), 20,
                                           CRect(212 + 88 * b, 548, 64, 40), kSettleStyle, Big5C("拚高下"), this);
        AddChild(m_settleButton[b]);
    }
    m_drawButton =
        CTextButton::CTextButtonCreate(kDrawCommand, 20, CRect(84, 548, 112, 40), 15, Big5C("再來一張"), this);
    AddChild(m_drawButton);
    for (int p = 0; p < 4; ++p) {
        m_seatCanvas[p] = NewTableCanvas(kSeatCanvas[p], 6, CSize{152, 96});
        m_seatIcon[p] = NewMiniGamePicture(kSeatIcon[p], 5, kValueIconImage);
    }
    // There is a single marker, for the player's chips. It starts at position 0 and DrawSeatInfo
    // moves it to wherever seat 0 is displayed.
    m_chipsMarker = NewMiniGamePicture(kChipsAt[0], 5, kBetPlateImage);
    // Index 5 gives the banker a bet plate and a value label but no name plate, so the name arrays
    // have only five entries.
    for (int h = 0; h <= 5; ++h) {
        const int x = HandX(h);
        m_betPlate[h] = NewMiniGamePicture(CPoint{x - 12, 240}, 8, kBetPlateImage);
        m_betAmount[h] = NewTableCanvas(CPoint{x + 24, 248}, 9, CSize{64, 24});
        if (h < 5) {
            m_namePlate[h] = NewMiniGamePicture(CPoint{x - 8, 218}, 8, kCardSceneNamePlateImage);
            m_nameText[h] = NewTableCanvas(CPoint{x - 4, 224}, 9, CSize{88, 24});
        }
        m_valueLabel[h] = NewMiniGamePicture(CPoint{x, 520}, 8, kValueIconImage);
        m_valueText[h] = NewTableCanvas(CPoint{x + 4, 524}, 9, CSize{64, 16});
    }
    for (int h = 0; h <= 5; ++h)
        for (int c = 0; c < 3; ++c) {
            // Three slots per hand: card 1 of box 2 is slot 7, and the banker holds slots 15 to
            // 17. DrawCardNumber uses the same mapping.
            const int i = (h < 5 ? h * 3 : 15) + c;
            const CPoint at = CardPoint(h, c);
            m_cards[i].Create(at, static_cast<uint32_t>(10 + c));
            m_numberPlate[i] = NewMiniGamePicture(at + CPoint{38, 0}, static_cast<uint32_t>(13 + c), kNumberPlateImage);
            // The number's canvas lies over its plate, so that the two cells
            // of "%2d" stand on the plate inside the card's edge. A 40 x 24
            // canvas 12 pixels further right, with 12 x 24 glyphs, leaves the
            // plate empty and puts the digit past the card's right edge, on
            // the table.
            m_number[i] = NewTableCanvas(at + CPoint{38, 0}, static_cast<uint32_t>(14 + c), CSize{26, 24});
        }
    // One surface is shared by all five choice controls, so it must outlive them; FreeSceneWindows
    // deletes it after the controls.
    m_choiceFill = new CSurface;
    m_choiceFill->bCreate(kFormat555, CSize{64, 80}, nullptr, nullptr, 0, nullptr, 0);
    m_choiceFill->FillRect(nullptr, kNumberColour);
    for (int b = 0; b < 5; ++b) {
        auto* choice = new CBoxChoice;
        // Covers exactly the box's first card, at the same place and size as CardPoint(b, 0), and
        // lies above the card, its plate and its number so that it catches the click.
        choice->Create(kChoiceCommand + static_cast<uint32_t>(b), 16, CRect(204 + 88 * b, 268, 64, 80), this);
        choice->SetSurface(m_choiceFill, nullptr);
        AddChild(choice);
        m_boxChoice[b] = choice;
    }
    // Must be set before the drawing below, because DrawSeatInfo and the other display methods
    // return at once while it is 0.
    m_open = 1;
    Show();
    Attach();
    // The choices and the banker's buttons begin hidden; the round shows them only while they can
    // be used.
    ShowBoxChoice(0);
    ShowBankerButtons(0);
    DrawSeats();
    g_Shell.SetDestinationCode(DEST_GAMBLING);
    ShowStatusPanel(kStatusParts, 2);
    TransSlantSweep(1, 0);
    return 1;
}

// Each button and control is nulled after deletion, so a repeated call passes over it.
void CCardTable::FreeSceneWindows() {
    for (CTextButton*& b : m_settleButton) {
        if (!b) continue;
        // The control leaves the parent's child list before it is deleted, so the parent does not
        // keep a pointer to freed memory.
        RemoveChild(b);
        b->Reset();
        delete b;
        b = nullptr;
    }
    if (m_drawButton) {
        RemoveChild(m_drawButton);
        m_drawButton->Reset();
        delete m_drawButton;
        m_drawButton = nullptr;
    }
    for (CControl*& c : m_boxChoice) {
        if (!c) continue;
        RemoveChild(c);
        c->Reset();
        delete c;
        c = nullptr;
    }
    // Safe to release only here, after the five controls that drew from it are gone.
    delete m_choiceFill;
    m_choiceFill = nullptr;
    FreeTableWindow(m_chipsMarker);
    for (int i = 0; i < 4; ++i) {
        FreeTableWindow(m_seatIcon[i]);
        FreeTableWindow(m_seatCanvas[i]);
    }
    for (int i = 0; i < 6; ++i) {
        if (i < 5) {
            FreeTableWindow(m_nameText[i]);
            FreeTableWindow(m_namePlate[i]);
        }
        FreeTableWindow(m_betAmount[i]);
        FreeTableWindow(m_betPlate[i]);
        FreeTableWindow(m_valueText[i]);
        FreeTableWindow(m_valueLabel[i]);
    }
    for (int i = 0; i < 18; ++i) {
        FreeTableWindow(m_number[i]);
        FreeTableWindow(m_numberPlate[i]);
        m_cards[i].Free();
    }
    FreeTableWindow(m_title);
}

void CCardTable::Hide() {
    if (!m_open) return;
    // Cleared before the scene closes, so that display methods reached during closing do nothing
    // and a second Hide returns early.
    m_open = 0;
    CloseScene();
}

// ------------------------------------------------------------ display

void CCardTable::DrawSeatInfo(int seat) {
    // Redraws the whole text block of one seat from scratch: its name, its hand value if m_code
    // has one and, for the player, the number of chips. Callers set m_code first.
    if (!m_open) return;
    // Wraps seat numbers into 0 to 3, so a seat of 4 means seat 0.
    seat &= 3;
    const int p = nGetDisplayPosition(seat);
    CCanvasWindow* canvas = m_seatCanvas[p];
    const std::string name = GetSeatName(seat);
    CUpdateScope update;
    ClearTableCanvas(canvas);
    // Position 0 starts its name at pixel 8; the others align theirs to end at pixel 128. At 8
    // pixels per byte a name of 6 bytes starts at 80, and one longer than 16 bytes starts at 0.
    PrintOnTable(canvas, p == 0 ? 8 : std::max(0, 8 * (16 - static_cast<int>(name.size()))), 0, name, 0);
    const uint32_t code = m_code[seat];
    // Codes from CARD_NO_VALUE upwards mean that no hand is known for the seat, and its icon is
    // then hidden.
    if (code < CARD_NO_VALUE) {
        const std::string hand = GetCardValueName(static_cast<int>(code));
        // Centres the value's name in a field 64 pixels wide that begins at 0 or 72. A name of 4
        // bytes is moved right by 16.
        const int x = (p == 0 ? 0 : 72) + std::max(0, (64 - 8 * static_cast<int>(hand.size())) / 2);
        PrintOnTable(canvas, x, 28, hand, 0);
        const int icon = nCardValueIcon(static_cast<int>(code), seat == static_cast<int>(GetBankerSeat()));
        SetTablePicture(m_seatIcon[p], kValueIconImage + static_cast<uint32_t>(icon));
        ShowTablePart(m_seatIcon[p], 1);
    } else {
        ShowTablePart(m_seatIcon[p], 0);
    }
    // Only the player's own seat shows a chip count.
    if (seat == 0) {
        char chips[32];
        std::snprintf(chips, sizeof chips, Big5C("%5d張"), GetChips());
        PrintOnTable(canvas, p == 0 ? 8 : 4, p == 0 ? 49 : 48, Big5("持卡"), 0);
        PrintOnTable(canvas, p == 0 ? 12 : 72, p == 0 ? 68 : 48, chips, 0);
        m_chipsMarker->SetPosXY(kChipsAt[p].x, kChipsAt[p].y);
        ShowTablePart(m_chipsMarker, 1);
    }
    ShowTablePart(canvas, 1);
}

void CCardTable::DrawBoxBet(int seat, int amount, int box, int isSigned) {
    // Accepts only the five boxes; the banker's amount goes through DrawBankerNet, as he has no
    // name plate. isSigned is 0 for a fresh stake and 1 for a result, so 30 won appears with a
    // plus sign.
    if (!m_open || box < 0 || box > 4) return;
    char text[32];
    std::snprintf(text, sizeof text, isSigned ? "%+4d" : "%4d", amount);
    std::string name = GetSeatName(seat);
    // The plate is 80 pixels wide, which holds 10 bytes at 8 pixels each. A longer name is cut
    // down to the player's family name or the other person's given name.
    if (name.size() > 10) {
        const int person = GetSeatPerson(seat);
        name = seat == 0 ? GetProtagonist().GetFamilyName() : GetAnyPersonById(person).GetGivenName();
    }
    CUpdateScope update;
    ClearTableCanvas(m_betAmount[box]);
    PrintOnTable(m_betAmount[box], 0, 4, text, 0);
    PrintOnTable(m_betAmount[box], 32, 4, Big5("張"), 0);
    ClearTableCanvas(m_nameText[box]);
    PrintOnTable(m_nameText[box], std::max(0, (80 - 8 * static_cast<int>(name.size())) / 2), 4, name, 0);
    ShowTablePart(m_betPlate[box], 1);
    ShowTablePart(m_betAmount[box], 1);
    ShowTablePart(m_namePlate[box], 1);
    ShowTablePart(m_nameText[box], 1);
}

void CCardTable::DrawBankerNet(int amount, int isSigned) {
    // The same amount layout as for a box, with the unit printed behind the four cells of the
    // number.
    if (!m_open) return;
    char text[32];
    std::snprintf(text, sizeof text, isSigned ? "%+4d" : "%4d", amount);
    CUpdateScope update;
    ClearTableCanvas(m_betAmount[kBanker]);
    PrintOnTable(m_betAmount[kBanker], 0, 4, text, 0);
    PrintOnTable(m_betAmount[kBanker], 32, 4, Big5("張"), 0);
    ShowTablePart(m_betPlate[kBanker], 1);
    ShowTablePart(m_betAmount[kBanker], 1);
}

void CCardTable::DrawHandValue(int box) {
    // Takes the value from the hand itself, so the card must have been added to the hand before
    // this is called. kBanker is a valid index here.
    if (!m_open) return;
    const CCardHand& hand = HandOf(box);
    const int value = hand.GetValue();
    const std::string name = GetCardValueName(value);
    CUpdateScope update;
    SetTablePicture(m_valueLabel[box], kValueIconImage + static_cast<uint32_t>(nCardValueIcon(value, box == kBanker)));
    ClearTableCanvas(m_valueText[box]);
    PrintOnTable(m_valueText[box], std::max(0, (64 - 8 * static_cast<int>(name.size())) / 2), 0, name, 0);
    ShowTablePart(m_valueLabel[box], 1);
    ShowTablePart(m_valueText[box], 1);
}

void CCardTable::DrawCardNumber(int box, int card, int show) {
    // Prints the value held by the card window, not by the hand, so Deal or SetCard must have
    // stored the card there first. Hiding leaves the old text on the canvas, and the next showing
    // clears it.
    if (!m_open) return;
    const int i = (box < 5 ? box * 3 : 15) + card;
    CUpdateScope update;
    if (show) {
        char text[8];
        std::snprintf(text, sizeof text, "%2d", m_cards[i].card.value);
        ClearTableCanvas(m_number[i]);
        PrintOnTable(m_number[i], 0, 4, text, kNumberColour);
    }
    ShowTablePart(m_numberPlate[i], show);
    ShowTablePart(m_number[i], show);
}

void CCardTable::HideCardNumbers() {
    if (!m_open) return;
    CUpdateScope update;
    for (int i = 0; i < 18; ++i) {
        ShowTablePart(m_numberPlate[i], 0);
        ShowTablePart(m_number[i], 0);
    }
}

void CCardTable::HideHandValues() {
    if (!m_open) return;
    CUpdateScope update;
    for (int h = 0; h <= 5; ++h) {
        ShowTablePart(m_valueLabel[h], 0);
        ShowTablePart(m_valueText[h], 0);
    }
}

void CCardTable::PlayValueSound(int value) {
    // Sounds only for values 9, 10, 11 and the three. The three is left out when the player holds
    // the bank, because PlayPlayerBank plays its own sounds for that case.
    const bool holdsBank = GetBankerSeat() == 0;
    if (value == 9) g_GameSound.PlaySE(146, 0, 4, 0);
    else if (value == 10 || value == 11) g_GameSound.PlaySE(147, 0, 4, 0);
    else if (value == CARD_VALUE_THREE && !holdsBank) g_GameSound.PlaySE(148, 0, 4, 0);
}

void CCardTable::ShowBoxChoice(int show) {
    CUpdateScope update;
    for (int b = 0; b < 5; ++b) {
        CControl* c = m_boxChoice[b];
        if (!c) continue;
        // Boxes that another seat has already bet on are not offered.
        const bool free = m_box[b].GetOwner() == CARD_NO_OWNER;
        // Starts fully transparent, so that the pulse in OnTimer fades in from nothing.
        c->SetOpacity(0);
        ShowTablePart(c, show && free ? 1 : 0);
    }
}

void CCardTable::BlinkChosenBox(int box) {
    {
        // The other choices disappear and the chosen one stays at half strength. Pulsing must
        // already be off, or OnTimer would overwrite this opacity.
        CUpdateScope update;
        for (int b = 0; b < 5; ++b)
            if (b != box) ShowTablePart(m_boxChoice[b], 0);
        m_boxChoice[box]->SetOpacity(128);
    }
    // Ten steps, hiding on even ones and showing on odd ones, so the mark is visible at the end
    // and stays until ShowBoxChoice changes it.
    for (int k = 0; k < 10; ++k) {
        {
            CUpdateScope update;
            ShowTablePart(m_boxChoice[box], k % 2 == 0 ? 0 : 1);
        }
        WaitTenths(5);
    }
}

void CCardTable::ShowBankerButtons(int show) {
    CUpdateScope update;
    for (CTextButton* b : m_settleButton) ShowTablePart(b, show);
    ShowTablePart(m_drawButton, show);
}

void CCardTable::OnTimer() {
    CGamblingTable::OnTimer();
    // The base class gets every tick, but the fading runs only while AskPlayerBet is waiting for a
    // box.
    if (!m_pulsing) return;
    const uint32_t now = GetTickCount();
    // The signed difference stays right when the tick counter wraps: with the next pulse at
    // 0xFFFFFFF0 and now at 5, it is 21 and the pulse is due.
    if (static_cast<int32_t>(now - m_nextPulse) < 0) return;
    m_nextPulse = now + 30;
    ++m_pulseStep;
    // Folds the step into a triangle from 0 up to 16 and back. Step 16 gives opacity 128, and step
    // 20 becomes 12 and gives 96.
    int t = m_pulseStep % 32;
    if (t >= 16) t = 32 - t;
    CUpdateScope update;
    for (CControl* c : m_boxChoice)
        if (c) c->SetOpacity(static_cast<uint8_t>(8 * t));
}

void CCardTable::OnEvent(UiEventRecord& ev) {
    // Translates a click into the result of the running modal loop. A command that does not fit
    // the current phase is dropped without a sound.
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (m_phase == 1 && command == kDrawCommand) {
        g_GameSound.PlaySE(118, 0, 1, 0);
        g_ModalResult = static_cast<int32_t>(kDrawCommand);
    } else if (m_phase == 1 && command >= kSettleCommand && command < kSettleCommand + 5) {
        g_GameSound.PlaySE(118, 0, 1, 0);
        // The caller receives the plain box number, so 1027 becomes 3.
        g_ModalResult = static_cast<int32_t>(command - kSettleCommand);
    } else if (m_phase == 0 && command >= kChoiceCommand && command < kChoiceCommand + 5) {
        const int box = static_cast<int>(command - kChoiceCommand);
        // Ownership is checked again at the click, so a box that is already taken cannot be
        // returned.
        if (m_box[box].GetOwner() == CARD_NO_OWNER) {
            g_GameSound.PlaySE(120, 0, 1, 0);
            g_ModalResult = box;
        }
    }
}

// ------------------------------------------------------------ round

void CCardTable::WaitFrames(int frames) { bWaitFramesUnlessInput(static_cast<uint32_t>(frames)); }

// The banker places no bet, so his seat word is free to hold the sum of wins and losses. It starts
// at 0 because ClearTable resets all seat words.
void CCardTable::AddBankerNet(int delta) {
    const int banker = static_cast<int>(GetBankerSeat());
    SetSeatWord(banker, static_cast<uint32_t>(BankerNet() + delta));
}

// Only lays the card on the table. It does not add the card to a hand, which the caller must do
// separately.
void CCardTable::Deal(int box, int card, const CCard& value, int faceUp, int withNumber) {
    CUpdateScope update;
    CCardWindow& w = CardAt(box, card);
    // The fields are written directly rather than through SetCard and SetFaceUp, so the window is
    // redrawn once instead of twice.
    w.card = value;
    w.faceUp = faceUp;
    w.Redraw();
    // Restores full strength in case the window was left half transparent by the player's second
    // card.
    if (w.window) w.window->SetOpacity(255);
    ShowTablePart(w.window, 1);
    if (withNumber) DrawCardNumber(box, card, 1);
}

// One open card goes to each box before any bet is taken, so the bettors choose by what they see.
void CCardTable::DealFirstCards() {
    for (int b = 0; b < 5; ++b) {
        const CCard card = m_deck.Draw();
        m_box[b].AddCard(card);
        Deal(b, 0, card, 1, 1);
        g_GameSound.PlaySE(134, 0, 1, 0);
        g_GameSound.PlaySE(135, 0, 0, 0);
        bWaitTenthsUnlessInput(25);
    }
}

// The banker's card joins his hand at once but lies face down without a number until PlayBank
// turns it.
void CCardTable::DealBankerFirstCard() {
    const CCard card = m_deck.Draw();
    m_banker.AddCard(card);
    Deal(kBanker, 0, card, 0, 0);
    g_GameSound.PlaySE(134, 0, 1, 0);
}

// Repeats the choice of box and the question for the amount until both succeed or the shell asks
// to leave. In the latter case no box gets an owner and no stake is recorded.
void CCardTable::AskPlayerBet() {
    const int banker = static_cast<int>(GetBankerSeat());
    m_phase = 0;
    int box = -1;
    int bet = 0;
    for (;;) {
        // Needed on each pass, because BlinkChosenBox has hidden the other boxes if the amount was
        // cancelled.
        ShowBoxChoice(1);
        SeatSays(banker, kChooseBox, 1, GAMBLING_TALK_COLOUR);
        m_pulsing = 1;
        m_pulseStep = 0;
        m_nextPulse = GetTickCount();
        const int chosen = RunModal();
        // Stopped as soon as the loop returns, so that the timer does not disturb the blinking
        // that follows.
        m_pulsing = 0;
        if (chosen < 0 || chosen > 4) {
            // Only a request of the shell closes the loop without a box: the
            // player leaves the prompt and the round ends unsettled.
            if (bHasShellRequest()) break;
            continue;
        }
        BlinkChosenBox(chosen);
        SeatShows(banker, kHowMuch, 0);
        // The counter remembers the last bet as the suggestion for the next one and is lowered if
        // the player now has fewer chips.
        SetCounter(static_cast<uint32_t>(std::min(static_cast<int>(GetCounter()), GetChips())));
        // The limit is the player's chips, between 1 and 30: 12 chips allow 12, 50 allow 30.
        const int max = std::max(1, std::min(GetChips(), 30));
        char prompt[64];
        std::snprintf(prompt, sizeof prompt, Big5C("要賭幾張呢？\n(1～%d)"), max);
        const int n = AskNumber(1, static_cast<uint32_t>(max), std::max<uint32_t>(GetCounter(), 1), Big5C("張"), prompt,
                                nullptr, 1);
        HideBalloons();
        // An answer outside the range counts as a cancel and leads back to choosing a box.
        if (n >= 1 && n <= max) {
            box = chosen;
            bet = n;
            break;
        }
        if (bHasShellRequest()) break;
    }
    // From here clicks on boxes and buttons are ignored until a later step sets the phase again.
    m_phase = 2;
    ShowBoxChoice(0);
    if (box < 0) return;
    SetCounter(static_cast<uint32_t>(bet));
    SetSeatWord(0, static_cast<uint32_t>(bet));
    m_box[box].SetOwner(0);
    DrawBoxBet(0, bet, box, 0);
    g_GameSound.PlaySE(145, 0, 2, 0);
    WaitSoundOrInput(2);
}

// The box must be chosen before it gets its owner. With three bettors and five boxes there is
// always a free one left.
void CCardTable::PlaceComputerBet(int seat) {
    const int box = ChooseBoxForComputer();
    const int bet = nComputerBet(box);
    SetSeatWord(seat, static_cast<uint32_t>(bet));
    m_box[box].SetOwner(static_cast<uint32_t>(seat));
    DrawBoxBet(seat, bet, box, 0);
    g_GameSound.PlaySE(145, 0, 2, 0);
    SeatSays(seat, m_box[box].GetCard(0).value == 4 ? kBetOnFour : kBetPlaced, 0, GAMBLING_TALK_COLOUR);
    WaitSoundOrInput(2);
}

int CCardTable::CollectBets() {
    const int banker = static_cast<int>(GetBankerSeat());
    for (int k = 1; k < 4; ++k) {
        // Goes round the table from the seat after the banker: with the banker at 2, the bets come
        // from 3, 0 and 1. The banker himself is never asked.
        const int seat = (banker + k) & 3;
        if (seat == 0) {
            AskPlayerBet();
            // Checked only after the player's turn; the 0 tells PlayRound to end without dealing
            // further.
            if (bHasShellRequest()) return 0;
        } else {
            PlaceComputerBet(seat);
        }
    }
    return 1;
}

// Deals the second card when card is 1, otherwise the third. The result is 1 only if the player
// asks for a third card.
int CCardTable::DealToPlayerBox(int box, int card) {
    CCardHand& hand = m_box[box];
    // No AddCard follows this call, unlike the draws from m_deck elsewhere; PlayBank makes the
    // same distinction. The hand's value is read straight afterwards, so adding the card here
    // would count it twice.
    const CCard drawn = DrawCardWithLuck(hand);
    if (card == 1) {
        Deal(box, 1, drawn, 0, 0);
        g_GameSound.PlaySE(134, 0, 1, 0);
        WaitFrames(3);
        {
            CUpdateScope update;
            CardAt(box, 1).SetFaceUp(1);
            // Half strength sets the player's second card apart while the box is still unsettled;
            // SettleBox brings it back to full.
            CardAt(box, 1).window->SetOpacity(128);
            DrawCardNumber(box, 1, 1);
            DrawHandValue(box);
        }
        PlayValueSound(hand.GetValue());
        return AskForAnotherCard();
    }
    Deal(box, 2, drawn, 1, 1);
    g_GameSound.PlaySE(144, 0, 0, 0);
    DrawHandValue(box);
    PlayValueSound(hand.GetValue());
    WaitFrames(3);
    // A three pays at once, without waiting for the banker. A bet of 10 shows +30 on the box and
    // takes 30 from the banker's net, and marking the hand finished keeps it out of the later
    // settling.
    if (hand.GetValue() == CARD_VALUE_THREE) {
        {
            CUpdateScope update;
            CardAt(box, 1).window->SetOpacity(255);
            DrawCardNumber(box, 1, 1);
        }
        g_GameSound.PlaySE(144, 0, 0, 0);
        m_code[0] = CARD_VALUE_THREE;
        DrawSeatInfo(0);
        const int bet = static_cast<int>(GetSeatWord(0));
        DrawBoxBet(0, 3 * bet, box, 1);
        AddBankerNet(-3 * bet);
        DrawHandValue(box);
        g_GameSound.PlaySE(148, 0, 4, 0);
        SeatSays(0, kBoxThree, 1, GAMBLING_TALK_COLOUR);
        hand.SetFinished(1);
    }
    return 0;
}

// The second card stays face down, so the player learns only from what the owner says whether he
// draws. The third card is dealt open.
int CCardTable::DealToComputerBox(int box, int card) {
    CCardHand& hand = m_box[box];
    const int owner = static_cast<int>(hand.GetOwner());
    const CCard drawn = m_deck.Draw();
    hand.AddCard(drawn);
    if (card == 1) {
        Deal(box, 1, drawn, 0, 0);
        g_GameSound.PlaySE(134, 0, 1, 0);
        WaitFrames(3);
        // The same decision drives the spoken line and the return value, so what the seat says
        // matches what DealBoxes does.
        const int draws = WantsThirdCard(box);
        SeatSays(owner, draws ? kDraws : kStands, 0, GAMBLING_TALK_COLOUR);
        return draws;
    }
    Deal(box, 2, drawn, 1, 1);
    g_GameSound.PlaySE(144, 0, 0, 0);
    WaitFrames(3);
    // Paid immediately like the player's three, and the hidden second card is turned up to prove
    // it.
    if (hand.GetValue() == CARD_VALUE_THREE) {
        {
            CUpdateScope update;
            CardAt(box, 1).SetFaceUp(1);
            DrawCardNumber(box, 1, 1);
        }
        g_GameSound.PlaySE(144, 0, 0, 0);
        m_code[owner] = CARD_VALUE_THREE;
        DrawSeatInfo(owner);
        const int bet = static_cast<int>(GetSeatWord(owner));
        DrawBoxBet(owner, 3 * bet, box, 1);
        AddBankerNet(-3 * bet);
        DrawHandValue(box);
        SeatSays(owner, kBoxThree, 0, GAMBLING_TALK_COLOUR);
        hand.SetFinished(1);
    }
    return 0;
}

// Plays a box nobody bet on, with both cards shown and no money moved. It always ends finished, so
// the bank passes over it.
int CCardTable::DealToOpenBox(int box, int card) {
    CCardHand& hand = m_box[box];
    const CCard drawn = m_deck.Draw();
    hand.AddCard(drawn);
    if (card == 1) {
        Deal(box, 1, drawn, 0, 0);
        g_GameSound.PlaySE(134, 0, 1, 0);
        WaitFrames(3);
        {
            CUpdateScope update;
            CardAt(box, 1).SetFaceUp(1);
            DrawCardNumber(box, 1, 1);
        }
        g_GameSound.PlaySE(135, 0, 0, 0);
        WaitFrames(3);
        // A fixed rule replaces a decision: a value of 5 takes a third card, 6 stands.
        if (hand.GetValue() < 6) return 1;
        hand.SetFinished(1);
        DrawHandValue(box);
        return 0;
    }
    Deal(box, 2, drawn, 1, 1);
    g_GameSound.PlaySE(134, 0, 1, 0);
    g_GameSound.PlaySE(135, 0, 0, 0);
    WaitFrames(3);
    hand.SetFinished(1);
    DrawHandValue(box);
    return 0;
}

// Picks the dealing by owner: the player, nobody, or another seat. The result is 1 if the box
// wants its third card.
int CCardTable::DealToBox(int box, int card) {
    const uint32_t owner = m_box[box].GetOwner();
    if (owner == 0) return DealToPlayerBox(box, card);
    if (owner == CARD_NO_OWNER) return DealToOpenBox(box, card);
    return DealToComputerBox(box, card);
}

void CCardTable::DealBoxes() {
    // Each box is completed before the next one starts. The third card is dealt only on request
    // and never to a finished hand.
    for (int b = 0; b < 5; ++b)
        if (DealToBox(b, 1) && !m_box[b].bIsFinished()) DealToBox(b, 2);
}

// Settles one box that has an owner against the banker's present hand. It must not run twice for
// the same box, as each call moves the banker's net again.
void CCardTable::SettleBox(int box) {
    CCardHand& hand = m_box[box];
    const int f = CompareWithBanker(box);
    const int owner = static_cast<int>(hand.GetOwner());
    const bool holdsBank = GetBankerSeat() == 0;
    {
        CUpdateScope update;
        CardAt(box, 1).SetFaceUp(1);
        CardAt(box, 1).window->SetOpacity(255);
        DrawCardNumber(box, 1, 1);
    }
    m_code[owner & 3] = static_cast<uint32_t>(hand.GetValue());
    hand.SetFinished(1);
    DrawSeatInfo(owner);
    // The sign and size of f scale the stake. With a bet of 10 and f of -1 the box shows -10 and
    // the banker's net rises by 10.
    const int amount = static_cast<int>(GetSeatWord(owner)) * f;
    DrawBoxBet(owner, amount, box, 1);
    AddBankerNet(-amount);
    DrawBankerNet(BankerNet(), 1);
    DrawHandValue(box);
    g_GameSound.PlaySE(144, 0, 0, 0);
    // The sounds follow the player's side: 140 when he gains, 141 when he loses. A box that loses
    // is therefore a gain while he holds the bank, and a result between two other seats makes no
    // sound.
    int message = kEven;
    if (f < 0) {
        message = kLost;
        if (holdsBank) g_GameSound.PlaySE(140, 0, 3, 0);
        else if (owner == 0) g_GameSound.PlaySE(141, 0, 3, 0);
    } else if (f > 0) {
        message = kWon;
        if (holdsBank) g_GameSound.PlaySE(141, 0, 3, 0);
        else if (owner == 0) g_GameSound.PlaySE(140, 0, 3, 0);
    }
    // The message arguments have to be in place before SeatSays uses them for the text.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSeatPerson(owner)), 0);
    g_MessageText.SetNumberArg(m_code[owner & 3], 0);
    SeatSays(owner, message, owner == 0 ? 1 : 0, GAMBLING_TALK_COLOUR);
}

// The caller draws the card; this adds it to the hand, lays it open and refreshes both places that
// show the banker's value.
void CCardTable::BankerDrawsThird(CCard card) {
    const int banker = static_cast<int>(GetBankerSeat());
    m_banker.AddCard(card);
    Deal(kBanker, 2, card, 1, 1);
    m_code[banker] = static_cast<uint32_t>(m_banker.GetValue());
    DrawSeatInfo(banker);
    DrawHandValue(kBanker);
    g_GameSound.PlaySE(144, 0, 0, 0);
}

// When the banker holds a three, he pays three times the stake to each box not yet finished. Boxes
// settled earlier keep their result.
void CCardTable::PayAllThreeTimes(int waitForPlayer) {
    const int banker = static_cast<int>(GetBankerSeat());
    SeatSays(banker, kBankerThree, waitForPlayer, GAMBLING_TALK_COLOUR);
    for (int b = 0; b < 5; ++b) {
        CCardHand& hand = m_box[b];
        if (hand.bIsFinished()) continue;
        {
            CUpdateScope update;
            CardAt(b, 1).SetFaceUp(1);
            CardAt(b, 1).window->SetOpacity(255);
            DrawCardNumber(b, 1, 1);
        }
        hand.SetFinished(1);
        const uint32_t owner = hand.GetOwner();
        // Without this test the marker for no owner would be used as an index into m_code.
        if (owner != CARD_NO_OWNER) {
            m_code[owner] = static_cast<uint32_t>(hand.GetValue());
            DrawSeatInfo(static_cast<int>(owner));
            const int bet = static_cast<int>(GetSeatWord(static_cast<int>(owner)));
            DrawBoxBet(static_cast<int>(owner), 3 * bet, b, 1);
            AddBankerNet(-3 * bet);
        }
        DrawHandValue(b);
    }
    // The net is drawn once, after all payments are in it.
    DrawBankerNet(BankerNet(), 1);
}

// With 4 or less the banker draws; with 5 he first settles some boxes and then draws for the rest;
// with other values he stands. Whatever is still open is compared at the end.
void CCardTable::PlayComputerBank() {
    const int banker = static_cast<int>(GetBankerSeat());
    m_code[banker] = static_cast<uint32_t>(m_banker.GetValue());
    const int b = m_banker.GetValue();
    if (b <= 4) {
        WaitFrames(6);
        BankerDrawsThird(m_deck.Draw());
    } else if (b == 5) {
        for (int x = 0; x < 5; ++x) {
            CCardHand& hand = m_box[x];
            // At 5 he picks out open boxes whose third card is 7 or higher. A third card of 8 is
            // settled now against his 5, while a box with two cards, or a third card of 4, waits
            // for his final hand.
            if (hand.bIsFinished() || hand.GetCount() < 3 || hand.GetCard(2).value < 7) continue;
            DrawSeatInfo(banker);
            SeatSays(banker, kCompare, 0, GAMBLING_TALK_COLOUR);
            SettleBox(x);
        }
        // If the early settling closed the last box, there is nothing left to draw for.
        if (CountOpenBoxes() > 0) BankerDrawsThird(m_deck.Draw());
    }
    if (m_banker.GetValue() != CARD_VALUE_THREE) {
        if (CountOpenBoxes() == 0) return;
        DrawSeatInfo(banker);
        WaitFrames(6);
        SeatSays(banker, kCompare, 0, GAMBLING_TALK_COLOUR);
        for (int x = 0; x < 5; ++x)
            if (!m_box[x].bIsFinished()) SettleBox(x);
        return;
    }
    WaitFrames(6);
    PayAllThreeTimes(0);
    g_GameSound.PlaySE(134, 0, 2, 0);
    g_GameSound.PlaySE(140, 0, 3, 0);
    WaitForKeyOrButton();
}

// The player may settle boxes one at a time against his two cards, then draw once. Drawing ends
// the choosing, and the boxes still open meet the three-card hand.
void CCardTable::PlayPlayerBank() {
    m_phase = 1;
    m_code[0] = static_cast<uint32_t>(m_banker.GetValue());
    ShowBankerButtons(1);
    bool drew = false;
    while (CountOpenBoxes() > 0 && !drew) {
        {
            CUpdateScope update;
            // Refreshed before each choice, so that a box just settled cannot be picked again.
            for (int b = 0; b < 5; ++b) m_settleButton[b]->SetEnabled(m_box[b].bIsFinished() ? 0 : 1);
            m_drawButton->SetEnabled(1);
        }
        const int choice = RunModal();
        if (choice >= 0 && choice < 5) {
            DrawSeatInfo(0);
            SeatSays(0, kCompare, 0, GAMBLING_TALK_COLOUR);
            SettleBox(choice);
            continue;
        }
        if (choice == static_cast<int>(kDrawCommand)) {
            BankerDrawsThird(m_deck.Draw());
            PlayValueSound(m_banker.GetValue());
            drew = true;
            continue;
        }
        // A loop closed from outside: the remaining boxes meet the hand as it is.
        break;
    }
    ShowBankerButtons(0);
    m_phase = 2;
    // All boxes were settled by hand, so neither the final comparison nor the payment for a three
    // applies.
    if (CountOpenBoxes() == 0) return;
    if (m_banker.GetValue() != CARD_VALUE_THREE) {
        for (int x = 0; x < 5; ++x) {
            if (m_box[x].bIsFinished()) continue;
            SeatSays(0, kCompare, 0, GAMBLING_TALK_COLOUR);
            SettleBox(x);
        }
        return;
    }
    PayAllThreeTimes(1);
    g_GameSound.PlaySE(134, 0, 2, 0);
    g_GameSound.PlaySE(141, 0, 3, 0);
    WaitForKeyOrButton();
}

void CCardTable::PlayBank() {
    // If every box finished during the deal, the banker's face-down card is never turned.
    if (CountOpenBoxes() == 0) return;
    const int banker = static_cast<int>(GetBankerSeat());
    {
        CUpdateScope update;
        CardAt(kBanker, 0).SetFaceUp(1);
        DrawCardNumber(kBanker, 0, 1);
    }
    g_GameSound.PlaySE(135, 0, 0, 0);
    // Luck applies only when the player holds the bank. That call is not followed by AddCard,
    // while a card drawn from the deck for another banker is.
    const CCard second = banker == 0 ? DrawCardWithLuck(m_banker) : m_deck.Draw();
    if (banker != 0) m_banker.AddCard(second);
    Deal(kBanker, 1, second, 1, 1);
    // The net may already differ from 0 here, because threes are paid during the deal.
    DrawBankerNet(BankerNet(), 1);
    // His seat names his hand as soon as its second card lies open.
    m_code[banker] = static_cast<uint32_t>(m_banker.GetValue());
    DrawSeatInfo(banker);
    DrawHandValue(kBanker);
    g_GameSound.PlaySE(144, 0, 0, 0);
    if (banker != 0) {
        PlayComputerBank();
    } else {
        PlayValueSound(m_banker.GetValue());
        PlayPlayerBank();
    }
}

// Resets the windows, stakes and hands for a new deal. It leaves m_code alone, which EndRound
// still needs.
void CCardTable::ClearTable() {
    {
        CUpdateScope update;
        HideHandValues();
        for (int h = 0; h <= 5; ++h) {
            ShowTablePart(m_betPlate[h], 0);
            ShowTablePart(m_betAmount[h], 0);
            if (h < 5) {
                ShowTablePart(m_namePlate[h], 0);
                ShowTablePart(m_nameText[h], 0);
            }
        }
        for (CPictureWindow* icon : m_seatIcon) ShowTablePart(icon, 0);
        for (CCardWindow& w : m_cards) {
            w.card = CCard{};
            w.faceUp = 0;
            w.Redraw();
            if (w.window) w.window->SetOpacity(255);
            ShowTablePart(w.window, 0);
        }
    }
    for (int s = 0; s < 4; ++s) SetSeatWord(s, 0);
    m_banker.Init(1);
    for (CCardHand& h : m_box) h.Init(0);
}

// The order matters: the banker's code decides whether the bank passes, so it is read before
// ClearSeatCodes wipes it.
void CCardTable::EndRound() {
    ClearTable();
    const int banker = static_cast<int>(GetBankerSeat());
    const bool passes = !bBankerKeepsBank(m_code[banker]);
    // The bank moves on by one seat, and the windows are then detached and attached again before
    // the seats are redrawn.
    if (passes) SetBankerSeat(GetBankerSeat() + 1);
    ClearSeatCodes();
    if (passes) Detach();
    Attach();
    DrawSeats();
    if (passes) {
        const int next = static_cast<int>(GetBankerSeat());
        SeatSays(next, kNewBanker, next == 0 ? 1 : 0, GAMBLING_TALK_COLOUR);
    }
}

// Plays one full round and returns 1 if the visit may go on. The bets come after the first cards
// and before any second card.
int CCardTable::PlayRound() {
    m_deck.Shuffle();
    DealFirstCards();
    DealBankerFirstCard();
    const int betsTaken = CollectBets();
    if (betsTaken) {
        DealBoxes();
        PlayBank();
        // Time passes only when the game parameter is 0, and only if the bets were completed.
        if (GetGameParam() == 0) PassQuarterDay();
    }
    // A shell request at any point ends the round here, before SettleRound is reached.
    if (!betsTaken || bHasShellRequest()) {
        SeatSays(0, kCalledAway, 1, GAMBLING_TALK_COLOUR);
        return 0;
    }
    // Has to come before EndRound, whose ClearTable sets all seat words back to 0.
    if (!SettleRound()) return 0;
    // Waits for keys and buttons to be let go first, so that a press still held does not skip the
    // view of the results.
    WaitInputReleased();
    WaitForKeyOrButton();
    HideCardNumbers();
    EndRound();
    HideCardNumbers();
    return 1;
}

int CCardTable::AskForAnotherCard() { return AskDrawAnother(); }

// ------------------------------------------------------------ explanation

void CCardTable::ExplainRules(int a, int b) {
    // Repeats the explanation only if the player has not understood it and also wants to hear it
    // again.
    do ExplainRulesOnce(a, b);
    while (!SeatAsksYesNo(a, kUnderstood) && SeatAsksYesNo(a, kAgain));
}

void CCardTable::ExplainSays(int seat, int message) {
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSeatPerson(seat)), 0);
    SeatSays(seat, message, 1, GAMBLING_TALK_COLOUR);
}

// Fetches a card by value wherever it lies in the deck, so the script does not depend on the exact
// order below the top.
CCard CCardTable::DemoCard(uint32_t value) {
    m_deck.BringValueToTop(&value, 1);
    return m_deck.Draw();
}

// Unlike a real round, the card is always dealt open with its number and the hand's value is shown
// at once.
void CCardTable::DemoDeal(int box, int card, uint32_t value) {
    const CCard drawn = DemoCard(value);
    HandOf(box).AddCard(drawn);
    Deal(box, card, drawn, 1, 1);
    DrawHandValue(box);
}

void CCardTable::TurnSecondCard(int box, int up) {
    CUpdateScope update;
    CCardWindow& w = CardAt(box, 1);
    w.SetFaceUp(up);
    if (w.window) w.window->SetOpacity(255);
    DrawCardNumber(box, 1, up);
}

// Plays a scripted round on the real table, with messages between the steps. It uses the same
// hands and windows as PlayRound, so it has to clear them again at the end.
void CCardTable::ExplainRulesOnce(int a, int b) {
    // The demonstration's cards, in the order the round deals them, taken
    // from a second deck so that their suits vary.
    static constexpr uint32_t kDemoValues[16] = {7, 2, 5, 4, 2, 9, 10, 3, 9, 1, 3, 1, 2, 2, 7, 5};
    m_deck.Shuffle();
    CCard loose[CARD_DECK_SIZE];
    ShuffleCardArray(loose);
    // Only the first 16 places are scripted. The first six go out through the normal dealing: 7,
    // 2, 5, 4, 2 to the boxes and 9 to the banker.
    for (int i = 0; i < 16; ++i) m_deck.SetCard(TakeCardOfValue(loose, kDemoValues[i]), i);
    // Speaks a run of message numbers in order. Speaker a says them all except those listed, which
    // b takes.
    const auto say = [&](int first, int last, std::initializer_list<int> byB) {
        for (int m = first; m <= last; ++m) ExplainSays(std::find(byB.begin(), byB.end(), m) != byB.end() ? b : a, m);
    };
    say(1001, 1002, {});
    // This message needs a number, so it is spoken outside the run after the argument has been
    // set.
    g_MessageText.SetNumberArg(10000, 0);
    SeatSays(a, 1003, 1, GAMBLING_TALK_COLOUR);
    say(1004, 1010, {});
    DealFirstCards();
    say(1011, 1011, {});
    DealBankerFirstCard();
    g_MessageText.SetNumberArg(30, 0);
    SeatSays(a, 1012, 1, GAMBLING_TALK_COLOUR);
    say(1013, 1015, {});
    // An example bet of 10 by the player on box 2; ClearTable removes it below.
    SetSeatWord(0, 10);
    m_box[2].SetOwner(0);
    DrawBoxBet(0, 10, 2, 0);
    g_GameSound.PlaySE(145, 0, 2, 0);
    WaitForKeyOrButton();
    say(1016, 1016, {});
    DemoDeal(0, 1, 10);
    say(1017, 1018, {1017});
    DemoDeal(1, 1, 3);
    say(1019, 1019, {1019});
    DemoDeal(1, 2, 9);
    say(1020, 1021, {1020});
    {
        // Dealt by hand rather than through DemoDeal, because the player's second card lies half
        // transparent here as it does in a real round.
        const CCard drawn = DemoCard(1);
        m_box[2].AddCard(drawn);
        Deal(2, 1, drawn, 1, 1);
        CUpdateScope update;
        if (CardAt(2, 1).window) CardAt(2, 1).window->SetOpacity(128);
        DrawHandValue(2);
    }
    say(1022, 1022, {});
    WaitForKeyOrButton();
    if (AskForAnotherCard()) {
        say(1023, 1024, {});
        WaitForKeyOrButton();
        DemoDeal(2, 2, 3);
        g_GameSound.PlaySE(144, 0, 0, 0);
        g_GameSound.PlaySE(146, 0, 4, 0);
        say(1025, 1025, {});
    } else {
        say(1026, 1026, {});
        // If the player declines, the three is drawn and dropped, so the deck loses the same card
        // in both branches.
        DemoCard(3);
    }
    WaitForKeyOrButton();
    say(1027, 1027, {});
    DemoDeal(3, 1, 1);
    say(1028, 1037, {1028});
    DemoDeal(4, 1, 2);
    DemoDeal(4, 2, 7);
    say(1038, 1045, {1038});
    {
        CUpdateScope update;
        CardAt(kBanker, 0).SetFaceUp(1);
        DrawCardNumber(kBanker, 0, 1);
    }
    g_GameSound.PlaySE(135, 0, 0, 0);
    say(1046, 1047, {});
    DemoDeal(kBanker, 1, 5);
    g_GameSound.PlaySE(144, 0, 0, 0);
    say(1048, 1050, {});
    // Boxes 1 to 3 are turned face down so that the talk can open them again: box 1 against the
    // banker's two cards, boxes 2 and 3 after his third.
    for (int box = 1; box <= 3; ++box) TurnSecondCard(box, 0);
    g_GameSound.PlaySE(134, 0, 2, 0);
    say(1051, 1052, {});
    TurnSecondCard(1, 1);
    g_GameSound.PlaySE(144, 0, 0, 0);
    say(1053, 1056, {});
    // The value is read from the hand, since it depends on whether the player took the third card.
    g_MessageText.SetStringArg(GetCardValueName(m_box[2].GetValue()), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSeatPerson(b)), 0);
    SeatSays(b, 1057, 1, GAMBLING_TALK_COLOUR);
    say(1058, 1059, {});
    DemoDeal(kBanker, 2, 2);
    g_GameSound.PlaySE(144, 0, 0, 0);
    say(1060, 1062, {1060});
    for (int box = 2; box <= 3; ++box) {
        TurnSecondCard(box, 1);
        g_GameSound.PlaySE(144, 0, 0, 0);
    }
    say(1063, 1068, {});
    HideCardNumbers();
    // Empties hands, stakes and cards so that the first real round does not add to the
    // demonstration's.
    ClearTable();
    ClearSeatCodes();
    DrawSeats();
    say(1069, 1069, {});
}

int CCardTable::Greet() {
    int a = 1, b = 2;
    PickHouseSpeaker(&a, &b);
    // The lambda refers to the local speakers, which stay alive because OpenTable is called within
    // their scope.
    return OpenTable(a, kNoGold, kFarewell, kExplained, [&] { ExplainRules(a, b); });
}

// Runs the whole visit. If the greeting ends it, the result is 0 and SettleVisit is not reached.
int CCardTable::Play() {
    if (!Greet()) return 0;
    int a = 1, b = 2;
    int speaker = 1;
    HideCardNumbers();
    HideBalloons();
    PickHouseSpeaker(&a, &b);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSeatPerson(b)), 0);
    // Two persons go into the greeting: argument 0 is the speaker and argument 1 the first banker.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSeatPerson(static_cast<int>(GetBankerSeat()))), 1);
    SeatSays(b, kGreetBanker, 0, GAMBLING_TALK_COLOUR);
    HideCardNumbers();
    for (;;) {
        PickHouseSpeaker(&speaker, nullptr);
        // Declining to continue asks for confirmation. If the player then decides not to leave,
        // the flow falls through and another round is played.
        if (!AskContinue()) {
            if (SeatAsksYesNo(speaker, kLeaveQuestion)) {
                SeatSays(speaker, kFarewell, 1, GAMBLING_TALK_COLOUR);
                break;
            }
        }
        if (!PlayRound()) break;
    }
    // Reached both after a farewell and after a round that returned 0, so a visit cut short is
    // still settled.
    return SettleVisit();
}
