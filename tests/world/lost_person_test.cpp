/*
 * Checks what RemoveLostPerson() must tidy up when a person is lost: facilities he owned in towns,
 * his place in the protagonist's school, and jobs or commissions aimed at him. SetUp() saves the
 * sample world once per test, and Restart() loads it again before a case, so changes made by one
 * case do not reach the next. A case then sets up the lost person and whatever points at him,
 * calls RemoveLostPerson(), and reads the result.
 */
#include "sample_world.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/succession.h"

#include <vector>

namespace {

// A lost officer closes what pointed at him in the towns, in the
// protagonist's school and in the protagonist's own work.
class LostPerson : public worldtest::SampleWorldTest {
protected:
    static constexpr int kLost = 30;
    static constexpr int kTown = 181;

    void SetUp() override {
        SampleWorldTest::SetUp();
        start_ = worldtest::SaveWorld();
    }
    void Restart() {
        // The protagonist is cleared before the load, so a case that needs one must name him after
        // Restart(), as the later tests do.
        g_Shell.SetProtagonistId(PERSON_NONE);
        ASSERT_EQ(worldtest::LoadWorld(start_), 1);
    }
    // Persons of class 33 living at the place (the query the dojo's
    // succession asks).
    static int StudentsAt(int place) {
        // With a null output the query is used just for its count.
        return QueryPersons(nullptr, QP_DROP_PROTAGONIST | QP_ONLY_CLASS33, nullptr, FACTION_NONE, place);
    }
    std::vector<uint8_t> start_;
};

// The heir depends on the lost person's class and, for class 34, on who lives in the town. A
// class-33 student at his home comes first; without one, weapon 1 leads to 1099 and weapon 0 to
// 1071. Class 33 leaves the dojo without an owner, and class 24 changes nothing, so the facility
// still names him.
TEST_F(LostPerson, TheTownFacilityHeKeptPassesToItsStandingKeeper) {
    struct Case {
        const char* what;
        int cls;
        int weapon;
        int facility;
        int student;   // a class-33 person without faction at his home, or -1
        int expected;  // the facility's owner afterwards (-1: the student)
    };
    const Case cases[] = {
        {"class 31: the bank's keeper", 31, 0, 10, -1, 1000},
        {"class 32", 32, 0, 11, -1, 1070},
        {"class 33 on the dojo", 33, 0, 19, -1, PERSON_NONE},
        {"class 33 on the second dojo", 33, 0, 8, -1, PERSON_NONE},
        {"class 39", 39, 0, 9, -1, 1096},
        {"class 40", 40, 0, 12, -1, 1095},
        {"class 34 with a student at home", 34, 0, 19, 12, -1},
        {"class 34, second dojo, with a student", 34, 0, 8, 12, -1},
        {"class 34 with no student, a spearman", 34, 1, 19, -1, 1099},
        {"class 34 with no student, another weapon", 34, 0, 19, -1, 1071},
        {"class 24 keeps nothing to hand over", 24, 0, 10, -1, kLost},
    };
    for (const Case& c : cases) {
        Restart();
        CPerson& p = GetPerson(kLost);
        p.SetClassBits(c.cls);
        p.SetWeapon(c.weapon);
        p.SetHomePlaceBits(kTown);
        // The town must start without a student, or a case marked -1 would find an heir it did not
        // ask for.
        ASSERT_EQ(StudentsAt(kTown), 0) << c.what;
        if (c.student >= 0) {
            CPerson& s = GetPerson(c.student);
            ASSERT_EQ(s.bHasDebuted(), 1) << c.what;
            s.SetClassBits(33);
            s.SetHomePlaceBits(kTown);
            // The query asks for persons of FACTION_NONE, so the student has to leave any faction
            // before he can count.
            s.SetFaction(FACTION_NONE);
            ASSERT_EQ(StudentsAt(kTown), 1) << c.what;
        }
        GetTownById(kTown).SetFacilityOwner(c.facility, kLost);
        GetTownById(200).SetFacilityOwner(c.facility, kLost);  // every town drops him
        RemoveLostPerson(kLost);
        const int expected = c.expected < 0 ? c.student : c.expected;
        EXPECT_EQ(GetTownById(kTown).GetFacilityOwner(c.facility), expected) << c.what;
        // Every town drops him; a student becomes master of one dojo only,
        // the next falls to the town's own master.
        EXPECT_EQ(GetTownById(200).GetFacilityOwner(c.facility), c.student >= 0 ? 1071 : expected) << c.what;
        // Taking over raises the student from class 33 to 34. He is then no longer a student,
        // which is why the dojo in town 200 goes to 1071.
        if (c.student >= 0) {
            EXPECT_EQ(GetPerson(c.student).GetClass(), 34) << c.what;
        }
    }
}

// Release needs three things together: calling 1, the protagonist as sword master, and a shared
// home. Each of the last three cases breaks just one of them and the class stays 33; when all hold
// it drops to 0. The person is dead afterwards in all four.
TEST_F(LostPerson, TheProtagonistsStudentIsReleasedFromHisSchool) {
    constexpr int kMe = 5;
    struct Case {
        const char* what;
        int calling;
        bool hisMaster;
        bool atHisHome;
        int expectedClass;
    };
    const Case cases[] = {
        {"his student at his home", 1, true, true, 0},
        {"another calling", 2, true, true, 33},
        {"somebody else's student", 1, false, true, 33},
        {"a student living elsewhere", 1, true, false, 33},
    };
    for (const Case& c : cases) {
        Restart();
        g_Shell.SetProtagonistId(kMe);
        GetProtagonistTable().State().calling = static_cast<uint8_t>(c.calling);
        GetPerson(kMe).SetHomePlaceBits(kTown);
        CPerson& p = GetPerson(kLost);
        p.SetClassBits(33);
        p.SetHomePlaceBits(c.atHisHome ? kTown : kTown + 1);
        GetOfficerById(kLost).SetSwordMaster(c.hisMaster ? kMe : 6);
        RemoveLostPerson(kLost);
        EXPECT_EQ(GetPerson(kLost).GetClass(), c.expectedClass) << c.what;
        EXPECT_EQ(GetPerson(kLost).bIsDead(), 1) << c.what;
    }
}

// Job types 27, 59, 91 and 113 aimed at the lost person go from status 1 to 3 with result 65535.
// Type 26 on him, or type 27 on person 31, must stay at status 1 with result 0, so both type and
// target decide.
TEST_F(LostPerson, TheProtagonistsRecruitmentAndCommissionOnHimAreClosed) {
    constexpr int kMe = 5;
    struct Case {
        const char* what;
        int jobType;
        int target;
        int expectedStatus;
        int expectedResult;
    };
    const Case cases[] = {
        {"a recruitment of a force", 27, kLost, 3, 65535},
        {"of a mountain band", 59, kLost, 3, 65535},
        {"of a water band", 91, kLost, 3, 65535},
        {"of a merchant house", 113, kLost, 3, 65535},
        {"a recruitment of somebody else", 27, kLost + 1, 1, 0},
        {"another job on him", 26, kLost, 1, 0},
    };
    for (const Case& c : cases) {
        Restart();
        g_Shell.SetProtagonistId(kMe);
        CPerson& me = GetPerson(kMe);
        ASSERT_NE(me.GetClass(), 0) << c.what;
        me.AssignJob(c.jobType, 0, 30, 0, c.target, 255, FACTION_NONE, PERSON_NONE);
        // Status 1 is confirmed before the removal, so a later 3 can come only from
        // RemoveLostPerson().
        ASSERT_EQ(me.GetJobStatus(), 1) << c.what;
        RemoveLostPerson(kLost);
        EXPECT_EQ(me.GetJobStatus(), c.expectedStatus) << c.what;
        EXPECT_EQ(me.GetJobResult(), c.expectedResult) << c.what;
    }

    // His own commission: kinds 2..4 aimed at the lost person lose their target.
    struct Work {
        int kind, status, target, expected;
    };
    // The target is cleared to 65535 for kinds 2 to 4 at status 1 or 2. The last three rows each
    // miss one condition and keep their target: kind 5, status 0, and a commission aimed at person
    // 31.
    const Work works[] = {
        {2, 1, kLost, 65535}, {3, 1, kLost, 65535}, {4, 2, kLost, 65535},
        {5, 1, kLost, kLost}, {3, 0, kLost, kLost}, {3, 1, kLost + 1, kLost + 1},
    };
    for (const Work& w : works) {
        Restart();
        g_Shell.SetProtagonistId(kMe);
        CProtagonist& state = GetProtagonistTable();
        state.State().workKind = static_cast<uint8_t>(w.kind);
        state.State().workTarget = static_cast<uint16_t>(w.target);
        state.SetWorkStatus(w.status);
        RemoveLostPerson(kLost);
        EXPECT_EQ(state.State().workTarget, w.expected) << w.kind << "/" << w.status << "/" << w.target;
    }
}

}  // namespace
