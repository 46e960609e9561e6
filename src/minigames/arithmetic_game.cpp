/*
 * Runs one session of the arithmetic quiz and returns its score. PlayArithmeticGame clears the
 * shared run record, settles fixed or automatic scores at once, and otherwise hands a scene to
 * PlayMiniGameScene. SetUp has to come before Run, because it fixes the box count and time limit
 * and creates the windows the drawing methods use. For each question Run resets the display, talks
 * and enters the modal loop; there OnTimer and OnEvent work on operands, current and hovered until
 * a global modal flag ends the loop, and Judge scores what the boxes then hold.
 */
#include "minigames/arithmetic_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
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

namespace {

constexpr uint32_t kBackgroundImage = 0x890BF;
constexpr uint32_t kPlateImage = 0x890BA;
constexpr uint32_t kResultBoxImage = 0x890BB;
constexpr uint32_t kStampImage = 0x890BC;
constexpr uint32_t kBoxImage = 0x89063;
constexpr uint32_t kKeyImage = 0x89061;
constexpr uint32_t kPanelImage = 0x89005;
// Digit d has the command id 255 + d, so 1..9 take 256..264; OnEvent turns an id back into its
// digit the same way, and the other commands must stay outside that range.
constexpr uint32_t kFirstDigit = 256;
constexpr uint32_t kGive = 272, kCorrect = 273, kClear = 274;
constexpr int kGame = 11;
constexpr int kIntellect = 3;
constexpr int kPolitics = 2;
constexpr int kArithmeticSkill = 11;
constexpr uint16_t kText = 0x1084;
// Has to agree with the starting questionsLeft and the size of the verdicts array in the header,
// both 6, since Judge derives its array index from the two counts.
constexpr int kQuestions = 6;

ArithmeticRunRecord g_lastRun;

// Indexed by operator code, so the order has to follow the one EvaluateExpression works with; code
// 4 means no operator and has no glyph here.
const char* const kOperatorGlyph[4] = {"＋", "－", "×", "÷"};
const char* const kDigitGlyph[9] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};

struct ArithmeticLevel {
    int level;
    int sum;
};
// Picks the level and ability sum that set the difficulty. Mode 1 is the same for everybody: level
// 5 and sum 60 give four operands, four kinds of operator and 60 / 15 + 4 + 10 = 18 seconds. The
// other modes take the sum from the person, and the level from a skill or, for modes 4..9, from
// the mode itself.
ArithmeticLevel LevelOf(int mode, int personId) {
    if (mode == 1) return {5, 60};
    const CPerson& p = GetAnyPersonById(personId);
    const int sum = p.nGetAbility(kIntellect) + p.nGetAbility(kPolitics);
    const int level = mode == 2                  ? p.GetSkillLevel(7)
                      : (mode >= 4 && mode <= 9) ? mode - 4
                                                 : p.GetSkillLevel(kArithmeticSkill);
    return {std::clamp(level, 0, 5), sum};
}

}  // namespace

ArithmeticRunRecord GetLastArithmeticRun() { return g_lastRun; }

// Returns 0 if one visit failed, but a failure doesn't stop the round; the later parts are still
// visited.
int CArithmeticScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    for (CPictureWindow* b : boxes) each(b);
    for (CPictureWindow* p : plates) each(p);
    each(resultBox);
    each(stamp);
    each(slotMarker);
    each(expression);
    each(questionsCanvas);
    each(resultPanel);
    for (CCanvasWindow* n : notes) each(n);
    return all;
}

void CArithmeticScene::SetUp(int speakerId, int modeValue, int personId) {
    speaker = speakerId;
    mode = modeValue;
    person = personId;
    BeginMiniGameScene(*this, background, kBackgroundImage, savedMusic);
    const ArithmeticLevel at = LevelOf(mode, person);
    m_level = at.level;
    const ArithmeticSetting setting = GetArithmeticSetting(at.level, at.sum);
    operandCount = static_cast<uint8_t>(setting.operands);
    operatorKinds = static_cast<uint8_t>(setting.operatorKinds);
    timeLimit = setting.timeLimit;
    // Boxes stand 64 pixels apart, so each operand short of four moves the row right by half a
    // step, 32 pixels, and keeps its middle in place: four operands start at x 262, two at 326.
    origin = {262 + 32 * (4 - operandCount), 192};
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, speaker, kNoPerson, 0);
    talk->SetSideVisible(0, 1);
    questionsCanvas = NewSceneCanvas({76, 176}, 2, {104, 32});
    resultPanel = NewSceneCanvas({64, 252}, 2, {120, 128});
    stamp = NewMiniGamePicture({60, 300}, 1280, kStampImage);
    const struct {
        CPoint at;
        const char* text;
    } noteTexts[3] = {{{352, 464}, "請注意計算順序！"}, {{230, 506}, "由左至右依序計算"}, {{472, 506}, "先乘除後加減"}};
    for (int i = 0; i < 3; ++i) {
        notes[i] = NewSceneCanvas(noteTexts[i].at, 2, {152, 24});
        if (CSurface* s = notes[i]->OwnedSurface()) {
            CTextPrinter printer(s);
            printer.FitToSurface();
            printer.SetGlyphSize(CSize{8, 16});
            printer.SetColour(kText);
            printer.PrintAtXY(0, 0, Big5C(noteTexts[i].text));
            s->SetDirty(1);
        }
    }
    // All four pairs are created whatever the operand count; DrawQuestion shows just the first
    // operandCount of them. A plate carries the sign that follows its box, and the last one shown
    // carries the equals sign.
    for (int i = 0; i < 4; ++i) {
        boxes[i] = NewMiniGamePicture({origin.x + 64 * i, origin.y}, 4, kBoxImage);
        plates[i] = NewMiniGamePicture({origin.x + 64 * i + 33, origin.y}, 2, kPlateImage);
    }
    resultBox = NewMiniGamePicture({origin.x + 64 * operandCount - 16, origin.y - 16}, 3, kResultBoxImage);
    expression = NewSceneCanvas({264, 194}, 5, {300, 32});
    hoverFrame = new CMiniGameFrameButton;
    hoverFrame->Create(origin.x - 6, origin.y - 6, 46, 46, 7, 0);
    slotMarker = new CPictureWindow;
    slotMarker->CreateSurface(CPoint{origin.x - 6, origin.y - 6}, 6, kFormat8, CSize{46, 46}, nullptr, nullptr, nullptr,
                              nullptr, 0, 0);
    DrawFramedPanelImage(slotMarker->OwnedSurface(), 46, 46, kPanelImage);
    for (int d = 1; d <= 9; ++d) {
        // Keypad layout with 1 2 3 at the bottom and 7 8 9 on top: 5 lies in the middle, at x 284
        // + 44 = 328 and y 336 - 44 = 292.
        const CRect rect(284 + 44 * ((d - 1) % 3), 336 - 44 * ((d - 1) / 3), 40, 40);
        CTextButton* b = CTextButton::CreateWithFaces(kFirstDigit + static_cast<uint32_t>(d - 1), 1536, rect, kKeyImage,
                                                      CaptionColours(kText, 0x4520), Big5C(kDigitGlyph[d - 1]), 0, 8,
                                                      40, 0, 1, this);
        b->buttonFlags |= CSpriteButton::kParentTimer;
        AddChild(b);
        digitButtons[d - 1] = b;
    }
    const struct {
        uint32_t id;
        CRect rect;
        uint32_t style;
        const char* label;
    } commands[3] = {{kGive, CRect(416, 336, 148, 40), 16, "決定"},
                     {kCorrect, CRect(416, 248, 72, 40), 18, "訂正"},
                     {kClear, CRect(492, 248, 72, 40), 18, "刪除"}};
    for (int i = 0; i < 3; ++i) {
        commandButtons[i] = CTextButton::CTextButtonCreate(commands[i].id, 1536, commands[i].rect, commands[i].style,
                                                           Big5C(commands[i].label), this);
        commandButtons[i]->buttonFlags |= CSpriteButton::kParentTimer;
        AddChild(commandButtons[i]);
    }
    gauge = new CMiniGameTimeGauge;
    gauge->Create(684, 120, 1);
    gauge->SetMax(100);
    gauge->SetTime(0);
    Attach();
    ShowMiniGamePart(questionsCanvas, 1);
    ShowMiniGamePart(resultPanel, 1);
    for (CCanvasWindow* n : notes) ShowMiniGamePart(n, 1);
    for (CTextButton* b : digitButtons) ShowMiniGamePart(b, 1);
    for (CTextButton* b : commandButtons) ShowMiniGamePart(b, 1);
    ResetDisplay();
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    g_GameSound.PlayBGM(21, 1);
}

// Clears the board between questions. It doesn't touch operands, operators or result, which
// PutQuestion replaces later, but it does move current back to the first box, which PutQuestion
// leaves alone.
void CArithmeticScene::ResetDisplay() {
    for (int i = 0; i < 4; ++i) {
        ShowMiniGamePart(boxes[i], 0);
        ShowMiniGamePart(plates[i], 0);
    }
    ShowMiniGamePart(resultBox, 0);
    ShowMiniGamePart(expression, 0);
    ShowMiniGamePart(slotMarker, 0);
    if (hoverFrame) hoverFrame->SetVisible(0);
    for (CTextButton* b : digitButtons)
        if (b) b->SetEnabled(1);
    // 4 is one past the last box index and means that the mouse is over no box.
    hovered = 4;
    current = 0;
    DrawQuestionsLeft();
    DrawResultPanel(-1, 0);
}

void CArithmeticScene::DrawQuestionsLeft() {
    CSurface* s = questionsCanvas ? questionsCanvas->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(kText);
    printer.PrintfAt(0, 0, Big5C("剩下%w題"), static_cast<int>(questionsLeft));
    s->SetDirty(1);
    questionsCanvas->InvalidateIfShown();
}

// Draws both tallies from right and wrong. judged picks the row to outline, 0 for right answers, 1
// for wrong ones and -1 for neither; pressed moves that row one pixel up and left, so Judge can
// show it pushed in and then released.
void CArithmeticScene::DrawResultPanel(int judged, int pressed) {
    CSurface* s = resultPanel ? resultPanel->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(kText);
    printer.PrintAtXY(36, 0, Big5C("結果"));
    const char* labels[2] = {Big5C("答對"), Big5C("答錯")};
    const int counts[2] = {right, wrong};
    for (int line = 0; line < 2; ++line) {
        const bool lit = line == judged;
        const int back = lit && pressed ? 1 : 0;
        printer.outline = lit ? 1 : 0;
        printer.outlineColour = 0x7FFF;
        printer.PrintAtXY(8 - back, 36 + 32 * line - back, labels[line]);
        printer.PrintfAt(88 - back, 36 + 32 * line - back, "%w", counts[line]);
    }
    printer.outline = 0;
    printer.PrintfAt(40, 101, Big5C("／%w題"), kQuestions);
    s->SetDirty(1);
    resultPanel->InvalidateIfShown();
}

void CArithmeticScene::DrawQuestion() {
    const int n = operandCount;
    for (int i = 0; i < n; ++i) {
        ShowMiniGamePart(boxes[i], 1);
        ShowMiniGamePart(plates[i], 1);
    }
    ShowMiniGamePart(resultBox, 1);
    if (CSurface* s = expression ? expression->OwnedSurface() : nullptr) {
        s->Clear(nullptr);
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{12, 24});
        printer.SetColour(kText);
        printer.outline = 1;
        printer.outlineColour = 0x7FFF;
        // The canvas stands at (264, 194); the positions count from the origin.
        const int dx = origin.x - 264, dy = origin.y - 194;
        for (int i = 0; i < n; ++i) {
            if (operands[i] != kEmptyBox)
                printer.PrintfAt(dx + 5 + 64 * i, dy + 5, "%w", static_cast<int>(operands[i]));
            if (i + 1 < n && operators[i] < 4)
                printer.PrintAtXY(dx + 36 + 64 * i, dy + 5, Big5C(kOperatorGlyph[operators[i]]));
        }
        printer.PrintAtXY(dx + 36 + 64 * (n - 1), dy + 5, Big5C("＝"));
        printer.PrintfAt(dx + 68 + 64 * (n - 1), dy + 5, "%w", static_cast<int>(result));
        printer.outline = 0;
        s->SetDirty(1);
        expression->InvalidateIfShown();
    }
    ShowMiniGamePart(expression, 1);
    for (int d = 1; d <= 9; ++d) {
        // A digit already in a box has its button disabled, which is what keeps the operands
        // different. Overwriting or clearing a box enables its old digit again at the next redraw.
        const bool used = std::find(operands, operands + n, static_cast<uint8_t>(d)) != operands + n;
        if (digitButtons[d - 1]) digitButtons[d - 1]->SetEnabled(used ? 0 : 1);
    }
}

void CArithmeticScene::UpdateHover() {
    CUiManager* ui = GetUiManager();
    const CPoint mouse = ui ? ui->GetMousePos() : CPoint{-1, -1};
    hovered = 4;
    for (int i = 0; i < operandCount; ++i)
        if (boxes[i] && PointInRectInterior(mouse, boxes[i]->GetRect())) {
            hovered = static_cast<uint8_t>(i);
            break;
        }
    if (hoverFrame) {
        if (hovered < 4) hoverFrame->SetPos(origin.x + 64 * hovered - 6, origin.y - 6);
        hoverFrame->SetVisible(hovered < 4 ? 1 : 0);
    }
    if (slotMarker) slotMarker->SetPosXY(origin.x + 64 * current - 6, origin.y - 6);
    ShowMiniGamePart(slotMarker, 1);
}

void CArithmeticScene::OnTimer() {
    // Between questions, while people talk, the clock and the hover stand still.
    if (!answering) return;
    CUpdateScope update;
    if (hoverFrame) hoverFrame->OnTick();
    const uint32_t now = GetTickCount();
    // Elapsed milliseconds become 50-ms ticks, the unit of timeLimit; the unsigned subtraction
    // stays right when the tick counter wraps.
    if (gauge) gauge->SetTime(static_cast<int>((now - questionStart) / 50));
    UpdateHover();
    // Ends the modal loop on timeout; a limit of 360 ticks closes it after 18000 ms.
    if (now - questionStart >= timeLimit * 50) g_ModalClose = 1;
}

void CArithmeticScene::OnEvent(UiEventRecord& ev) {
    if (!answering || ev.code != kEventLeftClick || ev.result == 512) return;
    const auto command = static_cast<uint32_t>(ev.result);
    if (command >= kFirstDigit && command < kFirstDigit + 9) {
        g_GameSound.PlaySE(120, 0, 1, 0);
        // A digit overwrites whatever current holds. Once all the boxes are full current no longer
        // moves, so further digits keep replacing that same box.
        operands[current] = static_cast<uint8_t>(command - kFirstDigit + 1);
        current = static_cast<uint8_t>(NextArithmeticBox(operands, operandCount, current));
        CUpdateScope update;
        UpdateHover();
        DrawQuestion();
        return;
    }
    if (command == kGive) {
        g_GameSound.PlaySE(118, 0, 1, 0);
        // Ends the modal loop as an answer given rather than a timeout. Boxes may still be empty,
        // and Judge then reports 1620.
        g_ModalResult = 1;
        return;
    }
    if (command == kCorrect || command == kClear) {
        g_GameSound.PlaySE(120, 0, 1, 0);
        if (command == kCorrect) {
            // With only box 0 filled and box 1 current, the first press just moves back to box 0
            // and the second one empties it.
            operands[current] = kEmptyBox;
            if (current > 0) --current;
        } else {
            std::fill(std::begin(operands), std::end(operands), kEmptyBox);
            current = 0;
        }
        CUpdateScope update;
        UpdateHover();
        DrawQuestion();
        return;
    }
    {
        // Other clicks may choose a box. The press is drawn in its own update scope, which closes
        // before the wait for the button's release.
        CUpdateScope update;
        if (hoverFrame) hoverFrame->Press();
        UpdateHover();
    }
    CUiManager* ui = GetUiManager();
    while (ui && ui->bIsLeftButtonDown()) WaitTicking(GetTickCount(), 50, this, false);
    if (hovered < 4) {
        current = hovered;
        CUpdateScope update;
        UpdateHover();
    }
}

// Takes over the operators and the result but not the digits behind them, so Judge accepts any
// filling that gives the result, not just the one MakeQuestion drew.
void CArithmeticScene::PutQuestion() {
    const ArithmeticQuestion q = MakeQuestion(operandCount, operatorKinds);
    std::copy(std::begin(q.operators), std::end(q.operators), operators);
    std::fill(std::begin(operands), std::end(operands), kEmptyBox);
    result = q.result;
}

// Judges the boxes as they stand, also after a timeout, so a complete right answer counts even
// when it wasn't handed in. The result is 1..9, so neither the empty-box value 0x7FFFFFFF nor the
// not-whole value 65535 can match it.
int CArithmeticScene::Judge() {
    const int32_t v = EvaluateExpression(operands, operators, operandCount);
    const int isRight = v == result ? 1 : 0;
    if (talk) talk->HideBalloon(2);
    {
        CUpdateScope update;
        DrawResultPanel(isRight ? 0 : 1, 1);
    }
    g_GameSound.PlaySE(isRight ? 151 : 172, 0, 3, 0);
    if (stamp) stamp->SetPosXY(60, isRight ? 300 : 332);
    // Unrolls the stamp from the left in 16 steps of 8 pixels, up to 128 by 24; the step k = 0
    // keeps it hidden while its width is zero.
    for (int k = 0; k <= 16; ++k) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            if (stamp) {
                stamp->SetSourceRectPS(CPoint{0, 0}, CSize{8 * k, 24});
                stamp->SetSize(CSize{8 * k, 24});
                ShowMiniGamePart(stamp, k > 0);
            }
        }
        WaitTicksOrInput(start, 20);
    }
    if (isRight) ++right;
    else ++wrong;
    {
        CUpdateScope update;
        DrawResultPanel(isRight ? 0 : 1, 0);
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 1);
    const int verdict = ArithmeticVerdict(v, result);
    // Run lowers questionsLeft after Judge returns, so the first question gives 6 - 6 = 0 and the
    // last 6 - 1 = 5.
    const int asked = kQuestions - questionsLeft;
    if (asked >= 0 && asked < kQuestions) g_lastRun.verdicts[asked] = verdict;
    Say(speaker, static_cast<uint32_t>(verdict), 1);
    return isRight;
}

int CArithmeticScene::Run() {
    const int me = GetProtagonistId();
    if (AskMiniGameStart() == 1) {
        ExplainMiniGame(talk, speaker, 1611, 1615, 1363, this);
    }
    if (talk) talk->HideBalloon(2);
    ShowStartBanner(2048, nullptr);
    while (questionsLeft > 0) {
        {
            CUpdateScope update;
            ResetDisplay();
            ShowMiniGamePart(stamp, 0);
            if (gauge) {
                gauge->SetMax(static_cast<int>(timeLimit));
                gauge->SetTime(0);
            }
        }
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
        g_MessageText.SetNumberArg(questionsLeft, 0);
        Say(speaker, 1616, 1);
        Say(me, 1617, 0);
        PutQuestion();
        {
            CUpdateScope update;
            UpdateHover();
            DrawQuestion();
        }
        answering = 1;
        // Taken right before the modal loop, so the talk above costs no answering time.
        questionStart = GetTickCount();
        const int r = RunModal();
        answering = 0;
        if (r == -1) {
            ++g_lastRun.timeOuts;
            g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
            Say(speaker, 1618, 1);
        }
        Judge();
        --questionsLeft;
    }
    {
        CUpdateScope update;
        ResetDisplay();
    }
    if (talk) talk->HideBalloon(2);
    ShowEndBanner(2048, nullptr);
    const int score = ArithmeticScore(right);
    if (talk) talk->HideBalloon(2);
    // Modes 4..9 get their score without the closing lines.
    if (mode < 4 || mode > 9) {
        Say(speaker, 1548, 1);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
        if (score == 100) g_GameSound.PlaySE(150, 0, 0, 0);
        Say(me, 1549, 1);
        if (talk) talk->HideBalloon(2);
    }
    return score;
}

void CArithmeticScene::FreeParts() {
    for (CTextButton*& b : digitButtons) FreeMiniGameButton(*this, b);
    for (CTextButton*& b : commandButtons) FreeMiniGameButton(*this, b);
    FreeMiniGamePicture(slotMarker);
    for (CPictureWindow*& b : boxes) FreeMiniGamePicture(b);
    for (CPictureWindow*& p : plates) FreeMiniGamePicture(p);
    FreeMiniGamePicture(resultBox);
    FreeMiniGamePicture(stamp);
    FreeMiniGameCanvas(expression);
    FreeMiniGameCanvas(questionsCanvas);
    FreeMiniGameCanvas(resultPanel);
    for (CCanvasWindow*& n : notes) FreeMiniGameCanvas(n);
}

void CArithmeticScene::NoteRunStart(ArithmeticRunRecord& record) const {
    record.level = Level();
    record.timeLimit = timeLimit;
}

void CArithmeticScene::NoteRunEnd(ArithmeticRunRecord& record, int score) const { record.score = score; }

// Clears the record first, so a fixed or automatic score leaves level and score at -1 in it. An id
// outside 0..1099 means the protagonist.
int PlayArithmeticGame(int speaker, int mode, int personId) {
    g_lastRun = ArithmeticRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    const int who = personId >= 0 && personId < 1100 ? personId : GetProtagonistId();
    if (mode == 10 && bIsMiniGameAutomatic(kGame, mode)) {
        const CPerson& p = GetAnyPersonById(GetProtagonistId());
        // Abilities of 80 and 60 give (80 + 60) / 4 = 35 as the input for the practice score; this
        // branch takes the protagonist, whatever personId says.
        const int s = (p.nGetAbility(kIntellect) + p.nGetAbility(kPolitics)) / 4;
        TalkText(g_MessageText.GetText(1319), nullptr);
        return PracticeShapeScore(s);
    }
    return PlayMiniGameScene<CArithmeticScene>(kGame, mode, g_lastRun,
                                               [&](CArithmeticScene& scene) { scene.SetUp(speaker, mode, who); });
}
