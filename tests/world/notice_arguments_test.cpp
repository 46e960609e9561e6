// A notice names the persons, factions and numbers its caller puts in the
// argument slots just before it is shown; a slot left as it was would name
// whoever the previous text was about. The texts are composed from the
// sample message files at the moment each notice is given.
#include "persons/catalogue_services.h"
#include "shell/system_file.h"
#include "ui/message_text.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/player.h"
#include "world/world_notices.h"
#include "tests/world/sample_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// (message, composed text) of every text, notice and talk, in order.
std::vector<std::pair<int, std::string>> g_shown;

class NoticeArguments : public worldtest::SampleWorldTest {
protected:
    static constexpr int kMe = 1;  // a class-3 officer of force 0

    void SetUp() override {
        SampleWorldTest::SetUp();
        g_Shell.SetProtagonistId(kMe);
        g_SystemFile.MakeDefaults();
        g_MessageText.FreeMessageFiles();
        ASSERT_EQ(g_MessageText.LoadMessageFilesFrom(std::string(TESSALY_BIN_DIR) + "/TW"), 1);
        g_shown.clear();
        SetWorldNoticeObserver([](int kind, int, int message, int) {
            if (kind == NOTICE_TEXT || kind == NOTICE_NOTICE || kind == NOTICE_TALK)
                g_shown.emplace_back(message, g_MessageText.GetText(static_cast<MessageId>(message)));
        });
    }
    void TearDown() override {
        SetWorldNoticeObserver(nullptr);
        g_MessageText.FreeMessageFiles();
        g_SystemFile.MakeDefaults();
        SampleWorldTest::TearDown();
    }
    // Fills every slot the texts below use with something they must not show.
    static void Scribble() {
        for (int slot = 0; slot < 4; ++slot) {
            g_MessageText.SetPersonArg(0, slot);
            g_MessageText.SetAffiliationArg(FACTION_NONE, slot);
            g_MessageText.SetNumberArg(987654, slot);
        }
        g_MessageText.SetStringArg("zzz", 0);
    }
    // Another lord's officer than the protagonist, and not person 0.
    static int OfficerOfAnotherForce() {
        const int mine = GetPerson(kMe).GetFactionId();
        for (int q = 1; q < OFFICER_COUNT; ++q) {
            const CEventPerson& p = GetPerson(q);
            if (q != kMe && p.bExists() && !p.bIsDead() && bIsForceFactionId(p.GetFactionId()) &&
                p.GetFactionId() != mine && !GetPerson(q).GetFullName().empty())
                return q;
        }
        return PERSON_NONE;
    }
    static std::string FactionName(int faction) { return GetFactionById(faction).GetNameText(); }
};

TEST_F(NoticeArguments, EachNoticeNamesWhatItsCallerSet) {
    struct Case {
        const char* path;
        int message;
        // Runs the path; answers the texts the notice must hold.
        std::function<std::vector<std::string>()> run;
    } cases[] = {
        {"merit gained", 3,
         [] {
             ChangeProtagonistMerit(25, 0);
             return std::vector<std::string>{GetPerson(kMe).GetFullName(), "25"};
         }},
        {"merit lost", 4,
         [] {
             GetPerson(kMe).nAddOwnMerit(100);
             ChangeProtagonistMerit(-30, 0);
             return std::vector<std::string>{GetPerson(kMe).GetFullName(), "30"};
         }},
        {"a skill rises", 7,
         [] {
             GetPerson(kMe).SetSkillLevel(2, 1);
             EXPECT_EQ(AddProtagonistSkillExperience(2, 100, 0), 1);
             return std::vector<std::string>{GetSkillLabel(2), "2"};
         }},
        {"a skill reaches the top", 529,
         [] {
             GetPerson(kMe).SetSkillLevel(5, 4);
             EXPECT_EQ(AddProtagonistSkillExperience(5, 100, 1), 1);
             return std::vector<std::string>{GetSkillLabel(5), "5"};
         }},
        {"a hiring strains two lords", 16515,
         [] {
             const int q = OfficerOfAnotherForce();
             EXPECT_NE(q, PERSON_NONE);
             const int fr = GetPerson(kMe).GetFactionId(), fp = GetPerson(q).GetFactionId();
             StrainRelationsOnHiring(kMe, q, 1);
             return std::vector<std::string>{GetPerson(q).GetFullName(), FactionName(fr), FactionName(fp)};
         }},
        {"the fifth person in the catalogue", 10708,
         [] {
             for (int p = 0; p < HISTORICAL_PERSON_COUNT; ++p) g_SystemFile.SetPersonSeen(p, 0);
             for (int p = 10; p < 14; ++p) RegisterPersonSeen(p);
             RegisterPersonSeen(kMe);
             return std::vector<std::string>{GetPerson(kMe).GetFullName()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        g_shown.clear();
        Scribble();
        const std::vector<std::string> expected = c.run();
        const std::string* text = nullptr;
        for (const auto& [message, shown] : g_shown)
            if (message == c.message) text = &shown;
        ASSERT_NE(text, nullptr) << "message " << c.message << " not shown";
        for (const std::string& part : expected) {
            ASSERT_FALSE(part.empty());
            EXPECT_NE(text->find(part), std::string::npos) << *text;
        }
        EXPECT_EQ(text->find("987654"), std::string::npos) << *text;
        EXPECT_EQ(text->find("zzz"), std::string::npos) << *text;
    }
}

// The two factions of a strained hiring keep their places: the recruiter's
// first, then the one that loses the man.
TEST_F(NoticeArguments, AStrainedHiringNamesTheRecruitersFactionFirst) {
    const int q = OfficerOfAnotherForce();
    ASSERT_NE(q, PERSON_NONE);
    StrainRelationsOnHiring(kMe, q, 1);
    EXPECT_EQ(g_MessageText.GetPersonArg(0), static_cast<uint32_t>(q));
    EXPECT_EQ(g_MessageText.GetAffiliationArg(0), static_cast<uint32_t>(GetPerson(kMe).GetFactionId()));
    EXPECT_EQ(g_MessageText.GetAffiliationArg(1), static_cast<uint32_t>(GetPerson(q).GetFactionId()));
}

}  // namespace
