/*
 * Runs a visit to the musician: Enter settles who keeps the house, CheckArrival does the greeting,
 * and RunMenu loops over the actions until the player leaves. The member m_keeper ties these
 * together, so Enter has to come first; prices, fees, offers and greetings all depend on that
 * person. A purchase runs from nListInstrumentOffers through the amount question to bHaggle, which
 * may change the total, and only then to CompletePurchase, where goods and gold change hands.
 */
#include "facilities/musician_house.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "facilities/artisan.h"
#include "info/item_list.h"
#include "info/person_window.h"
#include "minigames/mini_games.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "persons/registration.h"
#include "persons/valuable_search.h"
#include "persons/visit_greeting.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>

namespace {

// Instruments are the kinds 10..16: bits 37..31 of the query's kind mask.
constexpr uint32_t kInstrumentKindsLow = 0x80000000u, kInstrumentKindsHigh = 0x3Fu;
constexpr int kMostOfAKind = 99;

COfficer& MusicianHouseHero() { return GetProtagonist(); }
uint16_t& MusicianHouseVisited() { return GetWorld().CWorldHeader::Record().chosenPerson; }

uint32_t InstrumentScore(CItem& item) { return static_cast<uint32_t>(IsInstrumentItem(&item)); }

}  // namespace

// The discount is rounded down before it is taken off: a value of 95 at intimacy 50 gives 4750 /
// 1000 = 4, so the price is 91. The lower bound of 0 matters only for an intimacy above 1000. A
// null item costs 0.
int GetInstrumentPrice(int intimacy, CItem* item) {
    if (!item) return 0;
    const int v = item->GetValue();
    return std::max(v - v * intimacy / 1000, 0);
}

int IsInstrumentItem(CItem* item) { return item && item->GetCategory() == 2 ? 1 : 0; }

int GetMusicianKeeper(int town) {
    // The cast is unchecked, so the id must be that of a town. The range tests on the next line
    // stand before the lookup, so GetAnyPersonById is not asked for an owner outside
    // 0..PERSON_BOUND - 1.
    const int owner = static_cast<CTown&>(GetPlaceById(town)).GetFacilityOwner(10);
    if (owner < 0 || owner >= PERSON_BOUND || !GetAnyPersonById(owner).bExists()) return CMusicianHouseScene::kMusician;
    return owner;
}

// Takes the smaller of what the purse and the stock allow: gold 1000, price 300 and 98 already
// held give min(3, 1) = 1. BuyInstrument has by then turned away a purse below the price and a
// count of 99.
int nInstrumentAmountLimit(int gold, int price, int count) {
    // A free instrument counts as costing 1: the gold then limits nothing.
    return std::min(gold / std::max(price, 1), kMostOfAKind - count);
}

CMusicianHouseScene::CMusicianHouseScene(CPlace& place) : CKeeperScene(place) {}

void CMusicianHouseScene::Enter() {
    // The keeper is looked up anew on entry and before anything else, since the present persons
    // and the world header's chosenPerson both take the result.
    m_keeper = GetMusicianKeeper(m_place);
    GetWorld().AddPresentPerson(m_keeper);
    MusicianHouseVisited() = static_cast<uint16_t>(m_keeper);
    Open(10, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

// The musician meets the protagonist even when the arrival (a valuables
// search) ended the visit.
void CMusicianHouseScene::Run(int, uint32_t runMode) { RunKeeperVisit(runMode, true); }

void CMusicianHouseScene::CheckArrival() {
    // When the search ends the visit, the leave flag is set and both the rival's remark and the
    // greeting are skipped.
    if (SearchValuableOnVisit(m_keeper)) {
        SetLeaveFlag();
        return;
    }
    TryRivalRemark(14, 8243);
    if (!m_greeting) return;
    CPerson& k = GetAnyPersonById(m_keeper);
    // Generic opponents are greeted like acquaintances, whether or not they have met the
    // protagonist; only a named keeper who is still a stranger gets the three-message
    // introduction.
    if (m_keeper >= FIRST_GENERIC_OPPONENT || k.bIsAcquainted()) Says(m_keeper, 9230);
    else GreetStranger(m_keeper, 9365, 9366, 9367);
    const CProtagonist& state = GetProtagonistTable();
    // The shift and mask test bits 1 and 2 of the house flags together and ignore bit 0: flags of
    // 1 pass, flags of 2, 4 or 6 do not. CompletePurchase repeats this test before it counts a
    // purchase towards job 136.
    if (state.HasOwnFaction() && ((state.GetHouseFlags() >> 1) & 3) == 0 && MusicianHouseHero().GetJobType() == 136)
        ISay(5141, m_keeper);
}

// The indexes must keep step with kLabels and with the cases in RunMenu. Rows 4 and 5 need the
// same invitation check but different jobs, 135 and 137, so they do not appear together.
void CMusicianHouseScene::FillMusicianMenuFlags(uint32_t* shown) {
    const bool invite = bCanInviteToHouse(m_keeper, 1, 4) != 0;
    shown[0] = 1;
    shown[1] = 1;
    shown[2] = !GetProtagonistTable().HasOwnFaction();
    shown[3] = Me() != 426;
    shown[4] = invite && MusicianHouseHero().GetJobType() == 135;
    shown[5] = invite && MusicianHouseHero().GetJobType() == 137;
}

void CMusicianHouseScene::RunMenu() {
    static const char* const kLabels[kRows] = {Big5C("人物情報"), Big5C("買進樂器"),       Big5C("學習樂理"),
                                               Big5C("鑑定樂器"), Big5C("請求在茶會鑑定"), Big5C("邀請參加大茶會")};
    uint32_t shown[kRows];
    MenuDesc menu;
    // The descriptor receives the address of shown while the array is still unset.
    // FillMusicianMenuFlags writes all six entries before each AskMenu, which also means the
    // conditions are read afresh after every action.
    InitMenuDesc(&menu, kLabels, kRows, 91, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        FillMusicianMenuFlags(shown);
        switch (InteractionTalk().AskMenu(&menu, m_keeper, 9231, Me())) {
        case 0:
            InteractionTalk().Close();
            ShowPersonWindow(m_keeper, 1280);
            break;
        case 1: BuyInstrument(); break;
        case 2:
            LearnSkill(14, m_keeper);
            TryRegisterPerson(m_keeper, 4);
            break;
        case 3: AppraiseInstruments(); break;
        // Both invitations end the visit whatever their outcome, since neither function returns
        // one to test.
        case 4:
            InviteToTeaAppraisal(m_keeper);
            Leave();
            break;
        case 5:
            InviteToTeaGathering(m_keeper);
            Leave();
            break;
        default: return;
        }
    }
}

// Gathers candidates, filters them by grade, trims them for keeper 426 and prices what is left.
// The two vectors run in parallel, prices[i] belonging to offers[i], so pricing has to come after
// the last sort and erase.
int CMusicianHouseScene::nListInstrumentOffers(std::vector<uint32_t>& offers, std::vector<uint32_t>& prices) {
    // The vector starts at ITEM_COUNT entries to give the query room to write, and is then cut to
    // the number it returns.
    std::vector<uint32_t> all(ITEM_COUNT);
    all.resize(
        static_cast<size_t>(QueryItems(all, kInstrumentKindsLow, kInstrumentKindsHigh, InstrumentScore, PERSON_NONE)));
    offers.clear();
    for (uint32_t id : all) {
        CItem& it = GetItemById(static_cast<int>(id));
        if (!IsInstrumentItem(&it)) continue;
        const int g = it.GetGrade();
        // Grades up to 2 are not sold. Grades 3 and 4 are offered only for odd ids below
        // CONSTANT_ITEM_COUNT, so of ids 7 and 8 only 7 can appear. From grade 5 up the keeper
        // must own the piece himself.
        if (g <= 2) continue;
        if (g <= 4 && (id % 2 == 0 || id >= CONSTANT_ITEM_COUNT)) continue;
        if (g >= 5 && it.GetOwner() != m_keeper) continue;
        offers.push_back(id);
    }
    if (m_keeper == 426 && !offers.empty()) {
        // Sorting decides which pieces stand in positions 0 and 1. The loop below goes from 1 down
        // to 0, so that an erase does not shift the entry still to be tested; with a single offer
        // it looks at position 0 alone.
        SortItemIds(0, offers.data(), static_cast<int>(offers.size()), 3);
        // His two most precious unique pieces are not for sale.
        for (int pos = std::min<int>(1, static_cast<int>(offers.size()) - 1); pos >= 0; --pos)
            if (GetItemById(static_cast<int>(offers[pos])).IsUnique()) offers.erase(offers.begin() + pos);
    }
    const int i = GetAnyPersonById(m_keeper).GetIntimacy();
    prices.clear();
    for (uint32_t id : offers)
        prices.push_back(static_cast<uint32_t>(GetInstrumentPrice(i, &GetItemById(static_cast<int>(id)))));
    return static_cast<int>(offers.size());
}

void CMusicianHouseScene::BuyInstrument() {
    std::vector<uint32_t> offers, prices;
    // Each round lists and prices the offers again, because a finished purchase raises the
    // intimacy and with it the discount. Choosing no valid item is the way out.
    while (bIsActive()) {
        Says(m_keeper, 9232);
        InteractionTalk().Close();
        nListInstrumentOffers(offers, prices);
        // The offers with their prices (kind, grade, price and count columns).
        CListSelection selection;
        const int item = nChooseItem(&selection, offers.data(), static_cast<int>(offers.size()), nullptr, 0, 30,
                                     prices.data(), 1360, 1);
        if (!bIsValidItemId(item)) return;
        CItem& it = GetItemById(item);
        // Worked out with the same formula and intimacy as the list, so the player is charged the
        // price he saw.
        const int p = GetInstrumentPrice(GetAnyPersonById(m_keeper).GetIntimacy(), &it);
        const int gold = GetProtagonistGold();
        if (gold < p) {
            Says(m_keeper, 9233);
            continue;
        }
        if (it.GetCount() >= kMostOfAKind) {
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            Says(m_keeper, 9235);
            continue;
        }
        // A unique piece skips the amount question and is bought singly.
        int n = 1;
        if (!it.IsUnique()) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(p), 0);
            Says(m_keeper, 9234);
            InteractionTalk().Close();
            const int most = nInstrumentAmountLimit(gold, p, it.GetCount());
            char prompt[64];
            std::snprintf(prompt, sizeof prompt, Big5C("要買幾個？\n(1～%d)"), most);
            n = InteractionTalk().AskAmount(1, most, Big5C("個"), prompt);
            if (n < 1) continue;
        }
        // bHaggle takes this by reference and may rewrite it, so the purchase must use the value
        // left after the call. Before haggling it is within the purse, as the amount was limited
        // to gold / price.
        int total = p * n;
        g_MessageText.SetNumberArg(static_cast<uint32_t>(total), 0);
        Says(m_keeper, 9236);
        if (bHaggle(total, 1)) CompletePurchase(item, n, total);
    }
}

// Returns 1 when the deal stands and 0 when it is off. The total is changed only after a haggle
// with a positive score; accepting at once (answer 1) leaves it as it came in, and any answer but
// 0 or 1 drops the deal without penalty.
int CMusicianHouseScene::bHaggle(int& total, int buying) {
    const int answer = AskNegotiateOrAccept();
    if (answer == 1) return 1;
    if (answer != 0) {
        Says(m_keeper, 9242);
        return 0;
    }
    InteractionTalk().Close();
    const int score = PlayTradeHaggle(!buying, m_keeper);
    CPerson& k = GetAnyPersonById(m_keeper);
    // A failed haggle costs 5 intimacy and ends the visit, not just this purchase.
    if (score <= 0) {
        Says(m_keeper, 9240);
        k.ReduceIntimacy(5);
        Leave();
        return 0;
    }
    // The score moves the price by score / 500. With a total of 1000 and a score of 100, buying
    // gives 400 * 1000 / 500 = 800 and selling gives 600 * 1000 / 500 = 1200.
    total = buying ? (500 - score) * total / 500 : (500 + score) * total / 500;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(total), 0);
    // The price stays in the window under the offer menu.
    InteractionTalk().SayWithoutWaiting(m_keeper, buying ? 9237 : 9247, Me());
    // Backing out after the keeper has named the haggled price is dearer than losing the haggle: a
    // day passes, the visit ends, and a keeper who is no generic opponent loses 10 intimacy.
    if (AskAcceptOrCancel() != 0) {
        Says(m_keeper, buying ? 8244 : 8245);
        if (m_keeper < FIRST_GENERIC_OPPONENT) k.ReduceIntimacy(10);
        PassDays(1);
        Leave();
        return 0;
    }
    // Experience needs both a score of at least 70 and an accepted price, as the refusal above has
    // already returned.
    if (score > 69) {
        AddProtagonistSkillExperience(13, 1, 1);
        AddProtagonistSkillExperience(11, 1, 1);
    }
    return 1;
}

void CMusicianHouseScene::CompletePurchase(int item, int n, int total) {
    Says(m_keeper, 9241);
    GiveItemToPerson(item, Me(), n);
    PayGold(total);
    // The gain grows with the square root of the final, haggled total: 10000 gives 10 + 1 = 11,
    // and anything below 100 still gives 1.
    GetAnyPersonById(m_keeper).AddIntimacy(static_cast<int>(ISqrt(static_cast<uint32_t>(total / 100))) + 1);
    TryRegisterPerson(m_keeper, 4);
    CProtagonist& state = GetProtagonistTable();
    CItem& it = GetItemById(item);
    // The purchase counts towards job 136 under the conditions of the remark in CheckArrival, and
    // only for pieces that are not unique. All n pieces are added to the job's result at once.
    if (state.HasOwnFaction() && ((state.GetHouseFlags() >> 1) & 3) == 0 && MusicianHouseHero().GetJobType() == 136 &&
        !it.IsUnique() && IsInstrumentItem(&it)) {
        MusicianHouseHero().nAddJobResult(n);
        state.SetHouseFlags12(1);
    }
}

void CMusicianHouseScene::AppraiseInstruments() {
    CPerson& k = GetAnyPersonById(m_keeper);
    while (bIsActive()) {
        std::vector<uint32_t> items(ITEM_COUNT);
        items.resize(static_cast<size_t>(QueryCarriedItems(items, kInstrumentKindsLow, kInstrumentKindsHigh, nullptr)));
        if (items.empty()) return Says(m_keeper, 9250);
        // The fee follows the current intimacy, so it is worked out again each round. It is put
        // into the message text before the purse is tested, ready for the refusal as well as the
        // question.
        const int fee = nAppraisalFee(k.GetIntimacy());
        g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 0);
        if (GetProtagonistGold() < fee) return Says(m_keeper, 9251);
        if (!Asks(m_keeper, 9252)) return;
        Says(m_keeper, 9253);
        InteractionTalk().Close();
        const int item = InteractionTalk().ShowItemList(items.data(), static_cast<int>(items.size()));
        // Closing the list without a choice costs nothing: the fee is handed on only with the
        // chosen item, in HandOverAppraisal.
        if (!bIsValidItemId(item)) return;
        HandOverAppraisal(m_keeper, item, 9254, fee, 1);
        CompleteFetchCommission(item);
        TryRegisterPerson(m_keeper, 4);
    }
}

void CMusicianHouseScene::InviteToTeaGathering(int keeper) {
    // The values are matched to the fields of HouseInvitation by position, so their order must
    // follow its declaration; two swapped integers would still compile. The divisor comes from the
    // hero's level in skill 14, the one this keeper teaches.
    RunHouseInvitation(keeper, HouseInvitation{5067,
                                               5068,
                                               5069,
                                               5070,
                                               5071,
                                               InvitationDivisor(MusicianHouseHero().GetSkillLevel(14)),
                                               25,
                                               -1,
                                               250,
                                               {14, -1},
                                               1,
                                               4});
}

void CMusicianHouseScene::InviteToTeaAppraisal(int keeper) { RunTeaAppraisalInvitation(keeper); }
