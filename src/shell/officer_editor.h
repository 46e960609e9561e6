// The officer editor of the title menu ("登錄新武將"): up to 40 registered
// officers of the player's own design, added, changed, deleted, exported to
// officer files and imported from them; each change is saved at once with the
// system file. Person 800 carries the face of the officer being edited.
#pragma once

#include "engine/controls.h"
#include "shell/officer_file.h"

#include <array>
#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CTextButton;

enum OfficerListCommand : int32_t {
    kOfficerNew = 0x10100,
    kOfficerChange = 0x10101,
    kOfficerDelete = 0x10102,
    kOfficerLoad = 0x10103,
    kOfficerExport = 0x10104,
    kOfficerRow = 0x10200,  // + the row
};

constexpr int OFFICER_TYPE_COUNT = 11;
const char* GetOfficerTypeLabel(int type);
// The type's five ability bases (leadership, might, politics, intellect, charm).
const uint8_t* GetOfficerTypeAbilities(int type);

void SetNewOfficerDefaults(RegisteredOfficerSlot& record);
// Clears the sixteen skills, then sets the type's (type 0: one at random).
void SetTypeSkills(RegisteredOfficerSlot& record, int type);
// Each ability := base + Rand(11) - 5, kept in 0..100.
void RollTypeAbilities(RegisteredOfficerSlot& record, int type);
// Sets the birth year (birth byte + 85) with its byte 473, both parents 1101
// and the death byte for the lifespan: 0 for a year outside 110..214.
int SetOfficerBirthYear(RegisteredOfficerSlot& record, int year, int lifespan);
// A lifespan 15..99 sets the death byte; 0 otherwise.
int SetOfficerLifespan(RegisteredOfficerSlot& record, int lifespan);
// A historical man at least 15 years older than the birth byte.
int IsFatherCandidate(int person, int birthByte);

// A shown town, or 275 when cancelled.
int ChooseHomePlace();
// A person id, 1101 for "無", -1 when cancelled.
int ChooseFather(int birthByte);

enum OfficerEditCommand : uint32_t {
    kOfficerEditFace = 256,
    kOfficerEditDecide = 280,
    kOfficerEditStop = 281,
};

class COfficerEditWindow : public CContainer {
public:
    ~COfficerEditWindow() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t z, RegisteredOfficerSlot* record);
    void WaitClosed();
    void DrawAll();
    void DrawField(int index, const char* text);
    void DrawFace();
    void DrawAbilitiesAndSkills();

    RegisteredOfficerSlot* record = nullptr;
    int result = -1;  // 0 decide, 1 stop, 2 face editor
    int closed = 0;
    int lifespan = 39;
    CCanvasWindow* backdrop = nullptr;
    CPictureWindow* face = nullptr;
    CPictureWindow* info = nullptr;
    std::array<CPictureWindow*, 26> values{};
    std::array<CTextButton*, 26> buttons{};

private:
    int ChooseLabel(int command, const char* const* labels, int count, int rows = 13);
    bool m_built = false;
};

// 1 when the edited officer was stored, 0 when the player stopped.
int EditRegisteredOfficer(int slot);
// The list screen: a command of OfficerListCommand, or another value when the
// player leaves.
int32_t RunOfficerListScreen(int* ids, int* selected, int count, int firstTime);
// The whole editor; 1.
int RunOfficerEditor();
