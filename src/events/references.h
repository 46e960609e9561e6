// Script references: a 13-bit code that an operand or a command field carries
// in place of a bare id. Below the size of the object's table it is the id;
// above, fixed codes name typed variables, fields of the trigger context and
// objects relative to the protagonist. A resolver never fails: it answers a
// valid id or the kind's none id.
#pragma once

class EventScriptPlayer;

int ResolvePersonRef(int reference);
int ResolvePlaceRef(int reference);
int ResolveCountryRef(int reference);
int ResolveProvinceRef(int reference);
int ResolveItemRef(int reference);
int ResolveGoodsRef(int reference);
int ResolveArmyRef(int reference);
int ResolveForceRef(int reference);
int ResolveFactionRef(int reference);
int ResolveMerchantHouseRef(int reference);
int ResolveMountainBandRef(int reference);
int ResolveWaterBandRef(int reference);
int ResolveSectRef(int reference);
int ResolvePostRef(int reference);
int ResolveCourtRankRef(int reference);
int ResolveCardRef(int reference);
int ResolveSceneRef(int reference);
int ResolveClassRef(int reference);
int ResolveJobTypeRef(int reference);
int ResolveCommissionKindRef(int reference);
int ResolveArmyPolicyRef(int reference);

// Who stands for a facility of a place in scripts.
int GetFacilityKeeper(int place, int facility);

// The script player whose variables and context the resolvers read (the
// event manager's); tests may give another.
EventScriptPlayer& GetReferencePlayer();
void SetReferencePlayer(EventScriptPlayer* player);
