// The debate game (mini-game 4): five rounds of argument cards against an
// opponent who plays by his own rules; the side closest to 21 wins.
#pragma once

#include "minigames/mini_game_scene.h"
#include "minigames/debate_rules.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;
class CTextButton;
struct DebateRunRecord;

class CDebateScene : public CMiniGameScene {
public:
    CDebateScene() = default;
    ~CDebateScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int opponentId, int modeValue, int playerId, int extraValue);
    int Run();
    int Level() const { return start.level; }
    void NoteRunStart(DebateRunRecord& record) const;

    CPictureWindow* roundMarker = nullptr;
    CPictureWindow* playerMarker = nullptr;
    CPictureWindow* opponentMarker = nullptr;
    CCanvasWindow* board = nullptr;
    CPictureWindow* slots[2][kDebateRounds] = {};  // 0 the opponent's, 1 the protagonist's
    CCanvasWindow* slotValues[2][kDebateRounds] = {};
    CCanvasWindow* differences[2][kDebateRounds] = {};
    CCanvasWindow* totals[2] = {};
    CTextButton* buttons[kDebateMaxCards] = {};
    CPictureWindow* plainCards[kDebateMaxCards] = {};
    CSurface* plainFaces = nullptr;
    int opponent = 1101;
    int player = 1101;
    int mode = 10;
    int extra = 144;
    int done = 0;
    int inputEnabled = 0;
    int timedOut = 0;
    uint32_t timeLimit = 0;
    uint32_t startTick = 0;
    int roundClock = 0;  // the round's time runs (from startTick)
    DebateStart start{};
    DebateRow row{};
    int values[kDebateMaxCards] = {};
    int valueCount = 0;
    int round = 0;
    int playerTotal = 0;
    int opponentTotal = 0;
    int playerFirst = 0;
    int opponentPlayed = 0;
    int playerCard = -1;
    int opponentCard = -1;
    int playerTotals[kDebateRounds] = {};
    int opponentTotals[kDebateRounds] = {};
    int pendingCard = -1;


protected:
    void FreeParts() override;

private:
    void Explain();
    void DrawPlainCard(int i);
    void Refresh() override;
    void ShowButtons(int show);
    void MoveMarkers();
    void PrintValue(CCanvasWindow* canvas, int value);
    void PrintSigned(CCanvasWindow* canvas, int value);
    void PrintTotal(CCanvasWindow* canvas, int value);
    void OpponentTurn();
    void PlayerCard(int i);
    void Resolve();
};

// The last game's course, for tests.
struct DebateRunRecord {
    int level = -1;
    int cards = 0;
    int playerTotal = 0;
    int opponentTotal = 0;
    int rounds = 0;
    int timedOut = 0;
    int sound = 0;
    int score = -1;
};
DebateRunRecord GetLastDebateRun();

// How a total is printed: "%2w" of its size at x 24, and when it is negative
// the sign "－" (Big5) at x 24, or at 0 for two digits; null for none. The
// sign is Big5's full-width minus: the byte pair 0x81 0x7C is no Big5
// character, and the font would draw it as two half-width glyphs.
struct DebateTotalText {
    const char* sign;
    int signX;
    int size;
};
DebateTotalText FormatDebateTotal(int total);

// Plays the game (the scene, or the automatic result when the game is
// skipped); the score 0..100.
int RunDebateGame(int opponent, int mode, int player, int extra);
