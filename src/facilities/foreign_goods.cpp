/*
 * Runs a visit to facility 15 of a town, from choosing the keeper to the trades made with him. Run
 * begins the scene, greets, and hands control to RunMenu, which refills its rows on each turn and
 * calls one trade per choice. A trade reads the keeper's current intimacy for its prices, takes an
 * item or a quantity, may pass the sum by reference through a haggle that changes it, and then
 * moves goods, gold and intimacy. m_keeper must be set by Enter before a price is asked for. The
 * message window is closed before a list, number entry or haggling game opens and begun again
 * afterwards, and text arguments are set before the line that uses them.
 */
#include "facilities/foreign_goods.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "facilities/trade_counter.h"
#include "info/item_list.h"
#include "info/item_window.h"
#include "info/person_window.h"
#include "minigames/mini_games.h"
#include "persons/interaction_tools.h"
#include "persons/town_contest.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/goods.h"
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
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kMenuFlags = 91;
// Ceiling for work and job results. Work results are narrowed to 16 bits, and 60000 stays below
// the 65535 that fits there.
constexpr int kWorkCap = 60000;
constexpr int kSaltpetre = 69;

int HeroId() { return GetProtagonistId(); }
CPerson& ForeignGoodsHero() { return GetProtagonist(); }
CProtagonist& ForeignGoodsMe() { return GetProtagonistTable(); }

// The format must take exactly one int. Text beyond 127 bytes is cut. The result is a string of
// its own, so callers keep it in a local while AskNumber reads its c_str().
std::string Prompt(const char* format, int most) {
    char text[128];
    std::snprintf(text, sizeof text, format, most);
    return text;
}

// Decides two things that have to agree: whether the siege engine row can show without job 9 or
// 100, and whether bought engines go to the home castle or are booked on a job.
bool UpperLordRetainer() {
    return GetFactionKind(ForeignGoodsHero().GetFactionId()) == FACTION_KIND_FORCE &&
           ForeignGoodsHero().IsClassInUpperSet();
}

}  // namespace

// Integer division drops the fraction of the discount. Value 1000 at intimacy 50 gives 1000 - 50 =
// 950. The floor of 0 keeps the later cast to unsigned from wrapping.
int ForeignBuyPrice(int v, int i) { return std::max(v - i * v / 1000, 0); }
// Here intimacy raises the price: value 1000 fetches 200 at intimacy 0 and 200 + 50 = 250 at
// intimacy 50.
int ForeignSellPrice(int v, int i) { return v * 20 / 100 + i * v / 1000; }
// Town price 200 at intimacy 50 gives (200 - 10) x 5 = 950. The cap applies once the discounted
// town price passes 1000.
int SaltpetreUnitPrice(int p, int i) { return std::min((p - i * p / 1000) * 5, 5000); }
// The product is halved after multiplying, so an odd intimacy rounds down: at 25 the discount is
// 125 / 2 = 62 and the price 1138; at 50 it is 125 and the price 1075.
int SiegeEngineUnitPrice(int i) { return 1200 - i * 5 / 2; }
// A stock of 60 at intimacy 50 offers 60 + 25 - 50 = 35, while a stock of 20 would give -5 and so
// offers none.
int SiegeEnginesOnOffer(int stock, int i) { return std::max(stock + i / 2 - 50, 0); }
int SaltpetreSlot(int town) { return town == 215 ? 0 : town == 235 ? 1 : -1; }

int bIsSellableHere(int id) {
    CItem& it = GetItemById(id);
    const bool worn = IsProtagonistEquippedWeapon(id) || IsProtagonistEquippedArmour(id);
    if (!it.IsUnique()) return it.GetCount() > (worn ? 1 : 0) ? 1 : 0;
    return it.IsInPlay() && !worn ? 1 : 0;
}

CForeignGoodsScene::CForeignGoodsScene(CPlace& place) : m_place(place.GetPlaceId()) {}

// Read afresh from the person at each call, so a completed purchase already lowers the prices of
// the next list.
int CForeignGoodsScene::Intimacy() const { return GetPersonOrTownspersonById(m_keeper).GetIntimacy(); }

void CForeignGoodsScene::Say(int message, int wait) { g_MessageWindow.ShowMessageToPlayer(m_keeper, message, wait); }
void CForeignGoodsScene::HeroSays(int message) { g_MessageWindow.ShowMessage(HeroId(), message, m_keeper, 1); }

// Sets the modal close, the leave flag and the destination together. The haggles that end this way
// return 0 afterwards, so their callers skip the completion step and no goods or gold move.
void CForeignGoodsScene::LeaveNow() {
    g_ModalClose = 1;
    m_leave = 1;
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

// Takes the owner of facility 15 as keeper and replaces ids from 1100 up with kGenericKeeper,
// which lies below the 1060 limit tested elsewhere in this scene. The cast to CTown is unchecked,
// so the place must be a town; Run tests that before it begins the scene.
void CForeignGoodsScene::Enter() {
    const int owner = static_cast<CTown&>(GetPlaceById(m_place)).GetFacilityOwner(15);
    m_keeper = owner >= 1100 ? kGenericKeeper : owner;
    GetWorld().AddPresentPerson(m_keeper);
    Open(15, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

// The range test comes before BeginScene, so a place that is not a town returns without a scene to
// end. Once the menu is closed and the scene is still active, the controls appear and RunModal
// waits; TalkTo can then open the menu again.
void CForeignGoodsScene::Run(int, uint32_t runMode) {
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(1792);
        if (m_greeting) GreetOnArrival();
        GetPersonOrTownspersonById(m_keeper).MeetProtagonist();
        RefreshPersons();
        RunMenu();
        g_MessageWindow.End();
        // Tested a second time because a menu row may have left the scene.
        if (bIsActive()) {
            SetControlsShown(1);
            RunModal();
        }
    }
    EndScene(this);
}

// Other persons present are ignored. The greeting is not repeated here, just the menu.
void CForeignGoodsScene::TalkTo(CPerson& person) {
    if (person.nGetIndex() != m_keeper) return;
    g_MessageWindow.Begin(1792);
    RunMenu();
    g_MessageWindow.End();
}

void CForeignGoodsScene::GreetOnArrival() {
    // The chance is tested before the jobs. The rival speaks ahead of the keeper, and just when
    // his id lies in 0..999; the keeper's own greeting follows in either case.
    if (Chance(15) &&
        (ForeignGoodsHero().HasJob(9) || ForeignGoodsHero().HasJob(100) || ForeignGoodsHero().HasJob(2))) {
        const int rival = GetProtagonistRival();
        if (rival >= 0 && rival < 1000) g_MessageWindow.ShowMessage(rival, 9041, HeroId(), 1);
    }
    Say(9300);
}

// Writes the seven flags in the order of the labels in RunMenu. The two lists and the switch there
// share these indexes, so a new row has to be added in all three places.
void CForeignGoodsScene::FillMenuFlags(uint32_t shown[7]) const {
    shown[0] = m_keeper >= 0 && m_keeper < 1060 ? 1 : 0;
    shown[1] = shown[2] = shown[3] = shown[4] = 1;
    // Each of the two towns asks for its own flag: 235 needs flag 40 and 215 needs flag 41.
    // Holding the other town's flag does not open the row, and other towns do not offer it.
    const bool art =
        (m_place == 235 && ForeignGoodsMe().IsFlag54Set(40)) || (m_place == 215 && ForeignGoodsMe().IsFlag54Set(41));
    shown[5] = art && (ForeignGoodsHero().HasJob(9) || ForeignGoodsHero().HasJob(100) || UpperLordRetainer()) ? 1 : 0;
    // The introduction needs an own faction, job type 125, fewer than four house members and a
    // keeper below 1060 who is not yet one of them. Bits 1 and 2 of the house flags, read as a
    // number, must be below 2: flags of 2 give 1 and pass, flags of 4 give 2 and hide the row.
    shown[6] = ForeignGoodsMe().HasOwnFaction() && m_keeper < 1060 &&
                       ((ForeignGoodsMe().GetHouseFlags() >> 1) & 3) < 2 && !ForeignGoodsMe().IsHouseMember(m_keeper) &&
                       ForeignGoodsMe().nCountHouseMembers() < 4 && ForeignGoodsHero().GetJobType() == 125
                   ? 1
                   : 0;
}

void CForeignGoodsScene::RunMenu() {
    static const char* const kLabels[7] = {Big5C("人物情報"),    Big5C("買進西域物"), Big5C("買進硝石"),
                                           Big5C("賣出物品"),    Big5C("鑑定西域物"), Big5C("買進車砲"),
                                           Big5C("傳教士的介紹")};
    // Stands before the loop, so the hero says it once per opening of the menu and not after each
    // trade.
    if (IsBanquetMaterialWanted()) HeroSays(5175);
    while (bIsActive()) {
        uint32_t shown[7];
        // Refilled on each turn, since the rows depend on state that the trades can change.
        FillMenuFlags(shown);
        MenuDesc menu;
        InitMenuDesc(&menu, kLabels, 7, kMenuFlags, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int32_t chosen = g_MessageWindow.AskMenuToPlayer(&menu, m_keeper, 9301);
        switch (chosen) {
        case 0:
            // The message window is closed while the person window is up and begun again for the
            // next question.
            g_MessageWindow.End();
            ShowPersonWindow(m_keeper, 1280);
            g_MessageWindow.Begin(1792);
            break;
        case 1: BuyWesternGoods(); break;
        case 2: BuySaltpetre(); break;
        case 3: SellItems(); break;
        case 4: AppraiseWesternGoods(); break;
        case 5: BuySiegeEngines(); break;
        case 6:
            // The visit ends after this request whether the keeper agrees or not.
            AskMissionaryIntroduction();
            m_leave = 1;
            g_Navigator.GoTo(DEST_PLACE_VIEW);
            break;
        default: return;
        }
    }
}

// ------------------------------------------------------------------ buying

int CForeignGoodsScene::ListGoodsForSale(uint32_t* ids, uint32_t* prices) const {
    // Fills two parallel arrays, which must have room for 600 entries because each id from 0 to
    // 599 may be listed once.
    const int intimacy = Intimacy();
    int n = 0;
    for (int id = 0; id < 600; ++id) {
        CItem& it = GetItemById(id);
        if (!it.IsUsed()) continue;
        const int grade = it.GetGrade(), kind = it.GetKind();
        // Items below grade 5 are listed by kind alone, whoever owns them. From grade 5 up the
        // keeper must own the item and the intimacy must reach a threshold that rises by 25 a
        // grade: 15 for grade 5, 40 for grade 6, 65 for grade 7.
        bool listed;
        if (grade < 5) listed = kind == 23 || kind == 28;
        else listed = it.GetOwner() == m_keeper && kind != 25 && (grade - 5) * 25 + 15 <= intimacy;
        if (!listed) continue;
        ids[n] = static_cast<uint32_t>(id);
        prices[n] = static_cast<uint32_t>(ForeignBuyPrice(it.GetValue(), intimacy));
        ++n;
    }
    return n;
}

// Loops over listing, choosing, counting and haggling until the list is cancelled or the scene
// ends. The list is rebuilt on each pass because a purchase changes both stock and intimacy. Too
// little gold, a full stock or a cancelled count goes back to the list.
void CForeignGoodsScene::BuyWesternGoods() {
    CListSelection selection{};
    bool first = true;
    static uint32_t ids[600], prices[600];
    while (bIsActive()) {
        const int n = ListGoodsForSale(ids, prices);
        if (first) Say(9302);
        first = false;
        g_MessageWindow.End();
        const int item = nChooseItem(&selection, ids, n, nullptr, 0, 30, prices, 1360, 0);
        g_MessageWindow.Begin(1792);
        if (item < 0 || item >= 600) return;
        // The chooser returns an item id and not a row, so the price is found by searching the
        // parallel array.
        uint32_t p = 0;
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(ids[i]) == item) p = prices[i];
        const int gold = GetProtagonistGold();
        if (static_cast<uint32_t>(gold) < p) {
            Say(9303);
            continue;
        }
        CItem& it = GetItemById(item);
        if (it.GetCount() >= 99) {
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            Say(9304);
            continue;
        }
        // A unique item skips the number entry and is bought as one piece.
        int count = 1;
        if (!it.IsUnique()) {
            g_MessageText.SetNumberArg(p, 0);
            Say(9305);
            g_MessageWindow.End();
            // The lower of the room left under 99 and what the gold pays for: with 90 held, 500
            // gold and a price of 100 it is min(9, 5) = 5. A price of 0 is divided by as 1.
            const int most = std::min(99 - it.GetCount(), gold / std::max<int>(static_cast<int>(p), 1));
            const std::string prompt = Prompt(Big5C("要買幾個？\n(1～%d)"), most);
            count = AskNumber(1, static_cast<uint32_t>(std::max(most, 1)), 0, Big5C("個"), prompt.c_str(), nullptr, 1);
            g_MessageWindow.Begin(1792);
            if (count < 1) continue;
        }
        // bHaggle takes this by reference and may lower it, so CompletePurchase charges the agreed
        // sum and not the quoted one.
        uint32_t total = p * static_cast<uint32_t>(count);
        g_MessageText.SetNumberArg(total, 0);
        Say(9306);
        if (bHaggle(total, 1)) CompletePurchase(item, count, total);
    }
}

// Returns 1 with the agreed sum in price, or 0 when there is no deal. Answer 1 accepts the price
// as it stands, 0 starts the haggling game, and anything else breaks off at no cost. When buying,
// a price of 0 or 1 leaves nothing to bargain for, so the question is put again.
int CForeignGoodsScene::bHaggle(uint32_t& price, int buying) {
    for (;;) {
        const int answer = AskNegotiateOrAccept();
        if (answer == 1) return 1;
        if (answer != 0) {
            Say(9312);
            return 0;
        }
        if (buying && price <= 1) {
            HeroSays(2160);
            continue;
        }
        break;
    }
    g_MessageWindow.End();
    const int s = PlayTradeHaggle(!buying, m_keeper);
    g_MessageWindow.Begin(1792);
    // A shell request that came during the game drops the deal before the score is looked at.
    if (!CheckNoShellRequest()) return 0;
    if (s == 0) {
        DismissAfterFailedHaggle();
        return 0;
    }
    const uint64_t p = price;
    // The score moves the price by s / 500. With s = 100 a sum of 1000 becomes 800 when buying and
    // 1200 when selling. The product is taken in 64 bits so that a large sum does not overflow.
    // The buying case relies on s being at most 500.
    price = static_cast<uint32_t>(buying ? (500 - s) * p / 500 : (500 + s) * p / 500);
    g_MessageText.SetNumberArg(price, 0);
    Say(buying ? 9307 : 9316, 0);
    // Turning down a price that was haggled over costs something: 10 intimacy for keepers below
    // 1060, one day, and the end of the visit. Refusing before the game costs nothing.
    if (AskAcceptOrCancel() != 0) {
        Say(buying ? 8225 : 8226);
        if (m_keeper < 1060) GetPersonOrTownspersonById(m_keeper).ReduceIntimacy(10);
        PassDays(1);
        LeaveNow();
        return 0;
    }
    // The experience is granted after the price is accepted, so a good score followed by a refusal
    // earns none.
    if (s >= 70) {
        AddProtagonistSkillExperience(13, 1, 1);
        AddProtagonistSkillExperience(11, 1, 1);
    }
    return 1;
}

// Shared by the goods and siege engine haggles for a score of 0. Their callers must return without
// completing the trade, as the scene is already set to leave.
void CForeignGoodsScene::DismissAfterFailedHaggle() {
    CPerson& k = GetPersonOrTownspersonById(m_keeper);
    g_MessageWindow.ShowMessageByHandleToPlayer(&k, 9310, 1);
    k.ReduceIntimacy(5);
    LeaveNow();
}

// Called once the sum is settled. Intimacy grows with the root of the sum: a total of 2500 gives
// ISqrt(25) + 1 = 6, and anything under 100 still gives 1.
void CForeignGoodsScene::CompletePurchase(int item, int n, uint32_t total) {
    Say(9311);
    GiveItemToPerson(item, HeroId(), n);
    PayGold(static_cast<int>(total));
    GetPersonOrTownspersonById(m_keeper).AddIntimacy(static_cast<int>(ISqrt(total / 100)) + 1);
    AddBanquetMaterial(GetItemById(item).GetCategory(), n);
}

// ----------------------------------------------------------------- selling

int CForeignGoodsScene::ListSellable(uint32_t* ids) const {
    int n = 0;
    for (int id = 0; id < 600; ++id) {
        CItem& it = GetItemById(id);
        if (!it.IsUsed() || !IsItemGiftable(&it)) continue;
        // A unique item is his by its owner field, while a stock item has no such test and counts
        // as his when the count is above 0.
        const bool his = it.IsUnique() ? it.GetOwner() == HeroId() : it.GetCount() > 0;
        if (his && bIsSellableHere(id)) ids[n++] = static_cast<uint32_t>(id);
    }
    return n;
}

// Mirrors BuyWesternGoods with a rebuilt list on each pass. After the last sellable item is gone
// the next pass says 9313 and returns. Cancelling the number entry ends selling altogether instead
// of going back to the list.
void CForeignGoodsScene::SellItems() {
    CListSelection selection{};
    bool first = true;
    static uint32_t ids[600], prices[600];
    while (bIsActive()) {
        const int n = ListSellable(ids);
        if (n == 0) return Say(9313);
        const int intimacy = Intimacy();
        for (int i = 0; i < n; ++i)
            prices[i] =
                static_cast<uint32_t>(ForeignSellPrice(GetItemById(static_cast<int>(ids[i])).GetValue(), intimacy));
        if (first) Say(9314);
        first = false;
        g_MessageWindow.End();
        const int item = nChooseItem(&selection, ids, n, nullptr, 0, 30, prices, 1360, 0);
        g_MessageWindow.Begin(1792);
        if (item < 0 || item >= 600) return;
        uint32_t q = 0;
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(ids[i]) == item) q = prices[i];
        CItem& it = GetItemById(item);
        const bool worn = IsProtagonistEquippedWeapon(item) || IsProtagonistEquippedArmour(item);
        int held = it.IsUnique() ? 1 : it.GetCount();
        // The worn piece is kept back: with three held and one worn, two may be sold. ListSellable
        // already drops an item whose single piece is worn, and the test here keeps held from
        // falling to 0.
        if (worn) {
            if (held == 1) {
                Say(8218);
                continue;
            }
            --held;
        }
        g_MessageText.SetNumberArg(q, 0);
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        Say(9315);
        int count = 1;
        if (held > 1) {
            g_MessageWindow.End();
            const std::string prompt = Prompt(Big5C("要賣幾個？\n(1～%d)"), held);
            count = AskNumber(1, static_cast<uint32_t>(held), 0, Big5C("個"), prompt.c_str(), nullptr, 1);
            g_MessageWindow.Begin(1792);
            if (count < 1) return;
        }
        uint32_t total = q * static_cast<uint32_t>(count);
        g_MessageText.SetNumberArg(total, 0);
        Say(9306);
        if (bHaggle(total, 0)) CompleteSale(item, count, total);
    }
}

// Half the root used for a purchase: a sale of 2500 gives 5 / 2 + 1 = 3 intimacy.
void CForeignGoodsScene::CompleteSale(int item, int n, uint32_t total) {
    Say(9311);
    TakeItemFromPerson(item, HeroId(), n, 1);
    ReceiveGold(static_cast<int>(total));
    GetPersonOrTownspersonById(m_keeper).AddIntimacy(static_cast<int>(ISqrt(total / 100)) / 2 + 1);
}

// --------------------------------------------------------------- saltpetre

void CForeignGoodsScene::BuySaltpetre() {
    // The refusals run in a fixed order, each with its own line: 600 already held, no room for one
    // more unit of weight, too little gold for one, no stock this month. Passing them all means
    // that at least one unit can be bought.
    CTown& town = static_cast<CTown&>(GetPlaceById(m_place));
    const int u = SaltpetreUnitPrice(town.nGetGoodsPrice(kSaltpetre), Intimacy());
    const int unit = GoodsUnitWeight(kSaltpetre);
    g_MessageText.SetGoodsArg(kSaltpetre, 0);
    if (ForeignGoodsMe().GetGoodsCount(kSaltpetre) >= 600) return Say(2247);
    if (ForeignGoodsMe().nGetCarriedWeight() + unit > ForeignGoodsMe().nGetMaxCarriedWeight()) return Say(2216);
    const int gold = GetProtagonistGold();
    if (gold < u) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(u), 0);
        return Say(2210);
    }
    const int slot = SaltpetreSlot(m_place);
    // A town without a slot counts as having no stock. The refusal that follows also keeps a slot
    // of -1 from reaching nSubMonthlyValue below.
    const int stock = slot < 0 ? 0 : ForeignGoodsMe().GetMonthlyValue(slot);
    if (stock == 0) return Say(2217);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u), 0);
    Say(2224);
    g_MessageWindow.End();
    // The smallest of four limits. With 550 held, 10000 gold and a price of 950 it starts at
    // min(50, 10) = 10; free weight of 30 at 5 a unit lowers it to 6, and a stock of 4 to 4.
    int most = std::min(600 - ForeignGoodsMe().GetGoodsCount(kSaltpetre), gold / std::max(u, 1));
    most = std::min(most,
                    std::max(ForeignGoodsMe().nGetMaxCarriedWeight() - ForeignGoodsMe().nGetCarriedWeight(), 0) / unit);
    most = std::min(most, stock);
    const std::string prompt = Prompt(Big5C("要買幾個？\n(1～%d)"), most);
    const int32_t n =
        AskNumber(1, static_cast<uint32_t>(std::max(most, 1)), 0, Big5C("個"), prompt.c_str(), nullptr, 1);
    g_MessageWindow.Begin(1792);
    if (n < 1) return;
    uint32_t total = static_cast<uint32_t>(n) * static_cast<uint32_t>(u);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
    g_MessageText.SetNumberArg(total, 1);
    Say(2225);
    if (!bHaggleSaltpetre(total)) return;
    Say(2243);
    PayGold(static_cast<int>(total));
    ForeignGoodsMe().AddGoodsCount(kSaltpetre, n);
    GetPersonOrTownspersonById(m_keeper).AddIntimacy(static_cast<int>(ISqrt(total / 100)) + 1);
    ForeignGoodsMe().nSubMonthlyValue(slot, n);
    ProtagonistRecord& w = ForeignGoodsMe().State();
    // Saltpetre bought while on work 12, or on work 0 with saltpetre as its target, counts towards
    // that work. The budget drops by a tenth of the sum rounded up, so 4751 takes 476, and it
    // stops at 0.
    if (ForeignGoodsMe().IsDoingWork(12) || (ForeignGoodsMe().IsDoingWork(0) && w.workTarget == kSaltpetre)) {
        ForeignGoodsMe().nAddJobResult(n);
        w.workBudget = static_cast<uint16_t>(std::max(0, w.workBudget - static_cast<int>((total + 9) / 10)));
    }
}

// Unlike bHaggle this loops after a refused offer. Each game is scored against the first sum t0,
// so discounts do not add up: from 5000, a score of 50 gives 4500 and a later 100 gives 4000. A
// refused offer stays in total and is the price taken if the player then accepts.
int CForeignGoodsScene::bHaggleSaltpetre(uint32_t& total) {
    const uint32_t t0 = total;
    for (;;) {
        const int answer = AskNegotiateOrAccept();
        if (answer == 1) return 1;
        if (answer != 0) {
            Say(2244);
            return 0;
        }
        if (total <= 1) {
            HeroSays(2160);
            continue;
        }
        g_MessageWindow.End();
        const int s = PlayHaggleGame(1, m_keeper);
        g_MessageWindow.Begin(1792);
        if (!CheckNoShellRequest()) return 0;
        // A lost game ends the visit here without lowering the intimacy.
        if (s == 0) {
            Say(2246);
            m_leave = 1;
            g_Navigator.GoTo(DEST_PLACE_VIEW);
            return 0;
        }
        total = static_cast<uint32_t>((500 - s) * static_cast<uint64_t>(t0) / 500);
        g_MessageText.SetNumberArg(total, 0);
        Say(2292, 0);
        if (AskAcceptOrCancel() != 0) continue;
        if (s >= 70) {
            AddProtagonistSkillExperience(13, 1, 1);
            AddProtagonistSkillExperience(11, 1, 1);
        }
        return 1;
    }
}

// --------------------------------------------------------------- appraisal

void CForeignGoodsScene::AppraiseWesternGoods() {
    static uint32_t ids[100];
    int n = QueryCarriedItems(ids, 0x1000000, 0, nullptr);
    if (n == 0) return Say(9319);
    // Rounded down to tens: intimacy 37 gives 63 / 10 * 10 = 60, and above 90 the fee is 0. It is
    // fixed on entry, so the 10 intimacy gained per appraisal does not cheapen the next one in the
    // same round.
    const int fee = (100 - Intimacy()) / 10 * 10;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(fee, 0)), 0);
    if (GetProtagonistGold() < fee) return Say(9320);
    if (!g_MessageWindow.AskYesNoToPlayer(m_keeper, 9321)) return;
    CListSelection selection{};
    while (bIsActive()) {
        Say(9322);
        g_MessageWindow.End();
        const int item = ShowItemList(&selection, ids, n, 30, 1360, 2);
        g_MessageWindow.Begin(1792);
        if (item < 0 || item >= 600) return;
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        Say(9323);
        g_MessageWindow.End();
        // Put in play before the item window opens on it.
        GetItemById(item).PutInPlayForProtagonist();
        ShowItemWindow(item, 0, 1280);
        ForeignGoodsMe().RemoveItem(item);
        g_MessageWindow.Begin(1792);
        PayGold(std::max(fee, 0));
        GetPersonOrTownspersonById(m_keeper).AddIntimacy(10);
        ProtagonistRecord& w = ForeignGoodsMe().State();
        // If this item was the target of work 1, the work is fulfilled at once by setting the
        // result to its goal.
        if (ForeignGoodsMe().IsDoingWork(1) && w.workTarget == item)
            w.workResult = static_cast<uint16_t>(std::min<int>(w.workGoal, kWorkCap));
        // Asked again because the appraised item has left the list. The fee is due per item, so
        // the gold is tested again too.
        n = QueryCarriedItems(ids, 0x1000000, 0, nullptr);
        if (n == 0 || GetProtagonistGold() < fee) return;
    }
}

// ------------------------------------------------------------ siege engines

void CForeignGoodsScene::BuySiegeEngines() {
    const int intimacy = Intimacy();
    CPlace& town = GetPlaceById(m_place);
    const int stock = town.GetSiegeEngines();
    // The same bound as SiegeEnginesOnOffer giving 0: at intimacy 50 a stock of 25 is refused, and
    // 26 offers one engine.
    if (stock <= 50 - intimacy / 2) return Say(9324);
    const bool lord = UpperLordRetainer();
    CPlace& castle = GetPlaceById(ForeignGoodsHero().GetHomePlaceId());
    // The 6000 limit belongs to the home castle and so concerns just the retainer whose engines
    // are delivered there.
    if (lord && castle.GetSiegeEngines() >= 6000) return Say(9325);
    const int offer = SiegeEnginesOnOffer(stock, intimacy);
    int u = SiegeEngineUnitPrice(intimacy);
    ShowOwnedCatalogueCard(m_place == 215 ? 1105 : 1104);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(u), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(offer), 1);
    Say(9326);
    const int gold = GetProtagonistGold();
    if (gold < u * 10) return Say(9303);
    Say(9327);
    g_MessageWindow.End();
    // The unit price is in 貫, ten gold each: at 1075 an engine costs 10750 gold, so 50000 gold
    // pays for four.
    int most = std::min(offer, gold / (u * 10));
    if (lord) most = std::min(most, 6000 - castle.GetSiegeEngines());
    char prompt[128];
    std::snprintf(prompt, sizeof prompt, Big5C("要買幾部？\n每一門%u貫(1～%d)"), static_cast<unsigned>(u), most);
    const int32_t n = AskNumber(1, static_cast<uint32_t>(std::max(most, 1)), 0, Big5C("門"), prompt, nullptr, 1);
    g_MessageWindow.Begin(1792);
    if (n < 1) return;
    int total = n * u;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(total), 1);
    Say(9328);
    if (bHaggleSiegeEngines(u, n, total)) CompleteSiegeEnginePurchase(u, n);
}

// Haggles over the unit price and derives the total from it, since the purchase is paid from u and
// n. With u = 1075 and s = 100, u becomes 400 * 1075 / 500 = 860, and three engines come to 2580.
// Refusing the new price ends the deal at no further cost.
int CForeignGoodsScene::bHaggleSiegeEngines(int& u, int n, int& total) {
    const int answer = AskNegotiateOrAccept();
    if (answer == 1) return 1;
    if (answer != 0) {
        Say(9312);
        return 0;
    }
    g_MessageWindow.End();
    const int s = PlayHaggleGame(1, m_keeper);
    g_MessageWindow.Begin(1792);
    if (!CheckNoShellRequest()) return 0;
    if (s == 0) {
        DismissAfterFailedHaggle();
        return 0;
    }
    u = (500 - s) * u / 500;
    total = u * n;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(total), 0);
    Say(9329, 0);
    if (AskAcceptOrCancel() != 0) {
        Say(9312);
        return 0;
    }
    if (s >= 70) {
        AddProtagonistSkillExperience(13, 1, 1);
        AddProtagonistSkillExperience(11, 1, 1);
    }
    return 1;
}

void CForeignGoodsScene::CompleteSiegeEnginePurchase(int u, int n) {
    Say(9311);
    PayGold(u * n * 10);
    // An upper retainer's engines go to his home castle, with an even chance of raising a counter.
    // For others the purchase is booked on the job: u * n leaves the job funds, in 貫 and not gold,
    // the result grows by n, and the status becomes 2.
    if (UpperLordRetainer()) {
        GetPlaceById(ForeignGoodsHero().GetHomePlaceId()).AddSiegeEngines(n);
        if (Chance(50)) AddProtagonistCounter(0, 1);
    } else {
        ForeignGoodsHero().nSubJobFunds(u * n);
        ForeignGoodsHero().SetJobResult(std::min(ForeignGoodsHero().GetJobResult() + n, kWorkCap));
        ForeignGoodsHero().SetJobStatus(2);
    }
    GetPlaceById(m_place).SubSiegeEngines(n);
    GetPersonOrTownspersonById(m_keeper).AddIntimacy(10);
}

// -------------------------------------------------------------- missionary

void CForeignGoodsScene::AskMissionaryIntroduction() {
    // Rolls for the introduction; success makes the keeper a house member and marks him absent,
    // failure just plays a sound and a line.
    CPerson& k = GetPersonOrTownspersonById(m_keeper);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(ForeignGoodsMe().GetProjectFaction(0)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(ForeignGoodsMe().GetProjectPlace(0)), 0);
    HeroSays(5170);
    // Skill lowers the divisor of the chance. Levels 3 and 2 give 7 - (3 + 2 + 1) / 2 = 4, so
    // intimacy 65 yields (65 - 25) / 4 = 10. The lower bound of 1 keeps the division valid.
    const int d =
        std::max(7 - (ForeignGoodsHero().GetSkillLevel(13) + ForeignGoodsHero().GetSkillLevel(11) + 1) / 2, 1);
    const int c = (k.GetIntimacy() - 25) / d;
    // c is tested first because intimacy below 25 can make it negative, which must not reach the
    // unsigned cast. With fewer than 8 house days left the request fails even on a lucky draw.
    if (c >= 1 && Chance(static_cast<uint32_t>(c)) && ForeignGoodsMe().GetHouseDaysLeft() >= 8) {
        g_GameSound.PlaySE(121, 0, 1, 0);
        Say(5172);
        HeroSays(5173);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(HeroId()), 1);
        g_MessageWindow.ShowText(g_MessageText.GetText(5066), nullptr, 1);
        ForeignGoodsMe().nAddAgentValue(0, 250);
        // Membership also hides the introduction row for this keeper in FillMenuFlags.
        ForeignGoodsMe().AddHouseMember(m_keeper);
        ForeignGoodsMe().SetHouseFlags12(1);
        ForeignGoodsHero().SetJobResult(std::min(ForeignGoodsHero().GetJobResult() + 1, kWorkCap));
        k.SetAbsent(1);
        AddProtagonistSkillExperience(13, 1, 1);
        AddProtagonistSkillExperience(11, 1, 1);
        if (ForeignGoodsMe().nCountHouseMembers() >= 4) HeroSays(5174);
    } else {
        g_GameSound.PlaySE(122, 0, 1, 0);
        Say(5171);
    }
}
