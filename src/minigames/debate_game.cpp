/*
 * Plays the debate card game from the deal to the score. RunDebateGame returns a fixed or
 * automatic score, or plays a scene whose SetUp deals the cards and makes the windows before Run
 * loops over the rounds. Both sides draw from one shared row, and the two cards of a round meet in
 * Resolve, which shifts the totals and settles who leads next. OnEvent leaves a click in
 * pendingCard and OnTimer sets done when time is up; Run acts on both. playerCard and opponentCard
 * (-1 while unplayed) and opponentPlayed together tell whose turn it is, so they must be changed
 * in step.
 */
#include "minigames/debate_game.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "minigames/mini_game_frame.h"
#include "minigames/mini_games.h"
#include "minigames/scene_parts.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kDebateGameBackdropImage = 0x8905D;
constexpr uint32_t kPlayerMarkerImage = 0x8905E;
constexpr uint32_t kOpponentMarkerImage = 0x8905F;
constexpr uint32_t kRoundMarkerImage = 0x89060;
constexpr uint32_t kCardFaceImage = 0x89061;
constexpr uint32_t kPlainCardImage = 0x89062;
constexpr uint32_t kSlotImage = 0x89063;
// Card i's button has the id 256 + i. SetUp hands the ids out and OnEvent subtracts the base
// again, so a result of 259 means card 3.
constexpr uint32_t kFirstCard = 256;
constexpr int kDebateGameGame = 4;
constexpr int kDebateGameIntellect = 3;
constexpr int kDebateGameCharm = 4;
constexpr int kEloquence = 13;
constexpr uint16_t kDebateGameText = 0x1084;
constexpr uint16_t kShadow = 0x7FFF;
const char* const kDebateGameDigitGlyph[9] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};

// RunDebateGame resets this before anything else, Resolve counts the rounds in it and Run fills in
// the totals and the score. A game that never opens the scene leaves the defaults, with a score of
// -1.
DebateRunRecord g_debateGameLastRun;

// The scene's default extra of 144 falls outside this range, so it brings no job opening.
bool DebateGameIsJobType(int extra) { return extra >= 0 && extra <= 141; }
// Ids outside 0..1099, such as the scene's default 1101, stand for the protagonist. The person
// found here supplies the skill and abilities; the spoken lines use the protagonist in any case.
int Who(int id) { return id >= 0 && id < 1100 ? id : GetProtagonistId(); }

// Cards fill two columns, left to right and then down, with the row spacing chosen by the number
// dealt. With 10 cards, card 5 is in column 1 of row 2, at x 610 + 48 = 658 and y 168 + 128 = 296.
CPoint CardPlace(int i, int cards) {
    const int y = cards == 10 ? 168 + 64 * (i / 2) : cards == 13 ? 152 + 48 * (i / 2) : 156 + 56 * (i / 2);
    return CPoint{610 + 48 * (i % 2), y};
}

// Sets the style for values and totals. Half-width glyphs are 12 wide and full-width ones 24,
// which is why the signs and numbers below are placed in steps of 24.
void BigPrinter(CTextPrinter& printer) {
    printer.FitToSurface();
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(kDebateGameText);
    printer.shadow = 1;
    printer.shadowColour = kShadow;
}

}  // namespace

DebateRunRecord GetLastDebateRun() { return g_debateGameLastRun; }

// A single digit is padded to two places, which leaves the place at x 24 free for the sign: -7
// gives size 7 with the sign at 24, while -12 gives size 12 with the sign at 0. Zero and positive
// totals keep a null sign, which PrintTotal skips.
DebateTotalText FormatDebateTotal(int total) {
    DebateTotalText t{nullptr, 24, std::abs(total)};
    if (total < 0) {
        t.sign = Big5C("－");
        t.signX = t.size >= 10 ? 0 : 24;
    }
    return t;
}

// A failing visit clears the result but does not stop the walk, so the remaining windows are still
// visited. Null parts are skipped. The card buttons are not in this walk; SetUp adds them as
// children instead.
int CDebateScene::ForEachPart(PartVisit visit) {
    int all = 1;
    auto each = [&](CWindow* w) {
        if (w && !visit(w)) all = 0;
    };
    each(board);
    each(roundMarker);
    each(playerMarker);
    each(opponentMarker);
    for (int s = 0; s < 2; ++s) {
        for (int r = 0; r < kDebateRounds; ++r) {
            each(slots[s][r]);
            each(slotValues[s][r]);
            each(differences[s][r]);
        }
        each(totals[s]);
    }
    for (CPictureWindow* w : plainCards) each(w);
    return all;
}

// Must finish before Run, which relies on the dealt row, the totals and the time limit. Every part
// is made here once and hidden except the board; later steps just show, move or redraw them.
void CDebateScene::SetUp(int opponentId, int modeValue, int playerId, int extraValue) {
    opponent = opponentId;
    mode = modeValue;
    extra = extraValue;
    player = Who(playerId);
    // The level, the totals and the row are dealt before anything polls
    // input, so a seed fixes them.
    const CPerson& p = GetAnyPersonById(player);
    // Modes 4 to 9 set the level directly as 0 to 5, so mode 6 plays at level 2. In other modes it
    // comes from the player's skill.
    start = DealDebateStart(mode >= 4 && mode <= 9 ? mode - 4 : p.GetSkillLevel(kEloquence));
    BuildDebateRow(start.cards, &row);
    playerTotal = start.playerTotal;
    opponentTotal = start.opponentTotal;
    // Counted in units of 20 ms, as OnTimer measures it: a limit of 1000 would be 20 seconds.
    timeLimit =
        static_cast<uint32_t>(DebateTimeLimit(p.nGetAbility(kDebateGameIntellect), p.nGetAbility(kDebateGameCharm)));
    BeginMiniGameScene(*this, background, kDebateGameBackdropImage, savedMusic);
    board = NewSceneCanvas(CPoint{50, 120}, 2, CSize{624, 356});
    if (CSurface* s = board->OwnedSurface()) {
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{8, 16});
        printer.SetColour(kDebateGameText);
        printer.shadow = 1;
        printer.shadowColour = kShadow;
        for (int k = 0; k < kDebateRounds; ++k) printer.PrintfAt(26 + 80 * k, 168, Big5C("第%w次"), k + 1);
        printer.PrintAtXY(434, 72, Big5C("與對方差距"));
        printer.PrintAtXY(458, 92, Big5C("總計"));
        printer.PrintAtXY(434, 232, Big5C("最接近２１"));
        printer.PrintAtXY(434, 252, Big5C("的人就算贏"));
        printer.PrintAtXY(0, 140, Big5C("差"));
        printer.PrintAtXY(0, 196, Big5C("差"));
        printer.shadow = 0;
        printer.SetColour(0x2108);
        printer.PrintAtXY(418, 272, Big5C("２２以上則算輸"));
        printer.PrintAtXY(586, 4, Big5C("論陣"));
        s->SetDirty(1);
    }
    // Each round has its own column, 80 pixels apart; for r = 2 the slots are at x 242. Side 0,
    // the opponent, is the upper row and side 1 the lower. MoveMarkers uses the same step of 80,
    // so the two must change together.
    for (int r = 0; r < kDebateRounds; ++r)
        for (int side = 0; side < 2; ++side) {
            const CPoint slot{82 + 80 * r, side == 0 ? 202 : 354};
            slots[side][r] = NewMiniGamePicture(slot, 3, kSlotImage);
            slotValues[side][r] = NewSceneCanvas(slot, 4, CSize{40, 40});
            differences[side][r] = NewSceneCanvas(CPoint{72 + 80 * r, side == 0 ? 256 : 312}, 3, CSize{72, 32});
        }
    totals[0] = NewSceneCanvas(CPoint{492, 256}, 3, CSize{72, 32});
    totals[1] = NewSceneCanvas(CPoint{492, 312}, 3, CSize{72, 32});
    roundMarker = NewMiniGamePicture(CPoint{72, 248}, 2, kRoundMarkerImage);
    playerMarker = NewMiniGamePicture(CPoint{60, 328}, 5, kPlayerMarkerImage);
    opponentMarker = NewMiniGamePicture(CPoint{60, 160}, 5, kOpponentMarkerImage);
    plainFaces = LoadTileSurface(kPlainCardImage);
    for (int i = 0; i < kDebateMaxCards; ++i) {
        const CPoint at = CardPlace(i, start.cards);
        // The clamp keeps the index inside the nine glyphs. Buttons past the end of the row get an
        // empty caption, and ShowButtons keeps them hidden.
        const char* face = i < row.count ? Big5C(kDebateGameDigitGlyph[std::clamp(row.value[i], 1, 9) - 1]) : "";
        // The pressed card keeps the plain colour; the one under the mouse lights up.
        buttons[i] = CTextButton::CreateWithFaces(
            kFirstCard + static_cast<uint32_t>(i), 1536, CRect(at.x, at.y, 40, 40), kCardFaceImage,
            {kDebateGameText, kDebateGameText, 0x4520, kGreyedCaptionColour}, face, 0, 8, 40, 0, 1, this);
        buttons[i]->buttonFlags |= CSpriteButton::kParentTimer;
        AddChild(buttons[i]);
        // The picture lies at the same place as the button and stands in for it while the player
        // may not choose.
        plainCards[i] = NewScenePicture(at, 1535, CSize{40, 40});
        DrawPlainCard(i);
    }
    gauge = new CMiniGameTimeGauge;
    gauge->Create(728, 120, 1);
    talk = new CMiniGameTalkPanel;
    talk->Create(1280, opponent, kNoPerson, 0);
    Attach();
    ShowMiniGamePart(board, 1);
    for (int side = 0; side < 2; ++side) {
        for (int r = 0; r < kDebateRounds; ++r) {
            ShowMiniGamePart(slots[side][r], 0);
            ShowMiniGamePart(slotValues[side][r], 0);
            ShowMiniGamePart(differences[side][r], 0);
        }
        ShowMiniGamePart(totals[side], 0);
    }
    ShowMiniGamePart(roundMarker, 0);
    ShowMiniGamePart(playerMarker, 0);
    ShowMiniGamePart(opponentMarker, 0);
    for (int i = 0; i < kDebateMaxCards; ++i) {
        ShowMiniGamePart(buttons[i], 0);
        ShowMiniGamePart(plainCards[i], 0);
    }
    ShowMiniGameScene(*this);
}

// Colour 0 is the transparent key and the surface is filled with it first, so nothing of the
// earlier drawing remains. A used card takes the tile at x 120 and a dark digit; the others take
// the tile at x 0.
void CDebateScene::DrawPlainCard(int i) {
    CSurface* s = plainCards[i] ? plainCards[i]->OwnedSurface() : nullptr;
    if (!s) return;
    s->SetColourKey16(0);
    s->FillRect(nullptr, 0);
    const int used = i < row.count && !row.available[i];
    if (plainFaces) {
        const CRect at(0, 0, 40, 40), from(used ? 120 : 0, 0, 40, 40);
        s->Blit(plainFaces, &at, &from, 255);
    }
    if (i < row.count) {
        CTextPrinter printer(s);
        printer.FitToSurface();
        printer.SetGlyphSize(CSize{12, 24});
        printer.SetColour(used ? 0x2108 : kDebateGameText);
        printer.PrintfAt(8, 8, "%w", row.value[i]);
    }
    s->SetDirty(1);
    plainCards[i]->InvalidateIfShown();
}

void CDebateScene::Explain() {
    const int me = GetProtagonistId();
    if (!talk) return;
    talk->SetSideVisible(0, 1);
    // Declining skips just the explanation: Run carries on with the game.
    if (AskMiniGameStart() == 0) return;
    int speaker = opponent;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
    // For a job, person 1073 gives the opening and the explanation in the opponent's place; the
    // panel is set back to the opponent at the end.
    if (mode == 0 && DebateGameIsJobType(extra)) {
        speaker = 1073;
        MiniGameJobOpening(talk, MiniGameJobName(extra).c_str(), this);
    }
    static constexpr uint32_t kLines[] = {1481, 1482, 1483, 1484, 1486};
    const MiniGameExplanation text{kLines, 5, 1361, 1366, opponent == 1073 ? 1393u : 1408u};
    ExplainMiniGameLines(talk, speaker, text, this);
    talk->SetPerson(opponent, 0);
    talk->HideBalloon(2);
}

// Call this after every change to the row. It rebuilds values for the opponent's choice, and
// enables and redraws the cards to match row.available.
void CDebateScene::Refresh() {
    valueCount = row.AvailableValues(values);
    for (int i = 0; i < kDebateMaxCards; ++i) {
        if (buttons[i]) buttons[i]->SetEnabled(i < row.count && row.available[i] ? 1 : 0);
        DrawPlainCard(i);
    }
}

// Swaps the whole row between clickable buttons and plain pictures, so exactly one of the two
// shows for each dealt card. Places beyond row.count show neither.
void CDebateScene::ShowButtons(int show) {
    CUpdateScope update;
    for (int i = 0; i < kDebateMaxCards; ++i) {
        ShowMiniGamePart(buttons[i], show && i < row.count ? 1 : 0);
        ShowMiniGamePart(plainCards[i], !show && i < row.count ? 1 : 0);
    }
}

// Moves all three markers to the current round's column but shows just the round marker. Whose
// marker is visible depends on the turn, so the callers decide that.
void CDebateScene::MoveMarkers() {
    if (roundMarker) roundMarker->SetPosXY(72 + 80 * round, 248);
    if (playerMarker) playerMarker->SetPosXY(60 + 80 * round, 328);
    if (opponentMarker) opponentMarker->SetPosXY(60 + 80 * round, 160);
    ShowMiniGamePart(roundMarker, 1);
}

void CDebateScene::PrintValue(CCanvasWindow* canvas, int value) {
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    BigPrinter(printer);
    printer.PrintfAt(8, 8, "%w", value);
    s->SetDirty(1);
    ShowMiniGamePart(canvas, 1);
    canvas->InvalidateIfShown();
}

// A zero difference is printed with a plus sign on both sides, as only values below zero take the
// minus.
void CDebateScene::PrintSigned(CCanvasWindow* canvas, int value) {
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    BigPrinter(printer);
    printer.PrintAtXY(0, 4, Big5C(value < 0 ? "－" : "＋"));
    printer.PrintfAt(24, 4, "%w", std::abs(value));
    s->SetDirty(1);
    ShowMiniGamePart(canvas, 1);
    canvas->InvalidateIfShown();
}

void CDebateScene::PrintTotal(CCanvasWindow* canvas, int value) {
    CSurface* s = canvas ? canvas->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    BigPrinter(printer);
    const DebateTotalText t = FormatDebateTotal(value);
    printer.PrintfAt(24, 4, "%2w", t.size);
    if (t.sign) printer.PrintAtXY(t.signX, 4, t.sign);
    s->SetDirty(1);
    ShowMiniGamePart(canvas, 1);
    canvas->InvalidateIfShown();
}

// Plays the opponent's card, either leading the round or answering the player. Run calls it
// whenever opponentPlayed is 0.
void CDebateScene::OpponentTurn() {
    {
        CUpdateScope update;
        ShowMiniGamePart(opponentMarker, 1);
        ShowMiniGamePart(playerMarker, 0);
    }
    valueCount = row.AvailableValues(values);
    // playerCard is still -1 when the opponent leads, and holds the value to answer when the
    // player led. The card is picked before the pause, but taken from the row after it.
    const int v = ChooseDebateCard(round, playerTotal, opponentTotal, values, valueCount, playerCard);
    const std::string thinking = g_MessageText.GetText(1490);
    static const char* const kDots[3] = {"‧", "‧‧", "‧‧‧"};
    for (const char* dots : kDots) {
        if (talk) talk->Say(opponent, (thinking + Big5C(dots)).c_str(), 0, 0, nullptr);
        // The round clock keeps running here, so the three waits of 500 ms cost about 75 units of
        // the round's time.
        WaitTicking(GetTickCount(), 500, this, false);
        // OnTimer can end the game during the wait. Leaving here keeps the row and the totals as
        // they were.
        if (done) return;
    }
    row.Use(v);
    opponentCard = v;
    opponentPlayed = 1;
    {
        CUpdateScope update;
        Refresh();
        ShowMiniGamePart(slots[0][round], 1);
        PrintValue(slotValues[0][round], v);
    }
    g_GameSound.PlaySE(134, 0, 1, 0);
    // The player led, so both cards are now down. Otherwise the player still has to answer, and
    // the buttons are shown for that.
    if (playerCard >= 0) {
        Resolve();
        return;
    }
    if (talk) talk->SayMessage(opponent, 1489, 0, 0, nullptr);
    {
        CUpdateScope update;
        ShowMiniGamePart(opponentMarker, 0);
        ShowMiniGamePart(playerMarker, 1);
    }
    ShowButtons(1);
}

// The first test drops clicks that come out of turn. opponentPlayed is also 1 when the player
// leads, so it means that the opponent is not due to move, not that his card is down.
void CDebateScene::PlayerCard(int i) {
    if (!inputEnabled || done || round >= kDebateRounds || playerCard >= 0 || !opponentPlayed) return;
    if (i < 0 || i >= row.count || !row.available[i]) return;
    // Marks this very place in the row rather than a value, so of two equal cards the one clicked
    // is used up.
    row.available[i] = 0;
    playerCard = row.value[i];
    {
        CUpdateScope update;
        Refresh();
        ShowMiniGamePart(slots[1][round], 1);
        PrintValue(slotValues[1][round], playerCard);
    }
    g_GameSound.PlaySE(134, 0, 1, 0);
    if (opponentCard >= 0) {
        Resolve();
        return;
    }
    // The player led the round. Clearing this makes Run call OpponentTurn on its next pass, and
    // hiding the buttons bars a second card.
    opponentPlayed = 0;
    ShowButtons(0);
}

void CDebateScene::Resolve() {
    // Both cards are down: the round's time has stopped. (Counted on through
    // the result's line, it would lose the game on time while the player
    // reads it.)
    roundClock = 0;
    // What one side gains the other loses, so the sum of the totals never changes. With cards 8
    // and 5 and totals of 15 and 18, d is 3: the player goes to 18 and the opponent to 15.
    const int d = playerCard - opponentCard;
    {
        CUpdateScope update;
        PrintSigned(differences[0][round], -d);
        PrintSigned(differences[1][round], d);
        playerTotal += d;
        opponentTotal -= d;
        playerTotals[round] = playerTotal;
        opponentTotals[round] = opponentTotal;
        PrintTotal(totals[0], opponentTotal);
        PrintTotal(totals[1], playerTotal);
        ShowMiniGamePart(playerMarker, 0);
        ShowMiniGamePart(opponentMarker, 0);
    }
    ShowButtons(0);
    playerFirst = bDebatePlayerFirst(playerTotal, opponentTotal);
    ++g_debateGameLastRun.rounds;
    // The comment on the standing is made after rounds 0 to 3; after a fifth round the closing
    // lines in Run take its place.
    if (round <= 3 && talk) {
        // Negative totals are given to the message as 0, since the number argument is unsigned.
        g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(playerTotal, 0)), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(opponentTotal, 0)), 1);
        talk->SayMessage(opponent, 1488, 1, 0, this);
        talk->HideBalloon(0);
    }
    // The column of the finished round is used up to this point, so the step must come after all
    // the drawing above. Both cards then go back to -1 for the next round.
    ++round;
    playerCard = opponentCard = -1;
    if (round >= kDebateRounds) {
        CUpdateScope update;
        ShowMiniGamePart(roundMarker, 0);
        if (talk) talk->HideBalloon(2);
        inputEnabled = 0;
        done = 1;
        return;
    }
    {
        CUpdateScope update;
        MoveMarkers();
        if (playerFirst) ShowMiniGamePart(playerMarker, 1);
        if (gauge) gauge->SetTime(0);
    }
    // The protagonist leads: the opponent waits for his card.
    opponentPlayed = playerFirst;
    // If the opponent leads, the buttons stay hidden and OpponentTurn shows them once his card is
    // down.
    if (playerFirst) ShowButtons(1);
    // The clock restarts after the talk, so reading it costs the player nothing.
    startTick = GetTickCount();
    roundClock = 1;
}

// Each round has the full limit, counted from startTick. Nothing is counted while input is off,
// while roundClock is 0 or when the limit is 0.
void CDebateScene::OnTimer() {
    if (!inputEnabled || done || !timeLimit || !roundClock) return;
    const uint32_t units = (GetTickCount() - startTick) / 20;
    CUpdateScope update;
    // Capped at the limit, which Run has set as the gauge's maximum, so a late tick cannot
    // overshoot it.
    if (gauge) gauge->SetTime(static_cast<int>(std::min(units, timeLimit)));
    if (units >= timeLimit) {
        if (talk) talk->HideBalloon(2);
        timedOut = 1;
        done = 1;
        inputEnabled = 0;
        if (talk) talk->flags |= 1;  // a wait in progress ends at once
    }
}

// Keeps one click at a time; a later one replaces it until Run takes it. PlayerCard checks again
// whether the card may be played.
void CDebateScene::OnEvent(UiEventRecord& ev) {
    if (!inputEnabled || done || round >= kDebateRounds || ev.code != kEventLeftClick) return;
    const int i = ev.result - static_cast<int>(kFirstCard);
    // Handled by the main loop, so the talk does not run inside the poll.
    if (i >= 0 && i < row.count) pendingCard = i;
}

// Returns the score of the finished game. The explanation and the start banner come before
// startTick is set, so they take no time from the first round.
int CDebateScene::Run() {
    const int me = GetProtagonistId();
    if (mode != 2) Explain();
    {
        CUpdateScope update;
        Refresh();
        PrintTotal(totals[0], opponentTotal);
        PrintTotal(totals[1], playerTotal);
        round = 0;
        MoveMarkers();
        if (gauge) {
            gauge->SetMax(static_cast<int>(timeLimit));
            gauge->SetTime(0);
        }
        if (talk) {
            talk->SetPerson(opponent, 0);
            talk->SetPerson(me, 1);
            talk->SetSideVisible(2, 1);
        }
    }
    // The opponent opens the first round: with opponentPlayed at 0, the loop starts with
    // OpponentTurn.
    playerFirst = 0;
    opponentPlayed = 0;
    ShowButtons(0);
    ShowStartBanner(1792, this);
    startTick = GetTickCount();
    roundClock = 1;
    inputEnabled = 1;
    while (!done && CheckNoShellRequest()) {
        if (!opponentPlayed) OpponentTurn();
        if (done) break;
        // Polling can deliver a click or run out the time, so pendingCard and done are tested
        // again before idling. Without that, a click just received would wait for the next input
        // or frame.
        if (pendingCard < 0 && !bPumpAndPoll() && !done && pendingCard < 0) IdleUntilInputOrFrame();
        if (pendingCard >= 0 && !done) {
            const int i = pendingCard;
            pendingCard = -1;
            PlayerCard(i);
        }
    }
    inputEnabled = 0;
    // Takes back the flag OnTimer sets on a timeout, which would otherwise still be set for the
    // closing lines.
    if (talk) talk->flags &= static_cast<uint16_t>(~1u);
    ShowButtons(0);
    ShowEndBanner(1792, this);
    const DebateOutcome outcome = ScoreDebate(playerTotal, opponentTotal, timedOut);
    g_GameSound.PlaySE(outcome.sound, 0, 0, 0);
    g_debateGameLastRun.playerTotal = playerTotal;
    g_debateGameLastRun.opponentTotal = opponentTotal;
    g_debateGameLastRun.timedOut = timedOut;
    g_debateGameLastRun.sound = outcome.sound;
    g_debateGameLastRun.score = outcome.score;
    if (talk) {
        // The number and person arguments are shared by all messages, so they are set just before
        // the line that uses them; person argument 1 changes from the opponent to the protagonist
        // between the two speakers.
        g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(playerTotal, 0)), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(outcome.argument), 1);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(opponent), 1);
        talk->SayMessage(me, timedOut ? 1493 : 1491, 0, 1, nullptr);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
        talk->SayMessage(opponent, 1492, 1, 0, this);
        talk->HideBalloon(2);
    }
    return outcome.score;
}

void CDebateScene::NoteRunStart(DebateRunRecord& record) const {
    record.level = start.level;
    record.cards = start.cards;
}

// Frees what SetUp made for this class, including the tile surface that DrawPlainCard copies from.
// The gauge and the talk panel are not members declared here and are left out.
void CDebateScene::FreeParts() {
    for (CTextButton*& b : buttons) FreeMiniGameButton(*this, b);
    for (CPictureWindow*& w : plainCards) FreeMiniGamePicture(w);
    FreeMiniGameCanvas(board);
    FreeMiniGamePicture(roundMarker);
    FreeMiniGamePicture(playerMarker);
    FreeMiniGamePicture(opponentMarker);
    for (int side = 0; side < 2; ++side) {
        for (int r = 0; r < kDebateRounds; ++r) {
            FreeMiniGamePicture(slots[side][r]);
            FreeMiniGameCanvas(slotValues[side][r]);
            FreeMiniGameCanvas(differences[side][r]);
        }
        FreeMiniGameCanvas(totals[side]);
    }
    delete plainFaces;
    plainFaces = nullptr;
}

// ------------------------------------------------------------------ entry

int RunDebateGame(int opponent, int mode, int player, int extra) {
    // Clearing the record first keeps an earlier game's result from showing through when one of
    // the returns below skips the scene.
    g_debateGameLastRun = DebateRunRecord{};
    if (bIsMiniGameScoreFixed()) return GetFixedMiniGameScore();
    const int who = Who(player);
    if (bIsMiniGameAutomatic(kDebateGameGame, mode)) {
        TalkText(g_MessageText.GetText(1319), nullptr);
        const CPerson& p = GetAnyPersonById(who);
        return DebateAutomaticScore(p.nGetAbility(kDebateGameIntellect), p.nGetAbility(kDebateGameCharm));
    }
    // The player's id is passed on unresolved, as SetUp runs it through Who itself.
    return PlayMiniGameScene<CDebateScene>(kDebateGameGame, mode, g_debateGameLastRun,
                                           [&](CDebateScene& scene) { scene.SetUp(opponent, mode, player, extra); });
}
