#pragma once
// CControlUI: the base of every control. A plain CControlUI paints its background colour,
// background image (or background bitmap), status image, text and border, and takes space
// in a layout; it is also the spacer of layouts.
//
// Geometry: a control in a layout gets its rectangle from its container (fixed width and
// height where set, otherwise a share of the free space; padding is the margin around it).
// A floating control is placed by its fixed position: x and y from the parent's left/top,
// or, when negative, that far from the parent's right/bottom edge; with a relative
// position (SetFloatPercent) its edges also follow fractions of the parent's size.
//
// Texts: SetText passes the text through the process-wide set-text hook when one is
// installed (the hook returns the text to show); SetText_NoHook bypasses it. The
// destruction hook hears of every control that goes away. Both hooks may be installed
// before any control exists.
#include "uikit/UIDefine.h"

#include "common/LangControl.h"

#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
}

namespace uikit {

class CPaintManagerUI;

// Relative position of a floating control: fractions (0..1) of the parent's width and
// height at which its left, top, right and bottom edges sit (added to its fixed position).
struct TPercentInfo {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The process-wide text hooks.
using SetTextHook = std::wstring (*)(ILangControl* control, const std::wstring& text);
using DestructHook = void (*)(ILangControl* control);

using FindControlProc = CControlUI* (*)(CControlUI* control, void* data);

class CControlUI : public ILangControl {
public:
    CControlUI();
    ~CControlUI() override;
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // ---- identity -------------------------------------------------------------------
    virtual const std::wstring& GetName() const { return m_sName; }
    virtual void SetName(const std::wstring& name) { m_sName = name; }
    // Class name ("ControlUI", "LabelUI", "ButtonUI", ...).
    virtual const wchar_t* GetClass() const;
    // This control as the interface of that class name, or nullptr.
    virtual void* GetInterface(const wchar_t* name);
    virtual UINT GetControlFlags() const { return 0; }

    // ---- place in the tree --------------------------------------------------------------
    CPaintManagerUI* GetManager() const { return m_pManager; }
    CControlUI* GetParent() const { return m_pParent; }
    // Gives the control (and its children) a manager and a parent; with `init` the
    // control is initialised (DoInit) the first time it gets a manager.
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
    void Init();
    virtual void DoInit() {}

    // ---- text ---------------------------------------------------------------------------
    virtual std::wstring GetText() const { return m_sText; }
    // Sets the text through the set-text hook.
    virtual void SetText(const std::wstring& text);
    // Sets the text as given, without the hook.
    virtual void SetText_NoHook(const std::wstring& text);
    virtual std::wstring GetToolTip() const { return m_sToolTip; }
    void SetToolTip(const std::wstring& text) override;
    void SetToolTipWidth(int width) { m_nTooltipWidth = width; }
    int GetToolTipWidth() const { return m_nTooltipWidth; }
    static void SetHook_SetText(SetTextHook hook);
    static void SetHook_Destruct(DestructHook hook);
    static SetTextHook GetHook_SetText();
    static DestructHook GetHook_Destruct();

    // ILangControl
    bool IsEditControl() const override { return false; }
    std::wstring GetControlClass() const override { return GetClass(); }
    void SetTextNoHook(const std::wstring& text) override { SetText_NoHook(text); }

    // ---- user data ----------------------------------------------------------------------
    const std::wstring& GetUserData() const { return m_sUserData; }
    void SetUserData(const std::wstring& data) { m_sUserData = data; }
    UINT_PTR GetTag() const { return m_pTag; }
    void SetTag(UINT_PTR tag) { m_pTag = tag; }

    // ---- look -----------------------------------------------------------------------------
    DWORD GetBkColor() const { return m_dwBackColor; }
    void SetBkColor(DWORD argb);
    const std::wstring& GetBkImage() const { return m_sBkImage; }
    void SetBkImage(const std::wstring& image);
    // A picture painted as the background, stretched over the control; takes the place of
    // the background image. The control owns it; nullptr removes it.
    void SetBkBmp(std::unique_ptr<Gdiplus::Bitmap> bitmap);
    Gdiplus::Bitmap* GetBkBmp() const { return m_pBkBmp.get(); }
    DWORD GetBorderColor() const { return m_dwBorderColor; }
    void SetBorderColor(DWORD argb);
    DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
    void SetFocusBorderColor(DWORD argb);
    // Border widths; one value for all sides, or per side.
    int GetBorderSize() const { return m_nBorderSize; }
    void SetBorderSize(int size);
    RECT GetBorderSizes() const { return m_rcBorderSize; }
    void SetBorderSize(const RECT& sizes);
    // Corner radii of a rounded border and background (cx, cy; 0 = square).
    SIZE GetBorderRound() const { return m_cxyBorderRound; }
    void SetBorderRound(SIZE round);

    // ---- geometry -------------------------------------------------------------------------
    const RECT& GetPos() const { return m_rcItem; }
    // Places the control; containers lay out their children here.
    virtual void SetPos(RECT rc, bool needInvalidate = true);
    int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
    int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
    int GetX() const { return m_rcItem.left; }
    int GetY() const { return m_rcItem.top; }
    // Margin around the control inside its layout (may be negative).
    RECT GetPadding() const { return m_rcPadding; }
    void SetPadding(const RECT& padding);
    SIZE GetFixedXY() const { return m_cXY; }
    void SetFixedXY(SIZE xy);
    int GetFixedWidth() const { return m_cxyFixed.cx; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_cxyFixed.cy; }
    void SetFixedHeight(int cy);
    int GetMinWidth() const { return m_cxyMin.cx; }
    void SetMinWidth(int cx);
    int GetMaxWidth() const { return m_cxyMax.cx; }
    void SetMaxWidth(int cx);
    int GetMinHeight() const { return m_cxyMin.cy; }
    void SetMinHeight(int cy);
    int GetMaxHeight() const { return m_cxyMax.cy; }
    void SetMaxHeight(int cy);
    TPercentInfo GetFloatPercent() const { return m_percent; }
    void SetFloatPercent(const TPercentInfo& percent);
    bool IsFloat() const { return m_bFloat; }
    void SetFloat(bool isFloat = true);
    // The size this control asks of its layout (0 on an axis: take the free space).
    virtual SIZE EstimateSize(SIZE available);

    // ---- state ------------------------------------------------------------------------------
    virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
    bool IsOwnVisible() const { return m_bVisible; }
    virtual void SetVisible(bool visible = true);
    // Visibility given by the parent (a hidden container hides its children).
    virtual void SetInternVisible(bool visible = true);
    virtual bool IsEnabled() const { return m_bEnabled; }
    virtual void SetEnabled(bool enabled = true);
    virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
    virtual void SetMouseEnabled(bool enabled = true);
    virtual bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
    virtual void SetKeyboardEnabled(bool enabled = true);
    virtual bool IsFocused() const { return m_bFocused; }
    virtual void SetFocus();
    bool IsContextMenuUsed() const { return m_bMenuUsed; }
    void SetContextMenuUsed(bool used) { m_bMenuUsed = used; }
    // Clicks the control (buttons send "click"); false when it cannot be activated.
    virtual bool Activate();

    // ---- search ------------------------------------------------------------------------------
    virtual CControlUI* FindControl(FindControlProc proc, void* data, UINT flags);

    // ---- repainting -----------------------------------------------------------------------------
    void Invalidate();
    // Invalidates only `part` (window coordinates) of the control, as far as the control
    // and its ancestors show it.
    void Invalidate(const RECT& part);
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    void NeedUpdate();
    void NeedParentUpdate();

    // ---- events ---------------------------------------------------------------------------------
    // Delivers an event: the OnEvent handlers first, then DoEvent unless one said stop.
    void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);

    // ---- attributes -------------------------------------------------------------------------------
    // Sets one attribute by name ("name", "text", "bkcolor", "bkimage", "pos", "padding",
    // "width", "height", "float", "bordersize", ...). Unknown names are ignored.
    virtual void SetAttribute(const std::wstring& name, const std::wstring& value);
    // Applies a list such as `width="20" bkcolor="#FF00FF00"`.
    void ApplyAttributeList(const std::wstring& list);

    // ---- painting ----------------------------------------------------------------------------------
    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);
    // Draws an image description over this control (clipped to the paint rectangle).
    bool DrawImage(HDC hDC, const std::wstring& image, const std::wstring& modify = std::wstring());

    // ---- owner hooks ------------------------------------------------------------------------------
    CEventSource<CControlUI> OnInit;
    CEventSource<CControlUI> OnDestroy;
    CEventSource<CControlUI> OnSize;
    CEventSource<TEventUI> OnEvent;
    CEventSource<TNotifyUI> OnNotify;

protected:
    // The rectangle being painted (valid inside DoPaint).
    RECT m_rcPaint{0, 0, 0, 0};
    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    std::wstring m_sName;
    std::wstring m_sText;
    std::wstring m_sToolTip;
    std::wstring m_sUserData;
    UINT_PTR m_pTag = 0;
    RECT m_rcItem{0, 0, 0, 0};
    RECT m_rcPadding{0, 0, 0, 0};
    SIZE m_cXY{0, 0};
    SIZE m_cxyFixed{0, 0};
    SIZE m_cxyMin{0, 0};
    SIZE m_cxyMax{9999, 9999};
    TPercentInfo m_percent;
    bool m_bHasPercent = false;
    bool m_bFloat = false;
    bool m_bVisible = true;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bFocused = false;
    bool m_bMenuUsed = false;
    bool m_bUpdateNeeded = true;
    bool m_bInited = false;
    int m_nTooltipWidth = 300;
    DWORD m_dwBackColor = 0;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwFocusBorderColor = 0;
    std::wstring m_sBkImage;
    std::unique_ptr<Gdiplus::Bitmap> m_pBkBmp;
    int m_nBorderSize = 0;
    RECT m_rcBorderSize{0, 0, 0, 0};
    bool m_bPerSideBorder = false;
    SIZE m_cxyBorderRound{0, 0};
};

// Parsing helpers for attribute values (also used by the controls' SetAttribute).
namespace attr {
// The text without white space at both ends.
std::wstring Trim(const std::wstring& text);
// True when an attribute name is `expected` (case-insensitive).
bool NameIs(const std::wstring& name, const wchar_t* expected);
// "#AARRGGBB", "#RRGGBB", "0xAARRGGBB" or a decimal number.
DWORD ParseColor(const std::wstring& value);
// "l,t,r,b" (blanks allowed). False when it is not four integers.
bool ParseRect(const std::wstring& value, RECT& out);
bool ParseSize(const std::wstring& value, SIZE& out);
bool ParseBool(const std::wstring& value);
int ParseInt(const std::wstring& value);
}  // namespace attr

}  // namespace uikit
