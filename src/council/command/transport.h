// The transport of the command room: the places that take part, the tests of
// a destination and the rules by which one resource is shared out over all
// own places, gathered into one place or sent from the rear to the front.
#pragma once

#include <span>
#include <cstdint>

class CMerchantHouse;

// The ten resources, in the order of the transport menus.
enum TransportResource {
    TRANSPORT_PROVISIONS,
    TRANSPORT_WAR_FUNDS,
    TRANSPORT_SOLDIERS,
    TRANSPORT_WAR_HORSES,
    TRANSPORT_CROSSBOWS,
    TRANSPORT_SIEGE_ENGINES,
    TRANSPORT_SMALL_SHIPS,
    TRANSPORT_LARGE_SHIPS,
    TRANSPORT_IRONCLADS,
    TRANSPORT_SHOP_FUNDS,
    TRANSPORT_RESOURCE_COUNT
};

// The soldiers every place keeps when it gives.
constexpr int kTransportSoldiersKept = 1000;

// The menu label of a resource (Big5).
const char* GetTransportResourceLabel(int resource);
// 1 when the faction kind is offered the resource.
int IsTransportResourceOffered(int resource, int factionKind);
// The most a place of the kind may receive; a merchant house's crossbows are
// its branch stock with a cap of its own.
int GetTransportCap(int resource, int factionKind);

// A place's stock of the resource; soldiers count whole.
int GetPlaceStock(int place, int resource);
// Adds (n > 0) or takes away (n < 0) stock at a place.
void AddPlaceStock(int place, int resource, int n);

// The protagonist's merchant house; null when he has none.
CMerchantHouse* GetProtagonistHouse();

// The own places that take part in transport.
int nListTransportPlaces(std::span<uint32_t> out);
// The places the protagonist rules directly.
int ListDirectPlaces(std::span<uint32_t> out);
// The protagonist's castles that border a castle of an unrelated owner.
int ListFrontCastles(std::span<uint32_t> out);
// 1 when the place may receive: a town always; else not while besieged or
// when another faction's army heads for it (saying why).
int CanPlaceReceiveTransport(int place);
// 1 when every store of the place is at its cap.
int IsPlaceStoreFull(int place);

// The pooled amount of soldiers (or ships) with their mean morale and
// training, weighted by the amounts given.
struct TransportPool {
    int64_t amount = 0;
    int morale = 0;
    int training = 0;
    void Add(int given, int givenMorale, int givenTraining);
};

// Morale and training of the place become the mean of its own men and n men
// of the pool; a place that has no men and gets none keeps its values.
void BlendTransportQuality(int place, const TransportPool& pool, int n);

// Shares one resource of the places out evenly: every place gives its stock
// (soldiers all above 1000) and receives T / n, the first T mod n one more.
void DistributeOverPlaces(const uint32_t* places, int n, int resource);
// The same for a merchant house's crossbows (second amounts) or shop funds
// over its branches that the protagonist or the generic manager 1094 run.
void DistributeOverBranches(CMerchantHouse& house, int resource);
// Gathers one resource of the sources into the destination: what it cannot
// hold goes back to the sources in even shares.
void GatherIntoPlace(int destination, const uint32_t* sources, int n, int resource, int factionKind);
// The same for a merchant house: the branch in the destination's region
// takes what it can; the rest is shared over the branches run by 1094, else
// back to the branches that gave.
void GatherIntoBranch(CMerchantHouse& house, int destination, int resource);
// What the house's branch slots numbered below the count of source towns
// hold of the resource: the gathering's resource menu enables on it. It is
// a rough guide only (it may count the destination's own branch and skip a
// giver in a higher slot); an entry enabled with nothing to give gathers
// nothing and loses nothing.
int64_t BranchSlotsTotal(const CMerchantHouse& house, int sources, int resource);
// Sends one of the six castle resources from the rear castles to the front.
void SendToFront(const uint32_t* front, int frontCount, const uint32_t* rear, int rearCount, int resource);
