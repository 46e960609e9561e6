/*
 * Runs the program from the title screen through play and back. Run shows the title menu, which
 * starts or loads a game, and RunGameLoop then plays scenes until a request ends it. The Request
 * methods merely note a code with its details; the loop acts on it after the running scene
 * returns. The shell also holds the record written into saves, the play clock and the player's
 * settings. Screen updates are opened and closed across function borders, so each path through the
 * menu and the loop has to leave them balanced.
 */
#include "shell/game_shell.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "events/event_manager.h"
#include "events/trigger.h"
#include "shell/card_catalogue.h"
#include "shell/guided_start.h"
#include "shell/minigame_practice.h"
#include "shell/music_room.h"
#include "shell/picture_viewer.h"
#include "shell/background_layer.h"
#include "shell/new_game.h"
#include "shell/officer_editor.h"
#include "shell/new_game_setup.h"
#include "shell/settings_dialog.h"
#include "shell/save_slots.h"
#include "shell/shell_menus.h"
#include "shell/system_file.h"
#include "shell/title_menu.h"
#include "ui/animation_timers.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "world/calendar.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/person_table.h"
#include "world/place.h"
#include "worldmap/map_picture_cache.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/scene_navigator.h"
#include "ui/cursor_set.h"
#include "ui/game_sound.h"
#include "world/world_data.h"

#include <cstring>
#include <string_view>

// The one shell object, which the effects query registered in the constructor reads as well.
CGameShell g_Shell;

namespace {

constexpr uint16_t kPersonNone = 1101;
constexpr uint16_t kPlaceNone = 275;
// Place numbers from here up count as empty in the recent list and as no home, which covers
// kPlaceNone too.
constexpr uint16_t kFirstEmptyPlace = 274;

// The top byte is made unsigned before the shift, since a value of 0x80 or more would reach the
// sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

// Constructed with no scenario and no load slot, and with the settings that
// the system file holds before the player changed any (the start-up copies
// the file's settings over them, and the movies apply them again).
CGameShell::CGameShell() {
    m_block.protagonist = kPersonNone;
    m_block.currentPlace = kPlaceNone;
    m_block.scenario = 8;
    m_bgmVolume = 8;
    m_seVolume = 10;
    // The screen transitions follow the program's effects option.
    RegisterScreenEffectsQuery([] { return g_Shell.IsScreenEffectsOn() != 0; });
}

// Leaves the scenario and the recent and marked places alone; bLoadNewGameScenario sets those
// itself. The volume setters also act on the sound system at once.
void CGameShell::Reset() {
    m_block.protagonist = kPersonNone;
    m_block.currentPlace = kPlaceNone;
    std::memset(m_block.reserved, 0, sizeof m_block.reserved);
    m_options = 0;
    SetScreenEffects(1);
    SetDetailedNinjaReports(0);
    SetFixedYesNoPosition(0);
    SetSkipMiniGameHelp(0);
    SetBgmVolume(8);
    SetSeVolume(10);
    for (uint32_t k = 0; k < SHELL_MINIGAME_COUNT; ++k) SetMiniGamePlayed(k, 1);
    m_block.playSeconds = 0;
    // Play time is the stored seconds plus the ticks since this start, so both are restarted
    // together.
    m_clockStart = plat::GetTicks();
    // These bytes are saved with the rest of m_block, so they get a fixed value.
    std::memset(m_block.reservedBytes, 0xCD, sizeof m_block.reservedBytes);
}


// ---------------------------------------------------------------- requests

void CGameShell::RequestGameOver(uint32_t kind, int32_t id, uint32_t style) {
    // Nothing happens yet: RunGameLoopPasses acts once the scene returns. There is one place for a
    // request, so a later one replaces the code of an earlier one.
    m_requestKind = kind;
    m_requestCode = REQUEST_GAME_OVER;
    m_requestId = id;
    m_requestStyle = style;
}

void CGameShell::RequestEnding(uint32_t kind, int32_t id) {
    m_requestCode = REQUEST_ENDING;
    m_requestKind = kind;
    m_requestId = id;
}

void CGameShell::RequestLoad(uint32_t slot) {
    m_requestCode = REQUEST_LOAD;
    // Kept apart from m_requestId because the title menu sets the same field before it calls
    // bLoadGame.
    m_loadSlot = slot;
}

void CGameShell::RequestLeave(uint32_t kind) {
    m_requestCode = REQUEST_LEAVE;
    m_requestKind = kind;
}

void CGameShell::RequestSceneJump(uint32_t destination) {
    // The navigator is pointed at the destination at once; the request code then makes the loop
    // enter it with RUN_AFTER_JUMP.
    g_Navigator.GoTo(destination);
    m_requestCode = REQUEST_SCENE_JUMP;
    m_requestId = static_cast<int32_t>(destination);
}

// ------------------------------------------------------------------ places

int32_t CGameShell::GetCurrentPlace() const {
    // The stored place counts while the scene is a place view or a facility. Elsewhere the answer
    // is kPlaceNone although m_block keeps its number.
    const uint32_t kind = g_Navigator.sceneKind;
    return kind == SCENE_PLACE_VIEW || kind == SCENE_FACILITY ? m_block.currentPlace : kPlaceNone;
}

void CGameShell::SetScenario(uint8_t n) {
    m_block.scenario = n;
    g_World.LoadScenario(n);
}

uint32_t CGameShell::GetRecentPlace(int i) const {
    return i >= 0 && i < SHELL_RECENT_PLACES ? m_block.recentPlaces[i] : kPlaceNone;
}

// Relies on the filled entries standing together at the front, as AddRecentPlace keeps them;
// counting stops at the first empty one.
int CGameShell::CountRecentPlaces() const {
    int n = 0;
    while (n < SHELL_RECENT_PLACES && m_block.recentPlaces[n] < kFirstEmptyPlace) ++n;
    return n;
}

// Moves the place to the front without listing it twice. With 12, 40, 7 at the front, adding 7
// stops at index 2, shifts 12 and 40 down by one and gives 7, 12, 40. The ranges overlap, hence
// memmove.
void CGameShell::AddRecentPlace(uint32_t place) {
    uint16_t* list = m_block.recentPlaces;
    int i = 0;
    while (i < SHELL_RECENT_PLACES - 1 && list[i] < kFirstEmptyPlace && list[i] != place) ++i;
    // i is the first empty entry or the place itself; else the oldest falls out.
    std::memmove(list + 1, list, static_cast<size_t>(i) * sizeof list[0]);
    list[0] = static_cast<uint16_t>(place);
}

uint32_t CGameShell::GetMarkedPlace(int i) const {
    return i >= 0 && i < SHELL_MARKED_PLACES ? m_block.markedPlaces[i] : kPlaceNone;
}

void CGameShell::SetMarkedPlace(int i, uint32_t place) {
    if (i >= 0 && i < SHELL_MARKED_PLACES) m_block.markedPlaces[i] = static_cast<uint16_t>(place);
}

// -------------------------------------------------------------- play clock

uint32_t CGameShell::nGetPlayTime() const {
    // The unsigned difference is the time passed also when the tick count
    // has wrapped below the start (counting from 0xFFFFFFFF there would lose
    // a millisecond, and a whole second at its boundary).
    const uint32_t elapsed = plat::GetTicks() - m_clockStart;
    // Part seconds are dropped: 3600 stored seconds and 59999 elapsed milliseconds give 3659. The
    // stored value is not advanced here.
    return m_block.playSeconds + elapsed / 1000;
}

// ---------------------------------------------------------------- settings

void CGameShell::SetBgmVolume(uint32_t v) {
    // Values above 10 become 10. Zero switches the music off instead of sending a volume.
    m_bgmVolume = static_cast<uint8_t>(v > 10 ? 10 : v);
    if (m_bgmVolume == 0) {
        g_GameSound.SetBGMEnabled(0);
    } else {
        g_GameSound.SetBGMEnabled(1);
        g_GameSound.SetBGMVolume(m_bgmVolume);
    }
}

void CGameShell::SetSeVolume(uint32_t v) {
    m_seVolume = static_cast<uint8_t>(v > 10 ? 10 : v);
    if (m_seVolume == 0) {
        g_GameSound.SetSEEnabled(0);
    } else {
        g_GameSound.SetSEEnabled(1);
        // Turns the scale of 1 to 10 into an offset from full volume: 10 gives 0, 8 gives -1000
        // and 1 gives -4500.
        g_GameSound.SetSEVolumeOffset((static_cast<int32_t>(m_seVolume) - 10) * 500);
    }
}

// The mask is inverted: a set bit means the game is skipped, so a mask of zero plays them all.
// Numbers from 32 up are ignored, because shifting a 32-bit value that far is undefined.
void CGameShell::SetMiniGamePlayed(uint32_t k, uint32_t play) {
    if (k >= 32) return;
    if (play) m_skipMask &= ~(1u << k);
    else m_skipMask |= 1u << k;
}

int CGameShell::bIsMiniGamePlayed(uint32_t k) const { return k < 32 && !(m_skipMask & (1u << k)) ? 1 : 0; }

// Bytes 0 to 3 hold the skip mask, low byte first, followed by one byte each for the options, the
// two volumes and m_further. LoadSettingsFromSystemFile reads the same order, so the two must
// change together.
void CGameShell::SaveSettingsToSystemFile(uint8_t out[8]) const {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(m_skipMask >> (8 * i));
    out[4] = m_options;
    out[5] = m_bgmVolume;
    out[6] = m_seVolume;
    out[7] = m_further;
}

// Fills the fields without clamping them or telling the sound system; the volume setters do both,
// as ReadFromSave shows.
void CGameShell::LoadSettingsFromSystemFile(const uint8_t in[8]) {
    m_skipMask = Le32(in);
    m_options = in[4];
    m_bgmVolume = in[5];
    m_seVolume = in[6];
    m_further = in[7];
}

// ---------------------------------------------------------------- save game

int CGameShell::bSave(CSaveFile& file) { return file.bWrite(&m_block, sizeof m_block); }

int CGameShell::ReadFromSave(CSaveFile& file) {
    // Reset also overwrites the player's settings, so they are read again right after it. The
    // leading :: calls the free function, not the member of the same name. Reset has restarted the
    // clock's tick count too, which leaves just the stored seconds to set below.
    Reset();
    ::LoadSettingsFromSystemFile();
    if (!bLoad(file)) return 0;
    const SaveHeader& header = file.Header();
    // The header's values replace those that came with the block.
    m_block.protagonist = header.protagonist;
    m_block.playSeconds = header.playSeconds;
    m_block.scenario = header.scenario;
    // Passing the field to its own setter looks idle, but it clamps the value and applies it to
    // the sound system.
    SetBgmVolume(m_bgmVolume);
    SetSeVolume(m_seVolume);
    return 1;
}

int CGameShell::bLoad(CSaveFile& file) {
    // Read into a local record first, so a failed read leaves m_block as it was.
    ShellSaveRecord block;
    if (!file.bRead(&block, sizeof block)) return 0;
    m_block = block;
    return 1;
}

void CGameShell::InitCursors() {
    g_CursorSet.LoadCursors();
    g_CursorSet.PushCursor(3);
}

void CGameShell::ApplySystemArrow() { g_CursorSet.ApplySystemArrow(); }

// -------------------------------------------------------------- facilities

const char* GetFacilityShortName(uint32_t facility) {
    // Several numbers share a name, such as 校兵場 at 2, 23 and 27, so the text does not identify the
    // facility. Numbers above 30 give an empty text.
    static constexpr std::string_view kNames[31] = {
        "城",     "武將宅", "校兵場", "米鋪", "馬廄",     "酒肆",   "客棧",   "民宅",   "商鋪", "醫師宅", "樂師宅",
        "塾",     "鐵匠鋪", "職人宅", "農渠", "西域商館", "公家宅", "皇宮",   "市",     "武館", "長屋",   "交易所",
        "聚義堂", "校兵場", "練武場", "長屋", "海賊屋敷", "校兵場", "練武場", "造船場", "長屋"};
    return facility < 31 ? Big5C(kNames[facility]) : "";
}

// This and the next two functions turn a facility number into an index within its own kind of
// place: 2 stays 2 in a castle, 24 becomes 2 in a mountain fort and 27 becomes 1 in a sea fort. A
// number of another kind gives 0x7fffffff, which must not be used as an index.
uint32_t GetCastleFacilityIndex(uint32_t facility) { return facility <= 2 ? facility : 0x7fffffffu; }

uint32_t GetMountainFortFacilityIndex(uint32_t facility) {
    return facility >= 22 && facility <= 25 ? facility - 22 : 0x7fffffffu;
}

uint32_t GetSeaFortFacilityIndex(uint32_t facility) {
    return facility >= 26 && facility <= 30 ? facility - 26 : 0x7fffffffu;
}

// ------------------------------------------------------------------ loops

namespace {

constexpr int kTriggerGameOver = 1;
constexpr int kTriggerEnding = 2;
constexpr uint32_t kTitleBackdrop = 529673;
constexpr int kNewGameTown = 180;
// "A new life begins": the last word of the new game's screens, over its
// backdrop, before the first scene at home.
constexpr uint32_t kNewLifeGreeting = 21030;

ShellTriggerObserver g_TriggerObserver = nullptr;

// Tells the observer first, then fires the trigger. The style reaches the context for a game over
// alone; an ending has none.
void FireShellTrigger(int trigger, uint32_t kind, int32_t id, uint32_t style) {
    if (g_TriggerObserver) g_TriggerObserver(trigger, kind);
    CTriggerContext context;
    if (trigger == kTriggerGameOver) context.InitGameOver(trigger, static_cast<int>(kind), id, static_cast<int>(style));
    else context.InitEnding(trigger, static_cast<int>(kind), id);
    FireTrigger(context);
}

}  // namespace

void SetShellTriggerObserver(ShellTriggerObserver observer) { g_TriggerObserver = observer; }

void CGameShell::InitGameState() {
    ::LoadSettingsFromSystemFile();
    g_World.Reset();
}

// Each round is one visit to the title and one game. The rounds end when the menu reports quitting
// or when the game leaves with m_requestKind at 1; that field outlives the request code, which is
// cleared on the way.
int CGameShell::Run() {
    PushBackground(kTitleBackdrop, "", nullptr, 0, 1, 0);
    do {
        // The title tune 28 plays on untouched if it is already running with music switched on.
        // Otherwise it starts afresh at fixed volumes, and the player's settings are read back
        // after the game loop.
        if (!(m_bgmVolume != 0 && g_GameSound.GetBGMNum() == 28)) {
            SetBgmVolume(8);
            SetSeVolume(10);
            g_GameSound.StopBGM(0);
            WaitTenths(2);
            g_GameSound.PlayBGM(28, 1);
        }
        m_block.protagonist = kPersonNone;
        g_MessageWindow.ResetSpeaker();
        SetUiTimer(1);
        m_requestCode = REQUEST_NONE;
        int newGame = 0;
        if (!nRunTitleMenu(newGame)) break;
        RunGameLoop(newGame);
        ::LoadSettingsFromSystemFile();
    } while (m_requestKind != 1);
    PopBackground();
    return 1;
}

// Answers 1 when a game is ready to run and 0 on quitting. newGame becomes 1 for a new game alone:
// a loaded game and the guided start leave it 0, so the loop begins them with RUN_AFTER_LOAD.
int CGameShell::nRunTitleMenu(int& newGame) {
    newGame = 0;
    // The menu ends this update once it has wiped in, and leaves one open
    // when it goes. The extras come in over it and leave one open in turn
    // for the menu; the other screens build inside updates of their own, so
    // the menu's is ended before them and opened again for the menu after.
    BeginScreenUpdate();
    for (;;) {
        switch (RunTitleMenuWindow()) {
        case TITLE_NEW_GAME:
            EndScreenUpdate();
            if (bStartNewGame()) {
                newGame = 1;
                return 1;
            }
            BeginScreenUpdate();
            break;
        case TITLE_LOAD: {
            EndScreenUpdate();
            // The slot screen leaves its update open for the first scene's
            // dissolve, or, back at the menu, for the menu's wipe.
            const int slot = nChooseSaveSlot(1);
            if (slot >= 0 && slot < SAVE_SLOT_COUNT) {
                m_loadSlot = static_cast<uint32_t>(slot);
                if (bLoadGame()) return 1;
            }
            break;
        }
        case TITLE_CARDS:
            // The catalogue and the practice run on scenario 1's world.
            SetScenario(1);
            RunCardCatalogue(1);
            break;
        case TITLE_EVENT_PICTURES: RunEventPictureViewer(); break;
        case TITLE_BONUS_PICTURES: RunBonusPictureViewer(); break;
        case TITLE_MUSIC_ROOM: RunMusicRoom(); break;
        case TITLE_MINI_GAMES: RunMiniGamePractice(); break;
        case TITLE_OFFICER_EDITOR:
            EndScreenUpdate();
            RunOfficerEditor();
            BeginScreenUpdate();
            break;
        case TITLE_GUIDED_START:
            EndScreenUpdate();
            if (RunGuidedStartMenu()) return 1;
            BeginScreenUpdate();
            break;
        case TITLE_QUIT:
        case -1: EndScreenUpdate(); return 0;
        default: break;
        }
    }
}

namespace {

// The five abilities and sixteen skill levels the protagonist had before the
// player first set them, so a repeated confirmation starts from the same.
struct KeptValues {
    int abilities[5] = {};
    int skills[16] = {};
    void Take(CPerson& p) {
        for (int a = 0; a < 5; ++a) abilities[a] = p.GetBaseAbility(a);
        for (int k = 0; k < 16; ++k) skills[k] = p.GetRawSkillLevel(k);
    }
    void Give(CPerson& p) const {
        for (int a = 0; a < 5; ++a) p.SetBaseAbility(a, abilities[a]);
        for (int k = 0; k < 16; ++k) p.SetSkillLevel(k, skills[k]);
    }
};


}  // namespace

// Reset comes first because it would wipe later settings of the block. An answer of 0 means the
// scenario could not be loaded.
int CGameShell::bLoadNewGameScenario(int scenario) {
    Reset();
    g_Navigator.Reset();
    m_block.scenario = static_cast<uint8_t>(scenario);
    if (!g_World.LoadScenario(scenario)) return 0;
    // Zero would count as a place in CountRecentPlaces, so the empty entries need kPlaceNone.
    for (uint16_t& p : m_block.recentPlaces) p = kPlaceNone;
    for (uint16_t& p : m_block.markedPlaces) p = kPlaceNone;
    return 1;
}

// Needs a loaded scenario and the chosen protagonist in m_block.
void CGameShell::StartChosenGame() {
    const int me = m_block.protagonist;
    SetUpNewGameWorld();
    GetEventManager()->StartGame(me, m_block.scenario);
    // A protagonist without a home of his own starts in the first town
    // rather than nowhere.
    const int home = GetPersonTable().GetAnyPerson(me).GetHomePlaceId();
    // A home of 274 or more stands for none and leads to town 180.
    g_Navigator.GoToPlace(home < kFirstEmptyPlace ? home : kNewGameTown);
}

// Three nested loops make the way back: leaving the innermost returns to the choice of
// protagonist, leaving the middle one returns to the scenarios, and cancelling there ends with 0.
// Setting started lets them all run out.
int CGameShell::bStartNewGame() {
    ShowCaption(1280);
    int started = 0;
    while (!started) {
        int year = 0, month = 0, day = 0, recommended = 0;
        const int scenario = RunScenarioChoice(&year, &month, &day, &recommended, 1);
        if (scenario < 0 || scenario >= kScenarioListSize) break;
        if (!bLoadNewGameScenario(scenario)) {
            NoteUnreadableScenario(scenario);
            continue;
        }
        g_World.SetDate(year, month, day);
        // Going back from here shows the scenario list again, and the next choice loads its
        // scenario afresh.
        if (!RunOfficerDebut()) continue;
        PushBackground(kNewGameBackdrop, Big5C("選擇主角"), nullptr, 1, 1, 1);
        while (!started) {
            SetCaptionText(Big5C("請選擇主角"));
            const int chosen = recommended ? ChooseRecommendedProtagonist() : ChooseProtagonist();
            if (chosen < 0 || chosen >= PERSON_BOUND) break;
            m_block.protagonist = static_cast<uint16_t>(chosen);
            CPerson& hero = GetPersonTable().GetAnyPerson(chosen);
            hero.InitProtagonistFaces();
            KeptValues kept;
            kept.Take(hero);
            for (;;) {
                // On a second pass this undoes what the ability screen changed before the settings
                // were refused.
                kept.Give(hero);
                if (!RunProtagonistAbilities()) break;
                {
                    // The inner block ends the update scope before the backdrop is animated and
                    // the dialog opens.
                    CUpdateScope update;
                    PushBackground(kNewGameBackdrop, Big5C("設定環境"), nullptr, 0, 1, 1);
                    SetCaptionText(Big5C("請設定環境"));
                    TransSlantWipe(0, 1);
                }
                AnimateBackground(1);
                const int confirmed = RunSettingsDialog(1);
                PopBackground();
                if (confirmed) {
                    started = 1;
                    break;
                }
            }
        }
        // Matches the push before the protagonist loop and is reached both after a cancel and
        // after a start.
        PopBackground();
    }
    ReleaseCaption();
    const int me = m_block.protagonist;
    if (started && me < OFFICER_COUNT) {
        {
            CUpdateScope update;
            PushBackground(kNewGameBackdrop, Big5C("重新開始"), nullptr, 0, 1, 1);
            TransSlantWipe(0, 0);
        }
        AnimateBackground(1);
        g_CursorSet.PushCursor(3);
        StartChosenGame();
        g_CursorSet.PopCursor();
        TalkText(g_MessageText.GetText(kNewLifeGreeting), nullptr);
        PopBackground();
    }
    ResetMapBlockSlots();
    return started;
}

void CGameShell::RunGameLoop(int newGame) {
    RunGameLoopPasses(newGame);
    // Every loop of the game has closed on the way back to the title. A close
    // raised where no modal loop was open (the siege lesson's last word)
    // would otherwise close the title's next screen at once.
    g_ModalClose = 0;
}

// Each pass runs one scene and then looks at the request it left. The mode tells the next scene
// how it is entered. Game over, leaving and a final ending return to the caller; the other known
// requests go on playing.
void CGameShell::RunGameLoopPasses(int newGame) {
    RebuildAllPlaceLabels();
    uint32_t mode = newGame ? RUN_NEW_GAME : RUN_AFTER_LOAD;
    for (;;) {
        m_lastRunMode = mode;
        g_Navigator.RunScene(mode);
        if (g_Navigator.nextKind != SCENE_NONE) g_Navigator.AdvanceKind();
        switch (m_requestCode) {
        case REQUEST_NONE: mode = RUN_NORMAL; continue;
        case REQUEST_GAME_OVER: RunGameOver(); return;
        case REQUEST_ENDING:
            RunEnding();
            // Checked after RunEnding, since its events may have changed the kind. Kinds 4 and 7
            // go back to normal play.
            if (m_requestKind == 4 || m_requestKind == 7) {
                m_requestCode = REQUEST_NONE;
                mode = RUN_NORMAL;
                continue;
            }
            return;
        case REQUEST_LEAVE: RunQuitRequest(); return;
        case REQUEST_LOAD:
            if (bLoadGame()) {
                g_MessageWindow.ResetSpeaker();
                // The labels were built before the load, so they are made again for the loaded
                // world.
                RebuildAllPlaceLabels();
                m_requestCode = REQUEST_NONE;
                mode = RUN_AFTER_LOAD;
            } else {
                // Play goes on in the scene it left, which comes in without
                // the dissolve that would close the slot screen's update: it
                // is closed here, or nothing would be shown again.
                EndScreenUpdate();
                m_requestCode = REQUEST_NONE;
                mode = RUN_NORMAL;
            }
            continue;
        case REQUEST_SCENE_JUMP:
            m_requestCode = REQUEST_NONE;
            mode = RUN_AFTER_JUMP;
            continue;
        default: return;
        }
    }
}

void CGameShell::RunGameOver() {
    m_requestCode = REQUEST_NONE;
    // The events run while the kind, id and style of the request still stand; the style is cleared
    // afterwards.
    FireShellTrigger(kTriggerGameOver, m_requestKind, m_requestId, m_requestStyle);
    // Tune 29 lies in the range whose end PlayCredits waits for.
    g_GameSound.SwitchBGM(29, 0, 1000);
    m_requestStyle = 0;
    PlayCredits();
}

void CGameShell::RunEnding() {
    m_requestCode = REQUEST_NONE;
    // The ending's events may turn a kind 4 or 7 into a last ending (8)
    // while they run, and only then.
    m_runningEnding = true;
    FireShellTrigger(kTriggerEnding, m_requestKind, m_requestId, 0);
    m_runningEnding = false;
    // Reads the kind again after the events. With 4 or 7 play continues without credits, 8 saves
    // and shows them without marking an ending as seen, and other kinds do all three.
    if (m_requestKind != 4 && m_requestKind != 7) {
        // Must come before the save below, or the mark would miss it.
        if (m_requestKind != 8) g_SystemFile.SetEndingSeen(1);
        ::SaveSettingsToSystemFile();
        PlayCredits();
    }
    m_requestStyle = 0;
}

void CGameShell::RunQuitRequest() {
    // Kind 2 changes the music before the credits; kind 3 saves the settings and keeps the current
    // tune. Other kinds do nothing here, and kind 1 then ends the loop in Run.
    if (m_requestKind == 2) {
        m_requestCode = REQUEST_NONE;
        g_GameSound.SwitchBGM(29, 0, 1000);
        m_requestStyle = 0;
        PlayCredits();
    } else if (m_requestKind == 3) {
        m_requestCode = REQUEST_NONE;
        ::SaveSettingsToSystemFile();
        m_requestStyle = 0;
        PlayCredits();
    }
}

void PlayCredits() {
    auto* window = new CPictureWindow;
    {
        // The inner block ends this update before the long waits, so that the picture is shown
        // during them.
        CUpdateScope update;
        window->LoadImage(CPoint{0, 0}, 1, 1, nullptr, 0);
        window->Attach();
        TransDissolve(0);
    }
    // The first 200 tenths, 20 seconds, cannot be cut short; the next 40 seconds end early on
    // input.
    WaitTenths(200);
    bWaitTenthsUnlessInput(400);
    const int32_t music = g_GameSound.GetBGMNum();
    // One of these tunes is heard to its end, checked in steps of up to 10 seconds, unless input
    // breaks off the wait.
    if (music >= 29 && music <= 31)
        while (g_GameSound.IsBGMPlaying())
            if (!bWaitTenthsUnlessInput(100)) break;
    // This scope lasts to the end of the function, so the window is detached and deleted within
    // one update.
    CUpdateScope update;
    window->Detach();
    window->Reset();
    delete window;
}
