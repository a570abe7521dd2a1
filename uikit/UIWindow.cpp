#include "uikit/UIWindow.h"

#include "uikit/Dispatch.h"
#include "uikit/StackRelease.h"
#include "uikit/UIControl.h"

#include <windowsx.h>

#include <cwchar>

namespace uikit {

// ---- dispatch identity --------------------------------------------------------------------------
namespace detail {
namespace {
thread_local unsigned long long g_currentDispatch = 0;
thread_local unsigned long long g_lastDispatch = 0;
}  // namespace

unsigned long long CurrentDispatchId()
{
    return g_currentDispatch;
}

DispatchScope::DispatchScope() : m_previous(g_currentDispatch)
{
    g_currentDispatch = ++g_lastDispatch;
}

DispatchScope::~DispatchScope()
{
    g_currentDispatch = m_previous;
}
}  // namespace detail

bool IsCaptionClickableClass(const wchar_t* className)
{
    static const wchar_t* const kClasses[] = {L"ButtonUI", L"OptionUI", L"CheckBoxUI", L"TextUI",
                                              L"EditUI",   L"ComboUI",  L"SliderUI",   L"ScrollBarUI"};
    if (!className)
        return false;
    for (const wchar_t* name : kClasses)
        if (_wcsicmp(className, name) == 0)
            return true;
    return false;
}

// ---- CWindowWnd ------------------------------------------------------------------------------------
CWindowWnd::~CWindowWnd()
{
    if (m_hWnd && IsWindow(m_hWnd)) {
        // The window must not call into an object that is gone.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = GetClassStyle();
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = CPaintManagerUI::GetInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    if (RegisterClassExW(&wc))
        return true;
    return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND hwndParent, const wchar_t* pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                        HMENU hMenu)
{
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                  hMenu);
}

HWND CWindowWnd::Create(HWND hwndParent, const wchar_t* pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy, HMENU hMenu)
{
    if (m_hWnd && IsWindow(m_hWnd))
        return m_hWnd;
    if (!RegisterWindowClass())
        return nullptr;
    m_hWnd = CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName ? pstrName : L"", dwStyle, x, y, cx, cy,
                             hwndParent, hMenu, CPaintManagerUI::GetInstance(), this);
    return m_hWnd;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus)
{
    if (!m_hWnd)
        return;
    ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    HWND hwnd = m_hWnd;
    if (!hwnd || !IsWindow(hwnd))
        return 0;
    HWND owner = GetWindow(hwnd, GW_OWNER);
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    bool ownerDisabled = false;
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        ownerDisabled = true;
    }
    ModalState state;
    // Cleared again before this returns: here below, or at the window's last message.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
    m_pModal = &state;
#pragma GCC diagnostic pop
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (!state.windowGone && IsWindow(hwnd)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1)
            break;
        if (msg.message == WM_CLOSE && msg.hwnd == hwnd && ownerDisabled) {
            // The owner gets the activation back when this window goes.
            EnableWindow(owner, TRUE);
            ownerDisabled = false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (ownerDisabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    // When the window is gone the object may be gone too (its final message may delete it).
    if (!state.windowGone)
        m_pModal = nullptr;
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return state.result;
}

void CWindowWnd::Close(UINT code)
{
    if (!m_hWnd || !IsWindow(m_hWnd))
        return;
    ::PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(code), 0);
}

void CWindowWnd::CenterWindow()
{
    if (!m_hWnd)
        return;
    RECT rcDlg;
    GetWindowRect(m_hWnd, &rcDlg);
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    RECT rcArea = mi.rcWork;
    RECT rcCenter = rcArea;
    if (owner && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &rcCenter);
    const int w = rcDlg.right - rcDlg.left, h = rcDlg.bottom - rcDlg.top;
    int x = (rcCenter.left + rcCenter.right) / 2 - w / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
    if (x + w > rcArea.right)
        x = rcArea.right - w;
    if (x < rcArea.left)
        x = rcArea.left;
    if (y + h > rcArea.bottom)
        y = rcArea.bottom - h;
    if (y < rcArea.top)
        y = rcArea.top;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT resourceId)
{
    if (!m_hWnd)
        return;
    HINSTANCE inst = CPaintManagerUI::GetInstance();
    auto big = static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
    auto small =
        static_cast<HICON>(LoadImageW(inst, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (big)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void CWindowWnd::ResizeClient(int cx, int cy)
{
    if (!m_hWnd)
        return;
    RECT rc;
    if (!GetClientRect(m_hWnd, &rc))
        return;
    if (cx != -1)
        rc.right = cx;
    if (cy != -1)
        rc.bottom = cy;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    if (!AdjustWindowRectEx(&rc, style, GetMenu(m_hWnd) != nullptr && !(style & WS_CHILD), exStyle))
        return;
    SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    detail::ReleaseDeepStack();
    CWindowWnd* self = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        self = static_cast<CWindowWnd*>(cs->lpCreateParams);
        if (self) {
            self->m_hWnd = hWnd;
            SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    if (!self)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);

    detail::DispatchScope scope;
    if (uMsg == WM_CLOSE && self->m_pModal)
        self->m_pModal->result = static_cast<UINT>(wParam);
    if (uMsg == WM_NCDESTROY) {
        const LRESULT result = self->HandleMessage(uMsg, wParam, lParam);
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        if (self->m_pModal) {
            self->m_pModal->windowGone = true;
            self->m_pModal = nullptr;
        }
        self->OnFinalMessage(hWnd);
        return result;
    }
    return self->HandleMessage(uMsg, wParam, lParam);
}

// ---- CNotifyPump -------------------------------------------------------------------------------------
bool CNotifyPump::AddVirtualWnd(const std::wstring& name, CNotifyPump* pump)
{
    if (name.empty() || !pump)
        return false;
    return m_virtualWnds.emplace(name, pump).second;
}

bool CNotifyPump::RemoveVirtualWnd(const std::wstring& name)
{
    return m_virtualWnds.erase(name) != 0;
}

bool CNotifyPump::NotifyPump(TNotifyUI& msg)
{
    if (msg.sVirtualWnd.empty())
        return false;
    auto it = m_virtualWnds.find(msg.sVirtualWnd);
    if (it == m_virtualWnds.end())
        return false;
    it->second->OnVirtualNotify(msg);
    return true;
}

// ---- WindowImplBase ------------------------------------------------------------------------------------
void WindowImplBase::Notify(TNotifyUI& msg)
{
    if (NotifyPump(msg))
        return;
    if (msg.sType == notify::kClick)
        OnClick(msg);
}

LRESULT WindowImplBase::MessageHandler(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

void WindowImplBase::OnClick(TNotifyUI& msg)
{
    if (!msg.pSender)
        return;
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"closebtn")
        Close();
    else if (name == L"minbtn")
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (name == L"maxbtn")
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if (name == L"restorebtn")
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lRes = 0;
    bool handled = true;
    switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, handled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, handled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, handled); break;
    case WM_NCACTIVATE: lRes = OnNcActivate(uMsg, wParam, lParam, handled); break;
    case WM_NCCALCSIZE: lRes = OnNcCalcSize(uMsg, wParam, lParam, handled); break;
    case WM_NCPAINT: lRes = OnNcPaint(uMsg, wParam, lParam, handled); break;
    case WM_NCHITTEST: lRes = OnNcHitTest(uMsg, wParam, lParam, handled); break;
    case WM_GETMINMAXINFO: lRes = OnGetMinMaxInfo(uMsg, wParam, lParam, handled); break;
    case WM_MOUSEWHEEL: lRes = OnMouseWheel(uMsg, wParam, lParam, handled); break;
    case WM_MOUSEHOVER: lRes = OnMouseHover(uMsg, wParam, lParam, handled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, handled); break;
    case WM_CHAR: lRes = OnChar(uMsg, wParam, lParam, handled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, handled); break;
    case WM_KEYDOWN: lRes = OnKeyDown(uMsg, wParam, lParam, handled); break;
    case WM_KILLFOCUS: lRes = OnKillFocus(uMsg, wParam, lParam, handled); break;
    case WM_SETFOCUS: lRes = OnSetFocus(uMsg, wParam, lParam, handled); break;
    case WM_LBUTTONDOWN: lRes = OnLButtonDown(uMsg, wParam, lParam, handled); break;
    case WM_LBUTTONUP: lRes = OnLButtonUp(uMsg, wParam, lParam, handled); break;
    case WM_MOUSEMOVE: lRes = OnMouseMove(uMsg, wParam, lParam, handled); break;
    default: handled = false; break;
    }
    if (handled)
        return lRes;
    handled = false;
    lRes = HandleCustomMessage(uMsg, wParam, lParam, handled);
    if (handled)
        return lRes;
    if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool& bHandled)
{
    LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    style &= ~WS_CAPTION;
    SetWindowLongW(m_hWnd, GWL_STYLE, style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CPaintManagerUI& pm = GetPaintManager();
    pm.Init(m_hWnd);
    if (CControlUI* root = BuildRootControl())
        pm.AttachDialog(root);
    pm.AddNotifier(this);
    InitWindow();
    bHandled = true;
    return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, bool& bHandled)
{
    if (IsIconic(m_hWnd)) {
        bHandled = false;
        return 0;
    }
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM wParam, LPARAM lParam, bool&)
{
    // The client area is the whole window; a maximised window fills the work area.
    if (wParam && IsZoomed(m_hWnd)) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        if (GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi))
            params->rgrc[0] = mi.rcWork;
    }
    return 0;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&)
{
    return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&)
{
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &pt);
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    CPaintManagerUI& pm = GetPaintManager();
    if (!IsZoomed(m_hWnd)) {
        const RECT box = pm.GetSizeBox();
        if (pt.y < rcClient.top + box.top) {
            if (pt.x < rcClient.left + box.left)
                return HTTOPLEFT;
            if (pt.x > rcClient.right - box.right)
                return HTTOPRIGHT;
            return HTTOP;
        }
        if (pt.y > rcClient.bottom - box.bottom) {
            if (pt.x < rcClient.left + box.left)
                return HTBOTTOMLEFT;
            if (pt.x > rcClient.right - box.right)
                return HTBOTTOMRIGHT;
            return HTBOTTOM;
        }
        if (pt.x < rcClient.left + box.left)
            return HTLEFT;
        if (pt.x > rcClient.right - box.right)
            return HTRIGHT;
    }
    const RECT caption = pm.GetCaptionRect();
    if (pt.x >= rcClient.left + caption.left && pt.x < rcClient.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        CControlUI* control = pm.FindControl(pt);
        if (control && !IsCaptionClickableClass(control->GetClass()))
            return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, bool&)
{
    auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi)) {
        mmi->ptMaxPosition.x = mi.rcWork.left - mi.rcMonitor.left;
        mmi->ptMaxPosition.y = mi.rcWork.top - mi.rcMonitor.top;
        mmi->ptMaxSize.x = mi.rcWork.right - mi.rcWork.left;
        mmi->ptMaxSize.y = mi.rcWork.bottom - mi.rcWork.top;
    }
    CPaintManagerUI& pm = GetPaintManager();
    const SIZE minInfo = pm.GetMinInfo();
    const SIZE maxInfo = pm.GetMaxInfo();
    if (minInfo.cx > 0)
        mmi->ptMinTrackSize.x = minInfo.cx;
    if (minInfo.cy > 0)
        mmi->ptMinTrackSize.y = minInfo.cy;
    if (maxInfo.cx > 0)
        mmi->ptMaxTrackSize.x = maxInfo.cx;
    if (maxInfo.cy > 0)
        mmi->ptMaxTrackSize.y = maxInfo.cy;
    return 0;
}

LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnMouseHover(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& bHandled)
{
    const SIZE round = GetPaintManager().GetRoundCorner();
    if (!IsIconic(m_hWnd) && round.cx > 0 && round.cy > 0) {
        RECT rc;
        GetWindowRect(m_hWnd, &rc);
        HRGN rgn = CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, round.cx, round.cy);
        if (rgn && !SetWindowRgn(m_hWnd, rgn, TRUE))
            DeleteObject(rgn);  // the window owns it on success
    }
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM wParam, LPARAM, bool& bHandled)
{
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessage(WM_CLOSE);
        return 0;
    }
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

}  // namespace uikit
