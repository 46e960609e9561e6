// Every person of the sample world has a profile text on his sheet and every
// constant item a description in the item window, so neither screen shows an
// empty plate or the id placeholder of a missing text.
#include "engine/big5.h"
#include "info/item_window.h"
#include "info/person_window.h"
#include "tests/info/info_fixture.h"
#include "ui/message_text.h"
#include "world/person.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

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

}  // namespace
