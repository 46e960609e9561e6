// The castle audience hall (facility 0 of every castle): the holder receives
// his own retainer (reports on orders, requests, leaving, strategy,
// rebellion) and visitors (trade, diplomacy, service, the instructor of
// tactics). The strategy investigation runs here on arrival.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>

struct MenuDesc;

// Whether the keeper punishes abandoning an order with death: a lord or
// master of hasty temper (temperament 0) who sets no store by the ties
// between a lord and his men (duty 0) has the man who throws his order back
// at him put to death; any other temper or sense of duty lets him live, and
// so do the generic persons, who keep no traits.
int bLordPunishesWithDeath(int lord);

class CScene;
// The protagonist's report of his order to the keeper of a hall (the
// castle's and the forts'), while the scene stands: 1 when the council's
// days send him on to the council hall.
int ReportOrderInHall(CScene& scene, int keeper, int place);

class CCastleHallScene : public CScene {
public:
    static constexpr int kVassalEntries = 18;
    static constexpr int kVisitorEntries = 29;
    static constexpr int kDiplomacyEntries = 10;

    explicit CCastleHallScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    int bCheckArrival();
    void ReportOrderProgress();
    void RunVassalMenu();
    void RunVisitorMenu();
    void FillVassalMenuFlags(uint32_t shown[kVassalEntries]);
    void FillVisitorMenuFlags(uint32_t shown[kVisitorEntries]);
    void RunDiplomacy();
    // The hall's own diplomacy menu for the keeper's faction: non-zero when
    // the visit ends.
    int RunDiplomacyMenu(int faction);
    // Its shown and enabled flags for the protagonist's faction towards
    // the given one.
    static void FillDiplomacyMenuFlags(int faction, uint32_t shown[kDiplomacyEntries],
                                       uint32_t enabled[kDiplomacyEntries]);
    void RecruitKeeper();

    int GetKeeper() const { return m_keeper; }
    int GetAudienceMode() const { return m_mode; }

private:
    void LeaveTo(uint32_t destination, int closeModal);
    // The outcome kinds of a menu entry.
    void OnResult(int result);
    void OnLeaveWhenSet(int result);
    void OnStayWhenSet(int result);
    int m_place;
    int m_keeper = PERSON_NONE_ID;
    int m_mode = 0;
    static constexpr int PERSON_NONE_ID = 1101;
};
