/*
 * Runs a sliding-colour puzzle on a cross cut from a 9 by 9 grid, won by filling the centre 3 by 3
 * block with one colour. PlayColourGridGame either returns a ready-made score or hands a scene to
 * PlayMiniGameScene, with SetUp building the board and windows. In Run's rounds, OnTimer keeps the
 * arrow under the mouse in selectedMove, OnEvent turns a click into a modal result, and
 * AnimateMove slides copies before ApplyMove changes cells. Moves share one numbering: 0 to 2
 * shift a middle column down, 3 to 5 up, 6 to 8 a middle row right, 9 to 11 left.
 */
#include "minigames/colour_grid_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/geometry.h"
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
#include <cstdlib>

namespace {

constexpr uint32_t kRowMarkerImage = 0x8906C;
constexpr uint32_t kColumnMarkerImage = 0x8906D;
constexpr uint32_t kUpArrowImage = 0x8906E;
constexpr uint32_t kDownArrowImage = 0x8906F;
constexpr uint32_t kLeftArrowImage = 0x89070;
constexpr uint32_t kRightArrowImage = 0x89071;
constexpr uint32_t kColourGridGameBackgroundImage = 0x89072;
// First of six consecutive images, one per colour. SetUp adds the colour index, so these end at
// 0x89078, just below kArmTileImage, which starts a second run of six.
constexpr uint32_t kCentreTileImage = 0x89073;
constexpr uint32_t kArmTileImage = 0x89079;
constexpr uint32_t kQuitCommand = 256;
constexpr uint16_t kTextColour = 0x1084;
constexpr int kColourGridGameGame = 12;
// Equal to kColourGridGameGame but a different kind of index: this one goes to GetSkillLevel, the
// other names the game to the mini-game functions. Changing one must not change the other.
constexpr int kEtiquette = 12;
constexpr int kCharm = 4;
// Transparent colour of the slide surfaces. A 5-5-5 colour needs only the low 15 bits, so bit 15
// alone differs even from black, which is 0.
constexpr uint16_t kSlideKey = 0x8000;

// Cleared at the start of each PlayColourGridGame call and filled in while Run plays, so it keeps
// the latest game's figures after the scene is gone.
ColourGridRunRecord g_colourGridGameLastRun;

void Free(CPictureWindow*& window) { FreeMiniGamePicture(window); }
void FreeCanvas(CCanvasWindow*& window) { FreeMiniGameCanvas(window); }
void ShowPart(CWindow* window, int show) { ShowMiniGamePart(window, show); }

// Shows one frame of a larger picture. fx and fy are pixel offsets, not frame numbers, and the
// window shrinks to the frame so that the neighbouring frames stay out of view.
void ShowFrame(CPictureWindow* window, int fx, int fy, int w, int h) {
    if (!window) return;
    window->SetSourceRectPS(CPoint{fx, fy}, CSize{w, h});
    window->SetSize(CSize{w, h});
    window->InvalidateIfShown();
}

// Exactly one coordinate in 3..5 means an arm. (4,1) qualifies, while (4,4) has both and is
// centre, and (0,0) has neither and lies off the cross.
bool IsArmCell(int c, int r) {
    const bool col = c >= 3 && c <= 5, row = r >= 3 && r <= 5;
    return col != row;
}
bool IsCrossCell(int c, int r) { return (c >= 3 && c <= 5) || (r >= 3 && r <= 5); }

}  // namespace

// Each row fills the 45 cells of the cross exactly: 9 centre targets, plus extraTargets, plus
// otherCells for each remaining colour. Level 0 gives 9 + 6 + 2 * 15 and level 1 gives 9 + 3 + 3 *
// 11. A larger total would leave GenerateBoard looking forever for an empty cell.
ColourGridSetting GetColourGridSetting(int level) {
    switch (level) {
    case 0: return {3, 10, 6, 15};
    case 1: return {4, 10, 3, 11};
    case 2: return {5, 10, 0, 9};
    default: return {5, 15, 0, 9};
    }
}

// Charm buys extra moves on top of the scramble length: charm 60 at level 2 gives 6 + 10 = 16. The
// fixed 21 of mode 1 equals what its level 5 and charm 60 would give, 6 + 15.
int ColourGridMovesAllowed(int mode, int level, int charm) {
    if (mode == 1) return 21;
    return charm / 10 + GetColourGridSetting(level).scrambleMoves;
}

// Eight matching cells spoil one row and one column at best, which leaves four uniform lines and
// 48 + 40 = 88. Only a full centre reaches 100; by the formula it would come to 54 + 60 and be
// capped.
int ColourGridScore(int majority, int uniformLines) {
    if (majority == 9) return 100;
    return std::min(6 * majority + 10 * uniformLines, 100);
}

// Groups 0 to 5 belong to columns and 6 to 11 to rows; j 0 is the up or left arrow. The groups at
// both ends of a line give the same move: groups 1 and 4 with j 0 both yield 4, column 4 up.
int ColourGridArrowMove(int group, int j) { return 6 * (group / 6) + (j == 0 ? 3 : 0) + group % 3; }

// Modes 4 to 9 name the level directly as 0 to 5, mode 2 takes it from skill 7, and the remaining
// modes from kEtiquette. Mode 1 ignores the person altogether, so its game is the same for
// everyone.
ColourGridLevel GetColourGridLevel(int mode, int personId) {
    if (mode == 1) return {5, 60};
    const CPerson& p = GetAnyPersonById(personId);
    const int charm = p.nGetAbility(kCharm);
    int level = 0;
    if (mode == 2) level = p.GetSkillLevel(7);
    else if (mode >= 4 && mode <= 9) level = mode - 4;
    else level = p.GetSkillLevel(kEtiquette);
    return {std::clamp(level, 0, 5), charm};
}

ColourGridRunRecord GetLastColourGridRun() { return g_colourGridGameLastRun; }

// ------------------------------------------------------------------ board

CColourGridScene::CColourGridScene() = default;

// Rotates the whole nine-cell line, so no cell leaves the cross or is lost. Move 1 acts on column
// 4 with from 8: row 4 takes the old row 3, and row 0 takes old row 8, as (0 + 8) % 9. The copy in
// old is needed because writing in place would overwrite cells not yet read.
void CColourGridScene::ApplyMove(int move) {
    if (move < 0 || move > 11) return;
    const int line = 3 + move % 3;
    uint8_t old[9];
    if (move < 6) {
        for (int r = 0; r < 9; ++r) old[r] = cells[line][r];
        const int from = move < 3 ? 8 : 1;  // the old row cell r takes: r - 1 or r + 1
        for (int r = 0; r < 9; ++r) cells[line][r] = old[(r + from) % 9];
    } else {
        for (int c = 0; c < 9; ++c) old[c] = cells[c][line];
        const int from = move < 9 ? 8 : 1;
        for (int c = 0; c < 9; ++c) cells[c][line] = old[(c + from) % 9];
    }
}

// Checks the three columns and three rows of the centre, so the result runs from 0 to 6. Three
// empty cells would also count as equal; GenerateBoard therefore calls this after the cross has
// been filled.
int CColourGridScene::nCountUniformLines() const {
    int n = 0;
    for (int i = 3; i <= 5; ++i) {
        if (cells[i][3] == cells[i][4] && cells[i][4] == cells[i][5]) ++n;
        if (cells[3][i] == cells[4][i] && cells[4][i] == cells[5][i]) ++n;
    }
    return n;
}

// Any of the six colours can supply the majority, not just targetColour. Values of 6 and above are
// gathered in counts[6], which the maximum leaves out, so empty cells never win.
int CColourGridScene::nGetCentreMajority() const {
    int counts[7] = {};
    for (int c = 3; c <= 5; ++c)
        for (int r = 3; r <= 5; ++r) ++counts[std::min<int>(cells[c][r], 6)];
    return *std::max_element(counts, counts + 6);
}

int CColourGridScene::bIsColourUnused(int colour) const {
    if (colour == targetColour) return 0;
    for (const auto& column : cells)
        for (uint8_t v : column)
            if (v == colour) return 0;
    return 1;
}

// Works backwards from a solved centre. Undoing the scramble in reverse order brings the nine
// target cells home in scrambleMoves moves, and the allowance is at least that many as long as
// charm is not negative.
void CColourGridScene::GenerateBoard(int level) {
    const ColourGridSetting s = GetColourGridSetting(level);
    colours = static_cast<uint8_t>(s.colours);
    scrambleMoves = static_cast<uint8_t>(s.scrambleMoves);
    do {
        for (auto& column : cells) std::fill(std::begin(column), std::end(column), kGridEmpty);
        targetColour = static_cast<uint8_t>(Rand(colours));
        for (int c = 3; c <= 5; ++c)
            for (int r = 3; r <= 5; ++r) cells[c][r] = targetColour;
        int previous = kGridNoMove;
        for (int made = 0; made < scrambleMoves;) {
            const int k = Rand(12);
            // Opposite moves differ by 3, as with 1 (column 4 down) and 4 (column 4 up). Such a
            // pick is drawn again without counting, so a step never simply cancels the one before
            // it.
            if (std::abs(k - previous) == 3) continue;
            ApplyMove(k);
            // m_scramble needs room for 15 entries, the largest scrambleMoves in the settings.
            m_scramble[made++] = static_cast<uint8_t>(k);
            previous = k;
        }
        // Extra targets go only into the arms, so the scramble alone decides which centre cells
        // hold the target colour. This must come before the other colours, which take up all the
        // cells that are left.
        for (int placed = 0; placed < s.extraTargets;) {
            const int c = Rand(9);
            const int r = Rand(9);
            if (!IsArmCell(c, r) || cells[c][r] != kGridEmpty) continue;
            cells[c][r] = targetColour;
            ++placed;
        }
        for (int other = 0; other < colours - 1; ++other) {
            // Each colour must be new to the board, or two groups would merge into one. At most
            // five colours are used out of six, so an unused one can be found every time.
            int colour = Rand(6);
            while (!bIsColourUnused(colour)) colour = Rand(6);
            for (int placed = 0; placed < s.otherCells;) {
                const int c = Rand(9);
                const int r = Rand(9);
                if (!IsCrossCell(c, r) || cells[c][r] != kGridEmpty) continue;
                cells[c][r] = static_cast<uint8_t>(colour);
                ++placed;
            }
        }
    } while (nCountUniformLines() > 0);
}

// ------------------------------------------------------------------ scene

void CColourGridScene::CellPosition(int strip, int k, int* x, int* y) const {
    // Strips 0 to 2 are the top arm, 3 to 5 the bottom, 6 to 8 the left and 9 to 11 the right. The
    // 24-pixel cells sit in the middle of the 80-pixel centre tiles: 292 + 28 = 320.
    if (strip < 3) {
        *x = 320 + 80 * strip, *y = 120 + 24 * k;
    } else if (strip < 6) {
        *x = 320 + 80 * (strip - 3), *y = 488 + 24 * k;
    } else if (strip < 9) {
        *x = 192 + 24 * k, *y = 248 + 80 * (strip - 6);
    } else {
        *x = 560 + 24 * k, *y = 248 + 80 * (strip - 9);
    }
}

namespace {
// The board cell of arm strip s, cell k.
void StripCell(int s, int k, int* c, int* r) {
    // Must use the same strip numbers as CellPosition, since DrawCells pairs the two. Strip 10
    // with k 2 is column 8, row 4, drawn at x 608, y 328.
    if (s < 3) {
        *c = 3 + s, *r = k;
    } else if (s < 6) {
        *c = s, *r = 6 + k;
    } else if (s < 9) {
        *c = k, *r = s - 3;
    } else {
        *c = 6 + k, *r = s - 6;
    }
}
}  // namespace

// A visit that returns 0 does not end the walk; the remaining parts are still visited and the
// failure shows only in the result. Parts not yet created are skipped.
int CColourGridScene::ForEachPart(PartVisit visit) {
    int all = 1;
    if (movesCanvas && !visit(movesCanvas)) all = 0;
    for (auto& strip : armCells)
        for (CPictureWindow* w : strip)
            if (w && !visit(w)) all = 0;
    for (auto& pair : arrows)
        for (CPictureWindow* w : pair)
            if (w && !visit(w)) all = 0;
    for (auto& column : centreCells)
        for (CPictureWindow* w : column)
            if (w && !visit(w)) all = 0;
    for (CPictureWindow* w : markers)
        if (w && !visit(w)) all = 0;
    for (CPictureWindow* w : slideStrips)
        if (w && !visit(w)) all = 0;
    for (CPictureWindow* w : slideCentres)
        if (w && !visit(w)) all = 0;
    return all;
}

void CColourGridScene::SetUp(int speakerId, int modeValue, int personId) {
    speaker = speakerId;
    mode = modeValue;
    person = personId;
    BeginMiniGameScene(*this, background, kColourGridGameBackgroundImage, savedMusic);
    const ColourGridLevel lv = GetColourGridLevel(mode, person);
    m_level = lv.level;
    GenerateBoard(m_level);
    movesLeft = static_cast<uint8_t>(ColourGridMovesAllowed(mode, m_level, lv.charm));
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, speaker, kNoPerson, 0);
    talk->SetSideVisible(0, 1);
    movesCanvas = new CCanvasWindow;
    movesCanvas->CreateCanvas(CPoint{36, 124}, 1281, CSize{128, 60}, nullptr);
    DrawMovesLeft();
    for (int c = 0; c < 6; ++c) {
        // The twelve surfaces are loaded before the tile windows, which are created with the first
        // of them. DrawCells later switches windows between these shared surfaces instead of
        // copying pixels.
        armTiles[c] = LoadTileSurface(kArmTileImage + static_cast<uint32_t>(c));
        centreTiles[c] = LoadTileSurface(kCentreTileImage + static_cast<uint32_t>(c));
    }
    for (int s = 0; s < 12; ++s)
        for (int k = 0; k < 3; ++k) {
            int x = 0, y = 0;
            CellPosition(s, k, &x, &y);
            armCells[s][k] = NewTileWindow(CPoint{x, y}, 2, armTiles[0], 24);
        }
    for (int g = 0; g < 12; ++g) {
        const bool column = g < 6;
        const int line = g % 3;
        int x = 0, y = 0;
        // The arrows stand against the edges of the centre block. Two 40-pixel arrows side by side
        // span one 80-pixel centre tile, so each pair lines up with its column or row.
        if (g < 3) x = 292 + 80 * line, y = 194;
        else if (g < 6) x = 292 + 80 * line, y = 460;
        else if (g < 9) x = 266, y = 220 + 80 * line;
        else x = 532, y = 220 + 80 * line;
        for (int j = 0; j < 2; ++j) {
            const CPoint at = column ? CPoint{x + 40 * j, y} : CPoint{x, y + 40 * j};
            const uint32_t image =
                column ? (j == 0 ? kUpArrowImage : kDownArrowImage) : (j == 0 ? kLeftArrowImage : kRightArrowImage);
            arrows[g][j] = NewMiniGamePicture(at, 257, image);
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            centreCells[i][j] = NewTileWindow(CPoint{292 + 80 * i, 220 + 80 * j}, 2, centreTiles[0], 80);
    markers[0] = NewMiniGamePicture(CPoint{320, 92}, 2, kColumnMarkerImage);
    markers[1] = NewMiniGamePicture(CPoint{320, 488}, 2, kColumnMarkerImage);
    markers[2] = NewMiniGamePicture(CPoint{164, 248}, 2, kRowMarkerImage);
    markers[3] = NewMiniGamePicture(CPoint{560, 248}, 2, kRowMarkerImage);
    // Each strip is four cells long, three visible and one entering: 4 * 24 = 96 and 4 * 80 = 320.
    // Rows come first and columns after, the order SlideWindow relies on.
    const CSize slideStripSize[4] = {{96, 24}, {96, 24}, {24, 96}, {24, 96}};
    const CSize slideCentreSize[2] = {{320, 80}, {80, 320}};
    auto newSlide = [&](const CSize& size) {
        auto* w = new CPictureWindow;
        // 16-bit, so that every tile keeps its own colours.
        w->CreateSurface(CPoint{0, 0}, 256, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 0, 0);
        if (CSurface* s = w->OwnedSurface()) s->SetColourKey16(kSlideKey);
        return w;
    };
    for (int i = 0; i < 4; ++i) slideStrips[i] = newSlide(slideStripSize[i]);
    for (int i = 0; i < 2; ++i) slideCentres[i] = newSlide(slideCentreSize[i]);
    quit = CTextButton::CTextButtonCreate(kQuitCommand, 1536, CRect(608, 520, 144, 40), 17, Big5C("就此結束"), this);
    AddChild(quit);
    // Held, it keeps the scene's timer running.
    quit->buttonFlags |= CSpriteButton::kParentTimer;
    Attach();
    for (CPictureWindow* m : markers) ShowPart(m, 0);
    HideSlide();
    ShowPart(movesCanvas, 1);
    ShowPart(quit, 1);
    DrawArrows(0);
    DrawCells();
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    g_GameSound.PlayBGM(21, 1);
}

// Rebuilds the tile windows purely from cells, so it also brings back those PrepareSlide hid. A
// value of 6 or more has no tile, and its window is hidden.
void CColourGridScene::DrawCells() {
    for (int s = 0; s < 12; ++s)
        for (int k = 0; k < 3; ++k) {
            int c = 0, r = 0, x = 0, y = 0;
            StripCell(s, k, &c, &r);
            CellPosition(s, k, &x, &y);
            CPictureWindow* w = armCells[s][k];
            if (!w) continue;
            w->SetPosXY(x, y);
            const uint8_t v = cells[c][r];
            if (v < 6) {
                w->SetSurface(armTiles[v], nullptr);
                ShowPart(w, 1);
                w->InvalidateIfShown();
            } else {
                ShowPart(w, 0);
            }
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            CPictureWindow* w = centreCells[i][j];
            if (!w) continue;
            w->SetPosXY(292 + 80 * i, 220 + 80 * j);
            const uint8_t v = cells[3 + i][3 + j];
            if (v < 6) {
                w->SetSurface(centreTiles[v], nullptr);
                ShowPart(w, 1);
                w->InvalidateIfShown();
            } else {
                ShowPart(w, 0);
            }
        }
}

// Applies frame to the arrows of selectedMove and 0 to the rest. Callers pass 0 at rest, 2 under
// the mouse and 1 while pressed. Two arrows light up together, one at each end of the line.
void CColourGridScene::DrawArrows(int frame) {
    for (int g = 0; g < 12; ++g)
        for (int j = 0; j < 2; ++j) {
            const int f = ColourGridArrowMove(g, j) == selectedMove ? frame : 0;
            if (g < 6) ShowFrame(arrows[g][j], 40 * f, 0, 40, 32);
            else ShowFrame(arrows[g][j], 0, 40 * f, 32, 40);
            ShowPart(arrows[g][j], 1);
        }
}

void CColourGridScene::DrawMarkers() {
    if (selectedMove >= kGridNoMove) {
        for (CPictureWindow* m : markers) ShowPart(m, 0);
        return;
    }
    const int line = selectedMove % 3;
    const int d = (selectedMove % 6) / 3;
    if (selectedMove < 6) {
        markers[0]->SetPosXY(320 + 80 * line, 92);
        markers[1]->SetPosXY(320 + 80 * line, 488);
        ShowFrame(markers[0], 48 * d, 0, 48, 104);
        ShowFrame(markers[1], 48 * (d + 2), 0, 48, 104);
        ShowPart(markers[0], 1), ShowPart(markers[1], 1), ShowPart(markers[2], 0), ShowPart(markers[3], 0);
    } else {
        markers[2]->SetPosXY(164, 248 + 80 * line);
        markers[3]->SetPosXY(560, 248 + 80 * line);
        ShowFrame(markers[2], 0, 48 * d, 104, 48);
        ShowFrame(markers[3], 0, 48 * (d + 2), 104, 48);
        ShowPart(markers[2], 1), ShowPart(markers[3], 1), ShowPart(markers[0], 0), ShowPart(markers[1], 0);
    }
}

void CColourGridScene::DrawMovesLeft() {
    CSurface* s = movesCanvas ? movesCanvas->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(kTextColour);
    printer.PrintAtXY(0, 0, Big5C("剩餘"));
    printer.PrintfAt(0, 28, Big5C("還有%2w次"), static_cast<int>(movesLeft));
    s->SetDirty(1);
    movesCanvas->InvalidateIfShown();
}

namespace {

// One segment of a moving line: where its three visible cells stand, the
// first of them along the line, and the cell's size.
struct SlideSegment {
    CPoint at;
    int first;
    int cell;
};

// Segment s (0 the upper or left arm, 1 the lower or right arm, 2 the centre)
// of the line of a move.
SlideSegment SlideSegmentOf(int move, int s) {
    // These positions repeat those of CellPosition and the centre windows. They have to agree, or
    // the line would jump when the moving copies replace the real tiles and again when they give
    // way.
    const int line = move % 3;
    if (move < 6) {
        if (s == 0) return {{320 + 80 * line, 120}, 0, 24};
        if (s == 1) return {{320 + 80 * line, 488}, 6, 24};
        return {{292 + 80 * line, 220}, 3, 80};
    }
    if (s == 0) return {{192, 248 + 80 * line}, 0, 24};
    if (s == 1) return {{560, 248 + 80 * line}, 6, 24};
    return {{292, 220 + 80 * line}, 3, 80};
}

// Content moves down or right in moves 0..2 and 6..8.
bool SlidesForward(int move) { return move % 6 < 3; }

}  // namespace

CPictureWindow* CColourGridScene::SlideWindow(int move, int s) const {
    const bool column = move < 6;
    return s == 2 ? slideCentres[column ? 1 : 0] : slideStrips[(column ? 2 : 0) + s];
}

// Copies the line into the slide windows as it stands before the move, so it has to run before
// ApplyMove.
void CColourGridScene::PrepareSlide(int move) {
    if (move < 0 || move > 11) return;
    const bool column = move < 6;
    const int line = 3 + move % 3;
    const bool forward = SlidesForward(move);
    for (int s = 0; s < 3; ++s) {
        CPictureWindow* w = SlideWindow(move, s);
        CSurface* dest = w ? w->OwnedSurface() : nullptr;
        if (!dest) continue;
        const SlideSegment seg = SlideSegmentOf(move, s);
        dest->FillRect(nullptr, kSlideKey);
        // The three visible cells and the one that enters: the cell before
        // the segment when the content moves forward, the one after it else.
        for (int j = 0; j < 4; ++j) {
            // Adding 9 keeps the index from going negative. Forward, the first arm reads 8, 0, 1,
            // 2, with the wrapped cell entering first; backward, the second arm reads 6, 7, 8, 0,
            // with it entering last.
            const int along = (seg.first + (forward ? j - 1 : j) + 9) % 9;
            const uint8_t v = column ? cells[line][along] : cells[along][line];
            CSurface* tile = v < 6 ? (seg.cell == 80 ? centreTiles[v] : armTiles[v]) : nullptr;
            // An empty cell leaves the key colour from FillRect in place, so the background shows
            // through the gap.
            if (!tile || !tile->bIsCreated()) continue;
            const CRect to(column ? 0 : j * seg.cell, column ? j * seg.cell : 0, seg.cell, seg.cell);
            dest->BlitRect(tile, to, CRect(0, 0, seg.cell, seg.cell), 255);
        }
        dest->SetDirty(1);
        w->SetPosXY(seg.at.x, seg.at.y);
        // The copies stand in for the line's own cells while it slides.
        // Arm strips: 0..2 top, 3..5 bottom (by column), 6..8 left, 9..11
        // right (by row).
        const int strip = column ? (s == 0 ? line - 3 : line) : (s == 0 ? line + 3 : line + 6);
        for (int k = 0; k < 3; ++k)
            ShowPart(s == 2 ? (column ? centreCells[line - 3][k] : centreCells[k][line - 3]) : armCells[strip][k], 0);
    }
    DrawSlideFrame(move, 0);
}

void CColourGridScene::DrawSlideFrame(int move, int k) {
    if (move < 0 || move > 11) return;
    const bool column = move < 6;
    const bool forward = SlidesForward(move);
    for (int s = 0; s < 3; ++s) {
        CPictureWindow* w = SlideWindow(move, s);
        if (!w) continue;
        const SlideSegment seg = SlideSegmentOf(move, s);
        // Centre tiles travel 80 pixels in the time arm tiles travel 24, so the shift is scaled: k
        // 12 gives 39 and k 24 gives 79. The last pixel is made up when DrawCells puts the real
        // tiles back.
        const int shift = seg.cell == 80 ? 333 * k / 100 : k;
        // Moves a three-cell view over the four-cell strip. Forward it starts one cell in, past
        // the entering cell, and runs back towards 0; backward it starts at 0 and runs up.
        const int offset = forward ? seg.cell - shift : shift;
        const CSize size = column ? CSize{seg.cell, 3 * seg.cell} : CSize{3 * seg.cell, seg.cell};
        w->SetSourceRectPS(column ? CPoint{0, offset} : CPoint{offset, 0}, size);
        w->SetSize(size);
        ShowPart(w, 1);
        w->InvalidateIfShown();
    }
}

void CColourGridScene::HideSlide() {
    for (CPictureWindow* w : slideStrips) ShowPart(w, 0);
    for (CPictureWindow* w : slideCentres) ShowPart(w, 0);
}

void CColourGridScene::AnimateMove() {
    g_GameSound.PlaySE(163, 0, 3, 0);
    const int move = selectedMove;
    {
        CUpdateScope update;
        PrepareSlide(move);
    }
    for (int k = 0; k <= 24; ++k) {
        // Taken before drawing, so the time spent on the frame counts towards its 30 ticks.
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            DrawSlideFrame(move, k);
        }
        WaitTicksOrInput(start, 30);
    }
    // Comes after the last frame and before DrawCells, so the real tiles reappear in their new
    // places as the copies are hidden.
    ApplyMove(move);
    {
        CUpdateScope update;
        HideSlide();
        DrawCells();
    }
    // Holds back the next round while the left button is still down.
    CUiManager* ui = GetUiManager();
    while (ui && ui->bIsLeftButtonDown()) WaitTicking(GetTickCount(), 50, nullptr, false);
}

void CColourGridScene::OnTimer() {
    if (!inputActive) return;
    CUiManager* ui = GetUiManager();
    // Without a UI manager the point lies outside every arrow, so no move is selected.
    const CPoint mouse = ui ? ui->GetMousePos() : CPoint{-1, -1};
    uint8_t found = kGridNoMove;
    for (int g = 0; g < 12 && found == kGridNoMove; ++g)
        for (int j = 0; j < 2; ++j)
            if (arrows[g][j] && PointInRectInterior(mouse, arrows[g][j]->GetRect())) {
                found = static_cast<uint8_t>(ColourGridArrowMove(g, j));
                break;
            }
    selectedMove = found;
    // drawnMove remembers what is on screen, so the redraw and the sound happen on a change and
    // not on each tick. The sound also needs a new arrow; leaving one is silent.
    if (selectedMove == drawnMove) return;
    if (selectedMove != kGridNoMove) g_GameSound.PlaySE(120, 0, 2, 0);
    CUpdateScope update;
    DrawArrows(2);
    DrawMarkers();
    drawnMove = selectedMove;
}

// Left and right clicks take the same path. Result 1 asks Run to quit, and 0 with a selectedMove
// plays that move.
void CColourGridScene::OnEvent(UiEventRecord& ev) {
    if (!inputActive) return;
    if (ev.code != kEventLeftClick && ev.code != kEventRightClick) return;
    if (ev.result == 512) return;
    if (ev.result == static_cast<int32_t>(kQuitCommand)) {
        g_GameSound.PlaySE(120, 0, 1, 0);
        g_ModalResult = 1;
        return;
    }
    {
        CUpdateScope update;
        DrawArrows(1);
    }
    CUiManager* ui = GetUiManager();
    while (ui && ui->bIsLeftButtonDown()) WaitTicking(GetTickCount(), 50, this, false);
    // Read after the button is released, so the selection standing at that moment decides. With
    // none, the modal loop goes on and the arrows return to rest.
    if (selectedMove != kGridNoMove) {
        g_GameSound.PlaySE(120, 0, 1, 0);
        g_ModalResult = 0;
        g_ModalClose = 1;
        return;
    }
    CUpdateScope update;
    DrawArrows(0);
}

void CColourGridScene::ShowResult(int notQuit, int score) {
    if (talk) talk->HideBalloon(2);
    if (mode >= 4 && mode <= 9) return;
    if (notQuit) Say(GetProtagonistId(), 1534, 1, 0, nullptr);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
    if (score == 100) g_GameSound.PlaySE(150, 0, 0, 0);
    if (mode == 2) Say(GetProtagonistId(), 1520, 1, 0, nullptr);
    else Say(speaker, 1536, 1, 0, nullptr);
    if (talk) talk->HideBalloon(2);
}

// Plays until the moves run out, the centre is uniform or the player confirms quitting. All three
// endings score the board as it stands, so quitting early still earns points.
int CColourGridScene::Run() {
    if (mode != 2 && AskMiniGameStart() == 1) {
        ExplainMiniGame(talk, speaker, 1521, 1528, 1363, nullptr);
    }
    if (talk) {
        talk->HideBalloon(2);
        talk->SetPerson(GetProtagonistId(), 0);
    }
    ShowStartBanner(2048, nullptr);
    g_colourGridGameLastRun.movesAllowed = movesLeft;
    bool quitGame = false;
    bool first = true;
    while (movesLeft > 0) {
        {
            CUpdateScope update;
            selectedMove = drawnMove = kGridNoMove;
            DrawArrows(0);
            DrawMarkers();
            DrawMovesLeft();
        }
        Say(GetProtagonistId(), first ? 1529 : 1530, 0);
        first = false;
        // Open only around RunModal. OnTimer and OnEvent return at once otherwise, so selectedMove
        // cannot change during speech or the slide.
        inputActive = 1;
        g_ModalResult = 0;
        const int result = RunModal();
        inputActive = 0;
        if (result == 1) {
            Say(GetProtagonistId(), 1531, 0);
            if (AskYesNoBesideBalloon(talk)) {
                Say(GetProtagonistId(), 1532, 1, 0, nullptr);
                quitGame = true;
                break;
            }
            Say(GetProtagonistId(), 1533, 1, 0, nullptr);
            continue;
        }
        if (selectedMove >= kGridNoMove) continue;
        AnimateMove();
        ++g_colourGridGameLastRun.movesMade;
        // A winning move is added to movesMade but leaves before the decrement, so the counter
        // still includes it among the moves left.
        if (nGetCentreMajority() == 9) {
            g_GameSound.PlaySE(151, 0, 0, 0);
            Say(GetProtagonistId(), 1535, 0);
            break;
        }
        --movesLeft;
    }
    if (quit) quit->SetEnabled(0);
    {
        CUpdateScope update;
        selectedMove = drawnMove = kGridNoMove;
        DrawArrows(0);
        DrawMarkers();
        DrawMovesLeft();
    }
    ShowEndBanner(2048, nullptr);
    const int score = ColourGridScore(nGetCentreMajority(), nCountUniformLines());
    g_colourGridGameLastRun.quit = quitGame ? 1 : 0;
    g_colourGridGameLastRun.score = score;
    ShowResult(quitGame ? 0 : 1, score);
    return score;
}

// The tile windows go before the surfaces they display. Those pointers are then cleared, so a
// second call deletes nothing twice.
void CColourGridScene::FreeParts() {
    for (CPictureWindow*& w : slideStrips) Free(w);
    for (CPictureWindow*& w : slideCentres) Free(w);
    for (CPictureWindow*& m : markers) Free(m);
    for (auto& column : centreCells)
        for (CPictureWindow*& w : column) FreeTileWindow(w);
    for (auto& pair : arrows)
        for (CPictureWindow*& w : pair) Free(w);
    for (auto& strip : armCells)
        for (CPictureWindow*& w : strip) FreeTileWindow(w);
    for (int c = 0; c < 6; ++c) {
        delete armTiles[c];
        delete centreTiles[c];
        armTiles[c] = centreTiles[c] = nullptr;
    }
    FreeMiniGameButton(*this, quit);
    FreeCanvas(movesCanvas);
}

void CColourGridScene::NoteRunStart(ColourGridRunRecord& record) const { record.level = Level(); }

// ------------------------------------------------------------------ entry

int PlayColourGridGame(int speaker, int mode, int person) {
    // Reset before the early returns, so a fixed or automatic score does not leave the figures of
    // an earlier game behind.
    g_colourGridGameLastRun = ColourGridRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    // An id outside 0 to 1099 falls back to the protagonist, whose skill and charm then set the
    // level and the moves.
    const int who = person >= 0 && person < 1100 ? person : GetProtagonistId();
    if (mode == 10 && bIsMiniGameAutomatic(kColourGridGameGame, mode)) {
        TalkText(g_MessageText.GetText(1319), nullptr);
        // The automatic result rests on the protagonist's charm, whatever person was passed in:
        // charm 80 hands 40 to PracticeShapeScore.
        const int s = GetAnyPersonById(GetProtagonistId()).nGetAbility(kCharm) / 2;
        return PracticeShapeScore(s);
    }
    return PlayMiniGameScene<CColourGridScene>(kColourGridGameGame, mode, g_colourGridGameLastRun,
                                               [&](CColourGridScene& scene) { scene.SetUp(speaker, mode, who); });
}
