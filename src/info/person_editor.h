// The person editor of the system menu ("編輯武將"): the player picks a person
// from a list and changes his names, lifespan, cause of death, origin,
// weapon, ambition, nine traits, a wife's character, fame, notoriety, the
// five abilities and the sixteen skills. Every change goes into the person's
// rows at once; "決定" keeps them, "停止" or a right click puts the person back
// as he was when the editor opened. The list comes back after each person.
#pragma once

#include "engine/controls.h"
#include "world/person_records.h"

#include <array>
#include <cstdint>
#include <string>

class CCanvasWindow;
class CPictureWindow;
class CSurface;
class CTextButton;

// The four rows the editor may change.
struct PersonEditRows {
    PersonBaseRecord base{};
    PersonCoreRecord core{};
    PersonStatusRecord status{};
    OfficerRecord officer{};
};
void SavePersonRecords(int person, PersonEditRows& rows);
// Another person than `person` already has the full name (persons 0..1099)
// or the reading (persons 0..1059).
bool bIsPersonNameTaken(int person, const std::string& fullName, const std::string& reading);
void RestorePersonRecords(int person, const PersonEditRows& rows);

enum PersonEditorCommand : uint32_t {
    kEditName = 256,
    kEditLifespan = 257,
    kEditDeathCause = 258,
    kEditOrigin = 259,
    kEditWeapon = 260,
    kEditAmbition = 261,
    kEditFirstTrait = 262,
    kEditWife = 271,
    kEditFame = 272,
    kEditNotoriety = 273,
    kEditFirstAbility = 274,
    kEditFirstSkill = 279,
    kEditDecide = 295,
    kEditStop = 296,
};

class CPersonEditor : public CContainer {
public:
    ~CPersonEditor() override;

    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t z, int person);
    // Pumps and polls until the editor is done.
    void WaitClosed();
    void DrawFieldText(int index, const char* text);
    void DrawLifeFields();
    void DrawTraitFields();
    void DrawRenownAndAbilities();
    void DrawSkills();
    void RestorePerson();
    // The lifespans the dialog offers: 15..99, less where the death-year byte
    // they give would leave 0..255.
    int nGetMinLifespan() const;
    int nGetMaxLifespan() const;

    PersonEditRows saved;
    int person = 1101;
    int done = 0;
    int lifespan = 40;
    CCanvasWindow* backdrop = nullptr;
    CPictureWindow* face = nullptr;
    std::array<CPictureWindow*, 24> values{};
    CPictureWindow* info = nullptr;
    std::array<CTextButton*, 41> buttons{};

private:
    void EditName();
    void EditTrait(int field);
    int ChooseLabel(int command, const char* const* labels, int count);
    bool m_built = false;
};

void DrawEditorAbilityBar(const CPoint& point, CSurface* surface, int ability);
// Four pips of a skill: lit below the level, the level-5 pip at level 5.
void DrawEditorSkillPips(const CPoint& point, CSurface* surface, int skill, int level);

// The system menu's entry: the list of living persons, the editor for each
// chosen one, until the list is cancelled. Called inside a screen update the
// caller opened, which the first list ends once its backdrop stands; it
// returns with one update open, which the caller ends after bringing in its
// own picture.
void RunPersonEditor();
// The chosen person id, or a value outside 0..839 when cancelled. It ends
// the pending screen update once its backdrop stands and returns with one
// open (ended by the editor once drawn, or by the caller).
int ChoosePersonToEdit(const int* ids, int count, int first);

// The trait fields 6..16 of the editor: their two-bit place in the status
// row's trait word, and the labels.
struct PersonTraitField {
    int shift;
    int count;
    const char* labels[4];
};
const PersonTraitField& GetEditorTrait(int index);
int GetPersonTraitBits(int person, int shift);
void SetPersonTraitBits(int person, int shift, int value);
