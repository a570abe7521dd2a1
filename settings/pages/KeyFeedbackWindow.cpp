/*
 * Shows a small window near the bottom of the screen and hides it after a number of one-second
 * ticks. ShowNearBottom places the window and restarts the count, OnTimer advances it, and
 * StopCountdown ends it, at the latest in the destructor. Hiding does not destroy the window, so
 * it can be shown again.
 */
#include "settings/pages/KeyFeedbackWindow.h"

#include "settings/pages/PageControls.h"

#include "common/Display.h"

using namespace uikit;

namespace {

bool PrimaryMonitor(MonitorInfo& out)
{
    std::vector<MonitorInfo> monitors;
    EnumMonitors(monitors);
    // Without a monitor marked as primary, the first one in the list stands in; false means that
    // neither was found.
    return GetPrimaryMonitor(monitors, out) || GetMonitorByIndex(monitors, 0, out);
}

}  // namespace

KeyFeedbackWindow::KeyFeedbackWindow(int clientWidth, int clientHeight, int ticks)
    : m_clientWidth(clientWidth), m_clientHeight(clientHeight), m_tickLimit(ticks)
{
}

KeyFeedbackWindow::~KeyFeedbackWindow()
{
    StopCountdown();
}

void KeyFeedbackWindow::InitWindowMetrics()
{
    m_pm.SetInitSize(m_clientWidth, m_clientHeight);
    m_pm.SetCaptionRect(MakeRect(0, 0, 0, 0));
    AddPopupWindowFonts(m_pm);
}

CVerticalLayoutUI* KeyFeedbackWindow::MakeRootColumn()
{
    auto* column = new CVerticalLayoutUI;
    column->SetBkColor(0xFF222425);
    column->SetBorderColor(0xFF555555);
    column->SetBorderSize(1);
    column->SetInset(MakeRect(1, 1, 1, 1));
    return column;
}

int KeyFeedbackWindow::BoldTextWidth(const std::wstring& text)
{
    return TextWidth(&m_pm, 2, text);
}

int KeyFeedbackWindow::PrimaryMonitorWidth()
{
    MonitorInfo primary;
    return PrimaryMonitor(primary) ? primary.monitorRect.right - primary.monitorRect.left : 0;
}

void KeyFeedbackWindow::ShowNearBottom(int width, int height, int aboveWorkBottom)
{
    if (!m_hWnd)
        return;
    MonitorInfo primary;
    if (!PrimaryMonitor(primary))
        return;
    const RECT rc = PlaceKeyFeedbackWindow(primary.monitorRect, primary.workRect, width, height, aboveWorkBottom);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Showing the window again while it is up gives it the full time once more.
    m_ticks = 0;
    m_timer.handler = this;
    m_timer.Start(1000);
}

void KeyFeedbackWindow::StopCountdown()
{
    m_timer.Stop();
    m_timer.handler = this;
}

void KeyFeedbackWindow::OnTimer(UINT_PTR id, DWORD)
{
    // The timer's id is 0 when none runs, so ticks of other timers and late ones after a stop are
    // not counted.
    if (id == 0 || id != m_timer.id)
        return;
    // With a limit of 3, the third tick, about three seconds after showing, hides the window.
    if (++m_ticks >= m_tickLimit) {
        StopCountdown();
        if (m_hWnd)
            ::ShowWindow(m_hWnd, SW_HIDE);
    }
}
