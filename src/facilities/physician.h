// The physician (facility 9 of towns): cures the protagonist's illness for a
// fee that falls as he grows fond of him, sells medicine, teaches the
// medicine skill and shares his wisdom with close acquaintances.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>
#include <vector>

// The treatment fee at the keeper's intimacy: 300 at 0 down to 100 at 100.
int PhysicianFee(int intimacy);
// Every medicine of the catalogue (category 7 but for three), by value.
std::vector<uint32_t> ListMedicines();
// The most of a stock medicine of value v the protagonist can buy with his
// gold when he holds `held` of it.
int MaxMedicineAmount(int gold, int value, int held);

class CPhysicianScene : public CScene {
public:
    static constexpr int kStandIn = 534;

    explicit CPhysicianScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    void Greet() override;
    void RunMenu() override;
    void GreetFamous();
    void RivalMedicineRemark();
    void Treat();
    void BuyMedicine();
    int GetKeeper() const { return m_keeper; }

private:
    void Say(int message);
    int m_place;
    int m_keeper = kStandIn;
};
