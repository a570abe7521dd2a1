#include "uikit/ComboDropWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>

namespace uikit {

bool CComboWnd::Open()
{
    CPaintManagerUI* ownerManager = m_owner->GetManager();
    HWND ownerWnd = ownerManager ? ownerManager->GetPaintWindow() : nullptr;
    if (!ownerWnd)
        return false;
    RECT rc = m_owner->GetPos();
    const SIZE box = m_owner->GetDropBoxSize();
    int width = box.cx > 0 ? box.cx : rc.right - rc.left;
    int height = 2;  // the list's border
    for (int i = 0; i < m_owner->GetCount(); ++i) {
        CControlUI* item = m_owner->GetItemAt(i);
        if (!item->IsVisible())
            continue;
        height += std::max(0L, item->EstimateSize(MakeSize(width, 0)).cy);
    }
    if (box.cy > 0)
        height = std::min(height, static_cast<int>(box.cy));
    width = std::max(width, 1);
    height = std::max(height, 1);
    POINT origin{rc.left, rc.bottom};
    ClientToScreen(ownerWnd, &origin);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    GetMonitorInfoW(MonitorFromWindow(ownerWnd, MONITOR_DEFAULTTONEAREST), &mi);
    if (origin.y + height > mi.rcWork.bottom) {
        // No room below: the list opens upward from the field's top edge.
        POINT top{rc.left, rc.top};
        ClientToScreen(ownerWnd, &top);
        origin.y = top.y - height;
    }
    if (!Create(ownerWnd, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, origin.x, origin.y, width, height))
        return false;
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::SendMessageW(ownerWnd, WM_NCACTIVATE, TRUE, 0);
    // Clicks anywhere come here while the list is open: outside it they close it.
    ::SetCapture(m_hWnd);
    return true;
}

void CComboWnd::Cancel()
{
    m_owner->SelectItem(m_oldSel, false, true);
    PostMessage(WM_CLOSE);
}

void CComboWnd::Choose()
{
    PostMessage(WM_CLOSE);
}

void CComboWnd::EnsureVisible(int index)
{
    if (m_body)
        m_body->EnsureVisible(m_owner->GetItemAt(index));
}

void CComboWnd::BuildList()
{
    m_pm.Init(m_hWnd, L"combo drop list");
    m_body = new CVerticalLayoutUI;
    m_body->SetAutoDestroy(false);
    m_body->SetBkColor(0xFFFFFFFF);
    m_body->SetBorderColor(0xFFC6C7D2);
    m_body->SetBorderSize(1);
    m_body->SetInset(MakeRect(1, 1, 1, 1));
    m_body->EnableScrollBar(true, false);
    m_body->ApplyAttributeList(m_owner->GetDropBoxAttributeList());
    for (int i = 0; i < m_owner->GetCount(); ++i)
        m_body->Add(m_owner->GetItemAt(i));
    m_pm.AttachDialog(m_body);
    m_pm.AddNotifier(this);
    m_pm.UpdateLayout();
    EnsureVisible(m_owner->GetCurSel());
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    ++m_depth;
    const LRESULT result = Dispatch(uMsg, wParam, lParam);
    if (--m_depth == 0 && m_deletePending)
        delete this;
    return result;
}

LRESULT CComboWnd::Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lRes = 0;
    switch (uMsg) {
    case WM_CREATE: BuildList(); return 0;
    case WM_ACTIVATEAPP:
        if (!wParam)
            PostMessage(WM_CLOSE);  // the program went to the background
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client;
        GetClientRect(m_hWnd, &client);
        if (!PtInRect(&client, pt)) {
            PostMessage(WM_CLOSE);
            return 0;
        }
        break;
    }
    case WM_LBUTTONUP: {
        CControlUI* pressed = m_pm.GetPushedControl();
        m_pm.MessageHandler(uMsg, wParam, lParam, lRes);
        if (!pressed)
            break;  // the release of the click that opened the list
        if (_wcsicmp(pressed->GetClass(), L"ScrollBarUI") == 0)
            ::SetCapture(m_hWnd);
        else
            Choose();
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            Cancel();
            return 0;
        }
        if (wParam == VK_RETURN) {
            Choose();
            return 0;
        }
        {
            TEventUI event;
            event.Type = UiEvent::KeyDown;
            event.pSender = m_owner;
            event.chKey = static_cast<wchar_t>(wParam);
            event.wParam = wParam;
            event.lParam = lParam;
            event.dwTimestamp = GetTickCount();
            m_owner->DoEvent(event);
        }
        return 0;
    default: break;
    }
    if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes))
        return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CComboWnd::OnFinalMessage(HWND)
{
    // The items go back to the combo.
    if (m_body)
        m_body->RemoveAll();
    CPaintManagerUI* ownerManager = m_owner->GetManager();
    for (int i = 0; i < m_owner->GetCount(); ++i)
        m_owner->GetItemAt(i)->SetManager(ownerManager, m_owner, false);
    m_owner->OnDropClosed();
    if (m_depth > 0)
        m_deletePending = true;
    else
        delete this;
}

}  // namespace uikit
