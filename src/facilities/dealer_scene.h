// What the rice dealer and the horse dealer share: the town and the keeper,
// the keeper's words, the paid survey of the province's prices, the haggle
// at the counter and the way a deal gone wrong ends the visit.
#pragma once

#include "facilities/facility_scene.h"

class CTown;

class CDealerScene : public CScene {
public:
    CDealerScene(CPlace& place, int keeper);

    void TalkTo(CPerson& person) override;
    CTown& Town() const;

    // The messages of a counter: the haggle cancelled, the haggled price
    // offered (said without waiting), that price declined.
    struct CounterWords {
        int cancelled, offer, declined;
    };

protected:
    void Say(int message, int wait = 1);
    // The survey of the province for 1000 gold: the keeper's question at
    // `first` + 1 after `first`; yes: `first` + 2, the counters of towns
    // 180..lastTown of the province set, the table; no: `first` + 3.
    void SurveyProvince(int first, int lastTown, bool rice);
    // The haggle over n batches at unit price u: 1 with the price agreed;
    // 0 when cancelled, thrown out (ThrowOut) or declined (a day passes and
    // the visit ends).
    int bHaggleAtCounter(int n, int& u, int buying, const CounterWords& words);
    virtual void ThrowOut(int buying) = 0;
    // The visit ends at once: back to the place view.
    void LeaveNow();

    int m_place;
    int m_keeper;
};
