/*
 * Provides the screens for starting a new game: the choice of scenario, the debut of registered
 * officers, the choice of protagonist and the protagonist's abilities. EnumerateScenarios reads
 * the scenario headers into g_ScenarioList, and the list window, its preview and the person cards
 * work from those rows, so it has to run before a list window is built. Windows report a row or
 * slot, and the functions around them turn it into a scenario number or a person id. A scenario
 * that failed to load is noted in g_unreadableScenario and reported when the list is next shown.
 */
#include "shell/new_game.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/app.h"
#include "engine/ui_manager.h"
#include "info/person_multi_list.h"
#include "info/person_window.h"
#include "shell/background_layer.h"
#include "shell/drop_window.h"
#include "shell/game_shell.h"
#include "shell/scenario_file.h"
#include "shell/support_log.h"
#include "shell/system_file.h"
#include "ui/card_window.h"
#include "ui/cursor_set.h"
#include "ui/error_box.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/sprite_button.h"
#include "ui/text_button.h"
#include "world/careers.h"
#include "world/person.h"
#include "world/person_portrait.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Packed without gaps, so a row is not a scenario number; entry.scenario holds that. Rows from the
// returned count on may hold leftovers of skipped scenarios.
ScenarioListEntry g_ScenarioList[kScenarioListSize];
// Shares its order with the tables of story panels, colours, titles and messages: slot k in one
// belongs to slot k in the others.
const int kRecommendedPersons[kRecommendedCount] = {517, 587, 740, 279, 549};

namespace {

// Indexed by scenario number, not by row; scenarios 0 and 6 share a picture.
constexpr uint32_t kScenarioPictures[kScenarioListSize] = {1280, 1281, 1282, 1283, 1284, 1285, 1280};
constexpr uint32_t kPreviewFrame = 529695, kDescriptionPlate = 529692;
constexpr uint32_t kBackButtonPicture = 529674, kRecommendPicture = 529693, kScenarioButtonPicture = 529694;
// Scenario buttons use their row as the command, so these two have to stay above the number of
// rows.
constexpr uint32_t kBackCommand = 256, kRecommendCommand = 258;
constexpr uint16_t kButtonText = 0x1084, kButtonHighlight = 0x4520;

constexpr uint32_t kStoryPanels[kRecommendedCount] = {529686, 529687, 529689, 529688, 529690};
constexpr uint16_t kStoryColours[kRecommendedCount] = {389, 11471, 10595, 238, 15649};
constexpr const char* kStoryTitles[kRecommendedCount] = {"武將型故事", "忍者型故事", "俠客型故事", "水軍型故事",
                                                         "商人型故事"};
constexpr uint32_t kStoryMessages[kRecommendedCount] = {21081, 21082, 21083, 21084, 21085};
constexpr uint32_t kStoryBackCommand = 4097, kFirstStoryCommand = 4098;
constexpr uint32_t kDebutListZ = 1330;

void PlaySound(int id) { g_GameSound.PlaySE(id, 0, 1, 0); }

// A text of the header from `offset`, cut at its end or at the first NUL.
std::string HeaderText(const ScenarioListEntry& e, size_t offset, size_t limit) {
    const char* p = reinterpret_cast<const char*>(e.header) + offset;
    // Both bounds are tested before p[n] is read, so a field filled to its last byte without a NUL
    // neither runs into the next one nor past the header.
    size_t n = 0;
    while (n < limit && offset + n < kScenarioHeaderSize && p[n]) ++n;
    return std::string(p, n);
}

// The persons 0..799 marked seen (the catalogue's other entries aside).
int CountSeenHistoricalPersons() {
    int n = 0;
    for (int id = 0; id < 800; ++id) n += g_SystemFile.bIsPersonSeen(id) ? 1 : 0;
    return n;
}

// The caller owns the result and gives it back with FreePicture. A picture that cannot be loaded
// gives null, which DrawPicture and FreePicture both accept.
CSurface* LoadPicture(uint32_t id) {
    auto* s = new CSurface;
    if (!g_ImageLibrary.LoadImageCopy(s, id)) {
        delete s;
        return nullptr;
    }
    // In 8-bit pictures palette index 0 is the transparent one; other formats keep the key they
    // came with.
    if (s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}

void FreePicture(CSurface*& s) {
    if (!s) return;
    s->Free();
    delete s;
    // Clearing the caller's pointer lets FreeParts run twice, from Reset and then from the
    // destructor.
    s = nullptr;
}

void DrawPicture(CSurface* target, const CSurface* picture, int x, int y) {
    if (!picture) return;
    const CRect to{x, y, picture->width, picture->height};
    target->Blit(picture, &to, nullptr, 255);
}

}  // namespace

// ------------------------------------------------------------------ list

int bIsScenarioUnlocked(int n) {
    // Scenario 0 needs an ending seen, 2 and 3 need milestone 1, 4 and 5 milestone 2, and 6
    // milestone 7. Scenario 1 falls through to the default and is open from the start.
    switch (n) {
    case 0: return g_SystemFile.GetEndingSeen() != 0 ? 1 : 0;
    case 2:
    case 3: return g_SystemFile.bGetMilestone(1);
    case 4:
    case 5: return g_SystemFile.bGetMilestone(2);
    case 6: return g_SystemFile.bGetMilestone(7);
    default: return 1;
    }
}

namespace {

// A chosen scenario whose world did not load, to be told over the list.
int g_unreadableScenario = -1;

}  // namespace

// Returns the number of rows, or 0 when the header of scenario 1 cannot be read. With just
// milestone 1 reached and all headers readable, scenarios 1, 2 and 3 become rows 0, 1 and 2.
int EnumerateScenarios() {
    int count = 0;
    for (int n = 0; n < kScenarioListSize; ++n) {
        ScenarioListEntry& e = g_ScenarioList[count];
        // A skipped scenario leaves its header in the row that the next one uses, so the row is
        // cleared before each read.
        std::memset(e.header, 0, sizeof e.header);
        const int read = ReadScenarioHeader(n, e.header, kScenarioHeaderSize);
        // Scenario 1 is the one the list cannot do without; the card list is left as it was.
        if (n == 1 && !read) return 0;
        // Skipping without raising count lets the next scenario take the same row.
        if (!read || (n != 1 && !bIsScenarioUnlocked(n))) continue;
        e.scenario = static_cast<uint32_t>(n);
        ++count;
    }
    // The person cards show the same list, with each person's own words.
    static CardScenarioEntry cards[kScenarioListSize];
    // The static cards point into these strings, so the strings have to last as long. Each title
    // is copied because ScenarioTitle reuses one buffer.
    static std::string titles[kScenarioListSize];
    for (int i = 0; i < count; ++i) {
        titles[i] = ScenarioTitle(g_ScenarioList[i]);
        cards[i] = {static_cast<int>(g_ScenarioList[i].scenario), g_ScenarioList[i].header[2], titles[i].c_str()};
    }
    SetCardScenarioList(cards, static_cast<size_t>(count));
    SetPersonScenarioTextSource(GetPersonScenarioText);
    return count;
}

// The title takes bytes 5 to 21 of the header, after the year, month and day in bytes 2 to 4. The
// returned pointer holds until the next call.
const char* ScenarioTitle(const ScenarioListEntry& e) {
    static std::string text;
    text = HeaderText(e, 5, 17);
    return text.c_str();
}

// Byte 22 to the end of the header. It has a buffer of its own, so a title and a description can
// be held at the same time.
const char* ScenarioDescription(const ScenarioListEntry& e) {
    static std::string text;
    text = HeaderText(e, 22, kScenarioHeaderSize - 22);
    return text.c_str();
}

// --------------------------------------------------------------- preview

CScenarioPreview::~CScenarioPreview() { FreeParts(); }

void CScenarioPreview::Reset() {
    FreeParts();
    CPictureWindow::Reset();
}

void CScenarioPreview::FreeParts() {
    for (CSurface*& s : m_scenes) FreePicture(s);
    for (CSurface*& s : m_texts) FreePicture(s);
    FreePicture(m_frame);
}

// Loads the scene and prepares the text plate of each row in advance, so ShowEntry has nothing
// left to do but copy pictures. Reads g_ScenarioList up to count.
void CScenarioPreview::CreatePreview(const CPoint& pos, uint32_t z, int count, CNode* parent) {
    m_count = count;
    CreateSurface(pos, z, kFormat555, CSize{560, 560}, parent, nullptr, nullptr, nullptr, 0, 0);
    OwnedSurface()->SetColourKey16(0x8000);
    m_frame = LoadPicture(kPreviewFrame);
    for (int i = 0; i < count; ++i) {
        const uint32_t n = g_ScenarioList[i].scenario;
        // A scenario number beyond the table falls back to the first picture.
        m_scenes[i] = LoadPicture(kScenarioPictures[n < kScenarioListSize ? n : 0]);
        m_texts[i] = LoadPicture(kDescriptionPlate);
        if (!m_texts[i]) continue;
        // The plate becomes 16-bit so the white text and its outline keep
        // their colours.
        auto* plate = new CSurface;
        plate->bCreate(kFormat555, CSize{m_texts[i]->width, m_texts[i]->height}, nullptr, nullptr, 0, nullptr, 0);
        // The key colour goes on first; where the 8-bit plate is transparent it stays visible to
        // the blit and keeps those parts transparent.
        plate->FillRect(nullptr, 0x8000);
        plate->SetColourKey16(0x8000);
        DrawPicture(plate, m_texts[i], 0, 0);
        // The loaded plate is released before its slot takes the new one, which FreeParts frees
        // later.
        FreePicture(m_texts[i]);
        m_texts[i] = plate;
        CTextPrinter printer(plate);
        printer.SetRect(16, 2, 384, 144);
        printer.SetGlyphSize(CSize{8, 16});
        printer.spacingY = 4;
        printer.outline = 1;
        printer.outlineColour = 0x2108;
        printer.SetColour(0x7FFF);
        printer.PrintAtXY(0, 0, ScenarioDescription(g_ScenarioList[i]));
    }
}

// An index out of range keeps the picture in view and m_shown as they are, so TrackHover compares
// with what is really displayed.
void CScenarioPreview::ShowEntry(int i) {
    CSurface* s = OwnedSurface();
    if (!s || i < 0 || i >= m_count) return;
    m_shown = i;
    s->FillRect(nullptr, 0x8000);
    // The order gives the overlap: the scene at the bottom, the frame over its edges, the text
    // plate on top.
    DrawPicture(s, m_scenes[i], 48, 19);
    DrawPicture(s, m_frame, 0, 0);
    DrawPicture(s, m_texts[i], 14, 320);
    s->SetDirty(1);
    SetSurfaceDirty(1);
}

// --------------------------------------------------------------- buttons

int CScenarioButton::OnMouseEnter(UiEventRecord& ev) {
    // TrackHover polls this flag on each pass of the loop, so hovering needs no event of its own.
    hovered = 1;
    return CTextButton::OnMouseEnter(ev);
}

int CScenarioButton::OnMouseLeave(UiEventRecord& ev) {
    // The base result is kept so that the flag can drop after the base has handled the leave.
    const int r = CTextButton::OnMouseLeave(ev);
    hovered = 0;
    return r;
}

namespace {

// B selects the button class, so plain buttons and those that track hovering are built alike.
// Adding to the container and attaching stay with the caller.
template <class B>
B* MakeFacedButton(uint32_t command, uint32_t z, const CRect& rect, uint32_t picture, const char* text, CNode* parent,
                   int largeFont) {
    auto* b = new B;
    b->CreateFromImage(command, z, rect, picture, CaptionColours(kButtonText, kButtonHighlight), text, 0, 0, rect.w, 0,
                       largeFont, parent);
    return b;
}

}  // namespace

// ------------------------------------------------------------ list window

CScenarioListWindow::~CScenarioListWindow() { CScenarioListWindow::Hide(); }

int CScenarioListWindow::ButtonCount() const {
    int n = 0;
    for (CScenarioButton* b : m_buttons) n += b ? 1 : 0;
    return n;
}

// The row named by first is previewed at once, and transition asks for the wipe. The cursor pushed
// at the start is taken back when the parts are built, and the pushed layer stays until Hide.
void CScenarioListWindow::CreateList(uint32_t z, int first, int transition) {
    g_CursorSet.PushCursor(3);
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    CUpdateScope update;
    Create(16, z, CRect{0, 0, 800, 600}, nullptr, 1);
    PushBackground(kNewGameBackdrop, Big5C("重新開始"), this, 0, 1, 1);
    m_preview = new CScenarioPreview;
    m_preview->CreatePreview(CPoint{0, 54}, z + 11, m_count, this);
    m_back = MakeFacedButton<CTextButton>(kBackCommand, z + 256, CRect{696, 552, 96, 40}, kBackButtonPicture,
                                          Big5C("返回"), this, 0);
    AddChild(m_back);
    for (int i = 0; i < m_count; ++i) {
        const ScenarioListEntry& e = g_ScenarioList[i];
        char label[64];
        std::snprintf(label, sizeof label, "%4d%s %s", e.header[2] + 135, Big5C("年"), ScenarioTitle(e));
        // Rows step by 56 pixels: row 6 would start at y = 416 and end at 468, clear of the
        // recommendation button at 496.
        auto* b = MakeFacedButton<CScenarioButton>(static_cast<uint32_t>(i), z + 256, CRect{472, 80 + 56 * i, 308, 52},
                                                   kScenarioButtonPicture, label, this, 1);
        b->entry = i;
        m_buttons[i] = b;
        AddChild(b);
        // The row of scenario 1 moves: it is 0 while scenario 0 is locked and 1 once that is
        // listed. The recommendation button needs it for preview and result.
        if (e.scenario == 1) m_scenarioOne = i;
    }
    // At least six of the persons 0 to 799 must have been seen; with five the button is missing
    // and m_recommend is left alone.
    if (CountSeenHistoricalPersons() > 5) {
        m_recommend = MakeFacedButton<CScenarioButton>(kRecommendCommand, z + 256, CRect{472, 496, 308, 52},
                                                       kRecommendPicture, Big5C("推薦"), this, 1);
        AddChild(m_recommend);
    }
    m_built = true;
    g_CursorSet.PopCursor();
    Show();
    Attach();
    m_preview->Attach();
    m_back->Attach();
    for (CScenarioButton* b : m_buttons)
        if (b) b->Attach();
    if (m_recommend) m_recommend->Attach();
    // Drawn before the wipe, so the screen comes in with its preview complete.
    ShowPreview(first);
    if (transition) TransSlantWipe(0, 1);
    AnimateBackground(1);
}

void CScenarioListWindow::Hide() {
    // RunScenarioChoice hides the window and the destructor calls again; without this test cursor
    // layer and backdrop would be popped twice.
    if (!m_built) return;
    m_built = false;
    CUpdateScope update;
    CContainer::Hide();
    // Taking the pointer by reference lets one helper serve all three kinds of button. The null
    // test covers unused rows and a recommendation button that was not made.
    auto drop = [this](auto*& b) {
        if (!b) return;
        RemoveChild(b);
        DropWindow(b);
    };
    drop(m_back);
    for (CScenarioButton*& b : m_buttons) drop(b);
    drop(m_recommend);
    DropWindow(m_preview);
    Detach();
    PopBackground();
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

void CScenarioListWindow::ShowPreview(int i) {
    CUpdateScope update;
    if (m_preview) m_preview->ShowEntry(i);
}

// Compares with the shown row first, since this runs on each pass and would otherwise redraw
// without end. With no button hovered the last preview remains.
void CScenarioListWindow::TrackHover() {
    for (CScenarioButton* b : m_buttons)
        if (b && b->hovered) {
            if (b->entry != m_preview->ShownEntry()) ShowPreview(b->entry);
            break;
        }
    if (m_recommend && m_recommend->hovered && m_preview->ShownEntry() != m_scenarioOne) ShowPreview(m_scenarioOne);
}

void CScenarioListWindow::Finish(int entry) {
    m_chosen = entry;
    m_done = 1;
}

int CScenarioListWindow::OnRightClick(UiEventRecord& ev) {
    // Holds on until both mouse buttons are up, so the same press is not taken up by the next
    // screen.
    if (CUiManager* ui = GetUiManager())
        while (ui->bIsLeftButtonDown() || ui->bIsRightButtonDown()) g_App.bPumpMessage();
    PlaySound(119);
    // Row 7 lies past the last row and stands for going back; RunScenarioChoice turns it into
    // NO_SCENARIO.
    Finish(7);
    // Larger than each command that OnEvent compares with, so the click is not also taken for a
    // button.
    ev.result = 0x7FFFFFFF;
    return 1;
}

void CScenarioListWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kBackCommand) {
        PlaySound(119);
        Finish(7);
    } else if (command == kRecommendCommand) {
        PlaySound(120);
        // The recommendation is scenario 1 plus this mark, which RunScenarioChoice passes on to
        // its caller.
        m_recommended = 1;
        ShowPreview(m_scenarioOne);
        Finish(m_scenarioOne);
    } else if (command < static_cast<uint32_t>(m_count)) {
        PlaySound(120);
        ShowPreview(static_cast<int>(command));
        Finish(static_cast<int>(command));
    }
}

// Has its own loop instead of RunModal so that hovering can be tracked between polls. A global
// close request ends it too and counts as going back.
int CScenarioListWindow::RunLoop() {
    CUiManager* ui = GetUiManager();
    if (ui) ui->FlushInput();
    while (!m_done && !g_ModalClose) {
        TrackHover();
        g_App.bPumpMessage();
        g_App.bPumpMessage();
        UiEventRecord ev{};
        if (ui) ui->PollInputKeepOrigin(ev);
    }
    return m_done ? m_chosen : 7;
}

// Returns the scenario's number, not its row. On going back or on failure it gives NO_SCENARIO and
// leaves year, month and day untouched; *recommended is already 0 by then.
int RunScenarioChoice(int* yearIndex, int* month, int* day, int* recommended, int transition) {
    if (recommended) *recommended = 0;
    if (!yearIndex || !month || !day || !recommended) return CScenarioFile::NO_SCENARIO;
    SetCaptionText(Big5C("請選擇劇本"));
    const int count = EnumerateScenarios();
    if (count == 0) {
        // Not even the first scenario's header can be read.
        ReportUnreadableScenario(1);
        return CScenarioFile::NO_SCENARIO;
    }
    CScenarioListWindow window(count);
    window.CreateList(11, 0, transition);
    if (g_unreadableScenario >= 0) {
        const int failed = g_unreadableScenario;
        // Cleared before the report, so a failure is told once and the next visit to the list
        // starts clean.
        g_unreadableScenario = -1;
        ReportUnreadableScenario(failed);
    }
    const int entry = window.RunLoop();
    const int used = window.Recommended();
    window.Hide();
    // Catches the 7 of a cancelled list as well as a negative row.
    if (entry < 0 || entry >= count) return CScenarioFile::NO_SCENARIO;
    const ScenarioListEntry& e = g_ScenarioList[entry];
    *yearIndex = e.header[2];
    *month = e.header[3];
    *day = e.header[4];
    *recommended = used;
    return static_cast<int>(e.scenario);
}

// Holds a single number: a later failure replaces one not yet told.
void NoteUnreadableScenario(int scenario) { g_unreadableScenario = scenario; }

// Builds the name from the number, so scenario 3 is reported as TW\Snr3_TW.QZR, both in the
// support log and in the box.
void ReportUnreadableScenario(int scenario) {
    char name[32];
    std::snprintf(name, sizeof name, "TW\\Snr%d_TW.QZR", scenario);
    AppendSupportLogLine(Big5("劇本檔案") + " " + name + " " + Big5("無法讀取（檔案遺失、不完整或已損壞）"));
    ShowErrorBox(Big5C("劇本檔案 %s 無法讀取，無法開始新遊戲。"), name);
}

// ------------------------------------------------------------------ debut

int RunOfficerDebutList(uint32_t* ids, uint32_t* chosen, int count) {
    // Both arrays need room for count entries. The result is the number chosen, possibly 0, or -1
    // for bad arguments or a cancelled list; RunOfficerDebut relies on that difference.
    if (!ids || !chosen || count <= 0) return -1;
    int listed[REGISTERED_OFFICER_COUNT];
    // The local array has room for all registered officers; the smaller of the two numbers keeps
    // the copy into ids within the caller's array.
    const int n = std::min(ListRegisteredOfficers(listed, 1), count);
    for (int i = 0; i < n; ++i) ids[i] = static_cast<uint32_t>(listed[i]);
    // The list shows the officers from the person rows.
    ImportRegisteredOfficers();
    int result = -1;
    {
        COfficerDebutListWindow window(ids, n, nullptr);
        window.Create(kDebutListZ);
        const int32_t picked = RunModal();
        if (picked >= 0) {
            result = std::min(window.SelectedCount(), count);
            // The selection is copied while the window still exists, with the result already
            // capped at count.
            for (int i = 0; i < result; ++i) chosen[i] = window.Selection()[static_cast<size_t>(i)];
        }
        window.Destroy();
    }
    // Only the chosen ones enter the world afterwards.
    for (int i = 0; i < REGISTERED_OFFICER_COUNT; ++i) GetPersonTable().GetAnyPerson(800 + i).SetDebuted(0);
    return result;
}

// Returns 1 to go on and 0 when the list was cancelled. Having no registered officers or answering
// no also counts as going on.
int RunOfficerDebut() {
    if (ListRegisteredOfficers(nullptr, 1) == 0) return 1;
    SetCaptionText("");
    PushBackground(kNewGameBackdrop, Big5C("選擇登場新武將"), nullptr, 1, 1, 1);
    int result = 1;
    if (TalkAskYesNoText(Big5C("要讓您製作的新武將在遊戲中登場嗎？"), nullptr) == 1) {
        SetCaptionText(Big5C("請選擇欲使其登場於遊戲的新武將"));
        // The question's box would stay over the list.
        g_MessageWindow.HidePictures();
        uint32_t ids[REGISTERED_OFFICER_COUNT], chosen[REGISTERED_OFFICER_COUNT];
        const int n = RunOfficerDebutList(ids, chosen, REGISTERED_OFFICER_COUNT);
        if (n < 0) {
            result = 0;
        } else {
            for (int i = 0; i < n; ++i) {
                // Only ids of registered officers may be written: id 803 stands for slot 3, and
                // anything outside that range has no slot to read.
                if (chosen[i] < 800 || chosen[i] >= 800 + REGISTERED_OFFICER_COUNT) continue;
                const int id = static_cast<int>(chosen[i]);
                GetPersonTable().SetRegisteredOfficer(id,
                                                      reinterpret_cast<const uint8_t*>(GetRegisteredSlot(id - 800)));
                // RunOfficerDebutList has cleared the debut mark of all registered officers, so it
                // is set again here for the chosen ones, after their saved data is in place.
                GetPersonTable().GetOfficer(id).SetDebuted(1);
            }
        }
    }
    PopBackground();
    return result;
}

// ------------------------------------------------------------ protagonist

int ListProtagonistCandidates(uint32_t* out) {
    // With a null out the candidates are just counted. Otherwise out needs room for OFFICER_COUNT
    // ids.
    int n = 0;
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        CPerson& p = GetPersonTable().GetAnyPerson(id);
        if (!p.bExists()) continue;
        // Changes the world even in a counting call, and does so before the test for having been
        // met, so unlisted persons are released too.
        if (p.GetClass() == 0) ReleasePersonFromService(id, 1);
        // Ids from 800 up need not have been met; the others do.
        if (!(IsPersonMet(id) || id >= 800)) continue;
        if (out) out[n] = static_cast<uint32_t>(id);
        ++n;
    }
    return n;
}

int ChooseProtagonist() {
    // Has room for all officers plus the five recommended ones that scenario 1 may add.
    std::vector<uint32_t> ids(OFFICER_COUNT + kRecommendedCount);
    int n = ListProtagonistCandidates(ids.data());
    if (g_Shell.nGetScenario() == 1) {
        // Adds those that are missing, so n is at least five from here on. The search stops at n
        // because the rest of the vector is zeros, which would look like person 0.
        for (int id : {517, 279, 740, 587, 549})
            if (std::find(ids.begin(), ids.begin() + n, static_cast<uint32_t>(id)) == ids.begin() + n)
                ids[n++] = static_cast<uint32_t>(id);
    }
    SetCaptionText(Big5C("請選擇主角"));
    // Exactly five candidates in scenario 1 means there is nobody besides the recommended ones,
    // and the story panels replace the person window.
    if (g_Shell.nGetScenario() == 1 && n == kRecommendedCount) return ChooseRecommendedProtagonist();
    if (n == 0) return PERSON_NONE;
    uint32_t index = 0;
    const int chosen =
        RunPersonWindow(ids.data(), &index, static_cast<uint32_t>(n), 256, 1, nullptr, kPersonView, 1, 1);
    // The index comes back from the window, so it is tested against n before it is used to look up
    // an id.
    if (!chosen || index >= static_cast<uint32_t>(n) || ids[index] >= PERSON_BOUND) return PERSON_NONE;
    return static_cast<int>(ids[index]);
}

namespace {

// A story panel: three frames (normal, pressed, hover) drawn from its
// picture with the person's portrait, name and age, the story's title and
// its description.
class CStoryPanel : public CSpriteButton {
public:
    void Setup(int slot, uint32_t z, CNode* parent) {
        // The panels step by 94 pixels; the last one starts at y = 440 and ends at 532, above the
        // back button at 552.
        CControl::Create(kFirstStoryCommand + static_cast<uint32_t>(slot), z, CRect{64, 64 + 94 * slot, 672, 92},
                         parent);
        faceSurface = new CSurface;
        // One sheet holds the three frames side by side, 2016 pixels wide, with frame f starting
        // at 672 * f.
        faceSurface->bCreate(kFormat555, CSize{672 * 3, 92}, nullptr, nullptr, 0, nullptr, 0);
        faceSurface->SetColourKey16(0x8000);
        faceSurface->FillRect(nullptr, 0x8000);
        CSurface* panel = LoadPicture(kStoryPanels[slot]);
        const int person = kRecommendedPersons[slot];
        CPerson& p = GetPersonTable().GetAnyPerson(person);
        CSurface face;
        const int hasFace = DrawPersonPortrait(&face, person, 0);
        if (hasFace && face.Format() == kFormat8) face.SetColourKey8(0);
        for (int f = 0; f < 3; ++f) {
            // The pressed frame is drawn one pixel right and down, starting at (673, 1); portrait
            // and texts take the same offset through dx and dy.
            const int dx = 672 * f + (f == 1 ? 1 : 0), dy = f == 1 ? 1 : 0;
            DrawPicture(faceSurface, panel, dx, dy);
            if (hasFace) DrawPicture(faceSurface, &face, dx + 30, dy + 6);
            CTextPrinter printer(faceSurface);
            printer.SetRect(dx, dy, 672, 92);
            printer.SetColour(f == 2 ? 0x4520 : 0x1084);
            printer.SetGlyphSize(CSize{12, 24});
            printer.PrintAtXY(126, 32, p.GetFullName().c_str());
            printer.SetColour(kStoryColours[slot]);
            printer.PrintAtXY(310, 12, Big5C(kStoryTitles[slot]));
            printer.SetGlyphSize(CSize{8, 16});
            printer.SetColour(0x1084);
            char age[32];
            std::snprintf(age, sizeof age, Big5C("%d歲"), p.GetAge());
            printer.PrintAtXY(126, 64, age);
            // Moves the printer's origin to the description column, so it has to follow the texts
            // placed relative to the whole panel. Each frame starts with a new printer.
            printer.SetRect(dx + 310, dy + 44, 320, 36);
            printer.spacingY = 4;
            printer.PrintAtXY(0, 0, g_MessageText.GetText(kStoryMessages[slot]));
        }
        // Panel and portrait serve all three frames, so they are released after the loop.
        FreePicture(panel);
        if (hasFace) face.Free();
        faceSurface->SetDirty(1);
        BuildFaces(0x07);
        buttonFlags2 |= kEnabled;
    }
};

}  // namespace

CRecommendedProtagonistWindow::~CRecommendedProtagonistWindow() { CRecommendedProtagonistWindow::Hide(); }

// Builds all five panels and the back button under one update, so they appear together.
void CRecommendedProtagonistWindow::ShowWindow() {
    g_CursorSet.PushCursor(3);
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    CUpdateScope update;
    Create(0, 1, CRect{0, 0, 800, 600}, nullptr, 1);
    PushBackground(kNewGameBackdrop, Big5C("重新開始"), this, 0, 1, 1);
    m_back = MakeFacedButton<CTextButton>(kStoryBackCommand, 1280, CRect{716, 552, 72, 40}, kBackButtonPicture,
                                          Big5C("返回"), this, 0);
    AddChild(m_back);
    for (int k = 0; k < kRecommendedCount; ++k) {
        auto* panel = new CStoryPanel;
        panel->Setup(k, 256, this);
        m_panels[k] = panel;
        AddChild(panel);
    }
    m_built = true;
    g_CursorSet.PopCursor();
    Show();
    Attach();
    m_back->Attach();
    for (CControl* p : m_panels) p->Attach();
    AnimateBackground(1);
}

void CRecommendedProtagonistWindow::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope update;
    CContainer::Hide();
    // No null tests are needed: m_built is set only after the back button and all five panels
    // exist.
    RemoveChild(m_back);
    DropWindow(m_back);
    for (CControl*& p : m_panels) {
        RemoveChild(p);
        DropWindow(p);
    }
    Detach();
    PopBackground();
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

int CRecommendedProtagonistWindow::OnRightClick(UiEventRecord& ev) {
    PlaySound(119);
    return RequestModalClose(ev);
}

void CRecommendedProtagonistWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kStoryBackCommand) {
        PlaySound(119);
        RequestModalClose(ev);
    } else if (command >= kFirstStoryCommand && command < kFirstStoryCommand + kRecommendedCount) {
        PlaySound(120);
        // Command 4098 becomes slot 0 and 4102 slot 4, the index into kRecommendedPersons.
        g_ModalResult = static_cast<int32_t>(command - kFirstStoryCommand);
    }
}

// Leaving the person window without a choice leads back to the panels; only leaving the panels
// gives PERSON_NONE.
int ChooseRecommendedProtagonist() {
    for (;;) {
        int32_t slot;
        {
            CRecommendedProtagonistWindow window;
            window.ShowWindow();
            slot = RunModal();
            // The inner block destroys the panel window before the person window opens over a
            // backdrop of its own.
            window.Hide();
        }
        if (slot < 0 || slot >= kRecommendedCount) return PERSON_NONE;
        PushBackground(kNewGameBackdrop, Big5C("選擇主角"), nullptr, 0, 1, 1);
        uint32_t ids[kRecommendedCount];
        for (int k = 0; k < kRecommendedCount; ++k) ids[k] = static_cast<uint32_t>(kRecommendedPersons[k]);
        // Opens at the clicked story, but all five persons are handed over, so the answer is read
        // from the returned index and not from slot.
        uint32_t index = static_cast<uint32_t>(slot);
        const int chosen = RunPersonWindow(ids, &index, kRecommendedCount, 256, 1, nullptr, kPersonView, 1, 1);
        PopBackground();
        if (chosen && index < kRecommendedCount) return static_cast<int>(ids[index]);
    }
}

int RunProtagonistAbilities() {
    SetCaptionText(Big5C("請輸入主角的能力"));
    // With 800 or more persons seen the abilities open in the edited mode, below that in the
    // rolled one. CountSeenPersons is a different count from CountSeenHistoricalPersons, which
    // stops at id 799.
    const uint32_t mode = CountSeenPersons() >= 800 ? kPersonEdited : kPersonRolled;
    return BrowsePersonWindow(g_Shell.nGetProtagonistId(), 256, 0, nullptr, mode, 1, 1);
}
