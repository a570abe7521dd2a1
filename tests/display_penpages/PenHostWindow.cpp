#include "PenHostWindow.h"

#include "settings/pages/PageControls.h"

#include "support/Wait.h"

PenHostWindow::PenHostWindow(uikit::CControlUI* page, IWintabPacketReader* packets, int width, int height)
    : page_(page), packets_(packets), width_(width), height_(height)
{
}

bool PenHostWindow::Open(int x, int y)
{
    if (!Create(nullptr, L"Norvex", WS_POPUP | WS_VISIBLE, 0, x, y, width_, height_))
        return false;
    ShowWindow(true, true);
    SetWindowPos(m_hWnd, HWND_TOP, x, y, width_, height_, SWP_SHOWWINDOW);
    UpdateWindow(m_hWnd);
    PumpPending();
    return true;
}

void PenHostWindow::InitWindowMetrics()
{
    m_pm.SetInitSize(width_, height_);
    m_pm.SetMinInfo(width_, height_);
    m_pm.SetCaptionRect(uikit::MakeRect(0, 0, 0, 0));
    AddMainFrameFonts(m_pm);
}

LRESULT PenHostWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kWintabPacketMessage && packets_)
        return OnWintabPacket(*packets_, uMsg, wParam, lParam);
    return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}
