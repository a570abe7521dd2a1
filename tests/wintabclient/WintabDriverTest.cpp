// The settings program's WinTab context end to end: the program's binding loads the tests'
// wintab32.dll by its system name (the prefix's DLL override puts it in place of Wine's),
// which forwards every call to PenCoreSim running as a second process; real pen reports of
// a simulated tablet come back as WT_PACKET messages and packets.
#include "settings/core/WintabClient.h"

#include "sim/SimTablet.h"
#include "support/DriverHarness.h"
#include "support/Wait.h"

#include "common/Util.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace wintab_api;

namespace {

constexpr UINT kPacketMessage = WT_DEFBASE + WT_PACKET_OFFSET;
constexpr UINT kOpenMessage = WT_DEFBASE + WT_CTXOPEN_OFFSET;
constexpr UINT kCloseMessage = WT_DEFBASE + WT_CTXCLOSE_OFFSET;
constexpr UINT kProximityMessage = WT_DEFBASE + WT_PROXIMITY_OFFSET;

std::wstring LoadedPath(const wchar_t* module)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(module), path, MAX_PATH);
    return path;
}

// PenCoreSim whose process id is published to this process's copy of the tests'
// wintab32.dll (NORVEX_TEST_DRIVER_PID), so WinTab calls reach this driver even while
// other tests run theirs.
class PublishedSimDriver : public SimDriver {
public:
    PublishedSimDriver() : SimDriver(L"wtclient") {}
    ~PublishedSimDriver() override { SetEnvironmentVariableW(L"NORVEX_TEST_DRIVER_PID", nullptr); }
    bool Start(const Json::Value& settings, const Json::Value& tablets)
    {
        return SimDriver::Start(settings, tablets) &&
               SetEnvironmentVariableW(L"NORVEX_TEST_DRIVER_PID", std::to_wstring(run.Pid()).c_str());
    }
};

}  // namespace

TEST(WintabDriver, WithoutADriverNoContextOpens)
{
    // A driver of another test may run: point the library at a process without one.
    SetEnvironmentVariableW(L"NORVEX_TEST_DRIVER_PID", std::to_wstring(GetCurrentProcessId()).c_str());
    WintabClient client;
    ASSERT_TRUE(client.LoadWintab());
    MessageRecorder window({kOpenMessage}, false);
    client.OpenWintabContext(window.Window());
    EXPECT_EQ(nullptr, client.OpenContext());
    SetEnvironmentVariableW(L"NORVEX_TEST_DRIVER_PID", nullptr);
}

// A stroke over the tablet: the context's window hears the context open, the pen come
// into proximity and one WT_PACKET per report; each packet carries the program's fields,
// with the pressure rising and falling as the pen pressed. Closing the context is
// answered by WT_CTXCLOSE, and its packets are gone.
TEST(WintabDriver, PenStrokeArrivesAsPacketsOfTheProgramsContext)
{
    PublishedSimDriver driver;
    Json::Value settings;
    settings["NVX_P106"] = StraightCurveSection();
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A", "P106"));
    ASSERT_TRUE(driver.Start(settings, tablets));
    ASSERT_TRUE(driver.SetForeground(GetCurrentProcessId(), WideToUtf8(GetModulePath())));

    WintabClient client;
    ASSERT_TRUE(client.LoadWintab());
    EXPECT_EQ(0, lstrcmpiW((GetModuleDir() + L"\\wintab32.dll").c_str(), LoadedPath(L"wintab32.dll").c_str()))
        << "the tests' library, not Wine's: " << WideToUtf8(LoadedPath(L"wintab32.dll"));

    MessageRecorder window({kPacketMessage, kOpenMessage, kCloseMessage, kProximityMessage}, false);
    client.OpenWintabContext(window.Window());
    ASSERT_NE(nullptr, client.OpenContext());
    ASSERT_TRUE(window.WaitFor(kOpenMessage, 5000));

    // Hover in the middle, press twice (harder at the far corner), hover, leave.
    const uint16_t pressures[] = {0, 2000, 6000, 0};
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 25400, 15875, pressures[0])));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 25400, 15875, pressures[1])));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 50800, 31750, pressures[2])));
    ASSERT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 50800, 31750, pressures[3])));
    ASSERT_TRUE(driver.Report("A", sim::SimLeaveReport()));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(kPacketMessage) >= 4; }, 10000));
    EXPECT_EQ(4u, window.Count(kPacketMessage));

    std::vector<WintabPenPacket> packets;
    for (const RecordedMessage& m : window.Messages()) {
        if (m.msg != kPacketMessage)
            continue;
        EXPECT_EQ(reinterpret_cast<HCTX>(m.lParam), client.OpenContext());
        WintabPenPacket p;
        ASSERT_TRUE(client.ReadWintabPacket(reinterpret_cast<HCTX>(m.lParam), static_cast<UINT>(m.wParam), p));
        packets.push_back(p);
    }
    ASSERT_EQ(4u, packets.size());
    EXPECT_EQ(0u, packets[0].pressure);
    EXPECT_GT(packets[1].pressure, 0u);
    EXPECT_GT(packets[2].pressure, packets[1].pressure);
    EXPECT_EQ(0u, packets[3].pressure);
    EXPECT_EQ(0u, packets[0].buttons);
    EXPECT_EQ(1u, packets[1].buttons);
    // The default context's output is the virtual screen with y growing upwards: the
    // middle of the tablet is the middle of the screen, its far corner the screen's
    // lower right corner.
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    EXPECT_NEAR(width / 2, packets[0].x, 2);
    EXPECT_NEAR(height / 2, packets[0].y, 2);
    EXPECT_NEAR(width, packets[2].x, 2);
    EXPECT_NEAR(0, packets[2].y, 2);
    // A packet is handed out once.
    WintabPenPacket again;
    const RecordedMessage first = *std::find_if(window.Messages().begin(), window.Messages().end(),
                                                [](const RecordedMessage& m) { return m.msg == kPacketMessage; });
    EXPECT_FALSE(client.ReadWintabPacket(client.OpenContext(), static_cast<UINT>(first.wParam), again));

    const HCTX context = client.OpenContext();
    EXPECT_TRUE(client.CloseWintabContext());
    EXPECT_EQ(1u, window.Count(kCloseMessage)) << "sent while the close request waited";
    EXPECT_FALSE(client.ReadWintabPacket(context, 0, again));
}
