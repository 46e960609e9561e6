// The person window: the full-screen, modal sheet of one person, with a large
// portrait, a header (name, age, class, post), the profile text and, for
// persons 0..999, a details panel with faction, home, superior, stipend,
// merits, sect, master, renown, abilities and skills. It pages through a
// list of persons, offers a choice among them, and serves the new game's roll
// and edit of the created character. Also the value widgets the person lists
// and the council screens share: ability bars, skill pips, renown bars and
// intimacy icons.
#pragma once

#include "engine/controls.h"
#include "engine/geometry.h"
#include "info/panel_frame.h"

#include <array>
#include <cstdint>
#include <memory>

class CPictureWindow;
class CSurface;
class CTextButton;

// Accepts (non-zero) or refuses the person the player decided on.
using PersonAcceptFn = int (*)(int person);

enum PersonWindowMode : uint32_t {
    kPersonView = 0,
    kPersonChoice = 1,
    kPersonRolled = 2,
    kPersonEdited = 3,
    kPersonEditorView = 4,
};

enum PersonWindowCommand : uint32_t {
    kCmdHall = 256,
    kCmdValuables = 257,
    kCmdCards = 258,
    kCmdReroll = 259,
    kCmdNext = 260,
    kCmdPrevious = 261,
    kCmdAccept = 262,
    kCmdClose = 263,
    kCmdNothing = 264,
    kCmdFirstAbility = 265,
    kCmdFirstSkill = 270,
    kCmdLastSkill = 285,
};

constexpr uint16_t kInfoLabelColour = 0x0D40;
constexpr uint16_t kInfoValueColour = 0x1084;
constexpr uint16_t kInfoAlertColour = 0x5C80;

class CPersonWindow : public CContainer {
public:
    CPersonWindow(uint32_t* ids, uint32_t* index, uint32_t count, int choice, PersonAcceptFn accept, uint32_t mode,
                  int hideControls, uint32_t closeLabelKind);
    ~CPersonWindow() override;

    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t z);
    void Refresh() override;
    void SelectCurrent();
    void ShowCurrent();
    void RemoveButtons();
    void CreatePanels(uint32_t z);
    void CreateButtons(uint32_t z);
    void SaveEditedValues();
    void RestoreEditedValues();
    void RerollAbilities();

    void DrawHeader();
    void DrawProfile();
    void DrawDetails();
    void RedrawAbilities();
    void RedrawSkills();
    void DrawAbilityBarAt(const CPoint& point, int ability);

    // The buttons in their order of the command table.
    CTextButton* acceptButton = nullptr;
    CTextButton* closeButton = nullptr;
    CTextButton* nextButton = nullptr;
    CTextButton* previousButton = nullptr;
    CTextButton* hallButton = nullptr;
    CTextButton* cardsButton = nullptr;
    CTextButton* valuablesButton = nullptr;
    CTextButton* rerollButton = nullptr;
    std::array<CTextButton*, 21> editButtons{};

    CPictureWindow* backdrop = nullptr;
    CPanelFrame header, profile, details;
    CPictureWindow* portrait = nullptr;

    uint32_t* ids = nullptr;
    uint32_t* index = nullptr;
    uint32_t count = 0;
    int32_t current = PERSON_NONE_ID;
    int choice = 0;
    PersonAcceptFn accept = nullptr;
    uint32_t mode = kPersonView;
    int protagonist = 0;
    int hideControls = 0;
    uint8_t keptAbilities[5] = {};
    uint8_t keptSkills[16] = {};
    uint32_t closeLabelKind = 1;

private:
    static constexpr int32_t PERSON_NONE_ID = 1101;
    uint32_t m_z = 0;
    bool m_built = false;
    bool HasDetails() const { return current >= 0 && current < 1000; }
    CTextButton* AddButton(uint32_t command, uint32_t style, const char* label, const CRect& rect, uint32_t z);
};

// Runs the window over the list; 1 when the player accepted (the index names
// the person), else 0. Nothing is shown for an empty list or an index past it.
int RunPersonWindow(uint32_t* ids, uint32_t* index, uint32_t count, uint32_t z, int choice, PersonAcceptFn accept,
                    uint32_t mode, int hideControls, uint32_t closeLabelKind);
int ShowPersonWindow(int person, uint32_t z);
int BrowsePersonWindow(int person, uint32_t z, int choice, PersonAcceptFn accept, uint32_t mode, int hideControls,
                       uint32_t closeLabelKind);
// The catalogue cards the person owns (the protagonist's own list for him).
void ShowPersonCards(int person, uint32_t z);

// The value widgets.
void DrawAbilityBar(int person, const CPoint& point, CSurface* surface, int ability, int raw);
// The bar of a value with its bonus part, as DrawAbilityBar draws it.
void DrawAbilityBarValues(CSurface* surface, const CPoint& point, int value, int bonus, int ill);
void DrawSkillLevelPips(int person, const CPoint& point, CSurface* surface, int skill, int raw);
void DrawRenownBar(int person, const CPoint& point, CSurface* surface, int fame);
void DrawIntimacyIcons(int person, int x, int y, CSurface* surface);
void DrawCertificateMark(CSurface* surface, const CPoint& point);

// The picture of skill k's pips: a strip of 16 x 16 cells.
uint32_t GetSkillPipPicture(int skill);
constexpr uint32_t kAbilityBarPicture = 69736;
constexpr uint32_t kFamePicture = 69738, kNotorietyPicture = 69737;
constexpr uint32_t kIllnessPicture = 69692, kCertificatePicture = 69693;
constexpr uint32_t kPortraitBackPicture = 65583;
constexpr uint32_t kRolledValuesPicture = 529691;
