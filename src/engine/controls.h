// The input windows: CControl, a leaf that takes clicks and reports its
// command id, and CContainer, which holds an ordered list of child controls,
// routes events to them from the topmost down and receives what it or a child
// took through OnEvent.
//
// The virtual slots continue CWindow's in a fixed order (CControl 17..25,
// CContainer 26..28) that every widget, dialog and scene extends.
#pragma once

#include "engine/window.h"

#include <cstdint>

// The input event the windows receive.
enum UiEventCode : uint32_t {
    kEventNone = 0,
    kEventLeftClick = 1,
    kEventRightClick = 2,
    kEventWheel = 3,
    kEventKey = 4,
    kEventFocusGained = 5,
    kEventFocusLost = 6,
    kEventTimer = 7,
    kEventMouseEnter = 8,
    kEventMouseLeave = 9,
};

constexpr int32_t kNoResult = 0x7FFFFFFF;  // nothing taken

struct UiEventRecord {
    uint32_t code = kEventNone;
    int32_t result = kNoResult;  // the command id of the window that took it; the key code for keys
    uint32_t time = 0;
    int32_t x = 0, y = 0;    // client coordinates, made relative by each routing container
    int16_t wheelSteps = 0;  // wheel delta / 120, truncated toward zero
};

class CContainer;

class CControl : public CWindow {
public:
    CControl() = default;
    // Constructs and creates in one step.
    CControl(uint32_t id, uint32_t z, const CRect& rect, CNode* parent);
    ~CControl() override;

    int IsInputWindow() override;                 // 7
    int Attach() override;                        // 12
    int Detach() override;                        // 13
    virtual void SetOwner(CContainer* owner);     // 17
    virtual int HitTest(const CPoint& p);         // 18
    virtual int OnLeftClick(UiEventRecord& ev);   // 19
    virtual int OnRightClick(UiEventRecord& ev);  // 20
    virtual int OnKey(UiEventRecord& ev);         // 21
    virtual int OnWheel(UiEventRecord& ev);       // 22
    virtual int OnMouseEnter(UiEventRecord& ev);  // 23
    virtual int OnMouseLeave(UiEventRecord& ev);  // 24
    virtual void Refresh();                       // 25

    void Create(uint32_t id, uint32_t z, const CRect& rect, CNode* parent);
    // The control made afresh in place (its window fields reset) and created.
    void CControlCreate(uint32_t id, uint32_t z, const CRect& rect, CNode* parent);

    uint32_t commandId = 0;
    CControl* prevSibling = nullptr;  // links in the parent container's child list
    CControl* nextSibling = nullptr;

protected:
    // The click of a plain control: taken when enabled and hit.
    int TakeIfHit(UiEventRecord& ev);
    // Hit test against `rect` (relative to the point's frame); `origin` is
    // subtracted from the point to reach the picture's pixels.
    int HitTestIn(const CRect& rect, const CPoint& p, const CPoint& origin);
};

class CContainer : public CControl {
public:
    CContainer() = default;
    CContainer(uint32_t id, uint32_t z, const CRect& rect, CNode* parent, int modal);
    // Does not delete the children: their owners do.
    ~CContainer() override;

    int IsContainer() override;                    // 8
    void SetOpacity(uint8_t value) override;       // 16
    int HitTest(const CPoint& p) override;         // 18
    int OnLeftClick(UiEventRecord& ev) override;   // 19
    int OnRightClick(UiEventRecord& ev) override;  // 20
    int OnKey(UiEventRecord& ev) override;         // 21
    int OnWheel(UiEventRecord& ev) override;       // 22
    void Refresh() override;                       // 25
    virtual void Show();                           // 26
    virtual void Hide();                           // 27
    virtual void OnEvent(UiEventRecord& ev);       // 28

    void Create(uint32_t id, uint32_t z, const CRect& rect, CNode* parent, int modal);
    void AddChild(CControl* child);
    void RemoveChild(CControl* child);
    void TakeFocusIfShown();
    void DeliverEvent(UiEventRecord& ev);
    void SuspendVisibleAll(int restore);
    bool HasChild(const CControl* child) const;

    CControl* firstChild = nullptr;  // sorted by z-order ascending, the newer after the older
    CControl* lastChild = nullptr;

private:
    using Offer = int (CControl::*)(UiEventRecord&);
    int Route(UiEventRecord& ev, Offer offer);
    void Unlink(CControl* child);
    friend class CControl;
};
