// The martial-arts hall window: the small modal sheet of the protagonist's
// own hall with its sect, founder, sister halls, disciples, assistant
// masters, the force it instructs, its size, the money invested and its
// monthly balance.
#pragma once

#include "engine/controls.h"
#include "info/closable_sheet.h"

#include <cstdint>
#include <string>

class CSurface;
class CTextButton;

class CHallWindow : public CClosableSheet {
public:
    ~CHallWindow() override;

    void Hide() override;

    void Create(uint32_t z);
    // Draws the sheet on the window's own surface.
    void DrawSheet();

    CSurface* hallSurface = nullptr;

private:
    bool m_built = false;
};

void ShowSectWindow(uint32_t z);

// The hall's monthly balance in units of 100 文 as the window words it
// (+000文, -2貫500文).
std::string FormatHallBalance(int balance);
// The hall grade of a size value: 0..3 ("小" .. "巨大").
int GetHallGradeOfSize(int size);
// Halls of the protagonist's sect: his own and the towns' halls kept by
// persons of it.
int CountSisterHalls();
