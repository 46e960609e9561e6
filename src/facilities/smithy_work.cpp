// The smithy's odd jobs: buying saltpetre, sulphur or charcoal with an
// advance, gathering iron sand, helping at the forge for days; the report of
// a job with its wage, the repayment of the advance (from gold, items and
// deposit, with a beating when it still falls short), and the smithing
// experience and secret arts the work earns.
#include "facilities/smithy.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/waits.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/random_alt.h"
#include "ui/format_ring.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "worldmap/status_panel.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

// Goods ids, used to index town prices and the protagonist's goods counts. Iron, wood and
// gunpowder serve here only to mark goods as seen when a secret is taught.
constexpr int kSaltpetre = 69, kSulphur = 66, kCharcoal = 73, kIron = 64, kWood = 72, kGunpowder = 95;

COfficer& SmithyWorkHero() { return GetProtagonist(); }
CProtagonist& SmithyWorkState() { return GetProtagonistTable(); }
CPerson& SmithyWorkPerson(int id) { return GetAnyPersonById(id); }
bool SmithyWorkIsPerson(int id) { return id >= 0 && id < 1000; }
// Wider than SmithyWorkIsPerson: ids 1000 to 1059 are not full persons for this file, but they do
// have an intimacy that the jobs read and lower.
bool IsTownsfolkOrPerson(int id) { return id >= 0 && id < 1060; }

// The lower saltpetre price of the two saltpetre towns.
int SaltpetrePrice() {
    return std::min(GetTownById(215).nGetGoodsPrice(kSaltpetre), GetTownById(235).nGetGoodsPrice(kSaltpetre));
}

// A merchant of a calling other than 2 with a bad name is refused unless the
// smith likes him (over `intimacy`) or, for a smith who is nobody's
// acquaintance, his fame is above `fame`.
bool RefusedForName(int keeper, int notoriety, bool above, int intimacy, int fame) {
    if (GetProtagonistFactionKind() != FACTION_KIND_MERCHANT_HOUSE || GetProtagonistCalling() == 2) return false;
    const int n = SmithyWorkHero().GetNotoriety();
    // With `above` set the limit itself still passes, so for 60 the check bites from 61 on.
    // Without it the limit already counts, so 80 bites and 79 does not.
    if (above ? n <= notoriety : n < notoriety) return false;
    // For a keeper with an intimacy only that decides and fame is never looked at. Being exactly
    // at the limit is still a refusal, here and for fame.
    if (IsTownsfolkOrPerson(keeper)) return SmithyWorkPerson(keeper).GetIntimacy() <= intimacy;
    return SmithyWorkHero().GetFame() <= fame;
}

void MarkGoodsSeen(std::initializer_list<int> goods) {
    for (int g : goods) SmithyWorkState().SetGoodsSeen(g, 1);
}

}  // namespace

// Tests the two bits above the low nibble of the record's target for the value 2. A kind without a
// record counts as no smithy work.
int IsSmithyWorkKind(int kind) {
    const CommissionKindRecord* row = GetCommissionKindRecord(kind);
    return row && ((row->target >> 4) & 3) == 2 ? 1 : 0;
}

// The country is tested first, so country 40 gives 10 whatever its province. The result feeds the
// goal of the iron sand job in StartSmithyWork.
int nIronSandYieldOf(int country, int province) {
    if (country == 40) return 10;
    switch (province) {
    case 6: return 7;
    case 0: return 6;
    case 8: return 5;
    default: return 3;
    }
}

int nGetIronSandYield(int place) {
    // An invalid place gets the same 3 as a province with no entry of its own.
    if (!bIsValidPlaceId(place)) return 3;
    CPlace& p = GetPlaceById(place);
    return nIronSandYieldOf(p.GetCountryId(), p.GetProvince());
}

// Pays 20 for a full delivery and a share rounded down for a partial one. With a goal of 30,
// delivering 15 gives 80 * 4 / 31 = 10 and delivering 29 gives 600 / 31 = 19, so a shortfall never
// earns the full 20.
int nSmithyWorkWage(int d, int goal) {
    if (d <= 0) return 0;
    if (d >= goal) return 20;
    return (d * 5 + 5) * 4 / (goal + 1);
}

// Only one job can be held at a time, so a running job replaces the menu. It can be reported only
// if it is smithy work taken at this very place; any other job just gets a line from the smith.
void CSmithyScene::RunOddJobsMenu() {
    const int k = GetKeeper();
    CProtagonist& state = SmithyWorkState();
    if (state.bHasJob()) {
        if (IsSmithyWorkKind(state.GetWorkKind()) && state.GetWorkPlace() == GetPlaceId()) ReportSmithyWork();
        else Says(k, 8253);
        return;
    }
    static const char* const kLabels[6] = {Big5C("買進硝石"),     Big5C("買進硫黃"), Big5C("買進炭薪"),
                                           Big5C("幫忙制造強弩"), Big5C("採集鐵砂"), Big5C("幫忙鑄造刀")};
    uint32_t shown[6];
    const bool person = SmithyWorkIsPerson(k);
    // A keeper with a person id offers the three purchases and the crossbow work (rows 0 to 3).
    // Any other keeper offers charcoal, iron sand and blade work (rows 2, 4 and 5).
    for (int i = 0; i < 6; ++i) shown[i] = person ? (i <= 3 ? 1u : 0u) : (i == 2 || i == 4 || i == 5 ? 1u : 0u);
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 6, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        const int choice = InteractionTalk().AskMenu(&menu, k, 8292, GetProtagonistId());
        switch (choice) {
        case 0: TakeMaterialJob(kSaltpetre, 12); break;
        case 1: TakeMaterialJob(kSulphur, 13); break;
        case 2: TakeMaterialJob(kCharcoal, 14); break;
        case 3: HelpAtForge(17); break;
        case 4: TakeIronSandJob(); break;
        case 5: HelpAtForge(16); break;
        default: return;
        }
    }
}

// Writes the job into the protagonist's state before the player has agreed, so that the callers
// can quote its goal and budget. A caller whose offer is turned down must therefore call
// ClearWork.
void CSmithyScene::StartSmithyWork(int kind) {
    JobOfferRecord offer{};
    offer.kind = static_cast<uint8_t>(kind);
    offer.reward = 20;
    CTown& town = Town();
    switch (kind) {
    case 12:
        offer.target = kSaltpetre;
        // The amount is 5000 divided by five times the lower saltpetre price: a price of 20 gives
        // 5000 / 100 = 50. The inner cap of 5000 keeps the result at 1 or more, and the lower
        // bound of 1 prevents a division by zero.
        offer.count = static_cast<uint16_t>(5000 / std::max(1, std::min(5 * SaltpetrePrice(), 5000)));
        offer.value = 500;
        break;
    case 13:
    case 14: {
        const int goods = kind == 13 ? kSulphur : kCharcoal;
        const int q = 2000 / std::max(1, town.nGetGoodsPrice(goods));
        const int a = SmithyWorkHero().GetRawSkillLevel(11);
        // Starts from what 2000 gold buys here and adds a random tenth; each raw level of skill 11
        // raises the amount by one. At a price of 20 and level 3 this is 100 - 2 + 1 = 99 plus a
        // draw of 0 to 9. The clamp below keeps it between 1 and 275.
        const int goal = Rand(static_cast<uint16_t>(q / 10)) + q - (5 - a) + 1;
        offer.target = static_cast<uint16_t>(goods);
        offer.count = static_cast<uint16_t>(std::clamp(goal, 1, 275));
        offer.value = 200;
        break;
    }
    default:
        offer.target = 0;
        // A richer place asks for more sand: before the random part a yield of 10 gives 25 + 20 =
        // 45, and a yield of 3 gives 7 + 20 = 27.
        offer.count =
            static_cast<uint16_t>(nGetIronSandYield(GetPlaceId()) * 5 / 2 + 20 + static_cast<int>(RandAlt(10)));
        offer.value = 0;
        break;
    }
    SmithyWorkState().SetWorkFromRecord(offer, GetPlaceId());
    // Iron sand has target 0 and no goods id, so it must stay out of this marking.
    if (kind >= 12 && kind <= 14) SmithyWorkState().SetGoodsSeen(offer.target, 1);
}

// Offers a purchase job and pays its advance. Both refusals come before StartSmithyWork, because
// that call already writes the job. What is left of the budget at the report is what
// SettleWorkAdvance demands back.
void CSmithyScene::TakeMaterialJob(int g, int kind) {
    const int k = GetKeeper();
    if (GetProtagonistGold() + 2000 > 1000000) {
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
        Says(k, 8293);
        return;
    }
    if (RefusedForName(k, 80, false, 80, 50)) {
        Says(k, 8298);
        return;
    }
    StartSmithyWork(kind);
    CProtagonist& state = SmithyWorkState();
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(state.GetWorkGoal()), 0);
    Says(k, g == kSaltpetre ? 8295 : 8294);
    g_MessageText.SetStringArg(GetCommissionKindName(kind), 0);
    if (!Asks(k, 8311)) {
        Says(k, 8312);
        state.ClearWork();
        return;
    }
    // The budget is kept in tens of gold, so it is multiplied by 10 wherever it is shown, paid out
    // or reclaimed.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(state.GetWorkBudget() * 10), 0);
    InteractionTalk().Narrate(8296);
    ReceiveGold(state.GetWorkBudget() * 10);
    const int held = state.GetGoodsCount(g);
    if (held > 0) {
        // Goods already carried count as bought for the job, and their worth comes off the budget,
        // rounded up to the next ten gold. With a result of 30 at a price of 20 the worth is 600,
        // so a budget of 200 falls to 140. Saltpetre is valued at five times its lower price,
        // matching the way its goal was set.
        state.SetJobResult(std::min(state.GetWorkResult() + held, 60000));
        const int price = g == kSaltpetre ? SaltpetrePrice() * 5 : Town().nGetGoodsPrice(g);
        const int v = state.GetWorkResult() * price;
        state.SetJobBudget(std::max(0, state.GetWorkBudget() - (v + 9) / 10));
    }
    Leave(1);
}

// Unlike the purchase jobs this one pays no advance and checks neither gold nor reputation.
void CSmithyScene::TakeIronSandJob() {
    const int k = GetKeeper();
    StartSmithyWork(15);
    CProtagonist& state = SmithyWorkState();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(state.GetWorkGoal()), 0);
    Says(k, 8301);
    g_MessageText.SetStringArg(GetCommissionKindName(15), 0);
    if (!Asks(k, 8311)) {
        Says(k, 8312);
        state.ClearWork();
        return;
    }
    // The entry is handed out only after the job is accepted, and only to a protagonist who does
    // not own it yet.
    if (!ProtagonistOwnsCatalogueEntry(1093)) {
        Says(k, 8302);
        GrantCatalogueEntry(1093, 1);
        Says(k, 8303);
    }
    Leave(1);
}

// Works off the days on the spot instead of creating a job, so there is nothing to report or clear
// later. Illness, health below 30 or a bad name rules it out before a length is asked for.
void CSmithyScene::HelpAtForge(int kind) {
    const int k = GetKeeper();
    CPerson& hero = SmithyWorkHero();
    if (hero.bIsIll() || hero.nGetHealth() < 30) {
        Says(k, 8304);
        return;
    }
    if (RefusedForName(k, 60, true, 50, 60)) {
        Says(k, 8299);
        return;
    }
    g_MessageText.SetNumberArg(30, 0);
    Says(k, 8305);
    InteractionTalk().Close();
    const int n =
        InteractionTalk().AskAmount(1, 30, Big5C("日"), g_FormatRing.Format(Big5C("要幫忙幾天？\n（1～%d）"), 30));
    if (n < 1) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
    if (!Asks(k, 8306)) return;
    Says(k, 8307);
    InteractionTalk().Close();
    WorldHeaderRecord& header = GetWorld().CWorldHeader::Record();
    CPicturePopup popup;
    {
        CUpdateScope batch;
        popup.Open();
    }
    // Must be back at 0 when the work ends. Both breaks in the loop lead to the line that resets
    // it, so do not return from inside the loop.
    header.fastForward = 1;
    // The rest of the current day counts as the first day of work. That is why `worked` starts at
    // 1 and the loop passes only n - 1 further days: 5 days mean four calls of PassDays.
    AdvanceTimeSteps(4 - header.quarter);
    int worked = 1;
    bool stopped = false;
    while (worked < n && bIsActive()) {
        // The question whether to stop appears only after some input; answering no lets the work
        // go on.
        if (IsAnyInputNow() && InteractionTalk().AskYesNoText(8308)) {
            stopped = true;
            break;
        }
        if (hero.bIsIll()) {
            Says(k, 8309);
            stopped = true;
            break;
        }
        popup.Animate();
        ++worked;
        PassDays(1);
    }
    header.fastForward = 0;
    {
        CUpdateScope batch;
        popup.ReleasePicture();
    }
    InteractionTalk().Close();
    // Breaking off, by choice or through illness, forfeits everything below: wage, intimacy,
    // experience and progress on the town's order.
    if (stopped || !CheckNoShellRequest()) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(worked), 0);
    Says(k, 8310);
    // One point for three full days, so 30 days give 10 and 2 days give none. The wage is one gold
    // a day.
    if (SmithyWorkIsPerson(k)) SmithyWorkPerson(k).AddIntimacy(worked / 3);
    ReceiveGold(worked);
    GrantWorkRewards(kind, worked, worked, 1);
    CTown& town = Town();
    const int c = town.GetForgeCounter();
    // A counter of 255 or a rival's order leaves the town's order alone. Otherwise three full days
    // of help shorten it by one: from 5, ten days bring it to 2. At 0 the order is handed over at
    // once.
    if (c != 255 && !town.bIsRivalOrder()) {
        town.SetForgeCounter(std::max(0, c - worked / 3));
        if (town.GetForgeCounter() == 0) {
            HandOverOrder(8319, 1);
        } else {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(town.GetForgeCounter()), 0);
            Says(k, 8317);
        }
    }
}

// Takes the delivery, then settles the advance for purchase jobs, then pays wage and experience,
// and clears the job last. With no days left the report is forced; before that the player may
// decline and keep the job unchanged.
void CSmithyScene::ReportSmithyWork() {
    const int k = GetKeeper();
    CProtagonist& state = SmithyWorkState();
    const int kind = state.GetWorkKind();
    const int goods = state.GetWorkTarget();
    const bool sand = kind == 15;
    // Read before anything is taken away, because the wage and the rewards further down depend on
    // the delivered amount.
    const int d = sand ? state.GetIronSand() : state.GetGoodsCount(goods);
    const int goal = state.GetWorkGoal();
    const int days = state.GetWorkDaysLeft();
    if (days == 0) {
        Says(k, 8254);
    } else if (!Asks(k, 8255)) {
        Says(k, 8256);
        return;
    }
    Says(k, 8257);
    if (d == 0) {
        ISay(8258, k);
        Says(k, 8259);
        SmithyWorkHero().nSubFame(1);
        if (IsTownsfolkOrPerson(k)) SmithyWorkPerson(k).ReduceIntimacy(5);
    } else if (d < goal) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(d), 0);
        if (sand) {
            ISay(8263, k);
            // A short delivery takes all that is held, while a full one takes only the goal and
            // leaves the surplus with the protagonist.
            state.SubIronSand(state.GetIronSand());
        } else {
            g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
            ISay(8262, k);
            state.SetGoodsCount(goods, 0);
        }
        Says(k, 8264);
    } else {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(goal), 0);
        if (sand) {
            ISay(8266, k);
            state.SubIronSand(goal);
        } else {
            g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
            ISay(8265, k);
            state.SubGoodsCount(goods, goal);
        }
        Says(k, days > 0 ? 8267 : 8268);
    }
    if (!sand) {
        // Needs the budget, so it has to run before ClearWork. The wage is paid afterwards and
        // does not count towards the debt. The code after Leave still runs, so purchase jobs also
        // get their wage and are cleared.
        SettleWorkAdvance();
        Leave(1);
    }
    const int wage = nSmithyWorkWage(d, goal);
    if (d == 0) {
        Says(k, 8286);
    } else {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(wage), 0);
        Says(k, d >= goal ? 8287 : 8285);
    }
    ReceiveGold(wage);
    // Turning up with nothing passes 0 as the last argument, which rules out being taught a
    // secret.
    GrantWorkRewards(kind, d, goal, d > 0 ? 1 : 0);
    state.ClearWork();
    RefreshStatusPanelOrders();
}

// Reclaims what is left of the advance in a fixed order: gold, unique items, deposit. The beating
// follows only if debt remains after all three.
void CSmithyScene::SettleWorkAdvance() {
    const int k = GetKeeper();
    CProtagonist& state = SmithyWorkState();
    const int a = state.GetWorkBudget() * 10;
    if (a == 0) return;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(a), 0);
    Says(k, 8269);
    const int gold = GetProtagonistGold();
    if (gold >= a) {
        PayGold(a);
        return;
    }
    // Once gold alone falls short, all of it goes and fame and notoriety suffer at once, even if
    // items or deposit then cover the rest.
    int debt = a - gold;
    SetProtagonistGold(0);
    CPerson& hero = SmithyWorkHero();
    hero.nSubFame(5);
    hero.nAddNotoriety(1);
    SeizeItemsForDebt(debt);
    TakeDebtFromDeposit(debt);
    if (debt == 0) return;
    Says(k, 8282);
    g_GameSound.PlaySE(SmithyWorkIsPerson(k) ? 96 : 87, 0, 1, 0);
    g_GameSound.WaitSE(1, 1);
    const int n = hero.GetNotoriety(), t = hero.GetLuck();
    // A keeper without an intimacy is given the notoriety itself, which leaves the second chance
    // at its minimum of 1.
    const int intimacy = IsTownsfolkOrPerson(k) ? SmithyWorkPerson(k).GetIntimacy() : n;
    // The chance grows with the gap by which notoriety exceeds luck: 70 against 50 gives 20.
    // Either draw adds only an exchange of words; the injury below happens regardless.
    const int p1 = t < n ? n - t : 1;
    const int p2 = IsTownsfolkOrPerson(k) && intimacy < n ? n - intimacy : 1;
    if (Chance(static_cast<uint32_t>(p1)) || Chance(static_cast<uint32_t>(p2))) {
        ISay(8283, k);
        Says(k, 8284);
    }
    SetProtagonistHealth(0);
    hero.SetIll(1);
    hero.nAddNotoriety(1);
    if (IsTownsfolkOrPerson(k)) SmithyWorkPerson(k).ReduceIntimacy(10);
}

// Takes unique items one by one until the debt is covered, writing the remainder back through the
// reference.
void CSmithyScene::SeizeItemsForDebt(int& debt) {
    if (debt == 0) return;
    const int k = GetKeeper(), me = GetProtagonistId();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(debt), 0);
    Says(k, 8270);
    std::vector<uint32_t> items(ITEM_COUNT);
    int n = QueryItems(items, 0, (1u << 19) | (1u << 18), nullptr, me);
    std::vector<uint32_t> unique;
    for (int i = 0; i < n; ++i)
        if (GetItemById(static_cast<int>(items[static_cast<size_t>(i)])).IsUnique())
            unique.push_back(items[static_cast<size_t>(i)]);
    if (unique.empty()) return;
    Says(k, 8271);
    n = static_cast<int>(unique.size());
    if (n >= 2) SortItemIds(0, unique.data(), n, 3);
    for (int i = 0; i < n; ++i) {
        const int item = static_cast<int>(unique[static_cast<size_t>(i)]);
        CItem& it = GetItemById(item);
        // An item counts for half its value and no change is given. For a debt of 900, an item
        // worth 1000 leaves 400, and a second worth 1200 then clears it although its half is 600.
        const int half = it.GetValue() / 2;
        TakeItemFromPerson(item, me, std::max(1, it.GetCount()), 1);
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        InteractionTalk().Narrate(8272);
        if (debt <= half) {
            debt = 0;
            Says(k, 8273);
            return;
        }
        debt -= half;
    }
}

// Pays what the deposit can bear. A debt of 700 against a deposit of 500 leaves 200 and an empty
// deposit, and that remainder brings on the beating in SettleWorkAdvance.
void CSmithyScene::TakeDebtFromDeposit(int& debt) {
    const int deposit = GetProtagonistDeposit();
    if (debt == 0 || deposit == 0) return;
    const int k = GetKeeper();
    Says(k, 8277);
    if (debt <= deposit) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(debt), 0);
        InteractionTalk().Narrate(2013);
        TakeFromProtagonistDeposit(debt);
        debt = 0;
        Says(k, 8278);
        return;
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(deposit), 0);
    InteractionTalk().Narrate(2013);
    debt -= deposit;
    TakeFromProtagonistDeposit(deposit);
}

// `a` is the amount done and `b` the goal; forge work passes the days worked for both. `teach`
// must be 1 for a secret to be considered.
void CSmithyScene::GrantWorkRewards(int kind, int a, int b, int teach) {
    CProtagonist& state = SmithyWorkState();
    // Caps the amount at the goal, so surplus earns nothing extra. Half a goal of 30 gives (15 * 5
    // + 5) * 4 / 31 = 10 points for kinds 12 and 13, the full goal 20.
    const int m = std::min(a, b);
    const int level = SmithyWorkHero().GetRawSkillLevel(2);
    // Evaluated from left to right in whole numbers, so a higher level shrinks the gain before the
    // share is applied: level 3 with 15 of 30 gives 5 * 16 / 31 = 2.
    const int crossbowX = 20 / (level + 1) * (m + 1) / (b + 1);
    switch (kind) {
    case 12:
    case 13:
        state.AddGunpowderExperience((m * 5 + 5) * 4 / (b + 1));
        AddProtagonistSkillExperience(2, crossbowX, 0);
        break;
    case 14: {
        const int y = (m * 5 + 5) * 2 / (b + 1);
        state.AddGunpowderExperience(y);
        state.AddGatherCount(y);
        AddProtagonistSkillExperience(2, crossbowX, 0);
        break;
    }
    case 16:
        state.AddBladeCraftExperience(b);
        state.AddGatherCount(b);
        break;
    case 17:
        state.AddCrossbowCraftExperience(b);
        state.AddGatherCount(b);
        AddProtagonistSkillExperience(2, b / (level + 1), 1);
        break;
    // Iron sand earns no experience here, but it can still lead to a secret below.
    default: break;
    }
    if (teach != 1) return;
    const int entry = ChooseSmithingSecret();
    // 1118 is ChooseSmithingSecret's answer for nothing to teach.
    if (entry >= 1118) return;
    const int k = GetKeeper();
    g_MessageText.SetFaceArg(static_cast<uint32_t>(entry), 0);
    Says(k, 8288);
    GrantCatalogueEntry(entry, 1);
    if (entry == 1101) {
        Says(k, 8316);
        return;
    }
    Says(k, GetProtagonistCalling() == 2 ? 8291 : 8290);
    if (entry == 1094) MarkGoodsSeen({kGunpowder, kWood, kSulphur, kSaltpetre});
    else if (entry == 1095 || entry == 1096 || entry == 1097 || entry == 1098 || entry == 1102)
        MarkGoodsSeen({kIron, kCharcoal});
}

// Returns the first entry that is earned and not yet owned, so one reward teaches one secret at
// most and the order of the tests is their priority.
int CSmithyScene::ChooseSmithingSecret() {
    CProtagonist& state = SmithyWorkState();
    auto fresh = [](int entry) { return !ProtagonistOwnsCatalogueEntry(entry); };
    const int town = GetPlaceId();
    if (state.GetCraftExperience(0) >= 100 && fresh(1094)) return 1094;
    if (state.GetCraftExperience(1) >= 100 && fresh(1095)) return 1095;
    if (state.GetCraftExperience(2) >= 100) {
        // Experience 2 opens a different entry in each of three towns; elsewhere reaching 100 only
        // leads on to the tests below.
        if (town == 193 && fresh(1096)) return 1096;
        if (town == 224 && fresh(1098)) return 1098;
        if (town == 206 && fresh(1097)) return 1097;
    }
    if (state.GetCraftExperience(3) >= 100 && SmithyWorkIsPerson(GetKeeper()) && fresh(1102)) return 1102;
    // Below 30 in experience 2 there is nothing left to offer; from 30 on, entry 1101 is the
    // fallback until it is owned.
    if (state.GetCraftExperience(2) < 30) return 1118;
    return fresh(1101) ? 1101 : 1118;
}
