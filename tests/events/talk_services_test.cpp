/*
 * Checks which ids count as faces, with both ends of the range and their outer neighbours, and
 * that the visit-end request reads back as last set.
 */
#include "events/talk_services.h"

#include <gtest/gtest.h>

namespace {

TEST(TalkServices, FaceIdsAreTheCatalogueRange) {
    struct Case {
        int id, face;
    } cases[] = {{-1, 0}, {0, 1}, {839, 1}, {1117, 1}, {1118, 0}};
    for (const Case& c : cases) EXPECT_EQ(IsFaceId(c.id), c.face) << c.id;
}

TEST(TalkServices, AScriptCanAskTheVisitToEnd) {
    SetVisitEndRequested(1);
    EXPECT_EQ(IsVisitEndRequested(), 1);
    SetVisitEndRequested(0);
    EXPECT_EQ(IsVisitEndRequested(), 0);
}

}  // namespace
