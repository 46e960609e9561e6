// A notice names the persons, factions and numbers its caller puts in the
// argument slots just before it is shown; a slot left as it was would name
// whoever the previous text was about. The texts are composed from the
// sample message files at the moment each notice is given.
#include "engine/base.h"
#include "persons/catalogue_services.h"
#include "shell/system_file.h"
#include "ui/message_text.h"
#include "world/careers.h"
#include "world/force.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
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

// Collects each text, notice and talk together with its composed words, so that a test can look
// for names and numbers in what the player would read. The table test below reloads the saved
// world for each case, fills the argument slots with junk, runs one path and then searches
// g_shown. A slot that the path did not set shows up as a missing name or as the junk itself.
class NoticeArguments : public worldtest::SampleWorldTest {
protected:
    static constexpr int kMe = 1;  // a class-3 officer of force 0

    void SetUp() override {
        SampleWorldTest::SetUp();
        g_Shell.SetProtagonistId(kMe);
        // The catalogue case changes the seen marks in this global, so it is put to its defaults
        // here and again in TearDown.
        g_SystemFile.MakeDefaults();
        g_MessageText.FreeMessageFiles();
        // A fatal failure here ends SetUp; gtest then skips the test body but still runs TearDown.
        ASSERT_EQ(g_MessageText.LoadMessageFilesFrom(TESSALY_BIN_DIR + "/TW"), 1);
        m_start = worldtest::SaveWorld();
        g_shown.clear();
        // GetText has to run inside the callback. A path that gives two notices, such as 16525 and
        // then 16526, can refill the slots between them, and texts composed after the run would
        // carry only the last values.
        SetWorldNoticeObserver([](int kind, int, int message, int) {
            if (kind == NOTICE_TEXT || kind == NOTICE_NOTICE || kind == NOTICE_TALK)
                g_shown.emplace_back(message, g_MessageText.GetText(static_cast<MessageId>(message)));
        });
    }
    void TearDown() override {
        // The observer goes before the message files, so that no later notice can ask for a text
        // from files already freed.
        SetWorldNoticeObserver(nullptr);
        g_MessageText.FreeMessageFiles();
        g_SystemFile.MakeDefaults();
        SampleWorldTest::TearDown();
    }
    // Fills every slot the texts below use with something they must not show.
    static void Scribble() {
        // The number and the string are searched for by the table test. Person 0 and FACTION_NONE
        // are not, and betray themselves only when an expected name is missing.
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
        // The search starts at 1 because person 0 is the junk that Scribble puts in the slots. A
        // man without a name is passed over, since his empty name could not be looked for.
        // PERSON_NONE means that nobody fits, and the callers check for it.
        for (int q = 1; q < OFFICER_COUNT; ++q) {
            const CEventPerson& p = GetPerson(q);
            if (q != kMe && p.bExists() && !p.bIsDead() && bIsForceFactionId(p.GetFactionId()) &&
                p.GetFactionId() != mine && !GetPerson(q).GetFullName().empty())
                return q;
        }
        return PERSON_NONE;
    }
    static std::string FactionName(int faction) { return GetFactionById(faction).GetNameText(); }
    // Writes the status row directly. The cases use standing 1 without a superior for a man who
    // serves nobody but his lord, 2 for a man who goes with his superior and 3 for an attached
    // retainer.
    static void SetStanding(int person, int standing, int superior) {
        PersonStatusRecord& row = GetPersonTable().StatusRows()[person];
        SetBits32(row.status, static_cast<uint32_t>(standing), STATUS_STANDING_MASK);
        row.superior = static_cast<uint16_t>(superior);
    }
    // Makes a man of force 0 (not 3, not the protagonist) the attached
    // retainer of the head-to-be, one who follows him or one who stays, and
    // leaves the head-to-be no other men. When the head-to-be is person 3,
    // the protagonist serves him too, after the retainer in person order.
    static int RetainerWho(int head, bool follows) {
        // Another man left under him could follow or stay as well and give the same message with a
        // different name.
        for (int q = 0; q < STATUS_PERSON_COUNT; ++q)
            if (q != head && GetPerson(q).GetStoredSuperior() == head) SetStanding(q, 1, PERSON_NONE);
        const int protagonist = head == kMe ? kMe : LastOfForceZero();
        g_Shell.SetProtagonistId(protagonist);
        if (head != protagonist) SetStanding(protagonist, 1, head);
        // When the protagonist is not the head, the scan stops before him, which keeps the
        // retainer ahead of him in person order. When he is the head himself, all officers are
        // open to the search.
        const int last = head == kMe ? OFFICER_COUNT : protagonist;
        for (int q = 0; q < last; ++q) {
            CEventPerson& p = GetPerson(q);
            if (q == head || q == protagonist || !p.bExists() || p.bIsDead() || p.GetFactionId() != 0 ||
                p.GetFullName().empty() || GetFactionById(0).GetHeadId() == q)
                continue;
            // Intimacy is cleared before the question is put, so the answer does not rest on what
            // the sample holds. Men who are passed over keep the 0 until the next case reloads the
            // world.
            p.SetIntimacy(0);
            // The man is chosen by the game's own answer instead of being forced to follow or
            // stay.
            if ((WillFollowNewHead(head, q) != 0) != follows) continue;
            SetStanding(q, 3, head);
            return q;
        }
        return PERSON_NONE;
    }
    static int LastOfForceZero() {
        // Searching downwards leaves the longest stretch of persons before him for the retainer.
        // Stopping above 3 keeps out person 3, the head-to-be, as well as kMe.
        for (int q = OFFICER_COUNT - 1; q > 3; --q)
            if (GetPerson(q).bExists() && !GetPerson(q).bIsDead() && GetPerson(q).GetFactionId() == 0 &&
                GetFactionById(0).GetHeadId() != q)
                return q;
        return PERSON_NONE;
    }
    std::vector<uint8_t> m_start;  // the world as SetUp leaves it
};

// What a notice must hold: its message and the texts it must name.
struct Expected {
    int message;
    std::vector<std::string> parts;
};

// Each case builds its expected names after its path has run, so they match the world as the path
// left it. A value that must come from before the run is read first, as fr and fp are in the
// hiring case.
TEST_F(NoticeArguments, EachNoticeNamesWhatItsCallerSet) {
    struct Case {
        const char* path;
        // Runs the path; answers the notices it must have given.
        std::function<std::vector<Expected>()> run;
    } cases[] = {
        {"merit gained",
         [] {
             ChangeProtagonistMerit(25, 0);
             return std::vector<Expected>{{3, {GetPerson(kMe).GetFullName(), "25"}}};
         }},
        {"merit lost",
         [] {
             // Merit is added first so that there is some to lose. The expected text holds the
             // size of the change, 30.
             GetPerson(kMe).nAddOwnMerit(100);
             ChangeProtagonistMerit(-30, 0);
             return std::vector<Expected>{{4, {GetPerson(kMe).GetFullName(), "30"}}};
         }},
        {"an ability rises",
         [] {
             GetProtagonist().SetBaseAbility(2, 50);
             ChangeProtagonistAbility(2, 5, 0);
             // EXPECT is used in these functions because a fatal ASSERT needs a function that
             // returns void.
             EXPECT_EQ(GetProtagonist().GetBaseAbility(2), 55);
             return std::vector<Expected>{{3, {GetPerson(kMe).GetFullName(), GetAbilityName(2), "5"}}};
         }},
        {"an ability falls",
         [] {
             GetProtagonist().SetBaseAbility(3, 50);
             ChangeProtagonistAbility(3, -7, 0);
             EXPECT_EQ(GetProtagonist().GetBaseAbility(3), 43);
             return std::vector<Expected>{{4, {GetPerson(kMe).GetFullName(), GetAbilityName(3), "7"}}};
         }},
        {"a skill rises",
         [] {
             GetPerson(kMe).SetSkillLevel(2, 1);
             EXPECT_EQ(AddProtagonistSkillExperience(2, 100, 0), 1);
             return std::vector<Expected>{{7, {GetSkillLabel(2), "2"}}};
         }},
        {"a skill reaches the top",
         [] {
             GetPerson(kMe).SetSkillLevel(5, 4);
             EXPECT_EQ(AddProtagonistSkillExperience(5, 100, 1), 1);
             return std::vector<Expected>{{529, {GetSkillLabel(5), "5"}}};
         }},
        {"a hiring strains two lords",
         [] {
             const int q = OfficerOfAnotherForce();
             EXPECT_NE(q, PERSON_NONE);
             // Both factions are read before the call, so the names expected are those of the two
             // lords at the time of the hiring.
             const int fr = GetPerson(kMe).GetFactionId(), fp = GetPerson(q).GetFactionId();
             StrainRelationsOnHiring(kMe, q, 1);
             return std::vector<Expected>{{16515, {GetPerson(q).GetFullName(), FactionName(fr), FactionName(fp)}}};
         }},
        {"a vassal leaves, one man follows and one stays",
         [] {
             // Person 3 serves force 0 as a vassal; 4 is his man, 5 his retainer.
             SetStanding(3, 1, PERSON_NONE);
             SetStanding(4, 2, 3);
             SetStanding(5, 3, 3);
             // Person 3 goes from force 0 to force 1. Message 16525 names the force he leaves and
             // 16526 the one he joins.
             LeaveWithFollowers(3, 1, 1, GetForceByIndex(1).GetHomePlaceId(), 0, 1);
             EXPECT_EQ(GetPerson(4).GetFactionId(), 1);
             EXPECT_EQ(GetPerson(5).GetFactionId(), 0);
             const std::string name = GetPerson(3).GetFullName();
             return std::vector<Expected>{{16525, {name, FactionName(0)}}, {16526, {name, FactionName(1)}}};
         }},
        {"the protagonist founds a force and all his men come",
         [] {
             // With nobody left under him no retainer can stay behind, so 15043 is expected and
             // not 15044.
             for (int q = 0; q < STATUS_PERSON_COUNT; ++q)
                 if (q != kMe && GetPerson(q).GetStoredSuperior() == kMe) SetStanding(q, 1, PERSON_NONE);
             GetForceByIndex(10).InstallHead(kMe, 1, 1, 0);
             return std::vector<Expected>{{15043, {GetPerson(kMe).GetFullName()}}};
         }},
        {"the protagonist founds a force and a retainer stays",
         [] {
             const int q = RetainerWho(kMe, false);
             EXPECT_NE(q, PERSON_NONE);
             GetForceByIndex(10).InstallHead(kMe, 1, 1, 0);
             return std::vector<Expected>{{15044, {GetPerson(q).GetFullName()}}};
         }},
        {"the protagonist's lord founds a force and a retainer follows",
         [] {
             const int q = RetainerWho(3, true);
             EXPECT_NE(q, PERSON_NONE);
             GetForceByIndex(10).InstallHead(3, 1, 1, 0);
             // The name of force 10 is read after InstallHead. The message for a man who follows
             // names this new force, while 6521 below names force 0, where the other man stays.
             return std::vector<Expected>{{6520, {GetPerson(q).GetFullName(), FactionName(10)}}};
         }},
        {"the protagonist's lord founds a force and a retainer stays",
         [] {
             const int q = RetainerWho(3, false);
             EXPECT_NE(q, PERSON_NONE);
             GetForceByIndex(10).InstallHead(3, 1, 1, 0);
             return std::vector<Expected>{{6521, {GetPerson(q).GetFullName(), FactionName(0)}}};
         }},
        {"a contact of the protagonist's house changes force",
         [] {
             // The protagonist heads house 7; his contact 12 was recorded in force 0.
             GetPersonTable().StatusRows()[kMe].faction = MerchantHouseIndexToFactionId(7);
             GetProtagonistTable().SetPersonListA(0, 12);
             GetProtagonistTable().SetFactionSlot(0, 0);
             GetForceByIndex(0).AddMerchantHouse(7);
             // The contact's present force must differ from the 0 recorded above, or there would
             // be no change to tell. The text names both, the recorded force and the present one.
             const int present = GetPerson(12).GetFactionId();
             EXPECT_NE(present, 0);
             MoveProtagonistClientHouse(12);
             return std::vector<Expected>{{10200,
                                           {GetPerson(12).GetFullName(), FactionName(MerchantHouseIndexToFactionId(7)),
                                            FactionName(0), FactionName(present)}}};
         }},
        {"a hired water band comes home from its voyage",
         [] {
             // Takes the first water band whose head is a person who really belongs to it.
             int band = FACTION_NONE;
             for (int f = FIRST_WATER_BAND_FACTION; f < FACTION_COUNT && band == FACTION_NONE; ++f) {
                 const int head = GetFactionById(f).GetHeadId();
                 if (bIsPersonId(head) && GetPerson(head).GetFactionId() == f) band = f;
             }
             EXPECT_NE(band, FACTION_NONE);
             SetBits16(GetPersonTable().BaseRows()[kMe].classWord, 8, 0x3F);
             const int home = GetPerson(kMe).GetHomePlaceId();
             const int funds = GetCastleById(home).GetWarFunds();
             GetProtagonistTable().SetHiredBand(band);
             GetProtagonistTable().SetVoyageDestination(243);
             GetProtagonistTable().WaterBandDailyPart();
             // The gain is measured on the war funds of his home castle, and the text shows ten
             // times that number: a gain of 100,000 reads 1000000.
             const int gain = GetCastleById(home).GetWarFunds() - funds;
             EXPECT_GE(gain, 100000);
             return std::vector<Expected>{{10338,
                                           {FactionName(band), GetPlaceById(243).GetName(),
                                            GetPlaceById(home).GetName(), std::to_string(gain * 10)}}};
         }},
        {"the sixth person in the catalogue",
         [] {
             for (int p = 0; p < HISTORICAL_PERSON_COUNT; ++p) g_SystemFile.SetPersonSeen(p, 0);
             // Persons 10 to 14 are the first five and must not bring 10708; the protagonist is
             // the sixth and does.
             for (int p = 10; p < 15; ++p) ShowPersonRegistration(p);
             for (const auto& shown : g_shown) EXPECT_NE(shown.first, 10708) << "not yet with the fifth";
             ShowPersonRegistration(kMe);
             return std::vector<Expected>{{10708, {GetPerson(kMe).GetFullName()}}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(worldtest::LoadWorld(m_start));
        // A retainer case may have handed the part of protagonist to another man, so he is set
        // again before the next path.
        g_Shell.SetProtagonistId(kMe);
        g_shown.clear();
        Scribble();
        for (const Expected& e : c.run()) {
            SCOPED_TRACE(e.message);
            const std::string* text = nullptr;
            // When a message was shown more than once, the last text is the one examined.
            for (const auto& [message, shown] : g_shown)
                if (message == e.message) text = &shown;
            ASSERT_NE(text, nullptr) << "not shown";
            for (const std::string& part : e.parts) {
                // An empty string is found in any text, so an empty part would prove nothing.
                ASSERT_FALSE(part.empty());
                EXPECT_NE(text->find(part), std::string::npos) << *text;
            }
            EXPECT_EQ(text->find("987654"), std::string::npos) << *text;
            EXPECT_EQ(text->find("zzz"), std::string::npos) << *text;
        }
    }
}

// The two factions of a strained hiring keep their places: the recruiter's
// first, then the one that loses the man.
TEST_F(NoticeArguments, AStrainedHiringNamesTheRecruitersFactionFirst) {
    // The table test would pass with the two faction names exchanged, so here the slots themselves
    // are read after the call.
    const int q = OfficerOfAnotherForce();
    ASSERT_NE(q, PERSON_NONE);
    StrainRelationsOnHiring(kMe, q, 1);
    EXPECT_EQ(g_MessageText.GetPersonArg(0), static_cast<uint32_t>(q));
    EXPECT_EQ(g_MessageText.GetAffiliationArg(0), static_cast<uint32_t>(GetPerson(kMe).GetFactionId()));
    EXPECT_EQ(g_MessageText.GetAffiliationArg(1), static_cast<uint32_t>(GetPerson(q).GetFactionId()));
}

}  // namespace
