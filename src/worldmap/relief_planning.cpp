/*
 * Leads the player through planning a relief request and hands the answers back to the caller. The
 * outer loop shows the place map; each pick opens the information panel and starts a fresh
 * CReliefChoice, which asks for the kind of help and its details until the player confirms or
 * backs out. Questions go through g_Talk, so another object can answer them. Message arguments
 * have to be set before the text that uses them is fetched.
 */
#include "worldmap/relief_planning.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "info/info_panel.h"
#include "info/place_map.h"
#include "siege/war_table.h"
#include "world/calendar.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/world_data.h"
#include "world/place.h"
#include "world/route_search.h"
#include "worldmap/relief_requests.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr MessageId kHolderInArmy = 11024, kNoStronghold = 11026, kChooseStronghold = 11027, kConfirmStronghold = 11028,
                    kConfirmJoin = 11029, kConfirmCrush = 11030, kAskProvisions = 11031, kConfirmProvisions = 11032,
                    kGiveUp = 11033, kChooseKind = 11034, kPlanned = 11035, kNoStores = 11036, kAskGift = 11037,
                    kConfirmGift = 11038;
constexpr uint32_t kPanelCommand = 4096, kPanelZ = 1280;
// The ceiling even when the store holds more. At most 60 * 1000 = 60000 is asked, which still fits
// the 16-bit transported field that nRaiseReliefArmy fills.
constexpr int kMostProvisions = 60;  // thousands
const CPoint kTalkPoint{-1, 440};

CReliefPlanTalk g_ScreenTalk;
// Never null: SetReliefPlanTalk puts the screen version back when it is given null.
CReliefPlanTalk* g_Talk = &g_ScreenTalk;

int OwnerOf(int place) { return GetPlaceById(place).GetOwnerFactionId(); }

// Guards the panel and the screen transitions only; the questions are asked through g_Talk either
// way.
bool HasUi() { return GetUiManager() && GetScreenBuffer(); }

// The enemy castles and forts that the place's owner can strike from it.
std::vector<int32_t> ListStrongholds(int from, int enemy) {
    std::vector<int32_t> out;
    if (!bIsValidFactionId(enemy)) return out;
    const int o = OwnerOf(from);
    // These three pairings give an empty list, which Attack answers with the line that there is no
    // stronghold: a force against a faction that is not one, and mountain and water bands against
    // each other.
    if (bIsForceFactionId(o) && !bIsForceFactionId(enemy)) return out;
    if (bIsMountainBandFactionId(o) && bIsWaterBandFactionId(enemy)) return out;
    if (bIsWaterBandFactionId(o) && bIsMountainBandFactionId(enemy)) return out;
    for (int x = 0; x < PLACE_COUNT; ++x) {
        if (bIsTownId(x)) continue;
        const CPlace& p = GetPlaceById(x);
        if (p.GetOwnerFactionId() != enemy || !p.IsHeld() || p.GetHolderId() >= PERSON_COUNT) continue;
        // A place already in battle or with its army flag set is not offered as a target.
        if (p.GetBattleFlag() || p.GetArmyFlag()) continue;
        // Any route at all is enough here; the limit in days of bIsReliefCostInReach is not
        // applied to the stronghold.
        if (nGetTravelCost(from, x) == ROUTE_COST_UNREACHED) continue;
        out.push_back(x);
    }
    return out;
}

// The questions for one picked place. The public results mean something only after Run has
// returned true. It keeps a reference to the army, which must outlive it.
class CReliefChoice {
public:
    CReliefChoice(const CArmy& army, int mode, int place, int destination)
        : m_army(army),
          m_mode(mode),
          m_place(place),
          m_destination(destination),
          m_distinct(bAreDistinctFactions(army.GetOwnerFactionId(0), OwnerOf(place)) != 0) {}

    // The loop of passes; true when the player confirmed a plan.
    bool Run() {
        for (;;) {
            int kind = RELIEF_JOIN;
            if (m_mode != 0) {
                static const char* const kMarching[2] = {"援軍參戰", "輸送糧秣"};
                static const char* const kSiege[3] = {"擊潰敵軍", "輸送糧秣", "攻擊敵據點"};
                const char* labels[3];
                const int n = m_mode == 1 ? 2 : 3;
                // The menu index is used directly as the kind of help, so the order of the labels
                // must match the RELIEF_ values compared below.
                for (int i = 0; i < n; ++i) labels[i] = Big5C(m_mode == 1 ? kMarching[i] : kSiege[i]);
                g_Talk->Prompt(kChooseKind);
                kind = g_Talk->Menu(labels, n);
                if (kind < 0) return false;
            }
            int outcome = kind == RELIEF_PROVISIONS ? Provisions() : kind == RELIEF_ATTACK ? Attack() : Join();
            if (outcome > 0) return true;
            // Mode 0 has no menu to go back to, so a refusal there returns to the map instead of
            // asking the same thing again.
            if (outcome < 0 || m_mode == 0) return false;
        }
    }

    int kind = RELIEF_JOIN, gift = 0, asked = 0, target = PLACE_NONE;

private:
    // The gift in war funds; -1 on a cancel. Within one faction there is none.
    int AskGift() {
        if (!m_distinct) return 0;
        const int funds = m_mode == 0 ? GetPlaceById(m_army.GetCurrentPlaceId()).GetWarFunds() : m_army.GetWarFunds();
        // Only whole thousands can be offered: funds of 2500 allow 0 to 2, which is a gift of up
        // to 2000. Below 1000 the sole possible answer is 0.
        const uint32_t most = static_cast<uint32_t>(std::max(funds, 0) / 1000);
        char prompt[64];
        std::snprintf(prompt, sizeof prompt, Big5C("謝禮金\n(%u～%u千貫)"), 0u, most);
        g_Talk->Prompt(kAskGift);
        const int32_t n = g_Talk->AskNumber(0, most, Big5C("千貫"), prompt);
        return n < 0 ? -1 : n * 1000;
    }

    // 1 confirmed, 0 a new pass, -1 the loop ends unconfirmed.
    int Provisions() {
        int most = kMostProvisions;
        const CPlace& p = GetPlaceById(m_place);
        // Only at this level of intelligence does the range follow the real store; otherwise it
        // stays at 1 to 60 and tells the player nothing about the stock. A known store of 23500
        // gives 1 to 23, and one of 800 gives 0 and ends in the line about missing stores.
        if (p.GetIntelDetail(2) == 2) {
            most = std::min(p.GetProvisions() / 1000, kMostProvisions);
            if (most <= 0) {
                g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
                g_Talk->Say(kNoStores);
                return 0;
            }
        }
        char prompt[64];
        std::snprintf(prompt, sizeof prompt, Big5C("請求糧秣\n(%u～%u千斛)"), 1u, static_cast<uint32_t>(most));
        g_Talk->Prompt(kAskProvisions);
        const int32_t amount = g_Talk->AskNumber(1, static_cast<uint32_t>(most), Big5C("千斛"), prompt);
        if (amount < 0) return 0;
        const int g = AskGift();
        if (g < 0) return 0;
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(amount) * 1000, 0);
        if (!g_Talk->AskYesNo(kConfirmProvisions)) return 0;
        Confirm(RELIEF_PROVISIONS, g, amount * 1000, PLACE_NONE);
        return 1;
    }

    // The enemy is the owner of side 1 in the army's war record. Without a record or that side it
    // stays FACTION_NONE, for which ListStrongholds returns nothing, so the player hears that
    // there is no target and gets the menu again.
    int Attack() {
        const CWarRecord* record = GetWarTable().GetRecordByArmy(m_army.nGetIndex());
        const CArmy* side = record ? record->GetSideArmy(1) : nullptr;
        const int enemy = side ? side->GetOwnerFactionId(0) : FACTION_NONE;
        const std::vector<int32_t> strongholds = ListStrongholds(m_place, enemy);
        if (strongholds.empty()) {
            g_Talk->Say(kNoStronghold);
            return 0;
        }
        int chosen = PLACE_NONE;
        {
            // The map lives only inside this block, so it is gone before the gift is asked.
            CPlaceListDialog map;
            const int32_t extra = m_place;
            map.Setup(GetPlaceMapPoint(m_place), 2, static_cast<uint32_t>(strongholds.size()), strongholds.data(),
                      nullptr, 1, &extra, 2);
            g_Talk->Prompt(kChooseStronghold);
            for (;;) {
                const int32_t i = g_Talk->RunMap(map);
                // An index outside the list means the map was closed. That leaves chosen at
                // PLACE_NONE and leads to a new pass, while a "no" to a stronghold below merely
                // shows the map again.
                if (i < 0 || static_cast<size_t>(i) >= strongholds.size()) break;
                const int x = strongholds[static_cast<size_t>(i)];
                g_MessageText.SetPlaceArg(static_cast<uint32_t>(x), 0);
                if (g_Talk->AskYesNo(kConfirmStronghold)) {
                    chosen = x;
                    break;
                }
            }
            map.Hide();
        }
        if (chosen == PLACE_NONE) return 0;
        const int g = AskGift();
        if (g < 0) return 0;
        Confirm(RELIEF_ATTACK, g, 0, chosen);
        return 1;
    }

    // Cancelling the gift returns -1 and ends the talk about this place, whereas a "no" to the
    // final question returns 0 and brings the menu back in modes 1 and 2.
    int Join() {
        const int g = AskGift();
        if (g < 0) return -1;
        MessageId question = kConfirmGift;
        // The gift is confirmed only when another faction is really offered something. Otherwise
        // the question is about joining the march or, in mode 2, crushing the besieged enemy's
        // army.
        if (!m_distinct || g == 0) {
            question = m_mode == 2 ? kConfirmCrush : kConfirmJoin;
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_destination), 0);
        } else {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(OwnerOf(m_place)), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(g), 0);
        }
        if (!g_Talk->AskYesNo(question)) return 0;
        Confirm(RELIEF_JOIN, g, 0, PLACE_NONE);
        return 1;
    }

    // Called as the last step of each kind, so an abandoned pass leaves no half-filled result
    // behind.
    void Confirm(int k, int g, int a, int t) {
        kind = k;
        gift = g;
        asked = a;
        target = t;
    }

    const CArmy& m_army;
    int m_mode, m_place, m_destination;
    bool m_distinct;
};

}  // namespace

int GetReliefPlanMode(const CArmy& army) {
    if (bIsMarchingToAttack(army)) return 1;
    if (bIsHeadingForPlace(army)) return 2;
    return 0;
}

// The four results are written only when a plan is confirmed. RequestHelpInSiege passes its own
// kind, asked and target in by address, and they keep their values when the player gives up.
int nChooseReliefPlace(const CArmy& army, const int32_t* places, int count, int* kind, int* gift, int* asked,
                       int* target) {
    const int destination = GetReliefDestination(army);
    if (!bIsValidPlaceId(destination)) return PLACE_NONE;
    const int owner = army.GetOwnerFactionId(0);
    const int mode = GetReliefPlanMode(army);
    auto* map = new CPlaceListDialog;
    const int32_t extra = destination;
    map->Setup(army.GetPosition(), 2, static_cast<uint32_t>(std::max(count, 0)), places, nullptr, 1, &extra, 2);
    if (HasUi()) TransSplitVert(1, 0);
    g_MessageWindow.Begin(kTalkZOrder);
    int answer = PLACE_NONE;
    CReliefPlacePanel panel;
    // When this check ends the loop, the answer is still PLACE_NONE and the cleanup after the loop
    // runs as usual.
    while (CheckNoShellRequest()) {
        const int32_t i = g_Talk->RunMap(*map);
        // Closing the map is not yet giving up: the player is asked, and a "no" shows the map
        // again.
        if (i < 0 || i >= count) {
            if (g_Talk->AskYesNo(kGiveUp)) break;
            continue;
        }
        const int p = places[i];
        const int o = OwnerOf(p);
        // The panel is centred in the one case where Run needs neither the menu nor the gift
        // question, only a yes or no.
        panel.Open(p, mode == 0 && !bAreDistinctFactions(owner, o));
        const int holder = GetPlaceById(p).GetHolderId();
        // This has to come before GetPerson, which is given the holder's number in the next test.
        if (holder < 0 || holder >= STATUS_PERSON_COUNT) {
            panel.Hide();
            continue;
        }
        // nListReliefPlaces drops holders who are with an army only when the protagonist is not
        // the one asking, so the player can pick such a place and is turned away here.
        if (GetPerson(holder).bIsInArmy()) {
            g_Talk->Say(kHolderInArmy);
            panel.Hide();
            continue;
        }
        // Built anew for each pick, so no gift or target from an earlier place carries over.
        CReliefChoice choice(army, mode, p, destination);
        if (choice.Run()) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(p), 0);
            g_Talk->Say(kPlanned);
            panel.Hide();
            *kind = choice.kind;
            *gift = choice.gift;
            *asked = choice.asked;
            *target = choice.target;
            answer = p;
            break;
        }
        panel.Hide();
    }
    g_Talk->Close();
    {
        // The braces end the batch before the transition runs and before the map is deleted.
        CUpdateScope batch;
        map->Hide();
    }
    if (HasUi()) TransSplitVert(0, 0);
    delete map;
    return answer;
}

// ------------------------------------------------------------ the panel

CReliefPlacePanel::~CReliefPlacePanel() { CReliefPlacePanel::Hide(); }

void CReliefPlacePanel::Open(int place, int centred) {
    if (!bIsValidPlaceId(place) || bIsTownId(place) || !HasUi()) return;
    CUpdateScope batch;
    // Drops the panel of an earlier pick, which would leak when the pointer is set again below.
    Hide();
    CContainer::Create(kPanelCommand, kPanelZ, CRect(0, 0, 800, 600), nullptr, 0);
    const CPoint at = centred ? CPoint{208, 96} : CPoint{64, 96};
    // Towns were turned away above, so what is neither castle nor mountain fort is shown as a sea
    // fort.
    if (bIsCastleId(place)) {
        auto* p = new CCastleInfoPanel;
        p->Open(place, at, kPanelZ, nullptr, 1);
        panel = p;
    } else if (bIsMountainFortId(place)) {
        auto* p = new CMountainFortInfoPanel;
        p->Open(place, at, kPanelZ, nullptr, 1);
        panel = p;
    } else {
        auto* p = new CSeaFortInfoPanel;
        p->Open(place, at, kPanelZ, nullptr, 1);
        panel = p;
    }
    Attach();
    CContainer::Show();
}

// May be called repeatedly, as the planning loop and then the destructor do: the pointer is
// cleared after the delete.
void CReliefPlacePanel::Hide() {
    CUpdateScope batch;
    if (bIsAttached()) CContainer::Hide();
    if (panel) {
        panel->Destroy();
        delete panel;
        panel = nullptr;
    }
}

// ------------------------------------------------------ the questions

int32_t CReliefPlanTalk::RunMap(CPlaceListDialog& dialog) {
    // Tooltips are on only while the map itself is asked, so they do not appear over the questions
    // that follow.
    dialog.tooltipsEnabled = 1;
    const int32_t result = RunModal();
    dialog.tooltipsEnabled = 0;
    return result;
}

int CReliefPlanTalk::AskYesNo(MessageId id) {
    return g_MessageWindow.AskYesNoText(g_MessageText.GetText(id), &kTalkPoint);
}

void CReliefPlanTalk::Say(MessageId id) { g_MessageWindow.ShowText(g_MessageText.GetText(id), &kTalkPoint, 1); }

void CReliefPlanTalk::Prompt(MessageId id) { g_MessageWindow.ShowText(g_MessageText.GetText(id), &kTalkPoint, 0); }

int CReliefPlanTalk::Menu(const char* const* labels, int count) {
    MenuDesc menu;
    InitMenuDesc(&menu, labels, static_cast<uint32_t>(count), MENU_CANCELLABLE, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr, 13);
    return RunPopupMenu(&menu, 0, nullptr);
}

int32_t CReliefPlanTalk::AskNumber(uint32_t minimum, uint32_t maximum, const char* unit, const char* prompt) {
    // The leading colons are needed: without them the name would find this method and not the free
    // function.
    return ::AskNumber(minimum, maximum, minimum, unit, prompt, nullptr, 1);
}

// Ends the talk begun in nChooseReliefPlace. RequestHelpFromCouncil also calls it after its own
// lines, before the map opens.
void CReliefPlanTalk::Close() { g_MessageWindow.End(); }

CReliefPlanTalk& ReliefPlanTalk() { return *g_Talk; }

// The object is not owned here and must live for as long as it is set.
void SetReliefPlanTalk(CReliefPlanTalk* talk) { g_Talk = talk ? talk : &g_ScreenTalk; }
