// The eleven visits at home: friends who nurse or court the ill protagonist,
// neighbours, music lovers, skill seekers and classless officers; lords' and
// bands' recruiters, a client's contact asking for a bribe, a band's night
// assassin, a plotting subordinate and a rival's agent.
#include "council/home/home_visitors.h"

#include "council/home/home_scene.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "facilities/inn.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "persons/entering_service.h"
#include "persons/interaction_talk.h"
#include "persons/music.h"
#include "persons/rebellion.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <vector>

namespace {

COfficer& HomeVisitsHero() { return GetProtagonist(); }
CProtagonist& HomeVisitsState() { return GetProtagonistTable(); }
CPerson& P(int id) { return GetAnyPersonById(id); }

constexpr uint32_t kAnswerFlags = 88;  // the visitors' menus offer no cancel

// Returns the index of the chosen label, so callers depend on the order of their labels. The array
// has four places, which is the most a caller may pass.
int Ask(std::initializer_list<const char*> labels) {
    const char* texts[4] = {};
    uint32_t n = 0;
    for (const char* l : labels) texts[n++] = Big5C(l);
    MenuDesc menu;
    InitMenuDesc(&menu, texts, n, kAnswerFlags, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    return InteractionTalk().RunMenu(&menu);
}

// The close of most visits: the talk window shuts and the screen irises to
// black and back.
void CloseVisit() {
    InteractionTalk().Close();
    // Without a UI manager and a screen buffer the transition is skipped and just the talk window
    // closes.
    if (GetUiManager() && GetScreenBuffer()) {
        TransIris(0, 0);
        TransIris(1, 0);
    }
}

void Greet(int v) { ISay(14265, v); }

// The list must not be empty, since the draw is an index below its size; callers test for that
// first.
int Pick(const std::vector<int>& ids) { return ids[static_cast<size_t>(Rand(static_cast<int>(ids.size())))]; }

// The best of the ids by a person sort key (descending), or 1101.
int Best(std::vector<int> ids, int key) {
    // Works on its own copy of the list, so the caller's order is kept. An empty list gives
    // PERSON_NONE, which callers take as no visit.
    if (ids.empty()) return PERSON_NONE;
    std::vector<uint32_t> v(ids.begin(), ids.end());
    SortPersonIds(0, v.data(), static_cast<int>(v.size()), key, 0, nullptr, PERSON_NONE);
    return static_cast<int>(v[0]);
}

// Reads bits 7 and 8 of the class word, giving 0 to 3. RunRomance matches the answer to a proposal
// against it.
int Temperament(int person) { return (GetPersonTable().BaseRows()[person].classWord >> 7) & 3; }

// The closer the match, the larger the gain: a compatibility value of 0 gives 6, 15 gives 4 and 49
// gives 1.
int IntimacyGain(int v) { return (50 - GetCompatibility(v, Me())) / 10 + 1; }

// Health cure roll: at 55 or more and Rand(100) below it he is cured.
void CureRoll() {
    const int h = HomeVisitsState().GetHealth();
    // The chance equals the health value: at 54 there is no roll, at 55 the cure succeeds for
    // draws 0 to 54, and at 100 it is certain.
    if (h >= 55 && Rand(100) < h) {
        HomeVisitsHero().SetIll(0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 0);
        InteractionTalk().Narrate(10023);
    }
    // Redrawn without a cure too, because the callers have just raised his health.
    RedrawStatusPanel();
}

// A lord's force or merchant house other than his own that has no relation
// status with his faction and a friendship level below 3 (only for a
// protagonist with a class).
bool ExcludedByFaction(CPerson& p) {
    if (HomeVisitsHero().GetClass() == 0) return false;
    const int f = p.GetFactionId(), mine = HomeVisitsHero().GetFactionId();
    const int kind = GetFactionKind(f);
    // People of other kinds of faction, and those of his own, are not excluded on these grounds.
    if ((kind != FACTION_KIND_FORCE && kind != FACTION_KIND_MERCHANT_HOUSE) || f == mine) return false;
    // With a class but no valid faction there are no relations to consult, so people of any force
    // or merchant house are excluded.
    if (!bIsValidFactionId(mine)) return true;
    CFaction& me = GetFactionById(mine);
    return me.GetRelationStatus(f) == 0 && me.GetFriendshipLevel(f) < 3;
}

bool IsIdle(CPerson& p) { return !p.IsAbsent() && !p.bIsIll() && !p.bIsInArmy() && p.GetJobStatus() == 0; }

}  // namespace

// The base class of the nursing friend chooses the item: 0 to 2 gives 295, 3 and 4 give 294,
// higher ones 297. The grade of that item then sets how much health is restored.
int GetNursingRemedy(int baseClass) { return baseClass <= 2 ? 295 : baseClass <= 4 ? 294 : 297; }

int IsNearProvince(int home, int province) {
    // Row n lists the provinces near province n, itself included. The relation is not symmetric:
    // row 0 holds 3 but row 3 lacks 0, so the order of the arguments matters.
    static const int kNear[9][3] = {{0, 3, 1}, {0, 2, 1}, {3, 2, 4}, {1, 3, 2}, {4, 1, 5},
                                    {4, 5, 6}, {5, 6, 7}, {5, 7, 8}, {6, 7, 8}};
    if (home < 0 || home > 8) return home == province ? 1 : 0;  // province 9 counts only itself
    for (const int p : kNear[home])
        if (p == province) return 1;
    return 0;
}

void MarryPerson(int v) {
    ShowWeddingPicture(v);
    // The spouse moves to his home place before the marriage is entered in his own record.
    P(v).SetHomePlace(HomeVisitsHero().GetHomePlaceId());
    GetOfficerById(Me()).SetSpouse(v);
}

// ------------------------------------------------------------- kind 0

int RunRomance(int v) {
    Says(v, 14270);
    ISay(14271, v);
    Says(v, 14272);
    ISay(14273, v);
    // Half the intimacy is added as health, so 60 gives 30. This precedes the cure roll, which
    // depends on the new health.
    HomeVisitsState().nAddHealth(P(v).GetIntimacy() / 2);
    CureRoll();
    ISay(14274, v);
    Says(v, 14275);
    P(v).AddIntimacy(10);
    // The 10 points just added count, so a visitor who came with 90 already reaches the proposal.
    if (P(v).GetIntimacy() >= 100) {
        ISay(14277, v);
        Says(v, 14278);
        // Silence ends the visit here, while a proposal leads on to the question of temperament.
        if (Ask({"求婚", "不發一語"}) == 1) {
            Says(v, 14279);
            ISay(14276, v);
            return 0;
        }
        ISay(14280, v);
        Says(v, 14281);
        const int t = Temperament(v);
        // Temperaments 1 and 2 offer no answer menu, and the visit ends without a wedding.
        if (t == 0 || t == 3) {
            const int answer = Ask({"沈默地點頭", "眉目傳情", "搔頭以表示不好意思之情"});
            // Temperament 0 wants the first answer and temperament 3 the second; the third is
            // wrong for both.
            if (answer == (t == 0 ? 0 : 1)) {
                Says(v, 14283);
                Says(v, 14284);
                // The talk window closes before the wedding picture is shown.
                InteractionTalk().Close();
                MarryPerson(v);
                PassDays(1);
                CloseVisit();
                // The transition has already been run, so the caller passes this 1 on at once and
                // does not close the visit again.
                return 1;
            }
            Says(v, 14282);
        }
    }
    ISay(14276, v);
    return 0;
}

int VisitWhileIll(CHomeScene& home) {
    const int homePlace = HomeVisitsHero().GetHomePlaceId();
    // With no valid home the province is -1, which matches no row of IsNearProvince.
    const int province = bIsValidPlaceId(homePlace) ? GetPlaceById(homePlace).GetProvince() : -1;
    // Half the time, an unmarried protagonist may be visited by a townswoman in place of a friend.
    // A spouse id of PERSON_BOUND or above means he has none.
    const bool romance =
        Chance(50) && !HomeVisitsHero().GetBaseBit6() && HomeVisitsHero().GetSpouseId() >= PERSON_BOUND;
    std::vector<int> candidates;
    if (romance) {
        // The possible partners are the ten fixed ids 1047 to 1056. They need an intimacy of 40
        // and a home near his, not in the same place.
        for (int w = 1047; w <= 1056; ++w) {
            CPerson& p = P(w);
            const int h = p.GetHomePlaceId();
            if (p.GetIntimacy() >= 40 && !p.bIsConfined() && bIsValidPlaceId(h) &&
                IsNearProvince(province, GetPlaceById(h).GetProvince()))
                candidates.push_back(w);
        }
    } else {
        // Friends must live in his own home place and need more intimacy than the townswomen, 60
        // against 40.
        for (const int id : ListCommonVisitors(homePlace))
            if (GetCompatibility(id, Me()) < 16 && P(id).GetIntimacy() >= 60) candidates.push_back(id);
    }
    if (candidates.empty()) return 0;
    // Set after the search, so an attempt that finds nobody does not start the pause between
    // visits.
    SetProtagonistCounter(17, 10);
    const int v = Pick(candidates);
    Greet(v);
    if (romance) {
        if (RunRomance(v)) return 1;
    } else {
        Says(v, 14266);
        const int remedy = GetNursingRemedy(P(v).GetBaseClass());
        InteractionTalk().ShowItemPanel(remedy);
        g_MessageText.SetItemArg(static_cast<uint32_t>(remedy), 0);
        ISay(14267, v);
        // The health gained is the grade plus 2, times 10: an item of grade 3 gives 50. It must
        // come before the cure roll, which reads the result.
        AddProtagonistHealth((GetItemById(remedy).GetGrade() + 2) * 10);
        CureRoll();
        ISay(14268, v);
        Says(v, 14269);
        P(v).AddIntimacy(IntimacyGain(v));
        HomeVisitsHero().SetUnderTreatment(1);
    }
    (void)home;
    CloseVisit();
    return 0;
}

// ------------------------------------------------------------- kind 1

int VisitToMeet(CHomeScene&) {
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n =
        QueryPersons(ids, QP_DROP_ILL | QP_DROP_IN_ARMY | QP_DROP_PROTAGONIST | QP_DROP_RIVAL | QP_DROP_ACQUAINTED,
                     nullptr, FACTION_NONE, HomeVisitsHero().GetHomePlaceId());
    std::vector<int> c;
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(ids[i]);
        CPerson& p = P(id);
        // The guest must not stand above him in base class and must match him in both
        // compatibility values, each below 16.
        if (!PassesCommonVisitorFilter(p) || GetCompatibility(id, Me()) >= 16 ||
            p.GetBaseClass() > HomeVisitsHero().GetBaseClass() || GetInnateCompatibility(id, Me()) >= 16 ||
            bAreRelatives(id, Me()))
            continue;
        c.push_back(id);
    }
    if (c.empty()) return 0;
    SetProtagonistCounter(17, 10);
    const int v = Pick(c);
    Greet(v);
    Says(v, 14286);
    ISay(14287, v);
    Says(v, 14288);
    // The acquaintance is made first, and the intimacy is then added to it.
    P(v).MeetProtagonist();
    // Candidates have a value below 16, so this gives 3 to 5 points: 15 gives 3 and 0 gives 5.
    P(v).AddIntimacy((50 - GetCompatibility(v, Me())) / 10);
    CloseVisit();
    return 0;
}

// ------------------------------------------------------------- kind 4

int VisitToShowTreasure(CHomeScene&) {
    const int homePlace = HomeVisitsHero().GetHomePlaceId();
    const int province = bIsValidPlaceId(homePlace) ? GetPlaceById(homePlace).GetProvince() : -1;
    std::vector<int> c;
    for (const int id : ListCommonVisitors(PLACE_NONE)) {
        CPerson& p = P(id);
        const int kind = GetFactionKind(p.GetFactionId());
        const int h = p.GetHomePlaceId();
        // The remainder spreads the callers over the year: person 25 can come when GetMonth()
        // answers 1. The rest limits them to friends from his own province with some level in
        // skill 14.
        if (id % 12 != GetMonth() || kind == FACTION_KIND_MOUNTAIN_BAND || kind == FACTION_KIND_WATER_BAND ||
            p.GetClass() == 31 || p.GetIntimacy() < 30 || GetCompatibility(id, Me()) >= 16 ||
            p.GetSkillLevel(14) <= 0 || !bIsValidPlaceId(h) || GetPlaceById(h).GetProvince() != province ||
            p.TestFlagBit5() || p.bHasTeaParty() || ExcludedByFaction(p))
            continue;
        c.push_back(id);
    }
    const int v = Best(c, 5);
    if (v == PERSON_NONE) return 0;
    SetProtagonistCounter(17, 30);
    Greet(v);
    Says(v, 14301);
    if (Ask({"欣然接受", "拒絕"}) == 0) {
        ISay(14304, v);
        Says(v, 14305);
        uint32_t items[ITEM_COUNT];
        int item = ITEM_NONE;
        // His instruments: kinds 10..16, bits 37..31 of the two kind words.
        const int n = QueryItems(items, 0x80000000u, 0x3Fu, nullptr, v);
        if (n > 0) {
            SortItemIds(0, items, n, 2);
            item = static_cast<int>(items[0]);
        } else {
            // A guest without an instrument shows one drawn from the constant items of category 2
            // that are in play and have grade 4.
            std::vector<int> pool;
            for (int i = 0; i < CONSTANT_ITEM_COUNT; ++i) {
                CItem& it = GetItemById(i);
                if (it.GetCategory() == 2 && it.IsInPlay() && it.GetGrade() == 4) pool.push_back(i);
            }
            if (!pool.empty()) item = Pick(pool);
        }
        // With neither an own nor a pooled item, the music is skipped but the visit still ends
        // kindly.
        if (item != ITEM_NONE) {
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            InteractionTalk().Narrate(14306);
            InteractionTalk().ShowItem(item);
            // Constant items and those above them in the table are introduced with different
            // lines.
            ISay(item < CONSTANT_ITEM_COUNT ? 14307 : 14308, v);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(nMusicEffect(v, item, 1, 0)), 0);
        }
        // Set whether or not an instrument was shown. The candidate test above passes over persons
        // who have this mark.
        P(v).SetTeaParty(1);
        ISay(14309, v);
        Says(v, 14288);
    } else {
        ISay(14302, v);
        Says(v, 14303);
        // Turning the guest away costs more than most visits give: 20 points of intimacy.
        P(v).ReduceIntimacy(20);
    }
    CloseVisit();
    return 0;
}

// ------------------------------------------------------------- kind 5

int VisitToAskSkill(CHomeScene&) {
    struct Skill {
        int skill, game, label;
    };
    // Each row joins a skill index, the game number for the played flags and the index of its
    // label. The games must agree with the list in CanVisit's kind 5.
    static const Skill kSkills[5] = {{4, 10, 11}, {6, 8, 9}, {8, 3, 4}, {10, 2, 3}, {13, 4, 5}};
    std::vector<int> c;
    for (const int id : ListCommonVisitors(PLACE_NONE)) {
        CPerson& p = P(id);
        if (p.GetIntimacy() < 30 || GetCompatibility(id, Me()) >= 16 || ExcludedByFaction(p)) continue;
        for (const Skill& s : kSkills) {
            const int lv = p.GetSkillLevel(s.skill);
            // He must be at level 4 or higher and the guest at 1 to 3, so there is something to
            // teach a guest who has made a start. One match is enough, and the break keeps a
            // person from being listed twice.
            if (HomeVisitsHero().GetSkillLevel(s.skill) >= 4 && lv >= 1 && lv <= 3) {
                c.push_back(id);
                break;
            }
        }
    }
    const int v = Best(c, 5);
    if (v == PERSON_NONE) return 0;
    SetProtagonistCounter(17, 10);
    // Collects the guest's matching skills again for the draw. The list cannot be empty, since the
    // same test made him a candidate.
    std::vector<int> qualifying;
    for (int i = 0; i < 5; ++i) {
        const int lv = P(v).GetSkillLevel(kSkills[i].skill);
        if (HomeVisitsHero().GetSkillLevel(kSkills[i].skill) >= 4 && lv >= 1 && lv <= 3) qualifying.push_back(i);
    }
    const Skill& s = kSkills[Pick(qualifying)];
    const char* label = GetMiniGameLabel(s.label);
    Greet(v);
    g_MessageText.SetStringArg(label, 0);
    Says(v, 14311);
    // Shared by both ways of refusing. The label is set again for the refusal lines, and the flag
    // decides whether the screen transition follows.
    auto refuse = [&](bool transition) {
        g_MessageText.SetStringArg(label, 0);
        ISay(14312, v);
        Says(v, 14313);
        P(v).ReduceIntimacy(20);
        if (transition) CloseVisit();
        return 0;
    };
    if (Ask({"露幾手讓對方瞧瞧", "拒絕"}) != 0) return refuse(true);
    // A game he has not yet played brings an extra question, and saying no there counts as a
    // refusal.
    if (!g_Shell.bIsMiniGamePlayed(static_cast<uint32_t>(s.game))) {
        g_MessageText.SetStringArg(label, 0);
        if (!InteractionTalk().AskYesNoText(14314)) return refuse(false);
    }
    ISay(14315, v);
    InteractionTalk().Close();
    int score = 0;
    switch (s.skill) {
    case 4: score = PlayArcheryGame(v, 3, v); break;
    case 6: score = PlayTilePairGame(v, 3, v); break;
    case 8: score = PlayBoardGame(v, 3, v, 144); break;
    case 10: score = PlayMineDevelopmentGame(v, 3, v); break;
    // Skill 13 is the one row left for the default case.
    default: score = PlayDebateGame(v, 3, v, 144); break;
    }
    // A score of 60 earns 5 points of intimacy and less costs 5. From 80 there is an even chance
    // that the guest's skill rises a level: 79 never teaches, 85 may.
    if (score >= 60) {
        P(v).AddIntimacy(5);
        g_MessageText.SetStringArg(label, 0);
        if (score >= 80 && Chance(50)) {
            P(v).RaiseSkillLevel(s.skill, 1);
            Says(v, 14317);
        } else {
            Says(v, 14318);
        }
    } else {
        P(v).ReduceIntimacy(5);
        Says(v, 14316);
    }
    CloseVisit();
    return 0;
}

// ------------------------------------------------------------- kind 7

int VisitToServe(CHomeScene&) {
    // CanVisit tested this list but did not keep it, so it is built again here.
    const std::vector<int> c = ListServingOfficers();
    if (c.empty()) return 0;
    const int v = Pick(c);
    const int cls = GetFactionClassForMerit(v, HomeVisitsHero().GetFactionId());
    Greet(v);
    int top = 0;
    for (int k = 0; k < 16; ++k) top = std::max(top, P(v).GetSkillLevel(k));
    // Gathers the skills that share the top level and draws one of them. Levels 3, 5 and 5 leave
    // two to choose from; if all are 0, any of the 16 may be named.
    std::vector<int> best;
    for (int k = 0; k < 16; ++k)
        if (P(v).GetSkillLevel(k) == top) best.push_back(k);
    const int skill = Pick(best);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(skill), 0);
    g_MessageText.SetStringArg(GetClassTitle(cls), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(P(v).GetHomePlaceId()), 0);
    Says(v, 14364);
    SetProtagonistCounter(17, 10);
    // Done before the question, so an officer he turns down stays an acquaintance with the
    // intimacy gained.
    P(v).MeetProtagonist();
    P(v).AddIntimacy(IntimacyGain(v));
    if (Ask({"使其成為家臣", "不使其成為家臣"}) != 0) {
        Says(v, 14366);
        return 0;
    }
    g_MessageText.SetStringArg(GetSkillLabel(skill), 0);
    ISay(14367, v);
    Says(v, 14368);
    // Entering service adds far more than the meeting did: a compatibility value of 15 gives 35 /
    // 2 = 17, plus 25, so 42.
    P(v).AddIntimacy((50 - GetCompatibility(v, Me())) / 2 + 25);
    HireWithDefaultClass(v, HomeVisitsHero().IsClassInTopSet() ? 1 : 2, Me(), 1);
    CloseVisit();
    return 0;
}

// ------------------------------------------------------------- kind 2

int VisitToRecruit(CHomeScene&) {
    // CanVisit does not test the class for this kind, so a classless protagonist is turned back
    // here.
    if (HomeVisitsHero().GetClass() == 0) return 0;
    const int mine = HomeVisitsHero().GetFactionId();
    std::vector<int> c;
    for (const int id : ListCommonVisitors(PLACE_NONE)) {
        CPerson& p = P(id);
        const int f = p.GetFactionId();
        if (!bIsForceFactionId(f) || f == mine) continue;
        // A recruiter needs level 2 in at least one of skills 12, 13 and 14.
        if (p.GetSkillLevel(13) < 2 && p.GetSkillLevel(14) < 2 && p.GetSkillLevel(12) < 2) continue;
        CForce& force = GetForceByIndex(f);
        if (!force.IsStateIdle() || force.bHasNeglectCounter()) continue;
        // Works the opposite way to ExcludedByFaction: a lord whose house is on good terms with
        // his, or bound to it, does not try to win him away.
        if (bIsValidFactionId(mine) &&
            (GetFactionById(f).GetFriendshipLevel(mine) >= 3 || GetFactionById(f).GetRelationStatus(mine) != 0))
            continue;
        c.push_back(id);
    }
    const int v = Best(c, 5);
    if (v == PERSON_NONE) return 0;
    int skill = 0;
    // Later matches overwrite earlier ones, so the skill praised is the one with the highest index
    // at level 4 or more.
    for (int k = 0; k < 16; ++k)
        if (HomeVisitsHero().GetSkillLevel(k) >= 4) skill = k;
    SetProtagonistCounter(17, 30);
    Greet(v);
    g_MessageText.SetStringArg(GetSkillLabel(skill), 0);
    Says(v, 14289);
    // The thresholds are tried from class 5 down and the first one his merit reaches is offered.
    // Below the threshold of class 2 the offer stays at class 1.
    int offered = 1;
    for (const int cls : {5, 4, 3, 2})
        if (HomeVisitsHero().GetWarriorMerit() >= GetClassMeritThreshold(cls)) {
            offered = cls;
            break;
        }
    g_MessageText.SetStringArg(GetClassTitle(offered), 0);
    Says(v, 14290);
    if (Ask({"仕官", "拒絕"}) == 0) {
        ISay(14293, v);
        const int head = GetFactionById(P(v).GetFactionId()).GetHeadId();
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(P(head).GetHomePlaceId()), 0);
        Says(v, 14294);
        // He has said yes to the recruiter: he joins his lord at once. A
        // merchant's question about the goods he carries belongs to asking
        // for service himself, not to taking an offer made at his home.
        if (bIsPersonId(head)) ServeDirectly(head);
        RedrawStatusPanel();
        CloseVisit();
        // He has changed lords and may have been moved, so the home must close.
        return 1;
    }
    ISay(14291, v);
    Says(v, 14292);
    if (HomeVisitsHero().GetClass() != 0) HomeVisitsHero().nSubNotoriety(3);
    CloseVisit();
    return 0;
}

// ------------------------------------------------------------- kind 3

int VisitToRecruitBandit(CHomeScene&) {
    std::vector<int> c;
    for (const int id : ListCommonVisitors(PLACE_NONE)) {
        const int f = P(id).GetFactionId();
        // The kind is tested first, so the faction record is read just for mountain bands.
        if (GetFactionKind(f) == FACTION_KIND_MOUNTAIN_BAND && GetFactionById(f).IsStateIdle()) c.push_back(id);
    }
    const int v = Best(c, 5);
    if (v == PERSON_NONE) return 0;
    SetProtagonistCounter(17, 30);
    Greet(v);
    Says(v, 14295);
    const int offered = HomeVisitsHero().GetBandMerit() >= GetClassMeritThreshold(16) ? 16 : 15;
    g_MessageText.SetStringArg(GetClassTitle(offered), 0);
    Says(v, 14296);
    if (Ask({"成為山賊", "拒絕"}) == 0) {
        ISay(14299, v);
        const int head = GetFactionById(P(v).GetFactionId()).GetHeadId();
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(P(head).GetHomePlaceId()), 0);
        Says(v, 14300);
        const int need = GetClassMeritThreshold(offered);
        // Raises his merit to the threshold of the class offered, at most 60,000, and leaves a
        // higher one alone. It comes before he enters service so that the merit is already there.
        if (HomeVisitsHero().GetBandMerit() < need) HomeVisitsHero().SetBandMerit(std::min(need, 60000));
        if (bIsPersonId(head)) ServeDirectly(head);
        RedrawStatusPanel();
        CloseVisit();
        return 1;
    }
    ISay(14297, v);
    Says(v, 14298);
    CloseVisit();
    return 0;
}

// ------------------------------------------------------------- kind 6

int VisitForBribe(CHomeScene&) {
    const std::vector<int> c = ListUsableContacts();
    if (c.empty()) return 0;
    const int v = Pick(c);
    const int vf = P(v).GetFactionId();
    const int house = GetProtagonistMerchantHouse();
    ISay(14265, Me());
    Says(v, 14555);
    ISay(14556, v);
    Says(v, 14557);
    // In both menus 0 pays and 1 refuses. A first refusal brings a plea and a second menu that
    // overwrites the choice, so he has to refuse twice before ties are cut.
    int choice = Ask({"賄賂對方", "拒絕"});
    if (choice == 1) {
        ISay(14558, v);
        Says(v, 14559);
        choice = Ask({"賄賂對方", "趕走"});
    }
    if (choice == 1) {
        ISay(14560, v);
        Says(v, 14561);
        // Below 30 the intimacy is left alone, so this loss never takes it under 10.
        if (P(v).GetIntimacy() >= 30) P(v).ReduceIntimacy(20);
        const int slot = HomeVisitsState().nFindFactionSlot(vf);
        if (slot >= 0 && slot < 15) {
            // Slot and contact are emptied together, because ListUsableContacts reads them as a
            // pair.
            HomeVisitsState().SetFactionSlot(slot, FACTION_NONE);
            HomeVisitsState().SetPersonListA(slot, PERSON_NONE);
        }
        if (bIsForceFactionId(vf)) GetForceByIndex(vf).DropMerchantHouse(house);
        const int mine = HomeVisitsHero().GetFactionId();
        if (bIsValidFactionId(mine)) {
            // His faction's relation to the client is reset to 0 and the friendship set to 1,
            // whatever they were before.
            GetFactionById(mine).ChangeRelation(vf, 0);
            GetFactionById(mine).SetFriendshipLevel(vf, 1);
        }
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(mine), 0);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(vf), 1);
        InteractionTalk().Narrate(14562);
        CloseVisit();
        return 0;
    }
    ISay(14563, v);
    // Paid in purse units, so this is 100 貫. The condition of kind 6 requires the same sum.
    PayGold(1000);
    g_MessageText.SetNumberArg(1000, 0);
    InteractionTalk().Narrate(14564);
    Says(v, 14565);
    P(v).AddIntimacy(10);
    P(v).nAddNotoriety(1);
    HomeVisitsHero().nAddNotoriety(1);
    HomeVisitsHero().nSubFame(1);
    if (bIsForceFactionId(vf)) {
        CForce& force = GetForceByIndex(vf);
        // The bribe moves his house one step in the client's standing before the present purveyor
        // is looked up.
        force.ShiftHouseStanding(house, 1);
        const int purveyor = force.GetPurveyor();
        // The contact speaks of the purveyor only when it is a valid house other than his own and
        // the contact is not in the top set of classes.
        if (!P(v).IsClassInTopSet() && bIsValidMerchantHouseIndex(purveyor) && purveyor != house) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(force.GetHeadId()), 2);
            ISay(14566, v);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MerchantHouseIndexToFactionId(purveyor)), 0);
            Says(v, 14567);
        }
    }
    CloseVisit();
    return 0;
}

// ------------------------------------------------------------- kind 8

int VisitToAssassinate(CHomeScene&) {
    // Each pair holds a rival faction and the band that serves it: the first is named as the one
    // behind the attack, the second supplies the assassin.
    std::vector<std::pair<int, int>> pairs;
    for (const int f : ListReachableRivals(2)) {
        const int band = GetFactionById(f).GetServedBand();
        if (bIsValidFactionId(band)) pairs.push_back({f, band});
    }
    if (pairs.empty()) return 0;
    const auto [F, B] = pairs[static_cast<size_t>(Rand(static_cast<int>(pairs.size())))];
    // Used for both sides, and the guard gives an empty list for a faction that has no band.
    auto members = [](int band) {
        std::vector<int> out;
        if (!bIsValidFactionId(band)) return out;
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
            CPerson& p = P(id);
            if (p.GetFactionId() == band && p.bExists() && !p.bIsDead() && IsIdle(p) && p.IsClassInLowerFive() &&
                !p.bIsConfined())
                out.push_back(id);
        }
        return out;
    };
    const std::vector<int> assassins = members(B);
    if (assassins.empty()) return 0;
    const int a = Pick(assassins);
    const int mine = HomeVisitsHero().GetFactionId();
    // The defender comes from the band serving his own faction. PERSON_NONE means there is no such
    // band or nobody in it is free, and he must fight for himself.
    const int d = bIsValidFactionId(mine) ? Best(members(GetFactionById(mine).GetServedBand()), 5) : PERSON_NONE;
    SetProtagonistCounter(17, 30);
    const char* w = Big5C(Rand(2) == 0 ? "鼠" : "貓");
    // The drawn word settles the sound and the narration, so the two must stay paired: 鼠 with 12
    // and 14372, 貓 with 13 and 14373.
    const bool mouse = std::string(w) == Big5C("鼠");
    InteractionTalk().Narrate(14369);
    g_MessageText.SetStringArg(w, 0);
    ISay(14370, Me());
    InteractionTalk().Narrate(14371);
    InteractionTalk().Sound(mouse ? 12 : 13);
    InteractionTalk().Narrate(mouse ? 14372 : 14373);
    g_MessageText.SetStringArg(w, 0);
    ISay(14374, Me());
    InteractionTalk().Sound(126);
    Says(a, 14375);
    // With a defender the attack is settled in talk and no fight is run.
    if (d != PERSON_NONE) {
        Says(d, 14376);
        ISay(14377, d);
        InteractionTalk().Say(a, 14378, d);
        InteractionTalk().Narrate(14379);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(d), 0);
        InteractionTalk().Narrate(14380);
        InteractionTalk().Say(a, 14381, d);
        Says(d, 14382);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(a), 2);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(F), 0);
        ISay(14383, d);
        if (!P(d).bIsAcquainted()) P(d).MeetProtagonist();
        P(d).AddIntimacy(IntimacyGain(d));
    } else {
        InteractionTalk().Close();
        const int won = bRunSceneFight(53, a, nullptr);
        // A shell request that came up during the fight takes precedence, so the result is ignored
        // and the home closes.
        if (!CheckNoShellRequest()) return 1;
        if (!won) {
            Says(a, 14386);
            ISay(14387, a);
            // Losing this fight ends the game.
            g_Shell.RequestGameOver(0, PERSON_NONE, 3);
            return 1;
        }
        Says(a, 14388);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(a), 2);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(F), 0);
        ISay(14389, a);
    }
    Says(CHomeScene::kHerald, 14384);
    g_MessageText.SetStringArg(w, 0);
    ISay(14385, CHomeScene::kHerald);
    if (!P(a).bIsAcquainted()) P(a).MeetProtagonist();
    // An assassin who was already close to him drops to 30; lower values stay as they are.
    if (P(a).GetIntimacy() > 30) P(a).SetIntimacy(30);
    // Keeps him out of later visits: the common filter, the serving officers and the agents of
    // kind 10 pass over persons with this mark.
    P(a).SetAttackExperience(1);
    CloseVisit();
    return 0;
}

// ------------------------------------------------------------- kind 9

int VisitToPlotRebellion(CHomeScene&) {
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = QuerySubordinates(
        Me(), ids, QP_DROP_ABSENT | QP_DROP_ILL | QP_DROP_IN_ARMY | QP_DROP_WITH_JOB | QP_DROP_CONFINED, nullptr,
        PLACE_NONE, 7);
    // Sorted by key 9, where the other visits use 5. The ids come from the query just made, so an
    // empty result ends the visit here.
    const int v = Best(std::vector<int>(ids, ids + n), 9);
    if (v == PERSON_NONE) return 0;
    const int h = GetFactionById(HomeVisitsHero().GetFactionId()).GetHeadId();
    ISay(14265, Me());
    Says(v, 14390);
    ISay(14391, v);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(h), 2);
    Says(v, 14392);
    Says(v, 14393);
    ISay(14394, v);
    Says(v, 14395);
    SetProtagonistCounter(17, 30);
    bool rebel = Ask({"謀反", "不謀反"}) == 0;
    // Rebellion has to be confirmed. Drawing back at this point leads to the same refusal as
    // declining in the menu.
    if (rebel && !InteractionTalk().AskYesNo(Me(), 14401, Me())) {
        ISay(14402, Me());
        rebel = false;
    }
    if (!rebel) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(h), 2);
        ISay(14396, v);
        Says(v, 14397);
        ISay(14398, v);
        Says(v, 14399);
        ISay(14400, v);
        // Staying loyal lowers his notoriety by 30, the largest reduction among these visits.
        HomeVisitsHero().nSubNotoriety(30);
        return 0;
    }
    ISay(6507, v);
    Says(v, 6509);
    ISay(6511, v);
    Says(v, 6515);
    ISay(6517, v);
    Says(v, 6519);
    // The rebellion is carried out before the screen transition, and the 1 returned then closes
    // the home.
    ProtagonistRebels(v);
    CloseVisit();
    return 1;
}

// ------------------------------------------------------------ kind 10

void BreakWithAgentFaction(int agent) {
    // Reads his present faction, so it must run before he is hired elsewhere; afterwards the break
    // would fall on the new faction.
    const int mine = HomeVisitsHero().GetFactionId();
    const int theirs = P(agent).GetFactionId();
    if (bIsValidFactionId(mine) && bIsValidFactionId(theirs)) {
        GetFactionById(mine).ReduceFriendship(theirs, 5);
        GetFactionById(mine).AddHostilityMonths(theirs, 4);
    }
    // Done even when one of the factions is invalid, since a job in hand belongs to the service he
    // is leaving.
    if (HomeVisitsHero().GetJobStatus() != 0) HomeVisitsHero().ClearJob();
}

int VisitToLureDefection(CHomeScene&) {
    std::vector<int> rivals;
    for (const int f : ListReachableRivals(2)) {
        const int home = GetFactionById(f).GetHomePlaceId();
        // The same test as in CanVisit, made again because the rivals found there are not handed
        // over.
        if (bIsValidPlaceId(home) && GetPlaceById(home).GetWarFunds() >= 30000 && !GetPlaceById(home).GetBattleFlag())
            rivals.push_back(f);
    }
    if (rivals.empty()) return 0;
    const int F = Pick(rivals);
    std::vector<int> agents;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = P(id);
        // The agent must be free, from the lower five classes and not one of his own companions.
        // As with the lords' recruiters, level 2 in one of three skills is needed.
        if (p.GetFactionId() != F || !p.bExists() || p.bIsDead() || !IsIdle(p) || p.bHasAttackExperience() ||
            !p.IsClassInLowerFive() || p.bIsConfined() || HomeVisitsState().IsCompanion(id))
            continue;
        if (p.GetSkillLevel(13) >= 2 || p.GetSkillLevel(12) >= 2 || p.GetSkillLevel(14) >= 2) agents.push_back(id);
    }
    const int a = Best(agents, 5);
    if (a == PERSON_NONE) return 0;
    // Kept from the start, because it chooses the greeting and, after a refusal, whether they
    // become acquainted or intimacy is lost.
    const bool knew = P(a).bIsAcquainted();
    Greet(a);
    if (knew) {
        Says(a, 14403);
        ISay(14404, a);
    } else {
        Says(a, 14405);
        ISay(14406, a);
    }
    g_MessageText.SetNumberArg(200000, 0);
    Says(a, 14407);
    // The sum is in 貫 for the war funds, while the number shown is in units of 100 文: 20,000
    // against 200,000.
    int sum = 20000;
    SetProtagonistCounter(17, 30);
    int choice = Ask({"倒戈", "不倒戈", "大撈一筆"});
    if (choice == 2) {
        ISay(14408, a);
        // The higher price is granted only if he beats the agent in all three skills; being level
        // in one is not enough.
        const bool better = P(a).GetSkillLevel(14) < HomeVisitsHero().GetSkillLevel(14) &&
                            P(a).GetSkillLevel(12) < HomeVisitsHero().GetSkillLevel(12) &&
                            P(a).GetSkillLevel(13) < HomeVisitsHero().GetSkillLevel(13);
        if (better) {
            g_MessageText.SetNumberArg(300000, 0);
            sum = 30000;
            Says(a, 14411);
            choice = Ask({"倒戈", "不倒戈"});
        } else {
            Says(a, 14409);
            // The agent breaks off. The value -1 matches neither branch below, so just the common
            // ending runs.
            choice = -1;
        }
    }
    if (choice == 0) {
        ISay(14414, a);
        Says(a, 14415);
        // The money leaves the rival's home place and goes to the war funds of his own, not to his
        // purse. This and the break with his old faction come before the hiring, while his old
        // ties still stand.
        GetPlaceById(GetFactionById(F).GetHomePlaceId()).SubWarFunds(sum);
        const int home = HomeVisitsHero().GetHomePlaceId();
        if (bIsValidPlaceId(home)) GetPlaceById(home).AddWarFunds(sum);
        BreakWithAgentFaction(a);
        HireAsVassal(Me(), GetFactionById(F).GetHeadId(), 1, 0);
        CloseVisit();
        return 0;
    }
    if (choice == 1) {
        ISay(14412, a);
        Says(a, 14413);
    }
    ISay(14410, Me());
    // A stranger becomes an acquaintance even after a refusal. Someone he knew loses 20 points,
    // but only from 30 upwards.
    if (!knew) P(a).MeetProtagonist();
    else if (P(a).GetIntimacy() >= 30) P(a).ReduceIntimacy(20);
    HomeVisitsHero().nSubNotoriety(10);
    return 0;
}
