/*
 * Lays nuggets along a vein under a grid of rock and lets a miner dig from cell to neighbouring
 * cell until a limit is reached. DealMine fills the MineBoard before the scene draws it. OnEvent
 * only stores a click; the loop in Run takes it and calls DigAt, which asks the board whether the
 * cell can be dug, animates, updates the board and counts, and then either sets done or gives a
 * hint. Board cells are numbered row * 16 + column, the scene's windows row * 8 + column. The
 * score comes from found, and g_mineGameLastRun carries the vein number from SetUp to Run besides
 * recording the run.
 */
#include "minigames/mine_game.h"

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
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kRockImage = 0x89048;
constexpr uint32_t kDigImage = 0x89049;
constexpr uint32_t kGroundImage = 0x8904A;
constexpr uint32_t kMinerImage = 0x8904B;
constexpr uint32_t kBackdropImage = 0x8904C;
constexpr uint32_t kSparkleImage = 0x8904E;
constexpr uint32_t kNuggetImage = 0x8904F;  // + kind
constexpr uint32_t kArrowImage = 0x89052;   // + north, south, east, west
constexpr uint32_t kCounterBarImage = 0x89069;
constexpr int kMineGameGame = 2;
constexpr int kPolitics = 2;
constexpr int kMining = 10;
constexpr int kCell = 48;
constexpr uint16_t kText = 0x1084;
// A count's line in its 32-row canvas at 331 + 56 x kind: the rows of the
// counter bar at 340 + 56 x kind.
constexpr int kCountTop = 8;
// The order matches the four arrow images, because DrawArrows uses one index for both.
constexpr int kDirs[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
constexpr int kPointsOf[3] = {4, 2, 1};
// Indexed by nugget kind, with 0 the biggest, in the order MineNuggetKind returns.
constexpr uint8_t kBitOf[3] = {kMineBig, kMineMedium, kMineSmall};
constexpr int kNuggetSound[3] = {148, 147, 140};

// The figures of a level depend on each other. The two groups add up to the counts, as level 0
// shows with {1, 1, 3} and {0, 2, 2} making {1, 3, 5}, and the maximum is those counts at 4, 2 and
// 1 points: 4 + 6 + 5 = 15. The scene has windows for at most 16 nuggets and 5 sparkles, which
// level 4 uses up.
constexpr MineLevel kLevels[5] = {
    {6, 6, 328, 168, {1, 3, 5}, 15, 11, {1, 1, 3}, {0, 2, 2}, 3},
    {7, 6, 304, 168, {1, 4, 5}, 17, 13, {1, 2, 2}, {0, 2, 3}, 3},
    {7, 7, 304, 152, {2, 4, 6}, 22, 16, {1, 3, 4}, {1, 1, 2}, 4},
    {8, 7, 280, 152, {2, 5, 7}, 25, 19, {1, 3, 3}, {1, 2, 4}, 4},
    {8, 8, 280, 152, {3, 5, 8}, 30, 22, {1, 3, 5}, {2, 2, 3}, 5},
};
// Veins shorter than 32 entries are filled up with zeros by the language, and a zero reads as the
// start cell. Readers must therefore stop at this length.
constexpr int kVeinLength[5] = {18, 21, 24, 28, 32};
constexpr uint8_t kVeins[10][32] = {
    {0x00, 0x01, 0x11, 0x21, 0x20, 0x30, 0x31, 0x32, 0x33, 0x23, 0x24, 0x25, 0x35, 0x45, 0x55, 0x54, 0x53,
     0x52},  // level 0, vein 0
    {0x00, 0x10, 0x20, 0x30, 0x31, 0x32, 0x22, 0x12, 0x13, 0x14, 0x15, 0x25, 0x35, 0x45, 0x55, 0x54, 0x53,
     0x43},  // level 0, vein 1
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x15, 0x25, 0x35, 0x34, 0x33,
     0x32, 0x22, 0x21, 0x20, 0x30, 0x40, 0x50, 0x51, 0x52, 0x53},  // level 1, vein 0
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x14, 0x15, 0x16, 0x26, 0x36, 0x46,
     0x45, 0x44, 0x54, 0x53, 0x52, 0x51, 0x41, 0x31, 0x21, 0x11},  // level 1, vein 1
    {0x00, 0x10, 0x20, 0x21, 0x22, 0x12, 0x02, 0x03, 0x04, 0x05, 0x15, 0x25,
     0x35, 0x45, 0x55, 0x54, 0x53, 0x52, 0x62, 0x61, 0x60, 0x50, 0x40, 0x41},  // level 2, vein 0
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x14, 0x15, 0x16, 0x26, 0x25, 0x24, 0x23,
     0x33, 0x43, 0x44, 0x45, 0x55, 0x65, 0x64, 0x63, 0x62, 0x61, 0x51, 0x41},  // level 2, vein 1
    {0x00, 0x10, 0x20, 0x21, 0x22, 0x12, 0x02, 0x03, 0x04, 0x14, 0x15, 0x25, 0x35, 0x36,
     0x37, 0x47, 0x57, 0x56, 0x55, 0x54, 0x44, 0x43, 0x42, 0x52, 0x62, 0x61, 0x60, 0x50},  // level 3, vein 0
    {0x00, 0x01, 0x02, 0x03, 0x13, 0x23, 0x22, 0x21, 0x31, 0x41, 0x51, 0x61, 0x62, 0x63,
     0x53, 0x43, 0x44, 0x45, 0x46, 0x36, 0x37, 0x27, 0x17, 0x16, 0x15, 0x14, 0x24, 0x34},  // level 3, vein 1
    {0x00, 0x10, 0x11, 0x21, 0x31, 0x41, 0x40, 0x50, 0x60, 0x61, 0x62, 0x72, 0x73, 0x63, 0x53, 0x43, 0x33,
     0x23, 0x24, 0x14, 0x04, 0x05, 0x06, 0x16, 0x17, 0x27, 0x37, 0x36, 0x35, 0x45, 0x55, 0x65},  // level 4, vein 0
    {0x00, 0x10, 0x11, 0x12, 0x13, 0x23, 0x24, 0x25, 0x15, 0x05, 0x06, 0x07, 0x17, 0x27, 0x37, 0x36, 0x35,
     0x45, 0x55, 0x56, 0x57, 0x67, 0x77, 0x76, 0x75, 0x74, 0x73, 0x63, 0x53, 0x43, 0x33, 0x32},  // level 4, vein 1
};

MineRunRecord g_mineGameLastRun;

// Shuffles a list with as many swaps as it has entries, each of two drawn
// places.
void ShuffleList(std::vector<int>& list) {
    const auto n = static_cast<uint16_t>(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        const int i = Rand(n);
        const int j = Rand(n);
        std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
}

}  // namespace

MineLevel GetMineLevel(int level) { return kLevels[std::clamp(level, 0, 4)]; }

// Both parts favour higher levels: the base grows and the divisor shrinks. Ability 80 gives 5 + 11
// = 16 tries at level 0 and 6 + 22 = 28 at level 4. The bases equal the levels' groupLength, so
// the first group of nuggets stays within the tries even at ability 0.
int MineTries(int level, int p) {
    switch (std::clamp(level, 0, 4)) {
    case 0: return p / 16 + 11;
    case 1: return p / 15 + 13;
    case 2: return p / 14 + 16;
    case 3: return p / 13 + 19;
    default: return p / 12 + 22;
    }
}

// Each level owns two neighbouring rows of the table, so level 3 with vein 1 is row 7. Only the
// lowest bit of vein counts, and length may be null.
const uint8_t* GetMineVein(int level, int vein, int* length) {
    level = std::clamp(level, 0, 4);
    if (length) *length = kVeinLength[level];
    return kVeins[2 * level + (vein & 1)];
}

// PlaceOne puts at most one nugget in a cell, so the order of the tests does not matter. Note that
// a higher kind means a smaller nugget; the sorting in ChooseMineHint relies on it.
int MineNuggetKind(uint8_t cell) {
    if (cell & kMineBig) return 0;
    if (cell & kMineMedium) return 1;
    if (cell & kMineSmall) return 2;
    return -1;
}

int MinePoints(const int found[3]) { return 4 * found[0] + 2 * found[1] + found[2]; }

// Negative dr is upwards. Offsets such as (1, -1), (1, -2) and (2, -1) all count as upper right,
// and only cells in the same row or column get a straight word. The last line also catches
// whatever no test matched, so the function suits the distances up to 3 that ChooseMineHint asks
// for.
const char* MineDirectionWord(int dc, int dr) {
    const bool up = (dr == -1 || dr == -2) && (dc == 1 || dc == -1);
    const bool down = (dr == 1 || dr == 2) && (dc == 1 || dc == -1);
    if ((dc == -1 && up) || (dc == -2 && dr == -1)) return "左上";
    if ((dc == -1 && down) || (dc == -2 && dr == 1)) return "左下";
    if ((dc == 1 && up) || (dc == 2 && dr == -1)) return "右上";
    if ((dc == 1 && down) || (dc == 2 && dr == 1)) return "右下";
    if (dc == 0 && dr >= -3 && dr <= -1) return "上";
    if (dc == 0 && dr >= 1 && dr <= 3) return "下";
    if (dr == 0 && dc >= 1 && dc <= 3) return "右";
    return "左";
}

// Mode 0 measures against a fixed 30 points, so emptying level 0 with its 15 points gives only 50.
// The other modes measure against the level's own maximum: 11 of 22 points is also 50.
int MineScore(int mode, int points, int maximumPoints) {
    if (mode == 0) return points * 10 / 3;
    return maximumPoints > 0 ? points * 100 / maximumPoints : 0;
}

// Outside mode 0 an ability of 80 gives 40 plus a draw below 50, so 40 to 89. In mode 0, ability
// 80 and skill 3 give a base of 20 + 30 + 1 = 51 plus draws of up to 40 and 14, and the cap of 95
// cuts the top off.
int MineAutomaticScore(int mode, int p, int c) {
    if (mode != 0) return p / 2 + Rand(static_cast<uint16_t>(std::max(0, 90 - p / 2)));
    int score = Rand(static_cast<uint16_t>(p / 2 + 1));
    score += Rand(static_cast<uint16_t>(c * 5));
    score += p / 4 + c * 10 + 1;
    return std::min(score, 95);
}

// ------------------------------------------------------------------ board

void MineBoard::Reset(int levelValue) {
    level = std::clamp(levelValue, 0, 4);
    columns = kLevels[level].columns;
    rows = kLevels[level].rows;
    // Cells outside the level's columns and rows are filled with rock as well. It is the bounds
    // test in bCanDig that keeps the miner out of them.
    std::fill(std::begin(cells), std::end(cells), kMineRock);
    cells[0] = kMineMiner;
    minerColumn = minerRow = 0;
}

// Picks a random place among the first entries of the vein, each holding the column in its low
// four bits and the row in the high four. The comparison wants rock and nothing else, so the
// miner's cell and cells that already hold a nugget drop out. When none is left, nothing is
// placed. The rock bit stays set, which keeps the nugget buried.
void MineBoard::PlaceOne(uint8_t bit, int within, const uint8_t* vein) {
    std::vector<int> plain;
    for (int i = 0; i < within; ++i)
        if (At(vein[i] & 15, vein[i] >> 4) == kMineRock) plain.push_back(i);
    ShuffleList(plain);
    if (plain.empty()) return;
    const uint8_t e = vein[plain[0]];
    At(e & 15, e >> 4) |= bit;
}

void MineBoard::PlaceNuggets(int vein, int tries) {
    int length = 0;
    const uint8_t* v = GetMineVein(level, vein, &length);
    const MineLevel& lv = kLevels[level];
    // Entries past the vein's end belong to no vein: group B and the
    // sparkles draw among the vein's own entries.
    const int reach = std::min(tries, length);
    // The first group goes into the nearer stretch of the vein before the second may use its whole
    // reach. In the other order the second group could take the near places the first one depends
    // on.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < lv.groupA[k]; ++i) PlaceOne(kBitOf[k], lv.groupLength, v);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < lv.groupB[k]; ++i) PlaceOne(kBitOf[k], reach, v);
    // Sparkles are drawn only from cells that hold a nugget, so a glittering cell never misleads
    // the player.
    std::vector<int> held;
    for (int i = 0; i < reach; ++i)
        if (At(v[i] & 15, v[i] >> 4) & kMineNuggets) held.push_back(i);
    ShuffleList(held);
    for (int i = 0; i < lv.sparkles && i < static_cast<int>(held.size()); ++i)
        At(v[held[static_cast<size_t>(i)]] & 15, v[held[static_cast<size_t>(i)]] >> 4) |= kMineGlitter;
}

int MineBoard::bCanDig(int c, int r) const {
    if (c < 0 || r < 0 || c >= columns || r >= rows) return 0;
    // A distance of exactly 1 rules out diagonals and the miner's own cell. As dug cells have no
    // rock, the miner cannot walk back over them and can get stuck.
    if (std::abs(c - minerColumn) + std::abs(r - minerRow) != 1) return 0;
    return (At(c, r) & kMineRock) ? 1 : 0;
}

int MineBoard::bHasRockNeighbour() const {
    for (const auto& d : kDirs)
        if (bCanDig(minerColumn + d[0], minerRow + d[1])) return 1;
    return 0;
}

// Does no checking of its own, so bCanDig must have agreed first. The miner bit leaves the old
// cell before the position changes. The nugget bit stays in the dug cell, but without its rock the
// cell can be neither dug nor hinted at again.
int MineBoard::Dig(int c, int r) {
    At(minerColumn, minerRow) &= static_cast<uint8_t>(~kMineMiner);
    minerColumn = c;
    minerRow = r;
    uint8_t& cell = At(c, r);
    cell = static_cast<uint8_t>((cell | kMineMiner) & ~(kMineRock | kMineGlitter));
    return MineNuggetKind(cell);
}

MineHint ChooseMineHint(const MineBoard& b, int ability, int points, int maximumPoints) {
    const int q = std::min(ability, 100);
    // Lists the buried nuggets within d steps, counted along rows and columns, as cell numbers.
    auto candidates = [&](int d) {
        std::vector<int> list;
        for (int r = 0; r < b.rows; ++r)
            for (int c = 0; c < b.columns; ++c) {
                const uint8_t cell = b.At(c, r);
                if (!(cell & kMineRock) || !(cell & kMineNuggets)) continue;
                if (std::abs(c - b.minerColumn) + std::abs(r - b.minerRow) <= d) list.push_back(r * 16 + c);
            }
        // Shuffling before a stable sort leaves cells of equal kind in random order. Higher kinds
        // come first, so the hint points to the smallest nugget within range.
        ShuffleList(list);
        std::stable_sort(list.begin(), list.end(),
                         [&](int x, int y) { return MineNuggetKind(b.cells[x]) > MineNuggetKind(b.cells[y]); });
        return list;
    };
    // The comparison includes the limit: 60 succeeds for draws 0 to 60, which is 61 in 100. The
    // floor of 1 leaves even an ability of 0 a small chance.
    auto roll = [](int limit) { return Rand(100) <= std::max(limit, 1); };
    auto word = [&](int cell) { return MineDirectionWord((cell & 15) - b.minerColumn, (cell >> 4) - b.minerRow); };
    MineHint hint;
    // The rings are tried from near to far, and the first that holds a nugget decides. A list for
    // distance 2 or 3 thus contains only cells at exactly that distance, and a failed roll returns
    // the hint as it was constructed instead of looking further.
    if (!candidates(1).empty()) {
        bool glitter = false;
        // Dig removes the glitter bit, so only neighbours still under rock can set this.
        for (const auto& d : kDirs) {
            const int c = b.minerColumn + d[0], r = b.minerRow + d[1];
            if (c >= 0 && r >= 0 && c < b.columns && r < b.rows && (b.At(c, r) & kMineGlitter)) glitter = true;
        }
        if (glitter) hint.message = 1439;
        else if (roll(q)) hint.message = 1433;
        return hint;
    }
    if (const std::vector<int> two = candidates(2); !two.empty()) {
        // A first roll gives the direction, a second only a vaguer message. Ability 90 means a
        // limit of 75 for the word here and 72 in the next ring.
        if (roll(q * 5 / 6)) hint = {1434, word(two[0])};
        else if (roll(q)) hint.message = 1435;
        return hint;
    }
    if (const std::vector<int> three = candidates(3); !three.empty()) {
        if (roll(q * 4 / 5)) hint = {1436, word(three[0])};
        else if (roll(q * 3 / 4) && points < maximumPoints) hint.message = 1437;
        return hint;
    }
    hint.message = 1438;
    return hint;
}

MineDeal DealMine(int mode, int player, MineBoard* board) {
    const CPerson& p = GetAnyPersonById(player >= 0 && player < 1100 ? player : GetProtagonistId());
    // Mode 9 would be level 5, but the mine has only five levels, so both the mode and the skill
    // are cut to 4.
    const int level = std::min(mode >= 4 && mode <= 9 ? mode - 4 : p.GetSkillLevel(kMining), 4);
    MineDeal deal{0, MineTries(level, p.nGetAbility(kPolitics))};
    board->Reset(level);
    deal.vein = Rand(2);
    // This must come after Reset, which wipes the cells, and after the tries are known, because
    // they limit how far along the vein nuggets may lie.
    board->PlaceNuggets(deal.vein, deal.tries);
    return deal;
}

MineRunRecord GetLastMineRun() { return g_mineGameLastRun; }

// ------------------------------------------------------------------ scene

int CMineDevelopmentScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    for (CPictureWindow* w : groundWindows) each(w);
    for (CPictureWindow* w : nuggetWindows) each(w);
    for (CPictureWindow* w : rockWindows) each(w);
    each(digWindow);
    for (CPictureWindow* w : sparkleWindows) each(w);
    each(minerWindow);
    for (CPictureWindow* w : arrows) each(w);
    each(counterBar);
    each(labels);
    each(triesCanvas);
    for (CCanvasWindow* w : counts) each(w);
    for (CPictureWindow* w : icons) each(w);
    return all;
}

// At level 0, column 2 and row 1 lie at 328 + 96 = 424 and 168 + 48 = 216.
CPoint CMineDevelopmentScene::CellCorner(int c, int r) const { return CPoint{lv.x + kCell * c, lv.y + kCell * r}; }

void CMineDevelopmentScene::DrawTries() {
    CSurface* s = triesCanvas ? triesCanvas->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    SetUpScenePrinter(printer, CSize{12, 24}, kText);
    printer.PrintfAt(0, 0, Big5C("還有%2w次"), std::max(triesLeft, 0));
    s->SetDirty(1);
    triesCanvas->InvalidateIfShown();
}

void CMineDevelopmentScene::DrawCount(int kind, int value) {
    CSurface* s = counts[kind] ? counts[kind]->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    SetUpScenePrinter(printer, CSize{12, 24}, kText);
    // The line takes the canvas's lower 24 rows, the rows the counter bar
    // sweeps over: the bar passes behind the whole line.
    printer.PrintfAt(0, kCountTop, Big5C("%2w個"), value);
    s->SetDirty(1);
    counts[kind]->InvalidateIfShown();
}

void CMineDevelopmentScene::DrawArrows(int show) {
    for (int k = 0; k < 4; ++k) {
        const int c = board.minerColumn + kDirs[k][0], r = board.minerRow + kDirs[k][1];
        // The arrows ask the same question as DigAt, so they stand exactly where a click will dig.
        const bool on = show && board.bCanDig(c, r);
        if (on) arrows[k]->SetPosXY(CellCorner(c, r).x, CellCorner(c, r).y);
        ShowMiniGamePart(arrows[k], on);
    }
}

void CMineDevelopmentScene::SetUp(int targetId, int modeValue, int playerId) {
    target = modeValue == 0 ? 1073 : targetId;
    mode = modeValue;
    player = playerId >= 0 && playerId < 1100 ? playerId : GetProtagonistId();
    forced = mode >= 4 && mode <= 9;
    secondSet = forced && targetId == 1075;
    // The vein and its nuggets are laid before anything waits for input, so
    // a seed fixes them.
    const MineDeal deal = DealMine(mode, player, &board);
    lv = GetMineLevel(board.level);
    triesLeft = deal.tries;
    totalNuggets = lv.counts[0] + lv.counts[1] + lv.counts[2];
    g_mineGameLastRun.level = board.level;
    g_mineGameLastRun.vein = deal.vein;
    g_mineGameLastRun.tries = triesLeft;

    BeginMiniGameScene(*this, background, kBackdropImage, savedMusic);
    ground = LoadTileSurface(kGroundImage);
    rock = LoadTileSurface(kRockImage);
    for (int k = 0; k < 3; ++k) nuggets[k] = LoadTileSurface(kNuggetImage + static_cast<uint32_t>(k));
    int nugget = 0;
    // Windows are made for the largest grid whatever the level, and those outside it are hidden
    // after Attach. The depths put ground at 2, nuggets at 3 and rock at 4, so a nugget is covered
    // until its rock window is hidden.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int i = r * 8 + c;
            const CPoint at = CellCorner(c, r);
            groundWindows[i] = NewTileWindow(at, 2, ground, kCell);
            rockWindows[i] = NewTileWindow(at, 4, rock, kCell);
            const int kind = c < lv.columns && r < lv.rows ? MineNuggetKind(board.At(c, r)) : -1;
            if (kind >= 0 && nugget < 16) nuggetWindows[nugget++] = NewTileWindow(at, 3, nuggets[kind], kCell);
        }
    digWindow = NewMiniGamePicture(CPoint{0, 0}, 5, kDigImage);
    for (int k = 0; k < 5; ++k) sparkleWindows[k] = NewMiniGamePicture(CPoint{0, 0}, 5, kSparkleImage);
    minerWindow = NewMiniGamePicture(CellCorner(0, 0), 6, kMinerImage);
    for (int k = 0; k < 4; ++k) arrows[k] = NewMiniGamePicture(CPoint{0, 0}, 4, kArrowImage + static_cast<uint32_t>(k));
    counterBar = NewMiniGamePicture(CPoint{92, 340}, 3, kCounterBarImage);
    labels = NewSceneCanvas(CPoint{92, 180}, 4, CSize{160, 160});
    triesCanvas = NewSceneCanvas(CPoint{92, 208}, 4, CSize{120, 24});
    for (int k = 0; k < 3; ++k) {
        counts[k] = NewSceneCanvas(CPoint{139, 331 + 56 * k}, 4, CSize{120, 32});
        icons[k] = NewTileWindow(CPoint{104, 308 + 56 * k}, 3, nuggets[k], kCell);
    }
    if (CSurface* s = labels->OwnedSurface()) {
        CTextPrinter printer(s);
        SetUpScenePrinter(printer, CSize{12, 24}, kText);
        printer.PrintAtXY(0, 0, Big5C("剩餘"));
        if (secondSet) printer.PrintAtXY(24, 112, Big5C("獲得數"));
        else printer.PrintAtXY(0, 112, Big5C("金塊獲得數"));
        s->SetDirty(1);
    }
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, GetProtagonistId(), kNoPerson, 0);
    hoverFrame = new CMiniGameFrameButton;
    hoverFrame->Create(lv.x, lv.y, kCell, kCell, 260, 0);
    Attach();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool on = c < lv.columns && r < lv.rows;
            ShowMiniGamePart(groundWindows[r * 8 + c], on);
            // The miner's start cell has no rock bit, so it is open from the beginning.
            ShowMiniGamePart(rockWindows[r * 8 + c], on && (board.At(c, r) & kMineRock));
        }
    for (CPictureWindow* w : nuggetWindows) ShowMiniGamePart(w, 1);
    ShowMiniGamePart(digWindow, 0);
    for (CPictureWindow* w : sparkleWindows) ShowMiniGamePart(w, 0);
    for (CPictureWindow* w : arrows) ShowMiniGamePart(w, 0);
    ShowMiniGamePart(minerWindow, 1);
    ShowMiniGamePart(counterBar, 0);
    ShowMiniGamePart(labels, 1);
    ShowMiniGamePart(triesCanvas, 1);
    for (int k = 0; k < 3; ++k) {
        ShowMiniGamePart(counts[k], 1);
        ShowMiniGamePart(icons[k], 1);
        DrawCount(k, 0);
    }
    ShowMiniGameScene(*this);
}

void CMineDevelopmentScene::Explain() {
    const int me = GetProtagonistId();
    // The start menu shows the protagonist; the speaker comes in with his
    // first line.
    if (!talk || !bOfferRules()) return;
    int speaker = target;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
    if (mode == 0) {
        speaker = 1073;
        talk->SetPerson(speaker, 0);
        MiniGameJobOpening(talk, Big5C("開發礦山"), this);
    }
    static constexpr uint32_t kUsual[] = {1424, 1425, 1426, 1427, 1428};
    static constexpr uint32_t kSecond[] = {1441, 1442, 1443, 1444, 1428};
    ExplainMiniGameLines(talk, speaker, {secondSet ? kSecond : kUsual, 5, 1361, 1366, speaker == 1073 ? 1393u : 1408u},
                         this);
    // The explaining person may have taken over the panel, so both balloons are closed and the
    // protagonist is put back before play.
    talk->HideBalloon(0);
    talk->HideBalloon(1);
    talk->SetPerson(me, 0);
}

void CMineDevelopmentScene::Hint() {
    if (talk) {
        talk->HideBalloon(0);
        talk->HideBalloon(1);
    }
    const int q = GetAnyPersonById(GetProtagonistId()).nGetAbility(kPolitics);
    const MineHint hint = ChooseMineHint(board, q, MinePoints(found), lv.maximumPoints);
    // Recorded before the early return, so a turn without a hint is noted as well.
    g_mineGameLastRun.lastHint = hint.message;
    if (!hint.message) return;
    // The direction has to be stored as a text argument before the line that uses it is spoken.
    // The second set of messages lies 16 higher, so 1433 becomes 1449.
    if (hint.word) g_MessageText.SetStringArg(Big5C(hint.word), 0);
    ProtagonistSays(secondSet ? hint.message + 16 : hint.message, 0);
}

void CMineDevelopmentScene::OnTimer() {
    if (hoverFrame) {
        CUpdateScope update;
        CUiManager* ui = GetUiManager();
        if (ui && !done) {
            const CPoint m = ui->GetMousePos();
            const bool on =
                m.x >= lv.x && m.y >= lv.y && m.x < lv.x + kCell * lv.columns && m.y < lv.y + kCell * lv.rows;
            // Integer division snaps the frame to a cell: with the grid at 328, a pointer at 430
            // gives 102 / 48 = 2 and the frame goes to 424. The bounds test must come first, since
            // a pointer just left of the grid would also divide to 0.
            if (on) hoverFrame->SetPos(lv.x + kCell * ((m.x - lv.x) / kCell), lv.y + kCell * ((m.y - lv.y) / kCell));
            // DigAt hides the miner and this frame while it animates. Testing the miner keeps a
            // timer tick from bringing the frame back in the middle of a dig.
            if (minerWindow && minerWindow->bIsVisible()) hoverFrame->SetVisible(on);
        }
        hoverFrame->OnTick();
    }
    const uint32_t now = GetTickCount();
    // The hover frame advances on each timer call, the sparkles only every 100 ms.
    if (now - sparkleTick < 100) return;
    sparkleTick = now;
    sparkleFrame = (sparkleFrame + 1) % 4;
    CUpdateScope update;
    for (CPictureWindow* w : sparkleWindows)
        if (w && w->bIsVisible()) {
            w->SetSourceRectPS(CPoint{kCell * static_cast<int>(sparkleFrame), 0}, CSize{kCell, kCell});
            w->SetSize(CSize{kCell, kCell});
            w->InvalidateIfShown();
        }
}

void CMineDevelopmentScene::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || done) return;
    // Only the latest click is kept. Digging runs a long animation with waits of its own, so it is
    // left to the loop in Run instead of being started inside the event.
    pending = CPoint{ev.x, ev.y};
    hasPending = 1;
}

void CMineDevelopmentScene::DigAt(int x, int y) {
    if (x < lv.x || y < lv.y || x >= lv.x + kCell * lv.columns || y >= lv.y + kCell * lv.rows) return;
    if (hoverFrame) {
        CUpdateScope update;
        // The frame shows the press even on a cell that cannot be dug; only then is the cell
        // tested.
        hoverFrame->Press();
    }
    const int c = (x - lv.x) / kCell, r = (y - lv.y) / kCell;
    if (!board.bCanDig(c, r)) return;
    const CPoint at = CellCorner(c, r);
    {
        CUpdateScope update;
        ShowMiniGamePart(rockWindows[r * 8 + c], 0);
        ShowMiniGamePart(minerWindow, 0);
        if (hoverFrame) hoverFrame->SetVisible(0);
        DrawArrows(0);
        digWindow->SetPosXY(at.x, at.y);
    }
    g_GameSound.PlaySE(160, 0, 0, 0);
    for (int f = 0; f < 4; ++f) {
        const uint32_t begin = GetTickCount();
        {
            CUpdateScope update;
            digWindow->SetSourceRectPS(CPoint{0, kCell * f}, CSize{kCell, kCell});
            digWindow->SetSize(CSize{kCell, kCell});
            ShowMiniGamePart(digWindow, 1);
            digWindow->InvalidateIfShown();
        }
        WaitTicking(begin, 100, this, false);
    }
    // The board changes only after the animation. DrawArrows below reads the miner's new position
    // from it, so it has to follow this call.
    const int kind = board.Dig(c, r);
    ++g_mineGameLastRun.digs;
    {
        CUpdateScope update;
        ShowMiniGamePart(digWindow, 0);
        minerWindow->SetPosXY(at.x, at.y);
        ShowMiniGamePart(minerWindow, 1);
        DrawArrows(1);
    }
    if (kind >= 0) {
        for (int k = 0; k < sparklesInUse; ++k)
            if (sparkleCells[k] == r * 16 + c) {
                CUpdateScope update;
                ShowMiniGamePart(sparkleWindows[k], 0);
            }
        g_GameSound.PlaySE(kNuggetSound[kind], 0, 2, 0);
        // The old count stays on show while the bar sweeps, and the new one is drawn once the bar
        // is gone.
        const int old = found[kind]++;
        for (int step = 0; step < 24; ++step) {
            const uint32_t begin = GetTickCount();
            {
                CUpdateScope update;
                // The width runs from 5 at step 0 to 5 + 123 = 128 at step 23.
                ShowPictureRows(counterBar, CPoint{92, 340 + 56 * kind}, 0, CSize{5 + (128 - 5) * step / 23, 24});
                DrawCount(kind, old);
            }
            WaitTicking(begin, 10, this, false);
        }
        ProtagonistSays((secondSet ? 1446u : 1430u) + static_cast<uint32_t>(kind), 1);
        CUpdateScope update;
        ShowMiniGamePart(counterBar, 0);
        DrawCount(kind, found[kind]);
    }
    // A dig costs a try whether or not it uncovered a nugget.
    --triesLeft;
    {
        CUpdateScope update;
        DrawTries();
    }
    g_mineGameLastRun.triesLeft = triesLeft;
    // The order decides which ending is told: finding the last nugget on the last try counts as
    // success, and running out of tries comes before being stuck. Only when none of these holds
    // does the miner get another hint.
    if (found[0] + found[1] + found[2] >= totalNuggets) {
        g_mineGameLastRun.endMessage = secondSet ? 1456 : 1440;
    } else if (triesLeft <= 0) {
        g_mineGameLastRun.endMessage = 1458;
    } else if (!board.bHasRockNeighbour()) {
        g_mineGameLastRun.endMessage = 1457;
    } else {
        Hint();
        return;
    }
    ProtagonistSays(g_mineGameLastRun.endMessage, 1);
    done = 1;
}

int CMineDevelopmentScene::Run() {
    if (mode != 2) Explain();
    else if (talk) talk->SetPerson(GetProtagonistId(), 0);
    if (talk) talk->SetSideVisible(0, 1);
    {
        CUpdateScope update;
        int length = 0;
        // The vein number is kept only in the run record, so clearing the record between SetUp and
        // this point would search the wrong vein for sparkles.
        const uint8_t* v = GetMineVein(board.level, g_mineGameLastRun.vein, &length);
        for (int i = 0; i < length && sparklesInUse < 5; ++i) {
            const int c = v[i] & 15, r = v[i] >> 4;
            if (!(board.At(c, r) & kMineGlitter)) continue;
            sparkleCells[sparklesInUse] = r * 16 + c;
            CPictureWindow* w = sparkleWindows[sparklesInUse++];
            w->SetPosXY(CellCorner(c, r).x, CellCorner(c, r).y);
            w->SetSourceRectPS(CPoint{0, 0}, CSize{kCell, kCell});
            w->SetSize(CSize{kCell, kCell});
            ShowMiniGamePart(w, 1);
        }
        DrawArrows(1);
        DrawTries();
    }
    ProtagonistSays(secondSet ? 1445 : 1429, 0);
    ShowStartBanner(1792, this);
    Hint();
    while (!done && CheckNoShellRequest()) {
        // The loop rests only when nothing was pumped and no click is waiting; otherwise a stored
        // click would sit until the next input or frame.
        if (!bPumpAndPoll() && !done && !hasPending) IdleUntilInputOrFrame();
        if (hasPending && !done) {
            // Cleared before the dig, so that a click arriving during the animation is kept for
            // the next round.
            hasPending = 0;
            DigAt(pending.x, pending.y);
        }
    }
    // The loop can also end through CheckNoShellRequest. Setting done here makes OnTimer and
    // OnEvent ignore the mouse in that case too.
    done = 1;
    {
        CUpdateScope update;
        for (CPictureWindow* w : sparkleWindows) ShowMiniGamePart(w, 0);
        if (hoverFrame) hoverFrame->SetVisible(0);
    }
    if (talk) {
        talk->HideBalloon(0);
        talk->HideBalloon(1);
    }
    ShowEndBanner(1792, this);
    {
        CUpdateScope update;
        DrawArrows(0);
        // Half-transparent rock and nuggets raised from depth 3 to 5 show the player what was
        // missed.
        for (CPictureWindow* w : rockWindows)
            if (w) w->SetOpacity(128);
        for (CPictureWindow* w : nuggetWindows)
            if (w) w->SetZOrder(5);
    }
    const int points = MinePoints(found);
    const int score = MineScore(mode, points, lv.maximumPoints);
    g_mineGameLastRun.points = points;
    g_mineGameLastRun.score = score;
    if (score == 100) g_GameSound.PlaySE(150, 0, 3, 0);
    if (!forced) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(points), 0);
        // The second number is tenths of the maximum, rounded down: 13 of 22 points gives 5.
        g_MessageText.SetNumberArg(static_cast<uint32_t>(points * 10 / lv.maximumPoints), 1);
        ProtagonistSays(1459, 1);
    }
    return score;
}

// The ground, rock, nugget and icon windows share a few tile surfaces, so the windows must go
// before the surfaces are deleted. The surface pointers are set to null, which makes a repeated
// delete harmless.
void CMineDevelopmentScene::FreeParts() {
    for (CPictureWindow*& w : groundWindows) FreeTileWindow(w);
    for (CPictureWindow*& w : nuggetWindows) FreeTileWindow(w);
    for (CPictureWindow*& w : rockWindows) FreeTileWindow(w);
    for (CPictureWindow*& w : icons) FreeTileWindow(w);
    FreeMiniGamePicture(digWindow);
    for (CPictureWindow*& w : sparkleWindows) FreeMiniGamePicture(w);
    FreeMiniGamePicture(minerWindow);
    for (CPictureWindow*& w : arrows) FreeMiniGamePicture(w);
    FreeMiniGamePicture(counterBar);
    FreeMiniGameCanvas(labels);
    FreeMiniGameCanvas(triesCanvas);
    for (CCanvasWindow*& w : counts) FreeMiniGameCanvas(w);
    delete ground;
    delete rock;
    ground = rock = nullptr;
    for (CSurface*& s : nuggets) {
        delete s;
        s = nullptr;
    }
}

// ------------------------------------------------------------------ entry

int RunMineDevelopmentGame(int target, int mode, int player) {
    // The fixed score is tested first, so it wins over the automatic one. Neither of these two
    // paths builds a scene or deals a board.
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    const int who = player >= 0 && player < 1100 ? player : GetProtagonistId();
    if (bIsMiniGameAutomatic(kMineGameGame, mode)) {
        TalkText(g_MessageText.GetText(1319), nullptr);
        const CPerson& p = GetAnyPersonById(who);
        return MineAutomaticScore(mode, p.nGetAbility(kPolitics), p.GetSkillLevel(kMining));
    }
    return PlayMiniGameScene<CMineDevelopmentScene>(
        kMineGameGame, mode, g_mineGameLastRun,
        [&](CMineDevelopmentScene& scene) { scene.SetUp(target, mode, player); });
}
