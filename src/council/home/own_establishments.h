// The four own establishments: the martial-arts hall (35) with its
// challengers, the smithy (36) with its forge, the clinic (37) with its
// patients and the tea room (38) with its gatherings and utensil making.
#pragma once

#include "council/home/own_scene.h"

#include <cstdint>
#include <vector>

class CPlace;

// ------------------------------------------------------------------- hall

class COwnHallScene : public COwnScene {
public:
    static constexpr uint32_t kFacility = 35;
    static constexpr int kNoInstructor = 1097;

    explicit COwnHallScene(CPlace* place) : COwnScene(place, kFacility) {}

    void FillMenuShownFlags(uint32_t shown[8]);
    void GiveInstruction();
    void EnlargeHall();
    void CloseHall();
    void FaceChallenger(int challenger);

protected:
    void OnArrival() override;
    void RunOwnMenu() override;
};

// The first teacher of his school at his home, else the generic 1097 (who
// only speaks); the one who may fight in his place (1101 when none).
int GetHallInstructor();
int HasHallInstructor();
int GetAvailableInstructor();
// Money into the enlargement fund, at most 60000.
void AddHallFund(int amount);
// A martial artist of another school who comes to challenge the hall; 1101
// when nobody comes.
int ChooseChallenger();

// ----------------------------------------------------------------- smithy

class COwnSmithyScene : public COwnScene {
public:
    static constexpr uint32_t kFacility = 36;

    explicit COwnSmithyScene(CPlace* place) : COwnScene(place, kFacility) {}

    void UpdateMenuShown(uint32_t shown[6]);
    void SmeltIron();
    void MixGunpowder();
    void ForgeWeapon(int kind);
    void DisposeWeapon();
    void CloseSmithy();
    int GetReservedItem() const { return m_reserved; }
    int nWork(int days, int question);

protected:
    void RunOwnMenu() override;

private:
    // 1 when the smithy's common refusal spoke.
    int bRefuseWork();
    int m_reserved = 600;
};

// The made weapons of his (made items of category 0 he holds).
int nListOwnWeapons(std::vector<uint32_t>& out);
// At most one smith title for a forged weapon of the grade, shown.
void GrantSmithTitle(int grade);

// ----------------------------------------------------------------- clinic

class COwnClinicScene : public COwnScene {
public:
    static constexpr uint32_t kFacility = 37;

    explicit COwnClinicScene(CPlace* place) : COwnScene(place, kFacility) {}

    void UpdateMenuShown(uint32_t shown[6]);
    int bRefuseWork(int needsMedicine);
    void MakeRawMedicine();
    void PrepareMedicine(int kind);
    void OpenForPatients();
    void CloseClinic();

protected:
    void RunOwnMenu() override;
};

// The medicines he holds (items of category 7 with a count).
int nListMedicines(std::vector<uint32_t>& out);
// One treatment; `byScript` 0 in the clinic (the patient picked here).
// 1 when a medicine was given.
int TreatPatient(int byScript, int person);
int PickClinicPatient();
// The catalogue entry of his highest doctor title, 1118 for none.
int GetClinicTitleEntry();
void GrantClinicTitle();

// --------------------------------------------------------------- tea room

class COwnTeaRoomScene : public COwnScene {
public:
    static constexpr uint32_t kFacility = 38;

    explicit COwnTeaRoomScene(CPlace* place) : COwnScene(place, kFacility) {}

    void FillMenuEnabled(uint32_t enabled[3]);
    void ReceiveGuests();
    void HoldGathering(int g1, int g2);
    void MakeUtensil();
    void DiscardUtensil();
    void CloseTeaRoom();

protected:
    void OnArrival() override { ReceiveGuests(); }
    void RunOwnMenu() override;

private:
    void FriendshipStep(int g1, int g2);
    void LordAndHouseStep(int lord, int master);
    void Recommend(int commoner, int lord);
};

// The made utensils he holds, by value, highest first.
int ListOwnUtensils(std::vector<uint32_t>& out);
