// The pickers that choose whom or what a job is aimed at. Each answers an id
// of its kind or that kind's none value (275 place, 121 faction, 1101
// person, 210 route, 600 item, 21 zone, 20 region, 101 goods), or decides
// yes or no. They change nothing in the world.
#pragma once

#include <span>
#include <cstdint>
#include <initializer_list>
#include <vector>

class CMerchantHouse;

// ------------------------------------------- domain, provisioning, merchants
int PickControlSite(int lord, int funds);
int PickFarmSite(int lord, int funds);
int PickMineSite(int lord, int funds);
int PickTrainingSite(int lord, int funds);
int PickConscriptionSite(int lord, int funds);
int PickDefenceSite(int lord, int funds);
int PickBuildSite(int lord, int funds);
int PickSmallBoatYard(int lord, int funds);
int PickLargeShipYard(int lord, int funds);
int PickIroncladYard(int lord, int funds);
int CanSellRice(int lord);
int CanRaiseFunds(int lord, int funds);
int CanBuyRice(int lord, int funds);
int CanBuyWarHorses(int lord, int funds);
int CanBuyCrossbows(int lord, int funds);
int CanBuySiegeEngines(int lord, int funds);
int CanBranchBuyCrossbows(int lord, int funds);
int CanBranchSellCrossbows(int lord);
int CanLend(int lord, int funds);
int HasDebtorToCollect(int lord);
int PickLordToLeave(int lord);
int PickSurveyRegion(int lord);

// ------------------------------------- surveys, covert acts, attacks, raids
int HasTalentToFind();
int PickCastleToSurvey(int a, int lord, int proposed);
int PickMountainFortToSurvey(int a, int lord, int proposed);
int PickSeaFortToSurvey(int a, int lord, int proposed);
int CheckSabotageTarget(int a, int lord, int funds, int place);
int CheckRumourTarget(int a, int lord, int funds, int place);
int CheckArsonTarget(int a, int lord, int funds, int place);
int PickAttackCastle(int a, int lord);
int PickMountainFortToAttack(int lord);
int PickSeaFortToAttack(int lord);
int NeedsProvisions(int lord);
int PickRecruit();
int PickTraitor();
int PickShipsToSeize(int lord);
int PickPirateZone(int lord);
int PickPortToGuard(int a);

// ---------------------------------------------------- roads and markets
int PickRouteToEscort(int a);
int PickRouteToRaid(int a);
// Writes the trader's faction and the route; 1 or 0.
int PickRouteToNegotiate(int a, uint32_t* faction, uint32_t* route);
int PickRiceCastle(int a, int funds);
// Writes the owner and the item; 1 or 0.
int PickValuables(int a, uint32_t* owner, uint32_t* item);
int PickAssaultVictim(int a);
int PickFundsRecipient(int lord, int funds);
int PickInvestmentTown(int lord, int funds);
int PickPromotionBranch(int lord, int funds);
int PickTreasureToBuy(int lord, int funds);

// ---------------------------------------- errands with one or two answers
// Those that write two outputs answer 1 or 0 and leave the outputs unset on
// 0 (the escort picker resets the town it had already written).
int PickEscortPerson(int a, uint32_t* town, uint32_t* person);
int PickFashionGoods(int client, uint32_t* town, uint32_t* goods);
// The site is given as its catalogue entry.
int PickTreasureSite(uint32_t* site, uint32_t* item);
int PickGiftRecipient(int lord, int funds);
int PickGoodsToCarry(int lord, uint32_t* town, uint32_t* goods);
int PickPeddlingItem();
int PickGoodsToBuy(int lord, int funds);
int PickTreasureSale(int lord, uint32_t* buyer, uint32_t* item);
int PickPortToBlock(int a);
int PickCoastToRaid(int a);

// ------------------------------------------ diplomacy and strategy survey
int PickAllyForce(int a, int lord);
int PickAllyMountainBand(int a, int lord);
int PickAllyWaterBand(int a, int lord);
int PickForceToBreakWith(int a, int lord);
int PickMountainBandToBreakWith(int a);
int PickWaterBandToBreakWith(int a);
int PickForceToDominate(int a, int lord);
int PickForceToServe(int a, int lord);
int PickBandMaster(int a, int lord);
int PickWarTarget(int a, int lord);
int PickMountainWarTarget(int a, int lord);
int PickWaterWarTarget(int a, int lord);
int PickForceToReconcile(int a, int lord, int funds);
int PickBandToReconcile(int a, int lord, int funds);
int PickGoodwillTarget(int a, int lord, int funds);
int PickCourtTown(int lord, int funds);
int PickFactionToWatch(int a);

// The places one step out from a place: along its routes to castles (or
// to castles and forts), along the fort network, or the ports of the
// neighbouring waterway zones.
enum NeighbourKind { CASTLES, CASTLES_OR_FORTS, MOUNTAIN_FORTS, SEA_FORTS };
std::vector<int> Neighbours(int place, NeighbourKind kind);

// What the pickers share: the places a lord looks out from, and whether a
// faction's head can receive an envoy.
int nListLordBasePlaces(int a, int lord, std::span<uint32_t> out);
int bIsHeadAvailable(int faction);
int bHasFundsAtHome(int lord, int funds);
// The merchant house of the lord's faction, or null.
CMerchantHouse* GetLordHouse(int lord);
// The protagonist is busy with one of these kinds of work.
int bIsProtagonistWorkKindIn(std::initializer_list<int> kinds);
