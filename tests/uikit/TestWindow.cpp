#include "TestWindow.h"

#include <algorithm>
#include <cstdio>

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

namespace {
void SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    SendInput(1, &input, sizeof(input));
}
}  // namespace

void MouseMoveTo(POINT pt) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    // The smallest normalised value that maps onto the pixel.
    const LONG dx = static_cast<LONG>((pt.x * 65536LL + w - 1) / w);
    const LONG dy = static_cast<LONG>((pt.y * 65536LL + h - 1) / h);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, dx, dy);
    POINT now{};
    if (!PumpUntil([&] { return GetCursorPos(&now) && now.x == pt.x && now.y == pt.y; }, 2000))
        fprintf(stderr, "cursor at %ld,%ld instead of %ld,%ld\n", now.x, now.y, pt.x, pt.y);
    PumpPending();
}

void MouseDown(bool right) { SendMouse(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN); }
void MouseUp(bool right) { SendMouse(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP); }

void MouseClickAt(POINT pt) {
    MouseMoveTo(pt);
    MouseDown();
    MouseUp();
}

void MouseWheel(int delta) { SendMouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(delta)); }

void KeyPress(WORD vk) {
    INPUT inputs[2]{};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = vk;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

}  // namespace kittest
