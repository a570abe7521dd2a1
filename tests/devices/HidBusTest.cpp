// The HID bus against this system's SetupAPI and HID (Wine lists HID devices of its own,
// vendor 0x845E, which must never be taken for tablets), and the HID channel's
// overlapped reads on real overlapped handles: the client end of a named pipe reads
// exactly as a device does, and the test writes the reports. WinUSB is never
// initialised here (it ends the process under Wine).
#include "DevicesTestSupport.h"

#include "driver/devices/HidBus.h"

#include "common/Handles.h"

#include <thread>

using namespace devtest;

namespace {

// A pipe whose client end is opened overlapped, read and write, as HidBus opens a device.
class PipeDevice {
public:
    PipeDevice()
    {
        wchar_t name[96];
        swprintf(name, 96, L"\\\\.\\pipe\\norvex-hid-%lu-%d", GetCurrentProcessId(), ++counter_);
        server_.Reset(
            CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
        client_.Reset(
            CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (server_ && client_)
            ConnectNamedPipe(server_.Get(), nullptr);  // already connected: ERROR_PIPE_CONNECTED
    }
    bool Ready() const { return static_cast<bool>(server_) && static_cast<bool>(client_); }
    UniqueHandle TakeClient() { return std::move(client_); }
    // The device sends one report.
    bool Send(const std::vector<uint8_t>& report)
    {
        DWORD written = 0;
        return WriteFile(server_.Get(), report.data(), static_cast<DWORD>(report.size()), &written, nullptr) &&
               written == report.size();
    }
    // Whether the other end is still open (a write to a closed pipe fails).
    bool ClientOpen() { return Send(std::vector<uint8_t>(1, 0)); }

private:
    static int counter_;
    UniqueHandle server_;
    UniqueHandle client_;
};
int PipeDevice::counter_ = 0;

std::vector<uint8_t> Bytes(const ReportBuffer& report, size_t bytes)
{
    return std::vector<uint8_t>(report.begin(), report.begin() + bytes);
}

class HidChannelReads : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pipe.Ready());
        channel = MakeHidChannel(pipe.TakeClient());
    }
    PipeDevice pipe;
    std::unique_ptr<IReportChannel> channel;
    ReportBuffer report{};
    size_t bytes = 0;
};

}  // namespace

TEST_F(HidChannelReads, AReportThatCompletesAfterAWaitTimedOutIsTheNextCallsReport)
{
    // The read stays pending across the timed-out waits; the report completes it
    // between two calls, and the next call takes it whatever the event says.
    EXPECT_EQ(ReadOutcome::TimedOut, channel->ReadReport(report, bytes, 0));
    EXPECT_EQ(ReadOutcome::TimedOut, channel->ReadReport(report, bytes, 10));
    const std::vector<uint8_t> first = sim::SimPenReport(0x81, 0x123456, 0x654321, 4000, -5, 7);
    const std::vector<uint8_t> second = sim::SimLeaveReport();
    ASSERT_TRUE(pipe.Send(first));
    ASSERT_TRUE(pipe.Send(second));
    ASSERT_EQ(ReadOutcome::Report, channel->ReadReport(report, bytes, 0));
    EXPECT_EQ(first, Bytes(report, bytes));
    ASSERT_EQ(ReadOutcome::Report, channel->ReadReport(report, bytes, 1000));
    EXPECT_EQ(second, Bytes(report, bytes));
}

TEST_F(HidChannelReads, EveryReportOfABurstArrivesInOrder)
{
    const int count = 300;
    std::thread device([&] {
        for (int i = 0; i < count; ++i)
            pipe.Send(sim::SimPenReport(0x81, i, i * 2, static_cast<uint16_t>(i)));
    });
    std::vector<int> received;
    while (static_cast<int>(received.size()) < count) {
        const ReadOutcome outcome = channel->ReadReport(report, bytes, 10);
        ASSERT_NE(ReadOutcome::Failed, outcome);
        if (outcome == ReadOutcome::Report) {
            ASSERT_EQ(12u, bytes);
            received.push_back(report[2] | (report[3] << 8) | (report[8] << 16));
        }
    }
    device.join();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(i, received[i]);
}

TEST_F(HidChannelReads, CancellingFromAnotherThreadEndsAWaitingRead)
{
    UniqueHandle waiting(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ReadOutcome outcome = ReadOutcome::Report;
    std::thread reader([&] {
        ReportBuffer own{};
        size_t n = 0;
        (void)channel->ReadReport(own, n, 0);  // pending from here on
        SetEvent(waiting.Get());
        // Far longer than the test: only the cancellation can end this wait early
        // with a failure (a time-out would say TimedOut).
        outcome = channel->ReadReport(own, n, 60000);
        SetEvent(done.Get());
    });
    WaitForSingleObject(waiting.Get(), INFINITE);
    // The reader may not be inside its wait yet; cancel until its read has ended.
    do {
        channel->CancelRead();
    } while (WaitForSingleObject(done.Get(), 20) != WAIT_OBJECT_0);
    reader.join();
    EXPECT_EQ(ReadOutcome::Failed, outcome);
    // The channel reads again afterwards.
    ASSERT_TRUE(pipe.Send(sim::SimLeaveReport()));
    EXPECT_EQ(ReadOutcome::Report, channel->ReadReport(report, bytes, 1000));
}

TEST_F(HidChannelReads, DestroyingTheChannelWithAPendingReadClosesTheDevice)
{
    EXPECT_EQ(ReadOutcome::TimedOut, channel->ReadReport(report, bytes, 0));
    channel.reset();
    EXPECT_FALSE(pipe.ClientOpen());
}

TEST(HidBusOnThisSystem, HidClassIsTheSystemsHidGuid)
{
    EXPECT_TRUE(IsEqualGUID(SystemHidInterfaceClass(), kHidInterfaceClass));
}

TEST(HidBusOnThisSystem, TheSystemsOwnHidDevicesAreListedButNeverTakenForTablets)
{
    HidBus hid;
    std::vector<std::wstring> paths;
    ASSERT_TRUE(hid.ListInterfaces(paths));
    int withIds = 0;
    for (const std::wstring& path : paths) {
        DeviceIds ids;
        DeviceFailure failure;
        if (!hid.ReadIds(path, ids, failure))
            continue;
        ++withIds;
        EXPECT_NE(kTabletVendorId, ids.vendorId) << Narrow(path);
    }
    ASSERT_GT(withIds, 0) << "this system lists no HID device at all";

    DiagCapture diag;
    EXPECT_TRUE(EnumHidDevices(hid, diag).empty());
    for (const std::string& text : diag.Texts())
        EXPECT_EQ(std::string::npos, text.find("find a device")) << text;
}

TEST(HidBusOnThisSystem, AMissingPathDoesNotOpen)
{
    HidBus hid;
    DeviceFailure failure;
    EXPECT_EQ(nullptr, hid.Open(L"\\\\?\\hid#vid_3a91&pid_006e&mi_00#none#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                                ChannelUse::Reports, failure));
    EXPECT_EQ(DeviceStep::Open, failure.step);
    EXPECT_NE(0u, failure.error);
    DiagCapture diag;
    DeviceInfo info;
    EXPECT_FALSE(GetRDCode_HID(hid, diag, L"\\\\?\\hid#vid_3a91&pid_006e&mi_00#none", info));
    ASSERT_EQ(1u, diag.Texts().size());
    EXPECT_EQ(0u,
              diag.Texts()[0].find("GetRDCode_HID(\\\\?\\hid#vid_3a91&pid_006e&mi_00#none) CreateFile faile, err:"));
}

// A real overlapped read on one of the system's HID devices: it stays pending (nothing
// produces input here), and closing from another thread ends it and returns.
TEST(HidBusOnThisSystem, APendingReadOnARealDeviceEndsWhenTheDeviceIsClosedFromAnotherThread)
{
    HidBus hid;
    HidBus unused;
    DeviceBuses buses{hid, unused};
    std::vector<std::wstring> paths;
    ASSERT_TRUE(hid.ListInterfaces(paths));
    std::wstring readable;
    for (const std::wstring& path : paths) {
        DeviceFailure failure;
        if (hid.Open(path, ChannelUse::Reports, failure)) {
            readable = path;
            break;
        }
    }
    if (readable.empty())
        GTEST_SKIP() << "no HID device of this system opens for reading";

    DeviceIo io(buses, readable, BusKind::Hid);
    UniqueHandle pending(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle closed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The reader thread stays alive, not reading, while another thread closes: only a
    // cancellation that reaches other threads' reads lets the close end.
    std::thread reader([&] {
        ReportBuffer report{};
        size_t bytes = 0;
        for (int i = 0; i < 3; ++i)
            (void)io.ReadReport(report, bytes);
        SetEvent(pending.Get());
        WaitForSingleObject(closed.Get(), INFINITE);
    });
    WaitForSingleObject(pending.Get(), INFINITE);
    io.Close();
    SetEvent(closed.Get());
    reader.join();
    EXPECT_TRUE(io.IsClosed());
}

TEST(DeviceNotifications, RegistersOnAWindow)
{
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    HDEVNOTIFY notify = RegisterDeviceNotifications(window);
    EXPECT_NE(nullptr, notify);
    if (notify)
        UnregisterDeviceNotification(notify);
    DestroyWindow(window);
}
