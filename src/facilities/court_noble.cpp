/*
 * Plays the visit to the court noble. Arrive greets; RunMenu loops over rows that FillMenuFlags
 * shows or hides afresh each round, and the chosen row leads to a gift, music, a donation, an
 * order or edict, or an invitation. Donations raise the court contribution of the protagonist's
 * lord's force, while a granted order or edict sets it back to 1. The noble's intimacy opens rows,
 * weighs in his decisions and falls with refusals and grants; a refused donation that takes it
 * below 20 ends the visit. Either grant sets story flag 6, which bars both requests while it
 * stands.
 */
#include "facilities/court_noble.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "facilities/scene_panels.h"
#include "info/faction_tables.h"
#include "info/person_window.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "persons/music.h"
#include "shell/ending_checks.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/library.h"
#include "sim/posts.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr int kContributionCap = 255;
constexpr int kResultCap = 60000;
constexpr uint32_t kForceDialogStyle = 0x550;

COfficer& CourtNobleHero() { return GetProtagonist(); }
CPerson& Noble() { return GetAnyPersonById(CCourtNobleScene::kNoble); }
int MyFaction() { return CourtNobleHero().GetFactionId(); }
bool IsLordsMan() { return GetFactionKind(MyFaction()) == FACTION_KIND_FORCE && CourtNobleHero().IsClassInUpperSet(); }

// Force indices and faction ids share one numbering here, so comparing i with mine leaves out the
// protagonist's own side. A force also drops out when it is inactive, when its friendship towards
// mine is 3 or more, when its flag 64 is set or when the army test on the pair holds.
std::vector<uint32_t> PeaceOrderCandidates() {
    std::vector<uint32_t> out;
    const int mine = MyFaction();
    for (int i = 0; i < FORCE_COUNT; ++i) {
        if (i == mine) continue;
        CForce& f = GetForceByIndex(i);
        if (!f.IsActive() || f.GetFriendship(mine) >= 3 || f.IsFlag64Set() || bHasArmyTargetingFaction(mine, i))
            continue;
        out.push_back(static_cast<uint32_t>(i));
    }
    return out;
}

// A force must pass all the tests: active, relation 0 to the protagonist, and neither hostility
// nor an alliance term recorded for it on the own side. Failing one is enough to keep it off the
// list.
std::vector<uint32_t> EdictCandidates() {
    std::vector<uint32_t> out;
    const int mine = MyFaction();
    CFaction& own = GetFactionById(mine);
    for (int i = 0; i < FORCE_COUNT; ++i) {
        if (i == mine) continue;
        CForce& f = GetForceByIndex(i);
        if (!f.IsActive() || f.GetRelationWithProtagonist() != 0 || own.HasHostility(i) || own.GetAllianceTerm(i))
            continue;
        out.push_back(static_cast<uint32_t>(i));
    }
    return out;
}

// What the noble weighs for an order or edict against the force's standing.
int OrderWeight() {
    // Worked example: intimacy 60 and ability 90 give 150 / 3 = 50, skill levels 2 and 3 add 50,
    // and the card adds 30, so the weight is 130. One skill level thus counts as much as 30 points
    // of intimacy.
    const int cardBonus = ShowOwnedCatalogueCard(1086) ? 30 : 0;
    const int x = (Noble().GetIntimacy() + CourtNobleHero().nGetAbility(3)) / 3;
    const int s = CourtNobleHero().GetSkillLevel(13) + CourtNobleHero().GetSkillLevel(12);
    return x + 10 * s + cardBonus;
}

}  // namespace

// Ten units of the gift are lost per point of notoriety before the division. 5000 with notoriety
// 20 gives 4800 / 400 = 12, or 16 with the flag's divisor of 300. The floor of 1 also catches a
// negative remainder, so a donation that is accepted never counts for nothing.
int nCourtDonationValue(int n, int notoriety, int flag22) {
    return std::max((n - 10 * notoriety) / (flag22 ? 300 : 400), 1);
}

// The least sum falls by 40 per point of intimacy and rises by 10 per point of notoriety. At
// intimacy 50 and notoriety 10 it is 75 * 40 + 100 = 3100: 3099 is too small, 3100 passes. Owning
// the card waives the test.
int bLordDonationTooSmall(int n, int intimacy, int notoriety, int cardOwned) {
    return !cardOwned && (125 - intimacy) * 40 > n - 10 * notoriety ? 1 : 0;
}

// Builds the same list that ChooseTargetForce is later given, so the menu row and the chooser go
// by one set of conditions.
int HasPeaceOrderCandidates() { return PeaceOrderCandidates().empty() ? 0 : 1; }
int HasEdictCandidates() { return EdictCandidates().empty() ? 0 : 1; }

CCourtNobleScene::CCourtNobleScene(CPlace& place) : CKeeperScene(place) {}

void CCourtNobleScene::Enter() {
    GetWorld().AddPresentPerson(kNoble);
    m_keeper = kNoble;
    Open(16, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CCourtNobleScene::Run(int, uint32_t runMode) { RunKeeperVisit(runMode); }

void CCourtNobleScene::Arrive() {
    if (m_greeting) GreetNoble();
}

void CCourtNobleScene::GreetNoble() {
    if (Noble().bIsAcquainted()) return Says(kNoble, 9335);
    int face = 1118;
    // Entry 166 goes before 167: once face has left its default of 1118 the second entry is no
    // longer asked about. With neither owned the default stays.
    for (int entry : {166, 167})
        if (face == 1118 && ProtagonistOwnsCatalogueEntry(entry)) face = entry;
    g_MessageText.SetFaceArg(static_cast<uint32_t>(face), 0);
    Says(kNoble, 9332);
    ISay(9333, kNoble);
    Says(kNoble, 9334);
    Noble().MeetProtagonist();
}

// The indices must match kLabels and the switch in RunMenu. Row 3 asks for class 8 or job 26, the
// two cases Donate tells apart. The peace order is open to job 24 as well as to a lord's man and
// needs intimacy 40; the edict is for a lord's man alone and needs 60.
void CCourtNobleScene::FillMenuFlags(uint32_t* shown) {
    const int i = Noble().GetIntimacy();
    shown[0] = 1;
    shown[1] = 1;
    shown[2] = 1;
    shown[3] = CourtNobleHero().GetClass() == 8 || CourtNobleHero().HasJob(26);
    shown[4] = (CourtNobleHero().HasJob(24) || IsLordsMan()) && HasPeaceOrderCandidates() && i >= 40;
    shown[5] = IsLordsMan() && i >= 60 && HasEdictCandidates();
    shown[6] = bCanInviteToHouse(kNoble, 1, 5) && CourtNobleHero().GetJobType() == 137;
}

void CCourtNobleScene::RunMenu() {
    static const char* const kLabels[kRows] = {Big5C("人物情報"),      Big5C("送禮"),     Big5C("賞樂"),
                                               Big5C("幫腔"),          Big5C("敕命講和"), Big5C("治罰綸旨"),
                                               Big5C("邀請參加大樂會")};
    // Still unset when InitMenuDesc takes its address; FillMenuFlags writes it before each
    // AskMenu, because gifts, refusals and donations can change which rows apply.
    uint32_t shown[kRows];
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, kRows, 91, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        FillMenuFlags(shown);
        switch (InteractionTalk().AskMenu(&menu, kNoble, 9336, Me())) {
        case 0:
            InteractionTalk().Close();
            ShowPersonWindow(kNoble, 1280);
            break;
        case 1:
            if (PresentGiftAction(kNoble)) Leave(0);
            break;
        case 2:
            if (PlayMusicAction(kNoble)) Leave();
            break;
        case 3: Donate(); break;
        case 4: IssuePeaceOrder(); break;
        case 5: IssuePunitiveEdict(); break;
        case 6:
            HoldGrandMusicGathering(kNoble);
            Leave();
            break;
        default: return;
        }
    }
}

// The test comes after the loss: 25 drops to 20 and he stays, 24 drops to 19 and he sends the
// protagonist away.
int CCourtNobleScene::bRefuseAndMaybeEnd() {
    Noble().ReduceIntimacy(5);
    if (Noble().GetIntimacy() >= 20) return 0;
    Says(kNoble, 9342);
    Leave();
    return 1;
}

void CCourtNobleScene::Donate() {
    // Donations are counted in units of ten gold, which is why the payment later is 10 * n. The
    // minimum of 1000 units therefore takes 10000 gold in hand; with 9999 this gives 999 and he
    // declines at once.
    const int available = GetProtagonistGold() / 10;
    if (available < 1000) return Says(kNoble, 9337);
    Says(kNoble, 9338);
    while (bIsActive()) {
        Says(kNoble, 9339);
        InteractionTalk().Close();
        const int n = AskGoldAmount(Big5C("要樂捐多少？"), 1000, std::min(available, 100000));
        // A sum under the minimum stands for backing out. Yes to the question asks for the amount
        // again; no costs intimacy like a refusal.
        if (n < 1000) {
            if (Asks(kNoble, 9340)) continue;
            Says(kNoble, 9341);
            bRefuseAndMaybeEnd();
            return;
        }
        const int card = ShowOwnedCatalogueCard(1086);
        // Job 26 is tested first, so a class 8 protagonist who also holds that job is measured by
        // the flat 3000 and not by the sliding minimum. The card lifts either limit.
        if (CourtNobleHero().HasJob(26)) {
            if (n < 3000 && !card) RejectDonation(n);
            else HoldDonationCeremony(n);
        } else if (CourtNobleHero().GetClass() == 8) {
            if (bLordDonationTooSmall(n, Noble().GetIntimacy(), CourtNobleHero().GetNotoriety(), card))
                RejectDonation(n);
            else HoldDonationCeremony(n);
        }
        return;
    }
}

int CCourtNobleScene::RejectDonation(int n) {
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
    Says(kNoble, 9343);
    return bRefuseAndMaybeEnd();
}

// Runs once the sum is accepted: the palace scene, the payment, the contribution, then perhaps a
// post, and last the job's bookkeeping. The order matters, since the post is picked after the
// contribution has risen and its price is taken off that new total.
void CCourtNobleScene::HoldDonationCeremony(int n) {
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
    Says(kNoble, 9344);
    InteractionTalk().Close();
    // The scene turns into the palace, where the official receives the gift.
    g_Navigator.cachedPlace = PLACE_NONE;
    g_Navigator.DrawFacilityBackdrop(17, m_place, PERSON_NONE);
    {
        // The persons are swapped and redrawn in one batch, so the change of scene does not show
        // half done.
        CUpdateScope batch;
        GetWorld().ClearPresentPersons();
        GetWorld().AddPresentPerson(kOfficial);
        GetWorld().AddPresentPerson(kNoble);
        RefreshPersons();
        TransIris(1, 0);
    }
    InteractionTalk().Say(kNoble, 9345, kOfficial);
    InteractionTalk().Say(kOfficial, 9346, kNoble);
    // Person slot 2 is reused from message to message: it holds the protagonist for the noble's
    // words and the noble for the official's. Moving a Say across one of these calls would name
    // the wrong person.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 2);
    InteractionTalk().Say(kNoble, 9347, kOfficial);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(kNoble), 2);
    Says(kOfficial, 9348);
    ISay(9349, kOfficial);
    InteractionTalk().Sound(121);
    PayGold(10 * n);

    const int v = nCourtDonationValue(n, CourtNobleHero().GetNotoriety(), GetProtagonistTable().IsFlag54Set(22));
    const int forceIndex = GetProtagonistLordForce();
    CForce& force = GetForceByIndex(forceIndex);
    // The stored total stops at 255, but v itself stays whole for the narration and the job
    // result: 250 plus 12 is stored as 255 and still told as 12.
    force.SetCourtContribution(std::min(force.GetCourtContribution() + v, kContributionCap));
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(v), 0);
    InteractionTalk().Narrate(8348);

    const int lord = force.GetHeadId();
    // The post goes to the head of the force, not to the protagonist. An invalid id means none is
    // due, and the gift then leaves just the contribution.
    const int post = PickNextPostFor(lord);
    if (bIsValidPostId(post)) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(post), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(lord), 2);
        g_MessageText.SetStringArg(GetPostTable().GetPost(post).GetName().c_str(), 0);
        Says(kOfficial, 9350);
        ISay(9352, kOfficial);
        force.GrantPost(post);
        const int grade = GetPostRecord(post).rank;
        GetAnyPersonById(lord).nAddFame(2 * grade);
        // A post is paid for with the square of its rank plus one: rank 4 costs 25 and brings the
        // lord 8 fame. The floor keeps a total of 20 from turning negative.
        force.SetCourtContribution(std::max(force.GetCourtContribution() - (grade + 1) * (grade + 1), 0));
        if (CourtNobleHero().HasJob(26)) CourtNobleHero().SetJobSecondTarget(post);
        else if (CourtNobleHero().GetClass() >= 6) AddProtagonistCounter(1, 4);
        CheckCourtEnding(forceIndex);
    }
    // Applies with or without a post. The result records v before the price of the post, and the
    // job's funds are reduced in units of n, not in gold.
    if (CourtNobleHero().HasJob(26)) {
        CourtNobleHero().SetJobResult(std::min(v, kResultCap));
        CourtNobleHero().nSubJobFunds(n);
        CourtNobleHero().SetJobStatus(3);
    }
    AddProtagonistSkillExperience(12, 5, 1);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(kNoble), 2);
    Says(kOfficial, 9354);
    Says(kNoble, 9355);
    Leave();
}

// Saying no to the confirmation opens the list again; leaving the list without a force ends the
// choice. Callers must test the result with bIsForceIdInRange, since FACTION_NONE is no force
// index.
int CCourtNobleScene::ChooseTargetForce(const std::vector<uint32_t>& candidates) {
    while (bIsActive()) {
        InteractionTalk().Close();
        const int chosen =
            nChooseForce(candidates.data(), static_cast<int>(candidates.size()), 1360, 0, kForceDialogStyle);
        if (!bIsForceIdInRange(chosen)) return FACTION_NONE;
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(chosen), 0);
        if (Asks(kNoble, 8339)) return chosen;
    }
    return FACTION_NONE;
}

// Flag 6 is checked before the candidates are gathered, and the edict checks the same one, so a
// granted order also closes the way to an edict.
void CCourtNobleScene::IssuePeaceOrder() {
    if (GetProtagonistTable().IsStoryFlagSet(6)) return Says(kNoble, 8336);
    Says(kNoble, 8344);
    Says(kNoble, 8345);
    const int target = ChooseTargetForce(PeaceOrderCandidates());
    if (bIsForceIdInRange(target)) GrantPeaceOrder(target);
}

void CCourtNobleScene::GrantPeaceOrder(int target) {
    CForce& own = GetForceByIndex(GetProtagonistLordForce());
    CForce& other = GetForceByIndex(target);
    const int weight = OrderWeight();
    const int a = own.GetCourtContribution(), b = other.GetCourtContribution();
    if (a < b) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(target), 0);
        return Says(kNoble, 8342);
    }
    // The own contribution plus the weight must beat the target's by more than 90. With 100
    // against 80, a weight of 70 gives 170 against 170 and is refused; 71 is enough. The weight
    // cannot make up for a lower contribution, which was turned away above.
    if (b + 90 >= weight + a) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MyFaction()), 0);
        return Says(kNoble, 8343);
    }
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(target), 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MyFaction()), 1);
    Says(kNoble, 8346);
    InteractionTalk().Narrate(8347);
    AddProtagonistSkillExperience(13, 5, 1);
    AddProtagonistSkillExperience(12, 5, 1);
    other.SetFlag6(1);
    // The contribution is used up whatever its height, so the next post or request has to be
    // earned almost from the start.
    own.SetCourtContribution(1);
    Noble().ReduceIntimacy(20);
    GetProtagonistTable().SetStoryFlag(6, 1);
    Leave();
}

void CCourtNobleScene::IssuePunitiveEdict() {
    if (GetProtagonistTable().IsStoryFlagSet(6)) return Says(kNoble, 8336);
    Says(kNoble, 8337);
    Says(kNoble, 8338);
    const int target = ChooseTargetForce(EdictCandidates());
    if (bIsForceIdInRange(target)) GrantPunitiveEdict(target);
}

// Works like GrantPeaceOrder with a higher bar: the lead must exceed 100, and intimacy must still
// be 60. With 120 against 60, a weight of 40 gives 160 against 160 and fails, while 41 succeeds.
void CCourtNobleScene::GrantPunitiveEdict(int target) {
    const int ownIndex = GetProtagonistLordForce();
    CForce& own = GetForceByIndex(ownIndex);
    CForce& other = GetForceByIndex(target);
    const int weight = OrderWeight();
    const int a = own.GetCourtContribution(), b = other.GetCourtContribution();
    if (a < b || Noble().GetIntimacy() < 60) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(target), 0);
        return Says(kNoble, 8342);
    }
    if (b + 100 >= weight + a) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MyFaction()), 0);
        return Says(kNoble, 8343);
    }
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(target), 0);
    Says(kNoble, 8340);
    InteractionTalk().Narrate(8341);
    AddProtagonistSkillExperience(13, 5, 1);
    AddProtagonistSkillExperience(12, 5, 1);
    // Hostility is stored per direction, so both sides are set, and for unequal times: 60 months
    // for the own force, 30 for the target.
    own.SetHostilityMonths(target, 60);
    other.SetHostilityMonths(MyFaction(), 30);
    for (int j = 0; j < FORCE_COUNT; ++j) {
        if (j == ownIndex || j == target || !GetForceByIndex(j).IsActive()) continue;
        // Active forces whose relation status with the own force is 1 or 3 are drawn in for 30
        // months. This is set on their side alone; the target gains no entry against them here.
        const int status = own.GetRelationStatus(j);
        if (status == 1 || status == 3) GetForceByIndex(j).SetHostilityMonths(target, 30);
    }
    own.SetCourtContribution(1);
    own.SetFriendship(target, 0);
    Noble().ReduceIntimacy(20);
    GetProtagonistTable().SetStoryFlag(6, 1);
    Leave();
}

void CCourtNobleScene::HoldGrandMusicGathering(int noble) {
    // The values fill HouseInvitation by position, so a change in the order of its fields must be
    // followed here.
    RunHouseInvitation(noble, HouseInvitation{5067,
                                              5068,
                                              5069,
                                              5070,
                                              5071,
                                              InvitationDivisor(CourtNobleHero().GetSkillLevel(14)),
                                              25,
                                              -1,
                                              250,
                                              {14, -1},
                                              1,
                                              5});
}
