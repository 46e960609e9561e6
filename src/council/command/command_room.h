// The command room (facility 32 of every kind of place): the room from which
// a protagonist who rules a place gives orders to his subordinates, deals
// with other factions, moves troops and goods and takes the great decisions
// of his faction. It has no keeper, no person buttons and no exit: it greets
// the subordinates present, runs one command menu spoken by an advisor, and
// when the menu is left takes the protagonist to his home (facility 33).
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>
#include <vector>

class CCastle;
class CMerchantHouse;
class CMountainFort;
class CSeaFort;
class CTown;
struct ArmyOrder;

class CCommandRoomScene : public CScene {
public:
    static constexpr int kCommandEntries = 16;
    static constexpr int kPersonnelEntries = 12;
    static constexpr int kBranchNone = 15;

    explicit CCommandRoomScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    // A click on a present person does nothing here.
    void TalkTo(CPerson&) override {}

    // The advisor: the best present subordinate (merit, then abilities, then
    // skills), else the fixed speaker of the faction's kind.
    void ChooseAdvisor();
    void RunCommandMenu();
    void RunPersonnelMenu();
    // The enable flags of the sixteen command entries.
    void UpdateCommandAvailability(uint32_t enabled[kCommandEntries]);
    // The enable flags of the twelve personnel entries.
    void UpdatePersonnelAvailability(uint32_t enabled[kPersonnelEntries]);

    // ----------------------------------------------------------- commands
    void GiveAttackInstructions();
    void ConveyOrders();
    void CommissionOtherFaction();
    void Transport();
    void DistributeSupplies();
    void GatherSupplies();
    void TransportToFront();
    void DesignateTransport();
    void MoveBase();
    void RebelOrSecede();
    void NameBreakawayFaction();
    void FoundBreakawayFaction();
    // 1 when the room must be left.
    int DeclareWar();
    int SeizeGuildSeat();
    int CanSeizeGuildSeat();
    void ShowBranches();
    void OpenBranch();
    void GiveUpSalesRoute();
    void DevelopSpecialty();
    void HireSmithy();
    void CloseSmithy();
    void AdviseOnSieges();
    // The personnel commands.
    void PromoteRetainers();
    void DismissRetainer(int expel);
    // The dismissed person's resistance: the fight and what he takes.
    void FightDismissedRetainer(int person);
    void AppointHolder(int entry);
    void DispatchOrRecall();
    void DispatchRetainer(uint32_t* persons, int& count);
    // Attaches chosen persons of the list to the place's holder, removing
    // each from the list.
    void AttachRetainers(int place, uint32_t* ids, int& count);
    void RecallRetainers(uint32_t* ids, int count);
    void AppointToPost();
    // 1 when a post was given.
    int ConfirmPostAppointment(int person, uint32_t* posts, int count);
    void ReturnCastle();

    // --------------------------------------------------------------- war
    // Picks the war target, fills the order and the war target state; 0 when
    // there is none or the player gives up.
    int ChooseWarTarget(ArmyOrder& order);
    // The reputation cost of the declaration.
    void ApplyWarDeclarationEffects();
    // The places the war target chooser offers (the targets first) and those
    // it shows for reference.
    void ListWarChoice(std::vector<int32_t>& selectable, std::vector<int32_t>& reference);
    // The war target state as the target choice leaves it.
    void SetWarTargetState(int inBattle, int opposingArmy, int ownArmy, int place) {
        m_warInBattle = inBattle;
        m_warOpposingArmy = opposingArmy;
        m_warOwnArmy = ownArmy;
        m_warTargetPlace = place;
    }

    int GetPlaceId() const { return m_placeId; }
    int GetAdvisor() const { return m_advisor; }
    int GetBranchSlot() const { return m_branchSlot; }
    CMerchantHouse* GetMerchantHouse() const { return m_house; }
    CCastle* GetCastle() const { return m_castle; }
    CTown* GetTown() const { return m_town; }
    int GetWarInBattle() const { return m_warInBattle; }
    int GetWarOpposingArmy() const { return m_warOpposingArmy; }
    int GetWarOwnArmy() const { return m_warOwnArmy; }
    int GetWarTargetPlace() const { return m_warTargetPlace; }

private:
    CPlace* m_place;
    int m_placeId;
    CCastle* m_castle = nullptr;
    CMerchantHouse* m_house = nullptr;
    int m_branchSlot = 0;
    CMountainFort* m_mountainFort = nullptr;
    CSeaFort* m_seaFort = nullptr;
    CTown* m_town = nullptr;
    int m_advisor = 1101;
    int m_warInBattle = 0;
    int m_warOpposingArmy = 101;
    int m_warOwnArmy = 101;
    int m_warTargetPlace = 275;
};

// The advisor's score: merit of the faction's kind first, the sum of the five
// base abilities next, the sum of the sixteen raw skill levels last, each in
// bits of its own so that no sum spills into the one above.
uint32_t GetAdvisorScore(CPerson& person, int reference);
// The recallable retainers: standing-3 persons of the protagonist's faction
// not in an army, only for a protagonist of a top class; out may be null.
int nListAttachedRetainers(uint32_t* out);
// The house's manager at the town is another person 0..999 with fewer than
// four attached retainers.
int CanBranchManagerTakeRetainer(CPlace& town);
// 1 unless the person holds the qualification flag or has subordinates.
uint32_t HasNoSubordinates(CPerson& person, int reference);
// Who takes attack instructions: officers of classes 6, 7, 12, 17 and 22 of
// the protagonist's faction, and the heads of factions of its kind that
// serve it.
uint32_t IsAttackInstructionRecipient(CPerson& person);
// 1 when the holder of the place does not live there (or there is none).
uint32_t IsCastleNotHoldersHome(CPlace& place);
// The percent chance that a dismissed person resists:
// (compatibility / 4 - loyalty + 100) / (4 x 2^duty), at least 1.
uint32_t GetResistanceChance(int compatibility, int loyalty, int duty);
// What opening a branch in the town costs the house: (scale + 50) x 1000,
// 10000 more for a house smithy, 10000 more once for a major town or another
// house's seat.
int BranchOpeningCost(int town);
// The fixed speaker of a faction kind when nobody present can advise.
int GetFixedAdvisor(int factionKind);

// War targets of the bands: the held castles and mountain forts (a mountain
// band) or the held castles without a foothold and the held sea forts (a
// water band) not of the faction and without a relation to it; at most max.
int ListWarTargetsOfMountainBand(int faction, uint32_t* out, int max);
int ListWarTargetsOfWaterBand(int faction, uint32_t* out, int max);
// The war targets of the protagonist's faction from the place: a force's
// reachable castles of others, a band's lists above; 0 for a house or none.
int ListWarTargetsFrom(int place, uint32_t* out);
// d of the friendship each other faction loses when an alliance is broken,
// by its head's duty trait and notoriety.
int GetAllianceBreachPenalty(int duty, int notoriety);
