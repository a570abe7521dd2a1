#include "driver/devices/DeviceDiscovery.h"

#include "driver/devices/VendorProtocol.h"

#include "common/Util.h"

#include <dbt.h>

#include <cstdio>
#include <cstring>

const GUID kWinUsbInterfaceClass = {0xD01F7641, 0x28E6, 0x41D1, {0x9B, 0x5F, 0x19, 0x90, 0x3A, 0x14, 0x89, 0x1C}};
const GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

namespace {

bool IsTabletProduct(USHORT product)
{
    return product == kTabletProductId || product == kTabletProductIdOlder;
}

}  // namespace

std::wstring TabletPathPattern(USHORT vendor, USHORT product)
{
    wchar_t pattern[32];
    swprintf(pattern, 32, L"vid_%04x&pid_%04x&mi_00", vendor, product);
    return pattern;
}

std::vector<std::wstring> EnumHidDevices(IDeviceBus& hid, IDeviceDiagSink& diag)
{
    std::vector<std::wstring> found;
    std::vector<std::wstring> paths;
    if (!hid.ListInterfaces(paths))
        return found;
    const std::wstring preferred = TabletPathPattern(kTabletVendorId, kTabletProductId);
    const std::wstring older = TabletPathPattern(kTabletVendorId, kTabletProductIdOlder);
    for (const std::wstring& path : paths) {
        DeviceIds ids;
        DeviceFailure failure;
        if (!hid.ReadIds(path, ids, failure)) {
            if (failure.step == DeviceStep::Open)
                diag.SendDiagText(FormatDiagText("CreateFile(%s) faile, err:%ld \n", WideToUtf8(path).c_str(),
                                                 static_cast<long>(failure.error)));
            continue;
        }
        if (ids.vendorId != kTabletVendorId || !IsTabletProduct(ids.productId))
            continue;
        // Interface 0 only; the path is searched as Windows returned it.
        if (path.find(preferred) == std::wstring::npos && path.find(older) == std::wstring::npos)
            continue;
        diag.SendDiagText(FormatDiagText("find a device,HIDPath=%s", WideToUtf8(path).c_str()));
        found.push_back(path);
    }
    return found;
}

std::vector<std::wstring> EnumWinUsbDevices(IDeviceBus& winUsb, IDeviceDiagSink& diag, const DeviceMap& known)
{
    std::vector<std::wstring> found;
    std::vector<std::wstring> paths;
    if (!winUsb.ListInterfaces(paths))
        return found;
    for (const std::wstring& path : paths) {
        auto entered = known.find(path);
        if (entered != known.end() && entered->second.bus == BusKind::WinUsb) {
            found.push_back(path);
            continue;
        }
        const std::string text = WideToUtf8(path);
        DeviceIds ids;
        DeviceFailure failure;
        if (!winUsb.ReadIds(path, ids, failure)) {
            if (failure.step == DeviceStep::WinUsbInitialize)
                diag.SendDiagText(FormatDiagText("USB_GetDevDescriptor(%s) WinUsb_Initialize faile, err:%ld \n",
                                                 text.c_str(), static_cast<long>(failure.error)));
            diag.SendDiagText(FormatDiagText("USB_GetDevDescriptor(%s) faile, err:%ld \n", text.c_str(),
                                             static_cast<long>(failure.error)));
            continue;
        }
        if (ids.vendorId != kTabletVendorId)
            continue;
        diag.SendDiagText(FormatDiagText("find a device,USBPath=%s", text.c_str()));
        found.push_back(path);
    }
    return found;
}

bool PathHasVidPid(const std::wstring& path, USHORT vendor, USHORT product1, USHORT product2)
{
    std::wstring lower = path;
    for (wchar_t& c : lower) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return lower.find(TabletPathPattern(vendor, product1)) != std::wstring::npos ||
           lower.find(TabletPathPattern(vendor, product2)) != std::wstring::npos;
}

HDEVNOTIFY RegisterDeviceNotifications(HWND window)
{
    DEV_BROADCAST_DEVICEINTERFACE_W filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    filter.dbcc_classguid = kWinUsbInterfaceClass;
    return RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void DiscoverDevices(const DeviceBuses& buses, IDeviceDiagSink& diag, DeviceMap& devices, const DeviceMap& known)
{
    devices.clear();
    std::vector<std::wstring> paths = EnumHidDevices(buses.hid, diag);
    BusKind bus = BusKind::Hid;
    if (paths.empty()) {
        paths = EnumWinUsbDevices(buses.winUsb, diag, known);
        bus = BusKind::WinUsb;
    }
    for (const std::wstring& path : paths) {
        if (devices.count(path))
            continue;
        auto old = known.find(path);
        if (old != known.end() && old->second.bus == bus) {
            // Entered already: its reader may hold the only handle the device allows.
            devices[path] = old->second;
            continue;
        }
        DeviceEntry entry;
        entry.path = path;
        entry.bus = bus;
        const bool identified = bus == BusKind::Hid ? GetRDCode_HID(buses.hid, diag, path, entry.info)
                                                    : GetRDCode_WINUSB(buses.winUsb, diag, path, entry.info);
        if (!identified)
            continue;
        entry.info.UpperCaseCodes();
        devices[path] = entry;
    }
}
