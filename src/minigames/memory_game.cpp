/*
 * Runs five rounds of looking at a row, rebuilding it and being graded. PlayMemoryGame answers
 * with a fixed or automatic score or starts the scene, where SetUp builds the windows and Run
 * drives the rounds. Each round has two modal loops: the first, in ShowRow, is closed by OnTimer
 * once viewTime has passed, the second by the confirm button in OnEvent. The flags viewing and
 * answering tell those handlers which loop is running. The player's choices gather in answer, are
 * compared with row and end up in gradeCounts, from which Run takes the score.
 */
#include "minigames/memory_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/geometry.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "ui/cursor_set.h"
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

constexpr uint32_t kBackgroundImage = 0x8907F;
constexpr uint32_t kItemsImage = 0x89080;
constexpr uint32_t kCardsImage = 0x89081;
constexpr uint32_t kGradeBarImage = 0x89082;
constexpr uint32_t kSlotImage = 0x89083;
constexpr uint32_t kCursorPanelImage = 0x89005;
constexpr uint32_t kConfirmCommand = 256;
constexpr uint16_t kTextColour = 0x1084;
constexpr int kGame = 6;
constexpr int kMusicSkill = 14;
constexpr int kCharm = 4;

MemoryRunRecord g_lastRun;

CPictureWindow* NewImage(const CPoint& at, uint32_t z, uint32_t image) { return NewMiniGamePicture(at, z, image); }

void Free(CPictureWindow*& window) { FreeMiniGamePicture(window); }
void FreeCanvas(CCanvasWindow*& window) { FreeMiniGameCanvas(window); }
void ShowPart(CWindow* window, int show) { ShowMiniGamePart(window, show); }

// Shows the frame at x of a picture strip (each frame `w` wide).
void ShowFrame(CPictureWindow* window, int frameX, int w, int h) {
    if (!window) return;
    window->SetSourceRectPS(CPoint{frameX, 0}, CSize{w, h});
    window->SetSize(CSize{w, h});
    window->InvalidateIfShown();
}

int Charm(int id) { return GetAnyPersonById(id).nGetAbility(kCharm); }

}  // namespace

// Level 0 gives three slots and level 4 seven, where the cap also holds level 5. The view time
// grows with both charm and length: charm 60 with five slots gives 160 * 5 * 1000 / 300 = 2666 ms.
// Multiplying before dividing keeps the milliseconds that integer division would lose.
MemorySetting GetMemorySetting(int level, int charm) {
    const int length = std::min(level + 3, kMemorySlots);
    const auto view = static_cast<uint32_t>((charm + 100) * length * 1000 / 300);
    return MemorySetting{length, view};
}

// An empty slot holds 6, which no drawn kind equals, so it counts as wrong. Two wrong out of five
// give grade 3, but two out of six give grade 2. Grade 4 needs every slot wrong.
int GradeMemoryAnswer(const uint8_t* row, const uint8_t* answer, int length) {
    int wrong = 0;
    for (int i = 0; i < length; ++i)
        if (answer[i] != row[i]) ++wrong;
    if (wrong == 0) return 1;
    if (wrong == 1 || (wrong == 2 && length >= 6)) return 2;
    return wrong == length ? 4 : 3;
}

int MemoryScore(const uint8_t counts[4]) {
    if (counts[0] == 5) return 100;
    return 20 * counts[0] + 12 * counts[1] + 8 * counts[2];
}

// The search starts one step on because the slot at the cursor has just been filled. With five
// slots and the cursor at 3 it tries 4, 0, 1 and 2.
int NextMemoryCursor(const uint8_t* answer, int length, int cursor) {
    for (int step = 1; step < length; ++step) {
        const int slot = (cursor + step) % length;
        if (answer[slot] == kMemoryEmpty) return slot;
    }
    return cursor;
}

MemoryRunRecord GetLastMemoryRun() { return g_lastRun; }

// ------------------------------------------------------------------ scene

CMemoryScene::CMemoryScene() = default;

// A part that refuses does not stop the walk: the rest are still visited, and the result only
// tells whether all of them agreed. The confirm button is not visited here, since SetUp adds it as
// a child.
int CMemoryScene::ForEachPart(PartVisit visit) {
    int all = 1;
    CWindow* singles[] = {questionsCanvas, tallyCanvas, gradeBar};
    for (CWindow* w : singles)
        if (w && !visit(w)) all = 0;
    for (int i = 0; i < kMemorySlots; ++i) {
        CWindow* windows[] = {cards[i], cardItems[i], slotFrames[i], answerItems[i]};
        for (CWindow* w : windows)
            if (w && !visit(w)) all = 0;
    }
    for (CPictureWindow* w : kindButtons)
        if (w && !visit(w)) all = 0;
    if (cursorMarker && !visit(cursorMarker)) all = 0;
    return all;
}

void CMemoryScene::SetUp(int speakerId, int modeValue, int personId) {
    speaker = speakerId;
    mode = modeValue;
    person = personId;
    BeginMiniGameScene(*this, background, kBackgroundImage, savedMusic);
    // Mode 1 does not look at the person: with level 5 and charm 60 it shows seven cards for 3733
    // ms. Modes 4 to 9 stand for levels 0 to 5, and the remaining modes take the level from a
    // skill of the person.
    int level = 0, charm = 60;
    if (mode == 1) {
        level = 5;
    } else {
        const CPerson& p = GetAnyPersonById(person);
        charm = p.nGetAbility(kCharm);
        if (mode == 2) level = p.GetSkillLevel(7);
        else if (mode >= 4 && mode <= 9) level = mode - 4;
        else level = p.GetSkillLevel(kMusicSkill);
    }
    level = std::clamp(level, 0, 5);
    m_level = level;
    const MemorySetting setting = GetMemorySetting(level, charm);
    length = static_cast<uint8_t>(setting.length);
    viewTime = setting.viewTime;
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, speaker, GetProtagonistId(), 0);
    talk->SetSideVisible(2, 1);
    questionsCanvas = new CCanvasWindow;
    questionsCanvas->CreateCanvas(CPoint{28, 176}, 1281, CSize{128, 32}, nullptr);
    tallyCanvas = new CCanvasWindow;
    tallyCanvas->CreateCanvas(CPoint{16, 252}, 1281, CSize{128, 192}, nullptr);
    gradeBar = NewImage(CPoint{12, 300}, 1280, kGradeBarImage);
    // All seven slots get their windows whatever the length. After Attach only the first ones are
    // shown, so the other loops can run over kMemorySlots without null entries.
    for (int i = 0; i < kMemorySlots; ++i) {
        cards[i] = NewImage(CPoint{156 + 88 * i, 128}, 2, kCardsImage);
        ShowFrame(cards[i], 0, 88, 88);
        cardItems[i] = NewImage(CPoint{168 + 88 * i, 154}, 3, kItemsImage);
        ShowFrame(cardItems[i], 0, 64, 64);
    }
    for (int i = 0; i < kMemorySlots; ++i) {
        slotFrames[i] = NewImage(CPoint{160 + 88 * i, 286}, 2, kSlotImage);
        answerItems[i] = NewImage(CPoint{168 + 88 * i, 250}, 3, kItemsImage);
        ShowFrame(answerItems[i], 0, 64, 64);
    }
    for (int k = 0; k < kMemoryKinds; ++k) {
        kindButtons[k] = NewImage(CPoint{192 + 96 * k, 382}, 2, kItemsImage);
        ShowFrame(kindButtons[k], 64 * k, 64, 64);
    }
    hoverFrame = new CMiniGameFrameButton;
    hoverFrame->Create(179, 369, 90, 90, 257, 0);
    // The 90-pixel panel leaves 13 pixels on each side of a 64-pixel item, so it stands at 168 -
    // 13 = 155 and 250 - 13 = 237. DrawSelection uses the same offsets for the hover frame.
    cursorMarker = new CPictureWindow;
    cursorMarker->CreateSurface(CPoint{155, 237}, 256, kFormat8, CSize{90, 90}, nullptr, nullptr, nullptr, nullptr, 0,
                                0);
    DrawFramedPanelImage(cursorMarker->OwnedSurface(), 90, 90, kCursorPanelImage);
    confirm = CTextButton::CTextButtonCreate(kConfirmCommand, 1536, CRect(708, 328, 68, 40), 16, Big5C("決定"), this);
    AddChild(confirm);
    // Held, it keeps the scene's timer running.
    confirm->buttonFlags |= CSpriteButton::kParentTimer;
    // The button stays disabled until ShowRow has turned the cards face down again, so a row
    // cannot be confirmed while it is still visible.
    confirm->SetEnabled(0);
    Attach();
    for (int i = 0; i < kMemorySlots; ++i) {
        ShowPart(cards[i], i < length);
        ShowPart(cardItems[i], 0);
        ShowPart(slotFrames[i], i < length);
    }
    for (CPictureWindow* k : kindButtons) ShowPart(k, 1);
    ShowPart(questionsCanvas, 1);
    ShowPart(tallyCanvas, 1);
    ShowPart(gradeBar, 0);
    ShowPart(cursorMarker, 0);
    ShowPart(confirm, 1);
    DrawQuestions();
    // Row 4 does not exist, so no line of the tally is highlighted.
    DrawTally(4, 0);
    DrawAnswer();
    CContainer::Show();
    TransSlantWipe(1, 0);
    EndScreenUpdate();
    g_GameSound.PlayBGM(21, 1);
}

void CMemoryScene::TurnCards(int faceUp) {
    for (int i = 0; i < kMemorySlots; ++i) {
        ShowFrame(cards[i], faceUp ? 88 : 0, 88, 88);
        ShowPart(cardItems[i], faceUp && i < length ? 1 : 0);
    }
}

// Clears what the player did in the last question but not row, which Run draws afterwards. The
// cards are turned down first, so the new row cannot show before ShowRow opens it.
void CMemoryScene::ResetQuestion() {
    CUpdateScope update;
    TurnCards(0);
    hover = drawnHover = kMemoryNoHover;
    cursor = 0;
    std::fill(std::begin(answer), std::end(answer), kMemoryEmpty);
    DrawQuestions();
    ShowPart(gradeBar, 0);
    DrawTally(4, 0);
    DrawAnswer();
    DrawSelection();
}

void CMemoryScene::DrawQuestions() {
    if (CSurface* s = questionsCanvas ? questionsCanvas->OwnedSurface() : nullptr) {
        s->Clear(nullptr);
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{12, 24});
        printer.SetColour(kTextColour);
        printer.PrintfAt(0, 0, Big5C("剩下%w題"), static_cast<int>(questionsLeft));
        s->SetDirty(1);
        questionsCanvas->InvalidateIfShown();
    }
}

void CMemoryScene::DrawTally(int highlighted, int pressed) {
    CSurface* s = tallyCanvas ? tallyCanvas->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(kTextColour);
    printer.PrintAtXY(0, 0, Big5C("排列結果"));
    const char* labels[4] = {Big5C("真高明"), Big5C("好可惜"), Big5C("要加強"), Big5C("‧‧‧")};
    for (int r = 0; r < 4; ++r) {
        // The row being graded stands out: its glyphs outlined and shifted one
        // pixel right and down; pressed (while its bar sweeps) it is printed
        // one pixel up and to the left.
        const bool lit = r == highlighted;
        // The pressed shift needs both conditions: the other three rows stay in place while the
        // graded one moves.
        const int back = lit && pressed ? 1 : 0;
        printer.outline = lit ? 1 : 0;
        printer.PrintAtXY(8 - back, 36 + 32 * r - back, labels[r]);
        printer.PrintfAt(88 - back, 36 + 32 * r - back, "%w", static_cast<int>(gradeCounts[r]));
    }
    printer.outline = 0;
    printer.PrintfAt(40, 164, Big5C("／%w題"), 5);
    s->SetDirty(1);
    tallyCanvas->InvalidateIfShown();
}

void CMemoryScene::DrawAnswer() {
    for (int i = 0; i < kMemorySlots; ++i) {
        if (i < length && answer[i] != kMemoryEmpty) {
            // The kind doubles as the frame number in the item strip: kind 3 starts at x = 192. An
            // empty slot holds 6, which has no frame, so its window is hidden instead.
            ShowFrame(answerItems[i], 64 * answer[i], 64, 64);
            ShowPart(answerItems[i], 1);
        } else {
            ShowPart(answerItems[i], 0);
        }
    }
}

// One number covers everything the pointer can be over: 0 to 6 are answer slots, 7 to 12 the kinds
// and 13 nothing. Hover 9 is the third kind, at 179 + 96 * 2 = 371. The frame is only touched when
// the number changed, and it is moved before it is shown so that it does not appear at its old
// place.
void CMemoryScene::DrawSelection() {
    if (!hoverFrame) return;
    if (hover != drawnHover) {
        if (hover < kMemorySlots) hoverFrame->SetPos(155 + 88 * hover, 237);
        else if (hover < kMemoryNoHover) hoverFrame->SetPos(179 + 96 * (hover - kMemorySlots), 369);
        hoverFrame->SetVisible(hover != kMemoryNoHover ? 1 : 0);
        drawnHover = hover;
    }
    if (cursorMarker) {
        cursorMarker->SetPosXY(155 + 88 * cursor, 237);
        ShowPart(cursorMarker, 1);
    }
}

void CMemoryScene::OnTimer() {
    if (viewing) {
        // The unsigned subtraction stays right even when the tick counter wraps round between the
        // two readings.
        if (GetTickCount() - viewStart >= viewTime) g_ModalClose = 1;
        return;
    }
    if (!answering) return;
    if (hoverFrame) hoverFrame->OnTick();
    CUiManager* ui = GetUiManager();
    const CPoint mouse = ui ? ui->GetMousePos() : CPoint{-1, -1};
    uint8_t found = kMemoryNoHover;
    // Only slots within the row's length count. A hidden item window still gives its rectangle, so
    // an empty slot can be picked too.
    for (int i = 0; i < length && found == kMemoryNoHover; ++i)
        if (answerItems[i] && PointInRectInterior(mouse, answerItems[i]->GetRect())) found = static_cast<uint8_t>(i);
    for (int k = 0; k < kMemoryKinds && found == kMemoryNoHover; ++k)
        if (kindButtons[k] && PointInRectInterior(mouse, kindButtons[k]->GetRect()))
            found = static_cast<uint8_t>(kMemorySlots + k);
    hover = found;
    CUpdateScope update;
    DrawSelection();
}

void CMemoryScene::OnEvent(UiEventRecord& ev) {
    if (!answering) return;
    // Clicks only: the container also hears the pointer entering and leaving
    // its buttons, with their command ids.
    if (ev.code != kEventLeftClick && ev.code != kEventRightClick) return;
    if (ev.result == 512) return;
    if (ev.result == static_cast<int32_t>(kConfirmCommand)) {
        g_GameSound.PlaySE(118, 0, 1, 0);
        g_ModalResult = 1;
        // The button pushed the pointing hand as the mouse came over it; it
        // is disabled now and will not see the mouse leave.
        g_CursorSet.PopCursor();
        if (confirm) confirm->SetEnabled(0);
        return;
    }
    {
        CUpdateScope update;
        if (hoverFrame) hoverFrame->Press();
    }
    CUiManager* ui = GetUiManager();
    // The choice is read after the button is released, so a timer tick during this wait can still
    // change hover. A release over nothing leaves the answer as it was.
    while (ui && ui->bIsLeftButtonDown()) {
        WaitTicking(GetTickCount(), 50, this, false);
    }
    if (hover == kMemoryNoHover) return;
    g_GameSound.PlaySE(120, 0, 1, 0);
    // A kind goes into the slot at the cursor, which then moves to the next empty slot. Clicking a
    // slot only moves the cursor there, which is how a filled slot gets replaced. With the row
    // full the cursor stays put, and another kind overwrites the same slot.
    if (hover >= kMemorySlots) {
        answer[cursor] = static_cast<uint8_t>(hover - kMemorySlots);
        cursor = static_cast<uint8_t>(NextMemoryCursor(answer, length, cursor));
    } else {
        cursor = hover;
    }
    CUpdateScope update;
    DrawAnswer();
    // Forgetting the drawn hover makes DrawSelection place and show the frame again after the
    // press, even though the pointer has not moved.
    drawnHover = kMemoryNoHover;
    DrawSelection();
}

void CMemoryScene::ShowRow() {
    Say(speaker, 1542, 1, 0, nullptr);
    g_GameSound.PlaySE(180, 0, 3, 0);
    {
        CUpdateScope update;
        // The pictures are set while the cards are still face down and within one update, so an
        // item of the previous row does not flash up.
        for (int i = 0; i < length; ++i) ShowFrame(cardItems[i], 64 * row[i], 64, 64);
        TurnCards(1);
    }
    // The start is taken before viewing is set, because OnTimer compares the two as soon as the
    // flag is on; an old start would close the loop at once.
    viewStart = GetTickCount();
    viewing = 1;
    RunModal();
    viewing = 0;
    {
        CUpdateScope update;
        TurnCards(0);
        if (confirm) confirm->SetEnabled(1);
    }
    if (talk) talk->HideBalloon(0);
    Say(GetProtagonistId(), 1543, 0, 1, nullptr);
}

void CMemoryScene::RevealRow() {
    if (talk) talk->HideBalloon(2);
    Say(speaker, 1546, 0);
    ShowPart(cursorMarker, 0);
    WaitTicksOrInput(GetTickCount(), 1000);
    for (int i = 0; i < length; ++i) {
        // Taking the time before the card is drawn counts the drawing as part of its second, so
        // the rhythm does not drift. The item frames are still those ShowRow set.
        const uint32_t start = GetTickCount();
        g_GameSound.PlaySE(180, 0, 3, 0);
        {
            CUpdateScope update;
            ShowFrame(cards[i], 88, 88, 88);
            ShowPart(cardItems[i], 1);
        }
        WaitTicksOrInput(start, 1000);
    }
}

int CMemoryScene::nGradeAnswer() const { return GradeMemoryAnswer(row, answer, length); }

// Grades run from 1 to 4, and grade - 1 indexes the sounds, the tally rows and gradeCounts.
void CMemoryScene::GiveGrade(int grade) {
    if (talk) talk->HideBalloon(2);
    {
        CUpdateScope update;
        DrawTally(grade - 1, 1);
    }
    const int effects[4] = {148, 121, 140, 172};
    g_GameSound.PlaySE(effects[grade - 1], 0, 3, 0);
    gradeBar->SetPosXY(12, 300 + 32 * (grade - 1));
    // Seventeen steps widen the bar by 8 pixels each, from 0 to 128. At width 0 the bar is hidden,
    // since there is nothing to draw yet.
    for (int k = 0; k <= 16; ++k) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            const int width = 128 * k / 16;
            gradeBar->SetSourceRectPS(CPoint{0, 0}, CSize{width, 24});
            gradeBar->SetSize(CSize{width, 24});
            ShowPart(gradeBar, width > 0 ? 1 : 0);
        }
        WaitTicksOrInput(start, 20);
    }
    // The count goes up only after the sweep, so the tally drawn with the pressed row still shows
    // the old number and the next drawing the new one.
    ++gradeCounts[grade - 1];
    {
        CUpdateScope update;
        DrawTally(grade - 1, 0);
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(grade), 0);
    Say(speaker, 1547, 1, 0, nullptr);
}

void CMemoryScene::ShowResult(int score) {
    if (talk) talk->HideBalloon(2);
    if (mode >= 4 && mode <= 9) return;
    Say(speaker, 1548, 1, 0, nullptr);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
    if (score == 100) g_GameSound.PlaySE(150, 0, 0, 0);
    Say(GetProtagonistId(), 1549, 1, 1, nullptr);
    if (talk) talk->HideBalloon(2);
}

int CMemoryScene::Run() {
    if (AskMiniGameStart() == 1) {
        ExplainMiniGame(talk, speaker, 1537, 1541, 1363, nullptr);
    }
    if (talk) talk->HideBalloon(2);
    ShowStartBanner(2048, nullptr);
    int question = 0;
    while (questionsLeft > 0) {
        ResetQuestion();
        // Each slot is drawn independently, so a row may hold the same kind more than once.
        for (int i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(Rand(kMemoryKinds));
        ShowRow();
        answering = 1;
        {
            CUpdateScope update;
            DrawSelection();
        }
        RunModal();
        answering = 0;
        RevealRow();
        const int grade = nGradeAnswer();
        GiveGrade(grade);
        if (question < 5) g_lastRun.grades[question++] = grade;
        // The question is taken off after its grade, so while it is played the remaining count
        // still includes it. The ResetQuestion after the loop then shows 0.
        --questionsLeft;
    }
    ResetQuestion();
    if (talk) talk->HideBalloon(2);
    ShowEndBanner(2048, nullptr);
    const int score = MemoryScore(gradeCounts);
    g_lastRun.score = score;
    ShowResult(score);
    return score;
}

void CMemoryScene::FreeParts() {
    for (CPictureWindow*& k : kindButtons) Free(k);
    for (int i = 0; i < kMemorySlots; ++i) {
        Free(answerItems[i]);
        Free(slotFrames[i]);
    }
    Free(cursorMarker);
    FreeMiniGameButton(*this, confirm);
    for (int i = 0; i < kMemorySlots; ++i) {
        Free(cards[i]);
        Free(cardItems[i]);
    }
    FreeCanvas(tallyCanvas);
    Free(gradeBar);
    FreeCanvas(questionsCanvas);
}

void CMemoryScene::NoteRunStart(MemoryRunRecord& record) const {
    record.length = length;
    record.viewTime = viewTime;
}

// ------------------------------------------------------------------ entry

int PlayMemoryGame(int speaker, int mode, int person) {
    // The record is cleared before the early returns, so a fixed or automatic score leaves no
    // figures of an earlier run behind.
    g_lastRun = MemoryRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    // Ids outside 0 to 1099 fall back to the protagonist. The automatic score below uses the
    // protagonist's charm in any case, and is offered only in mode 10.
    const int who = person >= 0 && person < 1100 ? person : GetProtagonistId();
    if (mode == 10 && bIsMiniGameAutomatic(kGame, mode)) {
        TalkText(g_MessageText.GetText(1319), nullptr);
        const int s = Charm(GetProtagonistId()) / 2;
        return PracticeShapeScore(s);
    }
    return PlayMiniGameScene<CMemoryScene>(kGame, mode, g_lastRun,
                                           [&](CMemoryScene& scene) { scene.SetUp(speaker, mode, who); });
}
