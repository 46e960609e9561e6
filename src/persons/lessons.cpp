/*
 * Carries a skill lesson from the teacher's conditions to its reward. RunSkillLesson first has
 * bPrepareSkillLesson check the pupil and take the fee, then RunSkillTest turns a game, drill or
 * bout into a score, and ApplySkillLessonResult turns the score into experience, an art and days
 * passed. GetNextSkillArt is the common judge of what can still be learned, used both to refuse a
 * lesson and to reward one. The stages pass on just the score; the skill level is read afresh from
 * the protagonist's record.
 */
#include "persons/lessons.h"

#include "engine/big5.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "minigames/skill_games.h"
#include "persons/catalogue_services.h"
#include "persons/interaction_talk.h"
#include "persons/shared_steps.h"
#include "shell/game_shell.h"
#include "shell/scene_base.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/script_accessors.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kNone = CATALOGUE_NONE;
// The three groups lie end to end in the catalogue: Technique(0) is 933, Tactic(0) is 1003 and
// SecretArt(0) is 1064. An index of 70 for a technique or 61 for a tactic would already name an
// entry of the next group.
constexpr int Tactic(int n) { return 1003 + n; }
constexpr int Technique(int n) { return 933 + n; }
constexpr int SecretArt(int n) { return 1064 + n; }

// How an art of a skill's list is won: from a level on; from level 4 with a
// score of 80; from level 4 when the teacher owns it himself.
enum ArtRule { FROM_LEVEL, TOP_SCORE, TOP_TEACHER };

// One row of a skill's list: the least level, the extra condition and the catalogue id of the art.
struct SkillArt {
    int level;
    ArtRule rule;
    int art;
};

#define L(n, a) \
    { n, FROM_LEVEL, a }
#define S4(a) \
    { 4, TOP_SCORE, a }
#define T4(a) \
    { 4, TOP_TEACHER, a }

// Lists are indexed by skill and must stay sorted by level, because GetNextSkillArt stops at the
// first row whose level is not reached. Skills 3 and 7 have no arts, and the empty row 5 is
// replaced by a weapon list. The references stay valid, as the lists are static.
const std::vector<SkillArt>& SkillArts(int skill, int weapon) {
    static const std::vector<SkillArt> kNoArts;
    static const std::vector<SkillArt> kArts[16] = {
        {L(1, Tactic(33)), L(2, Tactic(34)), L(3, Tactic(35)), S4(Tactic(36)), S4(Tactic(37))},
        {L(2, Tactic(0)), L(3, Tactic(1)), S4(Tactic(2))},
        {L(1, Tactic(3)), L(2, Tactic(4)), L(2, Technique(22)), L(3, Tactic(5)), S4(Tactic(6)), S4(Tactic(7)),
         S4(Tactic(8))},
        {},
        {L(1, Tactic(45)), L(1, Technique(24)), L(2, Tactic(46)), L(3, Tactic(47)), S4(Tactic(48))},
        {},
        {L(1, Tactic(58)), L(2, Tactic(39)), L(2, Tactic(38)), L(3, Tactic(40)), T4(Tactic(41)), T4(Tactic(42)),
         T4(Tactic(43)), T4(Tactic(44))},
        {},
        {L(1, Tactic(55)), L(2, Tactic(56)), L(3, SecretArt(48)), T4(Tactic(60))},
        {L(2, SecretArt(23)), L(3, SecretArt(47)), S4(Tactic(57))},
        {L(2, SecretArt(44)), L(3, Tactic(59)), S4(SecretArt(24))},
        {L(1, SecretArt(25)), L(2, Tactic(31)), L(2, Technique(65)), L(3, Tactic(32)), L(3, Technique(67)),
         S4(SecretArt(26))},
        {L(1, SecretArt(46)), L(2, SecretArt(20)), L(3, SecretArt(21)), S4(SecretArt(22))},
        {L(1, Tactic(49)), L(2, Tactic(50)), L(2, Tactic(51)), L(3, Tactic(52)), L(3, SecretArt(43)), T4(Tactic(53)),
         T4(Tactic(54))},
        {L(1, SecretArt(52)), L(2, SecretArt(4)), L(3, SecretArt(5)), S4(SecretArt(6))},
        {L(2, Technique(60)), L(3, Technique(61)), S4(SecretArt(7)), S4(SecretArt(8)), S4(SecretArt(9)),
         S4(SecretArt(10)), S4(SecretArt(11))},
    };
    // The arts of "武藝" follow the weapon he wields.
    static const std::vector<SkillArt> kSword = {L(1, Technique(0)), L(1, Technique(52)), L(2, Technique(1)),
                                                 L(2, Technique(49)), L(3, Technique(43))};
    static const std::vector<SkillArt> kSpear = {L(1, Technique(17)), L(1, Technique(52)), L(2, Technique(49))};
    static const std::vector<SkillArt> kOther = {L(1, Technique(52)), L(2, Technique(49))};
    if (skill < 0 || skill >= 16) return kNoArts;
    if (skill == 5) return weapon == 0 ? kSword : weapon == 1 ? kSpear : kOther;
    return kArts[skill];
}

#undef L
#undef S4
#undef T4

CPerson& Person(int id) { return GetAnyPersonById(id); }
CPerson& Pr() { return Person(Me()); }

// The weapon kind of his equipped weapon; 7 when he wields none.
int ProtagonistWeaponKind() {
    const int weapon = GetProtagonistTable().GetEquippedWeapon();
    return bIsValidItemId(weapon) ? GetItemById(weapon).GetWeaponKind() : 7;
}

void SetSkillLabelArg(int skill) { g_MessageText.SetStringArg(GetSkillLabel(skill), 0); }

// The teacher speaks to the protagonist.
void Teacher(int teacher, MessageId id) { InteractionTalk().Say(teacher, id, Me()); }

uint32_t ItemGradeScore(CItem& item) { return static_cast<uint32_t>(item.GetGrade() + 1); }

// The sparring bout of "武藝": 70 for a win, 30 for a loss.
int SparringTest(int teacher) {
    // Health is noted before the bout and put back after it, so sparring costs none. The fight
    // type is 76 to 80, or 81 to 85 for teacher 1099 and teachers whose weapon is not 0: at level
    // 2 that makes 78 or 83.
    CProtagonist& me = GetProtagonistTable();
    const int health = me.GetHealth();
    const int swordless = teacher == 1099 || (bIsPersonId(teacher) && Person(teacher).GetWeapon() != 0);
    const int type = (swordless ? 81 : 76) + std::min(Pr().GetSkillLevel(5), 4);
    // The plain fight: the lesson already keeps channel 7's effect aside, and
    // a second suspension would save the silence over it.
    const int won = bRunFight(type, Me(), nullptr);
    // The score does not matter here: RunSkillLesson checks the same request code and drops the
    // lesson.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return 0;
    SetProtagonistHealth(health);
    RedrawStatusPanel();
    return won ? 70 : 30;
}

// The lines of a lesson that taught neither an art nor a level.
MessageId PlainLessonLine(int skill) {
    // Skills 3, 5 and 7 fall to the default; its 0 tells ApplySkillLessonResult to leave the
    // teacher's line out.
    switch (skill) {
    case 11:
    case 4:
    case 6: return 13361;
    case 14:
    case 12:
    case 15:
    case 1: return 13362;
    case 9: return 13368;
    case 2: return 13370;
    case 10: return 13363;
    case 8: return 13364;
    case 13: return 13365;
    case 0: return 13366;
    default: return 0;
    }
}

}  // namespace

int GetSkillLessonFee(int level) {
    // Levels outside 0 to 5 are clamped to the nearest end, so the index stays inside the table.
    static const int kFee[6] = {20, 50, 150, 200, 500, 500};
    return kFee[std::clamp(level, 0, 5)];
}

int bIsFreeSkill(int skill) {
    switch (skill) {
    case 0:
    case 3:
    case 4:
    case 6:
    case 8:
    case 10:
    case 13: return 1;
    default: return 0;
    }
}

// Levels 0 and 1 take the full score, 2 and 3 two thirds rounded down (80 gives 53), and from
// level 4 on a lesson yields no experience, just arts.
int GetLessonExperience(int level, int score) {
    if (level < 2) return score;
    if (level < 4) return score * 2 / 3;
    return 0;
}

int GetMountainFortArtCatalogueId(int fort, int k) {
    if (fort < 0 || fort >= 12) return kNone;
    return GetSkillArtCatalogueId(fort, k);
}

int GetSeaFortArtCatalogueId(int fort) {
    switch (fort) {
    case 3: return Tactic(14);
    case 4: return Tactic(12);
    case 7: return Tactic(15);
    case 8: return Tactic(13);
    case 11: return Tactic(11);
    case 14: return Tactic(10);
    default: return kNone;
    }
}

// Grade 0 scores 1, which keeps 0 free for an id that is no item.
int ScoreItemByGrade(int item) { return bIsValidItemId(item) ? GetItemById(item).GetGrade() + 1 : 0; }

// Walks the list in order and answers the first art not yet owned. An unmet level or score ends
// the search, but an art the teacher lacks is merely passed over. For skill 0 at level 4 with the
// three level arts owned, a score of 75 gives none, while 80 gives Tactic(36) or, with that owned
// too, Tactic(37).
int GetNextSkillArt(int skill, int score, int teacher) {
    if (skill < 0 || skill > 15 || skill == 3 || skill == 7) return kNone;
    const int level = Pr().GetRawSkillLevel(skill);
    if (level == 0) return kNone;
    for (const SkillArt& a : SkillArts(skill, ProtagonistWeaponKind())) {
        if (level < a.level) return kNone;
        if (a.rule == TOP_SCORE && score < 80) return kNone;
        if (a.rule == TOP_TEACHER && !bIsPersonId(teacher)) return kNone;
        if (ProtagonistOwnsCatalogueEntry(a.art)) continue;
        if (a.rule == TOP_TEACHER && !Person(teacher).HasCatalogueEntry(a.art)) continue;
        return a.art;
    }
    return kNone;
}

int bCheckLessonEquipment(int teacher, int skill) {
    if (skill != 12 && skill != 14) return 1;
    // "儒家典籍": kind 19; "樂器": kinds 10..16 (kind k is bit 47 - k).
    const uint32_t kindLow = skill == 12 ? 1u << 28 : 1u << 31;
    // The mask is split into two 32-bit words: kind 16 is bit 31 and falls in the low word, while
    // kinds 10 to 15 are bits 37 to 32, the 0x3F of the high word.
    const uint32_t kindHigh = 0x84000000u | (skill == 12 ? 0u : 0x3Fu);
    const char* label = skill == 12 ? Big5C("儒家典籍") : Big5C("樂器");
    uint32_t items[ITEM_COUNT];
    SetSkillLabelArg(skill);
    g_MessageText.SetStringArg(label, 1);
    const int n = QueryItems(items, kindLow, kindHigh, ItemGradeScore, PERSON_BOUND);
    if (n == 0) {
        Teacher(teacher, 13291);
        return 0;
    }
    const int best = GetItemQueryBest();
    const int level = Pr().GetRawSkillLevel(skill);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(level), 0);
    // The best item must be at least of the grade of his present level: at level 3, grade 2 is
    // refused and grade 3 will do. The item is just named in the talk, not used up.
    if (GetItemById(best).GetGrade() < level) {
        Teacher(teacher, 13294);
        return 0;
    }
    Teacher(teacher, 13297);
    g_MessageText.SetItemArg(static_cast<uint32_t>(best), 0);
    ISay(13300, teacher);
    return 1;
}

// Refusals are checked from the lasting to the passing: nothing left to teach, equipment, health,
// time, money. The fee is paid as the very last step, after his yes, so no refusal costs gold.
// Teachers of class 33 or 34 skip the first check.
int bPrepareSkillLesson(int teacher, int skill) {
    CPerson& pr = Pr();
    const int master = bIsPersonId(teacher) && (Person(teacher).GetClass() == 33 || Person(teacher).GetClass() == 34);
    if (!master && pr.GetRawSkillLevel(skill) >= 4 && GetNextSkillArt(skill, 100, teacher) == kNone) {
        Teacher(teacher, 13338);
        return 0;
    }
    if (!bCheckLessonEquipment(teacher, skill)) return 0;
    if (pr.bIsIll() || pr.nGetHealth() < 30) {
        Teacher(teacher, 13301);
        return 0;
    }
    const int level = pr.GetRawSkillLevel(skill);
    const int fee = GetSkillLessonFee(level);
    const int wait = GetSkillLessonWait(level);
    const int countdown = g_World.CWorldHeader::Record().councilCountdown;
    SetSkillLabelArg(skill);
    // A countdown of 255 sets no limit. Otherwise more than five days must remain after the
    // lesson: with a wait of 3, a countdown of 8 is refused and 9 accepted.
    if (countdown != 255 && countdown <= wait + 5) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(wait), 0);
        Teacher(teacher, 13311);
        return 0;
    }
    if (bIsFreeSkill(skill)) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(wait), 0);
        return InteractionTalk().AskYesNo(teacher, 13328, Me());
    }
    if (GetProtagonistGold() < fee) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 0);
        Teacher(teacher, 13306);
        return 0;
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(wait), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 1);
    if (!InteractionTalk().AskYesNo(teacher, 13333, Me())) return 0;
    PayGold(fee);
    return 1;
}

int RunSkillTest(int teacher, int skill) {
    switch (skill) {
    case 0: return nRunDrillBattle(2, teacher, 275);
    case 1: return PlayTimedGoalGame(teacher, 10, 1101);
    case 2: return PlayShootingGame(teacher, 10, 1101);
    case 3: return nRunDrillBattle(3, teacher, 275);
    case 4: return PlayArcheryGame(teacher, 10, 1101);
    case 5: return SparringTest(teacher);
    case 6: return PlayTilePairGame(teacher, 10, 1101);
    case 7: return PlaySearchGame(teacher, 10, 144);
    case 8: return PlayBoardGame(teacher, 10, 1101, 144);
    case 9: return PlayFieldDevelopmentGame(teacher, 10);
    case 10: return PlayMineDevelopmentGame(teacher, 10, 1101);
    case 11: return PlayArithmeticGame(teacher, 10, 1101);
    case 12: return PlayColourGridGame(teacher, 10, 1101);
    case 13: return PlayDebateGame(teacher, 10, 1101, 144);
    case 14: return PlayMemoryGame(teacher, 10, 1101);
    case 15: return PlayMedicineGame(teacher, 10, 1101);
    default: return 0;
    }
}

// The wait comes from the level before the lesson, the one bPrepareSkillLesson quoted from. The
// art is looked up after the experience is added, so a level gained just now can open an art at
// once: reaching level 1 in skill 2 gives Tactic(3) if he lacks it.
void ApplySkillLessonResult(int teacher, int skill, int score) {
    CPerson& pr = Pr();
    const int before = pr.GetRawSkillLevel(skill);
    const int wait = GetSkillLessonWait(before);
    const int rose = AddProtagonistSkillExperience(skill, GetLessonExperience(before, score), 0);
    const int after = pr.GetRawSkillLevel(skill);
    const int art = GetNextSkillArt(skill, score, teacher);
    if (art != kNone) {
        if (art == SecretArt(9)) GetProtagonistTable().SetGoodsSeen(93, 1);
        GrantCatalogueEntry(art, 1);
    }
    // Asked again after the grant, with a score of 100 that meets the score rule. If this lesson
    // gave the last art this teacher has for him, the closing line replaces the one about the new
    // art.
    if (before >= 4 && GetNextSkillArt(skill, 100, teacher) == kNone) {
        Teacher(teacher, 13338);
    } else if (art != kNone || rose) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(after), 0);
        SetSkillLabelArg(skill);
        // A new art takes precedence over a gained level; for a level alone, the line depends on
        // whether the score reached 100.
        Teacher(teacher, art != kNone ? 13340 : score < 100 ? 13354 : 13347);
    } else {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(after), 1);
        if (const MessageId line = PlainLessonLine(skill)) Teacher(teacher, line);
        if (before < 4) {
            SetSkillLabelArg(skill);
            InteractionTalk().Narrate(13395);
        }
    }
    CSceneBase* scene = g_Navigator.CurrentScene();
    // Controls are off while the days pass, so the player cannot act in the scene meanwhile.
    if (scene) scene->EnableControls(0);
    PassDaysWithRequestCheck(wait, 1);
    if (scene) scene->EnableControls(1);
    if (teacher >= 0 && teacher < 1060) Person(teacher).AddIntimacy(after + 4);
    // A training order is under way at status 1 and, after its first lesson,
    // at status 2: every lesson of it counts.
    if (pr.HasJob(0) || pr.HasJob(32) || pr.HasJob(63) || pr.HasJob(94)) {
        // 17 lies outside the skills 0 to 15 and stands in when the lesson brought no rise.
        NoteProtagonistSkillWork(rose ? skill : 17);
        pr.SetJobStatus(2);
    }
}

// The talk is closed before the test takes the screen. When a request is pending after the test,
// the lesson breaks off: no experience, no art and no days passed, though a fee already paid is
// not returned.
void RunSkillLesson(int skill, int teacher) {
    if (!bPrepareSkillLesson(teacher, skill)) {
        InteractionTalk().Close();
        return;
    }
    InteractionTalk().Close();
    SuspendChannel7Sound();
    const int score = RunSkillTest(teacher, skill);
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return;
    ResumeChannel7Sound();
    ApplySkillLessonResult(teacher, skill, score);
}
