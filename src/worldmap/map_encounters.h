// The dangers of the road and the sea and the entry into a place from the
// map: robbers, hired killers, caravan raiders and escort ambushes after a
// step on land, the toll fleet that meets an army on the water, pirates and
// storms on a voyage, and the blockade of a besieged home. The fights they
// start are melee fights or field battles of the encounter armies.
#pragma once

#include "ui/message_formatter.h"

#include <cstdint>

class CWorldMapScene;
struct CPoint;
struct MenuDesc;

// The map's questions that are not lines of the talk window: number entries,
// popup menus and menus under a text. Tests put a recorder in its place.
class CMapQuestions {
public:
    virtual ~CMapQuestions() = default;
    // The number entered, -1 when cancelled.
    virtual int AskNumber(int minimum, int maximum, const char* unit, const char* prompt, const CPoint* at);
    // The chosen item's value, -1 when cancelled.
    virtual int RunMenu(MenuDesc* menu);
    virtual int AskMenuText(MenuDesc* menu, MessageId id);
    // The place map dialog over the listed places (a place, 275 otherwise),
    // and over every existing place.
    virtual int ChoosePlace(const int32_t* places, int count);
    virtual int ShowPlaceMap();
    // The item list dialog over the items (the item chosen, 600 otherwise).
    virtual int ChooseItem(const uint32_t* items, int count);
};
CMapQuestions& MapQuestions();
// Null goes back to the screen's own dialogs.
void SetMapQuestions(CMapQuestions* questions);

// The encounter kind of a melee fight on the map against the opponent (a
// place 0..273 decides first by its name kind).
int GetMapFightKind(int opponent, int attackFlag, int place, int onWater);
// A melee fight on the map with its aftermath; 1 when the protagonist's side
// won (result code 0 or 3), also when a request ended it.
int FightOnMap(int opponent, int band, int attackFlag, int place);
// A field battle of the encounter armies: kind 0 the toll fleet, any other
// the pirates. 1 when the protagonist's side won or no battle could be set
// up; 0 when a request came. Losses (soldiers lost / 100) when asked for.
int RunMapFieldBattle(int kind, int* losses);

// The chance in percent of a robbery on ground of the effective terrain (the
// stored terrain decides for water), with the bonus of RobberyBonus.
int RobberyPercent(int effectiveTerrain, int storedTerrain, int bonus);
// 1 for a merchant-house member or a load of 5000 and more, else 0; -1 when
// no robber cares (a load below 3500 with no escort, killer or caravan job).
int RobberyBonus();
// The roll of a robbery after a step.
int RobberyChance();
// 1 when the robbers (or the toll collector) leave without a fight.
int ScareOffRobbers(int robber, int spoke);
int ScareOffToll();
void AmbushOnEscort();
void KillersAmbush();
void CaravanRaid();
void RobberDemand();
void CheckRoadRobbery();
// Whether the toll fleet meets army 0 where it stands now (the rolls
// included), and the meeting itself.
int IsSeaTollDue();
void MeetTollFleet();
void CheckArmySeaToll();
void MeetPiratesAtSea();
void WeatherStormAtSea();
// The large ships of the home place as a sea fort: 0 for a home that is no
// sea fort.
int HomeSeaFortLargeShips(int person);

// The soldier who speaks for the besiegers of the place, and the average
// ability 0 of their officers (at least 1) that a bribe must reach.
int BlockadeSoldier(int place);
int BlockadeBribeNeeded(int place);
// 1 when the protagonist gets through a blockade of the place.
int BlockadeAtPlace(int place);
// Entering a place from the map; 1 when the scene now leaves for the place.
int EnterPlaceFromMap(CWorldMapScene& scene, int place);
