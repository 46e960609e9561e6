// The memory game (mini-game 6): five rows of three to seven instruments are
// shown face up for a while, the player rebuilds each row from six kinds, the
// row is revealed one item a second and graded; the grades make the score.
#pragma once

#include "minigames/mini_game_scene.h"

#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSurface;
class CTextButton;
struct MemoryRunRecord;

constexpr int kMemorySlots = 7;
constexpr int kMemoryKinds = 6;
constexpr uint8_t kMemoryEmpty = 6;
constexpr uint8_t kMemoryNoHover = 13;

// The row's length and the milliseconds it stays face up.
struct MemorySetting {
    int length;
    uint32_t viewTime;
};
// For the level (0..5) and the charm.
MemorySetting GetMemorySetting(int level, int charm);

// 1 all right, 2 one wrong (two with a row of 6 or 7), 4 nothing right, else 3.
int GradeMemoryAnswer(const uint8_t* row, const uint8_t* answer, int length);
// 20, 12 and 8 points for grades 1, 2 and 3; 100 for five grade-1 answers.
int MemoryScore(const uint8_t counts[4]);
// The slot to fill after a kind went into `cursor`: the first empty one after
// it, cyclically among the row's slots; `cursor` itself when none is empty.
int NextMemoryCursor(const uint8_t* answer, int length, int cursor);

class CMemoryScene : public CMiniGameScene {
public:
    CMemoryScene();
    ~CMemoryScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int speakerId, int modeValue, int personId);
    int Run();
    void ShowRow();
    void RevealRow();
    int nGradeAnswer() const;
    void GiveGrade(int grade);
    void DrawTally(int highlighted, int pressed);
    void DrawQuestions();
    void DrawAnswer();
    void DrawSelection();
    void ShowResult(int score);

    int speaker = 1101;
    int person = 1101;
    CTextButton* confirm = nullptr;
    CPictureWindow* cursorMarker = nullptr;
    CCanvasWindow* questionsCanvas = nullptr;
    CCanvasWindow* tallyCanvas = nullptr;
    CPictureWindow* gradeBar = nullptr;
    CPictureWindow* cards[kMemorySlots] = {};
    CPictureWindow* cardItems[kMemorySlots] = {};
    CPictureWindow* slotFrames[kMemorySlots] = {};
    CPictureWindow* answerItems[kMemorySlots] = {};
    CPictureWindow* kindButtons[kMemoryKinds] = {};
    int mode = 10;
    uint32_t viewTime = 0;
    uint32_t viewing = 0;
    uint32_t answering = 0;
    uint32_t viewStart = 0;
    uint8_t questionsLeft = 5;
    uint8_t length = 3;
    uint8_t hover = kMemoryNoHover;
    uint8_t drawnHover = kMemoryNoHover;
    uint8_t cursor = 0;
    uint8_t row[kMemorySlots] = {6, 6, 6, 6, 6, 6, 6};
    uint8_t answer[kMemorySlots] = {6, 6, 6, 6, 6, 6, 6};
    uint8_t gradeCounts[4] = {};

    // The level the row's length came from.
    int Level() const { return m_level; }
    void NoteRunStart(MemoryRunRecord& record) const;

protected:
    void FreeParts() override;

private:
    void ResetQuestion();
    void TurnCards(int faceUp);
    int m_level = 0;
};

// The last run's row lengths and grades, for tests.
struct MemoryRunRecord {
    int length = 0;
    uint32_t viewTime = 0;
    int grades[5] = {};
    int score = -1;
};
MemoryRunRecord GetLastMemoryRun();
