#pragma once
// Containers: CContainerUI (children stacked over its inner rectangle), the vertical and
// horizontal layouts, and the tab layout (one child shown at a time).
//
// A container owns its children: removing one destroys it unless the container was told
// otherwise (SetAutoDestroy(false) or Remove(child, true)). A child removed while the
// kit is handling a message is destroyed after that message.
#include "uikit/UIControl.h"

#include <vector>

namespace uikit {

class CScrollBarUI;

class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;

    // ---- children ---------------------------------------------------------------------
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(CControlUI* control) const;
    bool SetItemIndex(CControlUI* control, int index);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    // Removes a child; it is destroyed unless doNotDestroy or the container does not
    // destroy its children. False when the control is not a child.
    virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
    virtual bool RemoveAt(int index, bool doNotDestroy = false);
    virtual void RemoveAll();
    bool IsAutoDestroy() const { return m_bAutoDestroy; }
    void SetAutoDestroy(bool autoDestroy) { m_bAutoDestroy = autoDestroy; }
    bool IsDelayedDestroy() const { return m_bDelayedDestroy; }
    void SetDelayedDestroy(bool delayed) { m_bDelayedDestroy = delayed; }

    // ---- inner geometry -------------------------------------------------------------------
    RECT GetInset() const { return m_rcInset; }
    void SetInset(const RECT& inset);
    int GetChildPadding() const { return m_iChildPadding; }
    void SetChildPadding(int padding);
    // Alignment of children that do not fill the container: DT_LEFT/DT_CENTER/DT_RIGHT
    // across the width, DT_TOP/DT_VCENTER/DT_BOTTOM across the height.
    UINT GetChildAlign() const { return m_uChildAlign; }
    void SetChildAlign(UINT align);
    UINT GetChildVAlign() const { return m_uChildVAlign; }
    void SetChildVAlign(UINT align);
    bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
    void SetMouseChildEnabled(bool enabled = true) { m_bMouseChildEnabled = enabled; }

    // ---- scrolling -------------------------------------------------------------------------
    virtual void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false);
    CScrollBarUI* GetVerticalScrollBar() const { return m_pVerticalScrollBar; }
    CScrollBarUI* GetHorizontalScrollBar() const { return m_pHorizontalScrollBar; }
    SIZE GetScrollPos() const;
    SIZE GetScrollRange() const;
    virtual void SetScrollPos(SIZE pos);
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void HomeUp();
    virtual void EndDown();
    virtual void LineLeft();
    virtual void LineRight();
    // Scrolls so that a child is inside the visible area.
    void EnsureVisible(CControlUI* control);

    // ---- CControlUI ------------------------------------------------------------------------
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetMouseEnabled(bool enabled = true) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    CControlUI* FindControl(FindControlProc proc, void* data, UINT flags) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

    // The first descendant with that name (nullptr when none).
    CControlUI* FindSubControl(const std::wstring& name);

protected:
    // Places the scrollbars for a content size (cx, cy) and the current inner rectangle.
    virtual void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);
    // The inner rectangle: position less inset and visible scrollbars.
    RECT GetInnerRect() const;
    // Places a floating child relative to this container.
    void SetFloatPos(int index);
    void DestroyChild(CControlUI* control);

    std::vector<CControlUI*> m_items;
    RECT m_rcInset{0, 0, 0, 0};
    int m_iChildPadding = 0;
    UINT m_uChildAlign = DT_LEFT;
    UINT m_uChildVAlign = DT_TOP;
    bool m_bAutoDestroy = true;
    bool m_bDelayedDestroy = true;
    bool m_bMouseChildEnabled = true;
    CScrollBarUI* m_pVerticalScrollBar = nullptr;
    CScrollBarUI* m_pHorizontalScrollBar = nullptr;
};

// Children stacked top to bottom: fixed heights as set, the rest share the free height.
class CVerticalLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
};

// Children side by side: fixed widths as set, the rest share the free width.
class CHorizontalLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
};

// One child visible at a time, filling the inner rectangle. Selecting sends "tabselect"
// (wParam the new index, lParam the old one).
class CTabLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    void RemoveAll() override;
    int GetCurSel() const { return m_iCurSel; }
    // Shows child `index`; false when there is no such child.
    virtual bool SelectItem(int index, bool triggerEvent = true);
    virtual bool SelectItem(CControlUI* control, bool triggerEvent = true);

    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    int m_iCurSel = -1;
};

}  // namespace uikit
