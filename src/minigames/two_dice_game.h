// Betting on double one: four players at the gaming house's table throw two
// dice in turn. A double one wins the whole pool; any other throw pays its
// sum into the pool, and a double of 2..6 throws again. The player pays and
// wins 100 gold a point straight from his gold; there are no chips.
#pragma once

#include "minigames/gambling_table.h"

#include <cstdint>

// Gold a point, the gold the player needs to throw, and the limits.
constexpr int TWO_DICE_GOLD_PER_POINT = 100;
constexpr int TWO_DICE_GOLD_NEEDED = 1200;
constexpr uint32_t TWO_DICE_POOL_MAX = 10000;
constexpr int TWO_DICE_GAIN_LIMIT = 100000;
// The loop sounds of a small and of a big pool (from 100 points).
constexpr int TWO_DICE_LOOP_SMALL = 142;
constexpr int TWO_DICE_LOOP_BIG = 143;

class CSpriteWindow;
class CSurface;

class CTwoDiceTable : public CGamblingTable {
public:
    CTwoDiceTable();
    ~CTwoDiceTable() override;

    // The scene on its own screen layer; 1 when it stands.
    int Create(int place, int practice);
    void Hide() override;
    int Attach() override;
    int Detach() override;
    void DrawSeatInfo(int seat) override;
    void DrawPool();

    // The start question; 1 to play.
    int AskStart();
    // The turns until the player stops, runs short of gold or the shell
    // holds a request.
    void Run();
    // One seat's turn: 1 when it ended, 0 when the game ends.
    int PlayTurn();
    // Dice 0..5 for faces 1..6, biased by the luck (0, 1 fair, 2).
    void RollDice(int luck);
    // The throw's sum paid into the pool or the pool won.
    void Settle(int sum);

    uint32_t GetDie(int i) const { return i == 0 || i == 1 ? m_die[i] : 6; }
    void SetDice(uint32_t a, uint32_t b) {
        m_die[0] = a;
        m_die[1] = b;
    }
    uint32_t GetTurn() const { return m_turn; }
    void SetTurn(uint32_t seat) { m_turn = seat & 3; }
    uint32_t GetPool() const { return m_pool; }
    void SetPool(uint32_t pool) { m_pool = pool < TWO_DICE_POOL_MAX ? pool : TWO_DICE_POOL_MAX; }
    int GetLoopSound() const { return m_loopSound; }
    int bIsGlowShown() const { return m_glow ? 1 : 0; }
    // The glow's frame now on the screen (0 without the scene).
    int nGetGlowFrame() const;
    // The seat's net gain in points.
    int nGetGain(int seat) const { return static_cast<int>(static_cast<int32_t>(GetSeatWord(seat))); }

protected:
    virtual void Explain(int seat);
    virtual void AnimateDice();
    virtual void PlayLoop(int se);
    // The win's fanfare on its channel, waited out once the buttons and keys
    // are released; the pool's coin sound, waited out unless input comes.
    virtual void PlayWinSound(int se);
    virtual void PlayPoolSound(int se);
    virtual void StopLoop();
    virtual void MoveTurnMarker();
    virtual void RedrawTable();

private:
    void SwitchLoopSound();
    void StopLoopSound();
    int EndForLackOfGold();
    void SayRollResult(int sum, int isDouble);

    void FreeSceneWindows() override;
    void ShowGlow();
    // One demonstration throw of the explanation.
    void DemoThrow(int message, int isDouble);

    CPictureWindow* m_diceWindow[2] = {};
    CCanvasWindow* m_poolPanel = nullptr;
    CCanvasWindow* m_caption = nullptr;
    CCanvasWindow* m_seatPanel[4] = {};
    // The glow under the pool, stepped by an animation timer of its own.
    CSpriteWindow* m_glowSprite = nullptr;
    CSurface* m_glowSheet = nullptr;
    uint32_t m_glowTimer = 0;
    int m_open = 0;
    int m_savedMusic = -1;
    int m_explainer = 1;
    uint32_t m_die[2];
    uint32_t m_turn;
    uint32_t m_pool;
    int m_loopSound;
    bool m_glow;
};
