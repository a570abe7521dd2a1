// Finding tablets: HID and WinUSB enumeration, the path filter, the choice of bus.
#include "DevicesTestSupport.h"

using namespace devtest;
using sim::SimBus;
using sim::SimRequest;
using Kind = sim::SimRequest::Kind;
using sim::SimTablet;
using sim::SimTabletConfig;

namespace {

SimTabletConfig Tablet(SimBus bus, USHORT vendor = 0x3A91, USHORT product = 0x006E, int hidInterface = 0)
{
    SimTabletConfig config;
    config.bus = bus;
    config.vendorId = vendor;
    config.productId = product;
    config.hidInterface = hidInterface;
    return config;
}

const wchar_t kWineHidPath[] = L"\\\\?\\hid#vid_845e&pid_0001#1&2d595ca7&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

}  // namespace

TEST(PathPattern, IsLowerCaseHexOfInterfaceZero)
{
    EXPECT_EQ(L"vid_3a91&pid_006e&mi_00", TabletPathPattern(0x3A91, 0x006E));
    EXPECT_EQ(L"vid_00ab&pid_cdef&mi_00", TabletPathPattern(0x00AB, 0xCDEF));
}

TEST(PathHasVidPid, MatchesEitherProductOfInterfaceZeroWithoutCase)
{
    struct Case {
        const wchar_t* path;
        bool expected;
    } cases[] = {
        {L"\\\\?\\hid#vid_3a91&pid_006e&mi_00#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", true},
        {L"\\\\?\\HID#VID_3A91&PID_006D&MI_00#7&1&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}", true},
        {L"\\\\?\\usb#vid_3a91&pid_006e&mi_00#8&1&0&0000#{d01f7641-28e6-41d1-9b5f-19903a14891c}", true},
        {L"\\\\?\\hid#vid_3a91&pid_006e&mi_01#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", false},
        {L"\\\\?\\hid#vid_3a91&pid_006f&mi_00#7&1&0&0000", false},
        {L"\\\\?\\hid#vid_3a92&pid_006e&mi_00#7&1&0&0000", false},
        {L"\\\\?\\usb#vid_3a91&pid_006e#serial", false},
        {kWineHidPath, false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PathHasVidPid(c.path, 0x3A91, 0x006E, 0x006D)) << Narrow(c.path);
}

class HidEnumeration : public SimBusTest {};

TEST_F(HidEnumeration, ListsInterfaceZeroOfBothProductsAndSkipsEverythingElse)
{
    bus.AddForeignHid(kWineHidPath, 0x845E, 0x0001);
    SimTablet& current = bus.AddTablet(Tablet(SimBus::Hid, 0x3A91, 0x006E));
    bus.AddTablet(Tablet(SimBus::Hid, 0x3A91, 0x006E, 1));  // interface 1
    SimTablet& older = bus.AddTablet(Tablet(SimBus::Hid, 0x3A91, 0x006D));
    bus.AddTablet(Tablet(SimBus::Hid, 0x3A91, 0x0070));  // product not of the line
    bus.AddTablet(Tablet(SimBus::Hid, 0x1234, 0x006E));  // another vendor
    bus.AddTablet(Tablet(SimBus::WinUsb));               // WinUSB only: not a HID interface

    std::vector<std::wstring> found = EnumHidDevices(bus.Hid(), diag);

    EXPECT_EQ((std::vector<std::wstring>{current.HidPath(), older.HidPath()}), found);
    EXPECT_TRUE(diag.Contains("find a device,HIDPath=" + Narrow(current.HidPath())));
    EXPECT_TRUE(diag.Contains("find a device,HIDPath=" + Narrow(older.HidPath())));
    EXPECT_EQ(2u, diag.Texts().size());
    // Attributes are read on a handle without access rights, which is closed again.
    for (const SimRequest& open : RequestsOf(Kind::Open))
        EXPECT_EQ(0u, open.access);
    EXPECT_EQ(6u, RequestsOf(Kind::Ids).size());
    EXPECT_EQ(RequestsOf(Kind::Open).size(), RequestsOf(Kind::Close).size());
    EXPECT_EQ(0, bus.OpenHandles());
    // Nothing but attributes is asked of any device while listing.
    EXPECT_TRUE(bus.StringRequests().empty());
    for (const SimRequest& list : RequestsOf(Kind::List))
        EXPECT_FALSE(list.winUsb);
}

TEST_F(HidEnumeration, AnInterfaceThatDoesNotOpenIsReportedAndSkipped)
{
    SimTablet& blocked = bus.AddTablet(WithFault(Tablet(SimBus::Hid), Fault::Open));
    SimTablet& good = bus.AddTablet(Tablet(SimBus::Hid));
    bus.AddTablet(WithFault(Tablet(SimBus::Hid), Fault::Attributes));

    EXPECT_EQ(std::vector<std::wstring>{good.HidPath()}, EnumHidDevices(bus.Hid(), diag));
    // The open failure is reported; attributes that cannot be read are skipped quietly.
    EXPECT_EQ((std::vector<std::string>{"CreateFile(" + Narrow(blocked.HidPath()) + ") faile, err:5 \n",
                                        "find a device,HIDPath=" + Narrow(good.HidPath())}),
              diag.Texts());
    EXPECT_EQ(0, bus.OpenHandles());
}

TEST_F(HidEnumeration, AFailedListingGivesAnEmptyList)
{
    bus.AddTablet(Tablet(SimBus::Hid));
    bus.FailListing(false, true);
    EXPECT_TRUE(EnumHidDevices(bus.Hid(), diag).empty());
}

TEST_F(HidEnumeration, AnUnpluggedTabletIsNoLongerListed)
{
    SimTablet& tablet = bus.AddTablet(Tablet(SimBus::Hid));
    EXPECT_EQ(1u, EnumHidDevices(bus.Hid(), diag).size());
    tablet.Unplug();
    EXPECT_TRUE(EnumHidDevices(bus.Hid(), diag).empty());
    tablet.Plug();
    EXPECT_EQ(std::vector<std::wstring>{tablet.HidPath()}, EnumHidDevices(bus.Hid(), diag));
}

class WinUsbEnumeration : public SimBusTest {};

TEST_F(WinUsbEnumeration, ListsEveryProductOfTheVendorByItsDeviceDescriptor)
{
    SimTablet& a = bus.AddTablet(Tablet(SimBus::WinUsb, 0x3A91, 0x006E));
    SimTablet& b = bus.AddTablet(Tablet(SimBus::WinUsb, 0x3A91, 0x1234));
    bus.AddTablet(Tablet(SimBus::WinUsb, 0x04D8, 0x006E));

    EXPECT_EQ((std::vector<std::wstring>{a.WinUsbPath(), b.WinUsbPath()}), EnumWinUsbDevices(bus.WinUsb(), diag));
    EXPECT_TRUE(diag.Contains("find a device,USBPath=" + Narrow(a.WinUsbPath())));
    EXPECT_TRUE(diag.Contains("find a device,USBPath=" + Narrow(b.WinUsbPath())));

    // Each device's descriptor is read on a handle of its own, closed again.
    EXPECT_EQ(3u, RequestsOf(Kind::Ids).size());
    EXPECT_EQ(3u, RequestsOf(Kind::Close).size());
    for (const SimRequest& request : bus.Requests())
        EXPECT_TRUE(request.winUsb);
    EXPECT_TRUE(bus.StringRequests().empty());
}

TEST_F(WinUsbEnumeration, DescriptorFailuresAreReportedAndSkipped)
{
    SimTablet& a = bus.AddTablet(WithFault(Tablet(SimBus::WinUsb), Fault::WinUsbInitialize));
    SimTablet& b = bus.AddTablet(WithFault(Tablet(SimBus::WinUsb), Fault::Descriptor));
    SimTablet& good = bus.AddTablet(Tablet(SimBus::WinUsb));
    SimTablet& c = bus.AddTablet(WithFault(Tablet(SimBus::WinUsb), Fault::Open));

    EXPECT_EQ(std::vector<std::wstring>{good.WinUsbPath()}, EnumWinUsbDevices(bus.WinUsb(), diag));
    EXPECT_EQ((std::vector<std::string>{
                  "USB_GetDevDescriptor(" + Narrow(a.WinUsbPath()) + ") WinUsb_Initialize faile, err:31 \n",
                  "USB_GetDevDescriptor(" + Narrow(a.WinUsbPath()) + ") faile, err:31 \n",
                  "USB_GetDevDescriptor(" + Narrow(b.WinUsbPath()) + ") faile, err:31 \n",
                  "find a device,USBPath=" + Narrow(good.WinUsbPath()),
                  "USB_GetDevDescriptor(" + Narrow(c.WinUsbPath()) + ") faile, err:5 \n",
              }),
              diag.Texts());
    EXPECT_EQ(0, bus.OpenHandles());
}

TEST_F(WinUsbEnumeration, AFailedListingGivesAnEmptyList)
{
    bus.AddTablet(Tablet(SimBus::WinUsb));
    bus.FailListing(true, true);
    EXPECT_TRUE(EnumWinUsbDevices(bus.WinUsb(), diag).empty());
}

TEST_F(WinUsbEnumeration, AKnownWinUsbTabletIsListedWithoutOpeningIt)
{
    // Its reader holds the device's only handle: another open would fail and lose it.
    SimTablet& held = bus.AddTablet(Tablet(SimBus::WinUsb));
    SimTablet& fresh = bus.AddTablet(Tablet(SimBus::WinUsb));
    DeviceMap known;
    known[held.WinUsbPath()].bus = BusKind::WinUsb;

    EXPECT_EQ((std::vector<std::wstring>{held.WinUsbPath(), fresh.WinUsbPath()}),
              EnumWinUsbDevices(bus.WinUsb(), diag, known));
    for (const SimRequest& open : RequestsOf(Kind::Open))
        EXPECT_EQ(fresh.WinUsbPath(), open.path);
}

class BusChoice : public SimBusTest {};

TEST_F(BusChoice, ATabletOnBothBusesIsUsedOverHidAndWinUsbIsNotEvenListed)
{
    SimTablet& tablet = bus.AddTablet(Tablet(SimBus::Both));
    DeviceMap devices;
    devices[L"stale"] = DeviceEntry();

    DiscoverDevices(bus.Buses(), diag, devices);

    ASSERT_EQ(1u, devices.size());
    const DeviceEntry& entry = devices.begin()->second;
    EXPECT_EQ(tablet.HidPath(), devices.begin()->first);
    EXPECT_EQ(tablet.HidPath(), entry.path);
    EXPECT_EQ(BusKind::Hid, entry.bus);
    EXPECT_EQ(L"NVX_P106", entry.info.ModelKey());
    for (const SimRequest& request : bus.Requests())
        EXPECT_FALSE(request.winUsb) << "WinUSB touched: request kind " << static_cast<int>(request.kind);
}

TEST_F(BusChoice, WinUsbIsUsedOnlyWhenNoHidTabletIsListed)
{
    bus.AddForeignHid(kWineHidPath, 0x845E, 0x0001);
    SimTablet& a = bus.AddTablet(Tablet(SimBus::WinUsb, 0x3A91, 0x006E));
    SimTablet& b = bus.AddTablet(Tablet(SimBus::WinUsb, 0x3A91, 0x0099));

    DeviceMap devices;
    DiscoverDevices(bus.Buses(), diag, devices);

    ASSERT_EQ(2u, devices.size());
    EXPECT_EQ(BusKind::WinUsb, devices.at(a.WinUsbPath()).bus);
    EXPECT_EQ(BusKind::WinUsb, devices.at(b.WinUsbPath()).bus);
    std::vector<SimRequest> lists = RequestsOf(Kind::List);
    ASSERT_EQ(2u, lists.size());
    EXPECT_FALSE(lists[0].winUsb);
    EXPECT_TRUE(lists[1].winUsb);
}

TEST_F(BusChoice, AHidTabletWhoseIdentificationFailsStillKeepsWinUsbAway)
{
    SimTabletConfig broken = Tablet(SimBus::Hid);
    broken.failingStrings = {201};
    bus.AddTablet(broken);
    bus.AddTablet(Tablet(SimBus::WinUsb));

    DeviceMap devices;
    DiscoverDevices(bus.Buses(), diag, devices);

    EXPECT_TRUE(devices.empty());
    for (const SimRequest& list : RequestsOf(Kind::List))
        EXPECT_FALSE(list.winUsb);
}

TEST_F(BusChoice, EntriesCarryUpperCaseCodesAndSeveralTabletsOfOneModelAreAllEntered)
{
    SimTabletConfig lower = Tablet(SimBus::Hid);
    lower.customerCode = L"nvx";
    lower.rdCode = L"p1x6";
    SimTablet& a = bus.AddTablet(lower);
    SimTablet& b = bus.AddTablet(lower);
    SimTabletConfig unknown = Tablet(SimBus::Hid);
    unknown.rdCode = L"    ";
    bus.AddTablet(unknown);

    DeviceMap devices;
    DiscoverDevices(bus.Buses(), diag, devices);

    ASSERT_EQ(2u, devices.size());
    for (const std::wstring& path : {a.HidPath(), b.HidPath()}) {
        const DeviceEntry& entry = devices.at(path);
        EXPECT_EQ(L"NVX", entry.info.strCustomerCode);
        EXPECT_EQ(L"P1X6", entry.info.strRDCode);
        EXPECT_EQ(L"NVX_P1X6", entry.info.ModelKey());
    }
}

TEST_F(BusChoice, NothingConnectedGivesNothing)
{
    bus.AddForeignHid(kWineHidPath, 0x845E, 0x0001);
    DeviceMap devices;
    DiscoverDevices(bus.Buses(), diag, devices);
    EXPECT_TRUE(devices.empty());
}
