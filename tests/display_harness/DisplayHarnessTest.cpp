// The display tier itself: a private Xvfb with Wine's X11 driver, a screen other than the
// null driver's 1024x768, screen read-back, input from outside the process, the tray, and
// real alpha blending through the compositor.
#include "support/DibSurface.h"
#include "support/Image32.h"
#include "support/Input.h"
#include "support/PatternWindow.h"
#include "support/UnixCommand.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <string>

namespace {

uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

std::vector<PixelProbe> PatternTable(int w, int h, int dx = 0, int dy = 0)
{
    std::vector<PixelProbe> table;
    for (int y : {0, h / 2 - 1, h / 2, h - 1})
        for (int x : {0, w / 2 - 1, w / 2, w - 1})
            table.push_back({x + dx, y + dy, Argb(PatternWindow::PatternAt(x, y, w, h))});
    return table;
}

}  // namespace

TEST(DisplayTier, ScreenIsTheVirtualDisplay)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 800);
    // A window beyond the null driver's 1024x768 screen reads back whole from the screen DC.
    const int w = 180, h = 120;
    PatternWindow window(1060, 640, w, h);
    ASSERT_TRUE(window.Window());
    Image32 screen;
    // The X server shows the window a moment after Win32 painted it.
    ASSERT_TRUE(PumpUntil(
        [&] {
            screen = CaptureScreen({1060, 640, 1060 + w, 640 + h});
            return PixelsMatch(screen, PatternTable(w, h), 0);
        },
        5000))
        << PixelsMatch(screen, PatternTable(w, h), 0).message();
    EXPECT_TRUE(PixelsMatch(CaptureClient(window.Window()), PatternTable(w, h), 0));
}

TEST(DisplayTier, InputFromOutsideTheProcessArrives)
{
    if (!UnixProgramAvailable("xdotool"))
        GTEST_SKIP() << "xdotool is not installed on this host";
    PatternWindow window(200, 150, 160, 100);
    ASSERT_TRUE(window.Window());
    PumpPending();
    int code = -1;
    ASSERT_TRUE(RunUnixCommand("xdotool mousemove 243 187 click 1", 10000, &code));
    EXPECT_EQ(code, 0);
    auto clicked = [&] {
        for (const InputRecord& r : window.Input())
            if (r.msg == WM_LBUTTONUP)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(clicked, 5000));
    for (const InputRecord& r : window.Input())
        if (r.msg == WM_LBUTTONDOWN || r.msg == WM_LBUTTONUP) {
            EXPECT_EQ(r.client.x, 43);
            EXPECT_EQ(r.client.y, 37);
        }
}

TEST(DisplayTier, TrayIconCanBeAddedAndRemoved)
{
    MessageRecorder owner({WM_APP + 1});
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = owner.Window();
    data.uID = 7;
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = WM_APP + 1;
    data.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wcscpy(data.szTip, L"Norvex 数位板");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
}

// Per-pixel alpha of a layered window blends with what is below it only when the compositor
// runs; without one the X server draws partial alpha opaque.
TEST(DisplayTier, LayeredWindowBlendsWithTheCompositor)
{
    if (!UnixProgramAvailable("xcompmgr"))
        GTEST_SKIP() << "xcompmgr is not installed on this host: layered windows draw without blending";
    const int w = 120, h = 80, x = 400, y = 300;
    PatternWindow below(x, y, w, h);  // red at the top left
    ASSERT_TRUE(below.Window());
    HWND layered = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, x, y, w,
                                   h, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(layered);
    DibSurface surface(w, h, 0x80000080u);  // half-transparent blue, premultiplied
    POINT origin = {0, 0}, pos = {x, y};
    SIZE size = {w, h};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &pos, &size, surface.Dc(), &origin, 0, &blend, ULW_ALPHA));
    ShowWindow(layered, SW_SHOWNOACTIVATE);
    // Red under half blue: about (127, 0, 128).
    Image32 screen;
    bool blended = PumpUntil(
        [&] {
            screen = CaptureScreen({x, y, x + w, y + h});
            return PixelsMatch(screen, {{10, 10, 0xFF7F0080u}}, 8);
        },
        5000);
    DestroyWindow(layered);
    EXPECT_TRUE(blended) << PixelsMatch(screen, {{10, 10, 0xFF7F0080u}}, 8).message();
}
