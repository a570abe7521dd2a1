#include "PenHostWindow.h"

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
    m_pm.SetDefaultFont(L"微软雅黑", 12);
    for (bool bold : {false, true})
        for (int size : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30})
            m_pm.AddFont(L"微软雅黑", size, bold);
}

LRESULT PenHostWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == kWintabPacketMessage && packets_)
        return OnWintabPacket(*packets_, uMsg, wParam, lParam);
    return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}
