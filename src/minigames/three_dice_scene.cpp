// The three-dice game's scene: the table with its seats turned by the bank,
// the small dice and bets at the seats, the thrown dice tumbling to the
// middle, and the whole visit from the greeting to the cash-out.
#include "minigames/three_dice_game.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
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
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kThreeDiceSceneBackdropImage = 0x890CA;
constexpr uint32_t kSmallFaceImage = 0x890CB;
constexpr uint32_t kChipsMarkerImage = 0x890D1;
constexpr uint32_t kTumbleImage = 0x890D2;
constexpr uint32_t kLargeFaceImage = 0x890D5;
constexpr uint32_t kStatusParts = 1041;
constexpr int kNoGold = 1262, kFarewell = 1265, kAskPlay = 1267, kGreetBanker = 1077;
constexpr int kNewBanker = 1291, kExplained = 1292, kCalledAway = 1318;
constexpr int kSeThrow = 133;

struct PlacePoints {
    CPoint seat, dice, bet, marker, chips;
};
constexpr PlacePoints kPlaces[4] = {
    {{28, 216}, {80, 240}, {168, 244}, {186, 168}, {56, 256}},
    {{644, 168}, {698, 192}, {600, 196}, {608, 120}, {672, 208}},
    {{644, 344}, {698, 368}, {600, 372}, {608, 296}, {672, 384}},
    {{644, 520}, {698, 544}, {600, 548}, {608, 472}, {672, 560}},
};

// Where each die ends its tumble; the path runs in from the lower left.
constexpr CPoint kThrowEnd[3] = {{383, 353}, {336, 304}, {402, 290}};

CPoint ThrowPoint(int die, int frame) {
    const CPoint end = kThrowEnd[die];
    const int left = 21 - frame;
    const int bounce = (left % 7) * (7 - left % 7) * 2;
    return CPoint{end.x - left * (9 + 2 * die), end.y + left * 5 - bounce};
}


}  // namespace

CDiceTable::~CDiceTable() {
    // The table's own teardown, whatever a table made from it adds.
    if (m_open) CDiceTable::Hide();
    CDiceTable::FreeSceneWindows();
}

int CDiceTable::Attach() {
    int all = CGamblingTable::Attach();
    const auto attach = [&](CWindow* w) {
        if (w && !w->bIsAttached() && !w->Attach()) all = 0;
    };
    attach(m_title);
    for (int p = 0; p < 4; ++p) {
        attach(m_seatCanvas[p]);
        attach(m_betCanvas[p]);
    }
    return all;
}

int CDiceTable::Detach() {
    int all = 1;
    const auto detach = [&](CWindow* w) {
        if (w && w->bIsAttached() && !w->Detach()) all = 0;
    };
    for (CPictureWindow* w : m_throw) detach(w);
    detach(m_chipsMarker);
    for (int p = 3; p >= 0; --p) {
        for (CPictureWindow* w : m_smallDice[p]) detach(w);
        detach(m_betCanvas[p]);
        detach(m_seatCanvas[p]);
    }
    detach(m_title);
    if (!CGamblingTable::Detach()) all = 0;
    return all;
}

int CDiceTable::Open(int place, int practice) {
    SetLayout(0);
    CUpdateScope update;
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    InitTable(place, static_cast<uint32_t>(practice));
    CreateScene(kThreeDiceSceneBackdropImage);
    MakeTableWindows(1);
    m_title = NewTableCanvas(CPoint{440, 16}, 2, CSize{152, 32});
    if (CSurface* s = m_title->OwnedSurface()) {
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{12, 24});
        printer.SetColour(0x7FFF);
        printer.PrintfAt(40, 4, "%s", Big5C("擲骰子"));
        s->SetDirty(1);
    }
    for (int p = 0; p < 4; ++p) {
        m_seatCanvas[p] = NewTableCanvas(kPlaces[p].seat, 6, CSize{136, 72});
        for (int d = 0; d < 3; ++d)
            m_smallDice[p][d] = NewMiniGamePicture(kPlaces[p].dice + CPoint{24 * d, 0}, 5, kSmallFaceImage);
        m_betCanvas[p] = NewTableCanvas(kPlaces[p].bet, 4, CSize{40, 24});
    }
    m_chipsMarker = NewMiniGamePicture(kPlaces[0].chips, 5, kChipsMarkerImage);
    for (int d = 0; d < 3; ++d) m_throw[d] = NewMiniGamePicture(kThrowEnd[d], 6, kTumbleImage);
    m_open = 1;
    Show();
    Attach();
    DrawBetLabels();
    DrawSeats();
    g_Shell.SetDestinationCode(DEST_GAMBLING);
    ShowStatusPanel(kStatusParts, 2);
    TransSlantSweep(1, 0);
    return 1;
}

void CDiceTable::FreeSceneWindows() {
    for (CPictureWindow*& w : m_throw) FreeTableWindow(w);
    FreeTableWindow(m_chipsMarker);
    for (int p = 0; p < 4; ++p) {
        for (CPictureWindow*& w : m_smallDice[p]) FreeTableWindow(w);
        FreeTableWindow(m_betCanvas[p]);
        FreeTableWindow(m_seatCanvas[p]);
    }
    FreeTableWindow(m_title);
}

void CDiceTable::Hide() {
    if (!m_open) return;
    m_open = 0;
    CloseScene();
}

void CDiceTable::DrawSeatInfo(int seat) {
    if (!m_open) return;
    seat &= 3;
    const int p = nGetDisplayPosition(seat);
    CCanvasWindow* canvas = m_seatCanvas[p];
    CUpdateScope update;
    ClearTableCanvas(canvas);
    const std::string name = GetSeatName(seat);
    const int nameX = p == 0 ? 0 : std::max(0, 8 * (16 - static_cast<int>(name.size())));
    PrintOnTable(canvas, std::min(nameX, 136 - 8 * static_cast<int>(name.size())), 0, name, 0);
    PrintOnTable(canvas, p == 0 ? 0 : 4, 28, Big5("籌碼"), 0);
    for (int d = 0; d < 3; ++d) {
        CPictureWindow* die = m_smallDice[p][d];
        if (GetRank(seat) == DICE_RANK_NONE) {
            ShowTablePart(die, 0);
            continue;
        }
        SetTablePicture(die, kSmallFaceImage + GetDice(seat)[d]);
        ShowTablePart(die, 1);
    }
    if (seat == 0) {
        char chips[32];
        std::snprintf(chips, sizeof chips, Big5C("%5d張"), GetChips());
        PrintOnTable(canvas, p == 0 ? 0 : 4, 48, Big5("持卡"), 0);
        PrintOnTable(canvas, 68, 48, chips, 0);
        m_chipsMarker->SetPosXY(kPlaces[p].chips.x, kPlaces[p].chips.y);
        ShowTablePart(m_chipsMarker, 1);
    }
    ShowTablePart(canvas, 1);
}

void CDiceTable::DrawBetLabels() {
    if (!m_open) return;
    CUpdateScope update;
    const int banker = static_cast<int>(GetBankerSeat());
    for (int seat = 0; seat < 4; ++seat) {
        CCanvasWindow* canvas = m_betCanvas[nGetDisplayPosition(seat)];
        ClearTableCanvas(canvas);
        if (seat != banker) PrintOnTable(canvas, 16, 4, Big5("張"), 0x7FFF);
        ShowTablePart(canvas, 1);
    }
}

void CDiceTable::DrawBet(int seat) {
    if (!m_open || seat == static_cast<int>(GetBankerSeat())) return;
    CCanvasWindow* canvas = m_betCanvas[nGetDisplayPosition(seat)];
    char text[32];
    std::snprintf(text, sizeof text, Big5C("%2d張"), GetBet(seat));
    CUpdateScope update;
    ClearTableCanvas(canvas);
    PrintOnTable(canvas, 0, 4, text, 0x7FFF);
    ShowTablePart(canvas, 1);
}

void CDiceTable::ShowBetPlaced(int seat) {
    if (!m_open) return;
    if (seat != 0) bWaitTenthsUnlessInput(30);
    DrawSeatInfo(seat);
    DrawBet(seat);
}

void CDiceTable::MarkTurn(int place) {
    if (m_open) ShowTurnMarker(place, kPlaces[place & 3].marker.x, kPlaces[place & 3].marker.y);
}

void CDiceTable::WaitAfterThrow() {
    if (m_open) WaitForKeyOrButton();
}

void CDiceTable::AnimateThrow(const uint32_t* dice) {
    if (!m_open) return;
    g_GameSound.PlaySE(kSeThrow, 0, 3, 0);
    if (CUiManager* ui = GetUiManager()) {
        ui->FlushInput();
        ui->ResetButtons();
    }
    {
        CUpdateScope update;
        for (CPictureWindow* w : m_throw) ShowTablePart(w, 0);
    }
    // The last frame of tumbling for each die, then its face.
    constexpr int kLastTumble[3] = {16, 17, 20};
    for (int f = 0; f < 22; ++f) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            for (int d = 0; d < 3; ++d) {
                const int tumble = d == 0 ? f % 3 : d == 1 ? (f + 1) % 3 : 2 - f % 3;
                SetTablePicture(m_throw[d], f <= kLastTumble[d]
                                                ? kTumbleImage + static_cast<uint32_t>(tumble)
                                                : kLargeFaceImage + 6u * static_cast<uint32_t>(d) + dice[d]);
                const CPoint at = ThrowPoint(d, f);
                m_throw[d]->SetPosXY(at.x, at.y);
                ShowTablePart(m_throw[d], 1);
            }
        }
        WaitFrameUnlessInput(start, 50);
    }
}

int CDiceTable::Play() {
    int a = 1, b = 2;
    PickHouseSpeaker(&a, &b);
    if (!OpenTable(a, kNoGold, kFarewell, kExplained, [&] { ExplainRules(a, b); })) return 0;
    int speaker = 1;
    HideBalloons();
    PickHouseSpeaker(&a, &b);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSeatPerson(b)), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSeatPerson(static_cast<int>(GetBankerSeat()))), 1);
    SeatSays(b, kGreetBanker, 0, GAMBLING_TALK_COLOUR);
    bool farewell = true;
    PickHouseSpeaker(&speaker, nullptr);
    SeatShows(speaker, kAskPlay, 0);
    int go = AskContinue();
    HideBalloons();
    while (go) {
        ResetRound();
        if (!CollectBets()) {
            farewell = false;
            break;
        }
        PlayRound();
        HideTurnMarker();
        if (GetGameParam() == 0) PassQuarterDay();
        if (!CheckChips()) {
            farewell = false;
            break;
        }
        if (bHasShellRequest()) {
            SeatSays(0, kCalledAway, 1, GAMBLING_TALK_COLOUR);
            farewell = false;
            break;
        }
        if (bBankPasses()) {
            SetBankerSeat(GetBankerSeat() + 1);
            ResetRound();
            Detach();
            Attach();
            DrawSeats();
            DrawBetLabels();
            SeatSays(static_cast<int>(GetBankerSeat()), kNewBanker, 1, GAMBLING_TALK_COLOUR);
            SetBankPasses(0);
        } else {
            DrawBetLabels();
        }
        PickHouseSpeaker(&speaker, nullptr);
        SeatShows(speaker, kAskPlay, 0);
        go = AskContinue();
        HideBalloons();
    }
    if (farewell) SeatSays(speaker, kFarewell, 1, GAMBLING_TALK_COLOUR);
    return SettleVisit();
}
