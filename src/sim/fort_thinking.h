// The mountain forts and sea forts think through their holders as castles do
// through their castellans: monthly spending (a sea fort builds ships where a
// castle buys soldiers), the monthly decision on the fort's own day with the
// holder's work in even months, the attack orders along the band's strategy,
// the protagonist's report, and rebellion into a band of the holder's own.
#pragma once

class CFortPlace;

// ------------------------------------------------------- monthly steps
void FortSpendMonthlyFunds(CFortPlace& fort);
void FortDecideMonthly(CFortPlace& fort);
void FortFollowBandStrategy(CFortPlace& fort);
void FortReportProtagonistAttackJob(CFortPlace& fort);
void FortHolderWork(CFortPlace& fort);
void FortCheckRebellion(CFortPlace& fort);

// ------------------------------------------------- the holder's actions
void MountainFortHolderAttackBand(int holder, int band);
void SeaFortHolderAttackBand(int holder, int band);
void MountainFortHolderTryAttack(int holder);
void SeaFortHolderTryAttack(int holder);
// The target of the holder's attack job; 275 without a job.
int GetMountainFortHolderAttackTarget(int holder);
int GetSeaFortHolderAttackTarget(int holder);
void MountainFortBuyArms(int holder);
void SeaFortBuyArms(int holder);
void MountainFortDevelop(int holder);
void SeaFortDevelop(int holder);
int bMountainFortHolderRebels(int holder);
int bSeaFortHolderRebels(int holder);
void MountainFortHolderDeclareIndependence(int holder, int bandIndex);
void SeaFortHolderDeclareIndependence(int holder, int bandIndex);
void AnnounceMountainFortOrder();
void AnnounceSeaFortOrder();
