// The device diagnostic feed: the driver's feed code talking to a real monitor window of
// another process (peer_marker_window with the property "WinTabMonitor"), in-process and
// from a running PenCoreSim.
#include "ChannelHarness.h"

#include "driver/devices/DeviceDiag.h"
#include "driver/MonitorWindow.h"

#include "common/JsonRead.h"
#include "common/Util.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A marker value of this test process's own: other test programs' drivers and monitors
// run at the same time in the same window station.
INT_PTR UniqueMarker()
{
    static std::atomic<int> counter{0};
    return static_cast<INT_PTR>(0x10000000 + ((GetCurrentProcessId() & 0xFFFFF) << 6) + (++counter & 63));
}

bool IsFeedText(const CopyDataRecord& r, const std::string& text)
{
    return r.wParam == 0 && r.dwData == 20200805 && r.cbData == text.size() + 1 &&
           r.bytes == text + std::string(1, '\0');
}

class DeviceDiagFeedTest : public ::testing::Test {
protected:
    TempDir dir{L"feed"};
    const INT_PTR marker = UniqueMarker();
    MonitorWindow feed{marker};
};

TEST_F(DeviceDiagFeedTest, TextsReachTheMonitorWindowWithTheirNul)
{
    // No monitor yet: nothing is sent, nothing is kept.
    EXPECT_EQ(nullptr, feed.Find());
    feed.SendDiagText("lost");

    MarkerWindowPeer decoy;
    ASSERT_TRUE(decoy.Start(kWinTabMonitorProp, marker + 1, false, dir.File(L"decoy.txt")));
    MarkerWindowPeer monitor;
    ASSERT_TRUE(monitor.Start(kWinTabMonitorProp, marker, false, dir.File(L"monitor.txt")));
    EXPECT_EQ(monitor.Window(), feed.Find());

    feed.SendDiagText("USB_GetDevDescriptor(x) faile, err:5 \n");
    // Formatted texts are cut to 299 bytes, still NUL-terminated.
    const std::string longPath(400, 'p');
    feed.SendDiagText(FormatDiagText("find a device,HIDPath=%s", longPath.c_str()));
    Json::Value params;
    params["MaxPressure"] = 8191;
    feed.SendDiagText(DiagJsonText(params));

    // The texts are handed over by the feed's own sender, in order.
    std::vector<CopyDataRecord> got;
    ASSERT_TRUE(PumpUntil([&]() {
        got = monitor.Records();
        return got.size() >= 3;
    }));
    ASSERT_EQ(3u, got.size());
    EXPECT_TRUE(IsFeedText(got[0], "USB_GetDevDescriptor(x) faile, err:5 \n"));
    EXPECT_TRUE(IsFeedText(got[1], ("find a device,HIDPath=" + longPath).substr(0, 299)));
    EXPECT_EQ(300u, got[1].cbData);
    EXPECT_TRUE(IsFeedText(got[2], Json::StyledWriter().write(params)));
    EXPECT_TRUE(decoy.Records().empty());
}

TEST_F(DeviceDiagFeedTest, KeptWindowStaysUntilItIsGoneThenTheNextIsFound)
{
    MarkerWindowPeer first;
    ASSERT_TRUE(first.Start(kWinTabMonitorProp, marker, false, dir.File(L"first.txt")));
    ASSERT_EQ(first.Window(), feed.Find());

    MarkerWindowPeer second;
    ASSERT_TRUE(second.Start(kWinTabMonitorProp, marker, true, dir.File(L"second.txt")));
    EXPECT_EQ(first.Window(), feed.Find());
    first.Stop();
    // A top-level monitor is found too once the kept one is gone.
    EXPECT_EQ(second.Window(), feed.Find());
    second.Stop();
    // None left: the old handle stays and messages to it are lost.
    EXPECT_EQ(second.Window(), feed.Find());
    // A message for it finds it gone: it is forgotten, so the next look starts afresh.
    feed.SendDiagText("nobody");
    EXPECT_TRUE(PumpUntil([&]() { return feed.Window() == nullptr; }));
    EXPECT_EQ(0u, first.Records().size());
}

// A running driver: discovery texts, the device parameters and the mirrors of the
// answers 257 and 258 reach the monitor window.
TEST(DeviceDiagFeedDriver, DiscoveryAndAnswersReachTheMonitor)
{
    TempDir dir(L"feedrun");
    const INT_PTR marker = UniqueMarker();
    MarkerWindowPeer monitor;
    ASSERT_TRUE(monitor.Start(kWinTabMonitorProp, marker, false, dir.File(L"monitor.txt")));

    ChannelDriver driver;
    Json::Value extra;
    extra["SimMonitorMarker"] = static_cast<Json::Int64>(marker);
    Json::Value tablets(Json::arrayValue);
    tablets.append(SimTabletEntry("A"));
    ASSERT_TRUE(driver.Start(Json::Value(), tablets, extra));
    const std::vector<std::string> paths = driver.WaitDevices(1);
    ASSERT_EQ(1u, paths.size());
    const std::string path = paths[0];

    const std::string found = "find a device,HIDPath=" + path;
    bool sawFound = false, sawParams = false;
    PumpUntil([&]() {
        for (const CopyDataRecord& r : monitor.Records()) {
            if (IsFeedText(r, found))
                sawFound = true;
            if (r.dwData == 20200805 && !r.bytes.empty() && r.bytes.back() == '\0') {
                Json::Value p = ParseChannelText(r.bytes.substr(0, r.bytes.size() - 1));
                if (p.isObject() && JsonString(p, "strRDCode") == "P106") {
                    sawParams = true;
                    EXPECT_EQ(8191, JsonInt(p, "MaxPressure"));
                    EXPECT_EQ(50800, JsonInt(p, "MaxX"));
                    EXPECT_EQ("NVX", JsonString(p, "strCustomerCode"));
                }
            }
        }
        return sawFound && sawParams;
    });
    EXPECT_TRUE(sawFound);
    EXPECT_TRUE(sawParams);

    const size_t before = monitor.Records().size();
    ASSERT_TRUE(driver.SendCommand(2, ChannelDriver::Param(driver.cfg.Value())));
    ASSERT_TRUE(PumpUntil([&]() { return driver.cfg.With(20200707).size() >= 1; }));
    ASSERT_TRUE(driver.SendCommand(3, ChannelDriver::Param(driver.cfg.Value(), path)));
    ASSERT_TRUE(PumpUntil([&]() { return driver.cfg.With(20200707).size() >= 2; }));
    const std::vector<ReceivedCopy> answers = driver.cfg.With(20200707);
    // The same texts as the settings window got, plus the NUL, in the same order; other
    // feed lines (a rescan, a reader's line) may come between them.
    size_t first = 0, second = 0;
    EXPECT_TRUE(PumpUntil([&]() {
        const std::vector<CopyDataRecord> records = monitor.Records();
        first = second = 0;
        for (size_t i = before; i < records.size(); ++i) {
            if (!first && IsFeedText(records[i], answers[0].bytes))
                first = i + 1;
            else if (first && IsFeedText(records[i], answers[1].bytes))
                second = i + 1;
        }
        return first && second;
    }));
    EXPECT_LT(first, second);
    EXPECT_EQ(257, JsonInt(ParseChannelText(answers[0].bytes), "cmd"));
    EXPECT_EQ(258, JsonInt(ParseChannelText(answers[1].bytes), "cmd"));
}

}  // namespace
