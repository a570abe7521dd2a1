// The key-function toast and the multi-function key window as real windows: where they
// appear, what they show, that they never take the focus, and their countdowns (ticks
// delivered through the windows' own timer entry, no waiting on the clock).
#include "settings/pages/ZHKeyValudeDlg.h"
#include "settings/pages/ZMuxFuncIndexWnd.h"

#include "KeyPagesSupport.h"

#include "settings/core/BusEvents.h"
#include "settings/core/DeviceRecords.h"
#include "settings/core/KeySettings.h"

#include "common/Display.h"
#include "common/Language.h"
#include "common/Util.h"
#include "support/BusRecorder.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace uikit;

namespace {

RECT WindowRect(HWND hwnd)
{
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc;
}

// Reads the monitor list afresh, so the positions expected below follow the machine the test runs
// on instead of a fixed screen size. A missing primary monitor is recorded as a failure, but the
// test goes on.
MonitorInfo Primary()
{
    std::vector<MonitorInfo> monitors;
    EnumMonitors(monitors);
    MonitorInfo primary;
    EXPECT_TRUE(GetPrimaryMonitor(monitors, primary));
    return primary;
}

// Another window of the program holds the foreground; the feedback windows leave it there.
class ForegroundHolder {
public:
    ForegroundHolder()
    {
        hwnd = CreateWindowExW(0, L"STATIC", L"front", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                               nullptr);
        SetForegroundWindow(hwnd);
        // The activation messages are handled here, before a feedback window exists, so a later
        // change of the foreground can only come from what the test does next.
        PumpPending();
    }
    ~ForegroundHolder() { DestroyWindow(hwnd); }
    HWND hwnd;
};

class KeyFeedbackWindowsTest : public testing::Test {
protected:
    // The row texts compared below are Chinese, so the language is fixed here and does not depend
    // on the machine.
    void SetUp() override
    {
        SetLangTable(Json::Value());
        SetCurrentLanguage(L"CN");
        LoadSettingsSkin();
    }

    // Calls the window's timer handler directly, one call standing for one second. The timer id is
    // read anew on each pass because the end of the countdown sets it to 0.
    void Tick(KeyFeedbackWindow& window, int times)
    {
        for (int i = 0; i < times; ++i)
            window.OnTimer(window.CountdownTimerId(), 0);
    }

    // Members are destroyed in reverse order: the recorder goes first, and the settings state and
    // driver link outlive it.
    KeyPageEnvironment env;
    BusRecorder bus;
};

}  // namespace

TEST_F(KeyFeedbackWindowsTest, TheToastSitsAboveTheTaskBarWithoutTakingTheFocus)
{
    ForegroundHolder front;
    ZHKeyValudeDlg* toast = GetKeyValueToast();
    toast->ShowKeyValue(L"Ctrl+Z");
    // Showing a text takes effect through messages, so the test pumps until the countdown timer
    // exists and only then reads the window handle.
    ASSERT_TRUE(PumpUntil([&] { return toast->CountdownTimerId() != 0; }, 3000));
    HWND hwnd = toast->GetHWND();
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(front.hwnd, GetForegroundWindow());
    // Topmost keeps the toast over other windows, the tool-window style keeps it off the task bar,
    // and the no-activate style stops a click from activating it. The app-window style would force
    // a task bar button, so it must be absent.
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);

    const MonitorInfo primary = Primary();
    const RECT rc = WindowRect(hwnd);
    const int monitorWidth = primary.monitorRect.right - primary.monitorRect.left;
    EXPECT_EQ(237, rc.right - rc.left);  // a short text: 187 + 50
    EXPECT_EQ(40, rc.bottom - rc.top);
    // A 40-pixel window starting 50 above the work area's bottom leaves a gap of 10: with a bottom
    // of 1040 it covers 990 to 1030.
    EXPECT_EQ(primary.workRect.bottom - 50, rc.top);
    // Centred on the whole monitor, not on the work area. On a monitor 1920 wide the offset is
    // (1920 - 237) / 2 = 841, the half pixel being dropped.
    EXPECT_EQ(primary.monitorRect.left + (monitorWidth - 237) / 2, rc.left);

    // Far too long a text: the monitor's width less 100.
    toast->ShowKeyValue(std::wstring(300, L'W'));
    // The handle from the first text is used again: a new text resizes the window that is already
    // up. A monitor 1920 wide gives 1820.
    ASSERT_TRUE(PumpUntil([&] { return WindowRect(hwnd).right - WindowRect(hwnd).left == monitorWidth - 100; }, 3000));
    toast->Close();
    ASSERT_TRUE(WaitForWindowGone(hwnd, 3000));
}

TEST_F(KeyFeedbackWindowsTest, EveryNewTextKeepsTheToastUpForAnotherTwentySeconds)
{
    ZHKeyValudeDlg* toast = GetKeyValueToast();
    toast->ShowKeyValue(L"B");
    ASSERT_TRUE(PumpUntil([&] { return toast->CountdownTimerId() != 0; }, 3000));
    HWND hwnd = toast->GetHWND();
    // One tick short of the twenty that hide the toast.
    Tick(*toast, 19);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    toast->ShowKeyValue(L"E");
    // The new text must have set the count back to 0 before the next ticks are delivered. Without
    // that restart the second batch would pass twenty, as 19 + 19 = 38.
    ASSERT_TRUE(PumpUntil([&] { return toast->TicksCounted() == 0; }, 3000));
    Tick(*toast, 19);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // The twentieth tick since the second text hides the window and stops its timer but does not
    // destroy it, so the text can still be read afterwards.
    Tick(*toast, 1);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(0u, toast->CountdownTimerId());
    EXPECT_EQ(L"E", toast->GetKeyValueText());

    // Exit closes it; the next text makes a new one.
    Json::Value zero(0);
    BroadcastCmdMsg(BusEvent::kMsgTypeExit, &zero);
    ASSERT_TRUE(WaitForWindowGone(hwnd, 3000));
    ZHKeyValudeDlg* next = GetKeyValueToast();
    next->ShowKeyValue(L"X");
    EXPECT_NE(nullptr, next->GetHWND());
    next->Close();
    ASSERT_TRUE(WaitForWindowGone(next->GetHWND(), 3000));
}

TEST_F(KeyFeedbackWindowsTest, AHardKeyOfAProgramsProfileShowsItsFunctionAndTouchUpHidesIt)
{
    ASSERT_EQ(0, AddApp("NVX_P106", L"C:\\Apps\\Paint.exe"));
    // The program just added is entry 0 of the model's Apps, and only its key2 gets a custom name.
    UserKeySettings()["NVX_P106"]["Apps"][0]["HKeys"]["key2"]["CustomName"] = "Brush";
    Json::Value request;
    // The blanks around the model, the blank after the path and the different letter case must not
    // keep the profile from being found. Index 2 leads to "key2".
    request["DevRDCode"] = " NVX_P106 ";
    request["AppPath"] = "C:\\apps\\paint.exe ";
    request["HKeyIndex"] = 2;
    ShowHardKeyValue(request);
    ZHKeyValudeDlg* toast = GetKeyValueToast();
    // The custom name stands in brackets before the text of the function itself.
    EXPECT_EQ(L"(Brush)B", toast->GetKeyValueText());
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(toast->GetHWND()) != FALSE; }, 3000));

    // A key the profile lacks and a missing model change nothing.
    request["HKeyIndex"] = 40;
    ShowHardKeyValue(request);
    // The index is put back to 2 so that the empty model is the only thing wrong with this
    // request.
    request["HKeyIndex"] = 2;
    request["DevRDCode"] = "";
    ShowHardKeyValue(request);
    EXPECT_EQ(L"(Brush)B", toast->GetKeyValueText());

    Json::Value up;
    up["DevRDCode"] = "NVX_P106";
    // Hiding works at once, with no pumping before the check. The window still exists afterwards,
    // which is why it is closed separately.
    HideHardKeyValue(up);
    EXPECT_FALSE(IsWindowVisible(toast->GetHWND()));
    HWND hwnd = toast->GetHWND();
    toast->Close();
    ASSERT_TRUE(WaitForWindowGone(hwnd, 3000));
}

TEST_F(KeyFeedbackWindowsTest, TheMultiFunctionKeyWindowShowsTheGroupsOfTheProgramWithTheNewOneInForce)
{
    ForegroundHolder front;
    ZMuxFuncIndexWnd window;
    HWND hwnd = window.CreateHidden();
    ASSERT_NE(nullptr, hwnd);
    // A disabled window receives no mouse or keyboard input, so clicks cannot give it the focus.
    EXPECT_FALSE(IsWindowEnabled(hwnd));

    ASSERT_EQ(0, AddApp("NVX_W140", L"C:\\Apps\\Paint.exe"));
    // Only group 2 gets a name, so its row can be told from the other three.
    UserKeySettings()["NVX_W140"]["Apps"][0]["MKeys"]["MKey0"]["group2"]["key0"]["CustomName"] = "Paint";
    MakeCurrentTablet(L"NVX_W140");
    PostCmdMsg(BusEvent::kDevConnected, Json::Value());
    ASSERT_TRUE(bus.WaitFor(BusEvent::kDevConnected));
    // The connection alone fills the rows, while the window stays hidden until a key press
    // arrives.
    EXPECT_EQ(4u, window.Rows().size());
    EXPECT_FALSE(IsWindowVisible(hwnd));

    Json::Value mux;
    mux["UUID"] = WideToUtf8(GetCurrentUuid());
    mux["appPath"] = "C:\\Apps\\Paint.exe";
    mux["mkeyNum"] = 1;  // the window shows the first key whatever the number
    mux["groupNum"] = 2;
    PostCmdMsg(BusEvent::kMuxKeyDown, mux);
    ASSERT_TRUE(bus.WaitFor(BusEvent::kMuxKeyDown));
    ASSERT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(front.hwnd, GetForegroundWindow());
    const std::vector<CLabelUI*> rows = window.Rows();
    ASSERT_EQ(4u, rows.size());
    // Rows count from 0 as the groups do, so groupNum 2 is the third row. Font 2 and the coloured
    // background mark the group in force; the other rows have font 1 and no background.
    EXPECT_EQ(L"MuxFunc:2", rows[2]->GetName());
    EXPECT_EQ(L"(Paint)向前滚轮/向后滚轮", rows[2]->GetText());
    EXPECT_EQ(2, rows[2]->GetFont());
    EXPECT_EQ(0xFFCC5400u, rows[2]->GetBkColor());
    EXPECT_EQ(1, rows[0]->GetFont());
    EXPECT_EQ(0u, rows[0]->GetBkColor());
    const MonitorInfo primary = Primary();
    const RECT rc = WindowRect(hwnd);
    EXPECT_EQ(130, rc.bottom - rc.top);
    // The same 10-pixel gap as the toast has: 140 above the bottom less the height of 130.
    EXPECT_EQ(primary.workRect.bottom - 140, rc.top);
    EXPECT_GE(rc.right - rc.left, 237);

    // A second press after two seconds: three more seconds from then.
    Tick(window, 2);
    PostCmdMsg(BusEvent::kMuxKeyDown, mux);
    // The recorder still holds the first press, so the wait is for a total of two.
    ASSERT_TRUE(bus.WaitFor(BusEvent::kMuxKeyDown, 2));
    // Four ticks in all since the window appeared: without the restart by the second press the
    // three-second countdown would have run out.
    Tick(window, 2);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // While visible, a configuration change refills it with group 0 in force.
    PostCmdMsg(BusEvent::kUIConfigChanged, Json::Value());
    ASSERT_TRUE(bus.WaitFor(BusEvent::kUIConfigChanged));
    EXPECT_EQ(0xFFCC5400u, window.Rows()[0]->GetBkColor());
    // The third tick since the second press hides the window, which shows that the refill did not
    // restart the countdown.
    Tick(window, 1);
    EXPECT_FALSE(IsWindowVisible(hwnd));

    // Hidden, a change leaves it as it is.
    window.FillGroups(MKeyConfig(), 0);
    PostCmdMsg(BusEvent::kDevConfigChanged, Json::Value());
    ASSERT_TRUE(bus.WaitFor(BusEvent::kDevConfigChanged));
    // The empty configuration removed the rows beforehand, so a refill would show up here as rows
    // coming back.
    EXPECT_TRUE(window.Rows().empty());
    EXPECT_FALSE(IsWindowVisible(hwnd));
    DestroyWindow(hwnd);
}
