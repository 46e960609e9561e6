// The arithmetic game (mini-game 11): six questions whose operators and
// result are given; the player fills the operand boxes with different digits
// 1..9 so that the expression, multiplication and division first, gives the
// result.
#pragma once

#include "engine/geometry.h"
#include "minigames/mini_game_scene.h"

#include <cstdint>

constexpr uint8_t kEmptyBox = 255;
constexpr uint8_t kNoOperator = 4;
constexpr int32_t kBoxEmptyValue = 0x7FFFFFFF;
constexpr int32_t kNotWholeValue = 65535;

// The value of operands[0..n) joined by operators[0..n-1) (0 ＋, 1 －, 2 ×,
// 3 ÷), worked exactly in ten-thousandths: kBoxEmptyValue when a box is
// empty, kNotWholeValue when the value is not a whole number.
int32_t EvaluateExpression(const uint8_t* operands, const uint8_t* operators, int n);

// The operands, the kinds of operator and the time per question (50-ms
// ticks) for the level (0..5) and the ability sum (intellect + politics).
struct ArithmeticSetting {
    int operands;
    int operatorKinds;
    uint32_t timeLimit;
};
ArithmeticSetting GetArithmeticSetting(int level, int abilitySum);

// A question: the operators and the result 1..9 some operands give.
struct ArithmeticQuestion {
    uint8_t operators[4] = {kNoOperator, kNoOperator, kNoOperator, kNoOperator};
    int32_t result = 0;
};
ArithmeticQuestion MakeQuestion(int operands, int operatorKinds);

// The box that takes the next digit after `current` took one: the next empty
// box in a circle, `current` itself when none is empty.
int NextArithmeticBox(const uint8_t* boxes, int n, int current);
// 16 a right answer, 100 for all six.
int ArithmeticScore(int right);
// The judge's message: 1619 right, 1620 a box left empty, 1621 wrong.
int ArithmeticVerdict(int32_t value, int32_t result);

// ------------------------------------------------------------------ scene

class CCanvasWindow;
class CPictureWindow;
class CTextButton;
struct ArithmeticRunRecord;

class CArithmeticScene : public CMiniGameScene {
public:
    CArithmeticScene() = default;
    ~CArithmeticScene() override { TearDown(); }

    int ForEachPart(PartVisit visit) override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    void SetUp(int speakerId, int modeValue, int personId);
    int Run();
    void PutQuestion();
    void DrawQuestion();
    void UpdateHover();
    void DrawResultPanel(int judged, int pressed);
    void DrawQuestionsLeft();
    // Judges what the boxes hold; 1 when right.
    int Judge();
    void ResetDisplay();

    int speaker = 1101;
    int person = 1101;
    CTextButton* digitButtons[9] = {};
    CTextButton* commandButtons[3] = {};
    CPictureWindow* boxes[4] = {};
    CPictureWindow* plates[4] = {};
    CPictureWindow* resultBox = nullptr;
    CPictureWindow* stamp = nullptr;
    CPictureWindow* slotMarker = nullptr;
    CCanvasWindow* expression = nullptr;
    CCanvasWindow* questionsCanvas = nullptr;
    CCanvasWindow* resultPanel = nullptr;
    CCanvasWindow* notes[3] = {};
    int mode = 10;
    uint32_t questionStart = 0;
    CPoint origin{};
    int32_t result = 0;
    uint32_t timeLimit = 0x7FFFFFFF;
    uint8_t operands[4] = {kEmptyBox, kEmptyBox, kEmptyBox, kEmptyBox};
    uint8_t operators[4] = {kNoOperator, kNoOperator, kNoOperator, kNoOperator};
    uint8_t operandCount = 2;
    uint8_t operatorKinds = 2;
    uint8_t hovered = 4;
    uint8_t current = 0;
    uint8_t questionsLeft = 6;
    uint8_t right = 0;
    uint8_t wrong = 0;
    uint32_t answering = 0;

    int Level() const { return m_level; }
    void NoteRunStart(ArithmeticRunRecord& record) const;
    void NoteRunEnd(ArithmeticRunRecord& record, int score) const;

protected:
    void FreeParts() override;

private:
    int m_level = 0;
};

// The last run's verdicts, for tests.
struct ArithmeticRunRecord {
    int level = -1;
    uint32_t timeLimit = 0;
    int verdicts[6] = {};
    int timeOuts = 0;
    int score = -1;
};
ArithmeticRunRecord GetLastArithmeticRun();
