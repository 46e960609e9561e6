/*
 * Runs a puzzle in which the player turns pieces and lays them on a grid until all of them lie
 * there, the time is up or the stop button is pressed. RunBuildingSiteGame settles fixed and
 * automatic scores itself and otherwise sets up a CBuildingSiteScene for PlayMiniGameScene.
 * OnEvent just stores a click; the loop in Run hands it to HandlePending, which lifts, turns or
 * drops a piece, while OnTimer moves the held piece and watches the time. The site grid, placed,
 * placedAt and placedCount describe the same state and have to change together.
 */
#include "minigames/building_site_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/scene_parts.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kBackdropImage = 0x89056;
constexpr uint32_t kTileImage = 0x89057;  // + 0..5
constexpr uint32_t kStopCommand = 256;
constexpr int kBuildingSiteGameGame = 3;
constexpr int kBuildingSiteGamePolitics = 2;
constexpr int kBuildingSiteGameIntellect = 3;
constexpr int kConstruction = 8;
constexpr int kCell = 20;
constexpr int kSiteX = 376;
constexpr int kSiteY = 152;
constexpr uint16_t kBuildingSiteGameText = 0x1084;
// Top left corners of the pieces' tray places, by piece index; ToTray brings a piece back to its
// own entry.
constexpr CPoint kTray[kBuildingPieces] = {{66, 158},  {56, 246},  {56, 334},  {56, 422},  {148, 174}, {138, 238},
                                           {138, 334}, {138, 410}, {218, 156}, {218, 238}, {218, 326}, {218, 410}};
// Two rows of six give the look of blocked cells, as tile 3 plus the value. DrawSite moves the
// pattern by three columns with every two rows: at row 2, column 1 the index is (1 + 3) % 6 = 4,
// so the tile is 3 + 1 = 4.
constexpr int kPattern[12] = {0, 0, 0, 0, 1, 2, 0, 1, 1, 1, 1, 2};

BuildingRunRecord g_buildingSiteGameLastRun;

// The bounds are kSiteX and kSiteY plus 300 pixels, 15 cells of 20; they are written out here and
// have to follow a change of those constants.
bool OnSiteArea(int x, int y) { return x >= 376 && x <= 675 && y >= 152 && y <= 451; }
bool IsJobType(int extra) { return extra >= 0 && extra <= 141; }

// Colour 0 is the key, so the picture starts out see-through and the drawing methods blank it by
// filling it with 0.
CPictureWindow* NewKeyedPicture(const CPoint& at, uint32_t z, const CSize& size) {
    CPictureWindow* w = NewScenePicture(at, z, size);
    if (CSurface* s = w->OwnedSurface()) {
        s->SetColourKey16(0);
        s->FillRect(nullptr, 0);
    }
    return w;
}

}  // namespace

BuildingRunRecord GetLastBuildingRun() { return g_buildingSiteGameLastRun; }

// Settles level, time and layout in one step without a window. Modes 4..9 mean levels 0..5, mode 2
// uses skill 7 and other modes the construction skill; the sum of two abilities and the piece
// count then decide the time.
BuildingStart StartBuildingSite(int mode, int player, BuildingSite* site) {
    const CPerson& p = GetAnyPersonById(player >= 0 && player < 1100 ? player : GetProtagonistId());
    BuildingStart start{};
    start.level = mode >= 4 && mode <= 9 ? mode - 4 : p.GetSkillLevel(mode == 2 ? 7 : kConstruction);
    start.level = std::clamp(start.level, 0, 5);
    start.timeLimit =
        BuildingTimeLimit(p.nGetAbility(kBuildingSiteGamePolitics) + p.nGetAbility(kBuildingSiteGameIntellect),
                          BuildingPieceCount(start.level));
    MakeBuildingSite(start.level, site);
    return start;
}

int CBuildingSiteScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    each(sitePicture);
    each(label);
    for (CPictureWindow* w : pieces) each(w);
    return all;
}

// tile is 0 for a piece at rest, 1 for a held one and 2 for one that would fit where it is held or
// lies under the mouse.
void CBuildingSiteScene::DrawPiece(int i, int tile) {
    CSurface* s = pieces[i] ? pieces[i]->OwnedSurface() : nullptr;
    if (!s) return;
    s->FillRect(nullptr, 0);
    const uint8_t* shape = GetBuildingPiece(i, orientation[i]);
    const CRect from(2, 2, kCell, kCell);
    // Bit 7 of a row byte is the leftmost cell: 0x60 would fill columns 1 and 2.
    for (int k = 0; k < 5; ++k)
        for (int b = 0; b < 5; ++b)
            if ((shape[k] >> (7 - b)) & 1) {
                const CRect at(kCell * b, kCell * k, kCell, kCell);
                s->Blit(tiles[tile], &at, &from, 255);
            }
    s->SetDirty(1);
    pieces[i]->InvalidateIfShown();
}

void CBuildingSiteScene::DrawSite() {
    CSurface* s = sitePicture ? sitePicture->OwnedSurface() : nullptr;
    if (!s) return;
    s->FillRect(nullptr, 0);
    const CRect from(2, 2, kCell, kCell);
    for (int r = 0; r < kSiteSize; ++r)
        for (int c = 0; c < kSiteSize; ++c) {
            const CRect at(kCell * c, kCell * r, kCell, kCell);
            if (site.bIsBlocked(c, r))
                s->Blit(tiles[3 + kPattern[(c + (r / 2) * 3) % 6 + (r % 2) * 6]], &at, &from, 255);
            else if ((site.occupied[r] >> (15 - c)) & 1) s->Blit(tiles[0], &at, &from, 255);
        }
    s->SetDirty(1);
    sitePicture->InvalidateIfShown();
}

// Tests the shape, not just its 100-pixel square, so the blank corners of one piece let another
// piece there be found. Where shapes overlap the lowest index wins. At 45 pixels right and 10 down
// the cell is column 2 of row 0.
int CBuildingSiteScene::PieceAt(int x, int y) const {
    for (int i = 0; i < pieceCount; ++i) {
        const CPictureWindow* w = pieces[i];
        if (!w || !w->bIsVisible()) continue;
        const CRect r = w->GetRect();
        const int dx = x - r.x, dy = y - r.y;
        if (dx < 0 || dy < 0 || dx >= 5 * kCell || dy >= 5 * kCell) continue;
        if ((GetBuildingPiece(i, orientation[i])[dy / kCell] >> (7 - dx / kCell)) & 1) return i;
    }
    return kNoPiece;
}

void CBuildingSiteScene::SetUp(int targetId, int modeValue, int playerId, int extraValue) {
    target = targetId;
    mode = modeValue;
    extra = extraValue;
    player = playerId >= 0 && playerId < 1100 ? playerId : GetProtagonistId();
    forced = mode >= 4 && mode <= 9;
    secondSet = forced && target == 1080;
    // The site is laid out before anything waits for input, so a seed fixes it.
    const BuildingStart start = StartBuildingSite(mode, player, &site);
    level = start.level;
    pieceCount = BuildingPieceCount(level);
    timeLimit = start.timeLimit;
    BeginMiniGameScene(*this, background, kBackdropImage, savedMusic);
    // The tiles have to be loaded before the pieces are made, because DrawPiece copies from them.
    for (int t = 0; t < 6; ++t) tiles[t] = LoadTileSurface(kTileImage + static_cast<uint32_t>(t));
    // All the pieces get a window, but Run shows and PieceAt finds just the first pieceCount.
    for (int i = 0; i < kBuildingPieces; ++i) {
        pieces[i] = NewKeyedPicture(kTray[i], 1537, CSize{108, 108});
        DrawPiece(i, 0);
    }
    sitePicture = NewKeyedPicture(CPoint{kSiteX, kSiteY}, 1280, CSize{308, 308});
    label = NewSceneCanvas(CPoint{156, 133}, 3, CSize{64, 24});
    if (CSurface* s = label->OwnedSurface()) {
        CTextPrinter printer(s);
        SetUpScenePrinter(printer, CSize{12, 24}, kBuildingSiteGameText);
        printer.PrintAtXY(0, 0, Big5C("建"));
        printer.PrintAtXY(36, 0, Big5C("材"));
        s->SetDirty(1);
    }
    gauge = new CMiniGameTimeGauge;
    gauge->Create(712, 136, 1);
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, target, kNoPerson, 0);
    stopButton =
        CTextButton::CTextButtonCreate(kStopCommand, 769, CRect(560, 478, 120, 40), 17, Big5C("到此為止"), this);
    AddChild(stopButton);
    stopButton->buttonFlags |= CSpriteButton::kParentTimer;
    Attach();
    for (CPictureWindow* w : pieces) ShowMiniGamePart(w, 0);
    ShowMiniGamePart(sitePicture, 0);
    ShowMiniGamePart(label, 1);
    ShowMiniGamePart(stopButton, 0);
    ShowMiniGameScene(*this);
}

void CBuildingSiteScene::Explain() {
    const int me = GetProtagonistId();
    if (!talk || !bOfferRules()) return;
    int speaker = target;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
    if (IsJobType(extra)) {
        speaker = 1073;
        talk->SetPerson(speaker, 0);
        MiniGameJobOpening(talk, MiniGameJobName(extra).c_str(), this);
    }
    static constexpr uint32_t kUsual[] = {1460, 1461, 1462, 1463, 1464};
    static constexpr uint32_t kSecond[] = {1465, 1466, 1467, 1468, 1469};
    const MiniGameExplanation text = secondSet
                                         ? MiniGameExplanation{kSecond, 5, 1470, 1471, 1472}
                                         : MiniGameExplanation{kUsual, 5, 1361, 1366, speaker == 1073 ? 1393u : 1408u};
    ExplainMiniGameLines(talk, speaker, text, this);
    talk->HideBalloon(0);
    talk->HideBalloon(1);
    // Gives the panel back to the protagonist, who speaks the status lines during play.
    talk->SetPerson(me, 0);
}

// Tells the player what a click at this point would do, and recolours the held piece over the site
// to match. It uses the same snapping as LeftClick, so the hint and the drop agree; the 50 is half
// of the 100-pixel shape, which puts the pointer in its middle.
void CBuildingSiteScene::Status(int x, int y) {
    uint32_t message = 1473;
    if (held != kNoPiece) {
        if (OnSiteArea(x, y)) {
            const bool fits = site.bFits(held, orientation[held], BuildingSnapColumn(x - 50), BuildingSnapRow(y - 50));
            message = fits ? 1476 : 1477;
            DrawPiece(held, fits ? 2 : 1);
        } else if (x >= 0 && x <= 159 && y >= 0 && y <= 279) {
            message = 1478;
        } else {
            message = 1475;
            DrawPiece(held, 1);
        }
    }
    ProtagonistSays(message, 0);
}

// Leaves held and the site grid alone: the piece was taken off the grid when it was lifted, and
// the caller clears held. The orientation has to be reset before DrawPiece, which draws by it.
void CBuildingSiteScene::ToTray(int i) {
    if (orientation[i] != 0) g_GameSound.PlaySE(182, 0, 2, 0);
    orientation[i] = 0;
    DrawPiece(i, 0);
    pieces[i]->SetPosXY(kTray[i].x, kTray[i].y);
    pieces[i]->SetZOrder(1537);
}

// Reached by the stop button, the time limit, the last piece or the end of Run. A piece still in
// hand goes back to the tray and doesn't count.
void CBuildingSiteScene::Finish() {
    done = finished = 1;
    if (stopButton) stopButton->SetEnabled(0);
    if (held != kNoPiece) {
        CUpdateScope update;
        ToTray(held);
        held = kNoPiece;
    }
    if (talk) {
        talk->HideBalloon(0);
        talk->HideBalloon(1);
    }
}

void CBuildingSiteScene::OnTimer() {
    CUiManager* ui = GetUiManager();
    if (!ui || !timeLimit) return;
    // The button's state as last read: asking the button itself would take
    // a press that the next poll still has to deliver.
    if (!ui->mouse.rightDown) rightLatch = 0;
    if (!ui->mouse.leftDown) leftLatch = 0;
    if (finished) return;
    // The start banner's waits already run this timer: the game's time
    // counts only once the start tick is taken after it.
    const uint32_t units = clockStarted ? (GetTickCount() - startTick) / 20 : 0;
    CUpdateScope update;
    // Time is counted in units of 20 ms, so a timeLimit of 3000 would last one minute.
    if (gauge) gauge->SetTime(static_cast<int>(std::min(units, timeLimit)));
    if (units >= timeLimit) {
        Finish();
        return;
    }
    const CPoint m = ui->GetMousePos();
    if (m.x == lastMouse.x && m.y == lastMouse.y) return;
    lastMouse = m;
    if (held != kNoPiece) {
        pieces[held]->SetPosXY(m.x - 50, m.y - 50);
    } else {
        const int under = PieceAt(m.x, m.y);
        for (int i = 0; i < pieceCount; ++i) DrawPiece(i, i == under ? 2 : 0);
    }
    Status(m.x, m.y);
}

// A click lifts the piece under the mouse or drops the held one. Over the site a piece that
// doesn't fit stays in hand; outside the site it goes back to the tray.
void CBuildingSiteScene::LeftClick(int x, int y, int command) {
    if (command == static_cast<int>(kStopCommand)) {
        g_GameSound.PlaySE(120, 0, 0, 0);
        Finish();
        return;
    }
    if (finished) return;
    CUpdateScope update;
    if (held == kNoPiece) {
        const int i = PieceAt(x, y);
        if (i == kNoPiece) return;
        held = i;
        pieces[i]->SetZOrder(1538);
        DrawPiece(i, 1);
        if (OnSiteArea(x, y) && placed[i]) {
            // The grid is cleared with the orientation the piece was laid with; that still holds
            // because a piece turns only while held.
            site.Occupy(i, orientation[i], placedAt[i][0], placedAt[i][1], 0);
            placed[i] = 0;
            --placedCount;
            DrawSite();
            g_GameSound.PlaySE(162, 0, 0, 0);
        } else {
            g_GameSound.PlaySE(152, 0, 0, 0);
        }
    } else if (OnSiteArea(x, y)) {
        const int c0 = BuildingSnapColumn(x - 50), r0 = BuildingSnapRow(y - 50);
        if (site.bFits(held, orientation[held], c0, r0)) {
            site.Occupy(held, orientation[held], c0, r0, 1);
            placed[held] = 1;
            placedAt[held][0] = c0;
            placedAt[held][1] = r0;
            DrawPiece(held, 0);
            pieces[held]->SetPosXY(kSiteX + kCell * c0, kSiteY + kCell * r0);
            g_GameSound.PlaySE(161, 0, 0, 0);
            pieces[held]->SetZOrder(1537);
            ++placedCount;
            // Must be cleared before Finish below, which would otherwise send the piece just laid
            // back to its tray place.
            held = kNoPiece;
            DrawSite();
            if (placedCount == pieceCount) {
                Finish();
                return;
            }
        }
    } else {
        ToTray(held);
        g_GameSound.PlaySE(119, 0, 0, 0);
        held = kNoPiece;
    }
    Status(x, y);
}

// Keeps one click at a time; further ones are dropped until HandlePending has taken it. The
// latches let a held button count once, and OnTimer or Run opens them when the button is up.
void CBuildingSiteScene::OnEvent(UiEventRecord& ev) {
    if (!timeLimit || done || pendingCode) return;
    // Handled by the main loop, so the talk does not run inside the poll.
    if (ev.code == kEventLeftClick) {
        if (leftLatch) return;
        leftLatch = 1;
    } else if (ev.code == kEventRightClick) {
        if (rightLatch) return;
        rightLatch = 1;
    } else {
        return;
    }
    pendingCode = static_cast<int>(ev.code);
    pending = CPoint{ev.x, ev.y};
    pendingCommand = ev.result;
}

void CBuildingSiteScene::HandlePending() {
    const int code = pendingCode;
    // Cleared before the click is worked, so OnEvent can store the next one meanwhile.
    pendingCode = 0;
    if (code == kEventLeftClick) {
        LeftClick(pending.x, pending.y, pendingCommand);
        return;
    }
    if (finished || held == kNoPiece) return;
    CUpdateScope update;
    // Runs 0, 1, 2, 3 and back to 0; the held piece is off the grid, so no cells need changing.
    orientation[held] = (orientation[held] + 1) % 4;
    g_GameSound.PlaySE(182, 0, 2, 0);
    DrawPiece(held, 1);
    Status(pending.x, pending.y);
}

int CBuildingSiteScene::Run() {
    if (mode != 2) Explain();
    else if (talk) talk->SetPerson(GetProtagonistId(), 0);
    {
        CUpdateScope update;
        for (int i = 0; i < pieceCount; ++i) ShowMiniGamePart(pieces[i], 1);
        DrawSite();
        ShowMiniGamePart(sitePicture, 1);
        if (gauge) {
            gauge->SetMax(static_cast<int>(timeLimit));
            gauge->SetTime(0);
        }
        ShowMiniGamePart(stopButton, 1);
    }
    if (talk) talk->SetSideVisible(0, 1);
    ShowStartBanner(1792, this);
    startTick = GetTickCount();
    clockStarted = 1;
    // Closed at the start, so a button still down from the banner isn't taken as a move until it
    // has been let go.
    leftLatch = rightLatch = 1;
    CUiManager* ui = GetUiManager();
    while (!done && CheckNoShellRequest()) {
        // The tick: a latch opens as soon as its button is up.
        if (ui && !ui->mouse.rightDown) rightLatch = 0;
        if (ui && !ui->mouse.leftDown) leftLatch = 0;
        // The idle wait leaves the buttons to the poll: a press and its
        // release between two polls is still a click.
        if (!bPumpAndPoll() && !done && !pendingCode) IdleUntilInputOrFrame();
        if (pendingCode && !done) HandlePending();
    }
    // The loop can also end on a shell request, with nothing finished yet.
    if (!finished) Finish();
    ShowEndBanner(1792, this);
    const int score = BuildingSiteScore(extra, level, placedCount, pieceCount);
    g_buildingSiteGameLastRun.placed = placedCount;
    g_buildingSiteGameLastRun.score = score;
    if (score == 100) g_GameSound.PlaySE(150, 0, 3, 0);
    if (!forced) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(placedCount), 0);
        // The share laid in tenths, rounded down: 7 of 9 pieces would give 70 / 9 = 7.
        g_MessageText.SetNumberArg(static_cast<uint32_t>(pieceCount > 0 ? placedCount * 10 / pieceCount : 0), 1);
        ProtagonistSays(1480, 1);
    }
    if (talk) {
        talk->HideBalloon(0);
        talk->HideBalloon(1);
    }
    return score;
}

void CBuildingSiteScene::NoteRunStart(BuildingRunRecord& record) const {
    record.level = level;
    record.pieces = pieceCount;
    record.timeLimit = timeLimit;
}

void CBuildingSiteScene::FreeParts() {
    FreeMiniGameButton(*this, stopButton);
    for (CPictureWindow*& w : pieces) FreeMiniGamePicture(w);
    FreeMiniGamePicture(sitePicture);
    FreeMiniGameCanvas(label);
    // The tiles belong to the scene itself; setting the pointers to null keeps a second call from
    // deleting them twice.
    for (CSurface*& t : tiles) {
        delete t;
        t = nullptr;
    }
}

// ------------------------------------------------------------------ entry

int RunBuildingSiteGame(int target, int mode, int player, int extra) {
    g_buildingSiteGameLastRun = BuildingRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    // Needed for the automatic score; SetUp gets player unchanged because it does the same 0..1099
    // check itself.
    const int who = player >= 0 && player < 1100 ? player : GetProtagonistId();
    if (bIsMiniGameAutomatic(kBuildingSiteGameGame, mode)) {
        TalkText(g_MessageText.GetText(1319), nullptr);
        const CPerson& p = GetAnyPersonById(who);
        return BuildingAutomaticScore(
            extra, p.nGetAbility(kBuildingSiteGamePolitics) + p.nGetAbility(kBuildingSiteGameIntellect),
            p.GetSkillLevel(kConstruction));
    }
    return PlayMiniGameScene<CBuildingSiteScene>(
        kBuildingSiteGameGame, mode, g_buildingSiteGameLastRun,
        [&](CBuildingSiteScene& scene) { scene.SetUp(target, mode, player, extra); });
}
