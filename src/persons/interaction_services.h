// What the facilities and the persons' own talks ask of the person
// interactions: the favours a patron asks of the protagonist's house.
//
// Still to come: favours and patrons answer that nothing happened.
#pragma once

// 1 when the protagonist hands over the item asked for.
int AskFavourItem(int item, int person);
// 1 when the protagonist pays the person's request of 1000 gold.
int AskFavourMoney(int person);
int bIsPatronCandidate(int person);
// The protagonist's first item fit to give as a favour; 600 when none.
int FindFavourItem();
void GrantHouseFavour(int person, int flag);
