// The notices about the protagonist's house and his men, shown over a person
// sheet as the player meets them: the clerk's word that a branch is given up
// and the notice that a contact took the house to another lord.
#include "info/person_window.h"
#include "tests/info/info_fixture.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/place.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class NoticeTextCaptures : public InfoTest {};

TEST_F(NoticeTextCaptures, TheHouseNoticesNameTheirTownsAndLords) {
    uint32_t id = 12, index = 0;
    CPersonWindow sheet(&id, &index, 1, 0, nullptr, kPersonView, 0, 1);
    sheet.Create(1280);
    g_MessageWindow.Begin(kTalkZOrder);
    // The clerk (person 1094) tells the manager of the branch at town 243
    // that it is given up and he goes back to the main branch at town 242.
    g_MessageText.SetPlaceArg(243, 0);
    g_MessageText.SetPlaceArg(242, 1);
    Script(At(300) + "capture talk_branch_given_up\n" + Click(500, 400, 300));
    g_MessageWindow.ShowMessage(1094, 10105, 1, 1);
    const std::string given = g_MessageWindow.GetLastText();
    EXPECT_NE(given.find(GetPlaceById(243).GetName()), std::string::npos) << given;
    EXPECT_NE(given.find(GetPlaceById(242).GetName()), std::string::npos) << given;
    // Person 12 left force 0 for force 1 and takes house 7's custom along.
    g_MessageText.SetPersonArg(12, 2);
    g_MessageText.SetAffiliationArg(77, 0);
    g_MessageText.SetAffiliationArg(0, 1);
    g_MessageText.SetAffiliationArg(1, 2);
    Script(At(300) + "capture talk_contact_changed_force\n" + Click(500, 400, 300));
    g_MessageWindow.ShowNoticeToPlayer(10200);
    const std::string moved = g_MessageWindow.GetLastText();
    EXPECT_NE(moved.find(GetAnyPersonById(12).GetFullName()), std::string::npos) << moved;
    EXPECT_NE(moved.find(GetFactionById(1).GetNameText()), std::string::npos) << moved;
    EXPECT_NE(moved.find(GetFactionById(0).GetNameText()), std::string::npos) << moved;
    g_MessageWindow.End();
    sheet.Hide();
}

}  // namespace
