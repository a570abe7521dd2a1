// Pictures of NorvexTablet: the main window without a tablet and with a tablet of each
// sample model kind, the device list with two tablets, the application chooser and the
// tray menu. The program runs as the user meets it, beside the driver's test build.
#include "ProgramRig.h"

#include "settings/app/MainFrameLayout.h"

#include "common/Util.h"

#include "support/PeerProcess.h"
#include "support/Screens.h"
#include "support/TempDir.h"
#include "support/Wait.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mainframe;

// The screen area once two pictures of it in a row are the same (a painted window).
Image32 SettledCapture(const RECT& area)
{
    Image32 last;
    Image32 now;
    PumpUntil(
        [&] {
            last = now;
            now = CaptureScreen(area);
            return !last.Empty() && last.pixels == now.pixels;
        },
        10000);
    return now;
}

class AppScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.Prepare());
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(rig.Show());
    }

    bool Plug(const char* id, const char* customer, const char* model)
    {
        const size_t before = rig.LogCount("Device connected:");
        return rig.Plug(id, customer, model) && rig.WaitLog("Device connected:", before + 1);
    }

    // The centre of navigation option `slot` (0 keypad, 1 pen, 2 tablet, 3 system) while
    // the keypad option is hidden (pen tablets) or shown alone (keypads).
    POINT NavigationOption(int slot)
    {
        const MainFrameMetrics m = ProgramMetrics();
        const int top = kBorder + m.captionHeight + kNavTopSpace + kNavGap;
        return rig.ScreenPoint(
            {kBorder + kNavBarWidth / 2, top + (kNavButton + kNavGap) * (slot - 1) + kNavButton / 2});
    }

    Image32 Window() { return SettledCapture(rig.WindowRect()); }

    // The pages area as the window shows it now (the disconnected page's pictures slide on
    // their own, so a change of the whole window says nothing).
    Image32 Pages()
    {
        const RECT area = PagesArea();
        return rig.CaptureWindow().Crop(area.left, area.top, area.right - area.left, area.bottom - area.top);
    }

    // Whether the device view is up: its device bar is light, the disconnected page's dark.
    bool DeviceViewShown()
    {
        const MainFrameMetrics m = ProgramMetrics();
        const uint32_t bar = rig.CaptureWindow().At(kBorder + kNavBarWidth + 8, m.height - kBorder - m.deviceBarHeight / 2);
        return ColourDelta(bar, 0xFFFFFFFF) < 24;
    }

    ProgramRig rig;
};

}  // namespace

TEST_F(AppScreens, MainWindowWithEachSampleModel)
{
    Image32 shown = Window();
    EXPECT_TRUE(SaveScreen(L"mainwindow", L"disconnected", shown));
    struct Model {
        const char* id;
        const char* customer;
        const char* model;
        const wchar_t* state;
        bool tabletPage;
    } models[] = {{"A", "NVX", "P106", L"pentablet", true},
                  {"B", "NVX", "M156", L"pendisplay", true},
                  {"C", "NVX", "W140", L"dial-wireless", true},
                  {"D", "DARVO", "K201", L"keypad", false}};
    for (const Model& m : models) {
        SCOPED_TRACE(m.model);
        ASSERT_TRUE(Plug(m.id, m.customer, m.model));
        ASSERT_TRUE(PumpUntil([&] { return DeviceViewShown(); }, 10000)) << "the device view";
        shown = Window();
        EXPECT_TRUE(SaveScreen(L"mainwindow", m.state, shown));
        if (m.tabletPage && HaveXdotool()) {
            const Image32 penPage = Pages();
            ASSERT_TRUE(XClick(NavigationOption(2)));
            ASSERT_TRUE(XMove(rig.ScreenPoint({rig.WindowRect().right - rig.WindowRect().left - 300, 10})));
            ASSERT_TRUE(PumpUntil([&] { return Pages().pixels != penPage.pixels; }, 10000)) << "the tablet page";
            EXPECT_TRUE(SaveScreen(L"mainwindow", std::wstring(m.state) + L"-tablet", Window()));
        }
        const size_t gone = rig.LogCount("No device connected");
        ASSERT_TRUE(rig.Unplug(m.id));
        ASSERT_TRUE(rig.WaitLog("No device connected", gone + 1));
        ASSERT_TRUE(PumpUntil([&] { return !DeviceViewShown(); }, 10000)) << "the disconnected page";
    }
}

TEST_F(AppScreens, DeviceListWithTwoTablets)
{
    REQUIRE_XDOTOOL();
    // The list closes when a tablet connects: open it once the second one is current.
    ASSERT_TRUE(rig.Plug("A", "NVX", "P106"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex P106"));
    ASSERT_TRUE(rig.Plug("B", "NVX", "W140"));
    ASSERT_TRUE(rig.WaitLog("Device connected: Norvex W140"));
    ASSERT_TRUE(XClick(DeviceButton(rig)));
    ASSERT_TRUE(PumpUntil([&] { return DeviceListOpen(rig, 2); }, 10000)) << "the device list is open";
    EXPECT_TRUE(SaveScreen(L"mainwindow", L"devicelist", Window()));
}

TEST_F(AppScreens, ApplicationChooser)
{
    REQUIRE_XDOTOOL();
    // Two programs with icons running, from a folder at the root of C: (first in the list).
    const std::wstring apps = L"C:\\0" + UniqueName(L"nvxshots");
    ASSERT_TRUE(CreateDirectoryChain(apps));
    PeerProcess running[2];
    const wchar_t* names[] = {L"Paint Studio.exe", L"Sketchbook.exe"};
    for (int i = 0; i < 2; ++i) {
        const std::wstring path = apps + L"\\" + names[i];
        ASSERT_TRUE(CopyFileW(PeerExePath(L"peer_icon_app").c_str(), path.c_str(), FALSE));
        ASSERT_TRUE(running[i].Start(path, L"--timeout 60000", UniqueName(L"shots_ready")));
    }
    ASSERT_TRUE(Plug("A", "NVX", "P106"));
    HWND chooser = OpenChooser(rig, 2);
    ASSERT_NE(nullptr, chooser);
    EXPECT_TRUE(SaveScreen(L"appchooser", L"running", SettledCapture(ScreenRect(chooser))));
    PostMessageW(chooser, WM_CLOSE, 0, 0);
    for (PeerProcess& p : running)
        p.Kill();
    RemoveTree(apps);
}

TEST_F(AppScreens, TrayMenu)
{
    REQUIRE_XDOTOOL();
    ASSERT_TRUE(XClick(kTrayIconPoint, 3));
    HWND menu = WaitForProcessWindow(rig.Program().Pid(), L"ZMenuUI", 8000);
    ASSERT_NE(nullptr, menu);
    const RECT rc = ScreenRect(menu);
    const RECT corner = {0, 0, rc.right + 40, std::max<LONG>(rc.bottom, 50) + 30};
    EXPECT_TRUE(SaveScreen(L"traymenu", L"open", SettledCapture(corner)));
    // Its one item ends the program.
    EXPECT_TRUE(XClick({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    EXPECT_TRUE(rig.Program().WaitExit(15000));
}
