/*
 * Carries ceasefire negotiations in a siege from the decision to offer one to the terms written in
 * the war header. ConsultOnCeasefire lets a commander approve a proposal, and
 * OfferCeasefireByComputer builds one for the computer's side. RunCeasefireTalks then has the
 * negotiator present it and the opposing person accept, refuse or counter. An accepted counter
 * overwrites the caller's proposal, so the same object holds the agreement afterwards. Camp 1 is
 * the attackers and camp 0 the defenders; the situation and value of a proposal are weighed from
 * the proposing camp's view. Optional hooks can observe the lines or supply the player's choices.
 */
#include "siege/ceasefire_talks.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "siege/ceasefire_view.h"
#include "siege/siege.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"

#include <algorithm>
#include <array>

namespace {

const CeasefireTalkHooks* g_Hooks = nullptr;

// A draw of 0..|x| − 1 carrying the sign of x.
int SignedRand(int64_t x) {
    // The size is held to 65535 so that the cast for Rand cannot wrap; larger values of x draw
    // from that same range.
    const int64_t n = std::min<int64_t>(x < 0 ? -x : x, 65535);
    const int r = Rand(static_cast<uint16_t>(n));
    return x < 0 ? -r : r;
}

int Strength(int faction) { return bIsValidFactionId(faction) ? nGetFactionStrength(faction) : 0; }

int HeadOf(int faction) { return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE; }

int MainSideOfCamp(int camp) { return camp == 1 ? 1 : 0; }

// The hook hears of the line before the window shows it, and message arguments must already be set
// by the caller.
void SayLine(int speaker, int id, int listener, int wait) {
    if (g_Hooks && g_Hooks->said) g_Hooks->said(speaker, id, listener);
    g_MessageWindow.ShowMessage(speaker, static_cast<MessageId>(id), listener, wait);
}

}  // namespace

// The pointer is kept, not the contents, so the hooks must live as long as they are set. Null goes
// back to the real menus and questions.
void SetCeasefireTalkHooks(const CeasefireTalkHooks* hooks) { g_Hooks = hooks; }

namespace {

// The askYesNo hook replaces the question altogether, while the asking hook is merely told of it
// before the player answers.
int AskQuestion(int id, int positioned, int ownWindow) {
    if (g_Hooks && g_Hooks->askYesNo) {
        const int yes = g_Hooks->askYesNo(id);
        // A question in its own window leaves the talk window closed, also
        // when the hook gives the answer.
        if (ownWindow) g_MessageWindow.End();
        return yes;
    }
    if (g_Hooks && g_Hooks->asking) g_Hooks->asking(id);
    const CPoint at{-1, 504};
    const char* text = g_MessageText.GetText(static_cast<MessageId>(id));
    return ownWindow ? TalkAskYesNoText(text, positioned ? &at : nullptr)
                     : g_MessageWindow.AskYesNoText(text, positioned ? &at : nullptr);
}

}  // namespace

int AskCeasefireQuestion(int id, int positioned) { return AskQuestion(id, positioned, 0); }
int TalkAskCeasefireQuestion(int id, int positioned) { return AskQuestion(id, positioned, 1); }

// The stronger the attackers, the longer the truce the defenders want. Ratios are compared by
// cross-multiplying in 64 bits, which avoids fractions and overflow. With pa 300 and pd 200, 300 *
// 10 reaches 200 * 15, so 10 to 15 months suit.
int bDoMonthsSuitDefenders(int pa, int pd, int m) {
    const int64_t a = pa, d = pd;
    return (a >= 2 * d && m >= 13) || (a < 2 * d && a * 10 >= d * 15 && m >= 10 && m < 16) ||
                   (a * 10 < d * 15 && a >= d && m >= 7 && m < 13) || (a < d && a * 15 >= d * 10 && m >= 4 && m < 10) ||
                   (a * 15 < d * 10 && 2 * a > d && m >= 2 && m < 7) || (d > 2 * a && m < 4)
               ? 1
               : 0;
}

// The mirror of the defenders' test: stronger attackers tolerate less delay. There is just an
// upper bound, so 0 months passes at each ratio. With pa 300 and pd 200, anything under 7 months
// suits.
int bDoMonthsSuitAttackers(int pa, int pd, int m) {
    const int64_t a = pa, d = pd;
    if (a >= 2 * d) return m < 4 ? 1 : 0;
    if (a * 10 >= d * 15) return m < 7 ? 1 : 0;
    if (a >= d) return m < 10 ? 1 : 0;
    if (a * 15 >= d * 10) return m < 13 ? 1 : 0;
    return m < 16 ? 1 : 0;
}

namespace {

// A counter of the attackers to a defenders' proposal must lie in the window
// of their strengths.
int bIsAttackersCounterInWindow(int pa, int pd, int m) {
    // Here the ratio is read from the defenders' side and most bands have a lower bound as well.
    // With pa 300 and pd 200, 200 * 15 reaches 300 * 10, so 7 to 12 months pass. Attackers more
    // than twice as strong may name any length.
    const int64_t a = pa, d = pd;
    if (d >= 2 * a) return m < 4 ? 1 : 0;
    if (d * 10 >= a * 15) return m >= 2 && m < 7 ? 1 : 0;
    if (d >= a) return m >= 4 && m < 10 ? 1 : 0;
    if (d * 15 >= a * 10) return m >= 7 && m < 13 ? 1 : 0;
    if (2 * d >= a) return m >= 10 && m < 16 ? 1 : 0;
    return 1;
}

// Months by the ratio of strengths, for the attackers' counters.
int RollRatioMonths(int pa, int pd) {
    // The bands match those of bDoMonthsSuitAttackers, and each roll stays below its limit there.
    // At pa 300 and pd 200 the roll is 3 to 6, under the limit of 7. A change to one table needs
    // the other changed with it.
    const int64_t a = pa, d = pd;
    if (a >= 2 * d) return 1 + Rand(3);
    if (a * 10 >= d * 15) return 3 + Rand(4);
    if (a >= d) return 6 + Rand(4);
    if (a * 15 >= d * 10) return 9 + Rand(4);
    return 12 + Rand(4);
}

}  // namespace

CCeasefireTalks::CCeasefireTalks(CWarRecord& record, CeasefireTerms& proposal)
    : m_record(&record), m_proposal(&proposal) {
    // Record and proposal are held by pointer and must outlive the talks. MakeCounter replaces
    // these starting terms before a counter is composed.
    m_working.Init(record, 0, GetProtagonistId());
}

void CCeasefireTalks::Say(int speaker, int id, int listener, int wait) { SayLine(speaker, id, listener, wait); }

int CCeasefireTalks::NegotiatorIsCommander() const {
    return m_proposal->negotiator == m_record->GetUnitPerson(MainSideOfCamp(m_proposal->camp), 0) ? 1 : 0;
}

// Picks one opening line by precedence: the political term, then goods, then a bare number of
// months. An id of 0 means that no line fits and nothing is said, as with term 5 from the
// defenders, whose table entry is 0.
void CCeasefireTalks::Open() {
    const CeasefireTerms& p = *m_proposal;
    const int n = p.negotiator, o = p.opposing;
    Say(o, 12548, n);
    ShowGaugeValue(p.value);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_record->GetPlaceId()), 0);
    int id = 0;
    if (p.camp == 1) {
        static constexpr int kDemands[] = {0, 12549, 12550, 12551, 12552, 12553};
        if (p.political >= 1 && p.political <= 5) {
            id = kDemands[p.political];
            if (p.political == 5) g_MessageText.SetAffiliationArg(static_cast<uint32_t>(p.termFaction), 0);
        } else if (p.nCountGoods() > 0) {
            id = 12554;
        } else if (p.months > 0) {
            id = 12555;
        }
    } else {
        static constexpr int kOffers[] = {0, 12567, 12569, 12570, 12571, 0};
        const int commander = m_record->GetUnitPerson(0, 0);
        if (p.political == 1) {
            id = n == commander ? 12567 : 12568;
            if (id == 12568) g_MessageText.SetPersonArg(static_cast<uint32_t>(commander), 2);
        } else if (p.political >= 2 && p.political <= 5) {
            id = kOffers[p.political];
        } else if (p.nCountGoods() > 0) {
            id = 12572;
        } else if (p.months > 0) {
            id = 12573;
        }
    }
    if (id) Say(n, id, o);
}

void CCeasefireTalks::Answer() {
    if (m_proposal->opposing == GetProtagonistId()) AnswerAsPlayer();
    else AnswerAsComputer();
    g_MessageWindow.End();
}

// The counter belongs to the other camp, so camp is flipped in the working copy. It has to be
// flipped back before the copy replaces the proposal. The proposed months are kept in
// monthsAnswered even when the terms are cleared.
void CCeasefireTalks::MakeCounter(int empty) {
    m_working = *m_proposal;
    m_working.counter = 1;
    m_working.camp = 1 - m_proposal->camp;
    m_working.monthsAnswered = m_proposal->months;
    if (empty) m_working.ClearProposal();
    else m_working.Evaluate();
}

void CCeasefireTalks::AnswerAsPlayer() {
    const int n = m_proposal->negotiator, o = m_proposal->opposing;
    MakeCounter(1);
    for (;;) {
        Say(o, 12599, o, 0);
        int choice = -1;
        if (g_Hooks && g_Hooks->answerMenu) {
            choice = g_Hooks->answerMenu();
        } else {
            static const std::array<const char*, 3> kItems = {Big5C("承諾"), Big5C("拒絕"), Big5C("提出備案")};
            static const int32_t kValues[] = {0, 1, 2};
            MenuDesc menu;
            menu.count = 3;
            menu.minTextWidth = 88;
            menu.texts = kItems.data();
            menu.values = kValues;
            choice = RunPopupMenu(&menu, 0, nullptr);
        }
        if (choice == 0) {
            Say(o, 12591, n);
            m_result = 1;
            return;
        }
        if (choice == 1) {
            Say(o, 12592, n);
            m_result = 0;
            return;
        }
        // A menu dismissed without a choice is shown again.
        if (choice != 2) continue;
        g_MessageWindow.End();
        // Cleared again on each pass, so that terms composed and then cancelled do not reappear in
        // the next attempt.
        MakeCounter(1);
        SlideProposalPanel(168, 16);
        Redraw();
        ShowGaugeValue(m_proposal->persons);
        ShowCounterList(1);
        int decided = -1;
        if (g_Hooks && g_Hooks->compose) decided = g_Hooks->compose(*m_record, m_working, 2);
        else decided = RunProposalWindow(*this, *m_record, m_working, 2, 1283);
        // A cancelled composition is no answer: the gauge, list and panel go back and the menu
        // returns. Once a counter is submitted, the verdict on it ends the talks either way.
        if (decided == -1) {
            ShowGaugeValue(m_proposal->value);
            ShowCounterList(0);
            SlideProposalPanel(16, 168);
            continue;
        }
        Say(o, 12580, n);
        if (JudgeCounterProposal()) {
            // The camp goes back to the proposer's, because Conclude and the merit award in
            // RunCeasefireTalks find the negotiator's side through it.
            m_working.camp = m_proposal->camp;
            *m_proposal = m_working;
            Say(n, 12593, o);
            m_result = 1;
        } else {
            Say(n, 12565, o);
            m_result = 0;
        }
        return;
    }
}

// The defenders' consent to a demand of the attackers; AcceptOffer below is the reverse case.
// Callers set the message arguments first, and the closing reply depends on whether the negotiator
// commands his side.
void CCeasefireTalks::Accept(int id) {
    const int n = m_proposal->negotiator, o = m_proposal->opposing;
    Say(o, id, n);
    Say(n, NegotiatorIsCommander() ? 12557 : 12558, o);
    m_result = 1;
}

void CCeasefireTalks::AcceptOffer() {
    const int n = m_proposal->negotiator, o = m_proposal->opposing;
    Say(o, 12591, n);
    Say(n, NegotiatorIsCommander() ? 12576 : 12577, o);
    m_result = 1;
}

void CCeasefireTalks::Refuse(int id) {
    const int n = m_proposal->negotiator, o = m_proposal->opposing;
    Say(o, id, n);
    Say(n, 12563, o);
    m_result = 0;
}

void CCeasefireTalks::Present() {
    const int n = m_proposal->negotiator, o = m_proposal->opposing;
    // Callers change terms after MakeCounter, so the value is worked out anew before the panel
    // shows it and JudgeCounterProposal compares it.
    m_working.Evaluate();
    SlideProposalPanel(168, 16);
    Redraw();
    ShowCounterList(1);
    Say(o, 12580, n);
    if (JudgeCounterProposal()) {
        Say(n, 12593, o);
        m_working.camp = m_proposal->camp;
        *m_proposal = m_working;
        m_result = 1;
    } else {
        Say(n, 12565, o);
        m_result = 0;
    }
}

void CCeasefireTalks::AnswerAsComputer() {
    if (m_proposal->camp == 1) AnswerAttackersProposal();
    else AnswerDefendersProposal();
}

void CCeasefireTalks::AnswerAttackersProposal() {
    const CeasefireTerms& p = *m_proposal;
    const int n = p.negotiator, o = p.opposing;
    const int s = p.situation, v = p.value;
    const int pa = Strength(p.attackerFaction), pd = Strength(p.defenderFaction);
    // Set when the protagonist negotiates with someone carrying the former-relation flag, which
    // RunCeasefireTalks gives to his head and superior when he surrenders. Such a person refuses
    // surrender, subordination and alliance outright.
    const int former = n == GetProtagonistId() && bIsPersonId(o) && GetPerson(o).GetFormerRelationFlag() == 1 ? 1 : 0;
    if (p.political == CEASE_TERM_SURRENDER) {
        const int refusal = o == HeadOf(p.defenderFaction) ? 12560 : 12559;
        const int place = m_record->GetPlaceId();
        // A faction head's seat is not surrendered while the faction has another place to go on
        // from.
        if (former || (bIsValidPlaceId(place) && GetPlaceById(place).IsSeatOfFactionHead() &&
                       nCountFactionPlaces(p.defenderFaction) >= 2)) {
            Refuse(refusal);
            return;
        }
        const int persuasion = nGetCeasefirePersuasion(n);
        const CeasefireResistance q = GetCeasefireResistance(o, n, p.defenderFaction, p.attackerFaction);
        // With spirit 1, situation 500 and intimacy 40, x is 2 * 50 + 20 + 1 = 121, so r is 0 to
        // 120. Loyalty 80, duty 3, compatibility 5, no kin and r 30 give a resistance of 40 + 60 -
        // 30 + 5 = 75. Persuasion must exceed that, and the situation must reach 450. A negative x
        // makes r raise the resistance.
        const int64_t x = static_cast<int64_t>(3 - q.spirit) * (s / 10) + q.intimacy / 2 + 1;
        const int r = SignedRand(x);
        const int resistance = std::clamp(q.loyalty / 2 + 20 * q.duty - r - q.kin + q.compatibility, 0, 150);
        if (persuasion > resistance && s >= 450) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(p.attackerFaction), 0);
            Accept(12556);
        } else {
            Refuse(refusal);
        }
        return;
    }
    if (p.political == CEASE_TERM_SUBORDINATE || p.political == CEASE_TERM_ALLIANCE) {
        const int refusal = p.political == CEASE_TERM_SUBORDINATE ? 12561 : 12562;
        if (former) {
            Refuse(refusal);
            return;
        }
        // The weight must beat the defenders' strength less a random part. With pd 1000 and r 250,
        // an alliance needs more than 750 and subordination more than 850. Subordination also asks
        // for a better situation and for both factions being free for it.
        const int64_t k = nGetCeasefireWeight(n, pa, pd);
        const int r = SignedRand(static_cast<int64_t>(3 - GetCeasefireSpirit(n)) * s);
        bool refused;
        if (p.political == CEASE_TERM_SUBORDINATE)
            refused = !bIsFreeForVassalage(p.attackerFaction, p.defenderFaction, 0) ||
                      k <= std::max<int64_t>(static_cast<int64_t>(pd) - r + 100, 0) || s < 300;
        else refused = k <= std::max<int64_t>(static_cast<int64_t>(pd) - r, 0) || s < 200;
        if (refused) {
            Refuse(refusal);
            return;
        }
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(p.attackerFaction), 0);
        Accept(12564);
        return;
    }
    const bool fair = v <= s + Rand(100);
    const bool suit = bDoMonthsSuitDefenders(pa, pd, p.months) != 0;
    // Suicide makes the months irrelevant, and so does withdrawal when the defenders have no
    // second place.
    if (fair && (suit || p.political == CEASE_TERM_SUICIDE ||
                 (p.political == CEASE_TERM_WITHDRAW && nCountFactionPlaces(p.defenderFaction) <= 1))) {
        Accept(12564);
        return;
    }
    if (!fair && v > s + 200) {
        Refuse(12566);
        return;
    }
    // A fair price with unsuitable months keeps the terms and changes the length alone. A price
    // somewhat too high, up to 200 above the situation, is answered with a bare truce.
    MakeCounter(fair ? 0 : 1);
    m_working.months = RollCeasefireMonths(p.attackerFaction, p.defenderFaction);
    Present();
}

void CCeasefireTalks::AnswerDefendersProposal() {
    const CeasefireTerms& p = *m_proposal;
    const int n = p.negotiator, o = p.opposing;
    const int s = p.situation, v = p.value;
    const int pa = Strength(p.attackerFaction), pd = Strength(p.defenderFaction);
    const int days = m_record->Header().GetDays();
    const int place = m_record->GetPlaceId();
    const int scale = bIsValidPlaceId(place) ? GetPlaceById(place).GetScaleClass() : 0;
    // The early phase grows with the place: scale class 1 makes it last through day 8. During it
    // the attackers turn down goods and bare truces, however well priced.
    const bool early = days <= 4 * (scale + 1);
    if (bDoMonthsSuitAttackers(pa, pd, p.months)) {
        if (p.political == CEASE_TERM_SURRENDER) {
            Say(o, 12574, n);
            Say(n, 12575, o);
            m_result = 1;
            return;
        }
        if (early) {
            if (p.political == CEASE_TERM_SUICIDE || (p.political == CEASE_TERM_WITHDRAW && v <= s + Rand(150))) {
                AcceptOffer();
            } else {
                Say(o, days > 3 ? 12579 : 12578, n);
                m_result = 0;
            }
            return;
        }
        if (p.political == CEASE_TERM_SUICIDE || v <= s + Rand(150)) {
            AcceptOffer();
            return;
        }
    } else if (v <= s + Rand(150)) {
        // The price is acceptable and just the months are wrong, so the offer is kept with a
        // length from the attackers' own bands.
        MakeCounter(0);
        m_working.months = RollRatioMonths(pa, pd);
        Present();
        return;
    }
    OfferOrDemandMore();
}

void CCeasefireTalks::OfferOrDemandMore() {
    const CeasefireTerms& p = *m_proposal;
    const int s = p.situation, v = p.value, persons = p.persons;
    const int pa = Strength(p.attackerFaction), pd = Strength(p.defenderFaction);
    if (v > s + 200) {
        Refuse(12566);
        return;
    }
    MakeCounter(1);
    const int64_t base = static_cast<int64_t>(s) + persons;
    // The harshest demand the situation supports is tried first; a low sum weighs against the
    // defenders. With s -700, persons 50 and a surrender value of 550, the sum is -50 and
    // surrender is demanded. Withdrawal needs -400 or less. A withdrawal already on offer rules
    // out the two lesser demands, leaving refusal.
    if (base + p.surrenderValue + 50 <= 0) {
        m_working.political = CEASE_TERM_SURRENDER;
        m_working.months = 0;
    } else if (base + 400 <= 0 && p.political != CEASE_TERM_WITHDRAW) {
        m_working.political = CEASE_TERM_WITHDRAW;
        m_working.months = RollRatioMonths(pa, pd);
    } else if (base + p.subordinationValue + 50 <= 0 &&
               IsCeasefireTermAvailable(*m_record, 0, CEASE_TERM_SUBORDINATE, 6, 0) &&
               p.political != CEASE_TERM_WITHDRAW) {
        m_working.political = CEASE_TERM_SUBORDINATE;
        AddCeasefireGoods(v - s + 350, *m_record, m_working);
    } else {
        Refuse(12566);
        return;
    }
    Present();
}

// Decides for the side that made the original proposal, returning 1 to take the counter. A
// protagonist who is not the commander may not settle for a term of lower rank; otherwise the
// player is asked.
int CCeasefireTalks::JudgeCounterProposal() {
    const CeasefireTerms& p = *m_proposal;
    const CeasefireTerms& w = m_working;
    const int n = p.negotiator, o = p.opposing;
    if (n == GetProtagonistId()) {
        const int commander = m_record->GetUnitPerson(MainSideOfCamp(p.camp), 0);
        if (n != commander && GetCeasefireTermRank(w.political) < GetCeasefireTermRank(p.political)) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(commander), 2);
            Say(n, 12620, o);
            return 0;
        }
        return TalkAskCeasefireQuestion(12598, 1);
    }
    if (w.bSameProposal(p)) return 1;
    const int pa = Strength(p.attackerFaction), pd = Strength(p.defenderFaction);
    const int rw = GetCeasefireTermRank(w.political), rp = GetCeasefireTermRank(p.political);
    // The proposer's camp sets the direction: attackers want a term of higher rank and defenders
    // one of lower. The value below matters just when the ranks are equal.
    if (p.camp == 1) {
        if (!bDoMonthsSuitAttackers(pa, pd, w.months)) return 0;
        if (rw != rp) return rw > rp ? 1 : 0;
    } else {
        if (!bIsAttackersCounterInWindow(pa, pd, w.months)) return 0;
        if (rw != rp) return rw < rp ? 1 : 0;
    }
    // The range is 201 plus the answering person's score less the negotiator's. Skill 3 with
    // ability 80 against skill 2 with ability 70 gives 201 + 125 - 100 = 226. A counter worth 100
    // less than the proposal then needs a draw of at least 200 out of 0 to 225. One worth as much
    // or more passes without luck.
    int range = bIsPersonId(o) ? 15 * GetPerson(o).GetSkillLevel(13) + GetPerson(o).nGetAbility(3) + 201 : 231;
    range -= bIsPersonId(n) ? GetPerson(n).nGetAbility(3) + 15 * GetPerson(n).GetSkillLevel(13) : 30;
    const int64_t drawn = static_cast<int64_t>(w.value) + Rand(static_cast<uint16_t>(std::clamp(range, 0, 65535)));
    return drawn >= static_cast<int64_t>(p.value) + 100 || w.value >= p.value ? 1 : 0;
}

// The outcome is voiced on the player's side whichever camp proposed. If that side merely
// answered, or its commander negotiated, the commander speaks alone; otherwise the negotiator
// reports and the commander replies.
void CCeasefireTalks::Conclude() {
    const CeasefireTerms& p = *m_proposal;
    const int n = p.negotiator;
    const int playerCamp = m_record->GetPlayerCamp() == 1 ? 1 : 0;
    const int c = m_record->GetUnitPerson(MainSideOfCamp(playerCamp), 0);
    const bool own = p.camp == playerCamp;
    if (!own) {
        const int id = playerCamp == 1 ? (m_result ? 12586 : 12594) : (m_result ? 12590 : 12595);
        Say(c, id, c);
    } else if (n == c) {
        const int id = playerCamp == 1 ? (m_result ? 12586 : 12581) : (m_result ? 12590 : 12584);
        Say(n, id, c);
    } else {
        Say(n, m_result ? 12587 : 12582, c);
        const int id = playerCamp == 1 ? (m_result ? 12588 : 12583) : (m_result ? 12589 : 12585);
        Say(c, id, n);
    }
    g_MessageWindow.End();
}

int RunCeasefireTalks(CWarRecord& record, CeasefireTerms& proposal) {
    CCeasefireTalks talks(record, proposal);
    talks.Build(1280);
    talks.Open();
    talks.Answer();
    talks.Close();
    talks.Conclude();
    const int me = GetProtagonistId();
    const int n = proposal.negotiator, o = proposal.opposing;
    // The acquaintance is made whether or not the talks succeed, hence before the early return
    // that leaves the war record's terms alone.
    if (n == me && bIsPersonId(o)) GetPerson(o).MeetProtagonist();
    if (o == me && bIsPersonId(n)) GetPerson(n).MeetProtagonist();
    if (!talks.GetResult()) return 0;
    const int side = MainSideOfCamp(proposal.camp);
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
        WarUnitRecord& u = record.Unit(side * WAR_UNITS_PER_SIDE + unit);
        if (u.person == n) {
            u.nAddMerit(400);
            break;
        }
    }
    const int term = proposal.political;
    // Terms 1 to 3 end the siege with the defenders gone; the others, including a plain truce, end
    // it as a ceasefire.
    record.SetState(term >= 1 && term <= 3 ? WAR_STATE_DEFENDERS_LEFT : WAR_STATE_CEASEFIRE);
    WarHeaderRecord& h = record.Header();
    h.ceasePolitical = static_cast<uint8_t>(term);
    h.ceaseFaction = static_cast<uint8_t>(proposal.termFaction);
    h.ceaseMonths = static_cast<uint8_t>(std::clamp(proposal.months, 0, 255));
    // Amounts are held to the header's field widths, since a plain cast would turn a negative or
    // oversized number into an unrelated one.
    h.ceaseFunds = static_cast<uint32_t>(std::max(proposal.goods[0], 0));
    h.ceaseProvisions = static_cast<uint32_t>(std::max(proposal.goods[1], 0));
    h.ceaseHorses = static_cast<uint16_t>(std::clamp(proposal.goods[2], 0, 65535));
    h.ceaseCrossbows = static_cast<uint16_t>(std::clamp(proposal.goods[3], 0, 65535));
    h.ceaseEngines = static_cast<uint16_t>(std::clamp(proposal.goods[4], 0, 65535));
    h.ceaseItem = static_cast<uint16_t>(proposal.valuable);
    h.ceasePerson = PERSON_NONE;
    if (term == CEASE_TERM_SUICIDE || term == CEASE_TERM_SURRENDER) {
        const int commander = record.GetUnitPerson(0, 0);
        if (bIsPersonId(commander)) h.ceasePerson = static_cast<uint16_t>(commander);
    }
    // Remembers whom the surrendering protagonist leaves behind. The flag on his head and superior
    // is what later makes them refuse his demands as negotiator.
    if (h.ceasePerson == me && term == CEASE_TERM_SURRENDER && bIsPersonId(me) && !GetPerson(me).IsClassInTopSet()) {
        CPerson& self = GetPerson(me);
        const int faction = self.GetFactionId();
        if (faction >= 0 && faction < 120) {
            CFaction& f = GetFactionById(faction);
            f.SetStateMode(2);
            const int head = f.GetHeadId();
            if (bIsPersonId(head)) GetPerson(head).SetFormerRelationFlag(1);
        }
        const int superior = self.GetSuperiorId();
        if (bIsPersonId(superior)) GetPerson(superior).SetFormerRelationFlag(1);
    }
    return 1;
}

// Returns 1 when the side's commander approves the talks. A protagonist in command gets advice and
// is asked; a computer commander compares the proposal's value with his own siege score.
int ConsultOnCeasefire(CWarRecord& record, int side, int negotiator, CeasefireTerms& proposal) {
    const int c = record.GetUnitPerson(side, 0);
    const bool attackers = side >= 1 && side <= 4;
    const int s = proposal.situation, v = proposal.value;
    const int me = GetProtagonistId();
    int result = 0;
    if (c == me) {
        // The grade is added to the first of four consecutive message ids. With s 200 and v 100, v
        // exceeds 50 but not 250, so the grade is 2 and an attacking adviser uses 12603.
        const int grade = v > s + 150 ? 0 : v > s + 50 ? 1 : v > s - 150 ? 2 : 3;
        if (negotiator == c) {
            // The first fit subordinate with a person number below 1000 gives the advice. If there
            // is none, the question comes without it.
            for (int unit = 1; unit < WAR_UNITS_PER_SIDE; ++unit) {
                const WarUnitRecord& u = record.Unit(side * WAR_UNITS_PER_SIDE + unit);
                if (!u.bIsFit() || u.person >= 1000) continue;
                SayLine(u.person, (attackers ? 12601 : 12612) + grade, c, 1);
                break;
            }
            result = AskCeasefireQuestion(12605, 0);
        } else {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(proposal.opposing), 2);
            SayLine(c, 12547, negotiator, 1);
            SayLine(negotiator, (attackers ? 12606 : 12616) + grade, c, 1);
            result = AskCeasefireQuestion(12610, 0);
            if (result) SayLine(negotiator, v > s + 50 ? 12611 : 12541, c, 1);
        }
        g_MessageWindow.End();
        return result ? 1 : 0;
    }
    const int own = nGetSiegeScore(record, attackers ? 1 : 0);
    // The value may lie up to 100 either side of the score. Attackers must also score above 200,
    // whereas defenders agree on the fit alone.
    const bool fitting = own - 100 <= v && v <= own + 100;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(proposal.opposing), 2);
    if (attackers) {
        SayLine(negotiator, 12538, c, 1);
        if (own <= 200) {
            SayLine(c, 12539, negotiator, 1);
        } else if (!fitting) {
            SayLine(c, 12542, negotiator, 1);
        } else {
            SayLine(c, 12540, negotiator, 1);
            SayLine(negotiator, 12541, c, 1);
            result = 1;
        }
    } else {
        SayLine(negotiator, own >= 0 ? 12538 : 12543, c, 1);
        if (fitting) {
            SayLine(c, own >= 0 ? 12540 : 12544, negotiator, 1);
            SayLine(negotiator, 12541, c, 1);
            result = 1;
        } else {
            SayLine(c, 12542, negotiator, 1);
        }
    }
    g_MessageWindow.End();
    return result;
}

// Returns 1 when an offer was made and agreed. The checks come before any message, so a turn
// without an offer passes unnoticed by the player.
int OfferCeasefireByComputer(CWarRecord& record) {
    if (!record.bHasPlayerArmy() || record.IsNavalAttack()) return 0;
    const int playerSide = record.GetPlayerSide();
    if (playerSide != 0 && playerSide != 1) return 0;
    const WarUnitRecord* mine = record.FindProtagonistUnit();
    if (!mine || !mine->bIsFit()) return 0;
    const int side = playerSide == 0 ? 1 : 0;
    const int camp = side == 1 ? 1 : 0;
    if (record.Header().GetOfferWait(camp) > 0) return 0;
    int negotiator = PERSON_NONE;
    if (const CArmy* army = record.GetSideArmy(side)) {
        int best = -1;
        for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
            const WarUnitRecord& u = record.Unit(side * WAR_UNITS_PER_SIDE + unit);
            if (!u.bIsFit()) continue;
            // Weighting by 256 puts the skill first and lets the ability decide between equals:
            // skill 2 with ability 90 gives 602 and beats skill 1 with ability 100 at 356.
            const int key = GetArmyUnitSkill(army, u.person, 13) * 256 + GetArmyUnitAbility(army, u.person, 3);
            // Largest first, the lower unit winning a tie.
            if (key > best) {
                best = key;
                negotiator = u.person;
            }
        }
    }
    if (!bIsAnyPersonId(negotiator)) return 0;
    const int place = record.GetPlaceId();
    const int scale = bIsValidPlaceId(place) ? GetPlaceById(place).GetScaleClass() : 0;
    // Before this point an offer needs a strongly tilted siege, s + v of at least 550 for
    // attackers or at most -450 for defenders. Scale class 1 makes it late from day 11.
    const bool late = record.Header().GetDays() > 5 * (scale + 1);
    CeasefireTerms terms;
    terms.Init(record, camp, negotiator);
    const int s = terms.situation, v = terms.value, persons = terms.persons;
    if (camp == 1) {
        if (!late && s + v < 550) return 0;
        if (!Chance(20)) return 0;
        if (s - persons >= terms.surrenderValue - 50 && IsCeasefireTermAvailable(record, 1, 2, 6, 0)) {
            terms.political = CEASE_TERM_SURRENDER;
        } else if (s - persons >= 400 && nCountFactionPlaces(terms.defenderFaction) > 1) {
            terms.political = CEASE_TERM_WITHDRAW;
        } else if (s - persons >= terms.subordinationValue - 50 && IsCeasefireTermAvailable(record, 1, 4, 6, 0)) {
            terms.political = CEASE_TERM_SUBORDINATE;
            AddCeasefireGoods(s - terms.subordinationValue - v - 50, record, terms);
        } else {
            // Attackers with no political demand within reach make no offer, and no waiting time
            // is set. Defenders in the same position fall back on a truce, adding goods when the
            // situation is against them.
            return 0;
        }
    } else {
        if (!late && s + v > -450) return 0;
        if (!Chance(20)) return 0;
        if (terms.surrenderValue - persons + s + 50 <= 0 && IsCeasefireTermAvailable(record, 0, 2, 6, 0)) {
            terms.political = CEASE_TERM_SURRENDER;
        } else if (s - persons + 500 <= 0 && nCountFactionPlaces(terms.defenderFaction) > 1) {
            terms.political = CEASE_TERM_WITHDRAW;
            terms.months = RollCeasefireMonths(terms.attackerFaction, terms.defenderFaction);
        } else if (terms.subordinationValue - persons + s + 50 <= 0 && IsCeasefireTermAvailable(record, 0, 4, 6, 0)) {
            terms.political = CEASE_TERM_SUBORDINATE;
            AddCeasefireGoods(s - terms.subordinationValue - v - 50, record, terms);
        } else {
            terms.months = RollCeasefireMonths(terms.attackerFaction, terms.defenderFaction);
            if (s - persons + 50 <= 0) AddCeasefireGoods(s - v - 50, record, terms);
        }
    }
    // The terms were changed after Init, so their value must be brought up to date before the
    // talks judge it.
    terms.Evaluate();
    if (camp == 1) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(record.GetUnitPerson(side, 0)), 2);
        g_MessageWindow.ShowNoticeToPlayer(12597);
    } else {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        g_MessageWindow.ShowNoticeToPlayer(12596);
    }
    // The notice does not pass through SayLine, so the hook is told of it separately.
    if (g_Hooks && g_Hooks->said) g_Hooks->said(kNoticeSpeaker, camp == 1 ? 12597 : 12596, GetProtagonistId());
    g_MessageWindow.End();
    const int agreed = RunCeasefireTalks(record, terms);
    // The wait is set whether the talks succeeded or failed, which keeps the same camp from
    // offering again at once.
    record.Header().SetOfferWait(camp, 10);
    return agreed;
}
