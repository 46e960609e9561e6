/*
 * Runs a visit to the craftsman's house, from greeting through menu to an order that ripens
 * between visits. Enter settles the keeper and his timed entry, and the other steps rely on both.
 * The entry's state carries the order: byte 0 holds the days left, with 255 for no order, and byte
 * 1 the item. RequestCraft writes it, and a later Arrive reads it, hands the piece over at 0 days
 * and clears it. FillMenuFlags reads the same state to hide the craft row while an order stands.
 */
#include "facilities/artisan.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/item_window.h"
#include "info/person_window.h"
#include "persons/interaction_talk.h"
#include "persons/valuable_search.h"
#include "persons/visit_greeting.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/traveller_table.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

// Shares the byte with the day count, so a work must take fewer than 255 days. nCraftDays stays
// well below that: 55 at intimacy 0.
constexpr int kNoOrder = 255;
// The order keeps its item in one byte: 255 would read as no item.
constexpr int kLastStorableItem = 254;

COfficer& Hero() { return GetProtagonist(); }
int Intimacy(int keeper) { return GetAnyPersonById(keeper).GetIntimacy(); }

// The vector starts at ITEM_COUNT so that the query has room to write, and is then cut to the
// count it returns.
std::vector<uint32_t> CarriedItems() {
    std::vector<uint32_t> ids(ITEM_COUNT);
    ids.resize(static_cast<size_t>(QueryCarriedItems(ids, 0, 0, nullptr)));
    return ids;
}

// The empty case must be caught first, as there would be no element to index. Callers get
// ITEM_NONE and have to test for it.
int Pick(const std::vector<int>& items) {
    return items.empty() ? ITEM_NONE : items[Rand(static_cast<uint16_t>(items.size()))];
}

// Statue (from 5162) and plaque (from 5166).
HouseInvitation WorkInvitation(int first) {
    // The better of the two skills sets the divisor. Each invitation takes four message ids in a
    // row, 5162..5165 for the statue, which is why the plaque starts at 5166.
    const int level = std::max(Hero().GetSkillLevel(12), Hero().GetSkillLevel(13));
    return HouseInvitation{first, first + 1, first + 2, first + 3, -1, InvitationDivisor(level),
                           25,    -1,        500,       {13, 12},  0,  0};
}

}  // namespace

int GetArtisanKeeper(int town) {
    const int owner = static_cast<CTown&>(GetPlaceById(town)).GetFacilityOwner(13);
    return owner >= 0 && owner < FIRST_GENERIC_OPPONENT ? owner : CArtisanScene::kCraftsman;
}

// At intimacy 50 this is 150 * 20 = 3000. RequestCraft quotes (200 - i) * 2, here 300, in its
// first message, a tenth of this, so the two formulas must change together.
int nCraftPrice(int intimacy) { return (200 - intimacy) * 20; }
// The division drops the remainder: intimacy 50 gives 55 - 12 = 43 days.
int nCraftDays(int intimacy) { return 55 - intimacy / 4; }

int PickCraftItem(int keeper) {
    // Intimacy 50 gives (50 + 50) / 25 = 4, so g is drawn from 2..5. Below 50 the draw ends at 4
    // or lower and the keeper's own pieces are out of reach. The max keeps the range for Rand at 1
    // or more.
    const int g = Rand(static_cast<uint16_t>(std::max(1, (Intimacy(keeper) + 50) / 25))) + 2;
    std::vector<int> items;
    if (g > 4) {
        std::vector<uint32_t> own(ITEM_COUNT);
        own.resize(static_cast<size_t>(QueryItems(own, 0, 0, nullptr, keeper)));
        for (uint32_t id : own)
            if (static_cast<int>(id) <= kLastStorableItem && GetItemById(static_cast<int>(id)).GetGrade() <= g)
                items.push_back(static_cast<int>(id));
        // When none of his own pieces passes both the id and the grade test, the search goes on to
        // the general art objects.
        if (!items.empty()) return Pick(items);
    }
    // Here g no longer counts: the grade window is 2..4 whatever was drawn.
    for (int id = 0; id <= kLastStorableItem; ++id) {
        CItem& it = GetItemById(id);
        if (!it.IsUsed() || it.GetGrade() < 2 || it.GetGrade() > 4) continue;
        const int kind = it.GetKind();
        if (kind == 8 || kind == 9 || (kind == 12 && keeper == 1003)) items.push_back(id);
    }
    return Pick(items);
}

// Category 1 is taken by each keeper. Keeper 1002 adds category 5, and keeper 1003 adds both 3 and
// 5.
int bArtisanAppraises(int keeper, int category) {
    switch (category) {
    case 1: return 1;
    case 3: return keeper == 1003;
    case 5: return keeper == 1002 || keeper == 1003;
    default: return 0;
    }
}

int RunTeaAppraisalInvitation(int keeper) {
    // The mean of the two skills, rounded up: levels 2 and 3 give (2 + 1 + 3) / 2 = 3.
    const int level = (Hero().GetSkillLevel(14) + 1 + Hero().GetSkillLevel(13)) / 2;
    return RunHouseInvitation(
        keeper, HouseInvitation{5136, 5137, 5138, 5139, 5140, InvitationDivisor(level), 30, 1090, 250, {13, 14}, 1, 4});
}

CArtisanScene::CArtisanScene(CPlace& place) : CKeeperScene(place) {}

void CArtisanScene::Enter() {
    m_keeper = GetArtisanKeeper(m_place);
    const int entry = CTimedEntryTable::FindEntryByKey(m_keeper);
    // A keeper whom no entry names shares entry 0.
    m_entry = entry < TIMED_ENTRY_COUNT ? entry : 0;
    GetWorld().AddPresentPerson(m_keeper);
    Open(13, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CArtisanScene::Run(int, uint32_t runMode) { RunKeeperVisit(runMode); }

// The test of m_entry keeps the table from being indexed with -1 before Enter has run.
int CArtisanScene::nOrderDays() const { return m_entry < 0 ? kNoOrder : GetTimedEntryTable().State(m_entry)[0]; }

void CArtisanScene::Arrive() {
    // Without a greeting the whole arrival is skipped, including the handover, so a finished piece
    // stays in the entry.
    if (!m_greeting) return;
    // A successful search ends the visit before the order is looked at, and the order is left as
    // it was.
    if (SearchValuableOnVisit(m_keeper)) {
        SetLeaveFlag();
        return;
    }
    const int days = nOrderDays();
    if (days == 0) {
        // The item has to be read before Clear below wipes the entry. Clearing it also brings the
        // craft row back to the menu.
        const int item = GetTimedEntryTable().State(m_entry)[1];
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        Says(m_keeper, 9363);
        InteractionTalk().Close();
        GiveItemToPerson(item, Me(), 1);
        ShowItemWindow(item, 0, 1280);
        GetTimedEntryTable().Clear(m_entry);
        GetProtagonistTable().nAddEncounterCounter(5, 1);
        return;
    }
    if (days != kNoOrder) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
        Says(m_keeper, 9364);
        return;
    }
    CPerson& k = GetAnyPersonById(m_keeper);
    if (k.bIsAcquainted()) {
        Says(m_keeper, 9368);
        return;
    }
    GreetStranger(m_keeper, 9365, 9366, 9367);
    // Comes after the acquaintance test and the stranger's greeting, which both depend on the two
    // not having met yet.
    k.MeetProtagonist();
}

void CArtisanScene::FillMenuFlags(uint32_t* shown) {
    const CProtagonist& state = GetProtagonistTable();
    const bool own = state.HasOwnFaction() != 0;
    const bool person = m_keeper >= 0 && m_keeper < FIRST_GENERIC_OPPONENT;
    // Bits 1 and 2 of the house flags. Either one hides both the statue and the plaque row: a
    // value of 4 gives (4 >> 1) & 3 = 2.
    const int flags = (state.GetHouseFlags() >> 1) & 3;
    const int job = Hero().GetJobType();
    shown[0] = person;
    // Hiding the row while an order stands is what keeps RequestCraft from overwriting it, since
    // that method makes no check of its own. The test of m_entry likewise guards its SetState.
    shown[1] = !own && m_entry >= 0 && nOrderDays() == kNoOrder;
    shown[2] = 1;
    shown[3] = own && person && flags == 0 && job == 122;
    shown[4] = own && person && flags == 0 && job == 126;
    shown[5] = person && bCanInviteToHouse(m_keeper, 1, 4) && job == 135;
}

void CArtisanScene::RunMenu() {
    static const char* const kLabels[kRows] = {Big5C("人物情報"),     Big5C("請求製作"),     Big5C("鑑定所有物"),
                                               Big5C("請求彫刻佛像"), Big5C("請求揮毫扁額"), Big5C("請求在茶會鑑定")};
    uint32_t shown[kRows];
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, kRows, 91, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        // Refilled each round, because an order placed in the round before must take the craft row
        // away.
        FillMenuFlags(shown);
        switch (InteractionTalk().AskMenu(&menu, m_keeper, 9369, Me())) {
        case 0:
            InteractionTalk().Close();
            ShowPersonWindow(m_keeper, 1280);
            break;
        case 1: RequestCraft(); break;
        case 2: Appraise(); break;
        case 3:
            RequestStatue();
            Leave();
            break;
        case 4:
            RequestPlaque();
            Leave();
            break;
        case 5:
            RequestTeaAppraisal();
            Leave();
            break;
        default: return;
        }
    }
}

void CArtisanScene::RequestCraft() {
    CPerson& k = GetAnyPersonById(m_keeper);
    // Read once, before the gain of 20 below, so the price quoted, checked and paid and the days
    // stored all come from the same intimacy.
    const int i = k.GetIntimacy();
    g_MessageText.SetNumberArg(static_cast<uint32_t>((200 - i) * 2), 0);
    Says(m_keeper, 9370);
    const int price = nCraftPrice(i);
    if (GetProtagonistGold() < price) return Says(m_keeper, 9371);
    if (!Asks(m_keeper, 9372)) return Says(m_keeper, 9373);
    Says(m_keeper, 9374);
    const int days = nCraftDays(i);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
    if (!Asks(m_keeper, 9375)) return Says(m_keeper, 9373);
    // With nothing he could make he declines before anything is paid.
    const int item = PickCraftItem(m_keeper);
    if (!bIsValidItemId(item)) return Says(m_keeper, 9373);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
    Says(m_keeper, 9376);
    PayGold(price);
    // The days given here come back as byte 0 in nOrderDays and the item as byte 1 in Arrive,
    // which is not the order of these arguments.
    GetTimedEntryTable().SetState(m_entry, item, 1, days);
    k.AddIntimacy(20);
}

void CArtisanScene::Appraise() {
    std::vector<uint32_t> items = CarriedItems();
    if (items.empty()) return Says(m_keeper, 9377);
    CPerson& k = GetAnyPersonById(m_keeper);
    // Fixed for the whole round of appraisals; a change of intimacy on the way does not alter it.
    const int fee = nAppraisalFee(k.GetIntimacy());
    g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 0);
    if (GetProtagonistGold() < fee) return Says(m_keeper, 9378);
    if (!Asks(m_keeper, 9379)) return;
    while (bIsActive()) {
        Says(m_keeper, 9380);
        InteractionTalk().Close();
        const int item = InteractionTalk().ShowItemList(items.data(), static_cast<int>(items.size()));
        if (!bIsValidItemId(item)) return;
        // A piece outside his field costs nothing, and the list is offered again.
        if (!bArtisanAppraises(m_keeper, GetItemById(item).GetCategory())) {
            Says(m_keeper, 9381);
            continue;
        }
        HandOverAppraisal(m_keeper, item, 9382, fee, 1);
        CompleteFetchCommission(item);
        // Stops when the list just shown held a single item or the gold left no longer covers
        // another fee, so the next round can always be paid.
        if (items.size() == 1 || GetProtagonistGold() < fee) return;
        // Read afresh, so that the next choice shows what is carried after the handover and the
        // commission.
        items = CarriedItems();
    }
}

void CArtisanScene::RequestStatue() { RunHouseInvitation(m_keeper, WorkInvitation(5162)); }
void CArtisanScene::RequestPlaque() { RunHouseInvitation(m_keeper, WorkInvitation(5166)); }
void CArtisanScene::RequestTeaAppraisal() { RunTeaAppraisalInvitation(m_keeper); }
