#include "worldmap/map_meetings.h"

#include "worldmap/world_map_scene.h"

int CanSellTo(int) { return 0; }
int IsSellableItem(int) { return 0; }
int ItemSuitsBuyer(int, int) { return 0; }
int ItemPriceLimit(int) { return 0; }
int ChoosePeddlerItem() { return 600; }
int PeddlerOffer(int) { return 1; }
int RandomUnownedUniqueItem() { return 600; }
int RandomStockItem() { return 600; }

int CWorldMapScene::MeetTraveller(int) { return 0; }
void CWorldMapScene::MeetPersonOnMap(int) {}
int CWorldMapScene::SellToPerson(int) { return 0; }
int CWorldMapScene::AttackPerson(int) { return 0; }
int CWorldMapScene::CheckAdjacentEncounters() { return 0; }
