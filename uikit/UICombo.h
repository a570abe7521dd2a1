#pragma once
// CComboUI: a field that shows the selected item and, when clicked, opens a drop-down
// list in a popup window of its own (with its own vertical scrollbar). The items are
// list elements (UIList.h) added to the combo; the combo owns them. Selecting an item
// (click, keys, wheel over the closed field, or SelectItem) sends "itemselect".
//
// Off screen (no window) the whole model works: items, selection, notifications, keys and
// wheel; only the popup needs a window.
#include "uikit/UIList.h"

namespace uikit {

class CComboWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
public:
    CComboUI();
    ~CComboUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(const wchar_t* name) override;
    UINT GetControlFlags() const override;

    // ---- items ------------------------------------------------------------------------
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    bool SetItemIndex(CControlUI* control, int index);

    // ---- selection ------------------------------------------------------------------------
    int GetCurSel() const override { return m_iCurSel; }
    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
    TListInfoUI* GetListInfo() override { return &m_ListInfo; }
    // The selected item's text (empty without a selection).
    std::wstring GetText() const override;

    // ---- the drop-down list ------------------------------------------------------------------
    // Opens the list (sends "dropdown"); false when it cannot open (no window, disabled).
    bool Activate() override;
    bool IsDropOpen() const { return m_pWindow != nullptr; }
    void CloseDropBox();
    // The list's container while it is open (its vertical scrollbar can be styled), else
    // nullptr.
    CContainerUI* GetDropBox() const;
    // Width and maximum height of the list (cx 0: the combo's width).
    SIZE GetDropBoxSize() const { return m_szDropBox; }
    void SetDropBoxSize(SIZE size) { m_szDropBox = size; }
    // Attributes applied to the list's container when it opens (e.g. `bkcolor="#FF2B2B2B"`).
    void SetDropBoxAttributeList(const std::wstring& list) { m_sDropBoxAttributes = list; }
    const std::wstring& GetDropBoxAttributeList() const { return m_sDropBoxAttributes; }

    // ---- the field ---------------------------------------------------------------------------
    const std::wstring& GetNormalImage() const { return m_sNormalImage; }
    void SetNormalImage(const std::wstring& image);
    const std::wstring& GetHotImage() const { return m_sHotImage; }
    void SetHotImage(const std::wstring& image);
    const std::wstring& GetPushedImage() const { return m_sPushedImage; }
    void SetPushedImage(const std::wstring& image);
    const std::wstring& GetFocusedImage() const { return m_sFocusedImage; }
    void SetFocusedImage(const std::wstring& image);
    const std::wstring& GetDisabledImage() const { return m_sDisabledImage; }
    void SetDisabledImage(const std::wstring& image);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(const RECT& padding);
    // Colour and font of the field's text (0 / -1: those of the items).
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetTextColor(DWORD argb);
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    bool GetShowText() const { return m_bShowText; }
    void SetShowText(bool show);
    UiState GetButtonState() const { return m_uButtonState; }

    // ---- the look of the items --------------------------------------------------------------
    void SetItemFont(int index);
    void SetItemTextStyle(UINT style);
    void SetItemTextPadding(const RECT& padding);
    void SetItemTextColor(DWORD argb);
    void SetItemBkColor(DWORD argb);
    void SetItemBkImage(const std::wstring& image);
    void SetItemSelectedTextColor(DWORD argb);
    void SetItemSelectedBkColor(DWORD argb);
    void SetItemSelectedImage(const std::wstring& image);
    void SetItemHotTextColor(DWORD argb);
    void SetItemHotBkColor(DWORD argb);
    void SetItemHotImage(const std::wstring& image);
    void SetItemDisabledTextColor(DWORD argb);
    void SetItemDisabledBkColor(DWORD argb);
    void SetItemDisabledImage(const std::wstring& image);
    void SetItemShowHtml(bool showHtml);

    // ---- CControlUI ---------------------------------------------------------------------------
    void SetEnabled(bool enabled = true) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    SIZE EstimateSize(SIZE available) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    CControlUI* FindControl(FindControlProc proc, void* data, UINT flags) override;
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

private:
    friend class CComboWnd;
    void ReindexItems(int from);
    void OnDropClosed();

    CComboWnd* m_pWindow = nullptr;
    int m_iCurSel = -1;
    TListInfoUI m_ListInfo;
    SIZE m_szDropBox{0, 150};
    std::wstring m_sDropBoxAttributes;
    RECT m_rcTextPadding{0, 0, 0, 0};
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    bool m_bShowText = true;
    UiState m_uButtonState = UiState::None;
    std::wstring m_sNormalImage;
    std::wstring m_sHotImage;
    std::wstring m_sPushedImage;
    std::wstring m_sFocusedImage;
    std::wstring m_sDisabledImage;
};

}  // namespace uikit
