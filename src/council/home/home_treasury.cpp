// The home treasury: money between the purse (units of 100 文), the deposit
// and the funds (in 貫) of the home place or of the branch he manages.
#include "council/home/home_scene.h"

#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>

namespace {

// The purse and deposit caps count units of 100 文, ten to the 貫, while the two fund caps count
// whole 貫. A purse of 1,000,000 units therefore holds 100,000 貫.
constexpr int kPurseCap = 1000000;
constexpr int kDepositCap = 9999999;
constexpr int kWarFundsCap = 9999999;
constexpr int kBranchFundsCap = 2000000;

// Rounding up makes a balance with less than one 貫 of room count as full: a purse of 999,991
// becomes 1,000,000 and meets the cap, while 999,990 still has room for 1 貫.
int UpTens(int n) { return (n + 9) / 10 * 10; }
// Gives the room left in whole 貫, still in purse units (1,995 becomes 1,990). A balance above its
// cap gives negative room, which turns into 0.
int DownTens(int n) { return n <= 0 ? 0 : n / 10 * 10; }
bool InMerchantHouse() { return IsProtagonistInMerchantHouse() != 0; }
bool InFaction() { return bIsValidFactionId(GetProtagonistFactionId()); }

// The branch he manages, with its house; null when none.
CMerchantHouse* ManagedBranch(int& branch) {
    // Callers set branch to BRANCH_NONE beforehand, because an invalid house returns before branch
    // is written.
    const int house = GetProtagonistMerchantHouse();
    if (!bIsValidMerchantHouseIndex(house)) return nullptr;
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
    branch = h.nFindBranchOfManager(Me());
    return branch < BRANCH_NONE ? &h : nullptr;
}

int BranchFunds() {
    int branch = BRANCH_NONE;
    CMerchantHouse* h = ManagedBranch(branch);
    return h ? h->GetBranchFunds(branch) : 0;
}

// The format must hold one %d, which receives the limit in 貫. Callers take an answer of zero or
// less as a refusal and move no money.
int AskGuan(const char* format, int limit) {
    char prompt[64];
    std::snprintf(prompt, sizeof prompt, format, limit);
    return InteractionTalk().AskAmount(1, limit, Big5C("貫"), prompt);
}

}  // namespace

void CHomeScene::RunTreasury() {
    static const char* labels[2] = {};
    if (!labels[0]) {
        labels[0] = Big5C("領錢");
        labels[1] = Big5C("存錢");
    }
    uint32_t enabled[2] = {1, 1};
    if (UpTens(GetProtagonistGold()) >= kPurseCap) enabled[0] = 0;
    // A full deposit alone does not disable storing; the entry goes only when the second
    // destination is closed to him or full as well.
    if (UpTens(GetProtagonistDeposit()) >= kDepositCap) {
        bool nowhere;
        if (!InFaction() || GetProtagonist().IsClassInLowerFive()) nowhere = true;
        else if (InMerchantHouse()) nowhere = BranchFunds() >= kBranchFundsCap;
        else
            nowhere =
                !bIsValidPlaceId(m_place) || bIsTownId(m_place) || GetPlaceById(m_place).GetWarFunds() >= kWarFundsCap;
        if (nowhere) enabled[1] = 0;
    }
    uint32_t shown[2] = {1, 1};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, 91, nullptr, shown, enabled, nullptr, nullptr, nullptr, nullptr, 13);
    const int r = InteractionTalk().AskMenu(&menu, GetHouseholdSpeaker(), 14043, Me());
    if (r == 0) Withdraw();
    else if (r == 1) Deposit();
}

void CHomeScene::Withdraw() {
    // Past this test the purse has room for at least 10 units, so the purse side of the later
    // limits is at least 1 貫.
    if (UpTens(GetProtagonistGold()) >= kPurseCap) {
        Speak(14199);
        return;
    }
    if (GetProtagonist().IsClassInLowerFive() || !InFaction()) {
        WithdrawFromDeposit();
        return;
    }
    const char* labels[2] = {Big5C("從存款"), Big5C(InMerchantHouse() ? "從店裡的錢" : "從軍資金")};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, 91, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int r = InteractionTalk().RunMenu(&menu);
    // The argument picks the source: 0 for the branch he manages, 1 for the war funds of m_place.
    // It follows the same test as the label above.
    if (r == 0) WithdrawFromDeposit();
    else if (r == 1) WithdrawFromFunds(InMerchantHouse() ? 0 : 1);
}

void CHomeScene::Deposit() {
    // Ten units make 1 貫, the smallest amount that can be moved.
    if (GetProtagonistGold() < 10) {
        Speak(14051);
        return;
    }
    if (GetProtagonist().IsClassInLowerFive() || !InFaction()) {
        DepositToSavings();
        return;
    }
    const char* labels[2] = {Big5C("給存款"), Big5C(InMerchantHouse() ? "給店裡的錢" : "給軍資金")};
    // A town keeps no war funds, so there is nothing to give them to.
    uint32_t shown[2] = {1, InMerchantHouse() || !bIsTownId(m_place) ? 1u : 0u};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    const int r = InteractionTalk().RunMenu(&menu);
    if (r == 0) DepositToSavings();
    else if (r == 1) DepositToFunds(InMerchantHouse() ? 0 : 1);
}

void CHomeScene::WithdrawFromDeposit() {
    const int deposit = GetProtagonistDeposit();
    if (deposit < 10) {
        Speak(14044);
        return;
    }
    Speak(14046);
    InteractionTalk().Close();
    // Both sides are in purse units and the division turns them into 貫. With 257 on deposit and
    // 999,970 in the purse, the room is 30 and the limit 3; taking 3 moves 30 units and fills the
    // purse exactly.
    const int limit = std::min(deposit, DownTens(kPurseCap - GetProtagonistGold())) / 10;
    const int amount = AskGuan(Big5C("要領出多少？\n(0～%d)"), limit);
    if (amount <= 0) return;
    if (GetHouseholdMode() == HOUSEHOLD_SPOUSE) Speak(14048);
    TakeFromProtagonistDeposit(amount * 10);
    ReceiveGold(amount * 10);
}

void CHomeScene::DepositToSavings() {
    const int deposit = GetProtagonistDeposit();
    if (UpTens(deposit) >= kDepositCap) {
        Speak(14206);
        return;
    }
    Speak(14053);
    InteractionTalk().Close();
    // With 1,234 in the purse and 9,999,000 on deposit, the room of 999 is cut to 990 and the
    // limit is 99 貫.
    const int limit = std::min(GetProtagonistGold(), DownTens(kDepositCap - deposit)) / 10;
    const int amount = AskGuan(Big5C("要存入多少？\n(0～%d)"), limit);
    if (amount <= 0) return;
    PayGold(amount * 10);
    AddToProtagonistDeposit(amount * 10);
    if (GetHouseholdMode() == HOUSEHOLD_SPOUSE) Speak(14054);
}

void CHomeScene::WithdrawFromFunds(int isPlace) {
    int branch = BRANCH_NONE;
    CMerchantHouse* house = isPlace ? nullptr : ManagedBranch(branch);
    if (isPlace && !bIsValidPlaceId(m_place)) return;
    // Without a managed branch the funds read as 0, so the refusal below also covers that case.
    const int funds = isPlace ? GetPlaceById(m_place).GetWarFunds() : (house ? house->GetBranchFunds(branch) : 0);
    if (funds <= 0) {
        Speak(14045);
        return;
    }
    Speak(14047);
    InteractionTalk().Close();
    // Funds are already in 貫, so the purse room alone is divided. With 500 貫 in funds and 998,005
    // in the purse, the limit is 199: funds lose 199 and the purse gains 1,990.
    const int limit = std::min(funds, DownTens(kPurseCap - GetProtagonistGold()) / 10);
    const int amount = AskGuan(Big5C("要領出多少？\n(0～%d)"), limit);
    if (amount <= 0) return;
    if (GetHouseholdMode() == HOUSEHOLD_SPOUSE) Speak(14049);
    if (isPlace) GetPlaceById(m_place).SubWarFunds(amount);
    else if (house) house->SubBranchFunds(branch, amount);
    ReceiveGold(amount * 10);
}

void CHomeScene::DepositToFunds(int isPlace) {
    int branch = BRANCH_NONE;
    CMerchantHouse* house = isPlace ? nullptr : ManagedBranch(branch);
    // Leaves without a word when there is no place or branch to pay into; the code below relies on
    // this and uses house without a null test.
    if (isPlace ? !bIsValidPlaceId(m_place) : !house) return;
    const int cap = isPlace ? kWarFundsCap : kBranchFundsCap;
    const int funds = isPlace ? GetPlaceById(m_place).GetWarFunds() : house->GetBranchFunds(branch);
    if (funds >= cap) {
        Speak(14213);
        return;
    }
    Speak(14052);
    InteractionTalk().Close();
    // A purse of 5,678 offers 567 貫, but branch funds of 1,999,700 have room for 300, so 300 is
    // the limit and 3,000 units are paid.
    const int limit = std::min(GetProtagonistGold() / 10, cap - funds);
    const int amount = AskGuan(Big5C("要存入多少？\n(0～%d)"), limit);
    if (amount <= 0) return;
    PayGold(amount * 10);
    if (isPlace) GetPlaceById(m_place).AddWarFunds(amount);
    else house->AddBranchFunds(branch, amount);
    if (GetHouseholdMode() == HOUSEHOLD_SPOUSE) Speak(14055);
}
