#include "council/home/home_visitors.h"

#include "council/home/home_scene.h"
#include "app/settings.h"
#include "engine/base.h"
#include "facilities/inn.h"
#include "shell/system_file.h"
#include "minigames/debate_game.h"
#include "minigames/mini_games.h"
#include "platform/headless/headless.h"
#include "tests/council/home/home_fixture.h"
#include "tests/e2e/run_fixture.h"
#include "tests/minigames/debate_watch.h"
#include "tests/minigames/scene_watch.h"
#include "tests/minigames/skill_game_clicks.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/calendar.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <set>
#include <vector>

namespace {

using hometest::HomeTest;

class HomeVisitors : public HomeTest {
protected:
    static void SetTemperament(int person, int t) {
        uint16_t& w = GetPersonTable().BaseRows()[person].classWord;
        w = static_cast<uint16_t>((w & ~0x180) | (t << 7));
    }
    // The one person close enough to the protagonist to visit: he meets him
    // at intimacy 60, everyone else drops to 0.
    static CPerson& OnlyAcquaintance(int v) {
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id)
            if (id != v) GetAnyPersonById(id).SetIntimacy(0);
        CPerson& visitor = GetAnyPersonById(v);
        visitor.MeetProtagonist();
        visitor.SetIntimacy(60);
        return visitor;
    }
};

TEST_F(HomeVisitors, APauseKeepsEveryoneAway) {
    auto scene = Scene();
    SetProtagonistCounter(17, 1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(scene->RunVisitors(), 0);
    EXPECT_TRUE(talk.lines.empty());
}

TEST_F(HomeVisitors, EachQualifyingKindIsEquallyLikely) {
    const std::vector<int> kinds = {0, 4, 7};
    std::map<int, int> seen;
    SetRandomSeed(7);
    for (int i = 0; i < 3000; ++i) ++seen[PickVisitorKind(kinds)];
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [kind, n] : seen) EXPECT_NEAR(n, 1000, 100) << kind;
    EXPECT_EQ(PickVisitorKind({}), -1);
}

TEST_F(HomeVisitors, AQualifyingKindBringsAVisitorOnHalfTheArrivals) {
    // A free, ill, married protagonist (person 1) outside the nine classes
    // with one nursing friend at his home: kind 0 holds and its visitor can
    // always come.
    g_Shell.SetProtagonistId(1);
    Hero().SetClassBits(3);
    GetOfficerById(1).SetSpouse(1048);
    // Born off this month, he never comes to show a treasure (kind 4, the
    // other kind that holds).
    int friendId = -1;
    for (int id = 2; id < 30 && friendId < 0; ++id)
        if (GetCompatibility(id, 1) < 16 && id % 12 != GetMonth()) friendId = id;
    ASSERT_GE(friendId, 0);
    CPerson& v = OnlyAcquaintance(friendId);
    v.SetHomePlace(0);
    v.SetIll(0);
    auto scene = Scene();
    Hero().SetIll(1);
    ASSERT_EQ(scene->ListVisitorKinds(), (std::vector<int>{0, 4}));
    SetRandomSeed(11);
    constexpr int kArrivals = 400;
    int visits = 0;
    for (int i = 0; i < kArrivals; ++i) {
        Hero().SetIll(1);
        Hero().SetUnderTreatment(0);
        GetProtagonistTable().SetHealth(20);
        v.SetIntimacy(80);
        SetProtagonistCounter(17, 0);
        ASSERT_EQ(CanVisit(0), 1);
        talk.lines.clear();
        scene->RunVisitors();
        if (talk.IndexOf(14266) >= 0) {
            ++visits;
            EXPECT_EQ(GetProtagonistCounter(17), 10u);
        }
    }
    // Half the arrivals bring a visit, and it is his of two equally likely
    // kinds: he nurses on a quarter of them.
    EXPECT_NEAR(visits, kArrivals / 4, kArrivals / 10);
    // Kinds whose conditions fail are never listed.
    Hero().SetIll(0);
    EXPECT_EQ(CanVisit(0), 0);
}

// A merchant of house 70 laden with goods takes a lord's recruiter's offer
// at his home: he joins that lord's force at once, without the question a
// laden merchant is asked when he seeks service himself.
TEST_F(HomeVisitors, ALadenMerchantWhoTakesARecruitersOfferJoinsHisLord) {
    g_Shell.SetProtagonistId(41);
    ASSERT_EQ(GetProtagonistFactionKind(), FACTION_KIND_MERCHANT_HOUSE);
    ASSERT_NE(Hero().GetClass(), 0);
    CProtagonist& me = GetProtagonistTable();
    for (int g = 0; g < 100 && me.nGetCarriedWeight() <= 6000; ++g) me.AddGoodsCount(g, 600);
    ASSERT_GT(me.nGetCarriedWeight(), 6000);
    const int recruiter = 12;
    CPerson& v = OnlyAcquaintance(recruiter);
    v.SetSkillLevel(13, 2);
    const int force = v.GetFactionId();
    ASSERT_TRUE(bIsForceFactionId(force));
    // His house and that lord are no close friends: the lord may court him.
    GetFactionById(force).SetFriendshipLevel(Hero().GetFactionId(), 1);
    ASSERT_EQ(GetFactionById(force).GetRelationStatus(Hero().GetFactionId()), 0);
    auto scene = Scene();
    talk.answers = {0, 0};  // "仕官"; no to any further question
    EXPECT_EQ(VisitToRecruit(*scene), 1);
    ASSERT_GE(talk.IndexOf(14294), 0);
    EXPECT_EQ(talk.IndexOf(16468), -1);
    EXPECT_EQ(Hero().GetFactionId(), force);
}

TEST_F(HomeVisitors, AProposalToTemperament1Or2FailsWithoutAMenu) {
    const int w = 1047;
    for (const int t : {1, 2}) {
        GetOfficerById(0).SetSpouse(PERSON_NONE);
        SetTemperament(w, t);
        GetAnyPersonById(w).SetIntimacy(95);
        talk.lines.clear();
        talk.answers = {0};  // "求婚"
        EXPECT_EQ(RunRomance(w), 0) << t;
        EXPECT_LT(talk.IndexOf(14282), 0) << t;
        EXPECT_GE(talk.IndexOf(14281), 0) << t;
        EXPECT_EQ(talk.Ids().back(), "S14276") << t;
        EXPECT_EQ(GetOfficerById(0).GetSpouseId(), PERSON_NONE) << t;
    }
}

TEST_F(HomeVisitors, TheRightAnswerMarriesAndTheWeddingIsRemembered) {
    const struct { int temperament, answer, wed; } cases[] = {{0, 0, 1}, {3, 1, 1}, {0, 1, 0}, {3, 2, 0}};
    const int w = 1047;
    for (const auto& c : cases) {
        GetOfficerById(0).SetSpouse(PERSON_NONE);
        SetTemperament(w, c.temperament);
        GetAnyPersonById(w).SetIntimacy(95);
        g_SystemFile.SetExtraFlag(45, 0);
        talk.lines.clear();
        talk.answers = {0, c.answer};
        EXPECT_EQ(RunRomance(w), c.wed) << c.temperament << c.answer;
        EXPECT_EQ(GetOfficerById(0).GetSpouseId(), c.wed ? w : PERSON_NONE);
        EXPECT_EQ(talk.IndexOf(14282) >= 0, c.wed == 0);
        if (!c.wed) continue;
        EXPECT_GE(talk.IndexOf(9143), 0);
        EXPECT_EQ(GetAnyPersonById(w).GetHomePlaceId(), Hero().GetHomePlaceId());
        // The flag of the wedding picture survives a reload of the system file.
        ASSERT_TRUE(g_SystemFile.bGetExtraFlag(45));
        ASSERT_TRUE(bCreateUserFolders());
        ASSERT_TRUE(g_SystemFile.bSave());
        g_SystemFile.SetExtraFlag(45, 0);
        ASSERT_TRUE(g_SystemFile.bLoad());
        EXPECT_TRUE(g_SystemFile.bGetExtraFlag(45));
    }
    // The picture stands centred, at (600 - h) x 9 / 20.
    EXPECT_EQ(WeddingPictureOrigin(800, 600).y, 0);
    EXPECT_EQ(WeddingPictureOrigin(640, 400).y, 90);
}

TEST_F(HomeVisitors, ANursingFriendHealsWithoutGivingHisRemedy) {
    // A friend at castle 0, the home of the protagonist (person 1 here).
    g_Shell.SetProtagonistId(1);
    GetOfficerById(1).SetSpouse(PERSON_NONE);
    Hero().SetClassBits(3);
    Hero().SetIll(1);
    Hero().SetUnderTreatment(0);
    int friendId = -1;
    for (int id = 2; id < 30 && friendId < 0; ++id)
        if (GetCompatibility(id, 1) < 16) friendId = id;
    ASSERT_GE(friendId, 0);
    CPerson& v = GetAnyPersonById(friendId);
    v.SetHomePlace(0);
    v.MeetProtagonist();
    v.SetIntimacy(80);
    v.SetIll(0);
    const int remedy = GetNursingRemedy(v.GetBaseClass());
    CItem& item = GetItemById(remedy);
    const int owner = item.GetOwner(), count = item.GetCount();
    GetProtagonistTable().SetHealth(20);
    // Only person 2 may come, and the romance is off for a married man.
    GetOfficerById(1).SetSpouse(1048);
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id)
        if (id != friendId && id != 1 && GetAnyPersonById(id).GetHomePlaceId() == 0)
            GetAnyPersonById(id).SetIntimacy(0);
    auto scene = Scene();
    EXPECT_EQ(VisitWhileIll(*scene), 0);
    ASSERT_GE(talk.IndexOf(14266), 0);
    const int healed = 20 + (item.GetGrade() + 2) * 10;
    EXPECT_GE(GetProtagonistTable().GetHealth(), std::min(healed, 80));
    EXPECT_EQ(item.GetOwner(), owner);
    EXPECT_EQ(item.GetCount(), count);
    // The remedy is shown on the bare item panel after his first words.
    const auto panel =
        std::find_if(talk.lines.begin(), talk.lines.end(), [](const TalkLine& l) { return l.what == 'P'; });
    ASSERT_NE(panel, talk.lines.end());
    EXPECT_EQ(panel->item0, static_cast<uint32_t>(remedy));
    EXPECT_GT(panel - talk.lines.begin(), talk.IndexOf(14266));
    EXPECT_TRUE(Hero().TestFlagBit28());
    EXPECT_EQ(GetProtagonistCounter(17), 10u);
}

TEST_F(HomeVisitors, AVisitorWhoAsksForADebatePlaysItToTheEnd) {
    // The protagonist a master of eloquence only; one acquaintance, a
    // beginner at it, may come.
    for (const int s : {4, 6, 8, 10}) Hero().SetSkillLevel(s, 0);
    Hero().SetSkillLevel(13, 4);
    GetOfficerById(facilitytest::kHero).InitProtagonistFaces();
    int v = -1;
    for (int id = 2; id < 60 && v < 0; ++id)
        if (GetCompatibility(id, facilitytest::kHero) < 16 && PassesCommonVisitorFilter(GetAnyPersonById(id)) &&
            !GetAnyPersonById(id).bIsDead())
            v = id;
    ASSERT_GE(v, 0);
    CPerson& visitor = OnlyAcquaintance(v);
    for (const int s : {4, 6, 8, 10}) visitor.SetSkillLevel(s, 0);
    visitor.SetSkillLevel(13, 1);
    const std::vector<int> visitors = ListCommonVisitors(PLACE_NONE);
    ASSERT_NE(std::find(visitors.begin(), visitors.end(), v), visitors.end());
    // The debate itself is played: his cards by clicks, its talks by a click aside.
    ReleaseFixedMiniGameScore();
    g_Shell.SetMiniGamePlayed(4, 1);
    g_Shell.SetSkipMiniGameHelp(1);
    facilitytest::g_onTick = nullptr;
    int played = 0;
    bool shot = false;
    watch::PlayDebateCardByCard(played, shot, "home-visitor-debate", 1);
    talk.answers = {0};  // "露幾手讓對方瞧瞧"
    auto scene = Scene();
    EXPECT_EQ(VisitToAskSkill(*scene), 0);
    plat::headless::SetBudget(UINT64_MAX, {});
    g_Shell.SetSkipMiniGameHelp(0);
    const MiniGameCall call = GetLastMiniGameCall();
    EXPECT_EQ(call.game, 4);
    EXPECT_EQ(call.target, v);
    EXPECT_EQ(call.mode, 3);
    EXPECT_EQ(call.player, v);
    const DebateRunRecord run = GetLastDebateRun();
    EXPECT_EQ(played, 5);
    EXPECT_EQ(run.rounds, 5);
    EXPECT_EQ(run.level, 1);
    const std::vector<std::string>& log = plat::headless::RunLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "minigame 4 mode 3 level 1 score " + std::to_string(run.score)), 1);
    // His last words follow the score.
    EXPECT_GE(talk.IndexOf(run.score >= 60 ? (talk.IndexOf(14317) >= 0 ? 14317 : 14318) : 14316), 0);
    EXPECT_EQ(visitor.GetIntimacy(), run.score >= 60 ? 65 : 55);
    // The round on the screen: the visitor above, the protagonist below.
    ASSERT_TRUE(shot);
    e2e::Picture p;
    ASSERT_TRUE(e2e::ReadPng(CaptureDir() + "/home-visitor-debate.png", p));
    for (const int y : {19, 501}) {
        std::set<uint32_t> face;
        for (int dy = 0; dy < 80; ++dy)
            for (int dx = 0; dx < 80; ++dx) face.insert(p.At(21 + dx, y + dy));
        EXPECT_GT(face.size(), 20u) << y;
    }
}

// A music lover of this month's lot shows his best instrument; a remedy or
// a poison he also owns is no piece of music.
TEST_F(HomeVisitors, AMusicLoverShowsHisInstrument) {
    int v = -1;
    for (int id = 2; id < 600 && v < 0; ++id) {
        CPerson& p = GetAnyPersonById(id);
        const int kind = GetFactionKind(p.GetFactionId());
        if (id % 12 == GetMonth() && GetCompatibility(id, facilitytest::kHero) < 16 && PassesCommonVisitorFilter(p) &&
            !p.bIsDead() && !p.bIsIll() && !p.bIsInArmy() && p.GetClass() != 31 &&
            (kind == FACTION_KIND_NONE || p.GetFactionId() == Hero().GetFactionId()))
            v = id;
    }
    ASSERT_GE(v, 0);
    CPerson& visitor = OnlyAcquaintance(v);
    visitor.SetSkillLevel(14, 2);
    visitor.SetHomePlace(Hero().GetHomePlaceId());
    visitor.SetTeaParty(0);
    visitor.ClearCoreFlagBit5();
    // Everything he owns goes; he is given one unique instrument and one
    // remedy or poison.
    int instrument = -1, remedy = -1;
    for (int i = 0; i < CONSTANT_ITEM_COUNT; ++i) {
        CItem& item = GetItemById(i);
        if (item.GetOwner() == v) item.SetOwner(PERSON_NONE);
        if (!item.IsUnique()) continue;
        if (instrument < 0 && item.GetKind() >= 10 && item.GetKind() <= 16) instrument = i;
        if (remedy < 0 && item.GetKind() >= 29 && item.GetKind() <= 32) remedy = i;
    }
    ASSERT_GE(instrument, 0);
    ASSERT_GE(remedy, 0);
    GetItemById(instrument).SetOwner(v);
    GetItemById(remedy).SetOwner(v);
    ASSERT_EQ(GetItemById(instrument).GetOwner(), v);
    talk.answers = {0};  // "欣然接受"
    auto scene = Scene();
    EXPECT_EQ(VisitToShowTreasure(*scene), 0);
    ASSERT_GE(talk.IndexOf(14301), 0);
    const int shown = talk.IndexOf(14306);
    ASSERT_GE(shown, 0);
    EXPECT_EQ(talk.lines[static_cast<size_t>(shown)].item0, static_cast<uint32_t>(instrument));
}

TEST_F(HomeVisitors, NearProvincesByTable) {
    EXPECT_TRUE(IsNearProvince(0, 3));
    EXPECT_FALSE(IsNearProvince(0, 2));
    EXPECT_TRUE(IsNearProvince(8, 6));
    EXPECT_TRUE(IsNearProvince(9, 9));
    EXPECT_FALSE(IsNearProvince(9, 8));
}

TEST_F(HomeVisitors, AnAgentBuysTheDefectionWithWarFunds) {
    // Person 1, a commander of force 0, at home in castle 0.
    const int me = 1;
    g_Shell.SetProtagonistId(me);
    GetOfficerById(me).SetSpouse(PERSON_NONE);
    Hero().SetClassBits(6);
    uint32_t reachable[FACTION_COUNT];
    const int n = nListReachableFactions(reachable, 0, 15);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        const int f = static_cast<int>(reachable[i]);
        GetFactionById(0).SetRelationStatus(f, 0);
        GetFactionById(0).SetFriendshipLevel(f, 1);
    }
    const std::vector<int> rivals = ListReachableRivals(2);
    ASSERT_FALSE(rivals.empty());
    // One rival is rich: the agent comes from it.
    const int F = rivals[0];
    for (const int f : rivals) {
        const int h = GetFactionById(f).GetHomePlaceId();
        if (bIsValidPlaceId(h)) GetPlaceById(h).SetWarFunds(f == F ? 60000 : 0);
    }
    const int fHome = GetFactionById(F).GetHomePlaceId();
    ASSERT_TRUE(bIsValidPlaceId(fHome));
    const int myHome = Hero().GetHomePlaceId();
    const struct {
        std::vector<int> answers;
        int heroSkill, sum;
    } cases[] = {{{0}, 0, 20000}, {{2, 0}, 5, 30000}};
    for (const auto& c : cases) {
        g_Shell.SetProtagonistId(me);
        for (const int s : {12, 13, 14}) Hero().SetSkillLevel(s, c.heroSkill);
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id)
            if (GetAnyPersonById(id).GetFactionId() == F)
                for (const int s : {12, 13, 14}) GetAnyPersonById(id).SetSkillLevel(s, 2);
        GetPlaceById(fHome).SetWarFunds(60000);
        const int mine = GetPlaceById(myHome).GetWarFunds();
        auto scene = Scene();
        talk.lines.clear();
        talk.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(VisitToLureDefection(*scene), 0);
        ASSERT_GE(talk.IndexOf(14414), 0) << c.sum;
        EXPECT_EQ(GetPlaceById(fHome).GetWarFunds(), 60000 - c.sum);
        EXPECT_EQ(GetPlaceById(myHome).GetWarFunds(), mine + c.sum);
        EXPECT_EQ(talk.Find(14407)->number0, 200000u);
        if (c.sum == 30000) {
            EXPECT_EQ(talk.Find(14411)->number0, 300000u);
        }
        // Back into force 0 for the next case.
        Hero().SetFaction(0);
        GetFactionById(0).SetFriendshipLevel(F, 1);
        GetFactionById(0).SetRelationStatus(F, 0);
    }
}

}  // namespace

namespace {

TEST_F(HomeVisitors, LosingTheNightFightEndsTheGame) {
    const int me = 1;
    g_Shell.SetProtagonistId(me);
    GetOfficerById(me).SetSpouse(PERSON_NONE);
    Hero().SetClassBits(6);
    uint32_t reachable[FACTION_COUNT];
    const int n = nListReachableFactions(reachable, 0, 15);
    for (int i = 0; i < n; ++i) {
        GetFactionById(0).SetRelationStatus(static_cast<int>(reachable[i]), 0);
        GetFactionById(0).SetFriendshipLevel(static_cast<int>(reachable[i]), 1);
    }
    const std::vector<int> rivals = ListReachableRivals(2);
    ASSERT_FALSE(rivals.empty());
    // The first rival keeps band 90, whose members are idle and of the lower
    // classes; the protagonist's own force keeps no band.
    const int band = 90;
    ASSERT_TRUE(GetFactionById(band).IsActive());
    for (int y = 90; y < 105; ++y) GetFactionById(0).SetRelationStatus(y, 0);
    for (const int f : rivals) GetFactionById(f).SetRelationStatus(band, f == rivals[0] ? RELATION_MASTER_OF : 0);
    ASSERT_EQ(GetFactionById(rivals[0]).GetServedBand(), band);
    ASSERT_GE(GetFactionById(0).GetServedBand(), FACTION_COUNT);
    int members = 0;
    for (int id = 600; id < 603; ++id) {
        CPerson& a = GetAnyPersonById(id);
        a.SetIll(0);
        a.SetAbsent(0);
        members += a.GetFactionId() == band && a.IsClassInLowerFive() ? 1 : 0;
    }
    ASSERT_GT(members, 0);
    const struct { int won, result, over; } cases[] = {{1, 0, 0}, {0, 1, 1}};
    for (const auto& c : cases) {
        g_Shell.ClearRequest();
        SetFixedFightOutcome(c.won);
        auto scene = Scene();
        talk.lines.clear();
        EXPECT_EQ(VisitToAssassinate(*scene), c.result) << c.won;
        EXPECT_EQ(g_Shell.nGetRequestCode() == REQUEST_GAME_OVER, c.over == 1) << c.won;
        EXPECT_GE(talk.IndexOf(c.won ? 14388 : 14386), 0) << c.won;
    }
    g_Shell.ClearRequest();
    g_ModalClose = 0;
}

}  // namespace

namespace {

TEST_F(HomeVisitors, TheCommonFilterDropsTheMarkedAndTheUpperClasses) {
    const int v = 2;
    CPerson& p = GetAnyPersonById(v);
    p.SetClassBits(3);
    p.SetAbsent(0);
    p.SetAttackExperience(0);
    p.SetFormerRelationFlag(0);
    ASSERT_EQ(PassesCommonVisitorFilter(p), 1);
    p.SetFormerRelationFlag(1);
    EXPECT_EQ(PassesCommonVisitorFilter(p), 0);
    p.SetFormerRelationFlag(0);
    p.SetAttackExperience(1);
    EXPECT_EQ(PassesCommonVisitorFilter(p), 0);
    p.SetAttackExperience(0);
    p.SetClassBits(6);
    EXPECT_EQ(PassesCommonVisitorFilter(p), 0);
}

}  // namespace

namespace {

TEST_F(HomeVisitors, OnlyUsableTradeContactsMayAskForABribe) {
    CProtagonist& state = GetProtagonistTable();
    for (int i = 0; i < 15; ++i) {
        state.SetFactionSlot(i, FACTION_NONE);
        state.SetPersonListA(i, PERSON_NONE);
    }
    EXPECT_TRUE(ListUsableContacts().empty());
    state.SetFactionSlot(0, 1);
    state.SetPersonListA(0, 11);
    GetAnyPersonById(11).SetAbsent(0);
    GetAnyPersonById(11).SetInArmy(0);
    EXPECT_EQ(ListUsableContacts(), (std::vector<int>{11}));
    GetAnyPersonById(11).SetAbsent(1);
    EXPECT_TRUE(ListUsableContacts().empty());
    GetAnyPersonById(11).SetAbsent(0);
    // A contact with a greed trait (status trait bits 4..5) is not usable.
    GetAnyPersonById(11).SetGreed(1);
    EXPECT_TRUE(ListUsableContacts().empty());
    GetAnyPersonById(11).SetGreed(0);
    EXPECT_EQ(ListUsableContacts(), (std::vector<int>{11}));
    state.SetPersonListA(0, 1050);  // a townsperson is no contact
    EXPECT_TRUE(ListUsableContacts().empty());
}

}  // namespace
