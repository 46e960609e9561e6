/*
 * Plays a portrait hunt over a series of boards and turns the result into a score. PlaySearchGame
 * answers with a fixed or calculated score, or plays a CSearchScene, whose SetUp must deal the
 * boards and build the windows before Run. During play OnTimer moves the gauge and the portrait
 * and flags the end of the time, and OnEvent stores a click; the loop in Run then calls TimeUp or
 * Pick, which may wait and talk. NextOrEnd starts the next board or ends the game, and Finish
 * scores the counts. m_clockRunning and m_animating gate both callbacks, and g_lastRun collects
 * the course of the run.
 */
#include "minigames/search_game.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_game_scene.h"
#include "minigames/mini_games.h"
#include "minigames/scene_parts.h"
#include "minigames/skill_games.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

constexpr uint32_t kWantedFrameImage = 0x89064;
constexpr uint32_t kDoneImage = 0x89065;
constexpr uint32_t kPendingImage = 0x89066;
constexpr uint32_t kCurrentImage = 0x89067;
constexpr uint32_t kCoverImage = 0x89068;
constexpr uint32_t kCounterBarImage = 0x89069;
constexpr uint32_t kBackdropImage = 0x8906A;
constexpr uint32_t kGridTileImage = 0x8906B;
constexpr uint32_t kPipsImage = 0x89004;
constexpr int kGame = 5;
constexpr int kMight = 1;
constexpr int kIntellect = 3;
constexpr int kStratagem = 7;
constexpr int kSecondSetTarget = 1057;
constexpr int kJobSpeaker = 1073;
constexpr uint16_t kText = 0x1084;
constexpr uint16_t kLight = 0x7FFF;
constexpr CPoint kFrameAt{64, 132};
constexpr CSize kFrameSize{96, 104};
constexpr CPoint kCoverAt{60, 224};
constexpr CPoint kPipsAt{52, 332};
// The index is that of counters: Pick passes 0 for an early find and 1 for a later one, TimeUp
// passes 2. The number printed replaces %w.
const char* const kCounterTexts[3] = {"早期發現 %w人", "搜索成功 %w人", "搜索失敗 %w人"};

SearchRunRecord g_lastRun;

}  // namespace

SearchRunRecord GetLastSearchRun() { return g_lastRun; }

// A refusal by visit does not stop the walk: the remaining windows are still visited, and the
// answer is 1 only if none refused. Null windows are skipped, so a partly built scene can be
// walked.
int CSearchScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    each(grid);
    each(cover);
    each(wantedFrame);
    each(sidePanel);
    each(pipsEmpty);
    each(pipsFull);
    for (CPictureWindow* w : progress) each(w);
    each(counterBar);
    for (CCanvasWindow* w : counters) each(w);
    return all;
}

void CSearchScene::NoteRunStart(SearchRunRecord& record) const {
    record.level = level;
    record.columns = lv.columns;
    record.rows = lv.rows;
    record.timeLimit = timeLimit;
}

void CSearchScene::SetUp(int targetId, int modeValue, int extraValue) {
    mode = modeValue;
    extra = extraValue;
    // From here on target is the person who speaks, which mode 0 replaces. The test for the second
    // set of lines therefore uses targetId, the person the caller named.
    target = mode == 0 ? kJobSpeaker : targetId;
    forced = mode >= 4 && mode <= 9;
    secondSet = forced && targetId == kSecondSetTarget;
    CPerson& me = GetAnyPersonById(GetProtagonistId());
    // Forced modes 4 to 9 give levels 0 to 5, so mode 6 plays level 2. Otherwise the stratagem
    // skill decides, capped at 4, so level 5 is reached only by a forced mode.
    level = forced ? mode - 4 : std::min(me.GetSkillLevel(kStratagem), 4);
    lv = GetSearchLevel(level);
    ChooseSearchWanted();
    // Each board keeps the cell its deal returned; Pick compares the clicked cell with it and does
    // not look at the portraits again.
    for (int b = 0; b < kSearchWantedCount; ++b)
        wantedCell[b] = DealSearchBoard(GetSearchWanted()[b], lv.columns * lv.rows, boards[b]);
    // Read after the deal: an ability's item bonus is a query that draws.
    timeLimit = SearchTimeLimit(me.nGetAbility(kMight), me.nGetAbility(kIntellect));

    BeginMiniGameScene(*this, background, kBackdropImage, savedMusic);
    // The picture is made at the full 480 x 480 whatever the level; ShowBoard later shows just the
    // part that the level's columns and rows cover.
    grid = NewScenePicture(CPoint{lv.x, lv.y}, 3, CSize{480, 480});
    wantedFrame = NewScenePicture(kFrameAt, 257, kFrameSize);
    cover = NewMiniGamePicture(kCoverAt, 256, kCoverImage);
    sidePanel = NewSceneCanvas(CPoint{0, 300}, 2, CSize{200, 300});
    if (CSurface* s = sidePanel->OwnedSurface()) {
        CTextPrinter printer(s);
        SetUpScenePrinter(printer, CSize{12, 24}, kText);
        printer.PrintAtXY(64, 80, Big5C("搜索結果"));
        SetUpScenePrinter(printer, CSize{8, 16}, kText);
        printer.PrintfAt(116, 244, Big5C("／%w人"), kSearchWantedCount);
        printer.SetColour(kLight);
        printer.shadow = 1;
        printer.shadowColour = kText;
        printer.PrintAtXY(56, 8, Big5C("剩餘可失敗次數"));
        s->SetDirty(1);
    }
    pipsEmpty = NewScenePicture(kPipsAt, 3, CSize{72, 24});
    pipsFull = NewScenePicture(kPipsAt, 4, CSize{72, 24});
    if (CSurface* pips = LoadTileSurface(kPipsImage)) {
        // The first pass draws three empty pips from the left 24 pixels of the image, the second
        // three full ones from the next 24. Both windows stand at the same place with the full row
        // above, so narrowing the full row uncovers the empty pips.
        for (int full = 0; full < 2; ++full) {
            CSurface* s = (full ? pipsFull : pipsEmpty)->OwnedSurface();
            if (!s) continue;
            s->SetColourKey16(0);
            s->FillRect(nullptr, 0);
            for (int i = 0; i < 3; ++i) {
                const CRect at(24 * i, 0, 24, 24), from(24 * full, 0, 24, 24);
                s->Blit(pips, &at, &from, 255);
            }
            s->SetDirty(1);
        }
        delete pips;
    }
    progressIcons[0] = LoadTileSurface(kPendingImage);
    progressIcons[1] = LoadTileSurface(kDoneImage);
    progressIcons[2] = LoadTileSurface(kCurrentImage);
    // Three icons to a row: i = 4 stands at x = 52 + 40 = 92, y = 240 + 32 = 272. All six windows
    // share the pending tile until ShowBoard gives each its own state.
    for (int i = 0; i < kSearchWantedCount; ++i)
        progress[i] = NewTileWindow(CPoint{52 + 40 * (i % 3), 240 + 32 * (i / 3)}, 3, progressIcons[0], CSize{40, 32});
    counterBar = NewMiniGamePicture(CPoint{48, 428}, 3, kCounterBarImage);
    for (int k = 0; k < 3; ++k) counters[k] = NewSceneCanvas(CPoint{59, 423 + 40 * k}, 4, CSize{112, 18});
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, target, kNoPerson, 0);
    gauge = new CMiniGameTimeGauge;
    gauge->Create(734, 156, 1);
    hoverFrame = new CMiniGameFrameButton;
    hoverFrame->Create(lv.x, lv.y, kSearchCell, kSearchCell, 1537, 0);
    Attach();
    // The grid and the wanted portrait stay hidden until ShowBoard has drawn the first board and
    // ShowRows uncovers the portrait.
    ShowMiniGamePart(grid, 0);
    ShowMiniGamePart(wantedFrame, 0);
    ShowMiniGamePart(cover, 1);
    ShowMiniGamePart(sidePanel, 1);
    ShowMiniGamePart(pipsEmpty, 1);
    ShowMiniGamePart(pipsFull, 1);
    for (CPictureWindow* w : progress) ShowMiniGamePart(w, 1);
    ShowMiniGamePart(counterBar, 0);
    for (int k = 0; k < 3; ++k) {
        ShowMiniGamePart(counters[k], 1);
        DrawCounter(k, 0);
    }
    hoverFrame->SetVisible(0);
    ShowMiniGameScene(*this);
}

// Picks the speaker and the set of lines: the second set comes before the job set, and the usual
// set is the fallback. It can return early, without a talk panel or when the rules are not wanted,
// so Run itself hides the balloon and puts the protagonist back on the panel.
void CSearchScene::Explain() {
    const int me = GetProtagonistId();
    if (!talk) return;
    talk->SetPerson(target, 0);
    if (!bOfferRules()) return;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
    int speaker = target;
    static constexpr uint32_t kSecond[] = {1505, 1506, 1507};
    static constexpr uint32_t kJob[] = {1499, 1500, 1501};
    static constexpr uint32_t kUsual[] = {1494, 1495, 1496, 1497, 1498};
    MiniGameExplanation text{kUsual, 5, 1502, 1504, 1503};
    if (secondSet) {
        text = {kSecond, 3, 1508, 1510, 1509};
    } else if (bIsSearchJob(extra) || bStandsAtOwnMountainFort()) {
        g_GameSound.PlaySE(126, 0, 3, 0);
        speaker = kJobSpeaker;
        text = {kJob, 3, 1361, 1366, 1393};
    }
    g_lastRun.explanation = static_cast<int>(text.lines[0]);
    ExplainMiniGameLines(talk, speaker, text, this);
    talk->HideBalloon(2);
    talk->SetPerson(me, 0);
}

// Redraws everything that depends on the current person. It relies on remaining being updated
// first, since Current() picks the board, the wanted person and the progress icons. The clock is
// not started here, so a banner can stand between the two.
void CSearchScene::ShowBoard() {
    const int b = Current();
    const int cells = lv.columns * lv.rows;
    CUpdateScope update;
    // Pick judges an early find by gaugeUnits, so the value of the previous board must not survive
    // into this one.
    gaugeUnits = 0;
    if (gauge) {
        gauge->SetMax(static_cast<int>(timeLimit));
        gauge->SetTime(0);
    }
    if (CSurface* s = grid ? grid->OwnedSurface() : nullptr) {
        s->FillRect(nullptr, 0x1CE7);
        if (CSurface* tile = LoadTileSurface(kGridTileImage)) {
            s->TileFrom(tile, nullptr, nullptr, 0);
            delete tile;
        }
        for (int i = 0; i < cells; ++i) {
            const int person = boards[b][i];
            // Only ids 0 to 1099 are drawn as portraits; any other value leaves the bare grid tile
            // in its cell.
            if (person < 0 || person >= 1100) continue;
            const CPoint at{8 + kSearchCell * (i % lv.columns), 8 + kSearchCell * (i / lv.columns)};
            DrawPersonPortrait(s, person, &at);
        }
        s->SetDirty(1);
    }
    ShowPictureRows(grid, CPoint{lv.x, lv.y}, 0, CSize{kSearchCell * lv.columns, kSearchCell * lv.rows});
    if (CSurface* s = wantedFrame ? wantedFrame->OwnedSurface() : nullptr) {
        s->FillRect(nullptr, 0x1CE7);
        CSurface frame;
        if (LoadArchiveImage(&frame, kWantedFrameImage, 0)) {
            if (frame.Format() == kFormat8) frame.SetColourKey8(0);
            const CRect at(0, 0, frame.width, frame.height);
            s->Blit(&frame, &at, nullptr, 255);
        }
        const int wanted = GetSearchWanted()[b];
        const CPoint at{8, 10};
        if (wanted >= 0 && wanted < 1100) DrawPersonPortrait(s, wanted, &at);
        s->SetDirty(1);
    }
    // Zero rows hide the portrait and put the cover back at its lowest place before the clock
    // starts.
    ShowRows(0);
    for (int i = 0; i < kSearchWantedCount; ++i) {
        CPictureWindow* w = progress[i];
        if (!w) continue;
        // Persons before b are done, b is current and later ones are pending: with b = 2, icons 0
        // and 1 show done, 2 current and 3 to 5 pending.
        w->SetSurface(progressIcons[i < b ? 1 : i == b ? 2 : 0], nullptr);
        w->InvalidateIfShown();
    }
    // The marks belong to cells, not persons, so they must be cleared or cells opened on the last
    // board would be refused on this one.
    std::fill(std::begin(opened), std::end(opened), 0u);
}

// Uncovers the lowest `rows` rows of the portrait while its bottom edge stays at y = 236. With
// rows = 26 the window starts at y = 210 and shows the picture from row 78, and the cover moves up
// by the same 26 pixels to y = 198. The full 104 rows show the whole portrait.
void CSearchScene::ShowRows(int rows) {
    ShowPictureRows(wantedFrame, CPoint{kFrameAt.x, kFrameAt.y + kFrameSize.h - rows}, kFrameSize.h - rows,
                    CSize{kFrameSize.w, rows});
    if (cover) {
        cover->SetPosXY(kCoverAt.x, kCoverAt.y - rows);
        cover->InvalidateIfShown();
    }
}

void CSearchScene::DrawCounter(int k, int value) {
    CSurface* s = counters[k] ? counters[k]->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    SetUpScenePrinter(printer, CSize{8, 16}, kText);
    printer.PrintfAt(0, 1, Big5C(kCounterTexts[k]), value);
    s->SetDirty(1);
    counters[k]->InvalidateIfShown();
}

// Widens the bar behind counter k from 5 to 128 pixels in 24 steps; step 11 gives 5 + 123 * 11 /
// 23 = 63. The old number stays during the sweep, and the caller then raises the count, hides the
// bar and draws the new number.
void CSearchScene::AnimateCounter(int k, int old) {
    for (int step = 0; step < 24; ++step) {
        const uint32_t begin = GetTickCount();
        {
            CUpdateScope update;
            ShowPictureRows(counterBar, CPoint{48, 428 + 40 * k}, 0, CSize{5 + (128 - 5) * step / 23, 24});
            DrawCounter(k, old);
        }
        WaitTicking(begin, 10, this, false);
    }
}

void CSearchScene::DrawPips(int width) { ShowPictureRows(pipsFull, kPipsAt, 0, CSize{width, 24}); }

// Called once the board is on screen, so banners and talk before it cost no time. Clearing both
// flags drops a click or a time-up left over from the previous board.
void CSearchScene::StartClock() {
    m_boardStart = GetTickCount();
    clock.Start(m_boardStart);
    m_clockRunning = 1;
    m_timeUp = 0;
    m_hasPending = 0;
    g_lastRun.boards = Current() + 1;
}

void CSearchScene::OnTimer() {
    CUpdateScope update;
    if (hoverFrame) hoverFrame->OnTick();
    // The hover frame ticks above this test, so it stays alive while the clock stands. A time
    // limit of 0 never runs out.
    if (!m_clockRunning || m_animating || done || !timeLimit) return;
    const uint32_t units = clock.Units(GetTickCount());
    // The gauge value is capped at the limit, while the test below uses the uncapped units.
    gaugeUnits = std::min(units, timeLimit);
    if (gauge) gauge->SetTime(static_cast<int>(gaugeUnits));
    ShowRows(SearchRowsShown(gaugeUnits, timeLimit));
    if (units >= timeLimit) {
        // Stopping the clock here makes OnEvent refuse clicks from now on, and the flag leaves the
        // talk and the next board to the main loop.
        m_clockRunning = 0;
        m_timeUp = 1;
    }
}

// Only one click is kept: a later one replaces it if the loop has not fetched it yet.
void CSearchScene::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || done || !m_clockRunning || m_animating) return;
    // Handled by the main loop, so the talk does not run inside the poll.
    m_pending = CPoint{ev.x, ev.y};
    m_hasPending = 1;
}

void CSearchScene::Hover() {
    CUiManager* ui = GetUiManager();
    if (!ui || !hoverFrame) return;
    const CPoint m = ui->GetMousePos();
    int cell = -1;
    if (m.x >= lv.x && m.y >= lv.y && m.x < lv.x + kSearchCell * lv.columns && m.y < lv.y + kSearchCell * lv.rows)
        cell = (m.y - lv.y) / kSearchCell * lv.columns + (m.x - lv.x) / kSearchCell;
    // Nothing is redrawn while the mouse stays in the same cell, or stays outside the grid, where
    // cell is -1.
    if (cell == m_hoverCell) return;
    m_hoverCell = cell;
    CUpdateScope update;
    if (cell >= 0)
        hoverFrame->SetPos(lv.x + kSearchCell * (cell % lv.columns), lv.y + kSearchCell * (cell / lv.columns));
    hoverFrame->SetVisible(cell >= 0 ? 1 : 0);
}

void CSearchScene::WaitRelease() {
    CUiManager* ui = GetUiManager();
    // The loop also gives up when the game is done or a shell request arrives, so a held button
    // cannot block the exit. Any click noted during the wait is dropped afterwards.
    while (ui && ui->bIsLeftButtonDown() && !done && CheckNoShellRequest())
        WaitTicking(GetTickCount(), 20, this, false);
    m_hasPending = 0;
}

// Judges one click. Outside the grid it does nothing; an opened cell is only counted for the
// record and costs no pip; the wanted cell finishes the board; any other cell is a wrong pick.
void CSearchScene::Pick(const CPoint& at) {
    if (at.x < lv.x || at.y < lv.y || at.x >= lv.x + kSearchCell * lv.columns || at.y >= lv.y + kSearchCell * lv.rows)
        return;
    if (hoverFrame) {
        CUpdateScope update;
        hoverFrame->Press();
    }
    const int column = (at.x - lv.x) / kSearchCell, row = (at.y - lv.y) / kSearchCell;
    // Cells are numbered row by row as in boards: with 5 columns, row 2, column 3 is cell 13.
    const int cell = row * lv.columns + column;
    if (opened[cell]) {
        ++g_lastRun.repeatedPicks;
        return;
    }
    opened[cell] = 1;
    const int b = Current();
    if (cell == wantedCell[b]) {
        // The clock stops before the portrait is fully uncovered; otherwise the next OnTimer would
        // cover it again or report the time as up during the talk.
        m_clockRunning = 0;
        g_lastRun.boardMs[b] = GetTickCount() - m_boardStart;
        {
            CUpdateScope update;
            ShowRows(kFrameSize.h);
        }
        const bool early = bIsEarlyFind(gaugeUnits, timeLimit);
        g_GameSound.PlaySE(early ? 148 : 121, 0, 2, 0);
        const int k = early ? 0 : 1;
        // The reference lets one path serve both counters. The count is raised only after the
        // animation, which still has to show the old value.
        int& count = early ? earlyFinds : finds;
        AnimateCounter(k, count);
        ++count;
        ProtagonistSays(early ? 1513 : 1514, 1);
        {
            CUpdateScope update;
            ShowMiniGamePart(counterBar, 0);
            DrawCounter(k, count);
        }
        NextOrEnd();
        return;
    }
    g_GameSound.PlaySE(122, 0, 2, 0);
    // Wrong picks add up over the whole game, as only Run sets them back to 0; a new board does
    // not refill the pips.
    ++wrongPicks;
    ProtagonistSays(1512, 0);
    {
        CUpdateScope update;
        if (CSurface* s = grid ? grid->OwnedSurface() : nullptr) {
            const CRect square(8 + kSearchCell * column, 8 + kSearchCell * row, 80, 80);
            s->BlendRect(&square, 0, 80);
            grid->InvalidateIfShown();
        }
    }
    // The last allowed wrong pick ends the game at once, without NextOrEnd, so the remaining
    // persons are not searched.
    if (wrongPicks >= kSearchWrongPicksAllowed) {
        m_clockRunning = 0;
        g_lastRun.boardMs[b] = GetTickCount() - m_boardStart;
        {
            CUpdateScope update;
            ShowRows(kFrameSize.h);
        }
        ProtagonistSays(1517, 1);
        done = 1;
        return;
    }
    // The pips shrink; the clock stands meanwhile and is given the time back.
    m_animating = 1;
    const uint32_t begin = GetTickCount();
    // With four wrong picks allowed, the first narrows the full pips from 72 to 48 pixels and the
    // third from 24 to 0, which hides them. The fourth has already returned above.
    const int from = 24 * (kSearchWrongPicksAllowed - wrongPicks), to = from - 24;
    for (int step = 1; step <= 24; ++step) {
        const uint32_t stepBegin = GetTickCount();
        {
            CUpdateScope update;
            DrawPips(from + (to - from) * step / 24);
        }
        WaitTicking(stepBegin, 50, this, false);
    }
    const uint32_t took = GetTickCount() - begin;
    clock.Credit(took);
    // boardMs is plain elapsed time and still includes this pause, so the credit is recorded
    // beside it.
    g_lastRun.creditedMs[b] += took;
    m_animating = 0;
}

// A board that runs out of time counts as a failed search and uses up no wrong pick; the game goes
// on unless it was the last person. OnTimer has already stopped the clock.
void CSearchScene::TimeUp() {
    m_timeUp = 0;
    const int b = Current();
    g_lastRun.boardMs[b] = GetTickCount() - m_boardStart;
    {
        CUpdateScope update;
        ShowRows(kFrameSize.h);
    }
    g_GameSound.PlaySE(172, 0, 2, 0);
    AnimateCounter(2, failedSearches);
    ++failedSearches;
    ProtagonistSays(1516, 1);
    {
        CUpdateScope update;
        ShowMiniGamePart(counterBar, 0);
        DrawCounter(2, failedSearches);
    }
    NextOrEnd();
}

void CSearchScene::NextOrEnd() {
    // The last person leaves remaining at 1, so Current() stays 5; counting down to 0 would make
    // it 6, past the end of the board arrays.
    if (remaining <= 1) {
        ProtagonistSays(1518, 1);
        done = 1;
        return;
    }
    ProtagonistSays(1515, 0);
    --remaining;
    ShowBoard();
    StartClock();
}

int CSearchScene::Run() {
    const int me = GetProtagonistId();
    // Mode 2 skips the explanation.
    if (mode != 2) Explain();
    if (talk) {
        talk->HideBalloon(2);
        talk->SetPerson(me, 0);
    }
    done = 0;
    wrongPicks = 0;
    remaining = kSearchWantedCount;
    ShowBoard();
    ShowStartBanner(1792, this);
    StartClock();
    ProtagonistSays(1511, 0);
    while (!done && CheckNoShellRequest()) {
        Hover();
        // The flags are tested again after the poll because it may have set them; the frame wait
        // is skipped then, so a click or a time-up is handled at once.
        if (!m_hasPending && !m_timeUp && !bPumpAndPoll() && !m_hasPending && !m_timeUp)
            WaitTicking(GetTickCount(), kFrameMs, this, true);
        if (done) break;
        // The end of the time goes before a waiting click. That click is dropped by StartClock if
        // another board follows.
        if (m_timeUp) {
            TimeUp();
        } else if (m_hasPending) {
            m_hasPending = 0;
            Pick(m_pending);
            // A held button is seen by every poll: one pick per press.
            WaitRelease();
        }
    }
    m_clockRunning = 0;
    if (hoverFrame) {
        CUpdateScope update;
        hoverFrame->SetVisible(0);
    }
    // A shell request also leaves the loop and comes through here, so Finish then scores what had
    // been found so far.
    ShowEndBanner(1792, this);
    return Finish();
}

int CSearchScene::Finish() {
    const int points = SearchPoints(earlyFinds, finds, failedSearches);
    const int score = SearchScore(extra, level, points);
    g_lastRun.earlyFinds = earlyFinds;
    g_lastRun.finds = finds;
    g_lastRun.failedSearches = failedSearches;
    g_lastRun.wrongPicks = wrongPicks;
    g_lastRun.points = points;
    g_lastRun.score = score;
    // A forced game hands back its score without the sound and the closing words. The record is
    // filled above, so it is complete in both cases.
    if (forced) {
        if (talk) talk->HideBalloon(2);
        return score;
    }
    if (score == 100) g_GameSound.PlaySE(150, 0, 3, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(points), 1);
    ProtagonistSays(1519, 1);
    if (talk) talk->HideBalloon(2);
    return score;
}

void CSearchScene::FreeParts() {
    FreeMiniGamePicture(grid);
    FreeMiniGamePicture(wantedFrame);
    FreeMiniGamePicture(cover);
    FreeMiniGameCanvas(sidePanel);
    FreeMiniGamePicture(pipsEmpty);
    FreeMiniGamePicture(pipsFull);
    // The windows go first because they still point at the shared icons, which are deleted just
    // after.
    for (CPictureWindow*& w : progress) FreeTileWindow(w);
    for (CSurface*& s : progressIcons) {
        delete s;
        s = nullptr;
    }
    FreeMiniGamePicture(counterBar);
    for (CCanvasWindow*& w : counters) FreeMiniGameCanvas(w);
}

// ------------------------------------------------------------------ entry

int PlaySearchGame(int target, int mode, int extra) {
    // A fixed score returns before the record is reset, so GetLastSearchRun still gives the
    // previous game.
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    g_lastRun = SearchRunRecord{};
    // An automatic game builds no scene: the score comes from the abilities and the skill, and the
    // record keeps its defaults, such as level -1 and score -1.
    if (bIsMiniGameAutomatic(kGame, mode)) {
        TalkText(g_MessageText.GetText(1319), nullptr);
        const CPerson& p = GetAnyPersonById(GetProtagonistId());
        return SearchAutomaticScore(extra, p.nGetAbility(kMight), p.nGetAbility(kIntellect),
                                    p.GetSkillLevel(kStratagem));
    }
    return PlayMiniGameScene<CSearchScene>(kGame, mode, g_lastRun,
                                           [&](CSearchScene& scene) { scene.SetUp(target, mode, extra); });
}
