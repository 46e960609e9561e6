// The lines of a retainer's duties as the sample texts read with their
// arguments: no line names an empty faction or a count that means nobody,
// the council's call comes when its days have begun, the expired order is
// called late, and the training order says how it is done.
#include "engine/big5.h"
#include "tests/facilities/facility_fixture.h"
#include "ui/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using facilitytest::FacilityTest;

class DutyLines : public FacilityTest {};

bool Has(MessageId id, const char* utf8) {
    return std::string(g_MessageText.GetText(id)).find(Big5C(utf8)) != std::string::npos;
}

TEST_F(DutyLines, TheLinesReadRightWithTheirArguments) {
    struct Case {
        MessageId id;
        uint32_t faction0, number0, job0;
        const char* present;
        const char* absent;
    } const cases[] = {
        // A ronin is greeted without a faction; a retainer with his.
        {13023, 121, 0, 144, "久仰大名", "原來是的人"},
        {13023, 0, 0, 144, "原來是", "久仰大名"},
        // After the orders: nobody left without one, or two.
        {15273, 121, 0, 144, "各位都要全力以赴", "0人"},
        {15273, 121, 2, 144, "其餘2人暫無主命", "各位"},
        // The training order tells how it is done; another order does not.
        {15265, 121, 0, 0, "提昇一級", "〔訊息"},
        {15265, 121, 0, 32, "提昇一級", "〔訊息"},
        {15265, 121, 0, 2, "」。", "提昇一級"},
        // Sent when the council's days begin (countdown 5) and when the
        // order has run out (days left 0).
        {10003, 121, 0, 144, "五日之內", "五日後"},
        {10006, 121, 0, 144, "五日之內", "五日後"},
        {10001, 121, 0, 144, "期限已過", "請儘快"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_MessageText.SetAffiliationArg(c.faction0, 0);
        g_MessageText.SetNumberArg(c.number0, 0);
        g_MessageText.SetJobArg(c.job0, 0);
        EXPECT_TRUE(Has(c.id, c.present));
        EXPECT_FALSE(Has(c.id, c.absent));
    }
}

}  // namespace
