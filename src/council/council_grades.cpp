// The council judges the orders of the last two months: the lord's review
// with the merit-grade window, the praise of the best and the rival's
// remark; then every order is closed and its achievement becomes merit, and
// the residents who stayed away gain merit from what they can.
#include "council/council_hall.h"
#include "council/merit_grade_window.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/sort.h"
#include "persons/interaction_talk.h"
#include "ui/message_text.h"
#include "world/careers.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"

#include <algorithm>
#include <vector>

namespace {

// Types from this value up count as having no order, so the review does not open for a protagonist
// who holds one.
constexpr int kNoOrder = 143;
// The highest type the review lists: an attendee with a type above 141 is passed over, whatever
// his result.
constexpr int kLastCouncilOrder = 141;
constexpr int kResultNone = 65535;

CInteractionTalk& CouncilGradesTalk() { return InteractionTalk(); }

}  // namespace

// Integer division makes steps of four points: 11 gives grade 2, 12 gives 3, and 16 or more stays
// at 4. A negative score gives 0.
int GetMeritGrade(int score) { return std::min(score < 0 ? 0 : score / 4, 4); }

// Measures the result against the quota of the job type, in tenths rounded down: a result of 7 on
// a quota of 5 gives 70 / 5 = 14. A result that just meets the quota scores 10.
int GetJobScore(int person) {
    const CPerson& p = GetAnyPersonById(person);
    const int result = p.GetJobResult();
    const int quota = GetJobTypeRecord(p.GetJobType()).standard;
    // A quota of 0 would divide by zero: such an order scores nothing.
    if (result == kResultNone || quota == 0) return 0;
    return 10 * result / quota;
}

const char* GetMeritGradeLabel(int grade) {
    static const char* const kLabels[5] = {Big5C("不值一提"), Big5C("力有未逮"), Big5C("汗馬之勞"), Big5C("不同凡響"),
                                           Big5C("厥功至偉")};
    // The clamp keeps the index inside the five labels for a grade outside 0..4.
    return kLabels[std::clamp(grade, 0, 4)];
}

// Scores are read from the orders themselves, so this has to run before SettleJobs closes them.
// Without an order of his own, the protagonist sees no review, and neither the best nor the rival
// is spoken of.
void CCouncilHallScene::RunGradeReview() {
    CPerson& me = GetProtagonist();
    if (me.GetJobType() >= kNoOrder) return;
    if (m_factionKind == FACTION_KIND_MOUNTAIN_BAND && me.IsClassInLowerFive()) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(m_attendeeCount), 0);
    CouncilGradesTalk().Say(m_lord, 15125, Me());
    CouncilGradesTalk().Close();
    uint32_t ids[CMeritGradeWindow::kEntries] = {};
    uint32_t scores[CMeritGradeWindow::kEntries] = {};
    int count = 0;
    int best = PERSON_NONE, bestScore = 0;
    // The two arrays are filled side by side: skipped attendees leave no gap, and entry i of both
    // belongs to the same person. The loop also stops when the window's entries are used up.
    for (int i = 0; i < m_attendeeCount && count < CMeritGradeWindow::kEntries; ++i) {
        const int id = static_cast<int>(m_attendees[i]);
        if (GetAnyPersonById(id).GetJobType() > kLastCouncilOrder) continue;
        const int score = GetJobScore(id);
        ids[count] = static_cast<uint32_t>(id);
        scores[count] = static_cast<uint32_t>(score);
        ++count;
        // The strict comparison lets the earlier attendee keep a tie. As bestScore starts at 0, a
        // council where nobody scored leaves best at PERSON_NONE.
        if (score > bestScore) {
            bestScore = score;
            best = id;
        }
    }
    // The portraits are hidden while the grade window is open and come back after it closes.
    ShowAttendeeButtons(0);
    {
        CMeritGradeWindow window(ids, count, scores);
        window.Open();
        window.StampGrades();
        window.Close();
    }
    ShowAttendeeButtons(1);
    if (best >= 0 && best < 840) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(count), 0);
        // 12 is the lowest score of grade 3 (12 / 4). Below it the best attendee gets a different
        // line, no reply is spoken and no treasure is given.
        if (bestScore >= 12) {
            CouncilGradesTalk().Say(m_lord, 15126, best);
            if (best == Me()) {
                CouncilGradesTalk().Close();
                uint32_t treasures[1000];
                const int n = QueryItems(treasures, 0x800000, 0x200000, nullptr, PERSON_NONE);
                // With no treasure in stock there is nothing to hand over.
                if (n > 0) ShowItemGained(static_cast<int>(treasures[Rand(n)]));
            }
            CouncilGradesTalk().Say(best, 15129, m_lord);
        } else {
            CouncilGradesTalk().Say(m_lord, 15130, best);
        }
    }
    // The rival is compared within the listed entries, so the unfiltered attendee count must not
    // be passed here.
    if (m_rivalAttends) CompareWithRival(scores, count, ids);
}

void CCouncilHallScene::CompareWithRival(const uint32_t* scores, int count, const uint32_t* ids) {
    const int me = Me();
    const int rival = GetProtagonistRival();
    int myScore = 0, rivalScore = 0;
    bool rivalListed = false;
    // Sorting works on copies because the caller's arrays stay in attendee order.
    std::vector<uint32_t> keys(scores, scores + count), order(ids, ids + count);
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(ids[i]) == me) myScore = static_cast<int>(scores[i]);
        if (static_cast<int>(ids[i]) == rival) {
            rivalScore = static_cast<int>(scores[i]);
            rivalListed = true;
        }
    }
    CMergeSorter sorter;
    sorter.Sort(0, static_cast<uint32_t>(count), CompareUnsignedForSort, keys.data(), order.data(), nullptr);
    // The sort puts the highest score first, so the rival's index is the number of people placed
    // ahead of him. With scores 6, 14 and 9 and the rival on 9, the index is 1 and the message
    // gets rank 2.
    const int rank =
        static_cast<int>(std::find(order.begin(), order.end(), static_cast<uint32_t>(rival)) - order.begin());
    // A rival who was not listed gives an index equal to count, which is no rank, so the function
    // leaves before using it. It also stays silent when neither man has a point.
    if (!rivalListed || (myScore < 1 && rivalScore < 1)) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(rivalScore), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(myScore), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(rank + 1), 2);
    CouncilGradesTalk().Say(rival, 15131, me);
}

// ------------------------------------------------------------ settlement

void CCouncilHallScene::SettleJobs() {
    const int me = Me();
    // The protagonist's order is closed without adding merit at this point, and the loop below
    // passes him over.
    GetProtagonist().ClearJob();
    for (int i = 0; i < m_attendeeCount; ++i) {
        const int id = static_cast<int>(m_attendees[i]);
        if (id == me) continue;
        CPerson& p = GetAnyPersonById(id);
        // The achievement belongs to the open order, so it is read before ClearJob. Closing the
        // order also matters for the resident pass that follows, which pays residents still at
        // status 3: an attendee left open would be paid twice.
        p.nAddOwnMerit(static_cast<int>(GetJobAchievement(id)));
        p.ClearJob();
    }
    AwardResidentMerit();
}

void CCouncilHallScene::AwardResidentMerit() {
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = GetPerson(id);
        if (!p.bExists() || p.GetHomePlaceId() != m_placeId || p.HasNoClass() || !p.IsClassInLowerFive()) continue;
        // A resident with a finished order is paid for that order instead of receiving the general
        // gain, and skips the promotion check below.
        if (p.GetJobStatus() == 3) {
            p.nAddOwnMerit(static_cast<int>(GetJobAchievement(id)));
            p.ClearJob();
            continue;
        }
        if (std::find(m_attendees, m_attendees + m_attendeeCount, static_cast<uint32_t>(id)) !=
            m_attendees + m_attendeeCount)
            continue;
        int abilities = 0, skills = 0;
        for (int a = 0; a < 5; ++a) abilities += p.nGetAbility(a);
        for (int s = 0; s < SKILL_COUNT; ++s) skills += p.GetSkillLevel(s);
        // Base class sets the percentage: (class + 2) x 20, so class 3 gives the full amount. With
        // abilities adding up to 300, skills to 10 and class 1, it is (30 + 5) x 60 / 100 = 21.
        const int gain = (abilities / 10 + skills / 2) * ((p.GetBaseClass() + 2) * 20) / 100;
        bool gains = gain > 0;
        if (p.GetVassalStatus() == 2) {
            const int superior = p.GetSuperiorId();
            // A resident of vassal status 2 gains while his merit is below half his superior's:
            // against 1000 he still gains at 499 but not at 500. The id is tested first because it
            // serves as an index into the person table.
            gains = gains && bIsPersonId(superior) && GetPerson(superior).GetOwnMerit() / 2 > p.GetOwnMerit();
        }
        if (gains) p.nAddOwnMerit(gain);
        // Tested whether or not merit was gained just now, so a promotion already due is not held
        // back by a gain of 0.
        if (bIsPromotionDue(id) && p.GetVassalStatus() == 1) PromotePerson(id);
    }
}
