/*
 * Runs the scene in which a ruling protagonist gives his commands. The constructor sorts the place
 * into one typed pointer, and Enter adds the merchant house, its branch slot and the advisor, so
 * Enter has to come before Run. Run fires the council trigger, greets the subordinates present and
 * hands control to the command menu, which refreshes its enable flags each round and dispatches by
 * entry index. The personnel menu works the same way one level below. Both speak through the
 * advisor, who is replaced when he turns out to be absent.
 */
#include "council/command/command_room.h"

#include "council/command/order_choice.h"
#include "council/command/order_screens.h"

#include "engine/big5.h"
#include "events/event_manager.h"
#include "events/trigger.h"
#include "info/sect_lists.h"
#include "persons/contact_officers.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

namespace {

constexpr uint32_t kCommandRoomMenuFlags = 0x59;
// In this town the entries for hiring and closing a smithy stay off.
constexpr int kTownWithoutSmithy = 212;
constexpr int kCommandRoomSmithyFacility = 12;

// Passed to the subordinate query for its side effect. The query takes a scoring function, so it
// has to return a number, but Run ignores the result.
uint32_t MeetPresentSubordinate(CPerson& person, int) {
    person.MeetProtagonist();
    return 1;
}

int MyFaction() { return GetProtagonist().GetFactionId(); }
int MyClass() { return GetProtagonist().GetClass(); }


}  // namespace

// ------------------------------------------------------------------ advisor

uint32_t GetAdvisorScore(CPerson& person, int) {
    // ((merit + 1) x 256 + abilities) x 256 + skills in 32-bit arithmetic:
    // the ability sum (up to 500) reaches past its byte, so a strong person
    // may outweigh one point of merit.
    const uint32_t merit = static_cast<uint32_t>(person.GetOwnMerit()) + 1;
    uint32_t abilities = 0;
    for (int i = 0; i < 5; ++i) abilities += static_cast<uint32_t>(person.GetBaseAbility(i));
    uint32_t skills = 0;
    for (int s = 0; s < SKILL_COUNT; ++s) skills += static_cast<uint32_t>(person.GetRawSkillLevel(s));
    // Own merit 2 with abilities 300 gives (768 + 300) x 256, which is 273408, while merit 3 with
    // abilities 40 gives 272384, so the first person wins before skills are added. The 1 added to
    // merit keeps a person without any merit above zero.
    return (merit * 256u + abilities) * 256u + skills;
}

// Gives ChooseAdvisor a speaker when no subordinate qualifies. Kinds without a case of their own
// share the default.
int GetFixedAdvisor(int factionKind) {
    switch (factionKind) {
    case FACTION_KIND_FORCE: return 1081;
    case FACTION_KIND_MERCHANT_HOUSE: return 1069;
    case FACTION_KIND_MOUNTAIN_BAND: return 1073;
    default: return 1098;
    }
}

// -------------------------------------------------------------------- scene

CCommandRoomScene::CCommandRoomScene(CPlace& place) : m_place(&place), m_placeId(place.GetPlaceId()) {
    // Exactly one typed pointer is set and the others stay null, which is how commands tell the
    // kind of place. Any kind not named here is cast to a town, so a new kind needs its own case.
    switch (place.GetPlaceKind()) {
    case PLACE_KIND_CASTLE: m_castle = static_cast<CCastle*>(&place); break;
    case PLACE_KIND_MOUNTAIN_FORT: m_mountainFort = static_cast<CMountainFort*>(&place); break;
    case PLACE_KIND_SEA_FORT: m_seaFort = static_cast<CSeaFort*>(&place); break;
    default: m_town = static_cast<CTown*>(&place); break;
    }
}

void CCommandRoomScene::Enter() {
    m_branchSlot = 0;
    const int house = GetProtagonist().GetMerchantHouseIndex();
    if (bIsValidMerchantHouseIndex(house)) {
        // Stays null for a protagonist without a house, and OpenBranch and HireSmithy return at
        // once on null.
        m_house = &GetMerchantHouseTable().GetHouse(house);
        // The search goes by region, so the paying branch may stand in another town of the same
        // region.
        m_branchSlot = m_house->nFindBranchInRegionOf(m_placeId);
    }
    ChooseAdvisor();
    Open(DEST_COMMAND_ROOM, 0);
    // NOLINTNEXTLINE(bugprone-parent-virtual-call) the scene's Show is this Enter; the container's own Show is meant
    CContainer::Show();
}

// Every path after BeginScene has to reach EndScene, including the early exit when an event sends
// the player elsewhere.
void CCommandRoomScene::Run(int, uint32_t runMode) {
    if (!m_place) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        CTriggerContext context;
        context.InitPerson(TRIGGER_COUNCIL_START, GetProtagonistId());
        FireTrigger(context);
        // An event fired by the trigger may have set another destination. The room then gives way
        // to it before anyone is greeted or the menu opens.
        const uint32_t code = g_Shell.nGetDestinationCode();
        if (code != DEST_COMMAND_ROOM) {
            g_Navigator.GoTo(code);
            EndScene(this);
            return;
        }
    }
    // Asked again because the event may have ended the scene without changing the destination.
    if (bIsActive()) {
        QuerySubordinates(GetProtagonistId(), nullptr, 0, MeetPresentSubordinate, m_placeId, 7);
        AdviseOnSieges();
        ProcessAssignedOfficers();
        g_MessageWindow.Begin(1792);
        RunCommandMenu();
        g_MessageWindow.End();
    }
    // Leaving the menu always leads home, whichever way the room was entered.
    if (bIsActive()) g_Navigator.GoToFacility(DEST_OWN_HOME);
    EndScene(this);
}

void CCommandRoomScene::ChooseAdvisor() {
    // Cleared first, so that a query without a result falls through to the fixed speaker instead
    // of keeping the old advisor.
    m_advisor = PERSON_NONE;
    // The best person belongs to the query just run, so he is read only when it found someone and
    // before another query can replace him.
    if (QuerySubordinates(GetProtagonistId(), nullptr, 0xA001, GetAdvisorScore, m_placeId, 7) > 0)
        m_advisor = GetSubordinateQueryBest();
    if (!bIsAnyPersonId(m_advisor)) m_advisor = GetFixedAdvisor(GetFactionKind(MyFaction()));
}

void CCommandRoomScene::RunCommandMenu() {
    static const char* labels[kCommandEntries];
    // The labels are converted once and kept for later visits; the first one doubles as the sign
    // that this is done. Their order must match the switch below and the flags in
    // UpdateCommandAvailability.
    if (!labels[0]) {
        const char* texts[kCommandEntries] = {"攻略指示",     "傳達主命",         "向他勢力委託", "人事",
                                              "輸送",         "移動據點",         "謀反",         "獨立",
                                              "戰爭",         "鎖定商人司的寶座", "支店情報",     "開設分店",
                                              "放棄銷售通路", "開發特產品",       "招聘鐵匠鋪",   "關閉鐵匠鋪"};
        for (int i = 0; i < kCommandEntries; ++i) labels[i] = Big5C(texts[i]);
    }
    // The menu is set up once with the address of this array, so refilling it before each question
    // is enough to update the entries.
    uint32_t enabled[kCommandEntries] = {};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, kCommandEntries, kCommandRoomMenuFlags, nullptr, nullptr, enabled, nullptr, nullptr,
                 nullptr, nullptr, 13);
    while (bIsActive()) {
        // The previous command may have sent the advisor away, and an absent person must not speak
        // the next question.
        if (GetAnyPersonById(m_advisor).IsAbsent()) ChooseAdvisor();
        UpdateCommandAvailability(enabled);
        const int choice = InteractionTalk().AskMenu(&menu, m_advisor, 15000, GetProtagonistId());
        // A choice outside the entries means the player closed the menu. It also guarantees that
        // the default case below can only be entry 15.
        if (choice < 0 || choice >= kCommandEntries) break;
        // Only the war and guild seat commands can ask to leave the room; after the others the
        // menu comes back unless the scene has ended.
        int leave = 0;
        switch (choice) {
        case 0: GiveAttackInstructions(); break;
        case 1: ConveyOrders(); break;
        case 2: CommissionOtherFaction(); break;
        case 3: RunPersonnelMenu(); break;
        case 4: Transport(); break;
        case 5: MoveBase(); break;
        // Both entries lead to one command. The availability rules open at most one of them at a
        // time, depending on the protagonist's class.
        case 6:
        case 7: RebelOrSecede(); break;
        case 8: leave = DeclareWar(); break;
        case 9: leave = SeizeGuildSeat(); break;
        case 10: ShowBranches(); break;
        case 11: OpenBranch(); break;
        case 12: GiveUpSalesRoute(); break;
        case 13: DevelopSpecialty(); break;
        case 14: HireSmithy(); break;
        default: CloseSmithy(); break;
        }
        if (leave) break;
    }
}

void CCommandRoomScene::RunPersonnelMenu() {
    static const char* labels[kPersonnelEntries];
    if (!labels[0]) {
        const char* texts[kPersonnelEntries] = {"晉昇",       "解雇", "逐出",   "任命太守", "任命支配人", "任命元締",
                                                "任命船大將", "寄騎", "輔佐人", "幫忙",     "官職",       "交還城"};
        for (int i = 0; i < kPersonnelEntries; ++i) labels[i] = Big5C(texts[i]);
    }
    uint32_t enabled[kPersonnelEntries] = {};
    MenuDesc menu;
    // The entries whose rules do not hold are left out, not greyed.
    InitMenuDesc(&menu, labels, kPersonnelEntries, kCommandRoomMenuFlags, nullptr, enabled, nullptr, nullptr, nullptr,
                 nullptr, nullptr, 13);
    while (bIsActive()) {
        UpdatePersonnelAvailability(enabled);
        bool any = false;
        for (uint32_t e : enabled) any = any || e != 0;
        // Closed entries are left out of this menu, so with none open it would be empty. The
        // advisor says so and the command menu returns.
        if (!any) {
            Says(m_advisor, 15071);
            return;
        }
        const int choice = InteractionTalk().AskMenu(&menu, m_advisor, 15070, GetProtagonistId());
        if (choice < 0 || choice >= kPersonnelEntries) return;
        switch (choice) {
        case 0: PromoteRetainers(); break;
        // Dismissing and expelling share one method; the argument is 1 only for entry 2.
        case 1:
        case 2: DismissRetainer(choice == 2); break;
        case 3:
        case 4:
        case 5:
        // The entry number is passed on because four appointments share this method.
        case 6: AppointHolder(choice); break;
        case 7:
        case 8:
        case 9: DispatchOrRecall(); break;
        case 10: AppointToPost(); break;
        default: ReturnCastle(); break;
        }
    }
}

// ------------------------------------------------------------- availability

void CCommandRoomScene::UpdateCommandAvailability(uint32_t e[kCommandEntries]) {
    // The array is reused each round and many rules write only under a condition, so a flag left
    // from the last round would otherwise stay on.
    for (int i = 0; i < kCommandEntries; ++i) e[i] = 0;
    const int cls = MyClass();
    const int kind = GetFactionKind(MyFaction());
    const bool house = kind == FACTION_KIND_MERCHANT_HOUSE;
    e[2] = IsTopClass(cls);
    if (house) {
        const int index = GetProtagonist().GetMerchantHouseIndex();
        const int routes = GetTradeRouteTable().CountTradeRoutesOfHouse(index);
        // A house has 15 branch slots, so with 14 branches one more may be opened and with 15 the
        // entry closes.
        e[11] = m_house && m_house->nCountBranches() < 15 && IsTopClass(cls);
        e[12] = routes >= 1;
        e[13] = IsUpperClass(cls);
        if (IsTopClass(cls) && m_town && m_placeId != kTownWithoutSmithy) {
            const int owner = m_town->GetFacilityOwner(kCommandRoomSmithyFacility);
            // The complement of the range that HireSmithy refuses: hiring is offered only while
            // nobody from 0 to 1099 owns the smithy.
            e[14] = owner < 0 || owner >= 1100;
            e[15] = m_town->bIsHouseSmithy();
        }
    }
    e[1] = 1;
    const int present = QuerySubordinates(GetProtagonistId(), nullptr, 0, nullptr, m_placeId, 7);
    // Breaking away needs at least one subordinate present and a work status of 0.
    if (present > 0 && GetProtagonistTable().GetWorkStatus() == 0) {
        // The new faction needs a free slot in the table of its kind: a force for classes 6 and 7,
        // a mountain band for 17, a water band for 22. With the table full the entry stays off.
        if (cls == 6 || cls == 7) {
            e[6] = bIsForceIdInRange(GetForceTable().FindFreeForce(0));
        } else if (cls == 17) {
            e[7] = bIsValidBandIndex(GetMountainBandTable().FindFreeBand(0));
        } else if (cls == 22) {
            e[7] = bIsValidBandIndex(GetWaterBandTable().nFindFreeBand(0));
        }
    }
    e[3] = 1;
    e[4] = 1;
    e[5] = cls != 12;
    // Class 12 is the one OpenBranch gives to an appointed branch manager, so such a person cannot
    // move the base.
    e[0] = IsTopClass(cls) && !house;
    // Attack instructions and war are closed to merchant houses, and war also closes once story
    // flag 1 is set.
    if (!GetProtagonistTable().IsStoryFlagSet(1) && !house) {
        uint32_t targets[PLACE_COUNT];
        e[8] = ListWarTargetsFrom(m_placeId, targets) > 0;
    }
    if (house) {
        e[9] = CanSeizeGuildSeat() == 1;
        e[10] = 1;
    }
}

void CCommandRoomScene::ShowBranches() {
    InteractionTalk().Close();
    const int house = GetProtagonist().GetMerchantHouseIndex();
    if (bIsValidMerchantHouseIndex(house)) ShowMerchantBranchList(house, 1360, 2);
}

void CCommandRoomScene::ConveyOrders() {
    uint32_t ids[1000];
    int n = ListFreeSubordinates(m_placeId, ids);
    if (n == 0) {
        Says(m_advisor, 15001);
        return;
    }
    // Showing the notes can change who is free, so the list is built again before orders are
    // assigned. The advisor may have become absent too, which is why he is checked before he
    // speaks the refusal.
    ShowConveyOrdersNotes(m_advisor, ids, n);
    n = ListFreeSubordinates(m_placeId, ids);
    if (n == 0) {
        if (GetAnyPersonById(m_advisor).IsAbsent()) ChooseAdvisor();
        Says(m_advisor, 15001);
        return;
    }
    InteractionTalk().Close();
    RunOrderAssignment(m_advisor, ids, n);
}
