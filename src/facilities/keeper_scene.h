// What the town houses with one keeper share: the town, the keeper, the way
// a command ends the visit, the keepers' greeting of a stranger, their fee
// for an appraisal, the appraisal that completes a fetching commission, and
// the invitation that wins a keeper over to the protagonist's own house.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>

class CPlace;

class CKeeperScene : public CScene {
public:
    explicit CKeeperScene(CPlace& place);

    int GetKeeper() const { return m_keeper; }
    int GetPlace() const { return m_place; }

protected:
    // The visit ends: with `modalClose` the open loops close, the leave flag
    // is set and the navigator goes back to the place view.
    void Leave(int modalClose = 1);
    // Opens the talk window, runs the keeper's menu and closes it again.
    void TalkToKeeper(CPerson& person);
    // The facility Run of these houses: BeginScene, the arrival (talk window
    // open), the keeper meeting the protagonist and his menu, the modal loop.
    // The keeper meets him only when the arrival let the visit go on, unless
    // meetWhenLeaving is set.
    void RunKeeperVisit(uint32_t runMode, bool meetWhenLeaving = false);
    // The arrival before the menu; may set the leave flag.
    virtual void Arrive() {}

    int m_place;
    int m_keeper = 1101;
};

// The fee of an appraisal at the keeper's intimacy: 0 at 100, 100 at 0.
int nAppraisalFee(int intimacy);
// An appraisal done: the appraiser names the item with `message`, the talk
// window closes, the item comes into play and its window shows, and the fee
// is paid; with `closer` his intimacy rises by 10.
void HandOverAppraisal(int appraiser, int item, int message, int fee, int closer);
// The appraisal of the item found the one a fetching commission (kind 1)
// seeks: its progress becomes its count.
void CompleteFetchCommission(int item);
// A stranger's first meeting: the keeper's line, the protagonist's answer and
// the keeper's word on his title (`noTitle` when he has none).
void GreetStranger(int keeper, int first, int answer, int noTitle);

// The rival's remark on arrival: R (below 1000, counter 17 at 0, neither
// busy with a job unless the protagonist is in training) speaks the message
// one time in ten when the protagonist's skill is not above his; counter 17
// then waits 10. `martial` also spares a rival who is his master or pupil.
// Busy is any job status, or with `underWayOnly` a job under way (status 1
// or 2: a done job waiting for its report leaves him free).
// 1 when the rival spoke.
int TryRivalRemark(int skill, int message, int martial = 0, int underWayOnly = 0);

// The invitation to the protagonist's own house: the lines, the divisor and
// the keeper's intimacy that make the chance, and what success brings.
struct HouseInvitation {
    int ask, refuse, accept, thank, full;  // messages (ask and thank are the protagonist's)
    int divisor;                           // 1 or more
    int threshold;                         // the intimacy below which he never comes
    int bonusCard;                         // a catalogue entry that, owned, adds 10 to the chance; -1 none
    int agentValue;                        // agent 0's value gained
    int skills[2];                         // experience gained, -1 for none
    int markAbsent;
    int fullAt;  // the member count that brings the closing line
};
// 1 when the keeper joined the house.
int RunHouseInvitation(int keeper, const HouseInvitation& invitation);
// The divisor of the invitations: 7 less the level, at least 1.
int InvitationDivisor(int level);
// 1 when the house may take the keeper in: an own organisation, house flag
// bits 1..2 at most `flagsAtMost`, the keeper not yet a member and fewer
// than `membersBelow` members.
int bCanInviteToHouse(int keeper, int flagsAtMost, int membersBelow);
