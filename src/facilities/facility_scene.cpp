/*
 * Runs one facility scene from entry to exit and chooses which scene class a place kind and
 * facility number get. A subclass's Enter puts its keeper on the present list and calls Open,
 * which draws the backdrop and builds hidden buttons; RunPattern then plays the greeting and menu
 * before it shows the controls and enters the modal loop. Events may send the player elsewhere by
 * changing the shell's destination code, so that code is compared with m_facility after triggers
 * and talks. Buttons come from the world's present list, which Hide empties through Close.
 */
#include "facilities/facility_scene.h"

#include "council/home/home_scene.h"
#include "council/home/own_establishments.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "council/command/command_room.h"
#include "events/event_manager.h"
#include "events/trigger.h"
#include "council/council_hall.h"
#include "facilities/artisan.h"
#include "facilities/castle_hall.h"
#include "facilities/court_noble.h"
#include "facilities/farm.h"
#include "facilities/foreign_goods.h"
#include "facilities/horse_dealer.h"
#include "facilities/inn.h"
#include "facilities/market.h"
#include "facilities/martial_arts_hall.h"
#include "facilities/merchant_house.h"
#include "facilities/military_scenes.h"
#include "facilities/musician_house.h"
#include "facilities/palace.h"
#include "facilities/physician.h"
#include "facilities/place_services.h"
#include "facilities/residences.h"
#include "facilities/rice_dealer.h"
#include "facilities/scene_controls.h"
#include "facilities/smithy.h"
#include "facilities/tavern.h"
#include "facilities/temple.h"
#include "facilities/townsfolk.h"
#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/person_button.h"
#include "ui/text_button.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

namespace {

constexpr uint32_t kSceneZ = 1;
constexpr uint32_t kControlZ = 256;
constexpr int kPersonNone = 1101;
// Person ids run from 0 to 1099; kPersonNone lies above this bound, so the range checks below
// reject it too.
constexpr int kPersonBound = 1100;

void PlayClick() { g_GameSound.PlaySE(118, 0, 1, 0); }


// Facilities made by every kind of place: the council hall, the command
// room, the home and the player's own establishments.
bool IsOwnFacility(uint32_t f) { return (f >= 31 && f <= 33) || (f >= 35 && f <= 38); }

}  // namespace

// ------------------------------------------------------------------ helpers

CRect GetPersonButtonRect(int i, const CPoint& origin) {
    // The last two numbers are width and height. With the origin at (697, 50), button 2 stands at
    // (697, 322) and button 5 at (577, 222), that is 50 + 136 + 36.
    if (i < 4) return CRect(origin.x, origin.y + 136 * i, 96, 94);
    if (i < 8) return CRect(origin.x - 120, origin.y + 136 * (i - 4) + 36, 96, 94);
    // The ninth stands beside the second column, below its last button.
    return CRect(origin.x - 240, origin.y + 36, 96, 94);
}

// Codes are unsigned, so a negative value turned into one becomes huge and falls through all three
// tests without moving the player.
void NavigateAfterEvent(uint32_t d) {
    if (d == DEST_PLACE_VIEW) g_Navigator.GoTo(DEST_PLACE_VIEW);
    else if (d == DEST_WORLD_MAP_CODE) g_Navigator.GoToWorldMap();
    else if (d <= DEST_FACILITY_LAST) g_Navigator.GoToFacility(d);
}

// Someone still on the present list is left alone, so this has an effect only after the person has
// been taken off it. The loop doesn't stop at the first match: each record holding the person gets
// its own 90 % roll.
void DismissVisitor(int person) {
    if (person < 0 || person >= kPersonBound || GetWorld().IsPersonPresent(person)) return;
    CTravellerTable& table = GetTravellerTable();
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i) {
        CVisitorRecord& r = table.GetVisitorRecord(i);
        if (r.GetPersonId() != person) continue;
        if (Chance(90)) table.ClearVisitor(i);
        else r.Set(person, static_cast<int>(DEST_PLACE_VIEW));
    }
}

// Facilities without a track of their own follow the protagonist's track.
int GetFacilityBgmTrack(uint32_t facility) {
    switch (facility) {
    case 5: return 14;
    case 10: return 13;
    case 14:
    case 15: return 15;
    case 31:
    case 32: return 12;
    case 33: return 10;
    default: return GetProtagonistBgmTrack();
    }
}

int GetFacilityAmbientSound(uint32_t facility) {
    switch (facility) {
    case 1:
    case 7: {
        // The fourth season is silent in these two facilities, and the mask keeps the index within
        // the four entries.
        static const int kBySeason[4] = {2, 3, 4, -1};
        return kBySeason[GetSeason() & 3];
    }
    case 10: return 5;
    case 11: return 7;
    case 12: return 6;
    default: return -1;
    }
}

// -------------------------------------------------------------------- CScene

CScene::~CScene() { CScene::Hide(); }

int CScene::QuarterDaysOnArrival(uint32_t facility, uint32_t previous) {
    // Both directions between the home and the command room count, so walking back and forth costs
    // no time.
    const bool homeAndRoom = (facility == DEST_OWN_HOME && previous == DEST_COMMAND_ROOM) ||
                             (facility == DEST_COMMAND_ROOM && previous == DEST_OWN_HOME);
    return homeAndRoom ? 0 : 1;
}

// The keeper must be on the present list before this call, because the backdrop is drawn for
// present person 0 and the buttons are built from that list. Calling it without a keeper draws the
// backdrop for whatever slot 0 holds.
int CScene::Open(uint32_t facility, int withExit) {
    g_Navigator.targetMode = 4;
    g_Navigator.targetPlace = 65535;
    // From here the destination code equals m_facility; a later difference means that an event
    // chose another destination.
    g_Shell.SetDestinationCode(facility);
    m_facility = facility;
    Create(0, kSceneZ, CRect{0, 0, 800, 600}, nullptr, 0);
    g_Navigator.DrawFacilityBackdrop(facility, g_Shell.GetCurrentPlace(), GetWorld().GetPresentPerson(0));
    SetSurface(g_Navigator.Backdrop(), nullptr);
    Attach();
    m_opened = 1;
    // Controls start locked and hidden, so nothing can be clicked during the greeting and the
    // menu. SetControlsShown(1) lifts this.
    m_locked = 1;
    BuildPersonButtons();
    if (withExit) {
        m_exit =
            CTextButton::CTextButtonCreate(kExitCommand, kControlZ, CRect(721, 545, 72, 40), 1, Big5C("出去"), this);
        m_exit->UpdateFace(0);
        m_exit->SetVisible(0);
        AddChild(m_exit);
        m_exit->Attach();
    }
    return 1;
}

// Visitors whose record names this facility join the present list first, behind a keeper added by
// Enter, and so get the later buttons. m_facility must already be set, since it is what the scene
// codes are compared with.
void CScene::BuildPersonButtons() {
    CTravellerTable& table = GetTravellerTable();
    for (int i = 0; i < VISITOR_RECORD_COUNT; ++i) {
        CVisitorRecord& r = table.GetVisitorRecord(i);
        if (r.GetPersonId() < kPersonBound && static_cast<uint32_t>(r.GetSceneCode()) == m_facility)
            GetWorld().AddPresentPerson(r.GetPersonId());
    }
    m_buttonCount = 0;
    for (int slot = 0; slot < PRESENT_PERSON_SLOTS; ++slot) {
        const int p = GetWorld().GetPresentPerson(slot);
        // The first id of 1100 or more ends the list; slots behind it are not looked at.
        if (p >= kPersonBound) break;
        auto* b = new CPersonButton;
        // The command number is the array index plus one. Number 0 belongs to the scene itself,
        // created with that id in Open, and kExitCommand lies above the nine person numbers, so
        // OnCommand can tell the three apart.
        b->Create(p, m_buttonCount + 1, kControlZ,
                  GetPersonButtonRect(static_cast<int>(m_buttonCount), CPoint{m_originX, m_originY}), this, 0, 0, 0);
        b->SetShown(0);
        AddChild(b);
        b->Attach();
        m_persons[m_buttonCount] = b;
        ++m_buttonCount;
    }
}

void CScene::RemovePersonButtons() {
    for (CPersonButton*& b : m_persons) DeletePersonButton(*this, b);
    m_buttonCount = 0;
}

// The other buttons keep their array slots, so their command numbers still lead to the right
// person. m_buttonCount stays at the number built.
void CScene::RemovePersonButton(int person) {
    for (CPersonButton*& b : m_persons) {
        if (b && static_cast<int>(b->person) == person) DeletePersonButton(*this, b);
    }
}

void CScene::RefreshPersons() {
    if (!m_opened) return;
    // With another layer in front the buttons are kept and only their name parts are drawn again;
    // rebuilding is left to a refresh made while this scene is the current layer.
    if (!bIsInCurrentLayer()) {
        for (CPersonButton* b : m_persons)
            if (b) b->DrawNamePart();
        return;
    }
    CUpdateScope batch;
    RemovePersonButtons();
    BuildPersonButtons();
    // New buttons are created hidden, so they must be shown here, unless the scene is locked and
    // they have to stay out of sight.
    if (!m_locked)
        for (CPersonButton* b : m_persons)
            if (b) b->SetShown(1);
}

void CScene::LayoutPersonButtons() {
    bool anyShown = false;
    CUpdateScope batch;
    // Positions follow the array index, so a removed person leaves a gap and the others do not
    // move up.
    for (int i = 0; i < kPersonButtons; ++i) {
        if (!m_persons[i]) continue;
        m_persons[i]->SetRect(GetPersonButtonRect(i, CPoint{m_originX, m_originY}));
        anyShown = anyShown || m_persons[i]->bIsVisible();
    }
    if (anyShown && m_persons[0]) m_persons[0]->InvalidateArea();
}

// Does nothing while locked. Code that wants to change visibility in a locked scene must clear
// m_locked first, as SetControlsShown and OnCommand do.
void CScene::ShowControls(int flag) {
    if (m_locked) return;
    for (CPersonButton* b : m_persons)
        if (b) b->SetShown(flag);
    if (m_exit) m_exit->SetVisible(flag);
}

void CScene::SetControlsShown(int flag) {
    CUpdateScope batch;
    // The lock has to be off for ShowControls to act. When hiding, it is set again afterwards, so
    // that a later ShowControls(1) cannot bring the buttons back; only SetControlsShown(1) can.
    m_locked = 0;
    ShowControls(flag);
    if (!flag) {
        m_locked = 1;
        return;
    }
    m_originX = kOriginX;
    m_originY = kOriginY;
    m_layoutFlag = 1;
    LayoutPersonButtons();
}

// The status panel's buttons are switched along with the scene's own, so both must be enabled
// again after a lesson.
void CScene::EnableControls(int flag) {
    auto set = [flag](CSpriteButton* b) { SetButtonEnabled(b, flag); };
    for (CPersonButton* b : m_persons) set(b);
    set(m_exit);
    EnableStatusPanelButtons(flag);
}

void CScene::ToggleButtonLayout() {
    m_layoutFlag ^= 1;
    m_originX = kOriginX;
    m_originY = kOriginY;
    LayoutPersonButtons();
}

int CScene::GetAmbientSound() { return GetFacilityAmbientSound(m_facility); }

// Passes the time, settles whether a greeting is due, then either fires the room trigger or starts
// the music itself. After a load or a jump no time passes and no trigger fires.
void CScene::OnArrive(uint32_t runMode) {
    if (runMode == RUN_NORMAL) {
        if (QuarterDaysOnArrival(m_facility, g_Navigator.previousDestination)) AdvanceTimeSteps(1);
        CUpdateScope batch;
        RedrawStatusPanel();
    }
    // The navigator's flag serves one arrival: a 0 suppresses this greeting, and the reset to 1
    // lets the next arrival greet normally.
    m_greeting = g_Navigator.arrivalFlag;
    g_Navigator.arrivalFlag = 1;
    const int track = GetFacilityBgmTrack(m_facility);
    const CProtagonist& hero = GetProtagonistTable();
    const int ambient = GetAmbientSound();
    // Story flags 1 and 14 each switch the room trigger off; the sounds are then started directly
    // at the end of the method.
    if (!hero.IsStoryFlagSet(1) && !hero.IsStoryFlagSet(14) && runMode != RUN_AFTER_LOAD && runMode != RUN_AFTER_JUMP) {
        CTriggerContext context;
        context.InitFacility(TRIGGER_ROOM_SHOWN, g_Shell.GetCurrentPlace(), static_cast<int>(m_facility),
                             GetWorld().GetPresentPerson(0));
        // Track and ambience travel in the trigger context instead of being played at this point.
        context.Set(CTX_MUSIC, track);
        // The smithy's hammering starts at once, whatever the events do.
        if (ambient == 6) {
            g_GameSound.PlaySE(6, 0, 7, 1);
            // The sound already runs, so the context is told there is none and it is not requested
            // twice.
            context.Set(CTX_AMBIENT, -1);
        } else {
            context.Set(CTX_AMBIENT, ambient);
        }
        // When the trigger reports nothing, the greeting stays as the arrival flag set it.
        if (!FireTrigger(context)) return;
        const uint32_t code = g_Shell.nGetDestinationCode();
        if (code != m_facility) {
            m_leave = 1;
            NavigateAfterEvent(code);
            return;
        }
        // An event that showed something replaces the greeting; one that ran without showing
        // anything leaves it in place.
        m_greeting = m_greeting && !g_EventManager.bShowedSomething() ? 1 : 0;
        return;
    }
    g_GameSound.SwitchBGM(track, 1, 1000);
    if (ambient != -1) g_GameSound.PlaySE(ambient, 0, 7, 1);
}

int CScene::bIsActive() {
    if (m_leave) return 0;
    return CheckNoShellRequest();
}

// An event that fires but leaves the destination unchanged also gives 0, so the ordinary talk
// still follows it. The spouse at home skips the trigger altogether.
int CScene::bFireTalkTrigger(int person) {
    if (m_facility == DEST_OWN_HOME && person == GetProtagonist().GetSpouseId()) return 0;
    CTriggerContext context;
    context.InitPerson(TRIGGER_PERSON_TALK, person);
    if (!FireTrigger(context) || g_Shell.nGetDestinationCode() == m_facility) return 0;
    m_leave = 1;
    NavigateAfterEvent(g_Shell.nGetDestinationCode());
    return 1;
}

// Works inside the modal loop: setting g_ModalClose ends that loop, and RunPattern then goes on to
// EndScene.
void CScene::OnCommand(UiEventRecord& ev) {
    if (ev.code == kEventRightClick) {
        if (TalkAskYesNoText(Big5C("要出去外面嗎？"), nullptr)) g_ModalClose = 1;
        return;
    }
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kExitCommand) {
        PlayClick();
        g_ModalClose = 1;
    } else if (command >= 1 && command <= kPersonButtons) {
        CPersonButton* b = m_persons[command - 1];
        // The slot may be empty after RemovePersonButton.
        if (!b) return;
        PlayClick();
        const int p = static_cast<int>(b->person);
        if (!bFireTalkTrigger(p)) {
            {
                CUpdateScope batch;
                // The lock is lifted just long enough to hide the buttons, then set again so they
                // stay hidden during the talk.
                m_locked = 0;
                ShowControls(0);
                m_locked = 1;
            }
            TalkTo(GetAnyPersonById(p));
        }
        // Tested after the trigger and after the talk alike, since TalkTo may also change the
        // destination. Only a player who is still bound for this facility gets the controls back.
        if (g_Shell.nGetDestinationCode() == m_facility) SetControlsShown(1);
        else g_ModalClose = 1;
    } else if (command == 0) {
        WaitInputReleased();
        ToggleButtonLayout();
    }
}

void CScene::Close() {
    RemovePersonButtons();
    DeleteControl(*this, m_exit);
    if (g_Navigator.previousDestination != m_facility) g_Navigator.GoTo(DEST_PLACE_VIEW);
    GetWorld().ClearPresentPersons();
    GetWorld().CWorldHeader::Record().chosenPerson = static_cast<uint16_t>(kPersonNone);
}

void CScene::Hide() {
    // Makes a second call harmless: the destructor calls Hide again after a normal one, and
    // m_opened is then 0. The destructor names CScene::Hide explicitly because the derived part is
    // already gone.
    if (!m_opened) return;
    CUpdateScope batch;
    CContainer::Hide();
    Close();
    SetSurface(nullptr, nullptr);
    Detach();
    m_opened = 0;
}

void CScene::LearnSkill(int skill, int teacher) {
    EnableControls(0);
    RunSkillLesson(skill, teacher);
    EnableControls(1);
}

// bIsActive is asked twice because the greeting, the menu or an event may end the visit before the
// modal loop. EndScene runs in either case, so BeginScene is always matched.
void CScene::RunPattern(uint32_t runMode) {
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(1792);
        if (m_greeting) {
            Greet();
            // RunMenu is still called after this, so a menu loop must test bIsActive before its
            // first question.
            if (m_leave) g_Navigator.GoTo(DEST_PLACE_VIEW);
        }
        RunMenu();
        g_MessageWindow.End();
    }
    if (bIsActive()) {
        SetControlsShown(1);
        RunModal();
    }
    EndScene(this);
}

// ------------------------------------------------------ the generic scene

CGenericFacilityScene::CGenericFacilityScene(CPlace& place, uint32_t facility)
    : m_place(place.GetPlaceId()), m_facilityToOpen(facility) {}

void CGenericFacilityScene::Enter() {
    Open(m_facilityToOpen, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CGenericFacilityScene::Run(int, uint32_t runMode) { RunPattern(runMode); }

// ----------------------------------------------------------------- factories

int bPlaceKindHasFacilityScene(int placeKind, uint32_t f) {
    // This table must agree with MakeFor, which asks it first: a facility missing here gets no
    // scene even if MakeFor has a line for it.
    if (f > DEST_FACILITY_LAST) return 0;
    if (IsOwnFacility(f)) return placeKind >= PLACE_KIND_CASTLE && placeKind <= PLACE_KIND_SEA_FORT ? 1 : 0;
    switch (placeKind) {
    case PLACE_KIND_CASTLE: return f <= 2 ? 1 : 0;
    case PLACE_KIND_TOWN: return (f >= 3 && f <= 19) || f == 21 ? 1 : 0;
    case PLACE_KIND_MOUNTAIN_FORT: return f >= 22 && f <= 25 ? 1 : 0;
    case PLACE_KIND_SEA_FORT: return f >= 26 && f <= 30 ? 1 : 0;
    default: return 0;
    }
}

namespace {

// The player's own facilities come first, as they do not depend on the kind. A permitted facility
// with no line here goes to MakeMilitaryScene and, if that gives null, becomes a generic scene;
// castle facility 2 takes this path. The caller receives a new object, or null when the table
// refuses.
CSceneBase* MakeFor(int kind, CPlace& place, uint32_t facility) {
    if (!bPlaceKindHasFacilityScene(kind, facility)) return nullptr;
    if (facility == 31) return new CCouncilHallScene(&place);
    if (facility == DEST_COMMAND_ROOM) return new CCommandRoomScene(place);
    if (facility == DEST_OWN_HOME) return new CHomeScene(&place);
    if (facility == COwnHallScene::kFacility) return new COwnHallScene(&place);
    if (facility == COwnSmithyScene::kFacility) return new COwnSmithyScene(&place);
    if (facility == COwnClinicScene::kFacility) return new COwnClinicScene(&place);
    if (facility == COwnTeaRoomScene::kFacility) return new COwnTeaRoomScene(&place);
    if (kind == PLACE_KIND_CASTLE && facility == 0) return new CCastleHallScene(place);
    if (kind == PLACE_KIND_CASTLE && facility == 1) return new COfficerResidenceScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 3) return new CRiceDealerScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 4) return new CHorseDealerScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 5) return new CTavernScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 6) return new CInnScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 7) return new CTownsfolkScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 8) return new CMerchantHouseScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 9) return new CPhysicianScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 10) return new CMusicianHouseScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 11) return new CTempleScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 12) return new CSmithyScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 13) return new CArtisanScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 14) return new CFarmScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 15) return new CForeignGoodsScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 16) return new CCourtNobleScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 17) return new CPalaceScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 18) return new CMarketScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 19) return new CMartialArtsHallScene(place);
    if (kind == PLACE_KIND_TOWN && facility == 21) return new CTradingHouseScene(place);
    if (kind == PLACE_KIND_MOUNTAIN_FORT && facility == 25) return new CBanditHouseScene(place);
    if (kind == PLACE_KIND_SEA_FORT && facility == 30) return new CNavyCaptainHouseScene(place);
    if (CSceneBase* military = MakeMilitaryScene(kind, place, facility)) return military;
    return new CGenericFacilityScene(place, facility);
}

}  // namespace

// These four trust the kind in their name and never look at the place's own kind;
// CreateSceneForPlaceKind does that.
CSceneBase* CreateCastleScene(CPlace& place, uint32_t f) { return MakeFor(PLACE_KIND_CASTLE, place, f); }
CSceneBase* CreateTownScene(CPlace& place, uint32_t f) { return MakeFor(PLACE_KIND_TOWN, place, f); }
CSceneBase* CreateMountainFortScene(CPlace& place, uint32_t f) { return MakeFor(PLACE_KIND_MOUNTAIN_FORT, place, f); }
CSceneBase* CreateSeaFortScene(CPlace& place, uint32_t f) { return MakeFor(PLACE_KIND_SEA_FORT, place, f); }

CSceneBase* CreateSceneForPlaceKind(CPlace& place, uint32_t facility) {
    switch (place.GetPlaceKind()) {
    case PLACE_KIND_CASTLE: return CreateCastleScene(place, facility);
    case PLACE_KIND_TOWN: return CreateTownScene(place, facility);
    case PLACE_KIND_MOUNTAIN_FORT: return CreateMountainFortScene(place, facility);
    case PLACE_KIND_SEA_FORT: return CreateSeaFortScene(place, facility);
    default: return nullptr;
    }
}
