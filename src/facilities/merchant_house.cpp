#include "facilities/merchant_house.h"

#include "facilities/castle_hall.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/person_window.h"
#include "info/sect_lists.h"
#include "minigames/mini_games.h"
#include "persons/audiences.h"
#include "persons/council_reports.h"
#include "persons/entering_service.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "persons/leaving_service.h"
#include "persons/lord_diplomacy.h"
#include "persons/martial_arts.h"
#include "persons/music.h"
#include "persons/orders_at_facility.h"
#include "persons/shared_steps.h"
#include "persons/valuable_search.h"
#include "persons/visit_greeting.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/commissions.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kMerchantHouseTalkZ = 1792;

COfficer& MerchantHouseHero() { return GetProtagonist(); }
CProtagonist& MerchantHouseState() { return GetProtagonistTable(); }
CPerson& MerchantHousePerson(int id) { return GetAnyPersonById(id); }
uint16_t& MerchantHouseVisited() { return GetWorld().CWorldHeader::Record().chosenPerson; }
// Narrower than the 0 to 1059 range used where intimacy is raised or lowered: a keeper numbered
// 1000 to 1059 can gain or lose intimacy, yet fails this test and so is priced as a stranger.
bool IsPerson(int id) { return id >= 0 && id < 1000; }
int MyFaction() { return MerchantHouseHero().GetFactionId(); }
// Drops bit 0 and keeps bits 1 and 2 as one number: flags of 6 (binary 110) give 3, flags of 1
// give 0. Zero is what the purchase orders 123 and 136 wait for.
int HouseFlags12() { return (MerchantHouseState().GetHouseFlags() >> 1) & 3; }

// The items every house sells, then the lists of the nine sales tendencies.
constexpr int kFixedGoods[15] = {26, 39, 75, 83, 112, 142, 157, 158, 159, 169, 176, 196, 202, 245, 246};
// The reference stays valid because the lists are static. A tendency outside 0 to 8 gets the empty
// list, so the house then sells just the fixed goods and the keeper's own items.
const std::vector<int>& TendencyGoods(int tendency) {
    static const std::vector<int> kLists[9] = {
        {25, 73, 74, 110, 111, 137, 151, 152, 161, 162, 179, 182, 183, 185, 164, 191, 192, 193, 194, 195, 209},
        {23, 24, 33, 35, 36, 37, 38, 70, 71, 72, 73, 74, 81, 82, 165, 166, 167, 168},
        {23, 105, 106, 107, 108, 109, 110, 111, 118, 119, 120, 121, 138, 140, 141, 165, 166, 167, 168},
        {73, 74, 110, 111, 201, 206, 207, 208, 209, 226, 227, 228, 229, 240, 241, 242, 243, 244},
        {73,  74,  110, 111, 151, 152, 161, 162, 163, 164, 165, 166, 167, 168, 172,
         173, 175, 179, 180, 181, 182, 183, 185, 191, 192, 193, 194, 195, 209},
        {25, 85, 86, 87, 88, 137, 139, 184, 206, 207, 208, 209},
        {23, 73, 74, 87, 88, 138, 140, 141, 206, 207, 208, 209},
        {23, 87, 88, 91, 92, 93, 96, 97, 98, 140, 141, 153, 154, 155, 156},
        {23, 81, 82, 141, 163, 164, 165, 166, 167, 168, 172, 173, 175, 293},
    };
    static const std::vector<int> kNone;
    return tendency >= 0 && tendency < 9 ? kLists[tendency] : kNone;
}

// The position of a label is the row number shared by FillMenuFlags and RunRow. Inserting or
// moving a label means renumbering both, or a row will be shown under one condition and run
// another action.
const char* const* MenuLabels() {
    static const char* const kLabels[CMerchantHouseScene::kRows] = {
        Big5C("人物情報"),       Big5C("支店情報"),
        Big5C("販路護衛"),       Big5C("交涉銷售通路"),
        Big5C("買進物品"),       Big5C("賣出物品"),
        Big5C("學習算術"),       Big5C("請求限制通關"),
        Big5C("指名為御用商人"), Big5C("將該御用商人除藉"),
        Big5C("買進強弩"),       Big5C("奉公"),
        Big5C("請辭"),           Big5C("獻上"),
        Big5C("送禮"),           Big5C("外交"),
        Big5C("海外交易"),       Big5C("拜師"),
        Big5C("給與印可狀"),     Big5C("召為武術家"),
        Big5C("解雇武術家"),     Big5C("學習武功"),
        Big5C("品樂"),           Big5C("招待至茶室"),
        Big5C("推舉屬下"),       Big5C("委託幫忙"),
    };
    return kLabels;
}

bool OnOrder(int type) { return MerchantHouseHero().HasJob(type) != 0; }

}  // namespace

// ------------------------------------------------------------------ queries

int bHasSupplyJob(int person) {
    if (!IsPerson(person)) return 0;
    CPerson& p = MerchantHousePerson(person);
    return p.HasJob(8) || p.HasJob(98) || p.HasJob(2) ? 1 : 0;
}

// Used by bIsRivalContestDue to let a busy protagonist be challenged: a running order blocks the
// contest unless it is one of these four types.
int bHasTrainingJob(int person) {
    if (!IsPerson(person)) return 0;
    CPerson& p = MerchantHousePerson(person);
    return p.HasJob(0) || p.HasJob(32) || p.HasJob(63) || p.HasJob(94) ? 1 : 0;
}

// The roll comes first, so a random number is drawn on each call, even when a later test would
// refuse. After that the rival must be a person without an order, the protagonist free or on a
// training order, counter 17 at zero, and the rival's level in skill 11 at least equal to the
// protagonist's: 2 against 2 passes, 1 against 2 does not.
int bIsRivalContestDue(int keeperFaction) {
    if (Chance(90) || keeperFaction == MyFaction()) return 0;
    const int rival = GetProtagonistRival();
    if (!IsPerson(rival) || MerchantHousePerson(rival).bHasJobStatus()) return 0;
    if (MerchantHouseHero().bHasJobStatus() && !bHasTrainingJob(GetProtagonistId())) return 0;
    if (MerchantHouseState().GetCounter(17) != 0) return 0;
    return MerchantHousePerson(rival).GetSkillLevel(11) >= MerchantHouseHero().GetSkillLevel(11) ? 1 : 0;
}

// Offers a single entry, so a result other than 0 means the player backed out and 0 is returned,
// which keeps him in the house. Otherwise the order type follows the kind of his faction: 25 for a
// force, 58 for a mountain band, 90 for the rest.
int MerchantDiplomacyAction(int keeper, int keeperFaction) {
    (void)keeper;
    static const char* const kLabels[1] = {Big5C("親善")};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 1, 89, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    if (InteractionTalk().RunMenu(&menu) != 0) return 0;
    const int kind = GetProtagonistFactionKind();
    const int order = kind == FACTION_KIND_FORCE ? 25 : kind == FACTION_KIND_MOUNTAIN_BAND ? 58 : 90;
    return DispatchDiplomacyJob(order, keeperFaction);
}

// --------------------------------------------------------------- the scene

CMerchantHouseScene::CMerchantHouseScene(CPlace& place) : CKeeperScene(place) {}

CTown& CMerchantHouseScene::Town() const { return GetTownById(m_place); }

// Null when no house is set, so callers test the pointer before use. Enter leaves m_house either
// at a valid index or at -1.
CMerchantHouse* CMerchantHouseScene::House() const {
    return m_house >= 0 ? &GetMerchantHouseTable().GetHouse(m_house) : nullptr;
}

// The intimacy that sets prices and unlocks the keeper's own items. A keeper outside 0 to 999
// gives 0, which means full price when buying.
int CMerchantHouseScene::nListIntimacy() const {
    return IsPerson(m_keeper) ? MerchantHousePerson(m_keeper).GetIntimacy() : 0;
}

int CMerchantHouseScene::nIntimacy() const {
    return m_keeper >= 0 && m_keeper < 1060 ? MerchantHousePerson(m_keeper).GetIntimacy() : 0;
}

// Picks who receives the player and which house's goods are shown. The house must be settled
// before the branch lookup, and the keeper before he is added to the persons present.
void CMerchantHouseScene::Enter() {
    const int t = MerchantHouseVisited();
    if (IsPerson(t)) {
        CPerson& p = MerchantHousePerson(t);
        const int index = p.GetMerchantHouseIndex();
        // A person of no house is served as the first house's: its goods and
        // branches are the ones shown.
        m_house = bIsValidMerchantHouseIndex(index) ? index : 0;
        m_keeperFaction = p.GetFactionId();
        m_keeper = p.IsAbsent() || MerchantHouseState().IsCompanion(t) ? kClerk : t;
    } else {
        // Nobody in particular was visited, so the protagonist's own faction is taken as the
        // keeper's. A house is set only if that faction is a merchant house; otherwise m_house is
        // -1 and goods come from the fixed list and the keeper's own items.
        m_keeperFaction = GetProtagonistFactionId();
        m_house = GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE ? GetProtagonistMerchantHouse() : -1;
        if (!bIsValidMerchantHouseIndex(m_house)) m_house = -1;
        m_keeper = t >= 1000 && t < 1100 ? t : kClerk;
    }
    m_branch = kNoBranch;
    if (CMerchantHouse* h = House()) {
        // A result outside 0 to kNoBranch - 1 is folded into kNoBranch, so later comparisons have
        // a single value for no branch in this region.
        const int b = h->nFindBranchInRegionOf(m_place);
        m_branch = b >= 0 && b < kNoBranch ? b : kNoBranch;
    }
    GetWorld().AddPresentPerson(m_keeper);
    Open(kFacility, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

// An invalid place returns before BeginScene, so EndScene is not owed there; the other paths reach
// it at the bottom. The repeated bIsActive tests are needed because the greeting, the menu and its
// actions can each end the visit.
void CMerchantHouseScene::Run(int, uint32_t runMode) {
    if (!bIsValidPlaceId(m_place)) return;
    BeginScene(this, runMode, 2);
    // Settled before any talk: if a voyage was concluded, the scene is left and the greeting and
    // menu below are skipped.
    if (SettleOverseasVoyage()) Leave(0);
    if (bIsActive()) {
        g_MessageWindow.Begin(kMerchantHouseTalkZ);
        // A refused arrival ends the visit. The arrival check may already have sent the player to
        // the council hall, and that destination must survive, so the place view is set only when
        // another one is in force.
        if (m_greeting && !bCheckArrival()) {
            SetLeaveFlag();
            if (g_Navigator.destination != DEST_COUNCIL_HALL) g_Navigator.GoTo(DEST_PLACE_VIEW);
        }
        if (bIsActive()) {
            MerchantHousePerson(m_keeper).MeetProtagonist();
            RefreshPersons();
            RunMenu();
        }
        InteractionTalk().Close();
        // Cancelling the menu does not leave the house: RunMenu returns with the scene still
        // active, and the controls are then shown for the modal loop.
        if (bIsActive()) {
            SetControlsShown(1);
            RunModal();
        }
    }
    EndScene(this);
}

// ----------------------------------------------------------------- arrival

int CMerchantHouseScene::bCheckArrival() {
    const int k = m_keeper, kf = m_keeperFaction, me = GetProtagonistId();
    CProtagonist& state = MerchantHouseState();
    if (state.HasOwnFaction()) {
        const int n = state.nCountProjects();
        if (kf == MyFaction()) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(state.GetProjectPlace(0)), 0);
            Says(k, 5133);
            return 0;
        }
        bool project = false;
        for (int i = 1; i < n && !project; ++i) project = state.GetProjectFaction(i) == kf;
        if (project) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(state.GetProjectFaction(0)), 0);
            Says(k, 5131);
            return 0;
        }
        for (int i = 0; i < n; ++i) {
            if (state.GetProjectPlace(i) != m_place) continue;
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(state.GetProjectFaction(0)), 0);
            Says(k, 5132);
            return 0;
        }
    }
    CMerchantHouse* house = House();
    // A member of the keeper's faction is received only at the house's main branch; at another
    // branch he gets one line and the visit ends.
    if (house && kf == MyFaction() && house->GetMainBranch() != m_branch) {
        Says(k, 16434);
        return 0;
    }
    if (SearchValuableOnVisit(k)) return 0;
    const int rival = GetProtagonistRival();
    if (IsPerson(rival)) {
        // The two rival scenes exclude each other, and the supply one is tried first. If its roll
        // fails, the contest is still considered.
        if (bHasSupplyJob(me) && Chance(15) && bHasSupplyJob(rival)) {
            InteractionTalk().Say(rival, 9041, me);
        } else if (bIsRivalContestDue(kf)) {
            InteractionTalk().Say(rival, 8199, me);
            // bIsRivalContestDue refuses while this counter is not zero, so the challenge cannot
            // repeat until it has run down.
            state.SetCounter(17, 10);
        }
    }
    if (k >= 0 && k < 1060) {
        CPerson& keeper = MerchantHousePerson(k);
        const int houseFaction = m_house >= 0 ? MerchantHouseIndexToFactionId(m_house) : FACTION_NONE;
        // The test for no house is needed as well: with m_house at -1 the house faction is
        // FACTION_NONE, and a protagonist without a faction would otherwise match it and be
        // greeted as a member.
        if (MyFaction() != houseFaction || houseFaction == FACTION_NONE) {
            if (keeper.bIsAcquainted()) {
                Says(k, 9184);
            } else {
                Says(k, 9180);
                ISay(9181, k);
                const int title = GetProtagonistDisplayTitle();
                // The bound excludes 1118, the value for no title. A titled stranger is greeted by
                // his title, with a separate line for notoriety titles; one without a title is
                // greeted by his faction.
                if (title >= 0 && title <= 1117) {
                    g_MessageText.SetFaceArg(static_cast<uint32_t>(title), 0);
                    Says(k, IsNotorietyTitle(title) ? 13056 : 13030);
                } else {
                    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MyFaction()), 0);
                    Says(k, 9182);
                }
                keeper.MeetProtagonist();
            }
        } else if (MerchantHouseHero().GetHomePlaceId() == m_place && MerchantHouseHero().IsClassInLowerFive()) {
            if (MerchantHouseHero().GetJobType() == 142) return 1;
            const int council = GetWorld().CWorldHeader::Record().councilCountdown;
            // A progress talk needs the council still ahead and either days left on the order or
            // no order at all. An order with 0 days left, or a council countdown of 0, goes to the
            // scolding instead, whose result 3 sends the player to the council hall.
            if ((MerchantHouseHero().GetJobDaysLeft() != 0 || !MerchantHouseHero().bHasJobStatus()) && council != 0) {
                if (MerchantHouseHero().bHasJobStatus()) ReportOrderProgress();
                else Says(k, 6408);
            } else if (ScoldMissedCouncil(k, m_place) == 3) {
                g_Navigator.GoTo(DEST_COUNCIL_HALL);
            }
            return 0;
        } else {
            Says(k, 6408);
        }
    } else {
        Says(k, 9186);
    }
    if (state.HasOwnFaction() && HouseFlags12() == 0) {
        // These lines are said only while the two house flag bits are zero; CompletePurchase sets
        // them once the ordered goods are bought.
        if (MerchantHouseHero().GetJobType() == 123) ISay(5134, k);
        else if (MerchantHouseHero().GetJobType() == 136) ISay(5141, k);
    }
    TryCommissionWithPerson(k);
    return 1;
}

// When the report is taken up, the destination is set here, and Run leaves the council hall in
// place instead of overwriting it with the place view.
void CMerchantHouseScene::ReportOrderProgress() {
    if (ReportOrderInHall(*this, m_keeper, m_place)) {
        SetLeaveFlag();
        g_Navigator.GoTo(DEST_COUNCIL_HALL);
    }
}

// -------------------------------------------------------------------- menu

void CMerchantHouseScene::FillMenuFlags(uint32_t* shown) {
    const int k = m_keeper, mine = MyFaction(), me = GetProtagonistId();
    const bool person = IsPerson(k);
    // A reference needs a target, so the protagonist fills in when the keeper is no person. Flags
    // that read it must also test person, or they would describe the player himself.
    CPerson& keeper = MerchantHousePerson(person ? k : me);
    CPerson& hero = MerchantHouseHero();
    CProtagonist& state = MerchantHouseState();
    const bool own = state.HasOwnFaction() != 0;
    const int houseFaction = m_house >= 0 ? MerchantHouseIndexToFactionId(m_house) : FACTION_NONE;
    const bool notKf = mine != m_keeperFaction;
    // Shared by the gift, music and, through its two halves, both gift rows: a keeper who already
    // received something today or has a tea party is not offered more.
    const bool giftsClear = person && !keeper.bReceivedGiftToday() && !keeper.bHasTeaParty();
    const bool superior = person && hero.GetSuperiorId() == k;
    const bool master = person && hero.GetSwordMaster() == k;
    const bool topKeeper = person && keeper.IsClassInTopSet();
    const bool masterKeeper = person && keeper.GetClass() == 13;
    const int cls = hero.GetClass();
    const int kind = GetProtagonistFactionKind();
    const bool lordMaster = cls == 8 && masterKeeper && m_house >= 0;
    const int force = GetProtagonistLordForce();
    // The range check stands before the table access, so a protagonist without a valid force never
    // indexes the table. Rows 8 and 9 split on this value: naming the house as purveyor shows only
    // without the tie, striking it off only with it.
    const bool forceHas =
        lordMaster && bIsForceIdInRange(force) && GetForceTable().GetForce(force).bTradesWithHouse(m_house);
    for (int i = 0; i < kRows; ++i) shown[i] = 0;
    shown[0] = person;
    shown[1] = m_house >= 0 && mine == houseFaction;
    shown[2] = topKeeper && (cls == 18 || cls == 23);
    const int target = hero.GetJobTarget();
    // Shown only when the keeper heads the very faction the order aims at. The target is checked
    // for validity before it is looked up.
    shown[3] =
        (OnOrder(42) || OnOrder(73)) && bIsValidFactionId(target) && person && GetFactionById(target).GetHeadId() == k;
    shown[4] = notKf;
    shown[5] = notKf;
    shown[6] = notKf && !own;
    shown[7] = forceHas && GetTradeRouteTable().CountTradeRoutesOfHouse(m_house) > 0;
    shown[8] = lordMaster && !forceHas;
    shown[9] = forceHas;
    shown[10] = notKf && m_house >= 0 &&
                (OnOrder(8) || OnOrder(98) ||
                 ((kind == FACTION_KIND_FORCE || kind == FACTION_KIND_MERCHANT_HOUSE) && hero.IsClassInUpperSet()));
    shown[11] = person && hero.HasNoClass();
    shown[12] = superior && hero.IsClassInLowerFive();
    // Rows 13 and 14 run the same action and differ only in wording: one for a superior or sword
    // master, the other for everybody else, so both are never shown together.
    shown[13] = giftsClear && (superior || master);
    shown[14] = giftsClear && !superior && !master;
    shown[15] = topKeeper && hero.IsClassInUpperSet() && kind != FACTION_KIND_MERCHANT_HOUSE;
    shown[16] = masterKeeper && cls == 23 && m_house >= 0;
    shown[17] = CanBecomeDisciple(k);
    shown[18] = CanGrantLicence(k);
    shown[19] = CanHireMartialArtist(k);
    shown[20] = CanDismissMartialArtist(k);
    shown[21] = CanLearnMartialArt(k);
    shown[22] = giftsClear && kind != FACTION_KIND_MOUNTAIN_BAND && kind != FACTION_KIND_WATER_BAND;
    const int status23 = person ? keeper.GetFormerRelationFlag() : 0;
    shown[23] = person && GetProtagonistCalling() == 4 && state.nCountCompanions() < 2 && !state.IsCompanion(k) &&
                k != state.GetRivalPerson() && !keeper.bHasAttackExperience() && (status23 == 0 || status23 == 3);
    const bool ownLord = topKeeper && keeper.GetFactionId() == mine;
    // Scratch space for the queries below; only the counts they return are used.
    uint32_t ids[STATUS_PERSON_COUNT];
    shown[24] = ownLord && QuerySubordinates(me, ids, 0, nullptr, PLACE_NONE, 7) > 0;
    bool retainers = ownLord && hero.IsClassInUpperSet() && hero.GetVassalStatus() == 1;
    if (retainers) {
        const int attached = QuerySubordinates(me, ids, 0, nullptr, PLACE_NONE, 4);
        const int free = QuerySubordinates(k, ids, 0x40000000u, IsFreeRetainerCandidate, m_place, 1);
        // At most three retainers may already be attached, and the lord must have at least five
        // free. With 3 attached and 5 free, 5 - 1 = 4 exceeds 3 and the row is shown; with 4 free
        // it is not.
        retainers = attached < 4 && free > 4 && free - 1 > attached;
    }
    shown[25] = retainers;
}

void CMerchantHouseScene::RunMenu() {
    uint32_t shown[kRows];
    MenuDesc menu;
    // The descriptor is set up once with the flag array still unfilled. FillMenuFlags rewrites
    // that array before each question, so a row can appear or vanish after an action, such as the
    // gift row once a gift was given.
    InitMenuDesc(&menu, MenuLabels(), kRows, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    const int me = GetProtagonistId();
    int question = 9187;
    // The question is chosen once, before the loop. A superior's wording wins over the one for a
    // member of a rival merchant house.
    if (MerchantHouseHero().GetSuperiorId() == m_keeper) question = 6409;
    else if (GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE && MyFaction() != m_keeperFaction)
        question = 13116;
    while (bIsActive()) {
        FillMenuFlags(shown);
        const int choice = InteractionTalk().AskMenu(&menu, m_keeper, static_cast<MessageId>(question), me);
        if (choice < 0 || choice >= kRows) return;
        if (!RunRow(choice)) return;
    }
}

// Returns false only for an unknown row. An action that ends the visit does so through the scene's
// leave state, which RunMenu tests before asking again, and not through this return value.
bool CMerchantHouseScene::RunRow(int row) {
    const int k = m_keeper;
    auto result = [this](int r) {
        if (r) Leave(1);
    };
    auto leaveWhenNonZero = [this](int r) {
        if (r) Leave(0);
    };
    // The opposite sense of the helper above: the martial-arts actions return 0 when the visit
    // must end. Swapping the two helpers would throw the player out after the wrong outcome.
    auto stayWhenNonZero = [this](int r) {
        if (!r) Leave(0);
    };
    switch (row) {
    case 0:
        InteractionTalk().Close();
        ShowPersonWindow(k, 1280);
        break;
    case 1: ShowBranches(); break;
    case 2: EscortSalesRoutes(); break;
    case 3: NegotiateTradeRoute(k); break;
    case 4: BuyItems(); break;
    case 5: SellItems(); break;
    case 6: LearnSkill(11, k); break;
    case 7: RequestPassageRestriction(); break;
    case 8: AppointPurveyor(); break;
    case 9: StrikeOffPurveyor(); break;
    case 10: BuyCrossbows(); break;
    case 11:
        InteractionTalk().Close();
        result(EnterService(k, 0));
        break;
    case 12: Resign(); break;
    case 13:
    case 14: leaveWhenNonZero(PresentGiftAction(k)); break;
    case 15: leaveWhenNonZero(MerchantDiplomacyAction(k, m_keeperFaction)); break;
    case 16:
        if (StartOverseasVoyage()) SetLeaveFlag();
        break;
    case 17: BecomeDiscipleAction(k); break;
    case 18: GrantLicenceAction(k); break;
    case 19: stayWhenNonZero(HireMartialArtistAction(k)); break;
    case 20: stayWhenNonZero(DismissMartialArtistAction(k)); break;
    case 21: stayWhenNonZero(LearnMartialArtAction(k)); break;
    case 22: leaveWhenNonZero(PlayMusicAction(k)); break;
    case 23: leaveWhenNonZero(InviteToTeaRoom(k)); break;
    case 24: RecommendSubordinate(k); break;
    case 25: AskForAttachedRetainer(k); break;
    default: return false;
    }
    return true;
}

// --------------------------------------------------------------- the goods

int CMerchantHouseScene::ListGoodsForSale(uint32_t* out) {
    int n = 0;
    for (int id : kFixedGoods) out[n++] = static_cast<uint32_t>(id);
    if (CMerchantHouse* h = House())
        for (int id : TendencyGoods(h->GetSalesTendency())) out[n++] = static_cast<uint32_t>(id);
    // The keeper's own unique items, house or no house, as his intimacy
    // unlocks them (a keeper who is no person 0..999 counts as a stranger).
    const int intimacy = nListIntimacy();
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        const int grade = item.GetGrade();
        if (grade < 5 || item.GetKind() == 25 || item.GetOwner() != m_keeper) continue;
        // Each grade above 5 needs 25 more intimacy: grade 5 unlocks at 15, grade 6 at 40, grade 7
        // at 65. At intimacy 39 a grade 6 item is still hidden.
        if ((grade - 5) * 25 + 15 > intimacy) continue;
        out[n++] = static_cast<uint32_t>(id);
    }
    return n;
}

void CMerchantHouseScene::BuyItems() {
    const int k = m_keeper;
    Says(k, 9188);
    InteractionTalk().Close();
    std::vector<uint32_t> goods(kMaxGoods), prices(kMaxGoods);
    while (bIsActive()) {
        // Read again on each pass because a purchase raises intimacy, which can lower the prices
        // and unlock further items.
        const int intimacy = nListIntimacy();
        const int n = ListGoodsForSale(goods.data());
        for (int i = 0; i < n; ++i) {
            const int v = GetItemById(static_cast<int>(goods[static_cast<size_t>(i)])).GetValue();
            // One tenth of a percent off per point of intimacy. For a value of 2000 at intimacy
            // 50, 50 * 2000 / 1000 = 100 comes off and the price is 1900. The same formula below
            // must stay in step, so the price asked matches the list.
            prices[static_cast<size_t>(i)] = static_cast<uint32_t>(v - intimacy * v / 1000);
        }
        const int item = InteractionTalk().ChooseItemPriced(goods.data(), prices.data(), n);
        if (item < 0 || item >= ITEM_COUNT) return;
        CItem& it = GetItemById(item);
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        const int v = it.GetValue();
        int price = v - intimacy * v / 1000;
        const int gold = GetProtagonistGold();
        if (price > gold) {
            Says(k, 9189);
            continue;
        }
        int count = 1;
        // Items of grade 5 and up are sold singly, so the count stays 1 and no amount is asked.
        if (it.GetGrade() < 5) {
            const int held = it.GetCount();
            if (held >= 99) {
                Says(k, 9190);
                continue;
            }
            g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
            Says(k, 9191);
            InteractionTalk().Close();
            // Limits the amount by the stack of 99 and by the purse. With 98 held, 5000 gold and a
            // price of 1900, the purse allows 2 but the stack only 1. The max keeps a price
            // rounded down to 0 from dividing by zero.
            const int most = std::min(99 - held, gold / std::max(price, 1));
            count = InteractionTalk().AskAmount(1, most, Big5C("個"),
                                                g_FormatRing.Format(Big5C("要買幾個？\n(1～%d)"), most));
            if (count < 1) continue;
            // From here price is the total for the lot, and that is what is haggled over and paid.
            price *= count;
        }
        g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
        g_MessageWindow.ShowMessageToPlayer(k, 9192, 0);
        if (bHaggle(price, 1)) CompletePurchase(item, count, price);
    }
}

void CMerchantHouseScene::SellItems() {
    const int k = m_keeper, me = GetProtagonistId();
    bool first = true;
    std::vector<uint32_t> items(ITEM_COUNT), prices(ITEM_COUNT);
    while (bIsActive()) {
        // Queried afresh on each pass, since a sale changes what the protagonist holds; selling
        // the last item ends the loop through the empty list.
        const int n = QueryItems(items, 0, (1u << 19) | (1u << 18) | (1u << 24), nullptr, me);
        if (n == 0) {
            Says(k, 9200);
            return;
        }
        const int intimacy = nListIntimacy();
        for (int i = 0; i < n; ++i) {
            const int v = GetItemById(static_cast<int>(items[static_cast<size_t>(i)])).GetValue();
            prices[static_cast<size_t>(i)] = static_cast<uint32_t>(intimacy * v * 2 / 1000 + v * 3 / 10);
        }
        if (first) Says(k, 9201);
        first = false;
        const int item = InteractionTalk().ChooseItemPriced(items.data(), prices.data(), n);
        if (item < 0 || item >= ITEM_COUNT) return;
        CProtagonist& state = MerchantHouseState();
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        // The item a running commission asks for cannot be sold, and trying to do so ends the
        // selling altogether.
        if (state.GetWorkKind() == 1 && state.bHasJob() && state.GetWorkTarget() == item) {
            ISay(10453, k);
            return;
        }
        CItem& it = GetItemById(item);
        // One piece is held back when the item is equipped. With 4 held and one worn, 1 to 3 can
        // be sold; with a single piece the sale is refused.
        int kept = 0;
        if (state.GetEquippedWeapon() == item || state.GetEquippedArmour() == item) {
            if (it.GetCount() <= 1) {
                Says(k, 8217);
                continue;
            }
            kept = 1;
        }
        const int v = it.GetValue();
        int offer = intimacy * v / 1000 + v * 2 / 10;
        int count = 1;
        if (it.GetGrade() < 5) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(offer), 0);
            Says(k, 9202);
            InteractionTalk().Close();
            count =
                InteractionTalk().AskAmount(1, it.GetCount() - kept, Big5C("個"),
                                            g_FormatRing.Format(Big5C("要賣幾個？\n(1～%d)"), it.GetCount() - kept));
            if (count < 1) continue;
            offer *= count;
        }
        g_MessageText.SetNumberArg(static_cast<uint32_t>(offer), 0);
        g_MessageWindow.ShowMessageToPlayer(k, 9203, 0);
        if (bHaggle(offer, 0)) CompleteSale(item, count, offer);
    }
}

// Returns 1 when a deal stands, with price holding the agreed total; on 0 the callers drop the
// price. Accepting at once keeps the price as it is and earns no experience.
int CMerchantHouseScene::bHaggle(int& price, int buying) {
    const int k = m_keeper;
    int answer;
    for (;;) {
        answer = AskNegotiateOrAccept();
        if (answer == 1) return 1;
        if (answer != 0) {
            Says(k, 9199);
            return 0;
        }
        // Haggling over 1 gold is turned down and the question asked again, since any positive
        // score would round the price to 0: 499 * 1 / 500 is 0.
        if (buying && price <= 1) {
            ISay(2160, k);
            continue;
        }
        break;
    }
    InteractionTalk().Close();
    const int score = PlayHaggleGame(buying ? 1 : 0, k);
    // Tested before the score, so a game broken off by a shell request costs neither intimacy nor
    // the visit.
    if (!CheckNoShellRequest()) return 0;
    if (score == 0) {
        DismissAfterFailedHaggle();
        return 0;
    }
    // The score moves the price by that many five-hundredths. On 1000 gold a score of 100 gives
    // 400 * 1000 / 500 = 800 when buying and 600 * 1000 / 500 = 1200 when selling.
    price = buying ? (500 - score) * price / 500 : (500 + score) * price / 500;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
    g_MessageWindow.ShowMessageToPlayer(k, 9194, 0);
    // Walking away from a price won by haggling costs 10 intimacy, a day and the visit, which is
    // harsher than losing the game, at 5 intimacy and the visit.
    if (AskAcceptOrCancel() != 0) {
        Says(k, buying ? 8223 : 8224);
        if (k >= 0 && k < 1060) MerchantHousePerson(k).ReduceIntimacy(10);
        PassDays(1);
        Leave(1);
        return 0;
    }
    if (score >= 70) {
        AddProtagonistSkillExperience(13, 1, 1);
        AddProtagonistSkillExperience(11, 1, 1);
    }
    return 1;
}

void CMerchantHouseScene::DismissAfterFailedHaggle() {
    Says(m_keeper, 9197);
    if (m_keeper >= 0 && m_keeper < 1060) MerchantHousePerson(m_keeper).ReduceIntimacy(5);
    Leave(1);
}

// Pays and hands over first, because the checks further down count what the protagonist now holds.
// Intimacy grows with the square root of the total: 1000 gold gives 10 + 1 = 11 points.
void CMerchantHouseScene::CompletePurchase(int item, int count, int total) {
    const int k = m_keeper, me = GetProtagonistId();
    Says(k, 9198);
    PayGold(total);
    GiveItemToPerson(item, me, count);
    if (k >= 0 && k < 1060)
        MerchantHousePerson(k).AddIntimacy(static_cast<int>(ISqrt(static_cast<uint32_t>(total / 10))) + 1);
    CProtagonist& state = MerchantHouseState();
    // Buying the wanted item fulfils the commission at once: the result is set to its goal, capped
    // at 60000, whatever the count bought.
    if (state.bHasJob() && state.GetWorkKind() == 1 && state.GetWorkTarget() == item)
        state.SetJobResult(std::min<int>(state.GetWorkGoal(), 60000));
    CPerson& hero = MerchantHouseHero();
    if (hero.HasJob(117) && hero.GetJobTarget() == item) {
        hero.nSubJobFunds(total / 10);
        hero.nAddJobResult(count);
        hero.SetJobStatus(2);
    }
    CItem& it = GetItemById(item);
    // Counts a single purchase only: setting the flag bits to 1 makes this test fail afterwards.
    // Order 123 takes goods of category 3 and order 136 goods of category 2.
    if (state.HasOwnFaction() && HouseFlags12() == 0 && it.GetGrade() < 5) {
        const int type = hero.GetJobType();
        if ((type == 123 && it.GetCategory() == 3) || (type == 136 && it.GetCategory() == 2)) {
            hero.nAddJobResult(count);
            state.SetHouseFlags12(1);
        }
    }
    if (it.GetKind() == 19 || it.GetKind() == 21) {
        std::vector<uint32_t> held(ITEM_COUNT);
        const int n = QueryItems(held, 0, 0, nullptr, me);
        int a = 0, b = 0;
        for (int i = 0; i < n; ++i) {
            CItem& h = GetItemById(static_cast<int>(held[static_cast<size_t>(i)]));
            const int c = h.IsUnique() ? 1 : h.GetCount();
            if (h.GetKind() == 19) a += c;
            else if (h.GetKind() == 21) b += c;
        }
        // Needs at least one of each kind and ten pieces together: 9 and 1 qualify, 10 and 0 do
        // not. A unique item counts as one piece.
        if (a > 0 && b > 0 && a + b >= 10) GrantCatalogueEntry(1109, 1);
    }
}

// Selling wins less favour than buying, as the root is halved: a total of 1000 gives 10 / 2 + 1 =
// 6 points against 11.
void CMerchantHouseScene::CompleteSale(int item, int count, int total) {
    const int k = m_keeper;
    Says(k, 9198);
    ReceiveGold(total);
    TakeItemFromPerson(item, GetProtagonistId(), count, 1);
    if (k >= 0 && k < 1060)
        MerchantHousePerson(k).AddIntimacy(static_cast<int>(ISqrt(static_cast<uint32_t>(total / 10))) / 2 + 1);
    CPerson& hero = MerchantHouseHero();
    if (hero.HasJob(115) && hero.GetJobTarget() == item) {
        // The count times the total, as the trading order has always booked it.
        hero.nAddJobResult(std::min(count * total, 60000));
        hero.nSubJobFunds(count);
        hero.SetJobStatus(2);
    }
    // Mirrors the purchase side of order 117: pieces sold are taken off the result that buying
    // them had added.
    if (hero.HasJob(117) && hero.GetJobTarget() == item) {
        hero.nSubJobResult(count);
        hero.SetJobStatus(2);
    }
}

void CMerchantHouseScene::ShowBranches() {
    if (IsPerson(m_keeper) && MerchantHousePerson(m_keeper).IsClassInTopSet()) Says(m_keeper, 8227);
    InteractionTalk().Close();
    // Without a house there is no list to open; the talk is simply closed and the menu comes back.
    if (m_house >= 0) ShowMerchantBranchList(m_house, 1360, 0);
}

void CMerchantHouseScene::Resign() {
    // Only a confirmed resignation ends the visit; otherwise the menu is asked again.
    if (AskToResign(m_keeper)) Leave(1);
}
