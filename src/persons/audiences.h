// Audiences with a lord: asking him for attached retainers, leaving his
// service, recommending one's own men to him and asking about his strategy.
#pragma once

#include <cstdint>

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

// The fee value of the foreign port 242..245 (gold paid is ten times it);
// 0 for another place.
int OverseasFee(int port);
// The ports offered at a pirate leader's: 242, 243 and 245 when their
// contact (the holder of their item set) is a person, 244 always.
void FillPortMenuFlags(uint32_t shown[4], int leader);
// "海外交易": 1 when the voyage started.
int nSailOverseas(int leader);
// "委託海外交易": 1 when the voyage was commissioned.
int nCommissionOverseasTrade(int leader);
