// Small operations that several person interactions share: the follow-up of
// a gift a person accepted (is he forthcoming, the treasure he may ask for,
// his request for money or for it, the colleague he introduces), the
// tea-room invitation, the expulsion of a subordinate and the field-battle
// drill behind the garrisons' training, the navy lesson and the test of
// skill 0.
#pragma once

// 1 when K is forthcoming after a gift: a lord's man of a faction the
// protagonist does not instruct that still has somebody to introduce, who is
// a faction-slot person, his master or disciple, or of intimacy 50 or more.
int bWillIntroduceColleague(int person);
// The protagonist's treasure K may ask for (items 292 and 293 first reached,
// else a grade 3 or 4 item that is no medicine, travel pass or equipment);
// 600 when none.
int PickRequestedTreasure();
// 1 when the protagonist paid the 1000 gold asked; 0 after two refusals.
int bAskMoneyFavour(int person);
// 1 when the protagonist handed the item over; 0 after two refusals.
int bAskTreasureFavour(int item, int person);
// K names a colleague of his faction and, with mayGiveItem, may give a
// plain item.
void IntroduceColleague(int person, int mayGiveItem);
// "招待至茶室": 1 when K accepted and became a companion.
int InviteToTeaRoom(int person);
// "逐出": 1 when K was expelled, 0 when the protagonist declined.
int ExpelSubordinate(int person);
// The drill of the kind (2 land, 3 naval, 6..8 garrisons) against the person
// or at the place: its score, 0 when no drill took place or a shell request
// ended it.
int nRunDrillBattle(int kind, int person, int place);
