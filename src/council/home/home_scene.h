// The protagonist's home (facility 33 of his home place): the spouse or a
// household servant keeps the house and asks the home menu; on arrival from
// the place view a deserving commander is made a castle lord, subordinates
// report their finished jobs and visitors may call. The menu's actions (rest,
// treasury, appraisal, gathering, moving, training, the wife, the school and
// the own establishments) are members of the scene, one file per group.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>
#include <vector>

class CPerson;
class CPicturePopup;
class CPersonButton;
class CPlace;

// The household: 0 the spouse keeps the house, 1 a servant, 2 nobody.
enum HouseholdMode : int { HOUSEHOLD_SPOUSE = 0, HOUSEHOLD_SERVANT = 1, HOUSEHOLD_ALONE = 2 };

// The home menu's entries.
enum HomeMenuEntry : int {
    HOME_COUNCIL = 0,
    HOME_REST,
    HOME_TREASURY,
    HOME_APPRAISAL,
    HOME_GATHERING,
    HOME_MOVE,
    HOME_TRAINING,
    HOME_CHAT_WIFE,
    HOME_FOUND_SCHOOL,
    HOME_OPEN_HALL,
    HOME_GO_HALL,
    HOME_OPEN_SMITHY,
    HOME_GO_SMITHY,
    HOME_OPEN_CLINIC,
    HOME_GO_CLINIC,
    HOME_OPEN_TEA_ROOM,
    HOME_GO_TEA_ROOM,
    HOME_MENU_ENTRIES
};

// The servant of the house by the kind of the protagonist's faction.
int GetHouseholdServant(int factionKind);
// The label of menu entry 0 by faction kind.
const char* GetCouncilEntryLabel(int factionKind);
// The first of the licence titles 800, 804, 801, 805 he owns, else 1118.
int GetOwnedLicenceTitle();
// 1 when a council countdown of 1..5 calls him (exactly 1 for a band member).
int IsHomeCouncilDue();

class CHomeScene : public CScene {
public:
    static constexpr int kFacility = 33;
    static constexpr uint32_t kTalkZ = 1792;
    static constexpr int kPromoter = 1073;
    static constexpr int kHerald = 1081;

    explicit CHomeScene(CPlace* place);
    ~CHomeScene() override;

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void ShowMarkers(int flag) override;
    void TalkTo(CPerson& person) override;

    int GetHouseholdMode() const { return m_mode; }
    int GetHouseholdPerson() const { return m_person; }
    int GetHouseholdSpeaker() const { return m_speaker; }
    int GetHomePlace() const { return m_place; }

    // ---------------------------------------------------------- arrival
    // Greeting, promotion and visitors; 1 when the scene closed.
    int OnHomeArrival();
    int CheckPromotionWithCastles();
    int CheckPromotionToCastleLord();
    void ShowPromotionCeremony();
    void ReceiveJobReports();

    // --------------------------------------------------------------- menu
    void FillMenuShownFlags(uint32_t shown[HOME_MENU_ENTRIES]);
    // 1 when entry 4's guests exist.
    int HasGatheringGuests();
    void RunHomeMenu();
    // Runs one entry; 1 when the home ends.
    int RunMenuEntry(int entry);

    // --------------------------------------------------------------- rest
    void RunRestMenu();
    void RestUntilCouncil();
    void RestUntilNextMonth();
    void RestGivenDays();
    void RestUntilHealed();
    void RestOneNight();
    void RunRest(int days, int untilHealed);
    void AfterRest(int daysLeft);
    void LeaveForCouncil();
    CPicturePopup* GetRestPopup() const { return m_restPopup; }

    // ----------------------------------------------------------- treasury
    void RunTreasury();
    void Withdraw();
    void Deposit();
    void WithdrawFromDeposit();
    void DepositToSavings();
    void WithdrawFromFunds(int isPlace);
    void DepositToFunds(int isPlace);

    // ------------------------------------------------------------ visitors
    // 1 when the visit moved the protagonist.
    int RunVisitors();
    // The kinds 0..10 whose conditions hold now.
    std::vector<int> ListVisitorKinds();
    int RunVisit(int kind);

    // ------------------------------------------- appraisal and gathering
    void AppraiseBelongings();
    void HoldMusicGathering();
    void RunMusicGathering(std::vector<int>& guests);
    void ShowGatheringRoom(const std::vector<int>& guests, int count);
    void CloseGatheringRoom();
    CPersonButton* GetRoomButton(int i) const { return i >= 0 && i < 10 ? m_room[i] : nullptr; }
    // The guests of entry 4 before the attended and the shy are dropped.
    std::vector<int> ListGatheringCandidates();

    // ----------------------------------- moving, the wife, training, school
    void MoveHouse();
    // The town list of the move (towns 180..241 but the home).
    int ChooseMoveDestination(const std::vector<int32_t>& towns);
    void ChatWithWife();
    void TrainAbility();
    void RunTrainingLesson(int ability);
    void FoundSchool();
    void OpenOwnHall();
    void GreetBeforeHall();
    // Opens the own smithy (0), clinic (1) or tea room (2).
    void OpenOwnEstablishment(int kind);
    void OpenOwnSmithy() { OpenOwnEstablishment(0); }
    void OpenOwnClinic() { OpenOwnEstablishment(1); }
    void OpenOwnTeaRoom() { OpenOwnEstablishment(2); }

    // Goes to the facility, closes the loops and leaves the home.
    void LeaveTo(uint32_t facility);
    // Back to the place view, closing the loops.
    void LeaveToPlaceView();

private:
    // The household speaker's line to the protagonist (himself when alone).
    void Speak(int message);

    int m_place;
    int m_mode = HOUSEHOLD_ALONE;
    int m_person = 1101;
    int m_speaker = 1101;
    CPersonButton* m_room[10] = {};
    CPicturePopup* m_restPopup = nullptr;
};

// Fills five flags (1 where the base ability is below 100); 1 when none is.
int HasAbilityToTrain(uint32_t flags[5]);
// The three provinces near the home province (province 9 counts only itself).
int IsNearProvince(int home, int province);
// The wedding of the protagonist with v.
void MarryPerson(int v);
// A free name part for the own sect: part 0 against the first names of the
// sects with a master, part 1 against their second names.
int IsSectNameFree(const char* name, int part);
// The sect chosen from the sects that have a master; 31 when none or cancelled.
int ChooseMasteredSect();

// The well-wisher of a first opening of the smithy, clinic and tea room.
int ChooseSmithyWellWisher();
int ChooseClinicWellWisher();
int ChooseTeaRoomWellWisher();

// Stand-ins for the sect name entry and for the town and sect lists (tests
// answer them without the dialogs); null restores the dialogs.
using SectNameEntry = int (*)(char* first, char* second);
using HomeListChooser = int (*)(const uint32_t* ids, int count);
void SetSectNameEntry(SectNameEntry entry);
void SetHomeListChooser(HomeListChooser chooser);
HomeListChooser GetHomeListChooser();
