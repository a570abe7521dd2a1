// The driver's main window as other programs see it: a message-only window found by
// its marker, WM_COPYDATA routed by wParam (32: WinTab, anything else: settings).
#include "support/DriverHarness.h"

#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"
#include "pencoresim/SimControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

Json::Value BrandExtra()
{
    Json::Value extra;
    extra["BrandName"] = "Norvex";
    return extra;
}

LRESULT SendCopyData(HWND to, WPARAM wParam, ULONG_PTR code, const void* bytes, DWORD size)
{
    COPYDATASTRUCT data = {};
    data.dwData = code;
    data.cbData = size;
    data.lpData = const_cast<void*>(bytes);
    DWORD_PTR result = 0xDEAD;
    EXPECT_NE(
        0, SendMessageTimeoutW(to, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 10000, &result));
    return static_cast<LRESULT>(result);
}

LRESULT SendText(HWND to, WPARAM wParam, ULONG_PTR code, const std::string& text)
{
    return SendCopyData(to, wParam, code, text.data(), static_cast<DWORD>(text.size()));
}

}  // namespace

TEST(DriverWindow, FoundOnlyAsAMessageOnlyWindowByItsMarker)
{
    SimDriver driver(L"pencorewnd");
    ASSERT_TRUE(driver.Start(Json::Value(), Json::Value(), BrandExtra()));

    // Exactly one window of the process carries the marker; the control window shares
    // the class name but not the marker.
    EXPECT_EQ(1u, FindMessageOnlyWindows(kPenCoreWndProp, kPenCoreMarkerValue, driver.run.Pid()).size());
    wchar_t className[64] = {};
    GetClassNameW(driver.main, className, 64);
    EXPECT_STREQ(kMsgPumpWndClass, className);
    HWND control = driver.run.WaitControlWindow();
    GetClassNameW(control, className, 64);
    EXPECT_STREQ(kMsgPumpWndClass, className);
    EXPECT_EQ(nullptr, GetPropW(control, kPenCoreWndProp));

    // The settings program's lookup finds a driver window (other tests' drivers may run
    // too), and never a top-level one.
    HWND found = FindWindowByProp(kPenCoreWndProp, kPenCoreMarkerValue);
    ASSERT_NE(nullptr, found);
    bool topLevel = false;
    for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, nullptr); w; w = FindWindowExW(nullptr, w, nullptr, nullptr))
        topLevel = topLevel || w == driver.main;
    EXPECT_FALSE(topLevel);
}

TEST(DriverWindow, CopyDataIsRoutedByWParam)
{
    SimDriver driver(L"pencorewnd");
    ASSERT_TRUE(driver.Start(Json::Value(), Json::Value(), BrandExtra()));
    const WPARAM cfg = reinterpret_cast<WPARAM>(driver.cfg.Handle());

    // WinTab requests: wParam 32, whatever they carry.
    int32_t request[4] = {7, 0, 0, 0};
    SendCopyData(driver.main, kWinTabRequestWParam, 0, request, sizeof(request));
    SendCopyData(driver.main, kWinTabRequestWParam, 0, request, 2);  // too short for a number
    SendCopyData(driver.main, kWinTabRequestWParam, 0, nullptr, 0);
    Json::Value command;
    command["cmd"] = 2;
    command["param"]["hwnd"] = static_cast<Json::Int64>(cfg);
    command["param"]["pid"] = static_cast<Json::UInt>(GetCurrentProcessId());
    command["param"]["UUID"] = "";
    const std::string styled = Json::StyledWriter().write(command);
    SendText(driver.main, kWinTabRequestWParam, kSettingsProtocol, styled);  // a settings text on the WinTab route

    // Settings commands: any other wParam; exactly cbData bytes, no NUL.
    EXPECT_EQ(0, SendText(driver.main, cfg, kSettingsProtocol, styled));
    command["cmd"] = 8;
    SendText(driver.main, 0, kSettingsProtocol, Json::StyledWriter().write(command));
    SendText(driver.main, cfg, 20200731, styled);                                        // wrong protocol number
    SendText(driver.main, cfg, kSettingsProtocol, styled.substr(0, styled.size() / 2));  // cut text
    SendText(driver.main, cfg, kSettingsProtocol, "not json");
    SendCopyData(driver.main, cfg, kSettingsProtocol, nullptr, 0);
    // A text whose bytes after cbData would break it: only cbData bytes count.
    std::string padded = styled + "}}garbage";
    SendCopyData(driver.main, cfg, kSettingsProtocol, padded.data(), static_cast<DWORD>(styled.size()));

    Json::Value status = driver.run.Status(driver.reply);
    const Json::Value& winTab = JsonMember(status, "wintab");
    ASSERT_EQ(4u, winTab.size());
    EXPECT_EQ(7, JsonInt(winTab[0], "request"));
    EXPECT_EQ(16, JsonInt(winTab[0], "bytes"));
    EXPECT_EQ(-1, JsonInt(winTab[1], "request"));
    EXPECT_EQ(2, JsonInt(winTab[1], "bytes"));
    EXPECT_EQ(0, JsonInt(winTab[2], "bytes"));
    EXPECT_EQ(static_cast<int>(styled.size()), JsonInt(winTab[3], "bytes"));

    // Settings programs of other tests in this prefix register with whichever driver window
    // they find, this one too: their commands carry their own window in wParam, never this
    // test's window or 0, and are left out.
    Json::Value settings(Json::arrayValue);
    for (const Json::Value& record : JsonMember(status, "settings")) {
        const uint64_t from = JsonUInt64(record, "wParam");
        if (from == static_cast<uint64_t>(cfg) || from == 0)
            settings.append(record);
    }
    ASSERT_EQ(3u, settings.size()) << Json::FastWriter().write(status["settings"]);
    EXPECT_EQ(2, JsonInt(settings[0], "cmd"));
    EXPECT_EQ(static_cast<uint64_t>(cfg), JsonUInt64(settings[0], "wParam"));
    EXPECT_EQ(8, JsonInt(settings[1], "cmd"));
    EXPECT_EQ(0u, JsonUInt64(settings[1], "wParam"));
    EXPECT_EQ(2, JsonInt(settings[2], "cmd"));

    // The driver is still alive and well.
    EXPECT_TRUE(driver.run.Running());
}
