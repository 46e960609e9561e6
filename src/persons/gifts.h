// Gifts to persons: the items he may give, the intimacy a gift brings by
// the item and the person's tastes, and what may follow a generous gift: a
// lord's officer makes the protagonist's house purveyor of his force, an
// officer asks a favour for the house, the head of his faction offers him
// direct service, or the person lets himself be registered.
#pragma once

#include <cstdint>

class CPerson;

// "送禮": 1 when a follow-up took place (or the item of an open job reached
// its target).
int PresentGiftAction(int person);
// 1 when the gift may go ahead (he has something; the person took no gift
// today and holds no tea party); else the person's refusal was spoken.
int bCanReceiveGift(int count, CPerson& person);
// The least grade (1..5) of a gift the person takes seriously.
int GetGiftMinimumGrade(int person);
// Keeps the items of at least the grade, in order; their new count.
int FilterItemsByMinGrade(uint32_t* items, int count, int grade);
int nGiftAppeal(int item, int person);
int nGiftEffect(int item, int person);
void HandOverGift(int person, int item, int effect);
// What may follow a gift handed over: the purveyor's post (an item of grade
// 7, or 6 half the time, counts as effect 12), a favour for the house,
// direct service or the registration.
int FollowUpGift(int person, int item, int effect);
void ImproveFactionFriendshipByGift(int person);
int OfferPurveyorAfterGift(int person, int effect);
int RequestFavourForHouse(int person, int effect);
int OfferDirectService(int person);
void AcceptDirectService(int person);
