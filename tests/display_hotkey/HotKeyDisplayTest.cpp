// The global hot key pressed on the virtual display's keyboard (xdotool), from outside the
// program: the hidden window that carries the system page, standing in for the main
// window, comes up, as the main window does when the hot key arrives.
#include "settings/core/AppSettings.h"
#include "settings/core/HotKeyTable.h"
#include "settings/ui/GdiplusGuard.h"
#include "settings/ui/ZEditUI.h"

#include "common/BrandConfig.h"
#include "support/BusRecorder.h"
#include "support/KitSkin.h"
#include "support/SystemPageHost.h"
#include "support/TempDir.h"
#include "support/UnixCommand.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

// Hidden until the hot key named "ShowMainWnd" arrives.
class StandInMainWindow : public SystemPageHost {
public:
    StandInMainWindow(HotKeyTable& table, SystemPageServices services)
        : SystemPageHost(std::move(services)), table_(table)
    {
    }
    bool CreateHidden() { return Create(nullptr, L"StandInMainWindow", WS_POPUP, 0, 100, 100, 720, 560) != nullptr; }
    int shown = 0;

protected:
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_HOTKEY && table_.IsHotKey(kShowMainWndHotKey, wParam)) {
            ++shown;
            ::ShowWindow(GetHWND(), SW_SHOWNORMAL);
            SetForegroundWindow(GetHWND());
            return 0;
        }
        return SystemPageHost::HandleMessage(uMsg, wParam, lParam);
    }

private:
    HotKeyTable& table_;
};

// A plain visible window that holds the display's keyboard focus.
HWND MakeFocusWindow(const RECT& at)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"HotKeyFocusWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"focus", WS_POPUP | WS_VISIBLE, at.left, at.top, at.right - at.left,
                           at.bottom - at.top, nullptr, nullptr, wc.hInstance, nullptr);
}

}  // namespace

TEST(HotKeyOnTheDisplay, CtrlAltHShowsTheHiddenMainWindow)
{
    if (!UnixProgramAvailable("xdotool"))
        GTEST_SKIP() << "xdotool is not installed on this host";
    GdiplusGuard gdiplus;
    UseSkinResource(L"ZIP", 137, L"Images1\\");
    EnsureTestBusPump();
    TempDir data(L"hotkeydisplay");
    SetUserDataDir(data.Path());
    AppSettingsDocument() = Json::Value();  // first start: the default hot key

    HotKeyTable table;
    SystemPageFakes fakes;
    StandInMainWindow main(table, fakes.Services(table));
    ASSERT_TRUE(main.CreateHidden());
    ASSERT_FALSE(IsWindowVisible(main.GetHWND()));
    ASSERT_EQ(L"Ctrl + Alt + H", main.Page()->HotKeyEdit()->GetText()) << "the hot key could not be registered";
    ShowHotKey stored;
    ASSERT_TRUE(GetShowHotKey(stored));
    EXPECT_EQ(72, stored.key);

    const RECT focusAt = {400, 300, 560, 400};
    HWND focus = MakeFocusWindow(focusAt);
    ASSERT_NE(nullptr, focus);
    PumpFor(200);
    int code = -1;
    ASSERT_TRUE(RunUnixCommand("xdotool mousemove --sync 480 350 click 1", 10000, &code));
    ASSERT_EQ(0, code);
    PumpPending();

    ASSERT_TRUE(RunUnixCommand("xdotool key ctrl+alt+h", 10000, &code));
    ASSERT_EQ(0, code);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(main.GetHWND()) != FALSE; }, 10000));
    EXPECT_EQ(1, main.shown);

    DestroyWindow(focus);
    DestroyWindow(main.GetHWND());
    AppSettingsDocument() = Json::Value();
    SetUserDataDir(L"");
}
