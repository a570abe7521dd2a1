#include "TestWindow.h"

#include <algorithm>

using namespace uikit;

namespace kittest {

bool TestWindow::Open(int cx, int cy) {
    if (!Create(nullptr, L"kit test", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, 0, 0, cx, cy)) return false;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // Test programs run side by side: take a place where nothing else is on top of us.
    const DWORD seed = GetCurrentProcessId() * 7919u;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int spanX = std::max(1, screenW - cx), spanY = std::max(1, screenH - cy);
        const int x = static_cast<int>((seed + attempt * 211u) % static_cast<DWORD>(spanX));
        const int y = static_cast<int>((seed / 3 + attempt * 127u) % static_cast<DWORD>(spanY));
        SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, cx, cy, SWP_SHOWWINDOW);
        SetForegroundWindow(m_hWnd);
        UpdateWindow(m_hWnd);
        PumpPending();
        bool free = true;
        for (POINT p : {POINT{x + 1, y + 1}, POINT{x + cx - 2, y + 1}, POINT{x + 1, y + cy - 2},
                        POINT{x + cx - 2, y + cy - 2}, POINT{x + cx / 2, y + cy / 2}})
            free = free && WindowFromPoint(p) == m_hWnd;
        if (free) return true;
    }
    return false;
}

POINT TestWindow::ScreenPoint(int x, int y) const {
    POINT pt{x, y};
    ClientToScreen(m_hWnd, &pt);
    return pt;
}

void TestWindow::HoverOver(CControlUI* control) {
    const POINT center = ScreenCenterOf(control);
    MouseMoveScreen(POINT{center.x + 1, center.y});
    MouseMoveScreen(center);
}

POINT TestWindow::ScreenToClientPoint(POINT screen) const {
    ScreenToClient(m_hWnd, &screen);
    return screen;
}

POINT TestWindow::ScreenCenterOf(CControlUI* control) const {
    const RECT& rc = control->GetPos();
    return ScreenPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void TestWindow::Notify(TNotifyUI& msg) {
    notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L"-"));
    if (onNotify) onNotify(msg);
    WindowImplBase::Notify(msg);
}

void TestWindow::OnFinalMessage(HWND hWnd) {
    WindowImplBase::OnFinalMessage(hWnd);
    if (onFinal) onFinal();
}

std::vector<std::wstring> TestWindow::TakeNotes() {
    std::vector<std::wstring> out;
    out.swap(notes);
    return out;
}

bool TestWindow::HasNote(const std::wstring& note) const {
    return std::find(notes.begin(), notes.end(), note) != notes.end();
}

}  // namespace kittest
