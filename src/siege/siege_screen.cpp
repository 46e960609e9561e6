#include "siege/siege_screen.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "info/panel_frame.h"
#include "info/window_parts.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/panel_drawing.h"
#include "siege/siege.h"
#include "ui/cursor_set.h"
#include "ui/fading_caption.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

CSiegeScreen* g_SiegeScreen = nullptr;

namespace {

constexpr uint16_t kValueColour = 0x1084, kLabelColour = 0x0D40;
constexpr uint32_t kCastleBackdrop = 0x21000001;
constexpr uint32_t kAreaOverlay = 0x21000033, kBrokenAreaOverlay = 0x2100003F;
constexpr CRect kMapRect(51, 153, 698, 404);
constexpr uint32_t kBackCommand = 66;

// The status panel's request, kept while the screen covers it.
struct SavedPanel {
    uint32_t shown = 0, parts = 0, z = 0;
} g_savedPanel;

// Marker pictures: the figures, the unit sheets by relation, the banners,
// the digits, the morale bars, the control mark and the stance icons.
enum MarkerPicture {
    kFigures,
    kUnits0,
    kUnits1,
    kUnits2,
    kBanners,
    kDigits,
    kMoraleOwnFill,
    kMoraleOwnBack,
    kMoraleEnemyFill,
    kMoraleEnemyBack,
    kControlMark,
    kStance1,
    kStance2,
    kStance3,
    kMarkerPictureCount
};
constexpr uint32_t kMarkerIds[kMarkerPictureCount] = {0x20000ACA, 0x20000AC7, 0x20000AC1, 0x20000AC4, 0x20000ABE,
                                                       0x20000A1D, 0x20000A15, 0x20000A16, 0x20000A17, 0x20000A18,
                                                       0x20000A21, 0x20000A1F, 0x20000A24, 0x20000A25};
CSurface* g_markerPictures[kMarkerPictureCount] = {};

void LoadMarkerPictures() {
    for (int i = 0; i < kMarkerPictureCount; ++i) {
        if (!g_markerPictures[i]) g_markerPictures[i] = new CSurface;
        LoadArchiveImage(g_markerPictures[i], kMarkerIds[i], 0);
        if (g_markerPictures[i]->Format() == kFormat8) g_markerPictures[i]->SetColourKey8(0);
    }
}

void FreeMarkerPictures() {
    for (CSurface*& s : g_markerPictures) {
        delete s;
        s = nullptr;
    }
}

int FortKind(int place) { return place >= 246 && place <= 257 ? 1 : place >= 258 && place <= 273 ? 2 : 0; }

void Copy(CSurface* dest, CSurface* src, int x, int y, const CRect& from) {
    if (!dest || !src) return;
    const CRect to(x, y, from.w, from.h);
    dest->Blit(src, &to, &from, 255);
}

const char* const kCouncilLabels[5] = {"軍團命令", "配置備隊", "委任", "請教意見", "結束軍議"};
const char* const kOrdersLabels[4] = {"交涉", "請求援軍", "撤退", "返回"};
const char* const kBattleLabels[3] = {"繼續戰鬥", "簡易戰鬥", "返回"};

}  // namespace

// ------------------------------------------------------------ building

void CSiegeScreen::Build(CWarRecord* r, int area) {
    CUpdateScope batch;
    record = r;
    CContainer::Create(4096, 256, CRect(0, 0, 800, 600), nullptr, 1);
    LoadMarkerPictures();
    backdrop = new CPictureWindow;
    backdrop->LoadImage(CPoint{0, 0}, 257, kCastleBackdrop + static_cast<uint32_t>(record->GetLayoutCategory()), this, 0);
    backdrop->Attach();
    backdrop->SetVisible(1);
    overlay = new CPictureWindow;
    topPanel = new CPanelFrame;
    topPanel->bCreate(CRect(0, 0, 464, 128), 356, 357, 358, this);
    topPanel->Show(1);
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
        SiegeMarker& m = markers[slot];
        m.window = new CPictureWindow;
        m.window->CreateSurface(CPoint{800, 600}, static_cast<uint32_t>(311 + slot), kFormat555, CSize{64, 64}, this, nullptr,
                                nullptr, nullptr, 0, 0);
        if (CSurface* s = m.window->OwnedSurface()) s->SetColourKey16(0x8000);
        m.window->Attach();
        m.window->SetVisible(0);
    }
    const int scale = GetPlaceById(record->GetPlaceId()).GetScaleClass();
    for (int a = 0; a < 7; ++a) {
        const CPoint p = GetSiegeAreaButtonPoint(scale, a);
        areaButtons[a] = AddTextButton(*this, static_cast<uint32_t>(27 + a), 2, GetSiegeAreaLabel(a),
                                       CRect(p.x, p.y, 72, 48), 376);
    }
    infoButton = AddTextButton(*this, 35, 2, Big5C("情報"), CRect(623, 8, 72, 40), 376);
    systemButton = AddTextButton(*this, 36, 2, Big5C("功能"), CRect(705, 8, 72, 40), 376);
    const bool leads = IsProtagonistId(record->GetUnitPerson(record->GetPlayerSide(), 0));
    for (int i = 0; i < 5; ++i) {
        const char* label = i == 0 && !leads ? "軍團提案" : kCouncilLabels[i];
        councilButtons[i] = AddTextButton(*this, static_cast<uint32_t>(38 + i), i == 4 ? 1 : 3, Big5C(label),
                                          CRect(648, 360 + 40 * i, 144, 40), 376);
    }
    for (int i = 0; i < 4; ++i)
        ordersButtons[i] = AddTextButton(*this, static_cast<uint32_t>(44 + i), i == 3 ? 0 : 3, Big5C(kOrdersLabels[i]),
                                         CRect(648, 360 + 40 * i, 144, 40), 376);
    for (int i = 0; i < 3; ++i)
        battleButtons[i] = AddTextButton(*this, static_cast<uint32_t>(49 + i), i == 2 ? 0 : 3, Big5C(kBattleLabels[i]),
                                         CRect(648, 360 + 40 * i, 144, 40), 376);
    backButton = AddTextButton(*this, kBackCommand, 0, Big5C("返回"), CRect(721, 530, 72, 40), 376);
    caption = new CFadingCaption;
    caption->Create(381);
    caption->Show();
    selectedArea = area;
    RedrawTopPanel();
    SelectArea(area);
    RedrawMap();
    RefreshCommands();
    CContainer::Show();
}

void CSiegeScreen::Hide() {
    CContainer::Hide();
    DeleteOwnedWindow(backdrop);
    DeleteOwnedWindow(overlay);
    if (topPanel) {
        topPanel->Destroy();
        delete topPanel;
        topPanel = nullptr;
    }
    for (SiegeMarker& m : markers) DeleteOwnedWindow(m.window);
    for (CTextButton*& b : areaButtons) RemoveTextButton(*this, b);
    RemoveTextButton(*this, infoButton);
    RemoveTextButton(*this, systemButton);
    for (CTextButton*& b : councilButtons) RemoveTextButton(*this, b);
    for (CTextButton*& b : ordersButtons) RemoveTextButton(*this, b);
    for (CTextButton*& b : battleButtons) RemoveTextButton(*this, b);
    RemoveTextButton(*this, backButton);
    if (caption) {
        caption->Destroy();
        delete caption;
        caption = nullptr;
    }
    FreeMarkerPictures();
}

// ------------------------------------------------------------ drawing

void CSiegeScreen::Refresh() {
    CUpdateScope batch;
    RedrawTopPanel();
    SelectArea(selectedArea);
    RedrawMap();
    RefreshCommands();
}

void CSiegeScreen::RedrawTopPanel() {
    if (!topPanel || !topPanel->bIsCreated() || !record) return;
    CUpdateScope batch;
    topPanel->ClearTop();
    topPanel->ClearMiddle();
    topPanel->ClearText();
    CSurface* back = topPanel->BackSurface();
    CTextPrinter printer(topPanel->TopSurface());
    printer.SetGlyphSize(CSize{8, 16});
    const bool defends = bIsFriendlySide(*record, 0) != 0;
    DrawFramedPanel(back, {0, 0, 464, 128, 0});
    const int x = 8, y = 8;
    printer.SetColour(kValueColour);
    printer.PrintfAt(x + 12, y + 10, Big5C("%4d年%2d月%2d日"), GetYear(), GetMonth() + 1, GetDay() + 1);
    printer.PrintfAt(x + 124, y + 10, Big5C("(第%u天)"), static_cast<uint32_t>(record->Header().GetDays() + 1));
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(x + 284, y + 10, Big5C("戰況"));
    // The situation bar: the defenders' colour under the attackers' share.
    const int fill = GetSiegeSituationFill(nGetSiegeScore(*record, 1));
    const CRect bar(x + 322, y + 10, 116, 16);
    back->FillRect(&bar, defends ? 0x5C80 : 0x0474);
    if (fill > 0) {
        const CRect part(x + 322, y + 10, fill, 16);
        back->FillRect(&part, defends ? 0x0474 : 0x5C80);
    }
    printer.SetColour(kValueColour);
    printer.PrintAtXY(x + 176, y + 49, Big5C("對"));
    printer.PrintAtXY(x + 168, y + 69, Big5C("士卒"));
    for (int camp = 1; camp >= 0; --camp) {
        const int owner = record->Side(camp == 1 ? 1 : 0).GetOwnerFactionId();
        const int areaX = camp == 1 ? x + 34 : x + 222;
        if (bIsValidFactionId(owner)) {
            const std::string name = GetFactionById(owner).GetNameText();
            printer.PrintAtXY(areaX + (112 - 8 * static_cast<int>(name.size())) / 2, y + 49, name.c_str());
        }
        const int troops = record->nGetCampTroops(camp);
        const int w = GetSiegeTroopBarFill(troops);
        if (camp == 1) {
            printer.PrintfAt(x + 12, y + 69, "%5u", static_cast<uint32_t>(troops));
            const CRect r(x + 163 - w, y + 69, w, 16);
            if (w > 0) back->FillRect(&r, 0x5C80);
        } else {
            printer.PrintfAt(x + 316, y + 69, "%u", static_cast<uint32_t>(troops));
            const CRect r(x + 205, y + 69, w, 16);
            if (w > 0) back->FillRect(&r, 0x0474);
        }
    }
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(x + 14, y + 94, Big5C("體力"));
    printer.PrintAtXY(x + 180, y + 94, Big5C("糧草"));
    const int player = record->GetPlayerSide();
    printer.SetColour(kValueColour);
    if (player < WAR_SIDE_COUNT) {
        uint32_t p = static_cast<uint32_t>(std::max(record->Side(player).GetProvisions(), 0));
        if (player <= 1) p += record->GetCampProvisions(player);
        printer.PrintfAt(x + 212, y + 94, "%8u", p);
        if (p > 0) {
            const uint32_t perDay = std::max<uint32_t>(
                static_cast<uint32_t>(std::max(record->Side(player).GetArmySoldiers(), 0)) / 30, 1);
            printer.PrintfAt(x + 276, y + 94, Big5C("(%u日分)"), std::clamp<uint32_t>(p / perDay, 1, 9999));
        } else {
            printer.PrintAtXY(x + 276, y + 94, Big5C("(糧草用盡)"));
        }
    }
}

void CSiegeScreen::DrawMarker(int slot) {
    SiegeMarker& m = markers[slot];
    if (!m.window) return;
    CSurface* s = m.window->OwnedSurface();
    SiegeMarkerLook look;
    if (!s || !GetSiegeMarkerLook(*record, slot, look)) return;
    s->Clear(nullptr);
    const WarUnitRecord& u = record->Unit(slot);
    Copy(s, g_markerPictures[kUnits0 + std::clamp(look.relation, 0, 2)], 0, 0, CRect(0, look.troopType * 64, 64, 64));
    Copy(s, g_markerPictures[kFigures], 12, 36, CRect(0, look.troopType * 28, 54, 28));
    Copy(s, g_markerPictures[kBanners], 35, 0, CRect(0, look.bannerRow * 44, 20, 44));
    int digits[4];
    const int n = GetSiegeTroopDigits(u.GetTroops(), digits);
    for (int i = 0; i < n; ++i) Copy(s, g_markerPictures[kDigits], 7 + 7 * i, 48, CRect(8 * digits[i], 0, 7, 10));
    const bool enemy = look.relation == 2;
    Copy(s, g_markerPictures[enemy ? kMoraleEnemyBack : kMoraleOwnBack], 7, 58, CRect(0, 0, 27, 4));
    const int fill = GetSiegeMoraleFill(u.morale);
    if (fill > 0) Copy(s, g_markerPictures[enemy ? kMoraleEnemyFill : kMoraleOwnFill], 7, 58, CRect(0, 0, fill, 4));
    if (CanPlayerCommandSiegeUnit(slot, *record) && !u.bIsCommanded())
        Copy(s, g_markerPictures[kControlMark], 35, 43, CRect(0, 0, 16, 16));
    if (look.stanceIcon > 0) Copy(s, g_markerPictures[kStance1 + look.stanceIcon - 1], 5, 6, CRect(96, 0, 48, 48));
    m.window->SetSurfaceDirty(1);
}

void CSiegeScreen::SelectArea(int area) {
    if (!record) return;
    CUpdateScope batch;
    selectedArea = area;
    if (overlay) DeleteOwnedWindow(overlay);
    for (SiegeMarker& m : markers)
        if (m.window) m.window->SetVisible(0);
    if (area < 0 || area > AREA_RING) return;
    const int place = record->GetPlaceId();
    if (area < AREA_RING) {
        const int v = GetSiegeCastleVariant(FortKind(place), GetPlaceById(place).GetScaleClass(), area);
        const uint32_t base = record->Header().GetWork(area) > 0 ? kAreaOverlay : kBrokenAreaOverlay;
        overlay = new CPictureWindow;
        overlay->LoadImage(CPoint{51, 153}, 301, base + 3 * static_cast<uint32_t>(v), this, 0);
        if (CSurface* s = overlay->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
        overlay->Attach();
        overlay->SetClip(kMapRect, nullptr);
        overlay->SetVisible(1);
    }
    CPoint points[WAR_UNIT_COUNT];
    uint32_t zOrders[WAR_UNIT_COUNT];
    ComputeSiegeMarkerLayout(*record, area, points, zOrders);
    for (int slot = 0; slot < WAR_UNIT_COUNT; ++slot) {
        SiegeMarker& m = markers[slot];
        if (!m.window) continue;
        m.window->SetZOrder(zOrders[slot]);
        m.window->SetPos(points[slot]);
        DrawMarker(slot);
        const bool offered = mode == SIEGE_MODE_DEPLOYMENT ? CanPlayerCommandSiegeUnit(slot, *record) != 0
                                                           : mode != SIEGE_MODE_BATTLE && mode != SIEGE_MODE_WORKS;
        m.opacity = (mode == SIEGE_MODE_DEPLOYMENT || mode >= SIEGE_MODE_POSITION_PICK) && !offered ? 96 : 255;
        m.window->SetOpacity(m.opacity);
        m.shown = points[slot].x < 800 ? 1 : 0;
        m.window->SetVisible(m.shown);
    }
}

void CSiegeScreen::RedrawMap() {}

void CSiegeScreen::RefreshCommands() {
    if (!record) return;
    CUpdateScope batch;
    auto show = [](CTextButton* b, bool on) {
        if (!b) return;
        b->SetVisible(on ? 1 : 0);
        b->SetEnabled(on ? 1 : 0);
    };
    for (int a = 0; a < 7; ++a) show(areaButtons[a], mode != SIEGE_MODE_WORKS && (a == AREA_RING || record->Header().IsWorkPresent(a)));
    const bool tools = mode == SIEGE_MODE_COUNCIL && !record->IsTutorial();
    show(infoButton, tools);
    show(systemButton, tools);
    const int side = record->GetPlayerSide();
    int row = 0;
    for (int i = 0; i < 5; ++i) {
        bool on = mode == SIEGE_MODE_COUNCIL;
        if (i == 3) on = on && side < WAR_SIDE_COUNT && IsProtagonistId(record->GetUnitPerson(side, 0));
        show(councilButtons[i], on);
        if (on && councilButtons[i]) councilButtons[i]->SetPos(CPoint{648, 360 + 40 * row++});
    }
    for (CTextButton* b : ordersButtons) show(b, mode == SIEGE_MODE_ORDERS);
    for (CTextButton* b : battleButtons) show(b, mode == SIEGE_MODE_BATTLE_MENU);
    show(backButton, mode == SIEGE_MODE_DEPLOYMENT || mode == SIEGE_MODE_WORKS);
}

// ------------------------------------------------------------ modes and messages

void CSiegeScreen::SetMode(int newMode) {
    mode = newMode;
    {
        CUpdateScope batch;
        RedrawTopPanel();
        SelectArea(selectedArea);
        RedrawMap();
        RefreshCommands();
    }
    if (mode <= SIEGE_MODE_BATTLE_MENU) {
        SetMessageId(mode == SIEGE_MODE_DEPLOYMENT ? 12526 : 12525);
        SetHoverPanels(1);
    } else if (mode == SIEGE_MODE_BATTLE) {
        ClearMessage();
        SetHoverPanels(0);
    } else {
        SetHoverPanels(1);
    }
}

void CSiegeScreen::ShowCaptionText() {
    if (!caption) return;
    if (message[0]) caption->SetText(message, 0, 0);
    else caption->FadeOut(0, 0);
}

void CSiegeScreen::SetMessageText(const char* text) {
    std::memset(message, 0, sizeof message);
    if (text) std::strncpy(message, text, sizeof message - 1);
    ShowCaptionText();
}

void CSiegeScreen::SetMessageId(uint32_t id) { SetMessageText(g_MessageText.GetText(id)); }

void CSiegeScreen::ClearMessage() {
    std::memset(message, 0, sizeof message);
    ShowCaptionText();
}

void CSiegeScreen::PushMessage() {
    if (messageDepth >= 4) return;
    std::memcpy(savedMessages[messageDepth++], message, sizeof message);
}

void CSiegeScreen::PopMessage() {
    if (messageDepth == 0) return;
    --messageDepth;
    std::memcpy(message, savedMessages[messageDepth], sizeof message);
    std::memset(savedMessages[messageDepth], 0, sizeof message);
    ShowCaptionText();
}

// ------------------------------------------------------------ commands

void CSiegeScreen::OnEvent(UiEventRecord& ev) {
    if (mode == SIEGE_MODE_BATTLE || ev.code != kEventLeftClick) return;
    const int id = ev.result;
    if (id >= 27 && id <= 33) {
        PlayInterfaceEffect(120);
        SelectArea(id - 27);
    } else if (id >= 38 && id <= 42) {
        PlayInterfaceEffect(120);
        if (id == 38) SetMode(SIEGE_MODE_ORDERS);
        else if (id == 39) SetMode(SIEGE_MODE_DEPLOYMENT);
        else if (id == 42) SetMode(SIEGE_MODE_BATTLE_MENU);
    } else if (id == 47 || id == 51) {
        PlayInterfaceEffect(119);
        SetMode(SIEGE_MODE_COUNCIL);
    } else if (id == 49) {
        PlayInterfaceEffect(120);
        SetMode(SIEGE_MODE_BATTLE);
        g_ModalClose = 1;
    } else if (id == static_cast<int>(kBackCommand)) {
        PlayInterfaceEffect(119);
        if (mode == SIEGE_MODE_DEPLOYMENT) SetMode(SIEGE_MODE_COUNCIL);
        else g_ModalClose = 1;
    }
}

// ------------------------------------------------------------ open and close

void OpenSiegeScreen(CWarRecord* record) {
    if (g_SiegeScreen || !record) return;
    g_CursorSet.PushCursor(3);
    {
        CUpdateScope batch;
        GetStatusPanelRequest(g_savedPanel.shown, g_savedPanel.parts, g_savedPanel.z);
        HideStatusPanel();
        if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
        g_SiegeScreen = new CSiegeScreen;
        g_SiegeScreen->Build(record, GetSiegeFirstArea(*record));
        g_SiegeScreen->SetMode(SIEGE_MODE_COUNCIL);
        TransSlantSweep(1, 0);
    }
    const int weather = GetWeather();
    if (weather == 2 || weather == 3) g_GameSound.PlaySE(weather == 2 ? 67 : 68, 0, 7, 1);
    else g_GameSound.StopSE(7, 0);
    g_CursorSet.PopCursor();
}

void CloseSiegeScreen() {
    if (!g_SiegeScreen) return;
    g_GameSound.StopSE(7, 0);
    CUpdateScope batch;
    g_SiegeScreen->Hide();
    delete static_cast<CListElement*>(g_SiegeScreen);
    g_SiegeScreen = nullptr;
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
    if (g_Navigator.SavedRecord().kind == 1) {
        g_Navigator.SceneRefresh();
        g_Shell.SetDestinationCode(DEST_WORLD_MAP);
    }
    if (g_savedPanel.shown) {
        ShowStatusPanel(g_savedPanel.parts, g_savedPanel.z);
        ShowStatusPanelCommandButtons(0);
    }
    g_savedPanel = {};
    if (g_Shell.nGetRequestCode() != 4) TransSlantSweep(0, 0);
}

int IsSiegeScreenOf(const CWarRecord* record) { return g_SiegeScreen && record && g_SiegeScreen->record == record ? 1 : 0; }

void RefreshSiegeScreen(const CWarRecord* record) {
    if (IsSiegeScreenOf(record)) g_SiegeScreen->Refresh();
}
