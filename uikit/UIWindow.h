#pragma once
// Window base classes.
//
// CWindowWnd: one Win32 window and its window procedure (HandleMessage). Create, show
// (also without activation), centre, and run modally: ShowModal runs a message loop
// until the window is gone and returns the code given to Close(code). Modal runs nest
// (a modal window may run another one). OnFinalMessage is called after the window's
// last message; a window object allocated on the heap may delete itself there.
//
// WindowImplBase: a borderless, skinned window with a paint manager: no system caption
// or frame (the client area is the whole window), resizing from the manager's size box,
// dragging from its caption rectangle, minimum/maximum/initial size from the manager.
#include "uikit/UIDefine.h"
#include "uikit/UIManager.h"

#include <map>
#include <string>

namespace uikit {

class CControlUI;

class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Registers the window class (GetWindowClassName) once per process.
    bool RegisterWindowClass();
    HWND Create(HWND hwndParent, const wchar_t* pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, const wchar_t* pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);

    // Shows or hides; takeFocus false shows without activating the window.
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Runs a modal message loop until the window is destroyed; the owner window is
    // disabled meanwhile. Returns the code of Close(code) (0 when the window went away
    // otherwise). A WM_QUIT ends the loop and is posted again for the outer loop.
    UINT ShowModal();
    // Closes the window (posted WM_CLOSE); a modal run returns `code`.
    void Close(UINT code = IDOK);
    // Centres the window over its owner, or over the work area of its monitor.
    void CenterWindow();
    void SetIcon(UINT resourceId);
    // Resizes the window so that its client area is cx x cy.
    void ResizeClient(int cx = -1, int cy = -1);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual const wchar_t* GetWindowClassName() const = 0;
    virtual UINT GetClassStyle() const { return CS_DBLCLKS; }
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Called after the window's last message (WM_NCDESTROY); the window handle is gone.
    virtual void OnFinalMessage(HWND hWnd) {}

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;

private:
    struct ModalState {
        UINT result = 0;
        bool windowGone = false;
    };
    ModalState* m_pModal = nullptr;
};

// Routes notifications to "virtual windows": named objects that handle the notifications
// whose sVirtualWnd names them.
class CNotifyPump {
public:
    virtual ~CNotifyPump() = default;
    bool AddVirtualWnd(const std::wstring& name, CNotifyPump* pump);
    bool RemoveVirtualWnd(const std::wstring& name);
    // Gives the notification to the virtual window it names; true when one took it.
    bool NotifyPump(TNotifyUI& msg);

protected:
    // The notifications of this virtual window.
    virtual void OnVirtualNotify(TNotifyUI& msg) {}

private:
    std::map<std::wstring, CNotifyPump*> m_virtualWnds;
};

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
public:
    WindowImplBase() = default;
    ~WindowImplBase() override = default;

    // Called once the control tree is attached (from the default OnCreate).
    virtual void InitWindow() {}
    // INotifyUI: virtual windows first, then "click" to OnClick.
    void Notify(TNotifyUI& msg) override;
    // IMessageFilterUI: nothing by default.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    // IDialogBuilderCallback: no own controls by default.
    CControlUI* CreateControl(const wchar_t* pstrClass) override { return nullptr; }

    // The paint manager the frame handlers use (size box, caption, sizes); a subclass that
    // keeps a paint manager of its own returns it here.
    virtual CPaintManagerUI& GetPaintManager() { return m_PaintManager; }

protected:
    // Where a layout file would be; windows of this kit are built in code (empty).
    virtual std::wstring GetSkinFolder() { return std::wstring(); }
    virtual std::wstring GetSkinFile() { return std::wstring(); }
    // Skin resource type and id of a program that keeps its skin archive as a resource.
    virtual const wchar_t* GetResourceType() const { return L"ZIP"; }
    virtual UINT GetResourceID() const { return 0; }
    // The default OnCreate builds the window's control tree with this (nullptr: none).
    virtual CControlUI* BuildRootControl() { return nullptr; }
    // "click" notifications; the default closes on "closebtn", minimises on "minbtn",
    // maximises on "maxbtn" and restores on "restorebtn".
    virtual void OnClick(TNotifyUI& msg);

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Messages no frame handler took, before the paint manager sees them.
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

    // Frame handlers (bHandled false: go on with the default handling).
    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnMouseHover(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnChar(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

    CPaintManagerUI m_PaintManager;
};

// Class names that stay clickable inside a caption area (hit test HTCLIENT).
bool IsCaptionClickableClass(const wchar_t* className);

}  // namespace uikit
