#pragma once
// CPaintManagerUI: one per window. It owns the window's control tree, lays it out and
// paints it double-buffered, routes mouse and keyboard input to controls (hot tracking,
// capture, focus), keeps the window's fonts, option groups, control timers and tooltip,
// and sends notifications to its notifiers.
//
// A manager works on a real window (Init) or off screen (InitOffscreen): then it has a
// client size but no window, paints into any device context (Render), and accepts the
// same window messages fed by hand, so that layout, input, notifications and painting
// run without a display (see Offscreen.h).
//
// Process-wide kit settings (the module instance, the resource path and the skin
// archive) are static members: they are set once by the program's start-up.
#include "uikit/UIDefine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace uikit {

class CControlUI;
class ResourceStore;

// One font of a window's font list.
struct TFontInfo {
    HFONT hFont = nullptr;
    std::wstring sFontName;
    int iSize = 0;  // pixel height
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    TEXTMETRICW tm{};
};

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // ---- the window ------------------------------------------------------------------
    // Works on this window from now on (its client size, input and painting).
    void Init(HWND hWnd, const wchar_t* name = nullptr);
    // Works without a window on a client area of cx x cy pixels.
    void InitOffscreen(int cx, int cy);
    bool IsInitialized() const;
    bool IsOffscreen() const { return m_offscreen; }
    HWND GetPaintWindow() const { return m_hWndPaint; }
    // A memory device context compatible with the screen (text measuring, scratch work).
    HDC GetPaintDC() const { return m_hDcPaint; }
    const std::wstring& GetName() const { return m_name; }

    // Client size: the window's client rectangle, or the off-screen size.
    SIZE GetClientSize() const;
    void SetOffscreenSize(int cx, int cy);

    // Initial size: resizes the window at once (when there is one).
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy);
    // Resizing borders (widths of the left, top, right and bottom bands).
    RECT GetSizeBox() const { return m_rcSizeBox; }
    void SetSizeBox(const RECT& rcSizeBox) { m_rcSizeBox = rcSizeBox; }
    // Caption area: left and right are insets from the sides, top and bottom from the top.
    RECT GetCaptionRect() const { return m_rcCaption; }
    void SetCaptionRect(const RECT& rcCaption) { m_rcCaption = rcCaption; }
    // Corner ellipse of the window region (0 = square window).
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    void SetRoundCorner(int cx, int cy) { m_szRoundCorner = MakeSize(cx, cy); }
    // Minimum and maximum tracking size (0 = none).
    SIZE GetMinInfo() const { return m_szMinWindow; }
    void SetMinInfo(int cx, int cy) { m_szMinWindow = MakeSize(cx, cy); }
    SIZE GetMaxInfo() const { return m_szMaxWindow; }
    void SetMaxInfo(int cx, int cy) { m_szMaxWindow = MakeSize(cx, cy); }

    // ---- process-wide kit settings -----------------------------------------------------
    static HINSTANCE GetInstance();
    static void SetInstance(HINSTANCE hInst);
    // The program folder (with a trailing backslash).
    static std::wstring GetInstancePath();
    // The folder prefix the program puts before its picture names (e.g. "Images1\").
    static const std::wstring& GetResourcePath();
    static void SetResourcePath(const std::wstring& path);
    // The skin archive: a ZIP held in memory. `length` may include trailing zero bytes
    // after the archive. The bytes are copied. A missing, empty or damaged archive
    // leaves the kit without skin pictures: everything paints without them.
    static void SetResourceZip(const void* data, size_t length);
    static bool HasResourceZip();
    // Reads one member of the archive (or, for an absolute path, the file) into `out`.
    static bool LoadResourceBytes(const std::wstring& name, std::vector<BYTE>& out);
    // Frees the kit's process-wide resources (archive, picture cache).
    static void Term();

    // ---- fonts --------------------------------------------------------------------------
    // Adds a font to the list and returns its index (0, 1, ... in the order added).
    int AddFont(const std::wstring& fontName, int size, bool bold = false, bool underline = false, bool italic = false);
    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }
    void RemoveAllFonts();
    // The font of an index; any index outside the list gives the default font.
    HFONT GetFont(int index);
    const TFontInfo* GetFontInfo(int index);
    // The font used where a control's index is -1 or not in the list.
    void SetDefaultFont(const std::wstring& fontName, int size, bool bold = false, bool underline = false,
                        bool italic = false);
    const TFontInfo* GetDefaultFontInfo();
    DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
    void SetDefaultFontColor(DWORD argb) { m_dwDefaultFontColor = argb; }
    DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
    void SetDefaultDisabledColor(DWORD argb) { m_dwDefaultDisabledColor = argb; }
    DWORD GetDefaultSelectedBkColor() const { return m_dwDefaultSelectedBkColor; }
    void SetDefaultSelectedBkColor(DWORD argb) { m_dwDefaultSelectedBkColor = argb; }

    // ---- the control tree ------------------------------------------------------------------
    // Makes `root` the tree of this window (the manager owns it; a previous root is
    // destroyed) and initialises every control of it. False for a null root.
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const { return m_pRoot; }
    // Gives every control of a subtree this manager and runs their initialisation.
    bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
    // Forgets every reference to a control that goes away (hot, focus, capture, timers).
    void ReapObjects(CControlUI* control);
    // Deletes a control now, or after the message being handled when one is.
    void DelayedDelete(CControlUI* control);

    // First control of the tree with that name; nullptr when none.
    CControlUI* FindControl(const std::wstring& name) const;
    // Deepest visible, mouse-enabled control at a client point; nullptr when none.
    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* parent, const std::wstring& name) const;
    CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;
    std::vector<CControlUI*> FindSubControlsByClass(CControlUI* parent, const std::wstring& className) const;

    // ---- layout and painting ------------------------------------------------------------------
    // Marks the layout stale; the next paint (or UpdateLayout) lays the tree out again.
    void NeedUpdate();
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    // Lays out the tree now when it is stale.
    void UpdateLayout();
    // Marks a client rectangle for repainting.
    void Invalidate(const RECT& rcItem);
    void Invalidate();
    // Off screen: the union of what was marked since the last Render (empty when nothing).
    RECT GetInvalidRect() const { return m_rcInvalid; }
    // Paints the tree into a device context: the given client rectangle, clipped, with
    // the layout brought up to date first. Works with and without a window.
    void Render(HDC hdc, const RECT& rcPaint);
    // Off screen: paints what was marked since the last call into `hdc` (a device context
    // holding the whole client area) and returns that rectangle (empty: nothing painted).
    RECT RenderInvalid(HDC hdc);

    // ---- focus, capture, hot control ---------------------------------------------------------
    CControlUI* GetFocus() const { return m_pFocus; }
    // Moves the keyboard focus to a control (nullptr: no control), with "killfocus" to the
    // old one and "setfocus" to the new one.
    void SetFocus(CControlUI* control);
    void SetFocusNeeded(CControlUI* control);
    CControlUI* GetHotControl() const { return m_pEventHover; }
    // The control that took the last button press (it receives the moves until release).
    CControlUI* GetPushedControl() const { return m_pEventClick; }
    // Mouse capture of the window. A window that holds the mouse keeps it through the clicks
    // on its controls; otherwise a press holds it until the release.
    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const { return m_bMouseCapture; }

    // ---- control timers ------------------------------------------------------------------
    // A timer of one control: the control gets a Timer event with `timerId` in wParam and,
    // by default, sends the "timer" notification. Needs a window; false without one.
    bool SetTimer(CControlUI* control, UINT timerId, UINT elapse);
    bool KillTimer(CControlUI* control, UINT timerId);
    void KillTimer(CControlUI* control);
    void RemoveAllTimers();

    // ---- notifiers and message filters ------------------------------------------------------------------
    bool AddNotifier(INotifyUI* notifier);  // adding twice keeps one entry
    bool RemoveNotifier(INotifyUI* notifier);
    // Sends a notification to every notifier (synchronously, or posted to the window).
    void SendNotify(TNotifyUI& msg, bool async = false);
    void SendNotify(CControlUI* control, const std::wstring& type, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool async = false);
    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);

    // ---- option groups --------------------------------------------------------------------------
    bool AddOptionGroup(const std::wstring& groupName, CControlUI* control);
    const std::vector<CControlUI*>* GetOptionGroup(const std::wstring& groupName) const;
    void RemoveOptionGroup(const std::wstring& groupName, CControlUI* control);
    void RemoveAllOptionGroups();

    // ---- tooltips --------------------------------------------------------------------------
    // The tooltip window (nullptr until a tooltip was shown).
    HWND GetTooltipWindow() const { return m_hwndTooltip; }
    // The text of the tooltip being shown (empty when none is). Off screen it is the
    // tooltip a window would show.
    const std::wstring& GetTooltipText() const { return m_sTooltipText; }
    void SetHoverTime(UINT ms) { m_uHoverTime = ms; }
    UINT GetHoverTime() const { return m_uHoverTime; }

    // ---- messages --------------------------------------------------------------------------
    // The kit's handling of one window message. True when handled (lRes is the result).
    // The pre-message filters see the message first, then the message filters, then the
    // kit. A manager that has neither a window nor an off-screen size ignores messages.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // Number of images decoded by the kit so far (the picture cache works when it stays put).
    static size_t GetImageDecodeCount();
    // The kit's process-wide resource store (archive and picture cache).
    static ResourceStore& Resources();

private:
    struct TimerInfo;
    struct DispatchGuard;
    friend struct DispatchGuard;
    friend class CControlUI;

    bool IsLive() const;
    void EnsureBackBuffer(int cx, int cy);
    void ReleaseBackBuffer();
    void PaintWindow();
    void DoLayout();
    void AddInvalid(const RECT& rc);
    void OnMouseMove(POINT pt, WPARAM keys);
    void OnMouseLeave();
    void OnButtonDown(UINT uMsg, POINT pt, WPARAM keys);
    void OnButtonUp(POINT pt, WPARAM keys);
    void OnMouseWheel(POINT pt, WPARAM wParam);
    void ShowTooltip(CControlUI* control, POINT pt);
    void HideTooltip();
    void FlushAsyncNotify();
    void FlushDelayedDeletes();
    void TrackLeave();
    void FireEvent(CControlUI* control, UiEvent type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0, WORD keyState = 0,
                   wchar_t key = 0);
    TFontInfo* EnsureFont(TFontInfo& info);

    HWND m_hWndPaint = nullptr;
    bool m_offscreen = false;
    SIZE m_szOffscreen{0, 0};
    std::wstring m_name;
    HDC m_hDcPaint = nullptr;  // screen-compatible memory DC (measuring)
    HDC m_hDcBack = nullptr;   // back buffer
    HBITMAP m_hbmpBack = nullptr;
    HGDIOBJ m_hbmpBackOld = nullptr;
    SIZE m_szBack{0, 0};

    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    CControlUI* m_pEventKey = nullptr;
    POINT m_ptLastMousePos{-1, -1};
    bool m_bMouseTracking = false;
    bool m_bMouseCapture = false;
    bool m_bPressCapture = false;
    bool m_bUpdateNeeded = false;
    bool m_bFirstLayout = true;
    bool m_bFocusNeeded = false;
    bool m_bTearingDown = false;
    RECT m_rcInvalid{0, 0, 0, 0};

    SIZE m_szInitWindowSize{0, 0};
    SIZE m_szMinWindow{0, 0};
    SIZE m_szMaxWindow{0, 0};
    SIZE m_szRoundCorner{0, 0};
    RECT m_rcSizeBox{0, 0, 0, 0};
    RECT m_rcCaption{0, 0, 0, 0};

    std::vector<TFontInfo> m_fonts;
    TFontInfo m_defaultFont;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultSelectedBkColor = 0xFFBAE4FF;

    std::vector<INotifyUI*> m_notifiers;
    std::vector<IMessageFilterUI*> m_preFilters;
    std::vector<IMessageFilterUI*> m_filters;
    std::vector<TNotifyUI> m_asyncNotify;
    std::vector<CControlUI*> m_delayedDeletes;
    std::map<std::wstring, std::vector<CControlUI*>> m_optionGroups;
    std::vector<std::unique_ptr<TimerInfo>> m_timers;
    UINT m_nextTimerId = 0;
    int m_dispatchDepth = 0;
    unsigned long long m_declinedDispatch = 0;
    UINT m_declinedMsg = 0;
    WPARAM m_declinedWParam = 0;
    LPARAM m_declinedLParam = 0;

    HWND m_hwndTooltip = nullptr;
    CControlUI* m_pTooltipControl = nullptr;
    std::wstring m_sTooltipText;
    UINT m_uHoverTime = 400;
};

}  // namespace uikit
