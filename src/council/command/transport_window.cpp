/*
 * Runs a modal window in which the player moves stock between two places and, with the change
 * buttons, leaves it with a code for the caller. RunTransportWindow builds the window, shows it,
 * waits in RunModal and hides it again. Clicks arrive in OnEvent, which either moves the window,
 * turns the direction, moves one resource, or ends the loop through g_ModalResult and
 * g_ModalClose. The direction member decides which place is the source, and row limits, row
 * buttons and transfers are worked out from it. A change of stock or direction must therefore be
 * followed by RefreshButtons, and a change of stock by RefreshPanels too.
 */
#include "council/command/transport_window.h"

#include "council/command/command_room.h"
#include "council/command/transport.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/info_panel.h"
#include "info/window_parts.h"
#include "persons/interaction_talk.h"
#include "sim/moves.h"
#include "ui/decorations.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/sprite_button.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr int kWidth = 776, kHeight = 464;
// The panels' back layers (at kChildZ) reach under the direction button and
// both "變更" buttons; made after the buttons at the same level, they would
// hide them. The buttons therefore lie one level above the panels' backs.
constexpr uint32_t kZ = 1279, kChildZ = 1280, kButtonZ = 1281;
// Row commands come last and run on without a gap, because OnEvent subtracts kFirstRowCommand to
// get the row. The values 3 and 4 also go out to the caller as part of the modal result, so they
// can't be renumbered alone.
constexpr uint32_t kDragCommand = 0, kReturnCommand = 2, kChangeLeft = 3, kChangeRight = 4, kDirectionCommand = 5,
                   kFirstRowCommand = 6;
constexpr uint32_t kDirectionSkins[2] = {69733, 69734};
// The direction skins hold one face.
constexpr uint8_t kDirectionFaces = 0x01;
// TurnDirection counts this branch manager id as the protagonist.
constexpr int kGenericManager = 1094;

TransportWindowRunner g_runner = nullptr;

// The rows of each faction kind, in button order.
constexpr int kRows[4][CTransportWindow::kMaxRows] = {
    {TRANSPORT_PROVISIONS, TRANSPORT_WAR_FUNDS, TRANSPORT_SOLDIERS, TRANSPORT_WAR_HORSES, TRANSPORT_CROSSBOWS,
     TRANSPORT_SIEGE_ENGINES},
    {TRANSPORT_SHOP_FUNDS, TRANSPORT_CROSSBOWS, -1, -1, -1, -1},
    {TRANSPORT_PROVISIONS, TRANSPORT_WAR_FUNDS, TRANSPORT_SOLDIERS, -1, -1, -1},
    {TRANSPORT_PROVISIONS, TRANSPORT_WAR_FUNDS, TRANSPORT_SMALL_SHIPS, TRANSPORT_LARGE_SHIPS, TRANSPORT_IRONCLADS, -1},
};
// Counts the entries before the -1 filler in each line of kRows. RowResource checks rows against
// it, so both tables must change together.
constexpr int kRowCounts[4] = {6, 2, 3, 5};

// What the source must have more than, and keeps, of each resource.
int SourceKeeps(int resource) {
    switch (resource) {
    case TRANSPORT_PROVISIONS:
    case TRANSPORT_SOLDIERS:
    case TRANSPORT_SHOP_FUNDS: return 1000;
    case TRANSPORT_SMALL_SHIPS: return 100;
    default: return 0;
    }
}

// A merchant house has only two rows, so whatever isn't shop funds gets the second label. A third
// merchant row would need its own case here.
const char* RowLabel(int kind, int resource) {
    if (kind == FACTION_KIND_MERCHANT_HOUSE) return resource == TRANSPORT_SHOP_FUNDS ? Big5C("資金") : Big5C("弩兵");
    return GetTransportResourceLabel(resource);
}

// The table is indexed by resource number, so its order must follow the TRANSPORT_ constants, as
// must the prompts in RowPrompt.
const char* RowUnit(int resource) {
    static const char* const units[TRANSPORT_RESOURCE_COUNT] = {"斛", "貫", "人", "匹", "副",
                                                                "門", "艘", "艘", "艘", "貫"};
    return resource >= 0 && resource < TRANSPORT_RESOURCE_COUNT ? Big5C(units[resource]) : "";
}

// Each prompt holds one %d, which TransportRow fills with the row's maximum. The empty string
// returned for a bad resource has no such place.
const char* RowPrompt(int resource) {
    static const char* const prompts[TRANSPORT_RESOURCE_COUNT] = {
        "糧草的輸送數\n(1～%d)", "軍資金的輸送數\n(1～%d)", "士卒的輸送數\n(1～%d)", "軍馬的輸送數\n(1～%d)",
        "強弩的輸送數\n(1～%d)", "車砲的輸送數\n(1～%d)",   "走舸的輸送數\n(1～%d)", "樓船的輸送數\n(1～%d)",
        "鬥艦的輸送數\n(1～%d)", "店資金的輸送數\n(1～%d)"};
    return resource >= 0 && resource < TRANSPORT_RESOURCE_COUNT ? Big5C(prompts[resource]) : "";
}

int HouseIndex() { return GetProtagonist().GetMerchantHouseIndex(); }

}  // namespace

// A kind outside 0 to 3 falls back to 0 and a nonzero direction becomes 1, because both are used
// as table indexes without further checks.
CTransportWindow::CTransportWindow(int left, int right, int who, int kind, int dir)
    : direction(dir ? 1 : 0),
      leftPlace(left),
      rightPlace(right),
      speaker(who),
      factionKind(kind >= 0 && kind < 4 ? kind : 0),
      rowCount(kRowCounts[kind >= 0 && kind < 4 ? kind : 0]) {}

// Hide returns at once when the window is already hidden, so this does nothing after a normal
// RunTransportWindow and cleans up on other ways out.
CTransportWindow::~CTransportWindow() { CTransportWindow::Hide(); }

int CTransportWindow::RowResource(int row) const { return row >= 0 && row < rowCount ? kRows[factionKind][row] : -1; }

// Takes the smaller of what the source can spare and what the destination has room for. With 5000
// provisions at the source, 1000 stay and 4000 may go; if the destination has room for 1500, the
// result is 1500. The floor of 0 covers a source below its reserve or a destination above its cap.
int CTransportWindow::RowMaximum(int row) const {
    const int r = RowResource(row);
    if (r < 0) return 0;
    const int keep = SourceKeeps(r);
    const int have = GetPlaceStock(Source(), r);
    const int room = GetTransportCap(r, factionKind) - GetPlaceStock(Destination(), r);
    return std::max(0, std::min(have - keep, room));
}

// True in just the cases where RowMaximum is above 0, so an enabled button has at least one unit
// to move. Keep the two conditions in step.
int CTransportWindow::IsRowEnabled(int row) const {
    const int r = RowResource(row);
    if (r < 0) return 0;
    return GetPlaceStock(Source(), r) > SourceKeeps(r) &&
                   GetPlaceStock(Destination(), r) < GetTransportCap(r, factionKind)
               ? 1
               : 0;
}

void CTransportWindow::Show() {
    CUpdateScope batch;
    // Centres the window across a screen 800 wide: (800 - 776) / 2 leaves 12 on each side.
    CContainer::Create(kDragCommand, kZ, CRect((800 - kWidth) / 2, 64, kWidth, kHeight), nullptr, 1);
    m_surface = new CSurface;
    m_surface->bCreate(kFormat555, CSize{kWidth, kHeight}, nullptr, nullptr, 0, nullptr, 0);
    // A 555 colour uses the low 15 bits, so a key with only the top bit set can't match an
    // ordinary colour.
    m_surface->SetColourKey16(0x8000);
    m_surface->Clear(nullptr);
    DrawDecoration(m_surface, 2, nullptr, 0);
    const CRect plate(16, 13, 152, 32);
    DrawDecoration(m_surface, 11, &plate, 0);
    CTextPrinter printer(m_surface);
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(0x1084);
    printer.PrintAtXY(plate.x + 8, plate.y + 2, Big5C("選擇物資"));
    SetSurface(m_surface, nullptr);
    // Set before the children are made, because Hide frees nothing while this is false.
    m_shown = true;
    CreateButtons();
    CreatePanels();
    Attach();
    CContainer::Show();
}

void CTransportWindow::CreateButtons() {
    returnButton =
        AddTextButton(*this, kReturnCommand, 0, Big5C("返回"), CRect(kWidth - 88, kHeight - 56, 72, 40), kButtonZ);
    // Buttons stand 76 apart and are 68 wide, so the sixth starts at 16 + 76 * 5 = 396.
    for (int row = 0; row < rowCount; ++row)
        rowButtons[row] =
            AddTextButton(*this, kFirstRowCommand + static_cast<uint32_t>(row), 13,
                          RowLabel(factionKind, RowResource(row)), CRect(16 + 76 * row, 408, 68, 32), kButtonZ);
    directionButton = new CSpriteButton;
    directionButton->Create(kDirectionCommand, kButtonZ, CRect(362, 203, 40, 30), kDirectionSkins[direction],
                            kDirectionFaces, this);
    AddChild(directionButton);
    directionButton->Attach();
    directionButton->SetVisible(1);
    changeLeftButton = AddTextButton(*this, kChangeLeft, 3, Big5C("變更"), CRect(308, 350, 72, 40), kButtonZ);
    changeRightButton = AddTextButton(*this, kChangeRight, 3, Big5C("變更"), CRect(684, 350, 72, 40), kButtonZ);
    RefreshButtons();
}

// Fills only two of the eight slots, the left place in an even slot and the right one in the odd
// slot after it; kind 2, for example, uses slots 2 and 3. RefreshPanels relies on this parity to
// tell the places apart. release() hands the panels to the array, and DestroyChildren deletes
// them.
void CTransportWindow::CreatePanels() {
    // The pair of the faction's kind: force, mountain band, water band,
    // merchant house.
    static constexpr int kPair[4] = {0, 6, 2, 4};
    const int pair = kPair[factionKind];
    const int house = factionKind == FACTION_KIND_MERCHANT_HOUSE ? HouseIndex() : -1;
    panels[pair] = OpenPlaceInfoPanel(leftPlace, house, CPoint{16, 54}, kChildZ, this).release();
    panels[pair + 1] = OpenPlaceInfoPanel(rightPlace, house, CPoint{392, 54}, kChildZ, this).release();
}

void CTransportWindow::RefreshButtons() {
    for (int row = 0; row < rowCount; ++row)
        if (rowButtons[row]) rowButtons[row]->SetEnabled(IsRowEnabled(row));
}

void CTransportWindow::RefreshPanels() {
    for (int i = 0; i < 8; ++i)
        if (panels[i]) panels[i]->Refresh(i % 2 == 0 ? leftPlace : rightPlace);
}

// Asks for an amount between 1 and the row's maximum and moves it from source to destination. An
// answer below 1 moves nothing, and one above the maximum is cut down to it. Note that the move
// functions take the destination first.
void CTransportWindow::TransportRow(int row) {
    const int r = RowResource(row);
    const int most = RowMaximum(row);
    if (r < 0 || most <= 0) return;
    const int n = InteractionTalk().AskAmount(1, most, RowUnit(r), g_FormatRing.Format(RowPrompt(r), most));
    if (n < 1) return;
    const int amount = std::min(n, most);
    const int to = Destination(), from = Source();
    switch (r) {
    case TRANSPORT_SOLDIERS: TransferSoldiers(to, from, amount); break;
    case TRANSPORT_SMALL_SHIPS: MoveSmallShips(to, from, amount); break;
    case TRANSPORT_LARGE_SHIPS: MoveLargeShips(to, from, amount); break;
    case TRANSPORT_IRONCLADS: MoveIronclads(to, from, amount); break;
    default:
        AddPlaceStock(to, r, amount);
        AddPlaceStock(from, r, -amount);
        break;
    }
    // A move changes what both places can give and take, so rows may open or close as well as the
    // panel figures changing.
    CUpdateScope batch;
    RefreshButtons();
    RefreshPanels();
}

// Only the turn from 0 to 1 is checked, since it makes the left place the source; turning back
// needs no permission. A refusal leaves direction and button as they were.
int CTransportWindow::TurnDirection() {
    if (direction == 0) {
        const int hero = GetProtagonistId();
        int holder;
        if (factionKind == FACTION_KIND_MERCHANT_HOUSE) {
            const int house = HouseIndex();
            // An invalid house yields PERSON_NONE, which differs from the protagonist and so ends
            // in the refusal below.
            holder = bIsValidMerchantHouseIndex(house)
                         ? GetMerchantHouseTable().GetHouse(house).GetBranchManagerAt(leftPlace)
                         : PERSON_NONE;
            if (holder == kGenericManager) holder = hero;
        } else {
            holder = GetPlaceById(leftPlace).GetHolderId();
        }
        if (holder != hero) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(holder), 2);
            Says(speaker, 15016);
            InteractionTalk().Close();
            return 0;
        }
    }
    direction = direction ? 0 : 1;
    CUpdateScope batch;
    if (directionButton) directionButton->RebuildSkin(kDirectionSkins[direction], kDirectionFaces);
    // Source and destination have swapped, so each row's limit must be tested again. No stock has
    // moved, so the panels can stay.
    RefreshButtons();
    return 1;
}

// The question names the current destination. Yes ends the modal loop with -1; no leaves the
// window open, and the talk is closed either way.
void CTransportWindow::AskClose() {
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(Destination()), 0);
    if (InteractionTalk().AskYesNo(speaker, 15020, GetProtagonistId())) {
        g_ModalResult = -1;
        g_ModalClose = 1;
    }
    InteractionTalk().Close();
}

int CTransportWindow::OnRightClick(UiEventRecord&) {
    AskClose();
    return 1;
}

void CTransportWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || ev.result == kNoResult) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kDragCommand) {
        DragWindowWithMouse(this);
    } else if (command == kReturnCommand) {
        PlayInterfaceEffect(119);
        AskClose();
    } else if (command == kChangeLeft || command == kChangeRight) {
        PlayInterfaceEffect(118);
        // Packs direction and button into one number: the right button with direction 1 gives 256
        // + 4 = 260.
        g_ModalResult = direction * 256 + static_cast<int32_t>(command);
        g_ModalClose = 1;
    } else if (command == kDirectionCommand) {
        PlayInterfaceEffect(118);
        // The upper bound follows rowCount, so a kind with two rows accepts only commands 6 and 7.
        TurnDirection();
    } else if (command >= kFirstRowCommand && command < kFirstRowCommand + static_cast<uint32_t>(rowCount)) {
        PlayInterfaceEffect(118);
        TransportRow(static_cast<int>(command - kFirstRowCommand));
    }
}

void CTransportWindow::DestroyChildren() {
    RemoveTextButton(*this, returnButton);
    for (CTextButton*& b : rowButtons) RemoveTextButton(*this, b);
    RemoveTextButton(*this, changeLeftButton);
    RemoveTextButton(*this, changeRightButton);
    if (directionButton) {
        RemoveChild(directionButton);
        DeleteOwnedWindow(directionButton);
        directionButton = nullptr;
    }
    // The loop variable is a reference, so clearing it empties the array slot and a second call
    // finds nothing to delete.
    for (CInfoPanel*& p : panels) {
        if (!p) continue;
        p->Destroy();
        delete p;
        p = nullptr;
    }
}

void CTransportWindow::Hide() {
    if (!m_shown) return;
    // Cleared first, so that the destructor's later call to Hide stops at the check above.
    m_shown = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) Detach();
    // Drops the container's pointer before the surface is deleted, so that it isn't left pointing
    // at freed memory.
    if (surface == m_surface) surface = nullptr;
    if (m_surface) {
        m_surface->Free();
        delete m_surface;
        m_surface = nullptr;
    }
    DestroyChildren();
}

void SetTransportWindowRunner(TransportWindowRunner runner) { g_runner = runner; }

int RunTransportWindow(int left, int right, int speaker, int factionKind, int direction) {
    // A runner that has been set replaces the window entirely, and its return value goes straight
    // to the caller.
    if (g_runner) return g_runner(left, right, speaker, factionKind, direction);
    CTransportWindow window(left, right, speaker, factionKind, direction);
    window.Show();
    const int32_t result = RunModal();
    window.Hide();
    return result;
}
