// Menus of up to three table rows with a stop button, and the one built on
// them here: the commissions with their reward and content.
#pragma once

#include "engine/controls.h"

#include <cstdint>
#include <string>

class CPictureWindow;
class CSurface;
class CTextButton;

#pragma pack(push, 1)
// kind (low byte; 19 an empty row) and four values; the fourth is the reward
// in tenths of 貫.
struct CommissionEntry {
    uint16_t kind;
    uint16_t value[4];
};
#pragma pack(pop)
static_assert(sizeof(CommissionEntry) == 10);

// A press and release on one row ends the loop with the row; the stop button
// or a right click ends it with the row count.
class CRowMenu : public CContainer {
public:
    static constexpr uint32_t kCommand = 4368;
    static constexpr uint32_t kStopCommand = 4;

    CRowMenu() = default;
    ~CRowMenu() override;
    CRowMenu(const CRowMenu&) = delete;
    CRowMenu& operator=(const CRowMenu&) = delete;

    virtual void Create();
    void Hide() override;
    void OnTimer() override;
    void OnEvent(UiEventRecord& ev) override;
    int OnRightClick(UiEventRecord& ev) override;

    virtual int GetRowCount() const = 0;
    virtual void DrawRows(CSurface* background, CPictureWindow* const rows[3]) = 0;

    int RowAt(const CPoint& p) const;

private:
    CSurface* m_surface = nullptr;
    CPictureWindow* m_rows[3] = {};
    CPictureWindow* m_bar = nullptr;
    CTextButton* m_stop = nullptr;
    int m_hover = -1;
    bool m_built = false;
};

class CCommissionMenu : public CRowMenu {
public:
    CCommissionMenu(const CommissionEntry* entries, int count) : m_entries(entries), m_count(count) {}
    ~CCommissionMenu() override { Hide(); }
    int GetRowCount() const override { return m_count; }
    void DrawRows(CSurface* background, CPictureWindow* const rows[3]) override;

private:
    const CommissionEntry* m_entries;
    int m_count;
};

// The content column's text of a commission.
std::string CommissionContent(const CommissionEntry& entry);

// The row chosen, or the row count when the player stops.
int nChooseCommission(const CommissionEntry* entries, int count);
