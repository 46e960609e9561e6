// The mine game (mini-game 2): a miner digs from the entrance in the top-left
// corner into one of the four neighbouring rock cells per try. Nuggets of
// three sizes lie along a winding vein, some glitter through the rock, and
// after every dig the protagonist may say where gold lies. The share of
// nugget points found is the score.
#pragma once

#include "minigames/mini_game_scene.h"
#include "engine/geometry.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;

// Cell flags.
constexpr uint8_t kMineSmall = 0x01;
constexpr uint8_t kMineMedium = 0x02;
constexpr uint8_t kMineBig = 0x04;
constexpr uint8_t kMineNuggets = 0x07;
constexpr uint8_t kMineRock = 0x10;
constexpr uint8_t kMineGlitter = 0x20;
constexpr uint8_t kMineMiner = 0x40;

// The board and nuggets at a level (0..4).
struct MineLevel {
    int columns;
    int rows;
    int x;
    int y;
    int counts[3];  // big, medium, small
    int maximumPoints;
    int groupLength;  // n: group A lies among the vein's first n entries
    int groupA[3];
    int groupB[3];
    int sparkles;
};
MineLevel GetMineLevel(int level);
// The tries at a level for a person's ability 2.
int MineTries(int level, int politics);
// Vein 0 or 1 of the level: entries (column | row << 4), its length.
const uint8_t* GetMineVein(int level, int vein, int* length);
// The kind (0 big, 1 medium, 2 small) of a cell's nugget; -1 none.
int MineNuggetKind(uint8_t cell);
// The points of a count of big, medium and small nuggets.
int MinePoints(const int found[3]);
// The direction word of a nugget's offset from the miner.
const char* MineDirectionWord(int dc, int dr);
// mode 0: points x 10 / 3; other modes: the share of the maximum.
int MineScore(int mode, int points, int maximumPoints);
// The automatic result (draws in the order the rule names them).
int MineAutomaticScore(int mode, int politics, int mining);

struct MineBoard {
    int level = 0;
    int columns = 6;
    int rows = 6;
    int minerColumn = 0;
    int minerRow = 0;
    uint8_t cells[256] = {};  // row * 16 + column

    uint8_t& At(int c, int r) { return cells[r * 16 + c]; }
    uint8_t At(int c, int r) const { return cells[r * 16 + c]; }
    // Every cell rock, the miner at the entrance.
    void Reset(int levelValue);
    // Lays the level's nuggets and sparkles along vein `vein` for `tries`.
    void PlaceNuggets(int vein, int tries);
    // Whether (c, r) is one of the miner's neighbours on the board and rock.
    int bCanDig(int c, int r) const;
    // Whether any neighbour can be dug.
    int bHasRockNeighbour() const;
    // The miner moves there and the rock is gone; the nugget's kind or -1.
    int Dig(int c, int r);

private:
    void PlaceOne(uint8_t bit, int within, const uint8_t* vein);
};

// A game's board for the call: the level (forced, or the player's skill;
// 1101 is the protagonist), the tries from his ability 2, the vein drawn and
// the nuggets laid.
struct MineDeal {
    int vein;
    int tries;
};
MineDeal DealMine(int mode, int player, MineBoard* board);

// The hint after a dig: its message (0 none; 1433..1439 of the first set)
// and, for 1434 and 1436, the direction word.
struct MineHint {
    uint32_t message = 0;
    const char* word = nullptr;
};
MineHint ChooseMineHint(const MineBoard& board, int ability, int points, int maximumPoints);

class CMineDevelopmentScene : public CMiniGameScene {
public:
    CMineDevelopmentScene() = default;
    ~CMineDevelopmentScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int targetId, int modeValue, int playerId);
    int Run();
    int Level() const { return board.level; }

    CSurface* ground = nullptr;
    CSurface* rock = nullptr;
    CSurface* nuggets[3] = {};
    CPictureWindow* groundWindows[64] = {};
    CPictureWindow* nuggetWindows[16] = {};
    CPictureWindow* rockWindows[64] = {};
    CPictureWindow* digWindow = nullptr;
    CPictureWindow* sparkleWindows[5] = {};
    CPictureWindow* minerWindow = nullptr;
    CPictureWindow* arrows[4] = {};
    CPictureWindow* counterBar = nullptr;
    CCanvasWindow* labels = nullptr;
    CCanvasWindow* triesCanvas = nullptr;
    CCanvasWindow* counts[3] = {};
    CPictureWindow* icons[3] = {};
    int target = 1101;
    int mode = 10;
    int player = 1101;
    int done = 0;
    int secondSet = 0;
    int forced = 0;
    MineLevel lv{};
    MineBoard board{};
    int found[3] = {};
    int sparkleCells[5] = {};
    int sparklesInUse = 0;
    int totalNuggets = 0;
    int triesLeft = 0;
    uint32_t sparkleFrame = 0;
    uint32_t sparkleTick = 0;
    CPoint pending{};
    int hasPending = 0;


protected:
    void FreeParts() override;

private:
    void Explain();
    void DrawArrows(int show);
    void DrawCount(int kind, int sweep);
    void DrawTries();
    void Hint();
    void DigAt(int c, int r);
    CPoint CellCorner(int c, int r) const;
};

// The last game's board and end, for tests.
struct MineRunRecord {
    int level = -1;
    int vein = -1;
    int tries = 0;
    int triesLeft = 0;
    int digs = 0;
    int points = 0;
    uint32_t endMessage = 0;
    uint32_t lastHint = 0;
    int score = -1;
};
MineRunRecord GetLastMineRun();

// Plays the game (the scene, or the automatic result when the game is
// skipped); the score 0..100.
int RunMineDevelopmentGame(int target, int mode, int player);
