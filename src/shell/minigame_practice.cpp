/*
 * Lets the player pick a person and play mini-games as that person, round after round, until the
 * choice of person is cancelled. RunMiniGamePractice nests two loops: ChoosePracticePerson
 * supplies the person, then a freshly built CMiniGameMenuWindow turns a click into a game index
 * for RunPracticeGame. The screens pass one open screen update along: the one that leaves calls
 * BeginScreenUpdate and the next calls EndScreenUpdate once it is built, so these calls have to
 * stay paired across functions. The played flags and the protagonist live in g_Shell; they are
 * changed on entry and set again on exit.
 */
#include "shell/minigame_practice.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "info/person_list.h"
#include "minigames/mini_game_screen.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "shell/background_layer.h"
#include "shell/drop_window.h"
#include "shell/game_shell.h"
#include "shell/system_file.h"
#include "shell/title_extras.h"
#include "engine/transitions.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands for no person. RunMiniGamePractice takes ids from 1100 up as a cancelled choice, so
// returning this value ends its loop.
constexpr int kNobody = 1101;
constexpr uint32_t kBarLeft = 529790, kBarMiddle = 529791, kBarRight = 529792, kButtonFace = 529793;
constexpr uint32_t kChoiceCaption = 21033, kDescriptionFirst = 21034;
// Bit 15 lies outside the fifteen colour bits of a 555 pixel, so no drawn colour can be mistaken
// for the key.
constexpr uint16_t kKey = 0x8000;
// Indexed by the button's face frame, 0 to 3; frames 1 and 2 share a colour and frame 3 is a mid
// grey.
constexpr uint16_t kLabelColours[4] = {0x1084, 0x0D40, 0x0D40, 0x5AD6};

// The mouse position the description was last drawn for, shared by every menu.
CPoint g_describedAt{0, 0};

}  // namespace

// In the paired games a person never meets themselves: game 3 gives 292 to player 449 and gives
// 449 to anyone else, 292 included. Games 2, 8, 10 and 13 draw at random, so two calls may differ;
// RunPracticeGame calls once and keeps the answer.
int GetPracticePartner(int player, int k) {
    auto pair = [&](int first, int second) { return player == first ? second : first; };
    auto oneOf = [](int a, int b, int c) {
        // One roll serves both tests. Rolling again for the second test would turn an even split
        // into shares of 1/3, 2/9 and 4/9.
        const int r = Rand(3);
        return r == 0 ? a : r == 1 ? b : c;
    };
    switch (k) {
    case 1: return 1073;
    case 2: return Rand(2) ? 1008 : 1009;
    case 3: return pair(449, 292);
    case 4: return pair(635, 506);
    case 5: return pair(14, 656);
    case 6: return pair(729, 222);
    case 7: return pair(426, 1000);
    case 8: return oneOf(685, 166, 534);
    case 9: return pair(119, 359);
    case 10: return oneOf(284, 383, 739);
    case 11: return pair(31, 790);
    case 12: return pair(385, 97);
    case 13: return oneOf(1004, 1006, 1005);
    case 14: return 1062;
    default: return kNobody;
    }
}

// The partner is found before the switch, though game 0 and games 15 to 17 do not use it. Games 0
// to 14 return the score of the played game; the dice and card games, like an unknown k, return 0.
int RunPracticeGame(int k, int person) {
    const int partner = GetPracticePartner(person, k);
    switch (k) {
    case 0: {
        // The score is held back so that the message window can be ended before returning; the
        // other games need no such step here.
        const int score = PlayHaggleGame(2, kNobody);
        g_MessageWindow.End();
        return score;
    }
    case 1: return PlayRumourGame(partner, 10, Rand(3));
    case 2: return PlayFieldDevelopmentGame(partner, 10);
    case 3: return PlayMineDevelopmentGame(partner, 10, kNobody);
    case 4: return PlayBoardGame(partner, 10, kNobody, 144);
    case 5: return PlayDebateGame(partner, 10, kNobody, 144);
    case 6: return PlaySearchGame(partner, 10, 144);
    case 7: return PlayMemoryGame(partner, 10, kNobody);
    case 8: return PlayMedicineGame(partner, 10, kNobody);
    case 9: return PlayTilePairGame(partner, 10, kNobody);
    case 10: return PlayShootingGame(partner, 10, kNobody);
    case 11: return PlayArcheryGame(partner, 10, kNobody);
    case 12: return PlayArithmeticGame(partner, 10, kNobody);
    case 13: return PlayColourGridGame(partner, 10, kNobody);
    case 14: return PlayTimedGoalGame(partner, 10, kNobody);
    // These three share the purse, which is set to 100000 on each start, so gains and losses of
    // one round do not reach the next.
    case 15:
    case 16:
    case 17:
        // The practising person always starts with the same purse.
        GetProtagonistTable().SetGold(kPracticeGold);
        if (k == 15) PlayDiceGame(205, 1);
        else if (k == 16) PlayCardGame(205, 1);
        else PlayTwoDiceGame(205, 1);
        return 0;
    default: return 0;
    }
}

int ChoosePracticePerson(int wipe) {
    std::vector<int> ids;
    for (int id = 0; id < 800; ++id)
        if (g_SystemFile.bIsPersonSeen(id)) ids.push_back(id);
    // Leaves before the caption and backdrop are put up, so there is nothing to take down on this
    // path.
    if (ids.empty()) return kNobody;
    ShowCaption(256);
    SetCaptionText(g_MessageText.GetText(kChoiceCaption));
    PushBackground(kExtrasBackdrop, Big5C("迷你遊戲"), nullptr, 0, 1, 1);
    // The wipe belongs to the first visit; coming back from the game menu, the caller passes 0.
    if (wipe) TransSlantWipe(0, 1);
    // The update the screen before left open ends once the list's backdrop
    // is up (with no person to list it stays open for the next screen).
    EndScreenUpdate();
    AnimateBackground(1);
    for (int id : ids) {
        COfficer& p = GetOfficerById(id);
        // Whoever has debuted and is alive keeps their place in the world. The others, not yet
        // debuted or dead, get a class, home and faction before the list is shown.
        if (p.bHasDebuted() && !p.bIsDead()) continue;
        p.SetDebuted(1);
        p.SetClass(0, 1, 1);
        p.SetHomePlace(275);
        p.SetFaction(121);
    }
    // The skills page first, officers by their names' readings.
    std::vector<uint32_t> list(ids.begin(), ids.end());
    CPersonListParams options;
    options.page = 1;
    const int chosen = nChoosePerson(list.data(), static_cast<int>(list.size()), &options, nullptr, 0, nullptr, nullptr,
                                     1, 1, kPersonListZ, 0, 0);
    // Left open for the game menu or the screen after the practice.
    BeginScreenUpdate();
    // Backdrop and caption come down inside the update just opened, so their removal is not shown
    // by itself.
    PopBackground();
    ReleaseCaption();
    return bIsAnyPersonId(chosen) ? chosen : kNobody;
}

// ------------------------------------------------------------------ menu

CMiniGameMenuWindow::~CMiniGameMenuWindow() {
    // Covers leaving without an explicit Hide. After one, the m_built test in Hide turns a second
    // call into nothing.
    if (bIsAttached() && bIsVisible() && bIsEnabled()) CMiniGameMenuWindow::Hide();
}

// The two canvases are created without a parent, so the container does not carry them along and
// they are attached here by hand. Detach undoes this in reverse, canvases before container.
int CMiniGameMenuWindow::Attach() {
    const int r = CContainer::Attach();
    if (m_background) m_background->Attach();
    if (m_description) m_description->Attach();
    return r;
}

int CMiniGameMenuWindow::Detach() {
    if (m_background) m_background->Detach();
    if (m_description) m_description->Detach();
    return CContainer::Detach();
}

// Stacks the parts by z: backdrop at z, both canvases at z + 1, buttons at z + 2. The buttons are
// attached one by one after the container itself.
void CMiniGameMenuWindow::Create(uint32_t z) {
    // Built inside the update the screen before left open; no transition.
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    PushBackground(kExtrasBackdrop, Big5C("迷你遊戲"), this, 0, 1, 1);
    m_background = new CCanvasWindow;
    m_background->CreateCanvas(CPoint{0, 0}, z + 1, CSize{800, 600}, nullptr);
    if (CSurface* s = m_background->OwnedSurface()) {
        s->FillAlpha(nullptr, 0);
        s->Clear(nullptr);
        CSurface piece;
        if (LoadArchiveImage(&piece, kBarLeft, 0)) {
            const CRect at(0, 456, piece.width, piece.height);
            s->Draw(&piece, &at, nullptr, 0);
        }
        // The middle is tiled: 34 pieces of 16 pixels from x = 56 end at 56 + 16 * 34 = 600,
        // exactly where the right end begins.
        if (LoadArchiveImage(&piece, kBarMiddle, 0))
            for (int i = 0; i < 34; ++i) {
                const CRect at(56 + 16 * i, 456, 16, 64);
                s->Draw(&piece, &at, nullptr, 0);
            }
        if (LoadArchiveImage(&piece, kBarRight, 0)) {
            const CRect at(600, 456, piece.width, piece.height);
            s->Draw(&piece, &at, nullptr, 0);
        }
        s->SetDirty(1);
    }
    m_description = new CCanvasWindow;
    m_description->CreateCanvas(CPoint{40, 460}, z + 1, CSize{576, 156}, nullptr);
    CContainer::Create(0, z, CRect(0, 0, 800, 600), nullptr, 1);
    for (int k = 0; k < kPracticeGames; ++k) {
        auto* b = new CSpriteButton;
        // Three rows of six at a step of 128 pixels: game 7 sits at (145, 200), and the last row
        // ends at y = 446, above the bar at 456. The commands run from 256 to 273, so kReturn
        // follows directly.
        b->CreateSkinned(kGameFirst + static_cast<uint32_t>(k), z + 2,
                         CRect(17 + 128 * (k % 6), 72 + 128 * (k / 6), 126, 118), kButtonFace, 15, this);
        CSurface face;
        // Without a loaded skin the sheet falls back to four frames of 126 by 118, so icon and
        // label still have a place.
        const int fw = b->faceSurface ? b->faceSurface->width : 4 * 126;
        const int fh = b->faceSurface ? b->faceSurface->height : 118;
        face.bCreate(kFormat555, CSize{fw, fh}, nullptr, nullptr, 1, nullptr, 0);
        face.FillAlpha(nullptr, 0);
        face.SetColourKey16(kKey);
        // The key has to fill the sheet before the skin is copied on, or the pixels the skin
        // leaves out would not be transparent.
        face.FillRect(nullptr, kKey);
        if (b->faceSurface) face.Blit(b->faceSurface, nullptr, nullptr, 255);
        CSurface icon;
        LoadArchiveImage(&icon, GetMiniGameIconId(k), 0);
        const char* label = GetMiniGameLabel(k);
        const int length = static_cast<int>(std::strlen(label));
        CTextPrinter printer(&face);
        printer.FitToSurface();
        for (int j = 0; j < 4; ++j) {
            // Frame 1 moves the icon one pixel right and down, as a pressed button does; the label
            // keeps its place in all four frames.
            const int e = j == 1 ? 1 : 0;
            if (icon.width > 0) {
                const CRect at(126 * j + 3 + e, 24 + e, 120, 90);
                face.BlitWithAlpha(&icon, &at, nullptr, 255);
            }
            printer.SetColour(kLabelColours[j]);
            // A byte is 8 pixels wide and a Big5 character takes two, so the byte count gives the
            // width. A label of 8 bytes starts at (126 - 64) / 2 = 31 within its frame, which is x
            // = 283 in frame 2.
            printer.PrintAtXY((126 - 8 * length) / 2 + 126 * j, 2, label);
        }
        b->SetFaceImage(&face, 15);
        m_games[k] = b;
        AddChild(b);
    }
    m_return = CreateExtrasReturnButton(kReturn, z + 2, this);
    AddChild(m_return);
    Attach();
    for (CSpriteButton* b : m_games) b->Attach();
    m_return->Attach();
    CContainer::Show();
    // Until this is set, OnTimer draws nothing and Hide has nothing to take down.
    m_built = true;
    EndScreenUpdate();
    AnimateBackground(1);
}

// The right and bottom edges are exclusive. The first button covers x = 17 to 142 and the second
// starts at 145, so the gap between them gives -1.
int CMiniGameMenuWindow::ButtonAt(const CPoint& p) const {
    for (int k = 0; k < kPracticeGames; ++k) {
        const CSpriteButton* b = m_games[k];
        if (!b) continue;
        const CRect r = b->GetAbsoluteRect();
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h) return k;
    }
    return -1;
}

// Runs on each timer tick but redraws only after the mouse has moved. Off the buttons the canvas
// is cleared and left empty.
void CMiniGameMenuWindow::ShowDescription() {
    CUiManager* ui = GetUiManager();
    if (!ui || !m_description) return;
    const CPoint at = ui->GetMousePos();
    if (at.x == g_describedAt.x && at.y == g_describedAt.y) return;
    CUpdateScope update;
    const int k = ButtonAt(at);
    if (CSurface* s = m_description->OwnedSurface()) {
        s->Clear(nullptr);
        s->FillAlpha(nullptr, 0);
        if (k >= 0) {
            CTextPrinter printer(s);
            printer.FitToSurface();
            printer.SetColour(0x1084);
            const char* text = g_MessageText.GetText(kDescriptionFirst + static_cast<uint32_t>(k));
            // Lines are 4 pixels apart.
            int y = 0;
            std::string line;
            for (const char* c = text;; ++c) {
                // The end of the text also prints the collected line, so the last one needs no
                // newline. Scanning bytes is fine for Big5, whose second bytes start at 0x40 and
                // cannot look like a newline.
                if (*c == '\n' || *c == '\0') {
                    printer.PrintAtXY(0, y, line.c_str());
                    y += 16 + 4;
                    line.clear();
                    if (*c == '\0') break;
                } else {
                    line += *c;
                }
            }
        }
        s->SetDirty(1);
    }
    m_described = k;
    g_describedAt = at;
}

void CMiniGameMenuWindow::OnTimer() {
    if (m_built) ShowDescription();
}

// Answers through the modal globals: command 261 becomes result 5, which RunPracticeGame takes as
// the debate game. A right click and the return button set g_ModalClose instead.
void CMiniGameMenuWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventRightClick) {
        g_GameSound.PlaySE(kExtrasLeaveSound, 0, 0, 0);
        g_ModalClose = 1;
        return;
    }
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command >= kGameFirst && command < kGameFirst + kPracticeGames) {
        g_GameSound.PlaySE(kExtrasClickSound, 0, 0, 0);
        g_ModalResult = static_cast<int32_t>(command - kGameFirst);
    } else if (command == kReturn) {
        g_GameSound.PlaySE(kExtrasLeaveSound, 0, 0, 0);
        g_ModalClose = 1;
    }
}

void CMiniGameMenuWindow::Hide() {
    // RunMiniGamePractice hides the menu and the destructor may try again; a second pass would
    // open one more update that nobody ends.
    if (!m_built) return;
    m_built = false;
    // Left open: the menu stays in sight until the next screen draws itself.
    BeginScreenUpdate();
    CContainer::Hide();
    DropChild(this, m_return);
    for (CSpriteButton*& b : m_games) DropChild(this, b);
    DropWindow(m_description);
    PopBackground();
    DropWindow(m_background);
    // NOLINTNEXTLINE(clang-analyzer-optin.cplusplus.VirtualCall) in destruction its own detach is meant
    Detach();
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

void RunMiniGamePractice() {
    g_Shell.SetScenario(1);
    int played[kPracticeSkipBits];
    for (int k = 0; k < kPracticeSkipBits; ++k) {
        // Practice leaves the record of played games as it was: the flags are saved, all set for
        // the time of the rounds and written back at the end.
        played[k] = g_Shell.bIsMiniGamePlayed(static_cast<uint32_t>(k));
        g_Shell.SetMiniGamePlayed(static_cast<uint32_t>(k), 1);
    }
    for (int wipe = 1;; wipe = 0) {
        const int person = ChoosePracticePerson(wipe);
        if (person < 0 || person >= 1100) break;
        g_Shell.SetProtagonistId(person);
        GetOfficerById(person).InitProtagonistFaces();
        for (;;) {
            CMiniGameMenuWindow menu;
            menu.Create(2);
            const int32_t k = RunModal();
            // The menu has to go before the game draws. Its destructor would run only at the end
            // of the round, after RunPracticeGame.
            menu.Hide();
            // Back to the person list, the menu's update stays open for it.
            if (k < 0 || k >= kPracticeGames) break;
            // A game draws its own screen from a closed update.
            EndScreenUpdate();
            RunPracticeGame(k, person);
            // Opens the update that Create of the next menu expects to end.
            BeginScreenUpdate();
        }
    }
    g_Shell.SetProtagonistId(1101);
    for (int k = 0; k < kPracticeSkipBits; ++k)
        g_Shell.SetMiniGamePlayed(static_cast<uint32_t>(k), static_cast<uint32_t>(played[k]));
}
