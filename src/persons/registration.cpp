/*
 * Decides whether a person lets himself be entered in the protagonist's catalogue and plays the
 * talk, duel or gift that settles it. TryRegisterPerson checks the gates, then refuses, registers
 * at once or hands over to RunRegistrationTest, which picks one test from the person's ability,
 * skills and greed. Success in a path ends in Register, while the return values report something
 * else: a duel not won, or a shell request raised during it. The talk window is closed before a
 * fight or an item list opens, and the tables near the top hold the tastes and titles that the
 * tests weigh.
 */
#include "persons/registration.h"

#include "engine/base.h"
#include "info/item_list.h"
#include "melee/fight.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "persons/quiz.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "ui/message_text.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

CPerson& RegistrationPerson(int id) { return GetAnyPersonById(id); }
CPerson& RegistrationPr() { return RegistrationPerson(Me()); }

void Register(int person) { GrantCatalogueEntry(person, 1); }

// The skill that shows how he fights, by his weapon.
int FightingSkill(int person) {
    // The result indexes the skill levels, so a bowman (weapon 5) is measured by skill 4 and a
    // swordsman (weapon 0) by skill 5.
    switch (RegistrationPerson(person).GetWeapon()) {
    case 0:
    case 1: return 5;   // sword, spear
    case 5: return 4;   // bow
    case 4: return 2;   // crossbow
    default: return 7;  // throwing knives, great sword: stratagem
    }
}

// Titles each skill's masters respect, those further respected at level 3,
// and when one is enough at once.
struct TitleList {
    // The order matters: FindImpressiveTitle takes the first title of a skill that the protagonist
    // owns, and further is appended behind titles.
    std::vector<int> titles, further;
};

// The skill is used as an index without a check and must be 0..15. The static table is built once,
// so the returned reference stays valid.
const TitleList& TitlesOfSkill(int skill) {
    static const TitleList kLists[16] = {
        {{24, 25}, {26, 27}},
        {{24, 25}, {26, 27}},
        {{16, 17, 24, 25}, {18, 19, 26, 27}},
        {{57, 24, 25}, {26, 27}},
        {{20, 21, 24, 25}, {22, 23, 26, 27}},
        {{56, 4, 0, 5, 1}, {6, 2, 7, 3}},
        {{24, 25}, {26, 27}},
        {{54, 12, 8, 13, 9}, {14, 10, 15, 11}},
        {{36, 37}, {38, 39}},
        {{36, 37}, {38, 39}},
        {{36, 37}, {38, 39}},
        {{61, 36, 37}, {38, 39}},
        {{59, 32, 33}, {34, 35}},
        {{59, 32, 33}, {34, 35}},
        {{28, 29, 32, 33}, {30, 31, 34, 35}},
        {{44, 45}, {46, 47}},
    };
    return kLists[skill];
}

// A match here makes FindImpressiveTitle return the skill's title at once instead of putting it
// into the draw. For skill 5 a master and pupil bond in either direction counts, and bIsOfficerId
// is tested before a sword master is read.
int FitsAtOnce(int person, int skill) {
    CPerson& p = RegistrationPerson(person);
    const int cls = p.GetClass();
    switch (skill) {
    case 2: return cls == 40;
    case 3: return p.GetFactionKind() == FACTION_KIND_WATER_BAND;
    case 5:
        return cls == 33 || cls == 34 || (bIsOfficerId(person) && p.GetSwordMaster() == Me()) ||
               (bIsOfficerId(Me()) && RegistrationPr().GetSwordMaster() == person);
    case 7: return p.GetFactionKind() == FACTION_KIND_MOUNTAIN_BAND;
    case 12: return cls == 32;
    case 14: return cls == 31;
    case 15: return cls == 39;
    default: return 0;
    }
}

// The taste tables by item category 0..6.
constexpr int kKindTaste[7][7] = {
    {0, 0, 0, 0, 0, 0, 1},  {0, 0, 0, 2, 0, 0, 0},   {0, 1, 1, 2, 1, 0, -1}, {1, -2, 0, -1, 0, 0, 2},
    {2, 0, -1, 1, 0, 0, 1}, {1, 0, 1, 1, 1, -1, -2}, {1, 0, 1, 0, 0, 1, 0},
};
// The row is the person's preference and the column the item category. Preference 1 adds 2 for
// category 1, while preference 0 takes 1 off it.
constexpr int kPreferenceTaste[4][7] = {
    {2, -1, -2, -2, -1, 0, 0}, {-1, 2, 1, 0, 0, -1, 0}, {-2, 0, -1, 2, 0, -2, 0}, {-1, 0, -1, -2, 2, 1, 0}};
// Rows 0..2; a value of 3 reads zeros.
constexpr int kGreedTaste[4][7] = {{0, 0, 0, 0, 0, 2, 0}, {}, {0, 0, 0, 0, 0, -2, 0}, {}};
// Drinking moves only category 6: 2 points down at value 0 and 2 up at value 2. The empty rows 1
// and 3 read as zeros.
constexpr int kDrinkingTaste[4][7] = {{0, 0, 0, 0, 0, 0, -2}, {}, {0, 0, 0, 0, 0, 0, 2}, {}};

// The mark that the gift's grade and tastes together must reach. A kind outside 0..6 gets 0, so
// there only strongly negative tastes can make a gift fail.
int PassMark(int kind) {
    if (kind == 0) return 3;
    if (kind >= 1 && kind <= 5) return 4;
    if (kind == 6) return 5;
    return 0;
}

// He declines to choose a gift: the last words of the gift test.
void NoGiftChosen(int person) {
    ISay(10702, person);
    Says(person, 10703);
}

}  // namespace

int SecretArtIndexToCatalogueId(int n) { return n >= 0 && n < 54 ? 1064 + n : CATALOGUE_NONE; }

void RegisterFreely(int person) {
    Says(person, 10652);
    Says(person, 10656);
    Register(person);
}

// The gates run before any talk: a historical person not yet seen, no former relation flag, and
// intimacy of at least 60, or 100 for a class in the top set. Failing one of them returns 0
// silently.
int TryRegisterPerson(int person, int situation) {
    if (person < 0 || person >= HISTORICAL_PERSON_COUNT || g_SystemFile.bIsPersonSeen(person)) return 0;
    CPerson& p = RegistrationPerson(person);
    if (p.GetFormerRelationFlag() != 0) return 0;
    if (p.GetIntimacy() < (p.IsClassInTopSet() ? 100 : 60)) return 0;
    const int k = p.GetMeetingCondition();
    // A member of a faction agrees only if the protagonist has a class and a faction of the same
    // kind. Situation 6 skips this gate, and so do conditions other than 0 and 1.
    if ((k == 0 || k == 1) && bIsValidFactionId(p.GetFactionId()) && situation != 6) {
        CPerson& pr = RegistrationPr();
        if (pr.HasNoClass() || !bIsValidFactionId(pr.GetFactionId()) || pr.GetFactionKind() != p.GetFactionKind()) {
            Says(person, 16535);
            Says(person, 16536);
            return 0;
        }
    }
    if (k == 0) {
        // A zero means there is no line for that situation. Situations 0 and 2, like those outside
        // 0..5, therefore go to RegisterFreely with its own two lines.
        const MessageId lines[6] = {0, 10671, 0, 8326, 8246, 8242};
        if (situation >= 0 && situation < 6 && lines[situation]) {
            Says(person, lines[situation]);
            Register(person);
        } else {
            RegisterFreely(person);
        }
        // The person is registered by now, yet the result is 0, so a caller can't learn from it
        // whether he was entered.
        return 0;
    }
    if (k == 1) return RunRegistrationTest(person) != 0 ? 1 : 0;
    if (k == 2) Says(person, 10651);
    return 0;
}

int RunRegistrationTest(int person) {
    CPerson& p = RegistrationPerson(person);
    Says(person, 10652);
    // The first test that fits is the only one tried: the duel for a strong fighter, then the
    // title for any skill of 3 or more, then the gift at greed 0, and the quiz for the rest.
    if (p.nGetAbility(1) >= 60 && p.GetSkillLevel(FightingSkill(person)) >= 3) {
        // When either side is ill or the protagonist's health is 30 or less, the attempt ends here
        // and doesn't fall through to an easier test.
        if (p.bIsIll() || RegistrationPr().bIsIll() || GetProtagonistTable().GetHealth() <= 30) return 0;
        return RunRegistrationDuel(person);
    }
    int best = 0;
    for (int s = 0; s < 16; ++s) best = std::max(best, p.GetSkillLevel(s));
    if (best >= 3) {
        const int title = FindImpressiveTitle(person, best);
        // The titles in the lists end at 61, so 63 can only be the answer for none.
        if (title >= 63) {
            Says(person, 16537);
        } else {
            g_MessageText.SetFaceArg(static_cast<uint32_t>(800 + title), 0);
            Says(person, 16538);
            Register(person);
        }
        return 0;
    }
    if (p.GetGreed() == 0) {
        RunRegistrationGift(person);
        return 0;
    }
    if (RunQuiz(person)) Register(person);
    return 0;
}

int RunRegistrationDuel(int person) {
    CPerson& p = RegistrationPerson(person);
    CPerson& pr = RegistrationPr();
    // Declining costs nothing and returns 0. The parting line is chosen by the closest bond: his
    // pupil first, then his master, then a shared school.
    if (!Asks(person, 10668)) {
        if (bIsOfficerId(person) && p.GetSwordMaster() == Me()) Says(person, 16304);
        else if (bIsOfficerId(Me()) && pr.GetSwordMaster() == person) Says(person, 16302);
        else if (bIsValidSectIndex(p.GetSchool()) && p.GetSchool() == pr.GetSchool()) Says(person, 16306);
        else Says(person, 16308);
        return 0;
    }
    InteractionTalk().Close();
    const int won = RunPlaceFight(person);
    // A pending shell request comes before the outcome: even a won fight then ends without talk or
    // registration.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return 1;
    if (won) {
        Says(person, 10671);
        Register(person);
        return 0;
    }
    Says(person, 10673);
    const int faction = p.GetFactionId();
    if (p.GetFactionKind() == FACTION_KIND_FORCE && faction == GetProtagonistTable().GetInstructedFaction())
        GetProtagonistTable().ExtendInstruction();
    // The higher his ability 1, the smaller the value passed to Chance: 70 gives 30. The floor of
    // 0 keeps an ability above 100 from becoming a huge unsigned number.
    if (Chance(static_cast<uint32_t>(std::max(100 - p.nGetAbility(1), 0)))) p.nSubFame(1);
    Says(person, 16348);
    return 1;
}

int GetPlaceFightEncounter(int facility, int onWater) {
    switch (facility) {
    case 0:
    case 22:
    case 26: return 72;
    case 1: return 73;
    case 19: return 71;
    case 25:
    case 30: return 75;
    case 39: return 69;
    case 40: return onWater ? 70 : 69;
    default: return 74;
    }
}

// The map position is asked for only at facility 40. If none is found, onWater stays 0 and the
// land encounter 69 is used.
int RunPlaceFight(int person) {
    const int facility = static_cast<int>(g_Shell.nGetDestinationCode());
    int onWater = 0;
    if (facility == 40) {
        MapPoint at = MAP_POINT_NONE;
        g_Navigator.GetMapPosition(at);
        onWater = at != MAP_POINT_NONE && g_LandMap.IsWaterAtPoint(at);
    }
    return bRunSceneFight(GetPlaceFightEncounter(facility, onWater), person, nullptr);
}

int FindImpressiveTitle(int person, int level) {
    CPerson& p = RegistrationPerson(person);
    std::vector<int> collected;
    for (int s = 0; s < 16; ++s) {
        // RunRegistrationTest passes the person's best level, so only the skills that share this
        // maximum count.
        if (p.GetSkillLevel(s) < level) continue;
        const TitleList& list = TitlesOfSkill(s);
        std::vector<int> titles = list.titles;
        // The further titles count at exactly level 3. A person of a higher level is impressed
        // only by the shorter list.
        if (level == 3) titles.insert(titles.end(), list.further.begin(), list.further.end());
        for (int t : titles) {
            if (!ProtagonistOwnsCatalogueEntry(800 + t)) continue;
            if (FitsAtOnce(person, s)) return t;
            // Each skill adds at most one title, but the same title can come from several skills.
            // With only title 24 owned and skills 0 and 1 both at the level, the draw holds 24
            // twice.
            collected.push_back(t);
            break;
        }
    }
    if (collected.empty()) return 63;
    return collected[Rand(static_cast<uint16_t>(collected.size()))];
}

// Grade and tastes are added up and held against the mark. Kind 3 with preference 1 and a grade 4
// item of category 1 gives 4 - 2 + 2 = 4, which meets the mark of 4; an item with an extra needs 5
// and would fail.
int bJudgeGift(int person, int item) {
    CPerson& p = RegistrationPerson(person);
    const int cat = GetItemById(item).GetCategory();
    const int kind = p.GetKind();
    int sum = GetItemById(item).GetGrade();
    if (cat >= 0 && cat < 7) {
        if (kind >= 0 && kind < 7) sum += kKindTaste[kind][cat];
        sum += kPreferenceTaste[p.GetPreference() & 3][cat];
        sum += kGreedTaste[p.GetGreed() & 3][cat];
        sum += kDrinkingTaste[p.GetDrinking() & 3][cat];
    }
    const int mark = PassMark(kind) + (bIsItemIdWithExtra(item) ? 1 : 0);
    return sum >= mark ? 1 : 0;
}

void RunRegistrationGift(int person) {
    const int me = Me();
    Says(person, 10696);
    Says(person, 10699);
    // Kinds 0..24 and 26..28: kind k is bit 47 - k of the two words.
    uint32_t items[ITEM_COUNT];
    int n = QueryItems(items, 0xFF800000u | 0x00380000u, 0x84000000u | 0xFFFFu, nullptr, me);
    const int grade = GetGiftMinimumGrade(person);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(grade), 0);
    ISay(10446, person);
    n = FilterItemsByMinGrade(items, n, grade);
    if (n == 0) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(grade), 0);
        ISay(10447, person);
        NoGiftChosen(person);
        return;
    }
    int item = ITEM_NONE;
    // Saying no to the confirmation opens the list again. Leaving the list without a valid item
    // ends the test.
    for (;;) {
        InteractionTalk().Close();
        CListSelection selection;
        item = nChooseItem(&selection, items, n, nullptr, 0, 22, nullptr, 1360, 1);
        if (!bIsValidItemId(item)) {
            NoGiftChosen(person);
            return;
        }
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        if (InteractionTalk().AskYesNo(me, 10454, person)) break;
    }
    // The item leaves the protagonist before it is judged, and nothing here gives it back when the
    // person finds it wanting.
    TakeItemFromPerson(item, me, 1, 1);
    if (bJudgeGift(person, item)) {
        Says(person, bIsItemIdWithExtra(item) ? 16539 : 10704);
        Register(person);
    } else {
        Says(person, 10705);
        ISay(10706, person);
    }
}
