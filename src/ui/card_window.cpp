/*
 * Shows catalogue entries in two forms: a lone card that fades in, and a detail sheet inside a
 * dialog. The dialog's Setup builds the sheet and its buttons, and SetFace then picks the entry
 * and repaints the sheet. Person sheets also read the scenario list and the text source held here,
 * so both have to be set before such a sheet is drawn. Button clicks come back as command numbers
 * in OnEvent, and Hide takes the dialog apart.
 */
#include "ui/card_window.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/window_parts.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kLabelColour = 0x0D40, kValueColour = 0x1084, kAbsentColour = 0x5AD6, kKey = 0x8000;
constexpr CSize kCell{8, 16}, kLargeCell{12, 24};
constexpr int kScenarioRows = 6;
constexpr uint32_t kDialogCommand = 256;

// The entries are copied but their titles stay pointers, so the strings must outlive the list.
std::vector<CardScenarioEntry> g_cardScenarios;
PersonScenarioTextFn g_personScenarioText = nullptr;

// A field: decoration 15 with its label at (+8, +1).
void Field(CSurface* s, CTextPrinter& printer, const CRect& r, const char* label, uint16_t colour) {
    DrawDecoration(s, 15, &r, 0);
    printer.SetColour(colour);
    printer.PrintAtXY(r.x + 8, r.y + 1, label);
}

// The cells of a tactic's allowed kinds, `perRow` to a row from `origin`, or
// one wider cell saying there is no restriction when all `count` are allowed.
void AllowedCells(CSurface* s, CTextPrinter& printer, const CPoint& origin, const CSize& cell, int perRow,
                  const char* const* labels, int count, uint32_t mask) {
    // Bits from `count` up are ignored: with nine kinds, a mask whose low nine bits are all set
    // gives the single cell.
    if ((mask & ((1u << count) - 1)) == (1u << count) - 1) {
        Field(s, printer, CRect(origin.x, origin.y, 80, cell.h), Big5C("沒有限制"), kValueColour);
        return;
    }
    // n counts the cells drawn, not the bits, so the allowed kinds close up: with three to a row,
    // bits 0, 2, 4 and 7 take columns 0, 1 and 2, then column 0 of the second row.
    int n = 0;
    for (int bit = 0; bit < count; ++bit) {
        if (!((mask >> bit) & 1)) continue;
        const CRect r(origin.x + cell.w * (n % perRow), origin.y + cell.h * (n / perRow), cell.w, cell.h);
        Field(s, printer, r, Big5C(labels[bit]), kValueColour);
        ++n;
    }
}

// The description of a catalogue entry from the message files; empty when
// there is none.
std::string EntryDescription(int entry, int category) {
    // A person's text comes from his profile, not from the message file. The other categories
    // number their messages from a fixed base, so the third title has message 23072.
    if (category == 0) {
        const int person = CatalogueIdToPersonId(entry);
        return bIsAnyPersonId(person) ? GetAnyPersonById(person).GetProfileText() : std::string();
    }
    MessageId message = 0;
    switch (category) {
    case 1: message = static_cast<MessageId>(23070 + (entry - CATALOGUE_FIRST_TITLE)); break;
    case 2: message = static_cast<MessageId>(23133 + (entry - CATALOGUE_FIRST_SITE)); break;
    case 3: message = static_cast<MessageId>(23165 + (entry - CATALOGUE_FIRST_TECHNIQUE)); break;
    case 4: message = static_cast<MessageId>(23235 + (entry - CATALOGUE_FIRST_TACTIC)); break;
    case 5: message = static_cast<MessageId>(23296 + (entry - CATALOGUE_FIRST_SECRET_ART)); break;
    default: return std::string();
    }
    const char* text = g_MessageText.GetText(message);
    return text ? std::string(text) : std::string();
}

void DeleteButton(CContainer& owner, CTextButton*& button) { RemoveTextButton(owner, button); }

}  // namespace

size_t CopyFirstDescriptionLine(const char* text, char* out, size_t size) {
    if (!out || size == 0) return 0;
    size_t n = 0;
    if (text) {
        while (text[n] && text[n] != '\n' && text[n] != '\r') {
            const unsigned char c = static_cast<unsigned char>(text[n]);
            const bool lead = c >= 0x81 && c <= 0xFE;
            // A lead byte right before the terminator counts as one byte, so the scan cannot step
            // over the end. With size 4 and two Big5 characters n stops at 2, because 2 + 2
            // exceeds the 3 usable bytes.
            const size_t step = lead && text[n + 1] && text[n + 1] != '\n' ? 2 : 1;
            if (n + step > size - 1) break;  // the character would not fit whole
            n += step;
        }
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
    return n;
}

void SetCardScenarioList(const CardScenarioEntry* entries, size_t count) {
    g_cardScenarios.assign(entries, entries + (entries ? count : 0));
}

void SetPersonScenarioTextSource(PersonScenarioTextFn source) { g_personScenarioText = source; }

// ------------------------------------------------------------ the lone card

CPortraitWindow::~CPortraitWindow() { Detach(); }

int CPortraitWindow::Create(int entry, uint32_t z, const CPoint& point, CNode* parent, uint8_t startOpacity,
                            int variant) {
    CSurface* card = ReplaceOwnedSurface();
    if (!card) return 0;
    if (entry >= 0 && entry < CATALOGUE_COUNT) {
        DrawCatalogueCard(entry, card, 1, variant);
    } else if (LoadArchiveImage(card, kBlankCardImage, 0)) {
        card->SetColourKey16(kKey);
    }
    // When no picture gave the surface a width, one of card size is made so that the window
    // rectangle below is not empty.
    if (!card->width)
        card->bCreate(kFormat555, CSize{static_cast<int>(CARD_WIDTH), static_cast<int>(CARD_HEIGHT)}, nullptr, nullptr,
                      0, nullptr, 0);
    PlaceOver(card, z, CRect(point.x, point.y, card->width, card->height), parent);
    SetOpacity(startOpacity);
    return 1;
}

void CPortraitWindow::Run() {
    if (!g_Shell.IsScreenEffectsOn()) {
        CUpdateScope batch;
        SetOpacity(255);
        SetVisible(1);
        return;
    }
    // Opacity drops to 0 before the window is shown, otherwise the card could flash at its old
    // opacity before the fade.
    SetOpacity(0);
    SetVisible(1);
    for (int k = 1; k <= 16; ++k) {
        {
            // The batch closes before the wait, so it is not held open across the pause. The
            // opacity runs 15, 31, 47 and so on, and ends at exactly 255 for k = 16.
            CUpdateScope batch;
            SetOpacity(static_cast<uint8_t>(255 * k / 16));
        }
        WaitTenths(2);
    }
}

void CPortraitWindow::ShowPortraitCentred(int entry) {
    CSize screen{800, 600};
    if (CScreenBuffer* sb = GetScreenBuffer()) screen = sb->screenSize;
    const CPoint at{(screen.w - static_cast<int>(CARD_WIDTH)) / 2, (screen.h - static_cast<int>(CARD_HEIGHT)) / 2};
    // Created at opacity 0 and attached first, because Run changes opacity and visibility but does
    // not attach the window.
    Create(entry, kCentredCardZ, at, nullptr, 0, 0);
    Attach();
    Run();
}

// ----------------------------------------------------------- the detail sheet

void CFacePicture::Create(const CPoint& point, uint32_t z, CNode* parent) {
    // These sizes must equal those of CPortraitDialog::PanelSize, since the sheet fills the
    // dialog's panel.
    const CSize size = large ? CSize{480, 412} : CSize{384, 392};
    if (!CreateSurface(point, z, kFormat555, size, parent, nullptr, nullptr, nullptr, 0, 0)) return;
    Attach();
    DrawDecoration(OwnedSurface(), 2, nullptr, 0);
}

void CFacePicture::SetFace(int id, int variant) {
    if (id < 0 || id >= CATALOGUE_COUNT || !OwnedSurface()) return;
    entry = id;
    // The background goes down again first, since DrawDetail paints over what is there and the
    // previous entry's text would remain.
    DrawDecoration(OwnedSurface(), 2, nullptr, 0);
    DrawDetail(variant);
    InvalidateIfShown();
}

void CFacePicture::DrawDetail(int variant) {
    CSurface* s = OwnedSurface();
    if (!s || entry < 0 || entry >= CATALOGUE_COUNT) return;
    const int category = GetCatalogueEntryCategory(entry);
    CTextPrinter printer(s);
    printer.wrap = 0;

    const CRect plate(16, 13, 224, 32);
    DrawDecoration(s, 11, &plate, 0);
    printer.SetGlyphSize(kLargeCell);
    printer.SetColour(kValueColour);
    printer.PrintAtXY(plate.x + 8, plate.y + 2, GetCatalogueEntryName(entry, variant));
    printer.SetGlyphSize(kCell);
    Field(s, printer, CRect(232, 22, 64, 24), GetCatalogueCategoryLabel(category), kLabelColour);

    switch (category) {
    case 0: {
        Field(s, printer, CRect(152, 76, 160, 24), Big5C("可選擇的劇本"), kLabelColour);
        const int person = CatalogueIdToPersonId(entry);
        // The smallest limit wins: option 4 with eight scenarios gives four rows. Six rows of 24
        // pixels from y 100 end at 244, just above the life line at 250.
        const int rows = std::min<int>({option, kScenarioRows, static_cast<int>(g_cardScenarios.size())});
        for (int k = 0; k < rows; ++k) {
            const CardScenarioEntry& sc = g_cardScenarios[static_cast<size_t>(k)];
            // Null words mean the person is absent from that scenario, and the row then shows
            // dashes in kAbsentColour.
            const char* words = g_personScenarioText ? g_personScenarioText(person, sc.number) : nullptr;
            const CRect r(160, 100 + 24 * k, 272, 24);
            DrawDecoration(s, 15, &r, 0);
            printer.SetColour(words ? kValueColour : kAbsentColour);
            printer.PrintfAt(r.x + 8, r.y + 1, "%d%s", sc.startYearIndex + 135, Big5C("年"));
            printer.PrintfAt(r.x + 64, r.y + 1, "%s", sc.title ? sc.title : "");
            // The zeroed array keeps the copy terminated after 17 bytes. Seventeen cells of 8
            // pixels are 136, just what remains of the 272-pixel row after the offset of 136.
            char own[18] = {};
            if (words) std::strncpy(own, words, 17);
            printer.PrintAtXY(r.x + 136, r.y + 1, words ? own : Big5C("－－－－－"));
        }
        break;
    }
    case 1: {
        const TitleRecord& title = GetTitleRecord(CatalogueIdToTitleIndex(entry));
        // The low five bits are the bonus and the bits above them the ability: 74 splits into
        // ability 2 and bonus 10. An ability of 5 or more, or a zero bonus, leaves the field out.
        const int ability = title.effect >> 5, bonus = title.effect & 31;
        if (ability < 5 && bonus) {
            const CRect r(152, 202, 200, 24);
            Field(s, printer, r, Big5C("效果"), kLabelColour);
            char effect[32];
            SPrintf(effect, "%s +%d", GetAbilityName(ability), bonus);
            printer.SetColour(kValueColour);
            // A Big5 character is two bytes and two cells wide, so padding by bytes also aligns
            // the pixels: twelve cells from x + 96 end 8 pixels inside the field.
            printer.PrintfAt(r.x + 96, r.y + 1, "%12s", effect);
        }
        break;
    }
    case 2: {
        const CRect r(152, 202, 200, 24);
        Field(s, printer, r, Big5C("種類"), kLabelColour);
        printer.SetColour(kValueColour);
        printer.PrintfAt(r.x + 96, r.y + 1, "%12s",
                         GetSiteKindLabel(GetScenicSiteRecord(CatalogueIdToSiteIndex(entry)).flags & 7));
        break;
    }
    case 3: {
        // Bits 8 to 11 hold the cost and bits 16 to 19 the weapon kind: 0x20300 gives cost 3 and
        // kind 2.
        const uint32_t word = GetTechniqueRecord(CatalogueIdToTechniqueIndex(entry)).word;
        const CRect cost(152, 202, 200, 24), weapon(152, 226, 200, 24);
        Field(s, printer, cost, Big5C("消費內力"), kLabelColour);
        printer.SetColour(kValueColour);
        printer.PrintfAt(cost.x + 96, cost.y + 1, "%10d", static_cast<int>((word >> 8) & 15));
        Field(s, printer, weapon, Big5C("武器限制"), kLabelColour);
        printer.SetColour(kValueColour);
        printer.PrintfAt(weapon.x + 96, weapon.y + 1, "%10s",
                         GetItemKindLabelShort(static_cast<int>((word >> 16) & 15)));
        break;
    }
    case 4: {
        // The order is that of the mask bits, bit 0 picking the first label, so the labels cannot
        // be reordered on their own. The same holds for kFields.
        static const char* const kArms[9] = {"步兵", "騎兵", "弩兵", "車砲", "突騎", "山賊", "走舸", "樓船", "鬥艦"};
        static const char* const kFields[3] = {"野戰", "攻城戰攻方", "攻城戰守方"};
        const TacticRecord& tactic = GetTacticRecord(CatalogueIdToTacticIndex(entry));
        Field(s, printer, CRect(152, 130, 80, 24), Big5C("使用兵科"), kLabelColour);
        AllowedCells(s, printer, CPoint{152, 154}, CSize{64, 24}, 3, kArms, 9, tactic.troopTypes);
        Field(s, printer, CRect(152, 202, 80, 24), Big5C("戰場限制"), kLabelColour);
        // All three fields together collapse into one cell, so at most two cells are drawn here
        // and they fit in one row.
        AllowedCells(s, printer, CPoint{152, 226}, CSize{112, 24}, 2, kFields, 3, tactic.requirements);
        break;
    }
    default: break;
    }

    const std::string description = EntryDescription(entry, category);
    if (!description.empty()) {
        printer.SetColour(kValueColour);
        if (category == 0) {
            // The life line holds the first line, the box below the rest.
            char first[100];
            // The byte length sizes the line: a 6-byte label and an 11-byte first line give 8 * 17
            // + 24 = 160 pixels, which leaves 8 pixels free after the text.
            const size_t length = CopyFirstDescriptionLine(description.c_str(), first, sizeof first);
            const char* label = Big5C("生歿年");
            const int w = 8 * static_cast<int>(std::strlen(label) + length) + 24;
            Field(s, printer, CRect(152, 250, w, 24), label, kLabelColour);
            printer.SetColour(kValueColour);
            printer.PrintAtXY(152 + 8 + 8 * static_cast<int>(std::strlen(label)) + 8, 251, first);
            const CRect box(16, 274, 368, 126);
            DrawDecoration(s, 5, &box, 0);
            size_t rest = description.find('\n');
            if (rest != std::string::npos) {
                // Printing coordinates count from this rectangle, so (0, 0) below is the corner of
                // the text area.
                printer.SetRect(box.x + 8, box.y + 1, box.w - 16, box.h - 6);
                printer.spacingY = 4;
                printer.wrap = 1;
                printer.PrintAtXY(0, 0, description.c_str() + rest + 1);
            }
        } else {
            const CRect box(16, 274, 272, 106);
            DrawDecoration(s, 5, &box, 0);
            printer.SetRect(box.x + 8, box.y + 1, 256, 100);
            printer.spacingY = 4;
            printer.wrap = 1;
            printer.PrintAtXY(0, 0, description.c_str());
        }
    }

    CSurface card;
    if (DrawCatalogueCard(entry, &card, 1, variant) >= 0 && card.width) {
        const CRect to(24, 76, static_cast<int>(CARD_WIDTH), static_cast<int>(CARD_HEIGHT));
        s->Blit(&card, &to, nullptr, 255);
    }
}

// ---------------------------------------------------------------- the dialog

int bCanGoToCatalogueSite(int entry) {
    const int site = CatalogueIdToSiteIndex(entry);
    if (site >= SCENIC_SITE_COUNT) return 0;
    if (g_Shell.nGetDestinationCode() != DEST_WORLD_MAP || GetArmyByIndex(0).IsActive()) return 0;
    const ScenicSiteRecord& record = GetScenicSiteRecord(site);
    MapPoint here;
    g_Navigator.GetMapPosition(here);
    return here.x != record.x || here.y != record.y ? 1 : 0;
}

CPortraitDialog::~CPortraitDialog() { CPortraitDialog::Hide(); }

void CPortraitDialog::Setup(uint32_t flags, const CPoint& point, uint32_t z, int modal) {
    CUpdateScope batch;
    buttonFlags = static_cast<uint16_t>(flags);
    const CSize size = PanelSize();
    CContainer::Create(kDialogCommand, z, CRect(point.x, point.y, size.w, size.h), nullptr, modal);
    picture = new CFacePicture(large, option);
    picture->Create(CPoint{0, 0}, z, this);
    picture->SetVisible(1);
    // The sheet covers the whole panel at the dialog's own z, so the buttons go one higher to lie
    // over it.
    CreateButtons(flags, z + 1);
    // Hide does nothing until this is set, so it comes after the parts exist.
    m_built = true;
    Attach();
    CContainer::Show();
}

void CPortraitDialog::CreateButtons(uint32_t flags, uint32_t z) {
    const CSize size = PanelSize();
    const char* label = (flags & kPortraitCloseLabel) ? "關閉" : (flags & kPortraitBackLabel) ? "返回" : "停止";
    // The buttons stack upwards from the lower right corner, 44 pixels apart. On the 480 x 412
    // panel they stand at y 356, 312 and 268; without the decide button the one above it moves
    // down to 312.
    CRect r(size.w - 88, size.h - 56, 72, 40);
    closeButton = AddTextButton(*this, kPortraitCmdClose, 0, Big5C(label), r, z);
    if (flags & kPortraitDecide) {
        r.y -= 44;
        decideButton = AddTextButton(*this, kPortraitCmdDecide, 1, Big5C("決定"), r, z);
    }
    if (flags & kPortraitGoThere) {
        r.y -= 44;
        goThereButton = AddTextButton(*this, kPortraitCmdGoThere, 3, Big5C("前往"), r, z);
    }
}

void CPortraitDialog::SetFace(int entry, int variant) {
    CUpdateScope batch;
    if (picture) picture->SetFace(entry, variant);
    if (!goThereButton) return;
    // bCanGoToCatalogueSite turns the entry into a site index, so it is asked only once the
    // category is known to be a site.
    const bool site = GetCatalogueCategory(entry) == 2;
    goThereButton->SetVisible(site ? 1 : 0);
    goThereButton->SetEnabled(site && bCanGoToCatalogueSite(entry) ? 1 : 0);
}

int CPortraitDialog::OnRightClick(UiEventRecord& ev) {
    PlayInterfaceEffect(119);
    RequestModalClose(ev);
    return 1;
}

void CPortraitDialog::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    // ev.result carries the command number given to AddTextButton. Two of the buttons pass theirs
    // on through g_ModalResult, while closing goes through RequestModalClose.
    if (ev.result == static_cast<int32_t>(kPortraitCmdDecide)) {
        PlayInterfaceEffect(118);
        g_ModalResult = static_cast<int32_t>(kPortraitCmdDecide);
    } else if (ev.result == static_cast<int32_t>(kPortraitCmdClose)) {
        PlayInterfaceEffect(119);
        RequestModalClose(ev);
    } else if (ev.result == static_cast<int32_t>(kPortraitCmdGoThere)) {
        PlayInterfaceEffect(120);
        g_ModalResult = static_cast<int32_t>(kPortraitCmdGoThere);
    } else {
        DragIfOwnCommand(this, ev);
    }
}

void CPortraitDialog::Hide() {
    // The flag lets a second call return at once: ShowFaceWindow calls Hide, and the destructor
    // calls it again.
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CContainer::Hide();
    if (bIsAttached()) CContainer::Detach();
    DeleteButton(*this, closeButton);
    DeleteButton(*this, decideButton);
    DeleteButton(*this, goThereButton);
    if (picture) {
        picture->Reset();
        delete static_cast<CListElement*>(picture);
        picture = nullptr;
    }
}

void ShowFaceWindow(int entry, int variant, int option, uint32_t z) {
    if (entry < 0 || entry >= CATALOGUE_COUNT) return;
    // Persons get the large layout. Both positions centre the panel on an 800 x 600 screen: (800 -
    // 480) / 2 = 160 and (600 - 412) / 2 = 94, or 208 and 104 for the small one.
    const int person = GetCatalogueEntryCategory(entry) == 0;
    CPortraitDialog dialog(person, option);
    {
        // One batch covers building and filling, so the dialog does not appear without its entry.
        // It closes before the modal loop starts.
        CUpdateScope batch;
        dialog.Setup(kPortraitCloseLabel, person ? CPoint{160, 94} : CPoint{208, 104}, z, 1);
        dialog.SetFace(entry, variant);
    }
    RunModal();
    dialog.Hide();
}
