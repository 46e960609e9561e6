// The haggling machine: three reels of symbols turning behind the machine's
// windows, stopped one by one with the "停" buttons (or by the person himself
// in mode 4); the symbols under the line give the result and the score.
#pragma once

#include "engine/controls.h"
#include "minigames/haggle_rules.h"

#include <cstdint>

class CCanvasWindow;
class CMiniGameTalkPanel;
class CPictureWindow;
class CSurface;
class CTextButton;

class CHaggleScene : public CContainer {
public:
    CHaggleScene() = default;
    ~CHaggleScene() override;
    CHaggleScene(const CHaggleScene&) = delete;
    CHaggleScene& operator=(const CHaggleScene&) = delete;

    void Create(int mode, int keeper, int facilityKind);
    void Explain();
    int AskBoldOrCareful();
    void Play(int bold);
    int Score(int bold);
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;
    void OnTimer() override;
    // 0 once every reel stands.
    int StepReels();
    int GetResult() const { return static_cast<int>(m_result); }

    // What the tests read: whether reel r stands, the symbol kind under its
    // line, and its highlight.
    int bReelStands(int r) const { return r >= 0 && r < 3 ? static_cast<int>(m_stopped[r]) : 0; }
    int GetKindUnderLine(int r) const { return r >= 0 && r < 3 ? KindUnderLine(r) : -1; }
    const CPictureWindow* Highlight(int r) const { return r >= 0 && r < 3 ? m_highlight[r] : nullptr; }
    // The talk panel, with the keeper on side 0 (null once the scene is gone).
    const CMiniGameTalkPanel* TalkPanel() const { return m_talk; }

private:
    void ResetReels(int bold);
    void ShowReel(int r);
    void AskReel(int r);
    void ReelStopped(int r);
    // The sound and highlights of the result of the three standing reels.
    void ShowResult();
    int KindUnderLine(int r) const { return m_strip[r][(m_reelPos[r] / 6) % HAGGLE_STRIP_LENGTH]; }
    void KeeperSays(int message);

    CSurface* m_backdrop = nullptr;
    // Both sides stay hidden: the talk goes through the talk window.
    CMiniGameTalkPanel* m_talk = nullptr;
    uint32_t m_stopRequested[3] = {};
    uint32_t m_stopped[3] = {};
    CTextButton* m_stopButton[3] = {};
    int32_t m_reelPos[3] = {};
    CPictureWindow* m_machine = nullptr;
    CPictureWindow* m_cover[6] = {};
    CPictureWindow* m_reel[3] = {};
    CPictureWindow* m_highlight[3] = {};
    CPictureWindow* m_prizePicture = nullptr;
    CPictureWindow* m_prizePanel = nullptr;
    CCanvasWindow* m_title = nullptr;
    CCanvasWindow* m_prizeCaption = nullptr;
    uint8_t m_pictureOfKind[3][20] = {};
    int m_mode = 0;
    uint32_t m_autoStopTime = 0;
    int m_keeper = 1101;
    int m_facility = 0;
    int m_savedMusic = -1;
    uint32_t m_result = 0;
    uint8_t m_strip[3][HAGGLE_STRIP_LENGTH] = {};
    uint32_t m_nextStepTime = 0;
    int32_t m_stopPos[3] = {126, 126, 126};
    uint32_t m_lookAhead = 0;
    uint32_t m_spinning = 0;
    int m_firstStopped = -1;
    int m_open = 0;
};
