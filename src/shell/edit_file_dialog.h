// The officer editor's open and save dialogs: an in-game list of the officer
// files ("*.qzn") in the EDIT folder, sorted without regard to case, names
// shown in Big5 (UTF-8 on disc). Opening needs an existing file; saving
// proposes a name, takes a typed one in a caret field and asks before it
// replaces a file. Both answer 0 when the player cancels.
#pragma once

#include "engine/controls.h"
#include "ui/name_entry.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kEditFileRowCommand = 0x3000;  // + the row on the page
constexpr uint32_t kEditFilePrevCommand = 0x3100;
constexpr uint32_t kEditFileNextCommand = 0x3101;
constexpr uint32_t kEditFileDecideCommand = 256;
constexpr uint32_t kEditFileCancelCommand = 257;
constexpr uint32_t kEditFileNameCommand = 512;
constexpr int kEditFileRows = 10;
constexpr int kEditFileNameMax = 40;
// Where the dialog stands and where its parts are inside it.
constexpr int kEditFileX = 160, kEditFileY = 90;
constexpr int kEditFileRowX = 24, kEditFileRowY = 48, kEditFileRowPitch = 24;

// The officer files of the folder (UTF-8 names), sorted case-insensitively.
std::vector<std::string> ListOfficerFiles(const std::string& folder);

class CEditFileDialog : public CContainer {
public:
    ~CEditFileDialog() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override { Close(); }
    void OnEvent(UiEventRecord& ev) override;

    // save 0: open an existing file; 1: save under a typed name.
    void Build(int save, const char* title, const std::string& proposedBig5, const std::string& folder, uint32_t z);
    void Close();
    void ShowPage(int page);
    void StartTyping();
    // 1 when the choice stands (the path is set), 0 to stay.
    int Decide();

    int save = 0;
    std::string folder;
    std::string title;
    std::vector<std::string> files;
    int page = 0;
    char name[kEditFileNameMax + 8] = {};
    std::string path;  // the chosen file
    int result = 0;
    CSurface* dialogSurface = nullptr;
    CNameFieldLabel* rows[kEditFileRows] = {};
    CNameFieldLabel* nameLabel = nullptr;
    CCanvasWindow* nameCanvas = nullptr;
    CTextButton* buttons[4] = {};
    bool typing = false;
    bool built = false;
};

// Runs the dialog over the EDIT folder: 1 with the chosen file's full path,
// 0 when cancelled. For saving, `proposedBig5` is the name put in the field.
int RunEditFileDialog(int save, const char* title, const std::string& proposedBig5, std::string& path);
