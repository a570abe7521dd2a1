/*
 * Puts a real window on the screen and turns what happens in it into data a test can check.
 * Notifications are first recorded as text, then passed to the test's callback, then to the base
 * class, so a callback already finds its own note in the list. Pointer helpers convert between
 * client and screen coordinates, because simulated input works on the screen.
 */
#include "TestWindow.h"

#include "support/Placement.h"

#include <algorithm>

using namespace uikit;

namespace kittest {

bool TestWindow::Open(int cx, int cy)
{
    if (!Create(nullptr, L"kit test", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, 0, 0, cx, cy))
        return false;
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, cx, cy, SWP_SHOWWINDOW | SWP_NOMOVE);
    SetForegroundWindow(m_hWnd);
    UpdateWindow(m_hWnd);
    // Test programs run side by side: take a place where nothing else is on top of us.
    return MoveWhereUncovered(m_hWnd);
}

POINT TestWindow::ScreenPoint(int x, int y) const
{
    POINT pt{x, y};
    ClientToScreen(m_hWnd, &pt);
    return pt;
}

void TestWindow::HoverOver(CControlUI* control)
{
    const POINT center = ScreenCenterOf(control);
    MouseMoveScreen(POINT{center.x + 1, center.y});
    MouseMoveScreen(center);
}

POINT TestWindow::ScreenToClientPoint(POINT screen) const
{
    ScreenToClient(m_hWnd, &screen);
    return screen;
}

POINT TestWindow::ScreenCenterOf(CControlUI* control) const
{
    const RECT& rc = control->GetPos();
    return ScreenPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void TestWindow::Notify(TNotifyUI& msg)
{
    // A click on the button "one" becomes "click:one"; a message without a sender ends in "-".
    notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L"-"));
    if (onNotify)
        onNotify(msg);
    WindowImplBase::Notify(msg);
}

void TestWindow::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    if (onFinal)
        onFinal();
}

std::vector<std::wstring> TestWindow::TakeNotes()
{
    std::vector<std::wstring> out;
    // Swapping leaves the member empty, so the next call returns only newer notes.
    out.swap(notes);
    return out;
}

bool TestWindow::HasNote(const std::wstring& note) const
{
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

}  // namespace kittest
