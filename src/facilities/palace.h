// The palace (facility 17): no menu, one event. In the sixth month it holds
// the sword contest before the court, eight bouts against the strongest
// fighters of the realm; in the other months a visiting lord receives the
// next court post for his force.
#pragma once

#include "facilities/keeper_scene.h"

#include <array>

// The eight opponents in bout order: the strongest four fight the last four
// bouts, two strong and two middling fighters the first four; a slot whose
// list ran dry keeps the announcer 1071.
std::array<int, 8> ChooseContestants();

class CPalaceScene : public CKeeperScene {
public:
    static constexpr int kOfficial = 1072;
    static constexpr int kAnnouncer = 1071;
    static constexpr int kPrizeGiver = 1014;
    static constexpr int kContestMonth = 5;

    explicit CPalaceScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson&) override {}

    void RunContest();
    void GrantCourtPost();

private:
    void ShowContestPicture(uint32_t facility, uint32_t picture);
    void CrownChampion(int weaponKind);
};
