// The WinTab service inside a running driver: PenCoreSim as a second process with a
// simulated tablet, this test process as the WinTab client (requests by WM_COPYDATA to
// the driver's main window, answers read from the "81ukrg8" block) and as the
// diagnostic monitor window.
#include "support/DriverHarness.h"
#include "support/Wait.h"
#include "WinTabTestSupport.h"

#include "driver/wintab/WinTabFeed.h"

#include "sim/SimTablet.h"

#include "common/JsonRead.h"
#include "common/PenCoreWnd.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace wintab;

namespace {

Json::Value DeviceSection()
{
    Json::Value s = WholeTabletSection(0);
    s["Ctr0X"] = 2000;
    s["Ctr0Y"] = 2000;
    s["Ctr1X"] = 6000;
    s["Ctr1Y"] = 6000;
    return s;
}

bool HasFeed(const RecordingWindow& w, const std::string& needle)
{
    for (const std::string& f : w.feed)
        if (f.find(needle) != std::string::npos)
            return true;
    return false;
}

// The "text" of every text line of the feed.
std::vector<std::string> FeedTexts(const RecordingWindow& w)
{
    std::vector<std::string> out;
    for (const std::string& f : w.feed) {
        Json::Value j;
        if (Json::Reader().parse(f.c_str(), j, false) && j.isMember("text"))
            out.push_back(JsonString(j, "text"));
    }
    return out;
}

size_t Count(const std::vector<WinTabMessage>& messages, UINT relative, WPARAM wParam)
{
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const WinTabMessage& m) {
        return m.message == relative && m.wParam == wParam;
    }));
}

size_t PacketsOf(const std::vector<WinTabMessage>& messages, uint32_t context)
{
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const WinTabMessage& m) {
        return m.message == WT_PACKET && static_cast<uint32_t>(m.lParam) == context;
    }));
}

}  // namespace

TEST(WinTabDriver, PenReportsBecomePacketsForTheForegroundClient)
{
    TempDir data(L"wtdrv");
    CopyDataWindow cfg;
    CopyDataWindow reply;
    DriverRun run(L"PenCoreSim");
    const DWORD pid = GetCurrentProcessId();
    const INT_PTR marker = 0x57540000 + static_cast<INT_PTR>(pid & 0xFFFF);

    Json::Value settings;
    settings["NVX_P106"] = DeviceSection();
    std::string text = Json::FastWriter().write(settings);
    text.push_back('\0');
    ASSERT_TRUE(WriteWholeFile(data.File(L"EKeySetting.dt"), text));
    Json::Value tablet;
    tablet["id"] = "A";
    tablet["rdCode"] = "P106";
    tablet["instance"] = "wt_A";
    Json::Value json;
    json["CfgWnd"] = static_cast<Json::Int64>(reinterpret_cast<intptr_t>(cfg.Handle()));
    json["DataPath"] = WideToUtf8(data.Path());
    json["SimInstance"] = WideToUtf8(UniqueName(L"_wt"));
    json["SimTablets"].append(tablet);
    json["SimMonitorMarker"] = static_cast<Json::Int64>(marker);
    ASSERT_TRUE(run.Start(json));
    ASSERT_NE(nullptr, run.WaitControlWindow());
    HWND driver = run.WaitMainWindow();
    ASSERT_NE(nullptr, driver);

    // The monitor window appears after the driver started: found within a tick.
    RecordingWindow monitor;
    SetPropW(monitor.Handle(), kWinTabMonitorProp, reinterpret_cast<HANDLE>(marker));
    BlockView block(kSharedMemoryName);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 6000) {
        ASSERT_EQ(REQ_WTInfoW, SendWinTabRequest(driver, Record(REQ_WTInfoW, pid, {201, 1, 0, 0})));
        monitor.Pump();
        if (HasFeed(monitor, "REQ_WTInfoW"))
            break;
        Sleep(100);
    }
    EXPECT_TRUE(HasFeed(monitor, "Pressure Stylus"));
    ASSERT_TRUE(block.Open());
    EXPECT_EQ(32u, block.U(info::nDataSize));
    EXPECT_EQ(L"Pressure Stylus", std::wstring(reinterpret_cast<const wchar_t*>(block.data + info::vData)));

    // This process is the foreground program and opens a context with messages.
    Json::Value foreground;
    foreground["cmd"] = "foreground";
    foreground["pid"] = static_cast<Json::UInt>(pid);
    foreground["path"] = WideToUtf8(GetModulePath());
    ASSERT_TRUE(run.Control(foreground));
    RecordingWindow client;
    LOGCONTEXTW ctx = TestContext();
    ctx.lcOutOrgX = 0;
    ctx.lcOutOrgY = 0;
    ctx.lcOutExtX = 65536;
    ctx.lcOutExtY = -65536;
    ASSERT_EQ(REQ_WTOpenW, SendWinTabRequest(driver, OpenRecord(pid, client.Handle(), 11, true, ctx)));

    // A stroke: hover, two touching points, lift, leave.
    auto report = [&run](const std::vector<uint8_t>& bytes) {
        Json::Value c;
        c["cmd"] = "report";
        c["id"] = "A";
        for (uint8_t b : bytes)
            c["bytes"].append(b);
        return run.Control(c);
    };
    ASSERT_TRUE(report(sim::SimPenReport(0x80, 25400, 15875, 0)));
    ASSERT_TRUE(report(sim::SimPenReport(0x81, 25400, 15875, 4000, 10, 0)));
    ASSERT_TRUE(report(sim::SimPenReport(0x81, 50800, 31750, 8191)));
    ASSERT_TRUE(report(sim::SimPenReport(0x80, 50800, 31750, 0)));
    ASSERT_TRUE(report(sim::SimLeaveReport()));

    std::vector<WinTabMessage> got;
    auto packets = [&got]() {
        size_t n = 0;
        for (const WinTabMessage& m : got)
            n += m.message == WT_PACKET;
        return n;
    };
    auto left = [&got]() { return !got.empty() && got.back().message == WT_PROXIMITY && got.back().lParam == 0; };
    const DWORD wait = GetTickCount();
    while (GetTickCount() - wait < 10000 && !(packets() >= 4 && left())) {
        std::vector<WinTabMessage> more = client.Take();
        got.insert(got.end(), more.begin(), more.end());
        monitor.Pump();
        Sleep(20);
    }
    ASSERT_EQ(4u, packets());
    ASSERT_GE(got.size(), 7u);
    EXPECT_EQ(WT_CTXOPEN, got[0].message);
    EXPECT_EQ(WT_PROXIMITY, got[1].message);
    EXPECT_EQ(0x10001, got[1].lParam);
    EXPECT_TRUE(left());

    // The packets, read back through the block.
    ASSERT_EQ(REQ_WTPacketsGet, SendWinTabRequest(driver, Record(REQ_WTPacketsGet, pid, {11, 50})));
    ASSERT_EQ(4u, block.U(packets::cPkts));
    std::vector<WinTabPacket> p(4);
    memcpy(p.data(), block.data + packets::vData, 4 * kPacketSize);
    const uint32_t pressure[] = {0, 1, 1, 0};  // 1: some pressure
    for (size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE("packet " + std::to_string(i));
        EXPECT_EQ(11u, p[i].pkContext);
        EXPECT_EQ(i, p[i].pkSerialNumber);
        EXPECT_EQ(1u, p[i].pkCursor);
        EXPECT_EQ(pressure[i], p[i].pkButtons);
        EXPECT_EQ(pressure[i] != 0, p[i].pkNormalPressure > 0);
        EXPECT_GE(p[i].pkX, 0);
        EXPECT_LE(p[i].pkX, 65536);
    }
    // The middle of the tablet, then its far corner (y grows downwards here).
    EXPECT_NEAR(32768, p[0].pkX, 700);
    EXPECT_NEAR(32768, p[0].pkY, 700);
    EXPECT_NEAR(65536, p[2].pkX, 700);
    EXPECT_NEAR(65536, p[2].pkY, 700);
    EXPECT_GT(p[2].pkNormalPressure, p[1].pkNormalPressure);
    EXPECT_EQ(899, p[1].orAzimuth);

    // The monitor heard the proximity lines and the packet request (handed over by the
    // driver's feed sender, so they may still be on their way).
    PumpUntil([&] { return HasFeed(monitor, "REQ_WTPacketsGet"); }, 5000);
    const std::vector<std::string> lines = FeedTexts(monitor);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), WideToUtf8(L"光标进入板子")));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), WideToUtf8(L"光标离开板子")));
    EXPECT_TRUE(HasFeed(monitor, "REQ_WTPacketsGet"));

    // The client goes away; the driver keeps running and ends with its settings window.
    EXPECT_EQ(0, SendWinTabRequest(driver, Record(REQ_ReleaseWT, pid, {})));
    EXPECT_TRUE(run.Running());
    cfg.Destroy();
    EXPECT_TRUE(run.WaitExit(8000));
}

// A program that unloads its WinTab library from the handler of a context's WT_CTXCLOSE
// releases WinTab (ReleaseWT) while the close is under way. The nested close of that
// context does nothing; once the close has returned the client is gone with all its
// contexts, without a message, and the pen makes no packet for it any more. The driver
// is PenCoreSim in its own process; this process is the client, in the foreground.
TEST(WinTabDriver, AReleaseFromACloseHandlerDropsTheWholeClientOnceTheCloseReturns)
{
    SimDriver driver(L"wtrel");
    Json::Value settings;
    settings["NVX_P106"] = WholeTabletSection();
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A"));
    Json::Value extra;
    extra["SimScreens"] = OneScreenList();
    ASSERT_TRUE(driver.Start(settings, tablets, extra));
    const std::vector<std::string> paths = driver.WaitDevices(1);
    ASSERT_EQ(1u, paths.size());
    ASSERT_TRUE(driver.WaitOpen(paths[0]));
    const DWORD pid = GetCurrentProcessId();
    ASSERT_TRUE(driver.SetForeground(pid, WideToUtf8(GetModulePath())));

    RecordingWindow client;
    auto request = [&](int32_t type, std::initializer_list<int32_t> fields) {
        return SendWinTabRequest(driver.main, Record(type, pid, fields));
    };
    const uint32_t handles[] = {5, 6, 7};  // opened in this order: 7 is the top context
    auto openAll = [&] {
        for (uint32_t h : handles)
            EXPECT_EQ(REQ_WTOpenW,
                      SendWinTabRequest(driver.main, OpenRecord(pid, client.Handle(), h, true, TestContext())));
        return client.Take();
    };
    // A touch and a lift of the pen; the WinTab messages it brought, once the driver
    // has handled both reports.
    auto stroke = [&] {
        EXPECT_TRUE(driver.Report("A", sim::SimPenReport(0x81, 3000, 3000, 700)));
        EXPECT_TRUE(driver.Report("A", sim::SimPenReport(0x80, 3000, 3000, 0)));
        EXPECT_TRUE(driver.WaitMark("A"));
        return client.Take();
    };

    const struct {
        const char* name;
        uint32_t closed;
    } cases[] = {{"another context closed", 5}, {"the top context closed", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<WinTabMessage> opened = openAll();
        for (uint32_t h : handles)
            ASSERT_EQ(1u, Count(opened, WT_CTXOPEN, h)) << h;
        ASSERT_GT(PacketsOf(stroke(), 7), 0u);

        LRESULT nestedClose = 0;
        LRESULT release = -1;
        client.onMessage = [&](const WinTabMessage& m) {
            if (m.message != WT_CTXCLOSE || m.wParam != c.closed)
                return;
            nestedClose = request(REQ_WTClose, {static_cast<int32_t>(c.closed)});
            release = request(REQ_ReleaseWT, {});
        };
        EXPECT_EQ(REQ_WTClose, request(REQ_WTClose, {static_cast<int32_t>(c.closed)}));
        client.onMessage = nullptr;
        EXPECT_EQ(REQ_WTClose, nestedClose);
        EXPECT_EQ(0, release);

        // One WT_CTXCLOSE, for the closed context only; the release sent nothing.
        std::vector<WinTabMessage> after = client.Take();
        EXPECT_EQ(1u, Count(after, WT_CTXCLOSE, c.closed));
        EXPECT_EQ(1u, static_cast<size_t>(std::count_if(after.begin(), after.end(), [](const WinTabMessage& m) {
                      return m.message == WT_CTXCLOSE;
                  })));
        // No packet for any of the client's contexts.
        after = stroke();
        for (uint32_t h : handles)
            EXPECT_EQ(0u, PacketsOf(after, h)) << h;
        // Every context is gone: opening each handle again creates it (an open of a handle
        // in use does nothing), and the new top context gets the pen's packets.
        const std::vector<WinTabMessage> reopened = openAll();
        for (uint32_t h : handles)
            EXPECT_EQ(1u, Count(reopened, WT_CTXOPEN, h)) << h;
        EXPECT_GT(PacketsOf(stroke(), 7), 0u);

        // An ordinary release ends the round with no client. It is answered before it
        // runs: the request after it returns once it is done.
        EXPECT_EQ(0, request(REQ_ReleaseWT, {}));
        request(REQ_WTInfoW, {0, 0, 0});
        EXPECT_EQ(0u, PacketsOf(stroke(), 7));
    }
    EXPECT_TRUE(driver.run.Running());
}
