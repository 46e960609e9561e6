/*
 * Runs a visit to a castle garrison, a mountain fort or a sea fort, where the protagonist either
 * works with the troops as one of the owner's people or spies on the place as an outsider. Run
 * first settles whether he gets in, then hands him to RunMenu or RunSpying. Arrival and spying end
 * a visit by clearing m_stay, which Run tests before each further stage. Training and conscription
 * follow one course: refusals and questions first, then a score or headcount, then the place, the
 * purse and the job are changed, and last twenty days pass. The kind of place selects the keeper,
 * the facility, the job numbers and the menu rows.
 */
#include "facilities/garrisons.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/info_screens.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "persons/entering_service.h"
#include "persons/interaction_talk.h"
#include "persons/shared_steps.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t kGarrisonsTalkZ = 1792;
constexpr int kGarrisonsSkillStratagem = 7, kGarrisonsSkillEloquence = 13;
constexpr int kSoldierCap = 50000;

// A negative value means the drill battle is really fought; zero or more is returned as its score
// instead, so 0 is a valid fixed score.
int g_fixedDrillScore = -1;

COfficer& GarrisonsHero() { return GetProtagonist(); }
CProtagonist& GarrisonsState() { return GetProtagonistTable(); }
CPerson& GarrisonsPerson(int id) { return GetAnyPersonById(id); }
int Stratagem() { return GarrisonsHero().GetSkillLevel(kGarrisonsSkillStratagem); }

int KeeperOf(CGarrisonScene::Kind kind) {
    return kind == CGarrisonScene::kCastle ? 1084 : kind == CGarrisonScene::kMountainFort ? 1073 : 1098;
}
uint32_t FacilityOf(CGarrisonScene::Kind kind) {
    return kind == CGarrisonScene::kCastle ? 2u : kind == CGarrisonScene::kMountainFort ? 23u : 27u;
}
// The job of training the troops of each kind of place.
int TrainingJobOf(CGarrisonScene::Kind kind) {
    return kind == CGarrisonScene::kCastle ? 10 : kind == CGarrisonScene::kMountainFort ? 44 : 75;
}

const char* const* MenuLabels(CGarrisonScene::Kind kind) {
    // The row order must agree with FillMenuFlags and with the switch in RunMenu, which shifts the
    // fort rows because their list lacks the second castle row.
    static const char* const kCastle[4] = {Big5C("訓練"), Big5C("徵兵"), Big5C("施與"), Big5C("談話")};
    static const char* const kFort[3] = {Big5C("訓練"), Big5C("施與"), Big5C("談話")};
    return kind == CGarrisonScene::kCastle ? kCastle : kFort;
}

const char* const* InfoLabels() {
    static const char* const kLabels[3] = {Big5C("土地情報"), Big5C("戰力情報"), Big5C("物資情報")};
    return kLabels;
}

const char* InfoItemName(int item) {
    static const char* const kNames[3] = {Big5C("土地"), Big5C("戰力"), Big5C("物資")};
    return kNames[item >= 0 && item < 3 ? item : 0];
}

// The speakers of the recruiting ways, one drawn at each use.
int MoneySpeaker() {
    // Each call draws anew, so two lines in a row may come from different speakers.
    static const int kList[3] = {1074, 1076, 1067};
    return kList[Rand(3)];
}
int PersuasionSpeaker() {
    static const int kList[3] = {1065, 1067, 1076};
    return kList[Rand(3)];
}

bool GarrisonsShellRequestPending() { return g_Shell.nGetRequestCode() != REQUEST_NONE; }

void PassTwentyDays() {
    // The scene's controls stay off while the days run and come back on afterwards, whether or not
    // a request cut the passing short.
    g_Navigator.EnableSceneControls(0);
    PassDaysWithRequestCheck(20, 1);
    g_Navigator.EnableSceneControls(1);
}

// The troops of the place: soldiers, or the fleet value of a sea fort.
int Troops(CPlace& place) { return place.GetSoldiers(); }

}  // namespace

int nRunFacilityDrill(int kind, int keeper, int place) {
    if (g_fixedDrillScore >= 0) return g_fixedDrillScore;
    return nRunDrillBattle(kind, keeper, place);
}

void SetFixedDrillScore(int score) { g_fixedDrillScore = score; }

// The draw is 0 to 9, and a low one is caught. With stealth 3 the first test has watch 1: 4 / 5
// gives 0, the limit is 4, and draws 0 to 4 are caught, five in ten. At watch 3 the limit is 12 /
// 5 - 3 + 7 = 6, seven in ten.
int bIsSpyCaught(int watch, int stealth, int draw) { return draw <= watch * 4 / 5 - stealth + 7 ? 1 : 0; }

CGarrisonScene::CGarrisonScene(CPlace& place, Kind kind) : m_place(place.GetPlaceId()), m_kind(kind) {}

// Everything that belongs to one visit is reset here, so the scene object can be entered again.
// The value -1 in m_watch sets a place of the protagonist's own faction apart from the counts of a
// spy, which start at 0 and only rise.
void CGarrisonScene::Enter() {
    m_watch = 0;
    m_stay = 1;
    m_keeper = KeeperOf(m_kind);
    GetWorld().AddPresentPerson(m_keeper);
    const int mine = GetProtagonistFactionId();
    if (bIsValidPlaceId(m_place) && bIsValidFactionId(mine) && GetPlaceById(m_place).GetOwnerFactionId() == mine)
        m_watch = -1;
    Open(FacilityOf(m_kind), 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CGarrisonScene::Run(int, uint32_t runMode) {
    if (!bIsValidPlaceId(m_place)) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(kGarrisonsTalkZ);
        // A castle settles entry in RunArrival, and only on a greeting run. A fort puts its choice
        // to the visitor on each run, and RunVisitorChoice itself steps aside for the owner's
        // people.
        if (m_kind == kCastle) {
            if (m_greeting) RunArrival();
        } else {
            if (m_greeting && bIsOwnFactionVisit()) InteractionTalk().Say(m_keeper, 7019, Me());
            RunVisitorChoice();
        }
        if (m_stay) {
            if (bIsOwnFactionVisit()) RunMenu();
            else RunSpying();
        }
        InteractionTalk().Close();
        // RunSpying clears m_stay on every way out, so only a member of the owner's faction gets
        // as far as the modal loop, after closing the menu. From then on TalkTo can open the menu
        // again.
        if (bIsActive() && m_stay) {
            SetControlsShown(1);
            RunModal();
        }
    }
    EndScene(this);
}

void CGarrisonScene::TalkTo(CPerson& person) {
    if (person.GetId() != m_keeper) return;
    g_MessageWindow.Begin(kGarrisonsTalkZ);
    if (bIsOwnFactionVisit()) RunMenu();
    else RunSpying();
    InteractionTalk().Close();
}

// Both the job's type and its target must fit; the same job aimed at another place does not count.
bool CGarrisonScene::OnJobHere(int type) const {
    return GarrisonsHero().HasJob(type) && GarrisonsHero().GetJobTarget() == m_place;
}

// ------------------------------------------------------------------ arrival

void CGarrisonScene::RollEntry(int sides) {
    // Owning entry 1077 lets him in without a draw. Otherwise Rand(sides) gives 0 to sides - 1 and
    // must not exceed his stratagem: with stratagem 2 and 5 sides, draws 0, 1 and 2 pass, three in
    // five. Failure clears m_stay, so Run goes on to neither menu nor spying.
    CInteractionTalk& talk = InteractionTalk();
    const bool in = ShowOwnedCatalogueCard(1077) || Rand(static_cast<uint16_t>(sides)) < Stratagem() + 1;
    if (in) {
        talk.Sound(121);
        talk.Say(m_keeper, 7029, Me());
        talk.Say(Me(), 7030, Me());
    } else {
        talk.Sound(122);
        talk.Say(m_keeper, 7031, Me());
        talk.Say(Me(), 7032, Me());
        m_stay = 0;
    }
}

// The protagonist's faction is on terms with the owner: he turns back.
static bool RefusedAsFriend(int place) {
    // A protagonist without a faction, or a place without an owner, has no relation to respect, so
    // the visit goes on. Callers deal with his own faction's places before they ask this.
    const int mine = GetProtagonistFactionId(), owner = GetPlaceById(place).GetOwnerFactionId();
    if (!bIsValidFactionId(mine) || !bIsValidFactionId(owner)) return false;
    if (GetFactionById(mine).GetRelationStatus(owner) == 0) return false;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(owner), 0);
    InteractionTalk().Say(Me(), 7027, Me());
    return true;
}

void CGarrisonScene::RunArrival() {
    // The order matters: the campaign visit needs a castle of his own faction, so it must be tried
    // before the ordinary greeting for such castles returns.
    if (bTryHouseCampaignVisit(m_place)) {
        m_stay = 0;
        return;
    }
    if (bIsOwnFactionVisit()) {
        InteractionTalk().Say(m_keeper, 7019, Me());
        return;
    }
    if (RefusedAsFriend(m_place)) {
        m_stay = 0;
        return;
    }
    InteractionTalk().Say(Me(), 7028, Me());
    RollEntry(5);
}

// Returns 1 when the campaign talk took place, which uses up the visit, and 0 when it does not
// apply or he declines. All conditions are tested before the first question, so a 0 leaves the
// campaign's state as it was and RunArrival carries on as usual.
int CGarrisonScene::bTryHouseCampaignVisit(int castle) {
    CProtagonist& s = GarrisonsState();
    if (!s.HasOwnFaction()) return 0;
    if (((s.GetHouseFlags() >> 1) & 3) > 1) return 0;
    if (GarrisonsHero().GetJobType() != 130) return 0;
    // Each castle can be canvassed once, and five castles are the limit.
    if (s.HasHouseMemberKey(castle) || s.nCountHouseMemberKeys() >= 5) return 0;
    CPlace& here = GetPlaceById(castle);
    if (GetPlaceById(s.GetProjectPlace(0)).GetProvince() != here.GetProvince()) return 0;
    if (s.GetOwnFactionId() != here.GetOwnerFactionId()) return 0;
    CInteractionTalk& talk = InteractionTalk();
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(s.GetProjectPlace(0)), 0);
    if (!talk.AskYesNo(Me(), 5078, Me())) return 0;
    talk.Say(1084, 5079, Me());
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(s.GetProjectFaction(0)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(s.GetProjectPlace(0)), 0);
    talk.Say(Me(), 5080, 1084);
    const int bonus = ShowOwnedCatalogueCard(1060) ? 5 : 0;
    // With eloquence 2 the draw is 0 to 14 and x is 5 to 19, or 10 to 24 with the card. A castle
    // of scale 30 needs 15, so five draws in fifteen succeed without the card and ten with it.
    const int x =
        Rand(static_cast<uint16_t>((GarrisonsHero().GetSkillLevel(kGarrisonsSkillEloquence) + 1) * 5)) + 5 + bonus;
    const int scale = here.GetScale();
    // With four days or fewer left the talk fails however good the draw was.
    if (x >= scale / 2 && s.GetHouseDaysLeft() > 4) {
        talk.Sound(121);
        talk.Say(1084, 5081, Me());
        talk.Say(Me(), 5082, 1084);
        // Scale 30 gives 160, which the narration shows as 16. A failed talk still adds 10.
        const int v = scale * 2 + 100;
        s.nAddAgentValue(0, v);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(v / 10), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
        talk.Narrate(5083);
        AddProtagonistSkillExperience(kGarrisonsSkillEloquence, 1, 1);
    } else {
        talk.Sound(122);
        talk.Say(1084, 5084, Me());
        talk.Say(Me(), 5085, 1084);
        talk.Narrate(5086);
        s.nAddAgentValue(0, 10);
    }
    // The castle is entered after success and failure alike, so a failed attempt cannot be
    // repeated there.
    s.AddHouseMemberKey(castle);
    s.SetHouseFlags12(1);
    if (s.nCountHouseMemberKeys() >= 5) talk.Say(Me(), 5087, 1084);
    return 1;
}

void CGarrisonScene::RunVisitorChoice() {
    if (bIsOwnFactionVisit()) return;
    if (RefusedAsFriend(m_place)) {
        m_stay = 0;
        return;
    }
    static const char* const kMountain[2] = {Big5C("調查寨"), Big5C("成為山賊")};
    static const char* const kSea[2] = {Big5C("調查砦"), Big5C("成為水手")};
    // The second row, joining the band, is offered only to a protagonist without a class.
    uint32_t shown[2] = {1, GarrisonsHero().HasNoClass() ? 1u : 0u};
    MenuDesc menu;
    InitMenuDesc(&menu, m_kind == kMountainFort ? kMountain : kSea, 2, 0x5B, nullptr, shown, shown, nullptr, nullptr,
                 nullptr, nullptr, 13);
    switch (InteractionTalk().RunMenu(&menu)) {
    case 0: SneakIn(); break;
    case 1:
        // The visit ends whether or not he was taken in; the result is not needed here.
        bJoinBand();
        m_stay = 0;
        break;
    default: m_stay = 0; break;
    }
}

void CGarrisonScene::SneakIn() {
    InteractionTalk().Say(Me(), 7028, Me());
    // A mountain fort is harder to enter: stratagem 4 passes each draw of 5 but only five draws of
    // 7.
    RollEntry(m_kind == kMountainFort ? 7 : 5);
}

// Leads the protagonist from the keeper to the fort's holder and returns what EnterService
// answers, or 0 when he changes his mind or the holder cannot receive him.
int CGarrisonScene::bJoinBand() {
    const bool sea = m_kind == kSeaFort;
    CInteractionTalk& talk = InteractionTalk();
    const MessageId question = GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE ? 6157 : sea ? 10364 : 10363;
    if (!talk.AskYesNoText(question)) {
        talk.Say(Me(), 16440, Me());
        return 0;
    }
    CPlace& fort = GetPlaceById(m_place);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(fort.GetOwnerFactionId()), 0);
    talk.Say(Me(), sea ? 9017 : 6158, Me());
    talk.Say(m_keeper, sea ? 9018 : 6159, Me());
    talk.Say(Me(), sea ? 9019 : 6160, m_keeper);
    const int h = fort.GetHolderId();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(h), 2);
    // The holder may be no person at all, so his id is checked before his home is looked up for
    // the keeper's answer; without a person the place argument is PLACE_NONE.
    if (!fort.IsHolderResident() || !bIsPersonId(h)) {
        g_MessageText.SetPlaceArg(
            static_cast<uint32_t>(bIsPersonId(h) ? GarrisonsPerson(h).GetHomePlaceId() : PLACE_NONE), 0);
        talk.Say(m_keeper, sea ? 9022 : 6163, Me());
        return 0;
    }
    CPerson& holder = GarrisonsPerson(h);
    if (holder.IsAbsent() || holder.bIsInArmy()) {
        talk.Say(m_keeper, sea ? 9023 : 6164, Me());
        return 0;
    }
    talk.Say(m_keeper, sea ? 9020 : 6161, Me());
    talk.Say(h, sea ? 9024 : 6165, Me());
    // Person slot 2 held the holder for the lines so far. It is changed to the protagonist before
    // the keeper speaks to the holder about him.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 2);
    talk.Say(m_keeper, sea ? 9025 : 6166, h);
    if (!holder.bIsAcquainted()) {
        talk.Say(Me(), sea ? 9026 : 6167, h);
        holder.MeetProtagonist();
    }
    talk.Say(h, sea ? 9027 : 6168, Me());
    return EnterService(h, 2);
}

// ---------------------------------------------------------- garrison menu

void CGarrisonScene::FillMenuFlags(uint32_t* shown) {
    CPlace& place = GetPlaceById(m_place);
    const bool holder = place.GetHolderId() == Me();
    int row = 0;
    // Rows are filled through a running index because the forts have no conscription row; the
    // later rows then move up by one, as in their label list.
    shown[row++] = OnJobHere(TrainingJobOf(m_kind)) || holder;
    if (m_kind == kCastle)
        shown[row++] =
            (GarrisonsHero().HasJob(11) && GarrisonsHero().GetFactionId() == place.GetOwnerFactionId()) || holder;
    shown[row++] = 1;
    shown[row] = 1;
}

void CGarrisonScene::RunMenu() {
    const int rows = GetMenuRows();
    uint32_t shown[4] = {};
    MenuDesc menu;
    InitMenuDesc(&menu, MenuLabels(m_kind), static_cast<uint32_t>(rows), 0x5B, nullptr, shown, shown, nullptr, nullptr,
                 nullptr, nullptr, 13);
    while (bIsActive()) {
        // The flags are worked out again before each question, since the action just done may have
        // changed the job's state.
        FillMenuFlags(shown);
        int choice = InteractionTalk().AskMenu(&menu, m_keeper, 7020, Me());
        if (choice < 0 || choice >= rows) return;
        // A fort's choice 1 becomes 2 and reaches Bestow, and its choice 2 becomes 3 and reaches
        // the talk.
        if (m_kind != kCastle && choice >= 1) ++choice;  // the forts have no conscription
        switch (choice) {
        case 0:
            Train();
            // The shell wants to leave the scene, so the menu must not be asked again.
            if (GarrisonsShellRequestPending()) return;
            break;
        case 1: Conscript(); break;
        case 2: Bestow(); break;
        default:
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
            InteractionTalk().Say(m_keeper, 7026, Me());
            break;
        }
    }
}

void CGarrisonScene::Refuse(uint32_t id) { InteractionTalk().Say(m_keeper, id, Me()); }

void CGarrisonScene::Train() {
    CInteractionTalk& talk = InteractionTalk();
    CPlace& place = GetPlaceById(m_place);
    const int job = TrainingJobOf(m_kind);
    // Job funds are counted in 貫 and the purse in tenths of it, hence the factor 10 here and at
    // the other payments.
    const int cost = 10 * GetJobTypeRecord(job).funds;
    if (Troops(place) == 0) return Refuse(7042);
    if (place.GetTraining() >= 100) return Refuse(7024);
    if (GetProtagonistGold() < cost) return Refuse(7023);
    g_MessageText.SetStringArg(Big5C("訓練"), 0);
    if (m_kind == kSeaFort) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(m_keeper), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
    }
    if (!talk.AskYesNo(m_keeper, 7021, Me())) return;
    talk.Close();
    const int drill = m_kind == kCastle ? 6 : m_kind == kMountainFort ? 7 : 8;
    const int s = nRunFacilityDrill(drill, m_keeper, m_place);
    // The gain grows with the square of the score: 100 gives 14 training and 4 morale, 50 gives 3
    // and 1.
    const int g = s * s / 700;
    // Only the announced figure is cut to the room left below 100: at training 92 a gain of 14 is
    // shown as 8. The job result is credited with the full g.
    const int shownGain = std::min(g, 100 - place.GetTraining());
    // A request raised during the drill leaves before anything is booked: no gain, no payment, no
    // days.
    if (GarrisonsShellRequestPending()) return;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(shownGain, 0)), 0);
    if (m_kind == kSeaFort) {
        talk.Say(m_keeper, 7022, Me());
    } else {
        g_MessageText.SetStringArg(Big5C("訓練度"), 0);
        talk.Narrate(15517);
    }
    place.AddTraining(g);
    place.AddMorale(g / 3);
    PayGold(cost);
    // Only a training job aimed at this place is booked; anybody else's
    // training counts as his own work.
    if (GarrisonsHero().GetJobType() == job && GarrisonsHero().GetJobTarget() == m_place) {
        if (m_kind == kMountainFort) GarrisonsState().nAddJobBalance(GetJobTypeRecord(job).funds);
        GarrisonsHero().nAddJobResult(g);
        GarrisonsHero().SetJobStatus(3);
    } else {
        AddProtagonistCounter(2, 2);
    }
    PassTwentyDays();
}

void CGarrisonScene::Bestow() {
    CInteractionTalk& talk = InteractionTalk();
    CPlace& place = GetPlaceById(m_place);
    const int n = Troops(place);
    if (n == 0) return Refuse(7042);
    // The lowest gift is just above a fiftieth of the troops, so the division below yields at
    // least 1 morale. For 1000 men low is 21, and 21 x 50 / 1000 is 1; a gift of 100 gives 5. The
    // refusal for no troops must stay ahead of that division.
    const int low = n / 50 + 1, high = GetProtagonistGold() / 10;
    if (low > high) return Refuse(7043);
    if (place.GetMorale() >= 100) return Refuse(7044);
    talk.Say(m_keeper, 7045, Me());
    talk.Close();
    const int a = talk.AskAmount(low, high, Big5C("貫"), g_FormatRing.Format(Big5C("施與金額(%d～%d)"), low, high));
    if (a <= 0) return;
    talk.Say(m_keeper, 7046, Me());
    const int m = a * 50 / n;
    place.AddMorale(m);
    PayGold(a * 10);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(m), 0);
    talk.Narrate(7047);
}

void CGarrisonScene::Conscript() {
    CInteractionTalk& talk = InteractionTalk();
    CCastle& here = GetCastleById(m_place);
    const int low = GetJobTypeRecord(11).funds;
    if (GetProtagonistGold() < low * 10) return Refuse(7082);
    // Only the holder is turned away for a full castle; a man on the job may be recruiting for
    // another one.
    if (here.GetHolderId() == Me() && here.GetSoldiers() >= kSoldierCap) return Refuse(7083);
    if (!talk.AskYesNoText(7048)) return;
    int paid = low;
    // nRecruit takes the payment itself and writes the sum back to paid. A negative answer means
    // nothing was paid and the conscription is off.
    int r = nRecruit(paid);
    if (r < 0) return;
    COfficer& me = GarrisonsHero();
    const bool onJob = me.GetJobType() == 11;
    // The men are raised from this castle's people but join the job's target castle, which may be
    // a different one.
    CCastle& target = onJob ? GetCastleById(me.GetJobTarget()) : here;
    if (ShowOwnedCatalogueCard(1087)) r += 500;
    // If 1800 men come and the target holds 49000, only 1000 are taken. The lower bound keeps a
    // castle already over the cap from losing men.
    const int c = std::max(0, std::min(r, kSoldierCap - target.GetSoldiers()));
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(c), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(c / 100), 1);
    talk.Narrate(7053);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(r), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(c), 1);
    talk.Say(Me(), 7054, Me());
    talk.Close();
    // The old strength, training and morale must be read before AddSoldiers, as the averages below
    // weigh them against the newcomers.
    const int old = target.GetSoldiers();
    const int training = target.GetTraining(), morale = target.GetMorale();
    here.nSubControl(c / 100);
    target.AddSoldiers(c);
    const CountryRecord* country = GetCountryRecord(here.GetCountryId());
    const int k = country ? country->word & 0xF : 0;
    const int n = std::max(target.GetSoldiers(), 1);
    const int fresh = 5 * k + 25;
    // Average weighted by headcount: 2000 men at 60 joined by 1000 recruits at 45 (k = 4) come to
    // 165000 / 3000 = 55. The floor of 1 on n prevents a division by zero when the castle has no
    // troops.
    target.SetTraining((training * old + fresh * c) / n);
    target.SetMorale((morale * old + fresh * c) / n);
    if (onJob) {
        // Rounded to the nearest thousand men: 1500 recruits move 2 points of population, 499 move
        // none. When target and here are the same castle, the two changes are meant to offset each
        // other.
        const int p = (c + 500) / 1000;
        here.nSubPopulation(p);
        target.nAddPopulation(p);
        if (&target != &here) target.nSubControl(c / 200);
        me.nSubJobFunds(paid);
        // The job is credited with r, everyone who came, including those the cap turned away.
        me.nAddJobResult(r);
        me.SetJobStatus(3);
    } else {
        AddProtagonistCounter(2, 3);
    }
    PassTwentyDays();
}

// Returns the number of recruits, or -1 when the attempt is dropped before payment. On entry paid
// holds the minimum; only the money way lets the player raise it, while persuasion and the fight
// cost that minimum.
int CGarrisonScene::nRecruit(int& paid) {
    CInteractionTalk& talk = InteractionTalk();
    CCastle& here = GetCastleById(m_place);
    const int low = paid;
    if (!talk.AskYesNo(m_keeper, 7049, Me())) return -1;
    static const char* const kWays[3] = {Big5C("支付金錢"), Big5C("進行說服"), Big5C("誇示武勇")};
    MenuDesc menu;
    InitMenuDesc(&menu, kWays, 3, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int way = talk.RunMenu(&menu);
    const int fame = GarrisonsHero().GetFame();
    int recruits = 0;
    if (way == 0) {
        const int high = GetProtagonistGold() / 10;
        for (;;) {
            // Unlike the other amounts, this one opens on its minimum.
            paid = talk.AskAmountFrom(low, high, low, Big5C("貫"),
                                      g_FormatRing.Format(Big5C("要給多少？\n(%d～%d)"), low, high));
            // A negative amount is a cancel. He is asked whether to give up, and if not, the
            // amount is asked again; giving up puts the minimum back into paid.
            if (paid >= 0) break;
            g_MessageText.SetStringArg(GetJobTypeRecord(11).name, 0);
            if (talk.AskYesNoText(15416)) {
                talk.Close();
                paid = low;
                return -1;
            }
        }
        talk.Say(Me(), 7050, PERSON_NONE);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(paid), 0);
        talk.Say(MoneySpeaker(), 7051, Me());
        g_MessageText.SetNumberArg(static_cast<uint32_t>(fame), 0);
        talk.Say(MoneySpeaker(), 7052, Me());
        const int q = Rand(static_cast<uint16_t>(fame)) + here.GetPopulation();
        // Paying 140 with q = 100 and control 50 gives (20 + 100 + 200) x 200 / 200 = 320
        // recruits; control 100 raises it to 400.
        recruits = std::min((paid / 7 + 100 + 2 * q) * (here.GetControl() + 150) / 200, 2000);
    } else if (way == 1) {
        g_MessageWindow.Begin(kGarrisonsTalkZ);
        talk.Say(Me(), 7060, Me());
        talk.Say(PersuasionSpeaker(), 7061, Me());
        talk.Close();
        const int score = PlayDebateGame(PersuasionSpeaker(), 0, PERSON_NONE, GarrisonsHero().GetJobType());
        // Here the score alone counts, not fame, population or control. Adding 5 rounds the tenth:
        // score 60 gives 720, score 100 gives 2000.
        recruits = (2 * score * score + 5) / 10;
        AddProtagonistSkillExperience(kGarrisonsSkillEloquence, score / 10, 1);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
        g_MessageWindow.Begin(kGarrisonsTalkZ);
        talk.Say(Me(), 7062, Me());
        talk.Say(PersuasionSpeaker(), 7063, Me());
        talk.Close();
    } else if (way == 2) {
        g_MessageWindow.Begin(kGarrisonsTalkZ);
        talk.Say(Me(), 7066, PERSON_NONE);
        talk.Say(1074, 7067, Me());
        talk.Say(1074, 7068, Me());
        talk.Close();
        const int won = bRunSceneFight(65, PERSON_NONE, nullptr);
        if (GarrisonsShellRequestPending()) return -1;
        talk.Say(1074, won ? 7069 : 7070, Me());
        const int q = Rand(static_cast<uint16_t>(fame)) + here.GetPopulation();
        // With q = 100 and control 50 a won fight brings 700 recruits and a lost one 300.
        recruits = std::min(((won ? 200 : 0) + q + 50) * (here.GetControl() + 150) / 100, 2000);
    }
    PayGold(paid * 10);
    return recruits;
}

// ------------------------------------------------------------------ spying

int CGarrisonScene::bTestSpying(int item) {
    g_MessageText.SetStringArg(InfoItemName(item), 0);
    InteractionTalk().Say(Me(), 7034, Me());
    int v;
    if (m_kind == kSeaFort) {
        CSeaFort& fort = GetSeaFortById(m_place);
        v = Stratagem() * 30 - fort.GetShips() / 300 - fort.GetLargeShips() / 30 - fort.GetIronclads() / 30;
    } else {
        // Stratagem 3 against 12000 soldiers gives 90 - 4 = 86 at a castle, a chance of 96 in 100,
        // but 54 - 4 = 50 at a mountain fort, a chance of 60. However strong the garrison, the
        // chance does not fall below 10.
        v = Stratagem() * (m_kind == kCastle ? 30 : 18) - GetPlaceById(m_place).GetSoldiers() / 3000;
    }
    if (v < 1) v = 0;
    return Rand(100) < v + 10 ? 1 : 0;
}

void CGarrisonScene::RunSpying() {
    CInteractionTalk& talk = InteractionTalk();
    CPlace& place = GetPlaceById(m_place);
    COfficer& me = GarrisonsHero();
    // A castle's first item is not on offer here. Each item counts up to level 2, so two items
    // make 4 and three make 6.
    const int first = m_kind == kCastle ? 1 : 0;
    const int complete = m_kind == kCastle ? 4 : 6;
    uint32_t shown[3] = {0, 0, 0};
    int known = 0;
    for (int i = first; i < 3; ++i) {
        const int level = place.GetIntelDetail(i);
        shown[i] = level < 2 ? 1u : 0u;
        known += level;
    }
    // The spying jobs that count here.
    auto onSpyingJob = [&] {
        // Job 49 counts at every kind of place, job 15 only at a castle and job 82 only at a sea
        // fort.
        const bool type =
            (m_kind == kCastle && me.HasJob(15)) || (m_kind == kSeaFort && me.HasJob(82)) || me.HasJob(49);
        return type && me.GetJobTarget() == m_place;
    };
    // The first visit on a fresh job moves it on and credits what was already known, so earlier
    // findings count towards the result.
    if (onSpyingJob() && me.GetJobStatus() == 1) {
        me.SetJobStatus(2);
        me.SetJobResult(std::min(known, 60000));
    }
    const int stealth = Stratagem() + (ProtagonistOwnsCatalogueEntry(1077) ? 2 : 0);
    MenuDesc menu;
    InitMenuDesc(&menu, InfoLabels(), 3, 0x59, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    // If nothing is left to learn, the loop is skipped, yet the closing line is still spoken and
    // the job still completed.
    bool finished = known >= complete;
    while (!finished) {
        const int item = talk.AskMenu(&menu, Me(), 7033, Me());
        if (item < 0 || item > 2) break;
        if (!bTestSpying(item)) {
            talk.Sound(122);
            talk.Say(Me(), 7038, Me());
        } else {
            talk.Sound(121);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
            talk.Say(Me(), static_cast<MessageId>(7035 + item), Me());
            // The level is read before it is raised: the first success brings an item to 1 and
            // keeps its row, the second brings it to 2 and removes the row.
            const int level = place.GetIntelDetail(item);
            place.SetIntelDetail(item, level >= 1 ? 2 : 1);
            if (level >= 1) shown[item] = 0;
            // The place counts as investigated (level 3): what was learnt
            // lasts until a month's fading has taken the level down to 0.
            place.SetIntelFull();
            talk.Close();
            ShowPlaceWindow(m_place, 1793, 0, 1);
            g_MessageWindow.Begin(kGarrisonsTalkZ);
            AddProtagonistSkillExperience(kGarrisonsSkillStratagem, 1, 1);
            if (onSpyingJob()) me.nAddJobResult(1);
            ++known;
        }
        // Tested ahead of the watch, so the success that completes the picture carries no risk of
        // being caught.
        if (known >= complete) {
            finished = true;
            break;
        }
        // Failed and successful attempts alike raise the watch, so each further question is
        // riskier or at best no safer.
        ++m_watch;
        if (bIsSpyCaught(m_watch, stealth, Rand(10))) {
            talk.Say(m_keeper, 7040, Me());
            talk.Say(Me(), 7041, Me());
            break;
        }
    }
    if (finished) {
        talk.Say(Me(), 7039, Me());
        if (onSpyingJob()) me.SetJobStatus(3);
    }
    // Success, cancel and capture all end the visit. Clearing m_stay keeps Run from starting its
    // modal loop, and g_ModalClose covers a call that came through TalkTo.
    m_stay = 0;
    g_ModalClose = 1;
}
