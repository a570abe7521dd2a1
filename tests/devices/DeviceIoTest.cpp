// DeviceIo: opening, reading reports, closing with the close request, device commands.
#include "DevicesTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace devtest;
using sim::SimBus;
using sim::SimRequest;
using sim::SimTablet;
using sim::SimTabletConfig;
using Kind = sim::SimRequest::Kind;

namespace {

std::vector<uint8_t> Read(DeviceIo& io, int attempts = 50)
{
    ReportBuffer report{};
    for (int i = 0; i < attempts; ++i) {
        size_t bytes = 0;
        if (io.ReadReport(report, bytes))
            return std::vector<uint8_t>(report.begin(), report.begin() + bytes);
    }
    return {};
}

}  // namespace

class DeviceIoBus : public SimBusTest, public ::testing::WithParamInterface<SimBus> {
protected:
    SimTablet& tablet = bus.AddTablet(OnBus(GetParam()));
    std::wstring path = GetParam() == SimBus::WinUsb ? tablet.WinUsbPath() : tablet.HidPath();
    BusKind busKind = GetParam() == SimBus::WinUsb ? BusKind::WinUsb : BusKind::Hid;
};

TEST_P(DeviceIoBus, ConstructionOpensNothingAndTheFirstReadOpens)
{
    DeviceIo io(bus.Buses(), path, busKind);
    EXPECT_TRUE(io.IsClosed());
    EXPECT_TRUE(bus.Requests().empty());

    std::vector<uint8_t> report = sim::SimPenReport(0x81, 0x123456, 0x654321, 4000, -5, 7);
    tablet.QueueReport(report);
    EXPECT_EQ(report, Read(io, 1));
    EXPECT_FALSE(io.IsClosed());

    std::vector<SimRequest> opens = RequestsOf(Kind::Open);
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ(path, opens[0].path);
    EXPECT_EQ(GetParam() == SimBus::WinUsb, opens[0].winUsb);
    EXPECT_TRUE(opens[0].reports);
}

TEST_P(DeviceIoBus, AReportThatArrivesAfterAWaitIsReadByTheNextCall)
{
    DeviceIo io(bus.Buses(), path, busKind);
    ReportBuffer buffer{};
    size_t bytes = 99;
    EXPECT_FALSE(io.ReadReport(buffer, bytes));
    EXPECT_FALSE(io.ReadReport(buffer, bytes));
    EXPECT_EQ(0u, bytes);
    std::vector<uint8_t> report = sim::SimKeyReport(0xE0, 0x5);
    tablet.QueueReport(report);
    EXPECT_EQ(report, Read(io, 1));
    EXPECT_EQ(1u, RequestsOf(Kind::Open).size());
}

TEST_P(DeviceIoBus, EveryReportOfABurstArrivesInOrder)
{
    DeviceIo io(bus.Buses(), path, busKind);
    const int count = 200;
    std::thread device([&] {
        for (int i = 0; i < count; ++i)
            tablet.QueueReport(sim::SimPenReport(0x81, i, i * 2, static_cast<uint16_t>(i)));
    });
    std::vector<int> received;
    while (static_cast<int>(received.size()) < count) {
        ReportBuffer report{};
        size_t bytes = 0;
        if (io.ReadReport(report, bytes)) {
            ASSERT_EQ(12u, bytes);
            received.push_back(report[2] | (report[3] << 8));
        }
    }
    device.join();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(i, received[i]);
}

TEST_P(DeviceIoBus, ClosingSendsTheCloseRequestAndEndsAReadBeforeTheDeviceCloses)
{
    DeviceIo io(bus.Buses(), path, busKind);
    ASSERT_TRUE(io.Open(path, busKind));
    bus.ClearRequests();

    io.Close();

    EXPECT_TRUE(io.IsClosed());
    EXPECT_EQ(0, bus.OpenHandles());
    EXPECT_EQ((std::vector<Kind>{Kind::String, Kind::Cancel, Kind::Close}), Kinds());
    EXPECT_EQ(205, bus.Requests()[0].index);
}

TEST_P(DeviceIoBus, AReadInProgressOnAnotherThreadEndsWhenTheDeviceIsClosed)
{
    DeviceIo io(bus.Buses(), path, busKind);
    ASSERT_TRUE(io.Open(path, busKind));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        ReportBuffer report{};
        size_t bytes = 0;
        while (!stop) {
            (void)io.ReadReport(report, bytes);
            ++reads;
        }
    });
    while (reads < 3)
        Sleep(1);
    io.Close();
    stop = true;
    reader.join();
    // Whichever thread let go of the device last closed it; nothing stays open.
    io.Close();
    EXPECT_EQ(0, bus.OpenHandles());
    std::vector<Kind> kinds = Kinds();
    auto firstClose = std::find(kinds.begin(), kinds.end(), Kind::Close);
    ASSERT_NE(kinds.end(), firstClose);
    EXPECT_NE(kinds.end(), std::find(kinds.begin(), firstClose, Kind::Cancel));
}

TEST_P(DeviceIoBus, DestructionClosesWithTheCloseRequest)
{
    {
        DeviceIo io(bus.Buses(), path, busKind);
        ASSERT_TRUE(io.Open(path, busKind));
    }
    EXPECT_EQ(std::vector<int>{205}, bus.StringRequests());
    EXPECT_EQ(0, bus.OpenHandles());
}

TEST_P(DeviceIoBus, ReopeningSendsTheCloseRequestOnTheOldDeviceFirst)
{
    DeviceIo io(bus.Buses(), path, busKind);
    ASSERT_TRUE(io.Open(path, busKind));
    bus.ClearRequests();
    ASSERT_TRUE(io.Open(path, busKind));
    EXPECT_EQ((std::vector<Kind>{Kind::String, Kind::Cancel, Kind::Close, Kind::Open}), Kinds());
    EXPECT_EQ(std::vector<int>{205}, bus.StringRequests());
    EXPECT_EQ(1, bus.OpenHandles());
}

TEST_P(DeviceIoBus, AnUnpluggedTabletFailsItsReadsAtTheReadPace)
{
    DeviceIo io(bus.Buses(), path, busKind);
    ReportBuffer buffer{};
    size_t bytes = 0;
    EXPECT_FALSE(io.ReadReport(buffer, bytes));
    tablet.Unplug();
    auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(io.ReadReport(buffer, bytes));
    // Failing reads do not spin: each call takes at least one read wait.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(40));
    EXPECT_FALSE(io.IsClosed());
}

TEST_P(DeviceIoBus, ModeRequestsAreSentOnceOrTwiceByTheFirstAnswer)
{
    struct Case {
        int initial;
        int wanted;
        size_t requests;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 2}, {0, 0, 2}};
    DeviceIo io(bus.Buses(), path, busKind);
    ASSERT_TRUE(io.Open(path, busKind));
    for (const Case& c : cases) {
        for (int index : {213, 214}) {
            SimTabletConfig config = tablet.Config();
            config.multimediaState = c.initial;
            config.touchMonitorState = c.initial;
            tablet.Configure(config);
            bus.ClearRequests();
            bool ok = index == 213 ? io.SetMultimediaMode(c.wanted) : io.SetTouchMonitorMode(c.wanted);
            EXPECT_TRUE(ok);
            EXPECT_EQ(std::vector<int>(c.requests, index), bus.StringRequests()) << index << " " << c.initial;
            EXPECT_EQ(c.wanted, index == 213 ? tablet.MultimediaState() : tablet.TouchMonitorState());
        }
    }
}

TEST_P(DeviceIoBus, DialKeysOnAndOff)
{
    DeviceIo io(bus.Buses(), path, busKind);
    EXPECT_FALSE(io.SetDialKeysEnabled(true));  // closed: nothing is sent
    EXPECT_FALSE(io.SetMultimediaMode(1));
    EXPECT_TRUE(bus.Requests().empty());
    ASSERT_TRUE(io.Open(path, busKind));
    bus.ClearRequests();
    EXPECT_TRUE(io.SetDialKeysEnabled(true));
    EXPECT_EQ(1, tablet.DialKeys());
    EXPECT_TRUE(io.SetDialKeysEnabled(false));
    EXPECT_EQ(0, tablet.DialKeys());
    EXPECT_EQ((std::vector<int>{211, 212}), bus.StringRequests());
}

TEST_P(DeviceIoBus, DeviceCommandsRunWhileTheReaderReads)
{
    DeviceIo io(bus.Buses(), path, busKind);
    std::atomic<bool> stop{false};
    std::atomic<int> reports{0};
    std::thread reader([&] {
        ReportBuffer report{};
        size_t bytes = 0;
        while (!stop) {
            if (io.ReadReport(report, bytes))
                ++reports;
        }
    });
    while (io.IsClosed())
        Sleep(1);
    for (int i = 0; i < 20; ++i) {
        io.SetMultimediaMode(i % 2);
        tablet.QueueReport(sim::SimWheelReport(0xF0, static_cast<uint8_t>(i)));
    }
    while (reports < 20)
        Sleep(1);
    stop = true;
    reader.join();
    EXPECT_EQ(20, reports.load());
    io.Close();
    EXPECT_EQ(0, bus.OpenHandles());
}

INSTANTIATE_TEST_SUITE_P(BothBuses, DeviceIoBus, ::testing::Values(SimBus::Hid, SimBus::WinUsb));

class DeviceIoOpen : public SimBusTest {};

TEST_F(DeviceIoOpen, AnEmptyPathNeverOpens)
{
    bus.AddTablet(SimTabletConfig());
    for (BusKind busKind : {BusKind::Hid, BusKind::WinUsb}) {
        DeviceIo io(bus.Buses(), L"", busKind);
        EXPECT_FALSE(io.Open(L"", busKind));
        ReportBuffer buffer{};
        size_t bytes = 0;
        EXPECT_FALSE(io.ReadReport(buffer, bytes));
        EXPECT_TRUE(io.IsClosed());
    }
    EXPECT_TRUE(RequestsOf(Kind::Open).empty());
}

TEST_F(DeviceIoOpen, WinUsbFailuresLeaveNothingOpen)
{
    SimTablet& a = bus.AddTablet(WithFault(SimBus::WinUsb, Fault::WinUsbInitialize));
    SimTablet& b = bus.AddTablet(WithFault(SimBus::WinUsb, Fault::QueryPipe));

    DeviceIo io(bus.Buses(), a.WinUsbPath(), BusKind::WinUsb);
    EXPECT_FALSE(io.OpenWinUsb(a.WinUsbPath()));
    EXPECT_TRUE(io.IsClosed());
    EXPECT_FALSE(io.Open(b.WinUsbPath(), BusKind::WinUsb));
    EXPECT_TRUE(io.IsClosed());
    EXPECT_EQ(0, bus.OpenHandles());
}

TEST_F(DeviceIoOpen, AFailedOpenIsRetriedByTheNextRead)
{
    SimTablet& tablet = bus.AddTablet(WithFault(SimBus::Hid, Fault::Open));
    DeviceIo io(bus.Buses(), tablet.HidPath(), BusKind::Hid);
    ReportBuffer buffer{};
    size_t bytes = 0;
    EXPECT_FALSE(io.ReadReport(buffer, bytes));
    EXPECT_TRUE(io.IsClosed());
    SimTabletConfig fine = tablet.Config();
    fine.failOpen = false;
    tablet.Configure(fine);
    std::vector<uint8_t> report = sim::SimLeaveReport();
    tablet.QueueReport(report);
    EXPECT_EQ(report, Read(io, 1));
}

TEST_F(DeviceIoOpen, ATabletOnBothBusesOpenedOverWinUsbTakesCommandsOverWinUsb)
{
    SimTablet& tablet = bus.AddTablet(OnBus(SimBus::Both));
    DeviceIo io(bus.Buses(), tablet.WinUsbPath(), BusKind::WinUsb);
    ASSERT_TRUE(io.Open(tablet.WinUsbPath(), BusKind::WinUsb));
    bus.ClearRequests();
    io.SetMultimediaMode(1);
    ASSERT_FALSE(bus.Requests().empty());
    for (const SimRequest& request : bus.Requests())
        EXPECT_TRUE(request.winUsb);
}
