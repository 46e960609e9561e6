// The merits of an army's officers after a battle: the five rows are ranked
// by what each officer achieved, the three best get a bonus, and every
// officer of a faction gains merit of his faction's kind.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CPanelFrame;
class CPictureWindow;
class CSurface;
class CTextButton;

struct MeritRow {
    uint32_t person = 1101;
    uint32_t achievement = 0;
    uint32_t merit = 0;  // 3 × achievement / 100 + 10
    uint32_t bonus = 0;
    uint32_t rank = 4;
};

// Kinds below 6 name the result window's backdrop; 6 and above award
// without a window.
enum MeritKind : int {
    MERIT_KIND_FIELD_LAND = 0,
    MERIT_KIND_SIEGE_CASTLE = 1,
    MERIT_KIND_SIEGE_MOUNTAIN_FORT = 2,
    MERIT_KIND_SIEGE_SEA_FORT = 3,
    MERIT_KIND_SIEGE_ATTACK = 4,
    MERIT_KIND_FIELD_WATER = 5,
    MERIT_KIND_MERITS_ONLY = 7,
};
void ShowMeritResult(MeritRow rows[5], int kind);

// Ranks the rows (rank and bonus) without showing or paying anything.
void RankMeritRows(MeritRow rows[5]);

// The result window over a darkened backdrop: portraits, achievement bars
// counting up, rank stamps and the merits with their bonuses.
class CMeritResultWindow : public CContainer {
public:
    explicit CMeritResultWindow(MeritRow* rows);
    ~CMeritResultWindow() override;
    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Build(uint32_t zOrder, int kind);
    void DrawRows();
    void DrawNumbers();
    void CountUp();
    void RevealRow(int row);
    void CreateOkButton();
    void EnableOkButton(int flag);

    MeritRow* rows = nullptr;
    CSurface* barPicture = nullptr;
    CSurface* stampPicture = nullptr;
    CPictureWindow* backdrop = nullptr;
    CPanelFrame* frame = nullptr;
    CTextButton* okButton = nullptr;
    int step = 0;
    int highlighted = 5;
    bool revealed[5] = {};

private:
    uint32_t m_z = 0;
    bool m_built = false;
    bool m_okEnabled = false;
};
