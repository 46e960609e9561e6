// Every person of the sample world has a profile text on his sheet and every
// constant item a description in the item window, so neither screen shows an
// empty plate or the id placeholder of a missing text.
#include "engine/big5.h"
#include "engine/surface.h"
#include "info/item_window.h"
#include "info/person_window.h"
#include "tests/info/info_fixture.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The first column of a sample table: the ids of its rows.
std::vector<int> SampleIds(const char* table) {
    std::vector<int> ids;
    std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/data/sample/world/" + table);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        ids.push_back(std::stoi(line));
    }
    return ids;
}

bool IsPlaceholder(const std::string& text) { return text.rfind(Big5("〔訊息"), 0) == 0; }

class SampleProfilesTest : public InfoTest {};

TEST_F(SampleProfilesTest, EverySamplePersonHasAProfile) {
    const std::vector<int> persons = SampleIds("persons.csv");
    ASSERT_GT(persons.size(), 100u);
    for (int id : persons) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(bIsAnyPersonId(id));
        const std::string text = GetAnyPersonById(id).GetProfileText();
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(IsPlaceholder(text)) << text;
    }
}

// A person's own profile opens with his life line, which the card detail
// shows after "生歿年": his birth year in four places, then "～？".
TEST_F(SampleProfilesTest, AnOwnProfileOpensWithTheLifeLine) {
    int checked = 0;
    for (int id : SampleIds("persons.csv")) {
        // Persons 800..999 and the generic ones share texts of their kind.
        if ((id >= 800 && id < 1000) || id >= 1060) continue;
        SCOPED_TRACE(id);
        const CPerson& p = GetAnyPersonById(id);
        char life[32];
        std::snprintf(life, sizeof life, "%4d", p.GetBirthYearCode() + 85);
        const std::string text = p.GetProfileText();
        EXPECT_EQ(text.substr(0, text.find('\n')), life + Big5("～？  ")) << text;
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

// The archives hold the small face and the full figure of every person of
// the sample world.
TEST_F(SampleProfilesTest, EverySamplePersonsFacesAreDrawn) {
    ASSERT_GT(SampleIds("persons.csv").size(), 100u);
    for (int id : SampleIds("persons.csv")) {
        SCOPED_TRACE(id);
        const CPerson& p = GetAnyPersonById(id);
        CSurface face, figure;
        EXPECT_EQ(LoadArchiveImage(&face, static_cast<uint32_t>(GetSmallFaceImageId(p.GetFaceNumber())), 0), 1)
            << p.GetFaceNumber();
        EXPECT_EQ(LoadArchiveImage(&figure, static_cast<uint32_t>(p.GetFaceImageId()), 0), 1) << p.GetFaceNumber();
    }
}

// The castles' holders (the lords, castellans and retainers the realms raise
// among them) have their profile text and faces as well.
TEST_F(SampleProfilesTest, EveryCastleHolderHasAProfileAndFaces) {
    for (int castle = 0; castle < 180; ++castle) {
        const int id = GetPlaceById(castle).GetHolderId();
        SCOPED_TRACE(id);
        ASSERT_TRUE(bIsPersonId(id));
        const CPerson& p = GetPerson(id);
        const std::string text = p.GetProfileText();
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(IsPlaceholder(text)) << text;
        CSurface face, figure;
        EXPECT_EQ(LoadArchiveImage(&face, static_cast<uint32_t>(GetSmallFaceImageId(p.GetFaceNumber())), 0), 1);
        EXPECT_EQ(LoadArchiveImage(&figure, static_cast<uint32_t>(p.GetFaceImageId()), 0), 1);
    }
}

TEST_F(SampleProfilesTest, EveryConstantItemHasADescription) {
    const std::vector<int> items = SampleIds("items.csv");
    ASSERT_EQ(items.size(), 300u);
    for (int id : items) {
        SCOPED_TRACE(id);
        const std::string text = g_MessageText.GetText(static_cast<MessageId>(22000 + id));
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(IsPlaceholder(text)) << text;
    }
}

TEST_F(SampleProfilesTest, EveryTownNameHasADescription) {
    // The towns' own names, then the spare names an event may give a town.
    std::vector<int> names;
    for (int town = 180; town <= 245; ++town) names.push_back(GetPlaceById(town).GetNameId());
    for (int spare = 302; spare <= 306; ++spare) names.push_back(spare);
    for (int name : names) {
        SCOPED_TRACE(name);
        const std::string text = g_MessageText.GetText(static_cast<MessageId>(22200 + name));
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(IsPlaceholder(text)) << text;
    }
}

TEST_F(SampleProfilesTest, BandMemberAndItemScreensShowTheirTexts) {
    // A water band's chief and a travelling merchant on their sheets.
    const struct {
        uint32_t person;
        const char* capture;
    } kSheets[] = {{612, "person_window_band_chief"}, {1047, "person_window_pedlar"}};
    for (const auto& sheet : kSheets) {
        uint32_t id = sheet.person, index = 0;
        CPersonWindow w(&id, &index, 1, 0, nullptr, kPersonView, 0, 1);
        w.Create(1280);
        Shoot(sheet.capture);
        w.Hide();
    }
    // A named blade in the item window, closed with its button.
    Script(At(200) + "capture item_window_named_blade\n" + Click(400, 208 + 296 + 36, 140 + 264 + 20));
    ShowItemWindow(174, 0, 1280);
    EXPECT_TRUE(plat::headless::ScriptDone());
}

TEST_F(SampleProfilesTest, TheSuccessionAndTheMerchantReportsRead) {
    // Over the heir's sheet: the lord (person 119) has died and person 120
    // heads the house; then the house's clerk reports the dues paid to two
    // lords.
    uint32_t id = 120, index = 0;
    CPersonWindow sheet(&id, &index, 1, 0, nullptr, kPersonView, 0, 1);
    sheet.Create(1280);
    g_MessageText.SetPersonArg(120, 2);
    g_MessageText.SetPersonArg(119, 3);
    g_MessageWindow.Begin(kTalkZOrder);
    Script(At(300) + "capture talk_succession_notice\n" + Click(500, 400, 300));
    g_MessageWindow.ShowNoticeToPlayer(10211);
    const std::string notice = g_MessageWindow.GetLastText();
    EXPECT_NE(notice.find(GetAnyPersonById(120).GetGivenName()), std::string::npos);
    EXPECT_NE(notice.find(GetAnyPersonById(119).GetGivenName()), std::string::npos);
    g_MessageText.SetAffiliationArg(3, 0);
    g_MessageText.SetNumberArg(2, 0);
    g_MessageText.SetNumberArg(10000, 1);
    Script(At(300) + "capture talk_house_dues\n" + Click(500, 400, 300));
    g_MessageWindow.ShowMessage(1094, 10214, 0, 1);
    EXPECT_NE(g_MessageWindow.GetLastText().find("10000"), std::string::npos);
    g_MessageWindow.End();
    sheet.Hide();
}

}  // namespace
