// The council's menu of lord's orders: up to nine orders with their target,
// the least class, the executors (water bands) and the skills that count.
// The player must pick one; a press and release on the same row picks it.
#pragma once

#include "engine/controls.h"

#include <cstdint>
#include <string>

class CPictureWindow;
class CSurface;

#pragma pack(push, 1)
struct OrderEntry {
    uint32_t jobType;  // 0..141; any other value is skipped
    uint16_t target;
    uint16_t secondTarget;  // a trade route for target kind 14
    uint32_t available;
};
#pragma pack(pop)
static_assert(sizeof(OrderEntry) == 12);

constexpr int32_t kNoOrderChosen = 0x7fffffff;

// The rows the menu shows: of the first nine entries, the valid ones in
// order, each job type and target once. `taken` receives the caller's index
// of each row; answers the row count.
int FilterOrderEntries(const OrderEntry* entries, int count, OrderEntry rows[9], int taken[9]);

// The target column of a row: the target's name by the job type's target
// kind, or "－－－".
std::string FormatOrderTarget(const OrderEntry& entry);

class COrderMenu : public CContainer {
public:
    static constexpr uint32_t kCommand = 4352;
    static constexpr int kNoRow = -1;

    COrderMenu() = default;
    ~COrderMenu() override;
    COrderMenu(const COrderMenu&) = delete;
    COrderMenu& operator=(const COrderMenu&) = delete;

    void Create(const OrderEntry* rows, int count);
    void Hide() override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;

    // The row under a menu-relative point, or kNoRow.
    int RowAt(const CPoint& p) const;

private:
    void DrawTable();
    void HighlightRow(int row);

    OrderEntry m_rows[9] = {};
    int m_count = 0;
    CSurface* m_surface = nullptr;
    CPictureWindow* m_canvas[9] = {};
    CPictureWindow* m_bar = nullptr;
    int m_hover = kNoRow;
    bool m_built = false;
};

// The caller's index of the order chosen; 0x7fffffff when there is none to
// choose (no entries, or none survives the filtering).
int32_t nChooseOrder(const OrderEntry* entries, int count);
