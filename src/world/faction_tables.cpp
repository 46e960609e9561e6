/*
 * Lets houses and bands find their own index through the table that holds them, and passes on the
 * shop question.
 */
#include "world/faction_tables.h"

#include "world/world_data.h"

int CMerchantHouse::nGetIndex() const { return GetMerchantHouseTable().GetHouseIndex(this); }
int CMountainBand::nGetIndex() const { return GetMountainBandTable().GetBandIndex(this); }
int CWaterBand::nGetIndex() const { return GetWaterBandTable().GetBandIndex(this); }

int bIsShopTown(int town) { return GetMerchantHouseTable().bHasShopInTown(town); }
