// A new game's protagonist travels from 灣新 to 西門市 (its destination set on
// the map's overview), enters the town's smithy and takes the smith's
// crossbow lesson. The captures show the smith under his own name, in the
// smithy's talk and on the name plate beside his portrait on the crossbow
// range.
#include "tests/e2e/run_fixture.h"

namespace {

using e2e::Area;
using e2e::Count;
using e2e::Differing;
using e2e::Picture;

class SmithLessonRun : public e2e::CapturedRun {
protected:
    SmithLessonRun() : CapturedRun("smith-lesson") {}
};

using e2e::EnterAt;

TEST_F(SmithLessonRun, TheTownsSmithIsNamedInHisSmithyAndAtHisCrossbowLesson) {
    int at = 0;
    // The map; "指定目的地", 西門 on the overview (eight pixels a cell),
    // yes; the walk with the day's news clicked away and yes to entering.
    std::string s = e2e::ToTheMap(at);
    s += e2e::ClickAt(at + 200, 705, 527);
    at += 1500;
    s += Capture(at - 100, "overview") + e2e::ClickAt(at, 65 * 8 + 4, 39 * 8 + 4);
    at += 1500;
    s += EnterAt(at + 200);
    at += 1500;
    for (int i = 0; i < 14; ++i) s += EnterAt(at + 1000 * i + 500);
    at += 15000;
    // "鐵匠鋪", the smith's greeting, his menu; "學習弩術" and its talk to
    // the range.
    s += Capture(at, "town") + e2e::ClickAt(at + 200, 316, 520);
    at += 1500;
    s += Capture(at, "greeting") + EnterAt(at + 300) + EnterAt(at + 1500);
    at += 3000;
    s += Capture(at, "menu") + e2e::ClickAt(at + 200, 400, 302);
    at += 1500;
    for (int i = 0; i < 2; ++i) s += EnterAt(at + 1200 * i + 300);
    at += 2400;
    s += Capture(at, "range");
    s += std::to_string(at + 500) + " close\n" + std::to_string(at + 500) + " answer yes\n";
    EXPECT_EQ(RunCaptured(s), 1) << errors_;

    // The town's row of facilities instead of the first town's (its
    // 鐵匠鋪 among them), and the smith speaking under his name.
    EXPECT_GT(Differing(Shot("town"), Shot("overview"), Area{0, 430, 800, 160}), 5000);
    const Picture greeting = Shot("greeting");
    EXPECT_GT(Count(greeting, Area{420, 505, 300, 70}, e2e::IsPaper), 1000);
    EXPECT_GT(Count(greeting, Area{660, 478, 90, 18}, e2e::IsInk), 20);
    // On the range the plate beside his portrait carries his name
    const Picture range = Shot("range");
    EXPECT_GT(e2e::Colours(range, Area{16, 14, 90, 90}), 20);
    // (beyond the plate of an empty name, 24 pixels wide from 106).
    EXPECT_GT(Count(range, Area{132, 18, 40, 18}, e2e::IsInk), 20);
}

}  // namespace
