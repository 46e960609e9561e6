/*
 * Deals a board of paired pictures and lets the player clear it two at a time against the clock.
 * SetUp derives the level, board, kinds and time limit, builds the pictures and shows the scene;
 * Run then repeats a modal pick, a link test and, on success, TakePair. OnTimer and OnEvent talk
 * to Run through shared members: active marks the timed part, picking opens it to clicks, and
 * hovered and selected carry the two tile indexes. The grid holds kinds by cell while each picture
 * keeps its index, so CellOfTile has to tie the two together once tiles have fallen.
 */
#include "minigames/tile_pair_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/scene_parts.h"
#include "minigames/skill_games.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "ui/yes_no_popup.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

constexpr uint32_t kBackgroundImage = 0x890A5;
constexpr uint32_t kSelectionMarkerImage = 0x890A6;
// Loaded for its palette alone, which SetUp gives to the link canvas.
constexpr uint32_t kLinkPaletteImage = 0x890A7;
constexpr uint32_t kMarkersImage = 0x890A8;  // + kind: the tile of that book
constexpr uint32_t kLegendImage = 0x890B9;
constexpr uint32_t kPanelImage = 0x89005;
constexpr uint32_t kEndCommand = 256;
constexpr int kGame = 8;
constexpr int kLeadership = 0;
constexpr int kIntellect = 3;
constexpr int kMilitaryScience = 6;
constexpr uint16_t kDarkText = 0x2108;
constexpr uint16_t kText = 0x1084;

// Reset at the start of each PlayTilePairGame call; Run writes the end message and score into it
// directly.
TilePairRunRecord g_lastRun;

// Entry i names the group of kinds 4 * i + 1 to 4 * i + 4, the order DrawLegend relies on.
const char* const kSubjects[4] = {"步兵之書", "騎術之書", "弩術之書", "車砲之書"};
const char* const kVolumes[4] = {"一", "二", "三", "四"};

// Adds to what the canvas already shows, because nothing is cleared first; DrawLegend uses this to
// stack four numbers on one canvas. A null canvas or one without a surface is skipped silently.
void PrintOn(CCanvasWindow* canvas, const CPoint& at, const CSize& glyph, uint16_t colour, const char* text) {
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(glyph);
    printer.SetColour(colour);
    printer.PrintAtXY(at.x, at.y, text);
    s->SetDirty(1);
    canvas->InvalidateIfShown();
}

}  // namespace

TilePairSetting GetTilePairSetting(int level, int abilitySum) {
    level = std::clamp(level, 0, 5);
    const TileBoardSize size = GetTileBoardSize(level);
    const int tiles = size.columns * size.rows;
    // Below level 4 a high ability sum removes kinds, one for each full 24 points beyond the
    // level. A sum of 120 gives 5, so level 0 plays with five kinds fewer and level 3 with two
    // fewer.
    int k = level >= 4 ? kTileKinds : kTileKinds - std::max(abilitySum / 24 - level, 0);
    k = std::clamp(k, 1, kTileKinds);
    // Every kind needs at least one pair, so a board of n tiles has room for n / 2 kinds at most.
    if (2 * k > tiles) k = tiles / 2;
    // Two seconds a tile, plus an eighth of the ability sum, minus five a level. For 30 tiles, sum
    // 120 and level 2 that is 15 + 60 - 10 = 65 seconds, returned as 1300 ticks of 50 ms.
    const int seconds = std::max(abilitySum / 8 + 2 * tiles - 5 * level, 0);
    return {size.columns, size.rows, k, static_cast<uint32_t>(seconds * 20)};
}

// Mode 1 is fixed at the top level with a sum of 120 and reads no person. Modes 4 to 9 set the
// level themselves (mode 7 plays level 3) but still take the sum from the person; the remaining
// modes use one of the person's skill levels.
TilePairLevel GetTilePairLevel(int mode, int personId) {
    if (mode == 1) return {5, 120};
    const CPerson& p = GetAnyPersonById(personId);
    const int sum = p.nGetAbility(kIntellect) + p.nGetAbility(kLeadership);
    int level = mode == 2                  ? p.GetSkillLevel(7)
                : (mode >= 4 && mode <= 9) ? mode - 4
                                           : p.GetSkillLevel(kMilitaryScience);
    return {std::clamp(level, 0, 5), sum};
}

// The division rounds down, so 100 comes out only for an empty board: 64 tiles with 10 left give
// 5400 / 64 = 84. A board of no tiles scores 0 instead of dividing by zero.
int TilePairScore(int tiles, int tilesLeft) { return tiles > 0 ? (tiles - tilesLeft) * 100 / tiles : 0; }

// Falls by 21 a frame, from 230 at k = 0 to 20 at k = 10. At k = 11 the formula gives -1, which
// the lower bound turns into 0.
uint8_t TileFadeOpacity(int k) { return static_cast<uint8_t>(std::max((11 - k) * 21 - 1, 0)); }

TilePairRunRecord GetLastTilePairRun() { return g_lastRun; }

// ------------------------------------------------------------------ scene

int CTilePairScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    each(demoCaption);
    each(counter);
    each(subjectLabel);
    for (int i = 0; i < 4; ++i) {
        each(legendLabels[i]);
        each(legendIcons[i]);
        each(legendNumbers[i]);
    }
    for (CPictureWindow* t : tiles) each(t);
    each(selectionFrame);
    each(selectionMarker);
    for (CPictureWindow* m : resultMarkers) each(m);
    each(linkCanvas);
    return all;
}

// The column follows from the index, as tiles never change column, but the row has to come from
// the picture's present height because tiles fall. Cells count from 1, and row 1 is the bottom
// row, at origin.y.
TileCell CTilePairScene::CellOfTile(int index) const {
    const int y = tiles[index] ? tiles[index]->GetRect().y : origin.y;
    return {index % 8 + 1, (origin.y - y) / kTileHeight + 1};
}

// Rebuilds the picture at its starting place, undoing any fall, with index = 8 * row + column
// whatever the board's width. Indexes outside the board and empty cells still get a picture, but a
// hidden one. Kind 0 is raised to 1 for the image id, because kMarkersImage + 0 is the sheet of
// result markers.
void CTilePairScene::LoadTile(int index) {
    FreeMiniGamePicture(tiles[index]);
    const int c = index % 8, r = index / 8;
    const int kind = c < columns && r < rows ? grid[TileCellIndex({c + 1, r + 1})] : 0;
    tiles[index] = NewMiniGamePicture(CPoint{origin.x + kTileWidth * c, origin.y - kTileHeight * r}, 2,
                                      kMarkersImage + static_cast<uint32_t>(std::max(kind, 1)));
    ShowMiniGamePart(tiles[index], kind != 0);
}

// Clears the canvas before printing, unlike PrintOn, since the number is drawn again after every
// attempt and would otherwise overlay the old one.
void CTilePairScene::DrawCounter() {
    CSurface* s = counter ? counter->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(kText);
    printer.PrintAtXY(0, 0, Big5C("剩餘"));
    printer.PrintfAt(60, 0, Big5C("%2w本"), static_cast<int>(tilesLeft));
    s->SetDirty(1);
    counter->InvalidateIfShown();
}

// Needs the label and number canvases and the value of kinds to be set beforehand. If the sheet
// does not load, the icons are left undrawn but the texts are still printed.
void CTilePairScene::DrawLegend() {
    CSurface sheet;
    LoadArchiveImage(&sheet, kLegendImage, 0);
    for (int i = 0; i < 4; ++i) {
        PrintOn(legendLabels[i], {0, 0}, CSize{8, 16}, kDarkText, Big5C(kSubjects[i]));
        // The icon canvas is created here, not in SetUp, because it takes its palette from the
        // sheet.
        if (!legendIcons[i]) {
            legendIcons[i] = new CPictureWindow;
            legendIcons[i]->CreateSurface(CPoint{102, 152 + 110 * i}, 2, kFormat8, CSize{24, 80}, nullptr, nullptr,
                                          sheet.bIsCreated() ? sheet.palette : nullptr, nullptr, 0, 0);
        }
        CSurface* icons = legendIcons[i]->OwnedSurface();
        if (icons && sheet.bIsCreated()) {
            icons->SetColourKey8(0);
            icons->Clear(nullptr);
            for (int v = 0; v < 4; ++v) {
                // Kinds run from 1, four to a group: group i = 2 and volume v = 3 give kind 12.
                // The sheet has one row per group, with the in-play icon at x = 0 and the other at
                // x = 24.
                const int kind = v + 4 * i + 1;
                const CRect from{bIsTileKindInPlay(kind, kinds) ? 0 : 24, 16 * i, 24, 16};
                const CRect to{0, 18 * v, 24, 16};
                icons->Blit(&sheet, &to, &from, 255);
            }
            icons->SetDirty(1);
            legendIcons[i]->InvalidateIfShown();
        }
        for (int v = 0; v < 4; ++v) PrintOn(legendNumbers[i], {4, 18 * v}, CSize{8, 16}, kText, Big5C(kVolumes[v]));
    }
}

// Brings the three markers in line with hovered and selected. kNoTile equals the size of the tile
// array, so the range test has to come before the array is indexed.
void CTilePairScene::UpdateMarkers() {
    if (hoverFrame) {
        if (hovered < kNoTile && tiles[hovered]) {
            const CRect r = tiles[hovered]->GetRect();
            hoverFrame->SetPos(r.x, r.y);
            hoverFrame->SetVisible(1);
        } else {
            hoverFrame->SetVisible(0);
        }
    }
    const bool any = selected < kNoTile && tiles[selected];
    if (any) {
        const CRect r = tiles[selected]->GetRect();
        if (selectionFrame) selectionFrame->SetPosXY(r.x, r.y);
        if (selectionMarker) selectionMarker->SetPosXY(r.x, r.y);
    }
    ShowMiniGamePart(selectionFrame, any);
    ShowMiniGamePart(selectionMarker, any);
}

void CTilePairScene::SetUp(int speakerId, int modeValue, int personId) {
    mode = modeValue;
    speaker = speakerId;
    person = personId;
    BeginMiniGameScene(*this, background, kBackgroundImage, savedMusic);
    const TilePairLevel at = GetTilePairLevel(mode, person);
    m_level = at.level;
    const TilePairSetting setting = GetTilePairSetting(at.level, at.abilitySum);
    columns = static_cast<uint8_t>(setting.columns);
    rows = static_cast<uint8_t>(setting.rows);
    kinds = static_cast<uint8_t>(setting.kinds);
    timeLimit = setting.timeLimit;
    tilesLeft = static_cast<uint8_t>(columns * rows);
    // Shifts a smaller board by 34 pixels for each missing column and 22 for each missing row.
    // With 6 columns and 5 rows the bottom left tile stands at 228, 382.
    origin = {160 + 34 * (8 - columns), 448 - 22 * (8 - rows)};
    // The deal has to precede LoadTile, which reads each picture's kind from the grid.
    DealTiles(grid, columns, rows, kinds, tilesLeft);
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, speaker, kNoPerson, 0);
    talk->SetSideVisible(0, 1);
    counter = NewSceneCanvas({194, 540}, 2, {140, 32});
    subjectLabel = NewSceneCanvas({40, 118}, 2, {80, 32});
    PrintOn(subjectLabel, {0, 0}, CSize{12, 24}, kDarkText, Big5C("軍學"));
    for (int i = 0; i < 4; ++i) {
        legendLabels[i] = NewSceneCanvas({30, 222 + 110 * i}, 2, {72, 32});
        legendNumbers[i] = NewSceneCanvas({102, 152 + 110 * i}, 3, {24, 80});
    }
    DrawLegend();
    for (int i = 0; i < kTilePictures; ++i) LoadTile(i);
    for (CPictureWindow*& m : resultMarkers) {
        m = NewMiniGamePicture({0, 0}, 8, kMarkersImage);
        // Shows one 72-pixel half of the marker sheet; Run switches the half according to the
        // outcome of the pair.
        m->SetSourceRectPS(CPoint{0, 0}, CSize{72, 48});
        m->SetSize(CSize{72, 48});
    }
    {
        CSurface palette;
        LoadArchiveImage(&palette, kLinkPaletteImage, 0);
        linkCanvas = new CPictureWindow;
        // The canvas reaches one tile beyond the board on all four sides, leaving room for link
        // segments that run round the outside. Its top is one row above the top tile row, hence
        // kTileHeight * rows.
        linkCanvas->CreateSurface(CPoint{origin.x - kTileWidth, origin.y - kTileHeight * rows}, 7, kFormat8,
                                  CSize{(columns + 2) * kTileWidth, (rows + 2) * kTileHeight}, nullptr, nullptr,
                                  palette.bIsCreated() ? palette.palette : nullptr, nullptr, 0, 0);
        if (CSurface* s = linkCanvas->OwnedSurface()) {
            s->SetColourKey8(0);
            s->Clear(nullptr);
        }
    }
    hoverFrame = new CMiniGameFrameButton;
    hoverFrame->Create(160, 448, kTileWidth, kTileHeight, 6, 1);
    selectionFrame = new CPictureWindow;
    selectionFrame->CreateSurface(CPoint{0, 0}, 4, kFormat8, CSize{kTileWidth, kTileHeight}, nullptr, nullptr, nullptr,
                                  nullptr, 0, 0);
    DrawFramedPanelImage(selectionFrame->OwnedSurface(), kTileWidth, kTileHeight, kPanelImage);
    selectionMarker = NewMiniGamePicture({0, 0}, 3, kSelectionMarkerImage);
    endButton =
        CTextButton::CTextButtonCreate(kEndCommand, 1536, CRect(584, 528, 120, 40), 17, Big5C("到此為止"), this);
    AddChild(endButton);
    endButton->buttonFlags |= CSpriteButton::kParentTimer;
    demoCaption = NewSceneCanvas({572, 22}, 2, {152, 24});
    PrintOn(demoCaption, {0, 0}, CSize{8, 16}, 0x7FFF, Big5C("２轉折以內的示範圖"));
    gauge = new CMiniGameTimeGauge;
    gauge->Create(738, 144, 1);
    gauge->SetMax(static_cast<int>(timeLimit));
    gauge->SetTime(0);
    Attach();
    // Every board cell is filled after the deal, so lying inside the board is enough to decide
    // which pictures are shown.
    for (int i = 0; i < kTilePictures; ++i) {
        const int c = i % 8, r = i / 8;
        ShowMiniGamePart(tiles[i], c < columns && r < rows);
    }
    ShowMiniGamePart(counter, 1);
    ShowMiniGamePart(subjectLabel, 1);
    ShowMiniGamePart(demoCaption, 1);
    for (int i = 0; i < 4; ++i) {
        ShowMiniGamePart(legendLabels[i], 1);
        ShowMiniGamePart(legendIcons[i], 1);
        ShowMiniGamePart(legendNumbers[i], 1);
    }
    for (CPictureWindow* m : resultMarkers) ShowMiniGamePart(m, 0);
    ShowMiniGamePart(linkCanvas, 0);
    ShowMiniGamePart(endButton, 1);
    UpdateMarkers();
    DrawCounter();
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    g_GameSound.PlayBGM(21, 1);
}

// Deals the full board again, so it belongs before play starts: tilesLeft is not reset. The number
// of kinds stays the same, which is why the legend needs no redraw.
void CTilePairScene::Redeal() {
    DealTiles(grid, columns, rows, kinds, columns * rows);
    ShowGrid();
}

void CTilePairScene::ShowGrid() {
    CUpdateScope update;
    for (int i = 0; i < kTilePictures; ++i) LoadTile(i);
}

// Has two jobs, split by picking: following the mouse during a pick, and blinking the result
// markers while the balloon waits. The clock runs in both, and outside the timed part nothing
// happens.
void CTilePairScene::OnTimer() {
    if (!active) return;
    const uint32_t now = GetTickCount();
    CUpdateScope update;
    if (gauge) gauge->SetTime(static_cast<int>((now - startTick) / 50));
    if (picking) {
        // timeLimit counts 50-ms ticks, so 1300 stands for 65000 ms. The unsigned difference stays
        // right even when the tick count wraps. Clearing active first makes later timer calls
        // return at once, and it tells Run that time, not the end button, closed the pick.
        if (now - startTick >= timeLimit * 50) {
            active = 0;
            if (mode == 2) Say(GetProtagonistId(), 1493, 0);
            else Say(speaker, 1618, 0);
            g_ModalResult = 1;
        }
        CUiManager* ui = GetUiManager();
        const CPoint mouse = ui ? ui->GetMousePos() : CPoint{-1, -1};
        hovered = kNoTile;
        // Tests the pictures where they stand now, so fallen tiles are found at their new place;
        // removed ones are hidden and skipped.
        for (int i = 0; i < kTilePictures; ++i)
            if (tiles[i] && tiles[i]->bIsVisible() && PointInRectInterior(mouse, tiles[i]->GetRect())) {
                hovered = static_cast<uint8_t>(i);
                break;
            }
        if (hoverFrame) hoverFrame->OnTick();
        UpdateMarkers();
        return;
    }
    if (!talk || !(talk->flags & CMiniGameTalkPanel::kWaiting)) return;
    // Time running out during the balloon only ends the wait. Run finds the flag afterwards and
    // finishes, still counting a pair linked just before.
    if (now - startTick >= timeLimit * 50) talk->flags |= CMiniGameTalkPanel::kEndWait;
    ++blinkCounter;
    // Six ticks on, six off; Run sets the counter to 0 so that each blink starts in the visible
    // half.
    for (CPictureWindow* m : resultMarkers) ShowMiniGamePart(m, blinkCounter % 12 < 6);
}

// Clicks count only while Run is in its modal pick. A right click drops the selection, a first
// left click selects, a second on the same tile deselects, and one on another tile ends the pick.
void CTilePairScene::OnEvent(UiEventRecord& ev) {
    if (!picking) return;
    if (ev.code == kEventRightClick) {
        if (selected < kNoTile) {
            g_GameSound.PlaySE(119, 0, 1, 0);
            selected = kNoTile;
            CUpdateScope update;
            UpdateMarkers();
        }
        return;
    }
    if (ev.code != kEventLeftClick || ev.result == 512) return;
    if (ev.result == static_cast<int32_t>(kEndCommand)) {
        g_GameSound.PlaySE(120, 0, 1, 0);
        // active stays set here, and that is how Run tells giving up from running out of time.
        g_ModalResult = 1;
        return;
    }
    {
        CUpdateScope update;
        if (hoverFrame) hoverFrame->Press();
        UpdateMarkers();
    }
    // Waits for the button to be released before hovered is read, so any change to hovered during
    // the wait counts. Should time run out meanwhile, the result may still be set to 0 below; Run
    // therefore tests active as well.
    CUiManager* ui = GetUiManager();
    while (ui && ui->bIsLeftButtonDown()) WaitTicking(GetTickCount(), 50, this, false);
    if (hovered == kNoTile) return;
    if (selected == kNoTile) {
        g_GameSound.PlaySE(120, 0, 1, 0);
        selected = hovered;
    } else if (hovered == selected) {
        g_GameSound.PlaySE(119, 0, 1, 0);
        selected = kNoTile;
    } else {
        g_GameSound.PlaySE(120, 0, 1, 0);
        // Leaves both indexes in place for Run: selected is the first tile and hovered the second.
        g_ModalResult = 0;
        return;
    }
    CUpdateScope update;
    UpdateMarkers();
}

void CTilePairScene::AnimationFrame(uint32_t start) { WaitTicking(start, 30, this, false); }

// Needs valid indexes in selected and second. It updates pictures and grid together, which must
// agree for the next CellOfTile, but leaves tilesLeft to Run.
void CTilePairScene::TakePair(int second) {
    const int a = selected, b = second;
    g_GameSound.PlaySE(169, 0, 4, 0);
    for (int k = 0; k < 12; ++k) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            for (int i : {a, b})
                if (tiles[i]) tiles[i]->SetOpacity(TileFadeOpacity(k));
        }
        AnimationFrame(start);
    }
    {
        CUpdateScope update;
        ShowMiniGamePart(tiles[a], 0);
        ShowMiniGamePart(tiles[b], 0);
        if (hoverFrame) hoverFrame->SetVisible(0);
        ShowMiniGamePart(selectionFrame, 0);
        ShowMiniGamePart(selectionMarker, 0);
    }
    const TileCell cellA = CellOfTile(a), cellB = CellOfTile(b);
    for (int frame = 0; frame < 11; ++frame) {
        const uint32_t start = GetTickCount();
        bool moved = false;
        {
            CUpdateScope update;
            // A tile above both removed ones is visited twice per frame and so falls two rows:
            // with 1 and 9 removed, tile 17 moves 8 pixels a frame. Eleven frames of 4 pixels make
            // 44, which has to equal kTileHeight or CellOfTile would drift. The removed pair is
            // hidden already and stays put.
            for (int i : {a, b})
                for (int above = i + 8; above < kTilePictures; above += 8)
                    if (tiles[above] && tiles[above]->bIsVisible()) {
                        const CRect r = tiles[above]->GetRect();
                        tiles[above]->SetPosXY(r.x, r.y + 4);
                        moved = true;
                    }
        }
        // Nothing lies above either gap, so the remaining frames and the landing sound are
        // skipped.
        if (frame == 0 && !moved) break;
        AnimationFrame(start);
        if (frame == 10) g_GameSound.PlaySE(181, 0, 3, 0);
    }
    // The higher tile first, so a pair in one column leaves both gaps.
    if (a > b) {
        RemoveTile(grid, cellA);
        RemoveTile(grid, cellB);
    } else {
        RemoveTile(grid, cellB);
        RemoveTile(grid, cellA);
    }
}

// Plays one whole game after SetUp and returns the score from 0 to 100. The value in end records
// why it stopped and stays 0 when the player presses the end button.
int CTilePairScene::Run() {
    const int me = GetProtagonistId();
    if (mode != 2 && AskMiniGameStart() == 1) {
        ExplainMiniGame(talk, speaker, 1598, 1602, 1363, this);
    }
    if (talk) {
        talk->HideBalloon(2);
        talk->SetPerson(me, 0);
    }
    // The player may have the board dealt anew as often as wanted; the clock has not started yet.
    for (;;) {
        Say(me, 1603, 0);
        if (AskYesNoBesideBalloon(talk)) break;
        Say(me, 1604, 1);
        Redeal();
    }
    if (talk) talk->HideBalloon(2);
    ShowStartBanner(2048, nullptr);
    // Set after the explanation, the deal and the banner, so none of them costs playing time.
    active = 1;
    startTick = GetTickCount();
    int end = 0;
    for (int turn = 0;; ++turn) {
        g_App.bPumpMessage();
        {
            CUpdateScope update;
            hovered = selected = kNoTile;
            UpdateMarkers();
        }
        Say(me, turn == 0 ? 1605 : 1608, 0);
        picking = 1;
        const int r = RunModal();
        picking = 0;
        // A timeout has already been announced by OnTimer, so only the reason is noted here.
        if (r == 1 || !active) {
            if (!active) end = 1618;
            break;
        }
        // Copied once picking is off, when OnTimer no longer changes hovered.
        const int second = hovered;
        if (selected == kNoTile || second == kNoTile) continue;
        const TileCell ca = CellOfTile(selected), cb = CellOfTile(second);
        TileLink link;
        // Kinds are compared first, so the link is searched, and filled in, only for equal tiles.
        // Below, link is read only when linked is set.
        const int linked = grid[TileCellIndex(ca)] == grid[TileCellIndex(cb)] && FindLink(grid, ca, cb, &link);
        {
            CUpdateScope update;
            const int pair[2] = {selected, second};
            for (int i = 0; i < 2; ++i) {
                const CRect t = tiles[pair[i]]->GetRect();
                resultMarkers[i]->SetPosXY(t.x - 2, t.y - 2);
                resultMarkers[i]->SetSourceRectPS(CPoint{linked ? 0 : 72, 0}, CSize{72, 48});
                ShowMiniGamePart(resultMarkers[i], 1);
            }
            if (linked && linkCanvas) {
                CSurface* s = linkCanvas->OwnedSurface();
                if (s) s->Clear(nullptr);
                // Segments are drawn relative to the canvas corner, which lies outside the board's
                // own origin.
                for (int k = 1; k <= link.n; ++k) DrawLinkSegment(s, linkCanvas->GetRect().Origin(), origin, link, k);
                if (s) s->SetDirty(1);
                ShowMiniGamePart(linkCanvas, 1);
                linkCanvas->InvalidateIfShown();
            }
        }
        blinkCounter = 0;
        Say(me, linked ? 1606 : 1607, 1);
        {
            CUpdateScope update;
            for (CPictureWindow* m : resultMarkers) ShowMiniGamePart(m, 0);
            if (linked) ShowMiniGamePart(linkCanvas, 0);
        }
        if (linked) {
            TakePair(second);
            tilesLeft = static_cast<uint8_t>(tilesLeft - 2);
        }
        {
            CUpdateScope update;
            DrawCounter();
        }
        // Checked after TakePair, so a pair found before time ran out during the balloon still
        // counts towards the score.
        if (talk && (talk->flags & CMiniGameTalkPanel::kEndWait)) {
            talk->flags &= static_cast<uint16_t>(~CMiniGameTalkPanel::kEndWait);
            end = 1618;
            break;
        }
        // Catches time that ran out during the fade and fall, when OnTimer is neither picking nor
        // waiting on a balloon. If the board is also cleared or stuck, that reason replaces 1618
        // below.
        const bool timeUp = GetTickCount() - startTick >= timeLimit * 50;
        if (timeUp) {
            if (mode == 2) Say(me, 1493, 0);
            else Say(speaker, 1618, 0);
            end = 1618;
        }
        if (tilesLeft > 0) {
            // A board with tiles but no possible link cannot be finished, so it ends the game like
            // a cleared one, with its own sound and message.
            if (HasAnyMove(grid)) {
                if (timeUp) break;
                continue;
            }
            g_GameSound.PlaySE(172, 0, 3, 0);
            end = 1610;
        } else {
            g_GameSound.PlaySE(151, 0, 3, 0);
            end = 1609;
        }
        {
            CUpdateScope update;
            hovered = selected = kNoTile;
            UpdateMarkers();
        }
        Say(me, static_cast<uint32_t>(end), 0);
        break;
    }
    if (endButton) endButton->SetEnabled(0);
    active = 0;
    {
        CUpdateScope update;
        hovered = selected = kNoTile;
        DrawCounter();
        UpdateMarkers();
    }
    ShowEndBanner(2048, nullptr);
    const int score = TilePairScore(columns * rows, tilesLeft);
    g_lastRun.endMessage = end;
    g_lastRun.score = score;
    if (talk) talk->HideBalloon(2);
    // Modes 4 to 9 get the score without any closing lines.
    if (mode < 4 || mode > 9) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
        if (score == 100) g_GameSound.PlaySE(150, 0, 0, 0);
        if (mode == 2) Say(me, 1520, 1);
        else Say(speaker, 1597, 1);
        if (talk) talk->HideBalloon(2);
    }
    return score;
}

// Pictures, canvases and the button each go through their own release helper; the button's also
// takes the scene, whose child it is.
void CTilePairScene::FreeParts() {
    FreeMiniGameCanvas(demoCaption);
    for (CPictureWindow*& m : resultMarkers) FreeMiniGamePicture(m);
    FreeMiniGamePicture(linkCanvas);
    FreeMiniGamePicture(selectionMarker);
    FreeMiniGamePicture(selectionFrame);
    FreeMiniGameButton(*this, endButton);
    for (CPictureWindow*& t : tiles) FreeMiniGamePicture(t);
    FreeMiniGameCanvas(subjectLabel);
    for (int i = 0; i < 4; ++i) {
        FreeMiniGameCanvas(legendLabels[i]);
        FreeMiniGamePicture(legendIcons[i]);
        FreeMiniGameCanvas(legendNumbers[i]);
    }
    FreeMiniGameCanvas(counter);
}

// Reads what SetUp worked out, so it gives real values only after SetUp.
void CTilePairScene::NoteRunStart(TilePairRunRecord& record) const {
    record.level = Level();
    record.kinds = kinds;
    record.timeLimit = timeLimit;
}

// ------------------------------------------------------------------ entry

int PlayTilePairGame(int speaker, int mode, int personId) {
    // Cleared before the early returns, so a fixed or automatic score leaves the record at its
    // defaults, with a score of -1.
    g_lastRun = TilePairRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    // Ids outside 0 to 999 fall back to the protagonist.
    const int who = personId >= 0 && personId <= 999 ? personId : GetProtagonistId();
    if (mode == 10 && bIsMiniGameAutomatic(kGame, mode)) {
        const CPerson& p = GetAnyPersonById(who);
        // The automatic result starts from a quarter of the two abilities: 80 and 60 give 35 for
        // PracticeShapeScore.
        const int s = (p.nGetAbility(kIntellect) + p.nGetAbility(kLeadership)) / 4;
        TalkText(g_MessageText.GetText(1319), nullptr);
        return PracticeShapeScore(s);
    }
    return PlayMiniGameScene<CTilePairScene>(kGame, mode, g_lastRun,
                                             [&](CTilePairScene& scene) { scene.SetUp(speaker, mode, who); });
}
