// Audiences with a lord: asking him for attached retainers, leaving his
// service, recommending one's own men to him and asking about his strategy.
#pragma once

class CPerson;

void AskForAttachedRetainer(int lord);
// The person-query test of a free retainer: no qualification mark and no men
// of his own. 1 keeps him.
unsigned IsFreeRetainerCandidate(CPerson& person, int superior);
// 1 when the protagonist left the lord's service.
int nLeaveService(int lord);
void RecommendSubordinate(int lord);
void AskLordsStrategy(int lord);
// How many attached retainers the protagonist may have: 8 for class 7, else 4.
int AttachedRetainerLimit();
