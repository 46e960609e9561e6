// The face editor: the portrait of the officer being edited (person 800's 18
// face entries) composed from a face group's base face and one part per row
// of eight part rows, from the face-part packs, filtered by availability and
// by the lock groups of the system file.
#pragma once

#include "engine/controls.h"
#include "shell/officer_file.h"

#include <cstdint>
#include <string>
#include <vector>

class CCanvasWindow;
class CSurface;
struct CPoint;
class CPictureWindow;
class CSpriteButton;
class CTextButton;

constexpr int FACE_ROWS = 8;
constexpr int FACE_ENTRY_BYTES = 8;
constexpr int FACE_ENTRY_COUNT = 18;
constexpr int FACE_SCRATCH_PERSON = 800;

// "斯文型" ... "童顏型"; with the sex, prefixed "男‧" or "女‧" (Big5).
const char* GetFaceGroupLabel(int group, int withSex);
// Positions each row has with the game's own packs (optional rows count their
// no-part position).
int GetShippedPartCount(int group, int row);
// All 18 entries empty, then the group's seven default parts.
void SetDefaultFaceParts(uint8_t* parts, int group);

// The entries of the packs and, per (group, category), the array indexes of
// the usable entries offered there, in array order.
struct FacePartLists {
    std::vector<FacePartEntry> entries;
    std::vector<int> lists[FACE_GROUP_COUNT][FACE_CATEGORY_COUNT];
    // Reads the packs; 0 when there are no entries.
    int Load();
    // Builds the lists from entries already in place.
    void Build();
    const std::vector<int>& List(int group, int category) const { return lists[group][category]; }
};

// The first group whose first listed base face stands among the parts; 0
// when none does.
int FindFaceGroup(const FacePartLists& lists, const uint8_t* parts);

// The editor's state over person 800's face.
class CFaceEditState {
public:
    explicit CFaceEditState(const FacePartLists& lists) : m_lists(lists) {}

    // Puts the group's default face into person 800 unless the player declines
    // (`ask` is asked only while a group is to be warned about and differs):
    // 0 declined, 1 done.
    using AskChange = int (*)();
    int SelectGroup(int group, AskChange ask);
    // The group tab: the current group is the one to warn about.
    void EnterGroupTab() { m_warnGroup = m_group; }
    // A group button of the group tab: the first change away from the group
    // the tab opened on is asked; later ones before the tab is left again are
    // not, and each still resets the face. 0 declined, 1 done.
    int PressGroupButton(int group, AskChange ask) { return SelectGroup(group, ask); }
    void SyncSelections();
    // Steps a row; the answer is the sound played (166 for a newly unlocked
    // part, 134 otherwise, 0 when the row has no positions).
    int StepPart(int row, int step);
    // The row's counter text ("%u/%u" or "%u/%u(+%u)"); `isNew` tells
    // whether the shown part was newly unlocked (its lock group moves 1 -> 2).
    std::string ShowPartCounter(int row, bool* isNew);
    // Whether the row's last step showed a newly unlocked part: its counter
    // then carries the position printed again in the new-part colour.
    bool ShowsNewPart(int row) const { return row >= 0 && row < FACE_ROWS && m_stepNew[row]; }
    // Composes the face from the group and positions into person 800.
    void ComposeOfficerFace();

    int Group() const { return m_group; }
    int Position(int row) const { return m_position[row]; }
    int Count(int row) const { return static_cast<int>(m_lists.List(m_group, row + 1).size()); }
    int Positions(int row) const { return Count(row) + (row >= 5 ? 1 : 0); }
    bool AnyNew() const;
    void SetPosition(int row, int pos) { m_position[row] = pos; }

private:
    const FacePartLists& m_lists;
    int m_group = 0;
    int m_warnGroup = -1;
    int m_position[FACE_ROWS] = {};
    bool m_new[FACE_ROWS] = {};
    bool m_stepNew[FACE_ROWS] = {};
};

// The officer's face in person 800 (144 bytes) and back.
void GetScratchFace(uint8_t* parts);
void SetScratchFace(const uint8_t* parts);
// 1 when a base part 4..7 (a female face) stands among the parts.
int bIsFemaleFace(const uint8_t* parts);

// Person 800's figure (304 x 400) with its top-left corner at `at`, composed
// on an opaque silk ground so that the parts' soft edges blend with it.
void DrawScratchFigure(CSurface* surface, const CPoint& at);

// The whole editor over the loaded parts: 1 when the player decided, 0 when
// he went back or there were no parts; person 800's face is left as composed
// only on decide.
int RunFaceEditor(const FacePartLists& lists);

// The face editor's screen over a state.
class CFaceEditWindow : public CContainer {
public:
    explicit CFaceEditWindow(const FacePartLists& lists) : state(lists) {}
    ~CFaceEditWindow() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t z, int group);
    void WaitClosed();
    void ShowGroupTab();
    void ShowPartsTab();
    void HighlightGroup(int group);
    void ShowGroupSample(int group);
    void DrawCounters();
    void DrawFace();

    CFaceEditState state;
    int result = -1;
    int closed = 0;
    int groupTab = 0;
    CCanvasWindow* backdrop = nullptr;
    CPictureWindow* face = nullptr;
    CPictureWindow* panel = nullptr;
    CTextButton* buttons[4] = {};  // decide, back, the two tabs
    CTextButton* groupButtons[FACE_GROUP_COUNT] = {};
    CSpriteButton* arrows[FACE_ROWS][4] = {};

private:
    bool m_built = false;
};
