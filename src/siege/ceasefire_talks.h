// Ceasefire talks between the two camps of a siege: the commander's or an
// officer's word before the player proposes, the other camp's answer (the
// player's own or the computer's), one counter-proposal at most and its
// judgement, the closing words, and what an agreement writes into the siege
// record. Also the computer camp's daily offer.
#pragma once

#include "siege/ceasefire_terms.h"
#include "siege/ceasefire_view.h"

#include <cstdint>

class CWarRecord;
class CPanelFrame;
class CPictureWindow;
class CSituationGauge;
class CValueGauge;

// Stand-ins for the player's part in tests: each line said, each question
// about to be asked by the screen itself, the answers to yes/no questions by
// message id (1 yes), the answer menu (0 accept, 1 refuse, 2
// counter-proposal) and the proposal window (0 decided, -1 stopped). A null
// member keeps the screen's own.
struct CeasefireTalkHooks {
    void (*said)(int speaker, int id, int listener) = nullptr;
    void (*asking)(int id) = nullptr;
    int (*askYesNo)(int id) = nullptr;
    int (*answerMenu)() = nullptr;
    int (*compose)(const CWarRecord& record, CeasefireTerms& terms, int mode) = nullptr;
};
void SetCeasefireTalkHooks(const CeasefireTalkHooks* hooks);

// Questions of the talks by message id; with `positioned`, at (−1, 504).
// The first asks within the conversation under way; the second in a talk
// window of its own, opened before the question and closed after it.
int AskCeasefireQuestion(int id, int positioned);
int TalkAskCeasefireQuestion(int id, int positioned);

class CCeasefireTalks : public CCeasefireOwner {
public:
    CCeasefireTalks(CWarRecord& record, CeasefireTerms& proposal);
    CCeasefireTalks(const CCeasefireTalks&) = delete;
    CCeasefireTalks& operator=(const CCeasefireTalks&) = delete;
    ~CCeasefireTalks() override;
    // The value gauge from the working value, the counter list from the
    // working terms.
    void Redraw() override;

    void Build(uint32_t z);
    void Close();
    void Open();
    void Answer();
    void AnswerAsPlayer();
    void AnswerAsComputer();
    int JudgeCounterProposal();
    void Conclude();

    int GetResult() const { return m_result; }
    const CeasefireTerms& Working() const { return m_working; }

    // The screen's parts the talks move.
    void ShowGaugeValue(int value);
    void SlideProposalPanel(int fromX, int toX);
    void ShowCounterList(int flag);

private:
    void Say(int speaker, int id, int listener, int wait = 1);
    int NegotiatorIsCommander() const;
    void Accept(int id);
    void AcceptOffer();
    void Refuse(int id);
    void Present();
    void MakeCounter(int empty);
    void AnswerAttackersProposal();
    void AnswerDefendersProposal();
    void OfferOrDemandMore();

    CWarRecord* m_record;
    CeasefireTerms* m_proposal;
    CPictureWindow* m_backdrop = nullptr;
    CPanelFrame* m_large = nullptr;
    CPictureWindow* m_picture = nullptr;
    CSituationGauge* m_situationGauge = nullptr;
    CValueGauge* m_valueGauge = nullptr;
    CPanelFrame* m_proposalList = nullptr;
    CPanelFrame* m_counterList = nullptr;
    int m_result = 0;
    CeasefireTerms m_working;
    int m_built = 0;
    int m_proposalX = 168;
};

// The commander's permission or the officer's appraisal before the player's
// proposal goes to the other camp; 1 when the talks go ahead.
int ConsultOnCeasefire(CWarRecord& record, int side, int negotiator, CeasefireTerms& proposal);
// The talks on the proposal; 1 on agreement (the proposal then holds the
// agreed terms and the record is decided with them).
int RunCeasefireTalks(CWarRecord& record, CeasefireTerms& proposal);
// The computer camp's offer of the day to the player's camp; 1 when one was
// made and agreed.
int OfferCeasefireByComputer(CWarRecord& record);
// Whether the months of a proposal suit the camp that receives it, by the
// strengths of the attackers' and defenders' factions.
int bDoMonthsSuitDefenders(int pa, int pd, int months);
int bDoMonthsSuitAttackers(int pa, int pd, int months);
