// The paint manager's input: focus and capture, hot tracking, clicks, wheel, keys,
// tooltips, and the handling of one window message.
#include "uikit/UIManager.h"

#include "uikit/Dispatch.h"
#include "uikit/ManagerInternals.h"
#include "uikit/NativeEdit.h"
#include "uikit/UIControl.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace uikit {
// ---- focus and capture -------------------------------------------------------------------------------
void CPaintManagerUI::SetFocus(CControlUI* control)
{
    if (control == m_pFocus)
        return;
    if (control && (control->GetManager() != this || !control->IsVisible() || !control->IsEnabled()))
        return;
    if (m_hWndPaint) {
        // A native child window of ours (an edit) gives the keys back to the window.
        HWND focus = ::GetFocus();
        if (focus && focus != m_hWndPaint && IsChild(m_hWndPaint, focus))
            ::SetFocus(m_hWndPaint);
    }
    DispatchGuard depth(this);
    CControlUI* old = m_pFocus;
    m_pFocus = nullptr;
    if (old) {
        FireEvent(old, UiEvent::KillFocus, m_ptLastMousePos);
        if (m_pFocus == nullptr && old->GetManager() == this)
            SendNotify(old, notify::kKillFocus);
    }
    if (control && control->GetManager() == this && m_pFocus == nullptr) {
        m_pFocus = control;
        FireEvent(control, UiEvent::SetFocus, m_ptLastMousePos);
        if (m_pFocus == control)
            SendNotify(control, notify::kSetFocus);
    }
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* control)
{
    SetFocus(control);
}

void CPaintManagerUI::SetCapture()
{
    if (m_hWndPaint)
        ::SetCapture(m_hWndPaint);
    m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture()
{
    if (!m_bMouseCapture)
        return;
    m_bMouseCapture = false;
    if (m_hWndPaint && ::GetCapture() == m_hWndPaint)
        ::ReleaseCapture();
}

// ---- tooltips ---------------------------------------------------------------------------------------------------------
void CPaintManagerUI::ShowTooltip(CControlUI* control, POINT pt)
{
    const std::wstring text = control ? control->GetToolTip() : std::wstring();
    if (text.empty()) {
        HideTooltip();
        return;
    }
    m_pTooltipControl = control;
    m_sTooltipText = text;
    if (!m_hWndPaint)
        return;
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = m_hWndPaint;
    ti.uId = 1;
    ti.lpszText = const_cast<wchar_t*>(m_sTooltipText.c_str());
    if (!m_hwndTooltip) {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        m_hwndTooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, m_hWndPaint, nullptr, GetInstance(), nullptr);
        if (!m_hwndTooltip)
            return;
        ::SendMessageW(m_hwndTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    ::SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, control->GetToolTipWidth());
    ::SendMessageW(m_hwndTooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    POINT screen = pt;
    ClientToScreen(m_hWndPaint, &screen);
    ::SendMessageW(m_hwndTooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y + 20));
    ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
}

void CPaintManagerUI::HideTooltip()
{
    m_pTooltipControl = nullptr;
    if (m_sTooltipText.empty())
        return;
    m_sTooltipText.clear();
    if (m_hwndTooltip && m_hWndPaint) {
        TOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = m_hWndPaint;
        ti.uId = 1;
        ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    }
}

// ---- input -------------------------------------------------------------------------------------------------------------
void CPaintManagerUI::FireEvent(CControlUI* control, UiEvent type, POINT pt, WPARAM wParam, LPARAM lParam,
                                WORD keyState, wchar_t key)
{
    if (!control)
        return;
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    event.wKeyState = keyState;
    event.chKey = key;
    DispatchGuard depth(this);
    control->Event(event);
}

void CPaintManagerUI::TrackLeave()
{
    if (!m_hWndPaint)
        return;
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = m_hWndPaint;
    tme.dwHoverTime = m_uHoverTime;
    m_bMouseTracking = TrackMouseEvent(&tme) != FALSE;
}

void CPaintManagerUI::OnMouseMove(POINT pt, WPARAM keys)
{
    if (!m_bMouseTracking)
        TrackLeave();
    m_ptLastMousePos = pt;
    CControlUI* hover = FindControl(pt);
    if (hover && hover->GetManager() != this)
        hover = nullptr;
    if (hover != m_pEventHover) {
        CControlUI* old = m_pEventHover;
        m_pEventHover = nullptr;
        HideTooltip();
        if (old)
            FireEvent(old, UiEvent::MouseLeave, pt, 0, 0, static_cast<WORD>(keys));
        // The tree may have changed in the handler.
        hover = FindControl(pt);
        if (hover && hover->GetManager() != this)
            hover = nullptr;
        m_pEventHover = hover;
        if (hover) {
            FireEvent(hover, UiEvent::MouseEnter, pt, 0, 0, static_cast<WORD>(keys));
            // Hover time starts again for the new control.
            m_bMouseTracking = false;
            TrackLeave();
        }
    }
    if (m_pEventClick)
        FireEvent(m_pEventClick, UiEvent::MouseMove, pt, 0, 0, static_cast<WORD>(keys));
    else if (m_pEventHover)
        FireEvent(m_pEventHover, UiEvent::MouseMove, pt, 0, 0, static_cast<WORD>(keys));
}

void CPaintManagerUI::OnMouseLeave()
{
    m_bMouseTracking = false;
    HideTooltip();
    if (m_pEventClick)
        return;  // the pressed control keeps the pointer until release
    CControlUI* old = m_pEventHover;
    m_pEventHover = nullptr;
    if (old)
        FireEvent(old, UiEvent::MouseLeave, POINT{-1, -1});
}

void CPaintManagerUI::OnButtonDown(UINT uMsg, POINT pt, WPARAM keys)
{
    if (m_hWndPaint && ::GetFocus() != m_hWndPaint)
        ::SetFocus(m_hWndPaint);
    m_ptLastMousePos = pt;
    CControlUI* control = FindControl(pt);
    if (!control || control->GetManager() != this)
        return;
    m_pEventClick = control;
    control->SetFocus();
    if (m_pEventClick != control)
        return;  // the focus change took it away
    // The press holds the mouse until the release, unless the window holds it already.
    m_bPressCapture = !m_bMouseCapture;
    SetCapture();
    FireEvent(control, uMsg == WM_LBUTTONDBLCLK ? UiEvent::DblClick : UiEvent::ButtonDown, pt, 0, 0,
              static_cast<WORD>(keys));
}

void CPaintManagerUI::OnButtonUp(POINT pt, WPARAM keys)
{
    m_ptLastMousePos = pt;
    if (m_bPressCapture)
        ReleaseCapture();
    m_bPressCapture = false;
    CControlUI* control = m_pEventClick;
    m_pEventClick = nullptr;
    if (control)
        FireEvent(control, UiEvent::ButtonUp, pt, 0, 0, static_cast<WORD>(keys));
}

void CPaintManagerUI::OnMouseWheel(POINT pt, WPARAM wParam)
{
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    CControlUI* control = FindControl(pt);
    if (!control || control->GetManager() != this)
        return;
    FireEvent(control, UiEvent::ScrollWheel, pt, delta < 0 ? SB_LINEDOWN : SB_LINEUP, delta,
              GET_KEYSTATE_WPARAM(wParam));
}

// ---- messages ------------------------------------------------------------------------------------------------------------
namespace {
// Offers a message to a list of filters (which may change meanwhile); true when one took it.
bool RunFilters(const std::vector<IMessageFilterUI*>& live, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    const std::vector<IMessageFilterUI*> filters = live;
    for (IMessageFilterUI* filter : filters) {
        if (!ListContains(live, filter))
            continue;
        bool handled = false;
        const LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    return false;
}
}  // namespace

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (!IsLive())
        return false;
    const unsigned long long dispatch = detail::CurrentDispatchId();
    if (dispatch != 0 && dispatch == m_declinedDispatch && uMsg == m_declinedMsg && wParam == m_declinedWParam &&
        lParam == m_declinedLParam)
        return false;  // already offered during this call of the window procedure

    bool handled = false;
    {
        DispatchGuard depth(this);
        handled =
            RunFilters(m_preFilters, uMsg, wParam, lParam, lRes) || RunFilters(m_filters, uMsg, wParam, lParam, lRes);
        if (!handled && IsLive()) {
            handled = true;
            lRes = 0;
            // Input that arrives before the first paint finds the controls in place.
            if (m_bUpdateNeeded && m_pRoot &&
                ((uMsg >= WM_MOUSEFIRST && uMsg <= WM_MOUSELAST) || (uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST) ||
                 uMsg == WM_MOUSEHOVER))
                DoLayout();
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            switch (uMsg) {
            case WM_PAINT:
                if (m_hWndPaint)
                    PaintWindow();
                else
                    handled = false;
                break;
            case WM_PRINTCLIENT: {
                const SIZE client = GetClientSize();
                Render(reinterpret_cast<HDC>(wParam), MakeRect(0, 0, client.cx, client.cy));
                break;
            }
            case WM_ERASEBKGND: lRes = 1; break;
            case WM_SIZE:
                if (m_pRoot) {
                    m_bUpdateNeeded = true;
                    Invalidate();
                }
                HideTooltip();
                handled = false;
                break;
            case WM_TIMER: {
                handled = false;
                for (auto& timer : m_timers) {
                    if (timer->localId == wParam) {
                        CControlUI* control = timer->control;
                        const UINT userId = timer->userId;
                        FireEvent(control, UiEvent::Timer, m_ptLastMousePos, userId, 0);
                        handled = true;
                        break;
                    }
                }
                break;
            }
            case WM_MOUSEMOVE: OnMouseMove(pt, wParam); break;
            case WM_MOUSELEAVE: OnMouseLeave(); break;
            case WM_MOUSEHOVER: {
                m_bMouseTracking = false;
                CControlUI* control = FindControl(pt);
                if (control && control->GetManager() == this) {
                    FireEvent(control, UiEvent::MouseHover, pt, 0, 0, static_cast<WORD>(wParam));
                    if (m_pEventHover == control && !m_pEventClick)
                        ShowTooltip(control, pt);
                }
                TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m_hWndPaint, 0};
                if (m_hWndPaint)
                    m_bMouseTracking = TrackMouseEvent(&tme) != FALSE;
                break;
            }
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                HideTooltip();
                OnButtonDown(uMsg, pt, wParam);
                break;
            case WM_LBUTTONUP: OnButtonUp(pt, wParam); break;
            case WM_RBUTTONDOWN: {
                HideTooltip();
                m_ptLastMousePos = pt;
                CControlUI* control = FindControl(pt);
                if (control && control->GetManager() == this) {
                    control->SetFocus();
                    FireEvent(control, UiEvent::RButtonDown, pt, 0, 0, static_cast<WORD>(wParam));
                }
                handled = false;
                break;
            }
            case WM_CONTEXTMENU: {
                POINT client = pt;
                if (m_hWndPaint)
                    ScreenToClient(m_hWndPaint, &client);
                CControlUI* control = FindControl(client);
                if (control && control->GetManager() == this)
                    FireEvent(control, UiEvent::ContextMenu, client, wParam, lParam);
                handled = false;
                break;
            }
            case WM_MOUSEWHEEL: {
                if (m_hWndPaint) {
                    // The wheel turns what is under the pointer, also another window of ours
                    // (a drop-down list) that does not have the keyboard focus.
                    HWND under = WindowFromPoint(pt);
                    if (under && under != m_hWndPaint && !IsChild(m_hWndPaint, under) &&
                        GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId()) {
                        lRes = ::SendMessageW(under, uMsg, wParam, lParam);
                        break;
                    }
                }
                POINT client = pt;
                if (m_hWndPaint)
                    ScreenToClient(m_hWndPaint, &client);
                HideTooltip();
                OnMouseWheel(client, wParam);
                break;
            }
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                if (m_pFocus) {
                    m_pEventKey = m_pFocus;
                    FireEvent(m_pFocus, uMsg == WM_KEYDOWN ? UiEvent::KeyDown : UiEvent::SysKey, m_ptLastMousePos,
                              wParam, lParam, 0, static_cast<wchar_t>(wParam));
                }
                handled = false;
                break;
            case WM_KEYUP:
                if (m_pEventKey) {
                    CControlUI* control = m_pEventKey;
                    m_pEventKey = nullptr;
                    FireEvent(control, UiEvent::KeyUp, m_ptLastMousePos, wParam, lParam, 0,
                              static_cast<wchar_t>(wParam));
                }
                handled = false;
                break;
            case WM_CHAR:
                if (m_pFocus)
                    FireEvent(m_pFocus, UiEvent::Char, m_ptLastMousePos, wParam, lParam, 0,
                              static_cast<wchar_t>(wParam));
                handled = false;
                break;
            case WM_SETCURSOR: {
                handled = false;
                if (!m_hWndPaint || LOWORD(lParam) != HTCLIENT)
                    break;
                POINT cursor;
                GetCursorPos(&cursor);
                ScreenToClient(m_hWndPaint, &cursor);
                CControlUI* control = FindControl(cursor);
                if (control && control->GetManager() == this && (control->GetControlFlags() & ctlflag::kSetCursor)) {
                    FireEvent(control, UiEvent::SetCursor, cursor, wParam, lParam);
                    lRes = TRUE;
                    handled = true;
                }
                break;
            }
            case WM_CAPTURECHANGED:
                handled = false;
                if (m_bMouseCapture && reinterpret_cast<HWND>(lParam) != m_hWndPaint) {
                    // Another window took the mouse: the pressed control is released outside.
                    m_bMouseCapture = false;
                    CControlUI* control = m_pEventClick;
                    m_pEventClick = nullptr;
                    if (control)
                        FireEvent(control, UiEvent::ButtonUp, POINT{-1, -1});
                }
                break;
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC:
            case WM_COMMAND: handled = detail::HandleNativeEditParentMessage(uMsg, wParam, lParam, lRes); break;
            case WM_CLOSE:
                HideTooltip();
                if (m_pFocus)
                    SetFocus(nullptr);
                if (m_pEventHover) {
                    CControlUI* old = m_pEventHover;
                    m_pEventHover = nullptr;
                    FireEvent(old, UiEvent::MouseLeave, POINT{-1, -1});
                }
                m_pEventClick = nullptr;
                ReleaseCapture();
                handled = false;
                break;
            case WM_DESTROY:
                HideTooltip();
                if (m_hwndTooltip && IsWindow(m_hwndTooltip))
                    DestroyWindow(m_hwndTooltip);
                m_hwndTooltip = nullptr;
                RemoveAllTimers();
                m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
                m_bMouseCapture = false;
                handled = false;
                break;
            case WM_NCDESTROY:
                m_hWndPaint = nullptr;
                ReleaseBackBuffer();
                handled = false;
                break;
            default:
                if (uMsg == kAsyncNotifyMessage) {
                    FlushAsyncNotify();
                } else {
                    handled = false;
                }
                break;
            }
        }
    }
    if (!handled) {
        m_declinedDispatch = dispatch;
        m_declinedMsg = uMsg;
        m_declinedWParam = wParam;
        m_declinedLParam = lParam;
    } else {
        m_declinedDispatch = 0;
    }
    return handled;
}

}  // namespace uikit
