// The court and the officers of a lord's force: the tribute that buys the
// lord court favour and the next post, the promotion of juniors and of
// governors to viceroy, and the recall of castellans from poor outlying
// castles.
#pragma once

#include <cstdint>

class CForce;
class CPerson;
class CPlace;

int bPayCourtTribute(CForce& force);
uint32_t nScoreCourtEnvoy(CPerson& person);
void PromoteMembers(CForce& force);
void DemoteWeakCastellans(CForce& force);
int bIsWeakOutlyingCastle(CPlace& castle);
