/*
 * Gives lessons at two kinds of fort, trading gold and days for skill experience and for arts
 * granted as catalogue entries. In both scenes Enter places the keeper and Run drives the visit.
 * The mountain fort first passes through Admit, which sends the visitor away or picks between the
 * paid lesson and stealing an art; the sea fort goes straight to Teach. GetNextArt decides which
 * art comes next, either within the skill level reached or, ungated, to learn whether anything is
 * left at all. Experience is added before the art is chosen, so a level gained in the lesson
 * already counts.
 */
#include "facilities/training_grounds.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "facilities/garrisons.h"
#include "minigames/skill_games.h"
#include "persons/catalogue_services.h"
#include "persons/interaction_talk.h"
#include "persons/lessons.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

namespace {

constexpr uint32_t kTrainingGroundsTalkZ = 1792;
// Catalogue ids from here up mean no art, so the code tests with < kNone and >= kNone and not for
// equality.
constexpr int kNone = 1118;
constexpr int kSkillNavy = 3, kSkillStratagem = 7;

COfficer& TrainingGroundsHero() { return GetProtagonist(); }
bool ShellRequestPending() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }
int CouncilCountdown() { return GetWorld().CWorldHeader::Record().councilCountdown; }
// The protagonist must have a valid faction first; otherwise an invalid id could equal the owner
// id of a fort that nobody holds.
bool OwnsFort(int place) {
    const int mine = GetProtagonistFactionId();
    return bIsValidFactionId(mine) && GetPlaceById(place).GetOwnerFactionId() == mine;
}
bool OnTrainingJob() {
    for (int type : {0, 32, 63, 94})
        if (TrainingGroundsHero().HasJob(type)) return true;
    return false;
}
// The days of the lesson pass with the scene's controls disabled.
void PassLessonDays(int days) {
    g_Navigator.EnableSceneControls(0);
    PassDaysWithRequestCheck(days, 1);
    g_Navigator.EnableSceneControls(1);
}
// The lesson's close for the "修業" jobs: a step of work when the level rose.
void NoteTrainingJob(int skill, int rose) {
    if (!OnTrainingJob()) return;
    if (rose) NoteProtagonistSkillWork(skill);
    // Set after a lesson without a rise too; only the step of work depends on the level.
    TrainingGroundsHero().SetJobStatus(2);
}

// The first art of the list that the protagonist does not own, 1118 for none.
int FirstNotOwned(const int* arts, int n) {
    for (int i = 0; i < n; ++i)
        if (arts[i] < kNone && !ProtagonistOwnsCatalogueEntry(arts[i])) return arts[i];
    return kNone;
}

}  // namespace

// Levels outside 0..5 are held to the nearest end of the table: -3 gives 10 days and 9 gives 30.
int GetFortLessonDays(int level) {
    static const int kDays[6] = {10, 15, 20, 20, 30, 30};
    return kDays[level < 0 ? 0 : level > 5 ? 5 : level];
}

// The two forts share one table except at level 3, where a sea fort asks 300 and not 500. Owners
// pay nothing, but that is decided by the callers.
int GetFortLessonFee(int level, int seaFort) {
    static const int kFees[6] = {20, 50, 150, 500, 800, 800};
    const int l = level < 0 ? 0 : level > 5 ? 5 : level;
    return seaFort && l == 3 ? 300 : kFees[l];
}

// ------------------------------------------------------ the mountain fort

CMountainFortTrainingGroundScene::CMountainFortTrainingGroundScene(CPlace& place) : m_place(place.GetPlaceId()) {}

void CMountainFortTrainingGroundScene::Enter() {
    m_keeper = 1073;
    GetWorld().AddPresentPerson(m_keeper);
    // Admit compares this person's faction with the protagonist's to tell a rival band's man from
    // a pupil.
    m_holder = GetPlaceById(m_place).GetHolderId();
    Open(24, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
    m_mode = 0;
}

void CMountainFortTrainingGroundScene::Run(int, uint32_t runMode) {
    if (!bIsMountainFortId(m_place)) return;
    BeginScene(this, runMode, 2);
    g_MessageWindow.Begin(kTrainingGroundsTalkZ);
    if (bIsActive()) {
        Admit();
        // Asked again because Admit may have sent the visitor away, and then neither the lesson
        // nor the theft may start.
        if (bIsActive()) {
            if (m_mode == 0) Teach();
            else StealArt();
        }
    }
    InteractionTalk().Close();
    EndScene(this);
}

void CMountainFortTrainingGroundScene::SendAway() {
    g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

// Walks the arts in stages and returns the first one not owned: special arts 0 and 1 from level 1,
// 2 and 3 from level 2, the fort's first art from level 3, and its other two from level 4 for the
// fort's owner alone. A later stage is reached only when the earlier ones are complete. At level 2
// with the first pair owned it gives special art 2; with all four owned it gives kNone. Ungated,
// the level is ignored and all stages are open.
int CMountainFortTrainingGroundScene::GetNextArt(int level, int ungated) const {
    const int fort = m_place - FIRST_MOUNTAIN_FORT;
    const int stops = ungated ? 4 : level;
    if (!ungated && level <= 0) return kNone;
    const int special01[2] = {GetSpecialArtCatalogueId(0), GetSpecialArtCatalogueId(1)};
    if (int a = FirstNotOwned(special01, 2); a < kNone) return a;
    if (stops <= 1) return kNone;
    const int special23[2] = {GetSpecialArtCatalogueId(2), GetSpecialArtCatalogueId(3)};
    if (int a = FirstNotOwned(special23, 2); a < kNone) return a;
    if (stops <= 2) return kNone;
    const int step0 = GetMountainFortArtCatalogueId(fort, 0);
    if (int a = FirstNotOwned(&step0, 1); a < kNone) return a;
    if (stops <= 3 || !OwnsFort(m_place)) return kNone;
    const int steps12[2] = {GetMountainFortArtCatalogueId(fort, 1), GetMountainFortArtCatalogueId(fort, 2)};
    return FirstNotOwned(steps12, 2);
}

// A countdown of 255 means no council, and members of a mountain band are exempt. The lesson must
// leave more than five days to spare: for 10 days a countdown of 15 is refused and 16 passes.
bool CMountainFortTrainingGroundScene::bCouncilDue(int days) const {
    const int c = CouncilCountdown();
    if (c == 255 || GetProtagonistFactionKind() == FACTION_KIND_MOUNTAIN_BAND) return false;
    return c <= 5 || c - 5 <= days;
}

void CMountainFortTrainingGroundScene::Admit() {
    CInteractionTalk& talk = InteractionTalk();
    COfficer& me = TrainingGroundsHero();
    const int mine = GetProtagonistFactionId();
    const bool ailing = me.bIsIll() || me.nGetHealth() <= 30;
    // A mountain band man whose faction is not the holder's cannot take lessons here; he can only
    // try to slip in and steal.
    if (GetProtagonistFactionKind() == FACTION_KIND_MOUNTAIN_BAND &&
        mine != GetAnyPersonById(m_holder).GetFactionId()) {
        if (ailing) {
            talk.Say(Me(), 6162, m_keeper);
            return SendAway();
        }
        talk.Say(Me(), 7028, m_keeper);
        // Card 1077 gets him in without a roll. Otherwise the chance is skill + 1 in 5: 1 in 5 at
        // level 0, 3 in 5 at level 2, and certain from level 4.
        const bool in = ShowOwnedCatalogueCard(1077) || Rand(5) < me.GetSkillLevel(kSkillStratagem) + 1;
        if (!in) {
            talk.Sound(122);
            talk.Say(m_keeper, 7031, Me());
            talk.Say(Me(), 7032, m_keeper);
            return SendAway();
        }
        talk.Sound(121);
        talk.Say(m_keeper, 7029, Me());
        talk.Say(Me(), 7030, m_keeper);
        m_mode = 1;
        return;
    }
    const int level = me.GetRawSkillLevel(kSkillStratagem);
    const int days = GetFortLessonDays(level);
    // Ungated, so this asks whether the fort has any art left for him, even one above his present
    // level.
    const int art = GetNextArt(level, 1);
    if (level >= 4 && art >= kNone) {
        talk.Say(m_keeper, 6127, Me());
        return SendAway();
    }
    // Outsiders are turned away once no art is left, even below level 4. The fort's own band may
    // go on training for the skill alone.
    if (GetProtagonistFactionKind() != FACTION_KIND_MOUNTAIN_BAND && art >= kNone) {
        talk.Say(m_keeper, 6130, Me());
        return SendAway();
    }
    if (ailing) {
        talk.Say(m_keeper, 6136, Me());
        return SendAway();
    }
    if (bCouncilDue(days)) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
        talk.Say(m_keeper, 6137, Me());
        return SendAway();
    }
    talk.Say(m_keeper, 6134, Me());
    m_mode = 0;
}

void CMountainFortTrainingGroundScene::Teach() {
    CInteractionTalk& talk = InteractionTalk();
    int level = TrainingGroundsHero().GetRawSkillLevel(kSkillStratagem);
    // The fee and the days are fixed from the level before the lesson, so a rise from 1 to 2 still
    // costs 50 gold and 15 days.
    const int fee = OwnsFort(m_place) ? 0 : GetFortLessonFee(level, 0);
    const int days = GetFortLessonDays(level);
    if (GetProtagonistGold() < fee) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 0);
        return talk.Say(m_keeper, 6135, Me());
    }
    if (bCouncilDue(days)) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
        return talk.Say(m_keeper, 6137, Me());
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 1);
    if (!talk.AskYesNo(m_keeper, 6142, Me())) return talk.Say(m_keeper, 6143, Me());
    // Paid before the game starts. If a shell request interrupts the game, the method returns with
    // the fee gone and no experience, art or days applied.
    PayGold(fee);
    talk.Close();
    int score = PlaySearchGame(m_keeper, 10, 144);
    if (ShellRequestPending()) return;
    // Even a failed game earns one point of experience.
    if (score == 0) score = 1;
    const int rose = AddProtagonistSkillExperience(kSkillStratagem, score, 0);
    // Read again because the experience just added may have raised it, which can open a further
    // stage of arts.
    level = TrainingGroundsHero().GetRawSkillLevel(kSkillStratagem);
    const int art = GetNextArt(level);
    g_MessageWindow.Begin(kTrainingGroundsTalkZ);
    // Below level 4 the next open art is granted whatever the score; from level 4 it takes a score
    // of 80 or more.
    if (level < 4) {
        if (art < kNone) GrantCatalogueEntry(art, 1);
        if (rose) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(level), 0);
            talk.Say(m_keeper, 6144, Me());
        } else {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
            talk.Say(m_keeper, 6145, Me());
            g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
            g_MessageText.SetStringArg(Big5C("詭謀"), 0);
            talk.Narrate(13395);
        }
    } else if (score < 80) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
        talk.Say(m_keeper, 6149, Me());
    } else {
        if (art < kNone) {
            talk.Say(m_keeper, 6146, Me());
            GrantCatalogueEntry(art, 1);
        }
        // Asked after the grant, so the closing line tells whether that was the last art.
        talk.Say(m_keeper, GetNextArt(level, 1) >= kNone ? 6147 : 6148, Me());
    }
    NoteTrainingJob(kSkillStratagem, rose);
    PassLessonDays(days);
}

void CMountainFortTrainingGroundScene::StealArt() {
    CInteractionTalk& talk = InteractionTalk();
    talk.Say(Me(), 6150, m_keeper);
    // The early refusals here cost no days; only a theft actually tried does.
    if (TrainingGroundsHero().GetRawSkillLevel(kSkillStratagem) < 3) return talk.Say(Me(), 6155, m_keeper);
    // The skill was tested above, so the level passed in does not matter: the ungated search
    // ignores it.
    const int art = GetNextArt(0, 1);
    if (art >= kNone) return talk.Say(Me(), 6151, m_keeper);
    talk.Close();
    const int score = PlaySearchGame(m_keeper, 2, 144);
    if (ShellRequestPending()) return;
    g_MessageWindow.Begin(kTrainingGroundsTalkZ);
    // Stealing costs no gold and gives no experience. Below 80 the art is lost, yet the 20 days
    // pass either way.
    if (score < 80) {
        talk.Say(Me(), 6155, m_keeper);
    } else {
        g_MessageText.SetFaceArg(static_cast<uint32_t>(art), 0);
        talk.Say(Me(), 6152, m_keeper);
        GrantCatalogueEntry(art, 1);
        talk.Say(Me(), GetNextArt(0, 1) < kNone ? 6154 : 6153, m_keeper);
    }
    PassLessonDays(20);
}

// ----------------------------------------------------------- the sea fort

CSeaFortTrainingGroundScene::CSeaFortTrainingGroundScene(CPlace& place) : m_place(place.GetPlaceId()) {}

void CSeaFortTrainingGroundScene::Enter() {
    GetWorld().AddPresentPerson(1098);
    // Kept as a pointer, unlike the mountain scene's id; Teach falls back to 1098 while it is not
    // set.
    m_keeper = &GetAnyPersonById(1098);
    Open(28, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CSeaFortTrainingGroundScene::Run(int, uint32_t runMode) {
    if (!bIsSeaFortId(m_place)) return;
    BeginScene(this, runMode, 2);
    // There is no admission step: Teach speaks the refusals itself and simply returns.
    if (bIsActive()) {
        g_MessageWindow.Begin(kTrainingGroundsTalkZ);
        Teach();
        InteractionTalk().Close();
    }
    EndScene(this);
}

// Same staged search as the mountain fort's, over a fixed list: 1064 from level 1, 1065 and 1012
// from level 2, 1067 from level 3. The order of kList matters, since each stage takes its slice by
// position.
int CSeaFortTrainingGroundScene::GetNextArt(int level, int ungated) const {
    static const int kList[5] = {1064, 1065, 1012, 1067, 1066};
    if (!ungated && level <= 0) return kNone;
    const int stops = ungated ? 4 : level;
    if (int a = FirstNotOwned(kList, 1); a < kNone) return a;
    if (stops <= 1) return kNone;
    if (int a = FirstNotOwned(kList + 1, 2); a < kNone) return a;
    if (stops <= 2) return kNone;
    if (int a = FirstNotOwned(kList + 3, 1); a < kNone) return a;
    // The last stage needs both ownership of this fort and a water band faction; it holds 1066 and
    // the art belonging to this fort.
    if (stops <= 3 || !OwnsFort(m_place) || GetProtagonistFactionKind() != FACTION_KIND_WATER_BAND) return kNone;
    const int own[2] = {kList[4], GetSeaFortArtCatalogueId(m_place - FIRST_SEA_FORT)};
    return FirstNotOwned(own, 2);
}

void CSeaFortTrainingGroundScene::Teach() {
    CInteractionTalk& talk = InteractionTalk();
    const int keeper = m_keeper ? m_keeper->GetId() : 1098;
    const int kind = GetProtagonistFactionKind();
    int level = TrainingGroundsHero().GetRawSkillLevel(kSkillNavy);
    // Nothing left to teach. A water band man at a fort his faction does not own hears a different
    // line from everyone else.
    if (level > 3 && GetNextArt(level, 1) >= kNone)
        return talk.Say(keeper, kind == FACTION_KIND_WATER_BAND && !OwnsFort(m_place) ? 9001 : 9000, Me());
    talk.Say(keeper, 9004, Me());
    const int days = GetFortLessonDays(level);
    const int c = CouncilCountdown();
    // One day looser than the mountain fort's test: for a lesson of 10 days a countdown of 15
    // passes here and 14 is refused.
    if (c != 255 && (c < 5 || c - 5 < days) && kind != FACTION_KIND_MOUNTAIN_BAND) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
        return talk.Say(keeper, 9006, Me());
    }
    const int fee = OwnsFort(m_place) ? 0 : GetFortLessonFee(level, 1);
    if (GetProtagonistGold() < fee) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 0);
        return talk.Say(keeper, 9005, Me());
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 1);
    if (!talk.AskYesNo(keeper, 9007, Me())) return talk.Say(keeper, 9008, Me());
    PayGold(fee);
    talk.Close();
    // The score is used as it comes, so a 0 earns no experience here, unlike at the mountain fort.
    const int score = nRunFacilityDrill(3, keeper, PLACE_NONE);
    if (ShellRequestPending()) return;
    const int rose = AddProtagonistSkillExperience(kSkillNavy, score, 0);
    level = TrainingGroundsHero().GetRawSkillLevel(kSkillNavy);
    // Chosen from the level after the drill. As at the mountain fort, below level 4 the art is
    // granted at any score, and from level 4 only at 80 or more.
    const int art = GetNextArt(level);
    g_MessageWindow.Begin(kTrainingGroundsTalkZ);
    if (level < 4) {
        if (art < kNone) GrantCatalogueEntry(art, 1);
        if (rose) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(level), 0);
            talk.Say(keeper, 9009, Me());
        } else {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
            talk.Say(keeper, 9010, Me());
            g_MessageText.SetStringArg(Big5C("水軍"), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
            talk.Narrate(13395);
        }
    } else if (score < 80) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
        talk.Say(keeper, 9015, Me());
    } else {
        if (art < kNone) {
            talk.Say(keeper, 9012, Me());
            GrantCatalogueEntry(art, 1);
        }
        if (GetNextArt(level, 1) >= kNone) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(level), 0);
            talk.Say(keeper, 9013, Me());
        } else {
            talk.Say(keeper, 9014, Me());
        }
    }
    // The job is updated before the days pass, using the rise from this lesson.
    NoteTrainingJob(kSkillNavy, rose);
    PassLessonDays(days);
}
