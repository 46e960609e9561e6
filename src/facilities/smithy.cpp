/*
 * Runs the visit to a town's smithy, where goods are ordered on one visit and received on a later
 * one. The order lives in the town, not in the scene: a forge counter, a quantity, a siege engine
 * mark and a rival mark. PlaceForgingOrder writes them, CheckArrival reads the counter on arrival,
 * and HandOverOrder frees the forge and credits the goods. The buying methods work out price and
 * limit, let bHaggleOrder lower the price, and then place the order. The rival competes for the
 * same forge, so his check comes before the counter is read.
 */
#include "facilities/smithy.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/person_window.h"
#include "minigames/mini_games.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "persons/registration.h"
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
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// The forge counter of an idle forge. A value of 1 to 254 is an order still being forged, and 0 is
// one ready to be handed over.
constexpr int kNoOrder = 255;

COfficer& Hero() { return GetProtagonist(); }
CProtagonist& State() { return GetProtagonistTable(); }
CPerson& Person(int id) { return GetAnyPersonById(id); }
bool IsPerson(int id) { return id >= 0 && id < 1000; }
bool OnOrder(int type) { return Hero().HasJob(type) != 0; }
bool UpperOf(int kind) { return GetProtagonistFactionKind() == kind && Hero().IsClassInUpperSet(); }
// Callers test UpperOf(FACTION_KIND_FORCE) first; the home place is taken to be a castle without a
// check here.
CPlace& HomeCastle() { return GetCastleById(Hero().GetHomePlaceId()); }
// The branch the protagonist manages in his house, -1 when none.
int ManagedBranch() {
    const int house = GetProtagonistMerchantHouse();
    if (!bIsValidMerchantHouseIndex(house)) return -1;
    const int b = GetMerchantHouseTable().GetHouse(house).nFindBranchOfManager(GetProtagonistId());
    // Branch indexes run from 0 to 14; any other answer becomes -1, which callers test before they
    // touch the house.
    return b >= 0 && b < 15 ? b : -1;
}
// Has no check of its own: it is called after ManagedBranch has given 0 or more, which proves the
// house index valid.
CMerchantHouse& MyHouse() { return GetMerchantHouseTable().GetHouse(GetProtagonistMerchantHouse()); }

// The order of the labels is the row number used by FillMenuFlags and by the switch in RunMenu.
const char* const* MenuLabels() {
    static const char* const kLabels[CSmithyScene::kRows] = {Big5C("人物情報"), Big5C("學習弩術"), Big5C("打雜"),
                                                             Big5C("鍛冶心得"), Big5C("買進強弩"), Big5C("買進車砲")};
    return kLabels;
}

}  // namespace

// -------------------------------------------------------------------- house

void HireSmithy(int town) {
    if (!bIsTownId(town)) return;
    CTown& t = GetTownById(town);
    t.SetHouseSmithy(1);
    t.SetFacilityOwner(static_cast<int>(CSmithyScene::kFacility), CSmithyScene::kHouseSmith);
}

void CloseSmithy(int town) {
    if (!bIsTownId(town)) return;
    CTown& t = GetTownById(town);
    t.SetHouseSmithy(0);
    t.SetFacilityOwner(static_cast<int>(CSmithyScene::kFacility), PERSON_NONE);
    // Drops the rival's mark along with the owner.
    t.SetRivalOrder(0);
}

// -------------------------------------------------------------------- scene

CSmithyScene::CSmithyScene(CPlace& place) : CKeeperScene(place) {}

CTown& CSmithyScene::Town() const { return GetTownById(m_place); }

// The house smith 1095 lies outside the range and counts as 0, so his customers get the basic
// terms: crossbows at 60 貫 and at most 25 of them.
int CSmithyScene::nIntimacy() const { return m_keeper >= 0 && m_keeper < 1060 ? Person(m_keeper).GetIntimacy() : 0; }

int CSmithyScene::bIsHouseSmithy() {
    return GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE && Town().bIsHouseSmithy() ? 1 : 0;
}

int CSmithyScene::bIsSiegeEngineOrder() { return Town().bIsSiegeEngineOrder(); }

void CSmithyScene::Enter() {
    m_keeper = bIsHouseSmithy() ? kHouseSmith : Town().GetFacilityOwner(static_cast<int>(kFacility));
    GetWorld().AddPresentPerson(m_keeper);
    Open(kFacility, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CSmithyScene::CheckArrival() {
    CTown& town = Town();
    const int k = m_keeper;
    // A finished rival order is cleared without a handover. This has to come first, or the 0 would
    // reach HandOverOrder below and the player would receive the rival's goods.
    if (town.bIsRivalOrder() && town.GetForgeCounter() == 0) {
        town.SetRivalOrder(0);
        town.SetForgeCounter(kNoOrder);
    }
    // May place a new rival order and so change the counter, which is why the counter is read
    // further down.
    CheckRivalAtSmithy(*this);
    if (SearchValuableOnVisit(k)) {
        SetLeaveFlag();
        return;
    }
    const int c = town.GetForgeCounter();
    // Still forging: the smith tells the number left, and greeting and work report are skipped.
    if (c >= 1 && c <= 254) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(c), 0);
        Says(k, 9269);
        return;
    }
    if (c == kNoOrder) {
        if (bIsHouseSmithy()) {
            Says(k, 8250);
            return;
        }
        if (bIsAnyPersonId(k) && !Person(k).bIsAcquainted()) {
            // The flag governs the dialogue alone; the acquaintance is made either way.
            if (GetGreetingFlag()) {
                Says(k, 9270);
                ISay(9271, k);
                Says(k, 9272);
            }
            Person(k).MeetProtagonist();
            return;
        }
        if (GetGreetingFlag()) Says(k, 9273);
        if (k >= 0 && k < 840 && Person(k).GetIntimacy() == 100) TryRegisterPerson(k, 3);
        CProtagonist& state = State();
        // Reached with an idle forge, outside the house smithy and not at a first meeting. The
        // work must have been taken at this place.
        if (state.bHasJob() && IsSmithyWorkKind(state.GetWorkKind()) && state.GetWorkPlace() == m_place)
            ReportSmithyWork();
        return;
    }
    // The counter is 0 and the order is the player's, since a rival's was cleared above.
    HandOverOrder(9266, 0);
}

// Passes the finished goods to the first receiver that fits: the running order, the home castle of
// a force, or the managed branch of a merchant house. After a lesson the message is spoken at
// once; otherwise it waits until a receiver is found, because the last case has a different line.
void CSmithyScene::HandOverOrder(int message, int afterLesson) {
    CTown& town = Town();
    const int k = m_keeper;
    const int q = town.GetForgeQuantity();
    const bool siege = town.bIsSiegeEngineOrder() != 0;
    g_MessageText.SetStringArg(siege ? Big5C("車砲") : Big5C("弩兵"), 0);
    g_MessageText.SetStringArg(siege ? Big5C("門") : Big5C("副"), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(q), 0);
    // The forge is freed before a receiver is sought, so it can take a new order whichever branch
    // follows.
    town.SetForgeCounter(kNoOrder);
    if (afterLesson) Says(k, message);
    CPerson& hero = Hero();
    // On a normal visit the goods must match the order: 9 or 100 for siege engines, 8 or 98 for
    // crossbows. After a lesson any of the four will do.
    const bool onOrder = afterLesson ? OnOrder(8) || OnOrder(98) || OnOrder(9) || OnOrder(100)
                                     : (siege ? OnOrder(9) || OnOrder(100) : OnOrder(8) || OnOrder(98));
    auto luck = [] {
        if (Chance(50)) AddProtagonistCounter(0, 1);
    };
    if (onOrder) {
        if (!afterLesson) Says(k, message);
        // Goods for an order count as its result and do not enter a castle or branch stock.
        hero.nAddJobResult(q);
        hero.SetJobStatus(2);
        return;
    }
    if (UpperOf(FACTION_KIND_FORCE)) {
        if (!afterLesson) Says(k, message);
        if (siege) HomeCastle().AddSiegeEngines(q);
        else HomeCastle().AddCrossbows(q);
        luck();
        return;
    }
    if (UpperOf(FACTION_KIND_MERCHANT_HOUSE) && (!siege || afterLesson)) {
        if (!afterLesson) Says(k, message);
        const int b = ManagedBranch();
        if (b >= 0) MyHouse().AddBranchAmount2(b, q);
        luck();
        return;
    }
    // Nobody fits, for example when order or rank has changed since the purchase; the goods are
    // credited nowhere.
    if (!afterLesson) Says(k, 9268);
}

void CSmithyScene::DeliverOrderAfterLesson() {
    CTown& town = Town();
    // Catches an order that stands at 0 once the lesson is over, without waiting for the next
    // visit. A rival's order is left for CheckArrival to clear.
    if (town.GetForgeCounter() == 0 && !town.bIsRivalOrder()) HandOverOrder(9267, 1);
}

void CSmithyScene::FillMenuFlags(uint32_t* shown) {
    // Both purchase rows need an idle forge, because the town holds a single order and a second
    // would overwrite it.
    const bool noOrder = Town().GetForgeCounter() == kNoOrder;
    const int kind = GetProtagonistFactionKind();
    const bool upper = Hero().IsClassInUpperSet() != 0;
    shown[0] = m_keeper >= 0 && m_keeper < 1060;
    shown[1] = !State().HasOwnFaction();
    shown[2] = 1;
    shown[3] = 1;
    shown[4] = noOrder && (OnOrder(8) || OnOrder(98) ||
                           ((kind == FACTION_KIND_FORCE || kind == FACTION_KIND_MERCHANT_HOUSE) && upper));
    // Unlike crossbows, siege engines are not open to the upper classes of a merchant house
    // without an order.
    shown[5] = noOrder && (OnOrder(9) || OnOrder(100) || (kind == FACTION_KIND_FORCE && upper));
}

void CSmithyScene::RunMenu() {
    const int k = m_keeper;
    uint32_t shown[kRows];
    MenuDesc menu;
    InitMenuDesc(&menu, MenuLabels(), kRows, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    const int question = bIsHouseSmithy() ? 8251 : 9274;
    // The offer to join the player's house comes before the first menu. Success ends the visit; a
    // refusal or unmet condition returns 0 and the menu follows as usual.
    if (bRecruitSmithForOwnHouse(k)) {
        Leave(0);
        return;
    }
    while (bIsActive()) {
        // Refreshed each round, since buying or receiving an order changes which rows apply. The
        // loop also ends when a choice has closed the scene, as a failed haggle does.
        FillMenuFlags(shown);
        const int choice = InteractionTalk().AskMenu(&menu, k, static_cast<MessageId>(question), GetProtagonistId());
        if (choice < 0 || choice >= kRows) return;
        switch (choice) {
        case 0:
            InteractionTalk().Close();
            ShowPersonWindow(k, 1280);
            break;
        case 1:
            LearnSkill(2, k);
            DeliverOrderAfterLesson();
            break;
        case 2: RunOddJobsMenu(); break;
        case 3: Says(k, 8248); break;
        case 4: BuyCrossbowOrder(); break;
        case 5: BuySiegeEngineOrder(); break;
        default: return;
        }
    }
}

// ------------------------------------------------------------------ orders

int CSmithyScene::nForgeDays(int count, int crossbows) {
    // Five crossbows a day plus one: 4 take 1 day, 25 take 6. Each further siege engine takes a
    // day less than the one before: 3 take 10 + 9 + 8 = 27. The limit of 9 at intimacy 100 takes
    // 54.
    if (crossbows) return count / 5 + 1;
    int d = 0;
    for (int i = 0; i < count; ++i) d += 10 - i;
    return d;
}

void CSmithyScene::BuyCrossbowOrder() {
    const int k = m_keeper, intimacy = nIntimacy();
    // Intimacy raises the limit and lowers the price: at 50 up to 75 sets are offered at 50 貫
    // each.
    int most = intimacy + 25;
    int u = 60 - intimacy / 5;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(most), 1);
    Says(k, 9275);
    const int gold = GetProtagonistGold();
    // Prices are in 貫 and the purse in gold, ten to one. Having the price of one set here keeps
    // the range asked below from being empty.
    if (gold < u * 10) {
        Says(k, 9276);
        return;
    }
    const bool lord = UpperOf(FACTION_KIND_FORCE);
    const bool merchant = UpperOf(FACTION_KIND_MERCHANT_HOUSE);
    const int branch = merchant ? ManagedBranch() : -1;
    const int branchStock = branch >= 0 ? MyHouse().GetBranchAmount2(branch) : 0;
    // A full store refuses the sale, so the cuts below leave room for at least one set.
    if ((lord && HomeCastle().GetCrossbows() >= 60000) || (merchant && branchStock >= 1000000)) {
        Says(k, 9277);
        return;
    }
    Says(k, 9278);
    InteractionTalk().Close();
    // With 10000 gold and a price of 50 this gives 1000 / 50 = 20. The lower bound of 1 keeps the
    // divisor from being zero.
    most = std::min(most, (gold / 10) / std::max(u, 1));
    if (lord) most = std::min(most, 60000 - HomeCastle().GetCrossbows());
    if (merchant) most = std::min(most, 1000000 - branchStock);
    const int count = InteractionTalk().AskAmount(
        1, most, Big5C("副"),
        g_FormatRing.Format(Big5C("要買多少？\n每一副%u貫  (1～%d)"), static_cast<uint32_t>(u), most));
    if (count < 1) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(count), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(count * u), 1);
    Says(k, 9279);
    // The haggling changes the unit price through its reference, so the order is placed at the
    // agreed price.
    if (bHaggleOrder(count, u, 1)) PlaceForgingOrder(u, count, 1);
}

void CSmithyScene::BuySiegeEngineOrder() {
    const int k = m_keeper, intimacy = nIntimacy();
    // At intimacy 50 the limit is 7 and the price 1000 貫, so a single engine already needs 10000
    // gold.
    int most = intimacy / 25 + 5;
    int u = (550 - intimacy) * 2;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(most), 1);
    Says(k, 9287);
    const int gold = GetProtagonistGold();
    if (gold < u * 10) {
        Says(k, 9276);
        return;
    }
    if (UpperOf(FACTION_KIND_FORCE) && HomeCastle().GetSiegeEngines() >= 6000) {
        Says(k, 9277);
        return;
    }
    Says(k, 9278);
    InteractionTalk().Close();
    most = std::min(most, (gold / 10) / std::max(u, 1));
    const int count = InteractionTalk().AskAmount(
        1, most, Big5C("門"),
        g_FormatRing.Format(Big5C("要買多少？\n每一門%u貫  (1～%d)"), static_cast<uint32_t>(u), most));
    if (count < 1) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(count), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(count * u), 1);
    Says(k, 9288);
    if (bHaggleOrder(count, u, 0)) PlaceForgingOrder(u, count, 0);
}

// Returns 1 when the order may go on, with u holding the price to pay. Answer 1 takes the listed
// price, 0 plays for a better one, and anything else calls the purchase off without a penalty.
int CSmithyScene::bHaggleOrder(int count, int& u, int crossbows) {
    const int k = m_keeper;
    const int answer = AskNegotiateOrAccept();
    if (answer == 1) return 1;
    if (answer != 0) {
        Says(k, 9286);
        return 0;
    }
    InteractionTalk().Close();
    const int score = PlayHaggleGame(1, k);
    // Tested before the score, so a pending shell request ends the purchase without counting as a
    // failed haggle.
    if (!CheckNoShellRequest()) return 0;
    if (score == 0) {
        DismissAfterFailedHaggle();
        return 0;
    }
    // Each 5 points take one percent off: a score of 100 turns 50 into 400 × 50 / 500 = 40.
    // Multiplying first keeps the fraction until the end.
    u = (500 - score) * u / 500;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u * count), 0);
    g_MessageWindow.ShowMessageToPlayer(k, crossbows ? 9280 : 9289, 0);
    // Turning down the haggled price costs 10 intimacy, a day and the rest of the visit.
    if (AskAcceptOrCancel() != 0) {
        Says(k, 8325);
        if (k >= 0 && k < 1060) Person(k).ReduceIntimacy(10);
        PassDays(1);
        Leave(1);
        return 0;
    }
    // Experience needs both a score of 70 or more and an accepted price.
    if (score >= 70) {
        AddProtagonistSkillExperience(13, 1, 1);
        AddProtagonistSkillExperience(11, 1, 1);
    }
    return 1;
}

void CSmithyScene::DismissAfterFailedHaggle() {
    Says(m_keeper, 9283);
    // The house smith is outside this range and has no intimacy to lose. No day passes here,
    // unlike after a rejected price.
    if (m_keeper >= 0 && m_keeper < 1060) Person(m_keeper).ReduceIntimacy(10);
    Leave(1);
}

void CSmithyScene::PlaceForgingOrder(int u, int count, int crossbows) {
    const int k = m_keeper;
    const int d = nForgeDays(count, crossbows);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(d), 0);
    // Money and forge stay untouched until the player agrees to the days.
    if (!Asks(k, 9284)) {
        Says(k, 9286);
        return;
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(d), 0);
    Says(k, 9285);
    // Paid in gold but charged to the job in 貫: 20 sets at 40 take 8000 gold and 800 of the funds.
    PayGold(u * count * 10);
    Hero().nSubJobFunds(u * count);
    CTown& town = Town();
    // The counter, quantity and kind are what HandOverOrder needs later. Clearing the rival mark
    // keeps CheckArrival from discarding the order when it reaches 0.
    town.SetForgeCounter(d);
    town.SetForgeQuantity(count);
    town.SetSiegeEngineOrder(crossbows ? 0 : 1);
    town.SetRivalOrder(0);
    if (k >= 0 && k < 1060) Person(k).AddIntimacy(10);
}

// ------------------------------------------------------------- the rival

int bRivalPlacesOrder(CSmithyScene& scene, int rival, int siege) {
    CTown& town = scene.Town();
    // While the player has no job result yet and his calling is not 2, the rival holds back until
    // some town's smithy has an order that is not the rival's, be it running or ready.
    if (Hero().GetJobResult() == 0 && GetProtagonistCalling() != 2) {
        bool any = false;
        for (int t = FIRST_TOWN; t <= 241 && !any; ++t) {
            CTown& other = GetTownById(t);
            any = other.GetFacilityOwner(12) < 1100 && other.GetForgeCounter() < kNoOrder && !other.bIsRivalOrder();
        }
        if (!any) return 0;
    }
    if (town.GetForgeCounter() != kNoOrder || town.bIsRivalOrder()) return 0;
    // Two days are the least that leave a counter of 1 below; a 0 would mean ready at once.
    if (Person(rival).GetJobDaysLeft() < 2) return 0;
    g_MessageText.SetStringArg(siege ? Big5C("車砲") : Big5C("弩兵"), 0);
    InteractionTalk().Say(rival, 8249, GetProtagonistId());
    // The order ends a day before the rival's job does, 60 at most: 30 days left give 29, 90 give
    // 60. No quantity is written, as a rival's order is cleared without a handover.
    town.SetForgeCounter(std::min(Person(rival).GetJobDaysLeft() - 1, 60));
    town.SetRivalOrder(1);
    return 1;
}

int CheckRivalAtSmithy(CSmithyScene& scene) {
    const int rival = GetProtagonistRival();
    const int me = GetProtagonistId();
    if (Chance(15) && (OnOrder(8) || OnOrder(98) || OnOrder(9) || OnOrder(100)) && IsPerson(rival)) {
        CPerson& r = Person(rival);
        if (r.HasJob(8) || r.HasJob(98) || r.HasJob(9) || r.HasJob(100)) {
            // If he cannot place an order he speaks and the check ends. If he can, control goes on
            // to the remark below.
            if (!bRivalPlacesOrder(scene, rival, r.HasJob(9) || r.HasJob(100) ? 1 : 0)) {
                InteractionTalk().Say(rival, 9041, me);
                return 1;
            }
        }
    }
    // Counter 17 is set to 10 after the remark, which holds back another until it is 0 again.
    if (!IsPerson(rival) || State().GetCounter(17) != 0) return 0;
    const bool training = OnOrder(0) || OnOrder(32) || OnOrder(63) || OnOrder(94);
    // Outside the four training orders both men must be free of a job status.
    if (!training && (Hero().bHasJobStatus() || Person(rival).bHasJobStatus())) return 0;
    if (Chance(90)) return 0;
    // He speaks when the player's skill 2, the one taught here, is not above his own.
    if (Hero().GetSkillLevel(2) > Person(rival).GetSkillLevel(2)) return 0;
    InteractionTalk().Say(rival, 8315, me);
    State().SetCounter(17, 10);
    return 1;
}

// ------------------------------------------------------------ recruiting

int bRecruitSmithForOwnHouse(int k) {
    CProtagonist& state = State();
    if (k < 0 || k >= 1060 || !state.HasOwnFaction()) return 0;
    // Bits 1 and 2 of the flags form a number from 0 to 3, and 2 or 3 rules the offer out. The
    // house also takes no smith who is already a member and no fourth member.
    if (((state.GetHouseFlags() >> 1) & 3) > 1 || state.IsHouseMember(k) || state.nCountHouseMembers() >= 3) return 0;
    if (Hero().GetJobType() != 128) return 0;
    const int me = GetProtagonistId();
    if (!InteractionTalk().AskYesNo(me, 5153, k)) return 0;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(state.GetProjectFaction(0)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(state.GetProjectPlace(0)), 0);
    ISay(5154, k);
    // This one number sets all the sums below: 60 asks for 1500 貫, takes 15000 gold and adds 90 to
    // the agent value.
    const int v = Rand(static_cast<uint16_t>(Person(k).GetIntimacy())) + 50;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(v), 0);
    Says(k, 5155);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(v * 25), 0);
    if (!Asks(k, 5156)) {
        Says(k, 5157);
        return 0;
    }
    // Checked before anything changes, so a purse that is too light leaves house and job as they
    // were.
    if (GetProtagonistGold() < v * 250) {
        Says(k, 5158);
        return 0;
    }
    Says(k, 5159);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(v), 0);
    InteractionTalk().Narrate(5160);
    state.nAddAgentValue(0, v * 3 / 2);
    PayGold(v * 250);
    state.AddHouseMember(k);
    state.SetHouseFlags12(1);
    Hero().nAddJobResult(1);
    // More than two members means the house is now full, which gets a closing line.
    if (state.nCountHouseMembers() > 2) ISay(5161, k);
    return 1;
}
