// DeviceIo: opening, reading reports with overlapped reads, closing, device commands.
#include "DevicesTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace devtest;
using sim::SimBus;
using sim::SimRequest;
using sim::SimTablet;
using sim::SimTabletConfig;

namespace {

int BusKindOf(SimBus bus)
{
    return bus == SimBus::WinUsb ? kBusKindWinUsb : kBusKindHid;
}

std::vector<uint8_t> Read(DeviceIo& io, int attempts = 50)
{
    uint8_t buffer[64];
    for (int i = 0; i < attempts; ++i) {
        DWORD bytes = 0;
        if (io.ReadReport(buffer, bytes))
            return std::vector<uint8_t>(buffer, buffer + bytes);
    }
    return {};
}

} // namespace

class DeviceIoBus : public SimBusTest, public ::testing::WithParamInterface<SimBus> {
protected:
    SimTablet& tablet = bus.AddTablet(OnBus(GetParam()));
    std::wstring path = GetParam() == SimBus::WinUsb ? tablet.WinUsbPath() : tablet.HidPath();
    int busKind = BusKindOf(GetParam());

    std::vector<SimRequest> StartedReads() const { return RequestsOf(SimRequest::StartRead); }
};

TEST_P(DeviceIoBus, ConstructionOpensNothingAndTheFirstReadOpens)
{
    DeviceIo io(path, busKind);
    EXPECT_TRUE(io.IsClosed());
    EXPECT_TRUE(bus.Requests().empty());

    std::vector<uint8_t> report = sim::SimPenReport(0x81, 0x123456, 0x654321, 4000, -5, 7);
    tablet.QueueReport(report);
    EXPECT_EQ(report, Read(io, 1));
    EXPECT_FALSE(io.IsClosed());

    std::vector<SimRequest> opens = RequestsOf(SimRequest::Open);
    ASSERT_EQ(1u, opens.size());
    EXPECT_EQ(path, opens[0].path);
    EXPECT_EQ(static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE), opens[0].access);
    EXPECT_EQ(static_cast<DWORD>(FILE_FLAG_OVERLAPPED), opens[0].flags);
    std::vector<SimRequest> reads = StartedReads();
    ASSERT_EQ(1u, reads.size());
    EXPECT_EQ(12u, reads[0].bufferBytes);
    if (GetParam() == SimBus::WinUsb) {
        EXPECT_EQ(sim::SimTransport::kPipeId, reads[0].pipeId);
        WINUSB_PIPE_INFORMATION pipe = io.PipeInformation();
        EXPECT_EQ(sim::SimTransport::kPipeId, pipe.PipeId);
        EXPECT_EQ(64, pipe.MaximumPacketSize);
        std::vector<SimRequest> queries = RequestsOf(SimRequest::QueryPipe);
        ASSERT_EQ(1u, queries.size());
        EXPECT_EQ(0, queries[0].index);  // alternate setting 0, pipe index 0
    }
}

TEST_P(DeviceIoBus, ALateReportIsNotLostAndNoSecondReadIsStarted)
{
    DeviceIo io(path, busKind);
    uint8_t buffer[64];
    DWORD bytes = 99;
    auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(io.ReadReport(buffer, bytes));
    EXPECT_FALSE(io.ReadReport(buffer, bytes));
    EXPECT_FALSE(io.ReadReport(buffer, bytes));
    auto elapsed = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(0u, bytes);
    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
    EXPECT_TRUE(io.IsReadPending());
    EXPECT_EQ(1u, StartedReads().size());

    std::vector<uint8_t> report = sim::SimKeyReport(0xE0, 0x5);
    tablet.QueueReport(report);
    EXPECT_EQ(report, Read(io, 1));
    EXPECT_EQ(0, bus.ReadRecordReuses());
}

TEST_P(DeviceIoBus, ACompletionRightAfterATimedOutWaitIsStillSeen)
{
    DeviceIo io(path, busKind);
    uint8_t buffer[64];
    DWORD bytes = 0;
    EXPECT_FALSE(io.ReadReport(buffer, bytes));  // pending
    std::vector<uint8_t> report = sim::SimPenReport(0x80, 10, 20, 0);
    tablet.QueueReportAfterTimedOutWait(report);
    // A reader that reset its event after the wait would never see this read
    // complete; it must arrive within a few calls.
    EXPECT_EQ(report, Read(io, 3));
    EXPECT_EQ(0u, tablet.QueuedReports());
    EXPECT_EQ(0, bus.ReadRecordReuses());
}

TEST_P(DeviceIoBus, EveryReportOfABurstArrivesInOrder)
{
    DeviceIo io(path, busKind);
    const int count = 200;
    std::thread device([&] {
        for (int i = 0; i < count; ++i) {
            std::vector<uint8_t> report = sim::SimPenReport(0x81, i, i * 2, static_cast<uint16_t>(i));
            if (i % 3 == 0)
                tablet.QueueReportAfterTimedOutWait(report);
            else
                tablet.QueueReport(report);
            if (i % 7 == 0)
                Sleep(3);
        }
    });
    std::vector<int> received;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (static_cast<int>(received.size()) < count && std::chrono::steady_clock::now() < deadline) {
        uint8_t buffer[64];
        DWORD bytes = 0;
        if (io.ReadReport(buffer, bytes)) {
            ASSERT_EQ(12u, bytes);
            received.push_back(buffer[2] | (buffer[3] << 8));
        }
    }
    device.join();
    // Reports queued for "after a timed-out wait" may overtake plain ones
    // that are still queued, so compare as sets, and the plain ones in order.
    ASSERT_EQ(static_cast<size_t>(count), received.size());
    std::vector<int> plain;
    for (int value : received) {
        if (value % 3 != 0)
            plain.push_back(value);
    }
    EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end()));
    std::vector<int> sorted = received;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(i, sorted[i]);
    EXPECT_EQ(0, bus.ReadRecordReuses());
}

TEST_P(DeviceIoBus, ClosingFromAnotherThreadCancelsThePendingReadBeforeTheHandleCloses)
{
    DeviceIo io(path, busKind);
    DWORD readerThread = 0;
    std::thread reader([&] {
        readerThread = GetCurrentThreadId();
        uint8_t buffer[64];
        DWORD bytes = 0;
        EXPECT_FALSE(io.ReadReport(buffer, bytes));
    });
    reader.join();
    ASSERT_TRUE(io.IsReadPending());
    bus.ClearRequests();

    io.Close();

    EXPECT_TRUE(io.IsClosed());
    EXPECT_FALSE(io.IsReadPending());
    EXPECT_EQ(0, bus.PendingReads());
    EXPECT_EQ(0, bus.ClosesWithPendingRead());
    EXPECT_EQ(0, bus.OpenHandles());
    std::vector<SimRequest::Kind> kinds = Kinds();
    if (GetParam() == SimBus::WinUsb) {
        EXPECT_EQ((std::vector<SimRequest::Kind>{SimRequest::ControlTransfer, SimRequest::AbortPipe,
                                                  SimRequest::ReadResult, SimRequest::WinUsbFree, SimRequest::Close}),
                  kinds);
        EXPECT_EQ(0x0300 + 205, bus.Requests()[0].setup.Value);
        EXPECT_EQ(128u, bus.Requests()[0].bufferBytes);
        EXPECT_EQ(sim::SimTransport::kPipeId, bus.Requests()[1].pipeId);
        WINUSB_PIPE_INFORMATION pipe = io.PipeInformation();
        EXPECT_EQ(0, pipe.MaximumPacketSize);
        EXPECT_EQ(0, pipe.PipeId);
    } else {
        EXPECT_EQ((std::vector<SimRequest::Kind>{SimRequest::HidString, SimRequest::CancelReads,
                                                  SimRequest::ReadResult, SimRequest::Close}),
                  kinds);
        EXPECT_EQ(205, bus.Requests()[0].index);
        EXPECT_EQ(128u, bus.Requests()[0].bufferBytes);
    }
    for (const SimRequest& request : bus.Requests())
        EXPECT_NE(readerThread, request.threadId);
    EXPECT_TRUE(bus.Requests()[2].wait);
}

TEST_P(DeviceIoBus, DestructionClosesWithTheCloseRequest)
{
    {
        DeviceIo io(path, busKind);
        ASSERT_TRUE(io.Open(path, busKind));
    }
    EXPECT_EQ(std::vector<int>{205}, bus.StringRequests());
    EXPECT_EQ(0, bus.OpenHandles());
}

TEST_P(DeviceIoBus, ReopeningSendsTheCloseRequestOnTheOldHandleFirst)
{
    DeviceIo io(path, busKind);
    ASSERT_TRUE(io.Open(path, busKind));
    bus.ClearRequests();
    ASSERT_TRUE(io.Open(path, busKind));
    std::vector<SimRequest::Kind> kinds = Kinds();
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(std::vector<int>{205}, bus.StringRequests());
    EXPECT_EQ(SimRequest::Open, kinds[kinds.size() - (GetParam() == SimBus::WinUsb ? 3 : 1)]);
    EXPECT_EQ(1, bus.OpenHandles());
}

TEST_P(DeviceIoBus, AnUnpluggedTabletFailsItsReadsAtTheReadPace)
{
    DeviceIo io(path, busKind);
    uint8_t buffer[64];
    DWORD bytes = 0;
    EXPECT_FALSE(io.ReadReport(buffer, bytes));
    tablet.Unplug();
    EXPECT_FALSE(io.ReadReport(buffer, bytes));  // the pending read ends with an error
    EXPECT_FALSE(io.IsReadPending());
    auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(io.ReadReport(buffer, bytes));
    // Failing reads do not spin: each call takes about one read wait.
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
    DeviceIo io(path, busKind);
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
            for (const SimRequest& request : bus.Requests())
                EXPECT_EQ(128u, request.bufferBytes);
        }
    }
}

TEST_P(DeviceIoBus, DialKeysOnAndOff)
{
    DeviceIo io(path, busKind);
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
    DeviceIo io(path, busKind);
    std::atomic<bool> stop{false};
    std::atomic<int> reports{0};
    std::thread reader([&] {
        uint8_t buffer[64];
        DWORD bytes = 0;
        while (!stop) {
            if (io.ReadReport(buffer, bytes))
                ++reports;
        }
    });
    while (io.IsClosed())
        Sleep(1);
    auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        io.SetMultimediaMode(i % 2);
        tablet.QueueReport(sim::SimWheelReport(0xF0, static_cast<uint8_t>(i)));
    }
    auto elapsed = std::chrono::steady_clock::now() - before;
    while (reports < 20 && std::chrono::steady_clock::now() - before < std::chrono::seconds(10))
        Sleep(1);
    stop = true;
    reader.join();
    EXPECT_EQ(20, reports.load());
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    io.Close();
    EXPECT_EQ(0, bus.ClosesWithPendingRead());
    EXPECT_EQ(0, bus.ReadRecordReuses());
}

INSTANTIATE_TEST_SUITE_P(BothBuses, DeviceIoBus, ::testing::Values(SimBus::Hid, SimBus::WinUsb));

class DeviceIoOpen : public SimBusTest {};

TEST_F(DeviceIoOpen, AnEmptyPathNeverOpens)
{
    bus.AddTablet(SimTabletConfig());
    for (int busKind : {kBusKindHid, kBusKindWinUsb}) {
        DeviceIo io(L"", busKind);
        EXPECT_FALSE(io.Open(L"", busKind));
        uint8_t buffer[64];
        DWORD bytes = 0;
        EXPECT_FALSE(io.ReadReport(buffer, bytes));
        EXPECT_TRUE(io.IsClosed());
    }
    EXPECT_TRUE(RequestsOf(SimRequest::Open).empty());
}

TEST_F(DeviceIoOpen, WinUsbFailuresCloseWhatWasOpened)
{
    SimTabletConfig noInit = OnBus(SimBus::WinUsb);
    noInit.failWinUsbInitialize = true;
    SimTablet& a = bus.AddTablet(noInit);
    SimTabletConfig noPipe = OnBus(SimBus::WinUsb);
    noPipe.failQueryPipe = true;
    SimTablet& b = bus.AddTablet(noPipe);

    DeviceIo io(a.WinUsbPath(), kBusKindWinUsb);
    EXPECT_FALSE(io.OpenWinUsb(a.WinUsbPath()));
    EXPECT_TRUE(io.IsClosed());
    EXPECT_EQ(0, bus.OpenHandles());
    EXPECT_TRUE(bus.StringRequests().empty());  // nothing was initialised: no close request

    bus.ClearRequests();
    EXPECT_FALSE(io.Open(b.WinUsbPath(), kBusKindWinUsb));
    EXPECT_TRUE(io.IsClosed());
    EXPECT_EQ(0, bus.OpenHandles());
    EXPECT_EQ((std::vector<SimRequest::Kind>{SimRequest::Open, SimRequest::WinUsbInitialize, SimRequest::QueryPipe,
                                              SimRequest::ControlTransfer, SimRequest::WinUsbFree, SimRequest::Close}),
              Kinds());
    EXPECT_EQ(std::vector<int>{205}, bus.StringRequests());
}

TEST_F(DeviceIoOpen, AFailedOpenIsRetriedByTheNextRead)
{
    SimTabletConfig locked;
    locked.failOpen = true;
    SimTablet& tablet = bus.AddTablet(locked);
    DeviceIo io(tablet.HidPath(), kBusKindHid);
    uint8_t buffer[64];
    DWORD bytes = 0;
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
    DeviceIo io(tablet.WinUsbPath(), kBusKindWinUsb);
    ASSERT_TRUE(io.Open(tablet.WinUsbPath(), kBusKindWinUsb));
    bus.ClearRequests();
    io.SetMultimediaMode(1);
    ASSERT_FALSE(bus.Requests().empty());
    for (const SimRequest& request : bus.Requests())
        EXPECT_EQ(SimRequest::ControlTransfer, request.kind);
}
