// The nine save slots "SaveDat0.QZR" .. "SaveDat8.QZR" of the save folder and
// the guided start's "TW\CWTDAT.QZR" of the program folder: the slot screen
// on which the player picks a slot, and saving and loading.
#pragma once

#include "shell/save_file.h"
#include "ui/sprite_button.h"
#include "world/ids.h"

#include <cstdint>
#include <string>

constexpr int SAVE_SLOT_COUNT = 9;
constexpr char GUIDED_START_FILE[] = "TW\\CWTDAT.QZR";

// "SaveDat%d.QZR".
std::string SaveSlotFileName(int slot);

// Writes the running game to the named file of the save folder: the summary
// and the four bodies. 1 only when every byte was written and the file put in
// place; the file that was there before is kept otherwise.
int bWriteSaveGame(const char* name, uint32_t folder = FOLDER_SAVE);
// Loads the named save game (save folder or program folder). The file's size
// and byte sum and the navigator's and the shell's values are checked before
// anything is taken; a file that fails any check, or whose bodies do not
// load, leaves the running game exactly as it was. 1 on success.
int bReadSaveGame(const char* name, int saveFolder);
// The checks of bReadSaveGame on a whole file image, without loading it.
int bIsSaveGameLoadable(const uint8_t* bytes, size_t length);
int bIsSaveFileLoadable(const char* name, int saveFolder);
// The shell's 72 bytes: current and marked places up to 275, the facility
// byte up to 45, the scenario up to 8.
int bIsShellRecordSound(const uint8_t* block);

// The slot screen in load mode: the slot 0..8, 10 for the back button or an
// unusable file, -1 for a right click. It returns with one screen update
// open: the first scene after the load closes it after its dissolve; a
// caller that loads nothing closes it itself.
int nChooseSaveSlot(int fromTitle);
// The slot screen in save mode, then the save: 1 when a file was written.
int bSaveGame();
// Loads the shell's load slot; 1 on success.
int bLoadGame();
int bLoadGuidedStart();
// The slots whose file stands there, usable or not.
int CountSaveFiles();

struct FileTimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
// The file's last write time in local time; all 0 when unknown.
FileTimeParts FormatFileTime(const std::string& nativePath);

// One slot's panel on the slot screen: four faces (normal, pressed, hover,
// disabled) of 256 x 152 drawn side by side from the slot file's header.
class CSlotPanel : public CSpriteButton {
public:
    ~CSlotPanel() override;
    void Setup(int slot, int mode, uint32_t pictureId, CNode* parent);
    // Reads the slot file's header and time again and redraws the faces.
    void Reload();
    int Slot() const { return m_slot; }
    int bHasData() const { return m_hasData; }
    const SaveHeader& Header() const { return m_header; }
    // The texts of a panel, as they are drawn (for tests).
    static std::string PlayTimeText(uint32_t seconds);
    // The panels count the years from 129, six less than the calendar shows.
    static constexpr int kFirstPanelYear = 129;
    static int PanelYear(const SaveHeader& header) { return header.yearIndex + kFirstPanelYear; }

private:
    void DrawFaces();
    void DrawFace(CSurface* s, int face);

    int m_slot = 0;
    int m_mode = 0;
    uint32_t m_pictureId = 0;
    SaveHeader m_header{};
    FileTimeParts m_time;
    int m_hasData = 0;
    int m_unusable = 0;  // a file stands there whose header cannot be read
    int m_readState = 2;
};

class CSlotScreen : public CContainer {
public:
    static constexpr uint32_t kBackCommand = 272;
    static constexpr uint32_t kPanelCommand = 256;

    ~CSlotScreen() override;
    void CreateScreen(int mode, int fromTitle);
    void Destroy();
    void OnEvent(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;
    CSlotPanel* Panel(int i) { return i >= 0 && i < SAVE_SLOT_COUNT ? m_panels[i] : nullptr; }
    // The panel's place on the screen.
    static CPoint PanelOrigin(int i) { return CPoint{12 + 260 * (i % 3), 64 + 160 * (i / 3)}; }

private:
    int m_mode = 0;
    CSlotPanel* m_panels[SAVE_SLOT_COUNT] = {};
    CSpriteButton* m_back = nullptr;
    class CCanvasWindow* m_caption = nullptr;
    bool m_built = false;
};

// The protagonist's portrait of a slot panel at the point: a registered
// officer's is composed from the face parts the header keeps, anyone else's
// is his portrait by number.
void DrawSlotPanelPortrait(CSurface* surface, const SaveHeader& header, CPoint at);
