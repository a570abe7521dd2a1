// The production transport against the real SetupAPI and HID of this system.
// Wine lists HID devices of its own (vendor 0x845E); the driver must skip
// them. WinUSB is never initialised here (it aborts the process under Wine).
#include "DevicesTestSupport.h"

#include <chrono>
#include <thread>

using namespace devtest;

namespace {

class RealTransport : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetDeviceTransport(&Win32DeviceTransport()); }
    void TearDown() override { SetDeviceTransport(previous_); }

    struct HidDevice {
        std::wstring path;
        HidAttributes attributes;
    };
    std::vector<HidDevice> ListHid()
    {
        IDeviceTransport& transport = Win32DeviceTransport();
        std::vector<std::wstring> paths;
        EXPECT_TRUE(transport.ListInterfacePaths(transport.HidInterfaceClass(), paths));
        std::vector<HidDevice> devices;
        for (const std::wstring& path : paths) {
            HANDLE file = transport.Open(path, 0, FILE_ATTRIBUTE_NORMAL);
            if (file == INVALID_HANDLE_VALUE)
                continue;
            HidDevice device{path, {}};
            if (transport.HidGetAttributes(file, device.attributes))
                devices.push_back(device);
            transport.Close(file);
        }
        return devices;
    }

private:
    IDeviceTransport* previous_ = nullptr;
};

} // namespace

TEST_F(RealTransport, HidClassIsTheSystemsHidGuid)
{
    GUID hid = Win32DeviceTransport().HidInterfaceClass();
    EXPECT_TRUE(IsEqualGUID(hid, kHidInterfaceClass));
}

TEST_F(RealTransport, TheSystemsOwnHidDevicesAreListedButNeverTakenForTablets)
{
    DiagCapture diag;
    std::vector<HidDevice> devices = ListHid();
    ASSERT_FALSE(devices.empty()) << "this system lists no HID device at all";
    for (const HidDevice& device : devices)
        EXPECT_NE(kTabletVendorId, device.attributes.vendorId) << Narrow(device.path);

    EXPECT_TRUE(EnumHidDevices().empty());
    for (const std::string& text : diag.Texts())
        EXPECT_EQ(std::string::npos, text.find("find a device")) << text;
}

TEST_F(RealTransport, WinUsbListingNeedsNoDevice)
{
    std::vector<std::wstring> paths;
    EXPECT_TRUE(Win32DeviceTransport().ListInterfacePaths(kWinUsbInterfaceClass, paths));
    EXPECT_TRUE(paths.empty());
}

TEST_F(RealTransport, AMissingPathDoesNotOpen)
{
    HANDLE file = Win32DeviceTransport().Open(L"\\\\?\\hid#vid_3a91&pid_006e&mi_00#none#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                                              GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
    EXPECT_EQ(INVALID_HANDLE_VALUE, file);
    DeviceInfo info;
    EXPECT_FALSE(GetRDCode_HID(L"\\\\?\\hid#vid_3a91&pid_006e&mi_00#none", info));
}

// A real overlapped read on one of the system's HID devices: it stays
// pending (nothing produces input here), and closing from another thread
// cancels it and returns.
TEST_F(RealTransport, APendingReadOnARealDeviceIsCancelledByCloseFromAnotherThread)
{
    std::vector<HidDevice> devices = ListHid();
    std::wstring readable;
    for (const HidDevice& device : devices) {
        HANDLE file = Win32DeviceTransport().Open(device.path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
        if (file != INVALID_HANDLE_VALUE) {
            Win32DeviceTransport().Close(file);
            readable = device.path;
            break;
        }
    }
    if (readable.empty())
        GTEST_SKIP() << "no HID device opens for reading here";

    DeviceIo io(readable, kBusKindHid);
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The reader thread stays alive while another thread closes: only a
    // cancellation that reaches other threads' reads ends its read at once.
    std::thread reader([&] {
        uint8_t buffer[64];
        DWORD bytes = 0;
        for (int i = 0; i < 3; ++i)
            io.ReadReport(buffer, bytes);
        SetEvent(started);
        WaitForSingleObject(closed, 3000);
    });
    WaitForSingleObject(started, INFINITE);
    // Nothing produces input here, so the read is still pending.
    EXPECT_TRUE(io.IsReadPending());
    auto before = std::chrono::steady_clock::now();
    io.Close();
    auto elapsed = std::chrono::steady_clock::now() - before;
    SetEvent(closed);
    reader.join();
    CloseHandle(closed);
    CloseHandle(started);
    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
    EXPECT_TRUE(io.IsClosed());
    EXPECT_FALSE(io.IsReadPending());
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
