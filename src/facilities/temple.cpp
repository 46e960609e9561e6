/*
 * Runs a visit to a town's temple as a keeper scene: Enter settles who keeps it, Arrive greets,
 * and RunMenu asks for a row until the player stops or the scene ends. The keeper's id in m_keeper
 * decides the greeting and several of the rows on offer. His intimacy links the services: alms
 * raise it, the appraisal fee is worked out from it, and a letter needs at least 60. The rows are
 * worked out afresh before each question, since an earlier answer can change them.
 */
#include "facilities/temple.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "facilities/rice_dealer.h"
#include "info/person_window.h"
#include "persons/interaction_talk.h"
#include "persons/registration.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

// Books and treasures at the first listing, books alone after an appraisal.
constexpr uint32_t kFirstBookKinds = 0x7E400000, kBookKinds = 0x7E000000;

COfficer& TempleHero() { return GetProtagonist(); }
CProtagonist& TempleState() { return GetProtagonistTable(); }
bool OnPeaceOrder() { return TempleHero().HasJob(24) || TempleHero().HasJob(57) || TempleHero().HasJob(89); }
// One marked force is enough, so a letter written for any force closes the menu row for all of
// them.
bool AnyLetterWritten() {
    for (int f = 0; f < FORCE_COUNT; ++f)
        if (GetForceByIndex(f).IsFlag128Set()) return true;
    return false;
}

// The buffer starts at ITEM_COUNT entries so that the query has room for every item, then shrinks
// to the number it reports.
std::vector<uint32_t> CarriedBooks(uint32_t kinds) {
    std::vector<uint32_t> ids(ITEM_COUNT);
    ids.resize(static_cast<size_t>(QueryCarriedItems(ids, kinds, 0, nullptr)));
    return ids;
}

}  // namespace

int GetTempleKeeper(int town) {
    const int owner = static_cast<CTown&>(GetPlaceById(town)).GetFacilityOwner(11);
    if (owner < 0 || owner >= PERSON_BOUND) return CTempleScene::kMonk;
    if (owner < FIRST_EVENT_PERSON && GetAnyPersonById(owner).GetClass() != 32) return CTempleScene::kMonk;
    return owner;
}

// Areas overlap: towns 211 and 212 both serve provinces 4 and 5. Town 211 takes on 6 and 8 only
// while person 54 is dead or has his home elsewhere than place 227. Every town without a case of
// its own serves 6 to 8.
int bTempleServesProvince(int town, int p) {
    switch (town) {
    case 212: return p == 1 || p == 4 || p == 5;
    case 211: {
        if (p == 4 || p == 5 || p == 7) return 1;
        CPerson& monk = GetAnyPersonById(54);
        const bool atHome = !monk.bIsDead() && monk.GetHomePlaceId() == 227;
        return (p == 6 || p == 8) && !atHome;
    }
    case 201: return p >= 0 && p <= 3;
    default: return p >= 6 && p <= 8;
    }
}

// The draw's bound grows by one per full thousand: n = 500 passes 1, n = 2500 passes 3. The cap of
// 19 is applied before the extra point for n >= 1000, so the result never exceeds 20.
int nAlmsAbsolution(int n) {
    const int k = std::min(static_cast<int>(RandAlt((n + 1000) / 1000)), 19);
    return k + (n >= 1000 ? 1 : 0);
}

CTempleScene::CTempleScene(CPlace& place) : CKeeperScene(place) {}

void CTempleScene::Enter() {
    // This comes first because the presence list, the greeting and the menu all work from
    // m_keeper.
    m_keeper = GetTempleKeeper(m_place);
    GetWorld().AddPresentPerson(m_keeper);
    Open(11, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CTempleScene::Run(int, uint32_t runMode) { RunKeeperVisit(runMode); }

void CTempleScene::Arrive() {
    if (!m_greeting) return;
    TryRivalRemark(12, 8231, 0, 1);
    if (m_keeper < FIRST_TOWNSPERSON) GreetKeeper();
    else Says(m_keeper, 9259);
}

void CTempleScene::GreetKeeper() {
    CPerson& k = GetAnyPersonById(m_keeper);
    if (k.bIsAcquainted()) {
        Says(m_keeper, 9258);
        return;
    }
    // Comes after the acquaintance test above, which has to see the state from before this
    // meeting.
    k.MeetProtagonist();
    GreetStranger(m_keeper, 9255, 9256, 9257);
}

void CTempleScene::FillMenuFlags(uint32_t* shown) {
    const bool person = m_keeper >= 0 && m_keeper < FIRST_GENERIC_OPPONENT;
    const bool own = TempleState().HasOwnFaction() != 0;
    // The id test short-circuits, so the invitation check is not run for a keeper outside the
    // person range.
    const bool invite = person && bCanInviteToHouse(m_keeper, 1, 4);
    shown[0] = person;
    shown[1] = !own;
    shown[2] = Me() != 54;
    shown[3] = 1;
    shown[4] = OnPeaceOrder() && !IsUpperLordRetainer() && person && !AnyLetterWritten();
    shown[5] = invite && TempleHero().HasJob(120);
    shown[6] = invite && TempleHero().HasJob(124);
}

void CTempleScene::RunMenu() {
    static const char* const kLabels[kRows] = {Big5C("人物情報"),  Big5C("學習禮法"),   Big5C("鑑定書物"),
                                               Big5C("布施"),      Big5C("拜託介紹狀"), Big5C("請求闡述法話"),
                                               Big5C("學僧的介紹")};
    uint32_t shown[kRows];
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, kRows, 91, nullptr, nullptr, shown, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        FillMenuFlags(shown);
        // The menu description points at the shown array, so the flags just written there are the
        // ones this question uses.
        switch (InteractionTalk().AskMenu(&menu, m_keeper, 9260, Me())) {
        case 0:
            InteractionTalk().Close();
            ShowPersonWindow(m_keeper, 1280);
            break;
        case 1: LearnSkill(12, m_keeper); break;
        case 2:
            AppraiseBooks();
            TryRegisterPerson(m_keeper, 5);
            break;
        case 3:
            Donate();
            TryRegisterPerson(m_keeper, 5);
            break;
        case 4: AskIntroduction(); break;
        // Both invitation rows end the visit whether or not they succeed; their results are not
        // looked at.
        case 5:
            bTryRecruitBySermon();
            Leave();
            break;
        case 6:
            bTryRecruitStudentMonk();
            Leave();
            break;
        default: return;
        }
    }
}

void CTempleScene::Donate() {
    const int gold = GetProtagonistGold();
    if (gold < 10) return Says(m_keeper, 8232);
    Says(m_keeper, 8233);
    InteractionTalk().Close();
    // The amount is asked in units of 10 gold: with 57 gold the limit is 5, and giving 5 costs 50.
    // The check for 10 gold above keeps the limit at 1 or more.
    const int n = InteractionTalk().AskAmount(1, gold / 10, Big5C("貫"), Big5C("要布施多少錢？"));
    if (n < 1) return;
    PayGold(10 * n);
    // Intimacy grows with the square root of the gift, plus one: 1 unit adds 2, 100 units add 11.
    // Many small gifts therefore raise it faster than one large gift of the same total.
    GetAnyPersonById(m_keeper).AddIntimacy(static_cast<int>(ISqrt(static_cast<uint32_t>(n))) + 1);
    const int k = nAlmsAbsolution(n);
    if (k > 0) {
        InteractionTalk().Sound(123);
        Says(m_keeper, 8234);
        TempleHero().nSubNotoriety(k);
    } else {
        Says(m_keeper, 8235);
    }
}

void CTempleScene::AppraiseBooks() {
    std::vector<uint32_t> books = CarriedBooks(kFirstBookKinds);
    if (books.empty()) return Says(m_keeper, 9261);
    CPerson& k = GetAnyPersonById(m_keeper);
    // Worked out once, so the same fee holds for every item of this visit, even if intimacy
    // changes in between.
    const int fee = nAppraisalFee(k.GetIntimacy());
    g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 0);
    if (GetProtagonistGold() < fee) return Says(m_keeper, 9262);
    if (!Asks(m_keeper, 9263)) return;
    while (bIsActive()) {
        Says(m_keeper, 9264);
        InteractionTalk().Close();
        const int item = InteractionTalk().ShowItemList(books.data(), static_cast<int>(books.size()));
        if (!bIsValidItemId(item)) return;
        HandOverAppraisal(m_keeper, item, 9265, fee, 1);
        CompleteFetchCommission(item);
        // The list is read again after each appraisal and now leaves out the treasures. Someone
        // who carries only treasures thus gets one appraisal, after which the empty list ends the
        // loop.
        books = CarriedBooks(kBookKinds);
        if (books.empty() || GetProtagonistGold() < fee) return;
    }
}

void CTempleScene::AskIntroduction() {
    CPlace& target = GetPlaceById(TempleHero().GetJobTarget());
    const int holder = target.GetHolderId();
    const int faction = bIsAnyPersonId(holder) ? GetAnyPersonById(holder).GetFactionId() : FACTION_NONE;
    // Leaves without a word when the job's target place has no holder belonging to a force. The
    // check also matters further down, where the faction id is used directly as a force index.
    if (GetFactionKind(faction) != FACTION_KIND_FORCE) return;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 0);
    Says(m_keeper, 8236);
    if (GetAnyPersonById(m_keeper).GetIntimacy() < 60) return Says(m_keeper, 8237);
    if (!bTempleServesProvince(m_place, target.GetProvince())) return Says(m_keeper, 8238);
    Says(m_keeper, 8239);
    InteractionTalk().Narrate(8240);
    Says(m_keeper, 8241);
    // Reached only after both refusals are passed. This marks the force as having its letter, the
    // state AnyLetterWritten looks for when the menu is next filled.
    GetForceByIndex(faction).SetFlag7(1);
}

namespace {

// Five message ids run on from first, so the sermon uses 5143 to 5147 and the student monk 5148 to
// 5152. The level is the mean of skills 13 and 12 rounded up: 2 and 3 give (2 + 3 + 1) / 2 = 3.
HouseInvitation MonkInvitation(int first) {
    const int level = (TempleHero().GetSkillLevel(13) + TempleHero().GetSkillLevel(12) + 1) / 2;
    return HouseInvitation{first, first + 1, first + 2, first + 3, first + 4, InvitationDivisor(level),
                           25,    -1,        250,       {13, 12},  1,         4};
}

}  // namespace

int CTempleScene::bTryRecruitBySermon() { return RunHouseInvitation(m_keeper, MonkInvitation(5143)); }
int CTempleScene::bTryRecruitStudentMonk() { return RunHouseInvitation(m_keeper, MonkInvitation(5148)); }
