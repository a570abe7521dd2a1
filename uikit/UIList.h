#pragma once
// List elements and their owner: the items of a combo box. An element knows its owner
// (the combo), its index and whether it is selected; it paints its background and text
// with the look the owner keeps for all items (TListInfoUI).
//
//   CListLabelElementUI      an item that is a line of text
//   CListContainerElementUI  an item that holds controls (a label, an option, ...)
#include "uikit/UIContainer.h"

namespace uikit {

// The look of every item of one owner.
struct TListInfoUI {
    int nFont = -1;
    UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
    RECT rcTextPadding{0, 0, 0, 0};
    DWORD dwTextColor = 0xFF000000;
    DWORD dwBkColor = 0;
    std::wstring sBkImage;
    DWORD dwSelectedTextColor = 0xFF000000;
    DWORD dwSelectedBkColor = 0xFFC1E3FF;
    std::wstring sSelectedImage;
    DWORD dwHotTextColor = 0xFF000000;
    DWORD dwHotBkColor = 0xFFE9F5FF;
    std::wstring sHotImage;
    DWORD dwDisabledTextColor = 0xFFCCCCCC;
    DWORD dwDisabledBkColor = 0xFFFFFFFF;
    std::wstring sDisabledImage;
    bool bShowHtml = false;
};

class IListOwnerUI {
public:
    virtual TListInfoUI* GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    // Selects an item; with triggerEvent the owner sends "itemselect" when the
    // selection changed. False for an index that is not an item (-1 clears).
    virtual bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) = 0;
    // Events an element does not handle itself (keys, the wheel).
    virtual void DoEvent(TEventUI& event) = 0;

protected:
    ~IListOwnerUI() = default;
};

class IListItemUI {
public:
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    virtual void SetOwner(CControlUI* owner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool select = true, bool triggerEvent = true) = 0;
    virtual void DrawItemText(HDC hDC, const RECT& rcItem) = 0;

protected:
    ~IListItemUI() = default;
};

// Interface names for GetInterface.
inline constexpr const wchar_t* kListItemInterface = L"ListItem";
inline constexpr const wchar_t* kListOwnerInterface = L"IListOwner";

// What every element does, whatever control it is built on (Base: CControlUI or
// CContainerUI): it remembers its owner, index, selection and hover; selecting it selects
// it in the owner; hiding it drops the selection; a double click activates it and sends
// "itemactivate"; keys go to the owner and the wheel to the list it is in.
template <class Base>
class CListItemUI : public Base, public IListItemUI {
public:
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;

    int GetIndex() const override { return m_iIndex; }
    void SetIndex(int index) override { m_iIndex = index; }
    IListOwnerUI* GetOwner() override { return m_pOwner; }
    void SetOwner(CControlUI* owner) override;
    bool IsSelected() const override { return m_bSelected; }
    bool Select(bool select = true, bool triggerEvent = true) override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    bool Activate() override;
    bool IsHot() const { return m_bHot; }

    void DoEvent(TEventUI& event) override;
    // Background of the item by state (selected, hot, disabled, normal).
    void DrawItemBk(HDC hDC, const RECT& rcItem);

protected:
    int m_iIndex = -1;
    bool m_bSelected = false;
    bool m_bHot = false;
    IListOwnerUI* m_pOwner = nullptr;
};

extern template class CListItemUI<CControlUI>;
extern template class CListItemUI<CContainerUI>;

class CListElementUI : public CListItemUI<CControlUI> {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
};

class CListLabelElementUI : public CListElementUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    SIZE EstimateSize(SIZE available) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void DrawItemText(HDC hDC, const RECT& rcItem) override;
};

class CListContainerElementUI : public CListItemUI<CContainerUI> {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void DrawItemText(HDC hDC, const RECT& rcItem) override;
};

}  // namespace uikit
