/*
 * Runs two interactive flows over the place map, one for the holders of castles and forts, one for
 * the managers of merchant-house branches. Each flow gathers its places and their posts into
 * parallel lists, takes a Backup, opens a Session and hands a pick handler to the shared loop. A
 * pick asks for a successor, adjusts classes and homes, and writes the whole post list back to the
 * world at once. The Backup must therefore exist before the first pick, as it is the only way back
 * when the player discards. All questions go through g_Talk, which can be swapped for another
 * object.
 */
#include "info/holder_reassignment.h"

#include "info/info_panel.h"
#include "info/person_list.h"
#include "info/place_map.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <memory>
#include <vector>

namespace {

constexpr MessageId kNoCandidatesAtAll = 15098, kChoosePlace = 15099, kConfirmChanges = 15100, kDecided = 15101,
                    kConfirmNoChanges = 15102, kDiscard = 15103, kInBattle = 15104, kInArmy = 15105,
                    kNoCandidates = 15107, kWhoNext = 15108, kConfirmHolder = 15109, kOldHolderLeavesOthers = 15110,
                    kOldHolderLeaves = 15111, kMoveWithMen = 15113, kNoManagers = 7437, kWhoManages = 7438,
                    kConfirmManager = 7440;
constexpr uint32_t kDecide = kPlaceMapDecide;
// Stored as a branch's manager in place of the head's own id. When the branches are read, a value
// that bIsPersonId rejects is taken to mean the head.
constexpr int kHeadMarker = 1094;

CReassignTalk g_ScreenTalk;
// Not owned: it points at g_ScreenTalk until SetReassignTalk gives another object, which must
// outlive its use here.
CReassignTalk* g_Talk = &g_ScreenTalk;

CPerson& P(int id) { return GetPerson(id); }

uint32_t HasHighClass(CPerson& p) { return p.GetBaseClass() >= 5 ? 1u : 0u; }

// A coarser test than CollectHolderCandidates: it asks for base class 5 or more anywhere in the
// faction. A faction whose sole match is a class 5 person living away from the protagonist's home
// passes here, yet may still get the "none" message at a given place.
int bHasAnyCandidate(int faction) {
    uint32_t ids[STATUS_PERSON_COUNT];
    return QueryPersons(ids, QP_DROP_PROTAGONIST, HasHighClass, faction, PLACE_NONE) > 0 ? 1 : 0;
}

// The tables a reassignment may change, as they were before the map opened.
struct Backup {
    // Raw bytes, since the person table saves itself as several blocks; the constructor adds up
    // their sizes to get the room CopyRowsTo needs.
    std::vector<uint8_t> persons;
    std::vector<CastleRecord> castles = std::vector<CastleRecord>(CASTLE_COUNT);
    std::vector<MountainFortRecord> mountainForts = std::vector<MountainFortRecord>(MOUNTAIN_FORT_COUNT);
    std::vector<SeaFortRecord> seaForts = std::vector<SeaFortRecord>(SEA_FORT_COUNT);
    std::vector<MerchantHouseRecord> houses = std::vector<MerchantHouseRecord>(MERCHANT_HOUSE_COUNT);
    std::vector<int> traders = std::vector<int>(TRADE_ROUTE_COUNT);

    Backup() {
        SavedBlockList blocks;
        GetPersonTable().AppendSavedBlocks(blocks);
        size_t size = 0;
        for (const SavedBlock& b : blocks) size += b.size;
        persons.resize(size);
        GetPersonTable().CopyRowsTo(persons.data());
        GetPlaceTable().CopyRecordsOut(reinterpret_cast<uint8_t*>(castles.data()),
                                       reinterpret_cast<uint8_t*>(mountainForts.data()),
                                       reinterpret_cast<uint8_t*>(seaForts.data()));
        GetMerchantHouseTable().CopyRowsTo(reinterpret_cast<uint8_t*>(houses.data()));
        for (int r = 0; r < TRADE_ROUTE_COUNT; ++r)
            traders[static_cast<size_t>(r)] = GetWorld().CTradeRouteTable::GetRoute(r).GetTrader();
    }
    void RestorePlaces() {
        GetPersonTable().CopyRowsFrom(persons.data());
        GetPlaceTable().CopyRecordsIn(reinterpret_cast<const uint8_t*>(castles.data()),
                                      reinterpret_cast<const uint8_t*>(mountainForts.data()),
                                      reinterpret_cast<const uint8_t*>(seaForts.data()));
    }
    // Persons are restored in both flows because classes, homes and standings change along with
    // the posts. Traders are saved here as well, since demoting a manager hands his routes to the
    // protagonist.
    void RestoreBranches() {
        GetPersonTable().CopyRowsFrom(persons.data());
        GetMerchantHouseTable().CopyRowsFrom(reinterpret_cast<const uint8_t*>(houses.data()));
        for (int r = 0; r < TRADE_ROUTE_COUNT; ++r) {
            CTradeRoute& route = GetWorld().CTradeRouteTable::GetRoute(r);
            // Only routes whose trader differs from the saved one are set again.
            if (route.GetTrader() != traders[static_cast<size_t>(r)]) route.SetTrader(traders[static_cast<size_t>(r)]);
        }
    }
};

// The persons of the faction under the superior move home.
void MoveSubordinatesHome(int superior, int faction, int place, int freeRetainers) {
    // Matches on the superior's id, so it must run while the men still name him as superior. The
    // superior himself is skipped, and the caller sets his home separately.
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = P(id);
        if (id == superior || !p.bExists() || p.GetFactionId() != faction || p.GetSuperiorId() != superior) continue;
        p.SetHomePlace(place);
        // With freeRetainers set, a man of vassal status 3 also loses his superior. Demotion asks
        // for this; a holder moving with his men passes 0 and keeps them.
        if (freeRetainers && p.GetVassalStatus() == 3) p.SetStanding(1, PERSON_NONE);
    }
}

// The old holder steps down a class and goes to the protagonist's home with
// his men; what he held passes to the protagonist.
void DemoteOldHolder(int old, std::vector<int>& holders, int home, int faction) {
    if (!bIsPersonId(old)) return;
    CPerson& o = P(old);
    int cls = o.GetClass();
    // Classes 6 and 7 both end at 5, because 7 is first lowered to 6 and then reduced by one like
    // the rest: 17 becomes 16, 22 becomes 21 and 12 becomes 11.
    if (cls == 7) cls = 6;
    o.SetClass(cls - 1, 0, 0);
    o.SetHomePlace(home);
    // The chooser has already put the successor into the picked slot, so this sweep finds only the
    // old holder's other places. With person 12 at slots 0 and 2 and successor 40 at slot 0, {12,
    // 7, 12} has become {40, 7, 12} and ends as {40, 7, protagonist}.
    for (int& h : holders)
        if (h == old) h = GetProtagonistId();
    MoveSubordinatesHome(old, faction, home, 1);
}

// The person list's block of the reassignment under way, so that its page,
// tab and sort survive from one place to the next; none outside one.
CPersonListParams* g_ListParams = nullptr;

// The dialog of the listed places with their holders as tooltip persons,
// and the person list's block for the whole reassignment.
struct Session {
    std::vector<int32_t> places, persons;
    std::unique_ptr<CPlaceListDialog> dialog;
    CPersonListParams listParams;

    // Publishes a pointer to this object's own member, which the destructor clears. Copying is
    // deleted because a second Session would clear the pointer while the first still needs it.
    Session() { g_ListParams = &listParams; }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Open(const std::vector<int>& holders) {
        // The dialog is set up with pointers into these vectors, so places must not grow after
        // this call. Refresh assigns a list of the same length, which fits the existing capacity
        // and leaves the buffer where it is.
        persons.assign(holders.begin(), holders.end());
        dialog = std::make_unique<CPlaceListDialog>();
        dialog->Setup(GetPlaceMapStart(), 6, static_cast<uint32_t>(places.size()), places.data(), persons.data(), 0,
                      nullptr, 2);
    }
    void Refresh(const std::vector<int>& holders) { persons.assign(holders.begin(), holders.end()); }
    ~Session() {
        g_ListParams = nullptr;
        if (dialog) dialog->Hide();
    }
    // The information panel of a picked place, ten levels above the map.
    uint32_t PanelZ() const { return dialog->zOrder + 10; }
};

// The loop both flows share; pick handles a place and answers whether
// anything changed.
template <class Pick>
void RunReassignment(int speaker, Session& s, std::vector<int>& holders, Backup& backup, bool branches, Pick pick) {
    // Set by the pick handlers and never cleared, so putting a former holder back by hand still
    // counts as a change. It decides which question the decision button asks.
    int changed = 0;
    while (CheckNoShellRequest()) {
        g_Talk->Say(speaker, kChoosePlace);
        const int32_t r = g_Talk->RunMap(*s.dialog);
        // Must come before the range test: with ten places the decision code 283 lies outside 0..9
        // and would otherwise be treated as a wish to discard.
        if (r == static_cast<int32_t>(kDecide)) {
            if (changed) {
                if (g_Talk->AskYesNo(speaker, kConfirmChanges)) {
                    g_Talk->Say(speaker, kDecided);
                    break;
                }
            } else if (g_Talk->AskYesNo(speaker, kConfirmNoChanges)) {
                break;
            }
            continue;
        }
        // Any result that is no list index, the return button included, asks whether to discard. A
        // no goes back to the map with the changes intact; a yes copies the saved tables back,
        // even if nothing was changed.
        if (r < 0 || static_cast<size_t>(r) >= s.places.size()) {
            if (g_Talk->AskYesNo(speaker, kDiscard)) {
                if (branches) backup.RestoreBranches();
                else backup.RestorePlaces();
                break;
            }
            continue;
        }
        pick(static_cast<size_t>(r), changed);
        s.Refresh(holders);
    }
}

// The candidate the player picks and confirms for the post; 1101 when none
// is left or he gives up.
int AskForSuccessor(int place, int current, int home, int faction, MessageId none, MessageId confirm) {
    CPersonListParams single;
    // Within a Session the shared block is used, so the list keeps its state between rounds and
    // places; a call outside one falls back to a local block.
    CPersonListParams& params = g_ListParams ? *g_ListParams : single;
    while (CheckNoShellRequest()) {
        uint32_t ids[STATUS_PERSON_COUNT];
        // Collected anew on each round, since a no to the confirmation leads back here and
        // ChoosePerson receives the array as writable.
        const int n = CollectHolderCandidates(ids, place, current, home, faction);
        if (n == 0) {
            g_Talk->Say(-1, none);
            return PERSON_NONE;
        }
        const int chosen = g_Talk->ChoosePerson(ids, n, params);
        if (!bIsPersonId(chosen)) return PERSON_NONE;
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(chosen), 2);
        if (g_Talk->AskYesNo(-1, confirm)) return chosen;
    }
    return PERSON_NONE;
}

}  // namespace

int CollectHolderCandidates(uint32_t* out, int place, int holder, int home, int faction) {
    int n = 0;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = P(id);
        // The current holder skips the checks below and is offered only while he lives elsewhere,
        // so that he can be told to move in. Anyone else must exist, belong to the faction and
        // have the right class. The output needs room for STATUS_PERSON_COUNT ids.
        if (id == holder) {
            if (p.GetHomePlaceId() != place) out[n++] = static_cast<uint32_t>(id);
            continue;
        }
        if (!p.bExists() || p.GetFactionId() != faction) continue;
        const int cls = p.GetBaseClass();
        // Base class 5 qualifies only when living at the protagonist's home; 6 to 8 qualify
        // wherever they live. This filter reads GetBaseClass, while the choosers branch on
        // GetClass with values such as 11, 16 or 21, so the two must not be mixed up.
        if ((cls >= 6 && cls <= 8) || (cls == 5 && p.GetHomePlaceId() == home)) out[n++] = static_cast<uint32_t>(id);
    }
    return n;
}

void ReassignPlaceHolders(int speaker) {
    const int faction = GetProtagonistFactionId();
    const int home = GetProtagonist().GetHomePlaceId();
    if (!bHasAnyCandidate(faction)) {
        g_Talk->Say(speaker, kNoCandidatesAtAll);
        return;
    }
    Session s;
    std::vector<int> holders;
    for (int p = 0; p < PLACE_COUNT; ++p) {
        const CPlace& place = GetPlaceById(p);
        // Towns, places without a valid holder and the protagonist's own home are left out. The
        // two lists are filled together, so one index serves both from here on.
        if (bIsTownId(p) || !place.IsHeld() || place.GetHolderId() >= PERSON_COUNT) continue;
        if (place.GetOwnerFactionId() != faction || p == home) continue;
        s.places.push_back(p);
        holders.push_back(place.GetHolderId());
    }
    if (s.places.empty()) return;
    Backup backup;
    s.Open(holders);
    RunReassignment(speaker, s, holders, backup, false, [&](size_t r, int& changed) {
        const int place = s.places[r];
        g_Talk->OpenPanel(place, s.PanelZ());
        // Read before the call, because ChooseNewHolder overwrites the slot with the successor.
        const int old = holders[r];
        if (ChooseNewHolder(place, &holders[r], home, faction, &changed) == 1)
            DemoteOldHolder(old, holders, home, faction);
        // Every place is written, not just the picked one, because a demotion may have passed
        // other places to the protagonist. After a cancelled pick this writes unchanged values.
        for (size_t i = 0; i < s.places.size(); ++i) GetPlaceById(s.places[i]).SetHolderId(holders[i]);
        g_Talk->ClosePanel();
    });
}

// Every return of 0 before the class changes leaves holder and changed untouched, so a refusal or
// cancel has no effect. A return of 1 obliges the caller to demote the old holder.
int ChooseNewHolder(int place, int* holder, int home, int faction, int* changed) {
    const CPlace& p = GetPlaceById(place);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    if (p.GetBattleFlag()) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistId()), 1);
        g_Talk->Say(-1, kInBattle);
        return 0;
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(*holder), 0);
    if (bIsPersonId(*holder) && P(*holder).bIsInArmy()) {
        g_Talk->Say(-1, kInArmy);
        return 0;
    }
    g_Talk->Say(-1, kWhoNext);
    const int chosen = AskForSuccessor(place, *holder, home, faction, kNoCandidates, kConfirmHolder);
    if (!bIsPersonId(chosen)) return 0;
    int result = 0;
    CPerson& r = P(chosen);
    if (r.GetHomePlaceId() == place) {
        MessageId question = kOldHolderLeaves;
        if (bIsPersonId(*holder)) {
            const int of = P(*holder).GetFactionId();
            const uint32_t mask = bIsForceFactionId(of)          ? 1u << 25
                                  : bIsMountainBandFactionId(of) ? 1u << 24
                                  : bIsWaterBandFactionId(of)    ? 1u << 23
                                                                 : 0u;
            uint32_t held[PLACE_COUNT];
            // Two or more places of the old holder select the other question. The mask follows his
            // faction's kind; for a faction of none of the three kinds it is 0 and the plain
            // question stays.
            if (mask && QueryPlacesOfLord(*holder, held, mask, nullptr, COUNTRY_NONE, PROVINCE_ANY) >= 2)
                question = kOldHolderLeavesOthers;
        }
        if (!g_Talk->AskYesNo(-1, question)) return 0;
        result = 1;
    }
    const int cls = r.GetClass();
    // Classes 5, 16 and 21 go up by one, to 6, 17 and 22, and move in with their men without being
    // asked.
    if (cls == 5 || cls == 16 || cls == 21) {
        MoveSubordinatesHome(chosen, faction, place, 0);
        r.SetClass(cls + 1, 0, 0);
        r.SetHomePlace(place);
    } else if (cls == 6 || cls == 7 || cls == 17 || cls == 22) {
        if (cls == 6) r.SetClass(7, 0, 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(chosen), 2);
        // A no leaves his home and men where they are, but he still gets the post, since the
        // assignments below run either way.
        if (g_Talk->AskYesNo(-1, kMoveWithMen)) {
            r.SetHomePlace(place);
            MoveSubordinatesHome(chosen, faction, place, 0);
        }
    }
    *holder = chosen;
    *changed = 1;
    return result;
}

void ReassignBranchManagers(int speaker) {
    const int faction = GetProtagonistFactionId();
    if (!bIsMerchantHouseFactionId(faction)) return;
    const int home = GetProtagonist().GetHomePlaceId();
    if (!bHasAnyCandidate(faction)) {
        g_Talk->Say(speaker, kNoCandidatesAtAll);
        return;
    }
    // Valid only after the merchant-house check above, which keeps the index from going out of
    // range.
    const int houseIndex = faction - FIRST_MERCHANT_HOUSE_FACTION;
    CMerchantHouse& house = GetMerchantHouseTable().GetHouse(houseIndex);
    const int head = GetFactionById(faction).GetHeadId();
    Session s;
    std::vector<int> managers;
    for (int b = 0; b < 15; ++b) {
        if (b == house.GetMainBranch() || !house.HasBranch(b)) continue;
        s.places.push_back(house.GetBranchPlace(b));
        const int m = house.GetBranchManager(b);
        // A branch without a manager of its own is listed under the head, so the map has a person
        // to show for it.
        managers.push_back(bIsPersonId(m) ? m : head);
    }
    if (s.places.empty()) return;
    Backup backup;
    s.Open(managers);
    RunReassignment(speaker, s, managers, backup, true, [&](size_t r, int& changed) {
        const int place = s.places[r];
        g_Talk->OpenPanel(place, s.PanelZ());
        const int old = managers[r];
        if (ChooseNewBranchManager(place, &managers[r], home, faction, &changed, managers.data(),
                                   static_cast<int>(managers.size())) == 1 &&
            bIsPersonId(old)) {
            DemoteOldHolder(old, managers, home, faction);
            for (int t = 0; t < TRADE_ROUTE_COUNT; ++t) {
                CTradeRoute& route = GetWorld().CTradeRouteTable::GetRoute(t);
                // The old manager's trade routes pass to the protagonist too, since
                // DemoteOldHolder deals only with posts and persons.
                if (route.GetTrader() == old) route.SetTrader(GetProtagonistId());
            }
        }
        for (size_t i = 0; i < s.places.size(); ++i) {
            const int b = house.nFindBranchInRegionOf(s.places[i]);
            // The head is turned back into the marker, undoing the substitution made when the list
            // was built. If the protagonist is the head, branches that passed to him are stored
            // this way as well.
            if (b >= 0 && b < 15) house.SetBranchManager(b, managers[i] == head ? kHeadMarker : managers[i]);
        }
        g_Talk->ClosePanel();
    });
}

// The manager argument points into the managers array, so a sweep over the array can also change
// the picked slot.
int ChooseNewBranchManager(int place, int* manager, int home, int faction, int* changed, int* managers, int count) {
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(*manager), 2);
    g_Talk->Say(-1, kWhoManages);
    const int chosen = AskForSuccessor(place, *manager, home, faction, kNoManagers, kConfirmManager);
    if (!bIsPersonId(chosen)) return 0;
    int result = 0;
    CPerson& r = P(chosen);
    if (r.GetHomePlaceId() == place) {
        if (!g_Talk->AskYesNo(-1, kOldHolderLeaves)) return 0;
        result = 1;
    }
    const int cls = r.GetClass();
    if (cls == 11) {
        MoveSubordinatesHome(chosen, faction, place, 0);
        r.SetClass(12, 0, 0);
        r.SetHomePlace(place);
    } else if (cls == 12) {
        // A person already of class 12 gives up his present branches to the protagonist before the
        // picked slot is set. The order matters: run after the assignment to manager, this sweep
        // would take the new post away again.
        for (int i = 0; i < count; ++i)
            if (managers[i] == chosen) managers[i] = GetProtagonistId();
        r.SetHomePlace(place);
        MoveSubordinatesHome(chosen, faction, place, 0);
    }
    *manager = chosen;
    *changed = 1;
    return result;
}

// ------------------------------------------------------ the questions

int32_t CReassignTalk::RunMap(CPlaceListDialog& dialog) {
    // The talk window is closed while the map runs its modal loop and opened again afterwards, so
    // the next question finds it ready. Tooltips are on only during that loop.
    g_MessageWindow.End();
    dialog.tooltipsEnabled = 1;
    const int32_t r = RunModal();
    dialog.tooltipsEnabled = 0;
    g_MessageWindow.Begin(kTalkZOrder);
    return r;
}

void CReassignTalk::Say(int speaker, MessageId id) {
    static const CPoint kAt{400, 440};
    if (!g_MessageWindow.bIsOpen()) g_MessageWindow.Begin(kTalkZOrder);
    // A speaker of 0 or more is shown as a person addressing the protagonist; -1 gives plain text
    // at a fixed point. Callers must set the place and person arguments in g_MessageText
    // beforehand.
    if (speaker >= 0) g_MessageWindow.ShowMessage(speaker, id, GetProtagonistId(), 1);
    else g_MessageWindow.ShowText(g_MessageText.GetText(id), &kAt, 1);
}

int CReassignTalk::AskYesNo(int speaker, MessageId id) {
    static const CPoint kAt{400, 440};
    if (!g_MessageWindow.bIsOpen()) g_MessageWindow.Begin(kTalkZOrder);
    if (speaker >= 0) return g_MessageWindow.AskYesNo(speaker, id, GetProtagonistId());
    return g_MessageWindow.AskYesNoText(g_MessageText.GetText(id), &kAt);
}

int CReassignTalk::ChoosePerson(uint32_t* ids, int count, CPersonListParams& params) {
    g_MessageWindow.End();
    const int r = nChoosePerson(ids, count, &params, nullptr, 0, nullptr, nullptr, 0, 0, 1360, 0, 0);
    g_MessageWindow.Begin(kTalkZOrder);
    return r;
}

namespace {
std::unique_ptr<CInfoPanel> g_Panel;
}

void CReassignTalk::OpenPanel(int place, uint32_t z) {
    // At most one panel is open at a time, owned by g_Panel; an earlier one is destroyed first.
    // ClosePanel does nothing when none is open, which makes this call valid on first use.
    ClosePanel();
    // A branch is shown by its town's own information panel.
    g_Panel = OpenPlaceInfoPanel(place, -1, CPoint{32, 160}, z, nullptr);
}

void CReassignTalk::ClosePanel() {
    if (!g_Panel) return;
    g_Panel->Destroy();
    g_Panel.reset();
}

const CInfoPanel* CReassignTalk::OpenedPanel() const { return g_Panel.get(); }

CReassignTalk& ReassignTalk() { return *g_Talk; }
// Passing null brings back the on-screen questions.
void SetReassignTalk(CReassignTalk* talk) { g_Talk = talk ? talk : &g_ScreenTalk; }
