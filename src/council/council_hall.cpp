/*
 * Stages the council at one place, from gathering the people to choosing which course the session
 * takes. The constructor fixes the place, Enter derives the faction and lord from it, collects the
 * attendees and builds the portraits, and Run then plays the phases. Two lists are shared by these
 * steps: m_attendees holds the people who can still take part, and m_shown is the short extract
 * behind the portraits. PrepareCouncil has to come before BuildAttendees, which filters by the
 * faction it sets. Events can change who is present, so Run refreshes both lists before relying on
 * them.
 */
#include "council/council_hall.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "engine/ui_manager.h"
#include "events/event_manager.h"
#include "events/person_death.h"
#include "events/trigger.h"
#include "facilities/scene_controls.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_window.h"
#include "ui/person_button.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t kCouncilHallButtonZ = 256;
constexpr int kStoryFlagSuccession = 1;
constexpr int kCouncilHallStoryFlagIndependence = 14;

}  // namespace

// ------------------------------------------------------------- the order

uint32_t GetClassMeritKey(int person) {
    // Class fills the upper half of the key and merit the lower, so merit decides only between
    // equal classes: class 3 with merit 500 gives 197108 and beats class 2 with merit 60000, which
    // gives 191072. This holds while merit stays within 0..65535; a larger value would spill into
    // the class.
    const CPerson& p = GetAnyPersonById(person);
    return static_cast<uint32_t>(p.GetClass()) * 65536u + static_cast<uint32_t>(p.GetOwnMerit());
}

void SortAttendeesByClassMerit(uint32_t* ids, int count) {
    if (count < 2) return;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    // Keys are computed once up front, and the sorter moves the ids along with them, so ids ends
    // up in key order, highest first.
    for (int i = 0; i < count; ++i) keys[static_cast<size_t>(i)] = GetClassMeritKey(static_cast<int>(ids[i]));
    CMergeSorter sorter;
    sorter.Sort(0, static_cast<uint32_t>(count), CompareUnsignedForSort, keys.data(), ids, nullptr);
}

// ------------------------------------------------------------ the scene

CCouncilHallScene::CCouncilHallScene(CPlace* place) {
    // Type 144 with count 0 marks a slot as holding no order.
    for (JobOrderSlot& s : m_slots) s.Set(144, 0, 0, 0);
    if (!place) return;
    m_placeId = place->GetPlaceId();
    m_placeKind = place->GetPlaceKind();
    // At these three kinds of place the presiding lord is the holder, so no house is looked up.
    // Elsewhere the protagonist's house and its branch in the region are noted for PrepareCouncil.
    if (m_placeKind != PLACE_KIND_CASTLE && m_placeKind != PLACE_KIND_SEA_FORT &&
        m_placeKind != PLACE_KIND_MOUNTAIN_FORT) {
        m_houseIndex = GetProtagonistMerchantHouse();
        if (bIsValidMerchantHouseIndex(m_houseIndex))
            m_branch = GetMerchantHouseTable().GetHouse(m_houseIndex).nFindBranchInRegionOf(m_placeId);
    }
}

// Naming the class spells out what the language does anyway: a virtual call from a destructor does
// not reach an override in a derived class.
CCouncilHallScene::~CCouncilHallScene() { CCouncilHallScene::Hide(); }

CFaction& CCouncilHallScene::Faction() const { return GetFactionById(m_factionId); }

// Relies on the house and branch found by the constructor. A merchant house is presided over by
// the manager of that branch, any other faction by the holder of the place. Outside a castle
// m_force is -1.
void CCouncilHallScene::PrepareCouncil() {
    m_factionKind = GetProtagonistFactionKind();
    m_factionId = GetProtagonistFactionId();
    if (m_factionKind == FACTION_KIND_MERCHANT_HOUSE && bIsValidMerchantHouseIndex(m_houseIndex))
        m_lord = GetMerchantHouseTable().GetHouse(m_houseIndex).GetBranchManager(m_branch);
    else m_lord = GetPlaceById(m_placeId).GetHolderId();
    m_force = m_placeKind == PLACE_KIND_CASTLE ? GetProtagonistLordForce() : -1;
}

void CCouncilHallScene::Enter() {
    // Shown again (a layer above it closed): the council goes on as it is.
    if (m_entered) {
        CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own
                             // Show is meant
        return;
    }
    // Set until Hide clears it, so a second Enter in between keeps the attendees and the progress
    // of the council, while an Enter after Hide gathers everyone anew.
    m_entered = 1;
    for (CPersonButton*& b : m_buttons) b = nullptr;
    PrepareCouncil();
    Open(31, 0);
    BuildAttendees();
    // The scope covers showing the container and adding the portraits, so both belong to one batch
    // of screen updates.
    CUpdateScope batch;
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
    CreatePersonButtons();
}

void CCouncilHallScene::DeleteAttendeeButtons() {
    for (CPersonButton*& b : m_buttons) DeletePersonButton(*this, b);
    // CreatePersonButtons appends at this count, so it must return to 0 or the new portraits would
    // run past the nine places.
    m_buttonCount = 0;
}

void CCouncilHallScene::Hide() {
    CUpdateScope batch;
    m_entered = 0;
    DeleteAttendeeButtons();
    DeletePersonButton(*this, m_lordButton);
    CScene::Hide();
}

// Person buttons are switched here explicitly, the lord's included, in addition to what the base
// class shows or hides.
void CCouncilHallScene::ShowControls(int flag) {
    CScene::ShowControls(flag);
    for (CPersonButton* b : m_buttons)
        if (b) b->SetShown(flag);
    if (m_lordButton) m_lordButton->SetShown(flag);
}

// Works on the portraits; m_attendees is not touched here. Someone who has died or left drops out
// of that list at the next RefreshAttendees.
void CCouncilHallScene::RemovePerson(int person) {
    if (person == m_lord && m_lordButton) DeletePersonButton(*this, m_lordButton);
    RemovePersonButton(person);
}

// Leaves the lord's portrait as it is, unlike ShowControls.
void CCouncilHallScene::ShowAttendeeButtons(int flag) {
    CUpdateScope batch;
    for (CPersonButton* b : m_buttons)
        if (b) b->SetShown(flag);
}

// ----------------------------------------------------------- attendees

void CCouncilHallScene::AddAttendee(int person) {
    // A person beyond the 1000th is dropped silently, and duplicates are not checked for.
    if (m_attendeeCount < kMaxAttendees) m_attendees[m_attendeeCount++] = static_cast<uint32_t>(person);
}

void CCouncilHallScene::RemoveAttendee(int person) {
    // Closes the gap and keeps the order of the others. An id that is not in the list changes
    // nothing.
    uint32_t* end = std::remove(m_attendees, m_attendees + m_attendeeCount, static_cast<uint32_t>(person));
    m_attendeeCount = static_cast<int>(end - m_attendees);
}

void CCouncilHallScene::SortAttendees() { SortAttendeesByClassMerit(m_attendees, m_attendeeCount); }

void CCouncilHallScene::CopyShown(int from) {
    m_shownCount = 0;
    for (int i = from; i < m_attendeeCount && m_shownCount < kShownMax; ++i) m_shown[m_shownCount++] = m_attendees[i];
}

// The protagonist goes in first and stays at index 0, because the others are gathered and sorted
// apart from him. A mountain band's council consists of him alone, with no rival, friend or
// portraits.
void CCouncilHallScene::BuildAttendees() {
    m_rivalAttends = 0;
    m_friendAttends = 0;
    m_friend = PERSON_NONE;
    m_attendeeCount = 0;
    m_shownCount = 0;
    const int me = GetProtagonistId();
    AddAttendee(me);
    if (m_factionKind != FACTION_KIND_MOUNTAIN_BAND) {
        const int rival = GetProtagonistRival();
        std::vector<uint32_t> kept;
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
            CPerson& p = GetPerson(id);
            // To attend, a person must live here, belong to the lower five classes and to the
            // council's faction, and be present.
            if (!p.bExists() || p.GetHomePlaceId() != m_placeId || !p.IsClassInLowerFive() || p.IsAbsent() ||
                id == me || p.GetFactionId() != m_factionId)
                continue;
            kept.push_back(static_cast<uint32_t>(id));
            if (id == rival) {
                m_rivalAttends = 1;
            } else if (p.GetIntimacy() > 80) {
                m_friend = id;
                m_friendAttends = 1;
            }
        }
        SortAttendeesByClassMerit(kept.data(), static_cast<int>(kept.size()));
        for (uint32_t id : kept) AddAttendee(static_cast<int>(id));
        // Starts at 1 to leave out the protagonist, who gets no portrait.
        CopyShown(1);
        SortAttendeesByClassMerit(m_shown, m_shownCount);
    }
    for (int i = 0; i < m_attendeeCount; ++i) {
        CPerson& p = GetAnyPersonById(static_cast<int>(m_attendees[i]));
        // An open order of whatever status becomes status 3 on arrival. RefreshAttendees keeps
        // people of status 0 or 3 and drops the rest.
        if (p.GetJobStatus() != 0) p.SetJobStatus(3);
        p.MeetProtagonist();
    }
}

void CCouncilHallScene::RecountRivalAndFriend() {
    const int me = GetProtagonistId();
    const int rival = GetProtagonistRival();
    m_rivalAttends = 0;
    m_friendAttends = 0;
    m_friend = PERSON_NONE;
    // Goes by list order, not id order, so with several friends the last in the list is taken, and
    // this may be someone other than BuildAttendees chose.
    for (int i = 0; i < m_attendeeCount; ++i) {
        const int id = static_cast<int>(m_attendees[i]);
        if (id == rival && id != me) {
            m_rivalAttends = 1;
        } else if (id != me && GetAnyPersonById(id).GetIntimacy() > 80) {
            m_friend = id;
            m_friendAttends = 1;
        }
    }
}

// Packs the list in place: the write index cannot pass the read index, so no unread entry is lost.
// The rival, the friend and the shown list depend on the result and are worked out again
// afterwards.
void CCouncilHallScene::RefreshAttendees() {
    int kept = 0;
    for (int i = 0; i < m_attendeeCount; ++i) {
        CPerson& p = GetAnyPersonById(static_cast<int>(m_attendees[i]));
        const int status = p.GetJobStatus();
        if (p.bExists() && !p.IsAbsent() && (status == 0 || status == 3)) m_attendees[kept++] = m_attendees[i];
    }
    m_attendeeCount = kept;
    RecountRivalAndFriend();
    const int me = GetProtagonistId();
    m_shownCount = 0;
    for (int i = 0; i < m_attendeeCount && m_shownCount < kShownMax; ++i)
        if (static_cast<int>(m_attendees[i]) != me) m_shown[m_shownCount++] = m_attendees[i];
}

CRect CCouncilHallScene::GetAttendeeButtonRect(int i) {
    // Fills columns of three from top to bottom, with each column 36 lower than the one before.
    // Portrait 5 is in column 1, row 2, at x = 32 + 128 = 160 and y = 110 + 36 + 270 = 416.
    const int c = i / 3, r = i % 3;
    return CRect(32 + 128 * c, 110 + 36 * c + 135 * r, 96, 94);
}

void CCouncilHallScene::CreatePersonButtons() {
    auto make = [this](int person, const CRect& rect) {
        auto* b = new CPersonButton;
        b->Create(person, 1, kCouncilHallButtonZ, rect, this, 1, 0, 0);
        AddChild(b);
        b->Attach();
        SetButtonEnabled(b, 0);
        return b;
    };
    // The lord's portrait is made once and then kept, while those of the attendees are deleted and
    // rebuilt on each call.
    if (!m_lordButton && bIsPersonId(m_lord)) m_lordButton = make(m_lord, CRect(672, 16, 96, 94));
    DeleteAttendeeButtons();
    for (int i = 0; i < m_shownCount; ++i)
        m_buttons[m_buttonCount++] = make(static_cast<int>(m_shown[i]), GetAttendeeButtonRect(i));
}

// -------------------------------------------------------------- the run

void CCouncilHallScene::Run(int, uint32_t runMode) {
    // Leaves before BeginScene, so there is no EndScene to match.
    if (m_placeId == PLACE_NONE) return;
    BeginScene(this, runMode, 2);
    SetControlsShown(1);
    const CProtagonist& story = GetProtagonistTable();
    const bool succession = story.IsStoryFlagSet(kStoryFlagSuccession) != 0;
    const bool independence = story.IsStoryFlagSet(kCouncilHallStoryFlagIndependence) != 0;
    if (!succession && !independence) GetWorld().CWorldHeader::nRestartCouncilCountdown();
    // An inactive scene plays no phase, yet the old orders are still closed and paid.
    if (!bIsActive()) {
        SettleJobs();
    } else if (independence && m_factionKind == FACTION_KIND_MERCHANT_HOUSE && GetProtagonist().GetClass() == 12) {
        RunMerchantIndependence();
    } else if (succession) {
        LordSuccession succession;
        succession.Run(1, 1);
    } else {
        RefreshAttendees();
        CTriggerContext context;
        context.InitPerson(TRIGGER_COUNCIL_START, m_lord);
        context.Set(CTX_MUSIC, 12);
        // The event may have removed people or given them work, so the list is checked again. The
        // opening is dropped if the event has already shown something.
        if (FireTrigger(context)) {
            RefreshAttendees();
            m_greeting = g_EventManager.bShowedSomething() ? 0 : 1;
        }
        // 31 is this hall. If a shell request is pending or the event leads elsewhere, the session
        // is cut short, but the orders are settled before leaving so that their merit is not lost.
        if (!CheckNoShellRequest() || g_Shell.nGetDestinationCode() != 31) {
            SettleJobs();
            NavigateAfterEvent(g_Shell.nGetDestinationCode());
        } else {
            g_MessageWindow.Begin(kTalkZ);
            if (m_greeting) ShowOpening();
            // The order of these steps matters: the review reads the orders that settlement
            // closes, and settlement adds merit before promotions are considered. The debate comes
            // before the orders because the policy it leaves decides between a campaign and the
            // handing out.
            RunGradeReview();
            SettleJobs();
            RunPromotions();
            MoveToForwardBase();
            if (!m_ended) {
                // A phase that set m_ended skips both the debate and the orders, but the message
                // window is still closed below.
                if (GetAnyPersonById(m_lord).IsClassInTopSet()) RunHeadDebate();
                else RunCastellanDebate();
            }
            if (!m_ended) HandOutOrders();
            g_MessageWindow.End();
        }
    }
    EndScene(this);
}
