// The cards of the catalogue as windows. CPortraitWindow shows one card on its
// own, centred and faded in, while the talk window speaks about it (a battle
// tactic announced, an art learnt, a card obtained). CFacePicture is the card
// detail sheet: the card with its name, category, the facts of its category
// and its description; CPortraitDialog frames it with its buttons, and
// ShowFaceWindow runs that dialog for one entry.
#pragma once

#include "engine/controls.h"
#include "ui/picture_window.h"

#include <cstddef>
#include <cstdint>

class CTextButton;

constexpr uint32_t kBlankCardImage = 0x16000;  // the card of no entry
constexpr uint32_t kCentredCardZ = 2304;

class CPortraitWindow : public CPictureWindow {
public:
    // Leaves the layer and frees the card.
    ~CPortraitWindow() override;

    // The card of the entry (the blank card outside 0..1117), placed at the
    // point with the card's size, hidden behind the opacity until shown.
    int Create(int entry, uint32_t z, const CPoint& point, CNode* parent, uint8_t opacity, int variant);
    // Fades the card in: sixteen steps of 20 ms with the screen effects on,
    // else at once. Nothing waits for the player.
    void Run();
    // Created at the centre of the screen above every window, then faded in.
    void ShowPortraitCentred(int entry);
};

// One scenario of the new game's list, as the person cards show them.
struct CardScenarioEntry {
    int number = 0;          // the scenario file's number
    int startYearIndex = 0;  // shown as index + 135
    const char* title = "";  // Big5
};
// The scenario list the person cards show; the shell fills it when it reads
// the scenario headers. Entries past six are not shown.
void SetCardScenarioList(const CardScenarioEntry* entries, size_t count);
// The person's own words for one scenario (Big5, at most 17 bytes), or null
// when he does not take part in it. The world model registers the source.
using PersonScenarioTextFn = const char* (*)(int person, int scenario);
void SetPersonScenarioTextSource(PersonScenarioTextFn source);

class CFacePicture : public CPictureWindow {
public:
    // `large`: the person layout, 480 x 412, else 384 x 392. `option`: how
    // many scenario rows a person card shows.
    CFacePicture(int large, int option) : large(large), option(option) {}

    void Create(const CPoint& point, uint32_t z, CNode* parent);
    // Ignored outside 0..1117.
    void SetFace(int entry, int variant);
    void DrawDetail(int variant);

    int large = 0;
    int entry = 1118;
    int option = 0;
};

enum PortraitDialogFlag : uint32_t {
    kPortraitDecide = 1,
    kPortraitCloseLabel = 2,  // "關閉"
    kPortraitBackLabel = 4,   // "返回"; neither: "停止"
    kPortraitGoThere = 8,     // "前往": to the scenic site on the world map
};
enum PortraitDialogCommand : uint32_t {
    kPortraitCmdDecide = 4106,
    kPortraitCmdClose = 4107,
    kPortraitCmdGoThere = 4109,
};

// Whether "前往" may take the protagonist to the scenic site of the entry: he
// walks the world map (not with his army) and stands elsewhere.
int bCanGoToCatalogueSite(int entry);

// The card detail dialog: the face picture at (0, 0) and its buttons.
class CPortraitDialog : public CContainer {
public:
    CPortraitDialog(int large, int option) : large(large), option(option) {}
    ~CPortraitDialog() override;

    int OnRightClick(UiEventRecord& ev) override;
    void OnEvent(UiEventRecord& ev) override;
    void Hide() override;

    void Setup(uint32_t flags, const CPoint& point, uint32_t z, int modal);
    // The entry's card; "前往", when there is one, shows for scenic sites
    // only and is enabled while bCanGoToCatalogueSite allows it.
    void SetFace(int entry, int variant);
    CSize PanelSize() const { return large ? CSize{480, 412} : CSize{384, 392}; }

    uint16_t buttonFlags = 0;
    CFacePicture* picture = nullptr;
    CTextButton* decideButton = nullptr;
    CTextButton* goThereButton = nullptr;
    CTextButton* closeButton = nullptr;
    int large = 0;
    int option = 0;

private:
    void CreateButtons(uint32_t flags, uint32_t z);
    bool m_built = false;
};

// The card detail dialog of one entry, modal until closed.
// z is the face window's z-order: above the window it is opened from.
void ShowFaceWindow(int entry, int variant, int option, uint32_t z = 1280);

// The first line of a description for the person card's life line: the bytes
// before the first line break, at most size - 1 of them and never half a
// Big5 character; the copy is NUL-terminated. The answer is its length.
size_t CopyFirstDescriptionLine(const char* text, char* out, size_t size);
