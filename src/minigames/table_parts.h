// Small helpers of the gaming house's and the haggling machine's scenes:
// windows made, shown, loaded anew, printed on and freed.
#pragma once

#include "engine/geometry.h"

#include <cstdint>
#include <string>

class CCanvasWindow;
class CPictureWindow;
class CWindow;

CCanvasWindow* NewTableCanvas(const CPoint& at, uint32_t z, const CSize& size);
// A blank picture of the format (8-bit keyed on index 0).
CPictureWindow* NewTableBlank(const CPoint& at, uint32_t z, const CSize& size, int format);
void FreeTableWindow(CPictureWindow*& window);
void FreeTableWindow(CCanvasWindow*& window);
// Attached when first shown; visible or hidden.
void ShowTablePart(CWindow* window, int show);
// Another archive picture in the window (8-bit keyed on index 0).
void SetTablePicture(CPictureWindow* window, uint32_t image);
void ClearTableCanvas(CCanvasWindow* canvas);
// Text in 8 x 16 glyphs (12 x 24 when `large`) at (x, y).
void PrintOnTable(CCanvasWindow* canvas, int x, int y, const std::string& text, uint16_t colour, int large = 0);
// The surface marked dirty and the window redrawn when shown.
void TouchTableWindow(CPictureWindow* window);
