// Rebellion: the protagonist talks a commander of his own faction into
// breaking away with his places (he follows as the new head's vassal), and
// the protagonist's own rebellion against his lord, with the court scene and
// the notice that tells the world.
#pragma once

// "慫恿謀反": mode 0 from the vassal menu, 1 from the visitor menu; 1 when
// the visit ends.
int nInciteRebellion(int keeper, int mode);
int bLordMayRebel(int keeper);
int bCommanderMayRebel(int keeper);
void RebelWithProtagonist(int keeper);
void RebellionFails(int keeper, int mode);
void ShowRebellionNotice(int rebel);
// The protagonist breaks away from his lord, urged by the instigator.
// Nothing happens when no lord's force slot is free.
void ProtagonistRebels(int instigator);
// The free faction slot of the kind for a new faction (skip passes over the
// first free one); none (121) for a merchant house or when none is free.
int FindFreeFactionOfKind(int kind, int skip);
