#include "persons/interaction_services.h"

int AskFavourItem(int, int) { return 0; }
int AskFavourMoney(int) { return 0; }
int bIsPatronCandidate(int) { return 0; }
int FindFavourItem() { return 600; }
void GrantHouseFavour(int, int) {}
