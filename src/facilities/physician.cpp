/*
 * Runs a visit to the physician: Enter picks the keeper, and Run greets, opens the menu and then
 * leaves the scene in its modal loop, where TalkTo can open the menu again. Treatment, medicine
 * and lessons all act on m_keeper, so Enter must come before Run. Treat charges a fee that falls
 * with intimacy, while BuyMedicine asks the full value; both raise the intimacy once paid.
 */
#include "facilities/physician.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "facilities/keeper_scene.h"
#include "info/item_list.h"
#include "info/person_window.h"
#include "persons/interaction_talk.h"
#include "persons/registration.h"
#include "persons/valuable_search.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFacility = 9;
constexpr int kCatalogueContext = 6;
constexpr int kMedicineCategory = 7;
constexpr int kHeldCap = 99;

CPerson& Person(int id) { return GetAnyPersonById(id); }
CInteractionTalk& Talk() { return InteractionTalk(); }
// Asked about the keeper for the greeting, and about the protagonist himself for the last menu
// row.
bool IsFamous(int keeper) { return keeper == 166 || keeper == 534 || keeper == 685; }

}  // namespace

// The division by 5 comes first, so the fee drops by 10 for every full five points: intimacy 0
// gives 300, 52 gives (30 - 10) * 10 = 200, and 54 still 200.
int PhysicianFee(int intimacy) { return (30 - intimacy / 5) * 10; }

std::vector<uint32_t> ListMedicines() {
    std::vector<uint32_t> ids;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        // These three ids are left out whatever their category; unused item records are dropped by
        // the test below.
        if (id == 288 || id == 293 || id == 296) continue;
        CItem& item = GetItemById(id);
        if (item.IsUsed() && item.GetCategory() == kMedicineCategory) ids.push_back(static_cast<uint32_t>(id));
    }
    if (!ids.empty()) SortItemIds(0, ids.data(), static_cast<int>(ids.size()), 3);
    return ids;
}

// The smaller of purse and stock decides: gold 250, value 60 and 97 held give min(4, 2) = 2.
int MaxMedicineAmount(int gold, int value, int held) {
    // A medicine of no value costs nothing, so the purse sets no bound.
    return std::min(gold / std::max(value, 1), kHeldCap - held);
}

CPhysicianScene::CPhysicianScene(CPlace& place) : m_place(place.GetPlaceId()) {}

void CPhysicianScene::Say(int message) { Talk().Say(m_keeper, static_cast<MessageId>(message), Me()); }

void CPhysicianScene::Enter() {
    const int owner = static_cast<CTown&>(GetPlaceById(m_place)).GetFacilityOwner(kFacility);
    // An owner outside 0..PERSON_COUNT - 1, a negative one included, is replaced by kStandIn, so
    // m_keeper is usable from here on.
    m_keeper = owner >= 0 && owner < PERSON_COUNT ? owner : kStandIn;
    GetWorld().AddPresentPerson(m_keeper);
    Open(kFacility, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CPhysicianScene::Run(int, uint32_t runMode) {
    // Outside the town ids the function returns before BeginScene, so no EndScene is owed.
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(1792);
        if (m_greeting) {
            Greet();
            // The valuables search in Greet can set the leave flag. The scene then heads for the
            // place view, and its activity is tested again before the menu may open.
            if (m_leave) g_Navigator.GoTo(DEST_PLACE_VIEW);
        }
        if (bIsActive()) {
            // Must follow the greeting: GreetFamous tells a first meeting by bIsAcquainted, and an
            // earlier call here would always give the line for old acquaintances.
            Person(m_keeper).MeetProtagonist();
            RefreshPersons();
            RunMenu();
        }
        g_MessageWindow.End();
    }
    // Closing the menu does not end the visit; the scene stays open with its controls until the
    // modal loop finishes.
    if (bIsActive()) {
        SetControlsShown(1);
        RunModal();
    }
    EndScene(this);
}

void CPhysicianScene::TalkTo(CPerson& person) {
    if (person.nGetIndex() != m_keeper) return;
    // Run has already ended its own message window by the time the modal loop is running, so this
    // menu needs its own Begin and End.
    g_MessageWindow.Begin(1792);
    RunMenu();
    g_MessageWindow.End();
}

void CPhysicianScene::RivalMedicineRemark() { TryRivalRemark(15, 8230, 0, 1); }

void CPhysicianScene::Greet() {
    RivalMedicineRemark();
    if (SearchValuableOnVisit(m_keeper)) {
        SetLeaveFlag();
        return;
    }
    if (IsFamous(m_keeper)) GreetFamous();
    else Say(8228);
}

void CPhysicianScene::GreetFamous() {
    CPerson& keeper = Person(m_keeper);
    if (keeper.bIsAcquainted()) return Say(9217);
    keeper.MeetProtagonist();
    Say(9214);
    ISay(9215, m_keeper);
    const int t = GetProtagonistDisplayTitle();
    // Only titles 0..1117 are named. Any other value gets the neutral line, and the face argument
    // is then not set.
    if (t < 0 || t >= 1118) return Say(9216);
    g_MessageText.SetFaceArg(static_cast<uint32_t>(t), 0);
    Say(IsNotorietyTitle(t) ? 13056 : 13030);
}

void CPhysicianScene::RunMenu() {
    static const char* const kLabels[5] = {Big5C("人物情報"), Big5C("治療疾病"), Big5C("買藥"), Big5C("學習醫術"),
                                           Big5C("醫術心得")};
    CPerson& me = GetProtagonist();
    while (bIsActive()) {
        // The id is checked before the keeper's record is read. Intimacy of 50 or a famous
        // protagonist opens the last row; so does catalogue entry 1071, whoever the keeper is.
        const bool close = bIsPersonId(m_keeper) && (Person(m_keeper).GetIntimacy() >= 50 || IsFamous(Me()));
        // Rebuilt every round, so the treatment row is switched off once Treat has cured the
        // illness.
        const uint32_t enabled[5] = {m_keeper >= 0 && m_keeper < 1060 ? 1u : 0u, me.bIsIll() ? 1u : 0u, 1u,
                                     GetProtagonistTable().HasOwnFaction() ? 0u : 1u,
                                     ProtagonistOwnsCatalogueEntry(1071) || close ? 1u : 0u};
        MenuDesc menu;
        InitMenuDesc(&menu, kLabels, 5, 0x59, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
        const int chosen = Talk().AskMenu(&menu, m_keeper, 9218, Me());
        if (chosen == 0) {
            Talk().Close();
            ShowPersonWindow(m_keeper, 1280);
        } else if (chosen == 1) {
            Treat();
        } else if (chosen == 2) {
            BuyMedicine();
        } else if (chosen == 3) {
            LearnSkill(15, m_keeper);
            TryRegisterPerson(m_keeper, kCatalogueContext);
        } else if (chosen == 4) {
            Say(8229);
        } else {
            break;
        }
    }
}

void CPhysicianScene::Treat() {
    CPerson& me = GetProtagonist();
    if (!me.bIsIll()) return;
    CPerson& keeper = Person(m_keeper);
    const int fee = PhysicianFee(keeper.GetIntimacy());
    g_MessageText.SetNumberArg(static_cast<uint32_t>(fee), 0);
    // Nothing is paid or healed until both the purse and the player's answer have passed.
    if (GetProtagonistGold() < fee) return Say(9219);
    if (!Talk().AskYesNo(m_keeper, 9220, Me())) return Say(9223);
    Say(9221);
    {
        // One update from the dissolve out to the dissolve in: closing it
        // between would present the scene again over the black.
        CUpdateScope update;
        TransDissolveToColour(0, 0);
        TransDissolveFromColour(0, 0);
    }
    PayGold(fee);
    me.SetIll(0);
    // Raises health to 90 but does not lower it: 60 becomes 90, 95 stays.
    if (me.nGetHealth() < 90) SetProtagonistHealth(90);
    keeper.AddIntimacy(10);
    Say(9222);
    TryRegisterPerson(m_keeper, kCatalogueContext);
}

void CPhysicianScene::BuyMedicine() {
    CPerson& keeper = Person(m_keeper);
    // One list state for the whole purchase: the list opens again as the
    // player left it.
    CListSelection selection;
    selection.Init(0, 0);
    while (bIsActive()) {
        Say(9224);
        Talk().Close();
        // Listed again after each purchase, while selection carries the list's state over from the
        // previous round.
        const std::vector<uint32_t> ids = ListMedicines();
        // Kind, grade, price (the medicine's value, what he asks) and count.
        const int item = Talk().ChooseItemKeeping(selection, ids.data(), static_cast<int>(ids.size()), 30);
        if (!bIsValidItemId(item)) return;
        CItem& medicine = GetItemById(item);
        const int value = medicine.GetValue();
        const int gold = GetProtagonistGold();
        const int held = medicine.GetCount();
        if (value > gold) {
            Say(9225);
            continue;
        }
        if (held >= kHeldCap) {
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            Say(9226);
            continue;
        }
        // A unique medicine is sold singly, without the amount question.
        int n = 1;
        if (!medicine.IsUnique()) {
            Say(9227);
            Talk().Close();
            const int most = MaxMedicineAmount(gold, value, held);
            char prompt[64];
            std::snprintf(prompt, sizeof prompt, Big5C("要買幾個？\n(1～%d)"), most);
            n = Talk().AskAmountFrom(1, most, 0, Big5C("個"), prompt);
            if (n < 1) continue;
        }
        const int total = value * n;
        g_MessageText.SetNumberArg(static_cast<uint32_t>(total), 0);
        // Refusing the total ends the buying and returns to the menu, whereas giving no amount
        // above only reopens the list.
        if (!Talk().AskYesNo(m_keeper, 9228, Me())) return;
        Say(9229);
        PayGold(total);
        GiveItemToPerson(item, Me(), n);
        // A tenth of the total goes under the root: 1000 gives 10 + 1 = 11, and a purchase below
        // 10 still gives 1.
        keeper.AddIntimacy(static_cast<int>(ISqrt(static_cast<uint32_t>(total / 10))) + 1);
        TryRegisterPerson(m_keeper, kCatalogueContext);
    }
}
