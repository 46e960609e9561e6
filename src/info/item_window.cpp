/*
 * Paints one item on a 384 x 320 sheet and puts that sheet on screen, either bare until a click or
 * inside a modal dialog with a close button. The panel holds the item id and price: SetItem checks
 * and stores them, wipes the sheet and has DrawItem paint from them, ending with the picture.
 * Create must come before SetItem, which does nothing without a surface. The dialog owns its panel
 * through a raw pointer and gives it up in Hide, which may run twice.
 */
#include "info/item_window.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/waits.h"
#include "info/panel_frame.h"
#include "info/person_window.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <cstring>

namespace {

constexpr CSize kSmall{8, 16}, kLarge{12, 24};
constexpr uint32_t kItemDialogCommand = 16;

// The description of an item: the constant items' own texts, the made
// weapons' and instruments' texts by kind; other made items have none.
const char* ItemDescription(const CItem& item) {
    // Zero stands for no text. An id below CONSTANT_ITEM_COUNT takes 22000 + id; a made item of
    // kind 3 takes 22303, and one outside kinds 0 to 5 still gets 22306 when its category is 2.
    const int id = item.GetId();
    MessageId message = 0;
    if (id < CONSTANT_ITEM_COUNT) message = 22000 + id;
    else if (item.GetKind() >= 0 && item.GetKind() <= 5) message = 22300 + item.GetKind();
    else if (item.GetCategory() == 2) message = 22306;
    if (!message) return nullptr;
    g_MessageText.SetItemArg(static_cast<uint32_t>(id), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 1);
    const int home = GetProtagonist().GetHomePlaceId();
    // The lookup needs a real place, so the country argument is set only for a home below
    // PLACE_NONE.
    if (home >= 0 && home < PLACE_NONE)
        g_MessageText.SetCountryArg(static_cast<uint32_t>(GetPlaceById(home).GetCountryId()), 2);
    return g_MessageText.GetText(message);
}

}  // namespace

void CItemPanel::Create(const CPoint& point, uint32_t z, CNode* parent) {
    // When the surface can't be made the panel isn't attached, and SetItem and DrawItem return
    // early on the missing surface.
    if (!CreateSurface(point, z, kFormat555, CSize{384, 320}, parent, nullptr, nullptr, nullptr, 0, 0)) return;
    Attach();
    DrawDecoration(OwnedSurface(), 2, nullptr, 0);
}

void CItemPanel::SetItem(int id, int newPrice, int unidentified) {
    if (!bIsValidItemId(id) || !OwnedSurface()) return;
    item = id;
    price = newPrice;
    // The background is painted again because DrawItem leaves out what an item lacks; the ability
    // plate or description of the item before would stay visible.
    DrawDecoration(OwnedSurface(), 2, nullptr, 0);
    DrawItem(unidentified);
    InvalidateIfShown();
}

void CItemPanel::DrawItem(int unidentified) {
    CSurface* s = OwnedSurface();
    if (!s || !bIsValidItemId(item)) return;
    const CItem& it = GetItemById(item);
    CTextPrinter printer(s);
    printer.SetGlyphSize(kSmall);
    // The text stands 8 px in and 1 px down, so the plate at (120, 74) prints at (128, 75). The
    // call leaves the printer in its own colour, which is why the values set theirs again after
    // labels().
    auto plate = [&](const CRect& r, const char* text, uint16_t colour) {
        DrawDecoration(s, 15, &r, 0);
        printer.SetColour(colour);
        printer.PrintAtXY(r.x + 8, r.y + 1, text);
    };
    // The plates stand taller than their rows: each is drawn after the one
    // above it, so that it covers only that plate's lower edge, never its
    // text.
    auto labels = [&] {
        plate(CRect(120, 122, 160, 24), Big5C("價格"), kInfoLabelColour);
        plate(CRect(120, 146, 160, 24), Big5C("價值"), kInfoLabelColour);
        if (!unidentified) plate(CRect(120, 170, 160, 24), Big5C("持有數"), kInfoLabelColour);
    };
    const CRect title(16, 13, 224, 32);
    DrawDecoration(s, 11, &title, 0);
    const CRect box(16, 194, 272, 106);
    printer.SetColour(kInfoValueColour);
    // An unidentified item still shows its category and, through the shared call at the end, its
    // picture. Its name, kind, price, worth and description are masked, and the ability and count
    // are left out.
    if (unidentified) {
        printer.SetGlyphSize(kLarge);
        printer.PrintAtXY(24, 15, Big5C("？？？"));
        printer.SetGlyphSize(kSmall);
        plate(CRect(120, 74, 80, 24), GetItemCategoryLabel(it.GetCategory()), kInfoValueColour);
        plate(CRect(200, 74, 80, 24), Big5C("未鑑定"), kInfoValueColour);
        labels();
        printer.SetColour(kInfoValueColour);
        printer.PrintfAt(160, 123, "%12s%s", Big5C("？"), Big5C("貫"));
        printer.PrintfAt(160, 147, "%12s", "?");
        DrawDecoration(s, 5, &box, 0);
        printer.PrintAtXY(24, 195, Big5C("？？？"));
    } else {
        const char* name = it.GetName();
        printer.SetGlyphSize(kLarge);
        printer.PrintAtXY(24, 15, name);
        printer.SetGlyphSize(kSmall);
        const CProtagonist& me = GetProtagonistTable();
        // The name starts at x = 24 and takes 12 px per byte, a Big5 character being two bytes. A
        // 6-byte name ends at 96 and gets its mark at 112, 16 px further on.
        const CPoint mark{40 + 12 * static_cast<int>(std::strlen(name)), 15};
        if (me.GetEquippedWeapon() == item) DrawPictureAt(s, mark, kEquippedWeaponMark);
        else if (me.GetEquippedArmour() == item) DrawPictureAt(s, mark, kEquippedArmourMark);
        plate(CRect(120, 74, 80, 24), GetItemCategoryLabel(it.GetCategory()), kInfoValueColour);
        plate(CRect(200, 74, 80, 24), GetItemKindLabel(it.GetKind()), kInfoValueColour);
        if (it.GetAbilityBonus()) {
            const CRect r(120, 98, 80, 24);
            DrawDecoration(s, 15, &r, 0);
            printer.SetColour(kInfoValueColour);
            printer.PrintfAt(128, 99, "%s +%d", GetAbilityName(it.GetBonusAbility()), it.GetAbilityBonus());
        }
        labels();
        printer.SetColour(kInfoValueColour);
        printer.PrintfAt(160, 123, "%14m", price);
        printer.PrintfAt(160, 147, "%14d", it.GetGrade());
        printer.PrintfAt(160, 171, "%14d", it.GetCount());
        DrawDecoration(s, 5, &box, 0);
        if (const char* text = ItemDescription(it)) {
            printer.SetRect(24, 195, 256, 100);
            printer.spacingX = 0;
            printer.spacingY = 4;
            printer.PrintAtXY(0, 0, text);
        }
    }
    DrawItemPicture();
}

void CItemPanel::DrawItemPicture() {
    CSurface* s = OwnedSurface();
    if (!s || !bIsValidItemId(item)) return;
    DrawPictureAt(s, CPoint{24, 76}, kPortraitFramePicture);
    CSurface picture;
    // The picture goes 5 px inside the frame's corner at (24, 76); if it can't be drawn, the frame
    // stays empty.
    if (GetItemById(item).DrawPicture(&picture))
        DrawPicturePart(s, picture, CRect(0, 0, picture.width, picture.height), CPoint{29, 81});
}

CItemDialog::~CItemDialog() { CItemDialog::Hide(); }

void CItemDialog::Create(uint32_t, const CPoint& point, uint32_t z, int item, int price, int unidentified, int modal) {
    CUpdateScope batch;
    CContainer::Create(kItemDialogCommand, z, CRect(point.x, point.y, 384, 320), nullptr, modal);
    panel = new CItemPanel;
    panel->Create(CPoint{0, 0}, z, this);
    panel->SetVisible(1);
    panel->SetItem(item, price, unidentified);
    AddCloseButton(CRect(296, 264, 72, 40), z);
    m_built = true;
    Attach();
    CContainer::Show();
}

void CItemDialog::Hide() {
    if (!m_built) return;
    // Cleared first, so the destructor's call after an explicit Hide returns at once and the panel
    // isn't deleted twice.
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    RemoveCloseButton();
    if (panel) {
        panel->Reset();
        delete static_cast<CListElement*>(panel);
        panel = nullptr;
    }
}

void ShowItemPanelUntilClick(int item, uint32_t z) {
    if (!bIsValidItemId(item)) return;
    CItemPanel panel;
    {
        // The batch must end with this block, before the wait, so that the finished panel is on
        // screen while the player looks at it.
        CUpdateScope batch;
        panel.Create(CPoint{208, 140}, z, nullptr);
        panel.SetItem(item, GetItemById(item).GetValue(), 0);
        panel.SetVisible(1);
    }
    WaitForClick();
    CUpdateScope batch;
    panel.Reset();
}

void ShowItemWindow(int item, int unidentified, uint32_t z) {
    if (!bIsValidItemId(item)) return;
    CItemDialog dialog;
    dialog.Create(8, CPoint{208, 140}, z, item, GetItemById(item).GetValue(), unidentified, 1);
    RunModal();
    dialog.Hide();
}
