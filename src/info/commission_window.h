// The commission window: the piece of work (工作) the protagonist took from
// a client in a town, with its target, client, reward, goal, result so far
// and time left, on a sheet built like the lord's-order window.
#pragma once

#include "info/order_window.h"

#include <string>

class CCommissionWindow : public CPlatedSheet {
public:
    void Create();
    void DrawSheet() override;
};

// The texts of the protagonist's commission, row by row.
std::string GetCommissionTargetText();
std::string GetCommissionClientText();
std::string GetCommissionGoalText();
std::string GetCommissionResultText();

void DrawCommissionTargetRow(CTextPrinter& printer);
void DrawCommissionClientRow(CTextPrinter& printer);
void DrawCommissionRewardRow(CTextPrinter& printer);
void DrawCommissionGoalRow(CTextPrinter& printer);
void DrawCommissionResultRow(CTextPrinter& printer);
void DrawCommissionDeadlineRow(CTextPrinter& printer);

void ShowCommissionWindow();
