// The building-site game (mini-game 3): the player picks the level's pieces
// out of the tray, turns them with the right button and drops them onto the
// site, whose free area they exactly fill; the share of pieces placed when
// all lie there, the time runs out or the player stops is the score.
#pragma once

#include "minigames/mini_game_scene.h"
#include "engine/geometry.h"
#include "minigames/building_site_rules.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;
class CTextButton;
struct BuildingRunRecord;

constexpr int kNoPiece = 12;

class CBuildingSiteScene : public CMiniGameScene {
public:
    CBuildingSiteScene() = default;
    ~CBuildingSiteScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int targetId, int modeValue, int playerId, int extraValue);
    int Run();
    int Level() const { return level; }
    void NoteRunStart(BuildingRunRecord& record) const;

    // The piece whose cell lies under a screen point; kNoPiece for none.
    int PieceAt(int x, int y) const;

    CSurface* tiles[6] = {};
    CPictureWindow* pieces[kBuildingPieces] = {};
    CPictureWindow* sitePicture = nullptr;
    CCanvasWindow* label = nullptr;
    CTextButton* stopButton = nullptr;
    int target = 1101;
    int player = 1101;
    int mode = 10;
    int extra = 144;
    int secondSet = 0;
    int forced = 0;
    int done = 0;
    int finished = 0;
    uint32_t timeLimit = 0;
    uint32_t startTick = 0;
    uint32_t clockStarted = 0;  // the start tick is taken
    int pieceCount = 0;
    int placedCount = 0;
    int held = kNoPiece;
    int orientation[kBuildingPieces] = {};
    int placed[kBuildingPieces] = {};
    int placedAt[kBuildingPieces][2] = {};
    uint32_t leftLatch = 0;
    uint32_t rightLatch = 0;
    int level = 0;
    BuildingSite site{};
    CPoint lastMouse{-1, -1};
    CPoint pending{};
    int pendingCode = 0;
    int pendingCommand = 0;


protected:
    void FreeParts() override;

private:
    void Explain();
    void DrawPiece(int i, int tile);
    void DrawSite();
    void Status(int x, int y);
    void ToTray(int i);
    void Finish();
    void LeftClick(int x, int y, int command);
    void HandlePending();
};

// A game's level (forced, or the player's skill 8; skill 7 in mode 2) and
// time, and its site laid out.
struct BuildingStart {
    int level;
    uint32_t timeLimit;
};
BuildingStart StartBuildingSite(int mode, int player, BuildingSite* site);

// The last game's end, for tests.
struct BuildingRunRecord {
    int level = -1;
    int pieces = 0;
    int placed = 0;
    uint32_t timeLimit = 0;
    int score = -1;
};
BuildingRunRecord GetLastBuildingRun();

// Plays the game (the scene, or the automatic result when the game is
// skipped); the score 0..100.
int RunBuildingSiteGame(int target, int mode, int player, int extra);
