// A new game's protagonist (高長政, a ronin of 灣新) takes service with a lord
// on his second day, as a player would: he walks west to the castle 峰光,
// is turned away at the gate by its gatekeeper (a stranger to the lord),
// calls on the lord's vassal 陳文遠 in the officers' quarter, asks to serve
// and is refused for what he lacks (acquaintance and a name), gives him a
// fine sword and asks again: the vassal takes him in. The captures show the
// gatekeeper under his role's name, the refusals, and the status panel with
// the new class and the council's countdown of the lord's house; the castle
// now holds his home.
#include "tests/e2e/service_steps.h"

namespace {

using e2e::Area;
using e2e::Count;
using e2e::Differing;
using e2e::Picture;

class ServiceRun : public e2e::CapturedRun {
protected:
    ServiceRun() : CapturedRun("service") {}
};

bool ServicePaper(uint32_t c) { return (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 170; }
// The countdown plate's warm paper (the castle's sky behind it is cool).
bool ServiceWarm(uint32_t c) { return (c >> 16 & 0xFF) > 190 && (c >> 8 & 0xFF) > 160 && (c & 0xFF) < 170; }

// The talk window's paper and its speaker's name plate.
const Area kServiceTalk{420, 505, 300, 70};
const Area kServiceSpeaker{660, 478, 90, 18};
// The status panel's class and the council countdown plate below the panel.
const Area kServiceClass{236, 14, 110, 18};
const Area kServiceCountdown{12, 108, 104, 50};

TEST_F(ServiceRun, ARoninIsTakenIntoALordsServiceThroughHisVassal) {
    int at = 0;
    std::string s = e2e::ServiceScript(at, [this](int t, const std::string& name) { return Capture(t, name); });
    s += std::to_string(at) + " close\n" + std::to_string(at) + " answer yes\n";
    // The vassal's reception of a stranger is drawn: this seed has him
    // receive the newcomer.
    EXPECT_EQ(RunCaptured(s, e2e::kServiceSeed), 1) << errors_;

    // The gate: the gatekeeper speaks under his role's name and refuses.
    for (const char* name : {"gate-stop", "gate-1"}) {
        SCOPED_TRACE(name);
        const Picture gate = Shot(name);
        EXPECT_GT(Count(gate, kServiceTalk, ServicePaper), 3000);
        EXPECT_GT(Count(gate, kServiceSpeaker, e2e::IsInk), 20);
    }
    // The vassal received him; his refusal names what the newcomer lacks,
    // three lines of it in the talk window.
    const Picture refused = Shot("refusal-4");
    EXPECT_GT(Count(Shot("greeting-0"), kServiceSpeaker, e2e::IsInk), 20);
    EXPECT_GT(Count(refused, Area{420, 505, 300, 16}, e2e::IsInk), 20);
    EXPECT_GT(Count(refused, Area{420, 553, 300, 16}, e2e::IsInk), 20);
    // The present: the valuables' list, then the sword in the item window.
    EXPECT_GT(Differing(Shot("valuables"), Shot("present"), Area{230, 210, 100, 100}), 1000);
    // Taken in: the status panel names his new class, the countdown to his
    // lord's council stands below it, and the castle holds his home (one
    // more building on the strip than when he came).
    const Picture before = Shot("castle"), after = Shot("in-service");
    EXPECT_EQ(Count(before, kServiceCountdown, ServiceWarm), 0);
    EXPECT_GT(Count(after, kServiceCountdown, ServiceWarm), 600);
    EXPECT_GT(Differing(before, after, kServiceClass), 20);
    EXPECT_GT(Differing(before, after, Area{380, 440, 90, 140}), 1000);
    EXPECT_EQ(Differing(before, after, Area{0, 180, 800, 200}), 0);  // the same castle
}

}  // namespace
