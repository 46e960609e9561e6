// The lord's-order window: the protagonist's current order (主命) with its
// target, goal, result so far, time left and, for supply orders, what is
// still to be delivered. The commission window is built the same way, so
// the framed sheet with its plates and close button is shared here.
#pragma once

#include "engine/controls.h"

#include <cstdint>
#include <string>

class CSurface;
class CTextButton;
class CTextPrinter;

// A small modal sheet centred on the screen's height, with a column of
// label plates and a "關閉" button; dragged by its body, closed by the
// button or a right click with the interface's closing sound.
class CPlatedSheet : public CContainer {
public:
    ~CPlatedSheet() override;

    int OnRightClick(UiEventRecord& ev) override;
    void OnEvent(UiEventRecord& ev) override;
    void Hide() override;

    CSurface* sheetSurface = nullptr;
    CTextButton* closeButton = nullptr;

protected:
    // Builds the sheet of height h with the plates and the close button at
    // button y, draws it with DrawSheet and shows it.
    void Build(int h, int plates, int buttonY);
    virtual void DrawSheet() = 0;

private:
    bool m_built = false;
};

class COrderWindow : public CPlatedSheet {
public:
    void Create();
    void DrawSheet() override;
};

// Prints the text so that it ends at x = 320 of the sheet.
void PrintSheetValue(CTextPrinter& printer, int y, const std::string& text);
// Days left as both windows word them: 到期, 期限日, 無限期 or 剩下n.
std::string FormatDaysLeft(int days);

// The texts of the protagonist's current order, row by row.
std::string GetOrderTargetText();
std::string GetOrderGoalText();
// The result so far; loss is set when it is a money loss (the alert colour).
std::string GetOrderResultText(bool* loss);

void DrawOrderTargetRow(CTextPrinter& printer);
void DrawOrderGoalRow(CTextPrinter& printer);
void DrawOrderResultRow(CTextPrinter& printer);
void DrawOrderDeadlineRow(CTextPrinter& printer);
void DrawOrderProgressRow(CTextPrinter& printer);

void ShowCurrentOrderWindow();
