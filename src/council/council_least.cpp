// The phases of the council that later work fills in: the debate takes the
// faction's policy as it stands, the forward base and a branch manager's
// independence do nothing yet.
#include "council/council_hall.h"

#include "world/faction.h"

void CCouncilHallScene::RunHeadDebate() {
    m_policy = Faction().GetPolicy();
    m_policyTarget = Faction().GetPolicyTarget();
}

void CCouncilHallScene::RunCastellanDebate() { RunHeadDebate(); }

void CCouncilHallScene::MoveToForwardBase() {}

void CCouncilHallScene::RunMerchantIndependence() {}
