// Taking service: the protagonist asks a member of a lord's force, a merchant
// house or a band to take him in; on success he joins the faction with a
// class, a standing and a superior, and his own men follow him or stay.
//
// Modes: 0 the residences, houses, meeting place and castle (a question by
// the faction kind first); 1 straight into service; 2 the fort garrisons (a
// skill is needed, no question); 3 the audience with the lord (he keeps his
// class).
#pragma once

// 1 when the protagonist joined.
int EnterService(int person, int mode);
// 1 when nothing stands in the way (the refusal has been spoken otherwise).
int CheckServiceObstacles(int person, int mode);
int bAcceptsIntoService(int person);
void RefuseService(int person, int mode);
int bHeadMakesOffer(int person);
int ConfirmServiceTerms(int person, int mode);
int ConcludeService(int person, int mode);
void ServeDirectly(int person);
// The joining itself with all its bookkeeping; announce adds the person's
// closing words about the council.
void JoinFaction(int person, int announce, int mode);

// The divisor of a subordinate's pull towards the new head: (3 - duty) x 5,
// a duty of 3 counting as 2.
int FollowerPullDivisor(int duty);
// The number of the month of the next council for a month index 0..11.
int NextCouncilMonthNumber(int monthIndex);
