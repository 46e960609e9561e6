// The information panels of places: a self-drawing picture of one castle,
// town, mountain fort, sea fort or merchant-house branch on a panel frame.
// Owners open a panel at a point, let it draw itself, move or hide it with
// the frame's operations, switch it to another place and delete it. Military
// values show exactly, as a rough word or as "不明" by what the protagonist
// knows of the place.
#pragma once

#include "info/panel_frame.h"

#include <cstdint>
#include <memory>
#include <string>

class CNode;
class CPlace;
class CTextPrinter;

class CInfoPanel : public CPanelFrame {
public:
    CInfoPanel() = default;

    void Open(int id, const CRect& rect, uint32_t z, CNode* parent, int placed);
    // Shows another place in the open panel.
    void Refresh(int id);
    // The background drawn again, the plates and texts cleared.
    void Layout();
    virtual void DrawContent() {}

    int id = 275;
    int placed = 0;

    // The common look: the label plates and texts, then the value colour.
    void DrawLabels(CTextPrinter& printer, const CRect* rects, const char* const* labels, int count);
    void DrawTitle(CTextPrinter& printer, const CPlace& place);
    // The owner line (with the faction's emblem just left of the text) and
    // the holder line with his portrait, as the castle and fort panels share.
    void DrawOwnerLine(CTextPrinter& printer, const std::string& text, int faction);
    void DrawHolderLine(CTextPrinter& printer, const CPlace& place);
    void DrawBattleMarker(CTextPrinter& printer, const CPlace& place);
    void DrawAlertPlate(CTextPrinter& printer, const CRect& rect, const char* text);
};

class CCastleInfoPanel : public CInfoPanel {
public:
    void Open(int castle, const CPoint& point, uint32_t z, CNode* parent, int placed);
    void DrawContent() override;
};

class CTownInfoPanel : public CInfoPanel {
public:
    void Open(int town, const CPoint& point, uint32_t z, CNode* parent, int placed);
    void DrawContent() override;
};

class CMountainFortInfoPanel : public CInfoPanel {
public:
    void Open(int fort, const CPoint& point, uint32_t z, CNode* parent, int placed);
    void DrawContent() override;
};

class CSeaFortInfoPanel : public CInfoPanel {
public:
    void Open(int fort, const CPoint& point, uint32_t z, CNode* parent, int placed);
    void DrawContent() override;
};

class CBranchInfoPanel : public CInfoPanel {
public:
    explicit CBranchInfoPanel(int house) : house(house) {}
    void OpenByBranch(int branch, const CPoint& point, uint32_t z, CNode* parent, int placed);
    void OpenByTown(int town, const CPoint& point, uint32_t z, CNode* parent, int placed);
    void DrawContent() override;

    int house = 0;
    // 15 when the house keeps no branch in the town shown.
    int branch = 15;
};

// The panel of the place's kind opened at the point: the house's branch
// panel for a town when branchHouse is a house index, else the castle's,
// town's or fort's.
std::unique_ptr<CInfoPanel> OpenPlaceInfoPanel(int place, int branchHouse, const CPoint& at, uint32_t z, CNode* parent);

// The common field printers: each prints one value of the place at the
// field's rectangle corner + (8, 1), right-aligned in its cells.
void DrawPlaceCountryField(CTextPrinter& printer, CPanelFrame& frame, const CPlace& place, const CRect& rect);
void DrawPlaceTerrainField(CTextPrinter& printer, CPanelFrame& frame, const CPlace& place, const CRect& rect);
void DrawPlaceScaleField(CTextPrinter& printer, const CPlace& place, const CRect& rect);
void DrawPlaceFundsField(CTextPrinter& printer, const CPlace& place, const CRect& rect);
void DrawPlaceProvisionsField(CTextPrinter& printer, const CPlace& place, const CRect& rect);
void DrawPlaceSoldiersField(CTextPrinter& printer, const CPlace& place, const CRect& rect);
void DrawPlaceMoraleField(CTextPrinter& printer, const CPlace& place, const CRect& rect);
void DrawPlaceTrainingField(CTextPrinter& printer, const CPlace& place, const CRect& rect);
void DrawPlaceDefenceField(CTextPrinter& printer, const CPlace& place, const CRect& rect);

// What the protagonist knows of a value: "不明" at level 0, the rough word of
// the scale kind and grade at 1, the exact text at 2, nothing otherwise.
std::string KnownValueText(int level, int scaleKind, int grade, const std::string& exact);
std::string GetCastleSeatLabel(int castle);
std::string GetMountainFortSeatLabel(int fort);
std::string GetSeaFortSeatLabel(int fort);
// The picture of the faction's emblem; -1 for merchant houses and none.
int32_t GetFactionEmblemImageId(int faction);

constexpr uint32_t kPlacePanelPicture = 65570;
