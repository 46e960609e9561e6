// The mini-game practice "迷你遊戲": a seen historical person plays as the
// protagonist in scenario 1's world; a menu of eighteen picture buttons runs
// each mini-game against a fixed partner and comes back.
#pragma once

#include "engine/controls.h"

#include <array>
#include <cstdint>

class CCanvasWindow;
class CSpriteButton;
class CTextButton;

constexpr int kPracticeGames = 18;
constexpr int kPracticeSkipBits = 17;
constexpr int kPracticeGold = 100000;

// The partner of game k for the player (1101 for k outside 1..14).
int GetPracticePartner(int player, int k);
// The chosen seen person, or 1101 when none is seen or the choice is cancelled.
int ChoosePracticePerson(int wipe);
// Runs game k for the person against the partner; its score.
int RunPracticeGame(int k, int person);

class CMiniGameMenuWindow : public CContainer {
public:
    static constexpr uint32_t kGameFirst = 256, kReturn = 274;

    ~CMiniGameMenuWindow() override;

    int Attach() override;
    int Detach() override;
    void OnTimer() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t z);
    void ShowDescription();
    int ButtonAt(const CPoint& p) const;

    CSpriteButton* GameButton(int k) const { return m_games[k]; }
    int ShownDescription() const { return m_described; }

private:
    CCanvasWindow* m_background = nullptr;
    CCanvasWindow* m_description = nullptr;
    std::array<CSpriteButton*, kPracticeGames> m_games{};
    CTextButton* m_return = nullptr;
    int m_described = -1;
    bool m_built = false;
};

void RunMiniGamePractice();
