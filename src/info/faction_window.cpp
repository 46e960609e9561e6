/*
 * Paints one faction's information sheet and runs the buttons beside it. The window's Create
 * builds the view, which owns the drawing surface, and then the buttons; ShowFaction afterwards
 * fills the sheet for a given faction and can be called again for another one. Drawing branches on
 * the faction kind, which selects both the row labels and the values printed next to them. Clicks
 * open nothing here: they put a command into g_ModalResult or go through the shared closing
 * routine. Hide takes the window apart and is also what the destructor runs.
 */
#include "info/faction_window.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/info_panel.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "ui/decorations.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t kWindowCommand = 256;
constexpr CSize kSmall{8, 16}, kLarge{12, 24};
constexpr int kFactionWindowWidth = 424, kFactionWindowHeight = 308;

// All buttons share one column: x is 424 - 88 = 336 and the width 72, which leaves 16 pixels to
// the right edge.
CTextButton* AddButton(CContainer& window, uint32_t command, uint32_t style, const char* label, int y, uint32_t z) {
    return AddTextButton(window, command, style, label, CRect(kFactionWindowWidth - 88, y, 72, 40), z);
}

// Ids outside 0..PLACE_COUNT-1 stand for having no place and give "無" without a lookup.
std::string PlaceNameOf(int place) {
    return place >= 0 && place < PLACE_COUNT ? GetPlaceById(place).GetName() : Big5("無");
}

// The amount lent is read from the funds of the faction shown, so this only makes sense where Draw
// has set its loan flag.
std::string LoanText(int faction) {
    char text[32];
    SPrintf(text, "%d%s", GetFactionById(faction).GetFunds(), Big5C("貫"));
    return text;
}

}  // namespace

// Fills both arrays in parallel, highest standing first, and returns how many entries are valid;
// entries from that count on are left unset, so callers must stop there.
int ListPurveyorsByStanding(int force, int houses[3], int standings[3]) {
    const CForce& f = GetForceByIndex(force);
    int n = 0;
    for (int slot = 0; slot < 3; ++slot) {
        const int house = f.GetMerchantSlotHouse(slot);
        // Skipping empty slots here keeps the result compact, since n grows only for real houses.
        if (house < 0 || house >= MERCHANT_HOUSE_COUNT) continue;
        const int standing = f.GetSlotStanding(slot);
        // Insert after every entry of the same or higher standing.
        int at = n;
        // The strict comparison keeps equal standings in slot order. Standings 5, 9, 9 become 5,
        // then 9 5, then 9 9 5, with the house of slot 1 ahead of that of slot 2.
        while (at > 0 && standings[at - 1] < standing) {
            houses[at] = houses[at - 1];
            standings[at] = standings[at - 1];
            --at;
        }
        houses[at] = house;
        standings[at] = standing;
        ++n;
    }
    return n;
}

// ------------------------------------------------------------------ view

void CFactionView::Create(const CPoint& point, uint32_t z, CNode* parent) {
    if (!CreateSurface(point, z, kFormat555, CSize{kFactionWindowWidth, kFactionWindowHeight}, parent, nullptr, nullptr,
                       nullptr, 0, 0))
        return;
    Attach();
    DrawDecoration(OwnedSurface(), 2, nullptr, 0);
}

void CFactionView::Redraw(int faction) {
    if (!OwnedSurface()) return;
    // Draw paints only over what is there, so the background must come first or the previous
    // faction's text would show through. With an invalid id Draw returns at once and the sheet
    // stays blank.
    DrawDecoration(OwnedSurface(), 2, nullptr, 0);
    Draw(faction);
    InvalidateIfShown();
}

// Labels and values are placed separately and meet only through their coordinates: row i has its
// plate at y = 54 + 24 * i and its value 2 pixels lower. Row 3 of a force, "支配力", has its plate at
// 126 and its value at 128. Inserting or moving a label means moving the matching values too.
void CFactionView::Draw(int faction) {
    CSurface* s = OwnedSurface();
    if (!s || !bIsValidFactionId(faction)) return;
    CFaction& f = GetFactionById(faction);
    const int kind = GetFactionKind(faction);
    CTextPrinter printer(s);

    const CRect title(16, 13, 224, 32);
    DrawDecoration(s, 11, &title, 0);
    printer.SetGlyphSize(kLarge);
    printer.SetColour(kInfoValueColour);
    const int32_t emblem = GetFactionEmblemImageId(faction);
    // A negative image id means no emblem, and the name then starts 24 pixels further left.
    if (emblem >= 0) {
        DrawPictureAt(s, CPoint{28, 19}, static_cast<uint32_t>(emblem));
        printer.PrintAtXY(48, 15, f.GetNameText().c_str());
    } else {
        printer.PrintAtXY(24, 15, f.GetNameText().c_str());
    }

    // The two empty labels reserve plates for the second and third purveyor, which continue below
    // "御用商人".
    static const char* const kForce[] = {"當主", "官位", "本據", "支配力", "朝廷貢獻", "御用商人", "", ""};
    static const char* const kHouse[] = {"當主", "本據", "資金", "支配商業圈數", "強弩庫存"};
    static const char* const kMountain[] = {"當主", "本據", "支持勢力", "支配寨數"};
    static const char* const kWater[] = {"當主", "本據", "支持勢力", "支配砦數", "樓船建造技術", "鬥艦建造技術"};
    const char* const* labels = kForce;
    int count = 8;
    switch (kind) {
    case 1: labels = kHouse, count = 5; break;
    case 2: labels = kMountain, count = 4; break;
    case 3: labels = kWater, count = 6; break;
    default: break;
    }
    // A merchant-house protagonist sees what he lent to other kinds.
    const bool loan = GetProtagonistFactionKind() == 1 && kind != 1;
    printer.SetGlyphSize(kSmall);
    printer.SetColour(kInfoLabelColour);
    // The loan row follows the kind's own rows, so its value height differs by kind: 248 after
    // eight rows, 152 after four, 200 after six.
    for (int i = 0; i < count + (loan ? 1 : 0); ++i) {
        const CRect plate(120, 54 + 24 * i, 208, 24);
        DrawDecoration(s, 15, &plate, 0);
        printer.PrintAtXY(plate.x + 8, plate.y + 1, Big5C(i < count ? labels[i] : "借出金"));
    }

    printer.SetColour(kInfoValueColour);
    const int head = f.GetHeadId();
    if (head >= 0 && head < PERSON_COUNT) {
        // Start and field width are chosen together so that values end at x = 320: 168 + 19 * 8
        // here, 232 + 11 * 8 or 296 + 3 * 8 further down. A changed width needs a changed start.
        printer.PrintfAt(168, 56, "%19s", GetAnyPersonById(head).GetFullName().c_str());
        DrawFramedPortrait(s, CPoint{24, 56}, head);
    }
    const std::string seat = PlaceNameOf(f.GetHomePlaceId());
    switch (kind) {
    case 0: {
        std::string post = Big5("無");
        const int p = head >= 0 && head < PERSON_COUNT ? GetAnyPersonById(head).GetPost() : POST_NONE;
        if (p >= 0 && p < POST_COUNT) post = GetPostById(p).GetCourtRankName() + " " + GetPostById(p).GetName();
        printer.PrintfAt(160, 80, "%20s", post.c_str());
        printer.PrintfAt(168, 104, "%19s", seat.c_str());
        printer.PrintfAt(232, 128, "%11d", f.nGetDominance());
        // The force table is indexed by force, not by faction id, hence the conversion.
        const int force = FactionIdToForceIndex(faction);
        printer.PrintfAt(232, 152, "%11d", GetForceByIndex(force).GetCourtContribution());
        int houses[3], standings[3];
        const int n = ListPurveyorsByStanding(force, houses, standings);
        for (int i = 0; i < n; ++i) {
            char text[64];
            SPrintf(text, "%s(%2d/15)", GetMerchantHouseTable().GetHouse(houses[i]).GetNameText().c_str(),
                    standings[i]);
            printer.PrintfAt(168, 176 + 24 * i, "%19s", text);
        }
        if (loan) printer.PrintfAt(232, 248, "%11s", LoanText(faction).c_str());
        break;
    }
    case 1: {
        const CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(faction));
        printer.PrintfAt(168, 80, "%19s", seat.c_str());
        // The field starts at 216 instead of 232 to leave 16 pixels for the unit after the eleven
        // digits.
        printer.PrintfAt(216, 104, "%11t%s", house.nGetTotalFunds(), Big5C("貫"));
        printer.PrintfAt(296, 128, "%3d", f.nGetDominance());
        printer.PrintfAt(232, 152, "%11d", house.nGetTotalAmount2());
        break;
    }
    default: {
        printer.PrintfAt(168, 80, "%19s", seat.c_str());
        const int served = f.GetSupportedForce();
        // A value of FACTION_NO or above means the band supports nobody.
        printer.PrintfAt(168, 104, "%19s", served < FACTION_NO ? GetFactionName(served) : Big5C("無"));
        printer.PrintfAt(296, 128, "%3d", f.nGetDominance());
        // Mountain bands must leave here, as the lookup below is valid only for water bands.
        if (kind == 2) {
            if (loan) printer.PrintfAt(232, 152, "%11s", LoanText(faction).c_str());
            break;
        }
        const CWaterBand& band = GetWaterBandTable().GetBand(FactionIdToWaterBandIndex(faction));
        printer.PrintfAt(232, 152, "%11s", GetBuildAbilityLabel(band.CanBuildLargeShips()));
        printer.PrintfAt(232, 176, "%11s", GetBuildAbilityLabel(band.CanBuildIronclads()));
        if (loan) printer.PrintfAt(232, 200, "%11s", LoanText(faction).c_str());
        break;
    }
    }
}

// ---------------------------------------------------------------- window

CFactionWindow::~CFactionWindow() { CFactionWindow::Hide(); }

void CFactionWindow::Create(uint16_t newFlags, const CPoint& point, uint32_t z) {
    CUpdateScope batch;
    // Stored before CreateButtons runs, which reads the flags to choose the buttons and the
    // closing label.
    flags = newFlags;
    CContainer::Create(kWindowCommand, z, CRect(point.x, point.y, kFactionWindowWidth, kFactionWindowHeight), nullptr,
                       0);
    m_built = true;
    view = new CFactionView;
    view->Create(CPoint{0, 0}, z, this);
    view->SetVisible(1);
    CreateButtons(z);
    Attach();
    CContainer::Show();
}

void CFactionWindow::CreateButtons(uint32_t z) {
    // Buttons stack upwards from the bottom in steps of 44, a height of 40 plus a gap of 4. With
    // the accept button they sit at 252, 208, 164 and 120; without it the upper two move down one
    // step.
    int y = kFactionWindowHeight - 56;
    // Bit 2 wins over bit 4 when both are set; with neither, the label is "停止".
    const char* close = (flags & 2) ? "關閉" : (flags & 4) ? "返回" : "停止";
    closeButton = AddButton(*this, kFactionClose, 0, Big5C(close), y, z + 1);
    y -= 44;
    if (flags & 1) {
        acceptButton = AddButton(*this, kFactionAccept, 1, Big5C("決定"), y, z + 1);
        y -= 44;
    }
    diplomacyButton = AddButton(*this, kFactionDiplomacy, 3, Big5C("外交"), y, z + 1);
    y -= 44;
    shopButton = AddButton(*this, kFactionShop, 3, Big5C("店舖"), y, z + 1);
}

void CFactionWindow::ShowFaction(int faction) {
    CUpdateScope batch;
    if (view) view->Redraw(faction);
    if (shopButton) {
        // Only merchant houses have a shop. The enabled flag is changed along with visibility, so
        // the hidden button is not left enabled.
        const bool house = GetFactionKind(faction) == 1;
        shopButton->SetVisible(house ? 1 : 0);
        if (house) shopButton->flags |= kWinEnabled;
        else shopButton->flags &= ~kWinEnabled;
    }
}

void CFactionWindow::SetShown(int flag) {
    SuspendVisibleAll(flag);
    if (view) view->SetVisible(flag);
}

int CFactionWindow::OnRightClick(UiEventRecord& ev) {
    CloseSheetWithSound(ev);
    return 1;
}

void CFactionWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    switch (ev.result) {
    case kFactionShop:
    case kFactionDiplomacy:
        PlayInterfaceEffect(120);
        // The button's own command becomes the modal result, leaving it to the code that reads the
        // result to act on it.
        g_ModalResult = ev.result;
        break;
    case kFactionAccept:
        PlayInterfaceEffect(118);
        g_ModalResult = ev.result;
        break;
    case kFactionClose: CloseSheetWithSound(ev); break;
    default: break;
    }
}

void CFactionWindow::Hide() {
    if (!m_built) return;
    // Cleared before the teardown, so a second call, such as the destructor's after an explicit
    // Hide, returns at the check above.
    m_built = false;
    {
        CUpdateScope batch;
        CContainer::Hide();
    }
    if (bIsAttached()) CContainer::Detach();
    RemoveTextButton(*this, shopButton);
    RemoveTextButton(*this, diplomacyButton);
    RemoveTextButton(*this, closeButton);
    RemoveTextButton(*this, acceptButton);
    DeleteOwnedWindow(view);
}
