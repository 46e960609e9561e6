// Relief requests: an army that marches on an enemy place, or stands at one in
// a siege, asks another castle or fort of its own side for help. The asked
// holder decides by his character, the two factions' relations and the gift;
// when he agrees his place raises a relief army. Each request is kept in one
// of the asking army's three request entries until its outcome is told.
#pragma once

#include <cstdint>

class CArmy;

// Kinds of help.
constexpr int RELIEF_JOIN = 0, RELIEF_PROVISIONS = 1, RELIEF_ATTACK = 2;
// Refusal reasons kept in an entry.
constexpr int RELIEF_REFUSED = 0, RELIEF_FEW_PROVISIONS = 1, RELIEF_FEW_SOLDIERS = 2, RELIEF_ENEMY_RELATION = 3,
              RELIEF_ATTACKER_RELATION = 4, RELIEF_PROVISIONS_SHORT = 5, RELIEF_NOT_ASKED = 6;
// A place answers only with this many soldiers and provisions.
constexpr int RELIEF_STOCK_MINIMUM = 5000;
// The largest gift the computer offers.
constexpr int RELIEF_GIFT_MAXIMUM = 10000;

// Whether the army marches on its place with the attack mark, or stands at
// it in a siege (heading for it without the mark).
int bIsMarchingToAttack(const CArmy& army);
int bIsHeadingForPlace(const CArmy& army);
// The place the army is heading for, else its order's target place.
int GetReliefDestination(const CArmy& army);
// The owner of the army on side 1 of the place's siege record; 121 when
// there is none.
int GetSiegeEnemyAt(int place);

// The smaller of the free relief-army slots and the free request entries.
int nCountFreeRequestSlots(const CArmy& army);
// 1 when both are factions 0..119 and differ.
int bAreDistinctFactions(int a, int b);
// Whether a travel cost lies within the sixteen days a relief may march.
int bIsReliefCostInReach(uint32_t cost);
// A sea fort helps only against a sea fort or a castle without a foothold.
int bIsReliefKindInReach(int from, int to);
// The places that may be asked, written to out (274 entries) when given;
// with a valid extra target only places that can also strike it.
int nListReliefPlaces(int protagonistAsks, const CArmy& army, int32_t* out, int extraTarget);
// 1 when the place agrees; reason and faction tell a refusal.
int bWillSendHelp(const CArmy& army, int place, int marching, int kind, int gift, int asked, int* reason, int* faction,
                  int target);
// The relations and reputations after a request from the asking place.
void ApplyHelpOutcome(int askingPlace, int accepted, int reliefPlace);
// The new relief army's index, or 101.
int nRaiseReliefArmy(int kind, int reserve, int army, int place, int target);
// The computer's choice among the places (reordered best first); 275 when
// none is worth asking.
int ChooseReliefPlaceByAi(int32_t* places, int count, const CArmy& army);
// The council's request for a marching army (order kind 0).
void RequestHelpFromCouncil(int person, CArmy& army);
// The siege's request; 1 when a request entry was written.
int RequestHelpInSiege(int person, CArmy& army, int marching, int kind, int asked, int target);
// One message to the army's commander listing the places that agreed.
void ReportAcceptedHelp(int speaker, CArmy& army);
