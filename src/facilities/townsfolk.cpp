/*
 * Plays a visit to the house of one chosen person, whose id waits in the world header until Run
 * clears it. Run greets the person, then opens one of two menus: ids below 1000 get the full one,
 * higher ids the short one. Each menu recomputes its visible rows before every question and stops
 * once an action has left the scene. Most rows of the full menu are passed on to the residence
 * code; gifts, the proposal and the kabuki request are handled here. If the scene is still active
 * after the first menu, a modal loop follows, and TalkTo can open the menu again.
 */
#include "facilities/townsfolk.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "facilities/inn.h"
#include "info/person_window.h"
#include "melee/fight.h"
#include "minigames/skill_games.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "persons/martial_arts.h"
#include "persons/visit_greeting.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/commissions.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_progress.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/succession.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t kTownsfolkTalkZ = 1792;
constexpr int kKabukiDancer = 1046;

COfficer& TownsfolkHero() { return GetProtagonist(); }
CProtagonist& TownsfolkState() { return GetProtagonistTable(); }
CPerson& TownsfolkPerson(int id) { return GetAnyPersonById(id); }
// Returns a reference into the world record, so assigning through it changes the stored choice
// itself.
uint16_t& Visited() { return GetWorld().CWorldHeader::Record().chosenPerson; }

// The order counts only while its status is 1 or 2 and its target is this very person.
bool OnRecruitOrderAt(int target) {
    for (int type : {27, 59, 91, 113})
        if (TownsfolkHero().HasJob(type) && TownsfolkHero().GetJobTarget() == target &&
            TownsfolkHero().GetJobStatus() >= 1 && TownsfolkHero().GetJobStatus() <= 2)
            return true;
    return false;
}

// Too close to marry: one is a parent of the other by either parent word, or
// both have the same first parent. The protagonist's kinship mode, which
// makes him nobody's relative elsewhere, does not lift this bar.
bool AreTooCloseToMarry(int a, int b) {
    // The ids index the person rows directly below, so both must be in range first. An id outside
    // it counts as unrelated.
    if (!bIsPersonOrTownspersonId(a) || !bIsPersonOrTownspersonId(b)) return false;
    const PersonCoreRecord& x = GetPersonTable().CoreRows()[a];
    const PersonCoreRecord& y = GetPersonTable().CoreRows()[b];
    return x.firstParent == b || x.secondParent == b || y.firstParent == a || y.secondParent == a || bAreSiblings(a, b);
}

// Visit-menu rows as the officer's residence numbers them; 100 the proposal.
constexpr int kVisitToResidenceRow[CTownsfolkScene::kVisitRows] = {0,  3,  4,  5,  6,  6,  7,  8,  9,  10, 11,
                                                                   12, 13, 14, 21, 16, 17, 18, 19, 20, 100};

}  // namespace

// The lists have different lengths (70, 61, 70, 63 and 54), and plain counts are compared, not
// shares. The strict comparison lets the earlier kind win a tie: counts 12, 30, 30, 5, 8 return
// kind 2 with count 30. With nothing collected the result is kind 1 and count 0. A null count
// pointer is allowed.
int nLargestCollection(int* count) {
    CProtagonist& s = TownsfolkState();
    COfficer& me = TownsfolkHero();
    int counts[5] = {};
    for (int i = 0; i < 70; ++i) counts[0] += s.IsFlag70Set(i) ? 1 : 0;
    for (int i = 0; i <= 60; ++i) counts[1] += me.HasTactic(i) ? 1 : 0;
    for (int i = 0; i < 70; ++i) counts[2] += me.KnowsTechnique(i) ? 1 : 0;
    for (int i = 0; i <= 62; ++i) counts[3] += me.HoldsTitle(i) ? 1 : 0;
    for (int i = 0; i < 54; ++i) counts[4] += s.IsFlag54Set(i) ? 1 : 0;
    int best = 0;
    for (int k = 1; k < 5; ++k)
        if (counts[k] > counts[best]) best = k;
    if (count) *count = counts[best];
    return best + 1;
}

void CTownsfolkScene::Run(int, uint32_t runMode) {
    // Ids from 1100 up have no house here. This exit comes before BeginScene, so it must not run
    // EndScene, but it still clears the choice.
    if (!bIsValidPlaceId(m_place) || Visited() >= 1100) {
        Visited() = PERSON_NONE;
        return;
    }
    BeginScene(this, runMode, 2);
    const int p = m_keeper;
    if (bIsActive()) {
        // Taken before the greeting and the menu, which may change the person's standing; the
        // result message at the end needs the answer as it was on arrival.
        const int t = IsTalentSearchCandidate(p);
        g_MessageWindow.Begin(kTownsfolkTalkZ);
        if (p < 1000) {
            // A failed greeting or a commission that takes up the visit leaves the scene. Each
            // following step tests bIsActive again, so the menu does not open after either.
            if (m_greeting && !GreetVisitedPerson(p, 1)) Leave(0);
            if (bIsActive() && TryCommissionWithPerson(p)) Leave(0);
            if (bIsActive()) {
                TownsfolkPerson(p).MeetProtagonist();
                RefreshPersons();
                RunVisitMenu();
            }
        } else {
            if (m_greeting) GreetTownsperson();
            if (bIsActive()) {
                // Repeats the call in GreetTownsperson on a first meeting, but is needed when
                // m_greeting is off and no greeting is run.
                TownsfolkPerson(p).MeetProtagonist();
                RefreshPersons();
                RunTownspersonMenu();
            }
        }
        ShowJobResultMessage(p, t);
        InteractionTalk().Close();
    }
    // Still active means the player closed the menu without leaving. The controls then appear and
    // the modal loop keeps the scene going until it ends.
    if (bIsActive()) {
        SetControlsShown(1);
        RunModal();
    }
    EndScene(this);
    Visited() = PERSON_NONE;
}

// Opens the menu again without a greeting or commission check. Other persons in the scene are
// ignored, and the message window is begun and closed here because Run has already closed its own.
void CTownsfolkScene::TalkTo(CPerson& person) {
    if (person.GetId() != m_keeper) return;
    g_MessageWindow.Begin(kTownsfolkTalkZ);
    if (m_keeper < 1000) RunVisitMenu();
    else RunTownspersonMenu();
    InteractionTalk().Close();
}

void CTownsfolkScene::GreetTownsperson() {
    const int p = m_keeper;
    if (!TownsfolkPerson(p).bIsAcquainted()) {
        Says(p, 9173);
        ISay(9174, p);
        g_MessageText.SetPersonArg(517, 2);
        Says(p, 9175);
        TownsfolkPerson(p).MeetProtagonist();
        return;
    }
    g_MessageText.SetPersonArg(517, 2);
    Says(p, 9176);
}

// ----------------------------------------------------------------- visit menu

void CTownsfolkScene::FillVisitMenuShown(uint32_t* shown) {
    const int p = m_keeper;
    CPerson& k = TownsfolkPerson(p);
    COfficer& me = TownsfolkHero();
    const int mine = me.GetFactionId(), theirs = k.GetFactionId();
    const bool own = TownsfolkState().HasOwnFaction() != 0;
    const bool sameFaction = bIsValidFactionId(mine) && theirs == mine;
    // Gates rows 7 to 9 together. Rows 7 and 8 exclude each other: 7 is for the protagonist's
    // superior or sword master, 8 for everybody else.
    const bool giftsOpen = !k.bReceivedGiftToday() && !k.bHasTeaParty();
    const bool superiorOrMaster = me.GetSuperiorId() == p || me.GetSwordMaster() == p;
    const bool merchantHouse = GetFactionKind(theirs) == FACTION_KIND_MERCHANT_HOUSE;
    // True for a merchant house other than the protagonist's own. If he belongs to a faction, that
    // house must also have no relation and no friendship with it; without a faction, every
    // merchant house qualifies.
    bool unrelatedHouse = false;
    if (merchantHouse && theirs != mine) {
        unrelatedHouse = true;
        if (bIsValidFactionId(mine))
            unrelatedHouse = GetFactionById(theirs).GetRelationStatus(mine) == RELATION_NONE &&
                             GetFactionById(theirs).GetFriendshipLevel(mine) == 0;
    }
    const int former = k.GetFormerRelationFlag();
    const int kind = GetFactionKind(theirs);
    shown[0] = 1;
    shown[1] = !bIsValidFactionId(mine) && k.GetVassalStatus() == 1 && k.IsClassPastFirstStep() && !own;
    shown[2] = me.GetSuperiorId() == p && me.GetVassalStatus() == 2;
    shown[3] = !own && me.IsClassInTopSet() && k.GetVassalStatus() == 2 && k.GetIntimacy() >= 80 && sameFaction;
    // Rows 4 and 5 cannot appear together, since one needs a person without a class and the other
    // a person with one. This matters because both lead to the same residence row.
    shown[4] = k.HasNoClass() && !me.HasNoClass() && !own;
    shown[5] =
        !k.HasNoClass() && merchantHouse && (OnRecruitOrderAt(p) || (me.IsClassInUpperSet() && theirs != mine)) && !own;
    shown[6] = me.IsClassInUpperSet() && (k.HasNoClass() || unrelatedHouse);
    shown[7] = giftsOpen && superiorOrMaster;
    shown[8] = giftsOpen && !superiorOrMaster;
    shown[9] = giftsOpen;
    // Allows at most two companions. Of the former-relation values only 0 and 3 pass; 1 and 2 are
    // those for which ProposeToOfficer refuses.
    shown[10] = GetProtagonistCalling() == 4 && kind != FACTION_KIND_MOUNTAIN_BAND && kind != FACTION_KIND_WATER_BAND &&
                TownsfolkState().nCountCompanions() < 2 && !TownsfolkState().IsCompanion(p) &&
                p != TownsfolkState().GetRivalPerson() && !k.bHasAttackExperience() && (former == 0 || former == 3);
    shown[11] = k.HasNoClass();
    shown[12] = bIsValidFactionId(theirs);
    shown[13] = !own && (sameFaction || k.HasNoClass() || me.HasNoClass());
    // The mirror image of row 2: here the person serves the protagonist, there the protagonist
    // serves the person.
    shown[14] = k.GetSuperiorId() == Me() && k.GetVassalStatus() == 2 && sameFaction;
    shown[15] = static_cast<uint32_t>(CanBecomeDisciple(p));
    shown[16] = static_cast<uint32_t>(CanGrantLicence(p));
    shown[17] = static_cast<uint32_t>(CanHireMartialArtist(p));
    shown[18] = static_cast<uint32_t>(CanDismissMartialArtist(p));
    shown[19] = static_cast<uint32_t>(CanLearnMartialArt(p));
    // Only the outward conditions are tested here. Kinship, intimacy and rival jobs do not hide
    // the row; they are answered by a spoken refusal in ProposeToOfficer.
    shown[20] = !IsProtagonistWoman() && !bIsAnyPersonId(GetOfficerById(Me()).GetSpouseId()) && k.GetBaseBit6() &&
                p >= 800 && p < 840 && k.HasNoClass();
}

void CTownsfolkScene::RunVisitMenu() {
    static const char* const kLabels[kVisitRows] = {
        Big5C("人物情報"),   Big5C("奉公"),       Big5C("請辭"),       Big5C("勸其成為直臣"), Big5C("勸誘"),
        Big5C("延攬"),       Big5C("襲擊"),       Big5C("獻上"),       Big5C("送禮"),         Big5C("賞樂"),
        Big5C("招待至茶室"), Big5C("交手"),       Big5C("人物傳聞"),   Big5C("學習技能"),     Big5C("解雇"),
        Big5C("拜師"),       Big5C("給與印可狀"), Big5C("召為武術家"), Big5C("解雇武術家"),   Big5C("學習武功"),
        Big5C("求婚")};
    uint32_t shown[kVisitRows] = {};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, kVisitRows, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        FillVisitMenuShown(shown);
        const int choice = InteractionTalk().AskMenu(&menu, m_keeper, 9151, Me());
        // The range check also protects the table lookup in RunVisitRow, which uses the choice as
        // an index.
        if (choice < 0 || choice >= kVisitRows) return;
        if (!RunVisitRow(choice)) return;
    }
}

bool CTownsfolkScene::RunVisitRow(int row) {
    const int p = m_keeper;
    switch (row) {
    case 7:
    case 8:
        // A successful gift leaves the scene, yet the row still returns true: the menu loop then
        // stops through bIsActive. After a failed gift the menu is asked again.
        if (PresentGiftAction(p)) Leave(1);
        return true;
    case 20:
        if (ProposeToOfficer()) Leave(0);
        return true;
    // Translates the row number, as the two menus are ordered differently: row 1 becomes 3, and
    // row 14 becomes 21. Rows 7, 8 and 20 are caught above, so their table entries, including the
    // 100, are not used.
    default: return RunRow(kVisitToResidenceRow[row]);
    }
}

// ----------------------------------------------------------- townsperson menu

void CTownsfolkScene::FillTownspersonMenuShown(uint32_t* shown) {
    CProtagonist& s = TownsfolkState();
    const int p = m_keeper;
    shown[0] = 1;
    shown[1] = p != 1018;
    shown[2] = 1;
    // Bits 1 and 2 of the house flags are read as a number from 0 to 3, and only 0 and 1 pass:
    // flags 3 give 1 and pass, flags 6 give 3 and do not. The row also needs job 131, a free place
    // among five members, and the one dancer.
    shown[3] = s.HasOwnFaction() && ((s.GetHouseFlags() >> 1) & 3) <= 1 && !s.IsHouseMember(p) &&
               s.nCountHouseMembers() < 5 && TownsfolkHero().GetJobType() == 131 && p == kKabukiDancer;
}

void CTownsfolkScene::RunTownspersonMenu() {
    static const char* const kLabels[kTownspersonRows] = {Big5C("人物情報"), Big5C("送禮"), Big5C("談話"),
                                                          Big5C("請求表演傾奇舞")};
    uint32_t shown[kTownspersonRows] = {};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, kTownspersonRows, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    const int p = m_keeper;
    while (bIsActive()) {
        FillTownspersonMenuShown(shown);
        const int choice = InteractionTalk().AskMenu(&menu, p, 9177, Me());
        switch (choice) {
        case 0:
            InteractionTalk().Close();
            ShowPersonWindow(p, 1280);
            break;
        case 1:
            if (PresentGiftAction(p)) Leave(0);
            break;
        case 2: Says(p, 9178); break;
        case 3:
            RequestKabukiDance();
            // The request ends the visit whether the dancer agrees or not.
            Leave(1);
            return;
        default: return;
        }
    }
}

void CTownsfolkScene::RequestKabukiDance() {
    CProtagonist& s = TownsfolkState();
    const int p = m_keeper;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(s.GetProjectFaction(0)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(s.GetProjectPlace(0)), 0);
    ISay(5127, p);
    // A better ability 4 and skill 13 make a smaller divisor, and so a better chance. Ability 80
    // with skill 3 gives 7 - (4 + 3 + 1) / 2 = 3; at intimacy 85 the chance value is then (85 -
    // 25) / 3 = 20. The lower bound of 1 prevents division by zero or by a negative number.
    const int d = std::max(7 - (TownsfolkHero().GetBaseAbility(4) / 20 + TownsfolkHero().GetSkillLevel(13) + 1) / 2, 1);
    const int k = (TownsfolkPerson(p).GetIntimacy() - 25) / d;
    // The test for k >= 1 has to stand first, because a negative k cast to unsigned would become a
    // huge chance. The days are tested last, so the draw is made even when fewer than 8 remain.
    if (k >= 1 && Chance(static_cast<uint32_t>(k)) && s.GetHouseDaysLeft() >= 8) {
        InteractionTalk().Sound(121);
        Says(p, 5129);
        ISay(5130, p);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
        InteractionTalk().Narrate(5066);
        // Agreement is recorded on all sides: the project's value, the house membership and flags,
        // the job result, the dancer's absence and the skill. Membership alone already keeps the
        // menu row from showing for her again.
        s.nAddAgentValue(0, 500);
        s.AddHouseMember(p);
        s.SetHouseFlags12(1);
        TownsfolkHero().nAddJobResult(1);
        TownsfolkPerson(p).SetAbsent(1);
        AddProtagonistSkillExperience(13, 1, 1);
        return;
    }
    InteractionTalk().Sound(122);
    Says(p, 5128);
}

// ------------------------------------------------------------------ proposal

int CTownsfolkScene::ProposeToOfficer() {
    const int p = m_keeper;
    CPerson& k = TownsfolkPerson(p);
    ISay(9626, p);
    // Speaks the refusal and the reply to it, and gives the 0 that ProposeToOfficer returns. The
    // checks run in order, so only the first obstacle is named.
    auto refuse = [p](MessageId m) {
        Says(p, m);
        ISay(9627, p);
        return 0;
    };
    if (k.bHasAttackExperience()) return refuse(9631);
    const int former = k.GetFormerRelationFlag();
    if (former == 1 || former == 2) return refuse(9632);
    if (AreTooCloseToMarry(p, Me())) return refuse(9628);
    if (k.GetIntimacy() < 100) return refuse(9629);
    // Looks for anyone whose current job already concerns this person. The target kind must be
    // checked along with the number, because a job target may also be a place with the same id.
    // Kinds 4 and 11 keep the person in the first target, kind 12 in the second; type 142 never
    // stands in the way.
    for (int id = 0; id < 1000; ++id) {
        CPerson& o = TownsfolkPerson(id);
        if (!o.bExists() || o.GetJobStatus() == 0) continue;
        const int type = o.GetJobType();
        if (type == 142) continue;
        const int kind = GetJobTypeTargetKind(GetJobTypeRecord(type));
        if (((kind == 4 || kind == 11) && o.GetJobTarget() == p) || (kind == 12 && o.GetJobSecondTarget() == p))
            return refuse(9630);
    }
    bool won = false;
    // Two bits of the person's base data choose the wish: a collection, a high class, a colour
    // grid game, or a fight. Each case only sets won; the wedding is left to the common end.
    switch (k.GetBaseBits7To8()) {
    case 0: {
        int count = 0;
        const int c = nLargestCollection(&count);
        Says(p, 9633);
        // The largest single kind must reach 20: 20 titles are enough, 19 of each kind are not.
        // The number passed to the message is the kind, 1 to 5, not the count.
        if (count >= 20) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(c), 0);
            ISay(9634, p);
            Says(p, 9635);
            won = true;
        } else {
            ISay(9637, p);
        }
        break;
    }
    case 1:
        Says(p, 9638);
        if (TownsfolkHero().IsClassInUpperSet()) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(TownsfolkHero().GetHomePlaceId()), 0);
            ISay(9639, p);
            Says(p, 9640);
            won = true;
        } else {
            ISay(9641, p);
        }
        break;
    case 2:
        // Declining the trial counts as failing it, only with a different reply. The game needs a
        // score of at least 70.
        if (!Asks(p, 9642)) {
            ISay(9647, p);
        } else if (PlayColourGridGame(p, 1, PERSON_NONE) >= 70) {
            ISay(9643, p);
            Says(p, 9644);
            won = true;
        } else {
            Says(p, 9645);
            ISay(9646, p);
        }
        break;
    default:
        if (!Asks(p, 9648)) {
            ISay(9647, p);
            break;
        }
        InteractionTalk().Close();
        if (bRunSceneFight(98, p, nullptr)) {
            ISay(9649, p);
            Says(p, 9650);
            won = true;
        } else {
            Says(p, 9645);
            ISay(9646, p);
        }
        break;
    }
    // Returning 0 leaves the scene active, so the menu comes back and the proposal row can be
    // chosen again.
    if (!won) return 0;
    ISay(9636, p);
    InteractionTalk().Close();
    HoldWedding();
    return 1;
}

// Called only once the wish is met. Setting the spouse is what hides the proposal row from then
// on, since that row requires an unmarried protagonist. The day passes last, so its processing
// finds the new home, spouse and class already in place.
void CTownsfolkScene::HoldWedding() {
    const int p = m_keeper;
    CPerson& bride = TownsfolkPerson(p);
    ShowWeddingPicture(p);
    bride.SetHomePlace(TownsfolkHero().GetHomePlaceId());
    GetOfficerById(Me()).SetSpouse(p);
    bride.SetMissing(1);
    bride.SetClassBits(45);
    AddProtagonistCounter(17, 10);
    PassDays(1);
}
