/*
 * Saves and loads whole games by slot and runs the screen on which the player picks one. The
 * bodies carry no tags, so writing, loading, snapshot and restore all keep one order: world,
 * navigator, events, with the shell's block last in a file. A load checks what it can on the bytes
 * first, then takes a snapshot and puts it back if a body fails. The slot screen owns nine panels,
 * each drawn from its file's header alone; a click sets g_ModalResult, and the function that ran
 * the modal loop acts on it.
 */
#include "shell/save_slots.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "events/event_manager.h"
#include "platform/platform.h"
#include "shell/background_layer.h"
#include "shell/file_reports.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "ui/cursor_set.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/catalogue.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/player.h"
#include "world/world_data.h"
#include "worldmap/map_picture_cache.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

constexpr uint32_t kSaveMessage = 4044;
constexpr uint32_t kLoadQuestion = 21031;
constexpr uint32_t kSaveQuestion = 21032;
// Counted from the start of the file. Inside CSaveFile::Body(), which lacks the header, the same
// record begins at WORLD_SAVED_SIZE.
constexpr uint32_t kNavigatorOffset = CSaveFile::HEADER_SIZE + WORLD_SAVED_SIZE;
// The shell's block is found by counting this many bytes back from the end, so the length of the
// event block before it need not be known.
constexpr size_t kShellBlockSize = sizeof(ShellSaveRecord);
const char* UnusableText() { return Big5C("這筆儲存資料無法使用"); }

// Saves the three bodies that a failed load would otherwise leave half taken.
std::vector<uint8_t> SnapshotBodies() {
    // The shell has no part in the snapshot; bReadSaveGame reads its block last, after the other
    // bodies have loaded.
    CSaveMemoryStream stream;
    stream.OpenForWrite();
    g_World.bSave(&stream);
    g_Navigator.Save(&stream);
    GetEventManager()->bSave(&stream);
    return stream.Bytes();
}

void RestoreBodies(std::vector<uint8_t> bytes) {
    CSaveMemoryStream stream;
    stream.OpenForRead(std::move(bytes));
    // Must read in the order SnapshotBodies wrote: each body starts where the one before it
    // stopped.
    g_World.bLoad(&stream);
    g_Navigator.Load(&stream);
    GetEventManager()->bLoad(&stream);
}

}  // namespace

std::string SaveSlotFileName(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "SaveDat%d.QZR", slot);
    return name;
}

int bIsShellRecordSound(const uint8_t* block) {
    // Copied out because the block may lie at an odd address inside the image. The caller
    // guarantees that sizeof(ShellSaveRecord) bytes are there.
    ShellSaveRecord r;
    std::memcpy(&r, block, sizeof r);
    if (r.currentPlace > 275 || r.facility > 45 || r.scenario > 8) return 0;
    for (uint16_t p : r.markedPlaces)
        if (p > 275) return 0;
    return 1;
}

int bIsSaveGameLoadable(const uint8_t* bytes, size_t length) {
    if (!bIsSaveImageSound(bytes, length)) return 0;
    // The smallest possible file has an empty event block. Without this floor the navigator copy
    // could run past the end, and the shell block could overlap the records before it.
    if (length < kNavigatorOffset + sizeof(NavigatorSaveRecord) + kShellBlockSize) return 0;
    NavigatorSaveRecord nav;
    std::memcpy(&nav, bytes + kNavigatorOffset, sizeof nav);
    if (!bIsNavigatorRecordSound(nav)) return 0;
    if (!bIsShellRecordSound(bytes + length - kShellBlockSize)) return 0;
    SaveHeader header;
    std::memcpy(&header, bytes, sizeof header);
    // The header and the shell's block each hold a scenario number, and each is checked on its
    // own.
    return header.scenario <= 8 ? 1 : 0;
}

int bIsSaveFileLoadable(const char* name, int saveFolder) {
    CSaveFile file;
    if (!file.bOpenForLoad(name, saveFolder)) return 0;
    // Joins header and body again into the image that bIsSaveGameLoadable expects; its size equals
    // the fileSize field, since bOpenForLoad has already compared the two.
    std::vector<uint8_t> whole(CSaveFile::HEADER_SIZE + file.Body().size());
    std::memcpy(whole.data(), &file.Header(), CSaveFile::HEADER_SIZE);
    std::memcpy(whole.data() + CSaveFile::HEADER_SIZE, file.Body().data(), file.Body().size());
    return bIsSaveGameLoadable(whole.data(), whole.size());
}

int bWriteSaveGame(const char* name, uint32_t folder) {
    CSaveFile file;
    if (!file.bCreate(name, folder)) return 0;
    file.WriteSummary();
    int ok = g_World.bSave(&file);
    // The call stands left of && so that it runs even after an earlier failure; ok still keeps
    // that failure to the end.
    ok = g_Navigator.Save(&file) && ok;
    ok = GetEventManager()->bSave(&file) && ok;
    ok = g_Shell.bSave(file) && ok;
    if (!ok) {
        file.Close();  // the temporary file goes; the old save stays
        return 0;
    }
    return file.CloseAfterSave();
}

int bReadSaveGame(const char* name, int saveFolder) {
    // A refusal is told to the player: the save's kind and name, what was
    // wrong, and that the title comes back.
    const bool guided = saveFolder == 0 && std::strcmp(name, GUIDED_START_FILE) == 0;
    // Each refusal goes through here, so a return of 0 from this function has already been
    // reported to the player.
    auto refuse = [&](const char* what) {
        ReportUnreadableFile(guided ? "教學存檔" : "存檔", name, what, "回到標題畫面");
        return 0;
    };
    CSaveFile file;
    if (!file.bOpenForLoad(name, saveFolder)) return refuse("檔案遺失、大小或檢查和不符");
    const std::vector<uint8_t>& body = file.Body();
    // The same floor as in bIsSaveGameLoadable, less the 512 header bytes that Body() leaves out.
    if (body.size() < WORLD_SAVED_SIZE + sizeof(NavigatorSaveRecord) + kShellBlockSize) return refuse("檔案不完整");
    NavigatorSaveRecord nav;
    // Looks into the body directly and does not move the read cursor, so the world still loads
    // from the first byte.
    std::memcpy(&nav, body.data() + WORLD_SAVED_SIZE, sizeof nav);
    if (!bIsNavigatorRecordSound(nav) || !bIsShellRecordSound(body.data() + body.size() - kShellBlockSize) ||
        file.Header().scenario > 8)
        return refuse("場景或劇本資料超出範圍");
    g_CursorSet.PushCursor(3);
    // Taken after the checks on the bytes, so the refusals above have nothing to put back. From
    // here to the end of the shell's block the running game may be half replaced.
    std::vector<uint8_t> before = SnapshotBodies();
    // The world takes its body only when all of it is sound.
    int ok = g_World.bLoad(&file);
    // Unlike saving, loading stops at the first failure: a body that stopped early would leave the
    // next one reading from the wrong place.
    if (ok) ok = g_Navigator.Load(&file);
    if (ok) ok = GetEventManager()->bLoad(&file);
    // The shell's block must end the file exactly.
    if (ok) ok = file.nGetByteCount() + kShellBlockSize == body.size() ? 1 : 0;
    // Reached only when the three bodies used up exactly the bytes before the block. With a
    // 72-byte block and a body of 10000, the count must stand at 9928.
    if (ok) ok = g_Shell.ReadFromSave(file);
    if (!ok) {
        RestoreBodies(std::move(before));
        // Popped before the report, as on the successful path, so the cursor pushed above does not
        // stay behind.
        g_CursorSet.PopCursor();
        return refuse("世界、事件或場景資料已損壞");
    }
    // Empties the vector that body refers to, so body must not be used below.
    file.Close();
    ResetMapBlockSlots();
    g_CursorSet.PopCursor();
    return 1;
}

int bLoadGame() {
    const uint32_t slot = g_Shell.nGetLoadSlot();
    // The compare is unsigned: a stored -1 would read as 4294967295 and be turned away, as would
    // 10. The player gets no report in this case.
    if (slot >= SAVE_SLOT_COUNT) return 0;
    return bReadSaveGame(SaveSlotFileName(static_cast<int>(slot)).c_str(), 1);
}

int bLoadGuidedStart() { return bReadSaveGame(GUIDED_START_FILE, 0); }

int CountSaveFiles() {
    // A slot file that stands there but cannot be used counts too: its panel
    // names it to the player, who would otherwise find the load item gone
    // without a word.
    int n = 0;
    for (int i = 0; i < SAVE_SLOT_COUNT; ++i) n += bFileIsPresent(SaveSlotFileName(i).c_str(), FOLDER_SAVE) ? 1 : 0;
    return n;
}

FileTimeParts FormatFileTime(const std::string& nativePath) {
    FileTimeParts parts;
    const std::time_t t = static_cast<std::time_t>(plat::FileWriteTime(nativePath));
    // A time of zero or less counts as unknown and gives the all-zero parts.
    if (t <= 0) return parts;
    const std::tm* lt = std::localtime(&t);
    if (!lt) return parts;
    // localtime answers a pointer to storage that a later call may overwrite, so the fields are
    // copied at once.
    const std::tm local = *lt;
    // tm counts years from 1900 and months from 0: a tm_year of 100 and tm_mon of 0 become 2000
    // and 1.
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    return parts;
}

// ---------------------------------------------------------------- panels

namespace {

constexpr int kPanelW = 256, kPanelH = 152;
constexpr uint16_t kSaveSlotsValueColour = 0x1084;
constexpr uint16_t kDisabledColour = 8456;
constexpr uint16_t kArmyLineColour = 23680;

const char* SlotNumeral(int slot) {
    static constexpr std::string_view kNumerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    // Slots count from 0 and the numerals from one, so slot 0 shows "一"; a slot outside 0..8 gives
    // an empty text.
    return slot >= 0 && slot < 9 ? Big5C(kNumerals[slot]) : "";
}

}  // namespace

// Drops the seconds: 3725 s is 62 minutes and prints as 1:02 with the hour padded to eight places,
// while 3599 s stays below the hour and prints 59 with the minute sign.
std::string CSlotPanel::PlayTimeText(uint32_t seconds) {
    const uint32_t minutes = seconds / 60;
    char text[32];
    if (minutes >= 60) std::snprintf(text, sizeof text, "%8u:%02u", minutes / 60, minutes % 60);
    else std::snprintf(text, sizeof text, "%2u%s", minutes, Big5C("分"));
    return text;
}

CSlotPanel::~CSlotPanel() = default;

void CSlotPanel::Setup(int slot, int mode, uint32_t pictureId, CNode* parent) {
    m_slot = slot;
    m_mode = mode;
    m_pictureId = pictureId;
    const CPoint at = CSlotScreen::PanelOrigin(slot);
    // The command carries the slot: slot 4 sends 260, and OnEvent subtracts kPanelCommand to get 4
    // back. The nine panels use 256..264, clear of the back button's 272.
    CControl::Create(CSlotScreen::kPanelCommand + static_cast<uint32_t>(slot), 256, CRect{at.x, at.y, kPanelW, kPanelH},
                     parent);
    faceSurface = new CSurface;
    faceSurface->bCreate(kFormat555, CSize{kPanelW * 4, kPanelH}, nullptr, nullptr, 0, nullptr, 0);
    // DrawFaces fills the surface with this same value, so whatever a face leaves undrawn stays
    // transparent. It lies outside the 15 colour bits of a 555 pixel.
    faceSurface->SetColourKey16(0x8000);
    // Comes after the surface is made, because DrawFaces does nothing without one.
    Reload();
}

void CSlotPanel::Reload() {
    CSaveFile file;
    const std::string name = SaveSlotFileName(m_slot);
    // Flag 0 lets a header of another version show its summary; the full check, version included,
    // waits until the player chooses to load the slot.
    m_hasData = file.bOpenHeaderOnly(name.c_str(), 0);
    m_readState = m_hasData ? 0 : 2;
    if (m_hasData) {
        m_header = file.Header();
        m_time = FormatFileTime(ResolveFolderPath(name.c_str(), FOLDER_SAVE));
    } else {
        // Clears what an earlier Reload left, so a panel whose file has gone does not keep the old
        // summary.
        std::memset(&m_header, 0, sizeof m_header);
        m_time = FileTimeParts{};
    }
    file.CloseHeaderOnly();
    // A file whose header cannot be read (damaged, empty, a folder in its
    // place, one the player may not read) is shown as unusable, not as an
    // empty slot; it is left as it is.
    m_unusable = !m_hasData && bFileIsPresent(name.c_str(), FOLDER_SAVE) ? 1 : 0;
    DrawFaces();
    // When saving, any slot can be picked. When loading, an empty slot is disabled, but an
    // unusable one stays clickable so that OnEvent can tell the player about it.
    SetEnabled(m_mode == 1 || m_hasData || m_unusable);
}

void CSlotPanel::DrawFaces() {
    if (!faceSurface) return;
    // Wipes the earlier faces first; otherwise old text would show through where the new text is
    // shorter.
    faceSurface->FillRect(nullptr, 0x8000);
    for (int face = 0; face < 4; ++face) DrawFace(faceSurface, face);
    faceSurface->SetDirty(1);
    BuildFaces(0x0F);
}

void DrawSlotPanelPortrait(CSurface* surface, const SaveHeader& header, CPoint at) {
    if (!surface) return;
    // The face parts come from the header, not from the person table, which holds the officers of
    // the running game.
    if (bIsRegisteredOfficerId(header.protagonist)) {
        DrawSlotFace(surface, header.protagonist, header.faceNumber, header.faceParts, &at);
        return;
    }
    CSurface portrait;
    if (LoadArchiveImage(&portrait, static_cast<uint32_t>(GetSmallFaceImageId(header.faceNumber)), 0)) {
        // Index 0 is made transparent only for palette pictures; another format is drawn without a
        // key.
        if (portrait.Format() == kFormat8) portrait.SetColourKey8(0);
        const CRect to{at.x, at.y, portrait.width, portrait.height};
        surface->Blit(&portrait, &to, nullptr, 255);
    }
}

void CSlotPanel::DrawFace(CSurface* s, int face) {
    // The faces lie side by side, so face 2 starts at x 512. The pressed face is moved one pixel
    // right and down, which makes the panel seem to sink.
    const int dx = kPanelW * face + (face == kFacePressed ? 1 : 0);
    const int dy = face == kFacePressed ? 1 : 0;
    CSurface picture;
    if (g_ImageLibrary.LoadImageCopy(&picture, m_pictureId)) {
        picture.SetColourKey8(0);
        const CRect dest{dx, dy, kPanelW, kPanelH};
        s->Blit(&picture, &dest, nullptr, 255);
        picture.Free();
    }
    const bool disabled = face == kFaceDisabled;
    const uint16_t labelColour = disabled ? kDisabledColour : m_mode == 1 ? 1140 : 3392;
    const uint16_t valueColour = disabled ? kDisabledColour : kSaveSlotsValueColour;
    CTextPrinter printer(s);
    printer.SetRect(dx, dy, kPanelW, kPanelH);
    printer.SetColour(labelColour);
    printer.PrintAtXY(34, 14, Big5C("總時間"));
    printer.PrintAtXY(34, 34, Big5C("儲存日"));
    const std::string armyLine = HeaderText(m_header.armyLine, sizeof m_header.armyLine);
    // The army line starts at this same x 96, y 124, so the label is left out when there is one to
    // draw.
    if (!(m_hasData && !armyLine.empty())) printer.PrintAtXY(96, 124, Big5C("現在地"));
    printer.PrintAtXY(6, 8, SlotNumeral(m_slot));
    if (m_unusable) {
        printer.SetColour(valueColour);
        printer.PrintAtXY(96, 84, UnusableText());
    }
    // An empty or unusable slot ends here with its labels; everything below reads the header and
    // the file time.
    if (!m_hasData) return;
    printer.SetColour(valueColour);
    char text[64];
    if (m_header.scenario == 6) std::snprintf(text, sizeof text, "#X");
    else std::snprintf(text, sizeof text, "#%d", m_header.scenario);
    printer.PrintAtXY(96, 64, text);
    // Year, month and day are stored from zero: 0, 0, 0 prints as year 129, month 1, day 1.
    std::snprintf(text, sizeof text, Big5C("%4d年%2d月%2d日"), PanelYear(m_header), m_header.month + 1,
                  m_header.day + 1);
    printer.PrintAtXY(120, 64, text);
    const std::string name = HeaderText(m_header.familyName, sizeof m_header.familyName) +
                             HeaderText(m_header.givenName, sizeof m_header.givenName);
    printer.PrintAtXY(96, 84, name.c_str());
    printer.PrintAtXY(96, 104, HeaderText(m_header.factionName, sizeof m_header.factionName).c_str());
    // The class title ends at x 248.
    const char* title = GetClassTitle(m_header.displayClass);
    // Right-aligned at 8 pixels a byte: a title of four double-byte characters is 8 bytes long and
    // starts at 248 - 64 = 184.
    printer.PrintAtXY(248 - 8 * static_cast<int>(std::strlen(title)), 104, title);
    // The protagonist's face as the header keeps it: the file may be from
    // another game than the one running.
    DrawSlotPanelPortrait(s, m_header, CPoint{dx + 8, dy + 64});
    if (!armyLine.empty()) {
        printer.SetColour(disabled ? kDisabledColour : kArmyLineColour);
        printer.PrintAtXY(96, 124, armyLine.c_str());
        printer.SetColour(valueColour);
    } else {
        printer.PrintAtXY(152, 124, HeaderText(m_header.locationName, sizeof m_header.locationName).c_str());
    }
    const std::string play = PlayTimeText(m_header.playSeconds);
    // Both forms end at x 242 at 8 pixels a byte: the 11 bytes of the hour form take 88 from 154,
    // the 4 of the minute form 32 from 210. The test must match the one in PlayTimeText.
    printer.PrintAtXY(m_header.playSeconds / 60 >= 60 ? 154 : 210, 14, play.c_str());
    std::snprintf(text, sizeof text, "%4d/%2d/%2d", m_time.year, m_time.month, m_time.day);
    printer.PrintAtXY(90, 34, text);
    std::snprintf(text, sizeof text, "%5d:%02d", m_time.hour, m_time.minute);
    printer.PrintAtXY(178, 34, text);
}

// ---------------------------------------------------------------- screen

CSlotScreen::~CSlotScreen() { Destroy(); }

void CSlotScreen::CreateScreen(int mode, int fromTitle) {
    m_mode = mode;
    CUiManager* ui = GetUiManager();
    // Destroy undoes this with PopLayer, and the PushBackground below with PopBackground.
    if (ui) ui->PushLayer(nullptr);
    CScreenBuffer* sb = GetScreenBuffer();
    // Held open until the whole screen is built and attached, so the player does not see it come
    // together piece by piece.
    if (sb) sb->BeginUpdate();
    g_CursorSet.PushCursor(3);
    Create(0x7000, 1, CRect{0, 0, 800, 600}, nullptr, 1);
    const char* caption = mode == 1 ? Big5C("儲存") : Big5C("載入");
    PushBackground(529673, caption, this, 0, 1, 0);
    const uint32_t picture = mode == 1 ? 536577 : 536576;
    for (int i = 0; i < SAVE_SLOT_COUNT; ++i) {
        m_panels[i] = new CSlotPanel;
        m_panels[i]->Setup(i, mode, picture, this);
        AddChild(m_panels[i]);
    }
    m_back = CTextButton::CTextButtonCreate(kBackCommand, 256, CRect(712, 552, 72, 40), 15, Big5C("停止"), this);
    AddChild(m_back);
    // Created with the screen as parent but not passed to AddChild, which is why Destroy has no
    // RemoveChild for it.
    m_caption = new CCanvasWindow;
    m_caption->CreateCanvas(CPoint{24, 16}, 257, CSize{80, 32}, this);
    CTextPrinter printer(m_caption->OwnedSurface());
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(0x1084);
    printer.PrintAtXY(0, 4, caption);
    m_caption->OwnedSurface()->SetDirty(1);
    // Set only when every pointer is filled, because Destroy uses them without testing for null.
    m_built = true;
    g_CursorSet.PopCursor();
    Show();
    Attach();
    for (CSlotPanel* p : m_panels) p->Attach();
    m_back->Attach();
    m_caption->Attach();
    if (fromTitle) TransSlantWipe(0, 1);
    if (sb) sb->EndUpdate();
    AnimateBackground(1);
}

void CSlotScreen::Destroy() {
    // Runs once per CreateScreen: callers destroy the screen themselves, and the destructor's
    // second call returns here.
    if (!m_built) return;
    m_built = false;
    CUpdateScope update;
    for (CSlotPanel*& p : m_panels) {
        // Each panel leaves the container before it is deleted, so the screen keeps no pointer to
        // freed memory.
        RemoveChild(p);
        p->Detach();
        p->Reset();
        delete p;
        p = nullptr;
    }
    RemoveChild(m_back);
    m_back->Detach();
    m_back->Reset();
    delete m_back;
    m_back = nullptr;
    m_caption->Detach();
    m_caption->Reset();
    delete m_caption;
    m_caption = nullptr;
    Detach();
    PopBackground();
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

int CSlotScreen::OnRightClick(UiEventRecord& ev) {
    g_GameSound.PlaySE(119, 0, 1, 0);
    return RequestModalClose(ev);
}

void CSlotScreen::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick) return;
    const uint32_t command = static_cast<uint32_t>(ev.result);
    if (command == kBackCommand) {
        g_GameSound.PlaySE(119, 0, 1, 0);
        // 10 lies outside the slots 0..8, so both callers can tell it from a choice.
        g_ModalResult = 10;
        return;
    }
    if (command < kPanelCommand || command >= kPanelCommand + SAVE_SLOT_COUNT) return;
    const int slot = static_cast<int>(command - kPanelCommand);
    g_GameSound.PlaySE(118, 0, 1, 0);
    if (m_mode == 1) {
        // Any answer but yes leaves g_ModalResult alone, and the player is back on the slot
        // screen.
        if (TalkAskYesNoText(g_MessageText.GetText(kSaveQuestion), nullptr) == 1) g_ModalResult = slot;
        return;
    }
    if (TalkAskYesNoText(g_MessageText.GetText(kLoadQuestion), nullptr) != 1) return;
    // Checks the whole file without touching the running game, so a bad one is found while the
    // player is still on this screen.
    if (bIsSaveFileLoadable(SaveSlotFileName(slot).c_str(), 1)) {
        g_ModalResult = slot;
        return;
    }
    TalkText(UnusableText(), nullptr);
    g_GameSound.PlaySE(119, 0, 1, 0);
    g_ModalResult = 10;
}

// Only picks a slot; nothing is loaded here.
int nChooseSaveSlot(int fromTitle) {
    CSlotScreen screen;
    screen.CreateScreen(0, fromTitle);
    const int32_t result = RunModal();
    // The screen goes inside an update that stays open: the slot screen
    // stays in sight until the next screen comes in through its own
    // transition and closes the update.
    BeginScreenUpdate();
    // Called by hand so that the panels and the layer go after BeginScreenUpdate; left to the
    // destructor, the order would hang on the end of the scope.
    screen.Destroy();
    return result;
}

int bSaveGame() {
    CSlotScreen screen;
    screen.CreateScreen(1, 0);
    const int32_t slot = RunModal();
    int written = 0;
    // Back (10) and right click (-1) fail this test and return 0 without writing anything.
    if (slot >= 0 && slot < SAVE_SLOT_COUNT) {
        g_CursorSet.PushCursor(3);
        written = bWriteSaveGame(SaveSlotFileName(slot).c_str());
        // Runs after a failed write too, so the panel shows what the slot file now holds while the
        // message is up.
        if (CSlotPanel* panel = screen.Panel(slot)) panel->Reload();
        g_CursorSet.PopCursor();
        if (written) {
            CheckSeenMilestones();
            TalkText(g_MessageText.GetText(kSaveMessage), nullptr);
        } else {
            // A save that could not be written is said so: the player must
            // not leave believing his game is kept (the old file stays).
            g_GameSound.PlaySE(122, 0, 1, 0);
            TalkText(GetWriteFailedText(), nullptr);
        }
    }
    screen.Destroy();
    return written;
}
