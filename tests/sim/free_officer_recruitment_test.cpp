// Free officers taken on by the factions of their home province: the filters
// of the four kinds of faction, a force's threshold from its head's trait,
// the recruiter's merit either way, and the officers no faction may take.
#include "sim/library.h"
#include "shell/game_shell.h"
#include "sim_fixture.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using simtest::SimWorld;

// The skills of the talent sum (infantry, cavalry, crossbow, navy, archery,
// martial arts, military science, cultivation, mining, eloquence), and those
// the tests set.
constexpr int kFreeOfficerTalentSkills[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 13};
constexpr int kFreeOfficerIntellect = 3, kFreeOfficerCharm = 4;
constexpr int kFreeOfficerNavy = 3, kFreeOfficerArithmetic = 11, kFreeOfficerEloquence = 13;

class FreeOfficerRecruitment : public SimWorld {
protected:
    void SetUp() override {
        SimWorld::SetUp();
        if (HasFatalFailure()) return;
        // A force whose home castle has a recruiter other than its head.
        for (int i = 0; i < FORCE_COUNT && recruiter_ == PERSON_NONE; ++i) {
            if (!GetForceByIndex(i).IsActive()) continue;
            force_ = GetForceByIndex(i).GetId();
            CFaction& f = GetFactionById(force_);
            home_ = f.GetHomePlaceId();
            head_ = f.GetHeadId();
            if (!bIsValidPlaceId(home_) || !bIsPersonId(head_)) continue;
            QueryPersons(nullptr, 0x40003001, nGetRecruiterValue, force_, home_);
            const int best = GetPersonQueryBest();
            if (bIsPersonId(best) && best != head_) recruiter_ = best;
        }
        ASSERT_NE(recruiter_, PERSON_NONE);
        // No free officer would serve anybody, but the one made a candidate.
        for (int id = 0; id < OFFICER_COUNT; ++id) {
            CPerson& p = GetPerson(id);
            if (p.bExists() && p.GetClass() == 0) p.SetServiceInclination(3);
        }
        for (int id = 0; id < OFFICER_COUNT && candidate_ == PERSON_NONE; ++id) {
            CPerson& p = GetPerson(id);
            if (p.bExists() && p.GetClass() == 0 && id != GetProtagonistId()) candidate_ = id;
        }
        ASSERT_NE(candidate_, PERSON_NONE);
        CPerson& c = Candidate();
        c.SetHomePlaceBits(home_);
        c.SetServiceInclination(0);
        c.SetConfined(0);
        c.SetFame(0);
        c.SetNotoriety(0);
        for (int s : kFreeOfficerTalentSkills) c.SetSkillLevel(s, 0);
        c.SetSkillLevel(kFreeOfficerArithmetic, 0);
        // Akin to the head and to the recruiter: the threshold is 150.
        c.SetTemperBase(GetAnyPersonById(head_).GetTemperBase());
        c.SetTemperValue(GetAnyPersonById(recruiter_).GetTemperValue());
        // The recruiter's persuasion, well above it.
        GetAnyPersonById(recruiter_).SetSkillLevel(kFreeOfficerEloquence, 10);
        SetHeadTrait(3);
    }

    void TearDown() override {
        g_Shell.SetProtagonistId(PERSON_NONE);
        SimWorld::TearDown();
    }

public:
    CPerson& Candidate() { return GetPerson(candidate_); }
    void SetHeadTrait(int v) {
        uint32_t& traits = GetAnyPersonById(head_).GetAttachedRows().status->traits;
        traits = (traits & ~uint32_t{TRAIT_0_MASK}) | static_cast<uint32_t>(v);
        ASSERT_EQ(GetAnyPersonById(head_).GetTrait0(), v);
    }
    // The candidate's talent sum made `n`, his skills filled up to level 5
    // one after another.
    void SetTalent(int n) {
        int left = n;
        for (int s : kFreeOfficerTalentSkills) {
            Candidate().SetSkillLevel(s, std::min(left, 5));
            left -= std::min(left, 5);
        }
        ASSERT_EQ(nGetTalentSum(Candidate()), n);
    }
    bool Hired() { return Candidate().GetClass() != 0 && Candidate().GetFactionId() == force_; }
    int RecruiterMerit() { return GetAnyPersonById(recruiter_).GetOwnMerit(); }

    int force_ = FACTION_NONE, home_ = PLACE_NONE, head_ = PERSON_NONE;
    int recruiter_ = PERSON_NONE, candidate_ = PERSON_NONE;
};

TEST_F(FreeOfficerRecruitment, APersuasiveRecruiterHiresAndEarnsTheGreaterMerit) {
    SetTalent(6);
    ASSERT_GE(nGetRecruiterValue(GetAnyPersonById(recruiter_)), 150u);
    const int merit = RecruiterMerit();
    RecruitFreeOfficer(force_);
    EXPECT_TRUE(Hired());
    EXPECT_GE(RecruiterMerit() - merit, 100);
    EXPECT_LT(RecruiterMerit() - merit, 150);
}

TEST_F(FreeOfficerRecruitment, AFailedTryEarnsTheLesserMerit) {
    SetTalent(6);
    // Far from the head by nature: the threshold rises by 75 or more; and no
    // member of the force is eloquent.
    Candidate().SetTemperBase(GetAnyPersonById(head_).GetTemperBase() > 25 ? 0 : 50);
    ASSERT_GE(GetInnateCompatibility(candidate_, head_), 25);
    for (int id = 0; id < PERSON_BOUND; ++id)
        if (GetAnyPersonById(id).GetFactionId() == force_) GetAnyPersonById(id).SetSkillLevel(kFreeOfficerEloquence, 0);
    QueryPersons(nullptr, 0x40003001, nGetRecruiterValue, force_, home_);
    recruiter_ = GetPersonQueryBest();
    ASSERT_TRUE(bIsPersonId(recruiter_));
    ASSERT_NE(recruiter_, head_);
    ASSERT_LT(static_cast<int>(nGetRecruiterValue(GetAnyPersonById(recruiter_))),
              GetInnateCompatibility(candidate_, head_) * 3 + 150 + GetCompatibility(candidate_, recruiter_));
    const int merit = RecruiterMerit();
    RecruitFreeOfficer(force_);
    EXPECT_FALSE(Hired());
    EXPECT_GE(RecruiterMerit() - merit, 20);
    EXPECT_LT(RecruiterMerit() - merit, 40);
}

// The officers no faction takes: nobody tries, and the recruiter earns
// nothing.
TEST_F(FreeOfficerRecruitment, TheOfficersNoFactionTakes) {
    struct Case {
        const char* name;
        std::function<void(FreeOfficerRecruitment&)> make;
    };
    const Case cases[] = {
        {"confined", [](FreeOfficerRecruitment& t) { t.Candidate().SetConfined(1); }},
        {"inclination 2", [](FreeOfficerRecruitment& t) { t.Candidate().SetServiceInclination(2); }},
        {"inclination 3", [](FreeOfficerRecruitment& t) { t.Candidate().SetServiceInclination(3); }},
        {"home in another province",
         [](FreeOfficerRecruitment& t) {
             const int province = GetPlaceById(t.home_).GetProvince();
             for (int p = 0; p < PLACE_COUNT && t.Candidate().GetHomePlaceId() == t.home_; ++p)
                 if (GetPlaceById(p).GetProvince() != province) t.Candidate().SetHomePlaceBits(p);
             const int at = t.Candidate().GetHomePlaceId();
             ASSERT_TRUE(bIsValidPlaceId(at));
             ASSERT_NE(GetPlaceById(at).GetProvince(), province);
         }},
        {"wooed by the protagonist",
         [](FreeOfficerRecruitment& t) {
             // A protagonist of another faction on a recruitment job after him.
             for (int id = 0; id < OFFICER_COUNT && !bIsPersonId(GetProtagonistId()); ++id)
                 if (GetPerson(id).bExists() && id != t.candidate_ && GetPerson(id).GetFactionId() != t.force_ &&
                     GetPerson(id).GetFactionId() != FACTION_NONE)
                     g_Shell.SetProtagonistId(id);
             ASSERT_TRUE(bIsPersonId(GetProtagonistId()));
             CPerson& me = GetPerson(GetProtagonistId());
             me.StartJob(27, GetProtagonistId(), t.candidate_, PLACE_NONE, FACTION_NONE, GetProtagonistId());
             me.SetJobStatus(1);
             ASSERT_EQ(me.GetJobType(), 27);
             ASSERT_EQ(me.GetJobTarget(), t.candidate_);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        SetTalent(6);
        // Without the case the candidate would be taken.
        k.make(*this);
        ASSERT_FALSE(HasFatalFailure());
        const int merit = RecruiterMerit();
        RecruitFreeOfficer(force_);
        EXPECT_FALSE(Hired());
        EXPECT_EQ(RecruiterMerit(), merit);
    }
}

// A head of trait 3 takes talents of 4 and more; one of trait 0 those of 16
// and more, weaker ones only by a chance that is nil for an officer unlike
// him by nature.
TEST_F(FreeOfficerRecruitment, TheForcesThresholdComesFromItsHeadsTrait) {
    struct Case {
        int trait, talent;
        bool hired;
    };
    for (const Case& k : {Case{3, 4, true}, Case{3, 3, false}, Case{0, 16, true}, Case{0, 15, false}}) {
        SCOPED_TRACE(testing::Message() << "trait " << k.trait << ", talent " << k.talent);
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        SetHeadTrait(k.trait);
        SetTalent(k.talent);
        // Unlike the head by nature (the chance 30 - 30 or less is nil); the
        // recruiter still persuades him.
        CPerson& h = GetAnyPersonById(head_);
        Candidate().SetTemperBase(h.GetTemperBase() > 25 ? h.GetTemperBase() - 30 : h.GetTemperBase() + 30);
        ASSERT_GE(GetInnateCompatibility(head_, candidate_), 30);
        GetAnyPersonById(recruiter_).SetSkillLevel(kFreeOfficerEloquence, 20);
        ASSERT_GE(static_cast<int>(nGetRecruiterValue(GetAnyPersonById(recruiter_))),
                  GetInnateCompatibility(candidate_, head_) * 3 + 150 + GetCompatibility(candidate_, recruiter_));
        RecruitFreeOfficer(force_);
        EXPECT_EQ(Hired(), k.hired);
    }
}

// The filters of the four kinds of faction on one officer.
TEST_F(FreeOfficerRecruitment, EachKindOfFactionHasItsFilter) {
    using Filter = int (*)(CPerson&, int, int);
    struct Case {
        const char* name;
        Filter filter;
        int inclination, fame, notoriety, navy, eloquence, arithmetic, t;
        int answer;
    };
    const Case cases[] = {
        {"force, inclination 0", bForceWouldRecruit, 0, 0, 0, 0, 5, 0, 5, 1},
        {"force, inclination 1", bForceWouldRecruit, 1, 0, 0, 0, 5, 0, 5, 1},
        {"force, inclination 2", bForceWouldRecruit, 2, 0, 0, 0, 5, 0, 5, 0},
        {"house, inclination 0", bHouseWouldRecruit, 0, 0, 0, 0, 5, 5, 0, 0},
        {"house, eloquence and arithmetic", bHouseWouldRecruit, 1, 0, 0, 0, 2, 1, 3, 1},
        {"house, short of the threshold", bHouseWouldRecruit, 2, 0, 0, 0, 2, 1, 4, 0},
        {"house, fame counts a fifth", bHouseWouldRecruit, 2, 10, 0, 0, 0, 1, 3, 1},
        {"mountain band, unknown", bMountainBandWouldRecruit, 1, 20, 0, 0, 0, 0, 0, 1},
        {"mountain band, famous", bMountainBandWouldRecruit, 1, 21, 20, 0, 0, 0, 0, 0},
        {"mountain band, famous and notorious", bMountainBandWouldRecruit, 2, 21, 21, 0, 0, 0, 0, 1},
        {"mountain band, inclination 0", bMountainBandWouldRecruit, 0, 0, 0, 0, 0, 0, 0, 0},
        {"water band, a sailor", bWaterBandWouldRecruit, 1, 0, 0, 1, 0, 0, 0, 1},
        {"water band, no sailor", bWaterBandWouldRecruit, 2, 0, 0, 0, 0, 0, 0, 0},
        {"water band, inclination 3", bWaterBandWouldRecruit, 3, 0, 0, 1, 0, 0, 0, 0},
    };
    CPerson& c = Candidate();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.SetServiceInclination(k.inclination);
        c.SetFame(k.fame);
        c.SetNotoriety(k.notoriety);
        c.SetSkillLevel(kFreeOfficerNavy, k.navy);
        c.SetSkillLevel(kFreeOfficerEloquence, k.eloquence);
        c.SetSkillLevel(kFreeOfficerArithmetic, k.arithmetic);
        EXPECT_EQ(k.filter(c, k.t, head_), k.answer);
    }
}

// A merchant house recruits only while it stands in some relation to the
// protagonist's faction; the protagonist's own house persuades with its
// threshold lowered by 200 (not below 0).
TEST_F(FreeOfficerRecruitment, AHouseRecruitsByItsRelationToTheProtagonist) {
    // A house with a head and a home place, and a member who recruits for it
    // there.
    int house = FACTION_NONE;
    for (int f = FIRST_MERCHANT_HOUSE_FACTION; f < FIRST_MOUNTAIN_BAND_FACTION && house == FACTION_NONE; ++f)
        if (GetFactionById(f).IsActive() && bIsValidPlaceId(GetFactionById(f).GetHomePlaceId()) &&
            bIsPersonId(GetFactionById(f).GetHeadId()))
            house = f;
    ASSERT_NE(house, FACTION_NONE);
    const int home = GetFactionById(house).GetHomePlaceId();
    const int head = GetFactionById(house).GetHeadId();
    int member = PERSON_NONE;
    for (int id = 0; id < OFFICER_COUNT && member == PERSON_NONE; ++id)
        if (id != head && GetPerson(id).bExists() && GetPerson(id).GetFactionId() == house &&
            nGetRecruiterValue(GetPerson(id)) > 0)
            member = id;
    ASSERT_NE(member, PERSON_NONE);
    enum Persuasion { kWeak, kJustShort, kExactly, kStrong };
    struct Case {
        const char* name;
        bool own;               // the protagonist serves the house; else a lord's force
        int relation;           // the house's relation to his force
        Persuasion persuasion;  // the recruiter's value against the unlowered threshold
        bool hired;
    };
    const Case cases[] = {
        {"the protagonist's own house, short of the threshold", true, 0, kWeak, true},
        {"a house allied to his force, short of the threshold", false, RELATION_ALLIED, kWeak, false},
        {"a house allied to his force, just short", false, RELATION_ALLIED, kJustShort, false},
        {"a house allied to his force, exactly at the threshold", false, RELATION_ALLIED, kExactly, true},
        {"a house allied to his force, persuasive", false, RELATION_ALLIED, kStrong, true},
        {"a house without relation to his force, persuasive", false, RELATION_NONE, kStrong, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        g_Shell.SetProtagonistId(k.own ? head : head_);
        const int mine = GetProtagonistFactionId();
        ASSERT_EQ(mine == house, k.own);
        if (!k.own) GetFactionById(house).SetRelationStatus(mine, k.relation);
        CPerson& r = GetPerson(member);
        r.SetHomePlaceBits(home);
        for (int id = 0; id < OFFICER_COUNT; ++id)
            if (id != member && GetPerson(id).GetFactionId() == house)
                GetPerson(id).SetSkillLevel(kFreeOfficerEloquence, 0);
        // A candidate of the house's province who would serve a house but
        // not a lord's force; ten apart from the head by nature and four
        // from the member by temper, so that every part of the threshold
        // counts.
        CPerson& c = Candidate();
        c.SetHomePlaceBits(home);
        c.SetServiceInclination(2);
        c.SetSkillLevel(kFreeOfficerEloquence, 5);
        const int base = GetAnyPersonById(head).GetTemperBase();
        c.SetTemperBase(base >= 50 ? base - 10 : base + 10);
        const int temper = r.GetTemperValue();
        c.SetTemperValue(temper >= 50 ? temper - 4 : temper + 4);
        ASSERT_EQ(GetInnateCompatibility(candidate_, head), 10);
        ASSERT_EQ(GetCompatibility(candidate_, member), 4);
        const int threshold = 10 * 3 + 150 + 4;
        // The member's value: by eloquence and charm, the intellect none.
        r.SetBaseAbility(kFreeOfficerIntellect, 0);
        const auto valueWith = [&r](int eloquence, int charm) {
            r.SetSkillLevel(kFreeOfficerEloquence, eloquence);
            r.SetBaseAbility(kFreeOfficerCharm, charm);
            return static_cast<int>(nGetRecruiterValue(r));
        };
        if (k.persuasion == kWeak) valueWith(0, 1);
        if (k.persuasion == kStrong) valueWith(20, 100);
        if (k.persuasion == kExactly || k.persuasion == kJustShort) {
            int charm = 1;
            while (charm < 100 && valueWith(1, charm + 1) <= threshold) ++charm;
            valueWith(1, charm);
            ASSERT_EQ(nGetRecruiterValue(r), static_cast<uint32_t>(threshold));
            if (k.persuasion == kJustShort) valueWith(1, charm - 1);
        }
        QueryPersons(nullptr, 0x40003001, nGetRecruiterValue, house, home);
        ASSERT_EQ(GetPersonQueryBest(), member);
        const int value = static_cast<int>(nGetRecruiterValue(r));
        ASSERT_EQ(value >= threshold, k.persuasion >= kExactly) << value << " against " << threshold;
        ASSERT_GE(value, std::max(threshold - 200, 0));
        const int merit = r.GetOwnMerit();
        RecruitFreeOfficer(house);
        EXPECT_EQ(Candidate().GetFactionId() == house, k.hired);
        // Nobody tries for a house without relation; a try earns merit.
        EXPECT_EQ(r.GetOwnMerit() != merit, k.own || k.relation != RELATION_NONE);
    }
}

}  // namespace
