// Relations between factions: breaking and ending them, the demands that
// another faction yield, alliances, goodwill missions, the winning over of a
// person, and the bands that look for a lord to serve. When the other side is
// the protagonist's faction and he heads it, he answers in the talk window.
#pragma once

// The skills and abilities the thinking weighs its envoys and agents by.
enum ThinkSkill : int { TS_STRATAGEM = 7, TS_ETIQUETTE = 12, TS_ELOQUENCE = 13, TS_MUSIC = 14 };
enum ThinkAbility : int { TA_MIGHT = 1, TA_INTELLECT = 3, TA_CHARM = 4 };

// 1 while the calendar runs fast without the player.
int bIsFastForward();
// 1 when the protagonist is the head of his faction.
int bProtagonistHeadsFaction();
// 1 while the protagonist can receive an envoy: no time skip, not in the
// field, standing at his home place.
int bIsProtagonistReachable();
// 1 when the person's former-vassal and former-relation flags are these.
int bHasFormerTies(int person, int vassalFlag, int relationFlag);
// 1 when the player asked to hear of other factions' affairs (option bit 4).
int bShowsOthersAffairs();
// The best person of the faction at the place by the score, else the head.
class CPerson;
int PickBestMemberOrHead(int faction, int place, unsigned int mask, unsigned int (*score)(CPerson&));

void BreakRelation(int a, int b);
void EndRelationAndJobs(int a, int b);
int bWouldYield(int envoy, int b, int absorb);
int bAskProtagonistToYield(int envoy, int absorb);
int bWouldAlly(int envoy, int b, int money);
int bAskProtagonistToAlly(int envoy);
int bIsGoodwillAccepted(int envoy, int b, int money);
// The player's own diplomacy asks the same of a faction's head, with the
// protagonist as envoy: submission (flag 1 absorption, 0 vassalage) and a
// peace proposal with a gift in 貫.
inline int TestSubmissionPersuasion(int persuader, int faction, int flag) {
    return bWouldYield(persuader, faction, flag);
}
inline int TestPeacePersuasion(int persuader, int faction, int gift) { return bWouldAlly(persuader, faction, gift); }
int bWouldDefect(int recruiter, int person);
int bAskProtagonistToProtect(int envoy, int b);
void SeekBandAlliance(int a, int b);
void PlaceUnderLord(int band, int b);
void SeekLordToServe(int band);
void FailJobsAgainstFaction(int f, int t);
