/*
 * Shows a place as a screen of facility, home, visitor and side buttons, and settles what follows
 * when the protagonist arrives, picks a button or leaves. Run prepares the visitors, opens the
 * scene, works through the arrival steps and only then enters the modal loop, whose clicks come
 * back through OnEvent. A change of scene is made by giving g_Navigator a new destination and
 * raising g_ModalClose, so code after an event or a talk tests where the navigator or the shell
 * now points before it goes on. A facility choice goes through TryEnterFacility and PrepareEntry,
 * which may refuse it or put another destination in its place. The buttons are built from the
 * current world state and have to be rebuilt or trimmed when the home, the backdrop or the visitor
 * records change.
 */
#include "facilities/place_view.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "events/event_manager.h"
#include "events/trigger.h"
#include "facilities/facility_button.h"
#include "facilities/place_services.h"
#include "facilities/scene_controls.h"
#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/siege.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/person_button.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/commissions.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/protagonist_job_steps.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <vector>

namespace {

constexpr uint32_t kViewZ = 1;
constexpr uint32_t kStripZ = 4;
constexpr uint32_t kSideZ = 5;
constexpr uint32_t kVisitorZ = 72;
// Facility buttons start at kSideZ and go up by 2, so a thirty-first one would get 5 + 30 * 2 =
// 65, still below the home button's 68 and the visitors' 72.
constexpr uint32_t kHomeZ = 68;
constexpr uint32_t kFaceBase = 0x10011000;
constexpr uint32_t kHomeFace = 0x1001101F;
constexpr uint32_t kStripEnd = 0x10011020;
constexpr uint32_t kStripPiece = 0x10011021;
// Pixels in 5-5-5 format use the low 15 bits for colour, so a key with only the top bit set cannot
// clash with a drawn colour.
constexpr uint16_t kKey = 0x8000;
// Lies outside the range below kPersonBound, so it can be passed to a trigger as "no person"
// without naming one.
constexpr int kPersonNone = 1101;
constexpr int kPersonBound = 1100;
// The scene code that ties a visitor record to this view: posting writes it here, and a record
// with another code gets no button and no talk.
constexpr int kVisitorAtView = 39;

void PlaySound(int id) { g_GameSound.PlaySE(id, 0, 1, 0); }

CPerson& Hero() { return GetProtagonist(); }
int HeroId() { return GetProtagonistId(); }
int HomePlace() { return Hero().GetHomePlaceId(); }
int HeroFactionKind() { return Hero().GetFactionKind(); }
int CouncilCountdown() { return GetWorld().CWorldHeader::Record().councilCountdown; }

// The head of the protagonist's faction and his place.
int FactionHead() { return GetFactionById(Hero().GetFactionId()).GetHeadId(); }
// Gives PLACE_NONE when the head is not a valid person id, which avoids looking up a person who is
// not there.
int FactionHeadPlace() {
    const int head = FactionHead();
    return bIsPersonId(head) ? GetAnyPersonById(head).GetHomePlaceId() : PLACE_NONE;
}


// Takes the pointer by reference and nulls it, so the other methods' null tests hold afterwards
// and a second call does nothing. The button leaves its owner before it is deleted, so that the
// container keeps no pointer to freed memory.
void DeleteFacilityButton(CContainer& owner, CFacilityButton*& b) {
    if (!b) return;
    owner.RemoveChild(b);
    b->Detach();
    b->DestroyParts();
    b->Reset();
    delete b;
    b = nullptr;
}

void FreeSurface(CSurface* s) {
    if (!s) return;
    s->Free();
    delete s;
}

// The persons 0..999 at the place that pass the filter.
template <typename F>
int CountPersonsAt(int place, F filter) {
    int n = 0;
    // NOLINTNEXTLINE(misc-redundant-expression) the table's bound beside the officers' limit
    for (int p = 0; p < STATUS_PERSON_COUNT && p < 1000; ++p) {
        CPerson& person = GetAnyPersonById(p);
        if (person.bExists() && person.GetHomePlaceId() == place && filter(person)) ++n;
    }
    return n;
}

// The absence test also leaves out an officer already posted as a visitor, since PostVisitor marks
// him absent.
bool FitsAsVisitor(CPerson& person) {
    return person.bExists() && !person.bIsIll() && !person.IsAbsent() && !person.bIsConfined() &&
           person.IsClassInLowerFive();
}

void PostOneOf(const std::vector<int>& persons, int chance) {
    // With no candidate or no free record nothing is rolled. The empty test also keeps Rand from
    // being called with 0.
    if (persons.empty() || GetTravellerTable().FindFreeVisitorRecord() >= VISITOR_RECORD_COUNT) return;
    if (Chance(chance)) PostVisitor(persons[Rand(static_cast<int>(persons.size()))], kVisitorAtView);
}

// Used for places other than towns: the candidates are the officers whose home is this very place,
// without the protagonist. Nobody comes while the place's battle flag is set.
void PostResidentVisitor(CPlace& place) {
    if (place.GetBattleFlag()) return;
    std::vector<int> persons;
    for (int p = 0; p < 1000; ++p) {
        CPerson& person = GetAnyPersonById(p);
        if (p != HeroId() && person.GetHomePlaceId() == place.GetPlaceId() && FitsAsVisitor(person))
            persons.push_back(p);
    }
    if (persons.empty() || !Chance(30)) return;
    PostVisitor(persons[Rand(static_cast<int>(persons.size()))], kVisitorAtView);
}

// Used for towns: the candidates may live anywhere in the town's country, not just in the town.
// Members of mountain bands are left out.
void PostCommanderyVisitor(CPlace& place) {
    std::vector<int> persons;
    const int country = place.GetCountryId();
    for (int p = 0; p < 1000; ++p) {
        CPerson& person = GetAnyPersonById(p);
        if (p == HeroId() || GetFactionKind(person.GetFactionId()) == FACTION_KIND_MOUNTAIN_BAND) continue;
        const int home = person.GetHomePlaceId();
        // The home id must be checked before the lookup, as a person's home may lie outside the
        // place table.
        if (home < 0 || home >= PLACE_COUNT || GetPlaceById(home).GetCountryId() != country) continue;
        if (FitsAsVisitor(person)) persons.push_back(p);
    }
    PostOneOf(persons, 70);
}

}  // namespace

// ------------------------------------------------------------ free helpers

int PostVisitor(int person, int destination) {
    // Answers 1 only if a record was filled; an id out of range, a person already listed and a
    // full table all give 0 and change nothing.
    if (person < 0 || person >= kPersonBound) return 0;
    CTravellerTable& table = GetTravellerTable();
    if (table.HasVisitor(person)) return 0;
    const int free = table.FindFreeVisitorRecord();
    if (free >= VISITOR_RECORD_COUNT) return 0;
    table.GetVisitorRecord(free).Set(person, destination);
    // Only ids below 1000 are marked absent. PrepareEntry reads the same flag and will not let him
    // be visited at his residence meanwhile.
    if (person < 1000) GetAnyPersonById(person).SetAbsent(1);
    return 1;
}

// Answers 1 while the countdown lies in the window for holding a council. A mountain band accepts
// any running countdown from 2 up; other factions accept 2 to 5 in any quarter and 6 only in
// quarter 3. A countdown of 1 counts in quarters 0 to 2 only: 1 in quarter 2 gives 1, 1 in quarter
// 3 gives 0.
int IsCouncilDue() {
    const int c = CouncilCountdown();
    const int q = GetQuarter();
    if (HeroFactionKind() == FACTION_KIND_MOUNTAIN_BAND) {
        if (c == COUNTDOWN_OFF) return 0;
        if (c >= 2) return 1;
    } else {
        if (c >= 2 && c <= 5) return 1;
        if (c == 6) return q == 3 ? 1 : 0;
    }
    return c == 1 && q < 3 ? 1 : 0;
}

// Lets an event step in before a facility is entered. If the event chose another destination, the
// navigator is sent there at once. The answer is 1 while the resulting destination is numbered
// below DEST_PLACE_VIEW; on 0 the caller must drop the entry.
int bFireFacilityChosen(uint32_t facility, int person) {
    CTriggerContext context;
    context.InitFacility(TRIGGER_FACILITY_CHOSEN, g_Shell.GetCurrentPlace(), static_cast<int>(facility), person);
    uint32_t destination = facility;
    if (FireTrigger(context) && g_Shell.nGetDestinationCode() != facility) {
        destination = g_Shell.nGetDestinationCode();
        g_Navigator.GoTo(destination);
    }
    return destination < DEST_PLACE_VIEW ? 1 : 0;
}

void TalkProtagonistMessage(int message, int listener) { TalkMessage(HeroId(), message, listener); }

// ---------------------------------------------------------- the place view

CPlaceView::CPlaceView(int place) : m_place(place) {}

// Hide returns at once when the view is no longer shown, so destroying a view that was already
// hidden releases nothing twice.
CPlaceView::~CPlaceView() { CPlaceView::Hide(); }

// A null answer means the place gets no action button, as for towns and for ids out of range. The
// holder's label is tested first, so the mountain band's label is reached only by someone who does
// not hold the place.
const char* CPlaceView::GetPlaceActionLabel(int place) {
    if (place < 0 || place >= PLACE_COUNT) return nullptr;
    CPlace& p = GetPlaceById(place);
    if (p.GetPlaceKind() == PLACE_KIND_TOWN) return nullptr;
    if (p.GetHolderId() == HeroId()) return Big5C("內政");
    const int faction = Hero().GetFactionId();
    if (faction < 120 && p.GetOwnerFactionId() != faction && Hero().IsClassInUpperSet() &&
        GetFactionKind(faction) == FACTION_KIND_MOUNTAIN_BAND)
        return Big5C("工作");
    return nullptr;
}

// Gives the x of the rightmost button and the distance to the next one on its left. The steps
// shrink as n grows so that the row stays on screen: 7 buttons end at 686 - 6 * 104 = 62, 9 at 687
// - 8 * 84 = 15 and 13 at 687 - 12 * 56 = 15.
void CPlaceView::ButtonLayout(int n, int& firstX, int& step) {
    if (n <= 7) {
        firstX = 686;
        step = 104;
    } else if (n <= 9) {
        firstX = 687;
        step = 84;
    } else if (n <= 11) {
        firstX = 691;
        step = 68;
    } else if (n == 12) {
        firstX = 692;
        step = 62;
    } else if (n == 13) {
        firstX = 687;
        step = 56;
    } else {
        // More buttons than 56 pixels apart would fit: the last one still
        // ends at the left edge of the screen.
        firstX = 687;
        // The division rounds down, so the last x never falls below 8. For 14 buttons the step is
        // 679 / 13 = 52 and the last one stands at 687 - 13 * 52 = 11.
        step = (687 - 8) / (n - 1);
    }
}

// Packs the facility numbers in ascending order at the front of m_facilities. Unused entries hold
// 0, which is a facility number too, so the count and not the value tells where the list ends. The
// home button is counted in m_buttonCount but has no entry in the list.
void CPlaceView::ListFacilities() {
    for (uint32_t& f : m_facilities) f = 0;
    CPlace& place = GetPlaceById(m_place);
    int n = 0;
    for (int f = 0; f < kFacilityCount; ++f)
        if (place.HasFacility(f)) m_facilities[n++] = static_cast<uint32_t>(f);
    m_buttonCount = static_cast<uint32_t>(n);
    m_hasHome = 0;
    if (m_place == HomePlace()) {
        ++m_buttonCount;
        m_hasHome = 1;
    }
}

// Refreshes the facility list first, so it has to run before CreateFacilityButtons, which lays out
// its row from the same list and count.
void CPlaceView::CreateButtonStrip() {
    ListFacilities();
    auto* strip = new CPictureWindow;
    strip->CreateSurface(CPoint{0, 488}, kStripZ, kFormat555, CSize{800, 112}, this, nullptr, nullptr, nullptr, 0, 0);
    CSurface* s = strip->OwnedSurface();
    if (s) {
        s->SetColourKey16(kKey);
        s->Clear(nullptr);
        CSurface* end = LoadFaceImage(kStripEnd);
        CSurface* piece = LoadFaceImage(kStripPiece);
        const int n = static_cast<int>(m_buttonCount);
        int from = 0;
        if (n < 8) {
            // The end piece moves right by 104 for each button short of 7, and the fill begins 168
            // further on, rounded down to a multiple of 8. With 5 buttons the end piece lies at
            // 208 and the fill starts at 376.
            const int endX = (7 - n) * 104;
            BlitOverKey(s, end, endX, 0);
            from = (endX + 168) / 8 * 8;
        }
        // The last piece at 792 fills the strip up to its width of 800. With 8 or more buttons
        // there is no end piece and the fill starts at 0; with no buttons it would start at 896
        // and nothing is drawn.
        for (int x = from; x <= 792; x += 8) BlitOverKey(s, piece, x, 0);
        FreeSurface(end);
        FreeSurface(piece);
    }
    m_strip = strip;
}

void CPlaceView::CreateSideButtons() {
    m_leave = CTextButton::CTextButtonCreate(kLeaveCommand, kSideZ, CRect(721, 383, 72, 40), 1, Big5C("出去"), this);
    AddChild(m_leave);
    // A place without an action gets no second button, which is why the other methods test
    // m_action before they use it.
    if (const char* label = GetPlaceActionLabel(m_place)) {
        m_action = CTextButton::CTextButtonCreate(kActionCommand, kSideZ, CRect(721, 341, 72, 40), 3, label, this);
        AddChild(m_action);
    }
}

// Lays the row from right to left, every second button 4 pixels lower. With 3 buttons they stand
// at x 686, 582 and 478 and y 422, 426 and 422. Entry i of m_buttons always belongs to entry i of
// m_facilities, which BlinkFacilityButtons relies on.
void CPlaceView::CreateFacilityButtons() {
    int x, step;
    ButtonLayout(static_cast<int>(m_buttonCount), x, step);
    const int facilities = static_cast<int>(m_buttonCount - m_hasHome);
    uint32_t z = kSideZ;
    int i = 0;
    for (; i < facilities; ++i) {
        const uint32_t f = m_facilities[i];
        auto* b = new CFacilityButton;
        b->Create(f + kFacilityCommandBase, z, CRect(x, i % 2 ? 426 : 422, 104, 172), kFaceBase + f,
                  GetFacilityLabel(f), this);
        AddChild(b);
        m_buttons[i] = b;
        x -= step;
        z += 2;
    }
    // The home button takes the next free position, so it is the leftmost of the row and can be
    // removed without moving the others.
    m_nextX = x;
    m_nextY = i % 2 ? 426 : 422;
    if (m_hasHome) {
        m_home = new CFacilityButton;
        m_home->Create(kHomeCommand, kHomeZ, CRect(m_nextX, m_nextY, 104, 172), kHomeFace, Big5C("自宅"), this);
        AddChild(m_home);
    }
}

// Counts shown visitors in k apart from the record index i, so skipped records leave no gap: the
// buttons stand at y 50, 180, 310 and so on, and their commands are consecutive. OnEvent turns a
// command back into an index of m_visitors. Old buttons must be deleted beforehand, because the
// slots are simply overwritten.
void CPlaceView::CreateVisitorButtons() {
    CTravellerTable& table = GetTravellerTable();
    int k = 0;
    for (int i = 0; i < VISITOR_RECORD_COUNT && k < kVisitorButtons; ++i) {
        CVisitorRecord& r = table.GetVisitorRecord(i);
        if (r.GetPersonId() >= kPersonBound || r.GetSceneCode() != kVisitorAtView) continue;
        auto* b = new CPersonButton;
        b->Create(r.GetPersonId(), kVisitorCommand + static_cast<uint32_t>(k), kVisitorZ,
                  CRect(697, 50 + 130 * k, 96, 94), this, 0, 1, 0);
        AddChild(b);
        m_visitors[k++] = b;
    }
}

void CPlaceView::AttachButtons() {
    if (m_strip) m_strip->Attach();
    for (CFacilityButton* b : m_buttons)
        if (b) b->Attach();
    if (m_home) m_home->Attach();
    if (m_leave) m_leave->Attach();
    if (m_action) m_action->Attach();
    for (CPersonButton* b : m_visitors)
        if (b) b->Attach();
}

// Leaves the visitor buttons alone. They have their own pair of methods, so that a change of
// visitors does not touch the facility row, nor the other way round.
void CPlaceView::DeleteButtons() {
    for (CFacilityButton*& b : m_buttons) DeleteFacilityButton(*this, b);
    DeleteFacilityButton(*this, m_home);
    DeleteControl(*this, m_leave);
    DeleteControl(*this, m_action);
    if (m_strip) {
        m_strip->Detach();
        m_strip->Reset();
        delete m_strip;
        m_strip = nullptr;
    }
}

void CPlaceView::DeleteVisitorButtons() {
    for (CPersonButton*& b : m_visitors) DeletePersonButton(*this, b);
}

void CPlaceView::Show() {
    if (m_shown) return;
    Create(0, kViewZ, CRect{0, 0, 800, 600}, nullptr, 0);
    g_Navigator.DrawPlaceBackdrop(m_place);
    // The surface is the navigator's, not the view's: Hide only lets go of it and does not free
    // it. The backdrop has to be drawn for this place before it is set.
    SetSurface(g_Navigator.Backdrop(), nullptr);
    Attach();
    CreateButtonStrip();
    CreateSideButtons();
    CreateFacilityButtons();
    CreateVisitorButtons();
    AttachButtons();
    m_shown = 1;
    RedrawStatusPanel();
    CContainer::Show();
}

void CPlaceView::Hide() {
    // Makes a repeated call harmless, which both the destructor and a normal end of the scene
    // depend on.
    if (!m_shown) return;
    CUpdateScope batch;
    CContainer::Hide();
    DeleteVisitorButtons();
    DeleteButtons();
    SetSurface(nullptr, nullptr);
    Detach();
    m_shown = 0;
}

// Needed when a button is added, since the count decides the spacing, the positions and the length
// of the strip.
void CPlaceView::RebuildButtons() {
    CUpdateScope batch;
    DeleteButtons();
    CreateButtonStrip();
    CreateSideButtons();
    CreateFacilityButtons();
    AttachButtons();
}

// Cheaper than a rebuild: the remaining buttons keep their places and the strip is left as drawn.
// The count is lowered so that it again equals the facilities alone.
void CPlaceView::RemoveHomeButton() {
    DeleteFacilityButton(*this, m_home);
    if (m_buttonCount) --m_buttonCount;
    m_hasHome = 0;
}

void CPlaceView::RebuildVisitorButtons() {
    CUpdateScope batch;
    DeleteVisitorButtons();
    CreateVisitorButtons();
    for (CPersonButton* b : m_visitors)
        if (b) b->Attach();
}

// Brings the home button in line with the protagonist's home, which an event or a talk may have
// changed while the view was open.
void CPlaceView::HomeButtonUpkeep() {
    const bool home = m_place == HomePlace();
    if (m_home && !home) RemoveHomeButton();
    else if (!m_home && home) RebuildButtons();
}

void CPlaceView::OnTimer() {
    for (CFacilityButton* b : m_buttons)
        if (b && b->GetState() == CFacilityButton::kStateHover) b->Animate();
    if (m_home && m_home->GetState() == CFacilityButton::kStateHover) m_home->Animate();
}

// Shows or hides all controls, but enables or disables only the facility and home buttons. The
// leave, action and visitor buttons keep their enabled state, so FinishArrival has to call
// SetButtonsEnabled as well.
void CPlaceView::ShowControls(int flag) {
    g_Navigator.SetScenePersonListFlag(static_cast<uint32_t>(flag));
    auto facility = [flag](CFacilityButton* b) {
        if (!b) return;
        SetButtonEnabled(b, flag);
        b->SetVisible(flag);
    };
    for (CFacilityButton* b : m_buttons) facility(b);
    facility(m_home);
    if (m_leave) m_leave->SetVisible(flag);
    if (m_action) m_action->SetVisible(flag);
    if (m_strip) m_strip->SetVisible(flag);
    for (CPersonButton* b : m_visitors)
        if (b) b->SetShown(flag);
}

void CPlaceView::SetButtonsEnabled(int flag) {
    m_enabled = static_cast<uint32_t>(flag);
    // Empty slots are passed on too, so SetButtonEnabled has to accept a null button.
    auto set = [flag](CSpriteButton* b) { SetButtonEnabled(b, flag); };
    for (CFacilityButton* b : m_buttons) set(b);
    set(m_home);
    set(m_leave);
    set(m_action);
    for (CPersonButton* b : m_visitors) set(b);
}

void CPlaceView::EnableControls(int flag) {
    SetButtonsEnabled(flag);
    EnableStatusPanelButtons(flag);
}

// Unlike ShowControls, this touches only the facility and home buttons and leaves the strip, the
// side buttons and the visitors as they are. Any flag other than 0 counts as 1.
void CPlaceView::SetPersonList(uint32_t flag) {
    const int on = flag ? 1 : 0;
    auto set = [&](CFacilityButton* b) {
        if (!b) return;
        b->SetEnabled(on);
        b->SetVisible(on);
    };
    for (CFacilityButton* b : m_buttons) set(b);
    set(m_home);
}

void CPlaceView::HideControlsNow() {
    CUpdateScope batch;
    ShowControls(0);
}

// Brings an open view up to date with as little work as possible: a full rebuild for another
// backdrop, then the home button, and last the action button. The first case that applies ends the
// call.
void CPlaceView::Refresh() {
    if (!m_shown) return;
    if (!g_Navigator.bIsBackdropOfPlace(m_place)) {
        CUpdateScope batch;
        g_Navigator.DrawPlaceBackdrop(m_place);
        SetSurface(g_Navigator.Backdrop(), nullptr);
        RebuildButtons();
        return;
    }
    const bool home = m_place == HomePlace();
    if (m_home && !home) {
        RemoveHomeButton();
        return;
    }
    if (!m_home && home) {
        RebuildButtons();
        return;
    }
    if (!m_action) return;
    // The action button is made anew because its label depends on who holds the place and on the
    // protagonist's faction and class. Its visibility is noted first, so a refresh while the
    // controls are hidden does not bring it back.
    const bool visible = m_action->bIsVisible() != 0;
    DeleteControl(*this, m_action);
    if (const char* label = GetPlaceActionLabel(m_place)) {
        CUpdateScope batch;
        m_action = CTextButton::CTextButtonCreate(kActionCommand, kSideZ, CRect(721, 341, 72, 40), 3, label, this);
        AddChild(m_action);
        m_action->Attach();
        if (!visible) m_action->SetVisible(0);
    }
}

void CPlaceView::RemovePerson(int person) {
    CTravellerTable& table = GetTravellerTable();
    const int i = table.FindVisitorIndex(person);
    // An index at or past the record count means the person is not visiting, and the buttons are
    // left alone.
    if (i >= VISITOR_RECORD_COUNT) return;
    table.ClearVisitor(i);
    RebuildVisitorButtons();
}

// Answers -1 for no sound, which OnArrive tests before playing. Only ids from FIRST_TOWN up to but
// not including FIRST_MOUNTAIN_FORT can have one: the four listed places always, the others if
// their scale class is 3.
int CPlaceView::GetAmbientSound() {
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return -1;
    if (m_place == 212 || m_place == 215 || m_place == 233 || m_place == 235) return 8;
    return GetPlaceById(m_place).GetScaleClass() == 3 ? 8 : -1;
}

// Selector 0 stands for the home button, which is why its table row is empty; 1 to 15 pick the
// facilities of their row. Selector 4, for instance, blinks those of 3, 4, 5 and 6 that the place
// has, and nothing happens if it has none.
void CPlaceView::BlinkFacilityButtons(int selector) {
    static const std::vector<uint32_t> kChoices[16] = {
        {}, {0}, {26}, {22}, {3, 4, 5, 6}, {18}, {29, 1}, {1}, {8}, {25}, {30}, {19}, {2}, {23}, {27, 24}, {24},
    };
    if (selector < 0 || selector > 15) return;
    std::vector<CFacilityButton*> chosen;
    if (selector == 0) {
        if (m_home) chosen.push_back(m_home);
    } else {
        // The button test is needed because unused entries of m_facilities hold 0 and would
        // otherwise pass for facility 0.
        for (int i = 0; i < kFacilityCount; ++i)
            for (uint32_t f : kChoices[selector])
                if (m_buttons[i] && m_facilities[i] == f) chosen.push_back(m_buttons[i]);
    }
    if (chosen.empty()) return;
    // Without input this takes 4 rounds of 4 + 4 frames, 32 in all. Input ends it early, but only
    // after the normal face is back, so no button stays lit.
    for (int round = 0; round < 4; ++round) {
        {
            CUpdateScope batch;
            for (CFacilityButton* b : chosen) b->SelectFaceRect(kFaceHover);
        }
        const int input = bWaitFramesUnlessInput(4);
        {
            CUpdateScope batch;
            for (CFacilityButton* b : chosen) b->SelectFaceRect(kFaceNormal);
        }
        if (input || bWaitFramesUnlessInput(4)) break;
    }
}

// ----------------------------------------------------------------- arrival

void CPlaceView::PrepareVisitors() {
    // Old visitor records are always cleared, whatever the way of arrival. A new visitor can come
    // only when the protagonist arrives from the world map and no service countdown is running.
    CTravellerTable& table = GetTravellerTable();
    const bool fromMap = !HasServiceCountdownRunning() && g_Navigator.previousDestination == DEST_WORLD_MAP_CODE;
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i) table.ClearVisitor(i);
    if (!fromMap) return;
    CPlace& place = GetPlaceById(m_place);
    if (place.GetPlaceKind() == PLACE_KIND_TOWN) PostCommanderyVisitor(place);
    else PostResidentVisitor(place);
}

void CPlaceView::OnArrive(uint32_t runMode) {
    // Set before any trigger is fired, so that a different code afterwards shows that the event
    // has sent him elsewhere.
    g_Shell.SetDestinationCode(DEST_PLACE_VIEW);
    const int track = GetProtagonistBgmTrack();
    g_Navigator.arrivalFlag = 1;
    const int ambient = GetAmbientSound();
    // Stays false unless the game-start event redirected him; in that case neither the music nor
    // the place-shown event of this place follows.
    bool fired = false;
    if (runMode == RUN_NEW_GAME) {
        CTriggerContext start;
        start.InitKind(TRIGGER_GAME_START);
        start.Set(CTX_MUSIC, track);
        start.Set(CTX_AMBIENT, ambient);
        if (FireTrigger(start) && g_Shell.nGetDestinationCode() != DEST_PLACE_VIEW) {
            g_Navigator.GoTo(g_Shell.nGetDestinationCode());
            fired = true;
        }
    }
    if (!fired) {
        const CProtagonist& hero = GetProtagonistTable();
        // Story flag 1 brings its own track, and flag 14 leaves the music as it is. After loading,
        // track and ambient sound are started directly and the place-shown event is not fired
        // again.
        if (hero.IsStoryFlagSet(1)) {
            g_GameSound.SwitchBGM(26, 1, 1000);
        } else if (hero.IsStoryFlagSet(14)) {
        } else if (runMode == RUN_AFTER_LOAD) {
            g_GameSound.SwitchBGM(track, 1, 1000);
            if (ambient != -1) g_GameSound.PlaySE(ambient, 0, 7, 1);
        } else {
            // The track and the ambient sound are handed to the trigger as context values; this
            // branch starts neither of them itself.
            CTriggerContext shown;
            shown.InitPlace(TRIGGER_PLACE_SHOWN, m_place);
            shown.Set(CTX_MUSIC, track);
            shown.Set(CTX_AMBIENT, ambient);
            if (FireTrigger(shown) && g_Shell.nGetDestinationCode() != DEST_PLACE_VIEW)
                g_Navigator.GoTo(g_Shell.nGetDestinationCode());
        }
    }
    if (m_shown) HomeButtonUpkeep();
}

// Sets the destination and asks the modal loop to end. During the arrival steps the loop has not
// started yet, and there Run's test of nextKind keeps it from starting.
void CPlaceView::SendTo(uint32_t facility) {
    g_Navigator.GoToFacility(facility);
    g_ModalClose = 1;
}

// Undoes the hiding and disabling done by the arrival steps. Paths that leave for the world map
// return without it.
void CPlaceView::FinishArrival() {
    if (m_place == HomePlace()) GetProtagonistTable().SetStoryFlag(5, 0);
    {
        CUpdateScope batch;
        ShowControls(1);
    }
    SetButtonsEnabled(1);
}

// Answers 1 when the protagonist must go back to the world map and 0 when he may stay.
int CPlaceView::CheckArrivalFromMap() {
    CPlace& place = GetPlaceById(m_place);
    if (place.GetPlaceKind() == PLACE_KIND_MOUNTAIN_FORT) {
        const int faction = Hero().GetFactionId();
        // A mountain band member passes without the gate when the fort's holder belongs to his own
        // faction.
        if (GetFactionKind(faction) == FACTION_KIND_MOUNTAIN_BAND && bIsPersonId(place.GetHolderId()) &&
            GetAnyPersonById(place.GetHolderId()).GetFactionId() == faction)
            return 0;
        HideControlsNow();
        // The gate answers 1 when he is turned away (he leaves), 0 when he
        // is let in (he stays).
        return EnterMountainFortGate(m_place) ? 1 : 0;
    }
    // The sick stranger is tried only if no event has shown something on this arrival, so the two
    // do not follow one another.
    if (place.GetPlaceKind() == PLACE_KIND_TOWN && !g_EventManager.bShowedSomething()) {
        const int stranger = ChooseSickStranger();
        if (stranger >= 0 && stranger < 1000) {
            HideControlsNow();
            if (MeetSickStranger(stranger)) return 1;
        }
    }
    return 0;
}

// Runs the arrival steps in a fixed order of precedence: a call to council, a siege of his home
// and a waiting passage each end the method, so the later steps are not reached. The buttons are
// disabled throughout, so he cannot choose a facility meanwhile.
void CPlaceView::CheckArrival(uint32_t runMode) {
    SetButtonsEnabled(0);
    CPlace& place = GetPlaceById(m_place);
    CProtagonist& state = GetProtagonistTable();
    const bool affiliated = !IsProtagonistUnaffiliated();
    // 1, 2: called to the council by the faction head.
    if (affiliated && state.IsStoryFlagSet(1) && m_place == FactionHeadPlace()) {
        HideControlsNow();
        g_MessageWindow.ShowMessage(HeroId(), 10057, HeroId(), 1);
        g_MessageWindow.End();
        SendTo(DEST_COUNCIL_HALL);
        return FinishArrival();
    }
    // Same destination as with flag 1, but without a message.
    if (affiliated && state.IsStoryFlagSet(14) && m_place == FactionHeadPlace()) {
        SendTo(DEST_COUNCIL_HALL);
        return FinishArrival();
    }
    // 3: his home is besieged.
    if (place.GetBattleFlag() && m_place == HomePlace()) {
        HideControlsNow();
        g_GameSound.SwitchBGM(25, 1, 1000);
        const int cls = Hero().GetClass();
        const int kind = HeroFactionKind();
        // The first match wins, so his class goes before the faction kind: class 7 gets 16000 even
        // in a force. Classes 17 and 18 change only the message and keep speaker 1079, and whoever
        // matches nothing keeps 1079 with 6171.
        int speaker = 1079, message = 6171;
        if (cls == 8) speaker = 1084, message = 16001;
        else if (cls == 7 || cls == 6) speaker = 1084, message = 16000;
        else if (kind == FACTION_KIND_FORCE) speaker = 1084, message = 16002;
        else if (cls == 23) speaker = 1098, message = 15585;
        else if (cls == 22) speaker = 1098, message = 15584;
        else if (kind == FACTION_KIND_WATER_BAND) speaker = 1098, message = 15586;
        else if (cls == 18) message = 6170;
        else if (cls == 17) message = 6169;
        g_MessageWindow.ShowMessageToPlayer(speaker, message, 1);
        // Only an escort under way ends here: one already done waits for its
        // client's pay, and no merchant is with him to take his leave.
        if (state.bIsWorkUnderWay() && state.GetWorkKind() == 10) {
            g_MessageWindow.ShowMessageToPlayer(1069, 16436, 1);
            state.ClearWork();
        }
        // A value of 255 means there is nothing to call off; setting it after the message keeps
        // the message from coming again.
        if (state.GetEncounterCounter(3) != 255) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(Hero().GetFactionId()), 0);
            g_MessageWindow.ShowMessageToPlayer(1069, 16438, 1);
            state.SetEncounterCounter(3, 255);
        }
        g_MessageWindow.End();
        // The siege starts only after the message window is closed. The method then returns
        // without FinishArrival, because the view is about to end.
        StartPlayerSiege(m_place);
        g_Navigator.GoToWorldMap();
        g_ModalClose = 1;
        return;
    }
    // 4: a sea passage host waits for him.
    const int host = state.GetCarrierPerson();
    if (host >= 0 && host < 1000 && place.GetProvince() < 9) {
        if (GetFactionKind(GetAnyPersonById(host).GetFactionId()) == FACTION_KIND_WATER_BAND) {
            SendTo(26);
        } else {
            // SendTo goes straight to the facility without PrepareEntry, which would normally
            // record the person, so the host has to be stored here.
            GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(host);
            SendTo(8);
        }
        return FinishArrival();
    }
    // 5: arriving from the world map.
    if (g_Navigator.previousKind == SCENE_WORLD_MAP && runMode != RUN_AFTER_LOAD) {
        // Not done after loading, so a game saved in a place does not repeat the gate or the
        // stranger.
        const int answer = CheckArrivalFromMap();
        if (answer == 1) {
            g_Navigator.GoToWorldMap();
        } else if (answer == 2) {
            HideControlsNow();
            TryEnterFacility(22);
        } else if (state.IsDoingWork(7) && state.GetEncounterCounter(3) != 255) {
            HideControlsNow();
            g_MessageWindow.ShowMessageToPlayer(1082, 16009, 1);
            g_MessageWindow.End();
        }
    }
    // 6: back from a residence with more persons to visit.
    if (g_Navigator.nextKind == SCENE_PLACE_VIEW && g_Navigator.previousKind == SCENE_FACILITY &&
        runMode != RUN_AFTER_LOAD) {
        // The chooser is offered again only if the residence he left fits this kind of place and
        // at least 2 persons qualify. Other facilities leave needKind at -1 and the count at 0.
        const uint32_t d = g_Navigator.previousDestination;
        const int owner = place.GetOwnerFactionId();
        const auto lower = [owner](CPerson& p) { return p.IsClassInLowerFive() && p.GetFactionId() == owner; };
        int needKind = -1;
        int count = 0;
        if (d == 1) needKind = PLACE_KIND_CASTLE;
        else if (d == 7) needKind = PLACE_KIND_TOWN;
        else if (d == 25) needKind = PLACE_KIND_MOUNTAIN_FORT;
        else if (d == 30) needKind = PLACE_KIND_SEA_FORT;
        if (needKind == place.GetPlaceKind()) {
            count = d == 7 ? CountPersonsAt(m_place, [](CPerson& p) { return IsTownsfolkClass(p.GetId()) != 0; })
                           : CountPersonsAt(m_place, lower);
        }
        if (count >= 2) {
            HideControlsNow();
            // PrepareEntry may change its argument, for example to his own home, so it gets a copy
            // and SendTo receives the result.
            uint32_t destination = d;
            if (!bIsBlockedAtHome(d) && PrepareEntry(destination)) SendTo(destination);
        }
    }
    // 7: orders, work and business due here.
    if (g_Navigator.nextKind == SCENE_PLACE_VIEW) {
        HideControlsNow();
        // If a job is offered in person, the other checks are skipped and he goes back to the
        // world map. A request for game over or ending takes the same way out after the checks.
        if (!OfferJobInPerson(m_place)) {
            CheckProtagonistJobOnArrival(m_place);
            CheckProtagonistCommissionOnArrival(m_place);
            MerchantHouseOnArrival(m_place);
            MerchantHouseProjectsOnArrival(m_place);
            const uint32_t request = g_Shell.nGetRequestCode();
            if (request != REQUEST_GAME_OVER && request != REQUEST_ENDING) return FinishArrival();
        }
        g_Navigator.GoToWorldMap();
        return;
    }
    FinishArrival();
}

void CPlaceView::Run(int, uint32_t runMode) {
    if (m_place < 0 || m_place >= PLACE_COUNT) return;
    CPlace& place = GetPlaceById(m_place);
    g_Navigator.targetMode = 4;
    g_Navigator.targetPlace = 65535;
    if (runMode != RUN_AFTER_LOAD) PrepareVisitors();
    // The protagonist counts as absent everywhere but in his home place; the flag is set again
    // below when he departs for the world map.
    Hero().SetAbsent(m_place != HomePlace() ? 1 : 0);
    // Kept from before BeginScene to notice a place that was changed while the scene opened. If
    // either value differs, the arrival steps and the modal loop are skipped and only EndScene
    // follows.
    const int nameId = place.GetNameId();
    const int scaleClass = place.GetScaleClass();
    BeginScene(this, runMode, 2);
    if (CheckNoShellRequest() && place.GetNameId() == nameId && place.GetScaleClass() == scaleClass) {
        if (g_Navigator.nextKind == SCENE_PLACE_VIEW) CheckArrival(runMode);
        // Tested once more because CheckArrival may have sent him on or left a shell request
        // pending; the place then does not count as visited.
        if (g_Navigator.nextKind == SCENE_PLACE_VIEW && CheckNoShellRequest()) {
            place.SetVisited(1);
            if (place.GetPlaceKind() == PLACE_KIND_TOWN) {
                auto& town = static_cast<CTown&>(place);
                for (int slot = 0; slot < 10; ++slot) {
                    const int goods = town.GetSoldGoods(slot);
                    // Slots holding a number outside 0 to 99 are passed over, as they name no
                    // goods that could be marked as seen.
                    if (goods >= 0 && goods < 100) GetProtagonistTable().SetGoodsSeen(goods, 1);
                }
            }
            // Comes after SetVisited, so the visit to the last of the four places already counts.
            if (GetPlaceById(242).bIsVisited() && GetPlaceById(243).bIsVisited() && GetPlaceById(244).bIsVisited() &&
                GetPlaceById(245).bIsVisited())
                GrantCatalogueEntry(857, 1);
            RunModal();
        }
        if (g_Navigator.nextKind == SCENE_WORLD_MAP) Hero().SetAbsent(1);
    }
    EndScene(this);
}

// ---------------------------------------------------------------- commands

void CPlaceView::OnEvent(UiEventRecord& ev) {
    // A right click leaves only after a question; the leave button further down passes 0 and asks
    // nothing.
    if (ev.code == kEventRightClick) {
        WaitButtonsReleased();
        Leave(1);
        return;
    }
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    // Two command ranges lead to the same facilities 0 to 30: both 5 and 37 give facility 4.
    // Command 32 belongs to neither.
    if ((command >= 1 && command <= 31) || (command >= 33 && command <= 63)) {
        const int f = static_cast<int>(command >= 33 ? command - 33 : command - 1);
        PlaySound(132);
        {
            CUpdateScope batch;
            // Keeps a second choice from being made while the talks and choosers of
            // TryEnterFacility are open.
            SetButtonsEnabled(0);
        }
        TryEnterFacility(f);
        SetButtonsEnabled(1);
    } else if (command >= kVisitorCommand && command < kVisitorCommand + kVisitorButtons) {
        if (CPersonButton* b = m_visitors[command - kVisitorCommand]) OnVisitorButton(static_cast<int>(b->person));
        // A talk can raise a shell request such as the end of the game; the modal loop must then
        // end for it to be served.
        if (!CheckNoShellRequest()) g_ModalClose = 1;
    } else if (command == kHomeCommand) {
        PlaySound(132);
        if (!bIsBlockedAtHome(DEST_OWN_HOME)) {
            GetTravellerTable().ClearVisitors();
            SendTo(DEST_OWN_HOME);
        }
    } else if (command == kLeaveCommand) {
        PlaySound(118);
        Leave(0);
    } else if (command == kActionCommand) {
        PlaySound(118);
        SetButtonsEnabled(0);
        // When he is ill he only gets a message and no work is done.
        if (!Hero().bIsIll()) {
            WorkOnBase(m_place);
        } else {
            const CPoint at{-1, 300};
            TalkText(g_MessageText.GetText(15414), &at);
        }
        SetButtonsEnabled(1);
        // Work can leave a shell request behind; any such request closes the view by way of his
        // own home.
        if (g_Shell.nGetRequestCode() != 0) SendTo(DEST_OWN_HOME);
    }
}

// Keeps an affiliated protagonist to his faction's hall when a council is near. This applies only
// in his home place: the hall for his faction kind stays open, anything else is refused at
// countdowns 0 to 5. With kind 1 and a countdown of 3 he may enter 8 but not 7.
int CPlaceView::bIsBlockedAtHome(uint32_t destination) {
    if (m_place != HomePlace() || IsProtagonistUnaffiliated()) return 0;
    static const uint32_t kHall[4] = {0, 8, 22, 26};
    const int kind = HeroFactionKind();
    if (kind >= 0 && kind < 4 && destination == kHall[kind]) return 0;
    const int c = CouncilCountdown();
    if (c >= 1 && c <= 5) {
        TalkProtagonistMessage(15430, HeroId());
        return 1;
    }
    if (c == 0) {
        TalkProtagonistMessage(16386, HeroId());
        return 1;
    }
    return 0;
}

void CPlaceView::TryEnterFacility(int f) {
    if (f < 0 || f >= kFacilityCount) return;
    const uint32_t facility = static_cast<uint32_t>(f);
    if (bIsBlockedAtHome(facility)) return;
    // For these four the event is fired in PrepareEntry instead, once the person to visit is known
    // and can be passed along.
    const bool residence = f == 1 || f == 7 || f == 25 || f == 30;
    if (!residence && !bFireFacilityChosen(facility, kPersonNone)) return;
    uint32_t d = facility;
    if ((f == 0 || f == 22 || f == 26) && m_place == HomePlace()) {
        // In a merchant house the faction's head counts, otherwise the holder of the place. If
        // that is the protagonist, the hall is his own home. If not, it becomes the council hall
        // when a council is due, he has no job, and the head is present and not in an army.
        const int head =
            HeroFactionKind() == FACTION_KIND_MERCHANT_HOUSE ? FactionHead() : GetPlaceById(m_place).GetHolderId();
        if (head == HeroId()) {
            d = DEST_OWN_HOME;
            GetTravellerTable().ClearVisitors();
        } else if (IsCouncilDue() && !Hero().bHasJobStatus() && bIsPersonId(head) &&
                   !GetAnyPersonById(head).IsAbsent() && !GetAnyPersonById(head).bIsInArmy()) {
            d = DEST_COUNCIL_HALL;
        }
    }
    if (PrepareEntry(d)) SendTo(d);
}

// Lets the protagonist choose whom to visit and answers 1 if he may go in. The destination is
// passed by reference and may come back changed, so the caller must use it and not the number it
// asked for.
int CPlaceView::PrepareEntry(uint32_t& d) {
    CPlace& place = GetPlaceById(m_place);
    auto visit = [&](int p) {
        // The protagonist is never recorded as the chosen person; choosing himself leads to his
        // own home instead.
        if (p != HeroId()) GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(p);
    };
    switch (d) {
    case 0: return VisitCastleHolder(m_place) ? 1 : 0;
    case 22: return VisitMountainFortHolder(m_place) ? 1 : 0;
    case 26: return VisitSeaFortHolder(m_place) ? 1 : 0;
    case 1:
    case 25:
    case 30: {
        const int p = ChooseResident(m_place);
        // A result out of range means nobody was chosen. In facility 1 only ids below 840 are
        // accepted, in the other two ids below 1000.
        if (p < 0 || p >= (d == 1 ? 840 : 1000)) return 0;
        if (p == HeroId()) d = DEST_OWN_HOME;
        if (!bFireFacilityChosen(d, p)) return 0;
        visit(p);
        return 1;
    }
    case 7:
    case 8:
    case 19: {
        // Each round may overwrite d, so the facility asked for is kept to pick the right chooser
        // again.
        const uint32_t asked = d;
        int p = kPersonNone;
        // Goes back to the chooser when the person picked is absent. It ends without entry on a
        // shell request, an empty choice or an event that refuses.
        for (;;) {
            if (!CheckNoShellRequest()) return 0;
            p = asked == 7   ? ChooseTownsperson(m_place)
                : asked == 8 ? ChooseMerchantHouse(m_place)
                             : ChooseMartialHall(m_place);
            if (p < 0 || p >= kPersonBound) return 0;
            d = asked;
            if (p == HeroId()) d = DEST_OWN_HOME;
            if (asked == 8 && p != HeroId()) {
                // In his own house the one he picks decides the room: 1094 opens the command room
                // to the upper classes, and a present member of his faction opens the council hall
                // when a council is due. In other houses a person of class 12 is visited as in
                // facility 7.
                const bool ownHouse = HeroFactionKind() == FACTION_KIND_MERCHANT_HOUSE && m_place == HomePlace();
                if (ownHouse) {
                    if (p == 1094 && Hero().IsClassInUpperSet()) {
                        d = DEST_COMMAND_ROOM;
                    } else if (p < 1000 && GetAnyPersonById(p).GetFactionId() == Hero().GetFactionId() &&
                               IsCouncilDue() && Hero().GetJobStatus() == 0 && !GetAnyPersonById(p).IsAbsent() &&
                               !GetAnyPersonById(p).bIsInArmy()) {
                        d = DEST_COUNCIL_HALL;
                    }
                } else if (p < 1000 && GetAnyPersonById(p).GetClass() == 12) {
                    d = 7;
                }
            }
            if (!bFireFacilityChosen(d, p)) return 0;
            // Absence is looked up only for ids up to this limit; those above it are taken as
            // present.
            const int handles = asked == 7 ? 1059 : 999;
            if (p > handles || !GetAnyPersonById(p).IsAbsent()) break;
        }
        visit(p);
        return 1;
    }
    case 10:
    case 11:
    case 13:
    case 16: {
        // The owner is looked up only in towns, since the cast to CTown is valid for no other
        // kind; elsewhere entry is simply allowed.
        if (place.GetPlaceKind() != PLACE_KIND_TOWN) return 1;
        return bBlockFacilityEntryByOwnJob(static_cast<CTown&>(place).GetFacilityOwner(static_cast<int>(d))) ? 0 : 1;
    }
    default: return 1;
    }
}

void CPlaceView::Leave(int ask) {
    // Same countdown rule as in bIsBlockedAtHome, but without an exception: at 0 to 5 he may not
    // leave his home place at all.
    if (m_place == HomePlace() && !IsProtagonistUnaffiliated()) {
        const int c = CouncilCountdown();
        if (c >= 1 && c <= 5) {
            TalkProtagonistMessage(15430, HeroId());
            return;
        }
        if (c == 0) {
            TalkProtagonistMessage(16386, HeroId());
            return;
        }
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    const int province = GetPlaceById(m_place).GetProvince();
    if (ask && !TalkAskYesNoText(g_MessageText.GetText(province < 9 ? 4010 : 16392), nullptr)) return;
    CTriggerContext context;
    context.InitPlace(TRIGGER_TRAVEL_CHOSEN, m_place);
    // The event has the last word: he departs only if the shell's destination is the world map
    // afterwards.
    FireTrigger(context);
    if (g_Shell.nGetDestinationCode() == DEST_WORLD_MAP_CODE) {
        if (province < 9) g_Navigator.GoToWorldMap();
        else {
            // The outlying places are left by boat, from here.
            g_Navigator.travelDestination = m_place;
            g_Navigator.StartTravelScene();
        }
        g_ModalClose = 1;
        // Departing costs one time step; a refused question or an event that keeps him here costs
        // none.
        AdvanceTimeSteps(1);
    }
    HomeButtonUpkeep();
}

void CPlaceView::OnVisitorButton(int person) {
    // The record is looked up and tested again because it may have changed since the button was
    // made.
    const int i = GetTravellerTable().FindVisitorIndex(person);
    if (i >= VISITOR_RECORD_COUNT) return;
    CVisitorRecord& r = GetTravellerTable().GetVisitorRecord(i);
    if (r.GetPersonId() >= kPersonBound || r.GetSceneCode() != kVisitorAtView) return;
    PlaySound(118);
    HideControlsNow();
    TalkWithVisitor(i);
    {
        CUpdateScope batch;
        ShowControls(1);
    }
    // The talk may have removed the visitor or altered the records, so the buttons are made anew
    // from the table.
    RebuildVisitorButtons();
}
