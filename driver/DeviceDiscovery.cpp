/*
 * Finds connected tablets and identifies the new ones. DiscoverDevices asks for HID paths first,
 * falls back to WinUSB paths when there are none, and reads the device codes of each path it does
 * not know yet. Entries from the previous scan are carried over unopened, so the caller must pass
 * them in as the known map. All device access goes through the current transport.
 */
#include "driver/DeviceDiscovery.h"

#include "driver/DeviceAccessDiag.h"
#include "driver/DeviceTransport.h"
#include "driver/VendorProtocol.h"

#include <dbt.h>

#include <cstdio>
#include <cstring>
#include <set>

const GUID kWinUsbInterfaceClass = {0xD01F7641, 0x28E6, 0x41D1, {0x9B, 0x5F, 0x19, 0x90, 0x3A, 0x14, 0x89, 0x1C}};
const GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// Both ids are padded to four lower-case hex digits: vendor 0x1234 and product 0xAB give
// "vid_1234&pid_00ab&mi_00". That is 23 characters, so the 32-character buffer has room to spare.
std::wstring TabletPathPattern(USHORT vendor, USHORT product)
{
    wchar_t pattern[32];
    swprintf(pattern, 32, L"vid_%04x&pid_%04x&mi_00", vendor, product);
    return pattern;
}

std::vector<std::wstring> EnumHidDevices()
{
    IDeviceTransport& transport = CurrentDeviceTransport();
    const std::set<USHORT> products = {kTabletProductIdOlder, kTabletProductId};
    std::vector<std::wstring> found;
    std::vector<std::wstring> paths;
    if (!transport.ListInterfacePaths(transport.HidInterfaceClass(), paths))
        return found;
    const std::wstring preferred = TabletPathPattern(kTabletVendorId, kTabletProductId);
    const std::wstring older = TabletPathPattern(kTabletVendorId, kTabletProductIdOlder);
    for (const std::wstring& path : paths) {
        // Access 0 requests neither reading nor writing. It is enough for the attributes and can
        // succeed where an open for reading would be refused.
        HANDLE file = transport.Open(path, 0, FILE_ATTRIBUTE_NORMAL);
        if (file == INVALID_HANDLE_VALUE || file == nullptr) {
            // The error code is saved first, because the text conversion and formatting below
            // could overwrite it.
            DWORD error = GetLastError();
            DeviceAccessDiag("CreateFile(%s) faile, err:%ld \n", DeviceTextToUtf8(path).c_str(),
                             static_cast<long>(error));
            continue;
        }
        HidAttributes attributes;
        bool haveAttributes = transport.HidGetAttributes(file, attributes);
        transport.Close(file);
        if (!haveAttributes || attributes.vendorId != kTabletVendorId || products.count(attributes.productId) == 0)
            continue;
        // Interface 0 only; the path is searched as Windows returned it.
        if (path.find(preferred) == std::wstring::npos && path.find(older) == std::wstring::npos)
            continue;
        DeviceAccessDiag("find a device,HIDPath=%s", DeviceTextToUtf8(path).c_str());
        found.push_back(path);
    }
    return found;
}

// Fills the 18-byte device descriptor and leaves the cause of a failure in GetLastError, which
// EnumWinUsbDevices logs. The buffer is zeroed first, so a failed open leaves zeros rather than
// stale bytes.
bool USB_GetDevDescriptor(const std::wstring& path, uint8_t descriptor[18])
{
    IDeviceTransport& transport = CurrentDeviceTransport();
    std::memset(descriptor, 0, 18);
    HANDLE file = transport.Open(path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_OVERLAPPED);
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        return false;
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    if (!transport.WinUsbInitialize(file, usb)) {
        DWORD error = GetLastError();
        DeviceAccessDiag("USB_GetDevDescriptor(%s) WinUsb_Initialize faile, err:%ld \n",
                         DeviceTextToUtf8(path).c_str(), static_cast<long>(error));
        transport.Close(file);
        SetLastError(error);
        return false;
    }
    ULONG transferred = 0;
    bool ok = transport.WinUsbGetDescriptor(usb, 1 /* device */, 0, 0, descriptor, 18, transferred);
    // Freeing the interface and closing the file may change the last error, so the transfer's code
    // is saved before them and restored afterwards.
    DWORD error = GetLastError();
    transport.WinUsbFree(usb);
    transport.Close(file);
    SetLastError(error);
    return ok;
}

std::vector<std::wstring> EnumWinUsbDevices(const std::map<std::wstring, DeviceEntry>& known)
{
    IDeviceTransport& transport = CurrentDeviceTransport();
    std::vector<std::wstring> found;
    std::vector<std::wstring> paths;
    if (!transport.ListInterfacePaths(kWinUsbInterfaceClass, paths))
        return found;
    for (const std::wstring& path : paths) {
        auto entered = known.find(path);
        // A tablet already entered over WinUSB is accepted without a descriptor request. Opening
        // it a second time could fail while it is in use, and it would then drop out of the
        // result.
        if (entered != known.end() && entered->second.busKind == kBusKindWinUsb) {
            found.push_back(path);
            continue;
        }
        uint8_t descriptor[18];
        if (!USB_GetDevDescriptor(path, descriptor)) {
            DWORD error = GetLastError();
            DeviceAccessDiag("USB_GetDevDescriptor(%s) faile, err:%ld \n", DeviceTextToUtf8(path).c_str(),
                             static_cast<long>(error));
            continue;
        }
        // The vendor id sits in bytes 8 and 9, low byte first: 0x34 followed by 0x12 gives 0x1234.
        USHORT vendor = static_cast<USHORT>(descriptor[8] | (descriptor[9] << 8));
        if (vendor != kTabletVendorId)
            continue;
        DeviceAccessDiag("find a device,USBPath=%s", DeviceTextToUtf8(path).c_str());
        found.push_back(path);
    }
    return found;
}

bool PathHasVidPid(const std::wstring& path, USHORT vendor, USHORT product1, USHORT product2)
{
    // The search is case-sensitive and the patterns are lower case, so a copy of the path is
    // folded first. Folding A to Z suffices, since the patterns hold no other letters.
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
    // One filter serves both registrations; just the class GUID changes between the calls.
    DEV_BROADCAST_DEVICEINTERFACE_W filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    filter.dbcc_classguid = kWinUsbInterfaceClass;
    return RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void DiscoverDevices(std::map<std::wstring, DeviceEntry>& devices, const std::map<std::wstring, DeviceEntry>& known)
{
    // The two parameters must be different maps: if they were the same one, this would also empty
    // known and every tablet would be opened again.
    devices.clear();
    std::vector<std::wstring> paths = EnumHidDevices();
    int busKind = kBusKindHid;
    // WinUSB is a fallback for the whole scan, so a single HID path is enough to keep WinUSB
    // tablets out of this result.
    if (paths.empty()) {
        paths = EnumWinUsbDevices(known);
        busKind = kBusKindWinUsb;
    }
    for (const std::wstring& path : paths) {
        if (devices.count(path))
            continue;
        auto old = known.find(path);
        // The bus kind must match as well, because the stored entry was identified over that bus;
        // otherwise the path is identified anew.
        if (old != known.end() && old->second.busKind == busKind) {
            // Entered already: its reader may hold the only handle the device allows.
            devices[path] = old->second;
            continue;
        }
        DeviceEntry entry;
        entry.path = path;
        entry.busKind = busKind;
        bool identified = busKind == kBusKindHid ? GetRDCode_HID(path, entry.info) : GetRDCode_WINUSB(path, entry.info);
        // An unidentified device stays out of the map, so a later scan that gets this result as
        // known tries it again.
        if (!identified)
            continue;
        entry.info.UpperCaseCodes();
        devices[path] = entry;
    }
}
