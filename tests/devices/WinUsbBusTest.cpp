// The WinUSB bus against this system's SetupAPI: Wine presents no device of the WinUSB
// interface class, so the listing must succeed with nothing in it, and a scan with both
// real buses finds no tablet. Paths that do not open fail at CreateFile, before WinUSB
// would be initialised (which ends the process under Wine).
#include "DevicesTestSupport.h"

#include "driver/devices/HidBus.h"
#include "driver/devices/WinUsbBus.h"

using namespace devtest;

TEST(WinUsbBusOnThisSystem, ListsNoInterfaceAndSaysTheListingWorked)
{
    WinUsbBus winUsb;
    EXPECT_EQ(BusKind::WinUsb, winUsb.Kind());
    std::vector<std::wstring> paths{L"left over from an earlier call"};
    ASSERT_TRUE(winUsb.ListInterfaces(paths));
    EXPECT_TRUE(paths.empty());

    DiagCapture diag;
    EXPECT_TRUE(EnumWinUsbDevices(winUsb, diag).empty());
    EXPECT_TRUE(diag.Texts().empty());
}

TEST(WinUsbBusOnThisSystem, AScanOverBothRealBusesFindsNoTablet)
{
    HidBus hid;
    WinUsbBus winUsb;
    DiagCapture diag;
    DeviceMap devices;
    devices[L"stale"] = DeviceEntry();
    DiscoverDevices(DeviceBuses{hid, winUsb}, diag, devices);
    EXPECT_TRUE(devices.empty());
}

TEST(WinUsbBusOnThisSystem, APathThatDoesNotOpenFailsAtOpenForIdsAndChannels)
{
    const struct {
        const char* name;
        std::wstring path;
        DWORD error;  // 0: any error
    } rows[] = {
        {"empty path", L"", ERROR_FILE_NOT_FOUND},
        {"missing device", L"\\\\?\\usb#vid_3a91&pid_006e&mi_00#none#{d01f7641-28e6-41d1-9b5f-19903a14891c}", 0},
    };
    WinUsbBus winUsb;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DeviceIds ids;
        DeviceFailure idsFailure;
        EXPECT_FALSE(winUsb.ReadIds(row.path, ids, idsFailure));
        EXPECT_EQ(DeviceStep::Open, idsFailure.step);
        for (ChannelUse use : {ChannelUse::Strings, ChannelUse::Reports}) {
            DeviceFailure openFailure;
            EXPECT_EQ(nullptr, winUsb.Open(row.path, use, openFailure));
            EXPECT_EQ(DeviceStep::Open, openFailure.step);
            EXPECT_EQ(idsFailure.error, openFailure.error);
        }
        if (row.error)
            EXPECT_EQ(row.error, idsFailure.error);
        else
            EXPECT_NE(0u, idsFailure.error);
    }
}
