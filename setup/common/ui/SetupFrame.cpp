#include "setup/common/ui/SetupFrame.h"

#include "setup/common/SetupFiles.h"

#include <windowsx.h>

namespace SetupUI {

SetupFrame::SetupFrame(FrameLook look) : look_(std::move(look)) {}

void SetupFrame::PrepareWindow()
{
    LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    style = (style & 0xFF38FFFF) | WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    SetWindowLongW(m_hWnd, GWL_STYLE, style);
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_PaintManager.Init(m_hWnd);
    ApplyLook(m_PaintManager);
}

void SetupFrame::ApplyLook(uikit::CPaintManagerUI& manager) const
{
    manager.SetInitSize(look_.width, look_.height);
    manager.SetMinInfo(look_.width, look_.height);
    manager.SetMaxInfo(look_.width, look_.height);
    manager.SetCaptionRect(uikit::MakeRect(0, 0, 0, look_.height));
    for (const FrameFont& font : look_.fonts)
        manager.AddFont(L"微软雅黑", font.size, false, font.underline);
}

void SetupFrame::RunModally(const std::wstring& title)
{
    Create(nullptr, title.c_str(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE);
    CenterWindow();
    ShowModal();
    if (IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    uikit::CPaintManagerUI::Term();
}

LRESULT SetupFrame::HitTest(POINT pt)
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (!IsZoomed(m_hWnd)) {
        RECT box = m_PaintManager.GetSizeBox();
        if (pt.y < client.top + box.top) {
            if (pt.x < client.left + box.left)
                return HTTOPLEFT;
            if (pt.x > client.right - box.right)
                return HTTOPRIGHT;
            return HTTOP;
        }
        if (pt.y > client.bottom - box.bottom) {
            if (pt.x < client.left + box.left)
                return HTBOTTOMLEFT;
            if (pt.x > client.right - box.right)
                return HTBOTTOMRIGHT;
            return HTBOTTOM;
        }
        if (pt.x < client.left + box.left)
            return HTLEFT;
        if (pt.x > client.right - box.right)
            return HTRIGHT;
    }
    RECT caption = m_PaintManager.GetCaptionRect();
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        uikit::CControlUI* control = m_PaintManager.FindControl(pt);
        if (!control)
            return HTCLIENT;
        for (const std::wstring& cls : look_.clickable) {
            if (_wcsicmp(control->GetClass(), cls.c_str()) == 0)
                return HTCLIENT;
        }
        return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT SetupFrame::OnFrameMessage(UINT, WPARAM, LPARAM, bool& handled)
{
    handled = false;
    return 0;
}

LRESULT SetupFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CREATE: {
        PrepareWindow();
        LoadSkin();
        m_PaintManager.AttachDialog(BuildFrame());
        m_PaintManager.AddNotifier(this);
        InitFrame();
        return 0;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MAXIMIZE)
            return 0;
        break;
    case WM_NCHITTEST: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(m_hWnd, &pt);
        return HitTest(pt);
    }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION)
            return 0;  // never maximised from the caption
        break;
    default: break;
    }
    bool handled = false;
    LRESULT result = OnFrameMessage(uMsg, wParam, lParam, handled);
    if (handled)
        return result;
    // The kit's frame handling (no system frame, size limits) and then its paint manager.
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

bool UseSkinResource(HMODULE module, UINT id, const wchar_t* type)
{
    SetupUtil::ResourceBytes skin;
    if (!SetupUtil::LoadResourceToBuffer(module, static_cast<int>(id), type, skin) || skin.Empty())
        return false;
    uikit::CPaintManagerUI::SetResourceZip(skin.Data(), skin.Size() + 1);
    return true;
}

}  // namespace SetupUI
